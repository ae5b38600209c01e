// libsms against modem-sim: connecting, disconnecting, and calls with no modem open. The
// functions run in order on one library: those that fail to connect come while no modem is
// open, the rest share one modem and connect again only where connecting is what they test.

#include "LibsmsTesting.h"
#include "sms.h"

#include <QElapsedTimer>

using namespace libsms_testing;

class TestLibsmsConnect : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void failingConnects_data();
    void failingConnects();
    void connectNamesTheChip();
    void sameDeviceOnTwoPortsIsBusy();
    void connectingAnOpenPortReconnects();
    void nullPointersReadAsEmpty();
    void disconnectionClosesEveryModem();
    void callsWithoutModemFailAtOnce();

private:
    ModemSim m_sim;
    SmsModemLibrary m_library;
};

void TestLibsmsConnect::initTestCase()
{
    START_SIM(m_sim, {QStringLiteral("ACME"), QStringLiteral("GSM-1"), {}, -1, {}});
    QFile notATerminal(m_sim.folder() + QStringLiteral("/plain-file"));
    QVERIFY(notATerminal.open(QIODevice::WriteOnly));
    ModemSim::useModemIni(ModemSim::writeModemIni(m_sim.folder(), {
        {1, m_sim.device()},
        {5, m_sim.folder() + QStringLiteral("/no-such-device")},
        {6, m_sim.device()},
        {7, notATerminal.fileName()},
    }));
}

void TestLibsmsConnect::cleanupTestCase()
{
    m_library.Sms_Disconnection();
}

void TestLibsmsConnect::failingConnects_data()
{
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("error");
    // Every one of them fails before a command is sent, so within a second, not the bound.
    QTest::newRow("missing device") << 5 << 115200 << int(SMS_ERROR_DEVICE_MISSING);
    QTest::newRow("plain file, not a modem") << 7 << 115200 << int(SMS_ERROR_DEVICE_UNUSABLE);
    QTest::newRow("baud rate libgammu does not know") << 1 << 12345 << int(SMS_ERROR_BAD_BAUD_RATE);
    QTest::newRow("zero baud") << 1 << 0 << int(SMS_ERROR_BAD_ARGUMENT);
    QTest::newRow("port 0") << 0 << 115200 << int(SMS_ERROR_BAD_ARGUMENT);
}

void TestLibsmsConnect::failingConnects()
{
    QFETCH(int, port);
    QFETCH(int, baud);
    QFETCH(int, error);
    char *chip = nullptr;
    int value = -1;
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(Sms_Connection(port, baud, &chip, &value), 0);
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(QByteArray(chip), QByteArray());
    QCOMPARE(value, error);
    QCOMPARE(m_library.Sms_Send(QStringLiteral("10086"), QStringLiteral("x")), ModemLibrary::SendNoModem);
}

void TestLibsmsConnect::connectNamesTheChip()
{
    QString chip;
    QVERIFY(m_library.Sms_Connection(1, 115200, chip) != 0);
    QCOMPARE(chip, QStringLiteral("ACME GSM-1"));
}

void TestLibsmsConnect::sameDeviceOnTwoPortsIsBusy()
{
    char *chip = nullptr;
    int value = -1;
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(Sms_Connection(6, 115200, &chip, &value), 0);
    QVERIFY(timer.elapsed() < 1000);
    QCOMPARE(value, int(SMS_ERROR_DEVICE_BUSY));
    QCOMPARE(m_library.Sms_Send(QStringLiteral("10086"), QStringLiteral("still fine")), 1);
    QCOMPARE(m_sim.sent().constLast().text, QStringLiteral("still fine"));
}

// Port 1 is open: connecting it again, with null pointers for the chip and the value,
// closes it and opens it anew.
void TestLibsmsConnect::connectingAnOpenPortReconnects()
{
    QVERIFY(Sms_Connection(1, 115200, nullptr, nullptr) != 0);
    QCOMPARE(m_sim.handlesOpenOnDevice(), 1);
    QCOMPARE(m_library.Sms_Send(QStringLiteral("10086"), QStringLiteral("after reconnect")), 1);
    QCOMPARE(m_sim.sent().constLast().text, QStringLiteral("after reconnect"));
}

void TestLibsmsConnect::nullPointersReadAsEmpty()
{
    QVERIFY(Sms_Send(nullptr, "x") != 1);      // an empty number is no number
    QCOMPARE(Sms_Send("10086", nullptr), 1);    // an empty text is a message
    QCOMPARE(m_sim.sent().constLast().text, QString());
    char *text = nullptr;
    QVERIFY(Sms_Receive(nullptr, &text) != 1);
    QVERIFY(text && *text == '\0');
    QVERIFY(Sms_Receive("4", nullptr) != 1);
    QVERIFY(Sms_Delete(nullptr) != 1);
}

void TestLibsmsConnect::disconnectionClosesEveryModem()
{
    m_library.Sms_Disconnection();
    QVERIFY(m_library.Sms_Send(QStringLiteral("10086"), QStringLiteral("x")) != 1);
    QCOMPARE(m_sim.handlesOpenOnDevice(), 0);
    m_library.Sms_Disconnection(); // harmless with none open
    // The device is free again: the same port connects anew.
    char *chip = nullptr;
    int value = -1;
    QVERIFY(Sms_Connection(1, 115200, &chip, &value) != 0);
    QCOMPARE(QByteArray(chip), QByteArray("ACME GSM-1"));
    QCOMPARE(value, int(SMS_ERROR_NONE));
    m_library.Sms_Disconnection();
}

void TestLibsmsConnect::callsWithoutModemFailAtOnce()
{
    const qsizetype sentBefore = m_sim.sent().size();
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(m_library.Sms_Send(QStringLiteral("10086"), QStringLiteral("nobody")), ModemLibrary::SendNoModem);
    // The number's own fault comes first: refused, not left for a modem.
    QCOMPARE(m_library.Sms_Send(QStringLiteral("10086#"), QStringLiteral("nobody")), 0);
    QVERIFY(m_library.Sms_NewFlag() != 1);
    QString text = QStringLiteral("stale");
    QVERIFY(m_library.Sms_Receive(QStringLiteral("4"), text) != 1);
    QVERIFY(text.isEmpty());
    m_library.Sms_Delete(QStringLiteral("1:1"));
    QVERIFY(timer.elapsed() < 500);
    QCOMPARE(m_sim.sent().size(), sentBefore);
}

QTEST_GUILESS_MAIN(TestLibsmsConnect)
#include "tst_libsms_connect.moc"
