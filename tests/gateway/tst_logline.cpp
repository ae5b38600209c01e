/*
 * Tests the helpers that format the gateway's log text. These are the timestamp text, cutting or
 * padding to a width in GB18030 bytes, the full log line, counting memo lines and deciding when
 * the memo is over its line limit. Each data function lists inputs with expected outputs, and the
 * test slot compares one helper's result with them.
 */
#include "LogLine.h"

#include <QStringEncoder>
#include <QTest>

namespace {
// Counts how many bytes the text takes once encoded as GB18030, so widths are checked in the same
// units fitToBytes uses.
int gbBytes(const QString &text)
{
    QStringEncoder encoder("GB18030");
    return int(QByteArray(encoder.encode(text)).size());
}
} // namespace

class TestLogLine : public QObject
{
    Q_OBJECT

private slots:
    // Month, day and hour have no leading zero, while minutes and seconds always take two digits.
    // A time of exactly midnight gives the date alone, and milliseconds are ignored, so
    // 0:00:00.999 still counts as midnight.
    void dateTimeText_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("text");

        const QDate day(2014, 2, 24);
        QTest::newRow("morning") << QDateTime(day, QTime(9, 5, 7)) << QStringLiteral("2014-2-24 9:05:07");
        QTest::newRow("afternoon") << QDateTime(QDate(2014, 12, 3), QTime(23, 59, 59))
                                   << QStringLiteral("2014-12-3 23:59:59");
        QTest::newRow("midnight") << QDateTime(day, QTime(0, 0, 0)) << QStringLiteral("2014-2-24");
        QTest::newRow("milliseconds after midnight") << QDateTime(day, QTime(0, 0, 0, 999))
                                                     << QStringLiteral("2014-2-24");
        QTest::newRow("one second after midnight") << QDateTime(day, QTime(0, 0, 1))
                                                   << QStringLiteral("2014-2-24 0:00:01");
    }

    void dateTimeText()
    {
        QFETCH(QDateTime, when);
        QFETCH(QString, text);
        QCOMPARE(logDateTimeText(when), text);
    }

    // Text is cut or padded with blanks to exactly 20 bytes. A character that would cross byte 20
    // is dropped and its bytes become blanks. For example, 17 digits plus a 4-byte emoji is 21
    // bytes, so the emoji goes and three blanks follow.
    void fitToBytes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fitted");

        QTest::newRow("padded") << QStringLiteral("2014-2-24 9:05:07") << QStringLiteral("2014-2-24 9:05:07   ");
        QTest::newRow("exactly 20") << QStringLiteral("12345678901234567890") << QStringLiteral("12345678901234567890");
        QTest::newRow("cut") << QStringLiteral("1234567890123456789012") << QStringLiteral("12345678901234567890");
        QTest::newRow("empty") << QString() << QString(20, QLatin1Char(' '));
        QTest::newRow("double-byte fits") << QStringLiteral("123456789012345678中")
                                          << QStringLiteral("123456789012345678中");
        // The 20th byte would be the first half of a character: it becomes a blank.
        QTest::newRow("double-byte split") << QStringLiteral("1234567890123456789中")
                                           << QStringLiteral("1234567890123456789 ");
        QTest::newRow("four-byte split") << QStringLiteral("12345678901234567😀")
                                         << QStringLiteral("12345678901234567   ");
    }

    void fitToBytes()
    {
        QFETCH(QString, text);
        QFETCH(QString, fitted);
        const QString result = ::fitToBytes(text, 20);
        QCOMPARE(result, fitted);
        // Whatever the case, the result must take exactly 20 GB18030 bytes.
        QCOMPARE(gbBytes(result), 20);
    }

    // A line is the SMS-> prefix, the timestamp fitted to 20 bytes, then the text as it is. A
    // midnight stamp, 2014-2-24, is 9 bytes and gets 11 blanks. Line breaks inside the text are
    // kept.
    void line_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");

        const QDateTime morning(QDate(2014, 2, 24), QTime(9, 5, 7));
        QTest::newRow("text") << morning << QStringLiteral("短信机已断开")
                              << QStringLiteral("SMS-> 2014-2-24 9:05:07   短信机已断开");
        QTest::newRow("empty text") << morning << QString() << QStringLiteral("SMS-> 2014-2-24 9:05:07   ");
        QTest::newRow("midnight") << QDateTime(QDate(2014, 2, 24), QTime(0, 0)) << QStringLiteral("x")
                                  << QStringLiteral("SMS-> 2014-2-24           x");
        QTest::newRow("line breaks kept") << morning << QStringLiteral("a\nb")
                                          << QStringLiteral("SMS-> 2014-2-24 9:05:07   a\nb");
    }

    void line()
    {
        QFETCH(QDateTime, when);
        QFETCH(QString, text);
        QFETCH(QString, line);
        QCOMPARE(logLine(when, text), line);
    }

    // A final line break adds no line, but breaks inside the text do. So a\n\nb is 3 lines, while
    // a lone \n is 1.
    void memoLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");

        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("one") << QStringLiteral("a") << 1;
        QTest::newRow("final break not counted") << QStringLiteral("a\n") << 1;
        QTest::newRow("two") << QStringLiteral("a\nb") << 2;
        QTest::newRow("empty line inside") << QStringLiteral("a\n\nb") << 3;
        QTest::newRow("only a break") << QStringLiteral("\n") << 1;
    }

    void memoLines()
    {
        QFETCH(QString, text);
        QFETCH(int, lines);
        QCOMPARE(memoLineCount(text), lines);
    }

    // The memo is cleared only when lines exceed the limit. Equal counts pass, and a zero or
    // negative limit clears even one line.
    void overLimit_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("clear");

        QTest::newRow("at the limit") << 1000 << 1000 << false;
        QTest::newRow("one over") << 1001 << 1000 << true;
        QTest::newRow("zero limit") << 1 << 0 << true;
        QTest::newRow("negative limit") << 1 << -5 << true;
        QTest::newRow("largest limit") << 5 << 2147483647 << false;
    }

    void overLimit()
    {
        QFETCH(int, lines);
        QFETCH(int, limit);
        QFETCH(bool, clear);
        QCOMPARE(memoOverLimit(lines, limit), clear);
    }
};

QTEST_GUILESS_MAIN(TestLogLine)
#include "tst_logline.moc"
