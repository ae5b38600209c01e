/*
 * Data-driven QTest cases for three free functions: splitText cuts text at each occurrence of a
 * delimiter, receivedRecord turns the pieces of one '#'-separated record into number, text and
 * time, and contentRows cuts a text into rows of at most 400 characters. Each _data method fills a
 * table of named rows, and its twin fetches the columns and compares the function's result with
 * the expected value. record feeds splitText's output straight into receivedRecord, so both
 * functions are checked together.
 */
#include "ReceivedText.h"

#include <QTest>

class TestReceivedText : public QObject
{
    Q_OBJECT

private slots:
    void split_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QStringList>("pieces");

        QTest::newRow("records") << "x|a|b" << "|" << QStringList{"x", "a", "b"};
        QTest::newRow("no delimiter") << "abc" << "|" << QStringList{"abc"};
        // Empty text gives one empty piece, not an empty list.
        QTest::newRow("empty text") << "" << "|" << QStringList{""};
        // Empty pieces are kept wherever they fall: '|a||' gives four pieces, the last two empty.
        QTest::newRow("empty pieces") << "|a||" << "|" << QStringList{"", "a", "", ""};
        // An empty delimiter leaves the text whole, as one piece, rather than splitting between
        // characters.
        QTest::newRow("empty delimiter") << "a|b" << "" << QStringList{"a|b"};
        // Decoded text: a character whose second GBK byte is 0x7C (億) is no delimiter.
        QTest::newRow("double-byte character") << QStringLiteral("|1#0#138#億萬#t") << "|"
                                               << QStringList{"", QStringLiteral("1#0#138#億萬#t")};
    }

    void split()
    {
        QFETCH(QString, text);
        QFETCH(QString, delimiter);
        QFETCH(QStringList, pieces);
        QCOMPARE(splitText(text, delimiter), pieces);
    }

    void record_data()
    {
        QTest::addColumn<QString>("piece");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("time");

        QTest::newRow("five fields") << "1#0#13800138000#你好#2014-02-24 09:05:07" << true << "13800138000"
                                     << QStringLiteral("你好") << "2014-02-24 09:05:07";
        // Only the first five fields count; fields 2, 3 and 4 (from 0) are number, text and time,
        // and anything after them is dropped.
        QTest::newRow("further fields ignored") << "1#0#138#hi#t#extra#more" << true << "138" << "hi" << "t";
        // Spaces around fields are not trimmed.
        QTest::newRow("fields kept as they stand") << " 1 # 0 # 138 # it's # t " << true << " 138 " << " it's "
                                                   << " t ";
        // Fewer than five fields gives no record at all.
        QTest::newRow("four fields") << "1#0#138#hi" << false << "" << "" << "";
        QTest::newRow("empty piece") << "" << false << "" << "" << "";
    }

    void record()
    {
        QFETCH(QString, piece);
        QFETCH(bool, valid);
        const std::optional<ReceivedRecord> r = receivedRecord(splitText(piece, QStringLiteral("#")));
        QCOMPARE(r.has_value(), valid);
        // The expected fields are fetched only for rows that should produce a record.
        if (!valid)
            return;
        QFETCH(QString, number);
        QFETCH(QString, text);
        QFETCH(QString, time);
        QCOMPARE(r->number, number);
        QCOMPARE(r->text, text);
        QCOMPARE(r->time, time);
    }

    void contentRows_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("rows");

        const QString emoji = QString::fromUcs4(U"\U0001F600");
        // 400 copies of one BMP character fill a row exactly, so adding one more character spills
        // it into a second row.
        const QString full(400, QChar(0x4F60));
        // Even empty text yields one empty row.
        QTest::newRow("empty") << QString() << QStringList{QString()};
        QTest::newRow("short") << QStringLiteral("hi") << QStringList{QStringLiteral("hi")};
        QTest::newRow("exactly the width") << full << QStringList{full};
        QTest::newRow("one over") << full + QLatin1Char('x') << QStringList{full, QStringLiteral("x")};
        QTest::newRow("three rows") << full + full + QLatin1Char('x') << QStringList{full, full, QStringLiteral("x")};
        // A character outside the BMP counts once and stays whole.
        QTest::newRow("pair at the edge") << QString(399, QLatin1Char('a')) + emoji + QLatin1Char('b')
                                          << QStringList{QString(399, QLatin1Char('a')) + emoji, QStringLiteral("b")};
        // An emoji that would be the 401st character starts the next row instead.
        QTest::newRow("pair after the edge") << QString(400, QLatin1Char('a')) + emoji
                                             << QStringList{QString(400, QLatin1Char('a')), emoji};
        // 401 emoji are 802 UTF-16 units but split 400 and 1, so the width is counted in code
        // points.
        QTest::newRow("pairs only") << QString(emoji).repeated(401)
                                    << QStringList{QString(emoji).repeated(400), emoji};
    }

    void contentRows()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, rows);
        QCOMPARE(::contentRows(text), rows);
    }
};

QTEST_GUILESS_MAIN(TestReceivedText)
#include "tst_receivedtext.moc"
