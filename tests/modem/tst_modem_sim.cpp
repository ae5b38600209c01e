// modem-sim's AT engine, fed captured command lines, its inbox files, and its decoding of
// PDUs worked out by hand.

#include "AtEngine.h"
#include "Inbox.h"
#include "PduFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// "hello" to 10086, as libgammu writes it after the prompt.
const QByteArray helloPdu = "0891683108100005F0110005810180F60000FF05E8329BFD06";

} // namespace

// Drives AtEngine directly with byte chunks, parses inbox files with Inbox, and decodes hand-built
// PDUs from PduFixtures. A temporary folder holds the inbox and the sent log shared by the engine
// and these checks.
class TestModemSim : public QObject
{
    Q_OBJECT

private slots:
    // Empties the inbox, removes the sent log and resets the options, so no test sees another's
    // files or settings. "10086" is refused by default, which is helloPdu's number, so a test that
    // expects that send to succeed must clear refused first.
    void init();
    void conversation_data();
    void conversation();
    void sendLogsTheMessage();
    void sendAnswers_data();
    void sendAnswers();
    void fallsSilentAfterCommands();
    void deliversListsAndDeletes();
    void fullSimKeepsTheFile();
    void inboxFile_data();
    void inboxFile();
    void inboxPduFile_data();
    void inboxPduFile();
    void decodesSubmit_data();
    void decodesSubmit();
    void refusesTruncatedSubmit();

private:
    // Builds a new engine for every call, so echo state and the silence count never carry from one
    // call to the next. Chunks are fed in order and all replies are collected.
    QByteArray talk(const QList<QByteArray> &chunks);
    void deliver(const QByteArray &content);
    QByteArray sentLog() const;

    QTemporaryDir m_dir;
    SimOptions m_options;
};

void TestModemSim::init()
{
    QVERIFY(m_dir.isValid());
    QDir(m_dir.path()).mkpath(QStringLiteral("inbox"));
    for (const QString &name : QDir(m_dir.filePath(QStringLiteral("inbox"))).entryList(QDir::Files))
        QFile::remove(m_dir.filePath(QStringLiteral("inbox/") + name));
    QFile::remove(m_dir.filePath(QStringLiteral("sent.jsonl")));
    m_options = SimOptions();
    m_options.manufacturer = QStringLiteral("ACME");
    m_options.inbox = m_dir.filePath(QStringLiteral("inbox"));
    m_options.sentLog = m_dir.filePath(QStringLiteral("sent.jsonl"));
    m_options.refused = {QStringLiteral("10086")};
}

QByteArray TestModemSim::talk(const QList<QByteArray> &chunks)
{
    QByteArray out;
    AtEngine engine(m_options, [&out](const QByteArray &bytes) { out += bytes; });
    for (const QByteArray &chunk : chunks)
        engine.feed(chunk);
    return out;
}

