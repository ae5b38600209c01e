/*
 * Drives the Gateway's queue sender, run by firing Timer1, through a GatewayHarness with scripted
 * modem results, once for each database engine. Each test starts a clean harness with settings
 * lines such as Port, which caps the rows taken per pass, queues rows in send and fires Timer1. It
 * then checks where each row ends up: still in send, copied whole into sendHis after a successful
 * send, or into sendFailed after a failed one. Log lines, panel 2 counts, reported errors and
 * whether Timer1 stays on are checked alongside. Later cases cover filings that fail after the
 * modem has taken a message; such a message must be filed before the next send and never sent
 * again, also across Stop and Start.
 */
#include "GatewayHarness.h"

#include <QTest>

using Engine = TestDatabase::Engine;

// The queue sender: the Gateway with scripted modems and no widget, on every engine.
class TestSender : public QObject
{
    Q_OBJECT

private:
    // A fresh harness for each test function and data row, built in init and destroyed in cleanup.
    std::unique_ptr<GatewayHarness> m_h;

    void startWith(const QStringList &settings)
    {
        QFETCH_GLOBAL(Engine, engine);
        // Settings are key=value lines; the engine comes from the global data row.
        QVERIFY2(m_h->startClean(engine, settings), qPrintable(m_h->errorText()));
    }

    void pass() { m_h->fire(QStringLiteral("Timer1")); }
    int count(const char *table) { return m_h->db->count(QLatin1String(table)); }
    QList<QVariantList> rows(const char *table)
    {
        // All six columns, so a row can be compared whole between send and the filing tables.
        return m_h->db->rows(QStringLiteral("select ID, ReceMobile, SendMobile, Content, SendTime, SendCount from %1 "
                                            "order by ID")
                                 .arg(QLatin1String(table)));
    }
    QStringList sentLogTexts() const { return m_h->logTexts(); }
    QStringList sends() const
    {
        QStringList calls;
        for (const FakeModemLibrary::Call &call : m_h->modems.callsNamed(QStringLiteral("Sms_Send")))
            calls << call.toString();
        return calls;
    }
    // %1 is the number; the line says the modem has the message but its record could not be saved,
    // and that it will be filed before the next send, not sent again.
    static inline const QString UnfiledLine =
        QStringLiteral("%1的短信已交给短信机,但发送记录未能保存:将在下次发送前补存,不会重发");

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
        // queue returns a positive value when the row is inserted.
        QVERIFY(m_h->queue(QStringLiteral("138"), QStringLiteral("a")) > 0);
        // With Port=0 the pass fetches nothing: no send, the row stays, and the timer stays on.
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
        // Port=3 with 5 rows: 3 sent and filed in this pass, 2 left for the next.
        QCOMPARE(m_h->modems.count(QStringLiteral("Sms_Send")), 3);
        QCOMPARE(count("send"), 2);
        QCOMPARE(count("sendHis"), 3);
        // Panel 2 is updated after each successful send.
        QCOMPARE(m_h->panelHistory(2), QStringList({"发送短信：1条", "发送短信：2条", "发送短信：3条"}));
        QVERIFY(m_h->timerOn("Timer1"));

