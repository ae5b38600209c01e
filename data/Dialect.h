#pragma once

#include <QString>

// The two SQL dialects that the setting DatabaseType selects: 1 writes the row limit as
// "select top N" (the default), 2 as a closing "limit N".
namespace Dialect {

// The sender's batch statement with the row limit written as decimal digits ("-" leading
// a negative limit); empty for a DatabaseType other than 1 and 2, so that opening it fails.
QString senderBatchStatement(int databaseType, int rowLimit);

// The database's current date-and-time function: "getdate()" for 1, "now()" for 2.
// Any other value gets the default dialect's "getdate()": such a setting already leaves
// the sender without a statement, and one fixed answer keeps every insert well formed.
QString currentTimeFunction(int databaseType);

} // namespace Dialect
