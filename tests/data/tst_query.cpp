/*
 * Exercises Query against each engine under test: moving the cursor and the afterScroll signal it
 * emits, fetching rows lazily, refusing statements that cannot be opened, checking declared fields
 * on open, binding positional and named parameters, reusing prepared statements and handing a
 * result from one query to another. Each test builds a Fixture, whose db helper seeds and inspects
 * tables directly while Query works through the fixture's connection. Several tests check
 * isConnected or a ConnectionEvents log, showing that the connection is open only while some query
 * holds it: a failed open leaves it closed, and closing or destroying the last open query releases
 * it.
 */
#include "Connection.h"
#include "ConnectionEvents.h"
#include "DatabaseError.h"
#include "Query.h"
#include "TableFields.h"
#include "DatabaseFixture.h"
#include "TestDatabase.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// The three engines handed to enginesToTest or addEngineRows by tests that run on all of them;
// data slots that pass nothing use those helpers' own default.
QList<TestDatabase::Engine> allEngines()
{
    return {TestDatabase::Engine::SQLite, TestDatabase::Engine::MariaDB, TestDatabase::Engine::ODBC};
}

// Channels numbered 1 to rows, on ports 1 to rows.
struct Fixture : DatabaseFixture
{
    using DatabaseFixture::DatabaseFixture;
    // Inserts rows 1 to rows in order, row i holding Content "text i", Port i and a Tel of
    // 1380000000 followed by i; for i = 3 that gives "text 3", 3 and 13800000003. Returns false at
    // the first failed insert so the caller's QVERIFY stops the test.
    bool seedContent(int rows)
    {
        for (int i = 1; i <= rows; ++i) {
            if (!db.exec("insert into content (Content, Port, IsStop, Tel) values (?, ?, ?, ?)",
                         {QStringLiteral("text %1").arg(i), i, QStringLiteral("启用"), QStringLiteral("1380000000%1").arg(i)}))
                return false;
        }
        return true;
    }
};

} // namespace

// QtTest pairs each slot with the slot of the same name plus _data, so the order in which the
// preparedStatementReused and preparedQueryReopened slots are declared does not change which rows
// each test receives.
class TestQuery : public QObject
{
    Q_OBJECT

private slots:
    void cursorAndAfterScroll_data() { TestDatabase::addEngineRows(); }
    void cursorAndAfterScroll();
    void emptyResult_data() { TestDatabase::addEngineRows(); }
    void emptyResult();
    void recordCountAndLazyRows_data() { TestDatabase::addEngineRows(); }
    void recordCountAndLazyRows();
    void emptyStatementFails();
    void statementWithoutRowsRefusedUnrun_data() { TestDatabase::addEngineRows(allEngines()); }
    void statementWithoutRowsRefusedUnrun();
    void declaredFields_data();
    void declaredFields();
    void hostileTextsRoundTrip_data();
    void hostileTextsRoundTrip();
    void namesInOtherCases_data() { TestDatabase::addEngineRows(allEngines()); }
    void namesInOtherCases();
    void valuesThatDoNotRead_data() { TestDatabase::addEngineRows(); }
    void valuesThatDoNotRead();
    void preparedStatementReused_data() { TestDatabase::addEngineRows(allEngines()); }
    void preparedQueryReopened();
    void resultTakenOver_data() { TestDatabase::addEngineRows(allEngines()); }
    void resultTakenOver();
    void preparedQueryReopened_data() { TestDatabase::addEngineRows(allEngines()); }
    void preparedStatementReused();
    void dateTimesReadAndCompare_data() { TestDatabase::addEngineRows(allEngines()); }
    void dateTimesReadAndCompare();
    void destroyingOpenQueryReleasesConnection_data() { TestDatabase::addEngineRows(); }
    void destroyingOpenQueryReleasesConnection();
    void namedParameters_data() { TestDatabase::addEngineRows(allEngines()); }
    void namedParameters();
    void namedParametersMisused_data();
    void namedParametersMisused();
};

