#include "DatabaseError.h"

#include <QSqlError>

DatabaseError::DatabaseError(const QString &text, Cause cause)
    : std::runtime_error(text.toStdString())
    , m_text(text)
    , m_cause(cause)
{
}

QString sqlErrorText(const QSqlError &error)
{
    return error.databaseText().isEmpty() ? error.driverText() : error.databaseText();
}
