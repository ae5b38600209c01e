#include "Connection.h"
#include "DatabaseError.h"
#include "DatabaseFixture.h"
#include "PageReader.h"
#include "Query.h"
#include "QueryTableModel.h"
#include "TableFields.h"
#include "TestDatabase.h"

#include <QSet>
#include <QSignalSpy>
#include <QSqlDriver>
#include <QTest>
#include <algorithm>
#include <functional>
#include <sqlite3.h>

using Row = PageReader::Row;

namespace {

// A result as a database hands it to each statement: highest key first, NULL last, and
// rows of equal key in an order that may differ from one statement to the next. Each
// row is {key, tag}; tags are unique.
struct Result
{
    QList<Row> rows;
    bool keyed = true;
    bool shuffleEqualKeys = false;
    int statements = 0;
    qint64 rowsRead = 0;      // by every statement, as the engine hands them over
    qint64 largestPage = 0;

    static qint64 rank(const Row &row) { return row.at(0).isNull() ? -1 : row.at(0).toLongLong(); }

    // What the page's statement reads: by offset without a key; with a key, the rows of
    // its bound.
    QList<Row> page(const PageReader::Request &request)
    {
        QList<Row> ordered = rows;
        if (keyed && request.bound != PageReader::Bound::None) {
            ordered.removeIf([&](const Row &row) {
                return request.bound == PageReader::Bound::NullKeys ? !row.at(0).isNull()
                                                                    : row.at(0).isNull() || rank(row) >= request.key;
            });
        }
        if (keyed) {
            std::stable_sort(ordered.begin(), ordered.end(), [](const Row &a, const Row &b) { return rank(a) > rank(b); });
            if (shuffleEqualKeys && statements % 2 == 1) {
                for (auto run = ordered.begin(); run != ordered.end();) {
                    const auto end = std::find_if(run, ordered.end(), [&](const Row &r) { return rank(r) != rank(*run); });
                    std::reverse(run, end);
                    run = end;
                }
            }
        }
        ++statements;
        const QList<Row> page = !keyed ? ordered.mid(request.offset, request.limit)
            : request.bound == PageReader::Bound::NullKeys ? ordered
                                                           : ordered.mid(0, request.limit);
        rowsRead += page.size();
        largestPage = std::max(largestPage, qint64(page.size()));
        return page;
    }
};

QList<Row> rowsWithKeys(const QList<QVariant> &keys, int firstTag = 0)
{
    QList<Row> rows;
    for (const QVariant &key : keys)
        rows.append({key, firstTag++});
    return rows;
}

QList<QVariant> keysFromTo(int from, int to, int divisor = 1)
{
    QList<QVariant> keys;
    for (int i = from; i <= to; ++i)
        keys.append(qint64(i / divisor));
    return keys;
}

// Reads the whole result as a query does, `step` rows wanted at a time, letting `between`
// change the result after each page it took.
QList<Row> readAll(Result &result, int rowsPerPage, int step, const std::function<void(Result &)> &between)
{
    PageReader reader(rowsPerPage, result.keyed);
    reader.setKeyColumn(0);
    QList<Row> held;
    for (bool complete = false; !complete;) {
        const qint64 wanted = qint64(held.size()) + step;
        while (held.size() < wanted && !complete) {
            const PageReader::Request request = reader.request(held.size(), wanted - held.size());
            PageReader::Taken taken = reader.take(result.page(request), request);
            if (taken.again)
                continue;
            held.append(taken.rows);
            complete = taken.complete;
            if (between)
                between(result);
        }
    }
    return held;
}

QList<int> tagsOf(const QList<Row> &rows)
{
    QList<int> tags;
    for (const Row &row : rows)
        tags.append(row.at(1).toInt());
    return tags;
}

enum class Change { None, NewerRowsAbove, HeldRowsRemoved, OlderRowBelow };

} // namespace

Q_DECLARE_METATYPE(Change)

