/*
 * Files one tried queue row within a single transaction: a copy into the sent or the failed table,
 * then removal from the queue, each statement through its own Query.
 */
#include "QueueFiling.h"

#include "GatewayStatements.h"
#include "Transaction.h"

QueueFiling::QueueFiling(Connection &connection)
    : m_connection(connection)
    , m_copyToSent(connection)
    , m_copyToFailed(connection)
    , m_deleteQueued(connection)
{
}

void QueueFiling::file(const QVariant &id, bool sent)
{
    // The copy runs before the delete, because the delete removes the row the copy reads.
    runInTransaction(m_connection, [&] {
        if (sent)
            m_copyToSent.execSql(GatewayStatements::copyToSent(), {id});
        else
            m_copyToFailed.execSql(GatewayStatements::copyToFailed(), {id});
        m_deleteQueued.execSql(GatewayStatements::deleteQueued(), {id});
    });
}
