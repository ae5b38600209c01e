/*
 * Checks how Field, built from a column name and a QVariant, converts that value on each read:
 * asString, asInteger, asLargeInt, asFloat and asDateTime. Each data row gives the value and the
 * expected result per form, and a read marked as refused must throw DatabaseError. The last pair
 * of slots checks that the thrown text names the field, the value and the form. No database is
 * opened, so Field is exercised on bare values alone.
 */
#include "DatabaseError.h"
#include "Field.h"

#include <QTest>
#include <limits>

// How a value of the current row reads in each form; "!" marks a read that must throw.
class TestField : public QObject
{
    Q_OBJECT

private slots:
    void reads_data();
    void reads();
    void dateTimes_data();
    void dateTimes();
    void refusalNamesFieldValueAndForm_data();
    void refusalNamesFieldValueAndForm();
};

void TestField::reads_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("asString");
    QTest::addColumn<QString>("asInteger");
    QTest::addColumn<QString>("asFloat");

    // A null value and a null text read as empty text and as zero in both numeric forms, not as a
    // refusal.
    QTest::newRow("null") << QVariant() << "" << "0" << "0";
    QTest::newRow("empty text") << QVariant(QString()) << "" << "0" << "0";
    QTest::newRow("int") << QVariant(42) << "42" << "42" << "42";
    QTest::newRow("qlonglong") << QVariant(qlonglong(-7)) << "-7" << "-7" << "-7";
    // 2^40 is 1099511627776, beyond a 32-bit int, so asInteger refuses it while asFloat reads it
    // exactly.
    QTest::newRow("too big for int") << QVariant(qlonglong(1) << 40) << "1099511627776" << "!" << "1099511627776";
    // A double with no fraction, 999.0, reads as the integer 999 and prints without a decimal
    // point.
    QTest::newRow("integral double") << QVariant(999.0) << "999" << "999" << "999";
    // 9.99 has a fraction, so it is no integer, and asString prints it as 9.99.
    QTest::newRow("fraction") << QVariant(9.99) << "9.99" << "!" << "9.99";
    // asString keeps the blanks around 10, while both numeric reads accept them.
    QTest::newRow("digits text") << QVariant(QStringLiteral(" 10 ")) << " 10 " << "10" << "10";
    QTest::newRow("decimal text") << QVariant(QStringLiteral("1.5")) << "1.5" << "!" << "1.5";
    QTest::newRow("word") << QVariant(QStringLiteral("abc")) << "abc" << "!" << "!";
    QTest::newRow("ushort") << QVariant::fromValue(ushort(65535)) << "65535" << "65535" << "65535";
    // A byte array of digits reads like the same text.
    QTest::newRow("bytes") << QVariant(QByteArray("12")) << "12" << "12" << "12";
    // A date-time prints as yyyy-MM-dd HH:mm:ss and has no numeric form.
    QTest::newRow("date-time") << QVariant(QDateTime(QDate(2014, 2, 3), QTime(4, 5, 6))) << "2014-02-03 04:05:06"
                               << "!" << "!";
}

void TestField::reads()
{
    QFETCH(QVariant, value);
    QFETCH(QString, asString);
    QFETCH(QString, asInteger);
    QFETCH(QString, asFloat);
    const Field field(QStringLiteral("lb"), value);
    QCOMPARE(field.asString(), asString);
    // The "!" marker must be checked first, since its toInt would be 0 and pass as an expected
    // value.
    if (asInteger == u"!") {
        QVERIFY_THROWS_EXCEPTION(DatabaseError, field.asInteger());
    } else {
        QCOMPARE(field.asInteger(), asInteger.toInt());
    }
    if (asFloat == u"!") {
        QVERIFY_THROWS_EXCEPTION(DatabaseError, field.asFloat());
    } else {
        // QCOMPARE on doubles compares fuzzily, so 9.99 parsed from the text matches the value
        // read.
        QCOMPARE(field.asFloat(), asFloat.toDouble());
    }
}

