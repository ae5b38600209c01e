/*
 * Runs statements that fail on purpose against each engine under test and checks the DatabaseError
 * each one throws: whether it reports a duplicate key, whether its text is whole and readable, and
 * that a failed statement leaves the table as it was. Every database test seeds the customer table
 * through the fixture's db helper and runs the statement through a Query on the fixture's
 * connection, so the error comes through Query's own path. The same data rows feed both execSql,
 * which throws on every failure, and execSqlUnlessDuplicate, which turns only a duplicate key into
 * a false return. One test checks that a warning loses everything after a NUL once
 * cutMessagesAtNul has been called.
 */
#include "DatabaseError.h"
#include "DatabaseFixture.h"
#include "Query.h"
#include "TestDatabase.h"

#include <QTest>

using Engine = TestDatabase::Engine;

// What a failed statement tells about its cause: a duplicate key apart from every other refusal.
class TestDatabaseError : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs a statement that must fail with whether the failure is a duplicate key; the
    // seeded numbers are 13800000001 and 13800000002, so only the first two rows write a value
    // that already exists.
    void duplicateKeyToldApart_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<bool>("duplicate");

        // Every engine that enginesToTest yields out of the three gets the same five rows, each
        // labelled with the engine's name so a failure shows which database refused.
        for (Engine engine : TestDatabase::enginesToTest({Engine::SQLite, Engine::MariaDB, Engine::ODBC})) {
            const QString name = TestDatabase::engineName(engine);
            QTest::addRow("%s: a number that exists", qPrintable(name))
                << engine << QStringLiteral("insert into customer (CustomerTel) values (?)")
                << QVariantList{QStringLiteral("13800000001")} << true;
            // Moves the second seeded row onto the first one's number, so the duplicate comes from
            // an update rather than an insert.
            QTest::addRow("%s: changed to a number that exists", qPrintable(name))
                << engine << QStringLiteral("update customer set CustomerTel = ? where CustomerTel = '13800000002'")
                << QVariantList{QStringLiteral("13800000001")} << true;
            // Twenty-one ones make a new number, so any refusal here must be reported as something
            // other than a duplicate key.
            QTest::addRow("%s: a number too long", qPrintable(name))
                << engine << QStringLiteral("insert into customer (CustomerTel) values (?)")
                << QVariantList{QString(21, u'1')} << false;
            QTest::addRow("%s: no number", qPrintable(name))
                << engine << QStringLiteral("insert into customer (CustomerName) values (?)")
                << QVariantList{QStringLiteral("nameless")} << false;
            // The table is named customers, not customer, so the engine refuses the statement
            // before any key is compared.
            QTest::addRow("%s: no such table", qPrintable(name))
                << engine << QStringLiteral("insert into customers (CustomerTel) values (?)")
                << QVariantList{QStringLiteral("13800000003")} << false;
        }
    }

    void duplicateKeyToldApart()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, sql);
        QFETCH(QVariantList, values);
        QFETCH(bool, duplicate);
        DatabaseFixture f(engine);
        KELMOR_VERIFY_DATABASE(f.db);
        // Seeds the two numbers that the duplicate rows collide with.
        QVERIFY(f.db.exec("insert into customer (CustomerTel) values ('13800000001'), ('13800000002')"));

        Query command(f.connection);
        command.setSql(sql);
        for (const QVariant &value : values)
            command.addParameter(value);
        // execSql must throw for every row; QFAIL ends the test if it returns, so the row count
        // below is then never checked.
        try {
            command.execSql();
            QFAIL("the statement ran");
        } catch (const DatabaseError &error) {
            QVERIFY(!error.text().isEmpty());
            // The error's own classification must match the row: true only where an existing
            // number is written again.
            QCOMPARE(error.isDuplicateKey(), duplicate);
        }
        // Still two rows whatever the cause: a failed insert or update leaves neither a new row
        // nor a changed one.
        QCOMPARE(f.db.count("customer"), 2);
    }

    // The box shows the database's own words whole: Chinese as Chinese, nothing after a NUL,
    // and the driver's text where the engine's says there was no error.
    void errorTextsReadWhole_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");   // a piece of the text
        for (Engine engine : TestDatabase::enginesToTest({Engine::SQLite, Engine::MariaDB, Engine::ODBC})) {
            const QString name = TestDatabase::engineName(engine);
            // SQLite names the column, not the value.
            if (engine != Engine::SQLite)
                QTest::addRow("%s: a Chinese number that exists", qPrintable(name))
                    << engine << QStringLiteral("insert into customer (CustomerTel) values ('客户一号')")
                    << QStringLiteral("客户一号");
            else
                QTest::addRow("%s: two statements", qPrintable(name))
                    << engine << QStringLiteral("select 1; select 2")
                    << QStringLiteral("Unable to execute multiple statements at a time");
        }
    }

    void errorTextsReadWhole()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        DatabaseFixture f(engine);
        KELMOR_VERIFY_DATABASE(f.db);
        // The Chinese number is seeded on every engine; on the non-SQLite rows the statement
        // inserts it again, so the error is a duplicate whose text must contain the value.
        QVERIFY(f.db.exec(QStringLiteral("insert into customer (CustomerTel) values ('客户一号')")));
        Query command(f.connection);
        command.setSql(sql);
        QString text;
        try {
            command.execSql();
            QFAIL("the statement ran");
        } catch (const DatabaseError &error) {
            text = error.text();
        }
        QVERIFY2(text.contains(expected), qPrintable(text));
        // A text read past the engine's terminating NUL would carry a QChar(0) and whatever
        // followed it.
        QVERIFY2(!text.contains(QChar(0)), qPrintable(text));
        // The engine's wording for a success must not stand in for the real cause.
        QVERIFY2(!text.contains(QLatin1String("not an error")), qPrintable(text));
    }

    // A warning that carries a diagnostic read past its NUL reaches stderr without the rest.
    void messagesCutAtNul()
    {
        // Static because the handler below is a lambda without captures, the only kind that
        // converts to a QtMessageHandler function pointer; cleared so a repeated run starts empty.
        static QStringList written;
        written.clear();
        const QtMessageHandler original = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &message) { written.append(message); });
        cutMessagesAtNul();
        qWarning().noquote() << QStringLiteral("重复的号码") + QChar(0) + QStringLiteral("CREATE TABLE customer");
        // The earlier handler is put back before the comparison, so only the one warning above is
        // captured.
        qInstallMessageHandler(original);
        QCOMPARE(written, QStringList{QStringLiteral("重复的号码")});
    }

    // The same statements through execSqlUnlessDuplicate: a duplicate key is a false, with
    // nothing thrown; every other failure throws as execSql's does.
    void duplicateRefusedWithoutException_data() { duplicateKeyToldApart_data(); }

    void duplicateRefusedWithoutException()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, sql);
        QFETCH(QVariantList, values);
        QFETCH(bool, duplicate);
        DatabaseFixture f(engine);
        KELMOR_VERIFY_DATABASE(f.db);
        QVERIFY(f.db.exec("insert into customer (CustomerTel) values ('13800000001'), ('13800000002')"));

        Query command(f.connection);
        try {
            // A duplicate must come back as false without throwing; every other row should throw
            // before this check completes.
            QVERIFY(!command.execSqlUnlessDuplicate(sql, values));
            // Reached only when nothing was thrown, which the row must have marked as a duplicate.
            QVERIFY2(duplicate, "a failure that is no duplicate key was not thrown");
        } catch (const DatabaseError &error) {
            // A throw is right only for rows that are not duplicates; the error text explains an
            // unexpected one.
            QVERIFY2(!duplicate, qPrintable(error.text()));
            QVERIFY(!error.text().isEmpty());
            // execSqlUnlessDuplicate never throws for a duplicate, so any caught error must report
            // another cause.
            QVERIFY(!error.isDuplicateKey());
        }
        // The failure, thrown or returned, changed nothing in the seeded table.
        QCOMPARE(f.db.count("customer"), 2);
        // The query serves the next statement.
        QVERIFY(command.execSqlUnlessDuplicate(QStringLiteral("insert into customer (CustomerTel) values (?)"),
                                               {QStringLiteral("13800000003")}));
        // Two seeded rows plus 13800000003.
        QCOMPARE(f.db.count("customer"), 3);
    }

    void causeDefaultsToOther()
    {
        // A DatabaseError built from text alone reports no duplicate key, and its cause is Other.
        QVERIFY(!DatabaseError(QStringLiteral("text")).isDuplicateKey());
        QCOMPARE(DatabaseError(QStringLiteral("text")).cause(), DatabaseError::Cause::Other);
    }
};

// Creates a QCoreApplication, with no GUI, before running the slots.
QTEST_GUILESS_MAIN(TestDatabaseError)
#include "tst_databaseerror.moc"
