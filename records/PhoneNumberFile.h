#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <QStringList>

// An import file of phone numbers, cut into items. The file is read as single bytes:
//  - a UTF-8 byte-order mark at the start is skipped; a file that starts with a UTF-16
//    byte-order mark is read as UTF-16 of that byte order;
//  - lines end with LF, CR LF or a CR alone, and a line end separates items as a blank does;
//  - Ctrl-Z ends its line, and at the start of a line it ends the file; NUL ends the text;
//  - items are separated by ";", blanks and control characters; an item in double quotes
//    keeps its ";" and blanks, and a doubled quote in it stands for one; a quote that is
//    never closed takes the rest of the text;
//  - two ";" with only blanks between them, or a ";" that ends the text, give an empty item.
struct PhoneNumberFile
{
    QByteArrayList items;
    bool holdsText = false;   // false when nothing but line ends was read: an import then changes nothing
    QString error;            // set when the file could not be read; the rest is then empty
};

PhoneNumberFile readPhoneNumberFile(const QString &path);
PhoneNumberFile parsePhoneNumberFile(const QByteArray &bytes);

// Whether the whole item reads as a decimal number: blanks, an optional sign, digits with
// an optional "." and more digits (at least one digit), an optional exponent "E" or "e"
// with an optional sign and digits below 500, blanks.
bool isDecimalNumber(const QByteArray &item);

// The items that become customers: those that read as numbers, as written, in file order.
QStringList customerNumbers(const QByteArrayList &items);