class TestQueryPages : public QObject
{
    Q_OBJECT

private slots:
    void keyedPages_data();
    void keyedPages();
    void pagesInTableOrder();
    void pagesGrowDeepIntoAResult();
    void keyedPagesReadEachRowOnce_data();
    void keyedPagesReadEachRowOnce();

    void pagedListLeavesConnectionFree_data() { TestDatabase::addEngineRows(); }
    void pagedListLeavesConnectionFree();
    void newerRowsStayOutOfOpenList_data() { TestDatabase::addEngineRows(); }
    void newerRowsStayOutOfOpenList();
    void equalKeysAcrossPages_data() { TestDatabase::addEngineRows(); }
    void equalKeysAcrossPages();
    void keyedListVisitsEachRowOnce();
    void rowsWithoutKeyComeLast_data() { TestDatabase::addEngineRows(); }
    void rowsWithoutKeyComeLast();
    void cursorCrossesPages_data() { TestDatabase::addEngineRows(); }
    void cursorCrossesPages();
    void failedOpenLeavesNothingOpen_data();
    void failedOpenLeavesNothingOpen();
    void failedPageEndsReading_data() { TestDatabase::addEngineRows(); }
    void failedPageEndsReading();
    void odbcReadsAsOne_data() { TestDatabase::addEngineRows({TestDatabase::Engine::ODBC}); }
    void odbcReadsAsOne();
    void readOnlyQueryNotPaged_data() { TestDatabase::addEngineRows(); }
    void readOnlyQueryNotPaged();
};

void TestQueryPages::keyedPages_data()
{
    QTest::addColumn<QList<QVariant>>("keys");
    QTest::addColumn<bool>("shuffle");
    QTest::addColumn<Change>("change");

    QTest::newRow("unique keys") << keysFromTo(1, 1000) << false << Change::None;
    QTest::newRow("runs of equal keys, each statement its own order") << keysFromTo(0, 999, 7) << true << Change::None;
    QList<QVariant> longRun = keysFromTo(1, 100);
    longRun.append(QList<QVariant>(350, qint64(50)));
    QTest::newRow("a run of equal keys longer than a page") << longRun << true << Change::None;
    QList<QVariant> nulls = keysFromTo(1, 300);
    nulls.append(QList<QVariant>(120, QVariant()));
    QTest::newRow("keys without a value come last") << nulls << true << Change::None;
    QTest::newRow("newer rows come in above between pages") << keysFromTo(1, 1000) << false << Change::NewerRowsAbove;
    QTest::newRow("newer rows above, equal keys") << keysFromTo(0, 999, 3) << true << Change::NewerRowsAbove;
    QTest::newRow("rows already held are removed") << keysFromTo(1, 1000) << false << Change::HeldRowsRemoved;
}

// Every row of the result as it was when the list opened, each once, highest key first,
// whatever comes in above the rows held.
void TestQueryPages::keyedPages()
{
    QFETCH(QList<QVariant>, keys);
    QFETCH(bool, shuffle);
    QFETCH(Change, change);
    Result result{rowsWithKeys(keys), true, shuffle};
    const QList<Row> before = result.rows;
    int nextTag = 100000;
    qint64 nextKey = 10000;
    const QList<Row> held = readAll(result, 100, 100, [&](Result &r) {
        if (change == Change::NewerRowsAbove) {
            for (int i = 0; i < 150; ++i)
                r.rows.append({nextKey++, nextTag++});
        } else if (change == Change::HeldRowsRemoved && r.statements == 1) {
            std::sort(r.rows.begin(), r.rows.end(), [](const Row &a, const Row &b) { return Result::rank(a) > Result::rank(b); });
            r.rows.remove(0, 30);
        }
    });
    QList<int> expected = tagsOf(before);
    QList<int> got = tagsOf(held);
    QCOMPARE(got.size(), expected.size());
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    QCOMPARE(got, expected);
    for (qsizetype i = 1; i < held.size(); ++i)
        QVERIFY2(Result::rank(held.at(i - 1)) >= Result::rank(held.at(i)), "highest key first");
}

