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
    void duplicateKeyToldApart_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<bool>("duplicate");

        for (Engine engine : TestDatabase::enginesToTest({Engine::SQLite, Engine::MariaDB, Engine::ODBC})) {
            const QString name = TestDatabase::engineName(engine);
            QTest::addRow("%s: a number that exists", qPrintable(name))
                << engine << QStringLiteral("insert into customer (CustomerTel) values (?)")
                << QVariantList{QStringLiteral("13800000001")} << true;
            QTest::addRow("%s: changed to a number that exists", qPrintable(name))
                << engine << QStringLiteral("update customer set CustomerTel = ? where CustomerTel = '13800000002'")
                << QVariantList{QStringLiteral("13800000001")} << true;
            QTest::addRow("%s: a number too long", qPrintable(name))
                << engine << QStringLiteral("insert into customer (CustomerTel) values (?)")
                << QVariantList{QString(21, u'1')} << false;
            QTest::addRow("%s: no number", qPrintable(name))
                << engine << QStringLiteral("insert into customer (CustomerName) values (?)")
                << QVariantList{QStringLiteral("nameless")} << false;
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
        QVERIFY(f.db.exec("insert into customer (CustomerTel) values ('13800000001'), ('13800000002')"));

        Query command(f.connection);
        command.setSql(sql);
        for (const QVariant &value : values)
            command.addParameter(value);
        try {
            command.execSql();
            QFAIL("the statement ran");
        } catch (const DatabaseError &error) {
            QVERIFY(!error.text().isEmpty());
            QCOMPARE(error.isDuplicateKey(), duplicate);
        }
        QCOMPARE(f.db.count("customer"), 2);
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
            QVERIFY(!command.execSqlUnlessDuplicate(sql, values));
            QVERIFY2(duplicate, "a failure that is no duplicate key was not thrown");
        } catch (const DatabaseError &error) {
            QVERIFY2(!duplicate, qPrintable(error.text()));
            QVERIFY(!error.text().isEmpty());
            QVERIFY(!error.isDuplicateKey());
        }
        QCOMPARE(f.db.count("customer"), 2);
        // The query serves the next statement.
        QVERIFY(command.execSqlUnlessDuplicate(QStringLiteral("insert into customer (CustomerTel) values (?)"),
                                               {QStringLiteral("13800000003")}));
        QCOMPARE(f.db.count("customer"), 3);
    }

    void causeDefaultsToOther()
    {
        QVERIFY(!DatabaseError(QStringLiteral("text")).isDuplicateKey());
        QCOMPARE(DatabaseError(QStringLiteral("text")).cause(), DatabaseError::Cause::Other);
    }
};

QTEST_GUILESS_MAIN(TestDatabaseError)
#include "tst_databaseerror.moc"
