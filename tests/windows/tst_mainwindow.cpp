/*
 * Drives MainWindow through a real Gateway that reads SMS.ini from a fresh temporary directory
 * with a space in its name, while using FakeDialogs and modem calls that do nothing. init creates
 * the directory for each test. A test may then write settings, and showWindow builds the gateway
 * and window, which read those settings once. cleanup destroys the window, then the gateway, then
 * the directory, because the window holds references to the gateway and the gateway works in that
 * directory. The tests check captions, status panels, the toolbar layout, the log memo's clearing
 * rule driven by ClearInfoLineCount, and how the settings button opens the file.
 */
#include "FakeDialogs.h"
#include "MainWindowFixture.h"
#include "Gateway.h"
#include "MainWindow.h"
#include "ModemLibrary.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

// The window's tests here never reach the modems.
class UnusedModems final : public ModemLibrary
{
public:
    // Every modem call returns 0 and does nothing.
    int Sms_Connection(int, int, QString &) override { return 0; }
    int Sms_Disconnection() override { return 0; }
    int Sms_Send(const QString &, const QString &) override { return 0; }
    int Sms_NewFlag() override { return 0; }
    int Sms_Receive(const QString &, QString &) override { return 0; }
    int Sms_Delete(const QString &) override { return 0; }
};

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so that each test gets a new directory and can drop it in cleanup.
    std::unique_ptr<QTemporaryDir> m_dir;
    FakeDialogs m_dialogs;
    UnusedModems m_modems;
    std::unique_ptr<Gateway> m_gateway;
    // Declared after m_gateway, since the window is built on a reference to it.
    std::unique_ptr<MainWindow> m_window;

    // Must run before showWindow, because settings are read when the window is shown; Truncate
    // replaces any earlier contents.
    void writeSettings(const QByteArray &bytes)
    {
        QFile file(m_dir->filePath(QStringLiteral("SMS.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    void showWindow()
    {
        m_gateway = std::make_unique<Gateway>(m_modems, m_dir->path());
        m_window = std::make_unique<MainWindow>(*m_gateway, m_dialogs);
        m_window->show();
        // Waiting for exposure ensures that mouse clicks reach visible widgets.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    QToolButton *button(const char *name) const
    {
        auto *b = m_window->findChild<QToolButton *>(QLatin1String(name));
        // Aborts with the name, rather than failing later on a null pointer.
        if (!b)
            qFatal("no tool button %s", name);
        return b;
    }

    void click(const char *name)
    {
        QToolButton *b = button(name);
        // A click on a hidden or disabled button would do nothing unnoticed, so the test fails
        // here instead.
        QVERIFY2(b->isVisible() && b->isEnabled(), name);
        QTest::mouseClick(b, Qt::LeftButton);
    }

    QString panel(int i) const
    {
        // statusPanelName(i) gives the object name of the i-th status bar label.
        return m_window->findChild<QLabel *>(statusPanelName(i))->text();
    }

    QPlainTextEdit *memo() const { return m_window->findChild<QPlainTextEdit *>(QStringLiteral("logView")); }
    // An empty memo yields one empty string, not an empty list.
    QStringList memoLines() const { return memo()->toPlainText().split(QLatin1Char('\n')); }

private slots:
    void init()
    {
        // QTemporaryDir replaces XXXXXX; the space in "kelmor dir" is what
        // settingsButtonOpensTheFileAsOneArgument relies on.
        m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kelmor dir XXXXXX"));
        m_dialogs.clear();
    }

    void cleanup()
    {
        m_window.reset();
        m_gateway.reset();
        m_dir.reset();
    }

    void initialState()
    {
        showWindow();
        QCOMPARE(m_window->objectName(), QStringLiteral("MainWindow"));
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Kelmor"));
        QVERIFY(!(m_window->windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(m_window->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(m_window->windowFlags() & Qt::WindowCloseButtonHint);

        QCOMPARE(panel(0), QStringLiteral("数据库：已断开"));
        QCOMPARE(panel(1), QStringLiteral("短信机：已断开"));
        QCOMPARE(panel(2), QStringLiteral("发送短信：0条"));
        QCOMPARE(panel(3), QStringLiteral("收到短信：0条"));
        QCOMPARE(panel(4), QString());
        const int widths[] = {120, 360, 120, 120, 120};
        for (int i = 0; i < 5; ++i)
            QCOMPARE(m_window->findChild<QLabel *>(statusPanelName(i))->width(), widths[i]);

        // The gateway's timers are found by the names Timer1 to Timer3.
        for (QTimer *timer : m_gateway->findChildren<QTimer *>(QRegularExpression(QStringLiteral("^Timer[123]$")))) {
            QVERIFY(!timer->isActive());
            QCOMPARE(timer->interval(), 1000);
        }
        // The count keeps the loop above from passing when no timer is found.
        QCOMPARE(m_gateway->findChildren<QTimer *>(QRegularExpression(QStringLiteral("^Timer[123]$"))).size(), 3);

        QVERIFY(memo()->toPlainText().isEmpty());
        QVERIFY(!memo()->isReadOnly());
        QCOMPARE(memo()->lineWrapMode(), QPlainTextEdit::NoWrap);
    }

    void toolBarInStoppedState_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("enabled");

        QTest::newRow("start") << "startButton" << "启动" << true << true;
        QTest::newRow("stop") << "stopButton" << "关闭" << true << false;
        QTest::newRow("settings") << "settingsButton" << "配置" << true << true;
        // The statistics button exists but is hidden.
        QTest::newRow("statistics") << "statisticsButton" << "统计" << false << false;
        QTest::newRow("channels") << "channelsButton" << "发送号码" << true << false;
        QTest::newRow("customers") << "customersButton" << "客户信息" << true << false;
        QTest::newRow("history") << "historyButton" << "收发明细" << true << false;
        QTest::newRow("about") << "aboutButton" << "关于系统" << true << true;
    }

    void toolBarInStoppedState()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(bool, visible);
        QFETCH(bool, enabled);
        showWindow();
        QToolButton *b = button(name.toLatin1().constData());
        QCOMPARE(b->text(), caption);
        QCOMPARE(b->isVisible(), visible);
        QCOMPARE(b->isEnabled(), enabled);
        QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        QVERIFY(!b->icon().isNull());
    }

    void toolBarOrderAndSeparators()
    {
        showWindow();
        const auto *toolBar = m_window->findChild<QToolBar *>(QStringLiteral("toolBar"));
        QStringList layout;
        for (QAction *a : toolBar->actions()) {
            const auto *b = qobject_cast<QToolButton *>(toolBar->widgetForAction(a));
            // Separators show as "|", and hidden items get a "(hidden)" suffix; b is only used for
            // non-separator actions.
            layout << (a->isSeparator() ? QStringLiteral("|") : b->text()) + (a->isVisible() ? "" : "(hidden)");
        }
        QCOMPARE(layout.join(QLatin1Char(' ')),
                 QStringLiteral("| 启动 | 关闭 | 配置 | 统计(hidden) |(hidden) 发送号码 | 客户信息 | 收发明细 | 关于系统 |"));
    }

    void aboutText()
    {
        showWindow();
        click("aboutButton");
        const QStringList lines = memoLines();
        QCOMPARE(lines.size(), 16);
        // The about text opens with a 79-star border and closes with an 80-star one.
        QCOMPARE(lines.first(), QString(79, QLatin1Char('*')));
        QCOMPARE(lines.at(1), QStringLiteral("*功能简述 : Kelmor"));
        QCOMPARE(lines.at(4), QStringLiteral("*           2. 支持长短信"));
        QCOMPARE(lines.at(12), QStringLiteral("*           10. 系统支持的短信猫为Wavecom芯片"));
        QCOMPARE(lines.at(13), QString(80, QLatin1Char('*')));
        QCOMPARE(lines.at(14), QString());
        // The manual's path is built from the settings directory.
        QCOMPARE(lines.at(15), QStringLiteral("Kelmor使用说明书:") + m_dir->path() + QStringLiteral("/Kelmor使用说明书.doc"));
        // The about text goes to the memo only, with no dialog.
        QVERIFY(m_dialogs.shown.isEmpty());
    }

    void clearingRule_data()
    {
        QTest::addColumn<QByteArray>("limit");
        QTest::addColumn<int>("presses");
        QTest::addColumn<int>("linesLeft");

        // One press appends 16 lines; a count equal to the limit keeps every line.
        QTest::newRow("exactly at the limit") << QByteArray("16") << 1 << 16;
        QTest::newRow("one over empties, the rest follows") << QByteArray("16") << 2 << 15;
        // Emptied at lines 6 and 12 of the about text: lines 13 to 16 remain.
        QTest::newRow("emptied in the middle") << QByteArray("5") << 1 << 4;
        // A limit of zero or below empties the memo on every line.
        QTest::newRow("zero") << QByteArray("0") << 1 << 0;
        QTest::newRow("negative") << QByteArray("-3") << 1 << 0;
    }

    void clearingRule()
    {
        QFETCH(QByteArray, limit);
        QFETCH(int, presses);
        QFETCH(int, linesLeft);
        writeSettings("[Option]\nClearInfoLineCount=" + limit + "\n");
        showWindow();
        for (int i = 0; i < presses; ++i)
            click("aboutButton");
        const QString text = memo()->toPlainText();
        // Empty text is counted as 0 lines, because splitting it would give one empty string.
        QCOMPARE(text.isEmpty() ? 0 : int(text.split(QLatin1Char('\n')).size()), linesLeft);
        if (linesLeft > 0)
            QVERIFY(text.endsWith(QStringLiteral("Kelmor使用说明书.doc")));
    }

    // An empty line that lands in an emptied memo is a line like any other: it is shown and
    // counted.
    void emptyLineCountsInAnEmptiedMemo_data()
    {
        QTest::addColumn<QByteArray>("limit");
        QTest::addColumn<int>("linesBefore");
        QTest::addColumn<QStringList>("linesLeft");
        // %1 stands for the directory path and is replaced in the test slot.
        const QString manual = QStringLiteral("Kelmor使用说明书:%1/Kelmor使用说明书.doc");
        // Emptied last at line 14 of the about text, the line before the empty one.
        QTest::newRow("3, two lines before") << QByteArray("3") << 2 << QStringList({QString(), manual});
        QTest::newRow("2, one line before") << QByteArray("2") << 1 << QStringList({QString(), manual});
        // Emptied at every even line, the manual's line (16) too.
        QTest::newRow("1") << QByteArray("1") << 0 << QStringList();
    }

    void emptyLineCountsInAnEmptiedMemo()
    {
        QFETCH(QByteArray, limit);
        QFETCH(int, linesBefore);
        QFETCH(QStringList, linesLeft);
        writeSettings("[Option]\nClearInfoLineCount=" + limit + "\n");
        showWindow();
        for (int i = 0; i < linesBefore; ++i)
            memo()->appendPlainText(QStringLiteral("before %1").arg(i));
        click("aboutButton");
        const QString text = memo()->toPlainText();
        // A memo with no text compares as an empty list.
        QCOMPARE(text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n')),
                 linesLeft.replaceInStrings(QStringLiteral("%1"), m_dir->path()));
    }

    // A line typed and ended with Return leaves an empty last line that does not count; the
    // next log line takes its place instead of leaving it empty above.
    void logLineFillsTheEmptyLastLine()
    {
        showWindow();
        memo()->setFocus();
        QTest::keyClicks(memo(), QStringLiteral("typed"));
        // Return leaves an empty last line after "typed".
        QTest::keyClick(memo(), Qt::Key_Return);
        click("aboutButton");
        const QStringList lines = memoLines();
        // One typed line plus the 16 lines of the about text; the about text starts on the line
        // the empty one occupied.
        QCOMPARE(lines.size(), 17);
        QCOMPARE(lines.at(0), QStringLiteral("typed"));
        QCOMPARE(lines.at(1), QString(79, QLatin1Char('*')));
        QCOMPARE(lines.at(15), QString());
    }

    void typingPastTheLimitEmptiesTheMemo()
    {
        writeSettings("[Option]\nClearInfoLineCount=2\n");
        showWindow();
        memo()->setFocus();
        QTest::keyClicks(memo(), QStringLiteral("a"));
        QTest::keyClick(memo(), Qt::Key_Return);
        QTest::keyClicks(memo(), QStringLiteral("b"));
        QTest::keyClick(memo(), Qt::Key_Return);
        QCOMPARE(memo()->toPlainText(), QStringLiteral("a\nb\n"));   // the empty last line does not count
        // Typing into the empty last line makes it a third counted line, over the limit of 2, so
        // the memo is emptied and the "c" goes with it.
        QTest::keyClicks(memo(), QStringLiteral("c"));
        QCOMPARE(memo()->toPlainText(), QString());
    }

    void settingsButtonOpensTheFileAsOneArgument()
    {
        showWindow();
        QList<QUrl> opened;
        // Replaces the real opener, so no outside program is launched; true reports success.
        m_window->setUrlOpener([&](const QUrl &url) {
            opened.append(url);
            return true;
        });
        click("settingsButton");
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened.first().isLocalFile());
        QCOMPARE(opened.first().toLocalFile(), m_dir->path() + QStringLiteral("/SMS.ini"));
        // Confirms the path really contains a space, so the single-URL check above means
        // something.
        QVERIFY(m_dir->path().contains(QLatin1Char(' ')));
        QVERIFY(m_dialogs.shown.isEmpty());
    }

    // With no program to open it, the operator learns where the file is.
    void settingsButtonSaysWhenNothingOpensTheFile()
    {
        showWindow();
        // A false return means no program could open the file.
        m_window->setUrlOpener([](const QUrl &) { return false; });
        click("settingsButton");
        QCOMPARE(m_dialogs.errors(), QStringList({QStringLiteral("没有可以打开配置文件的程序:") + m_dir->path()
                                                  + QStringLiteral("/SMS.ini")}));
    }

    void settingsAreReadOncePerShow()
    {
        writeSettings("[Option]\nClearInfoLineCount=16\n");
        showWindow();
        // Written after showing; if it were read again, a limit of 0 would empty the memo on every
        // line.
        writeSettings("[Option]\nClearInfoLineCount=0\n");
        click("aboutButton");
        QCOMPARE(m_gateway->settings().clearInfoLineCount, 16);
        // All 16 lines remain under the limit of 16 that was read when the window was shown.
        QCOMPARE(memoLines().size(), 16);
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
