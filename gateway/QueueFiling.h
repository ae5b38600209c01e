#pragma once

#include "Query.h"

#include <QVariant>

class Connection;

// Files a queued row that the sender has tried: a copy into sendHis (sent) or sendFailed,
// and its removal from send, in one transaction, so a row is never left queued after it
// was filed. Each statement keeps a query of its own, so it is prepared once for as long
// as the connection stays open (a sender pass), not once per row.
class QueueFiling
{
public:
    explicit QueueFiling(Connection &connection);

    // Throws DatabaseError; nothing is filed or removed then.
    void file(const QVariant &id, bool sent);

private:
    Connection &m_connection;
    Query m_copyToSent;
    Query m_copyToFailed;
    Query m_deleteQueued;
};
