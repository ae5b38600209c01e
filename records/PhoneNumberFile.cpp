#include "PhoneNumberFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

constexpr char CtrlZ = 26;
constexpr int ExponentLimit = 500;

bool isBlankOrControl(char c)
{
    const auto code = quint8(c);
    return code >= 1 && code <= 32;
}

// Why the file did not open or read, in the operator's words where the cause is plain;
// otherwise the system's own text.
QString failureReason(const QFile &file)
{
    const QFileInfo info(file.fileName());
    if (!info.exists())
        return QStringLiteral("文件不存在");
    if (info.isDir())
        return QStringLiteral("这是一个文件夹");
    if (!info.isReadable())
        return QStringLiteral("没有读取权限");
    return file.errorString();
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The text as single bytes: a file with a UTF-16 byte-order mark is decoded and carried on
// as UTF-8, whose separators, digits and control characters are the same single bytes.
QByteArray singleByteText(const QByteArray &bytes)
{
    const bool littleEndian = bytes.startsWith("\xFF\xFE");
    if (!littleEndian && !bytes.startsWith("\xFE\xFF"))
        return bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    QStringDecoder decode(littleEndian ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                          QStringConverter::Flag::Stateless);
    const QString text = decode(QByteArrayView(bytes).sliced(2));
    return text.toUtf8();
}

// The end of the line that starts at `start`: the next LF or CR, or the end of the text.
qsizetype lineEnd(const QByteArray &bytes, qsizetype start)
{
    for (qsizetype i = start; i < bytes.size(); ++i) {
        if (bytes.at(i) == '\n' || bytes.at(i) == '\r')
            return i;
    }
    return bytes.size();
}

// The lines joined by LF, so that a line end separates items as a blank does. A line ends
// with LF, CR LF or a CR alone. One pass, without a copy of each line: an import file may
// hold a hundred thousand lines.
QByteArray joinLines(const QByteArray &bytes, bool *holdsText)
{
    QByteArray text;
    text.reserve(bytes.size());
    qsizetype start = 0;
    bool firstLine = true;
    while (start < bytes.size()) {
        const qsizetype end = lineEnd(bytes, start);
        if (end > start && bytes.at(start) == CtrlZ)
            break;
        const qsizetype ctrlZ = QByteArrayView(bytes).sliced(start, end - start).indexOf(CtrlZ);
        const qsizetype cut = ctrlZ >= 0 ? start + ctrlZ : end;

        if (!firstLine)
            text += '\n';
        firstLine = false;
        text.append(bytes.constData() + start, cut - start);
        *holdsText = *holdsText || cut > start;

        start = end + 1;
        if (end + 1 < bytes.size() && bytes.at(end) == '\r' && bytes.at(end + 1) == '\n')
            ++start;
    }
    return text;
}

// The item that opens with the quote at `pos`; leaves `pos` behind its closing quote.
QByteArray quotedItem(const QByteArray &text, qsizetype &pos)
{
    QByteArray item;
    ++pos;
    while (pos < text.size()) {
        const char c = text.at(pos++);
        if (c != '"') {
            item += c;
        } else if (pos < text.size() && text.at(pos) == '"') {
            item += '"';
            ++pos;
        } else {
            return item;
        }
    }
    // Never closed: the rest of the text, its last character included, so nothing is lost.
    return item;
}

QByteArrayList cutItems(const QByteArray &text)
{
    QByteArrayList items;
    qsizetype pos = 0;
    const auto skipBlanks = [&] {
        while (pos < text.size() && isBlankOrControl(text.at(pos)))
            ++pos;
    };

    skipBlanks();
    while (pos < text.size()) {
        if (text.at(pos) == '"') {
            items += quotedItem(text, pos);
        } else {
            const qsizetype start = pos;
            while (pos < text.size() && quint8(text.at(pos)) > 32 && text.at(pos) != ';')
                ++pos;
            items += text.mid(start, pos - start);
        }
        skipBlanks();
        if (pos < text.size() && text.at(pos) == ';') {
            if (pos + 1 == text.size())
                items += QByteArray();
            ++pos;
            skipBlanks();
        }
    }
    return items;
}

} // namespace

PhoneNumberFile readPhoneNumberFile(const QString &path)
{
    PhoneNumberFile result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("无法打开文件“%1”：%2").arg(path, failureReason(file));
        return result;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.error = QStringLiteral("无法读取文件“%1”：%2").arg(path, failureReason(file));
        return result;
    }
    return parsePhoneNumberFile(bytes);
}

PhoneNumberFile parsePhoneNumberFile(const QByteArray &bytes)
{
    PhoneNumberFile result;
    QByteArray text = joinLines(singleByteText(bytes), &result.holdsText);
    const qsizetype nul = text.indexOf('\0');
    if (nul >= 0)
        text.truncate(nul);
    result.items = cutItems(text);
    return result;
}

bool isDecimalNumber(const QByteArray &item)
{
    qsizetype pos = 0;
    const auto at = [&](qsizetype i) { return i < item.size() ? item.at(i) : '\0'; };
    const auto skipBlanks = [&] {
        while (at(pos) == ' ')
            ++pos;
    };

    skipBlanks();
    if (at(pos) == '+' || at(pos) == '-')
        ++pos;
    int digits = 0;
    for (; isDigit(at(pos)); ++pos)
        ++digits;
    if (at(pos) == '.') {
        for (++pos; isDigit(at(pos)); ++pos)
            ++digits;
    }
    // "." alone is no phone number; it would only queue messages to nowhere.
    if (digits == 0)
        return false;

    if (at(pos) == 'E' || at(pos) == 'e') {
        ++pos;
        if (at(pos) == '+' || at(pos) == '-')
            ++pos;
        for (int exponent = 0; isDigit(at(pos)); ++pos) {
            exponent = exponent * 10 + (at(pos) - '0');
            if (exponent >= ExponentLimit)
                return false;
        }
    }
    skipBlanks();
    return pos == item.size();
}

QStringList customerNumbers(const QByteArrayList &items)
{
    QStringList numbers;
    for (const QByteArray &item : items) {
        if (isDecimalNumber(item))
            numbers += QString::fromLatin1(item);
    }
    return numbers;
}
