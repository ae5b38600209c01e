/*
 * Tests how the numeric database-type setting picks SQL for the gateway, checking both the
 * generated text and how it behaves on real engines. The first two tests check strings only:
 * Dialect::fromSetting turns the setting into a dialect, and GatewayStatements::senderBatch and
 * Dialect::currentTimeFunction turn that into SQL. The other three build a DatabaseFixture for
 * each engine from TestDatabase::enginesToTest. They then run the statements through Query and the
 * fixture's connection, and check rows, thrown errors, connection state and stored times.
 */
#include "Connection.h"
#include "DatabaseError.h"
#include "Dialect.h"
#include "GatewayStatements.h"
#include "Query.h"
#include "DatabaseFixture.h"
#include "TestDatabase.h"

#include <QRegularExpression>
#include <QTest>

class TestDialect : public QObject
{
    Q_OBJECT

private slots:
    void batchStatement_data();
    void batchStatement();
    void currentTimeFunction_data();
    void currentTimeFunction();
    void limitTakesRows_data();
    void limitTakesRows();
    void statementsWithoutLimitFormFail_data();
    void statementsWithoutLimitFormFail();
    void timeFunctionGivesLocalTime_data();
    void timeFunctionGivesLocalTime();
};

// Setting 1 gives the top form and setting 2 the limit form. Every other value (0, 3, -1) gives an
// empty statement. The row limit is pasted in as it is, so 0, -3 and 2147483647 reach the SQL
// unchanged with no clamping.
void TestDialect::batchStatement_data()
{
    QTest::addColumn<int>("databaseType");
    QTest::addColumn<int>("rowLimit");
    QTest::addColumn<QString>("statement");

    QTest::newRow("top") << 1 << 5 << "select top 5 * from send where SendCount=0";
    QTest::newRow("limit") << 2 << 5 << "select * from send where SendCount=0 limit 5";
    QTest::newRow("top zero") << 1 << 0 << "select top 0 * from send where SendCount=0";
    QTest::newRow("limit negative") << 2 << -3 << "select * from send where SendCount=0 limit -3";
    QTest::newRow("top large") << 1 << 2147483647 << "select top 2147483647 * from send where SendCount=0";
    QTest::newRow("type 0") << 0 << 5 << "";
    QTest::newRow("type 3") << 3 << 5 << "";
    QTest::newRow("type -1") << -1 << 5 << "";
}

void TestDialect::batchStatement()
{
    QFETCH(int, databaseType);
    QFETCH(int, rowLimit);
    QFETCH(QString, statement);
    QCOMPARE(GatewayStatements::senderBatch(Dialect::fromSetting(databaseType), rowLimit), statement);
}

// Unlike senderBatch, which gives an empty statement for unknown settings, the time function falls
// back to getdate() for any value other than 2, so 0 and 3 both give getdate().
void TestDialect::currentTimeFunction_data()
{
    QTest::addColumn<int>("databaseType");
    QTest::addColumn<QString>("function");
    QTest::newRow("1") << 1 << "getdate()";
    QTest::newRow("2") << 2 << "now()";
    QTest::newRow("0 takes the default") << 0 << "getdate()";
    QTest::newRow("3 takes the default") << 3 << "getdate()";
}

void TestDialect::currentTimeFunction()
{
    QFETCH(int, databaseType);
    QFETCH(QString, function);
    QCOMPARE(Dialect::currentTimeFunction(Dialect::fromSetting(databaseType)), function);
}

// Each engine gets three limits against five waiting rows: below the count, zero, and above it,
// where 9 must yield only the 5 rows that exist.
void TestDialect::limitTakesRows_data()
{
    QTest::addColumn<TestDatabase::Engine>("engine");
    QTest::addColumn<int>("rowLimit");
    QTest::addColumn<int>("rows");
    for (TestDatabase::Engine engine : TestDatabase::enginesToTest()) {
        const QString name = TestDatabase::engineName(engine);
        QTest::addRow("%s, 3 of 5", qPrintable(name)) << engine << 3 << 3;
        QTest::addRow("%s, 0 of 5", qPrintable(name)) << engine << 0 << 0;
        QTest::addRow("%s, 9 of 5", qPrintable(name)) << engine << 9 << 5;
    }
}

