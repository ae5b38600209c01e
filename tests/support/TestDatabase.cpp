/*
 * Creates a throwaway database with the program's schema: either a SQLite file in a given or
 * temporary directory, or a uniquely named database on the MariaDB test server, reached directly
 * or through ODBC. The constructor chooses by engine and records why an engine is unavailable. It
 * leaves a connection string for the program under test, plus a raw Qt connection that exec(),
 * scalar(), rows() and count() use to seed or check data. The destructor closes that connection
 * and, for MariaDB, drops the database.
 */
#include "TestDatabase.h"

#include "EngineSupport.h"
#include "Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QUuid>
#include <atomic>

namespace {

QString env(const char *name)
{
    return qEnvironmentVariable(name);
}

QString nextConnectionName(const char *role)
{
    // A process-wide atomic counter keeps every Qt connection name unique, such as testdb-raw-1
    // and then testdb-admin-2, so no fixture replaces another's registered connection.
    static std::atomic<int> counter{0};
    return QStringLiteral("testdb-%1-%2").arg(QLatin1String(role)).arg(++counter);
}

// A database of the test server: host and port, or the socket, of KELMOR_TEST_MARIADB_*.
QSqlDatabase mariaDbConnection(const QString &name, const QString &database)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMARIADB"), name);
    db.setHostName(env("KELMOR_TEST_MARIADB_HOST").isEmpty() ? QStringLiteral("localhost")
                                                             : env("KELMOR_TEST_MARIADB_HOST"));
    if (!env("KELMOR_TEST_MARIADB_PORT").isEmpty())
        db.setPort(env("KELMOR_TEST_MARIADB_PORT").toInt());
    db.setUserName(env("KELMOR_TEST_MARIADB_USER"));
    db.setPassword(env("KELMOR_TEST_MARIADB_PASSWORD"));
    db.setDatabaseName(database);
    QString options = QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=15");
    // The socket is used only when no host is set, so a host always takes precedence.
    if (env("KELMOR_TEST_MARIADB_HOST").isEmpty() && !env("KELMOR_TEST_MARIADB_SOCKET").isEmpty())
        options += QStringLiteral(";UNIX_SOCKET=") + env("KELMOR_TEST_MARIADB_SOCKET");
    db.setConnectOptions(options);
    return db;
}

QSqlQuery run(const QSqlDatabase &db, const QString &sql, const QVariantList &values, bool &ok)
{
    QSqlQuery query(db);
    // Values bind by position in placeholder order. Binding stops after a failed prepare, and exec
    // runs only when preparation succeeded.
    ok = query.prepare(sql);
    for (qsizetype i = 0; ok && i < values.size(); ++i)
        query.bindValue(int(i), values.at(i));
    ok = ok && query.exec();
    return query;
}

} // namespace

TestDatabase::TestDatabase(Engine engine, const QString &directory, const QString &fileName)
    : m_engine(engine)
{
    // SQLite needs no server and is always attempted; the other engines are created only when the
    // environment names a server.
    if (engine == Engine::SQLite) {
        m_valid = createSqlite(directory, fileName);
    } else if (!isAvailable(engine)) {
        m_error = unavailableReason(engine);
    } else {
        m_valid = createMariaDb();
    }
}

TestDatabase::~TestDatabase()
{
    if (!m_rawName.isEmpty()) {
        // The connection is fetched without being reopened, closed and then removed from Qt's
        // registry.
        QSqlDatabase::database(m_rawName, false).close();
        QSqlDatabase::removeDatabase(m_rawName);
    }
    if (!m_adminName.isEmpty()) {
        {
            QSqlDatabase admin = QSqlDatabase::database(m_adminName, false);
            // The database is dropped only when the admin connection is open and creation got far
            // enough to record its name.
            if (admin.isOpen() && !m_databaseName.isEmpty())
                QSqlQuery(admin).exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_databaseName));
            admin.close();
        }
        QSqlDatabase::removeDatabase(m_adminName);
    }
}

QString TestDatabase::engineName(Engine engine)
{
    return ConnectionString::engineName(engine);
}

bool TestDatabase::mariaDbRequired()
{
    return env("KELMOR_REQUIRE_MARIADB") == QLatin1String("1");
}

