/*
 * Tests a history window that lists rows from the sendHis and Rece tables of a test database, once
 * for each database engine in the global data. Before each test, init fills both tables with fixed
 * rows and builds the window with a fixed clock; cleanup releases the window, then the fixture,
 * then the recorded boxes. Helpers find named child widgets, set the filter controls and click the
 * button, click grid cells, and read a grid by fetching all of its pending rows before reading IDs
 * from column 0 or texts from column 4. A second class opens the window from the running main
 * window and files a queued message while a long list is open. main runs both test objects under
 * one QApplication and returns the sum of their failure counts.
 */
#include "DatabaseFixture.h"
#include "FakeDialogs.h"
#include "HistoryStatements.h"
#include "HistoryWindow.h"
#include "MainWindowFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

using Engine = TestDatabase::Engine;
using Ids = QList<qint64>;

namespace {

// A fixed clock for the window, so "today" in the date pickers and the times made by storeSentRows
// are the same on every run.
const QDateTime Now{QDate(2014, 2, 3), QTime(15, 4, 5)};

// Sent rows in the table's order, which differs from the order of their IDs.
struct Row
{
    // Written as the first column, which is the column idsOf reads back.
    qint64 id;
    // Read as UTF-8; it may be empty or hold blanks, which the matching cases rely on.
    const char *number;
    // Stored as written, in "yyyy-MM-dd HH:mm:ss".
    const char *time;
};

// The times sit on the edges of Now's day: ID 1 is at the last second of the day before, ID 2 at
// the first second of Now's day, ID 4 at its last second and ID 5 at the first second of the day
// after. ID 8 has an empty number and ID 6 has blanks in its number.
const Row SentRows[] = {
    {3, "13800000003", "2014-02-03 12:00:00"}, {1, "13800000001", "2014-02-02 23:59:59"},
    {2, "13800000002", "2014-02-03 00:00:00"}, {4, "13900000004", "2014-02-03 23:59:59"},
    {5, "13800000005", "2014-02-04 00:00:00"}, {6, "138 0000 06", "2014-02-03 08:00:00"},
    {7, "13900000002", "2014-02-03 10:00:00"}, {8, "", "2014-02-03 09:00:00"},
};
// The same order as SentRows is inserted in, so comparing with it shows the unfiltered list is
// neither by ID nor by time.
const Ids SentInTableOrder{3, 1, 2, 4, 5, 6, 7, 8};

// ID 5 carries a prefix in front of 13800000002, yet it is listed among the replies to that
// number, so the window does not match by plain equality. Only IDs 2 and 3 fall on Now's day.
const Row ReplyRows[] = {
    {1, "13800000002", "2014-01-15 10:00:00"}, {2, "13800000003", "2014-02-03 00:00:00"},
    {3, "13800000002", "2014-02-03 23:59:59"}, {4, "138 0000 06", "2014-02-04 00:00:00"},
    {5, "+8613800000002", "2014-02-02 23:59:59"},
};

// These are the combo box indexes of cbType, and runFilter sets the index straight from them, so
// their order must match the two items that layout checks.
enum Kind { Sent = 0, Received = 1 };

} // namespace

// The history window, shown over a test database as the toolbar shows it (but not modally),
// and opened from the toolbar while the gateway runs.
class TestHistoryWindow : public QObject
{
    Q_OBJECT

private:
    // A new fixture for each test; the window is built on its connection.
    std::unique_ptr<DatabaseFixture> m_f;
    // Records each box instead of showing it; it lives across tests and is cleared in cleanup.
    FakeDialogs m_dialogs;
    std::unique_ptr<HistoryWindow> m_window;

    // Returns false on the first failure, so that init can report the database's error texts. The
    // window is built but not shown; show() makes it list the sent rows.
    bool prepare()
    {
        QFETCH_GLOBAL(Engine, engine);
        m_f = std::make_unique<DatabaseFixture>(engine);
        if (!m_f->db.isValid())
            return false;
        for (const Row &row : SentRows) {
            // The sendHis columns in order: ID, number, a fixed sender, the text "sent <id>" that
            // contentsOf and the tests compare, the time, and 1.
            if (!m_f->db.exec("insert into sendHis values (?, ?, '10086', ?, ?, 1)",
                              {row.id, QString::fromUtf8(row.number), QStringLiteral("sent %1").arg(row.id),
                               QString::fromLatin1(row.time)}))
                return false;
        }
        for (const Row &row : ReplyRows) {
            // The last column is the time that received filters range over.
            if (!m_f->db.exec("insert into Rece values (?, ?, '14/02/03,04:05:06+32', ?, ?)",
                              {row.id, QString::fromUtf8(row.number), QStringLiteral("reply %1").arg(row.id),
                               QString::fromLatin1(row.time)}))
                return false;
        }
        // Errors raised by the window land in m_dialogs, where the tests count them.
        m_window = std::make_unique<HistoryWindow>(m_f->connection, m_dialogs);
        // The clock is set before show, so both pickers start on Now's date.
        m_window->setClock([] { return Now; });
        return true;
    }

