/*
 * Tests that QueryTableModel, built over a Query and a fixed set of columns, shows those columns,
 * fetches rows a batch at a time, keeps a bound QTableView's current row and the query's cursor in
 * step, resets when the query reopens, and empties when the query dies first. Most tests build a
 * Grid, which wires fixture, query, model, model tester and view together and seeds sendHis, then
 * guard it with VERIFY_GRID before touching the query. Tests with a _data slot run once for each
 * engine row TestDatabase supplies.
 */
#include "Connection.h"
#include "Query.h"
#include "GridView.h"
#include "QueryTableModel.h"
#include "TableFields.h"
#include "DatabaseFixture.h"
#include "TestDatabase.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

namespace {

// Columns the model shows, in this order: field, header text, alignment and display format; the
// date-only format makes a SendTime of 2014-02-03 04:05:06 show as 2014-02-03.
const QList<GridColumn> sentColumns = {
    {QStringLiteral("ID"), QStringLiteral("编号"), Qt::AlignCenter, {}},
    {QStringLiteral("ReceMobile"), QStringLiteral("接收号码"), Qt::AlignCenter, {}},
    {QStringLiteral("SendTime"), QStringLiteral("发送时间"), Qt::AlignCenter, QStringLiteral("yyyy-MM-dd")},
    {QStringLiteral("Content"), QStringLiteral("短信内容"), Qt::AlignLeft | Qt::AlignVCenter, {}},
};

// A grid over a list of sendHis, bound to a view, with the model checked as it changes.
struct Grid
{
    // Members are built in declaration order, so the fixture comes before the query on its
    // connection, the query before the model and the model before its tester; reordering the
    // fields would hand each an unbuilt object.
    Grid(TestDatabase::Engine engine, int rows)
        : f(engine)
        , list(f.connection)
        , model(list, sentColumns)
        , tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest)
    {
        tester.setUseFetchMore(false);   // its own fetches would fall inside the reset it checks
        bindView(model, &view);
        // Seeding runs only on a valid database, so a failed fixture leaves seeded false and
        // VERIFY_GRID reports it.
        seeded = f.db.isValid() && seed(rows);
    }

    // Inserts IDs 1 to rows in one transaction; ReceMobile pads i to four digits, so i = 3 gives
    // 13800000003. The first failed insert returns false at once and commit's result decides
    // otherwise.
    bool seed(int rows)
    {
        if (!f.db.raw().transaction())
            return false;
        for (int i = 1; i <= rows; ++i) {
            if (!f.db.exec("insert into sendHis (ID, ReceMobile, Content, SendTime, SendCount) values (?, ?, ?, ?, 0)",
                           {i, QStringLiteral("1380000%1").arg(i, 4, 10, QLatin1Char('0')),
                            QStringLiteral("text %1").arg(i), QStringLiteral("2014-02-03 04:05:06")}))
                return false;
        }
        return f.db.raw().commit();
    }

    DatabaseFixture f;
    Query list;
    QueryTableModel model;
    QAbstractItemModelTester tester;
    QTableView view;
    bool seeded = false;
};

// Two statements, so it must stand alone and not under an unbraced if; it ends the test on an
// unusable database or a failed seed with the last error text.
#define VERIFY_GRID(grid) \
    KELMOR_VERIFY_DATABASE((grid).f.db); \
    QVERIFY2((grid).seeded, qPrintable((grid).f.db.lastErrorText()))

} // namespace

class TestQueryTableModel : public QObject
{
    Q_OBJECT

private slots:
    void showsDeclaredColumns_data() { TestDatabase::addEngineRows(); }
    void showsDeclaredColumns();
    void fetchesLazily();
    void viewFollowsCursor_data() { TestDatabase::addEngineRows(); }
    void viewFollowsCursor();
    void cursorFollowsView_data() { TestDatabase::addEngineRows(); }
    void cursorFollowsView();
    void reopeningResets();
    void queryDestroyedFirstEmptiesTheModel();
};

void TestQueryTableModel::showsDeclaredColumns()
{
    QFETCH(TestDatabase::Engine, engine);
    Grid g(engine, 3);
    VERIFY_GRID(g);
    // Before the query opens the model has no rows.
    QCOMPARE(g.model.rowCount(), 0);
    g.list.setFields(TableFields::sendHis());
    g.list.setSql("select * from sendHis order by ID desc");
    g.list.open();
    QCOMPARE(g.model.rowCount(), 3);
    QCOMPARE(g.model.columnCount(), 4);
    QCOMPARE(g.model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("接收号码"));
    QCOMPARE(g.model.headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignCenter);
    // Ordered by ID descending, row 0 holds ID 3 and row 2 holds text 1.
    QCOMPARE(g.model.data(g.model.index(0, 0)).toLongLong(), 3);
    QCOMPARE(g.model.data(g.model.index(0, 1)).toString(), QStringLiteral("13800000003"));
    QCOMPARE(g.model.data(g.model.index(0, 2)).toString(), QStringLiteral("2014-02-03"));
    QCOMPARE(g.model.data(g.model.index(2, 3)).toString(), QStringLiteral("text 1"));
    QVERIFY(!(g.model.flags(g.model.index(0, 0)) & Qt::ItemIsEditable));
}

