/*
 * Drives the main window's Start, Stop and close paths through MainWindowFixture with a scripted
 * FakeModemLibrary, once for each engine row that initTestCase_data adds. Every test gets a fresh
 * fixture from init. It prepares the databases and channel rows, shows the window and clicks
 * toolbar buttons by object name. It then compares the fake's recorded calls, the status panels
 * and their history, the log lines, the error dialogs and the timers. cleanup drops the fixture so
 * that no window or connection carries over into the next test.
 */
#include "MainWindowFixture.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using Engine = TestDatabase::Engine;

// Start, Stop, closing and the connection texts, through the real main window over the
// Gateway with scripted modems, on every database engine.
class TestStartStop : public QObject
{
    Q_OBJECT

private:
    // Rebuilt for each test; m_fake points at this fixture's modems, so it is valid only until
    // cleanup resets the fixture.
    std::unique_ptr<MainWindowFixture> m_fixture;
    FakeModemLibrary *m_fake = nullptr;

    // Reads the global engine column, so it works only inside a test run for a data row. With
    // "Buad=115200" in extraSettings, Start connects at 115200 instead of the 9600 seen without
    // it.
    void prepare(const QStringList &extraSettings = {})
    {
        QFETCH_GLOBAL(Engine, engine);
        QVERIFY2(m_fixture->prepareDatabases(engine, extraSettings), qPrintable(m_fixture->errorText()));
    }

    // A failed QVERIFY returns from this helper only: the failure is recorded, but the calling
    // test goes on.
    void addChannel(int port, const QString &state) { QVERIFY(m_fixture->addChannel(port, state)); }

    // Running means Stop and the record windows are enabled while Start and Settings are not;
    // About stays enabled either way. The check goes through each button's action, so the hidden
    // statistics button is covered too.
    void verifyRunningState(bool running)
    {
        // The hidden statistics button follows the state through its action.
        auto enabled = [this](const char *name) {
            return m_fixture->button(QLatin1String(name))->defaultAction()->isEnabled();
        };
        for (const char *name : {"startButton", "settingsButton"})
            QCOMPARE(enabled(name), !running);
        for (const char *name : {"stopButton", "statisticsButton", "channelsButton", "customersButton", "historyButton"})
            QCOMPARE(enabled(name), running);
        QVERIFY(enabled("aboutButton"));
    }

    bool timerOn(const char *name) const { return m_fixture->timerOn(name); }

private slots:
    // One global row per engine, so each test below runs once for every engine.
    void initTestCase_data() { TestDatabase::addEngineRows(); }

    void init()
    {
        m_fixture = std::make_unique<MainWindowFixture>();
        m_fake = &m_fixture->modems;
    }

    void cleanup() { m_fixture.reset(); }

    // Only port 3 is given a scripted connection, so port 5 fails and port 7, being disabled, is
    // never asked. panelHistory(1).mid(1) skips the panel's first entry, before Start.
    void startOpensEachEnabledChannel()
    {
        prepare({QStringLiteral("Buad=115200")});
        addChannel(3, QStringLiteral("启用"));
        addChannel(5, QStringLiteral("启用"));
        addChannel(7, QStringLiteral("禁用"));
        m_fake->setConnection(3, 1, QStringLiteral("WAVECOM WMOD2"));
        m_fixture->show(*m_fake);

        QVERIFY(m_fixture->click(QStringLiteral("startButton")));
        QVERIFY(m_fixture->dialogs.shown.isEmpty());
        // The calls follow the order in which the channels were added, each at the Buad rate.
        QCOMPARE(m_fake->calls(), QStringList({"Sms_Connection(3,115200)", "Sms_Connection(5,115200)"}));
        QCOMPARE(m_fixture->panelHistory(1).mid(1),
                 QStringList({"COM3端口的短信机:已连接,芯片为:WAVECOM WMOD2!", "COM5端口的短信机:连接失败"}));
        QCOMPARE(m_fixture->logTexts(), QStringList({"COM3端口的短信机已连接,芯片为:WAVECOM WMOD2!",
                                                     "COM5端口的短信机连接失败", "数据库连接成功.",
                                                     "外部数据库连接成功."}));
        QVERIFY(timerOn("Timer1") && timerOn("Timer2") && timerOn("Timer3"));
        verifyRunningState(true);
    }

    // With no enabled channel, no modem is asked, yet Start still brings up the databases and all
    // three timers.
    void startWithoutChannels()
    {
        prepare();
        addChannel(4, QStringLiteral("禁用"));
        m_fixture->show(*m_fake);
        QVERIFY(m_fixture->click(QStringLiteral("startButton")));
        QCOMPARE(m_fake->calls(), QStringList());
        QCOMPARE(m_fixture->panel(1), QStringLiteral("短信机：已断开"));
        QCOMPARE(m_fixture->logTexts(), QStringList({"数据库连接成功.", "外部数据库连接成功."}));
        QVERIFY(timerOn("Timer1") && timerOn("Timer2") && timerOn("Timer3"));
        verifyRunningState(true);
    }

