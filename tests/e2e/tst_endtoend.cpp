/*
 * Each test starts simulated modems, points the library at them, and writes the program settings
 * and one enabled channel through prepareProgram. It then queues rows in send and delivers replies
 * into the simulator before pressing start. Checks wait, up to minutes, for rows to move from send
 * to sendHis or sendFailed and for replies to land in Rece, and compare what the simulator
 * received, the status panels, the log and the absence of dialogs. initTestCase_data gives every
 * slot one run per engine, read back with QFETCH_GLOBAL, and the first two tests reopen the modems
 * after stop to show they hold no unread replies.
 */
#include "MainWindowFixture.h"
#include "ModemSim.h"
#include "SmsModemLibrary.h"
#include "TestDatabase.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using Engine = TestDatabase::Engine;

namespace {
// At 67 characters per concatenated UCS2 part, 180 characters must be split when sent and arrive
// joined.
const QString LongChinese = QString(180, QChar(0x4F60));   // three UCS2 parts
// Number, text.
const QString QueueMessage = QStringLiteral("insert into send (ReceMobile, SendMobile, Content, SendTime, SendCount) "
                                            "values (?, '10086', ?, '2014-02-24 09:00:00', 0)");
// The Chinese characters force UCS2, and at 153 characters this reply is longer than one UCS2 part
// yet must be stored whole.
const QString LongReply = QStringLiteral("回复") + QString(150, QLatin1Char('x')) + QStringLiteral("完");
} // namespace

// The real program road: the main window, libsms and a simulated modem on a
// pseudo-terminal, on every database engine.
class TestEndToEnd : public QObject
{
    Q_OBJECT

private:
    // SMS.ini over `db`, and one enabled channel on COM1.
    static bool prepareProgram(MainWindowFixture &fixture, TestDatabase &db)
    {
        fixture.writeSettings({QStringLiteral("AdoConn=") + db.connectionString(), QStringLiteral("DatabaseType=2"),
                               QStringLiteral("Port=10"), QStringLiteral("Buad=115200")});
        // Channel 1 is the one that sim.useAs(1) answers as.
        return db.exec(QStringLiteral("insert into content (Content, Port, IsStop, Tel) values ('x', 1, '启用', '10086')"));
    }

private slots:
    void initTestCase_data() { TestDatabase::addEngineRows(); }
    void initTestCase()
    {
        // With no engine reachable, every test is skipped here at once.
        if (TestDatabase::enginesToTest().isEmpty())
            QSKIP("no engine of this suite is available");
    }

