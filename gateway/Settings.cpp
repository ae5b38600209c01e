/*
 * Reads SMS.ini as raw bytes. fromBytes strips a UTF-8 byte-order mark or turns UTF-16 into UTF-8,
 * then keeps the first value of each key under lower-cased section and key names. The whole-file
 * UTF-8 check picks one decoder that readString then applies to every value. readInteger uses
 * parseSettingInteger's decimal and hexadecimal rules. loadSettings reads each key of the Option
 * section with its own default.
 */
#include "Settings.h"

#include "Gb18030.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QStringDecoder>

namespace {

using Section = QHash<QByteArray, QByteArray>;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArray trimBlanks(QByteArray text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QByteArray unquote(const QByteArray &value)
{
    // Quotes are removed only when both ends carry the same quote character; a single `"` stays as
    // it is.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

bool isValidUtf8(const QByteArray &bytes)
{
    // Only the error flag matters, so the decoded text is thrown away.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString ignored = decoder.decode(bytes);
    return !decoder.hasError();
}

QByteArray utf16AsUtf8(const QByteArray &bytes, QStringDecoder::Encoding encoding)
{
    QStringDecoder decoder(encoding);
    const QString text = decoder.decode(bytes);
    return text.toUtf8();
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<quint32> parseHex(const QByteArray &digits)
{
    quint32 value = 0;
    int significant = 0;
    for (char c : digits) {
        const int d = hexDigit(c);
        if (d < 0)
            return std::nullopt;
        // Leading zeros are not counted, so "000000001" reads while "100000000", with nine
        // significant digits, does not fit 32 bits and fails.
        if (significant > 0 || d != 0)
            ++significant;
        if (significant > 8)
            return std::nullopt;
        value = value * 16 + quint32(d);
    }
    return value;
}

// Decimal magnitude, at most 2^31 (the magnitude of the smallest 32-bit integer).
std::optional<quint32> parseDecimal(const QByteArray &digits)
{
    quint64 value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + quint64(c - '0');
        // The limit of 2^31 lets "-2147483648" read; the caller rejects that magnitude when there
        // is no minus sign.
        if (value > 0x80000000ULL)
            return std::nullopt;
    }
    return quint32(value);
}

} // namespace

std::optional<qint32> parseSettingInteger(const QByteArray &raw)
{
    QByteArray text = raw;
    // A leading "0x1F" becomes "$1F", so it reads like the "$" form. "0x" after a sign or spaces
    // is handled by the second branch below.
    if (text.size() > 2 && text.startsWith('0') && (text.at(1) == 'x' || text.at(1) == 'X'))
        text = '$' + text.mid(2);

    qsizetype i = 0;
    while (i < text.size() && text.at(i) == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == '-' || text.at(i) == '+'))
        negative = text.at(i++) == '-';

    bool hex = false;
    // A one-character marker ("$", "x", "X") or the two characters "0x" follow the optional sign,
    // e.g. "-$10" or "-0x10".
    if (i < text.size() && (text.at(i) == '$' || text.at(i) == 'x' || text.at(i) == 'X')) {
        hex = true;
        i += 1;
    } else if (i + 1 < text.size() && text.at(i) == '0' && (text.at(i + 1) == 'x' || text.at(i + 1) == 'X')) {
        hex = true;
        i += 2;
    }
    const QByteArray digits = text.mid(i);
    if (digits.isEmpty())
        return std::nullopt;

    if (hex) {
        const std::optional<quint32> value = parseHex(digits);
        if (!value)
            return std::nullopt;
        // The 32-bit pattern; a sign negates it, wrapping like the machine does.
        return qint32(negative ? 0u - *value : *value);
    }
    const std::optional<quint32> magnitude = parseDecimal(digits);
    // "2147483648" is rejected, while "-2147483648" becomes 0u - 0x80000000 = 0x80000000, the
    // smallest qint32.
    if (!magnitude || (!negative && *magnitude > 0x7FFFFFFFu))
        return std::nullopt;
    return negative ? qint32(0u - *magnitude) : qint32(*magnitude);
}

QString cutAndTrimSetting(const QString &value)
{
    // Bytes of GB18030, whatever the file's encoding: a UTF-8 file keeps as many
    // characters as the same file in GBK.
    const QString cut = leftBytes(value, MaxSettingBytes);
    qsizetype begin = 0;
    qsizetype end = cut.size();
    // The trim runs after the cut, so blanks at the cut edge are trimmed too. Every control
    // character counts as blank.
    while (begin < end && cut.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && cut.at(end - 1).unicode() <= 32)
        --end;
    return cut.mid(begin, end - begin);
}

ProfileFile ProfileFile::load(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened parses as empty bytes, so every read returns its fallback.
    if (!file.open(QIODevice::ReadOnly))
        return fromBytes({});
    return fromBytes(file.readAll());
}

ProfileFile ProfileFile::fromBytes(const QByteArray &bytesIn)
{
    QByteArray bytes = bytesIn;
    // Once the UTF-8 byte-order mark is removed, the remaining bytes still go through the UTF-8
    // validity check below.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // Notepad's "Unicode" is UTF-16 with a byte-order mark; its text is read as UTF-8.
    else if (bytes.startsWith("\xFF\xFE"))
        bytes = utf16AsUtf8(bytes.sliced(2), QStringDecoder::Utf16LE);
    else if (bytes.startsWith("\xFE\xFF"))
        bytes = utf16AsUtf8(bytes.sliced(2), QStringDecoder::Utf16BE);

    ProfileFile file;
    // The flag covers the whole file: one invalid UTF-8 sequence anywhere makes every value decode
    // as GB18030.
    file.m_utf8 = isValidUtf8(bytes);

    QByteArray section;
    bool inSection = false;
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        line = trimBlanks(line);
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            const qsizetype close = line.indexOf(']');
            // A header without "]" takes the rest of the line as its name. "[ Option ]" becomes
            // "option", and "[]" opens a section with an empty name. Lines before the first header
            // are ignored through inSection.
            section = trimBlanks(line.mid(1, close < 0 ? -1 : close - 1)).toLower();
            inSection = true;
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (!inSection || eq < 0)
            continue;
        const QByteArray key = trimBlanks(line.left(eq)).toLower();
        if (key.isEmpty())
            continue;
        // The section entry is created only when its first key is stored.
        Section &entries = file.m_sections[section];
        // A key seen again keeps its first value.
        if (!entries.contains(key))
            entries.insert(key, unquote(trimBlanks(line.mid(eq + 1))));
    }
    return file;
}