    void show()
    {
        m_window->show();
        // Waiting for exposure lets later mouse clicks reach widgets that are on screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    template <typename T>
    T *child(const char *name) const
    {
        // This helper returns a pointer and so cannot use QVERIFY; instead, a missing name aborts
        // the whole run.
        T *widget = m_window->findChild<T *>(QLatin1String(name));
        if (!widget)
            qFatal("no %s", name);
        return widget;
    }

    QTableView *sentGrid() const { return child<QTableView>("sentGrid"); }
    QTableView *replyGrid() const { return child<QTableView>("replyGrid"); }
    // The Query objects behind the two grids, found by object name; the tests check isOpen,
    // currentRow, field and fetchedRowCount on them.
    Query *sentList() const { return child<Query>("qryDisplay"); }
    Query *replyList() const { return child<Query>("qryDisplay2"); }

    static Ids idsOf(QTableView *grid)
    {
        QAbstractItemModel *model = grid->model();
        // The model may hold back rows until asked. Fetching until canFetchMore is false makes
        // every stored row count, and it leaves the grid holding all of them.
        while (model->canFetchMore({}))
            model->fetchMore({});
        Ids ids;
        for (int row = 0; row < model->rowCount(); ++row)
            ids.append(model->data(model->index(row, 0)).toLongLong());
        return ids;
    }
    Ids sentIds() const { return idsOf(sentGrid()); }
    Ids replyIds() const { return idsOf(replyGrid()); }

    // This is -1 when the ID is not listed, as QList::indexOf returns.
    int rowOfSent(qint64 id) const { return int(sentIds().indexOf(id)); }

    static QStringList contentsOf(QTableView *grid)
    {
        // Called only for its fetching; column 4 holds the text.
        idsOf(grid);   // every row fetched
        QAbstractItemModel *model = grid->model();
        QStringList contents;
        for (int row = 0; row < model->rowCount(); ++row)
            contents.append(model->data(model->index(row, 4)).toString());
        return contents;
    }

    // `count` sent rows on Now's day, their IDs from `firstId` up, three rows to an ID;
    // the texts of the rows stored.
    QStringList storeSentRows(qint64 firstId, int count)
    {
        QStringList contents;
        // One transaction holds all the rows, so they appear together at commit. On any failure an
        // empty list is returned, which the callers' size checks catch.
        if (!m_f->db.raw().transaction())
            return {};
        for (int i = 0; i < count; ++i) {
            const QString content = QStringLiteral("stored %1 %2").arg(firstId).arg(i);
            // The ID is firstId + i / 3 and the time is Now minus ((-i) % 3600) seconds. For
            // example, firstId 100 with i = 3601 gives ID 1300 and Now minus 1 second. Now is past
            // 15:00, so each time stays within Now's day.
            if (!m_f->db.exec("insert into sendHis values (?, '13800000100', '10086', ?, ?, 1)",
                              {firstId + i / 3, content, Now.addSecs(-i % 3600).toString("yyyy-MM-dd HH:mm:ss")}))
                return {};
            contents.append(content);
        }
        return m_f->db.raw().commit() ? contents : QStringList();
    }

    // The filter runs only on the button click; keysPressNoButton relies on this.
    void runFilter(Kind kind, QDate first, QDate last, const QString &number)
    {
        child<QLineEdit>("edtMobile")->setText(number);
        child<QComboBox>("cbType")->setCurrentIndex(kind);
        child<QDateEdit>("dtpStart")->setDate(first);
        child<QDateEdit>("dtpEnd")->setDate(last);
        QTest::mouseClick(child<QPushButton>("filterButton"), Qt::LeftButton);
    }

    void clickSentRow(int row, int column = 1)
    {
        QTableView *grid = sentGrid();
        const QModelIndex index = grid->model()->index(row, column);
        // Scrolling first keeps visualRect inside the viewport for rows below the first screen.
        // The default column 1 is the number.
        grid->scrollTo(index);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
    }

private slots:
    // Each test runs once for each engine row.
    void initTestCase_data() { TestDatabase::addEngineRows(); }

    void init()
    {
        // m_f is always set by the time prepare can fail, so both of its error texts can be read
        // here.
        QVERIFY2(prepare(), qPrintable(m_f->db.errorText() + m_f->db.lastErrorText()));
    }

    void cleanup()
    {
        // The window goes before the fixture whose connection it was built on.
        m_window.reset();
        m_f.reset();
        // Each test counts only the boxes it raised itself.
        m_dialogs.clear();
    }

    void layout()
    {
        HistoryWindow &w = *m_window;
        QCOMPARE(w.objectName(), QStringLiteral("HistoryWindow"));
        QCOMPARE(w.windowTitle(), QStringLiteral("接收发送明细"));
        // Neither the minimize button nor the maximize button may be set.
        QVERIFY(!(w.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        const QList<std::pair<const char *, QString>> labels{{"edtMobile", "手机号码："}, {"cbType", "类型："},
                                                             {"dtpStart", "开始时间："}, {"dtpEnd", "结束时间："},
                                                             {"sentGrid", "发送明细"}, {"replyGrid", "回复明细"}};
        for (const auto &[name, text] : labels) {
            QWidget *control = child<QWidget>(name);
            // Each label is found by its buddy, not by its name, so any label pointing at the
            // control will do.
            const QList<QLabel *> all = w.findChildren<QLabel *>();
            const auto label = std::find_if(all.cbegin(), all.cend(), [&](QLabel *l) { return l->buddy() == control; });
            QVERIFY2(label != all.cend(), name);
            QCOMPARE((*label)->text(), text);
            if (name[0] == 'D')
                QVERIFY((*label)->font().bold());
        }
        auto *kind = child<QComboBox>("cbType");
        QCOMPARE(kind->count(), 2);
        QCOMPARE(kind->itemText(0), QStringLiteral("发送"));
        QCOMPARE(kind->itemText(1), QStringLiteral("接收"));
        QVERIFY(!kind->isEditable());
        for (const char *name : {"dtpStart", "dtpEnd"})
            QCOMPARE(child<QDateEdit>(name)->displayFormat(), QStringLiteral("yyyy-MM-dd"));
        auto *filterButton = child<QPushButton>("filterButton");
        QCOMPARE(filterButton->text(), QStringLiteral("筛选"));
        QVERIFY(!filterButton->icon().isNull());
        const QList<std::pair<const char *, QStringList>> grids{
            {"sentGrid", {"编号", "接收号码", "发送号码", "发送时间", "短信内容"}},
            {"replyGrid", {"编号", "回复号码", "回复时间", "接收时间", "短信内容"}}};
        for (const auto &[name, titles] : grids) {
            QAbstractItemModel *model = child<QTableView>(name)->model();
            QStringList got;
            for (int column = 0; column < model->columnCount(); ++column) {
                got.append(model->headerData(column, Qt::Horizontal).toString());
                // Every header must be centered, as well as having the right title.
                QCOMPARE(model->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(),
                         Qt::AlignCenter);
            }
            QCOMPARE(got, titles);
        }
    }

    // Shown: every sent row in the table's order, no reply, both pickers on today.
    void showListsEverySentRow()
    {
        show();
        QCOMPARE(sentIds(), SentInTableOrder);
        // The reply list stays closed until a sent row is clicked.
        QVERIFY(!replyList()->isOpen());
        QCOMPARE(replyIds(), Ids());
        QCOMPARE(child<QDateEdit>("dtpStart")->date(), Now.date());
        QCOMPARE(child<QDateEdit>("dtpEnd")->date(), Now.date());
        QCOMPARE(child<QComboBox>("cbType")->currentIndex(), 0);
        QVERIFY(child<QLineEdit>("edtMobile")->text().isEmpty());
        const QAbstractItemModel *model = sentGrid()->model();
        QCOMPARE(model->data(model->index(0, 1)).toString(), QStringLiteral("13800000003"));
        QCOMPARE(model->data(model->index(0, 2)).toString(), QStringLiteral("10086"));
        QCOMPARE(model->data(model->index(0, 3)).toString(), QStringLiteral("2014-02-03 12:00:00"));
        QCOMPARE(model->data(model->index(0, 4)).toString(), QStringLiteral("sent 3"));
        QVERIFY(m_dialogs.shown.isEmpty());
    }

    void filter_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QString>("number");
        QTest::addColumn<Ids>("listed");
        const QDate day(2014, 2, 3);

        // The list is in descending ID order, not by time: ID 4, at 23:59:59, comes after ID 6, at
        // 08:00. IDs 1 and 5 fall on other days.
        QTest::newRow("sent, one whole day, every number") << 0 << day << day << "" << Ids{8, 7, 6, 4, 3, 2};
        // ID 4's number begins with 139, and IDs 1 and 5 are on other days.
        QTest::newRow("sent, a number") << 0 << day << day << "138000000" << Ids{3, 2};
        // A blank is not trimmed away: only ID 6, whose number has blanks, matches.
        QTest::newRow("sent, blanks are a number") << 0 << day << day << " " << Ids{6};
        // The % is passed through as a wildcard, which here matches only ID 6's number.
        QTest::newRow("sent, % stays a pattern") << 0 << day << day << "138%6" << Ids{6};
        // The _ matches the 8 in ID 2's number and the 9 in ID 7's.
        QTest::newRow("sent, _ is any one character") << 0 << day << day << "13_00000002" << Ids{7, 2};
        QTest::newRow("sent, three days") << 0 << day.addDays(-1) << day.addDays(1) << "" << Ids{8, 7, 6, 5, 4, 3, 2, 1};
        QTest::newRow("sent, end before start") << 0 << day.addDays(1) << day << "" << Ids{};
        // ID 1, at the last second of the day before, is inside a range that ends on that day.
        QTest::newRow("sent, last second of the end day") << 0 << day.addDays(-1) << day.addDays(-1) << "" << Ids{1};
        // ID 5, at the first second of the day after, is inside a range that starts on that day.
        QTest::newRow("sent, first second of the start day") << 0 << day.addDays(1) << day.addDays(1) << "" << Ids{5};
        // IDs 2 and 3 sit at the first and last second of Now's day. ID 5, at the last second
        // before it, and ID 4, at the first second after it, are left out.
        QTest::newRow("received, one whole day") << 1 << day << day << "" << Ids{3, 2};
        // This includes ID 5, whose number has the prefix.
        QTest::newRow("received, a number") << 1 << QDate(2014, 1, 1) << QDate(2014, 2, 28) << "13800000002"
                                            << Ids{5, 3, 1};
        QTest::newRow("received, blanks are a number") << 1 << QDate(2014, 1, 1) << QDate(2014, 2, 28) << " "
                                                       << Ids{4};
        QTest::newRow("received, end before start") << 1 << day << day.addDays(-1) << "" << Ids{};
    }

    // A filter fills the list of its kind, newest first, and leaves the other as it was.
    void filter()
    {
        QFETCH(int, kind);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QString, number);
        QFETCH(Ids, listed);
        show();
        // This fills the reply list first, so the test can check that a sent filter leaves it
        // alone.
        clickSentRow(rowOfSent(2));   // the replies to 13800000002: something to leave alone
        const Ids replies{5, 3, 1};
        QCOMPARE(replyIds(), replies);

        runFilter(Kind(kind), first, last, number);
        QCOMPARE(kind == Sent ? sentIds() : replyIds(), listed);
        // A sent filter keeps the replies to ID 2; a received filter keeps the unfiltered sent
        // list.
        QCOMPARE(kind == Sent ? replyIds() : sentIds(), kind == Sent ? replies : SentInTableOrder);
        QVERIFY(m_dialogs.shown.isEmpty());
    }

    // SQLite keeps what is written, fractions of a second too: a row in the last second of
    // the end day, after 23:59:59, falls outside the range.
    void withinLastSecondIsOutside()
    {
        QFETCH_GLOBAL(Engine, engine);
        // The server engine would store ID 9's time without the .500 fraction, so it would fall
        // inside the range.
        if (engine != Engine::SQLite)
            QSKIP("the server's DATETIME keeps whole seconds");
        // Half a second past the last whole second of Now's day.
        QVERIFY(m_f->db.exec("insert into sendHis values (9, '13800000009', '10086', 'late', '2014-02-03 23:59:59.500', 1)"));
        show();
        runFilter(Sent, Now.date(), Now.date(), QStringLiteral("13800000009"));
        QCOMPARE(sentIds(), Ids());
        // Extending the end by a day takes in ID 9.
        runFilter(Sent, Now.date(), Now.date().addDays(1), QStringLiteral("13800000009"));
        QCOMPARE(sentIds(), Ids{9});
    }

    // A click lists the replies from the clicked row's number, over all dates, newest first.
    void clickListsReplies_data()
    {
        QTest::addColumn<qint64>("sent");
        QTest::addColumn<Ids>("replies");
        QTest::newRow("a number") << qint64(2) << Ids{5, 3, 1};
        QTest::newRow("blanks in the number") << qint64(6) << Ids{4};
        QTest::newRow("no reply") << qint64(4) << Ids{};
        // An empty number matches every reply, in descending ID order.
        QTest::newRow("an empty number: every reply") << qint64(8) << Ids{5, 4, 3, 2, 1};
    }

    void clickListsReplies()
    {
        QFETCH(qint64, sent);
        QFETCH(Ids, replies);
        show();
        const int row = rowOfSent(sent);
        clickSentRow(row);
        QCOMPARE(replyIds(), replies);
        QCOMPARE(sentIds(), SentInTableOrder);
        QCOMPARE(sentGrid()->currentIndex().row(), row);
        // The grid's current row and the Query's current row move together.
        QCOMPARE(sentList()->currentRow(), row);
        QVERIFY(m_dialogs.shown.isEmpty());
    }

    // Moving through the sent list with the keyboard moves its row, not the replies.
    void keyboardMovesLeaveReplies()
    {
        show();
        clickSentRow(0);   // ID 3
        // ID 3's number has a single reply, ID 2.
        QCOMPARE(replyIds(), Ids{2});
        sentGrid()->setFocus();
        QTest::keyClick(sentGrid(), Qt::Key_Down);
        QTest::keyClick(sentGrid(), Qt::Key_Down);
        QCOMPARE(sentGrid()->currentIndex().row(), 2);
        // Two Down presses reach row 2, which is ID 2; the Query follows it, yet the replies stay
        // those of ID 3, because only a click lists replies.
        QCOMPARE(sentList()->field("ReceMobile").asString(), QStringLiteral("13800000002"));
        QCOMPARE(replyIds(), Ids{2});
        // Ctrl+End jumps to the last row, and the replies still do not change.
        QTest::keyClick(sentGrid(), Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(replyIds(), Ids{2});
    }

    // With no sent row there is nothing to click: the replies stay as they are.
    void clickOnEmptySentList()
    {
        show();
        // First the reply list is filled, then a range that ends before it starts empties the sent
        // list.
        runFilter(Received, Now.date(), Now.date(), QString());
        runFilter(Sent, Now.date().addDays(1), Now.date(), QString());
        QCOMPARE(sentIds(), Ids());
        // The corner and the center both hit empty viewport, since there are no rows.
        QTest::mouseClick(sentGrid()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        QTest::mouseClick(sentGrid()->viewport(), Qt::LeftButton, {}, sentGrid()->viewport()->rect().center());
        QCOMPARE(replyIds(), (Ids{3, 2}));
        QVERIFY(m_dialogs.shown.isEmpty());
    }

    void failedShowLeavesSentListEmpty_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message");
        QTest::newRow("table missing") << "drop table sendHis" << "sendHis";
        // The second column is the name the error text must contain.
        QTest::newRow("declared field missing") << "alter table sendHis drop column SendCount" << "SendCount";
    }

    // The failure shows once in the default error box; the window opens with an empty list.
    void failedShowLeavesSentListEmpty()
    {
        QFETCH(QString, damage);
        QFETCH(QString, message);
        // The damage comes before show, so the window's first listing fails.
        QVERIFY2(m_f->db.exec(damage), qPrintable(m_f->db.lastErrorText()));
        show();
        QVERIFY(m_window->isVisible());
        QCOMPARE(m_dialogs.shown.size(), 1);
        QCOMPARE(m_dialogs.errors().size(), 1);
        QVERIFY2(m_dialogs.errors().first().contains(message, Qt::CaseInsensitive), qPrintable(m_dialogs.errors().first()));
        QVERIFY(!sentList()->isOpen());
        QCOMPARE(sentIds(), Ids());
        // The pickers are still set even though the listing failed.
        QCOMPARE(child<QDateEdit>("dtpStart")->date(), Now.date());
    }

    // A filter that fails leaves its list closed and empty, the other list as it was.
    void failedFilterLeavesListClosed()
    {
        show();
        runFilter(Received, Now.date(), Now.date(), QString());
        QCOMPARE(replyIds(), (Ids{3, 2}));
        // The table is dropped after a received filter has already succeeded.
        QVERIFY(m_f->db.exec("drop table Rece"));
        runFilter(Received, Now.date(), Now.date(), QString());
        QCOMPARE(m_dialogs.errors().size(), 1);
        QVERIFY(!replyList()->isOpen());
        QCOMPARE(replyIds(), Ids());
        QCOMPARE(sentIds(), SentInTableOrder);
        // Clicking a sent row queries the dropped Rece table again, so a second box follows.
        clickSentRow(0);
        QCOMPARE(m_dialogs.errors().size(), 2);
        QVERIFY(m_window->isVisible());
    }

    // A long history shows its first rows at once; the rest come as the grid scrolls.
    void longHistoryFetchesAsItScrolls()
    {
        // 1000 more rows are added, for 1008 in all; the transaction keeps the inserts fast.
        QVERIFY(m_f->db.raw().transaction());
        for (int i = 100; i < 1100; ++i)
            QVERIFY(m_f->db.exec("insert into sendHis values (?, '13800000100', '10086', 'more', '2014-02-03 10:00:00', 1)", {i}));
        QVERIFY(m_f->db.raw().commit());
        show();
        QAbstractItemModel *model = sentGrid()->model();
        // The first listing holds fewer than all 1008 rows, and the Query's fetched count agrees
        // with the model.
        QVERIFY2(model->rowCount() < 1008, qPrintable(QString::number(model->rowCount())));
        QCOMPARE(sentList()->fetchedRowCount(), model->rowCount());
        const int firstScreen = model->rowCount();
        // Scrolling to the bottom makes the view ask for more rows; QTRY lets the event loop run
        // meanwhile.
        sentGrid()->verticalScrollBar()->setValue(sentGrid()->verticalScrollBar()->maximum());
        QTRY_VERIFY(model->rowCount() > firstScreen);
        QCOMPARE(sentIds().size(), 1008);
    }

    void filteredListWhileRowsAreStored_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("a range of few rows") << 1000;
        // 600 more than HistoryStatements::SortedRangeRows.
        QTest::newRow("a range of many rows") << HistoryStatements::SortedRangeRows + 600;
    }

    // A filtered list longer than a page lists every row its range held when it was filtered,
    // once and newest first, and none of the rows stored while it is read.
    void filteredListWhileRowsAreStored()
    {
        QFETCH(int, rows);
        // These rows have IDs from 100 upward, three to each ID, all on Now's day.
        QStringList expected = storeSentRows(100, rows);
        QCOMPARE(expected.size(), rows);
        // Plus the six fixture rows that lie on Now's day.
        for (qint64 id : {8, 7, 6, 4, 3, 2})
            expected.append(QStringLiteral("sent %1").arg(id));
        show();
        runFilter(Sent, Now.date(), Now.date(), QString());
        // The first page holds fewer rows than the range, so the rest are read after the later
        // store.
        QVERIFY(sentGrid()->model()->rowCount() < rows);
        // These 600 rows have IDs from 1000000 and lie on Now's day, so a fresh query would list
        // them first; the expected texts leave them out.
        QCOMPARE(storeSentRows(1000000, 600).size(), 600);

        const Ids ids = sentIds();
        // The IDs must never increase; equal neighbours occur because three rows share each ID.
        QVERIFY(std::is_sorted(ids.crbegin(), ids.crend()));
        QStringList listed = contentsOf(sentGrid());
        QCOMPARE(listed.size(), expected.size());
        // Rows that share an ID have no fixed order, so the texts are compared as sorted sets.
        listed.sort();
        expected.sort();
        QCOMPARE(listed, expected);
        QVERIFY(m_dialogs.shown.isEmpty());
    }

    // Enter and Esc press no button: the window stays, with the filter being typed.
    void keysPressNoButton()
    {
        show();
        auto *number = child<QLineEdit>("edtMobile");
        number->setFocus();
        QTest::keyClicks(number, QStringLiteral("1380"));
        // Return, Enter and Escape are pressed in the line edit.
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
            QTest::keyClick(number, key);
        sentGrid()->setFocus();
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape})
            QTest::keyClick(sentGrid(), key);
        QVERIFY(m_window->isVisible());
        QCOMPARE(number->text(), QStringLiteral("1380"));
        QCOMPARE(sentIds(), SentInTableOrder);   // no filter ran
        QVERIFY(m_dialogs.shown.isEmpty());
        // close returns true when the window accepts it.
        QVERIFY(m_window->close());   // the close box
        QVERIFY(!m_window->isVisible());
    }

    // A page that fails as the grid scrolls shows once; the rows already listed stay.
    void failedPageShowsOnce()
    {
        QVERIFY(m_f->db.raw().transaction());
        for (int i = 100; i < 1100; ++i)
            QVERIFY(m_f->db.exec("insert into sendHis values (?, '13800000100', '10086', 'more', '2014-02-03 10:00:00', 1)", {i}));
        QVERIFY(m_f->db.raw().commit());
        show();
        const int listed = sentGrid()->model()->rowCount();
        // The table is dropped after the first page, so the next fetch fails.
        QVERIFY(m_f->db.exec("drop table sendHis"));
        for (int i = 0; i < 3; ++i)
            sentGrid()->verticalScrollBar()->setValue(sentGrid()->verticalScrollBar()->maximum());
        QTRY_COMPARE(m_dialogs.errors().size(), 1);
        QVERIFY2(m_dialogs.errors().first().contains("sendHis", Qt::CaseInsensitive), qPrintable(m_dialogs.errors().first()));
        QCOMPARE(sentGrid()->model()->rowCount(), listed);
        // This lets any queued fetch run before the boxes are counted.
        QTest::qWait(50);   // no second box follows
        QCOMPARE(m_dialogs.shown.size(), 1);
    }
};