    void queuedMessagesGoOutAndRepliesComeIn()
    {
        QFETCH_GLOBAL(Engine, engine);
        ModemSim sim;
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        // Makes the simulator answer as modem 1, the channel that prepareProgram enables.
        sim.useAs(1);
        TestDatabase db(engine);
        KELMOR_VERIFY_DATABASE(db);

        MainWindowFixture fixture;
        QVERIFY(prepareProgram(fixture, db));
        QVERIFY(db.exec(QueueMessage, {QStringLiteral("13800138000"), QStringLiteral("Hello, it's me")}));
        QVERIFY(db.exec(QueueMessage, {QStringLiteral("13900139000"), QStringLiteral("你好，世界")}));
        QVERIFY(db.exec(QueueMessage, {QStringLiteral("+8613700137000"), LongChinese}));
        // The replies wait on the modem before the program starts, so the first reading finds
        // them.
        sim.deliver(QStringLiteral("13600136000"), QDateTime(QDate(2026, 12, 1), QTime(8, 30, 0)),
                    QStringLiteral("收到，谢谢"));
        sim.deliver(QStringLiteral("13500135000"), QDateTime(QDate(2026, 12, 1), QTime(8, 31, 0)), LongReply);

        SmsModemLibrary modems;
        fixture.show(modems);
        QVERIFY(fixture.click(QStringLiteral("startButton")));
        // Only the start is compared; the chip name after it comes from the simulator.
        QVERIFY2(fixture.panel(1).startsWith(QStringLiteral("COM1端口的短信机:已连接,芯片为:")),
                 qPrintable(fixture.panel(1)));

        // Up to two minutes for all three messages to be sent and moved out of send into sendHis.
        QTRY_COMPARE_WITH_TIMEOUT(db.count(QStringLiteral("sendHis")), 3, 120000);
        QCOMPARE(db.count(QStringLiteral("send")), 0);
        QTRY_COMPARE_WITH_TIMEOUT(db.count(QStringLiteral("Rece")), 2, 120000);
        QVERIFY(fixture.dialogs.shown.isEmpty());

        // Texts keyed by number, each a message as the modem took it; long ones must come out
        // joined.
        QMap<QString, QString> arrived;
        for (const ModemSim::Sent &s : sim.sent())
            arrived.insert(s.number, s.text);
        QCOMPARE(arrived.value(QStringLiteral("13800138000")), QStringLiteral("Hello, it's me"));
        QCOMPARE(arrived.value(QStringLiteral("13900139000")), QStringLiteral("你好，世界"));
        QCOMPARE(arrived.value(QStringLiteral("+8613700137000")), LongChinese);
        QCOMPARE(fixture.panel(2), QStringLiteral("发送短信：3条"));

        // The second column holds each reply's sending time as text, which also orders the rows;
        // the long reply must be stored whole.
        QCOMPARE(db.rows(QStringLiteral("select ReceMobile, SendMobile, Content from Rece order by SendMobile")),
                 QList<QVariantList>({{"13600136000", "2026-12-01 08:30:00", "收到，谢谢"},
                                      {"13500135000", "2026-12-01 08:31:00", LongReply}}));
        QCOMPARE(fixture.panel(3), QStringLiteral("接收短信：2条"));

        // Stored replies are gone from the modem.
        QVERIFY(fixture.click(QStringLiteral("stopButton")));
        QString chip;
        // Reconnecting to modem 1 after stop lets the library report the modem's new-message
        // state.
        QVERIFY(modems.Sms_Connection(1, 115200, chip) != 0);
        QCOMPARE(modems.Sms_NewFlag(), 0);
        modems.Sms_Disconnection();
    }

    // An 8-bit reply whose data holds a 00 octet is stored whole, the NUL as U+FFFD, and
    // holds back none of the replies listed after it, on its modem or on the next one.
    void replyHoldingNulHoldsBackNoReply()
    {
        QFETCH_GLOBAL(Engine, engine);
        ModemSim first;
        ModemSim second;
        QVERIFY2(first.start(), qPrintable(first.errorString()));
        QVERIFY2(second.start(), qPrintable(second.errorString()));
        // Writes a modem settings file that maps channels 1 and 2 to the two simulators' devices,
        // and makes the library use it.
        ModemSim::useModemIni(ModemSim::writeModemIni(first.folder(), {{1, first.device()}, {2, second.device()}}));
        TestDatabase db(engine);
        KELMOR_VERIFY_DATABASE(db);
        MainWindowFixture fixture;
        QVERIFY(prepareProgram(fixture, db));
        // Enables a second channel on port 2 for the second simulator.
        QVERIFY(db.exec(QStringLiteral("insert into content (Content, Port, IsStop, Tel) values ('y', 2, '启用', '10010')")));
        // From 13700000002, sent 2026-12-16 18:04:20, 8-bit data "R000002 x", 00, "y".
        first.deliverPdus({QStringLiteral("0891683108000000F0040B813107000000F20004622161814002230B5230303030303220780079")});
        const QDateTime at(QDate(2026, 12, 16), QTime(18, 5, 0));
        first.deliver(QStringLiteral("13800138000"), at, QStringLiteral("behind it"));
        second.deliver(QStringLiteral("13900139000"), at, QStringLiteral("收到，谢谢"));

        SmsModemLibrary modems;
        fixture.show(modems);
        QVERIFY(fixture.click(QStringLiteral("startButton")));
        // Three replies in all: the one holding 00 and the two delivered after it.
        QTRY_COMPARE_WITH_TIMEOUT(db.count(QStringLiteral("Rece")), 3, 120000);
        const QString withNul = QStringLiteral("R000002 x") + QChar(0xFFFD) + QStringLiteral("y");
        QCOMPARE(db.rows(QStringLiteral("select ReceMobile, SendMobile, Content from Rece order by ReceMobile")),
                 QList<QVariantList>({{"13700000002", "2026-12-16 18:04:20", withNul},
                                      {"13800138000", "2026-12-16 18:05:00", "behind it"},
                                      {"13900139000", "2026-12-16 18:05:00", "收到，谢谢"}}));
        QCOMPARE(fixture.panel(3), QStringLiteral("接收短信：3条"));
        // The log line must carry the same text, replacement character included.
        QVERIFY(fixture.logTexts().contains(QStringLiteral("收到:13700000002的短信:") + withNul));
        QVERIFY(fixture.dialogs.shown.isEmpty());

        // Every stored reply is gone from its modem.
        QVERIFY(fixture.click(QStringLiteral("stopButton")));
        QString chip;
        QVERIFY(modems.Sms_Connection(1, 115200, chip) != 0);
        // Both modems are reopened, so NewFlag covers each of them.
        QVERIFY(modems.Sms_Connection(2, 115200, chip) != 0);
        QCOMPARE(modems.Sms_NewFlag(), 0);
        modems.Sms_Disconnection();
    }