// Without a key the pages follow the offsets: a row added at the end is read when reached.
void TestQueryPages::pagesInTableOrder()
{
    Result result{rowsWithKeys(keysFromTo(1, 450)), false};
    bool added = false;
    const QList<Row> held = readAll(result, 100, 40, [&](Result &r) {
        if (!added) {
            r.rows.append({qint64(0), 999});
            added = true;
        }
    });
    QList<int> expected = tagsOf(result.rows);
    QCOMPARE(tagsOf(held), expected);
}

// Reading a long result in the table's order to its end takes a number of statements that
// grows with the logarithm of its length, not with the length, so deep offsets are paid
// for rarely.
void TestQueryPages::pagesGrowDeepIntoAResult()
{
    Result result{rowsWithKeys(keysFromTo(1, 100000)), false};
    const QList<Row> held = readAll(result, 256, 256, {});
    QCOMPARE(held.size(), 100000);
    QVERIFY2(result.statements < 20, qPrintable(QString::number(result.statements)));
}

void TestQueryPages::keyedPagesReadEachRowOnce_data()
{
    QTest::addColumn<int>("step");
    QTest::newRow("a screen at a time") << 256;
    QTest::newRow("every row at once") << int(PageReader::AllRows >> 20);
}

// Reading a keyed result to its end reads each row about once, whatever is wanted at a
// time: a page starts below the last key held, never at an offset, and stays short.
void TestQueryPages::keyedPagesReadEachRowOnce()
{
    QFETCH(int, step);
    Result result{rowsWithKeys(keysFromTo(1, 100000)), true};
    const QList<Row> held = readAll(result, 256, step, {});
    QCOMPARE(held.size(), 100000);
    QVERIFY2(result.rowsRead <= 100000 + result.statements, qPrintable(QString::number(result.rowsRead)));
    QVERIFY2(result.largestPage <= PageReader::MaxKeyedPage + 1, qPrintable(QString::number(result.largestPage)));
}

namespace {

bool seedSent(TestDatabase &db, int rows, const std::function<QVariant(int)> &id = {}, const QString &day = QStringLiteral("2014-02-03"))
{
    if (!db.raw().transaction())
        return false;
    for (int i = 1; i <= rows; ++i) {
        if (!db.exec("insert into sendHis (ID, ReceMobile, SendMobile, Content, SendTime, SendCount) values (?, ?, '10086', ?, ?, 1)",
                     {id ? id(i) : QVariant(qint64(i)), QStringLiteral("1380000%1").arg(i % 10000, 4, 10, QLatin1Char('0')),
                      QStringLiteral("row %1").arg(i),
                      QStringLiteral("%1 %2").arg(day, QTime(0, 0).addSecs(i * 7 % 86400).toString("HH:mm:ss"))}))
            return false;
    }
    return db.raw().commit();
}

bool seedReplies(TestDatabase &db, int rows)
{
    if (!db.raw().transaction())
        return false;
    for (int i = 1; i <= rows; ++i) {
        if (!db.exec("insert into Rece (ReceMobile, SendMobile, Content, SendTime) values (?, '14/02/03,04:05:06+32', ?, ?)",
                     {QStringLiteral("13900000000"), QStringLiteral("reply %1").arg(i), QStringLiteral("2014-02-03 04:05:06")}))
            return false;
    }
    return db.raw().commit();
}

QStringList contents(Query &list)
{
    QStringList texts;
    for (list.first(); !list.eof(); list.next())
        texts.append(list.field("Content").asString());
    return texts;
}

} // namespace

