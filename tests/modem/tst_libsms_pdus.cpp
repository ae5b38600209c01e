// libsms against PDUs worked out by hand: what it writes to the modem for a message, what it
// hands over for messages stored on the SIM, and a stored PDU that does not decode.

#include "LibsmsTesting.h"
#include "PduFixtures.h"

using namespace libsms_testing;
using namespace pdu_fixtures;

class TestLibsmsPdus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void writesThePduWorkedOutByHand_data();
    void writesThePduWorkedOutByHand();
    void handsOverWhatThePduHolds_data();
    void handsOverWhatThePduHolds();
    void nulHoldsBackNoMessageBehindIt();
    // Last: the PDU that does not decode stays on the SIM for good.
    void truncatedPduIsNotHandedOver();

private:
    ModemSim m_sim;
    SmsModemLibrary m_library;
};

void TestLibsmsPdus::initTestCase()
{
    START_SIM(m_sim);
    m_sim.useAs(1);
    QString chip;
    QVERIFY(m_library.Sms_Connection(1, 115200, chip) != 0);
}

void TestLibsmsPdus::cleanupTestCase()
{
    m_library.Sms_Disconnection();
}

// Whatever a failed row left on the SIM goes, so that the next row starts empty.
void TestLibsmsPdus::cleanup()
{
    for (const QStringList &record : receiveAll(m_library))
        m_library.Sms_Delete(record.value(0));
}

void TestLibsmsPdus::writesThePduWorkedOutByHand_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QByteArray>>("pdus");
    QTest::newRow("GSM 7-bit, extension characters") << textGsm7Extension << QList<QByteArray>{submitGsm7Extension};
    QTest::newRow("UCS2 Chinese") << textUcs2Chinese << QList<QByteArray>{submitUcs2Chinese};
    QTest::newRow("concatenated, 8-bit reference")
        << textConcatenated8bit << QList<QByteArray>{submitConcatenated8bitPart1, submitConcatenated8bitPart2};
}

void TestLibsmsPdus::writesThePduWorkedOutByHand()
{
    QFETCH(QString, text);
    QFETCH(QList<QByteArray>, pdus);
    QCOMPARE(m_library.Sms_Send(QStringLiteral("+8613912345678"), text), 1);
    const QStringList sent = m_sim.sent().constLast().pdus;
    QCOMPARE(sent.size(), pdus.size());
    // libgammu picks the reference of a concatenated message; every part must carry the one
    // the first part has, at the place the fixture marks.
    const qsizetype at = pdus.first().indexOf("RR");
    const QByteArray reference = at < 0 ? QByteArray() : sent.first().toLatin1().mid(at, 2);
    for (qsizetype i = 0; i < pdus.size(); ++i)
        QCOMPARE(sent[i].toLatin1(), withReference(pdus[i], reference));
}

void TestLibsmsPdus::handsOverWhatThePduHolds_data()
{
    QTest::addColumn<QList<QByteArray>>("pdus");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("text");
    QTest::newRow("GSM 7-bit, extension characters") << QList<QByteArray>{deliverGsm7Extension} << "+8613911112222"
                                                     << deliveredGsm7Extension;
    QTest::newRow("UCS2 Chinese") << QList<QByteArray>{deliverUcs2Chinese} << "10086" << deliveredUcs2Chinese;
    QTest::newRow("concatenated, 8-bit reference")
        << QList<QByteArray>{deliverConcatenated8bitPart1, deliverConcatenated8bitPart2} << "95588" << "Hello, world!";
    QTest::newRow("concatenated, 16-bit reference, parts stored in reverse")
        << QList<QByteArray>{deliverConcatenated16bitPart2, deliverConcatenated16bitPart1} << "+8613911112222"
        << QString::fromUtf8("长短信的第二部分");
    QTest::newRow("alphanumeric sender") << QList<QByteArray>{deliverAlphanumericSender} << "Kelmor" << "Code 4711";
    QTest::newRow("8-bit data holding a NUL") << QList<QByteArray>{deliver8bitWithNul} << "13700000002"
                                              << delivered8bitWithNul;
    QTest::newRow("UCS2 holding U+0000") << QList<QByteArray>{deliverUcs2WithNul} << "10086" << deliveredUcs2WithNul;
}

void TestLibsmsPdus::handsOverWhatThePduHolds()
{
    QFETCH(QList<QByteArray>, pdus);
    QFETCH(QString, sender);
    QFETCH(QString, text);
    QStringList hex;
    for (const QByteArray &pdu : pdus)
        hex.append(QString::fromLatin1(pdu));
    m_sim.deliverPdus(hex);
    const QList<QStringList> found = receiveAll(m_library);
    QCOMPARE(found.size(), 1);
    const QStringList &fields = found[0];
    QCOMPARE(fields.size(), 5);
    QCOMPARE(locationCount(fields[0]), int(pdus.size()));
    QCOMPARE(fields[1], QStringLiteral("REC UNREAD"));
    QCOMPARE(fields[2], sender);
    QCOMPARE(fields[3], text);
    QCOMPARE(fields[4], sentAtText);
    QCOMPARE(m_library.Sms_Delete(fields[0]), 1);
}

// The received text is a C string: a NUL inside one message must not end it early.
void TestLibsmsPdus::nulHoldsBackNoMessageBehindIt()
{
    m_sim.deliverPdus({QString::fromLatin1(deliver8bitWithNulAsStored)});
    m_sim.deliver(QStringLiteral("13800138000"), QDateTime(QDate(2026, 12, 16), QTime(18, 5, 0)),
                  QStringLiteral("behind it"));
    m_sim.deliverPdus({QString::fromLatin1(deliverUcs2Chinese)});
    const QList<QStringList> found = receiveAll(m_library);
    QCOMPARE(found.size(), 3);
    QCOMPARE(found[0], QStringList({found[0][0], "REC UNREAD", "13700000002", delivered8bitWithNul,
                                    "2026-12-16 18:04:20"}));
    QCOMPARE(found[1].mid(2), QStringList({"13800138000", "behind it", "2026-12-16 18:05:00"}));
    QCOMPARE(found[2].mid(2), QStringList({"10086", deliveredUcs2Chinese, sentAtText}));
    for (const QStringList &fields : found)
        QCOMPARE(m_library.Sms_Delete(fields[0]), 1);
    QCOMPARE(m_library.Sms_NewFlag(), 0);
}

void TestLibsmsPdus::truncatedPduIsNotHandedOver()
{
    m_sim.deliverPdus({QString::fromLatin1(deliverGsm7Extension)});
    m_sim.deliverPdus({QString::fromLatin1(deliverTruncated)});
    m_sim.deliverPdus({QString::fromLatin1(deliverAlphanumericSender)});
    const QList<QStringList> found = receiveAll(m_library);
    QCOMPARE(found.size(), 2);
    QCOMPARE(found[0].value(3), deliveredGsm7Extension);
    QCOMPARE(found[1].value(3), QStringLiteral("Code 4711"));
    QCOMPARE(m_library.Sms_NewFlag(), 1); // still stored, never handed over
}

QTEST_GUILESS_MAIN(TestLibsmsPdus)
#include "tst_libsms_pdus.moc"
