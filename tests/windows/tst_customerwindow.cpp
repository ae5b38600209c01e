/*
 * Drives a CustomerWindow through Qt Test against a fresh database for each engine row, checking
 * its layout, how grid rows are copied into the edit controls, and what New, Modify, Delete,
 * Filter, Send, Import and Close write to the customer and send tables. Each test's init builds a
 * Fixture that owns the database, a FakeDialogs that records every box and supplies answers and
 * file names, and the window; cleanup destroys it, so tests share no state. A test seeds customers
 * and channels, calls show(), acts through clicks and texts on widgets found by object name, then
 * compares the tables, the grid and the recorded boxes.
 */
#include "AppInfo.h"
#include "CustomerWindow.h"
#include "DatabaseError.h"
#include "DatabaseFixture.h"
#include "FakeDialogs.h"
#include "Query.h"
#include "TestDatabase.h"

#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using Engine = TestDatabase::Engine;
using Icon = Dialogs::Icon;
using Buttons = Dialogs::Buttons;

namespace {

// A customer row as the tests seed it; birth and GroupName as stored texts.
struct Customer
{
    // Stored as CustomerTel, the key that Modify and Delete look up and the text the grid shows in
    // column 0.
    QString tel;
    QString name;
    // A QVariant so a row can store a null Sex, which sexAndGroupOddities does with an invalid
    // QVariant.
    QVariant sex;
    // A QVariant so a row can hold a null, an empty text or a word where the group combo lists
    // only 0 to 10.
    QVariant groupName;
    // Used when a seed entry gives only four fields; the stored time is midnight and the window
    // shows the day alone.
    QString birth = QStringLiteral("2001-02-03 00:00:00");
};

// A customer window over a fresh database, prompts answered by FakeDialogs.
struct Fixture : DatabaseFixture
{
    // The engine comes from the global data row; makeFixture checks db.isValid() before any test
    // uses the fixture.
    explicit Fixture(Engine engine)
        : DatabaseFixture(engine)
    {
    }

    // Inserts the customers in order with bound values, deriving company, Addr and demo from the
    // name by prefixing "co ", "addr " and "demo ", texts later tests compare against. Stops at
    // the first failed insert and returns false, leaving rows already inserted in place.
    bool seed(const QList<Customer> &customers)
    {
        for (const Customer &c : customers) {
            if (!db.exec("insert into customer (CustomerTel, CustomerName, Sex, company, birth, GroupName, Addr, demo) "
                         "values (?, ?, ?, ?, ?, ?, ?, ?)",
                         {c.tel, c.name, c.sex, QStringLiteral("co ") + c.name, c.birth, c.groupName,
                          QStringLiteral("addr ") + c.name, QStringLiteral("demo ") + c.name}))
                return false;
        }
        return true;
    }

    // Customers 13800000001.. named c1.., group "1" for odd numbers and "2" for even ones.
    bool seedNumbered(int count)
    {
        QList<Customer> customers;
        for (int i = 1; i <= count; ++i)
            customers.append({number(i), QStringLiteral("c%1").arg(i), QStringLiteral("男"), QString::number(2 - i % 2)});
        return seed(customers);
    }

    // Pads i to two digits with zeros, so 7 gives 13800000007 and 40 gives 13800000040; a count
    // above 99 would yield a twelve-digit number.
    static QString number(int i) { return QStringLiteral("138000000%1").arg(i, 2, 10, QLatin1Char('0')); }

    // Adds a content row with Port fixed at 1. IsStop carries the enabled or disabled text, and
    // Tel is what dealOrder expects back as the send row's SendMobile.
    bool addChannel(const QString &text, const QString &isStop, const QString &tel)
    {
        return db.exec("insert into content (Content, Port, IsStop, Tel) values (?, 1, ?, ?)", {text, isStop, tel});
    }

    // Replaces any earlier window, shows it and waits until it is exposed, so clicks and
    // visualRect land on real geometry. The customer list opens only on showing, so customers must
    // be seeded before this call.
    CustomerWindow &show()
    {
        window = std::make_unique<CustomerWindow>(connection, dialogs, DatabaseType::LimitClause);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("the customer window was not exposed");
        return *window;
    }

    // Finds the widget by object name among all of the window's descendants; when none exists it
    // warns and returns null. A window must have been assigned, by show() or directly.
    template<typename T>
    T *child(const char *name) const
    {
        T *widget = window->findChild<T *>(QLatin1String(name));
        if (!widget)
            qWarning("no %s in the window", name);
        return widget;
    }

    QLineEdit *edit(const char *name) const { return child<QLineEdit>(name); }
    QComboBox *combo(const char *name) const { return child<QComboBox>(name); }
    // The date picker and grid have fixed object names; edits and combos are named by each caller.
    QDateEdit *birth() const { return child<QDateEdit>("dtpBirth"); }
    QTableView *grid() const { return child<QTableView>("customerGrid"); }

    // Clicks a visible, enabled button as the operator does.
    bool click(const char *name)
    {
        // Returns false without clicking for a missing, hidden or disabled button, so
        // QVERIFY(click(...)) fails a test whose button the window has turned off instead of
        // passing it silently.
        QPushButton *button = child<QPushButton>(name);
        if (!button || !button->isVisible() || !button->isEnabled())
            return false;
        // A real mouse press and release, so the button's clicked signal runs the window's handler
        // before this returns.
        QTest::mouseClick(button, Qt::LeftButton);
        return true;
    }

    // setText emits textChanged but not textEdited, and moves no focus; only handlers that react
    // to the text itself see it.
    void type(const char *name, const QString &text) const { edit(name)->setText(text); }

    // Moves the grid's current row as a click on it does.
    void clickRow(int row) const
    {
        // Column 0 of the row, clicked at its centre in viewport coordinates, so the selection
        // model moves the current index as for an operator. The row must be inside the viewport
        // for the click to land.
        const QModelIndex index = grid()->model()->index(row, 0);
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, grid()->visualRect(index).center());
    }

    // Column 0 of every model row in display order, which is the order the window's query
    // returned.
    QStringList gridNumbers() const
    {
        QStringList numbers;
        const QAbstractItemModel *model = grid()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            numbers.append(model->index(row, 0).data().toString());
        return numbers;
    }

    // -1 when the grid has no current index, as after a filter that lists nothing.
    int currentRow() const { return grid()->currentIndex().row(); }

    // Each queued row as ReceMobile, SendMobile, Content, SendCount in ID order, which is
    // insertion order; dealOrder reads them by these positions.
    QList<QVariantList> queued() { return db.rows("select ReceMobile, SendMobile, Content, SendCount from send order by ID"); }
    // In code-unit order, whatever the database's collation.
    QStringList customerNumbers()
    {
        // Sorted here because the query has no order by and collations differ between engines.
        QStringList numbers = columnTexts("select CustomerTel from customer");
        numbers.sort();
        return numbers;
    }

    // The first column of each result row as text, in the order the database returns; a null
    // becomes an empty string.
    QStringList columnTexts(const QString &sql)
    {
        QStringList texts;
        for (const QVariantList &row : db.rows(sql))
            texts.append(row.at(0).toString());
        return texts;
    }

    // A text file in the test's own folder.
    QString writeFile(const QByteArray &bytes)
    {
        // Always the same name, so a second write in one test overwrites the first; the folder is
        // removed with the fixture.
        const QString path = files.filePath(QStringLiteral("numbers.txt"));
        QFile file(path);
        // A failed open or short write only warns; the path is returned anyway and the import
        // under test meets whatever is there.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qWarning("cannot write %s", qPrintable(path));
        return path;
    }

    // Records every message box in shown, offers the error boxes through errors(), counts file
    // dialogs, and supplies the next confirmation answer and file name the window asks for.
    FakeDialogs dialogs;
    // Holds import files, links and, in importRefusesTheDatabaseFile, a second SQLite database.
    QTemporaryDir files;
    // Members are destroyed in reverse order, so the window goes before files and dialogs;
    // closeButtonCloses resets it early to see the connection close.
    std::unique_ptr<CustomerWindow> window;
};