void TestQuery::cursorAndAfterScroll()
{
    QFETCH(TestDatabase::Engine, engine);
    Fixture f(engine);
    KELMOR_VERIFY_DATABASE(f.db);
    QVERIFY(f.seedContent(3));
    Query list(f.connection);
    QSignalSpy scrolls(&list, &Query::afterScroll);
    list.setSql("select * from content order by ID");
    list.open();
    QCOMPARE(scrolls.count(), 1);   // the first row after an open
    QCOMPARE(list.currentRow(), 0);
    QCOMPARE(list.field("Port").asInteger(), 1);

    // Two moves take the cursor to row 2, the last of three, where Port is 3.
    list.next();
    list.next();
    QCOMPARE(list.field("Port").asInteger(), 3);
    QVERIFY(!list.eof());
    list.next();   // no further row: stays, sets eof, still scrolls
    QVERIFY(list.eof());
    QCOMPARE(list.currentRow(), 2);
    QCOMPARE(list.field("Port").asInteger(), 3);
    // Four scrolls: one from open and one for each of the three next() calls, including the one
    // that found no row.
    QCOMPARE(scrolls.count(), 4);

    // prior() leaves the end, clearing eof, and scrolls a fifth time; the two first() calls below
    // make 7.
    list.prior();
    QVERIFY(!list.eof());
    QCOMPARE(list.currentRow(), 1);
    list.first();
    list.first();   // every first() scrolls
    QCOMPARE(scrolls.count(), 7);
    // Moving from row 0 to row 2 scrolls an eighth time.
    list.moveTo(2);
    list.moveTo(2);   // no move, no scroll
    QCOMPARE(scrolls.count(), 8);
    // Rows run from 0 to 2, so moveTo(3) throws and emits no scroll.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, list.moveTo(3));
    // Unlike moveTo, last() scrolls even though the cursor already sits on row 2, taking the count
    // to 9.
    list.last();
    QCOMPARE(list.currentRow(), 2);
    QCOMPARE(scrolls.count(), 9);
}

void TestQuery::emptyResult()
{
    QFETCH(TestDatabase::Engine, engine);
    Fixture f(engine);
    KELMOR_VERIFY_DATABASE(f.db);
    Query list(f.connection);
    QSignalSpy scrolls(&list, &Query::afterScroll);
    list.setSql("select * from customer");
    list.open();
    // An open with no rows emits no afterScroll, sets eof and leaves currentRow at -1.
    QCOMPARE(scrolls.count(), 0);
    QVERIFY(list.eof());
    QCOMPARE(list.currentRow(), -1);
    QCOMPARE(list.recordCount(), 0);
    list.first();   // a move on an empty list still scrolls, with no current row
    QCOMPARE(scrolls.count(), 1);
    // With no current row, every known column reads as null: empty text, zero and an invalid
    // date-time. An unknown name still throws, so the columns are known from the result even
    // without rows.
    QVERIFY(list.field("GroupName").isNull());
    QCOMPARE(list.field("CustomerTel").asString(), QString());
    QCOMPARE(list.field("GroupName").asInteger(), 0);
    QVERIFY(!list.field("birth").asDateTime().isValid());
    QVERIFY_THROWS_EXCEPTION(DatabaseError, list.field("nosuchcolumn"));
    // next() on an empty list also scrolls, raising the count to 2, and eof stays set.
    list.next();
    QCOMPARE(scrolls.count(), 2);
    QVERIFY(list.eof());
}

