/*
 * Drives the Gateway's receive pass, run by firing Timer2, through a GatewayHarness with a
 * scripted modem library, once for each database engine that TestDatabase::addEngineRows lists.
 * Each test starts a clean harness and scripts the modem's answers to the new-message flag and
 * Sms_Receive. It then fires Timer2 and checks four outputs: rows in Rece, log lines, the indexes
 * passed to Sms_Delete, and the texts of panel 3. The cases cover texts with no records, good,
 * malformed and refused records, long texts spread over several rows, a renamed table, an
 * unreachable database, and counters across Stop and Start.
 */
#include "GatewayHarness.h"

#include <QTest>

using Engine = TestDatabase::Engine;

// The receiver: the Gateway with scripted modems and no widget, on every engine.
class TestReceiver : public QObject
{
    Q_OBJECT

private:
    // A fresh harness for each test function and data row: init builds it and cleanup destroys it,
    // so no state carries over.
    std::unique_ptr<GatewayHarness> m_h;

    void start()
    {
        QFETCH_GLOBAL(Engine, engine);
        // The engine comes from the global data row; if starting fails, the harness's error text
        // is printed.
        QVERIFY2(m_h->startClean(engine), qPrintable(m_h->errorText()));
    }

    // One pass over `text`, handed over with result 1.
    void receive(const QString &text)
    {
        // The flag must be 1 for the pass to call Sms_Receive at all, as nothingWaits shows.
        m_h->modems.queueNewFlag(1);
        m_h->modems.queueReceive(1, text);
        m_h->fire(QStringLiteral("Timer2"));
    }

    QList<QVariantList> stored()
    {
        // The record's time lands in SendMobile, as the expected rows in these tests show:
        // {number, time, text}.
        return m_h->db->rows(QStringLiteral("select ReceMobile, SendMobile, Content from Rece order by ID"));
    }
    QStringList receivedLogTexts() const { return m_h->logTexts(); }
    QStringList deletes() const
    {
        QStringList indexes;
        // The first argument of each Sms_Delete call is the record's index, exactly as it appeared
        // before the first '#'.
        for (const FakeModemLibrary::Call &call : m_h->modems.callsNamed(QStringLiteral("Sms_Delete")))
            indexes << call.args.first();
        return indexes;
    }

private slots:
    // Every test then runs once for each engine row.
    void initTestCase_data() { TestDatabase::addEngineRows(); }
    void init() { m_h = std::make_unique<GatewayHarness>(); }
    void cleanup() { m_h.reset(); }

    void nothingWaits_data()
    {
        QTest::addColumn<int>("newFlag");
        QTest::addColumn<int>("receive");
        QTest::newRow("flag 0") << 0 << 1;
        QTest::newRow("flag 2") << 2 << 1;
        QTest::newRow("flag -1") << -1 << 1;
        QTest::newRow("receive 0") << 1 << 0;
        QTest::newRow("receive 2") << 1 << 2;
        QTest::newRow("receive -1") << 1 << -1;
    }

    void nothingWaits()
    {
        QFETCH(int, newFlag);
        QFETCH(int, receive);
        start();
        m_h->modems.queueNewFlag(newFlag);
        m_h->modems.queueReceive(receive, QStringLiteral("|1#0#138#hi#t"));
        m_h->fire(QStringLiteral("Timer2"));
        // Sms_Receive is called only when the flag is exactly 1, and a receive result other than 1
        // stores and deletes nothing; either way Timer2 stays on.
        QCOMPARE(m_h->modems.count(QStringLiteral("Sms_Receive")), newFlag == 1 ? 1 : 0);
        QCOMPARE(stored(), QList<QVariantList>());
        QCOMPARE(deletes(), QStringList());
        QVERIFY(m_h->timerOn("Timer2"));
    }

