// modem.ini: which device each COM port names, and the bounds an operator sets.

#include "Bounds.h"
#include "ModemIni.h"
#include "PortMap.h"

#include <QTemporaryDir>
#include <QTest>

using sms::Bounds;
using sms::ModemIni;
using sms::PortMap;

namespace {

// Reads the file through ModemIni::load and parses its text against that file's folder, so a
// relative device such as modem4 resolves beside the file and not in the working folder.
PortMap loadPorts()
{
    const ModemIni ini = ModemIni::load();
    return PortMap::parse(ini.content, ini.folder());
}

} // namespace

// The slots that set the environment variable unset it before returning, so slots run after them
// see the default path again.
class TestSmsModemIni : public QObject
{
    Q_OBJECT

private slots:
    void device_data();
    void device();
    void environmentNamesTheFile();
    void missingFileGivesDefaults();
    void besideTheProgramByDefault();
    void bounds_data();
    void bounds();
    void boundsDefaults();
};

// Each row gives ini text, a COM port and the device expected; a port with no usable entry falls
// back to /dev/ttyS with the port less one (port 3 gives /dev/ttyS2), and ports below 1 give empty
// text.
void TestSmsModemIni::device_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("expected");
    // COM12's line has blanks around '=' and one after the value, all of which the "blanks
    // trimmed" row expects removed.
    const QByteArray basic = "[Ports]\nCOM1=/dev/ttyUSB0\nCOM12 = /dev/ttyACM3 \n";
    QTest::newRow("mapped") << basic << 1 << "/dev/ttyUSB0";
    QTest::newRow("blanks trimmed") << basic << 12 << "/dev/ttyACM3";
    QTest::newRow("unmapped: ttyS n-1") << basic << 3 << "/dev/ttyS2";
    QTest::newRow("port 0 names nothing") << basic << 0 << "";
    QTest::newRow("negative port names nothing") << basic << -1 << "";
    QTest::newRow("keys and section ignore case") << QByteArray("[ports]\ncom2=/dev/x\n") << 2 << "/dev/x";
    // The three leading bytes are a UTF-8 byte order mark; unless the parser skips it and takes CR
    // LF as a line end, the [Ports] header and COM2 are not recognised.
    QTest::newRow("CRLF and BOM") << QByteArray("\xEF\xBB\xBF[Ports]\r\nCOM2=/dev/x\r\n") << 2 << "/dev/x";
    // COM2 is set only under [Other] and the [Ports] section after it is empty, so port 2 keeps
    // /dev/ttyS1.
    QTest::newRow("other section ignored") << QByteArray("[Other]\nCOM2=/dev/x\n[Ports]\n") << 2 << "/dev/ttyS1";
    QTest::newRow("comment ignored") << QByteArray("[Ports]\n;COM2=/dev/x\n#COM2=/dev/y\n") << 2 << "/dev/ttyS1";
    QTest::newRow("empty value: default") << QByteArray("[Ports]\nCOM2=\n") << 2 << "/dev/ttyS1";
    // A relative value is joined to the folder passed to parse in device(), giving a path inside
    // that folder.
    QTest::newRow("relative: from the file's folder") << QByteArray("[Ports]\nCOM2=sim/modem.tty\n") << 2
                                                      << "/etc/kelmor/sim/modem.tty";
    QTest::newRow("not a COM key") << QByteArray("[Ports]\nCOMx=/dev/x\nLPT2=/dev/y\n") << 2 << "/dev/ttyS1";
    QTest::newRow("last entry wins") << QByteArray("[Ports]\nCOM2=/dev/a\nCOM2=/dev/b\n") << 2 << "/dev/b";
    // A line without '=' is skipped without ending the section, so COM3 on the next line is still
    // read.
    QTest::newRow("line without =") << QByteArray("[Ports]\nCOM2\nCOM3=/dev/c\n") << 3 << "/dev/c";
    // A ';' after blanks starts a comment, so the value is cut to modem3.tty and then resolved
    // against the folder; the next row shows that a ';' directly inside a path is kept.
    QTest::newRow("comment after blanks") << QByteArray("[Ports]\nCOM3=modem3.tty    ; the third\n") << 3
                                          << "/etc/kelmor/modem3.tty";
    QTest::newRow("';' inside a path") << QByteArray("[Ports]\nCOM3=/dev/a;b\n") << 3 << "/dev/a;b";
    // COM keys count only under [Ports]; the same key under [Bounds] is ignored.
    QTest::newRow("key of another section") << QByteArray("[Bounds]\nCOM2=/dev/x\n") << 2 << "/dev/ttyS1";
}

// Parsing from memory with a fixed folder touches neither a file nor the environment.
void TestSmsModemIni::device()
{
    QFETCH(QByteArray, ini);
    QFETCH(int, port);
    QFETCH(QString, expected);
    const PortMap map = PortMap::parse(std::string_view(ini.constData(), size_t(ini.size())), "/etc/kelmor");
    QCOMPARE(QString::fromStdString(map.device(port)), expected);
}

// Writes a real file in a temporary folder, names it through the environment variable, and checks
// that defaultPath returns that name and that a relative device resolves inside the temporary
// folder.
void TestSmsModemIni::environmentNamesTheFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("my.ini"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Ports]\nCOM4=modem4\n");
    file.close();
    qputenv("KELMOR_MODEM_INI", path.toLocal8Bit());
    QCOMPARE(QString::fromStdString(ModemIni::defaultPath()), path);
    QCOMPARE(QString::fromStdString(loadPorts().device(4)), dir.filePath(QStringLiteral("modem4")));
    qunsetenv("KELMOR_MODEM_INI");
}

