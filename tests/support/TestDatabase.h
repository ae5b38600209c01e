#pragma once

#include "ConnectionString.h"

#include <QList>
#include <QMetaType>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>

namespace EngineSupport {
struct StatementClock;
}

// Fails the test with the database's own text when a raw SQL step fails:
//   KELMOR_VERIFY_SQL(query, exec("delete from send"));
#define KELMOR_VERIFY_SQL(query, step) QVERIFY2((query).step, qPrintable((query).lastError().text()))
// Skips a data-driven test whose _data() found no engine to add (Qt Test then runs the
// function once without data).
#define KELMOR_SKIP_WITHOUT_ROWS() \
    if (!QTest::currentDataTag()) \
        QSKIP("no engine of this test is available")
// Fails the test when a fixture could not be made (or MariaDB is required and missing).
#define KELMOR_VERIFY_DATABASE(db) QVERIFY2((db).isValid(), qPrintable((db).errorText()))

// A fresh database with the Kelmor tables for one test, on one engine:
//  - SQLite: a file in the given directory or in a temporary directory of its own;
//  - MariaDB: a database kelmor_t_<unique> on the test server, dropped in the destructor;
//  - ODBC: such a MariaDB database reached through the ODBC driver KELMOR_TEST_ODBC_DRIVER.
// The server comes from KELMOR_TEST_MARIADB_HOST/PORT/SOCKET/USER/PASSWORD (scripts/test
// exports them). connectionString() is in the data layer's format, to go into SMS.ini;
// raw() is a separate connection (native, also for ODBC) to seed and check rows.
class TestDatabase
{
public:
    using Engine = ConnectionString::Engine;

    explicit TestDatabase(Engine engine, const QString &directory = {}, const QString &fileName = {});
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    static QString engineName(Engine engine);
    // Whether the environment names a server for the engine; why not, when it does not.
    static bool isAvailable(Engine engine);
    static QString unavailableReason(Engine engine);
    static bool mariaDbRequired();   // KELMOR_REQUIRE_MARIADB=1
    // The engines a test runs on: the available ones, and the required missing ones so
    // that they fail loudly; the others are left out with a note in the test log. The
    // environment variable KELMOR_TEST_ENGINES (e.g. "SQLite") narrows the list.
    static QList<Engine> enginesToTest(const QList<Engine> &wanted = {Engine::SQLite, Engine::MariaDB});
    // For _data(): a column "engine" (TestDatabase::Engine) and one row per engine to test.
    static void addEngineRows(const QList<Engine> &wanted = {Engine::SQLite, Engine::MariaDB});

    bool isValid() const { return m_valid; }
    QString errorText() const { return m_error; }
    Engine engine() const { return m_engine; }
    QString connectionString() const { return m_connectionString; }
    QString filePath() const { return m_filePath; }          // SQLite
    QString databaseName() const { return m_databaseName; }  // MariaDB and ODBC
    QSqlDatabase raw() const;

    // Raw steps on raw(); on failure they return false / an invalid value and keep the text.
    bool exec(const QString &sql, const QVariantList &values = {});
    QVariant scalar(const QString &sql, const QVariantList &values = {});
    QList<QVariantList> rows(const QString &sql, const QVariantList &values = {});
    int count(const QString &table);   // -1 on failure
    QString lastErrorText() const { return m_lastError; }

private:
    bool createSqlite(const QString &directory, const QString &fileName);
    bool createMariaDb();
    bool loadSchema(const QString &script);
    bool fail(const QString &text);

    Engine m_engine;
    bool m_valid = false;
    QString m_error;
    QString m_lastError;
    QString m_connectionString;
    QString m_filePath;
    QString m_databaseName;
    QString m_rawName;
    QString m_adminName;
    std::unique_ptr<QTemporaryDir> m_ownDirectory;
    std::unique_ptr<EngineSupport::StatementClock> m_clock;
};

Q_DECLARE_METATYPE(ConnectionString::Engine)
