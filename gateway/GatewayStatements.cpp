/*
 * Builds the sender's batch query and the two insert statements whose text depends on the database
 * dialect.
 */
#include "GatewayStatements.h"

namespace GatewayStatements {

QString senderBatch(DatabaseType type, qint32 rowLimit)
{
    const QString digits = QString::number(rowLimit);
    switch (type) {
    case DatabaseType::TopClause:
        // With rowLimit 20 this reads 'select top 20 * from send where SendCount=0'; the
        // LimitClause form instead ends in 'limit 20'.
        return QStringLiteral("select top ") + digits + QStringLiteral(" * from send where SendCount=0");
    case DatabaseType::LimitClause:
        return QStringLiteral("select * from send where SendCount=0 limit ") + digits;
    case DatabaseType::Other:
        break;
    }
    return {};
}

QString insertReceived(DatabaseType type)
{
    // %1 receives the dialect's current-time function, so SendTime comes from the database while
    // the other three values stay '?' parameters.
    return QStringLiteral("insert into Rece (ReceMobile, SendMobile, Content, SendTime) values (?, ?, ?, %1)")
        .arg(Dialect::currentTimeFunction(type));
}

QString queueNotification(DatabaseType type)
{
    return QStringLiteral("insert into send (ReceMobile, SendMobile, Content, SendTime, SendCount) "
                          "values (?, ?, ?, %1, 0)")
        .arg(Dialect::currentTimeFunction(type));
}

} // namespace GatewayStatements