void TestQuery::recordCountAndLazyRows()
{
    QFETCH(TestDatabase::Engine, engine);
    Fixture f(engine);
    KELMOR_VERIFY_DATABASE(f.db);
    // The 600 rows are written in one transaction on the raw database handle and committed before
    // the query opens.
    QVERIFY(f.db.raw().transaction());
    for (int i = 0; i < 600; ++i)
        QVERIFY(f.db.exec("insert into send (ReceMobile, SendCount) values (?, 0)", {QString::number(i)}));
    QVERIFY(f.db.raw().commit());
    Query list(f.connection);
    QSignalSpy fetched(&list, &Query::rowsFetched);
    list.setSql("select * from send order by ID");
    QVERIFY_THROWS_EXCEPTION(DatabaseError, list.recordCount());   // closed
    list.open();
    // Opening fetches only the first row, and canFetchMore reports the rest waiting.
    QCOMPARE(list.fetchedRowCount(), 1);
    QVERIFY(list.canFetchMore());
    list.fetchMore(100);
    QCOMPARE(list.fetchedRowCount(), 101);
    // rowsFetched carried 1 and 100 for the hundred rows fetched after the first.
    QCOMPARE(fetched.last(), QVariantList({1, 100}));
    // Row 300 lies beyond the 101 fetched rows, yet valueAt returns its value, 300, in column 1.
    QCOMPARE(list.valueAt(300, 1).toString(), QStringLiteral("300"));
    // recordCount gives all 600 rows of the result, not the number fetched so far.
    QCOMPARE(list.recordCount(), 600);
    // Reaching row 599 fetches every remaining row.
    list.last();
    QCOMPARE(list.field("ReceMobile").asString(), QStringLiteral("599"));
    QVERIFY(!list.canFetchMore());
    QCOMPARE(list.fetchedRowCount(), 600);
}

void TestQuery::emptyStatementFails()
{
    Fixture f(TestDatabase::Engine::SQLite);
    KELMOR_VERIFY_DATABASE(f.db);
    ConnectionEvents log(f.connection);
    Query query(f.connection);
    // A null text and a text of blanks and a newline both count as empty.
    for (const QString &sql : {QString(), QStringLiteral("  \n ")}) {
        query.setSql(sql);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, query.open());
        QVERIFY_THROWS_EXCEPTION(DatabaseError, query.execSql());
    }
    // No connection event at all: an empty statement is refused before the connection is opened.
    QCOMPARE(log.events, QStringList());
    QVERIFY(!query.isOpen());
}

// open() is for rows: an update given to it fails and changes nothing.
void TestQuery::statementWithoutRowsRefusedUnrun()
{
    QFETCH(TestDatabase::Engine, engine);
    Fixture f(engine);
    KELMOR_VERIFY_DATABASE(f.db);
    QVERIFY(f.seedContent(2));
    Query query(f.connection);
    for (const QString &sql : {QStringLiteral("update content set Port = 99"), QStringLiteral("delete from content"),
                               QStringLiteral("insert into content (Port) values (7)")}) {
        query.setSql(sql);
        try {
            query.open();
            QFAIL("the statement opened");
        } catch (const DatabaseError &error) {
            // The refusal text is the same for update, delete and insert.
            QVERIFY2(error.text() == QStringLiteral("此语句不返回结果集，无法打开查询。"), qPrintable(error.text()));
        }
        QVERIFY(!query.isOpen());
    }
    // Both seeded ports, 1 and 2, are still below 3, so neither the update to 99 nor the delete
    // ran.
    QCOMPARE(f.db.scalar("select count(*) from content where Port < 3").toInt(), 2);
    // Each refused open also left the connection released.
    QVERIFY(!f.connection.isConnected());
}