// The static counter gives each file a new four-digit zero-padded name (0001, 0002 and so on)
// across the whole run, even though init clears the folder. The file closes when it goes out of
// scope, before the engine reads the inbox.
void TestModemSim::deliver(const QByteArray &content)
{
    static int count = 0;
    QFile file(m_dir.filePath(QStringLiteral("inbox/%1").arg(++count, 4, 10, QLatin1Char('0'))));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Returns empty when the log file does not exist, which is how tests check that nothing was sent.
QByteArray TestModemSim::sentLog() const
{
    QFile file(m_options.sentLog);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each command is echoed before its reply unless echo is off. Input is buffered until '\r'
// arrives, even when split over reads. A lone escape or an empty line produces no output. ATE0
// echoes itself and then turns echo off. Commands are accepted in lower case, and text mode is
// refused. After the "> " prompt, an escape cancels the send and the engine answers OK.
void TestModemSim::conversation_data()
{
    QTest::addColumn<QList<QByteArray>>("input");
    QTest::addColumn<QByteArray>("output");
    QTest::newRow("AT, echoed") << QList<QByteArray>{"AT\r"} << QByteArray("AT\r\r\nOK\r\n");
    QTest::newRow("split over reads") << QList<QByteArray>{"A", "T", "\r"} << QByteArray("AT\r\r\nOK\r\n");
    QTest::newRow("escape and empty line ignored") << QList<QByteArray>{"\x1b\r", "\r\n"} << QByteArray();
    QTest::newRow("echo off") << QList<QByteArray>{"ATE0\rAT\r"} << QByteArray("ATE0\r\r\nOK\r\n\r\nOK\r\n");
    QTest::newRow("manufacturer") << QList<QByteArray>{"AT+CGMI\r"} << QByteArray("AT+CGMI\r\r\nACME\r\n\r\nOK\r\n");
    QTest::newRow("SMS centre") << QList<QByteArray>{"AT+CSCA?\r"}
                                << QByteArray("AT+CSCA?\r\r\n+CSCA: \"+8613800100500\",145\r\n\r\nOK\r\n");
    QTest::newRow("lower case") << QList<QByteArray>{"at+cfun=1\r"} << QByteArray("at+cfun=1\r\r\nOK\r\n");
    QTest::newRow("text mode refused") << QList<QByteArray>{"AT+CMGF=1\r"} << QByteArray("AT+CMGF=1\r\r\nERROR\r\n");
    QTest::newRow("unknown command") << QList<QByteArray>{"AT+MODE=2\r"} << QByteArray("AT+MODE=2\r\r\nERROR\r\n");
    QTest::newRow("read empty slot") << QList<QByteArray>{"AT+CMGR=5\r"} << QByteArray("AT+CMGR=5\r\r\n+CMS ERROR: 321\r\n");
    QTest::newRow("delete empty slot") << QList<QByteArray>{"AT+CMGD=1,0\r"} << QByteArray("AT+CMGD=1,0\r\r\n+CMS ERROR: 321\r\n");
    QTest::newRow("list, bad status") << QList<QByteArray>{"AT+CMGL=x\r"} << QByteArray("AT+CMGL=x\r\r\n+CMS ERROR: 302\r\n");
    QTest::newRow("storage") << QList<QByteArray>{"AT+CPMS=\"SM\",\"SM\"\r"}
                             << QByteArray("AT+CPMS=\"SM\",\"SM\"\r\r\n+CPMS: 0,30,0,30,0,30\r\n\r\nOK\r\n");
    QTest::newRow("prompt, then escape cancels") << QList<QByteArray>{"AT+CMGS=16\r", "0891\x1b"}
                                                 << QByteArray("AT+CMGS=16\r\r\n> \r\nOK\r\n");
}

void TestModemSim::conversation()
{
    QFETCH(QList<QByteArray>, input);
    QFETCH(QByteArray, output);
    QCOMPARE(talk(input), output);
}

// With refused cleared, helloPdu goes out. The engine answers "+CMGS: 1" and appends one JSON line
// holding the coding, number, parts, raw PDUs, SMS centre and decoded text.
void TestModemSim::sendLogsTheMessage()
{
    m_options.refused.clear();
    const QByteArray out = talk({"AT+CMGS=16\r", helloPdu, "\x1a"});
    QCOMPARE(out, QByteArray("AT+CMGS=16\r\r\n> \r\n+CMGS: 1\r\n\r\nOK\r\n"));
    QCOMPARE(sentLog(), QByteArray(R"({"coding":"gsm7","number":"10086","parts":1,)"
                                   R"("pdus":["0891683108100005F0110005810180F60000FF05E8329BFD06"],)"
                                   R"("smsc":"+8613800100500","text":"hello"})"
                                   "\n"));
}

// The PDU and Ctrl-Z arrive in one chunk. Each row's error must be the last line of output, and
// the sent log must stay empty.
void TestModemSim::sendAnswers_data()
{
    QTest::addColumn<QByteArray>("pdu");
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("refused number") << helloPdu << QByteArray("+CMS ERROR: 500");
    QTest::newRow("not hex") << QByteArray("ZZ") << QByteArray("+CMS ERROR: 304");
    QTest::newRow("cut short") << helloPdu.left(20) << QByteArray("+CMS ERROR: 304");
    QTest::newRow("empty") << QByteArray() << QByteArray("+CMS ERROR: 304");
}

void TestModemSim::sendAnswers()
{
    QFETCH(QByteArray, pdu);
    QFETCH(QByteArray, answer);
    QVERIFY(talk({"AT+CMGS=16\r", pdu + "\x1a"}).endsWith("\r\n" + answer + "\r\n"));
    QVERIFY(sentLog().isEmpty());
}

void TestModemSim::fallsSilentAfterCommands()
{
    // The engine answers the first two commands. The third and fourth get no reply, not even an
    // echo.
    m_options.silentAfter = 2;
    QCOMPARE(talk({"AT\r", "AT\r", "AT\r", "AT+CGMI\r"}), QByteArray("AT\r\r\nOK\r\nAT\r\r\nOK\r\n"));
}

void TestModemSim::deliversListsAndDeletes()
{
    // An inbox file holds the sender, the time and the text on separate lines. Once loaded, the
    // message takes slot 1, so CPMS reports one used. After the delete, the second listing is
    // empty and the inbox folder is empty.
    deliver("+8613911112222\n2026-12-16 10:11:12\nhello\n");
    const QByteArray out = talk({"AT+CPMS=\"SM\",\"SM\"\r", "AT+CMGL=4\r", "AT+CMGL=0\r", "AT+CMGD=1\r", "AT+CMGL=4\r"});
    QVERIFY2(out.contains("+CPMS: 1,30"), out.constData());
    QVERIFY2(out.contains("AT+CMGL=4\r\r\n+CMGL: 1,0,,"), out.constData());
    QVERIFY2(out.contains("AT+CMGL=0\r\r\nOK\r\n"), out.constData()); // listed once: read
    QVERIFY2(out.endsWith("AT+CMGD=1\r\r\nOK\r\nAT+CMGL=4\r\r\nOK\r\n"), out.constData());
    QVERIFY(QDir(m_options.inbox).isEmpty());
}

void TestModemSim::fullSimKeepsTheFile()
{
    // The three parts do not fit in two slots, so nothing is stored (0 used of 2) and the inbox
    // file stays where it is.
    m_options.capacity = 2;
    deliver("+86139\n2026-12-16 10:11:12\n" + QByteArray(400, 'x')); // three parts
    QVERIFY(talk({"AT+CPMS=\"SM\"\r"}).contains("+CPMS: 0,2"));
    QCOMPARE(QDir(m_options.inbox).entryList(QDir::Files).size(), 1);
}

// Inbox::parse reads the first line as the sender and the second as the time, and everything after
// as the text. Only one trailing line break is dropped, so "hi\n\n" becomes "hi\n". An empty time
// means now and still yields a valid time. An empty sender, an unreadable time, or a single line
// makes the file invalid.
void TestModemSim::inboxFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("text");
    QTest::newRow("one line break dropped") << QByteArray("138\n2026-01-02 03:04:05\nhi\n\n") << true << "hi\n";
    QTest::newRow("text over lines") << QByteArray("138\n2026-01-02 03:04:05\na\nb") << true << "a\nb";
    QTest::newRow("UTF-8") << QByteArray("138\n2026-01-02 03:04:05\n你好") << true << QString::fromUtf8("你好");
    QTest::newRow("empty time: now") << QByteArray("138\n\nhi") << true << "hi";
    QTest::newRow("no text") << QByteArray("138\n2026-01-02 03:04:05") << true << "";
    QTest::newRow("no sender") << QByteArray("\n2026-01-02 03:04:05\nhi") << false << "";
    QTest::newRow("bad time") << QByteArray("138\nyesterday\nhi") << false << "";
    QTest::newRow("one line") << QByteArray("138") << false << "";
}

void TestModemSim::inboxFile()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, valid);
    QFETCH(QString, text);
    Inbox::Message message;
    QCOMPARE(Inbox::parse(content, message), valid);
    if (valid) {
        QCOMPARE(message.sender, QStringLiteral("138"));
        QCOMPARE(message.text, text);
        QVERIFY(message.time.isValid());
    }
}

