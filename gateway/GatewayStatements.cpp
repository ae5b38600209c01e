#include "GatewayStatements.h"

#include "Dialect.h"

namespace GatewayStatements {

QString insertReceived(int databaseType)
{
    return QStringLiteral("insert into Rece (ReceMobile, SendMobile, Content, SendTime) values (?, ?, ?, %1)")
        .arg(Dialect::currentTimeFunction(databaseType));
}

QString queueNotification(int databaseType)
{
    return QStringLiteral("insert into send (ReceMobile, SendMobile, Content, SendTime, SendCount) "
                          "values (?, ?, ?, %1, 0)")
        .arg(Dialect::currentTimeFunction(databaseType));
}

} // namespace GatewayStatements
