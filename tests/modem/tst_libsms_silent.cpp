// libsms against a modem-sim that stops answering: calls give up within the bounds modem.ini
// sets, the device is released, and the modem is reconnected at the next call that needs it.

#include "SilentModemSuite.h"
#include "sms.h"

#include <QElapsedTimer>

using namespace libsms_testing;

class TestLibsmsSilent : public SilentModemSuite
{
    Q_OBJECT

private slots:
    void silentModemFailsSendWithinBoundThenRecovers();
    void connectCutOffByItsBoundReleasesTheDevice();
};

void TestLibsmsSilent::silentModemFailsSendWithinBoundThenRecovers()
{
    const qsizetype sentBefore = m_sim.sent().size();
    QCOMPARE(send(QStringLiteral("before")), 1);

    m_sim.fallSilent();
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(send(QStringLiteral("into the void")), 0);
    QVERIFY2(timer.elapsed() < 1000 + slackMs, qPrintable(QString::number(timer.elapsed())));

    m_sim.answerAgain();
    QCOMPARE(send(QStringLiteral("after")), 1);
    QCOMPARE(m_sim.sent().constLast().text, QStringLiteral("after"));
    QCOMPARE(m_sim.sent().size(), sentBefore + 2);
}

// Stop and Start after a modem fell silent: the connection that its bound cut off must leave
// the device neither open nor locked, or every later connection fails.
void TestLibsmsSilent::connectCutOffByItsBoundReleasesTheDevice()
{
    m_sim.useAs(1, {{QStringLiteral("Connect"), QStringLiteral("1")}});
    m_sim.fallSilent();
    char *chip = nullptr;
    int value = -1;
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(Sms_Connection(1, 115200, &chip, &value), 0);
    QVERIFY2(timer.elapsed() < 1000 + slackMs, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(value, int(SMS_ERROR_TIMEOUT));
    QCOMPARE(QByteArray(chip), QByteArray());

    m_sim.answerAgain();
    m_sim.useAs(1, shortBounds);
    QString name;
    QVERIFY(m_library.Sms_Connection(1, 115200, name) != 0);
    QCOMPARE(m_sim.handlesOpenOnDevice(), 1);
    QCOMPARE(send(QStringLiteral("opened again")), 1);
}

QTEST_GUILESS_MAIN(TestLibsmsSilent)
#include "tst_libsms_silent.moc"
