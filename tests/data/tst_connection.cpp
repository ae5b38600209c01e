/*
 * Tests the data layer's Connection and Query on each engine named by the test rows, recording
 * connect and disconnect events in a ConnectionEvents log. Most tests build a DatabaseFixture,
 * drive open, close, statements and transactions on its connection, and compare the log with the
 * opening and closing sequences. The rule under test is that the connection opens when it is
 * needed and closes once no query is open and no transaction is running, and that this holds after
 * a failure too. Further tests cover parsing the connection string, SQLite session settings and
 * time functions, time-outs, one statement per call, and how passwords and over-long values are
 * handled.
 */
#include "Connection.h"
#include "ConnectionEvents.h"
#include "DatabaseError.h"
#include "Query.h"
#include "DatabaseFixture.h"
#include "TestDatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>

#include <ctime>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A loopback port that accepts connections (the kernel completes them) and never answers.
class SilentServer
{
public:
    // The address is value-initialised, so its port is 0 and the kernel picks a free one, which
    // getsockname then reads back. If any step fails, m_port stays 0, which the test checks.
    SilentServer()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        // A backlog of 8 lets the kernel complete handshakes even though nobody calls accept. A
        // client therefore connects and then waits for a greeting that never comes.
        if (m_socket >= 0 && ::bind(m_socket, reinterpret_cast<sockaddr *>(&address), length) == 0
            && ::listen(m_socket, 8) == 0
            && ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~SilentServer()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    int port() const { return m_port; }

private:
    int m_socket = -1;
    // Stays 0 unless socket, bind, listen and getsockname all succeed; 0 is never a usable port.
    int m_port = 0;
};

// The two positional parameters that each test adds are bound in order to ReceMobile and Content.
const QString insertSend = QStringLiteral("insert into send (ReceMobile, Content, SendCount) values (?, ?, 0)");

} // namespace

// A slot that has a _data twin runs once per row of it. Each test builds its own fixture and event
// log, so no test shares them with another.
class TestConnection : public QObject
{
    Q_OBJECT

private slots:
    // Given allEngines(), addEngineRows adds one row each for SQLite, MariaDB and ODBC. The slots
    // that call it without arguments take its own default set.
    void explicitOpenAndClose_data() { TestDatabase::addEngineRows(allEngines()); }
    void explicitOpenAndClose();
    void trailingSemicolonAccepted_data() { TestDatabase::addEngineRows(allEngines()); }
    void trailingSemicolonAccepted();
    void odbcDataSourceName();
    void statementWithNoQueryOpen_data() { TestDatabase::addEngineRows(allEngines()); }
    void statementWithNoQueryOpen();
    void openQueryHoldsConnection_data() { TestDatabase::addEngineRows(); }
    void openQueryHoldsConnection();
    void explicitOpenLastsUntilRuleApplies_data() { TestDatabase::addEngineRows(); }
    void explicitOpenLastsUntilRuleApplies();
    void closingClosesQueriesFirst_data() { TestDatabase::addEngineRows(); }
    void closingClosesQueriesFirst();
    void failedStatementClosesConnection_data() { TestDatabase::addEngineRows(); }
    void failedStatementClosesConnection();
    void failingOpen_data();
    void failingOpen();
    void failingOpenThroughQuery();
    void transactionCommitsAndRollsBack_data() { TestDatabase::addEngineRows(allEngines()); }
    void transactionCommitsAndRollsBack();
    void transactionKeepsConnectionOpen_data() { TestDatabase::addEngineRows(); }
    void transactionKeepsConnectionOpen();
    void sqliteSettingsAfterEveryOpen();
    void relativeSqlitePath();
    void sqliteNowFollowsTheTimeZone_data();
    void sqliteNowFollowsTheTimeZone();
    void oneStatementPerCall_data() { TestDatabase::addEngineRows(allEngines()); }
    void oneStatementPerCall();
    void connectTimeout_data();
    void connectTimeout();
    void statementTimeout_data() { TestDatabase::addEngineRows(); }
    void statementTimeout();
    void engineOfTheString_data();
    void engineOfTheString();
    void odbcPasswordOfAnyText_data();
    void odbcPasswordOfAnyText();
    void tooLongValueRefusedOnALaxServer_data();
    void tooLongValueRefusedOnALaxServer();

private:
    static QList<TestDatabase::Engine> allEngines()
    {
        return {TestDatabase::Engine::SQLite, TestDatabase::Engine::MariaDB, TestDatabase::Engine::ODBC};
    }
};