        pass();
        QCOMPARE(count("send"), 0);
        // The count keeps growing across passes of one run: 3 + 2 = 5.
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
        // A third argument sets SendCount; a row that has one is not fetched, so only 139 goes out
        // and 138 stays queued.
        QVERIFY(m_h->queue(QStringLiteral("138"), QStringLiteral("waiting"), 1) > 0);
        QVERIFY(m_h->queue(QStringLiteral("139"), QStringLiteral("go")) > 0);
        pass();
        QCOMPARE(m_h->modems.calls(), QStringList({"Sms_Send(139,go)"}));
        QCOMPARE(m_h->db->rows(QStringLiteral("select ReceMobile from send")), QList<QVariantList>({{"138"}}));
    }

    void failedResults_data()
    {
        // Any result other than 1 counts as a failure.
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
        // The failed row moves whole to sendFailed, and the quotes in its content survive.
        QCOMPARE(rows("sendFailed"), queued);
        QCOMPARE(count("send"), 0);
        QCOMPARE(count("sendHis"), 0);
        QCOMPARE(sentLogTexts(), QStringList({"138发送失败"}));
        // Failed sends leave panel 2 untouched.
        QCOMPARE(m_h->panelHistory(2), QStringList());
        QVERIFY(m_h->timerOn("Timer1"));
    }

    void emptyNumberIsStillSent()
    {
        startWith({QStringLiteral("Port=10")});
        // A null number reaches Sms_Send as empty text, and the log line is the success text with
        // nothing in front of it.
        QVERIFY(m_h->queue(QVariant(), QStringLiteral("no number")) > 0);
        pass();
        QCOMPARE(m_h->modems.calls(), QStringList({"Sms_Send(,no number)"}));
        QCOMPARE(sentLogTexts(), QStringList({"发送成功"}));
    }

    void unknownDialectFailsOnceAndStaysOff()
    {
        // With DatabaseType=3 the pass reports one error, sends nothing, switches Timer1 off,
        // leaves Timer2 on and leaves the row queued.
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
        // With sendHis dropped, the copy fails after the modem has already accepted 138.
        QVERIFY(m_h->db->exec(QStringLiteral("drop table sendHis")));
        pass();
        QCOMPARE(m_h->errors().size(), 1);
        // Only one send: the pass stops at the failed filing, so 139 is not tried.
        QCOMPARE(m_h->modems.count(QStringLiteral("Sms_Send")), 1);
        // The removal from send is undone along with the copy, so the queue is exactly as before.
        QCOMPARE(rows("send"), queued);
        QCOMPARE(count("sendFailed"), 0);
        // The success line is followed by the line saying the message is handed over but not
        // filed.
        QCOMPARE(sentLogTexts(), QStringList({"138发送成功", UnfiledLine.arg(QStringLiteral("138"))}));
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

        // Each pass tries only the first row, 138, and stops at the outage, so three passes make
        // three sends.
        for (int pass = 0; pass < 3; ++pass) {
            m_h->modems.queueSend(ModemLibrary::SendNoModem);
            this->pass();
        }
        QCOMPARE(m_h->modems.count(QStringLiteral("Sms_Send")), 3);
        QCOMPARE(rows("send"), queued);
        QCOMPARE(count("sendHis") + count("sendFailed"), 0);
        // Three passes of outage produce a single log line.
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
        // The successful pass in between ended the outage, so this one is logged a second time.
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
        // Results are used in order: 138 gets 0 and is filed as failed, then 139 meets the outage,
        // which ends the pass and leaves 139 and 140 queued.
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
        // Only 139's success is counted; 138's failure adds nothing.
        QCOMPARE(m_h->panelHistory(2), QStringList({"发送短信：1条"}));
        QCOMPARE(m_h->gateway().sentCount(), 1);
    }

    // On SQLite "limit -1" means no limit: a negative Port fails on every engine, before
    // anything is sent.
    void negativePortFailsWithoutSending_data()
    {
        QTest::addColumn<QString>("port");
        QTest::newRow("-1") << QStringLiteral("-1");
        // '$FFFFFFFF' is read as -1, as the expected message shows.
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
        // Dropping sendHis makes the filing after the send fail.
        QVERIFY(m_h->db->exec(QStringLiteral("drop table sendHis")));
        pass();
        QCOMPARE(m_h->errors().size(), 1);

        // This receive pass uses the same main connection; its reply must still be stored where
        // the harness can read it, and deleted from the modem.
        m_h->modems.queueNewFlag(1);
        m_h->modems.queueReceive(1, QStringLiteral("|7#0#139#reply#t"));
        m_h->fire(QStringLiteral("Timer2"));
        QCOMPARE(m_h->db->rows(QStringLiteral("select ReceMobile, Content from Rece")),
                 QList<QVariantList>({{"139", "reply"}}));
        QCOMPARE(m_h->modems.count(QStringLiteral("Sms_Delete")), 1);
    }

    // A message the modem has had but that could not be filed is remembered: the next pass,
    // after Stop and Start too, files it with its outcome before anything is sent, and it is
    // never sent again.
    void unfiledMessageIsFiledFirstAndNeverSentAgain_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("filedIn");
        QTest::addColumn<bool>("restart");
        QTest::newRow("sent") << 1 << "sendHis" << false;
        QTest::newRow("sent, Stop and Start between") << 1 << "sendHis" << true;
        QTest::newRow("failed") << 0 << "sendFailed" << false;
        QTest::newRow("failed, Stop and Start between") << 0 << "sendFailed" << true;
    }

    void unfiledMessageIsFiledFirstAndNeverSentAgain()
    {
        QFETCH(int, result);
        QFETCH(QString, filedIn);
        QFETCH(bool, restart);
        startWith({QStringLiteral("Port=10")});
        QVERIFY(m_h->queue(QStringLiteral("138"), QStringLiteral("a")) > 0);
        QVERIFY(m_h->queue(QStringLiteral("139"), QStringLiteral("b")) > 0);
        const QList<QVariantList> queued = rows("send");
        // One query for whichever filing table is checked, with the same columns as rows().
        const QString filing = QStringLiteral("select ID, ReceMobile, SendMobile, Content, SendTime, SendCount from %1 "
                                              "order by ID");
        // Renaming the table this outcome is filed in makes the filing after the send fail.
        QVERIFY(m_h->db->exec(QStringLiteral("alter table %1 rename to FilingAside").arg(filedIn)));
        m_h->modems.queueSend(result);
        pass();
        QCOMPARE(m_h->errors().size(), 1);
        QCOMPARE(sends(), QStringList({"Sms_Send(138,a)"}));
        QCOMPARE(rows("send"), queued);
        QCOMPARE(sentLogTexts(), QStringList({result == 1 ? "138发送成功" : "138发送失败", UnfiledLine.arg("138")}));

        // Still not fileable: it is tried first, fails again, and nothing is sent.
        pass();
        // The remembered filing is tried again, fails and reports a second error, and 139 is not
        // sent.
        QCOMPARE(m_h->errors().size(), 2);
        QCOMPARE(sends(), QStringList({"Sms_Send(138,a)"}));

        QVERIFY(m_h->db->exec(QStringLiteral("alter table FilingAside rename to %1").arg(filedIn)));
        // With or without a restart, the next pass must still find the remembered filing.
        if (restart) {
            m_h->gateway().stop();
            QVERIFY(m_h->start());
        }
        pass();
        QCOMPARE(sends(), QStringList({"Sms_Send(138,a)", "Sms_Send(139,b)"}));
        QCOMPARE(count("send"), 0);
        // After a success both rows are in sendHis; after a failure only 138 is in sendFailed, and
        // 139, sent later, is in sendHis.
        QCOMPARE(m_h->db->rows(filing.arg(filedIn)), result == 1 ? queued : queued.mid(0, 1));
        QCOMPARE(m_h->db->rows(filing.arg(QStringLiteral("sendHis"))).size(), result == 1 ? 2 : 1);
        // The late filing is logged by number.
        QVERIFY(sentLogTexts().contains(QStringLiteral("138的发送记录已补存")));
        QCOMPARE(m_h->errors().size(), 2);
        QVERIFY(m_h->timerOn("Timer1"));

        pass();
        // A further pass sends nothing more: 138 is never sent again.
        QCOMPARE(m_h->modems.count(QStringLiteral("Sms_Send")), 2);
    }

    // A lock held by another program past the statement time-out fails the filing after
    // the send; once the lock is gone the message is filed, and it went out once.
    void filingPastALockSendsOnce()
    {
        startWith({QStringLiteral("Port=10")});
        QVERIFY(m_h->queue(QStringLiteral("138"), QStringLiteral("a")) > 0);
        const QList<QVariantList> queued = rows("send");
        m_h->gateway().mainConnection().close();
        // The connection is closed before the short statement time-out is set, and reopens for the
        // pass.
        m_h->gateway().mainConnection().setStatementTimeout(1);
        const bool sqlite = m_h->db->engine() == Engine::SQLite;
        // 'begin immediate' takes SQLite's write lock at once; on the other engines the update
        // below locks the row.
        QVERIFY2(m_h->db->exec(sqlite ? QStringLiteral("begin immediate") : QStringLiteral("begin")),
                 qPrintable(m_h->db->lastErrorText()));
        QVERIFY2(m_h->db->exec(QStringLiteral("update send set SendCount=0")), qPrintable(m_h->db->lastErrorText()));
        pass();
        // The lock is released only after the pass, so the filing ran into it and timed out.
        QVERIFY(m_h->db->exec(QStringLiteral("commit")));
        QCOMPARE(m_h->errors().size(), 1);
        QCOMPARE(sends(), QStringList({"Sms_Send(138,a)"}));
        QCOMPARE(rows("send"), queued);

        m_h->gateway().stop();
        QVERIFY(m_h->start());
        pass();
        // After the restart the remembered row is filed without a second send.
        QCOMPARE(sends(), QStringList({"Sms_Send(138,a)"}));
        QCOMPARE(rows("sendHis"), queued);
        QCOMPARE(count("send"), 0);
        QCOMPARE(m_h->errors().size(), 1);
    }

    // A remembered row that is gone from send by the time it is filed (its filing went
    // through after all, or it was deleted) is not filed a second time.
    void unfiledRowGoneFromTheQueueIsNotFiledTwice()
    {
        startWith({QStringLiteral("Port=10")});
        QVERIFY(m_h->queue(QStringLiteral("138"), QStringLiteral("a")) > 0);
        const QList<QVariantList> queued = rows("send");
        QVERIFY(m_h->db->exec(QStringLiteral("alter table sendHis rename to FilingAside")));
        pass();
        QCOMPARE(m_h->errors().size(), 1);
        QVERIFY(m_h->db->exec(QStringLiteral("alter table FilingAside rename to sendHis")));
        // Files the row by hand and empties send, as if the failed filing had gone through.
        QVERIFY(m_h->db->exec(QStringLiteral("insert into sendHis select * from send")));
        QVERIFY(m_h->db->exec(QStringLiteral("delete from send")));
        QVERIFY(m_h->queue(QStringLiteral("139"), QStringLiteral("b")) > 0);
        pass();
        // 139 is still sent; the remembered 138, no longer in send, is dropped without another
        // filing and without an error.
        QCOMPARE(sends(), QStringList({"Sms_Send(138,a)", "Sms_Send(139,b)"}));
        QCOMPARE(m_h->db->rows(QStringLiteral("select ReceMobile from sendHis order by ID")),
                 QList<QVariantList>({{"138"}, {"139"}}));
        // The sendHis row for 138 is the one copied by hand, equal to the queued row.
        QCOMPARE(rows("sendHis").first(), queued.first());
        QCOMPARE(m_h->errors().size(), 1);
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
        // Start shows the previous run's panel text again, but the count starts from zero, so the
        // next send shows 1.
        QCOMPARE(m_h->panel(2), QStringLiteral("发送短信：2条"));
        QVERIFY(m_h->queue(QStringLiteral("140"), QStringLiteral("c")) > 0);
        pass();
        QCOMPARE(m_h->panel(2), QStringLiteral("发送短信：1条"));
    }
};

QTEST_GUILESS_MAIN(TestSender)
#include "tst_sender.moc"