void TestQuery::declaredFields_data()
{
    QTest::addColumn<TestDatabase::Engine>("engine");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QList<FieldDef>>("fields");
    QTest::addColumn<QString>("error");   // empty: the open succeeds

    const QList<FieldDef> content = TableFields::content();
    for (TestDatabase::Engine engine : TestDatabase::enginesToTest()) {
        // Rows are labelled SQLite for SQLite and MariaDB for any other engine that enginesToTest
        // yields.
        const char *name = engine == TestDatabase::Engine::SQLite ? "SQLite" : "MariaDB";
        QTest::addRow("%s, all present", name) << engine << "select * from content" << content << "";
        // Declaring only Tel is accepted: columns the result has beyond the declared ones are
        // ignored.
        QTest::addRow("%s, further columns ignored", name)
            << engine << "select * from content" << QList<FieldDef>{{"Tel", FieldKind::Text}} << "";
        // Matching of declared names to result columns ignores case on both sides.
        QTest::addRow("%s, names in other case", name)
            << engine << "select id, CONTENT from content"
            << QList<FieldDef>{{"ID", FieldKind::Integer}, {"content", FieldKind::Text}} << "";
        // Port is the first declared column missing from ID, Content and Tel, so the error names
        // it.
        QTest::addRow("%s, column missing", name)
            << engine << "select ID, Content, Tel from content" << content << "结果中没有声明字段所对应的列“Port”。";
        QTest::addRow("%s, text for integer", name)
            << engine << "select * from content" << QList<FieldDef>{{"Content", FieldKind::Integer}} << "列“Content”存放的是文本，而不是声明字段所要求的整数。";
        QTest::addRow("%s, integer for text", name)
            << engine << "select * from content" << QList<FieldDef>{{"Port", FieldKind::Text}} << "列“Port”存放的是整数，而不是声明字段所要求的文本。";
        // Only the end of the text is checked, not the kind it names for the 64-bit ID.
        QTest::addRow("%s, 64-bit for integer", name)
            << engine << "select * from sendHis" << QList<FieldDef>{{"ID", FieldKind::Integer}} << "而不是声明字段所要求的整数。";
        QTest::addRow("%s, date-time for text", name)
            << engine << "select * from customer" << QList<FieldDef>{{"birth", FieldKind::Text}} << "列“birth”存放的是日期时间，而不是声明字段所要求的文本。";
        QTest::addRow("%s, text for date-time", name)
            << engine << "select * from customer" << QList<FieldDef>{{"company", FieldKind::DateTime}} << "列“company”存放的是文本，而不是声明字段所要求的日期时间。";
        // The alias makes a column named birth that holds company's text, so it fails the
        // date-time check; only the start of the text is compared.
        QTest::addRow("%s, renamed column", name)
            << engine << "select CustomerTel, company as birth from customer"
            << QList<FieldDef>{{"birth", FieldKind::DateTime}} << "列“birth”存放的是";
    }
}

void TestQuery::declaredFields()
{
    QFETCH(TestDatabase::Engine, engine);
    QFETCH(QString, sql);
    QFETCH(QList<FieldDef>, fields);
    QFETCH(QString, error);
    Fixture f(engine);
    KELMOR_VERIFY_DATABASE(f.db);
    QVERIFY(f.seedContent(1));
    Query list(f.connection);
    list.setFields(fields);
    list.setSql(sql);
    // An empty expected error means the declared fields must match and the open must succeed.
    if (error.isEmpty()) {
        list.open();
        QVERIFY(list.isOpen());
        return;
    }
    try {
        list.open();
        QFAIL("the query opened");
    } catch (const DatabaseError &e) {
        QVERIFY2(e.text().contains(error), qPrintable(e.text()));
    }
    // A failed check on open leaves the query closed and the connection released.
    QVERIFY(!list.isOpen());
    QVERIFY(!f.connection.isConnected());
}

void TestQuery::hostileTextsRoundTrip_data()
{
    QTest::addColumn<TestDatabase::Engine>("engine");
    QTest::addColumn<QString>("text");
    // Texts with quotes, backslashes, LIKE wildcards, multi-byte characters, an embedded
    // statement, edge blanks and an empty text; each must pass through unchanged.
    const QList<QPair<const char *, QString>> texts = {
        {"apostrophe", QStringLiteral("O'Brien''s")},
        {"double quote", QStringLiteral("say \"hi\"")},
        {"backslash", QStringLiteral("C:\\dir\\n\\0")},
        {"percent and underscore", QStringLiteral("100%_off")},
        {"Chinese", QStringLiteral("启用禁用男女您好,您在")},
        {"emoji", QStringLiteral("ok 😀👍")},
        {"injection", QStringLiteral("'); delete from send; --")},
        {"trailing blanks", QStringLiteral(" padded  ")},
        {"empty", QString()},
    };
    for (TestDatabase::Engine engine : TestDatabase::enginesToTest(allEngines())) {
        for (const auto &[name, text] : texts)
            QTest::addRow("%s, %s", qPrintable(TestDatabase::engineName(engine)), name) << engine << text;
    }
}

