#include "HistoryStatements.h"

#include <QTest>

using namespace HistoryStatements;

using Parameters = QList<std::pair<QString, QString>>;

class TestHistoryStatements : public QObject
{
    Q_OBJECT

private slots:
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
        QTest::newRow("received, number") << 1 << QDate(2013, 12, 31) << QDate(2014, 1, 1) << "138" << "Rece"
                                          << Parameters{{"start", "2013-12-31 00:00:00"}, {"end", "2014-01-01 23:59:59"},
                                                        {"number", "%138%"}};
        QTest::newRow("blanks kept, no kind chosen") << -1 << QDate(2016, 2, 29) << QDate(2016, 2, 29) << " 1 " << "Rece"
                                                     << Parameters{{"start", "2016-02-29 00:00:00"},
                                                                   {"end", "2016-02-29 23:59:59"}, {"number", "% 1 %"}};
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
        const Statement statement = filter(listOfKind(kindIndex), first, last, number);
        QCOMPARE(statement.parameters, parameters);
        QVERIFY(statement.sql.startsWith(QStringLiteral("select * from %1 where ").arg(table)));
        QVERIFY(statement.sql.endsWith(QLatin1String(" order by ID desc")));
        QCOMPARE(statement.descendingKey, QStringLiteral("ID"));
        QCOMPARE(statement.sql.contains(QLatin1String("like :number")), !number.isEmpty());
    }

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

QTEST_MAIN(TestHistoryStatements)
#include "tst_historystatements.moc"