    // Rows on the same port are not merged: each one makes its own call, at the default 9600.
    void twoChannelsOnOnePortAskTwice()
    {
        prepare();
        addChannel(2, QStringLiteral("启用"));
        addChannel(2, QStringLiteral("启用"));
        m_fixture->show(*m_fake);
        QVERIFY(m_fixture->click(QStringLiteral("startButton")));
        QCOMPARE(m_fake->calls(), QStringList({"Sms_Connection(2,9600)", "Sms_Connection(2,9600)"}));
    }

    // The About click comes before Start; Start leaves only its own two database lines in the log.
    void startEmptiesTheLog()
    {
        prepare();
        m_fixture->show(*m_fake);
        QVERIFY(m_fixture->click(QStringLiteral("aboutButton")));
        QVERIFY(m_fixture->click(QStringLiteral("startButton")));
        QCOMPARE(m_fixture->logTexts(), QStringList({"数据库连接成功.", "外部数据库连接成功."}));
    }

    // An empty AdoConn keeps the main database from connecting. Start then shows one error, logs
    // nothing, asks no modem and leaves panel 0 at its connecting text and the window stopped.
    void startFailsWithoutMainDatabase()
    {
        m_fixture->writeSettings({QStringLiteral("AdoConn=")});
        m_fixture->show(*m_fake);
        QVERIFY(m_fixture->click(QStringLiteral("aboutButton")));
        QVERIFY(m_fixture->click(QStringLiteral("startButton")));

        QCOMPARE(m_fixture->dialogs.errors().size(), 1);
        QVERIFY(!m_fixture->dialogs.errors().first().isEmpty());
        QCOMPARE(m_fixture->memoLines(), QStringList());
        QCOMPARE(m_fake->calls(), QStringList());
        QCOMPARE(m_fixture->panel(0), QStringLiteral("数据库：正在连接,请稍候..."));
        QVERIFY(!timerOn("Timer1") && !timerOn("Timer2") && !timerOn("Timer3"));
        verifyRunningState(false);
        // Start can be pressed again.
        QVERIFY(m_fixture->click(QStringLiteral("startButton")));
        QCOMPARE(m_fixture->dialogs.errors().size(), 2);
    }

    // History is cleared first so that only Start's entries count. Start connects the main
    // database, disconnects it and connects it again; these seven entries pin that exact order.
    void connectDatabasesShowsEachStep()
    {
        prepare();
        m_fixture->show(*m_fake);
        m_fixture->clearPanelHistory();
        QVERIFY(m_fixture->click(QStringLiteral("startButton")));
        QCOMPARE(m_fixture->panelHistory(0),
                 QStringList({"数据库：正在连接,请稍候...", "数据库：已连接", "数据库：正在断开,请稍候...",
                              "数据库：已断开", "数据库：正在连接,请稍候...", "数据库：已连接", "数据库：已连接"}));
        QCOMPARE(m_fixture->panelHistory(4), QStringList({"外部数据库：已连接"}));
        QCOMPARE(m_fixture->logTexts(), QStringList({"数据库连接成功.", "外部数据库连接成功."}));
    }

    // The external database's failure is reported as its own; panel 0 keeps the truth.
    void failingExternalDatabaseIsNamed()
    {
        prepare({QStringLiteral("OutConn=")});
        m_fixture->show(*m_fake);
        QVERIFY(m_fixture->click(QStringLiteral("startButton")));
        QCOMPARE(m_fixture->panel(0), QStringLiteral("数据库：已连接"));
        QCOMPARE(m_fixture->panel(4), QStringLiteral("外部数据库：连接失败"));
        QCOMPARE(m_fixture->logTexts(), QStringList({"数据库连接成功.", "外部数据库连接失败."}));
        QVERIFY(m_fixture->dialogs.shown.isEmpty());
        verifyRunningState(true);
    }

    // onCall fires on the modem call for port 1, after the channels were read. For SQLite, a
    // folder put in the file's place makes reopening fail; other engines drop the database.
    void failingMainDatabaseInConnectDatabases()
    {
        prepare();
        addChannel(1, QStringLiteral("启用"));
        // The main database goes away between the channel query and the connecting.
        m_fake->onCall = [this](const FakeModemLibrary::Call &) {
            if (m_fixture->db->engine() == Engine::SQLite) {
                QFile::remove(m_fixture->db->filePath());
                QDir().mkpath(m_fixture->db->filePath());
            } else {
                m_fixture->db->exec(QStringLiteral("drop database ") + m_fixture->db->databaseName());
            }
        };
        m_fixture->show(*m_fake);
        QVERIFY(m_fixture->click(QStringLiteral("startButton")));
        // The failure shows on panel 0 and in the log with no dialog, and Start still counts as
        // running.
        QCOMPARE(m_fixture->panel(0), QStringLiteral("数据库：连接失败"));
        QCOMPARE(m_fixture->panel(4), QString());
        QCOMPARE(m_fixture->logTexts(), QStringList({"COM1端口的短信机连接失败", "数据库连接失败."}));
        QVERIFY(m_fixture->dialogs.shown.isEmpty());
        QVERIFY(timerOn("Timer1") && timerOn("Timer2") && timerOn("Timer3"));
        verifyRunningState(true);
    }

