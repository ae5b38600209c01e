#pragma once

#include "Connection.h"
#include "Query.h"

#include <QObject>
#include <QStringList>

// Records a connection's four events, and the closing of watched queries, in order.
class ConnectionEvents : public QObject
{
public:
    explicit ConnectionEvents(Connection &connection)
    {
        connect(&connection, &Connection::beforeConnect, this, [this] { events.append(QStringLiteral("beforeConnect")); });
        connect(&connection, &Connection::afterConnect, this, [this] { events.append(QStringLiteral("afterConnect")); });
        connect(&connection, &Connection::beforeDisconnect, this,
                [this] { events.append(QStringLiteral("beforeDisconnect")); });
        connect(&connection, &Connection::afterDisconnect, this,
                [this] { events.append(QStringLiteral("afterDisconnect")); });
    }

    void watch(Query &query, const QString &name)
    {
        connect(&query, &Query::closed, this, [this, name] { events.append(name + QStringLiteral(".closed")); });
    }

    // The sequences that one open and one close of the connection show.
    static QStringList opening() { return {QStringLiteral("beforeConnect"), QStringLiteral("afterConnect")}; }
    static QStringList closing() { return {QStringLiteral("beforeDisconnect"), QStringLiteral("afterDisconnect")}; }

    QStringList events;
};