void TestConnection::explicitOpenAndClose()
{
    QFETCH(TestDatabase::Engine, engine);
    DatabaseFixture f(engine);
    KELMOR_VERIFY_DATABASE(f.db);
    ConnectionEvents log(f.connection);

    f.connection.close();   // closing a closed f.connection
    QCOMPARE(log.events, QStringList());
    // The first open logs the opening events.
    f.connection.open();
    QCOMPARE(log.events, ConnectionEvents::opening());
    QVERIFY(f.connection.isConnected());
    f.connection.open();    // opening an open f.connection
    // No new events: an open connection is left as it is.
    QCOMPARE(log.events, ConnectionEvents::opening());
    f.connection.close();
    QCOMPARE(log.events, ConnectionEvents::opening() + ConnectionEvents::closing());
    QVERIFY(!f.connection.isConnected());
    f.connection.close();
    // A second close adds nothing, so the log keeps just one opening and one closing.
    QCOMPARE(log.events.size(), 4);
}

// Qt 6.4's ODBC driver refuses a string ending in ";"; ADO strings often end so.
void TestConnection::trailingSemicolonAccepted()
{
    QFETCH(TestDatabase::Engine, engine);
    DatabaseFixture f(engine);
    KELMOR_VERIFY_DATABASE(f.db);
    // Appends a trailing semicolon padded with blanks to a string that already works; the list
    // must still open.
    f.connection.setConnectionString(f.db.connectionString() + QStringLiteral(" ; "));
    Query list(f.connection);
    list.setSql("select * from content");
    list.open();
    QVERIFY(list.isOpen());
}

