/*
 * Builds and checks the SQL that the sent and received history lists read their rows with. The
 * filter statements are compared by their text and named parameters, then run for real:
 * rangeReadings asks a fresh SQLite database how it would serve a keyed page taken from them, and
 * countsStopAtBounds counts generated rows through the range-counting statements. The readingFor
 * cases tie those counts to the choice between sorting a range and walking the ID index. Each
 * _data slot feeds the slot of the same name, whose QFETCH calls must name its columns with the
 * same types.
 */
#include "HistoryStatements.h"
#include "TestDatabase.h"

#include <QTest>

using namespace HistoryStatements;

using Parameters = QList<std::pair<QString, QString>>;

// Lets QTest columns and QFETCH hold the RangeReading enum, since they carry every value through
// QVariant and need the type registered.
Q_DECLARE_METATYPE(RangeReading)

class TestHistoryStatements : public QObject
{
    Q_OBJECT

private slots:
    // The rows show the kind index choosing the table (0 gives sendHis, 1 and also -1 give Rece),
    // the first day widened to 00:00:00 and the last to 23:59:59, and the number passed through
    // without trimming or escaping.
    void filterValues_data()
    {
        QTest::addColumn<int>("kindIndex");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("table");
        QTest::addColumn<Parameters>("parameters");

        QTest::newRow("sent, no number") << 0 << QDate(2014, 2, 3) << QDate(2014, 2, 3) << "" << "sendHis"
                                         << Parameters{{"start", "2014-02-03 00:00:00"}, {"end", "2014-02-03 23:59:59"}};
        // Dates across a year's end are taken as given, and a non-empty number adds a third
        // parameter wrapped in % on each side.
        QTest::newRow("received, number") << 1 << QDate(2013, 12, 31) << QDate(2014, 1, 1) << "138" << "Rece"
                                          << Parameters{{"start", "2013-12-31 00:00:00"}, {"end", "2014-01-01 23:59:59"},
                                                        {"number", "%138%"}};
        // 2016-02-29 is a leap day and is kept as a valid date; the blanks around 1 stay inside
        // the pattern.
        QTest::newRow("blanks kept, no kind chosen") << -1 << QDate(2016, 2, 29) << QDate(2016, 2, 29) << " 1 " << "Rece"
                                                     << Parameters{{"start", "2016-02-29 00:00:00"},
                                                                   {"end", "2016-02-29 23:59:59"}, {"number", "% 1 %"}};
        // An end before the start is not swapped, so such a range matches nothing; the _ and % in
        // the number are not escaped and so still act as LIKE wildcards.
        QTest::newRow("pattern signs kept, end before start") << 0 << QDate(2014, 2, 3) << QDate(2014, 2, 2) << "1_%"
                                                              << "sendHis"
                                                              << Parameters{{"start", "2014-02-03 00:00:00"},
                                                                            {"end", "2014-02-02 23:59:59"}, {"number", "%1_%%"}};
    }

