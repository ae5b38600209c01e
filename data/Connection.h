#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QList>

class Query;

// One database connection over QSqlDatabase, opened on demand:
//  - a query that opens or runs a statement opens the connection first;
//  - when a query closes or finishes a statement and none of its queries is open,
//    the connection closes itself;
//  - an explicit open() lasts until that rule next applies;
//  - close() closes the open queries first;
//  - opening an open connection or closing a closed one does nothing and emits nothing.
// The connection string is ADO-like (see ConnectionString.h). Never asks for a login.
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

    bool isConnected() const;
    void open();   // throws DatabaseError; beforeConnect, then afterConnect on success
    void close();  // beforeDisconnect, closes open queries, afterDisconnect

    // Transactions on the open connection; throw DatabaseError when the database refuses.
    void beginTransaction();
    void commit();
    void rollback();

    // Which engine the connection string names: "SQLite", "MariaDB" or "ODBC".
    QString engine() const;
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

    struct Private;
    std::unique_ptr<Private> d;
};