// A PDU file holds one hex PDU per line. Each line is trimmed and uppercased, and blank lines are
// skipped. A non-hex line or an odd number of digits rejects the whole file, and a file with no
// PDUs is rejected too.
void TestModemSim::inboxPduFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QList<QByteArray>>("pdus");
    QTest::newRow("one a line, blanks and case") << QByteArray(" 0a0b \n\nff\n") << QList<QByteArray>{"0A0B", "FF"};
    QTest::newRow("not hex") << QByteArray("0A0B\nxyz\n") << QList<QByteArray>{};
    QTest::newRow("half a byte") << QByteArray("0A0\n") << QList<QByteArray>{};
    QTest::newRow("empty") << QByteArray("\n") << QList<QByteArray>{};
}

void TestModemSim::inboxPduFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QList<QByteArray>, pdus);
    Inbox::Message message;
    // parsePdus must succeed exactly when the row expects PDUs.
    QCOMPARE(Inbox::parsePdus(content, message), !pdus.isEmpty());
    if (!pdus.isEmpty())
        QCOMPARE(message.pdus, pdus);
}

// A message that is not concatenated has reference -1 and is part 1 of 1. The 8-bit rows insert
// reference 0x24 with withReference, and the text splits at 153 characters between the two parts.
// The 16-bit rows carry reference 0x1234.
void TestModemSim::decodesSubmit_data()
{
    using namespace pdu_fixtures;
    QTest::addColumn<QByteArray>("pdu");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("coding");
    QTest::addColumn<int>("reference");
    QTest::addColumn<int>("part");
    QTest::addColumn<int>("parts");
    const int gsm7 = int(Pdu::Coding::Gsm7);
    const QString mobile = QStringLiteral("+8613912345678");
    QTest::newRow("GSM 7-bit, extension characters") << submitGsm7Extension << mobile << textGsm7Extension << gsm7
                                                     << -1 << 1 << 1;
    QTest::newRow("UCS2 Chinese") << submitUcs2Chinese << mobile << textUcs2Chinese << int(Pdu::Coding::Ucs2)
                                  << -1 << 1 << 1;
    QTest::newRow("8-bit reference, part 1") << withReference(submitConcatenated8bitPart1, "24") << mobile
                                             << textConcatenated8bit.left(153) << gsm7 << 0x24 << 1 << 2;
    QTest::newRow("8-bit reference, part 2") << withReference(submitConcatenated8bitPart2, "24") << mobile
                                             << textConcatenated8bit.mid(153) << gsm7 << 0x24 << 2 << 2;
    QTest::newRow("16-bit reference, part 1") << submitConcatenated16bitPart1 << "10086" << "Part one, " << gsm7
                                              << 0x1234 << 1 << 2;
    QTest::newRow("16-bit reference, part 2") << submitConcatenated16bitPart2 << "10086" << "part two." << gsm7
                                              << 0x1234 << 2 << 2;
}