void TestField::dateTimes_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QDateTime>("expected");   // invalid with "throws" for a refusal
    QTest::addColumn<bool>("throws");

    const QDateTime t(QDate(2014, 2, 3), QTime(4, 5, 6));
    // A null value is an invalid date-time, not a refusal.
    QTest::newRow("null") << QVariant() << QDateTime() << false;
    QTest::newRow("QDateTime") << QVariant(t) << t << false;
    // A date alone reads as the start of that day.
    QTest::newRow("QDate") << QVariant(QDate(2014, 2, 3)) << QDate(2014, 2, 3).startOfDay() << false;
    QTest::newRow("now() text") << QVariant(QStringLiteral("2014-02-03 04:05:06")) << t << false;
    QTest::newRow("date text") << QVariant(QStringLiteral("2014-02-03")) << QDate(2014, 2, 3).startOfDay() << false;
    QTest::newRow("ISO text") << QVariant(QStringLiteral("2014-02-03T04:05:06")) << t << false;
    const QDateTime ms(QDate(2014, 2, 3), QTime(4, 5, 6, 789));
    // Both the blank and the T separator accept milliseconds, as in .789.
    QTest::newRow("text with milliseconds") << QVariant(QStringLiteral("2014-02-03 04:05:06.789")) << ms << false;
    QTest::newRow("ISO text with milliseconds") << QVariant(QStringLiteral("2014-02-03T04:05:06.789")) << ms << false;
    // With a blank separator a time without seconds is accepted and reads as 04:05:00.
    QTest::newRow("text without seconds") << QVariant(QStringLiteral("2014-02-03 04:05"))
                                          << QDateTime(QDate(2014, 2, 3), QTime(4, 5)) << false;
    // The T form without seconds, by contrast, is refused.
    QTest::newRow("ISO text without seconds") << QVariant(QStringLiteral("2014-02-03T04:05")) << QDateTime() << true;
    // A text in the right shape is still refused when the day, February 30, or the hour, 24, does
    // not exist.
    QTest::newRow("no such day") << QVariant(QStringLiteral("2014-02-30")) << QDateTime() << true;
    QTest::newRow("no such hour") << QVariant(QStringLiteral("2014-02-03 24:05:06")) << QDateTime() << true;
    QTest::newRow("letters where digits stand") << QVariant(QStringLiteral("2014-0x-03")) << QDateTime() << true;
    QTest::newRow("other separator") << QVariant(QStringLiteral("2014-02-03_04:05:06")) << QDateTime() << true;
    QTest::newRow("no date") << QVariant(QStringLiteral("tomorrow")) << QDateTime() << true;
    // A number is refused rather than taken as a time.
    QTest::newRow("number") << QVariant(5) << QDateTime() << true;
}

void TestField::dateTimes()
{
    QFETCH(QVariant, value);
    QFETCH(QDateTime, expected);
    QFETCH(bool, throws);
    const Field field(QStringLiteral("birth"), value);
    if (throws) {
        QVERIFY_THROWS_EXCEPTION(DatabaseError, field.asDateTime());
    } else {
        QCOMPARE(field.asDateTime(), expected);
    }
}

void TestField::refusalNamesFieldValueAndForm_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("form");   // the read that fails
    QTest::addColumn<QString>("text");

    // Each text names field lb and its value; "abc" gets the plain integer wording, while 2^40
    // gets the 32-bit wording.
    QTest::newRow("word as integer") << QVariant(QStringLiteral("abc")) << "integer"
                                     << QStringLiteral("字段“lb”的值“abc”不是有效的整数。");
    QTest::newRow("too big for int") << QVariant(qlonglong(1) << 40) << "integer"
                                     << QStringLiteral("字段“lb”的值“1099511627776”不是有效的32位整数。");
    // The largest quint64, 18446744073709551615, lies beyond qint64, so asLargeInt refuses it.
    QTest::newRow("beyond 64 bits") << QVariant(std::numeric_limits<quint64>::max()) << "large"
                                    << QStringLiteral("字段“lb”的值“18446744073709551615”不是有效的64位整数。");
    QTest::newRow("word as float") << QVariant(QStringLiteral("abc")) << "float"
                                   << QStringLiteral("字段“lb”的值“abc”不是有效的浮点数。");
    QTest::newRow("word as date-time") << QVariant(QStringLiteral("tomorrow")) << "date-time"
                                       << QStringLiteral("字段“lb”的值“tomorrow”不是有效的日期时间。");
}

void TestField::refusalNamesFieldValueAndForm()
{
    QFETCH(QVariant, value);
    QFETCH(QString, form);
    QFETCH(QString, text);
    const Field field(QStringLiteral("lb"), value);
    try {
        // form picks the read to try; anything other than integer, large and float falls through
        // to asDateTime.
        if (form == u"integer")
            field.asInteger();
        else if (form == u"large")
            field.asLargeInt();
        else if (form == u"float")
            field.asFloat();
        else
            field.asDateTime();
        QFAIL("the value read");
    } catch (const DatabaseError &error) {
        // The whole text is compared, not a part of it.
        QCOMPARE(error.text(), text);
    }
}

// Runs the slots with no application object, which Field's reads do not need.
QTEST_APPLESS_MAIN(TestField)
#include "tst_field.moc"