// The box the window shows when an entry is missing: information icon, the fixed caption and OK
// only, compared as a whole record.
FakeDialogs::Shown prompt(const QString &text)
{
    return {Icon::Information, QStringLiteral("提示"), text, Buttons::Ok};
}

} // namespace

// Found by argument-dependent lookup, which an unnamed namespace would hide from QList.
static bool operator==(const FakeDialogs::Shown &a, const FakeDialogs::Shown &b)
{
    // Compares all four fields; QCOMPARE over QList<Shown> uses it element by element.
    return a.icon == b.icon && a.caption == b.caption && a.text == b.text && a.buttons == b.buttons;
}

namespace QTest {
// Lets QCOMPARE print a differing Shown as {icon, caption, text, buttons}; QTest frees the qstrdup
// copy after printing. Any icon but Critical prints as information and any buttons but Ok as
// OK+Cancel.
template<>
char *toString(const FakeDialogs::Shown &shown)
{
    return qstrdup(qPrintable(QStringLiteral("{%1, %2, %3, %4}")
                                  .arg(shown.icon == Icon::Critical ? "critical" : "information", shown.caption,
                                       shown.text, shown.buttons == Buttons::Ok ? "OK" : "OK+Cancel")));
}
} // namespace QTest

// Every slot runs once per global data row, one per engine from TestDatabase::addEngineRows. init
// builds a new fixture and cleanup drops it, so each test starts from a fresh database and no
// window.
class TestCustomerWindow : public QObject
{
    Q_OBJECT

private:
    // Null between tests; init sets it and cleanup resets it before the next test or engine row.
    std::unique_ptr<Fixture> m_f;

    // Returns the database's validity so init can fail with db.errorText(); the fixture is kept
    // even when invalid so that text can still be read.
    bool makeFixture()
    {
        QFETCH_GLOBAL(Engine, engine);
        m_f = std::make_unique<Fixture>(engine);
        return m_f->db.isValid();
    }

private slots:
    // One global row per engine; tests read it with QFETCH_GLOBAL, directly or through
    // makeFixture.
    void initTestCase_data() { TestDatabase::addEngineRows(); }
    void init() { QVERIFY2(makeFixture(), qPrintable(m_f->db.errorText())); }
    void cleanup() { m_f.reset(); }