void TestModemSim::decodesSubmit()
{
    QFETCH(QByteArray, pdu);
    QFETCH(QString, number);
    QFETCH(QString, text);
    QFETCH(int, coding);
    QFETCH(int, reference);
    QFETCH(int, part);
    QFETCH(int, parts);
    Pdu::SubmitPart decoded;
    // Every fixture must decode and report the same SMS centre number.
    QVERIFY(Pdu::decodeSubmit(pdu, decoded));
    QCOMPARE(decoded.number, number);
    QCOMPARE(decoded.smsc, QStringLiteral("+8613800100500"));
    QCOMPARE(decoded.text, text);
    QCOMPARE(int(decoded.coding), coding);
    QCOMPARE(decoded.reference, reference);
    QCOMPARE(decoded.partNumber, part);
    QCOMPARE(decoded.allParts, parts);
}

// The truncated fixture must fail to decode. The engine must answer it with an error and log
// nothing, even with refused cleared, so the failure cannot come from a refused number.
void TestModemSim::refusesTruncatedSubmit()
{
    Pdu::SubmitPart decoded;
    QVERIFY(!Pdu::decodeSubmit(pdu_fixtures::submitTruncated, decoded));
    m_options.refused.clear();
    QVERIFY(talk({"AT+CMGS=33\r", pdu_fixtures::submitTruncated + "\x1a"}).endsWith("\r\n+CMS ERROR: 304\r\n"));
    QVERIFY(sentLog().isEmpty());
}

QTEST_GUILESS_MAIN(TestModemSim)
#include "tst_modem_sim.moc"