// Texts travel as parameters byte for byte: read back, compared in a WHERE, and stored
// exactly as the server sees them (its own hex and length).
void TestQuery::hostileTextsRoundTrip()
{
    QFETCH(TestDatabase::Engine, engine);
    QFETCH(QString, text);
    Fixture f(engine);
    KELMOR_VERIFY_DATABASE(f.db);
    Query command(f.connection);
    command.setSql("insert into send (ReceMobile, SendMobile, Content, SendCount) values (?, ?, ?, 0)");
    command.addParameter(QStringLiteral("1"));
    // SendMobile receives only the first 20 characters, and the read below compares against the
    // same cut.
    command.addParameter(text.left(20));
    command.addParameter(text);
    QCOMPARE(command.execSql(), 1);

    Query read(f.connection);
    read.setSql("select Content, SendMobile from send where Content = ?");
    read.addParameter(text);
    read.open();
    // The WHERE compares the bound text with the stored one, so exactly one matching row shows the
    // text arrived unchanged.
    QCOMPARE(read.recordCount(), 1);
    QCOMPARE(read.field("Content").asString(), text);
    QCOMPARE(read.field("SendMobile").asString(), text.left(20));

    const bool sqlite = engine == TestDatabase::Engine::SQLite;
    const QList<QVariantList> stored =
        f.db.rows(sqlite ? "select hex(Content), length(Content) from send" : "select hex(Content), char_length(Content) from send");
    QCOMPARE(stored.size(), 1);
    // The stored bytes must equal the UTF-8 encoding of the text, in upper-case hex.
    QCOMPARE(stored.first().at(0).toString(), QString::fromLatin1(text.toUtf8().toHex().toUpper()));
    // The server counts code points, so each surrogate pair counts once: "ok 😀👍" is 7 UTF-16 units
    // but 5 code points.
    QCOMPARE(stored.first().at(1).toInt(), int(text.toUcs4().size()));
}

// Statements spell tables and columns in several cases; every spelling finds them.
void TestQuery::namesInOtherCases()
{
    QFETCH(TestDatabase::Engine, engine);
    Fixture f(engine);
    KELMOR_VERIFY_DATABASE(f.db);
    // ID is given as 7 and read back below through the Int64 declaration.
    QVERIFY(f.db.exec("insert into sendHis (ID, ReceMobile, SendCount) values (7, '138', 0)"));
    Query list(f.connection);
    for (const QString &sql : {QStringLiteral("select * from sendHis"), QStringLiteral("select * from SendHis"),
                               QStringLiteral("select ID, recemobile from SENDHIS where sendcount=0"),
                               QStringLiteral("select * from sendhis where RECEMOBILE = '138'")}) {
        list.setSql(sql);
        // The declared names also differ in case from both the table and the statements.
        list.setFields({{"id", FieldKind::Int64}, {"ReceMobile", FieldKind::Text}});
        list.open();
        QCOMPARE(list.field("id").asLargeInt(), 7);
        QCOMPARE(list.field("RECEMOBILE").asString(), QStringLiteral("138"));
        // name() may keep another spelling, so only its lower-case form is compared.
        QCOMPARE(list.field("receMobile").name().toLower(), QStringLiteral("recemobile"));
    }
    // Case is ignored but not spelling: a name that is only part of ReceMobile still throws.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, list.field("Mobile"));
}