// A data source name of the driver manager's ini file, handed on as the user wrote it.
void TestConnection::odbcDataSourceName()
{
    // Skips when no ODBC driver is available, unless MariaDB tests are required, in which case the
    // test goes on.
    if (!TestDatabase::isAvailable(TestDatabase::Engine::ODBC) && !TestDatabase::mariaDbRequired())
        QSKIP("no ODBC driver for the MariaDB test server");
    DatabaseFixture f(TestDatabase::Engine::ODBC);
    KELMOR_VERIFY_DATABASE(f.db);
    QTemporaryDir directory;
    QFile ini(directory.filePath("odbc.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // The ini section names the driver, server, port and database but holds no credentials. The
    // connection string adds UID and PWD and refers to the section by its DSN.
    ini.write(QStringLiteral("[kelmor-test]\nDriver=%1\nServer=%2\nPort=%3\nDatabase=%4\n")
                  .arg(qEnvironmentVariable("KELMOR_TEST_ODBC_DRIVER"), qEnvironmentVariable("KELMOR_TEST_MARIADB_HOST"),
                       qEnvironmentVariable("KELMOR_TEST_MARIADB_PORT"), f.db.databaseName())
                  .toUtf8());
    ini.close();
    // ODBCINI points the driver manager at this file for the rest of the process, until it is
    // unset below.
    qputenv("ODBCINI", QFile::encodeName(ini.fileName()));
    f.connection.setConnectionString(QStringLiteral("Provider=MSDASQL;UID=%1;PWD={%2};DSN=kelmor-test")
                                         .arg(qEnvironmentVariable("KELMOR_TEST_MARIADB_USER"),
                                              qEnvironmentVariable("KELMOR_TEST_MARIADB_PASSWORD")));
    Query list(f.connection);
    list.setSql("select * from content");
    list.open();
    // Unset before the check, because a failing QVERIFY returns from the test and would skip this
    // line.
    qunsetenv("ODBCINI");
    QVERIFY(list.isOpen());
}

void TestConnection::statementWithNoQueryOpen()
{
    QFETCH(TestDatabase::Engine, engine);
    DatabaseFixture f(engine);
    KELMOR_VERIFY_DATABASE(f.db);
    ConnectionEvents log(f.connection);

    Query command(f.connection);
    command.setSql(insertSend);
    command.addParameter(QStringLiteral("13800000000"));
    command.addParameter(QStringLiteral("hello"));
    // execSql returns the number of affected rows, here 1. With no query holding the connection,
    // it opens for this statement and closes right after it.
    QCOMPARE(command.execSql(), 1);
    QCOMPARE(log.events, ConnectionEvents::opening() + ConnectionEvents::closing());
    QVERIFY(!f.connection.isConnected());
    QCOMPARE(f.db.count("send"), 1);
}

void TestConnection::openQueryHoldsConnection()
{
    QFETCH(TestDatabase::Engine, engine);
    DatabaseFixture f(engine);
    KELMOR_VERIFY_DATABASE(f.db);
    ConnectionEvents log(f.connection);

    Query list(f.connection);
    list.setSql("select * from content");
    // The open list holds the connection, so the three statements below run on it without opening
    // or closing it again.
    list.open();
    QCOMPARE(log.events, ConnectionEvents::opening());
    Query command(f.connection);
    for (int i = 0; i < 3; ++i) {
        command.setSql(insertSend);
        command.addParameter(QString::number(i));
        command.addParameter(QStringLiteral("x"));
        command.execSql();
    }
    QCOMPARE(log.events, ConnectionEvents::opening());   // the list holds it open
    // Closing the last open query closes the connection.
    list.close();
    QCOMPARE(log.events, ConnectionEvents::opening() + ConnectionEvents::closing());
}

void TestConnection::explicitOpenLastsUntilRuleApplies()
{
    QFETCH(TestDatabase::Engine, engine);
    DatabaseFixture f(engine);
    KELMOR_VERIFY_DATABASE(f.db);
    ConnectionEvents log(f.connection);

    // An explicit open does not pin the connection: it still closes once a query that was open
    // closes, or once a statement finishes.
    f.connection.open();
    Query list(f.connection);
    list.setSql("select * from content");
    list.open();
    QCOMPARE(log.events, ConnectionEvents::opening());
    list.close();   // the last open query closes: so does the f.connection
    QCOMPARE(log.events, ConnectionEvents::opening() + ConnectionEvents::closing());

    log.events.clear();
    f.connection.open();
    Query command(f.connection);
    command.setSql(insertSend);
    command.addParameter(QStringLiteral("1"));
    command.addParameter(QStringLiteral("x"));
    command.execSql();   // a statement finishes with none open
    QCOMPARE(log.events, ConnectionEvents::opening() + ConnectionEvents::closing());
}

void TestConnection::closingClosesQueriesFirst()
{
    QFETCH(TestDatabase::Engine, engine);
    DatabaseFixture f(engine);
    KELMOR_VERIFY_DATABASE(f.db);
    // One row in content, so the reopened first query counts 1.
    QVERIFY(f.db.exec("insert into content (Content, Port, IsStop, Tel) values ('a', 1, '启用', '1')"));
    Query first(f.connection);
    Query second(f.connection);
    ConnectionEvents log(f.connection);
    // Watching a query adds its closing to the log under the given name.
    log.watch(first, QStringLiteral("first"));
    log.watch(second, QStringLiteral("second"));

    first.setSql("select * from content");
    second.setSql("select * from customer");
    first.open();
    second.open();
    log.events.clear();
    f.connection.close();
    // Both queries close between beforeDisconnect and afterDisconnect, first before second.
    QCOMPARE(log.events, QStringList({"beforeDisconnect", "first.closed", "second.closed", "afterDisconnect"}));
    QVERIFY(!first.isOpen() && !second.isOpen());
    // A query that the connection closed refuses recordCount with a DatabaseError.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, first.recordCount());

    // Reopening after the f.connection closed works from a fresh statement.
    first.open();
    // Opening again reconnects and runs the statement anew.
    QCOMPARE(first.recordCount(), 1);
}

void TestConnection::failedStatementClosesConnection()
{
    QFETCH(TestDatabase::Engine, engine);
    DatabaseFixture f(engine);
    KELMOR_VERIFY_DATABASE(f.db);
    ConnectionEvents log(f.connection);

    Query command(f.connection);
    command.setSql("insert into nosuchtable (x) values (1)");
    // The failed insert still logs a whole open and close, so the error does not leave the
    // connection open.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, command.execSql());
    QCOMPARE(log.events, ConnectionEvents::opening() + ConnectionEvents::closing());
    log.events.clear();
    command.setSql("select * from nosuchtable");
    // A query whose open fails behaves the same way.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, command.open());
    QCOMPARE(log.events, ConnectionEvents::opening() + ConnectionEvents::closing());
    QVERIFY(!f.connection.isConnected());
}

void TestConnection::failingOpen_data()
{
    QTest::addColumn<TestDatabase::Engine>("engine");
    QTest::addColumn<QString>("breakWith");   // what to replace in the fixture's string
    QTest::addColumn<QString>("replacement");
    // named is text that the error must contain. The server rows use the empty text, which any
    // error contains.
    QTest::addColumn<QString>("named");

    // Replacing a prefix of the file name points the string at a file that does not exist.
    QTest::newRow("SQLite, missing file") << TestDatabase::Engine::SQLite << "kelmor-" << "no-such-" << "不存在";
    // "*" stands for the whole string, replaced here by the empty text.
    QTest::newRow("SQLite, empty string") << TestDatabase::Engine::SQLite << "*" << "" << "连接字符串为空";
    QTest::newRow("SQLite, unknown provider") << TestDatabase::Engine::SQLite << "Provider=SQLite"
                                              << "Provider=Access" << "第1项的Provider无法识别";
    for (TestDatabase::Engine engine : TestDatabase::enginesToTest({TestDatabase::Engine::MariaDB, TestDatabase::Engine::ODBC})) {
        const QString name = TestDatabase::engineName(engine);
        // The wrong password must not show in the error, nor the right one.
        QTest::addRow("%s, wrong password", qPrintable(name)) << engine << "password" << "Wr0ngPassw0rd" << "";
        // Replacing a prefix of the database name names a database the server does not have.
        QTest::addRow("%s, unknown database", qPrintable(name)) << engine << "kelmor_t_" << "kelmor_none_" << "";
    }
}

void TestConnection::failingOpen()
{
    QFETCH(TestDatabase::Engine, engine);
    QFETCH(QString, breakWith);
    QFETCH(QString, replacement);
    QFETCH(QString, named);
    DatabaseFixture f(engine);
    KELMOR_VERIFY_DATABASE(f.db);
    // The real password, empty when the environment sets none, in which case the last check below
    // passes.
    const QString password = qEnvironmentVariable("KELMOR_TEST_MARIADB_PASSWORD");
    QString broken = f.db.connectionString();
    // breakWith selects the change: "*" replaces the whole string, "password" replaces the real
    // password, and any other text is replaced where it occurs.
    if (breakWith == u"*")
        broken = replacement;
    else if (breakWith == u"password")
        broken.replace(password, replacement);
    else
        broken.replace(breakWith, replacement);

    // A separate Connection, so the log sees only this failed open and not the fixture's
    // connection.
    Connection connection;
    connection.setConnectionString(broken);
    ConnectionEvents log(connection);
    try {
        connection.open();
        QFAIL("the connection opened");
    } catch (const DatabaseError &error) {
        QVERIFY2(error.text().contains(named), qPrintable(error.text()));
        // For the wrong-password row, the error must not echo the wrong password.
        QVERIFY2(!error.text().contains(replacement) || breakWith != u"password", qPrintable(error.text()));
        // No error may show the real password either, whenever one is set.
        QVERIFY2(password.isEmpty() || !error.text().contains(password), qPrintable(error.text()));
    }
    // Only beforeConnect is logged: a failed open records nothing after it.
    QCOMPARE(log.events, QStringList{"beforeConnect"});
    QVERIFY(!connection.isConnected());
    connection.close();   // still closed: no events
    QCOMPARE(log.events.size(), 1);

    // The same object opens once it has a working string, so a failed open does not stop the next
    // one.
    connection.setConnectionString(f.db.connectionString());
    connection.open();
    QVERIFY(connection.isConnected());
}

void TestConnection::failingOpenThroughQuery()
{
    Connection connection;
    // An empty string cannot connect. Both a query's open and a command's execSql try to connect,
    // and both fail.
    connection.setConnectionString(QString());
    ConnectionEvents log(connection);
    Query list(connection);
    list.setSql("select * from content");
    QVERIFY_THROWS_EXCEPTION(DatabaseError, list.open());
    QCOMPARE(log.events, QStringList{"beforeConnect"});
    QVERIFY(!list.isOpen());
    Query command(connection);
    command.setSql(insertSend);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, command.execSql());
    // Each attempt logs its own beforeConnect, so execSql tries to connect again rather than
    // reusing the first failure.
    QCOMPARE(log.events, QStringList({"beforeConnect", "beforeConnect"}));
}

void TestConnection::transactionCommitsAndRollsBack()
{
    QFETCH(TestDatabase::Engine, engine);
    DatabaseFixture f(engine);
    KELMOR_VERIFY_DATABASE(f.db);
    QVERIFY(f.db.exec("insert into send (ReceMobile, Content, SendCount) values ('1', 'a', 0)"));
    // The only row in send, whose ID the copy must keep.
    const qint64 id = f.db.scalar("select ID from send").toLongLong();
    Query command(f.connection);

    // Copy a row and delete it, as one step.
    const auto copyAndDelete = [&](const QString &table) {
        // beginTransaction opens the connection. The lambda leaves the transaction running for the
        // caller to commit or roll back.
        f.connection.beginTransaction();
        // insert ... select * copies the whole row, ID included, which the later check on sendHis
        // relies on.
        command.setSql("insert into " + table + " select * from send where ID=?");
        command.addParameter(id);
        command.execSql();
        command.setSql("delete from send where ID=?");
        command.addParameter(id);
        command.execSql();
    };
    copyAndDelete("sendHis");
    // Rollback ends the transaction and, with no query open, closes the connection; both tables
    // are as they were before.
    f.connection.rollback();
    QVERIFY(!f.connection.inTransaction());
    QVERIFY(!f.connection.isConnected());
    QCOMPARE(f.db.count("send"), 1);
    QCOMPARE(f.db.count("sendHis"), 0);

    copyAndDelete("sendHis");
    f.connection.commit();
    QVERIFY(!f.connection.isConnected());
    QCOMPARE(f.db.count("send"), 0);
    // After the commit, the copied row keeps its ID.
    QCOMPARE(f.db.scalar("select ID from sendHis").toLongLong(), id);

    // With no transaction running, rollback does nothing but commit throws.
    f.connection.rollback();   // nothing to roll back
    QVERIFY_THROWS_EXCEPTION(DatabaseError, f.connection.commit());
}

void TestConnection::transactionKeepsConnectionOpen()
{
    QFETCH(TestDatabase::Engine, engine);
    DatabaseFixture f(engine);
    KELMOR_VERIFY_DATABASE(f.db);
    ConnectionEvents log(f.connection);
    f.connection.beginTransaction();
    QCOMPARE(log.events, ConnectionEvents::opening());
    // A second beginTransaction inside a running one throws, so transactions do not nest.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, f.connection.beginTransaction());
    Query command(f.connection);
    command.setSql(insertSend);
    command.addParameter(QStringLiteral("1"));
    command.addParameter(QStringLiteral("x"));
    command.execSql();
    // Still only the opening events: a running transaction keeps the connection open after the
    // statement.
    QCOMPARE(log.events, ConnectionEvents::opening());
    f.connection.close();   // closing rolls the transaction back
    QVERIFY(!f.connection.inTransaction());
    // The rollback on close removed the inserted row.
    QCOMPARE(f.db.count("send"), 0);
}

void TestConnection::sqliteSettingsAfterEveryOpen()
{
    TestDatabase db(TestDatabase::Engine::SQLite);
    KELMOR_VERIFY_DATABASE(db);
    Connection connection;
    connection.setConnectionString(db.connectionString());
    // Two rounds, because the settings must be applied on every open, not only the first.
    for (int round = 0; round < 2; ++round) {
        connection.open();
        QSqlQuery raw(connection.database());
        KELMOR_VERIFY_SQL(raw, exec("PRAGMA journal_mode"));
        QVERIFY(raw.next());
        QCOMPARE(raw.value(0).toString(), QStringLiteral("wal"));
        KELMOR_VERIFY_SQL(raw, exec("PRAGMA synchronous"));
        QVERIFY(raw.next());
        QCOMPARE(raw.value(0).toInt(), 1);   // NORMAL
        KELMOR_VERIFY_SQL(raw, exec("PRAGMA busy_timeout"));
        QVERIFY(raw.next());
        // busy_timeout is in milliseconds, so this is thirty seconds of waiting on a locked
        // database.
        QCOMPARE(raw.value(0).toInt(), 30000);
        KELMOR_VERIFY_SQL(raw, exec("select now(), getdate()"));
        QVERIFY(raw.next());
        // now() and getdate() must answer with text on every open as well.
        QVERIFY(!raw.value(0).toString().isEmpty() && !raw.value(1).toString().isEmpty());
        // finish ends the raw statement so that it is no longer active when the connection closes.
        raw.finish();
        connection.close();
    }
}

// now() and getdate() give the local time as text, in the zone in force: a change of
// offset (a daylight-saving switch, a new zone) shows by the next second at the latest.
void TestConnection::sqliteNowFollowsTheTimeZone_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<int>("offsetSeconds");
    // POSIX TZ strings give the offset west of UTC, so EAST-5 is five hours ahead and WEST3:30 is
    // three and a half hours behind. offsetSeconds is local time minus UTC.
    QTest::newRow("UTC") << QByteArray("UTC0") << 0;
    QTest::newRow("five hours east") << QByteArray("EAST-5") << 5 * 3600;
    QTest::newRow("three and a half hours west") << QByteArray("WEST3:30") << -(3 * 3600 + 1800);
}