    // The controls, their labels and lists, the grid's columns; a new window opens nothing.
    void layoutAtCreation()
    {
        // Built without show(), so the last check can see the connection still closed: creating
        // the window must not run the list query.
        m_f->window = std::make_unique<CustomerWindow>(m_f->connection, m_f->dialogs, DatabaseType::LimitClause);
        CustomerWindow *w = m_f->window.get();
        QCOMPARE(w->objectName(), QStringLiteral("CustomerWindow"));
        QCOMPARE(w->windowTitle(), QStringLiteral("客户信息"));
        // Neither the minimize nor the maximize hint may be set, while the close hint must be.
        QVERIFY(!(w->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(w->windowFlags() & Qt::WindowCloseButtonHint);

        const QList<std::pair<const char *, const char *>> labels{
            {"手机：", "edtMobile"}, {"姓名：", "edtName"}, {"性别：", "cbSex"},     {"生日：", "dtpBirth"}, {"公司：", "edtCompany"},
            {"分组：", "cbGroup"},   {"地址：", "edtAddr"}, {"说明：", "edtDemo"}, {"筛选：", "edtFind"}};
        // Each label is found by its text, not its name, and its buddy must be the named control,
        // so a label tied to the wrong field fails with its own text as the message.
        for (const auto &[text, buddy] : labels) {
            const QList<QLabel *> found = w->findChildren<QLabel *>();
            const auto label = std::find_if(found.cbegin(), found.cend(),
                                            [&](const QLabel *l) { return l->text() == QString::fromUtf8(text); });
            QVERIFY2(label != found.cend(), text);
            QVERIFY2((*label)->buddy() && (*label)->buddy()->objectName() == QLatin1String(buddy), text);
        }

        // Sex offers exactly two items with 男 first; the group combo offers 0 through 10 as text,
        // so an item's index equals its value, which sexAndGroupOddities relies on when it
        // compares indexes.
        QCOMPARE(m_f->combo("cbSex")->count(), 2);
        QCOMPARE(m_f->combo("cbSex")->currentText(), QStringLiteral("男"));
        QCOMPARE(m_f->combo("cbSex")->itemText(1), QStringLiteral("女"));
        QCOMPARE(m_f->combo("cbGroup")->count(), 11);
        for (int i = 0; i <= 10; ++i)
            QCOMPARE(m_f->combo("cbGroup")->itemText(i), QString::number(i));
        QCOMPARE(m_f->combo("cbGroup")->currentIndex(), 0);
        QVERIFY(!m_f->combo("cbSex")->isEditable() && !m_f->combo("cbGroup")->isEditable());
        // The filter box starts with a statement listing every customer, which show() runs.
        QCOMPARE(m_f->edit("edtFind")->text(), QStringLiteral("select * from customer"));

        const QList<std::pair<const char *, const char *>> buttons{{"filterButton", "筛选"}, {"sendButton", "发送"},
                                                                   {"newButton", "新建"}, {"modifyButton", "修改"},
                                                                   {"deleteButton", "删除"}, {"importButton", "导入"},
                                                                   {"closeButton", "关闭"}};
        for (const auto &[name, text] : buttons)
            QCOMPARE(m_f->child<QPushButton>(name)->text(), QString::fromUtf8(text));

        // Eight columns in this order, each title centred; the grid allows no editing in place.
        const QAbstractItemModel *model = m_f->grid()->model();
        const QStringList titles{"电话", "姓名", "性别", "生日", "分组", "所在公司", "通信地址", "说明"};
        QCOMPARE(model->columnCount(), titles.size());
        for (int c = 0; c < titles.size(); ++c) {
            QCOMPARE(model->headerData(c, Qt::Horizontal).toString(), titles.at(c));
            QCOMPARE(model->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(),
                     Qt::Alignment(Qt::AlignCenter));
        }
        QVERIFY(m_f->grid()->editTriggers() == QAbstractItemView::NoEditTriggers);
        QVERIFY(!m_f->connection.isConnected());
    }

    // An empty table: nothing listed, the controls at their first values; Modify, Delete and
    // Send find nothing to change and say nothing.
    void emptyTable()
    {
        // Nothing seeded: the list is empty, yet showing still opens the connection.
        m_f->show();
        QCOMPARE(m_f->grid()->model()->rowCount(), 0);
        for (const char *name : {"edtMobile", "edtName", "edtCompany", "edtAddr", "edtDemo"})
            QVERIFY2(m_f->edit(name)->text().isEmpty(), name);
        QCOMPARE(m_f->combo("cbSex")->currentText(), QStringLiteral("男"));
        QCOMPARE(m_f->combo("cbGroup")->currentText(), QStringLiteral("0"));
        // With no row to copy, the picker keeps the day it started with.
        QCOMPARE(m_f->birth()->date(), QDate::currentDate());
        QVERIFY(m_f->connection.isConnected());   // the open list holds it

        m_f->type("edtMobile", QStringLiteral("13800000001"));
        QVERIFY(m_f->click("modifyButton"));   // Modify: the rows whose number is empty, none
        QVERIFY(m_f->click("deleteButton"));   // Delete, answered OK
        QVERIFY(m_f->addChannel(QStringLiteral("text"), QStringLiteral("启用"), QStringLiteral("10086")));
        QVERIFY(m_f->click("sendButton"));   // Send: nothing listed, nothing queued, nothing said
        // Only the delete confirmation appears: Modify and Send say nothing on an empty list,
        // while Delete asks even with nothing to delete.
        QCOMPARE(m_f->dialogs.shown, (QList<FakeDialogs::Shown>{{Icon::Information, "提示", "删除确认", Buttons::OkCancel}}));
        QCOMPARE(m_f->db.count("customer"), 0);
        QCOMPARE(m_f->db.count("send"), 0);
        // None of the three actions clears or replaces the typed number.
        QCOMPARE(m_f->edit("edtMobile")->text(), QStringLiteral("13800000001"));
    }

    // The first row fills the controls; a click on another row moves them to it.
    void rowCopiedIntoControls()
    {
        // Two full rows with different sex, group and birth, so every control visibly changes on
        // the second click.
        QVERIFY(m_f->seed({{"13800000001", "张三", "男", "3", "1990-05-06 00:00:00"},
                           {"13800000002", "李四", "女", "10", "2001-12-31 00:00:00"}}));
        m_f->show();
        QCOMPARE(m_f->gridNumbers(), (QStringList{"13800000001", "13800000002"}));
        QCOMPARE(m_f->currentRow(), 0);
        QCOMPARE(m_f->edit("edtMobile")->text(), QStringLiteral("13800000001"));
        // The grid cuts the stored midnight time and shows the birth as its day.
        QCOMPARE(m_f->grid()->model()->index(0, 3).data().toString(), QStringLiteral("1990-05-06"));

        m_f->clickRow(1);
        QCOMPARE(m_f->edit("edtMobile")->text(), QStringLiteral("13800000002"));
        QCOMPARE(m_f->edit("edtName")->text(), QStringLiteral("李四"));
        QCOMPARE(m_f->combo("cbSex")->currentText(), QStringLiteral("女"));
        QCOMPARE(m_f->edit("edtCompany")->text(), QStringLiteral("co 李四"));
        QCOMPARE(m_f->birth()->date(), QDate(2001, 12, 31));
        QCOMPARE(m_f->combo("cbGroup")->currentText(), QStringLiteral("10"));
        QCOMPARE(m_f->edit("edtAddr")->text(), QStringLiteral("addr 李四"));
        QCOMPARE(m_f->edit("edtDemo")->text(), QStringLiteral("demo 李四"));
        QVERIFY(m_f->dialogs.shown.isEmpty());
    }

    // Stored Sex and GroupName values that are no list item: shown as the lists allow, never
    // an error, and a Modify stores what the lists show.
    void sexAndGroupOddities_data()
    {
        // In the rows below, a Sex other than 男, even a null one, shows as 女, the second item; a
        // GroupName that is no item from 0 to 10 leaves the group combo at index -1, and Modify
        // then stores -1 as text.
        QTest::addColumn<QVariant>("sex");
        QTest::addColumn<QVariant>("groupName");
        QTest::addColumn<QString>("sexShown");
        QTest::addColumn<int>("groupShown");
        QTest::addColumn<QString>("groupStored");

        QTest::newRow("男, 0") << QVariant("男") << QVariant("0") << "男" << 0 << "0";
        QTest::newRow("女, 10") << QVariant("女") << QVariant("10") << "女" << 10 << "10";
        QTest::newRow("other sex, group 11") << QVariant("M") << QVariant("11") << "女" << -1 << "-1";
        QTest::newRow("no sex, group -3") << QVariant() << QVariant("-3") << "女" << -1 << "-1";
        QTest::newRow("group that is a word") << QVariant("男") << QVariant("VIP") << "男" << -1 << "-1";
        QTest::newRow("group empty") << QVariant("男") << QVariant("") << "男" << -1 << "-1";
        QTest::newRow("group missing") << QVariant("男") << QVariant() << "男" << -1 << "-1";
    }

    void sexAndGroupOddities()
    {
        QFETCH(QVariant, sex);
        QFETCH(QVariant, groupName);
        QFETCH(QString, sexShown);
        QFETCH(int, groupShown);
        QFETCH(QString, groupStored);
        // The odd customer between two plain ones: a send walks over it.
        QVERIFY(m_f->seed({{"13800000001", "a", "男", "1"}, {"13800000002", "odd", sex, groupName},
                           {"13800000003", "c", "男", "2"}}));
        // An enabled channel, so Send has something to queue and must walk across the odd row.
        QVERIFY(m_f->addChannel(QStringLiteral("text"), QStringLiteral("启用"), QStringLiteral("10086")));
        m_f->show();
        m_f->clickRow(1);
        QCOMPARE(m_f->combo("cbSex")->currentText(), sexShown);
        QCOMPARE(m_f->combo("cbGroup")->currentIndex(), groupShown);
        QCOMPARE(m_f->edit("edtAddr")->text(), QStringLiteral("addr odd"));

        // All three customers are queued in list order and no box appears, so the odd values never
        // stop the walk.
        QVERIFY(m_f->click("sendButton"));
        QCOMPARE(m_f->columnTexts("select ReceMobile from send order by ID"),
                 (QStringList{"13800000001", "13800000002", "13800000003"}));
        QVERIFY(m_f->dialogs.shown.isEmpty());

        // Clicked again because the send leaves the last customer current. Modify writes what the
        // controls show, so for the row M and 11 the stored pair becomes 女 and -1.
        m_f->clickRow(1);
        QVERIFY(m_f->click("modifyButton"));
        QCOMPARE(m_f->db.rows("select Sex, GroupName from customer where CustomerTel = '13800000002'"),
                 (QList<QVariantList>{{sexShown, groupStored}}));
        QVERIFY(m_f->dialogs.shown.isEmpty());
    }

    // New stores the eight controls, the birth as its day alone, and lists everyone again.
    void newCustomer()
    {
        QVERIFY(m_f->seedNumbered(2));
        m_f->show();
        // Filtered to one customer first, so the test can see New replace the filtered list with
        // everyone.
        m_f->type("edtFind", QStringLiteral("select * from customer where CustomerTel = '13800000002'"));
        QVERIFY(m_f->click("filterButton"));
        QCOMPARE(m_f->gridNumbers(), QStringList{"13800000002"});

        m_f->type("edtMobile", QStringLiteral("13900000000"));
        // An apostrophe and double quotes in the name check that the insert stores them unchanged.
        m_f->type("edtName", QStringLiteral("O'Neil \"Jr\""));
        m_f->combo("cbSex")->setCurrentIndex(1);
        m_f->type("edtCompany", QStringLiteral("公司"));
        // A time of day is set; only the day is expected back, at midnight.
        m_f->birth()->setDateTime(QDateTime(QDate(2014, 2, 3), QTime(15, 16, 17)));
        m_f->combo("cbGroup")->setCurrentIndex(7);
        m_f->type("edtAddr", QStringLiteral("地址"));
        m_f->type("edtDemo", QStringLiteral("说明"));
        QVERIFY(m_f->click("newButton"));

        QVERIFY(m_f->dialogs.shown.isEmpty());
        const QList<QVariantList> rows = m_f->db.rows(
            "select CustomerTel, CustomerName, Sex, company, GroupName, Addr, demo from customer where CustomerTel = '13900000000'");
        QCOMPARE(rows, (QList<QVariantList>{{"13900000000", "O'Neil \"Jr\"", "女", "公司", "7", "地址", "说明"}}));
        // Only the first 19 characters are parsed, so a fractional part or zone in the stored text
        // is ignored.
        QCOMPARE(QDateTime::fromString(m_f->db.scalar("select birth from customer where CustomerTel = '13900000000'")
                                           .toString().left(19), Qt::ISODate),
                 QDateTime(QDate(2014, 2, 3), QTime(0, 0)));
        // The full list again, its first row in the controls; the filter box keeps its text.
        QCOMPARE(m_f->gridNumbers().size(), 3);
        QCOMPARE(m_f->currentRow(), 0);
        QCOMPARE(m_f->edit("edtMobile")->text(), m_f->gridNumbers().first());
        // The filter box still holds the where clause, though the grid now lists all three
        // customers.
        QVERIFY(m_f->edit("edtFind")->text().contains("where"));
    }

    // New and Modify want a number first; nothing is written and the list stays as it is.
    void numberMissing_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("New") << "newButton";
        QTest::newRow("Modify") << "modifyButton";
    }

    void numberMissing()
    {
        QFETCH(QString, button);
        QVERIFY(m_f->seedNumbered(2));
        m_f->show();
        m_f->type("edtFind", QStringLiteral("select * from customer where CustomerTel = '13800000002'"));
        QVERIFY(m_f->click("filterButton"));
        // An empty number with a changed name: the prompt must come first and the name must not
        // reach the table.
        m_f->type("edtMobile", QString());
        m_f->type("edtName", QStringLiteral("changed"));
        QVERIFY(m_f->click(qPrintable(button)));
        QCOMPARE(m_f->dialogs.shown, QList<FakeDialogs::Shown>{prompt("请输入客户电话")});
        QCOMPARE(m_f->gridNumbers(), QStringList{"13800000002"});
        QCOMPARE(m_f->columnTexts("select CustomerName from customer order by CustomerTel"), (QStringList{"c1", "c2"}));
    }

    // New tells the truth: a number that exists is told as such, any other refusal in the
    // database's words; the full list comes back either way.
    void newRefused_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("duplicate");
        QTest::newRow("number that exists") << "13800000001" << true;
        // Twenty-one nines, longer than the number column allows, so the database refuses the row
        // with its own message rather than the duplicate text.
        QTest::newRow("number too long") << QString(21, u'9') << false;
    }