// A value that does not read in the asked form fails with the layer's error.
void TestQuery::valuesThatDoNotRead()
{
    QFETCH(TestDatabase::Engine, engine);
    Fixture f(engine);
    KELMOR_VERIFY_DATABASE(f.db);
    // The three text columns make the stored values reach Field as text, and sj allows NULL.
    QVERIFY2(f.db.exec("create table SfData (xm varchar(20), je varchar(20), lb varchar(20), sj int)"),
             qPrintable(f.db.lastErrorText()));
    // Ordered by xm, row A comes first with texts that are not numbers; row B holds numeric texts
    // and a NULL.
    QVERIFY(f.db.exec("insert into SfData values ('A', 'n/a', 'five', 1), ('B', '999', '5', NULL)"));
    Query external(f.connection);
    external.setSql("select * from SfData order by xm");
    external.open();
    QVERIFY_THROWS_EXCEPTION(DatabaseError, external.field("je").asFloat());
    QVERIFY_THROWS_EXCEPTION(DatabaseError, external.field("lb").asInteger());
    external.next();
    QCOMPARE(external.field("je").asFloat(), 999.0);
    QCOMPARE(external.field("lb").asInteger(), 5);
    // A NULL in an int column reads as empty text and as 0.
    QCOMPARE(external.field("sj").asString(), QString());
    QCOMPARE(external.field("sj").asInteger(), 0);
}

// Running one statement again and again keeps its values apart.
void TestQuery::preparedStatementReused()
{
    QFETCH(TestDatabase::Engine, engine);
    Fixture f(engine);
    KELMOR_VERIFY_DATABASE(f.db);
    Query list(f.connection);   // holds the connection, so the statement stays prepared
    list.setSql("select * from content");
    list.open();
    Query command(f.connection);
    for (int i = 0; i < 5; ++i) {
        // The test relies on setSql starting an empty parameter list on each pass; otherwise the
        // values added below would pile up and the final one-value run would not fail.
        command.setSql("insert into send (ReceMobile, Content, SendCount) values (?, ?, 0)");
        command.addParameter(QString::number(i));
        // Odd i binds a null and even i the text even: i = 0, 2 and 4 give three even rows, i = 1
        // and 3 two null ones.
        command.addParameter(i % 2 ? QVariant() : QVariant(QStringLiteral("even")));
        QCOMPARE(command.execSql(), 1);
    }
    QCOMPARE(f.db.count("send where Content is null"), 2);
    QCOMPARE(f.db.count("send where Content = 'even'"), 3);
    // Fewer values than places: the statement fails rather than reuse an earlier value.
    command.setSql("insert into send (ReceMobile, Content, SendCount) values (?, ?, 0)");
    command.addParameter(QStringLiteral("x"));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, command.execSql());
    // No row was written with x, the one value given.
    QCOMPARE(f.db.count("send where Content = 'even' and ReceMobile = 'x'"), 0);
}

// A query with rows opened again and again on a connection that another query holds open
// runs its kept statement again, with other values, and reads its new rows each time.
void TestQuery::preparedQueryReopened()
{
    QFETCH(TestDatabase::Engine, engine);
    Fixture f(engine);
    KELMOR_VERIFY_DATABASE(f.db);
    QVERIFY(f.seedContent(3));
    Query holder(f.connection);
    holder.setSql("select * from customer");
    holder.open();
    Query batch(f.connection);
    // Each pass rebinds the same statement: Port >= 1, 2 and 3 match 3, 2 and 1 seeded rows, which
    // is 4 - port, and the first row in Port order has Port equal to port.
    for (int port = 1; port <= 3; ++port) {
        batch.setSql("select * from content where Port >= ? order by Port");
        batch.addParameter(port);
        batch.open();
        QCOMPARE(batch.recordCount(), 4 - port);
        QCOMPARE(batch.field("Port").asInteger(), port);
        batch.close();
    }
    // Also when the kept statement is opened again without closing it first.
    batch.open();
    // A new statement text and value are set while that open is still active.
    batch.setSql("select * from content where Port >= ? order by Port");
    batch.addParameter(2);
    batch.open();
    QCOMPARE(batch.field("Port").asInteger(), 2);
    // holder has stayed open throughout, so the connection is still held.
    QVERIFY(f.connection.isConnected());
}

