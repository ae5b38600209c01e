// libsms against modem-sim: sending, with two modems open.

#include "LibsmsTesting.h"
#include "sms.h"

#include <QElapsedTimer>

using namespace libsms_testing;

// Two simulators serve ports 1 and 2 through a generated modem.ini, and one library is connected
// to both. Each test snapshots both sent logs with counts() and compares the logs afterwards to
// see which modem sent what.
class TestLibsmsSend : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void textArrivesAsSent_data();
    void textArrivesAsSent();
    void refusedNumberFails();
    void unsendableMessageFailsAtOnce_data();
    void unsendableMessageFailsAtOnce();
    void textThatIsNotGb18030Fails();
    void modemsTakeTurns();

private:
    // The messages logged by both simulators since `before`, in the order they were sent.
    QList<ModemSim::Sent> sentSince(const QList<qsizetype> &before) const;
    // Sizes of both logs, first simulator then second, as the snapshot that sentSince and
    // modemsTakeTurns compare against.
    QList<qsizetype> counts() const { return {m_first.sent().size(), m_second.sent().size()}; }

    ModemSim m_first;
    ModemSim m_second;
    SmsModemLibrary m_library;
};

void TestLibsmsSend::initTestCase()
{
    // Both simulators get the same options, including the refused number "10010", so a refusal
    // happens whichever modem takes the send.
    const ModemSim::Options options{QStringLiteral("WAVECOM MODEM"), QStringLiteral("Q2403"), {QStringLiteral("10010")}, -1, {}};
    START_SIM(m_first, options);
    START_SIM(m_second, options);
    // Maps port 1 to the first device and port 2 to the second in an ini file written into the
    // first simulator's folder. The library is pointed at that file before it connects to either
    // port.
    ModemSim::useModemIni(ModemSim::writeModemIni(m_first.folder(), {{1, m_first.device()}, {2, m_second.device()}}));
    QString chip;
    QVERIFY(m_library.Sms_Connection(1, 115200, chip) != 0);
    QVERIFY(m_library.Sms_Connection(2, 115200, chip) != 0);
}

void TestLibsmsSend::cleanupTestCase()
{
    m_library.Sms_Disconnection();
}

// Skips the entries each log already held at the snapshot and appends the second simulator's new
// entries after the first's. The tests expect at most one new entry in all.
QList<ModemSim::Sent> TestLibsmsSend::sentSince(const QList<qsizetype> &before) const
{
    QList<ModemSim::Sent> entries = m_first.sent().mid(before.at(0));
    entries += m_second.sent().mid(before.at(1));
    return entries;
}

// Each row gives the expected part count and coding. 200 'a's need two GSM 7-bit parts. The
// Chinese row has 330 characters and needs five UCS2 parts. Euro and the bracket characters stay
// in GSM 7-bit as extension characters. The last row shows that one character outside GSM, the
// final 好, makes the whole message UCS2.
void TestLibsmsSend::textArrivesAsSent_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("parts");
    QTest::addColumn<QString>("coding");
    QString longChinese;
    for (int i = 0; i < 30; ++i)
        longChinese += QString::fromUtf8("尊敬的客户您好存款到账");
    QTest::newRow("plain") << "Hello, world! 123" << 1 << "gsm7";
    QTest::newRow("GSM extension characters") << "[x] {y} ~ \\ ^ | EUR\u20ac" << 1 << "gsm7";
    QTest::newRow("Chinese") << QString::fromUtf8("您好，您的存款已到账。") << 1 << "ucs2";
    QTest::newRow("300 Chinese characters") << longChinese << 5 << "ucs2";
    QTest::newRow("emoji outside GBK") << QString::fromUtf8("谢谢😀👍") << 1 << "ucs2";
    QTest::newRow("long plain text") << QString(200, QLatin1Char('a')) << 2 << "gsm7";
    QTest::newRow("one character too many for GSM") << QString::fromUtf8("price 5€ ok 好") << 1 << "ucs2";
}

