#pragma once

#include <QDateTime>
#include <QString>

// The one text form of a date-time in the data layer: what now() and getdate() write on
// SQLite, what a date-time field reads as text, how SQLite gets a date-time bound, and a
// grid's default display.
namespace DateTimeText {

inline const QString Format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
inline const QString DateFormat = QStringLiteral("yyyy-MM-dd");

// Format, with ".zzz" after it only when there are milliseconds.
QString toText(const QDateTime &value);
// Reads the forms SQLite columns hold (Format with or without milliseconds or seconds,
// ISO with "T", a date alone); invalid when the text is none of them.
QDateTime fromText(const QString &text);

} // namespace DateTimeText