// A paged list holds no result open between its pages: the connection's next statement
// sees what others wrote meanwhile and may write itself. (A SQLite statement left pending
// would pin the connection's snapshot, so its writes would fail as "database is locked".)
void TestQueryPages::pagedListLeavesConnectionFree()
{
    QFETCH(TestDatabase::Engine, engine);
    DatabaseFixture f(engine);
    KELMOR_VERIFY_DATABASE(f.db);
    QVERIFY2(seedSent(f.db, 1000), qPrintable(f.db.lastErrorText()));
    Query list(f.connection);
    list.setFields(TableFields::sendHis());
    list.setFetchInPages(100);
    list.setSql("select * from sendHis");
    list.open();
    QCOMPARE(list.fetchedRowCount(), 100);
    QVERIFY(list.canFetchMore());

    QVERIFY(f.db.exec("insert into send (ReceMobile, SendCount) values ('13800000001', 0)"));
    Query command(f.connection);
    command.setSql("select count(*) from send");
    command.open();
    QCOMPARE(command.valueAt(0, 0).toInt(), 1);
    command.close();
    command.setSql("insert into send (ReceMobile, SendCount) values ('13800000002', 0)");
    QCOMPARE(command.execSql(), 1);
    QCOMPARE(f.db.count("send"), 2);
    QVERIFY(f.connection.isConnected());   // the open list keeps it

    QSignalSpy fetched(&list, &Query::rowsFetched);
    list.fetchMore(100);
    QCOMPARE(fetched.count(), 1);
    QCOMPARE(fetched.first().at(0).toInt(), 100);
    QCOMPARE(list.recordCount(), 1000);
    QStringList expected;
    for (int i = 1; i <= 1000; ++i)
        expected.append(QStringLiteral("row %1").arg(i));
    QCOMPARE(contents(list), expected);
}

// Rows stored while the list is open stay out of it until it opens again, however far it
// is read afterwards; no row shows twice.
void TestQueryPages::newerRowsStayOutOfOpenList()
{
    QFETCH(TestDatabase::Engine, engine);
    DatabaseFixture f(engine);
    KELMOR_VERIFY_DATABASE(f.db);
    QVERIFY2(seedReplies(f.db, 500), qPrintable(f.db.lastErrorText()));
    Query list(f.connection);
    list.setFields(TableFields::rece());
    list.setFetchInPages(100, "ID");
    list.setSql("select * from Rece where ReceMobile like :number order by ID desc");
    list.setParameter("number", "%139%");
    list.open();
    QCOMPARE(list.field("Content").asString(), QStringLiteral("reply 500"));
    list.moveTo(150);
    QVERIFY(seedReplies(f.db, 40));
    QCOMPARE(list.recordCount(), 500);
    QStringList expected;
    for (int i = 500; i >= 1; --i)
        expected.append(QStringLiteral("reply %1").arg(i));
    QCOMPARE(contents(list), expected);
    list.close();
    list.open();
    QCOMPARE(list.recordCount(), 540);
}

// Rows of equal key, which a database may hand over in another order in each statement,
// are each read once.
void TestQueryPages::equalKeysAcrossPages()
{
    QFETCH(TestDatabase::Engine, engine);
    DatabaseFixture f(engine);
    KELMOR_VERIFY_DATABASE(f.db);
    QVERIFY2(seedSent(f.db, 3000, [](int i) { return qint64(i / 10); }), qPrintable(f.db.lastErrorText()));
    Query list(f.connection);
    list.setFields(TableFields::sendHis());
    list.setFetchInPages(100, "ID");
    list.setSql("select * from sendHis where SendTime between :start and :end order by ID desc");
    list.setParameter("start", "2014-02-03 00:00:00");
    list.setParameter("end", "2014-02-03 23:59:59");
    list.open();
    QStringList got = contents(list);
    QCOMPARE(got.size(), 3000);
    QCOMPARE(QSet<QString>(got.cbegin(), got.cend()).size(), 3000);
}

namespace {

// visit(x): counts the rows the engine tests, and keeps every one.
void countVisit(sqlite3_context *context, int, sqlite3_value **)
{
    ++*static_cast<qint64 *>(sqlite3_user_data(context));
    sqlite3_result_int(context, 1);
}

} // namespace

