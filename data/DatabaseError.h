#pragma once

#include <QString>
#include <stdexcept>

class QSqlError;

// The data layer's one failure: carries the database's (or the layer's) own text.
// Handlers let it travel to the guard, which shows it in the default error box.
class DatabaseError : public std::runtime_error
{
public:
    // What the database said went wrong, where a caller must tell it apart.
    enum class Cause { Other, DuplicateKey, TooLarge };

    explicit DatabaseError(const QString &text, Cause cause = Cause::Other);
    QString text() const { return m_text; }
    Cause cause() const { return m_cause; }
    // The database refused a row whose unique key another row holds already.
    bool isDuplicateKey() const { return m_cause == Cause::DuplicateKey; }
    // A result larger than the list that reads it may hold (Query::setRowLimit).
    bool isTooLarge() const { return m_cause == Cause::TooLarge; }

private:
    QString m_text;
    Cause m_cause;
};

// The database's own text of a Qt SQL error, or the driver's when the database gave none.
QString sqlErrorText(const QSqlError &error);

// Cuts every message of the program at its first NUL before the handler installed before
// writes it: Qt's ODBC driver warns with driver diagnostics, whose length a driver may give
// wrongly, so that leftover memory would follow on stderr. Call once, at program start.
void cutMessagesAtNul();
