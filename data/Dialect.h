#pragma once

#include <QString>

// The SQL dialect of the main database, from the setting DatabaseType: 1 writes a row
// limit as "select top N" and the current time as getdate() (the default), 2 as a closing
// "limit N" and now(). Any other value names no dialect: no row-limited statement exists
// for it.
enum class DatabaseType { TopClause, LimitClause, Other };

namespace Dialect {

DatabaseType fromSetting(qint32 value);

// The database's current date-and-time function: "getdate()" or "now()". Other gets the
// default dialect's "getdate()": such a setting already leaves the sender without a
// statement, and one fixed answer keeps every insert well formed.
QString currentTimeFunction(DatabaseType type);

} // namespace Dialect