// Exactly one entry must appear across both logs. It must keep the number and text as given, with
// the expected parts and coding, and with the SMS centre number the simulators report.
void TestLibsmsSend::textArrivesAsSent()
{
    QFETCH(QString, text);
    QFETCH(int, parts);
    QFETCH(QString, coding);
    const QList<qsizetype> before = counts();
    QCOMPARE(m_library.Sms_Send(QStringLiteral("+8613912345678"), text), 1);
    const QList<ModemSim::Sent> sent = sentSince(before);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].number, QStringLiteral("+8613912345678"));
    QCOMPARE(sent[0].text, text);
    QCOMPARE(sent[0].parts, parts);
    QCOMPARE(sent[0].coding, coding);
    QCOMPARE(sent[0].smsc, QStringLiteral("+8613800100500"));
}

void TestLibsmsSend::refusedNumberFails()
{
    const QList<qsizetype> before = counts();
    // Twice, so that each modem takes one of them.
    QVERIFY(m_library.Sms_Send(QStringLiteral("10010"), QStringLiteral("refused")) != 1);
    QVERIFY(m_library.Sms_Send(QStringLiteral("10010"), QString::fromUtf8("拒绝")) != 1);
    // Neither modem logged a refused message.
    QVERIFY(sentSince(before).isEmpty());
    // A refusal is the network's answer, not a broken modem: the next send goes out.
    QCOMPARE(m_library.Sms_Send(QStringLiteral("10086"), QStringLiteral("next")), 1);
}

// Each row is a number or text the library must reject: it returns 0 within 500 ms and neither log
// gains an entry, so rejection does not wait on a modem.
void TestLibsmsSend::unsendableMessageFailsAtOnce_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("text");
    const QString x = QStringLiteral("x");
    QTest::newRow("empty") << "" << x;
    QTest::newRow("letters") << "abc" << x;
    QTest::newRow("plus alone") << "+" << x;
    QTest::newRow("blank inside") << "138 0013" << x;
    QTest::newRow("21 digits") << "123456789012345678901" << x;
    QTest::newRow("over 200 digits") << QString(201, QLatin1Char('1')) << x;
    QTest::newRow("plus inside") << "86+138" << x;
    // libgammu writes "*" and "#" as other digits: these went out to 100863 and 233.
    QTest::newRow("hash") << "10086#" << x;
    QTest::newRow("service code") << "*123#" << x;
    // A NUL ends the library's C text: the part before it must not go out as the message.
    QTest::newRow("NUL in the text") << "10086" << QStringLiteral("before") + QChar(u'\0') + QStringLiteral("after");
    QTest::newRow("NUL in the number") << QStringLiteral("10086") + QChar(u'\0') + QStringLiteral("1") << x;
}

void TestLibsmsSend::unsendableMessageFailsAtOnce()
{
    QFETCH(QString, number);
    QFETCH(QString, text);
    const QList<qsizetype> before = counts();
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(m_library.Sms_Send(number, text), 0);
    QVERIFY(timer.elapsed() < 500);
    QVERIFY(sentSince(before).isEmpty());
}

// Calls the C entry point directly with raw bytes that are not valid GB18030, bypassing the
// QString wrapper's conversion. Nothing may reach either modem.
void TestLibsmsSend::textThatIsNotGb18030Fails()
{
    const QList<qsizetype> before = counts();
    QVERIFY(Sms_Send("10086", "ok\x81") != 1);
    QVERIFY(sentSince(before).isEmpty());
}

// Four sends each go to exactly one modem, found by which log grew. They must alternate, as in
// 1,2,1,2 or 2,1,2,1. Which modem goes first is not checked.
void TestLibsmsSend::modemsTakeTurns()
{
    QList<int> modemOf;
    for (int i = 0; i < 4; ++i) {
        const QList<qsizetype> before = counts();
        QCOMPARE(m_library.Sms_Send(QStringLiteral("10086"), QStringLiteral("turn %1").arg(i)), 1);
        const QList<qsizetype> after = counts();
        QCOMPARE(after[0] - before[0] + after[1] - before[1], 1);
        modemOf.append(after[0] > before[0] ? 1 : 2);
    }
    QVERIFY(modemOf[0] != modemOf[1]);
    QCOMPARE(modemOf[2], modemOf[0]);
    QCOMPARE(modemOf[3], modemOf[1]);
}

QTEST_GUILESS_MAIN(TestLibsmsSend)
#include "tst_libsms_send.moc"