QString TestDatabase::unavailableReason(Engine engine)
{
    if (engine == Engine::SQLite)
        return {};
    // A user is always needed, plus a host or a socket; ODBC also needs a driver. For example,
    // with a user and a socket set but no driver, MariaDB is available and ODBC is not.
    if (env("KELMOR_TEST_MARIADB_USER").isEmpty()
        || (env("KELMOR_TEST_MARIADB_HOST").isEmpty() && env("KELMOR_TEST_MARIADB_SOCKET").isEmpty()))
        return QStringLiteral("no MariaDB test server: KELMOR_TEST_MARIADB_HOST/PORT (or SOCKET) and USER are not set "
                              "(scripts/test starts one)");
    if (engine == Engine::ODBC && env("KELMOR_TEST_ODBC_DRIVER").isEmpty())
        return QStringLiteral("no ODBC driver for the MariaDB test server: KELMOR_TEST_ODBC_DRIVER is not set");
    return {};
}

bool TestDatabase::isAvailable(Engine engine)
{
    return unavailableReason(engine).isEmpty();
}

QList<TestDatabase::Engine> TestDatabase::enginesToTest(const QList<Engine> &wanted)
{
    // KELMOR_TEST_ENGINES=SQLite (a comma-separated list) runs a suite on those engines
    // only, so that ctest can run a long suite's engines side by side.
    const QStringList only = qEnvironmentVariable("KELMOR_TEST_ENGINES").split(QLatin1Char(','), Qt::SkipEmptyParts);
    QList<Engine> engines;
    for (Engine engine : wanted) {
        // Names are compared without case, and an empty or unset variable keeps every wanted
        // engine.
        if (!only.isEmpty() && !only.contains(engineName(engine), Qt::CaseInsensitive))
            continue;
        // With KELMOR_REQUIRE_MARIADB=1 an unavailable engine still gets its row, so its tests run
        // and report the missing server instead of being left out with a note.
        if (isAvailable(engine) || mariaDbRequired())
            engines.append(engine);
        else
            qInfo("%s rows skipped: %s", qPrintable(engineName(engine)), qPrintable(unavailableReason(engine)));
    }
    return engines;
}

void TestDatabase::addEngineRows(const QList<Engine> &wanted)
{
    QTest::addColumn<Engine>("engine");
    for (Engine engine : enginesToTest(wanted))
        QTest::newRow(qPrintable(engineName(engine))) << engine;
}

bool TestDatabase::fail(const QString &text)
{
    m_error = text;
    return false;
}

bool TestDatabase::createSqlite(const QString &directory, const QString &fileName)
{
    QString dir = directory;
    if (dir.isEmpty()) {
        m_ownDirectory = std::make_unique<QTemporaryDir>();
        if (!m_ownDirectory->isValid())
            return fail(QStringLiteral("cannot make a temporary directory: ") + m_ownDirectory->errorString());
        dir = m_ownDirectory->path();
    }
    // An unnamed file gets twelve hex characters of a fresh UUID, so repeated fixtures in one
    // directory do not collide.
    const QString name = fileName.isEmpty()
        ? QStringLiteral("kelmor-%1.db").arg(QUuid::createUuid().toString(QUuid::Id128).left(12))
        : fileName;
    m_filePath = QDir(dir).absoluteFilePath(name);
    m_rawName = nextConnectionName("raw");
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_rawName);
    db.setDatabaseName(m_filePath);
    if (!db.open())
        return fail(db.lastError().text());
    // The same SQL functions and journal as the program's connection.
    m_clock = std::make_unique<EngineSupport::StatementClock>();
    // The statement clock lives in a member rather than a local because the raw connection is
    // handed only a pointer to it.
    EngineSupport::setUpSqlite(db, m_clock.get());
    m_connectionString = QStringLiteral("Provider=SQLite;Data Source=\"%1\"").arg(m_filePath);
    return loadSchema(Schema::sqliteScript());
}