    // Start's calls and panel entries are cleared so that only Stop's effects are compared.
    void stopReleasesModemsAndConnections()
    {
        prepare();
        addChannel(1, QStringLiteral("启用"));
        m_fake->setConnection(1, 1, QStringLiteral("chip"));
        m_fixture->show(*m_fake);
        QVERIFY(m_fixture->click(QStringLiteral("startButton")));
        m_fake->clearLog();
        m_fixture->clearPanelHistory();

        QVERIFY(m_fixture->click(QStringLiteral("stopButton")));
        QCOMPARE(m_fake->calls(), QStringList({"Sms_Disconnection()"}));
        QCOMPARE(m_fixture->panel(1), QStringLiteral("短信机:已断开"));
        QCOMPARE(m_fixture->panelHistory(0), QStringList({"数据库：正在断开,请稍候...", "数据库：已断开"}));
        QCOMPARE(m_fixture->panel(4), QStringLiteral("外部数据库：已连接"));
        // mid(3) skips Start's three log lines: the port 1 line and the two database lines.
        QCOMPARE(m_fixture->logTexts().mid(3), QStringList({"短信机已断开", "数据库已断开."}));
        QVERIFY(!timerOn("Timer1") && !timerOn("Timer2"));
        // Stop leaves Timer3 running and the external database connected.
        QVERIFY(timerOn("Timer3"));
        verifyRunningState(false);
    }

    void stopWithoutModemStillDisconnects()
    {
        prepare();
        m_fixture->show(*m_fake);
        QVERIFY(m_fixture->click(QStringLiteral("startButton")));
        QVERIFY(m_fixture->click(QStringLiteral("stopButton")));
        // Stop releases the modem library even when no channel was ever connected.
        QCOMPARE(m_fake->calls(), QStringList({"Sms_Disconnection()"}));
    }

    void closingWithoutStart()
    {
        prepare();
        m_fixture->show(*m_fake);
        m_fixture->clearPanelHistory();
        m_fixture->closeWindow();
        // Closing always releases the modem library, but without Start it leaves panel 0 and the
        // log alone.
        QCOMPARE(m_fake->calls(), QStringList({"Sms_Disconnection()"}));
        QCOMPARE(m_fixture->panelHistory(0), QStringList());
        QCOMPARE(m_fixture->memoLines(), QStringList());
    }

    void closingWhileRunning()
    {
        prepare();
        m_fixture->show(*m_fake);
        QVERIFY(m_fixture->click(QStringLiteral("startButton")));
        const QStringList log = m_fixture->memoLines();
        m_fixture->clearPanelHistory();
        // Closing while running disconnects the main database but writes no log line.
        m_fixture->closeWindow();
        QCOMPARE(m_fake->calls(), QStringList({"Sms_Disconnection()"}));
        QCOMPARE(m_fixture->panelHistory(0), QStringList({"数据库：正在断开,请稍候...", "数据库：已断开"}));
        QCOMPARE(m_fixture->memoLines(), log);
        QVERIFY(!timerOn("Timer1") && !timerOn("Timer2"));
    }

    void closingAfterStopWritesNothing()
    {
        prepare();
        m_fixture->show(*m_fake);
        QVERIFY(m_fixture->click(QStringLiteral("startButton")));
        QVERIFY(m_fixture->click(QStringLiteral("stopButton")));
        m_fixture->clearPanelHistory();
        // Stop already disconnected, so closing adds nothing to panel 0.
        m_fixture->closeWindow();
        QCOMPARE(m_fixture->panelHistory(0), QStringList());
    }

    // A timer still on keeps its period: Start does not restart it.
    void startKeepsARunningTimer()
    {
        prepare();
        m_fixture->show(*m_fake);
        QVERIFY(m_fixture->click(QStringLiteral("startButton")));
        QVERIFY(m_fixture->click(QStringLiteral("stopButton")));
        QTimer *timer3 = m_fixture->timer(QStringLiteral("Timer3"));
        QVERIFY(timer3->isActive());
        // Had Start restarted Timer3, its remaining time would be back near a full period; after
        // the 300 ms wait it must be about 300 ms below this value.
        const int before = timer3->remainingTime();
        QTest::qWait(300);
        QVERIFY(m_fixture->click(QStringLiteral("startButton")));
        QVERIFY(timer3->remainingTime() < before);
    }
};

QTEST_MAIN(TestStartStop)
#include "tst_startstop.moc"
