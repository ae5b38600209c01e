#pragma once

#include "ConnectionString.h"

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <chrono>
#include <memory>

class Query;

// One database connection over QSqlDatabase, opened on demand:
//  - a query that opens or runs a statement opens the connection first;
//  - when a query closes or finishes a statement and none of its queries is open,
//    the connection closes itself;
//  - an explicit open() lasts until that rule next applies;
//  - close() closes the open queries first;
//  - opening an open connection or closing a closed one does nothing and emits nothing.
// A statement run with no query open therefore shows all four events.
// The connection string is ADO-like (see ConnectionString.h). Never asks for a login.
// A failed open emits beforeConnect but not afterConnect and leaves the connection closed.
// While a transaction runs, the connection does not close by itself.
// Destroying a connection closes it without events; its queries must not outlive it.
class Connection : public QObject
{
    Q_OBJECT

public:
    explicit Connection(QObject *parent = nullptr);
    ~Connection() override;

    void setConnectionString(const QString &connectionString);
    QString connectionString() const;

    // A relative SQLite "Data Source" is taken relative to this directory
    // (default: the program's directory).
    void setBaseDirectory(const QString &directory);
    QString baseDirectory() const;

    // Seconds to wait for the server when opening (15) and for one statement (30), on
    // every engine that allows it: SQLite's busy time-out and statement interruption,
    // MariaDB's connect/read time-outs and max_statement_time, ODBC's login and query
    // time-outs. Take effect at the next open.
    void setConnectTimeout(int seconds);
    void setStatementTimeout(int seconds);

    bool isConnected() const;
    void open();   // throws DatabaseError; beforeConnect, then afterConnect on success
    void close();  // beforeDisconnect, closes open queries, afterDisconnect

    // Transactions; throw DatabaseError when the database refuses. beginTransaction() opens
    // a closed connection. A failed commit leaves the transaction running (roll it back);
    // rollback() without a transaction does nothing. After commit or rollback the
    // on-demand close rule applies.
    void beginTransaction();
    void commit();
    void rollback();
    bool inTransaction() const;

    // The engine the connection string names; throws DatabaseError when it does not parse.
    ConnectionString::Engine engine() const;
    // The Qt connection underneath, for raw access (benchmarks, tests); valid while open.
    QSqlDatabase database() const;

signals:
    void beforeConnect();
    void afterConnect();
    void beforeDisconnect();
    void afterDisconnect();

private:
    friend class Query;
    void registerQuery(Query *query);
    void unregisterQuery(Query *query);
    void queryFinished();   // on-demand close rule
    bool hasOpenQuery() const;
    void connectDatabase();
    void prepareDatabase(const ConnectionString &settings);
    void prepareSqlite(const ConnectionString &settings);
    void prepareMariaDb(const ConnectionString &settings);
    void prepareOdbc(const ConnectionString &settings);
    ConnectionString::Engine currentEngine() const;
    QString errorText(const QString &text) const;   // without any password; a time-out says so
    // The deadline falls when the statement has spent the statement time-out in the engine,
    // `spent` of it already (reading its rows counts).
    void armStatementClock(std::chrono::steady_clock::duration spent = {});
    bool statementExpired() const;   // the armed clock stopped the running statement
    QString statementTimeoutText() const;
    void disarmStatementClock();
    int statementTimeout() const;

    struct Private;
    std::unique_ptr<Private> d;
};
