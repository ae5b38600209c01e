#include "Connection.h"
#include "Query.h"
#include "QueryTableModel.h"
#include "TableFields.h"
#include "TestDatabase.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

namespace {

const QList<GridColumn> sentColumns = {
    {QStringLiteral("ID"), QStringLiteral("编号"), Qt::AlignCenter, {}},
    {QStringLiteral("ReceMobile"), QStringLiteral("接收号码"), Qt::AlignCenter, {}},
    {QStringLiteral("SendTime"), QStringLiteral("发送时间"), Qt::AlignCenter, QStringLiteral("yyyy-MM-dd")},
    {QStringLiteral("Content"), QStringLiteral("短信内容"), Qt::AlignLeft | Qt::AlignVCenter, {}},
};

bool seedSendHis(TestDatabase &db, int rows)
{
    if (!db.raw().transaction())
        return false;
    for (int i = 1; i <= rows; ++i) {
        if (!db.exec("insert into sendHis (ID, ReceMobile, Content, SendTime, SendCount) values (?, ?, ?, ?, 0)",
                     {i, QStringLiteral("1380000%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("text %1").arg(i),
                      QStringLiteral("2014-02-03 04:05:06")}))
            return false;
    }
    return db.raw().commit();
}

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
};

void TestQueryTableModel::showsDeclaredColumns()
{
    QFETCH(TestDatabase::Engine, engine);
    TestDatabase db(engine);
    KELMOR_VERIFY_DATABASE(db);
    QVERIFY(seedSendHis(db, 3));
    Connection connection;
    connection.setConnectionString(db.connectionString());
    Query list(connection);
    list.setFields(TableFields::sendHis());
    QueryTableModel model(list, sentColumns);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    tester.setUseFetchMore(false);   // its own fetches would fall inside the reset it checks
    QCOMPARE(model.rowCount(), 0);

    list.setSql("select * from sendHis order by ID desc");
    list.open();
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.columnCount(), 4);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("接收号码"));
    QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignCenter);
    QCOMPARE(model.data(model.index(0, 0)).toLongLong(), 3);
    QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("13800000003"));
    QCOMPARE(model.data(model.index(0, 2)).toString(), QStringLiteral("2014-02-03"));
    QCOMPARE(model.data(model.index(2, 3)).toString(), QStringLiteral("text 1"));
    QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
}

// A large result shows its first screen without being read whole.
void TestQueryTableModel::fetchesLazily()
{
    TestDatabase db(TestDatabase::Engine::SQLite);
    KELMOR_VERIFY_DATABASE(db);
    QVERIFY(seedSendHis(db, 5000));
    Connection connection;
    connection.setConnectionString(db.connectionString());
    Query list(connection);
    QueryTableModel model(list, sentColumns);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    tester.setUseFetchMore(false);   // its own fetches would fall inside the reset it checks
    QTableView view;
    model.bindView(&view);
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    list.setSql("select * from sendHis");
    list.open();
    QCoreApplication::processEvents();
    QCOMPARE(model.rowCount(), QueryTableModel::FetchBatch);
    QCOMPARE(list.fetchedRowCount(), QueryTableModel::FetchBatch);
    QVERIFY(model.canFetchMore({}));
    view.scrollToBottom();   // the view asks for more as it reaches the end
    QTRY_VERIFY(model.rowCount() > QueryTableModel::FetchBatch);
    QVERIFY(model.rowCount() < 5000);
    QCOMPARE(model.data(model.index(model.rowCount() - 1, 0)).toInt(), model.rowCount());
}

void TestQueryTableModel::viewFollowsCursor()
{
    QFETCH(TestDatabase::Engine, engine);
    TestDatabase db(engine);
    KELMOR_VERIFY_DATABASE(db);
    QVERIFY(seedSendHis(db, 600));
    Connection connection;
    connection.setConnectionString(db.connectionString());
    Query list(connection);
    QueryTableModel model(list, sentColumns);
    QTableView view;
    model.bindView(&view);

    list.setSql("select * from sendHis order by ID");
    list.open();
    QCOMPARE(view.currentIndex().row(), 0);
    list.next();
    QCOMPARE(view.currentIndex().row(), 1);
    QCOMPARE(view.selectionModel()->selectedRows().size(), 1);
    list.moveTo(400);   // beyond the rows fetched so far
    QVERIFY(model.rowCount() > 400);
    QCOMPARE(view.currentIndex().row(), 400);
    QCOMPARE(model.data(view.currentIndex().siblingAtColumn(0)).toInt(), 401);
    list.last();
    QCOMPARE(model.rowCount(), 600);
    QCOMPARE(view.currentIndex().row(), 599);
}

void TestQueryTableModel::cursorFollowsView()
{
    QFETCH(TestDatabase::Engine, engine);
    TestDatabase db(engine);
    KELMOR_VERIFY_DATABASE(db);
    QVERIFY(seedSendHis(db, 10));
    Connection connection;
    connection.setConnectionString(db.connectionString());
    Query list(connection);
    QueryTableModel model(list, sentColumns);
    QTableView view;
    model.bindView(&view);
    list.setSql("select * from sendHis order by ID");
    list.open();
    QSignalSpy scrolls(&list, &Query::afterScroll);

    view.setCurrentIndex(model.index(5, 2));
    QCOMPARE(list.currentRow(), 5);
    QCOMPARE(list.field("ID").asInteger(), 6);
    QCOMPARE(scrolls.count(), 1);
    view.setCurrentIndex(model.index(5, 3));   // same row: no move
    QCOMPARE(scrolls.count(), 1);
    QTest::keyClick(view.viewport(), Qt::Key_Down);
    QCOMPARE(list.currentRow(), 6);
    QCOMPARE(scrolls.count(), 2);
}

void TestQueryTableModel::reopeningResets()
{
    TestDatabase db(TestDatabase::Engine::SQLite);
    KELMOR_VERIFY_DATABASE(db);
    QVERIFY(seedSendHis(db, 5));
    Connection connection;
    connection.setConnectionString(db.connectionString());
    Query list(connection);
    QueryTableModel model(list, sentColumns);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    tester.setUseFetchMore(false);   // its own fetches would fall inside the reset it checks
    QTableView view;
    model.bindView(&view);
    list.setSql("select * from sendHis order by ID");
    list.open();
    list.moveTo(3);
    list.close();
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!view.currentIndex().isValid());
    list.setSql("select * from sendHis where ID > 2 order by ID");
    list.open();
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(view.currentIndex().row(), 0);
    QCOMPARE(model.data(model.index(0, 0)).toInt(), 3);
}

QTEST_MAIN(TestQueryTableModel)
#include "tst_querytablemodel.moc"
