/*
 * Runs the gateway's external-data import pass without a widget, on every engine, through
 * GatewayHarness. Each test starts clean with a list of settings, creates the external SfData
 * table and inserts records with js 0. It then fires Timer3 once or twice to run import passes.
 * The checks cover what reached the send queue, which records got js set to 1, logged lines, error
 * boxes and which timers stay on. initTestCase_data repeats every test for each engine, and init
 * and cleanup give each test a fresh harness.
 */
#include "GatewayHarness.h"

#include <QTest>

using Engine = TestDatabase::Engine;

namespace {
// The import setting that selects only records not yet marked, meaning js 0.
const QString SelectNew = QStringLiteral("strSQL=select * from SfData where js=0");
}

// The external-data import: the Gateway with a real external database and no widget, on
// every engine.
class TestImport : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<GatewayHarness> m_h;

    // The engine comes from the global data row added by initTestCase_data. The table is created
    // after startClean, so each test begins with an empty SfData.
    void startWith(const QStringList &settings)
    {
        QFETCH_GLOBAL(Engine, engine);
        QVERIFY2(m_h->startClean(engine, settings), qPrintable(m_h->errorText()));
        QVERIFY2(m_h->external->exec(QStringLiteral("create table SfData (xm varchar(500), dh varchar(20), "
                                                    "kh varchar(30), je double, lb int, rq varchar(20), "
                                                    "sj bigint, js int)")),
                 qPrintable(m_h->external->lastErrorText()));
    }

    // js is always inserted as 0, so every added record counts as new until a pass marks it.
    void addRecord(const QVariant &xm, const QVariant &dh, const QVariant &kh, const QVariant &je,
                   const QVariant &lb, const QVariant &rq, const QVariant &sj)
    {
        QVERIFY2(m_h->external->exec(QStringLiteral("insert into SfData values (?, ?, ?, ?, ?, ?, ?, 0)"),
                                     {xm, dh, kh, je, lb, rq, sj}),
                 qPrintable(m_h->external->lastErrorText()));
    }

    // Firing Timer3 runs one import pass.
    void pass() { m_h->fire(QStringLiteral("Timer3")); }

    // Ordered by ID, so rows come back in the order the pass queued them.
    QList<QVariantList> queued()
    {
        return m_h->db->rows(QStringLiteral("select ReceMobile, SendMobile, Content, SendCount from send order by ID"));
    }

    QList<QVariantList> marks()
    {
        return m_h->external->rows(QStringLiteral("select xm, js from SfData order by xm"));
    }

