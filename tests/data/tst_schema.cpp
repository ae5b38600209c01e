/*
 * Checks the six tables on each test engine against what the program's statements expect: the
 * creation scripts split into clean statements, each table opens with the columns its list
 * declares, customer numbers stay unique, and values out of kind or size are refused. run sends
 * one statement through a program Query and turns a DatabaseError into false, while
 * DatabaseFixture's db session seeds and reads tables on the side. Further tests cover assigned
 * and 64-bit IDs, copying a sent row whole into the history and failure tables, and Chinese
 * display texts stored and matched exactly.
 */
#include "Connection.h"
#include "DatabaseError.h"
#include "Query.h"
#include "Schema.h"
#include "TableFields.h"
#include "DatabaseFixture.h"
#include "TestDatabase.h"

#include <QTest>

// The six tables as the statements of the program use them, on both engines.
class TestSchema : public QObject
{
    Q_OBJECT

private slots:
    void scriptsSplitIntoStatements();
    void listsOpenWithTheirDeclaredFields_data();
    void listsOpenWithTheirDeclaredFields();
    void customerTelIsUnique_data() { TestDatabase::addEngineRows(); }
    void customerTelIsUnique();
    void valuesOutOfKindOrSizeAreRefused_data();
    void valuesOutOfKindOrSizeAreRefused();
    void idsAssignedAnd64Bit_data() { TestDatabase::addEngineRows(); }
    void idsAssignedAnd64Bit();
    void sentRowCopiesWhole_data() { TestDatabase::addEngineRows(); }
    void sentRowCopiesWhole();
    void displayTextsStoredExactly_data() { TestDatabase::addEngineRows(); }
    void displayTextsStoredExactly();

private:
    bool run(Connection &connection, const QString &sql, const QVariantList &values = {});
    // Text of the last failed run, shown in QVERIFY2 messages.
    QString m_error;
};

// Sends one statement through a program Query, binding the values in order; a DatabaseError
// becomes false, with its text in m_error. m_error is written only on failure, so after a success
// it still holds an older text.
bool TestSchema::run(Connection &connection, const QString &sql, const QVariantList &values)
{
    Query command(connection);
    command.setSql(sql);
    for (const QVariant &value : values)
        command.addParameter(value);
    try {
        command.execSql();
        return true;
    } catch (const DatabaseError &error) {
        m_error = error.text();
        return false;
    }
}

void TestSchema::scriptsSplitIntoStatements()
{
    // Both scripts must give six statements beginning with CREATE TABLE in capitals, and none may
    // keep a semicolon or call now() or getdate().
    for (const QString &script : {Schema::sqliteScript(), Schema::mysqlScript()}) {
        const QStringList statements = Schema::statements(script);
        QCOMPARE(statements.filter(QRegularExpression("^CREATE TABLE")).size(), 6);
        for (const QString &statement : statements) {
            QVERIFY2(!statement.contains(u';'), qPrintable(statement));
            QVERIFY2(!statement.contains(QLatin1String("now()")) && !statement.contains(QLatin1String("getdate()")),
                     qPrintable(statement));
        }
    }
}

void TestSchema::listsOpenWithTheirDeclaredFields_data()
{
    QTest::addColumn<TestDatabase::Engine>("engine");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QList<FieldDef>>("fields");
    for (TestDatabase::Engine engine : TestDatabase::enginesToTest()) {
        const QString name = TestDatabase::engineName(engine);
        QTest::addRow("%s, content", qPrintable(name)) << engine << "select * from content" << TableFields::content();
        QTest::addRow("%s, customer", qPrintable(name)) << engine << "select * from customer" << TableFields::customer();
        QTest::addRow("%s, sendHis", qPrintable(name)) << engine << "select * from sendHis" << TableFields::sendHis();
        // send and sendFailed are checked against the sendHis layout, so all three must share it,
        // which the copies in sentRowCopiesWhole rely on.
        QTest::addRow("%s, send", qPrintable(name)) << engine << "select * from send" << TableFields::sendHis();
        QTest::addRow("%s, sendFailed", qPrintable(name)) << engine << "select * from sendFailed" << TableFields::sendHis();
        QTest::addRow("%s, Rece", qPrintable(name)) << engine << "select * from Rece" << TableFields::rece();
    }
}

