// libsms against a modem-sim that stays silent through a reconnect: the send finds no modem,
// the modem sits out its pause, and once it answers again it sends on one open handle.

#include "SilentModemSuite.h"

#include <QElapsedTimer>

using namespace libsms_testing;

class TestLibsmsReconnect : public SilentModemSuite
{
    Q_OBJECT

private slots:
    void silentThroughReconnectThenSendsAfterPause();
};

void TestLibsmsReconnect::silentThroughReconnectThenSendsAfterPause()
{
    QCOMPARE(send(QStringLiteral("before")), 1);
    m_sim.fallSilent();
    // The modem took the message and did not answer: the message failed.
    QCOMPARE(send(QStringLiteral("cut off")), 0);

    // The reconnect is cut off by the connect bound: no modem could take this one.
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(send(QStringLiteral("reconnect fails")), ModemLibrary::SendNoModem);
    QVERIFY2(timer.elapsed() < 6000 + slackMs, qPrintable(QString::number(timer.elapsed())));

    // Within its pause the modem is passed by at once.
    timer.restart();
    QCOMPARE(send(QStringLiteral("skipped")), ModemLibrary::SendNoModem);
    QVERIFY2(timer.elapsed() < 500, qPrintable(QString::number(timer.elapsed())));

    m_sim.answerAgain();
    int result = 0;
    QVERIFY(QTest::qWaitFor([&] {
        result = send(QStringLiteral("after the pause"));
        return result != ModemLibrary::SendNoModem;
    }, 2000 + 6000 + slackMs));
    QCOMPARE(result, 1);
    QCOMPARE(m_sim.sent().constLast().text, QStringLiteral("after the pause"));
    QCOMPARE(m_sim.handlesOpenOnDevice(), 1);
}

QTEST_GUILESS_MAIN(TestLibsmsReconnect)
#include "tst_libsms_reconnect.moc"
