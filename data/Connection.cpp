/*
 * Opens and closes one Qt SQL connection on demand from an ADO-like connection string. open()
 * parses the string, creates or reuses the Qt driver handle, configures it for the engine, opens
 * it and runs the engine's setup. close() closes the registered queries, rolls back a running
 * transaction and closes the handle. Queries register themselves and call queryFinished() when
 * they close or finish, which closes the connection once no query is open and no transaction runs.
 * Password values from the last parse and a statement clock let errorText() mask secrets and
 * report a time-out in place of the engine's own message.
 */
#include "Connection.h"

#include "DatabaseError.h"
#include "EngineSupport.h"
#include "Query.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSignalBlocker>
#include <QSqlError>
#include <atomic>

namespace {

// The atomic counter only grows, so each call yields a name no other Connection in the process
// holds; QSqlDatabase keys its connections by this name.
QString uniqueConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("kelmor-connection-%1").arg(++counter);
}

// The empty fallback is reached only for an out-of-range enum value; addDatabase then gives an
// invalid handle, which prepareDatabase() reports.
const char *qtDriverFor(ConnectionString::Engine engine)
{
    switch (engine) {
    case ConnectionString::Engine::SQLite:
        return "QSQLITE";
    case ConnectionString::Engine::MariaDB:
        return "QMARIADB";
    case ConnectionString::Engine::ODBC:
        return "QODBC";
    }
    return "";
}

// Qt's ODBC driver rewrites the name it is given: "FILEDSN=" before a name holding ".dsn",
// nothing before one holding "DRIVER=" or "SERVER=", "DSN=" before any other. Find the
// name that it turns into exactly the string we mean.
QString qtOdbcName(const QString &odbc)
{
    // Mirrors the driver's rewrite described above, so each candidate can be tested by round trip.
    const auto rewritten = [](const QString &name) {
        if (name.contains(QLatin1String(".dsn"), Qt::CaseInsensitive))
            return QStringLiteral("FILEDSN=") + name;
        if (name.contains(QLatin1String("DRIVER="), Qt::CaseInsensitive)
            || name.contains(QLatin1String("SERVER="), Qt::CaseInsensitive))
            return name;
        return QStringLiteral("DSN=") + name;
    };
    // Example: for "DSN=Sales;UID=x" the candidates are the whole string and "Sales;UID=x"; the
    // first becomes "DSN=DSN=Sales;UID=x", no match, the second becomes "DSN=Sales;UID=x", a
    // match, so "Sales;UID=x" is returned. "DRIVER={X};SERVER=h" matches as it stands.
    QStringList candidates{odbc};
    for (const QLatin1String prefix : {QLatin1String("DSN="), QLatin1String("FILEDSN=")}) {
        if (odbc.startsWith(prefix, Qt::CaseInsensitive))
            candidates.append(odbc.mid(prefix.size()));
    }
    for (const QString &candidate : candidates) {
        if (rewritten(candidate) == odbc)
            return candidate;
    }
    // Reached when no candidate round-trips, e.g. "Database=x", which the driver would turn into
    // "DSN=Database=x".
    throw DatabaseError(QStringLiteral("连接字符串的ODBC部分须给出Driver、DSN或FileDSN。"));
}

} // namespace

struct Connection::Private
{
    QString connectionString;
    QString baseDirectory;
    // Fixed for the object's life, so every reopen removes and re-adds the same registry entry.
    const QString name = uniqueConnectionName();
    QSqlDatabase db;
    ConnectionString::Engine engine = ConnectionString::Engine::SQLite;
    // Password values of the last parsed string, masked by errorText().
    QStringList secrets;
    bool connected = false;
    // Set while close() runs, so queryFinished() calls made by closing queries do not start a
    // second close().
    bool closing = false;
    bool inTransaction = false;
    int connectTimeout = 15;
    int statementTimeout = 30;
    // Not owned; each Query adds and removes itself through registerQuery() and unregisterQuery().
    QList<Query *> queries;
    // Its address goes to EngineSupport::setUpSqlite(); the arm and disarm methods below set its
    // deadline and armed flag, and statementExpired() reads its expired flag.
    EngineSupport::StatementClock clock;
};