// A list takes over the rows another query has read whole: the list opens on them, the
// other closes, and the connection stays open for the list.
void TestQuery::resultTakenOver()
{
    QFETCH(TestDatabase::Engine, engine);
    Fixture f(engine);
    KELMOR_VERIFY_DATABASE(f.db);
    QVERIFY(f.seedContent(3));
    Query list(f.connection);
    list.setSql("select * from content where Port = 1");
    list.open();
    // The spies are attached after list's own open, so they count only what the takeover emits.
    QSignalSpy opened(&list, &Query::opened);
    QSignalSpy scrolled(&list, &Query::afterScroll);
    Query reading(f.connection);
    reading.setSql("select * from content where Port >= ? order by Port");
    reading.addParameter(2);
    reading.open();
    // Only a result read whole is taken over.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, list.takeResult(reading));
    // Reads every row of reading's result, after which the takeover is accepted.
    reading.fetchAll();
    list.takeResult(reading);
    QVERIFY(!reading.isOpen());
    QVERIFY(list.isOpen());
    // The takeover emits opened once and afterScroll once, landing on the first taken row.
    QCOMPARE(opened.size(), 1);
    QCOMPARE(scrolled.size(), 1);
    // The taken rows are Port 2 and Port 3; list's earlier Port = 1 row is gone.
    QCOMPARE(list.recordCount(), 2);
    QCOMPARE(list.field("Port").asInteger(), 2);
    list.next();
    QCOMPARE(list.field("Content").asString(), QStringLiteral("text 3"));
    QVERIFY(f.connection.isConnected());
    list.close();
    // reading was closed by the takeover, so once list closes no query holds the connection.
    QVERIFY(!f.connection.isConnected());
}

void TestQuery::dateTimesReadAndCompare()
{
    QFETCH(TestDatabase::Engine, engine);
    Fixture f(engine);
    KELMOR_VERIFY_DATABASE(f.db);
    const QDateTime sent(QDate(2014, 2, 3), QTime(23, 59, 58));
    Query command(f.connection);
    command.setSql("insert into sendHis (ID, ReceMobile, SendTime, SendCount) values (?, ?, ?, 0)");
    // 2^40, an ID that needs 64 bits.
    command.addParameter(qint64(1) << 40);
    command.addParameter(QStringLiteral("138"));
    // A QDateTime parameter, two seconds before the end of the day.
    command.addParameter(sent);
    command.execSql();
    command.setSql("insert into customer (CustomerTel, birth, GroupName) values (?, ?, ?)");
    command.addParameter(QStringLiteral("139"));
    command.addParameter(QStringLiteral("2014-02-03"));   // dates travel as "yyyy-MM-dd" text
    command.addParameter(QStringLiteral("0"));
    command.execSql();

    Query list(f.connection);
    list.setFields(TableFields::sendHis());
    // The range is given as text, and the stored 23:59:58 falls inside it.
    list.setSql("select * from sendHis where SendTime between ? and ? order by ID desc");
    list.addParameter(QStringLiteral("2014-02-03 00:00:00"));
    list.addParameter(QStringLiteral("2014-02-03 23:59:59"));
    list.open();
    QCOMPARE(list.recordCount(), 1);
    // With sendHis declared, SendTime arrives as a QDateTime and prints as yyyy-MM-dd HH:mm:ss.
    QCOMPARE(list.field("SendTime").value().typeId(), QMetaType::QDateTime);
    QCOMPARE(list.field("SendTime").asDateTime(), sent);
    QCOMPARE(list.field("SendTime").asString(), QStringLiteral("2014-02-03 23:59:58"));
    QCOMPARE(list.field("ID").asLargeInt(), qint64(1) << 40);

    // The same query is opened again on another table with its own declared fields, with no close
    // in between.
    list.setFields(TableFields::customer());
    list.setSql("select * from customer");
    list.open();
    // The text 2014-02-03 stored in birth reads back as midnight of that day.
    QCOMPARE(list.field("birth").asDateTime(), QDateTime(QDate(2014, 2, 3), QTime(0, 0)));
}

