#pragma once

#include "Dialect.h"

#include <QString>

// The statements the gateway runs on its connections. Values always travel as "?"
// parameters; only the row limit and the current-time function of the dialect are written
// into the text.
namespace GatewayStatements {

// The enabled sending channels.
inline QString enabledChannels()
{
    return QStringLiteral("select * from content where isstop='启用'");
}

// The sender's batch: at most `rowLimit` waiting rows, the limit written as decimal digits
// ("-" leading a negative one); empty for DatabaseType::Other, so that opening it fails.
QString senderBatch(DatabaseType type, qint32 rowLimit);

// A sent row, copied whole in send's column order (one parameter: the ID).
inline QString copyToSent()
{
    return QStringLiteral("insert into sendHis select * from send where ID=?");
}

// A failed row, copied column by column (one parameter: the ID).
inline QString copyToFailed()
{
    return QStringLiteral("insert into sendFailed (ID, ReceMobile, SendMobile, Content, SendTime, SendCount) "
                          "select * from send where ID=?");
}

// The row the sender has tried (one parameter: the ID).
inline QString deleteQueued()
{
    return QStringLiteral("delete from send where ID=?");
}

// A received message: number, modem's time text, text.
QString insertReceived(DatabaseType type);

// A queued notification: receiving number, sending number, text.
QString queueNotification(DatabaseType type);

// Marks the external records of one sj as done.
inline QString markExternal()
{
    return QStringLiteral("update SfData set js=1 where sj=?");
}

} // namespace GatewayStatements
