// libsms against modem-sim: the new-message flag, receiving and deleting.

#include "LibsmsTesting.h"

using namespace libsms_testing;

namespace {

// The fixed send time every delivered message carries. Tests compare the received time field
// against it, and severalMessagesInOneText shifts it by 60 and 120 seconds.
const QDateTime sentAt(QDate(2026, 12, 16), QTime(10, 11, 12));
// The sender passed to every delivery. receivedInRecordFormat expects it back unchanged in field
// 2.
const QString senderNumber = QStringLiteral("+8613911112222");

// Builds 30 copies of an 11-character phrase, 330 characters in all. The tests expect this text to
// occupy five storage locations and to come back joined as one text.
QString longChinese()
{
    QString text;
    for (int i = 0; i < 30; ++i)
        text += QString::fromUtf8("您好请回复确认谢谢再见");
    return text;
}

} // namespace

// Each slot runs against one simulator bound to port 1 and a single library connection kept for
// the whole run. init empties the SIM first, so a test sees only what it delivers itself.
class TestLibsmsReceive : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void newFlagBeforeAndAfter();
    void receivedInRecordFormat_data();
    void receivedInRecordFormat();
    void severalMessagesInOneText();
    void deleteRemovesEveryPart();
    void partsInScatteredSlotsJoinInOrder();
    void unknownOrMalformedIndexChangesNothing_data();
    void unknownOrMalformedIndexChangesNothing();
    void otherKindHandsBackNothing();

private:
    ModemSim m_sim;
    // Opened once in initTestCase and closed in cleanupTestCase. Every test shares this
    // connection.
    SmsModemLibrary m_library;
};

void TestLibsmsReceive::initTestCase()
{
    START_SIM(m_sim);
    // Binds the simulator to port 1, the port the library connects to next. A zero result from
    // Sms_Connection fails initTestCase, and then no test function runs.
    m_sim.useAs(1);
    QString chip;
    QVERIFY(m_library.Sms_Connection(1, 115200, chip) != 0);
}

void TestLibsmsReceive::cleanupTestCase()
{
    m_library.Sms_Disconnection();
}

// Every test starts with an empty SIM.
void TestLibsmsReceive::init()
{
    // Deletes each listed record by its index field, and each delete must report 1. The
    // new-message flag then has to read 0, which shows nothing is left over.
    for (const QStringList &record : receiveAll(m_library))
        QCOMPARE(m_library.Sms_Delete(record.value(0)), 1);
    QCOMPARE(m_library.Sms_NewFlag(), 0);
}

// The flag shows whether messages are stored, not whether they are unread. It turns 1 on delivery,
// stays 1 after the message is listed, and drops to 0 only once the message is deleted.
void TestLibsmsReceive::newFlagBeforeAndAfter()
{
    QCOMPARE(m_library.Sms_NewFlag(), 0);
    m_sim.deliver(senderNumber, sentAt, QStringLiteral("hello"));
    QCOMPARE(m_library.Sms_NewFlag(), 1);
    const QList<QStringList> found = receiveAll(m_library);
    QCOMPARE(found.size(), 1);
    QCOMPARE(m_library.Sms_NewFlag(), 1); // read, but still stored
    QCOMPARE(m_library.Sms_Delete(found[0][0]), 1);
    QCOMPARE(m_library.Sms_NewFlag(), 0);
}

// Each row gives the delivered text, the text expected in field 3, and how many locations the
// index names. Bar and hash separate the record's fields, so a delivered "a|b#c||" comes back with
// full-width forms in their place. An emoji outside GBK still comes back whole, and an empty text
// still takes one location.
void TestLibsmsReceive::receivedInRecordFormat_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("parts");
    QTest::newRow("short") << "See you at 5" << "See you at 5" << 1;
    QTest::newRow("Chinese") << QString::fromUtf8("收到，谢谢") << QString::fromUtf8("收到，谢谢") << 1;
    QTest::newRow("long, in parts") << longChinese() << longChinese() << 5;
    QTest::newRow("bar and hash") << "a|b#c||" << QString::fromUtf8("a｜b＃c｜｜") << 1;
    QTest::newRow("emoji outside GBK") << QString::fromUtf8("好的😀") << QString::fromUtf8("好的😀") << 1;
    QTest::newRow("empty") << "" << "" << 1;
}

void TestLibsmsReceive::receivedInRecordFormat()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(int, parts);
    m_sim.deliver(senderNumber, sentAt, text);
    QString received;
    // A reply holding records starts with '|'. records() splits it into records and fields, and
    // the message appears here to help when the check fails.
    QCOMPARE(m_library.Sms_Receive(QStringLiteral("4"), received), 1);
    QVERIFY2(received.startsWith(QLatin1Char('|')), qPrintable(received));
    const QList<QStringList> found = records(received);
    QCOMPARE(found.size(), 1);
    const QStringList &fields = found[0];
    // Five fields: the index, then the status, sender, text and time. The index names port 1 plus
    // one location per part. The status reads "REC UNREAD" because this is the first listing, and
    // the time is sentAt formatted as year-month-day hours:minutes:seconds.
    QCOMPARE(fields.size(), 5);
    QVERIFY2(isIndexOfPort(fields[0], 1), qPrintable(fields[0]));
    QCOMPARE(locationCount(fields[0]), parts);
    QCOMPARE(fields[1], QStringLiteral("REC UNREAD"));
    QCOMPARE(fields[2], senderNumber);
    QCOMPARE(fields[3], expected);
    QCOMPARE(fields[4], QStringLiteral("2026-12-16 10:11:12"));
}

