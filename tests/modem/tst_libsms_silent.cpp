// libsms against a modem-sim that stops answering: calls give up within their bound, and
// the modem is reconnected at the next call that needs it.

#include "LibsmsTesting.h"

#include <QElapsedTimer>

using namespace libsms_testing;

namespace {

// The documented bounds (modem/Bounds.h) and what the test allows on top of them.
constexpr qint64 sendPartBoundMs = 30000;
constexpr qint64 connectBoundMs = 10000;
constexpr qint64 slackMs = 4000;

} // namespace

class TestLibsmsSilent : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void silentModemFailsSendWithinBoundThenRecovers();
    void silentModemFailsConnectWithinBound();

private:
    SmsModemLibrary m_library;
};

void TestLibsmsSilent::cleanup()
{
    m_library.Sms_Disconnection();
}

void TestLibsmsSilent::silentModemFailsSendWithinBoundThenRecovers()
{
    ModemSim sim;
    START_SIM(sim);
    sim.useAs(1);
    QString chip;
    QVERIFY(m_library.Sms_Connection(1, 115200, chip) != 0);
    QCOMPARE(m_library.Sms_Send(QStringLiteral("10086"), QStringLiteral("before")), 1);

    sim.fallSilent();
    QElapsedTimer timer;
    timer.start();
    QVERIFY(m_library.Sms_Send(QStringLiteral("10086"), QStringLiteral("into the void")) != 1);
    QVERIFY2(timer.elapsed() < sendPartBoundMs + slackMs, qPrintable(QString::number(timer.elapsed())));

    sim.answerAgain();
    QCOMPARE(m_library.Sms_Send(QStringLiteral("10086"), QStringLiteral("after")), 1);
    QCOMPARE(sim.sent().constLast().text, QStringLiteral("after"));
    QCOMPARE(sim.sent().size(), 2);
}

void TestLibsmsSilent::silentModemFailsConnectWithinBound()
{
    ModemSim sim;
    START_SIM(sim, {QStringLiteral("ACME"), QStringLiteral("M"), {}, 0, {}});
    sim.useAs(1);
    QString chip;
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(m_library.Sms_Connection(1, 115200, chip), 0);
    QVERIFY2(timer.elapsed() < connectBoundMs + slackMs, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(chip.isEmpty());
}

QTEST_GUILESS_MAIN(TestLibsmsSilent)
#include "tst_libsms_silent.moc"
