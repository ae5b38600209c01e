#include "QueueFiling.h"

#include "GatewayStatements.h"
#include "Transaction.h"

namespace {

void runWithId(Query &query, const QString &sql, const QVariant &id)
{
    query.setSql(sql);   // the same text keeps the statement prepared
    query.addParameter(id);
    query.execSql();
}

} // namespace

QueueFiling::QueueFiling(Connection &connection)
    : m_connection(connection)
    , m_copyToSent(connection)
    , m_copyToFailed(connection)
    , m_deleteQueued(connection)
{
}

void QueueFiling::file(const QVariant &id, bool sent)
{
    runInTransaction(m_connection, [&] {
        if (sent)
            runWithId(m_copyToSent, GatewayStatements::copyToSent(), id);
        else
            runWithId(m_copyToFailed, GatewayStatements::copyToFailed(), id);
        runWithId(m_deleteQueued, GatewayStatements::deleteQueued(), id);
    });
}