private slots:
    void initTestCase_data() { TestDatabase::addEngineRows(); }
    void init() { m_h = std::make_unique<GatewayHarness>(); }
    void cleanup() { m_h.reset(); }

    // B has an empty dh, so it is not queued and stays unmarked. C's single blank counts as a
    // number and is queued. D has a null je, which gives an amount of 0, and its dashed rq is cut
    // by position, not parsed as a date. SendCode becomes SendMobile, and je is shown divided by
    // 100, so 999 becomes 9.99.
    void queuesAndMarksNewRecords()
    {
        startWith({QStringLiteral("IsUse=1"), SelectNew, QStringLiteral("SendCode=10086")});
        addRecord("A", "13800138000", "42", 999, 0, "20080503", 1);
        addRecord("B", "", "43", 100, 5, "20080504", 2);
        addRecord("C", " ", "44", 150, 10, "20080505", 3);
        addRecord("D", "13900139000", "O'Neil's card", QVariant(), 7, "2008-05-06", 4);
        pass();

        QCOMPARE(queued(), QList<QVariantList>({
                               {"13800138000", "10086", "A您好,您在2008年05月03日存款9.99元，卡号为：42", 0},
                               {" ", "10086", "C您好,您在2008年05月05日开户并存款1.5元，卡号为：44", 0},
                               {"13900139000", "10086", "D您好,您在2008年-0月5-日0元，卡号为：O'Neil's card", 0},
                           }));
        QCOMPARE(marks(), QList<QVariantList>({{"A", 1}, {"B", 0}, {"C", 1}, {"D", 1}}));
        // Every queued row must carry a send time.
        QCOMPARE(m_h->db->scalar(QStringLiteral("select count(*) from send where SendTime is null")).toInt(), 0);
        QVERIFY(m_h->timerOn("Timer3"));
        QVERIFY(m_h->errors().isEmpty());

        // Marked records are not selected again; the one without a number always is.
        pass();
        QCOMPARE(queued().size(), 3);
    }

    // The mark goes by sj, so A and B, which share sj 7, are each queued once, and all three end
    // up marked.
    void recordsSharingAnSjAreBothQueuedAndMarked()
    {
        startWith({QStringLiteral("IsUse=1"), SelectNew});
        addRecord("A", "138", "1", 100, 0, "20080503", 7);
        addRecord("B", "139", "2", 100, 0, "20080503", 7);
        addRecord("C", "140", "3", 100, 0, "20080503", 8);
        pass();
        QCOMPARE(queued().size(), 3);
        QCOMPARE(marks(), QList<QVariantList>({{"A", 1}, {"B", 1}, {"C", 1}}));
    }

    // The mark compares sj as a number: 64-bit keys that a double cannot tell apart
    // stay apart.
    void markMatchesExactly()
    {
        startWith({QStringLiteral("IsUse=1"), SelectNew});
        // These keys are 2^53+1 and 2^53, which become the same double. B has no number, so it is
        // never queued. If the mark compared doubles, marking A would also mark B.
        addRecord("A", "138", "1", 100, 0, "20080503", Q_INT64_C(9007199254740993));
        addRecord("B", "", "2", 100, 0, "20080503", Q_INT64_C(9007199254740992));
        pass();
        QCOMPARE(marks(), QList<QVariantList>({{"A", 1}, {"B", 0}}));
    }

    // Without a SendCode setting the sender number is queued as an empty string, not a null. The
    // amount 100 shows as 1.
    void emptySendCodeQueuesAnEmptyNumber()
    {
        startWith({QStringLiteral("IsUse=1"), SelectNew});
        addRecord("A", "138", "1", 100, 0, "20080503", 1);
        pass();
        QCOMPARE(queued(), QList<QVariantList>({{"138", "", "A您好,您在2008年05月03日存款1元，卡号为：1", 0}}));
        QCOMPARE(m_h->db->scalar(QStringLiteral("select count(*) from send where SendMobile = ''")).toInt(), 1);
    }

    // All four cases make the pass fail before anything is queued, so queuedBefore is 0 in each.
    // The missing-column query selects no sj.
    void failingPassesEndWithOneBox_data()
    {
        QTest::addColumn<QString>("strSQL");
        QTest::addColumn<int>("queuedBefore");

        QTest::newRow("empty strSQL") << QString() << 0;
        QTest::newRow("missing table") << QStringLiteral("select * from NoSuchTable") << 0;
        QTest::newRow("not a query") << QStringLiteral("update SfData set js=0") << 0;
        QTest::newRow("missing column") << QStringLiteral("select xm, dh, kh, je, lb, rq from SfData") << 0;
    }

    void failingPassesEndWithOneBox()
    {
        QFETCH(QString, strSQL);
        QFETCH(int, queuedBefore);
        startWith({QStringLiteral("IsUse=1"), QStringLiteral("strSQL=") + strSQL});
        addRecord("A", "138", "1", 100, 0, "20080503", 1);
        // A record with a null sj sits between two good ones.
        addRecord("B", "139", "2", 100, 0, "20080503", QVariant());
        addRecord("C", "140", "3", 100, 0, "20080503", 3);
        pass();
        // The failure shows exactly one error box and switches Timer3 off, while Timer1 and Timer2
        // keep running.
        QCOMPARE(m_h->errors().size(), 1);
        QVERIFY(!m_h->timerOn("Timer3"));
        QCOMPARE(queued().size(), queuedBefore);
        QVERIFY(m_h->timerOn("Timer1") && m_h->timerOn("Timer2"));
    }

    // A mark the database refuses ends the pass: the notification queued before it stays.
    void failingMarkEndsThePass()
    {
        // The import reads Cards while SfData is dropped. Selecting works but marking fails, so A
        // is queued before its mark fails and B is never reached.
        startWith({QStringLiteral("IsUse=1"), QStringLiteral("strSQL=select * from Cards order by xm")});
        QVERIFY(m_h->external->exec(QStringLiteral("create table Cards (xm varchar(20), dh varchar(20), kh varchar(30), "
                                                   "je double, lb int, rq varchar(20), sj bigint, js int)")));
        QVERIFY(m_h->external->exec(QStringLiteral("insert into Cards values ('A', '138', '1', 100, 0, '20080503', 1, 0), "
                                                   "('B', '139', '2', 100, 0, '20080503', 2, 0)")));
        QVERIFY(m_h->external->exec(QStringLiteral("drop table SfData")));
        pass();
        QCOMPARE(m_h->errors().size(), 1);
        QVERIFY(!m_h->timerOn("Timer3"));
        QCOMPARE(m_h->db->rows(QStringLiteral("select ReceMobile from send")), QList<QVariantList>({{"138"}}));
    }

    // A record the mark cannot find would be queued again at every pass: it is never
    // queued, reported once, and the records after it go on.
    void recordsThatCanNeverBeMarkedAreSkipped_data()
    {
        QTest::addColumn<QString>("strSQL");
        QTest::addColumn<QVariant>("sjOfB");
        QTest::addColumn<QString>("logged");

        // In the first case B's sj is null. In the second it is 2, but the query replaces it with
        // the text n/a, so the mark cannot use it in either case. The logged line names dh and the
        // sj text.
        QTest::newRow("no sj") << QStringLiteral("select * from SfData where js=0 order by xm") << QVariant()
                               << QStringLiteral("外部记录的sj不是数字,无法标记为已处理,不生成通知:dh=139,sj=");
        QTest::newRow("sj no number")
            << QStringLiteral("select xm, dh, kh, je, lb, rq, case when xm='B' then 'n/a' else sj end as sj "
                              "from SfData where js=0 order by xm")
            << QVariant(2) << QStringLiteral("外部记录的sj不是数字,无法标记为已处理,不生成通知:dh=139,sj=n/a");
    }

    void recordsThatCanNeverBeMarkedAreSkipped()
    {
        QFETCH(QString, strSQL);
        QFETCH(QVariant, sjOfB);
        QFETCH(QString, logged);
        startWith({QStringLiteral("IsUse=1"), QStringLiteral("strSQL=") + strSQL});
        addRecord("A", "138", "1", 100, 0, "20080503", 1);
        addRecord("B", "139", "2", 100, 0, "20080503", sjOfB);
        addRecord("C", "140", "3", 100, 0, "20080503", 3);
        // The second pass selects B again, since it is still js 0, but it must not be queued or
        // logged a second time.
        pass();
        pass();
        QCOMPARE(m_h->db->rows(QStringLiteral("select ReceMobile from send order by ID")),
                 QList<QVariantList>({{"138"}, {"140"}}));
        QCOMPARE(marks(), QList<QVariantList>({{"A", 1}, {"B", 0}, {"C", 1}}));
        QCOMPARE(m_h->logTexts(), QStringList({logged}));
        QVERIFY(m_h->errors().isEmpty());
        QVERIFY(m_h->timerOn("Timer3"));
    }

    // A notification longer than send.Content is refused: it is reported once and passed
    // over, unmarked, and the records after it are queued.
    void refusedNotificationIsSkippedOnce()
    {
        startWith({QStringLiteral("IsUse=1"), SelectNew});
        addRecord("A", "138", "1", 100, 0, "20080503", 1);
        // A name of 400 characters makes the notification text too long for send.Content.
        addRecord(QString(400, QChar(0x5F20)), "139", "2", 100, 0, "20080503", 2);
        addRecord("C", "140", "3", 100, 0, "20080503", 3);
        pass();
        pass();
        QCOMPARE(m_h->db->rows(QStringLiteral("select ReceMobile from send order by ID")),
                 QList<QVariantList>({{"138"}, {"140"}}));
        // B, sj 2, stays at js 0 and is picked up again by the second pass, yet the log still
        // holds one line.
        QCOMPARE(m_h->external->rows(QStringLiteral("select sj, js from SfData order by sj")),
                 QList<QVariantList>({{1, 1}, {2, 0}, {3, 1}}));
        QCOMPARE(m_h->logTexts().size(), 1);
        QVERIFY2(m_h->logTexts().first().startsWith(QStringLiteral("给139的通知无法加入发送队列,已跳过:")),
                 qPrintable(m_h->logTexts().first()));
        QVERIFY(m_h->errors().isEmpty());
        QVERIFY(m_h->timerOn("Timer3"));
    }

    // Any IsUse other than 1 counts as off, including 2 and a missing key.
    void importOffSwitchesItsTimerOff_data()
    {
        QTest::addColumn<QString>("isUse");
        QTest::newRow("0") << QStringLiteral("0");
        QTest::newRow("2") << QStringLiteral("2");
        QTest::newRow("missing") << QString();
    }

    void importOffSwitchesItsTimerOff()
    {
        QFETCH(QString, isUse);
        startWith({QStringLiteral("IsUse=") + isUse, SelectNew});
        addRecord("A", "138", "1", 100, 0, "20080503", 1);
        // Timer3 runs after start. Only the first pass finds the import off, switches the timer
        // off and leaves the record untouched.
        QVERIFY(m_h->timerOn("Timer3"));
        pass();
        QVERIFY(!m_h->timerOn("Timer3"));
        QCOMPARE(queued().size(), 0);
        QCOMPARE(marks(), QList<QVariantList>({{"A", 0}}));
        QVERIFY(m_h->errors().isEmpty());
    }

    // Stop leaves the import running: it opens both connections again by itself.
    void importGoesOnAfterStop()
    {
        startWith({QStringLiteral("IsUse=1"), SelectNew});
        m_h->gateway().stop();
        QVERIFY(m_h->timerOn("Timer3"));
        addRecord("A", "138", "1", 100, 0, "20080503", 1);
        // The history is cleared here, so only the pass's own panel messages are compared below.
        // They show it connecting and then disconnecting by itself.
        m_h->clearPanelHistory();
        pass();
        QCOMPARE(queued().size(), 1);
        QCOMPARE(marks(), QList<QVariantList>({{"A", 1}}));
        QCOMPARE(m_h->panelHistory(0), QStringList({"数据库：正在连接,请稍候...", "数据库：已连接",
                                                            "数据库：正在断开,请稍候...", "数据库：已断开"}));
        QVERIFY(m_h->timerOn("Timer3"));
    }
};

QTEST_GUILESS_MAIN(TestImport)
#include "tst_import.moc"