bool TestDatabase::createMariaDb()
{
    m_adminName = nextConnectionName("admin");
    QSqlDatabase admin = mariaDbConnection(m_adminName, QString());
    if (!admin.open())
        return fail(QStringLiteral("cannot reach the MariaDB test server: ") + admin.lastError().text());
    // The name joins the process id with a random number below 100000000, for example
    // kelmor_t_4321_57319204, so parallel test processes get separate databases.
    const QString unique = QStringLiteral("kelmor_t_%1_%2")
                               .arg(QCoreApplication::applicationPid())
                               .arg(QRandomGenerator::global()->generate() % 100000000u);
    QSqlQuery create(admin);
    if (!create.exec(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_520_ci").arg(unique)))
        return fail(create.lastError().text());
    // The name is stored only after CREATE succeeds, so the destructor drops only a database this
    // fixture made.
    m_databaseName = unique;
    m_rawName = nextConnectionName("raw");
    QSqlDatabase db = mariaDbConnection(m_rawName, unique);
    if (!db.open())
        return fail(db.lastError().text());

    // A host takes precedence over a socket here, matching the choice made for the Qt connections.
    const QString server = env("KELMOR_TEST_MARIADB_HOST").isEmpty()
        ? QStringLiteral("Socket=\"%1\"").arg(env("KELMOR_TEST_MARIADB_SOCKET"))
        : QStringLiteral("Server=%1;Port=%2").arg(env("KELMOR_TEST_MARIADB_HOST"), env("KELMOR_TEST_MARIADB_PORT"));
    if (m_engine == Engine::MariaDB) {
        // The program's connection string names the same database and credentials as the raw
        // connection, so both see the same rows.
        m_connectionString = QStringLiteral("Provider=MariaDB;%1;Database=%2;User ID=%3;Password=\"%4\"")
                                 .arg(server, unique, env("KELMOR_TEST_MARIADB_USER"), env("KELMOR_TEST_MARIADB_PASSWORD"));
    } else {
        m_connectionString = QStringLiteral("Provider=ODBC;Driver={%1};%2;Database=%3;UID=%4;PWD={%5}")
                                 .arg(env("KELMOR_TEST_ODBC_DRIVER"), server, unique, env("KELMOR_TEST_MARIADB_USER"),
                                      env("KELMOR_TEST_MARIADB_PASSWORD"));
    }
    return loadSchema(Schema::mysqlScript());
}

bool TestDatabase::loadSchema(const QString &script)
{
    const QStringList statements = Schema::statements(script);
    // An empty statement list is taken to mean the script resource was not found.
    if (statements.isEmpty())
        return fail(QStringLiteral("the schema script is missing from the resources"));
    for (const QString &statement : statements) {
        if (!exec(statement))
            return fail(QStringLiteral("schema statement failed: ") + m_lastError + QStringLiteral("\n") + statement);
    }
    return true;
}

QSqlDatabase TestDatabase::raw() const
{
    return QSqlDatabase::database(m_rawName, false);
}

bool TestDatabase::exec(const QString &sql, const QVariantList &values)
{
    bool ok = false;
    const QSqlQuery query = run(raw(), sql, values, ok);
    // Each helper clears m_lastError on success, so it always reflects the latest call.
    m_lastError = ok ? QString() : query.lastError().text();
    return ok;
}

QVariant TestDatabase::scalar(const QString &sql, const QVariantList &values)
{
    bool ok = false;
    QSqlQuery query = run(raw(), sql, values, ok);
    m_lastError = ok ? QString() : query.lastError().text();
    // A failed query and an empty result both give an invalid QVariant.
    return ok && query.next() ? query.value(0) : QVariant();
}

QList<QVariantList> TestDatabase::rows(const QString &sql, const QVariantList &values)
{
    bool ok = false;
    QSqlQuery query = run(raw(), sql, values, ok);
    m_lastError = ok ? QString() : query.lastError().text();
    QList<QVariantList> result;
    while (ok && query.next()) {
        QVariantList row;
        for (int i = 0; i < query.record().count(); ++i)
            row.append(query.value(i));
        result.append(row);
    }
    return result;
}

int TestDatabase::count(const QString &table)
{
    const QVariant value = scalar(QStringLiteral("select count(*) from ") + table);
    // A failed count, for example on a missing table, returns -1, which cannot be confused with an
    // empty table's 0.
    return value.isValid() ? value.toInt() : -1;
}
