#include "Dialect.h"

namespace Dialect {

QString senderBatchStatement(int databaseType, int rowLimit)
{
    const QString digits = QString::number(rowLimit);
    switch (databaseType) {
    case 1:
        return QStringLiteral("select top ") + digits + QStringLiteral(" * from send where SendCount=0");
    case 2:
        return QStringLiteral("select * from send where SendCount=0 limit ") + digits;
    default:
        return {};
    }
}

QString currentTimeFunction(int databaseType)
{
    return databaseType == 2 ? QStringLiteral("now()") : QStringLiteral("getdate()");
}

} // namespace Dialect