// The limit form runs on both engines and takes only waiting rows.
void TestDialect::limitTakesRows()
{
    QFETCH(TestDatabase::Engine, engine);
    QFETCH(int, rowLimit);
    QFETCH(int, rows);
    DatabaseFixture f(engine);
    KELMOR_VERIFY_DATABASE(f.db);
    // The five waiting rows get ReceMobile 0 to 4. One extra row has SendCount 1, which the
    // statement's where clause must skip, so a limit of 9 yields 5 rows and not 6.
    for (int i = 0; i < 5; ++i)
        QVERIFY2(f.db.exec("insert into send (ReceMobile, SendCount) values (?, 0)", {QString::number(i)}),
                 qPrintable(f.db.lastErrorText()));
    QVERIFY2(f.db.exec("insert into send (ReceMobile, SendCount) values ('sent', 1)"), qPrintable(f.db.lastErrorText()));

    Query batch(f.connection);
    batch.setSql(GatewayStatements::senderBatch(DatabaseType::LimitClause, rowLimit));
    batch.open();
    QCOMPARE(batch.recordCount(), rows);
    // The cursor moves only after each check. With rows 0 the body never runs, so no field is read
    // from an empty result.
    for (int i = 0; i < rows; ++i, batch.next())
        QCOMPARE(batch.field("SendCount").asInteger(), 0);
}

void TestDialect::statementsWithoutLimitFormFail_data()
{
    QTest::addColumn<TestDatabase::Engine>("engine");
    QTest::addColumn<int>("databaseType");
    for (TestDatabase::Engine engine : TestDatabase::enginesToTest()) {
        const QString name = TestDatabase::engineName(engine);
        // Neither engine speaks the top form; type 3 has no statement at all.
        QTest::addRow("%s, type 1", qPrintable(name)) << engine << 1;
        QTest::addRow("%s, type 3", qPrintable(name)) << engine << 3;
    }
}

// A statement the engine rejects, or an empty one for type 3, must make open throw DatabaseError.
// It must also leave both the query closed and the fixture's connection disconnected.
void TestDialect::statementsWithoutLimitFormFail()
{
    QFETCH(TestDatabase::Engine, engine);
    QFETCH(int, databaseType);
    DatabaseFixture f(engine);
    KELMOR_VERIFY_DATABASE(f.db);
    Query batch(f.connection);
    batch.setSql(GatewayStatements::senderBatch(Dialect::fromSetting(databaseType), 5));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, batch.open());
    QVERIFY(!batch.isOpen());
    QVERIFY(!f.connection.isConnected());
}

void TestDialect::timeFunctionGivesLocalTime_data()
{
    QTest::addColumn<TestDatabase::Engine>("engine");
    QTest::addColumn<int>("databaseType");
    for (TestDatabase::Engine engine : TestDatabase::enginesToTest()) {
        const QString name = TestDatabase::engineName(engine);
        // The getdate() row is added only for the SQLite engine. The now() row is added for every
        // engine.
        if (engine == TestDatabase::Engine::SQLite)
            QTest::addRow("%s, getdate()", qPrintable(name)) << engine << 1;
        QTest::addRow("%s, now()", qPrintable(name)) << engine << 2;
    }
}

// A row's time is the database's current local time, also after the connection reopened.
void TestDialect::timeFunctionGivesLocalTime()
{
    QFETCH(TestDatabase::Engine, engine);
    QFETCH(int, databaseType);
    DatabaseFixture f(engine);
    KELMOR_VERIFY_DATABASE(f.db);
    Query insert(f.connection);
    for (int round = 0; round < 2; ++round) {   // each execSql opens and closes the f.connection
        // The window starts one second early and ends one second late. Its lower bound is later
        // cut to a whole second, because the stored time may have no milliseconds. For example,
        // before at 10:00:04.700 becomes 10:00:04.000.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        insert.setSql("insert into send (ReceMobile, SendTime, SendCount) values (?, "
                      + Dialect::currentTimeFunction(Dialect::fromSetting(databaseType)) + ", 0)");
        insert.addParameter(QString::number(round));
        insert.execSql();
        // Checking that execSql left the connection closed makes the second round test a reopened
        // connection.
        QVERIFY(!f.connection.isConnected());
        const QDateTime after = QDateTime::currentDateTime().addSecs(1);

        Query read(f.connection);
        read.setSql("select SendTime from send where ReceMobile = ?");
        read.addParameter(QString::number(round));
        read.open();
        const QDateTime value = read.field("sendtime").asDateTime();
        QVERIFY2(value >= before.addMSecs(-before.time().msec()) && value <= after,
                 qPrintable(value.toString(Qt::ISODate)));
        // On SQLite the raw stored text must also be a date and time to whole seconds, with no
        // fraction, 'T' or zone. An example is 2024-01-02 03:04:05.
        if (engine == TestDatabase::Engine::SQLite) {
            const QString text = f.db.scalar("select SendTime from send where ReceMobile = ?", {QString::number(round)})
                                     .toString();
            QVERIFY2(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$").match(text).hasMatch(),
                     qPrintable(text));
        }
    }
}

QTEST_GUILESS_MAIN(TestDialect)
#include "tst_dialect.moc"
