#pragma once

#include <QString>
#include <QStringList>

// The table scripts data/schema/sqlite.sql and mysql.sql, built into the program.
namespace Schema {

QString sqliteScript();
QString mysqlScript();

// The statements of a script, one per entry, without comments or the closing ";".
// Scripts keep to one rule: a statement ends with ";" at the end of a line.
QStringList statements(const QString &script);

} // namespace Schema