Connection::Connection(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
}

Connection::~Connection()
{
    // Blocks this object's signals, so closing here emits no disconnect events.
    const QSignalBlocker blocker(this);
    // Queries are detached, not closed, so they stop using this object once it is gone.
    for (Query *query : std::as_const(d->queries))
        query->detachConnection();
    d->queries.clear();
    if (d->db.isValid())
        d->db.close();
    // The last handle is dropped before removeDatabase(), which warns about a connection still in
    // use.
    d->db = QSqlDatabase();
    if (QSqlDatabase::contains(d->name))
        QSqlDatabase::removeDatabase(d->name);
}

void Connection::setConnectionString(const QString &connectionString)
{
    d->connectionString = connectionString;
}

QString Connection::connectionString() const
{
    return d->connectionString;
}

void Connection::setBaseDirectory(const QString &directory)
{
    d->baseDirectory = directory;
}

QString Connection::baseDirectory() const
{
    return d->baseDirectory.isEmpty() ? QCoreApplication::applicationDirPath() : d->baseDirectory;
}

void Connection::setConnectTimeout(int seconds)
{
    // Clamped to at least one second: 0 or -5 becomes 1. The same holds for the statement
    // time-out.
    d->connectTimeout = qMax(1, seconds);
}

void Connection::setStatementTimeout(int seconds)
{
    d->statementTimeout = qMax(1, seconds);
}

bool Connection::isConnected() const
{
    return d->connected;
}

void Connection::open()
{
    if (d->connected)
        return;
    emit beforeConnect();
    // If this throws, connected stays false and afterConnect is not emitted, though beforeConnect
    // was.
    connectDatabase();
    d->connected = true;
    emit afterConnect();
}

void Connection::connectDatabase()
{
    // Cleared first, so a parse failure keeps no passwords from an earlier string.
    d->secrets.clear();
    const ConnectionString settings = ConnectionString::parse(d->connectionString);
    d->engine = settings.engine();
    d->secrets = settings.secrets();
    prepareDatabase(settings);
    if (!d->db.open()) {
        const QString text = errorText(sqlErrorText(d->db.lastError()));
        d->db.close();
        throw DatabaseError(text);
    }
    // Engine setup runs only after a successful open; a failure there closes the handle and
    // rethrows the text with passwords masked or the time-out message.
    try {
        if (d->engine == ConnectionString::Engine::SQLite)
            EngineSupport::setUpSqlite(d->db, &d->clock);
        else if (d->engine == ConnectionString::Engine::MariaDB)
            EngineSupport::setUpMariaDb(d->db, d->statementTimeout);
        else
            EngineSupport::setUpOdbc(d->db, d->statementTimeout);
    } catch (const DatabaseError &error) {
        d->db.close();
        throw DatabaseError(errorText(error.text()));
    }
}

void Connection::prepareDatabase(const ConnectionString &settings)
{
    const QString driver = QLatin1String(qtDriverFor(settings.engine()));
    // The handle is recreated only when there is none or the engine's driver changed; otherwise
    // the existing registry entry is reconfigured.
    if (!d->db.isValid() || d->db.driverName() != driver) {
        // Drops this object's reference before removeDatabase(), so the old connection is no
        // longer in use when it is removed.
        d->db = QSqlDatabase();
        if (QSqlDatabase::contains(d->name))
            QSqlDatabase::removeDatabase(d->name);
        d->db = QSqlDatabase::addDatabase(driver, d->name);
        if (!d->db.isValid())
            throw DatabaseError(QStringLiteral("没有安装Qt SQL驱动%1。").arg(driver));
    }
    switch (settings.engine()) {
    case ConnectionString::Engine::SQLite:
        prepareSqlite(settings);
        break;
    case ConnectionString::Engine::MariaDB:
        prepareMariaDb(settings);
        break;
    case ConnectionString::Engine::ODBC:
        prepareOdbc(settings);
        break;
    }
}

