// The pure pieces of libsms: record format, message index, text conversion.

#include "Records.h"
#include "TextCodec.h"

#include <QTest>

#include <gammu.h>

using namespace sms;

namespace {

// UTF-16 code units, the form every sms text function takes.
std::u16string u16(const QString &text)
{
    return text.toStdU16String();
}

// Expected bytes are built with toGb18030 itself, so formatRecord's output is compared with the
// same encoder's output.
QByteArray gb(const QString &text)
{
    const std::string bytes = toGb18030(u16(text));
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

} // namespace

class TestSmsRecords : public QObject
{
    Q_OBJECT

private slots:
    void escapeField_data();
    void escapeField();
    void formatRecord();
    void parseIndex_data();
    void parseIndex();
    void indexRoundTrip();
    void formatTime();
    void gb18030RoundTrip_data();
    void gb18030RoundTrip();
    void invalidGb18030IsRefused();
    void loneSurrogateBecomesReplacement();
    void toGammuStaysInItsBuffer_data();
    void toGammuStaysInItsBuffer();
};

// Only ASCII '|' and '#' become their full-width forms, and NUL becomes U+FFFD; full-width forms
// already in the text, and Chinese, pass unchanged.
void TestSmsRecords::escapeField_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "hello" << "hello";
    QTest::newRow("bar") << "a|b" << QString::fromUtf8("a｜b");
    QTest::newRow("hash") << "#1" << QString::fromUtf8("＃1");
    QTest::newRow("both, repeated") << "||##" << QString::fromUtf8("｜｜＃＃");
    QTest::newRow("chinese untouched") << QString::fromUtf8("你好｜") << QString::fromUtf8("你好｜");
    // Each NUL becomes one U+FFFD, so the field keeps its length.
    QTest::newRow("NUL, which would end the C text")
        << QStringLiteral("a") + QChar(0) + QChar(0) + QStringLiteral("b")
        << QStringLiteral("a") + QChar(0xFFFD) + QChar(0xFFFD) + QStringLiteral("b");
}

void TestSmsRecords::escapeField()
{
    QFETCH(QString, field);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdU16String(sms::escapeField(u16(field))), expected);
}

// The fields are index, status, number, text and time; formatRecord puts '|' before the index and
// '#' between fields, and escapes number and text so that their own '|' and '#' cannot add
// separators.
void TestSmsRecords::formatRecord()
{
    // Number and text both hold '|' and '#', and the emoji lies outside GBK, so the expected bytes
    // also cover GB18030's four-byte form.
    const Record record{"2:3,4", "REC UNREAD", u"+86|139#", u16(QString::fromUtf8("价格#100|元😀")),
                        "2026-12-16 10:11:12"};
    const std::string bytes = sms::formatRecord(record);
    QCOMPARE(QByteArray(bytes.data(), qsizetype(bytes.size())),
             gb(QString::fromUtf8("|2:3,4#REC UNREAD#+86｜139＃#价格＃100｜元😀#2026-12-16 10:11:12")));
    // Exactly one "|" and four "#" bytes: the format splits where the library meant it to.
    QCOMPARE(std::count(bytes.begin(), bytes.end(), '|'), 1);
    QCOMPARE(std::count(bytes.begin(), bytes.end(), '#'), 4);
}

// Valid text is a positive port, one colon, then a comma list of distinct positive locations in
// plain digits; every other shape gives no value.
void TestSmsRecords::parseIndex_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("port");
    QTest::addColumn<QList<int>>("locations");
    QTest::newRow("one part") << "1:3" << true << 1 << QList<int>{3};
    // Locations come back in the order they were written.
    QTest::newRow("three parts") << "12:3,4,100001" << true << 12 << QList<int>{3, 4, 100001};
    QTest::newRow("empty") << "" << false << 0 << QList<int>{};
    QTest::newRow("no colon") << "13" << false << 0 << QList<int>{};
    QTest::newRow("no locations") << "1:" << false << 0 << QList<int>{};
    QTest::newRow("no port") << ":3" << false << 0 << QList<int>{};
    QTest::newRow("zero port") << "0:3" << false << 0 << QList<int>{};
    QTest::newRow("zero location") << "1:0" << false << 0 << QList<int>{};
    QTest::newRow("negative") << "1:-3" << false << 0 << QList<int>{};
    QTest::newRow("plus sign") << "1:+3" << false << 0 << QList<int>{};
    QTest::newRow("blank") << "1: 3" << false << 0 << QList<int>{};
    QTest::newRow("trailing comma") << "1:3," << false << 0 << QList<int>{};
    QTest::newRow("double comma") << "1:3,,4" << false << 0 << QList<int>{};
    // A location given twice makes the whole index invalid.
    QTest::newRow("repeated location") << "1:3,3" << false << 0 << QList<int>{};
    QTest::newRow("overflow") << "1:99999999999" << false << 0 << QList<int>{};
    QTest::newRow("letters") << "1:3a" << false << 0 << QList<int>{};
    QTest::newRow("second colon") << "1:2:3" << false << 0 << QList<int>{};
}

// Port and locations are fetched and compared only when a value is expected.
void TestSmsRecords::parseIndex()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    const std::string bytes = text.toStdString();
    const std::optional<MessageIndex> index = sms::parseIndex(bytes);
    QCOMPARE(index.has_value(), valid);
    if (!valid)
        return;
    QFETCH(int, port);
    QFETCH(QList<int>, locations);
    QCOMPARE(index->port, port);
    QCOMPARE(QList<int>(index->locations.begin(), index->locations.end()), locations);
}