// The window opened from the toolbar, with the gateway running: the sender goes on filing
// while a list longer than a page is open, also rows queued by another program meanwhile.
class TestHistoryWindowInProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { TestDatabase::addEngineRows(); }

    void senderRunsWhileLongListIsOpen()
    {
        QFETCH_GLOBAL(Engine, engine);
        MainWindowFixture f;
        QVERIFY2(f.startClean(engine), qPrintable(f.errorText()));
        QVERIFY(f.db->raw().transaction());
        // 600 old rows with IDs 100001 to 100600, more than the first page holds.
        for (int i = 1; i <= 600; ++i)
            QVERIFY(f.db->exec("insert into sendHis values (?, '13800000100', '10086', 'old', '2014-02-03 10:00:00', 1)",
                               {100000 + i}));
        QVERIFY(f.db->raw().commit());
        int listed = -1;
        int filed = -1;
        // The click below blocks while the window is open. This timer fires inside that loop and
        // finds the window as the active modal widget.
        QTimer::singleShot(0, [&] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w || w->objectName() != QLatin1String("HistoryWindow")) {
                qWarning("the history window is not shown");
                return;
            }
            // Read before the queue, so this is the count of the first page.
            listed = w->findChild<QTableView *>(QStringLiteral("sentGrid"))->model()->rowCount();
            // Filing this row makes sendHis hold 600 + 1 = 601 rows.
            f.queue(QStringLiteral("13800138000"), QStringLiteral("while the history is open"));
            // Waits without failing here: the window must close whatever happens.
            if (QTest::qWaitFor([&] { return f.db->count(QStringLiteral("sendHis")) == 601; }, 10000))
                filed = 601;
            // The window is always closed, so f.click can return even when filing times out.
            w->close();
        });
        QVERIFY(f.click(QStringLiteral("historyButton")));
        QVERIFY2(listed > 0 && listed < 600, qPrintable(QString::number(listed)));
        QCOMPARE(filed, 601);
        QVERIFY(f.dialogs.shown.isEmpty());
    }
};

// A main of its own is needed to run two test objects under one QApplication.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    TestHistoryWindow window;
    TestHistoryWindowInProgram program;
    int failed = QTest::qExec(&window, argc, argv);
    // Both objects run whatever the first one returns; the exit code is their total failure count.
    failed += QTest::qExec(&program, argc, argv);
    return failed;
}

#include "tst_historywindow.moc"