    void textsWithoutRecords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("no separator") << QStringLiteral("abc");
        // Piece 0, the text before the first '|', is skipped, so a lone record with no leading '|'
        // stores nothing.
        QTest::newRow("piece 0 is never a record") << QStringLiteral("1#0#138#hi#2014-02-24 09:05:07");
    }

    void textsWithoutRecords()
    {
        QFETCH(QString, text);
        start();
        receive(text);
        QCOMPARE(stored(), QList<QVariantList>());
        QCOMPARE(receivedLogTexts(), QStringList());
        QCOMPARE(deletes(), QStringList());
        QCOMPARE(m_h->panelHistory(3), QStringList());
    }

    void recordsAreLoggedStoredAndDeleted()
    {
        start();
        // Piece 0 'ignored' is skipped, an index such as '7:2,3' reaches Sms_Delete unchanged, and
        // the fields after the second record's time are dropped; the quotes and apostrophe in the
        // content come back from the database unchanged.
        receive(QStringLiteral("ignored|7:1#REC UNREAD#13800138000#你好，it's \"ok\"#2014-02-24 09:05:07"
                               "|7:2,3#REC READ#+8613900139000#second#2014-02-25 10:00:00#extra#more"));
        QCOMPARE(stored(), QList<QVariantList>({{"13800138000", "2014-02-24 09:05:07", "你好，it's \"ok\""},
                                                {"+8613900139000", "2014-02-25 10:00:00", "second"}}));
        QCOMPARE(receivedLogTexts(), QStringList({"收到:13800138000的短信:你好，it's \"ok\"",
                                                  "收到:+8613900139000的短信:second"}));
        QCOMPARE(deletes(), QStringList({"7:1", "7:2,3"}));
        // Panel 3 shows the running count once per stored record.
        QCOMPARE(m_h->panelHistory(3), QStringList({"接收短信：1条", "接收短信：2条"}));
        // SendTime is filled for stored rows, although the record's own time goes to SendMobile.
        QVERIFY(!m_h->db->scalar(QStringLiteral("select min(SendTime) from Rece")).isNull());
        QVERIFY(m_h->timerOn("Timer2"));
        QVERIFY(m_h->errors().isEmpty());
    }

    // A malformed record is passed over and reported once; the records behind it still arrive.
    void malformedRecordsDoNotBlockTheInbox()
    {
        start();
        const QString unreadable = QStringLiteral("收到无法解析的短信记录,已跳过:");
        // After piece 0 come a record, an empty piece, the four-field '2#0#139#b', a record and a
        // trailing empty piece; the two empty pieces have the same text, so the bare report
        // appears once.
        receive(QStringLiteral("|1#0#138#a#t1||2#0#139#b|3#0#140#c#t3|"));
        QCOMPARE(stored(), QList<QVariantList>({{"138", "t1", "a"}, {"140", "t3", "c"}}));
        QCOMPARE(receivedLogTexts(), QStringList({"收到:138的短信:a", unreadable, unreadable + "2#0#139#b",
                                                  "收到:140的短信:c"}));
        // Malformed pieces are never deleted, so only indexes 1 and 3 reach Sms_Delete.
        QCOMPARE(deletes(), QStringList({"1", "3"}));
        QCOMPARE(m_h->panel(3), QStringLiteral("接收短信：2条"));

        // It stays on the modem and comes back at every pass: reported once, until it is gone.
        receive(QStringLiteral("|2#0#139#b|4#0#141#d#t4"));
        receive(QStringLiteral("|2#0#139#b"));
        // The two later passes log only the new record; the repeated '2#0#139#b' is not reported
        // again.
        QCOMPARE(receivedLogTexts().mid(4), QStringList({"收到:141的短信:d"}));
        QCOMPARE(deletes(), QStringList({"1", "3", "4"}));
        // Records stored since start: 2 in the first pass plus 1 in the second.
        QCOMPARE(m_h->gateway().receivedCount(), 3);
        m_h->gateway().stop();
        QVERIFY(m_h->start());
        // After Stop and Start the memory of reported pieces is empty, so the same malformed piece
        // is reported once more.
        const qsizetype before = receivedLogTexts().size();
        receive(QStringLiteral("|2#0#139#b"));
        QCOMPARE(receivedLogTexts().mid(before), QStringList({unreadable + "2#0#139#b"}));
        QVERIFY(m_h->errors().isEmpty());
    }

    void hashInsideTheTextCutsTheField()
    {
        start();
        // Fields are taken by position: 'a' is the text, 'b' takes the time's place, and 't' is
        // dropped.
        receive(QStringLiteral("|1#0#138#a#b#t"));
        QCOMPARE(stored(), QList<QVariantList>({{"138", "b", "a"}}));
    }

    // A text longer than Rece.Content goes into consecutive rows of the column's width, in
    // order, and holds back none of the replies behind it.
    void longReplyIsStoredWholeInOrder()
    {
        start();
        // 503 characters; the emoji is the 400th, so a cut by UTF-16 units would split it.
        const QString emoji = QString::fromUcs4(U"\U0001F600");
        // 399 + 1 + 103 = 503 characters; contentRows cuts them into 400 and 103, so the emoji
        // stays in the first row.
        const QString longText = QString(399, QChar(0x4F60)) + emoji + QString(103, QLatin1Char('x'));
        QString text = QStringLiteral("|1#0#13800138000#") + longText + QStringLiteral("#2026-12-01 08:30:00");
        QList<QVariantList> expected = {{"13800138000", "2026-12-01 08:30:00", QString(399, QChar(0x4F60)) + emoji},
                                        {"13800138000", "2026-12-01 08:30:00", QString(103, QLatin1Char('x'))}};
        // Six short replies follow the long one, to show that its two rows keep their order and do
        // not push the other replies out of order.
        for (int i = 2; i <= 7; ++i) {
            text += QStringLiteral("|%1#0#1390013900%1#reply %1#t%1").arg(i);
            expected.append({QStringLiteral("1390013900%1").arg(i), QStringLiteral("t%1").arg(i),
                             QStringLiteral("reply %1").arg(i)});
        }
        receive(text);
        QCOMPARE(stored(), expected);
        // One delete per record, although the long record filled two rows.
        QCOMPARE(deletes(), QStringList({"1", "2", "3", "4", "5", "6", "7"}));
        // The count is of records (7), not rows (8).
        QCOMPARE(m_h->panel(3), QStringLiteral("接收短信：7条"));
        // The log line holds the whole long text, not the first row alone.
        QCOMPARE(receivedLogTexts().first(), QStringLiteral("收到:13800138000的短信:") + longText);
        QCOMPARE(receivedLogTexts().size(), 7);
        QVERIFY(m_h->errors().isEmpty());
    }

    // A record the database refuses is reported once, stays on the modem and is not
    // counted; the records behind it are stored.
    void refusedRecordIsReportedOnce()
    {
        start();
        const QString tooLong = QString(21, QLatin1Char('9'));   // ReceMobile holds 20
        const QString refused = QStringLiteral("|1#0#") + tooLong + QStringLiteral("#a#t");
        // The too-long number makes the insert fail for record 1 only.
        receive(refused + QStringLiteral("|2#0#139#b#t"));
        QCOMPARE(stored(), QList<QVariantList>({{"139", "t", "b"}}));
        QCOMPARE(deletes(), QStringList({"2"}));
        QCOMPARE(m_h->panelHistory(3), QStringList({"接收短信：1条"}));
        QCOMPARE(m_h->gateway().receivedCount(), 1);
        const QStringList logged = receivedLogTexts();
        // Three lines: record 1's receipt, the report that it could not be saved and stays on the
        // modem, and record 2's receipt.
        QCOMPARE(logged.size(), 3);
        QCOMPARE(logged.at(0), QStringLiteral("收到:") + tooLong + QStringLiteral("的短信:a"));
        // Only the start is compared; the test does not fix what follows the colon.
        QVERIFY2(logged.at(1).startsWith(QStringLiteral("来自") + tooLong + QStringLiteral("的短信无法保存,留在短信机上:")),
                 qPrintable(logged.at(1)));
        QCOMPARE(logged.at(2), QStringLiteral("收到:139的短信:b"));

        // The modem hands it back at every pass: nothing more is logged, nothing deleted.
        receive(refused + QStringLiteral("|3#0#140#c#t"));
        receive(refused);
        // Later passes log nothing for the refused record, not even its receipt.
        QCOMPARE(receivedLogTexts().mid(3), QStringList({"收到:140的短信:c"}));
        QCOMPARE(deletes(), QStringList({"2", "3"}));
        QVERIFY(m_h->errors().isEmpty());
        QVERIFY(m_h->timerOn("Timer2"));
    }

    // Without the table every record is refused, each reported once, with no message box;
    // once the table is back they are stored, logged and deleted.
    void missingTableRefusesEveryRecordQuietly()
    {
        start();
        // Renaming the table makes every insert fail while the connection itself still works.
        QVERIFY(m_h->db->exec(QStringLiteral("alter table Rece rename to ReceAside")));
        const QString text = QStringLiteral("|1#0#138#a#t|2#0#139#b#t");
        receive(text);
        receive(text);
        // The first pass logs two lines for each record, and the second pass logs nothing.
        QCOMPARE(receivedLogTexts().size(), 4);
        QCOMPARE(deletes(), QStringList());
        QCOMPARE(m_h->panelHistory(3), QStringList());
        QVERIFY(m_h->errors().isEmpty());
        QVERIFY(m_h->timerOn("Timer2"));

        QVERIFY(m_h->db->exec(QStringLiteral("alter table ReceAside rename to Rece")));
        receive(text);
        QCOMPARE(stored(), QList<QVariantList>({{"138", "t", "a"}, {"139", "t", "b"}}));
        QCOMPARE(deletes(), QStringList({"1", "2"}));
        // Once stored, the records are logged as received again.
        QCOMPARE(receivedLogTexts().mid(4), QStringList({"收到:138的短信:a", "收到:139的短信:b"}));
    }

    // A database that cannot be reached ends the pass quietly, every time; the messages
    // wait on the modem and are stored once it can be reached again.
    void unreachableDatabaseEndsThePassQuietly()
    {
        start();
        Connection &connection = m_h->gateway().mainConnection();
        const QString reachable = connection.connectionString();
        // Closing first makes the next pass connect with the new string, which names a file the
        // test expects cannot be reached.
        connection.close();
        connection.setConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + m_h->programDirectory()
                                       + QStringLiteral("/no such.db"));
        receive(QStringLiteral("|1#0#138#a#t"));
        receive(QStringLiteral("|1#0#138#a#t"));
        // No log line at all, unlike a refused record: the pass ends before any record is handled.
        QCOMPARE(receivedLogTexts(), QStringList());
        QCOMPARE(deletes(), QStringList());
        QVERIFY(m_h->errors().isEmpty());
        QVERIFY(m_h->timerOn("Timer2"));

        // Restoring the string is enough for the next pass to connect.
        connection.setConnectionString(reachable);
        receive(QStringLiteral("|1#0#138#a#t"));
        QCOMPARE(stored(), QList<QVariantList>({{"138", "t", "a"}}));
        QCOMPARE(deletes(), QStringList({"1"}));
    }

    // With no query of the main connection open, each insert opens and closes it.
    void insertWithNoQueryOpenShowsFourTexts()
    {
        start();
        receive(QStringLiteral("|1#0#138#a#t"));
        // Clearing the history leaves only the second pass's panel 0 texts.
        m_h->clearPanelHistory();
        receive(QStringLiteral("|2#0#139#b#t"));
        // Connecting, connected, disconnecting, disconnected: one full open and close around the
        // single insert.
        QCOMPARE(m_h->panelHistory(0), QStringList({"数据库：正在连接,请稍候...", "数据库：已连接",
                                                            "数据库：正在断开,请稍候...", "数据库：已断开"}));
        QCOMPARE(m_h->panel(0), QStringLiteral("数据库：已断开"));
    }

    void countBeginsAgainAfterRestart()
    {
        start();
        receive(QStringLiteral("|1#0#138#a#t|2#0#139#b#t"));
        m_h->gateway().stop();
        QVERIFY(m_h->start());
        // Start shows the previous run's panel text again, but the count behind it starts from
        // zero, so the next record shows 1.
        QCOMPARE(m_h->panel(3), QStringLiteral("接收短信：2条"));
        receive(QStringLiteral("|3#0#140#c#t"));
        QCOMPARE(m_h->panel(3), QStringLiteral("接收短信：1条"));
    }
};

QTEST_GUILESS_MAIN(TestReceiver)
#include "tst_receiver.moc"