void TestConnection::sqliteNowFollowsTheTimeZone()
{
    QFETCH(QByteArray, zone);
    QFETCH(int, offsetSeconds);
    DatabaseFixture f(TestDatabase::Engine::SQLite);
    KELMOR_VERIFY_DATABASE(f.db);
    // TZ is saved here and put back by the guard, followed by tzset, so the zone set in this test
    // does not leak into later ones.
    const QByteArray oldZone = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    const auto restore = qScopeGuard([&] {
        if (hadZone)
            qputenv("TZ", oldZone);
        else
            qunsetenv("TZ");
        tzset();
    });
    f.connection.open();
    QSqlQuery raw(f.connection.database());
    // lag reads the function's text as a local time, labels it UTC, and returns its distance in
    // seconds from the current UTC time shifted by offset. For EAST-5, 15:00:00 read at 10:00:00
    // UTC gives 0. A failed statement or unreadable text returns 1000000, far above any accepted
    // lag.
    const auto lag = [&raw](const char *function, int offset) {
        if (!raw.exec(QStringLiteral("select %1()").arg(QLatin1String(function))) || !raw.next())
            return qint64(1000000);
        const QString text = raw.value(0).toString();
        raw.finish();
        QDateTime local = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!local.isValid())
            return qint64(1000000);
        local.setTimeSpec(Qt::UTC);
        return qAbs(local.secsTo(QDateTime::currentDateTimeUtc().addSecs(offset)));
    };
    // A zone of the opposite offset first, so the change always shows.
    qputenv("TZ", offsetSeconds == 0 ? QByteArray("OTHER-2") : QByteArray("UTC0"));
    // For the UTC row the opposite zone is OTHER-2, two hours ahead, hence 7200; for the other
    // rows it is UTC0 with 0. QTRY_VERIFY retries until the lag is at most one second or its time
    // runs out.
    QTRY_VERIFY(lag("now", offsetSeconds == 0 ? 7200 : 0) <= 1);
    qputenv("TZ", zone);
    QTRY_VERIFY(lag("now", offsetSeconds) <= 1);
    // getdate() is checked once, after now() has caught up with the zone.
    QVERIFY(lag("getdate", offsetSeconds) <= 1);
}

