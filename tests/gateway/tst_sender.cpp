#include "GatewayHarness.h"

#include <QTest>

using Engine = TestDatabase::Engine;

// The queue sender: the Gateway with scripted modems and no widget, on every engine.
class TestSender : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<GatewayHarness> m_h;

    void startWith(const QStringList &settings)
    {
        QFETCH_GLOBAL(Engine, engine);
        QVERIFY2(m_h->startClean(engine, settings), qPrintable(m_h->errorText()));
    }

    void pass() { m_h->fire(QStringLiteral("Timer1")); }
    int count(const char *table) { return m_h->db->count(QLatin1String(table)); }
    QList<QVariantList> rows(const char *table)
    {
        return m_h->db->rows(QStringLiteral("select ID, ReceMobile, SendMobile, Content, SendTime, SendCount from %1 "
                                            "order by ID")
                                 .arg(QLatin1String(table)));
    }
    QStringList sentLogTexts() const { return m_h->logTexts(); }

private slots:
    void initTestCase_data() { TestDatabase::addEngineRows(); }
    void init() { m_h = std::make_unique<GatewayHarness>(); }
    void cleanup() { m_h.reset(); }

    void emptyQueue()
    {
        startWith({QStringLiteral("Port=5")});
        pass();
        QCOMPARE(m_h->modems.count(QStringLiteral("Sms_Send")), 0);
        QCOMPARE(sentLogTexts(), QStringList());
        QCOMPARE(m_h->panelHistory(2), QStringList());
        QVERIFY(m_h->timerOn("Timer1"));
        QVERIFY(m_h->errors().isEmpty());
    }

    void portZeroFetchesNothing()
    {
        startWith({QStringLiteral("Port=0")});
        QVERIFY(m_h->queue(QStringLiteral("138"), QStringLiteral("a")) > 0);
        pass();
        QCOMPARE(m_h->modems.count(QStringLiteral("Sms_Send")), 0);
        QCOMPARE(count("send"), 1);
        QVERIFY(m_h->timerOn("Timer1"));
    }

    void takesAtMostPortRowsPerPass()
    {
        startWith({QStringLiteral("Port=3")});
        QList<QVariantList> queued;
        for (int i = 0; i < 5; ++i)
            QVERIFY(m_h->queue(QStringLiteral("13%1").arg(i), QStringLiteral("消息 %1").arg(i)) > 0);
        queued = rows("send");

        pass();
        QCOMPARE(m_h->modems.count(QStringLiteral("Sms_Send")), 3);
        QCOMPARE(count("send"), 2);
        QCOMPARE(count("sendHis"), 3);
        QCOMPARE(m_h->panelHistory(2), QStringList({"发送短信：1条", "发送短信：2条", "发送短信：3条"}));
        QVERIFY(m_h->timerOn("Timer1"));

        pass();
        QCOMPARE(count("send"), 0);
        QCOMPARE(m_h->panel(2), QStringLiteral("发送短信：5条"));
        // Each row is filed whole, with its ID and its values.
        QCOMPARE(rows("sendHis"), queued);
        QCOMPARE(count("sendFailed"), 0);
        QStringList logged;
        for (const FakeModemLibrary::Call &call : m_h->modems.callsNamed(QStringLiteral("Sms_Send")))
            logged << call.args.first() + QStringLiteral("发送成功");
        QCOMPARE(sentLogTexts(), logged);
    }

    void rowWithSendCountIsLeftAlone()
    {
        startWith({QStringLiteral("Port=10")});
        QVERIFY(m_h->queue(QStringLiteral("138"), QStringLiteral("waiting"), 1) > 0);
        QVERIFY(m_h->queue(QStringLiteral("139"), QStringLiteral("go")) > 0);
        pass();
        QCOMPARE(m_h->modems.calls(), QStringList({"Sms_Send(139,go)"}));
        QCOMPARE(m_h->db->rows(QStringLiteral("select ReceMobile from send")), QList<QVariantList>({{"138"}}));
    }

    void failedResults_data()
    {
        QTest::addColumn<int>("result");
        QTest::newRow("0") << 0;
        QTest::newRow("2") << 2;
        QTest::newRow("-1") << -1;
    }

    void failedResults()
    {
        QFETCH(int, result);
        startWith({QStringLiteral("Port=10")});
        QVERIFY(m_h->queue(QStringLiteral("138"), QStringLiteral("it's \"quoted\"")) > 0);
        const QList<QVariantList> queued = rows("send");
        m_h->modems.queueSend(result);
        pass();
        QCOMPARE(rows("sendFailed"), queued);
        QCOMPARE(count("send"), 0);
        QCOMPARE(count("sendHis"), 0);
        QCOMPARE(sentLogTexts(), QStringList({"138发送失败"}));
        QCOMPARE(m_h->panelHistory(2), QStringList());
        QVERIFY(m_h->timerOn("Timer1"));
    }

    void emptyNumberIsStillSent()
    {
        startWith({QStringLiteral("Port=10")});
        QVERIFY(m_h->queue(QVariant(), QStringLiteral("no number")) > 0);
        pass();
        QCOMPARE(m_h->modems.calls(), QStringList({"Sms_Send(,no number)"}));
        QCOMPARE(sentLogTexts(), QStringList({"发送成功"}));
    }

    void unknownDialectFailsOnceAndStaysOff()
    {
        startWith({QStringLiteral("Port=10"), QStringLiteral("DatabaseType=3")});
        QVERIFY(m_h->queue(QStringLiteral("138"), QStringLiteral("a")) > 0);
        pass();
        QCOMPARE(m_h->errors().size(), 1);
        QCOMPARE(m_h->modems.count(QStringLiteral("Sms_Send")), 0);
        QVERIFY(!m_h->timerOn("Timer1"));
        QVERIFY(m_h->timerOn("Timer2"));
        QCOMPARE(count("send"), 1);
    }

    // The copy and the removal stand or fall together: a failed copy leaves the row
    // queued and nothing filed.
    void failedCopyLeavesQueueAndHistoryAsTheyWere()
    {
        startWith({QStringLiteral("Port=10")});
        QVERIFY(m_h->queue(QStringLiteral("138"), QStringLiteral("a")) > 0);
        QVERIFY(m_h->queue(QStringLiteral("139"), QStringLiteral("b")) > 0);
        const QList<QVariantList> queued = rows("send");
        QVERIFY(m_h->db->exec(QStringLiteral("drop table sendHis")));
        pass();
        QCOMPARE(m_h->errors().size(), 1);
        QCOMPARE(m_h->modems.count(QStringLiteral("Sms_Send")), 1);
        QCOMPARE(rows("send"), queued);
        QCOMPARE(count("sendFailed"), 0);
        QCOMPARE(sentLogTexts(), QStringList({"138发送成功"}));
        QVERIFY(!m_h->timerOn("Timer1"));
    }

    // A message that no modem could take is not at fault: it stays queued as it is, the
    // pass ends there, and the outage is logged once, until a send is tried again.
    void noModemLeavesTheQueueUntouched()
    {
        startWith({QStringLiteral("Port=10")});
        for (const char *number : {"138", "139", "140"})
            QVERIFY(m_h->queue(QLatin1String(number), QStringLiteral("a")) > 0);
        const QList<QVariantList> queued = rows("send");
        const QString outage = QStringLiteral("138未发送:没有可用的短信机,短信留在队列中等待下次发送");

        for (int pass = 0; pass < 3; ++pass) {
            m_h->modems.queueSend(ModemLibrary::SendNoModem);
            this->pass();
        }
        QCOMPARE(m_h->modems.count(QStringLiteral("Sms_Send")), 3);
        QCOMPARE(rows("send"), queued);
        QCOMPARE(count("sendHis") + count("sendFailed"), 0);
        QCOMPARE(sentLogTexts(), QStringList({outage}));
        QCOMPARE(m_h->panelHistory(2), QStringList());
        QVERIFY(m_h->timerOn("Timer1"));
        QVERIFY(m_h->errors().isEmpty());

        // The modem answers again: the whole queue goes out, in one pass.
        pass();
        QCOMPARE(rows("sendHis"), queued);
        QCOMPARE(count("send"), 0);
        QCOMPARE(m_h->panel(2), QStringLiteral("发送短信：3条"));

        // A new outage is logged again.
        QVERIFY(m_h->queue(QStringLiteral("138"), QStringLiteral("b")) > 0);
        m_h->modems.queueSend(ModemLibrary::SendNoModem);
        pass();
        QCOMPARE(sentLogTexts().count(outage), 2);
        QCOMPARE(count("send"), 1);
    }

    // A send tried before the outage is filed; the rows behind the outage stay queued.
    void outageInsideABatch()
    {
        startWith({QStringLiteral("Port=10")});
        for (const char *number : {"138", "139", "140"})
            QVERIFY(m_h->queue(QLatin1String(number), QStringLiteral("a")) > 0);
        m_h->modems.queueSend(0);
        m_h->modems.queueSend(ModemLibrary::SendNoModem);
        pass();
        QCOMPARE(m_h->modems.count(QStringLiteral("Sms_Send")), 2);
        QCOMPARE(m_h->db->rows(QStringLiteral("select ReceMobile from sendFailed")), QList<QVariantList>({{"138"}}));
        QCOMPARE(m_h->db->rows(QStringLiteral("select ReceMobile from send order by ID")),
                 QList<QVariantList>({{"139"}, {"140"}}));
        QCOMPARE(sentLogTexts(), QStringList({"138发送失败", "139未发送:没有可用的短信机,短信留在队列中等待下次发送"}));
    }

    void failedSendIsNotCounted()
    {
        startWith({QStringLiteral("Port=10")});
        QVERIFY(m_h->queue(QStringLiteral("138"), QStringLiteral("a")) > 0);
        QVERIFY(m_h->queue(QStringLiteral("139"), QStringLiteral("b")) > 0);
        m_h->modems.queueSend(0);
        pass();
        QCOMPARE(m_h->panelHistory(2), QStringList({"发送短信：1条"}));
        QCOMPARE(m_h->gateway().sentCount(), 1);
    }

    // On SQLite "limit -1" means no limit: a negative Port fails on every engine, before
    // anything is sent.
    void negativePortFailsWithoutSending_data()
    {
        QTest::addColumn<QString>("port");
        QTest::newRow("-1") << QStringLiteral("-1");
        QTest::newRow("$FFFFFFFF") << QStringLiteral("$FFFFFFFF");
        QTest::newRow("-5") << QStringLiteral("-5");
    }

    void negativePortFailsWithoutSending()
    {
        QFETCH(QString, port);
        startWith({QStringLiteral("Port=") + port});
        QVERIFY(m_h->queue(QStringLiteral("138"), QStringLiteral("a")) > 0);
        pass();
        QCOMPARE(m_h->errors().size(), 1);
        QCOMPARE(m_h->errors().first(),
                 QStringLiteral("SMS.ini中的Port=%1：每次发送的队列条数不能是负数。").arg(port.startsWith(u'$') ? "-1" : port));
        QCOMPARE(m_h->modems.count(QStringLiteral("Sms_Send")), 0);
        QCOMPARE(count("send"), 1);
        QVERIFY(!m_h->timerOn("Timer1"));
        QVERIFY(m_h->timerOn("Timer2"));
    }

    // A filing that fails is rolled back: a transaction left running would take in every
    // later statement of the main connection, received messages included, and commit none.
    void failedFilingLeavesNoTransactionRunning()
    {
        startWith({QStringLiteral("Port=10")});
        QVERIFY(m_h->queue(QStringLiteral("138"), QStringLiteral("a")) > 0);
        QVERIFY(m_h->db->exec(QStringLiteral("drop table sendHis")));
        pass();
        QCOMPARE(m_h->errors().size(), 1);

        m_h->modems.queueNewFlag(1);
        m_h->modems.queueReceive(1, QStringLiteral("|7#0#139#reply#t"));
        m_h->fire(QStringLiteral("Timer2"));
        QCOMPARE(m_h->db->rows(QStringLiteral("select ReceMobile, Content from Rece")),
                 QList<QVariantList>({{"139", "reply"}}));
        QCOMPARE(m_h->modems.count(QStringLiteral("Sms_Delete")), 1);
    }

    void countersBeginAgainAfterRestart()
    {
        startWith({QStringLiteral("Port=10")});
        QVERIFY(m_h->queue(QStringLiteral("138"), QStringLiteral("a")) > 0);
        QVERIFY(m_h->queue(QStringLiteral("139"), QStringLiteral("b")) > 0);
        pass();
        QCOMPARE(m_h->panel(2), QStringLiteral("发送短信：2条"));
        m_h->gateway().stop();
        QVERIFY(m_h->start());
        QCOMPARE(m_h->panel(2), QStringLiteral("发送短信：2条"));
        QVERIFY(m_h->queue(QStringLiteral("140"), QStringLiteral("c")) > 0);
        pass();
        QCOMPARE(m_h->panel(2), QStringLiteral("发送短信：1条"));
    }
};

QTEST_GUILESS_MAIN(TestSender)
#include "tst_sender.moc"