std::optional<QByteArray> ProfileFile::rawValue(const QByteArray &section, const QByteArray &key) const
{
    // Names are lower-cased here to match how fromBytes stored them.
    const auto s = m_sections.constFind(section.toLower());
    if (s == m_sections.constEnd())
        return std::nullopt;
    const auto v = s->constFind(key.toLower());
    if (v == s->constEnd())
        return std::nullopt;
    return *v;
}

QString ProfileFile::decode(const QByteArray &bytes) const
{
    QStringDecoder decoder = m_utf8 ? QStringDecoder(QStringDecoder::Utf8) : QStringDecoder("GB18030");
    return decoder.decode(bytes);
}

QString ProfileFile::readString(const QByteArray &section, const QByteArray &key, const QString &fallback) const
{
    const std::optional<QByteArray> raw = rawValue(section, key);
    // Only a present value is decoded, cut and trimmed; a missing key returns the fallback
    // unchanged.
    return raw ? cutAndTrimSetting(decode(*raw)) : fallback;
}

qint32 ProfileFile::readInteger(const QByteArray &section, const QByteArray &key, qint32 fallback) const
{
    const std::optional<QByteArray> raw = rawValue(section, key);
    if (!raw)
        return fallback;
    // A present but unreadable value such as "12a" also gives the fallback.
    return parseSettingInteger(*raw).value_or(fallback);
}

Settings loadSettings(const QString &path)
{
    const ProfileFile file = ProfileFile::load(path);
    const QByteArray option = "Option";
    Settings s;
    // Each missing or unreadable integer takes the default written here, e.g. 1000 log lines and
    // 9600 baud.
    s.clearInfoLineCount = file.readInteger(option, "ClearInfoLineCount", 1000);
    s.batchSize = file.readInteger(option, "Port", 1);
    s.baudRate = file.readInteger(option, "Buad", 9600);
    s.mainConnectionString = file.readString(option, "AdoConn", QString());
    s.externalConnectionString = file.readString(option, "OutConn", QString());
    s.externalQuery = file.readString(option, "strSQL", QString());
    // Only the value 1 switches the import on; 2, 0 or a missing key leave it off.
    s.importEnabled = file.readInteger(option, "IsUse", 0) == 1;
    s.sendingNumber = file.readString(option, "SendCode", QString());
    s.databaseType = Dialect::fromSetting(file.readInteger(option, "DatabaseType", 1));
    return s;
}