void TestConnection::relativeSqlitePath()
{
    QTemporaryDir directory;
    // The database file is created inside the temporary directory.
    TestDatabase db(TestDatabase::Engine::SQLite, directory.path(), QStringLiteral("sms.db"));
    KELMOR_VERIFY_DATABASE(db);
    QVERIFY(db.exec("insert into content (Content) values ('here')"));
    Connection connection;
    connection.setConnectionString(QStringLiteral("Provider=SQLite;Data Source=sms.db"));
    // Until a base directory is set, a relative Data Source resolves against the application's
    // directory.
    QCOMPARE(connection.baseDirectory(), QCoreApplication::applicationDirPath());
    connection.setBaseDirectory(directory.path());
    Query list(connection);
    list.setSql("select Content from content");
    // With the base directory set, the relative path reaches the file in the temporary directory.
    list.open();
    QCOMPARE(list.field("Content").asString(), QStringLiteral("here"));
    // Opening through the relative path must not create a file in the application's directory.
    QVERIFY(!QFile::exists(QDir(QCoreApplication::applicationDirPath()).filePath("sms.db")));
}

// A second statement in one call never runs: the text fails as a whole.
void TestConnection::oneStatementPerCall()
{
    QFETCH(TestDatabase::Engine, engine);
    DatabaseFixture f(engine);
    KELMOR_VERIFY_DATABASE(f.db);
    QVERIFY(f.db.exec("insert into content (Content) values ('keep')"));
    Query query(f.connection);
    query.setSql("select * from customer; delete from content");
    // Both open and execSql refuse the two-statement text, whatever kind its first statement is.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, query.open());
    QVERIFY_THROWS_EXCEPTION(DatabaseError, query.execSql());
    query.setSql("update content set Content='changed'; delete from content");
    QVERIFY_THROWS_EXCEPTION(DatabaseError, query.execSql());
    // Neither the delete nor the update ran.
    QCOMPARE(f.db.scalar("select Content from content").toString(), QStringLiteral("keep"));
    // Nor through a raw call on the layer's MariaDB f.connection.
    if (engine == TestDatabase::Engine::MariaDB) {
        f.connection.open();
        QSqlQuery raw(f.connection.database());
        QVERIFY(!raw.exec("select 1; delete from content"));
        // The row count stays 1: the delete after the select never ran.
        QCOMPARE(f.db.count("content"), 1);
    }
}