// A file that cannot be read is no error: content stays empty and port 1 keeps /dev/ttyS0.
void TestSmsModemIni::missingFileGivesDefaults()
{
    qputenv("KELMOR_MODEM_INI", "/nonexistent/modem.ini");
    QCOMPARE(QString::fromStdString(loadPorts().device(1)), QStringLiteral("/dev/ttyS0"));
    QVERIFY(ModemIni::load().content.empty());
    qunsetenv("KELMOR_MODEM_INI");
}

void TestSmsModemIni::besideTheProgramByDefault()
{
    qunsetenv("KELMOR_MODEM_INI");
    // With no variable set the path is modem.ini in the executable's folder.
    const QString expected = QCoreApplication::applicationDirPath() + QStringLiteral("/modem.ini");
    QCOMPARE(QString::fromStdString(ModemIni::defaultPath()), expected);
}

// Each row sets one key and gives the seconds expected for it; bounds() also checks that every
// other key keeps its default.
void TestSmsModemIni::bounds_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("seconds");
    // A [Ports] section comes first, so each bound is read from the second section of the file.
    const QByteArray prefix = "[Ports]\nCOM1=/dev/x\n[Bounds]\n";
    QTest::newRow("connect") << prefix + "Connect=25\n" << "Connect" << 25;
    QTest::newRow("new-message check") << prefix + "NewMessageCheck=2\n" << "NewMessageCheck" << 2;
    QTest::newRow("SMS centre") << prefix + "SmsCentre=40\n" << "SmsCentre" << 40;
    QTest::newRow("read or delete") << prefix + "ReadOrDelete=15\n" << "ReadOrDelete" << 15;
    QTest::newRow("listing, its longest") << prefix + "Listing=3600\n" << "Listing" << 3600;
    QTest::newRow("part, its shortest") << prefix + "SendPart=1\n" << "SendPart" << 1;
    QTest::newRow("retry pause") << prefix + "RetryPause=300\n" << "RetryPause" << 300;
    // Section and key match regardless of case, blanks around the value are trimmed, and the
    // comment after it is dropped.
    QTest::newRow("blanks, case, comment") << QByteArray("[bounds]\n  sendpart = 12   ; slow network\n")
                                           << "SendPart" << 12;
    QTest::newRow("last entry wins") << prefix + "Connect=20\nConnect=30\n" << "Connect" << 30;
    // Each of these keeps the default.
    QTest::newRow("empty") << prefix + "Connect=\n" << "Connect" << 10;
    QTest::newRow("letters") << prefix + "Connect=ten\n" << "Connect" << 10;
    QTest::newRow("unit") << prefix + "Connect=20s\n" << "Connect" << 10;
    QTest::newRow("fraction") << prefix + "SendPart=1.5\n" << "SendPart" << 30;
    QTest::newRow("zero") << prefix + "RetryPause=0\n" << "RetryPause" << 30;
    QTest::newRow("negative") << prefix + "Listing=-5\n" << "Listing" << 30;
    QTest::newRow("plus sign") << prefix + "Listing=+5\n" << "Listing" << 30;
    // 301 is above Connect's range, so Connect keeps its default of 10 seconds instead of being
    // clamped.
    QTest::newRow("above its range") << prefix + "Connect=301\n" << "Connect" << 10;
    // A value too large for an int is refused, so Listing keeps 30 seconds.
    QTest::newRow("overflow") << prefix + "Listing=99999999999\n" << "Listing" << 30;
    QTest::newRow("blank inside") << prefix + "Connect=2 0\n" << "Connect" << 10;
    QTest::newRow("in another section") << QByteArray("[Ports]\nConnect=20\n") << "Connect" << 10;
    QTest::newRow("misspelt key") << prefix + "Conect=20\n" << "Connect" << 10;
}

// Walks boundKeys, whose entries pair a name with a pointer to a Bounds member; the key named by
// the row, matched regardless of case, must hold its seconds as milliseconds (SendPart=12 gives
// 12000 ms), and every other member must equal a default-constructed Bounds.
void TestSmsModemIni::bounds()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, key);
    QFETCH(int, seconds);
    const Bounds bounds = Bounds::parse(std::string_view(ini.constData(), size_t(ini.size())));
    const Bounds defaults;
    for (const sms::BoundKey &k : sms::boundKeys) {
        const auto expected = key.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0
            ? std::chrono::milliseconds(std::chrono::seconds(seconds)) : defaults.*(k.bound);
        QVERIFY2(bounds.*(k.bound) == expected, k.name);
    }
}

// Empty text gives the defaults the refusal rows expect: 10 s for Connect and 30 s for Listing,
// SendPart and RetryPause.
void TestSmsModemIni::boundsDefaults()
{
    using namespace std::chrono_literals;
    const Bounds bounds = Bounds::parse("");
    QVERIFY(bounds.connect == 10s);
    QVERIFY(bounds.newMessageCheck == 5s);
    QVERIFY(bounds.smsCentre == 10s);
    QVERIFY(bounds.readOrDelete == 10s);
    QVERIFY(bounds.listing == 30s);
    QVERIFY(bounds.sendPart == 30s);
    QVERIFY(bounds.retryPause == 30s);
}

// The GUI-less main creates a QCoreApplication, which applicationDirPath in
// besideTheProgramByDefault needs.
QTEST_GUILESS_MAIN(TestSmsModemIni)
#include "tst_sms_modemini.moc"