// A keyed list read to its end, a screen at a time, makes SQLite test each row about once:
// no page steps again over the rows before it, as one at an offset would.
void TestQueryPages::keyedListVisitsEachRowOnce()
{
    DatabaseFixture f(TestDatabase::Engine::SQLite);
    KELMOR_VERIFY_DATABASE(f.db);
    QVERIFY(seedReplies(f.db, 5000));
    f.connection.open();
    qint64 visits = 0;
    auto *handle = *static_cast<sqlite3 *const *>(f.connection.database().driver()->handle().data());
    QCOMPARE(sqlite3_create_function_v2(handle, "visit", 1, SQLITE_UTF8, &visits, countVisit, nullptr, nullptr, nullptr),
             SQLITE_OK);
    Query list(f.connection);
    list.setFetchInPages(100, "ID");
    list.setSql("select * from Rece where visit(ID) order by ID desc");
    list.open();
    while (list.canFetchMore())
        list.fetchMore(QueryTableModel::FetchBatch);
    QCOMPARE(list.fetchedRowCount(), 5000);
    QCOMPARE(list.valueAt(4999, 0).toInt(), 1);
    QVERIFY2(visits <= 5000 + 5000 / 10, qPrintable(QString::number(visits)));
}

// Rows without a key are listed last, each once, also when they outnumber a page, and a
// page that ends inside a run of equal keys leaves the run to the next.
void TestQueryPages::rowsWithoutKeyComeLast()
{
    QFETCH(TestDatabase::Engine, engine);
    DatabaseFixture f(engine);
    KELMOR_VERIFY_DATABASE(f.db);
    QVERIFY2(seedSent(f.db, 700, [](int i) { return i % 5 == 0 ? QVariant() : QVariant(qint64(i / 4)); }),
             qPrintable(f.db.lastErrorText()));
    Query list(f.connection);
    list.setFields(TableFields::sendHis());
    list.setFetchInPages(100, "ID");
    list.setSql("select * from sendHis where SendTime between :start and :end order by ID desc");
    list.setParameter("start", "2014-02-03 00:00:00");
    list.setParameter("end", "2014-02-03 23:59:59");
    list.open();
    QStringList got;
    QList<QVariant> ids;
    for (list.first(); !list.eof(); list.next()) {
        got.append(list.field("Content").asString());
        ids.append(list.field("ID").value());
    }
    QCOMPARE(got.size(), 700);
    QCOMPARE(QSet<QString>(got.cbegin(), got.cend()).size(), 700);
    const auto firstNull = std::find_if(ids.cbegin(), ids.cend(), [](const QVariant &id) { return id.isNull(); });
    QCOMPARE(firstNull - ids.cbegin(), 560);
    QVERIFY(std::all_of(firstNull, ids.cend(), [](const QVariant &id) { return id.isNull(); }));
    for (qsizetype i = 1; i < 560; ++i)
        QVERIFY(ids.at(i - 1).toLongLong() >= ids.at(i).toLongLong());
}

// The cursor moves over page ends as over any row; moving far reads up to there at once.
void TestQueryPages::cursorCrossesPages()
{
    QFETCH(TestDatabase::Engine, engine);
    DatabaseFixture f(engine);
    KELMOR_VERIFY_DATABASE(f.db);
    QVERIFY2(seedReplies(f.db, 250), qPrintable(f.db.lastErrorText()));
    Query list(f.connection);
    list.setFetchInPages(100, "ID");
    list.setSql("select * from Rece order by ID desc");
    list.open();
    QSignalSpy scrolls(&list, &Query::afterScroll);
    list.moveTo(99);
    list.next();
    QCOMPARE(list.currentRow(), 100);
    QCOMPARE(list.field("Content").asString(), QStringLiteral("reply 150"));
    list.moveTo(240);
    QCOMPARE(list.field("Content").asString(), QStringLiteral("reply 10"));
    list.last();
    QCOMPARE(list.field("Content").asString(), QStringLiteral("reply 1"));
    list.next();
    QVERIFY(list.eof());
    QCOMPARE(scrolls.count(), 5);
    QVERIFY(!list.canFetchMore());
    QCOMPARE(list.fetchedRowCount(), 250);
}