// formatIndex keeps the given order instead of sorting, so 100002 stays first, and parseIndex
// returns the same list.
void TestSmsRecords::indexRoundTrip()
{
    const MessageIndex index{7, {100002, 5, 6}};
    const std::string text = formatIndex(index);
    QCOMPARE(QString::fromStdString(text), QStringLiteral("7:100002,5,6"));
    const std::optional<MessageIndex> back = sms::parseIndex(text);
    QVERIFY(back);
    QCOMPARE(back->port, 7);
    QVERIFY(back->locations == index.locations);
}

// Fields under ten are padded to two digits, so 1 to 5 give 01 to 05.
void TestSmsRecords::formatTime()
{
    QCOMPARE(QString::fromStdString(sms::formatTime(2026, 1, 2, 3, 4, 5)), QStringLiteral("2026-01-02 03:04:05"));
}

void TestSmsRecords::gb18030RoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << "hello";
    QTest::newRow("empty") << "";
    QTest::newRow("chinese") << QString::fromUtf8("你好，世界");
    QTest::newRow("outside GBK: emoji") << QString::fromUtf8("好😀");
    QTest::newRow("full-width bar and hash") << QString::fromUtf8("｜＃");
}

// A '?' in the bytes that the text lacks would mean a character was swapped during encoding, so
// lossy encoding fails before the round trip is compared.
void TestSmsRecords::gb18030RoundTrip()
{
    QFETCH(QString, text);
    const QByteArray bytes = gb(text);
    QVERIFY(!bytes.contains('?') || text.contains(QLatin1Char('?')));
    std::u16string back;
    QVERIFY(fromGb18030(std::string_view(bytes.constData(), size_t(bytes.size())), back));
    QCOMPARE(QString::fromStdU16String(back), text);
}

// fromGb18030 returns false for a lead byte with nothing after it and for bytes that are not
// GB18030.
void TestSmsRecords::invalidGb18030IsRefused()
{
    std::u16string text;
    QVERIFY(!fromGb18030("\x81", text));          // a lead byte alone
    QVERIFY(!fromGb18030("ab\xff\xff", text));    // not GB18030 at all
}

// The unpaired high surrogate cannot be encoded, so toGb18030 writes U+FFFD in its place and
// decoding then succeeds.
void TestSmsRecords::loneSurrogateBecomesReplacement()
{
    const std::u16string text{u'a', char16_t(0xD83D), u'b'};
    std::u16string back;
    const std::string bytes = toGb18030(text);
    QVERIFY(fromGb18030(bytes, back));
    QCOMPARE(QString::fromStdU16String(back), QString::fromUtf8("a\uFFFDb"));
}

// The size is the buffer in bytes; the rows show that toGammu needs two bytes for each UTF-16 unit
// plus two for the end, so "ab" fits in 6, "abc" would need 8, and empty text needs 2.
void TestSmsRecords::toGammuStaysInItsBuffer_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("fits");
    // The size of Gammu's number field, so the two number rows test the real limit.
    const int numberField = int(sizeof(GSM_SMSMessage::Number));
    QTest::newRow("exactly fits") << "ab" << 6 << true;
    QTest::newRow("one character over") << "abc" << 6 << false;
    QTest::newRow("empty") << "" << 2 << true;
    QTest::newRow("no room for the end") << "" << 1 << false;
    QTest::newRow("Chinese") << QString::fromUtf8("你好") << 6 << true;
    QTest::newRow("20-digit number") << QString(20, QLatin1Char('9')) << numberField << true;
    QTest::newRow("number of over 200 characters") << QString(201, QLatin1Char('1')) << numberField << false;
    // Text with a NUL inside is refused instead of being cut short at the NUL.
    QTest::newRow("NUL inside") << QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b") << 100 << false;
}

// Guard bytes after the buffer, as many as the text could take, show a write past its end
// without a memory checker.
void TestSmsRecords::toGammuStaysInItsBuffer()
{
    QFETCH(QString, text);
    QFETCH(int, size);
    QFETCH(bool, fits);
    constexpr unsigned char guard = 0xA5;
    // Size bytes for the buffer, then guard bytes: two for each character, two for the end and 16
    // more.
    std::vector<unsigned char> bytes(size_t(size) + size_t(text.size() + 1) * 2 + 16, guard);
    QCOMPARE(toGammu(u16(text), bytes.data(), size_t(size)), fits);
    QVERIFY2(std::all_of(bytes.begin() + size, bytes.end(), [](unsigned char b) { return b == guard; }),
             "written past the buffer");
    // On refusal nothing may be written, not even inside the buffer.
    if (!fits) {
        QVERIFY2(std::all_of(bytes.begin(), bytes.end(), [](unsigned char b) { return b == guard; }), "buffer changed");
        return;
    }
    // fromGammu reads up to the end mark, so the whole text must come back.
    QCOMPARE(QString::fromStdU16String(fromGammu(bytes.data())), text);
}

// No slot here needs a QCoreApplication.
QTEST_APPLESS_MAIN(TestSmsRecords)
#include "tst_sms_records.moc"