    // A modem that falls silent must not fail the queue: at most the message it was sending
    // is filed as failed, the others wait in send, the outage is logged once, and the
    // queue goes out when the modem answers again.
    void silentModemLeavesTheQueueUntilItAnswers()
    {
        QFETCH_GLOBAL(Engine, engine);
        ModemSim sim;
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        // Short timing settings on the simulated modem keep the outage and the recovery within the
        // test's waits.
        sim.useAs(1, {{QStringLiteral("Connect"), QStringLiteral("6")}, {QStringLiteral("SmsCentre"), QStringLiteral("2")},
                      {QStringLiteral("SendPart"), QStringLiteral("1")}, {QStringLiteral("NewMessageCheck"), QStringLiteral("2")},
                      {QStringLiteral("RetryPause"), QStringLiteral("2")}});
        TestDatabase db(engine);
        KELMOR_VERIFY_DATABASE(db);
        MainWindowFixture fixture;
        QVERIFY(prepareProgram(fixture, db));
        const QString number = QStringLiteral("13800138000");
        QVERIFY(db.exec(QueueMessage, {number, QStringLiteral("before")}));

        SmsModemLibrary modems;
        fixture.show(modems);
        QVERIFY(fixture.click(QStringLiteral("startButton")));
        // The first message goes out before the modem falls silent.
        QTRY_COMPARE_WITH_TIMEOUT(db.count(QStringLiteral("sendHis")), 1, 60000);

        sim.fallSilent();
        for (int i = 1; i <= 5; ++i)
            QVERIFY(db.exec(QueueMessage, {number, QStringLiteral("queued %1").arg(i)}));
        QSignalSpy passes(fixture.timer(QStringLiteral("Timer1")), &QTimer::timeout);
        // Four or more Timer1 passes give the program several chances to try the silent modem.
        QTRY_VERIFY_WITH_TIMEOUT(passes.count() >= 4, 120000);
        const QString outage = QStringLiteral("13800138000未发送:没有可用的短信机,短信留在队列中等待下次发送");
        const int failed = db.count(QStringLiteral("sendFailed"));
        QVERIFY2(failed <= 1, qPrintable(QString::number(failed)));
        // Of the five queued during the silence, all but the failed one, if any, must still be
        // waiting: 4 when one failed, 5 when none did.
        QCOMPARE(db.count(QStringLiteral("send")), 5 - failed);
        QCOMPARE(fixture.logTexts().count(outage), 1);

        sim.answerAgain();
        QTRY_COMPARE_WITH_TIMEOUT(db.count(QStringLiteral("send")), 0, 60000);
        // The first message and the five queued later, less any failed one, end in sendHis: 5 or
        // 6.
        QCOMPARE(db.count(QStringLiteral("sendHis")), 6 - failed);
        QCOMPARE(db.count(QStringLiteral("sendFailed")), failed);
        QCOMPARE(fixture.logTexts().count(outage), 1);
        QVERIFY(fixture.dialogs.shown.isEmpty());
        QVERIFY(fixture.click(QStringLiteral("stopButton")));
    }
};

QTEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