// Three deliveries come back as three records in delivery order. The long second message counts as
// one record, not five. The third carries sentAt plus 120 seconds, so 10:11:12 becomes 10:13:12.
void TestLibsmsReceive::severalMessagesInOneText()
{
    m_sim.deliver(senderNumber, sentAt, QStringLiteral("first"));
    m_sim.deliver(QStringLiteral("10086"), sentAt.addSecs(60), longChinese());
    m_sim.deliver(QStringLiteral("95588"), sentAt.addSecs(120), QStringLiteral("third"));
    const QList<QStringList> found = receiveAll(m_library);
    QCOMPARE(found.size(), 3);
    QStringList texts;
    for (const QStringList &fields : found) {
        QCOMPARE(fields.size(), 5);
        texts.append(fields[3]);
    }
    QCOMPARE(texts, QStringList({"first", longChinese(), "third"}));
    QCOMPARE(found[1][2], QStringLiteral("10086"));
    QCOMPARE(found[2][4], QStringLiteral("2026-12-16 10:13:12"));
    // Listed once: now read.
    QCOMPARE(receiveAll(m_library).value(0).value(1), QStringLiteral("REC READ"));
}

// Deleting by the long message's index must free all five of its locations and leave the short
// message alone. The final count of 2 shows that the deleted message did not come back and that
// the new long delivery is listed as one record.
void TestLibsmsReceive::deleteRemovesEveryPart()
{
    m_sim.deliver(senderNumber, sentAt, longChinese());
    m_sim.deliver(senderNumber, sentAt, QStringLiteral("stays"));
    const QList<QStringList> found = receiveAll(m_library);
    QCOMPARE(found.size(), 2);
    QCOMPARE(locationCount(found[0][0]), 5);
    QCOMPARE(m_library.Sms_Delete(found[0][0]), 1);
    const QList<QStringList> left = receiveAll(m_library);
    QCOMPARE(left.size(), 1);
    QCOMPARE(left[0][3], QStringLiteral("stays"));
    // The freed slots take new messages whole.
    m_sim.deliver(senderNumber, sentAt, longChinese());
    QCOMPARE(receiveAll(m_library).size(), 2);
}

// Deleting "b" leaves an empty location between "a" and "c", so the next long message's parts do
// not sit in adjacent locations. It must still come back as one text in the right order. The texts
// are sorted because listing order is not what this test checks.
void TestLibsmsReceive::partsInScatteredSlotsJoinInOrder()
{
    for (const char *text : {"a", "b", "c"})
        m_sim.deliver(senderNumber, sentAt, QString::fromLatin1(text));
    const QList<QStringList> three = receiveAll(m_library);
    QCOMPARE(three.size(), 3);
    QCOMPARE(m_library.Sms_Delete(three[1][0]), 1); // a hole between "a" and "c"
    m_sim.deliver(senderNumber, sentAt, longChinese());
    QStringList texts;
    for (const QStringList &fields : receiveAll(m_library))
        texts.append(fields[3]);
    texts.sort();
    QCOMPARE(texts, QStringList({"a", "c", longChinese()}));
}

// None of these indexes may delete anything. The rows are: a port that is not open, a port with no
// locations, an empty slot, real locations mixed with an empty one, a repeated location, a
// trailing separator, and a NUL.
void TestLibsmsReceive::unknownOrMalformedIndexChangesNothing_data()
{
    QTest::addColumn<QString>("index"); // "%1" stands for the real index's locations
    QTest::newRow("empty") << "";
    QTest::newRow("garbage") << "delete everything";
    QTest::newRow("port not open") << "9:%1";
    QTest::newRow("port only") << "1";
    QTest::newRow("empty slot") << "1:29";
    QTest::newRow("real parts and an empty slot") << "1:%1,29";
    QTest::newRow("repeated location") << "1:%1,%1";
    QTest::newRow("trailing separator") << "1:%1|";
    // The C text would end at the NUL and name the real message.
    QTest::newRow("NUL before junk") << QStringLiteral("1:%1") + QChar(u'\0') + QStringLiteral("junk");
}

// Takes the locations after the colon of the real index (for example "1:3,4,5,6,7" gives
// "3,4,5,6,7") and substitutes them for %1. Rows with no %1 pass through arg unchanged. Afterwards
// the same record must remain, with the same index and the full text.
void TestLibsmsReceive::unknownOrMalformedIndexChangesNothing()
{
    QFETCH(QString, index);
    m_sim.deliver(senderNumber, sentAt, longChinese());
    const QList<QStringList> before = receiveAll(m_library);
    QCOMPARE(before.size(), 1);
    const QString locations = before[0][0].section(QLatin1Char(':'), 1);
    QVERIFY(m_library.Sms_Delete(index.arg(locations)) != 1);
    const QList<QStringList> after = receiveAll(m_library);
    QCOMPARE(after.size(), 1);
    QCOMPARE(after[0][0], before[0][0]);
    QCOMPARE(after[0][3], longChinese());
}

// With one message waiting, kind "0" must not hand it back and must empty the "stale" output. An
// empty kind and "4" followed by a NUL must fail too. The final receiveAll shows the message is
// still stored.
void TestLibsmsReceive::otherKindHandsBackNothing()
{
    m_sim.deliver(senderNumber, sentAt, QStringLiteral("waiting"));
    QString text = QStringLiteral("stale");
    QVERIFY(m_library.Sms_Receive(QStringLiteral("0"), text) != 1);
    QVERIFY(text.isEmpty());
    QVERIFY(m_library.Sms_Receive(QString(), text) != 1);
    QVERIFY(m_library.Sms_Receive(QStringLiteral("4") + QChar(u'\0'), text) != 1);
    QVERIFY(text.isEmpty());
    QCOMPARE(receiveAll(m_library).size(), 1);
}

QTEST_GUILESS_MAIN(TestLibsmsReceive)
#include "tst_libsms_receive.moc"
