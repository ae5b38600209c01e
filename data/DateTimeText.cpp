#include "DateTimeText.h"

#include <optional>

namespace {

// The digits of text[from, from + count) as a number; -1 when any is no digit.
int digitsAt(const QString &text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The forms SQLite's columns hold, read by position: QDateTime::fromString converts to local
// time several times per form it tries, which made reading a list's dates its slowest part.
// Nothing when the text has none of their shapes; the forms are then tried one by one.
std::optional<QDateTime> readByPosition(const QString &text)
{
    const qsizetype n = text.size();
    if ((n != 10 && n != 16 && n != 19 && n != 23) || text.at(4) != u'-' || text.at(7) != u'-')
        return std::nullopt;
    const QDate date(digitsAt(text, 0, 4), digitsAt(text, 5, 2), digitsAt(text, 8, 2));
    int hour = 0, minute = 0, second = 0, msec = 0;
    if (n > 10) {
        const QChar separator = text.at(10);
        // "yyyy-MM-ddTHH:mm" is none of the forms.
        if (!(separator == u' ' || (separator == u'T' && n != 16)) || text.at(13) != u':')
            return std::nullopt;
        hour = digitsAt(text, 11, 2);
        minute = digitsAt(text, 14, 2);
        if (n >= 19) {
            if (text.at(16) != u':')
                return std::nullopt;
            second = digitsAt(text, 17, 2);
        }
        if (n == 23) {
            if (text.at(19) != u'.')
                return std::nullopt;
            msec = digitsAt(text, 20, 3);
        }
    }
    const QTime time(hour, minute, second, msec);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

} // namespace

namespace DateTimeText {

QString toText(const QDateTime &value)
{
    return value.time().msec() == 0 ? value.toString(Format) : value.toString(Format + QStringLiteral(".zzz"));
}

QDateTime fromText(const QString &text)
{
    if (const std::optional<QDateTime> value = readByPosition(text))
        return *value;
    static const QString forms[] = {Format,
                                    Format + QStringLiteral(".zzz"),
                                    QStringLiteral("yyyy-MM-dd HH:mm"),
                                    QStringLiteral("yyyy-MM-ddTHH:mm:ss"),
                                    QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"),
                                    DateFormat};
    for (const QString &form : forms) {
        const QDateTime value = QDateTime::fromString(text, form);
        if (value.isValid())
            return value;
    }
    return {};
}

} // namespace DateTimeText
