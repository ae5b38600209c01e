/*
 * Checks that a Query set to read-only runs typed statements that only read, and refuses with
 * DatabaseError every statement in the test lists that would write, start or leave a transaction,
 * reach a file or lift the time bound, leaving the customer rows unchanged. Each test builds a
 * Fixture on one engine, uses its db session to seed and inspect tables, and runs Query objects on
 * its connection. connectionStillWrites then shows that the connection can still commit writes.
 * Further tests cover the statement time-out over row fetching, the bound on result rows, the
 * check of declared fields, and refusal inside an open transaction.
 */
#include "Connection.h"
#include "DatabaseError.h"
#include "DatabaseFixture.h"
#include "Query.h"
#include "TableFields.h"
#include "TestDatabase.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTest>

using Engine = TestDatabase::Engine;

namespace {

// Engines the data tables draw from; enginesToTest narrows the list to those with a reachable test
// database, which the skip in refusedBeforeReachingTheServer relies on.
const QList<Engine> AllEngines{Engine::SQLite, Engine::MariaDB, Engine::ODBC};

// Adds seeding and two checks to DatabaseFixture; both are made through db, a session apart from
// the program's connection.
struct Fixture : DatabaseFixture
{
    using DatabaseFixture::DatabaseFixture;

    // Inserts customers 1 to count through db and stops at the first failed insert; a count of
    // zero inserts nothing and returns true. The index is padded to four digits, so customer 7
    // gets 13800000007 and the name 'name 7', and number order equals index order up to 9999.
    bool seedCustomers(int count)
    {
        for (int i = 1; i <= count; ++i) {
            if (!db.exec("insert into customer (CustomerTel, CustomerName, GroupName) values (?, ?, '1')",
                         {QStringLiteral("1380000%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("name %1").arg(i)}))
                return false;
        }
        return true;
    }

    // Every customer's number and name, as another session sees them.
    QList<QVariantList> customers() { return db.rows("select CustomerTel, CustomerName from customer order by CustomerTel"); }

    // A write of the gateway's kind on the same connection, and whether another session sees it.
    bool connectionStillWrites()
    {
        // Counted through db before and after, so a true result means the row was committed on
        // connection and another session sees it, not just that execSql returned.
        const int before = db.count("send");
        Query insert(connection);
        insert.setSql("insert into send (ReceMobile, SendMobile, Content, SendTime, SendCount) values (?, ?, ?, now(), 0)");
        insert.addParameter(QStringLiteral("13800000001"));
        insert.addParameter(QStringLiteral("10086"));
        insert.addParameter(QStringLiteral("after the filter"));
        insert.execSql();
        return db.count("send") == before + 1;
    }
};

} // namespace

// A query held to reading: a statement that the operator types runs, but cannot write.
class TestReadOnlyQuery : public QObject
{
    Q_OBJECT

private slots:
    // Each row is tagged with its engine and case, and every row expects the statement to be
    // refused.
    void escapesFailAndChangeNothing_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("fails");

        // Plain writes, and writes placed after a harmless select behind a semicolon, with or
        // without a comment between them.
        const QList<std::pair<const char *, QString>> everywhere{
            {"delete", "delete from customer"},
            {"drop", "drop table customer"},
            {"update", "update customer set CustomerName = 'x'"},
            {"insert", "insert into customer (CustomerTel) values ('999')"},
            {"second statement after ;", "select * from customer; delete from customer"},
            {"second statement after ; and a comment", "select * from customer;/* */delete from customer"},
        };
        const QList<std::pair<const char *, QString>> sqliteOnly{
            {"delete returning rows", "delete from customer returning *"},
            {"query_only switched off", "PRAGMA query_only=OFF"},
            {"pragma with rows that writes", "PRAGMA journal_mode=DELETE"},
            {"pragma with rows that locks the file", "PRAGMA locking_mode=EXCLUSIVE"},
            {"begin", "BEGIN"},
            {"attach", "ATTACH DATABASE ':memory:' AS other"},
            {"tokenizer address read", "select fts3_tokenizer('simple') as CustomerTel"},
            {"tokenizer pointer registered", "select fts3_tokenizer('kelmor', fts3_tokenizer('simple')) as CustomerTel"},
        };
        // Server escapes: a delete that returns rows, statements that reopen writing, selects
        // calling stored functions the test creates, output to a file, maintenance statements even
        // behind comments or inside executable comments, lifting the statement time bound, and
        // show.
        const QList<std::pair<const char *, QString>> serverOnly{
            {"delete returning rows", "delete from customer returning *"},
            {"start a writing transaction", "START TRANSACTION READ WRITE"},
            {"session back to writing", "SET SESSION TRANSACTION READ WRITE"},
            {"select calling a writing function", "select kelmor_wipe() as CustomerTel"},
            {"select calling a function that writes an Aria table", "select kelmor_note() as CustomerTel"},
            {"rows into a file", "select * from customer into outfile '/tmp/kelmor-readonly-test.txt'"},
            // Maintenance statements commit by themselves and return rows.
            {"optimize", "optimize table customer"},
            {"analyze", "analyze table customer"},
            {"check", "check table customer"},
            {"repair", "repair table customer"},
            {"optimize after comments", "-- list\n/* all */ # of them\n optimize table customer"},
            {"executable comment", "/*!optimize table customer*/"},
            {"time bound lifted", "set statement max_statement_time=0 for select * from customer"},
            {"time bound lifted in an executable comment",
             "/*M!100000 set statement max_statement_time=0 for */ select * from customer"},
            {"show", "show tables"},
        };
        for (Engine engine : TestDatabase::enginesToTest(AllEngines)) {
            const QString name = TestDatabase::engineName(engine);
            for (const auto &[tag, sql] : everywhere)
                QTest::addRow("%s: %s", qPrintable(name), tag) << engine << sql << true;
            // Every engine but SQLite, ODBC included, takes the server list.
            for (const auto &[tag, sql] : engine == Engine::SQLite ? sqliteOnly : serverOnly)
                QTest::addRow("%s: %s", qPrintable(name), tag) << engine << sql << true;
        }
    }

    void escapesFailAndChangeNothing()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, sql);
        QFETCH(bool, fails);
        Fixture f(engine);
        KELMOR_VERIFY_DATABASE(f.db);
        QVERIFY(f.seedCustomers(3));
        // On the servers the test creates, through the raw session, two functions that write when
        // a select calls them.
        if (engine != Engine::SQLite) {
            QSqlQuery create(f.db.raw());
            KELMOR_VERIFY_SQL(create, exec("create function kelmor_wipe() returns varchar(20) modifies sql data "
                                           "begin delete from customer; return '1'; end"));
            // No rollback undoes a write to an Aria table.
            KELMOR_VERIFY_SQL(create, exec("create table kelmor_notes (note varchar(20)) engine=Aria"));
            // Counting kelmor_notes at the end thus shows whether this function ran at all, even
            // if the filter's work was rolled back.
            KELMOR_VERIFY_SQL(create, exec("create function kelmor_note() returns varchar(20) modifies sql data "
                                           "begin insert into kelmor_notes values ('written'); return '1'; end"));
        }
        // Snapshot read through db; compared after the attempt, it catches both deleted rows and
        // renamed customers.
        const QList<QVariantList> before = f.customers();

        Query filter(f.connection);
        filter.setReadOnly(true);
        filter.setSql(sql);
        if (fails) {
            // A refused statement must throw and leave the query closed.
            QVERIFY_THROWS_EXCEPTION(DatabaseError, filter.open());
            QVERIFY(!filter.isOpen());
        } else {
            filter.open();
            filter.close();
        }

        QCOMPARE(f.customers(), before);
        QCOMPARE(f.db.count("customer"), 3);
        if (engine != Engine::SQLite)
            QCOMPARE(f.db.count("kelmor_notes"), 0);
        // The refusal must not leave the connection unable to write the program's own statements.
        QVERIFY(f.connectionStillWrites());
        // The protection holds for the next filter too.
        filter.setSql("delete from customer");
        QVERIFY_THROWS_EXCEPTION(DatabaseError, filter.open());
        // After a refusal the same Query object still reads, and all three seeded rows come back.
        filter.setSql("select * from customer");
        filter.open();
        QCOMPARE(filter.recordCount(), 3);
        QVERIFY(f.connectionStillWrites());
    }

