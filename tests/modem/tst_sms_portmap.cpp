// modem.ini: which device each COM port names.

#include "PortMap.h"

#include <QTemporaryDir>
#include <QTest>

using sms::PortMap;

// Checks the port-mapping rules through PortMap's own iniPath and load, without going through
// ModemIni.
class TestSmsPortMap : public QObject
{
    Q_OBJECT

private slots:
    void device_data();
    void device();
    void environmentNamesTheFile();
    void missingFileGivesDefaults();
    void besideTheProgramByDefault();
};

// Each row gives ini text, a port and the device expected; a port with no usable entry gives
// /dev/ttyS followed by the port less one, so port 3 gives /dev/ttyS2, and ports below 1 give
// empty text.
void TestSmsPortMap::device_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("expected");
    const QByteArray basic = "[Ports]\nCOM1=/dev/ttyUSB0\nCOM12 = /dev/ttyACM3 \n";
    QTest::newRow("mapped") << basic << 1 << "/dev/ttyUSB0";
    QTest::newRow("blanks trimmed") << basic << 12 << "/dev/ttyACM3";
    QTest::newRow("unmapped: ttyS n-1") << basic << 3 << "/dev/ttyS2";
    QTest::newRow("port 0 names nothing") << basic << 0 << "";
    QTest::newRow("negative port names nothing") << basic << -1 << "";
    QTest::newRow("keys and section ignore case") << QByteArray("[ports]\ncom2=/dev/x\n") << 2 << "/dev/x";
    // The leading bytes are a UTF-8 byte order mark, which must be skipped for the [Ports] header
    // to be read, and CR LF must count as a line end.
    QTest::newRow("CRLF and BOM") << QByteArray("\xEF\xBB\xBF[Ports]\r\nCOM2=/dev/x\r\n") << 2 << "/dev/x";
    QTest::newRow("other section ignored") << QByteArray("[Other]\nCOM2=/dev/x\n[Ports]\n") << 2 << "/dev/ttyS1";
    QTest::newRow("comment ignored") << QByteArray("[Ports]\n;COM2=/dev/x\n#COM2=/dev/y\n") << 2 << "/dev/ttyS1";
    QTest::newRow("empty value: default") << QByteArray("[Ports]\nCOM2=\n") << 2 << "/dev/ttyS1";
    // The relative value is joined to the folder passed to parse in device().
    QTest::newRow("relative: from the file's folder") << QByteArray("[Ports]\nCOM2=sim/modem.tty\n") << 2
                                                      << "/etc/kelmor/sim/modem.tty";
    QTest::newRow("not a COM key") << QByteArray("[Ports]\nCOMx=/dev/x\nLPT2=/dev/y\n") << 2 << "/dev/ttyS1";
    QTest::newRow("last entry wins") << QByteArray("[Ports]\nCOM2=/dev/a\nCOM2=/dev/b\n") << 2 << "/dev/b";
    // The line without '=' is skipped and the section stays open, so COM3 is still read.
    QTest::newRow("line without =") << QByteArray("[Ports]\nCOM2\nCOM3=/dev/c\n") << 3 << "/dev/c";
}

void TestSmsPortMap::device()
{
    QFETCH(QByteArray, ini);
    QFETCH(int, port);
    QFETCH(QString, expected);
    // The folder argument is only what relative values are resolved against; no file is read.
    const PortMap map = PortMap::parse(std::string_view(ini.constData(), size_t(ini.size())), "/etc/kelmor");
    QCOMPARE(QString::fromStdString(map.device(port)), expected);
}

// Writes a real file, names it through the environment variable, and checks that iniPath returns
// it and that load resolves modem4 inside the temporary folder.
void TestSmsPortMap::environmentNamesTheFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("my.ini"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Ports]\nCOM4=modem4\n");
    file.close();
    qputenv("KELMOR_MODEM_INI", path.toLocal8Bit());
    QCOMPARE(QString::fromStdString(PortMap::iniPath()), path);
    QCOMPARE(QString::fromStdString(PortMap::load().device(4)), dir.filePath(QStringLiteral("modem4")));
    // Unset so later slots see the default path again.
    qunsetenv("KELMOR_MODEM_INI");
}

void TestSmsPortMap::missingFileGivesDefaults()
{
    qputenv("KELMOR_MODEM_INI", "/nonexistent/modem.ini");
    // A file that cannot be read is no error; port 1 still maps to /dev/ttyS0.
    QCOMPARE(QString::fromStdString(PortMap::load().device(1)), QStringLiteral("/dev/ttyS0"));
    qunsetenv("KELMOR_MODEM_INI");
}

void TestSmsPortMap::besideTheProgramByDefault()
{
    qunsetenv("KELMOR_MODEM_INI");
    // With no variable set, the file is modem.ini in the executable's folder.
    const QString expected = QCoreApplication::applicationDirPath() + QStringLiteral("/modem.ini");
    QCOMPARE(QString::fromStdString(PortMap::iniPath()), expected);
}

// The GUI-less main provides the QCoreApplication that applicationDirPath needs.
QTEST_GUILESS_MAIN(TestSmsPortMap)
#include "tst_sms_portmap.moc"
