/*
 * Builds the text message sent for one external card transaction: the holder's name, the date cut
 * from the record's date field by GB18030 byte positions, a word for the kind, the amount in yuan
 * and the card number. formatGeneralNumber first renders the value as a 15-digit scientific
 * string, then lays those digits out in fixed or exponent notation. bytesOf walks the text one
 * character at a time through gbCharacters, counting each character's GB18030 byte length.
 */
#include "Notification.h"

#include "Gb18030.h"

#include <algorithm>
#include <cmath>

namespace {

// Only kinds 0, 5 and 10 have a word; any other kind gives an empty string, so the amount follows
// "日" directly.
QString kindWord(int lb)
{
    switch (lb) {
    case 0:
        return QStringLiteral("存款");
    case 5:
        return QStringLiteral("补贴");
    case 10:
        return QStringLiteral("开户并存款");
    default:
        return QString();
    }
}

QString stripTrailingZeros(QString digits)
{
    while (digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    return digits;
}

} // namespace

QString formatGeneralNumber(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0)
        return QStringLiteral("0");

    // 15 significant digits, after rounding: "d.dddddddddddddde±x".
    const QString scientific = QString::number(std::fabs(value), 'e', 14);
    const qsizetype e = scientific.indexOf(QLatin1Char('e'));
    // The digits without the point, here "123450000000000"; the exponent read below is 3.
    const QString digits = QString(scientific.at(0)) + scientific.mid(2, e - 2);
    const int exponent = scientific.mid(e + 1).toInt();
    const QString sign = value < 0 ? QStringLiteral("-") : QString();

    // Exponents -5 to 14 stay fixed; 1e15 has exponent 15 and gives "1E15", and 0.0000015 has
    // exponent -6 and gives "1.5E-6".
    if (exponent < -5 || exponent >= 15) {
        const QString fraction = stripTrailingZeros(digits.mid(1));
        const QString mantissa = fraction.isEmpty() ? digits.left(1) : digits.left(1) + QLatin1Char('.') + fraction;
        return sign + mantissa + QLatin1Char('E') + QString::number(exponent);
    }
    QString whole;
    QString fraction;
    if (exponent >= 0) {
        // For exponent 3 the whole part is "1234" and the fraction "50000000000", which is
        // stripped to "5", giving "1234.5".
        whole = digits.left(exponent + 1);
        fraction = digits.mid(exponent + 1);
    } else {
        whole = QStringLiteral("0");
        // For 0.00015 the exponent is -4: three zeros go before the digits, giving "0.00015" once
        // the trailing zeros are stripped.
        fraction = QString(-exponent - 1, QLatin1Char('0')) + digits;
    }
    fraction = stripTrailingZeros(fraction);
    return sign + whole + (fraction.isEmpty() ? QString() : QLatin1Char('.') + fraction);
}

QString bytesOf(const QString &text, int from, int count)
{
    const int end = from + count;
    QString piece;
    int offset = 0;
    for (const GbCharacter &ch : gbCharacters(text)) {
        if (offset >= end)
            break;
        // A character wholly inside the range is kept. A character that only overlaps the range
        // gives one blank for each of its bytes inside it, so the piece covers exactly the bytes
        // of the range.
        if (offset >= from && offset + ch.bytes <= end)
            piece += ch.text;
        else if (offset + ch.bytes > from)
            piece += QString(std::min(end, offset + ch.bytes) - std::max(from, offset), QLatin1Char(' '));
        offset += ch.bytes;
    }
    return piece;
}

QString notificationText(const ExternalRecord &r)
{
    // je counts hundredths, so 12345 becomes 123.45 and prints as "123.45". The date field is read
    // as bytes 0-4, 4-6 and 6-8.
    return r.xm + QStringLiteral("您好,您在") + bytesOf(r.rq, 0, 4) + QStringLiteral("年") + bytesOf(r.rq, 4, 2)
        + QStringLiteral("月") + bytesOf(r.rq, 6, 2) + QStringLiteral("日") + kindWord(r.lb)
        + formatGeneralNumber(r.je / 100) + QStringLiteral("元，卡号为：") + r.kh;
}