void Connection::prepareSqlite(const ConnectionString &settings)
{
    QString file = settings.dataSource();
    // ":memory:" is passed unchanged instead of being resolved against the directory.
    if (file != QLatin1String(":memory:")) {
        // An absolute path stays as it is; a relative one joins baseDirectory(), e.g.
        // "data/app.db" with base "/srv/app" gives "/srv/app/data/app.db".
        file = QDir(baseDirectory()).absoluteFilePath(file);
        // SQLite would create a missing file; a missing database is an error here.
        if (!QFileInfo(file).isFile())
            throw DatabaseError(QStringLiteral("SQLite数据库文件“%1”不存在。")
                                    .arg(QDir::toNativeSeparators(file)));
    }
    d->db.setDatabaseName(file);
    // The busy time-out is in milliseconds: 30 seconds gives 30000.
    d->db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(d->statementTimeout * 1000));
}

void Connection::prepareMariaDb(const ConnectionString &settings)
{
    d->db.setHostName(settings.server().isEmpty() ? QStringLiteral("localhost") : settings.server());
    // port() yields 0 when Port is missing, so -1 leaves the driver's default port.
    d->db.setPort(settings.port() > 0 ? settings.port() : -1);
    d->db.setDatabaseName(settings.database());
    d->db.setUserName(settings.userName());
    d->db.setPassword(settings.password());
    // The client's read time-out only backs up the server's cleaner max_statement_time.
    QStringList options{QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(d->connectTimeout),
                        QStringLiteral("MYSQL_OPT_READ_TIMEOUT=%1").arg(d->statementTimeout + 5),
                        QStringLiteral("MYSQL_OPT_WRITE_TIMEOUT=%1").arg(d->statementTimeout + 5)};
    // A socket option is added only when Socket is given.
    if (!settings.socket().isEmpty())
        options.append(QStringLiteral("UNIX_SOCKET=") + settings.socket());
    d->db.setConnectOptions(options.join(u';'));
}

void Connection::prepareOdbc(const ConnectionString &settings)
{
    // The password goes apart: Qt's ODBC driver takes a string holding ".dsn" anywhere for
    // the name of a DSN file, and it adds the password only after looking.
    QString odbc = settings.odbcString(false);
    // MariaDB's driver ignores the login time-out attribute and reads its own key.
    const QString driverName = settings.value(QStringLiteral("driver"));
    // Matches the Driver value without regard to case, e.g. "{MariaDB ODBC Driver}"; an explicit
    // CONN_TIMEOUT entry is never overridden.
    if ((driverName.contains(QLatin1String("mariadb"), Qt::CaseInsensitive)
         || driverName.contains(QLatin1String("mysql"), Qt::CaseInsensitive))
        && !settings.contains(QStringLiteral("conn_timeout")))
        odbc += QStringLiteral(";CONN_TIMEOUT=%1").arg(d->connectTimeout);
    d->db.setDatabaseName(qtOdbcName(odbc));
    // Any user id stays inside the ODBC string itself; the password comes braced from
    // odbcPassword().
    d->db.setUserName(QString());
    d->db.setPassword(settings.odbcPassword());
    d->db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(d->connectTimeout));
}

void Connection::close()
{
    if (!d->connected || d->closing)
        return;
    emit beforeDisconnect();
    d->closing = true;
    // A handler of a query's closed() may delete another query: hold them weakly.
    QList<QPointer<Query>> queries;
    for (Query *query : std::as_const(d->queries))
        queries.append(query);
    // Each query is checked before use, since an earlier one's handlers may have deleted it.
    for (const QPointer<Query> &query : queries) {
        if (query)
            query->closeForConnection();
    }
    // The transaction is rolled back and the flag cleared, so the next open starts without one.
    if (d->inTransaction) {
        d->db.rollback();
        d->inTransaction = false;
    }
    d->db.close();
    // The state is reset before afterDisconnect, so its handlers see a closed connection and may
    // open it again.
    d->connected = false;
    d->closing = false;
    emit afterDisconnect();
}