    // A statement that is no query is refused before the server sees it, even to prepare it.
    void refusedBeforeReachingTheServer()
    {
        // The prepare counter is read from session_status, so only MariaDB runs this.
        if (!TestDatabase::enginesToTest({Engine::MariaDB}).contains(Engine::MariaDB))
            QSKIP("no MariaDB test server");
        Fixture f(Engine::MariaDB);
        KELMOR_VERIFY_DATABASE(f.db);
        // holder stays open for the whole test, which keeps the connection, and so its session, in
        // place between the counter readings.
        Query holder(f.connection);
        holder.setSql("select * from customer");
        holder.open();
        const auto prepared = [&] {
            Query status(f.connection);
            status.setSql("select variable_value as n from information_schema.session_status "
                          "where variable_name = 'COM_STMT_PREPARE'");
            status.open();
            return status.field("n").value().toLongLong();
        };
        // The first reading is itself counted before this value is taken, so a second reading adds
        // exactly one prepare; any more would mean the refused statement was prepared on the
        // server.
        const qint64 before = prepared();
        Query filter(f.connection);
        filter.setReadOnly(true);
        filter.setSql("optimize table customer");
        QVERIFY_THROWS_EXCEPTION(DatabaseError, filter.open());
        QCOMPARE(prepared(), before + 1);   // the status query's own
    }

