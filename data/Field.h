#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

// The kinds a declared field can bind to.
enum class FieldKind {
    Integer,    // 16-bit, 32-bit and auto-increment integers alike
    Text,       // variable or fixed length
    WideText,
    Int64,
    DateTime,
};

struct FieldDef
{
    QString name;
    FieldKind kind;
};

// One value of the current row, read in the form the caller needs.
// A NULL (and an empty text) reads as the empty text, 0, or an invalid date-time.
// A value that does not read in the asked form throws DatabaseError: a text that is no
// decimal number, a fraction read as an integer, a number out of the asked range.
// Date-times read as text in the form "yyyy-MM-dd HH:mm:ss".
class Field
{
public:
    Field(QString name, QVariant value);

    QString name() const { return m_name; }
    QVariant value() const { return m_value; }
    bool isNull() const;

    QString asString() const;
    int asInteger() const;
    qint64 asLargeInt() const;
    double asFloat() const;
    QDateTime asDateTime() const;

    // Reads the date-time texts that SQLite columns hold; invalid when the text is none.
    static QDateTime parseDateTime(const QString &text);

private:
    QString m_name;
    QVariant m_value;
};
