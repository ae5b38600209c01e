/*
 * Turns the numeric DatabaseType setting into a dialect and names that dialect's current-time
 * function.
 */
#include "Dialect.h"

namespace Dialect {

DatabaseType fromSetting(qint32 value)
{
    switch (value) {
    case 1:
        return DatabaseType::TopClause;
    case 2:
        return DatabaseType::LimitClause;
    // Values other than 1 and 2, such as 0 or 3, give Other.
    default:
        return DatabaseType::Other;
    }
}

QString currentTimeFunction(DatabaseType type)
{
    return type == DatabaseType::LimitClause ? QStringLiteral("now()") : QStringLiteral("getdate()");
}

} // namespace Dialect