    void newRefused()
    {
        QFETCH(QString, number);
        QFETCH(bool, duplicate);
        QVERIFY(m_f->seedNumbered(3));
        m_f->show();
        m_f->type("edtFind", QStringLiteral("select * from customer where CustomerTel = '13800000002'"));
        QVERIFY(m_f->click("filterButton"));
        m_f->type("edtMobile", number);
        m_f->type("edtName", QStringLiteral("newcomer"));
        QVERIFY(m_f->click("newButton"));

        // Exactly one critical box captioned 新增失败 with OK only; the text separates the duplicate
        // case from any other refusal.
        QCOMPARE(m_f->dialogs.shown.size(), 1);
        const FakeDialogs::Shown box = m_f->dialogs.shown.first();
        QCOMPARE(box.icon, Icon::Critical);
        QCOMPARE(box.caption, QStringLiteral("新增失败"));
        QCOMPARE(box.buttons, Buttons::Ok);
        if (duplicate)
            QCOMPARE(box.text, QStringLiteral("手机号码已存在"));
        else
            QVERIFY2(!box.text.isEmpty() && box.text != QStringLiteral("手机号码已存在"), qPrintable(box.text));
        QCOMPARE(m_f->db.count("customer"), 3);
        QCOMPARE(m_f->columnTexts("select CustomerName from customer order by CustomerTel"), (QStringList{"c1", "c2", "c3"}));
        QCOMPARE(m_f->gridNumbers().size(), 3);
        // The grid lists all three again and its first row is back in the controls, though the
        // refusal stored nothing.
        QCOMPARE(m_f->edit("edtMobile")->text(), m_f->gridNumbers().first());
    }

    // Modify finds the customer by the number it had when scrolled to; it takes the new one.
    void modifyAfterTypingANewNumber()
    {
        QVERIFY(m_f->seedNumbered(3));
        m_f->show();
        m_f->clickRow(1);
        // Row 1 is 13800000002; the update finds it by that number and gives it 13999999999, so
        // c2's row is changed and no row is added.
        m_f->type("edtMobile", QStringLiteral("13999999999"));
        m_f->type("edtName", QStringLiteral("renamed"));
        QVERIFY(m_f->click("modifyButton"));
        QVERIFY(m_f->dialogs.shown.isEmpty());
        QCOMPARE(m_f->db.rows("select CustomerTel, CustomerName from customer order by CustomerTel"),
                 (QList<QVariantList>{{"13800000001", "c1"}, {"13800000003", "c3"}, {"13999999999", "renamed"}}));
        QVERIFY(m_f->gridNumbers().contains("13999999999"));
        // After Modify the list is read again and its first row is current.
        QCOMPARE(m_f->currentRow(), 0);
    }

    // A birth the operator leaves alone is stored as it was, also one before the earliest
    // date the picker can show (it shows that one); a birth picked anew is stored as picked.
    void modifyKeepsTheBirth_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QDate>("shown");
        QTest::addColumn<QDate>("picked");   // invalid: left alone
        QTest::addColumn<QString>("after");

