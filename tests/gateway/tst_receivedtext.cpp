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
        QTest::newRow("empty text") << "" << "|" << QStringList{""};
        QTest::newRow("empty pieces") << "|a||" << "|" << QStringList{"", "a", "", ""};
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
        QTest::newRow("further fields ignored") << "1#0#138#hi#t#extra#more" << true << "138" << "hi" << "t";
        QTest::newRow("fields kept as they stand") << " 1 # 0 # 138 # it's # t " << true << " 138 " << " it's "
                                                   << " t ";
        QTest::newRow("four fields") << "1#0#138#hi" << false << "" << "" << "";
        QTest::newRow("empty piece") << "" << false << "" << "" << "";
    }

    void record()
    {
        QFETCH(QString, piece);
        QFETCH(bool, valid);
        const std::optional<ReceivedRecord> r = receivedRecord(splitText(piece, QStringLiteral("#")));
        QCOMPARE(r.has_value(), valid);
        if (!valid)
            return;
        QFETCH(QString, number);
        QFETCH(QString, text);
        QFETCH(QString, time);
        QCOMPARE(r->number, number);
        QCOMPARE(r->text, text);
        QCOMPARE(r->time, time);
    }
};

QTEST_GUILESS_MAIN(TestReceivedText)
#include "tst_receivedtext.moc"