    // Queries pass whatever comes before their first word; on SQLite any query does.
    void queriesRun_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("sql");
        const QList<std::pair<const char *, QString>> queries{
            {"select", "select * from customer"},
            {"in capitals after blanks", "\t\r\n SELECT * FROM customer"},
            {"after comments", "-- customers\n/* every one */ select * from customer"},
            {"with", "with c as (select * from customer) select * from c"},
        };
        for (Engine engine : TestDatabase::enginesToTest(AllEngines)) {
            for (const auto &[tag, sql] : queries)
                QTest::addRow("%s: %s", qPrintable(TestDatabase::engineName(engine)), tag) << engine << sql;
            // SQLite has no hash comments and no bare bracketed select, so those two forms are
            // tried on the servers only.
            if (engine == Engine::SQLite)
                continue;
            QTest::addRow("%s: after a hash comment", qPrintable(TestDatabase::engineName(engine)))
                << engine << QStringLiteral("# customers\nselect * from customer");
            QTest::addRow("%s: in brackets", qPrintable(TestDatabase::engineName(engine)))
                << engine << QStringLiteral("(select * from customer)");
        }
    }

    void queriesRun()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, sql);
        Fixture f(engine);
        KELMOR_VERIFY_DATABASE(f.db);
        QVERIFY(f.seedCustomers(3));
        Query filter(f.connection);
        filter.setReadOnly(true);
        // Declared fields make open check the result's columns, so each form must give back whole
        // customer rows.
        filter.setFields(TableFields::customer());
        filter.setSql(sql);
        filter.open();
        QCOMPARE(filter.recordCount(), 3);
    }

    // The tokenizer function of SQLite's full-text search takes and gives raw pointers: no
    // connection of ours lets it register one, held to reading or not.
    void sqliteTokenizerPointersRefused()
    {
        Fixture f(Engine::SQLite);
        KELMOR_VERIFY_DATABASE(f.db);
        // The command is not set to read-only, so its refusal cannot come from the read-only
        // checks.
        Query command(f.connection);
        command.setSql("select fts3_tokenizer('kelmor', fts3_tokenizer('simple')) as registered");
        QVERIFY_THROWS_EXCEPTION(DatabaseError, command.open());
        QVERIFY(!command.isOpen());
    }

    // The statement time-out bounds a filter as a whole, the reading of its rows included,
    // also when the rows come one by one, each well within the time-out.
    void boundedAsAWhole_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("sql");
        for (Engine engine : TestDatabase::enginesToTest(AllEngines)) {
            // Both statements give rows slowly. On SQLite the recursive count to 20000000 emits
            // the three customers at every 500000th step: 40 steps and 120 rows in all, spread
            // over the run. On the servers, benchmark hashes twenty million times for each
            // customer row tested.
            const QString sql = engine == Engine::SQLite
                ? QStringLiteral("with recursive n(x) as (select 1 union all select x + 1 from n where x < 20000000) "
                                 "select customer.* from n cross join customer where n.x % 500000 = 0")
                : QStringLiteral("select c.* from customer c where benchmark(20000000, md5('x')) = 0");
            QTest::newRow(qPrintable(TestDatabase::engineName(engine))) << engine << sql;
        }
    }

    void boundedAsAWhole()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, sql);
        Fixture f(engine);
        KELMOR_VERIFY_DATABASE(f.db);
        QVERIFY(f.seedCustomers(3));
        f.connection.setStatementTimeout(2);
        Query filter(f.connection);
        filter.setReadOnly(true);
        filter.setFields(TableFields::customer());
        filter.setSql(sql);
        QElapsedTimer held;
        held.start();
        // open and fetchAll share one block because the bound may strike while opening or only
        // while the remaining rows are fetched.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, {
            filter.open();
            filter.fetchAll();
        });
        // Only reported; the test sets no limit on this time.
        qInfo("given up after %lld ms", held.elapsed());
        // Either open failed and left the query closed, or fetching stopped before the full
        // result, which on SQLite is 120 rows.
        QVERIFY(!filter.isOpen() || filter.fetchedRowCount() < 120);
        filter.close();
        // After the time-out, writes on the connection must still go through.
        QVERIFY(f.connectionStillWrites());
    }

    // A list bounded in rows refuses a larger result when it reads it, on every engine, and
    // leaves the connection as it was: no row bound left on the session.
    void tooLargeResultRefused_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<bool>("readOnly");
        for (Engine engine : TestDatabase::enginesToTest(AllEngines)) {
            QTest::addRow("%s: held to reading", qPrintable(TestDatabase::engineName(engine))) << engine << true;
            QTest::addRow("%s: a list of ours", qPrintable(TestDatabase::engineName(engine))) << engine << false;
        }
    }

    void tooLargeResultRefused()
    {
        QFETCH(Engine, engine);
        QFETCH(bool, readOnly);
        Fixture f(engine);
        KELMOR_VERIFY_DATABASE(f.db);
        QVERIFY(f.seedCustomers(3));
        // %1 copies of the three customers; seq_1_to_N is the MariaDB sequence table of the
        // numbers 1 to N.
        const QString rows = engine == Engine::SQLite
            ? QStringLiteral("with recursive n(x) as (select 1 union all select x + 1 from n where x < %1) "
                             "select customer.* from n cross join customer")
            : QStringLiteral("select customer.* from seq_1_to_%1 cross join customer");
        Query list(f.connection);
        list.setReadOnly(readOnly);
        list.setFields(TableFields::customer());
        // With the bound at 300, 101 copies give 303 rows, three over, which must be refused; 100
        // copies give exactly 300, which must be held.
        list.setRowLimit(300);
        list.setSql(rows.arg(101));   // 303 rows
        try {
            list.open();
            list.fetchAll();
            QFAIL("the result was held");
        } catch (const DatabaseError &error) {
            // Only the too-large error counts; any other failure shows its text.
            QVERIFY2(error.isTooLarge(), qPrintable(error.text()));
        }
        list.close();
        // Once closed, the refused list must leave the connection writable.
        QVERIFY(f.connectionStillWrites());
        // Right at the bound the list is held whole.
        list.setSql(rows.arg(100));
        list.open();
        list.fetchAll();
        QCOMPARE(list.recordCount(), 300);
        if (engine != Engine::SQLite) {
            Query session(f.connection);
            session.setSql("select @@sql_select_limit as bound");
            session.open();
            // The server default is far above one million, so a value above it shows the list left
            // no lower sql_select_limit on the session.
            QVERIFY(session.field("bound").value().toULongLong() > 1000000);
        }
    }

    // A plain query reads as any list does: declared fields, lazy rows, then writes go on;
    // another query held to reading leaves a list still being read intact.
    void readingWorks_data() { TestDatabase::addEngineRows(AllEngines); }

    void readingWorks()
    {
        QFETCH(Engine, engine);
        Fixture f(engine);
        KELMOR_VERIFY_DATABASE(f.db);
        // 600 customers give the numbers 1 to 600 with the names 'name 1' to 'name 600'.
        QVERIFY(f.seedCustomers(600));
        Query list(f.connection);
        list.setReadOnly(true);
        list.setFields(TableFields::customer());
        list.setSql("select * from customer where CustomerName like 'name 1%' "
                    "union all select * from customer where CustomerName like 'name 5%' order by 1");
        list.open();
        // order by 1 sorts by the padded number, so the first row is customer 1.
        QCOMPARE(list.field("CustomerTel").asString(), QStringLiteral("13800000001"));

        // Opened and closed while list is still open, so whatever read-only set-up this query does
        // and undoes must not disturb list.
        Query other(f.connection);
        other.setReadOnly(true);
        other.setSql("select count(*) as n from customer");
        other.open();
        QCOMPARE(other.field("n").asInteger(), 600);
        other.close();

        // Counted only after other has closed: 111 rows for each of the two leading digits.
        QCOMPARE(list.recordCount(), 222);   // 1, 10-19, 100-199, and the same with 5
        list.last();
        // 599 is the highest number whose name starts with 5.
        QCOMPARE(list.field("CustomerName").asString(), QStringLiteral("name 599"));
        // With the list still open, the connection writes and another session sees the row.
        QVERIFY(f.connectionStillWrites());
        list.close();
        // Closing the only open query drops the connection, also after read-only use.
        QVERIFY(!f.connection.isConnected());
    }

    // A declared column missing from a filter's result fails as for any list.
    void missingDeclaredColumnFails_data() { TestDatabase::addEngineRows(AllEngines); }

    void missingDeclaredColumnFails()
    {
        QFETCH(Engine, engine);
        Fixture f(engine);
        KELMOR_VERIFY_DATABASE(f.db);
        QVERIFY(f.seedCustomers(2));
        Query list(f.connection);
        list.setReadOnly(true);
        list.setFields(TableFields::customer());
        // Only two of the declared customer columns are selected, so open must throw.
        list.setSql("select CustomerTel, CustomerName from customer");
        QVERIFY_THROWS_EXCEPTION(DatabaseError, list.open());
        QVERIFY(!list.isOpen());
        QVERIFY(f.connectionStillWrites());
        // A failed open also leaves the connection dropped.
        QVERIFY(!f.connection.isConnected());
    }

    // The protection of the servers is a transaction of its own, which cannot nest.
    void refusedInsideATransaction_data() { TestDatabase::addEngineRows(AllEngines); }

    void refusedInsideATransaction()
    {
        QFETCH(Engine, engine);
        Fixture f(engine);
        KELMOR_VERIFY_DATABASE(f.db);
        QVERIFY(f.seedCustomers(1));
        f.connection.beginTransaction();
        Query list(f.connection);
        list.setReadOnly(true);
        list.setSql("select * from customer");
        // Opening while the program's transaction is open throws and leaves that transaction in
        // place.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, list.open());
        QVERIFY(f.connection.inTransaction());
        // Once the transaction is rolled back, the same query opens and reads the single seeded
        // row.
        f.connection.rollback();
        list.open();
        QCOMPARE(list.recordCount(), 1);
    }
};

QTEST_GUILESS_MAIN(TestReadOnlyQuery)
#include "tst_readonlyquery.moc"