        // The earliest day the date picker can show; earlier stored births are shown as this day.
        const QDate earliest(1752, 9, 14);
        // Year 1 is shown as the earliest day but, left alone, is written back as 0001-01-01, not
        // as the shown day; picked anew, the picked day is written.
        QTest::newRow("year 1") << "0001-01-01" << earliest << QDate() << "0001-01-01";
        QTest::newRow("the day before the earliest") << "1752-09-13" << earliest << QDate() << "1752-09-13";
        QTest::newRow("the earliest") << "1752-09-14" << earliest << QDate() << "1752-09-14";
        QTest::newRow("an ordinary day") << "2001-02-03" << QDate(2001, 2, 3) << QDate() << "2001-02-03";
        QTest::newRow("year 1, picked anew") << "0001-01-01" << earliest << QDate(1990, 5, 6) << "1990-05-06";
        QTest::newRow("ordinary, picked anew") << "2001-02-03" << QDate(2001, 2, 3) << QDate(2001, 2, 4)
                                               << "2001-02-04";
    }

    void modifyKeepsTheBirth()
    {
        QFETCH(QString, stored);
        QFETCH(QDate, shown);
        QFETCH(QDate, picked);
        QFETCH(QString, after);
        // The row under test is second, so the click on row 1 is a real move that copies it into
        // the controls.
        QVERIFY(m_f->seed({{"13800000001", "c1", "男", "1", "2000-01-01 00:00:00"},
                           {"13800000002", "c2", "男", "1", stored + QStringLiteral(" 00:00:00")}}));
        m_f->show();
        m_f->clickRow(1);
        QCOMPARE(m_f->birth()->date(), shown);
        m_f->type("edtName", QStringLiteral("renamed"));
        // An invalid picked date means the picker is left alone and only the name changes.
        if (picked.isValid())
            m_f->birth()->setDate(picked);
        QVERIFY(m_f->click("modifyButton"));
        QVERIFY2(m_f->dialogs.shown.isEmpty(), qPrintable(m_f->dialogs.errors().join('\n')));
        const QList<QVariantList> rows = m_f->db.rows("select CustomerName, birth from customer where CustomerTel = ?",
                                                      {QStringLiteral("13800000002")});
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().at(0).toString(), QStringLiteral("renamed"));
        const QVariant birth = rows.first().at(1);
        // One driver may return a QDateTime and another a text; both reduce to the ISO day for
        // comparison.
        const QString day = birth.typeId() == QMetaType::QDateTime ? birth.toDateTime().date().toString(Qt::ISODate)
                                                                   : birth.toString().left(10);
        QCOMPARE(day, after);
    }

    // A refused change shows the default error box once; the list and the controls stay.
    void modifyRefused()
    {
        QVERIFY(m_f->seedNumbered(3));
        m_f->show();
        // The filtered list is 13800000002 and 13800000003, so row 1 is 13800000003; renaming it
        // to 13800000001, which exists, makes the database refuse the update.
        m_f->type("edtFind", QStringLiteral("select * from customer where CustomerTel <> '13800000001'"));
        QVERIFY(m_f->click("filterButton"));
        m_f->clickRow(1);
        m_f->type("edtMobile", QStringLiteral("13800000001"));
        QVERIFY(m_f->click("modifyButton"));
        // One box in all and it is an error; the filtered list, current row 1 and the typed number
        // survive, and the table keeps its three numbers.
        QCOMPARE(m_f->dialogs.errors().size(), 1);
        QCOMPARE(m_f->dialogs.shown.size(), 1);
        QCOMPARE(m_f->gridNumbers(), (QStringList{"13800000002", "13800000003"}));
        QCOMPARE(m_f->currentRow(), 1);
        QCOMPARE(m_f->edit("edtMobile")->text(), QStringLiteral("13800000001"));
        QCOMPARE(m_f->customerNumbers(), (QStringList{"13800000001", "13800000002", "13800000003"}));
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("OK") << true << QStringList{"13800000001", "13800000003"};
        QTest::newRow("Cancel") << false << QStringList{"13800000001", "13800000002", "13800000003"};
    }

    void deleteAsksFirst()
    {
        QFETCH(bool, ok);
        QFETCH(QStringList, left);
        QVERIFY(m_f->seedNumbered(3));
        m_f->show();
        m_f->clickRow(1);
        m_f->type("edtMobile", QStringLiteral("13800000003"));   // the key is the row's, not the box's
        // FakeDialogs answers the confirmation with this value: true stands for OK and false for
        // Cancel.
        m_f->dialogs.setNextAnswer(ok);
        QVERIFY(m_f->click("deleteButton"));
        QCOMPARE(m_f->dialogs.shown, (QList<FakeDialogs::Shown>{{Icon::Information, "提示", "删除确认", Buttons::OkCancel}}));
        QCOMPARE(m_f->customerNumbers(), left);
        QCOMPARE(m_f->gridNumbers(), left);
        // A delete lists again with row 0 current; a cancel leaves row 1 current.
        QCOMPARE(m_f->currentRow(), ok ? 0 : 1);
    }

    // A filter that lists nothing leaves the last customer in the controls and as the key.
    void emptyFilterResultKeepsTheKey()
    {
        QVERIFY(m_f->seedNumbered(3));
        m_f->show();
        // Row 2 is 13800000003, which becomes the copied customer before the filter empties the
        // grid.
        m_f->clickRow(2);
        m_f->type("edtFind", QStringLiteral("select * from customer where 1 = 0"));
        QVERIFY(m_f->click("filterButton"));
        QCOMPARE(m_f->gridNumbers(), QStringList());
        QCOMPARE(m_f->edit("edtMobile")->text(), QStringLiteral("13800000003"));
        // Delete over the empty grid still removes 13800000003, the last customer copied.
        QVERIFY(m_f->click("deleteButton"));
        QCOMPARE(m_f->customerNumbers(), (QStringList{"13800000001", "13800000002"}));
        QVERIFY(m_f->dialogs.errors().isEmpty());
    }

    // A filter keeps some customers; Send queues exactly those, the filter stays, and the
    // walk leaves the last of them current.
    void filterAndSend()
    {
        QVERIFY(m_f->seedNumbered(5));
        QVERIFY(m_f->addChannel(QStringLiteral("text"), QStringLiteral("启用"), QStringLiteral("10086")));
        m_f->show();
        // Group 1 holds the odd numbers, so five seeded customers give 1, 3 and 5.
        m_f->type("edtFind", QStringLiteral("select * from customer where GroupName = '1' order by CustomerTel"));
        QVERIFY(m_f->click("filterButton"));
        QCOMPARE(m_f->gridNumbers(), (QStringList{"13800000001", "13800000003", "13800000005"}));

        QVERIFY(m_f->click("sendButton"));
        QCOMPARE(m_f->columnTexts("select ReceMobile from send order by ID"),
                 (QStringList{"13800000001", "13800000003", "13800000005"}));
        QCOMPARE(m_f->gridNumbers(), (QStringList{"13800000001", "13800000003", "13800000005"}));
        // The walk ends on the third listed row, 13800000005, and its fields, such as c5, are in
        // the controls.
        QCOMPARE(m_f->currentRow(), 2);
        QCOMPARE(m_f->edit("edtMobile")->text(), QStringLiteral("13800000005"));
        QCOMPARE(m_f->edit("edtName")->text(), QStringLiteral("c5"));
        QVERIFY(m_f->dialogs.shown.isEmpty());

        // Every press queues anew.
        QVERIFY(m_f->click("sendButton"));
        // Three rows from the first press and three from the second.
        QCOMPARE(m_f->db.count("send"), 6);
    }

    // Filters that cannot list customers: one default error box, the grid empty, the
    // controls and the filter text kept, the table unchanged; a later Send queues nothing.
    void filterFails_data()
    {
        QTest::addColumn<QString>("filter");
        // A column the window expects is absent from the result.
        QTest::newRow("declared column missing") << "select CustomerTel, CustomerName from customer";
        // The birth column carries a name text instead of a date.
        QTest::newRow("declared column of another kind") << "select CustomerTel, CustomerName, Sex, company, "
                                                            "CustomerName as birth, GroupName, Addr, demo from customer";
        // Not empty, so no prompt as in emptyFilterPrompts, but no statement either: an error box.
        QTest::newRow("blanks") << "   ";
        QTest::newRow("no such table") << "select * from customers";
        // Statements that change data, or carry a second statement, must be refused; the last
        // check proves the table kept its rows.
        QTest::newRow("delete") << "delete from customer";
        QTest::newRow("drop") << "drop table customer";
        QTest::newRow("update") << "update customer set CustomerName = 'x'";
        QTest::newRow("second statement") << "select * from customer; delete from customer";
        QTest::newRow("delete returning rows") << "delete from customer returning *";
    }

    void filterFails()
    {
        QFETCH(QString, filter);
        QVERIFY(m_f->seedNumbered(3));
        QVERIFY(m_f->addChannel(QStringLiteral("text"), QStringLiteral("启用"), QStringLiteral("10086")));
        m_f->show();
        // Row 1 is 13800000002, which must stay in the controls after the failed filter.
        m_f->clickRow(1);
        m_f->type("edtFind", filter);
        QVERIFY(m_f->click("filterButton"));

        QCOMPARE(m_f->dialogs.errors().size(), 1);
        QCOMPARE(m_f->dialogs.shown.size(), 1);
        QCOMPARE(m_f->grid()->model()->rowCount(), 0);
        QCOMPARE(m_f->edit("edtMobile")->text(), QStringLiteral("13800000002"));
        QCOMPARE(m_f->edit("edtFind")->text(), filter);
        QCOMPARE(m_f->columnTexts("select CustomerName from customer order by CustomerTel"), (QStringList{"c1", "c2", "c3"}));

        // Send after a failed filter adds a second error box and queues nothing, whereas an empty
        // list in emptyTable stays silent.
        QVERIFY(m_f->click("sendButton"));
        QCOMPARE(m_f->dialogs.errors().size(), 2);
        QCOMPARE(m_f->db.count("send"), 0);
        // The connection writes as before: New adds a customer and lists everyone.
        m_f->type("edtMobile", QStringLiteral("13900000000"));
        QVERIFY(m_f->click("newButton"));
        QCOMPARE(m_f->db.count("customer"), 4);
        QCOMPARE(m_f->gridNumbers().size(), 4);
    }

    // A filter whose result is too large to hold is refused with one box; the grid, the
    // current customer and the controls stay as they were, and Send queues for those listed.
    void tooLargeFilterKeepsTheList()
    {
        QFETCH_GLOBAL(Engine, engine);
        QVERIFY(m_f->seedNumbered(5));
        QVERIFY(m_f->addChannel(QStringLiteral("text"), QStringLiteral("启用"), QStringLiteral("10086")));
        // Caps the listed rows at 50, so a cross join of five customers with eleven numbers, 55
        // rows, is over the bound, and with ten numbers, 50 rows, is exactly at it.
        m_f->show().setMaxListedCustomers(50);
        m_f->type("edtFind", QStringLiteral("select * from customer where GroupName = '1' order by CustomerTel"));
        QVERIFY(m_f->click("filterButton"));
        m_f->clickRow(1);
        const QStringList listed{"13800000001", "13800000003", "13800000005"};
        QCOMPARE(m_f->gridNumbers(), listed);

        // SQLite builds the numbers 1 to 11 with a recursive common table expression; the other
        // engine uses its seq_1_to_11 sequence table.
        m_f->type("edtFind", engine == Engine::SQLite
                                 ? QStringLiteral("with recursive n(x) as (select 1 union all select x + 1 from n "
                                                  "where x < 11) select customer.* from n cross join customer")
                                 : QStringLiteral("select customer.* from seq_1_to_11 cross join customer"));
        QVERIFY(m_f->click("filterButton"));
        QCOMPARE(m_f->dialogs.errors().size(), 1);
        QCOMPARE(m_f->dialogs.shown.size(), 1);
        // The refused result replaces nothing: same three numbers, row 1 current, 13800000003 in
        // the number box.
        QCOMPARE(m_f->gridNumbers(), listed);
        QCOMPARE(m_f->currentRow(), 1);
        QCOMPARE(m_f->edit("edtMobile")->text(), QStringLiteral("13800000003"));

        // Right at the bound the result is listed.
        m_f->type("edtFind", engine == Engine::SQLite
                                 ? QStringLiteral("with recursive n(x) as (select 1 union all select x + 1 from n "
                                                  "where x < 10) select customer.* from n cross join customer")
                                 : QStringLiteral("select customer.* from seq_1_to_10 cross join customer"));
        QVERIFY(m_f->click("filterButton"));
        QCOMPARE(m_f->gridNumbers().size(), 50);
        // Still one error in total: the 50-row result was listed without a box.
        QCOMPARE(m_f->dialogs.errors().size(), 1);
    }

    // A pasted statement longer than a line edit's usual limit is taken whole: cut, it would
    // lose its last condition and list every customer.
    void longFilterTakenWhole()
    {
        QVERIFY(m_f->seedNumbered(3));
        QVERIFY(m_f->addChannel(QStringLiteral("text"), QStringLiteral("启用"), QStringLiteral("10086")));
        m_f->show();
        // 40000 blanks push the closing "and 1=0" past QLineEdit's default maxLength of 32767.
        const QString filter = QStringLiteral("select * from customer where 1=1") + QString(40000, u' ')
            + QStringLiteral("and 1=0");
        QLineEdit *find = m_f->edit("edtFind");
        // Pasted through the clipboard as an operator would, then the whole length is checked
        // before the click.
        QGuiApplication::clipboard()->setText(filter);
        find->clear();
        find->setFocus();
        find->paste();
        QCOMPARE(find->text().size(), filter.size());
        QVERIFY(m_f->click("filterButton"));
        // The whole statement ran, so its last condition lists nothing and Send queues nothing,
        // silently.
        QCOMPARE(m_f->gridNumbers(), QStringList());
        QVERIFY(m_f->click("sendButton"));
        QCOMPARE(m_f->db.count("send"), 0);
        QVERIFY(m_f->dialogs.shown.isEmpty());
    }

    // Statements that would switch the session back to writing, per engine.
    void filterCannotSwitchToWriting()
    {
        QFETCH_GLOBAL(Engine, engine);
        QVERIFY(m_f->seedNumbered(2));
        m_f->show();
        // Each escape runs as a filter, then a delete returning rows runs; both must fail, two
        // boxes per escape, and no customer is lost.
        const QStringList escapes = engine == Engine::SQLite
            ? QStringList{"PRAGMA query_only=OFF", "PRAGMA journal_mode=DELETE"}
            : QStringList{"START TRANSACTION READ WRITE", "SET SESSION TRANSACTION READ WRITE"};
        for (const QString &escape : escapes) {
            m_f->type("edtFind", escape);
            QVERIFY(m_f->click("filterButton"));
            m_f->type("edtFind", QStringLiteral("delete from customer returning *"));
            QVERIFY(m_f->click("filterButton"));
        }
        QCOMPARE(m_f->dialogs.errors().size(), 2 * escapes.size());
        QCOMPARE(m_f->customerNumbers(), (QStringList{"13800000001", "13800000002"}));
    }

    void emptyFilterPrompts()
    {
        // An empty filter prompts instead of running, and the list of two read at show stays.
        QVERIFY(m_f->seedNumbered(2));
        m_f->show();
        m_f->type("edtFind", QString());
        QVERIFY(m_f->click("filterButton"));
        QCOMPARE(m_f->dialogs.shown, QList<FakeDialogs::Shown>{prompt("请输入查询条件")});
        QCOMPARE(m_f->gridNumbers().size(), 2);
    }

    // The customers are dealt over the enabled channels in turn; a disabled one is never used.
    void dealOrder_data()
    {
        QTest::addColumn<QStringList>("channels");   // text|isStop|tel
        QTest::addColumn<int>("customers");
        QTest::addColumn<QStringList>("dealt");      // text|tel per customer

        // The disabled channel sits second, so skipping it shows as A, B, C rather than A,
        // stopped, B.
        const QStringList abc{"A|启用|1", "stopped|禁用|9", "B|启用|2", "C|启用|3"};
        // Seven customers over three enabled channels: 1 to A, 2 to B, 3 to C, 4 to A again, and
        // so on until 7 to A.
        QTest::newRow("3 channels, 7 customers") << abc << 7
                                                 << QStringList{"A|1", "B|2", "C|3", "A|1", "B|2", "C|3", "A|1"};
        QTest::newRow("2 channels, 5 customers") << QStringList{"A|启用|1", "B|启用|2"} << 5
                                                 << QStringList{"A|1", "B|2", "A|1", "B|2", "A|1"};
        QTest::newRow("3 channels, 2 customers") << abc << 2 << QStringList{"A|1", "B|2"};
        // The channel text and tel carry quotes, a semicolon and a comment marker, which must
        // reach the send table unchanged.
        QTest::newRow("apostrophes and quotes") << QStringList{"It's \"ok\"; 你好 --|启用|10'86"} << 2
                                                << QStringList{"It's \"ok\"; 你好 --|10'86", "It's \"ok\"; 你好 --|10'86"};
    }

    void dealOrder()
    {
        QFETCH(QStringList, channels);
        QFETCH(int, customers);
        QFETCH(QStringList, dealt);
        for (const QString &channel : channels) {
            const QStringList parts = channel.split(u'|');
            QVERIFY(m_f->addChannel(parts.at(0), parts.at(1), parts.at(2)));
        }
        // Channels go in before the customers; the window reads both only when Send is pressed.
        QVERIFY(m_f->seedNumbered(customers));
        m_f->show();
        QVERIFY(m_f->click("sendButton"));

        const QList<QVariantList> rows = m_f->queued();
        QStringList got;
        for (int i = 0; i < rows.size(); ++i) {
            // Each queued row targets the customers in list order and starts with a SendCount of
            // 0.
            QCOMPARE(rows.at(i).at(0).toString(), Fixture::number(i + 1));
            QCOMPARE(rows.at(i).at(3).toInt(), 0);
            got.append(rows.at(i).at(2).toString() + u'|' + rows.at(i).at(1).toString());
        }
        QCOMPARE(got, dealt);
        QVERIFY(m_f->dialogs.shown.isEmpty());
    }

    // A number the list shows twice receives two messages.
    void numberListedTwice()
    {
        QVERIFY(m_f->seedNumbered(2));
        QVERIFY(m_f->addChannel(QStringLiteral("text"), QStringLiteral("启用"), QStringLiteral("10086")));
        m_f->show();
        // The union lists 13800000002 a second time; the check that no error appeared shows the
        // filter accepts it.
        m_f->type("edtFind", QStringLiteral("select * from customer union all "
                                            "select * from customer where CustomerTel = '13800000002'"));
        QVERIFY(m_f->click("filterButton"));
        QVERIFY2(m_f->dialogs.errors().isEmpty(), qPrintable(m_f->dialogs.errors().join('\n')));
        QCOMPARE(m_f->gridNumbers().size(), 3);
        QVERIFY(m_f->click("sendButton"));
        // Sorted by number: the duplicate listing gives the second number two queued messages.
        QCOMPARE(m_f->columnTexts("select ReceMobile from send order by ReceMobile"),
                 (QStringList{"13800000001", "13800000002", "13800000002"}));
    }

    // A birth that is no date (SQLite keeps what another tool wrote) ends the copy at that
    // value: a click shows what came before it, and a send stops at that customer.
    void rowThatDoesNotRead()
    {
        QFETCH_GLOBAL(Engine, engine);
        if (engine != Engine::SQLite)
            QSKIP("a date-time column of the server holds only date-times");
        QVERIFY(m_f->seedNumbered(4));
        // A number in place of the date text for the third customer; SQLite keeps it because its
        // columns do not enforce types.
        QVERIFY(m_f->db.exec("update customer set birth = 2456000.5 where CustomerTel = ?", {Fixture::number(3)}));
        QVERIFY(m_f->addChannel(QStringLiteral("text"), QStringLiteral("启用"), QStringLiteral("10086")));
        m_f->show();
        m_f->clickRow(1);
        m_f->clickRow(2);
        // The click on row 2 raises one error box; fields copied before the birth, such as name
        // and company, show c3, while later ones, such as Addr and demo, keep c2's.
        QCOMPARE(m_f->dialogs.errors().size(), 1);
        QCOMPARE(m_f->edit("edtName")->text(), QStringLiteral("c3"));
        QCOMPARE(m_f->edit("edtAddr")->text(), QStringLiteral("addr c2"));

        // Send queues the first two customers, then stops at the third with a second box, leaving
        // it current.
        QVERIFY(m_f->click("sendButton"));
        QCOMPARE(m_f->dialogs.errors().size(), 2);
        QCOMPARE(m_f->columnTexts("select ReceMobile from send order by ID"),
                 (QStringList{Fixture::number(1), Fixture::number(2)}));
        QCOMPARE(m_f->currentRow(), 2);
        QCOMPARE(m_f->edit("edtMobile")->text(), Fixture::number(3));
        QCOMPARE(m_f->edit("edtCompany")->text(), QStringLiteral("co c3"));
        QCOMPARE(m_f->edit("edtDemo")->text(), QStringLiteral("demo c2"));
        // The key is the customer the walk stopped at.
        QVERIFY(m_f->click("deleteButton"));
        QCOMPARE(m_f->customerNumbers(), (QStringList{Fixture::number(1), Fixture::number(2), Fixture::number(4)}));
    }

    // A row that does not read never throws through the cursor's signal: whatever moved the
    // cursor goes on, and every handler of the move runs; the box shows once.
    void copyFailureStaysOutOfTheSignal()
    {
        QFETCH_GLOBAL(Engine, engine);
        if (engine != Engine::SQLite)
            QSKIP("a date-time column of the server holds only date-times");
        QVERIFY(m_f->seedNumbered(4));
        QVERIFY(m_f->db.exec("update customer set birth = 2456000.5 where CustomerTel = ?", {Fixture::number(3)}));
        m_f->show();
        // The window's list query is found by object name and moved directly, not through the
        // grid.
        auto *list = m_f->window->findChild<Query *>(QStringLiteral("customerList"));
        QVERIFY(list);
        int handledAfter = 0;
        // Counts runs of this extra handler of afterScroll; it must run once per move even when
        // the copy fails.
        connect(list, &Query::afterScroll, this, [&handledAfter] { ++handledAfter; });
        try {
            // A DatabaseError escaping the move fails the test with its text rather than aborting
            // the run.
            list->moveTo(2);
        } catch (const DatabaseError &error) {
            QFAIL(qPrintable(QStringLiteral("the move threw: ") + error.text()));
        }
        QCOMPARE(handledAfter, 1);
        QCOMPARE(m_f->dialogs.errors().size(), 1);
        QCOMPARE(m_f->currentRow(), 2);
        QCOMPARE(m_f->edit("edtName")->text(), QStringLiteral("c3"));
        // The fourth row reads, so all its fields, demo included, are copied and no new box
        // appears.
        list->moveTo(3);
        QCOMPARE(handledAfter, 2);
        QCOMPARE(m_f->dialogs.errors().size(), 1);
        QCOMPARE(m_f->edit("edtDemo")->text(), QStringLiteral("demo c4"));
    }

    // While Send walks the list the grid's current row stays; it moves once, to the last
    // customer, when the walk ends.
    void sendMovesTheGridOnce()
    {
        // Forty customers, so a grid that followed the walk would emit many row changes.
        QVERIFY(m_f->seedNumbered(40));
        QVERIFY(m_f->addChannel(QStringLiteral("text"), QStringLiteral("启用"), QStringLiteral("10086")));
        m_f->show();
        QCOMPARE(m_f->currentRow(), 0);
        // Spies on the grid's current-row changes only while Send runs.
        QSignalSpy moves(m_f->grid()->selectionModel(), &QItemSelectionModel::currentRowChanged);
        QVERIFY(m_f->click("sendButton"));
        QVERIFY(m_f->dialogs.shown.isEmpty());
        QCOMPARE(m_f->db.count("send"), 40);
        // One change in all, to row 39, the fortieth customer.
        QCOMPARE(moves.size(), 1);
        QCOMPARE(m_f->currentRow(), 39);
        QCOMPARE(m_f->edit("edtMobile")->text(), Fixture::number(40));
    }

    // Customers listed but no channel enabled: a clear error box, nothing queued.
    void noEnabledChannel()
    {
        QVERIFY(m_f->seedNumbered(3));
        QVERIFY(m_f->addChannel(QStringLiteral("stopped"), QStringLiteral("禁用"), QStringLiteral("10086")));
        m_f->show();
        // Row 2 is current before the refused send; afterwards row 0 is current.
        m_f->clickRow(2);
        QVERIFY(m_f->click("sendButton"));
        QCOMPARE(m_f->dialogs.errors().size(), 1);
        // The error names the missing enabled channel in the window's own words.
        QCOMPARE(m_f->dialogs.errors().first(), QStringLiteral("没有启用的发送通道，短信无法加入发送队列。"));
        QCOMPARE(m_f->db.count("send"), 0);
        QCOMPARE(m_f->currentRow(), 0);
    }

    // The import file's numbers become customers; what fails the test or the database is
    // skipped silently; the full list comes back.
    void import_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("added");

        // Separators are semicolons, blanks, tabs and line ends; a trailing separator adds
        // nothing.
        QTest::newRow("semicolons") << QByteArray("13900000001;13900000002;") << QStringList{"13900000001", "13900000002"};
        QTest::newRow("blanks and tabs") << QByteArray("13900000001 13900000002\t13900000003")
                                         << QStringList{"13900000001", "13900000002", "13900000003"};
        QTest::newRow("one number per line") << QByteArray("13900000001\r\n13900000002\n13900000003\n")
                                             << QStringList{"13900000001", "13900000002", "13900000003"};
        // The UTF-8 byte-order mark must not stick to the first number.
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF" "13900000001\n13900000002")
                                         << QStringList{"13900000001", "13900000002"};
        // "13900000001" loses its quotes; "139;2" splits at its semicolon into pieces that fail
        // the test; +8613900000003 and 1.5e3 are kept as written. The list is sorted here, so '+'
        // comes before the digits.
        QTest::newRow("quotes, signs, decimals") << QByteArray("\"13900000001\";\"139;2\";+8613900000003;1.5e3")
                                                 << QStringList{"+8613900000003", "13900000001", "1.5e3"};
        // Items with dashes, letters or brackets are dropped without a box.
        QTest::newRow("dashes and words skipped") << QByteArray("139-0000-0001;phone;(010)123;13900000002")
                                                  << QStringList{"13900000002"};
        // 13800000001 is already seeded and the second 13900000001 repeats; the database refuses
        // both and they are skipped.
        QTest::newRow("duplicates skipped") << QByteArray("13900000001;13800000001;13900000001;13900000002")
                                            << QStringList{"13900000001", "13900000002"};
        QTest::newRow("only blanks") << QByteArray("  ; ") << QStringList{};
    }

    void import()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, added);
        QVERIFY(m_f->seedNumbered(1));
        m_f->show();
        // A filter that lists nothing, so the final count shows the import lists everyone again.
        m_f->type("edtFind", QStringLiteral("select * from customer where 1 = 0"));
        QVERIFY(m_f->click("filterButton"));
        // FakeDialogs hands this path to the window's file dialog.
        m_f->dialogs.setNextFileName(m_f->writeFile(file));
        QVERIFY(m_f->click("importButton"));

        QVERIFY(m_f->dialogs.shown.isEmpty());
        QStringList expected = added;
        expected.append(QStringLiteral("13800000001"));
        expected.sort();
        QCOMPARE(m_f->customerNumbers(), expected);
        const QList<QVariantList> imported =
            m_f->db.rows("select GroupName, CustomerName, birth from customer where CustomerTel <> '13800000001'");
        // Imported rows get group 0, a null name and today's day as birth.
        for (const QVariantList &row : imported) {
            QCOMPARE(row.at(0).toString(), QStringLiteral("0"));
            QVERIFY(row.at(1).isNull());
            QCOMPARE(QDateTime::fromString(row.at(2).toString().left(19), Qt::ISODate).date(), QDate::currentDate());
        }
        // The full list, although a filter was in force.
        QCOMPARE(m_f->gridNumbers().size(), expected.size());
        QCOMPARE(m_f->currentRow(), 0);
    }

    // A failure of the database that is no refusal of the number ends the import with the
    // error box; the numbers after it are not tried.
    void importEndsAtAFailure()
    {
        QFETCH_GLOBAL(Engine, engine);
        QVERIFY(m_f->seedNumbered(1));
        // A trigger aborts only the insert of 13900000002, with the text no room that the box must
        // carry.
        QVERIFY2(m_f->db.exec(engine == Engine::SQLite
                                  ? "create trigger no_room before insert on customer "
                                    "when new.CustomerTel = '13900000002' begin select raise(abort, 'no room'); end"
                                  : "create trigger no_room before insert on customer for each row "
                                    "if new.CustomerTel = '13900000002' then "
                                    "signal sqlstate '45000' set message_text = 'no room'; end if"),
                 qPrintable(m_f->db.lastErrorText()));
        m_f->show();
        m_f->dialogs.setNextFileName(m_f->writeFile("13900000001;13900000002;13900000003"));
        QVERIFY(m_f->click("importButton"));
        QCOMPARE(m_f->dialogs.errors().size(), 1);
        QVERIFY2(m_f->dialogs.errors().first().contains("no room"), qPrintable(m_f->dialogs.errors().first()));
        // 13900000001 went in before the failure; 13900000003, after it, was never tried.
        QCOMPARE(m_f->customerNumbers(), (QStringList{"13800000001", "13900000001"}));
    }

    // An item too long for the column is skipped before it reaches the database, however
    // long: one over the server's packet size would cost the connection.
    void importSkipsOverlongItems()
    {
        QVERIFY(m_f->seedNumbered(1));
        m_f->show();
        // 20 << 20 is twenty mebibytes of sevens; twenty-one ones are one over the column and
        // twenty twos exactly at it, so of these only the twos are added.
        const QByteArray file = "13900000001;" + QByteArray(20 << 20, '7') + ";13900000002;" + QByteArray(21, '1')
                                + ";" + QByteArray(20, '2') + ";13900000003";
        m_f->dialogs.setNextFileName(m_f->writeFile(file));
        QVERIFY(m_f->click("importButton"));
        QVERIFY2(m_f->dialogs.shown.isEmpty(), qPrintable(m_f->dialogs.errors().join('\n')));
        // Sorted in code-unit order, the twenty twos come after every number starting with 1.
        QCOMPARE(m_f->customerNumbers(),
                 (QStringList{"13800000001", "13900000001", "13900000002", "13900000003", QString(20, u'2')}));
    }

    // The open database file, its -wal or -shm, by any path, is no number file: reading it
    // would drop the connection's locks on it.
    void importRefusesTheDatabaseFile_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("database") << QString() << false;
        QTest::newRow("wal") << QStringLiteral("-wal") << false;
        QTest::newRow("shm") << QStringLiteral("-shm") << false;
        QTest::newRow("database through a link") << QString() << true;
        QTest::newRow("another open database") << QStringLiteral("other") << false;
    }

    void importRefusesTheDatabaseFile()
    {
        QFETCH_GLOBAL(Engine, engine);
        QFETCH(QString, suffix);
        QFETCH(bool, throughLink);
        if (engine != Engine::SQLite)
            QSKIP("a server's files are not the program's");
        QVERIFY(m_f->seedNumbered(1));
        m_f->show();
        // As the gateway's external database is.
        DatabaseFixture other(Engine::SQLite, m_f->files.path());
        KELMOR_VERIFY_DATABASE(other.db);
        other.connection.open();
        // Either the second open database or the fixture's own file, optionally with its -wal or
        // -shm suffix.
        QString path = suffix == QLatin1String("other") ? other.db.filePath() : m_f->db.filePath() + suffix;
        QVERIFY2(QFile::exists(path), qPrintable(path));
        // A symbolic link in the test folder, so the check must resolve the path, not compare
        // names.
        if (throughLink) {
            const QString link = m_f->files.filePath(QStringLiteral("link.txt"));
            QVERIFY(QFile::link(path, link));
            path = link;
        }
        m_f->dialogs.setNextFileName(path);
        QVERIFY(m_f->click("importButton"));
        QCOMPARE(m_f->dialogs.errors().size(), 1);
        // One error box that names the path chosen, and no customer added.
        QVERIFY2(m_f->dialogs.errors().first().contains(path), qPrintable(m_f->dialogs.errors().first()));
        QCOMPARE(m_f->db.count("customer"), 1);
    }

    // A dialog cancelled, an empty name, a file that cannot be read, a file without text:
    // nothing is inserted and the list keeps its filter.
    void importChangesNothing_data()
    {
        QTest::addColumn<int>("choice");   // 0 cancel, 1 empty name, 2 missing file, 3 empty file, 4 line ends only
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::newRow("cancelled") << 0 << QString() << QString();
        QTest::newRow("empty name") << 1 << "出错了" << "请选择文件名";
        // The missing file's box carries the program title as caption and the file name in its
        // text.
        QTest::newRow("missing file") << 2 << AppInfo::title << "missing.txt";
        QTest::newRow("empty file") << 3 << QString() << QString();
        QTest::newRow("line ends only") << 4 << QString() << QString();
    }

    void importChangesNothing()
    {
        QFETCH(int, choice);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        QVERIFY(m_f->seedNumbered(2));
        m_f->show();
        m_f->type("edtFind", QStringLiteral("select * from customer where CustomerTel = '13800000002'"));
        QVERIFY(m_f->click("filterButton"));
        switch (choice) {
        case 0:
            // No value stands for a cancelled dialog; an empty QString is a dialog confirmed with
            // no name.
            m_f->dialogs.setNextFileName(std::nullopt);
            break;
        case 1:
            m_f->dialogs.setNextFileName(QString());
            break;
        case 2:
            m_f->dialogs.setNextFileName(m_f->files.filePath(QStringLiteral("missing.txt")));
            break;
        default:
            m_f->dialogs.setNextFileName(m_f->writeFile(choice == 3 ? QByteArray() : QByteArray("\r\n\n")));
            break;
        }
        QVERIFY(m_f->click("importButton"));

        // The file dialog opens exactly once whatever the choice.
        QCOMPARE(m_f->dialogs.fileDialogs, 1);
        if (caption.isEmpty()) {
            QVERIFY(m_f->dialogs.shown.isEmpty());
        } else {
            QCOMPARE(m_f->dialogs.shown.size(), 1);
            QCOMPARE(m_f->dialogs.shown.first().icon, Icon::Critical);
            QCOMPARE(m_f->dialogs.shown.first().caption, caption);
            QVERIFY2(m_f->dialogs.shown.first().text.contains(text), qPrintable(m_f->dialogs.shown.first().text));
        }
        QCOMPARE(m_f->db.count("customer"), 2);
        // The filtered list of one stays, since nothing was imported.
        QCOMPARE(m_f->gridNumbers(), QStringList{"13800000002"});
    }

    // Enter and Esc press no button and close nothing; Close ends the showing, and the
    // list's query closes with the window.
    void closeButtonCloses()
    {
        QVERIFY(m_f->seedNumbered(1));
        m_f->show();
        QVERIFY(m_f->connection.isConnected());
        m_f->type("edtMobile", QStringLiteral("13900000000"));
        // Return and Escape in the number box and Escape in the grid must trigger no default
        // button and not close the window.
        QTest::keyClick(m_f->edit("edtMobile"), Qt::Key_Return);
        QTest::keyClick(m_f->edit("edtMobile"), Qt::Key_Escape);
        QTest::keyClick(m_f->grid(), Qt::Key_Escape);
        QVERIFY(m_f->window->isVisible());
        QCOMPARE(m_f->edit("edtMobile")->text(), QStringLiteral("13900000000"));
        QCOMPARE(m_f->db.count("customer"), 1);
        QVERIFY(m_f->dialogs.shown.isEmpty());
        QVERIFY(m_f->click("closeButton"));
        QVERIFY(!m_f->window->isVisible());
        // Destroying the window closes its list query, and with it the connection.
        m_f->window.reset();
        QVERIFY(!m_f->connection.isConnected());
    }
};

// Creates the application object the widgets and clipboard need, then runs every slot for each
// engine row.
QTEST_MAIN(TestCustomerWindow)
#include "tst_customerwindow.moc"