// Every table has the columns of its layout, in order, of the kinds the lists declare.
void TestSchema::listsOpenWithTheirDeclaredFields()
{
    QFETCH(TestDatabase::Engine, engine);
    QFETCH(QString, sql);
    QFETCH(QList<FieldDef>, fields);
    DatabaseFixture f(engine);
    KELMOR_VERIFY_DATABASE(f.db);
    Query list(f.connection);
    list.setFields(fields);
    list.setSql(sql);
    list.open();
    // Column count and order must match; names compare without regard to case.
    QCOMPARE(list.columnCount(), fields.size());
    for (int i = 0; i < fields.size(); ++i)
        QCOMPARE(list.columnName(i).toLower(), fields.at(i).name.toLower());
}

void TestSchema::customerTelIsUnique()
{
    QFETCH(TestDatabase::Engine, engine);
    DatabaseFixture f(engine);
    KELMOR_VERIFY_DATABASE(f.db);
    // Eight values fill every customer column by position.
    const QString insert = QStringLiteral("insert into customer values (?, ?, ?, ?, ?, ?, ?, ?)");
    const QVariantList first{"13800000001", "张三", "男", "co", "2014-02-03", "0", "地址", "备注"};
    QVERIFY2(run(f.connection, insert, first), qPrintable(m_error));
    // The same number again must be refused.
    QVERIFY(!run(f.connection, insert, first));
    QVariantList second = first;
    second[0] = QStringLiteral("13800000002");
    QVERIFY2(run(f.connection, insert, second), qPrintable(m_error));
    // Renumbering the second customer to the first's number must fail as well, so uniqueness holds
    // for updates too.
    QVERIFY(!run(f.connection, "update customer set CustomerTel=? where CustomerTel=?", {"13800000001", "13800000002"}));
    // Still two rows: the refused insert and update left nothing behind.
    QCOMPARE(f.db.count("customer"), 2);
}

void TestSchema::valuesOutOfKindOrSizeAreRefused_data()
{
    QTest::addColumn<TestDatabase::Engine>("engine");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<bool>("accepted");
    const QString send = QStringLiteral("insert into send (ReceMobile, Content, SendCount) values (?, ?, ?)");
    for (TestDatabase::Engine engine : TestDatabase::enginesToTest()) {
        const QString name = TestDatabase::engineName(engine);
        const auto row = [&](const char *what, const QString &sql, const QVariantList &values, bool accepted) {
            QTest::addRow("%s, %s", qPrintable(name), what) << engine << sql << values << accepted;
        };
        // Per these rows, SendCount takes 0 to 65535: the top value is kept, while one above it
        // and -1 are refused.
        row("SendCount 65535", send, {"1", "x", 65535}, true);
        row("SendCount 65536", send, {"1", "x", 65536}, false);
        row("SendCount -1", send, {"1", "x", -1}, false);
        // Content holds 400 characters counted as characters, not bytes: 200 Chinese ones need 600
        // bytes in UTF-8 yet fit, while 401 Latin ones do not.
        row("Content of 400", send, {"1", QString(400, u'x'), 0}, true);
        row("Content of 200 Chinese", send, {"1", QString(200, u'启'), 0}, true);
        row("Content of 401", send, {"1", QString(401, u'x'), 0}, false);
        // ReceMobile holds at most 20 characters.
        row("ReceMobile of 21", send, {QString(21, u'1'), "x", 0}, false);
        // Port and birth refuse text that is not of their kind.
        row("Port not a number", "insert into content (Port) values (?)", {"COM1"}, false);
        row("birth not a date", "insert into customer (CustomerTel, birth) values (?, ?)", {"1", "someday"}, false);
        // Addr takes 50 wide characters.
        row("Addr of 50 wide", "insert into customer (CustomerTel, Addr) values (?, ?)", {"1", QString(50, u'址')}, true);
    }
}

void TestSchema::valuesOutOfKindOrSizeAreRefused()
{
    QFETCH(TestDatabase::Engine, engine);
    QFETCH(QString, sql);
    QFETCH(QVariantList, values);
    QFETCH(bool, accepted);
    DatabaseFixture f(engine);
    KELMOR_VERIFY_DATABASE(f.db);
    // Passes when the outcome matches the row's expectation, whether that is refused or accepted.
    QVERIFY2(run(f.connection, sql, values) == accepted, qPrintable(m_error));
}