void Connection::beginTransaction()
{
    // Checked before open(), so a rejected nested call opens nothing.
    if (d->inTransaction)
        throw DatabaseError(QStringLiteral("此连接上已有事务在进行。"));
    open();
    if (!d->db.transaction()) {
        const QString text = errorText(sqlErrorText(d->db.lastError()));
        // Lets the on-demand rule close a connection that open() opened only for this call.
        queryFinished();
        throw DatabaseError(text);
    }
    d->inTransaction = true;
}

void Connection::commit()
{
    if (!d->inTransaction)
        throw DatabaseError(QStringLiteral("此连接上没有正在进行的事务。"));
    // On failure inTransaction stays true, so rollback() can still end it.
    if (!d->db.commit())
        throw DatabaseError(errorText(sqlErrorText(d->db.lastError())));
    d->inTransaction = false;
    queryFinished();
}

void Connection::rollback()
{
    if (!d->inTransaction)
        return;
    // Cleared before the attempt, so even a failed rollback ends the transaction state and lets
    // the connection close on demand.
    d->inTransaction = false;
    const bool ok = d->db.rollback();
    const QString text = ok ? QString() : errorText(sqlErrorText(d->db.lastError()));
    queryFinished();
    if (!ok)
        throw DatabaseError(text);
}

bool Connection::inTransaction() const
{
    return d->inTransaction;
}

ConnectionString::Engine Connection::engine() const
{
    // While closed this parses the string again and can throw DatabaseError.
    return d->connected ? d->engine : ConnectionString::parse(d->connectionString).engine();
}

QSqlDatabase Connection::database() const
{
    return d->db;
}

void Connection::registerQuery(Query *query)
{
    // A second registration of the same query is ignored.
    if (!d->queries.contains(query))
        d->queries.append(query);
}

void Connection::unregisterQuery(Query *query)
{
    d->queries.removeAll(query);
}

bool Connection::hasOpenQuery() const
{
    return std::any_of(d->queries.cbegin(), d->queries.cend(), [](const Query *q) { return q->isOpen(); });
}

void Connection::queryFinished()
{
    if (d->connected && !d->closing && !d->inTransaction && !hasOpenQuery())
        close();
}

ConnectionString::Engine Connection::currentEngine() const
{
    // The engine of the last parse, read without parsing, unlike engine().
    return d->engine;
}

QString Connection::errorText(const QString &text) const
{
    // SQLite's own text for it is a bare "interrupted".
    if (statementExpired())
        return statementTimeoutText();
    // Every occurrence of each password becomes "****", e.g. "denied for s3cret" gives "denied for
    // ****".
    QString scrubbed = text;
    for (const QString &secret : std::as_const(d->secrets))
        scrubbed.replace(secret, QStringLiteral("****"));
    return scrubbed;
}

void Connection::armStatementClock(std::chrono::steady_clock::duration spent)
{
    // Example: a 30-second time-out with 4 seconds already spent puts the deadline 26 seconds from
    // now; expired is reset for the new statement.
    d->clock.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(d->statementTimeout) - spent;
    d->clock.expired = false;
    d->clock.armed = true;
}

bool Connection::statementExpired() const
{
    // An expired flag counts only while the clock is armed.
    return d->clock.armed && d->clock.expired;
}

QString Connection::statementTimeoutText() const
{
    return QStringLiteral("语句运行超过%1秒，已中止。").arg(d->statementTimeout);
}

void Connection::disarmStatementClock()
{
    // Deadline and expired are left as they are; the next arm resets both.
    d->clock.armed = false;
}

int Connection::statementTimeout() const
{
    return d->statementTimeout;
}
