#pragma once

#include <QString>
#include <stdexcept>

class QSqlError;

// The data layer's one failure: carries the database's (or the layer's) own text.
// Handlers let it travel to the guard, which shows it in the default error box.
class DatabaseError : public std::runtime_error
{
public:
    explicit DatabaseError(const QString &text);
    QString text() const { return m_text; }

private:
    QString m_text;
};

// The database's own text of a Qt SQL error, or the driver's when the database gave none.
QString sqlErrorText(const QSqlError &error);