void TestConnection::connectTimeout_data()
{
    QTest::addColumn<QString>("connectionString");   // %1: the port
    for (TestDatabase::Engine engine : TestDatabase::enginesToTest({TestDatabase::Engine::MariaDB, TestDatabase::Engine::ODBC})) {
        // The credentials never matter, because the silent server never answers.
        const QString text = engine == TestDatabase::Engine::MariaDB
            ? QStringLiteral("Provider=MariaDB;Server=127.0.0.1;Port=%1;Database=kelmor;User ID=u;Password=p")
            : QStringLiteral("Provider=ODBC;Driver={") + qEnvironmentVariable("KELMOR_TEST_ODBC_DRIVER")
                + QStringLiteral("};Server=127.0.0.1;Port=%1;Database=kelmor;UID=u;PWD=p");
        QTest::newRow(qPrintable(TestDatabase::engineName(engine))) << text;
    }
}

// A server that accepts and never answers ends in an error, not in a hang.
void TestConnection::connectTimeout()
{
    KELMOR_SKIP_WITHOUT_ROWS();
    QFETCH(QString, connectionString);
    SilentServer server;
    QVERIFY(server.port() > 0);
    Connection connection;
    // With a connect time-out of 1, the open must throw well inside the 20000 ms allowed below.
    connection.setConnectTimeout(1);
    connection.setConnectionString(connectionString.arg(server.port()));
    QElapsedTimer timer;
    timer.start();
    QVERIFY_THROWS_EXCEPTION(DatabaseError, connection.open());
    QVERIFY2(timer.elapsed() < 20000, qPrintable(QString::number(timer.elapsed())));
    // A connection that timed out is left closed.
    QVERIFY(!connection.isConnected());
}