void TestQuery::destroyingOpenQueryReleasesConnection()
{
    QFETCH(TestDatabase::Engine, engine);
    Fixture f(engine);
    KELMOR_VERIFY_DATABASE(f.db);
    ConnectionEvents log(f.connection);
    {
        Query list(f.connection);
        list.setSql("select * from content");
        list.open();
    }
    // Exactly one opening and one closing: destroying the open query released the connection it
    // held.
    QCOMPARE(log.events, ConnectionEvents::opening() + ConnectionEvents::closing());
}

// Named values go where their names stand, a name used twice takes its value twice, and a
// ":name" inside a quoted text or a comment is text.
void TestQuery::namedParameters()
{
    QFETCH(TestDatabase::Engine, engine);
    Fixture f(engine);
    KELMOR_VERIFY_DATABASE(f.db);
    Query command(f.connection);
    // MariaDB's ODBC driver itself takes a ":name" inside a comment for a parameter.
    const QString comment = engine == TestDatabase::Engine::ODBC ? QString() : QStringLiteral(" /* :neither */");
    command.setSql("insert into send (ReceMobile, SendMobile, Content, SendCount) "
                   "values (:number, :number, ':text is not a name'" + comment + ", :count)");
    command.setParameter("count", 0);
    // The value holds a quote and a comment marker, which reach the table as plain text because
    // they are bound.
    command.setParameter("number", QStringLiteral("138'; --"));
    QCOMPARE(command.execSql(), 1);
    // The statement stays prepared; a second run takes the new values.
    command.setSql(command.sql());
    command.setParameter("number", QStringLiteral("139"));
    command.setParameter("count", 0);
    QCOMPARE(command.execSql(), 1);

    Query read(f.connection);
    read.setSql("select ReceMobile, SendMobile, Content from send where ReceMobile = :n or ReceMobile = :m order by ReceMobile");
    // The names are set in another order than they appear, and each value still goes to its own
    // name.
    read.setParameter("m", QStringLiteral("139"));
    read.setParameter("n", QStringLiteral("138'; --"));
    read.open();

    // Ordered by ReceMobile, "138'; --" comes before "139" since 8 sorts before 9.
    QCOMPARE(read.recordCount(), 2);
    QCOMPARE(read.field("SendMobile").asString(), QStringLiteral("138'; --"));
    QCOMPARE(read.field("Content").asString(), QStringLiteral(":text is not a name"));
    read.next();
    QCOMPARE(read.field("ReceMobile").asString(), QStringLiteral("139"));
}

void TestQuery::namedParametersMisused_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("positionalToo");
    // The rows misuse names in three ways: a name with no value, a value whose name is not in the
    // statement, and a named place mixed with a positional one.
    QTest::newRow("a name without a value") << "select * from send where ID = :id and ReceMobile = :number"
                                            << QStringList{"id"} << false;
    QTest::newRow("a value without its name") << "select * from send where ID = :id" << QStringList{"id", "idd"}
                                              << false;
    QTest::newRow("named and positional") << "select * from send where ID = :id and ReceMobile = ?"
                                          << QStringList{"id"} << true;
}

void TestQuery::namedParametersMisused()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, names);
    QFETCH(bool, positionalToo);
    Fixture f(TestDatabase::Engine::SQLite);
    KELMOR_VERIFY_DATABASE(f.db);
    Query list(f.connection);
    list.setSql(sql);
    for (const QString &name : names)
        list.setParameter(name, 1);
    if (positionalToo)
        list.addParameter(QStringLiteral("138"));
    // Each misuse makes open() throw and leaves the connection released.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, list.open());
    QVERIFY(!f.connection.isConnected());
}

// Creates the application object that the build's Qt modules call for, then runs the slots.
QTEST_MAIN(TestQuery)
#include "tst_query.moc"