// A large result shows its first screen without being read whole.
void TestQueryTableModel::fetchesLazily()
{
    Grid g(TestDatabase::Engine::SQLite, 5000);
    VERIFY_GRID(g);
    g.view.resize(400, 300);
    g.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g.view));

    g.list.setSql("select * from sendHis");
    g.list.open();
    QCoreApplication::processEvents();
    // Opening fetches a single batch of the 5000 rows; processEvents lets queued work finish
    // first.
    QCOMPARE(g.model.rowCount(), QueryTableModel::FetchBatch);
    QCOMPARE(g.list.fetchedRowCount(), QueryTableModel::FetchBatch);
    QVERIFY(g.model.canFetchMore({}));
    g.view.scrollToBottom();   // the view asks for more as it reaches the end
    QTRY_VERIFY(g.model.rowCount() > QueryTableModel::FetchBatch);
    QVERIFY(g.model.rowCount() < 5000);
    // The last fetched row holds an ID equal to the row count, so each fetched batch carried on
    // from the previous one.
    QCOMPARE(g.model.data(g.model.index(g.model.rowCount() - 1, 0)).toInt(), g.model.rowCount());
}

void TestQueryTableModel::viewFollowsCursor()
{
    QFETCH(TestDatabase::Engine, engine);
    Grid g(engine, 600);
    VERIFY_GRID(g);
    g.list.setSql("select * from sendHis order by ID");
    g.list.open();
    QCOMPARE(g.view.currentIndex().row(), 0);
    g.list.next();
    QCOMPARE(g.view.currentIndex().row(), 1);
    QCOMPARE(g.view.selectionModel()->selectedRows().size(), 1);
    // Moving the cursor past the fetched rows makes the model fetch up to it; IDs start at 1, so
    // row 400 holds ID 401.
    g.list.moveTo(400);   // beyond the rows fetched so far
    QVERIFY(g.model.rowCount() > 400);
    QCOMPARE(g.view.currentIndex().row(), 400);
    QCOMPARE(g.model.data(g.view.currentIndex().siblingAtColumn(0)).toInt(), 401);
    g.list.last();
    // last reads the rest, all 600 rows.
    QCOMPARE(g.model.rowCount(), 600);
    QCOMPARE(g.view.currentIndex().row(), 599);
}

void TestQueryTableModel::cursorFollowsView()
{
    QFETCH(TestDatabase::Engine, engine);
    Grid g(engine, 10);
    VERIFY_GRID(g);
    g.list.setSql("select * from sendHis order by ID");
    g.list.open();
    QSignalSpy scrolls(&g.list, &Query::afterScroll);

    g.view.setCurrentIndex(g.model.index(5, 2));
    QCOMPARE(g.list.currentRow(), 5);
    QCOMPARE(g.list.field("ID").asInteger(), 6);
    QCOMPARE(scrolls.count(), 1);
    // A new column on the current row leaves the cursor and the afterScroll count unchanged, while
    // Key_Down moves one row and scrolls once.
    g.view.setCurrentIndex(g.model.index(5, 3));   // same row: no move
    QCOMPARE(scrolls.count(), 1);
    QTest::keyClick(g.view.viewport(), Qt::Key_Down);
    QCOMPARE(g.list.currentRow(), 6);
    QCOMPARE(scrolls.count(), 2);
}

void TestQueryTableModel::reopeningResets()
{
    Grid g(TestDatabase::Engine::SQLite, 5);
    VERIFY_GRID(g);
    g.list.setSql("select * from sendHis order by ID");
    g.list.open();
    g.list.moveTo(3);
    g.list.close();
    // Closing empties the model and clears the view's current index; reopening with ID > 2 gives
    // IDs 3, 4 and 5 with row 0 current.
    QCOMPARE(g.model.rowCount(), 0);
    QVERIFY(!g.view.currentIndex().isValid());
    g.list.setSql("select * from sendHis where ID > 2 order by ID");
    g.list.open();
    QCOMPARE(g.model.rowCount(), 3);
    QCOMPARE(g.view.currentIndex().row(), 0);
    QCOMPARE(g.model.data(g.model.index(0, 0)).toInt(), 3);
}

// A model that outlives its query says so and shows nothing; it never reads a dead query.
void TestQueryTableModel::queryDestroyedFirstEmptiesTheModel()
{
    DatabaseFixture f(TestDatabase::Engine::SQLite);
    KELMOR_VERIFY_DATABASE(f.db);
    QVERIFY(f.db.exec("insert into sendHis (ID, ReceMobile, SendCount) values (1, '138', 0)"));
    // Held in a unique_ptr so reset() can destroy the query while the model still refers to it.
    auto list = std::make_unique<Query>(f.connection);
    QueryTableModel model(*list, sentColumns);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    list->setSql("select * from sendHis");
    list->open();
    QCOMPARE(model.rowCount(), 1);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("query was destroyed"));
    list.reset();
    QCOMPARE(resets.count(), 1);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.query(), nullptr);
    QVERIFY(!model.canFetchMore({}));
    QVERIFY(!model.data(model.index(0, 0)).isValid());
}

QTEST_MAIN(TestQueryTableModel)
#include "tst_querytablemodel.moc"