// A statement that runs past the time-out is stopped with an error.
void TestConnection::statementTimeout()
{
    QFETCH(TestDatabase::Engine, engine);
    DatabaseFixture f(engine);
    KELMOR_VERIFY_DATABASE(f.db);
    Connection connection;
    // A statement time-out of 1 on a separate Connection, so the fixture's own connection keeps
    // its settings.
    connection.setStatementTimeout(1);
    connection.setConnectionString(f.db.connectionString());
    Query query(connection);
    // On SQLite the recursive query never ends. On MariaDB it cross-joins two sequences of 100000
    // rows, ten billion pairs, which takes far longer than a second.
    query.setSql(engine == TestDatabase::Engine::SQLite
                     ? "with recursive c(x) as (select 1 union all select x + 1 from c) select count(*) from c"
                     : "select count(*) from seq_1_to_100000 a, seq_1_to_100000 b where a.seq + b.seq = 7");
    try {
        query.open();
        QFAIL("the statement ran to its end");
    } catch (const DatabaseError &error) {
        // SQLite's own word for it is a bare "interrupted"; MariaDB names its time-out itself.
        if (engine == TestDatabase::Engine::SQLite)
            QCOMPARE(error.text(), QStringLiteral("语句运行超过1秒，已中止。"));
        else
            QVERIFY(!error.text().isEmpty());
    }
    // The aborted statement leaves the connection closed.
    QVERIFY(!connection.isConnected());
    // The next statement is not cut short by the clock of the last one.
    query.setSql("select count(*) from content");
    query.open();
    // The fixture's content table has no rows here, so the count is 0.
    QCOMPARE(query.field("count(*)").asInteger(), 0);
}

void TestConnection::engineOfTheString_data()
{
    QTest::addColumn<QString>("connectionString");
    QTest::addColumn<int>("engine");   // -1: the string does not parse
    QTest::newRow("SQLite") << "Provider=SQLite;Data Source=x.db" << int(ConnectionString::Engine::SQLite);
    // Provider names match regardless of case, and MySQL maps to the MariaDB engine.
    QTest::newRow("MySQL") << "provider=mysql;Server=h;Database=d" << int(ConnectionString::Engine::MariaDB);
    // MSDASQL maps to ODBC.
    QTest::newRow("MSDASQL") << "Provider=MSDASQL;DSN=x" << int(ConnectionString::Engine::ODBC);
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("unknown provider") << "Provider=Jet;Data Source=x.mdb" << -1;
}

void TestConnection::engineOfTheString()
{
    QFETCH(QString, connectionString);
    QFETCH(int, engine);
    Connection connection;
    connection.setConnectionString(connectionString);
    // engine() throws a DatabaseError for a string that does not parse.
    if (engine < 0)
        QVERIFY_THROWS_EXCEPTION(DatabaseError, connection.engine());
    else
        QCOMPARE(int(connection.engine()), engine);
}


void TestConnection::odbcPasswordOfAnyText_data()
{
    QTest::addColumn<QString>("password");
    // No quote or backslash: the test writes them into a statement.
    QTest::newRow("holding .dsn") << QStringLiteral("pass.dsn");
    // Holds ";" and "}", which the connection string keeps inside the password by bracing it and
    // doubling each "}".
    QTest::newRow("holding .DSN, ; and }") << QStringLiteral("a.DSN;b}c");
    // Text that reads like a connection-string key.
    QTest::newRow("holding DRIVER=") << QStringLiteral("DRIVER=x");
}