    // The days go in whole as text, the number untrimmed inside "%...%", all as parameters.
    void filterValues()
    {
        QFETCH(int, kindIndex);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QString, number);
        QFETCH(QString, table);
        QFETCH(Parameters, parameters);
        // Called without a reading, so these rows check only what filter gives by default.
        const Statement statement = filter(listOfKind(kindIndex), first, last, number);
        QCOMPARE(statement.parameters, parameters);
        // Every statement reads the whole chosen table and ends ordered by ID descending, the same
        // key reported in descendingKey.
        QVERIFY(statement.sql.startsWith(QStringLiteral("select * from %1 where ").arg(table)));
        QVERIFY(statement.sql.endsWith(QLatin1String(" order by ID desc")));
        QCOMPARE(statement.descendingKey, QStringLiteral("ID"));
        // The like clause appears exactly when a number was given; an empty number drops both the
        // clause and its parameter.
        QCOMPARE(statement.sql.contains(QLatin1String("like :number")), !number.isEmpty());
    }

    // The index column holds text that must appear in the plan's detail lines. The Rece walk names
    // the integer primary key, which SQLite reports when ID is the table's rowid, while sendHis
    // walks an ID index of its own.
    void rangeReadings_data()
    {
        QTest::addColumn<int>("kindIndex");
        QTest::addColumn<RangeReading>("reading");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("index");
        QTest::newRow("sent, few rows") << 0 << RangeReading::SortRange << "" << "sendHis_SendTime";
        QTest::newRow("sent, many rows") << 0 << RangeReading::WalkIdIndex << "" << "sendHis_ID";
        // A number in the filter does not change which index the walk uses.
        QTest::newRow("sent, many rows, a number") << 0 << RangeReading::WalkIdIndex << "138" << "sendHis_ID";
        QTest::newRow("received, few rows") << 1 << RangeReading::SortRange << "" << "Rece_SendTime";
        QTest::newRow("received, many rows") << 1 << RangeReading::WalkIdIndex << "" << "INTEGER PRIMARY KEY";
    }

    // What SQLite makes of a page below a bound, as a list reads it: a range of few rows is
    // found through its SendTime index, a range of many along the ID, so that no page sorts
    // the rows of a whole wide range again. The plan does not depend on the rows held.
    void rangeReadings()
    {
        QFETCH(int, kindIndex);
        QFETCH(RangeReading, reading);
        QFETCH(QString, number);
        QFETCH(QString, index);
        TestDatabase db(TestDatabase::Engine::SQLite);
        KELMOR_VERIFY_DATABASE(db);
        // A whole year's range with the reading given explicitly, so the plan follows the choice
        // passed in rather than any row counts.
        const Statement statement = filter(listOfKind(kindIndex), QDate(2014, 1, 1), QDate(2014, 12, 31), number, reading);
        QString sql = statement.sql;
        // EXPLAIN is run through exec with no bound values, so each :name is replaced by its value
        // in single quotes, for example :start becomes '2014-01-01 00:00:00'; none of the values
        // used here hold a quote.
        for (const auto &[name, value] : statement.parameters)
            sql.replace(QLatin1Char(':') + name, QLatin1Char('\'') + value + QLatin1Char('\''));
        QSqlQuery plan(db.raw());
        // Wraps the statement as a keyed page would: rows below an ID bound, newest first, at most
        // 257 of them. The tables are empty, so the plan shows only what the statement itself asks
        // for.
        KELMOR_VERIFY_SQL(plan, exec(QStringLiteral("explain query plan select * from (\n%1\n) as keyed_page "
                                                    "where ID < 100 order by ID desc limit 257")
                                         .arg(sql)));
        QStringList steps;
        while (plan.next())
            steps.append(plan.value(3).toString());
        const QString text = steps.join(QLatin1Char('\n'));
        QVERIFY2(text.contains(index), qPrintable(text));
        // A temporary B-tree means SQLite sorts the rows itself; it must appear for SortRange and
        // never for WalkIdIndex.
        QCOMPARE(text.contains(QLatin1String("TEMP B-TREE")), reading == RangeReading::SortRange);
    }

    // The rows of a range, and those outside it, are counted up to their bounds, no further.
    void countsStopAtBounds()
    {
        TestDatabase db(TestDatabase::Engine::SQLite);
        KELMOR_VERIFY_DATABASE(db);
        // 1000 rows on 3 February 2014, WideRangeRows + 10 on the 4th, 2000 on the 5th.
        const int wide = WideRangeRows + 10;
        // A recursive sequence gives IDs 1 to wide + 3000: IDs up to 1000 fall on the 3rd, IDs
        // 1001 to wide + 1000 on the 4th, the remaining 2000 on the 5th.
        QVERIFY2(db.exec(QStringLiteral("with recursive seq(n) as (select 1 union all select n + 1 from seq where n < %1) "
                                        "insert into sendHis (ID, SendTime) select n, case when n <= 1000 then "
                                        "'2014-02-03 12:00:00' when n <= %2 then '2014-02-04 12:00:00' else "
                                        "'2014-02-05 12:00:00' end from seq")
                             .arg(wide + 3000)
                             .arg(wide + 1000)),
                 qPrintable(db.lastErrorText()));
        // Runs a statement's count with positional ? values in the order of its parameters, so it
        // relies on each name appearing once in the SQL and in that order.
        const auto count = [&](const Statement &statement) {
            QString sql = statement.sql;
            QVariantList values;
            for (const auto &[name, value] : statement.parameters) {
                sql.replace(QLatin1Char(':') + name, QStringLiteral("?"));
                values.append(value);
            }
            return db.scalar(sql, values).toInt();
        };
        const QDate third(2014, 2, 3);
        const QDate fourth = third.addDays(1);
        const QDate fifth = third.addDays(2);
        QCOMPARE(count(rowsInRange(List::Sent, third, third)), 1000);
        // The 4th holds WideRangeRows + 10 rows, but counting stops at WideRangeRows.
        QCOMPARE(count(rowsInRange(List::Sent, fourth, fourth)), WideRangeRows);
        // Three days hold wide + 3000 rows, still counted only to WideRangeRows.
        QCOMPARE(count(rowsInRange(List::Sent, third, fifth)), WideRangeRows);
        QCOMPARE(count(rowsInRange(List::Sent, fifth.addDays(1), fifth.addDays(5))), 0);
        // Outside the 4th lie 1000 rows before and 2000 after; all 3000 stay under the bound of
        // 5000.
        QCOMPARE(count(rowsOutsideRange(List::Sent, fourth, fourth, 5000)), 3000);
        // With the bound 500 the count is 1000, above the bound itself, so the bound does not cap
        // the total alone.
        QCOMPARE(count(rowsOutsideRange(List::Sent, fourth, fourth, 500)), 1000);
        // Outside the 3rd lie the wide + 2000 later rows, all counted under twice WideRangeRows.
        QCOMPARE(count(rowsOutsideRange(List::Sent, third, third, WideRangeRows * 2)), wide + 2000);
        // A range covering every row leaves none outside.
        QCOMPARE(count(rowsOutsideRange(List::Sent, third, fifth, 5000)), 0);
        // Only sendHis was filled, so the received list counts nothing in the same range.
        QCOMPARE(count(rowsInRange(List::Received, third, fifth)), 0);
    }

    // Between the two thresholds needsRowsOutside must ask for the outside count; below
    // SortedRangeRows or at WideRangeRows the range count alone decides, so the outside value in
    // those rows is ignored.
    void readingFor_data()
    {
        QTest::addColumn<qint64>("inRange");
        QTest::addColumn<qint64>("outside");
        QTest::addColumn<RangeReading>("reading");
        QTest::addColumn<bool>("outsideAsked");
        QTest::newRow("few rows") << qint64(SortedRangeRows - 1) << qint64(0) << RangeReading::SortRange << false;
        QTest::newRow("many rows, few outside") << qint64(SortedRangeRows) << qint64(SortedRangeRows - 1)
                                                << RangeReading::WalkIdIndex << true;
        // Equal counts give SortRange, so the walk needs strictly fewer rows outside than inside;
        // outsideAsked being true places 50000 between the thresholds.
        QTest::newRow("many rows, as many outside") << qint64(50000) << qint64(50000) << RangeReading::SortRange << true;
        QTest::newRow("a wide range, whatever lies outside") << qint64(WideRangeRows) << qint64(10 * WideRangeRows)
                                                         << RangeReading::WalkIdIndex << false;
    }

    // A range of few rows is sorted, a wide one walked; in between the walk is taken when it
    // passes fewer rows outside the range than the range holds.
    void readingFor()
    {
        QFETCH(qint64, inRange);
        QFETCH(qint64, outside);
        QFETCH(RangeReading, reading);
        QFETCH(bool, outsideAsked);
        QCOMPARE(HistoryStatements::readingFor(inRange, outside), reading);
        QCOMPARE(needsRowsOutside(inRange), outsideAsked);
    }

    // Unlike filter, an empty number still binds a parameter, here %%, which as a LIKE pattern
    // matches any non-null ReceMobile.
    void replyValues()
    {
        const Statement statement = replies(QString());
        QCOMPARE(statement.parameters, (Parameters{{"number", "%%"}}));
        QVERIFY(statement.sql.startsWith(QLatin1String("select * from Rece where ReceMobile like :number")));
        QCOMPARE(statement.descendingKey, QStringLiteral("ID"));
    }

    // The list in the table's order has no key to read its pages by.
    void sentListIsFixed()
    {
        const Statement statement = sentList();
        QCOMPARE(statement.sql, QStringLiteral("select * from sendHis"));
        QVERIFY(statement.parameters.isEmpty());
        QVERIFY(statement.descendingKey.isEmpty());
    }
};

// Runs each private slot in turn, a _data slot first filling the rows for its namesake.
QTEST_MAIN(TestHistoryStatements)
#include "tst_historystatements.moc"
