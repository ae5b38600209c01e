/*
 * Reads one QVariant value of the current row in the form the caller asks for: text, 32-bit or
 * 64-bit integer, double or date-time. Each reader first turns a null or invalid variant into its
 * empty value. It then switches on the variant's meta type: native numbers convert directly,
 * within range; texts are trimmed and parsed, and an empty text reads as empty. Anything else goes
 * to notReadable, which throws DatabaseError naming the field, its value as text and the asked
 * form. Date-times go to and from text through DateTimeText.
 */
#include "Field.h"

#include "DatabaseError.h"
#include "DateTimeText.h"

#include <QDate>
#include <QMetaType>
#include <cmath>
#include <limits>

namespace {

[[noreturn]] void notReadable(const Field &field, const QString &form)
{
    // The value is shown through asString(), so a value's own text form appears in the message.
    throw DatabaseError(QStringLiteral("字段“%3”的值“%1”不是有效的%2。")
                            .arg(field.asString(), form, field.name()));
}

// Bool counts as an integer, so true reads as 1; ULongLong is left out because it can exceed
// qint64 and is checked apart.
bool isIntegerType(int type)
{
    switch (type) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::Short:
    case QMetaType::UShort: case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

bool isTextType(int type)
{
    return type == QMetaType::QString || type == QMetaType::QByteArray;
}

} // namespace

Field::Field(QString name, QVariant value)
    : m_name(std::move(name))
    , m_value(std::move(value))
{
}

bool Field::isNull() const
{
    // An unset QVariant and a typed null QVariant both count as NULL.
    return !m_value.isValid() || m_value.isNull();
}

QString Field::asString() const
{
    if (isNull())
        return {};
    switch (m_value.typeId()) {
    case QMetaType::QDateTime:
        return DateTimeText::toText(m_value.toDateTime());
    case QMetaType::QDate:
        return m_value.toDate().toString(DateTimeText::DateFormat);
    case QMetaType::QByteArray:
        // Byte arrays are taken as UTF-8.
        return QString::fromUtf8(m_value.toByteArray());
    case QMetaType::Double:
    case QMetaType::Float:
        // 15 significant digits keep a stored double's noise out of the text: 0.1 reads as "0.1",
        // not "0.10000000000000001".
        return QString::number(m_value.toDouble(), 'g', 15);
    default:
        return m_value.toString();
    }
}

qint64 Field::asLargeInt() const
{
    if (isNull())
        return 0;
    const int type = m_value.typeId();
    if (type == QMetaType::ULongLong) {
        // 2^63 (9223372036854775808) is refused here rather than wrapping to a negative number in
        // the cast below.
        if (m_value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            notReadable(*this, QStringLiteral("64位整数"));
        return qint64(m_value.toULongLong());
    }
    if (isIntegerType(type))
        return m_value.toLongLong();
    if (type == QMetaType::Double || type == QMetaType::Float) {
        // A floating value reads as an integer only when it is one.
        const double v = m_value.toDouble();
        // The 9.0e18 bound stays under qint64's maximum (about 9.22e18), so the cast below is
        // defined; 3.0 reads as 3, 2.5 is refused.
        if (!std::isfinite(v) || v != std::trunc(v) || std::fabs(v) > 9.0e18)
            notReadable(*this, QStringLiteral("整数"));
        return qint64(v);
    }
    if (isTextType(type)) {
        const QString text = asString().trimmed();
        if (text.isEmpty())
            return 0;
        bool ok = false;
        // Base 10 only: "010" reads as 10, and "0x10" is refused.
        const qint64 v = text.toLongLong(&ok, 10);
        if (!ok)
            notReadable(*this, QStringLiteral("整数"));
        return v;
    }
    // Dates, date-times and any other types have no integer reading.
    notReadable(*this, QStringLiteral("整数"));
}

int Field::asInteger() const
{
    const qint64 v = asLargeInt();
    // 3000000000 passes asLargeInt() but is refused here.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        notReadable(*this, QStringLiteral("32位整数"));
    return int(v);
}

double Field::asFloat() const
{
    if (isNull())
        return 0.0;
    const int type = m_value.typeId();
    if (type == QMetaType::Double || type == QMetaType::Float || isIntegerType(type)
        || type == QMetaType::ULongLong)
        return m_value.toDouble();
    if (isTextType(type)) {
        const QString text = asString().trimmed();
        if (text.isEmpty())
            return 0.0;
        bool ok = false;
        const double v = text.toDouble(&ok);
        // A text that parses to infinity or not-a-number is refused like any unreadable text.
        if (!ok || !std::isfinite(v))
            notReadable(*this, QStringLiteral("浮点数"));
        return v;
    }
    notReadable(*this, QStringLiteral("浮点数"));
}

QDateTime Field::asDateTime() const
{
    if (isNull())
        return {};
    switch (m_value.typeId()) {
    case QMetaType::QDateTime:
        return m_value.toDateTime();
    case QMetaType::QDate:
        // A date reads as the start of that day in local time.
        return m_value.toDate().startOfDay();
    default:
        break;
    }
    // A number is refused, not taken as a time stamp.
    if (!isTextType(m_value.typeId()))
        notReadable(*this, QStringLiteral("日期时间"));
    const QString text = asString().trimmed();
    if (text.isEmpty())
        return {};
    const QDateTime parsed = parseDateTime(text);
    if (!parsed.isValid())
        notReadable(*this, QStringLiteral("日期时间"));
    return parsed;
}

QDateTime Field::parseDateTime(const QString &text)
{
    return DateTimeText::fromText(text);
}