// A password is only a password, whatever it holds.
void TestConnection::odbcPasswordOfAnyText()
{
    QFETCH(QString, password);
    if (!TestDatabase::enginesToTest({TestDatabase::Engine::ODBC}).contains(TestDatabase::Engine::ODBC))
        QSKIP("no ODBC driver for the test server");
    TestDatabase db(TestDatabase::Engine::ODBC);
    KELMOR_VERIFY_DATABASE(db);
    // One user per data row, named from the row's tag hashed into 0 to 99999, so rows never share
    // a user.
    const QString user = QStringLiteral("kelmor_pw_%1").arg(QTest::currentDataTag() ? qHash(QByteArray(QTest::currentDataTag())) % 100000 : 0);
    const QStringList hosts{QStringLiteral("localhost"), QStringLiteral("127.0.0.1")};
    for (const QString &host : hosts)
        QVERIFY2(db.exec(QStringLiteral("create or replace user '%1'@'%2' identified by '%3'").arg(user, host, password)),
                 qPrintable(db.lastErrorText()));
    // The guard drops both users however the test ends.
    const auto dropUsers = qScopeGuard([&] {
        for (const QString &host : hosts)
            db.exec(QStringLiteral("drop user if exists '%1'@'%2'").arg(user, host));
    });
    // Uses the socket when no host is set, and host and port otherwise.
    const QString server = qEnvironmentVariable("KELMOR_TEST_MARIADB_HOST").isEmpty()
        ? QStringLiteral("Socket={%1}").arg(qEnvironmentVariable("KELMOR_TEST_MARIADB_SOCKET"))
        : QStringLiteral("Server=%1;Port=%2").arg(qEnvironmentVariable("KELMOR_TEST_MARIADB_HOST"),
                                                  qEnvironmentVariable("KELMOR_TEST_MARIADB_PORT"));
    Connection connection;
    // The password goes inside braces with each "}" doubled, so ";", "}" or text like DRIVER=
    // stays part of the password.
    connection.setConnectionString(QStringLiteral("Provider=ODBC;Driver={%1};%2;UID=%3;PWD={%4}")
                                       .arg(qEnvironmentVariable("KELMOR_TEST_ODBC_DRIVER"), server, user,
                                            QString(password).replace(u'}', QStringLiteral("}}"))));
    try {
        connection.open();
    } catch (const DatabaseError &error) {
        // The error must not show the password before the failure is reported.
        QVERIFY2(!error.text().contains(password), "the password is shown");
        QFAIL(qPrintable(error.text()));
    }
    Query query(connection);
    query.setSql("select current_user() as who");
    query.open();
    // current_user() starting with the user name and "@" proves the login used this user and
    // password.
    QVERIFY(query.field("who").asString().startsWith(user + u'@'));
}

void TestConnection::tooLongValueRefusedOnALaxServer_data()
{
    QTest::addColumn<TestDatabase::Engine>("engine");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("value");
    // CustomerTel and ReceMobile hold 20 characters, so 21 and 30 digits are too long; the test
    // later stores the first 20.
    const QString insertCustomer = QStringLiteral("insert into customer (CustomerTel, GroupName) values (?, '0')");
    const QString insertQueued = QStringLiteral("insert into send (ReceMobile, Content, SendCount) values (?, 'x', 0)");
    for (TestDatabase::Engine engine : TestDatabase::enginesToTest({TestDatabase::Engine::MariaDB,
                                                                    TestDatabase::Engine::ODBC})) {
        const QByteArray name = TestDatabase::engineName(engine).toUtf8();
        QTest::addRow("%s: 21-digit customer", name.constData()) << engine << insertCustomer << QString(21, u'1');
        QTest::addRow("%s: 30-digit customer", name.constData()) << engine << insertCustomer << QString(30, u'2');
        QTest::addRow("%s: 21-digit queued number", name.constData()) << engine << insertQueued << QString(21, u'3');
    }
}

// A server that is not in strict mode would store the value cut to its column, silently.
void TestConnection::tooLongValueRefusedOnALaxServer()
{
    KELMOR_SKIP_WITHOUT_ROWS();
    QFETCH(TestDatabase::Engine, engine);
    QFETCH(QString, statement);
    QFETCH(QString, value);
    DatabaseFixture f(engine);
    KELMOR_VERIFY_DATABASE(f.db);
    // Saved so the guard can put the server's mode back.
    const QString globalMode = f.db.scalar("select @@GLOBAL.sql_mode").toString();
    // The session takes the server's mode when it connects; the server's is put back at once.
    QVERIFY2(f.db.exec("set global sql_mode = 'NO_ENGINE_SUBSTITUTION'"), qPrintable(f.db.lastErrorText()));
    {
        // The guard runs as this block ends, right after the open, so only the layer's session
        // starts with the lax mode.
        const auto restore = qScopeGuard([&] { f.db.exec(QStringLiteral("set global sql_mode = ?"), {globalMode}); });
        f.connection.open();
    }
    // The server's own mode is already back.
    QCOMPARE(f.db.scalar("select @@GLOBAL.sql_mode").toString(), globalMode);
    Query insert(f.connection);
    // The session still refuses the too-long value instead of cutting it, and neither table
    // changes.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, insert.execSql(statement, {value}));
    QCOMPARE(f.db.count("customer"), 0);
    QCOMPARE(f.db.count("send"), 0);
    // A value that fits is stored as it is.
    insert.execSql(statement, {value.left(20)});
    // Exactly one row, in whichever table the statement fills.
    QCOMPARE(f.db.count("customer") + f.db.count("send"), 1);
}

// QTEST_MAIN creates the application object, which applicationDirPath above needs, and then runs
// every slot.
QTEST_MAIN(TestConnection)
#include "tst_connection.moc"
