// SmsModemLibrary's text conversion and the scripted FakeModemLibrary.

#include "FakeModemLibrary.h"
#include "SmsModemLibrary.h"

#include <QTest>

// Checks the GB18030 conversion in both directions and the FakeModemLibrary's default answers,
// scripted answers and call log.
class TestModemLibrary : public QObject
{
    Q_OBJECT

private slots:
    void toLibrary_data();
    void toLibrary();
    void fromLibraryDecodesWhole();
    void fromLibraryNullIsEmpty();
    void fakeDefaults();
    void fakeScripts();
};

// Each row round-trips: toLibrary must give these bytes and fromLibrary must give the text back. A
// character outside GBK must become its four-byte GB18030 form, not '?'. A null QString gives
// empty bytes.
void TestModemLibrary::toLibrary_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ascii") << "13800138000" << QByteArray("13800138000");
    QTest::newRow("GBK character") << QString::fromUtf8("你好") << QByteArray("\xC4\xE3\xBA\xC3");
    QTest::newRow("outside GBK: emoji, not ?") << QString::fromUtf8("😀") << QByteArray::fromHex("9439fc36");
    QTest::newRow("full-width bar and hash") << QString::fromUtf8("｜＃") << QByteArray::fromHex("a3fca3a3");
    QTest::newRow("empty") << QString() << QByteArray();
}

void TestModemLibrary::toLibrary()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(SmsModemLibrary::toLibrary(text), bytes);
    // fromLibrary reads a C string, and constData is NUL-terminated. The empty row therefore
    // decodes to an empty string, which compares equal to the null QString.
    QCOMPARE(SmsModemLibrary::fromLibrary(bytes.constData()), text);
}

void TestModemLibrary::fromLibraryDecodesWhole()
{
    // 0x81 0x7C is one character whose second byte is "|": decoded whole, it stays one
    // character, and only the real separator remains.
    const QByteArray bytes = "|1:1#\x81\x7C#x";
    const QString text = SmsModemLibrary::fromLibrary(bytes.constData());
    QCOMPARE(text, QString::fromUtf8("|1:1#亅#x"));
    QCOMPARE(text.count(QLatin1Char('|')), 1);
}

void TestModemLibrary::fromLibraryNullIsEmpty()
{
    // A null pointer gives an empty string rather than being read.
    QVERIFY(SmsModemLibrary::fromLibrary(nullptr).isEmpty());
}

// With nothing scripted, connect returns 0 and clears the chip name. Send, delete and disconnect
// return 1, the flag reads 0, and receive returns 0 and clears the text. calls() lists each call
// as its name with its arguments joined by commas, in call order.
void TestModemLibrary::fakeDefaults()
{
    FakeModemLibrary modem;
    QString chip = QStringLiteral("old");
    QString text = QStringLiteral("old");
    QCOMPARE(modem.Sms_Connection(1, 9600, chip), 0);
    QCOMPARE(chip, QString());
    QCOMPARE(modem.Sms_Send(QStringLiteral("138"), QStringLiteral("hi")), 1);
    QCOMPARE(modem.Sms_NewFlag(), 0);
    QCOMPARE(modem.Sms_Receive(QStringLiteral("4"), text), 0);
    QCOMPARE(text, QString());
    QCOMPARE(modem.Sms_Delete(QStringLiteral("1:1")), 1);
    QCOMPARE(modem.Sms_Disconnection(), 1);
    QCOMPARE(modem.calls(), QStringList({"Sms_Connection(1,9600)", "Sms_Send(138,hi)", "Sms_NewFlag()",
                                         "Sms_Receive(4)", "Sms_Delete(1:1)", "Sms_Disconnection()"}));
}

// Port 3 has a fixed connection answer that it gives every time, while the queued answer is taken
// by the port-4 call. Queued sends are used in order, and after them sendHandler decides: 1 for
// number "2", otherwise 5. count and callsNamed cover all four sends, at(2) is the third with its
// number and text, and onCall sees every logged call.
void TestModemLibrary::fakeScripts()
{
    FakeModemLibrary modem;
    modem.setConnection(3, 1, QStringLiteral("WAVECOM"));
    modem.queueConnection(2, QStringLiteral("queued"));
    modem.queueSend(0);
    modem.queueSend(ModemLibrary::SendNoModem);
    modem.queueReceive(1, QStringLiteral("|1:1#a#b#c#d"));
    QStringList seen;
    modem.onCall = [&seen](const FakeModemLibrary::Call &call) { seen.append(call.name); };

    QString chip;
    QCOMPARE(modem.Sms_Connection(3, 9600, chip), 1);
    QCOMPARE(chip, QStringLiteral("WAVECOM"));
    QCOMPARE(modem.Sms_Connection(4, 9600, chip), 2);
    QCOMPARE(chip, QStringLiteral("queued"));
    QCOMPARE(modem.Sms_Connection(3, 9600, chip), 1);
    QCOMPARE(modem.Sms_Send(QStringLiteral("1"), QStringLiteral("x")), 0);
    QCOMPARE(modem.Sms_Send(QStringLiteral("1"), QStringLiteral("x")), ModemLibrary::SendNoModem);
    modem.sendHandler = [](const QString &number, const QString &) { return number == QLatin1String("2") ? 1 : 5; };
    QCOMPARE(modem.Sms_Send(QStringLiteral("2"), QStringLiteral("x")), 1);
    QCOMPARE(modem.Sms_Send(QStringLiteral("3"), QStringLiteral("x")), 5);
    QString text;
    QCOMPARE(modem.Sms_Receive(QStringLiteral("4"), text), 1);
    QCOMPARE(text, QStringLiteral("|1:1#a#b#c#d"));
    QCOMPARE(modem.count(QStringLiteral("Sms_Send")), 4);
    QCOMPARE(modem.callsNamed(QStringLiteral("Sms_Send")).at(2).args, QStringList({"2", "x"}));
    QCOMPARE(seen.size(), modem.log().size());
}

QTEST_APPLESS_MAIN(TestModemLibrary)
#include "tst_modem_library.moc"