void TestSchema::idsAssignedAnd64Bit()
{
    QFETCH(TestDatabase::Engine, engine);
    DatabaseFixture f(engine);
    KELMOR_VERIFY_DATABASE(f.db);
    QVERIFY(run(f.connection, "insert into content (Content, Port, IsStop, Tel) values ('a', 1, '启用', '1')"));
    QVERIFY(run(f.connection, "insert into content (Content, Port, IsStop, Tel) values ('b', 2, '禁用', '2')"));
    // IDs are assigned from 1 in insertion order.
    QCOMPARE(f.db.rows("select ID from content order by ID"), QList<QVariantList>({{1}, {2}}));

    // send.ID and Rece.ID go on past 32 bits; sendHis.ID takes any 64-bit value.
    const qint64 big = (qint64(1) << 40) + 5;
    // Inserted through db with the explicit ID 2^40 + 5; the next ID the program's insert gets
    // must be one above it, so the counter follows past 32 bits.
    QVERIFY(f.db.exec("insert into send (ID, ReceMobile, SendCount) values (?, '1', 0)", {big}));
    QVERIFY(run(f.connection, "insert into send (ReceMobile, SendCount) values ('2', 0)"));
    QCOMPARE(f.db.scalar("select max(ID) from send").toLongLong(), big + 1);
    QVERIFY(f.db.exec("insert into Rece (ID, ReceMobile) values (?, '1')", {big}));
    QVERIFY(run(f.connection, "insert into Rece (ReceMobile, SendMobile, Content, SendTime) values ('2', 't', 'c', now())"));
    QCOMPARE(f.db.scalar("select max(ID) from Rece").toLongLong(), big + 1);
    // sendHis gets no ID of its own here; it must keep the largest qint64 as given.
    QVERIFY(run(f.connection, "insert into sendHis (ID) values (?)", {std::numeric_limits<qint64>::max()}));
    QCOMPARE(f.db.scalar("select ID from sendHis").toLongLong(), std::numeric_limits<qint64>::max());
}

// The sender copies a row whole by position into sendHis and by name into sendFailed.
void TestSchema::sentRowCopiesWhole()
{
    QFETCH(TestDatabase::Engine, engine);
    DatabaseFixture f(engine);
    KELMOR_VERIFY_DATABASE(f.db);
    // The doubled quote stores an apostrophe in Content, and SendTime carries seconds, so both
    // must survive the copies.
    QVERIFY(f.db.exec("insert into send (ReceMobile, SendMobile, Content, SendTime, SendCount) "
                    "values ('138', '139', '内容''s', '2014-02-03 04:05:06', 0)"));
    const QVariant id = f.db.scalar("select ID from send");
    // select * into SendHis needs both tables to have the same columns in the same order;
    // sendFailed gets them by name.
    QVERIFY2(run(f.connection, "insert into SendHis select * from send where id=?", {id}), qPrintable(m_error));
    QVERIFY2(run(f.connection, "insert into sendFailed (ID, ReceMobile, SendMobile, Content, SendTime, SendCount) "
                             "select * from send where ID=?", {id}), qPrintable(m_error));
    // Reads the six send columns of a table through db, for comparison.
    const auto text = [&](const QString &table) {
        return f.db.rows("select ID, ReceMobile, SendMobile, Content, SendTime, SendCount from " + table);
    };
    QCOMPARE(text("sendHis"), text("send"));
    QCOMPARE(text("sendFailed"), text("send"));
}

void TestSchema::displayTextsStoredExactly()
{
    QFETCH(TestDatabase::Engine, engine);
    DatabaseFixture f(engine);
    KELMOR_VERIFY_DATABASE(f.db);
    const QString insert = QStringLiteral("insert into content (Content, Port, IsStop, Tel) values (?, ?, ?, ?)");
    QVERIFY(run(f.connection, insert, {"on", 1, "启用", "1"}));
    QVERIFY(run(f.connection, insert, {"off", 2, "禁用", "2"}));
    // A value that only begins with the same marker must not match the equality filter below.
    QVERIFY(run(f.connection, insert, {"other", 3, "启用x", "3"}));
    QVERIFY(run(f.connection, "insert into customer (CustomerTel, Sex) values ('1', ?)", {"男"}));
    QVERIFY(run(f.connection, "insert into customer (CustomerTel, Sex) values ('2', ?)", {"女"}));

    Query list(f.connection);
    // The Chinese literal sits in the SQL text itself, not in a bound value, and must still match
    // the stored value exactly, so only the row 'on' comes back.
    list.setSql("select * from content where isstop='启用'");
    list.open();
    QCOMPARE(list.recordCount(), 1);
    QCOMPARE(list.field("Content").asString(), QStringLiteral("on"));
    QCOMPARE(list.field("IsStop").asString(), QStringLiteral("启用"));
    // Setting new SQL and opening again reads the new result on the same list; order by
    // CustomerTel puts '1' before '2'.
    list.setSql("select Sex from customer order by CustomerTel");
    list.open();
    QCOMPARE(list.field("Sex").asString(), QStringLiteral("男"));
    list.next();
    QCOMPARE(list.field("Sex").asString(), QStringLiteral("女"));
}

QTEST_MAIN(TestSchema)
#include "tst_schema.moc"
