/*
 * Drives the sending-channel window through its widgets as an operator would and checks both what
 * it shows and what reaches the content table. Every test function runs once per engine row of
 * initTestCase_data(): init() builds a fresh DatabaseFixture and clears the recorded prompts, the
 * test seeds rows and only then opens the window, and cleanup() destroys the window before the
 * fixture whose connection it was built on. Input arrives as committed input-method text, key
 * clicks and mouse clicks; rows are seeded and read back through the fixture's own connection;
 * FakeDialogs records each box and supplies the next OK or Cancel answer.
 */
#include "AppInfo.h"
#include "ChannelWindow.h"
#include "DatabaseFixture.h"
#include "FakeDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using Engine = TestDatabase::Engine;

namespace {

// The label reads this until the memo's text changes; from then on it reads the count format, even
// for zero characters.
const QString Initial = QStringLiteral("当前字数为：");
// Ordered by ID so stored rows compare in insertion order; ID comes first so storedValues() can
// drop it.
const QString Rows = QStringLiteral("select ID, Content, Port, IsStop, Tel from content order by ID");

// A channel as seeded and as read back: Content, Port, IsStop, Tel.
QVariantList channel(const QVariant &content, const QVariant &port, const QVariant &isStop, const QVariant &tel)
{
    // Same column order as the insert in seed() and as Rows without its ID.
    return {content, port, isStop, tel};
}

} // namespace

// The sending-channel window, shown non-modally over a fresh database of each engine,
// prompts answered through FakeDialogs.
class TestChannelWindow : public QObject
{
    Q_OBJECT

private:
    // Rebuilt for every test in init(), on the current engine row.
    std::unique_ptr<DatabaseFixture> m_f;
    // Outlives the tests; init() clears what it recorded.
    FakeDialogs m_dialogs;
    // Made only by showWindow(), so a test can seed rows or break the table before the window
    // reads them.
    std::unique_ptr<ChannelWindow> m_window;

    template <typename T>
    T *widget(const char *name) const
    {
        // Searches all descendants by object name; qFatal stops the whole run, so the accessors
        // below never return null.
        auto *w = m_window->findChild<T *>(QLatin1String(name));
        if (!w)
            qFatal("no widget %s", name);
        return w;
    }
    QPlainTextEdit *memo() const { return widget<QPlainTextEdit>("memContent"); }
    QComboBox *port() const { return widget<QComboBox>("cbPort"); }
    QComboBox *state() const { return widget<QComboBox>("cbState"); }
    QLineEdit *mobile() const { return widget<QLineEdit>("edtMobile"); }
    QString countText() const { return widget<QLabel>("lengthLabel")->text(); }
    QTableView *grid() const { return widget<QTableView>("channelGrid"); }
    // Counts the rows in the grid's model, that is the rows loaded when the list was last opened.
    int gridRows() const { return grid()->model()->rowCount(); }
    int gridCurrentRow() const { return grid()->currentIndex().row(); }

    void seed(const QVariantList &values)
    {
        QVERIFY2(m_f->db.exec(QStringLiteral("insert into content (Content, Port, IsStop, Tel) values (?, ?, ?, ?)"),
                              values),
                 qPrintable(m_f->db.lastErrorText()));
    }
    // Every row of content: ID, Content, Port, IsStop, Tel.
    QList<QVariantList> stored() { return m_f->db.rows(Rows); }
    // Rows without their ID, as seeded.
    QList<QVariantList> storedValues()
    {
        // IDs are assigned by the database, so comparisons use only the four seeded columns.
        QList<QVariantList> rows = stored();
        for (QVariantList &row : rows)
            row.removeFirst();
        return rows;
    }

