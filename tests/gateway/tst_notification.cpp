/*
 * Tests how an external record becomes the notification text, and how amounts are printed. The
 * text joins xm, the year, month and day cut from rq by byte position, a kind word chosen by lb,
 * the amount je divided by 100, and kh. formatGeneralNumber prints that amount.
 */
#include "Notification.h"

#include <QTest>
#include <limits>

class TestNotification : public QObject
{
    Q_OBJECT

private slots:
    // lb 0, 5 and 10 each choose a kind word, and any other value such as 7 chooses none. je is in
    // hundredths, so 999 prints as 9.99.
    void text_data()
    {
        QTest::addColumn<QString>("xm");
        QTest::addColumn<QString>("rq");
        QTest::addColumn<int>("lb");
        QTest::addColumn<double>("je");
        QTest::addColumn<QString>("kh");
        QTest::addColumn<QString>("expected");

        QTest::newRow("deposit") << "A" << "20080503" << 0 << 999.0 << "42"
                                 << QStringLiteral("A您好,您在2008年05月03日存款9.99元，卡号为：42");
        QTest::newRow("subsidy") << "A" << "20080503" << 5 << 100.0 << "42"
                                 << QStringLiteral("A您好,您在2008年05月03日补贴1元，卡号为：42");
        QTest::newRow("opening") << "A" << "20080503" << 10 << 150.0 << "42"
                                 << QStringLiteral("A您好,您在2008年05月03日开户并存款1.5元，卡号为：42");
        QTest::newRow("no kind") << "A" << "20080503" << 7 << 5.0 << "42"
                                 << QStringLiteral("A您好,您在2008年05月03日0.05元，卡号为：42");
        QTest::newRow("zero, or no value") << "A" << "20080503" << 0 << 0.0 << "42"
                                           << QStringLiteral("A您好,您在2008年05月03日存款0元，卡号为：42");
        QTest::newRow("negative") << "A" << "20080503" << 0 << -250.0 << "42"
                                  << QStringLiteral("A您好,您在2008年05月03日存款-2.5元，卡号为：42");
        // rq is cut at fixed byte positions 1-4, 5-6 and 7-8, not parsed. So 2008-05-03 gives the
        // parts 2008, -0 and 5-. A short rq such as 20085 leaves the day empty, and anything after
        // byte 8 is ignored.
        QTest::newRow("rq with separators") << "A" << "2008-05-03" << 0 << 100.0 << "42"
                                            << QStringLiteral("A您好,您在2008年-0月5-日存款1元，卡号为：42");
        QTest::newRow("rq with time") << "A" << "20080503 10:00" << 0 << 100.0 << "42"
                                      << QStringLiteral("A您好,您在2008年05月03日存款1元，卡号为：42");
        QTest::newRow("short rq") << "A" << "20085" << 0 << 100.0 << "42"
                                  << QStringLiteral("A您好,您在2008年5月日存款1元，卡号为：42");
        QTest::newRow("empty rq") << "A" << "" << 0 << 100.0 << "42"
                                  << QStringLiteral("A您好,您在年月日存款1元，卡号为：42");
        QTest::newRow("apostrophes") << "O'Brien" << "20080503" << 0 << 100.0 << "4'2"
                                     << QStringLiteral("O'Brien您好,您在2008年05月03日存款1元，卡号为：4'2");
        // Positions count bytes: a Chinese character takes two.
        QTest::newRow("Chinese rq") << "张三" << "2008年5月3日" << 0 << 100.0 << "42"
                                    << QStringLiteral("张三您好,您在2008年年月5 日存款1元，卡号为：42");
    }

    void text()
    {
        QFETCH(QString, xm);
        QFETCH(QString, rq);
        QFETCH(int, lb);
        QFETCH(double, je);
        QFETCH(QString, kh);
        QFETCH(QString, expected);
        ExternalRecord record;
        record.xm = xm;
        record.rq = rq;
        record.lb = lb;
        record.je = je;
        record.kh = kh;
        QCOMPARE(notificationText(record), expected);
    }

    // Up to 15 significant digits, with no thousands separator. Fixed notation runs from 0.00001
    // to just below 10^15, and outside that an exponent with E is used. Rounding can push a value
    // over the edge: 999999999999999.9 becomes 1E15. NaN prints as NAN.
    void amount_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");

        QTest::newRow("whole") << 1.0 << "1";
        QTest::newRow("fraction") << 9.99 << "9.99";
        QTest::newRow("negative") << -2.5 << "-2.5";
        QTest::newRow("no separator for whole numbers") << 1234567.0 << "1234567";
        QTest::newRow("smallest fixed") << 0.00001 << "0.00001";
        QTest::newRow("below fixed") << 0.0000015 << "1.5E-6";
        QTest::newRow("largest fixed") << 999999999999999.0 << "999999999999999";
        QTest::newRow("10^15") << 1e15 << "1E15";
        QTest::newRow("negative large") << -1.25e20 << "-1.25E20";
        QTest::newRow("15 significant digits") << 1.0 / 3.0 << "0.333333333333333";
        QTest::newRow("rounded up into exponent") << 999999999999999.9 << "1E15";
        QTest::newRow("one third of a cent") << 1.0 / 300.0 << "0.00333333333333333";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "NAN";
    }

    void amount()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(formatGeneralNumber(value), text);
    }
};

QTEST_GUILESS_MAIN(TestNotification)
#include "tst_notification.moc"