void TestQueryPages::failedOpenLeavesNothingOpen_data()
{
    QTest::addColumn<TestDatabase::Engine>("engine");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("message");
    for (TestDatabase::Engine engine : TestDatabase::enginesToTest()) {
        const QString name = TestDatabase::engineName(engine);
        QTest::addRow("%s: declared field missing", qPrintable(name))
            << engine << "select ID, Content from sendHis" << "" << "ReceMobile";
        QTest::addRow("%s: no key column", qPrintable(name))
            << engine << "select * from sendHis order by ID desc" << "Serial" << "Serial";
        QTest::addRow("%s: no such table", qPrintable(name)) << engine << "select * from nowhere" << "" << "nowhere";
    }
}

// A paged list that fails to open is closed, its connection released, as any list.
void TestQueryPages::failedOpenLeavesNothingOpen()
{
    QFETCH(TestDatabase::Engine, engine);
    QFETCH(QString, sql);
    QFETCH(QString, key);
    QFETCH(QString, message);
    DatabaseFixture f(engine);
    KELMOR_VERIFY_DATABASE(f.db);
    QVERIFY(seedSent(f.db, 3));
    Query list(f.connection);
    list.setFields(TableFields::sendHis());
    list.setFetchInPages(100, key);
    list.setSql(sql);
    try {
        list.open();
        QFAIL("the list opened");
    } catch (const DatabaseError &error) {
        QVERIFY2(error.text().contains(message, Qt::CaseInsensitive), qPrintable(error.text()));
    }
    QVERIFY(!list.isOpen());
    QVERIFY(!f.connection.isConnected());
}

// A page that fails is reported once; the list keeps the rows it has and reads no more
// until it opens again.
void TestQueryPages::failedPageEndsReading()
{
    QFETCH(TestDatabase::Engine, engine);
    DatabaseFixture f(engine);
    KELMOR_VERIFY_DATABASE(f.db);
    QVERIFY(seedSent(f.db, 300));
    Query list(f.connection);
    list.setFetchInPages(100);
    list.setSql("select * from sendHis");
    list.open();
    QVERIFY(f.db.exec("drop table sendHis"));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, list.fetchMore(100));
    QVERIFY(list.isOpen());
    QCOMPARE(list.fetchedRowCount(), 100);
    QVERIFY(!list.canFetchMore());
    list.fetchMore(100);   // nothing more is asked
    QCOMPARE(list.fetchedRowCount(), 100);
}

// A row limit after the statement is no SQL every ODBC source knows: there it runs as written.
void TestQueryPages::odbcReadsAsOne()
{
    KELMOR_SKIP_WITHOUT_ROWS();
    QFETCH(TestDatabase::Engine, engine);
    DatabaseFixture f(engine);
    KELMOR_VERIFY_DATABASE(f.db);
    QVERIFY(seedReplies(f.db, 150));
    Query list(f.connection);
    list.setFetchInPages(100, "ID");
    list.setSql("select * from Rece order by ID desc");
    list.open();
    QCOMPARE(list.fetchedRowCount(), 1);   // read lazily, as any list there
    QCOMPARE(list.recordCount(), 150);
    QCOMPARE(contents(list).first(), QStringLiteral("reply 150"));
}

// A statement held to reading is the operator's own text: nothing is written after it.
void TestQueryPages::readOnlyQueryNotPaged()
{
    QFETCH(TestDatabase::Engine, engine);
    DatabaseFixture f(engine);
    KELMOR_VERIFY_DATABASE(f.db);
    QVERIFY(seedReplies(f.db, 150));
    Query list(f.connection);
    list.setReadOnly(true);
    list.setFetchInPages(100);
    list.setSql("select * from Rece -- the operator's note");
    list.open();
    QVERIFY(list.fetchedRowCount() != 100);
    QCOMPARE(list.recordCount(), 150);
}

QTEST_MAIN(TestQueryPages)
#include "tst_querypages.moc"