    void showWindow()
    {
        // Built on the fixture's connection; every box the window shows goes through m_dialogs.
        m_window = std::make_unique<ChannelWindow>(m_f->connection, m_dialogs);
        m_window->show();
        // Waiting for exposure gives the grid a laid-out viewport, which selectRow() needs for
        // visualRect().
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void click(const char *name)
    {
        auto *button = widget<QPushButton>(name);
        // A hidden or disabled button would swallow the click without a trace, so that is checked
        // first.
        QVERIFY2(button->isVisible() && button->isEnabled(), name);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    void selectRow(int row)
    {
        // Clicks the centre of the row's first cell on the viewport rather than setting the index,
        // so the window's own reaction to a move runs; the rect is invalid for a row that is not
        // there.
        const QRect cell = grid()->visualRect(grid()->model()->index(row, 0));
        QVERIFY(cell.isValid());
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(gridCurrentRow(), row);
    }

    // Typed text arrives as an input method commits it, which carries Chinese as well.
    static void type(QWidget *w, const QString &text)
    {
        QInputMethodEvent event;
        // A commit string replaces the current selection at the cursor, which is why enter()
        // selects all first.
        event.setCommitString(text);
        QApplication::sendEvent(w, &event);
    }

    // Fills the controls as the operator would: typing, and picking from the lists.
    void enter(const QString &text, int portIndex, int stateIndex, const QString &number)
    {
        // Selecting all makes the typed text replace the old; for an empty text the Delete key
        // clears it.
        memo()->selectAll();
        if (text.isEmpty())
            QTest::keyClick(memo(), Qt::Key_Delete);
        // Line breaks are typed as Return between the pieces: " 第一行\n第二行 " becomes " 第一行", Return,
        // "第二行 ". The loop is guarded because splitting an empty text still yields one empty
        // piece.
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; !text.isEmpty() && i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(memo(), Qt::Key_Return);
            type(memo(), lines.at(i));
        }
        // The lists are set by index; their current index is what the window stores, as port index
        // + 1 and 0 or 1 for the state.
        port()->setCurrentIndex(portIndex);
        state()->setCurrentIndex(stateIndex);
        mobile()->selectAll();
        if (number.isEmpty())
            QTest::keyClick(mobile(), Qt::Key_Delete);
        else
            type(mobile(), number);
    }

    // The controls as the operator sees them.
    QVariantList shown() const
    {
        // Indexes rather than texts, so a list showing no item reads as -1.
        return {memo()->toPlainText(), port()->currentIndex(), state()->currentIndex(), mobile()->text()};
    }

    // Exactly one box was shown, this one; a null text stands for any text but none.
    void verifyOneBox(Dialogs::Icon icon, const QString &caption, Dialogs::Buttons buttons, const QString &text = {})
    {
        // Exactly one box; a second, unexpected box fails here.
        QCOMPARE(m_dialogs.shown.size(), 1);
        const FakeDialogs::Shown box = m_dialogs.shown.first();
        QCOMPARE(box.icon, icon);
        QCOMPARE(box.caption, caption);
        QCOMPARE(box.buttons, buttons);
        // QString() only demands some text; an empty literal would demand an empty text.
        if (text.isNull())
            QVERIFY(!box.text.isEmpty());
        else
            QCOMPARE(box.text, text);
    }
    // The default error box, once.
    void verifyOneErrorBox() { verifyOneBox(Dialogs::Icon::Critical, AppInfo::title, Dialogs::Buttons::Ok); }

private slots:
    // Global data: each test function runs once per engine, and init() reads the engine with
    // QFETCH_GLOBAL.
    void initTestCase_data() { TestDatabase::addEngineRows(); }

    void init()
    {
        QFETCH_GLOBAL(Engine, engine);
        m_f = std::make_unique<DatabaseFixture>(engine);
        // A fixture that could not be made fails this run of the test before its body.
        KELMOR_VERIFY_DATABASE(m_f->db);
        m_dialogs.clear();
    }

    void cleanup()
    {
        // The window goes first, while the database it was opened on still exists.
        m_window.reset();
        m_f.reset();
    }

    void layoutAndFirstState()
    {
        showWindow();
        QCOMPARE(m_window->objectName(), QStringLiteral("ChannelWindow"));
        QCOMPARE(m_window->windowTitle(), QStringLiteral("发送内容设置"));
        // No minimize or maximize button but a close button; differing minimum and maximum sizes
        // mean the window can be resized.
        QVERIFY(!(m_window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(m_window->windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(m_window->minimumSize() != m_window->maximumSize());

        // Every text in 宋体; the memo in larger black type; three labels red and bold.
        for (QWidget *w : m_window->findChildren<QWidget *>())
            QCOMPARE(w->font().family(), QStringLiteral("宋体"));
        QVERIFY(memo()->font().pointSizeF() > m_window->font().pointSizeF());
        QCOMPARE(memo()->palette().color(QPalette::Text), QColor(Qt::black));
        for (const char *name : {"lengthLabel", "lengthHintLabel", "mobileHintLabel"}) {
            auto *label = widget<QLabel>(name);
            QVERIFY2(label->font().bold(), name);
            QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::red));
        }

        const QList<std::pair<const char *, QString>> labels = {
            {"portLabel", "端口："},
            {"stateLabel", "状态："},
            {"lengthHintLabel", "普通短信不能超过70个汉字，长短信最长360个汉字，根据短信机类型设置"},
            {"mobileLabel", "发送号码："},
            {"mobileHintLabel", "发送短信号码设置(只支持移动或联通手机号码)"},
        };
        for (const auto &[name, text] : labels)
            QCOMPARE(widget<QLabel>(name)->text(), text);
        // Each label is the buddy of the control it names.
        QCOMPARE(widget<QLabel>("portLabel")->buddy(), port());
        QCOMPARE(widget<QLabel>("stateLabel")->buddy(), state());
        QCOMPARE(widget<QLabel>("mobileLabel")->buddy(), mobile());
        QCOMPARE(widget<QLabel>("lengthLabel")->buddy(), memo());

        QStringList ports;
        // Ports COM1 to COM24 sit at indexes 0 to 23, so a stored port p shows as index p - 1.
        for (int i = 1; i <= 24; ++i)
            ports << QStringLiteral("COM%1").arg(i);
        const auto items = [](QComboBox *list) {
            QStringList texts;
            for (int i = 0; i < list->count(); ++i)
                texts << list->itemText(i);
            return texts;
        };
        QCOMPARE(items(port()), ports);
        QCOMPARE(items(state()), (QStringList{"启用", "禁用"}));
        QVERIFY(!port()->isEditable());
        QVERIFY(!state()->isEditable());

        const QList<std::tuple<QString, Qt::Alignment>> columns = {
            {"编号", Qt::AlignCenter},
            {"端口", Qt::AlignLeft | Qt::AlignVCenter},
            {"状态", Qt::AlignCenter},
            {"发送号码", Qt::AlignCenter},
            {"发送内容", Qt::AlignLeft | Qt::AlignVCenter},
        };
        QAbstractItemModel *model = grid()->model();
        QCOMPARE(model->columnCount(), int(columns.size()));
        for (int i = 0; i < columns.size(); ++i) {
            QCOMPARE(model->headerData(i, Qt::Horizontal).toString(), std::get<0>(columns[i]));
            // Header alignment is read through TextAlignmentRole of the model's horizontal header.
            QCOMPARE(model->headerData(i, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(),
                     std::get<1>(columns[i]));
        }
        QCOMPARE(grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
        // The content column, index 4, is wider than each of the four others.
        for (int i = 0; i < 4; ++i)
            QVERIFY(grid()->columnWidth(4) > grid()->columnWidth(i));

        // Picture and word: the word is the button's text; no button is a default one.
        const QList<std::pair<const char *, QString>> buttons = {
            {"newButton", "新建"}, {"modifyButton", "修改"}, {"deleteButton", "删除"}, {"closeButton", "关闭"}};
        int left = -1;
        for (const auto &[name, text] : buttons) {
            auto *button = widget<QPushButton>(name);
            QCOMPARE(button->text(), text);
            QVERIFY2(!button->icon().isNull(), name);
            QVERIFY2(!button->isDefault() && !button->autoDefault(), name);
            // Each button's x must exceed the previous one, so they stand left to right in this
            // order.
            QVERIFY2(button->x() > left, "buttons run left to right");
            left = button->x();
        }

        // A new instance over an empty table.
        QCOMPARE(shown(), (QVariantList{QString(), 0, 0, QString()}));
        QCOMPARE(port()->currentText(), QStringLiteral("COM1"));
        QCOMPARE(state()->currentText(), QStringLiteral("启用"));
        QCOMPARE(countText(), Initial);
        QCOMPARE(gridRows(), 0);
        QVERIFY(m_dialogs.shown.isEmpty());
    }

    void showingLoadsFirstRow()
    {
        // Seeded text has CR LF; the memo shows it as one line break, port 3 as index 2 and 禁用 as
        // index 1.
        seed(channel("第一条\r\n短信", 3, "禁用", "13800000001"));
        seed(channel("second", 7, "启用", "13800000002"));
        showWindow();
        QCOMPARE(gridRows(), 2);
        QCOMPARE(gridCurrentRow(), 0);
        QCOMPARE(shown(), (QVariantList{"第一条\n短信", 2, 1, "13800000001"}));
        // The count runs over the stored text, CR LF counting two: 3 + 2 + 2 = 7, while the memo
        // holds only 6 characters.
        QCOMPARE(countText(), QStringLiteral("当前：7个字"));
        const QAbstractItemModel *model = grid()->model();
        // The grid shows the stored port number, 7, not the list index.
        QCOMPARE(model->index(1, 1).data().toInt(), 7);
        QCOMPARE(model->index(1, 2).data().toString(), QStringLiteral("启用"));
        QCOMPARE(model->index(1, 3).data().toString(), QStringLiteral("13800000002"));
        QCOMPARE(model->index(1, 4).data().toString(), QStringLiteral("second"));
        // The first column is the row's ID as the database assigned it.
        QCOMPARE(model->index(1, 0).data().toString(), stored().at(1).at(0).toString());

        // Each move in the grid loads its row.
        selectRow(1);
        QCOMPARE(shown(), (QVariantList{"second", 6, 0, "13800000002"}));
        QVERIFY(m_dialogs.shown.isEmpty());
    }

    // Ports 1 to 24 show at index p - 1; 0, negative, above 24 or null show as -1, and Modify then
    // stores -1 + 1 = 0. 启用 shows as 0; any other state, empty or null, shows as 1 and is stored
    // back as 禁用.
    void oddPortAndState_data()
    {
        QTest::addColumn<QVariant>("storedPort");
        QTest::addColumn<QVariant>("storedState");
        QTest::addColumn<int>("portIndex");
        QTest::addColumn<int>("stateIndex");
        QTest::addColumn<int>("portAfterModify");
        QTest::addColumn<QString>("stateAfterModify");
        QTest::newRow("COM1, enabled") << QVariant(1) << QVariant("启用") << 0 << 0 << 1 << "启用";
        QTest::newRow("COM24, disabled") << QVariant(24) << QVariant("禁用") << 23 << 1 << 24 << "禁用";
        QTest::newRow("port 0") << QVariant(0) << QVariant("启用") << -1 << 0 << 0 << "启用";
        QTest::newRow("negative port") << QVariant(-2) << QVariant("启用") << -1 << 0 << 0 << "启用";
        QTest::newRow("port 25") << QVariant(25) << QVariant("启用") << -1 << 0 << 0 << "启用";
        QTest::newRow("largest port") << QVariant(2147483647) << QVariant("启用") << -1 << 0 << 0 << "启用";
        QTest::newRow("empty port") << QVariant() << QVariant("启用") << -1 << 0 << 0 << "启用";
        QTest::newRow("other state") << QVariant(2) << QVariant("停用") << 1 << 1 << 2 << "禁用";
        QTest::newRow("empty state") << QVariant(2) << QVariant("") << 1 << 1 << 2 << "禁用";
        QTest::newRow("no state") << QVariant(2) << QVariant() << 1 << 1 << 2 << "禁用";
    }

    // An odd value shows as no port, or as 禁用; Modify without another choice stores that.
    void oddPortAndState()
    {
        QFETCH(QVariant, storedPort);
        QFETCH(QVariant, storedState);
        QFETCH(int, portIndex);
        QFETCH(int, stateIndex);
        QFETCH(int, portAfterModify);
        QFETCH(QString, stateAfterModify);
        seed(channel("text", storedPort, storedState, "10086"));
        showWindow();
        QCOMPARE(port()->currentIndex(), portIndex);
        QCOMPARE(state()->currentIndex(), stateIndex);
        // Modify without touching the controls writes back exactly what they show.
        click("modifyButton");
        QVERIFY(m_dialogs.shown.isEmpty());
        QCOMPARE(storedValues(), (QList<QVariantList>{channel("text", portAfterModify, stateAfterModify, "10086")}));
    }

    // Nothing is loaded: the key stays empty, so Modify and Delete run and change nothing.
    void emptyTable()
    {
        showWindow();
        // With no row loaded there is no key, so Modify matches no row and shows no box.
        enter(QStringLiteral("text"), 2, 1, QStringLiteral("10086"));
        click("modifyButton");
        // The answer is set before the click because the box is shown during the click.
        m_dialogs.setNextAnswer(true);
        click("deleteButton");
        verifyOneBox(Dialogs::Icon::Information, QStringLiteral("提示"), Dialogs::Buttons::OkCancel,
                     QStringLiteral("删除确认"));
        QCOMPARE(stored().size(), 0);
        QCOMPARE(gridRows(), 0);
        QCOMPARE(shown(), (QVariantList{"text", 2, 1, "10086"}));
    }

    void requiredInput_data()
    {
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("prompt");
        for (const char *button : {"newButton", "modifyButton"}) {
            const QByteArray b(button);
            // The text is checked before the number: with neither, the text prompt is the one
            // shown.
            QTest::addRow("%s, no text", button) << b << "" << "139" << "请输入发送内容";
            QTest::addRow("%s, no number", button) << b << "new" << "" << "请输入发送号码";
            QTest::addRow("%s, neither", button) << b << "" << "" << "请输入发送内容";
        }
    }

    void requiredInput()
    {
        QFETCH(QByteArray, button);
        QFETCH(QString, text);
        QFETCH(QString, number);
        QFETCH(QString, prompt);
        seed(channel("old", 1, "启用", "10086"));
        showWindow();
        // Port index 4 and state 1 differ from the seeded row, so a reload of the controls would
        // be seen in shown().
        enter(text, 4, 1, number);
        click(button.constData());
        verifyOneBox(Dialogs::Icon::Information, QStringLiteral("提示"), Dialogs::Buttons::Ok, prompt);
        QCOMPARE(storedValues(), (QList<QVariantList>{channel("old", 1, "启用", "10086")}));
        QCOMPARE(shown(), (QVariantList{text, 4, 1, number}));
    }

    void changeStoresWholeAndShowsFirstRow_data()
    {
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<bool>("inserts");
        QTest::newRow("New") << QByteArray("newButton") << true;
        QTest::newRow("Modify") << QByteArray("modifyButton") << false;
    }

    // New inserts, Modify updates the row loaded last: texts whole with CR LF between lines
    // and their blanks; then the list is re-opened on its first row, not the changed one.
    void changeStoresWholeAndShowsFirstRow()
    {
        QFETCH(QByteArray, button);
        QFETCH(bool, inserts);
        seed(channel("first", 1, "启用", "10086"));
        seed(channel("second", 2, "启用", "10010"));
        showWindow();
        // Moving to the second row makes it the row Modify updates; after opening, the first row
        // would be.
        selectRow(1);
        // Leading and trailing blanks are kept; the line break is stored as CR LF, index 23 as
        // port 24 and state 1 as 禁用.
        enter(QStringLiteral(" 第一行\n第二行 "), 23, 1, QStringLiteral(" 139 "));
        click(button.constData());
        QVERIFY(m_dialogs.shown.isEmpty());
        QList<QVariantList> expected{channel("first", 1, "启用", "10086"), channel("second", 2, "启用", "10010")};
        const QVariantList changed = channel(" 第一行\r\n第二行 ", 24, "禁用", " 139 ");
        if (inserts)
            expected.append(changed);
        else
            expected.last() = changed;
        QCOMPARE(storedValues(), expected);
        QCOMPARE(gridRows(), int(expected.size()));
        // After the change the list is reopened on its first row, not on the row just stored.
        QCOMPARE(gridCurrentRow(), 0);
        QCOMPARE(shown(), (QVariantList{"first", 0, 0, "10086"}));
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }

    void deleteAsksFirst()
    {
        QFETCH(bool, ok);
        seed(channel("first", 1, "启用", "10086"));
        seed(channel("second", 2, "禁用", "10010"));
        showWindow();
        selectRow(1);
        // Cancel leaves both rows; OK deletes the selected second row.
        m_dialogs.setNextAnswer(ok);
        click("deleteButton");
        verifyOneBox(Dialogs::Icon::Information, QStringLiteral("提示"), Dialogs::Buttons::OkCancel,
                     QStringLiteral("删除确认"));
        if (ok) {
            QCOMPARE(storedValues(), (QList<QVariantList>{channel("first", 1, "启用", "10086")}));
            QCOMPARE(shown(), (QVariantList{"first", 0, 0, "10086"}));
        } else {
            // Not re-opened either: the chosen row stays current.
            QCOMPARE(stored().size(), 2);
            QCOMPARE(gridCurrentRow(), 1);
            QCOMPARE(shown(), (QVariantList{"second", 1, 1, "10010"}));
        }
    }

    // The list opens empty: the controls and the key keep the deleted channel's values.
    void deletingTheLastRow()
    {
        seed(channel("only", 3, "禁用", "10086"));
        showWindow();
        m_dialogs.setNextAnswer(true);
        click("deleteButton");
        QCOMPARE(stored().size(), 0);
        QCOMPARE(gridRows(), 0);
        // After the last row goes, the controls still show its values: port 3 as index 2, 禁用 as 1.
        QCOMPARE(shown(), (QVariantList{"only", 2, 1, "10086"}));

        // The key still names the deleted row, so Modify and a confirmed Delete match nothing and
        // report nothing.
        click("modifyButton");
        m_dialogs.setNextAnswer(true);
        click("deleteButton");
        QCOMPARE(stored().size(), 0);

        // New inserts normally and its row is loaded: the next Delete removes it.
        click("newButton");
        QCOMPARE(storedValues(), (QList<QVariantList>{channel("only", 3, "禁用", "10086")}));
        QCOMPARE(gridRows(), 1);
        m_dialogs.setNextAnswer(true);
        click("deleteButton");
        QCOMPARE(stored().size(), 0);
        QCOMPARE(m_dialogs.errors(), QStringList());
    }

    void lengthLabel_data()
    {
        QTest::addColumn<QString>("typed");   // "\n" is the Enter key
        QTest::addColumn<QString>("label");
        // Erasing is a change, so the label reads 0 and not the initial text.
        QTest::newRow("erased") << "" << "当前：0个字";
        QTest::newRow("70 Chinese characters") << QString(70, QChar(u'短')) << "当前：70个字";
        // a, b, CR, LF, c: the Enter key counts as two characters, giving 5.
        QTest::newRow("two lines") << "ab\nc" << "当前：5个字";
        // H, i, the full-width comma, 你, 好, the blank and 1 give 7.
        QTest::newRow("mixed") << "Hi，你好 1" << "当前：7个字";
    }

    void lengthLabel()
    {
        QFETCH(QString, typed);
        QFETCH(QString, label);
        seed(channel("abc", 1, "启用", "10086"));
        showWindow();
        QCOMPARE(countText(), QStringLiteral("当前：3个字"));
        // The seeded "abc" gives 3 first; entering replaces it, so the label follows the typed
        // text.
        enter(typed, 0, 0, QStringLiteral("10086"));
        QCOMPARE(countText(), label);
    }

    // Setting the text that is shown is no change: the label keeps what it reads.
    void loadingTheSameTextIsNoChange()
    {
        // Moving between the two empty texts changes nothing in the memo, so the label keeps its
        // initial text.
        seed(channel("", 1, "启用", "10086"));
        seed(channel("", 2, "禁用", "10010"));
        seed(channel("same", 3, "启用", "10000"));
        seed(channel("same", 4, "禁用", "10001"));
        showWindow();
        QCOMPARE(memo()->toPlainText(), QString());
        QCOMPARE(countText(), Initial);
        selectRow(1);
        QCOMPARE(mobile()->text(), QStringLiteral("10010"));
        QCOMPARE(countText(), Initial);

        selectRow(2);
        QCOMPARE(countText(), QStringLiteral("当前：4个字"));
        // Watched only once "same" is shown; loading row 3 with the same text must not touch the
        // memo.
        QSignalSpy changes(memo(), &QPlainTextEdit::textChanged);
        selectRow(3);
        QCOMPARE(mobile()->text(), QStringLiteral("10001"));
        QCOMPARE(changes.size(), 0);
    }

    void failingStatement_data()
    {
        QTest::addColumn<QByteArray>("button");
        QTest::newRow("New") << QByteArray("newButton");
        QTest::newRow("Modify") << QByteArray("modifyButton");
    }

    // A number longer than its column is refused: one error box, the list as it was, the
    // operator's values kept.
    void failingStatement()
    {
        QFETCH(QByteArray, button);
        seed(channel("first", 1, "启用", "10086"));
        showWindow();
        // Inserted behind the window's back after the list was opened.
        seed(channel("added meanwhile", 2, "启用", "10010"));
        // 21 digits, longer than the column takes, so both the insert and the update fail.
        const QString tooLong(21, QLatin1Char('1'));
        enter(QStringLiteral("new text"), 6, 1, tooLong);
        click(button.constData());
        verifyOneErrorBox();
        QCOMPARE(storedValues(), (QList<QVariantList>{channel("first", 1, "启用", "10086"),
                                                      channel("added meanwhile", 2, "启用", "10010")}));
        // After a failure the list is not reopened, so the row added meanwhile stays out of the
        // grid.
        QCOMPARE(gridRows(), 1);
        QCOMPARE(shown(), (QVariantList{"new text", 6, 1, tooLong}));
        QVERIFY(m_window->isVisible());
    }

    // The window opens all the same, with an empty grid; each button tries anew.
    void listCannotOpen()
    {
        // Renaming the table makes every statement of the window on content fail.
        QVERIFY(m_f->db.exec(QStringLiteral("alter table content rename to content_away")));
        showWindow();
        verifyOneErrorBox();
        QVERIFY(m_window->isVisible());
        QCOMPARE(gridRows(), 0);
        QCOMPARE(countText(), Initial);

        enter(QStringLiteral("text"), 1, 0, QStringLiteral("10086"));
        // Cleared first so that verifyOneErrorBox() counts only the box from this click.
        m_dialogs.clear();
        click("newButton");
        verifyOneErrorBox();

        QVERIFY(m_f->db.exec(QStringLiteral("alter table content_away rename to content")));
        m_dialogs.clear();
        click("newButton");
        QVERIFY(m_dialogs.shown.isEmpty());
        // Once the table is back, New works: index 1 stores port 2 and state index 0 stores 启用.
        QCOMPARE(storedValues(), (QList<QVariantList>{channel("text", 2, "启用", "10086")}));
        QCOMPARE(gridRows(), 1);
    }

    // No button answers Enter or Esc; Close ends the showing and saves nothing.
    void keysAndClose()
    {
        seed(channel("first", 1, "启用", "10086"));
        showWindow();
        enter(QStringLiteral("typed"), 1, 1, QStringLiteral("139"));
        // Both the main Return key and the keypad Enter are tried.
        QTest::keyClick(mobile(), Qt::Key_Return);
        QTest::keyClick(mobile(), Qt::Key_Enter);
        QTest::keyClick(mobile(), Qt::Key_Escape);
        QTest::keyClick(grid(), Qt::Key_Escape);
        QVERIFY(m_window->isVisible());
        QVERIFY(m_dialogs.shown.isEmpty());
        QCOMPARE(stored().size(), 1);

        click("closeButton");
        // Close only hides the window; m_window still owns it until cleanup().
        QVERIFY(!m_window->isVisible());
        QCOMPARE(storedValues(), (QList<QVariantList>{channel("first", 1, "启用", "10086")}));
    }
};

// QTEST_MAIN makes the QApplication the widgets need and runs every private slot as a test.
QTEST_MAIN(TestChannelWindow)
#include "tst_channelwindow.moc"
