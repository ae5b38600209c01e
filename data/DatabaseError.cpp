#include "DatabaseError.h"

#include <QSqlError>

DatabaseError::DatabaseError(const QString &text)
    : std::runtime_error(text.toStdString())
    , m_text(text)
{
}

QString sqlErrorText(const QSqlError &error)
{
    return error.databaseText().isEmpty() ? error.driverText() : error.databaseText();
}
