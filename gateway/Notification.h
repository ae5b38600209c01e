#pragma once

#include <QString>

// One external card transaction, as the import reads it.
struct ExternalRecord
{
    QString xm;   // holder's name
    QString dh;   // phone number
    QString kh;   // card number
    double je = 0;   // amount in hundredths
    int lb = 0;   // kind
    QString rq;   // date: bytes 1-4 year, 5-6 month, 7-8 day
    QString sj;   // identifies the record
};

// The general number format with at most 15 significant digits: fixed notation from
// 0.00001 up to below 10^15 in magnitude, no thousands separator, no trailing zeros,
// "." as separator. Outside that range: the mantissa in the same form, "E", and the
// exponent with "-" when negative and no leading zeros (1E15, -1.5E-6).
QString formatGeneralNumber(double value);

// The bytes [from, from + count) of `text` in GB18030, as text; a character only
// partly inside the range gives a blank for each of its bytes that is.
QString bytesOf(const QString &text, int from, int count);

// "<name>您好,您在<yyyy>年<mm>月<dd>日<kind><amount>元，卡号为：<card>"
QString notificationText(const ExternalRecord &record);
