#include "GatewayHarness.h"

#include <QTest>

using Engine = TestDatabase::Engine;

namespace {
const QString SelectNew = QStringLiteral("strSQL=select * from SfData where js=0");
}

// The external-data import: the Gateway with a real external database and no widget, on
// every engine.
class TestImport : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<GatewayHarness> m_h;

    void startWith(const QStringList &settings)
    {
        QFETCH_GLOBAL(Engine, engine);
        QVERIFY2(m_h->startClean(engine, settings), qPrintable(m_h->errorText()));
        QVERIFY2(m_h->external->exec(QStringLiteral("create table SfData (xm varchar(20), dh varchar(20), "
                                                    "kh varchar(30), je double, lb int, rq varchar(20), "
                                                    "sj bigint, js int)")),
                 qPrintable(m_h->external->lastErrorText()));
    }

    void addRecord(const QVariant &xm, const QVariant &dh, const QVariant &kh, const QVariant &je,
                   const QVariant &lb, const QVariant &rq, const QVariant &sj)
    {
        QVERIFY2(m_h->external->exec(QStringLiteral("insert into SfData values (?, ?, ?, ?, ?, ?, ?, 0)"),
                                     {xm, dh, kh, je, lb, rq, sj}),
                 qPrintable(m_h->external->lastErrorText()));
    }

    void pass() { m_h->fire(QStringLiteral("Timer3")); }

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
        QCOMPARE(m_h->db->scalar(QStringLiteral("select count(*) from send where SendTime is null")).toInt(), 0);
        QVERIFY(m_h->timerOn("Timer3"));
        QVERIFY(m_h->errors().isEmpty());

        // Marked records are not selected again; the one without a number always is.
        pass();
        QCOMPARE(queued().size(), 3);
    }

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
        addRecord("A", "138", "1", 100, 0, "20080503", Q_INT64_C(9007199254740993));
        addRecord("B", "", "2", 100, 0, "20080503", Q_INT64_C(9007199254740992));
        pass();
        QCOMPARE(marks(), QList<QVariantList>({{"A", 1}, {"B", 0}}));
    }

    void emptySendCodeQueuesAnEmptyNumber()
    {
        startWith({QStringLiteral("IsUse=1"), SelectNew});
        addRecord("A", "138", "1", 100, 0, "20080503", 1);
        pass();
        QCOMPARE(queued(), QList<QVariantList>({{"138", "", "A您好,您在2008年05月03日存款1元，卡号为：1", 0}}));
        QCOMPARE(m_h->db->scalar(QStringLiteral("select count(*) from send where SendMobile = ''")).toInt(), 1);
    }

    void failingPassesEndWithOneBox_data()
    {
        QTest::addColumn<QString>("strSQL");
        QTest::addColumn<int>("queuedBefore");

        QTest::newRow("empty strSQL") << QString() << 0;
        QTest::newRow("missing table") << QStringLiteral("select * from NoSuchTable") << 0;
        QTest::newRow("not a query") << QStringLiteral("update SfData set js=0") << 0;
        QTest::newRow("missing column") << QStringLiteral("select xm, dh, kh, je, lb, rq from SfData") << 0;
        // The second record has no sj: its notification is queued, then the mark fails.
        QTest::newRow("failing mark") << QStringLiteral("select * from SfData where js=0 order by xm") << 2;
    }

    void failingPassesEndWithOneBox()
    {
        QFETCH(QString, strSQL);
        QFETCH(int, queuedBefore);
        startWith({QStringLiteral("IsUse=1"), QStringLiteral("strSQL=") + strSQL});
        addRecord("A", "138", "1", 100, 0, "20080503", 1);
        addRecord("B", "139", "2", 100, 0, "20080503", QVariant());
        addRecord("C", "140", "3", 100, 0, "20080503", 3);
        pass();
        QCOMPARE(m_h->errors().size(), 1);
        QVERIFY(!m_h->timerOn("Timer3"));
        QCOMPARE(queued().size(), queuedBefore);
        QVERIFY(m_h->timerOn("Timer1") && m_h->timerOn("Timer2"));
    }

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
