/*
 * Tests dealChannels, which hands the channels to the customers in turn: customer i gets channel i
 * modulo the channel count, so 3 channels and 7 customers give A, B, C, A, B, C, A. Each entry is
 * checked as its text joined to its sending number, so a pair that split apart would show.
 * Customers with no channel get no channels and a fixed error message.
 */
#include "ChannelDeal.h"

#include <QTest>

class TestChannelDeal : public QObject
{
    Q_OBJECT

private slots:
    void deal_data()
    {
        QTest::addColumn<int>("channelCount");
        QTest::addColumn<int>("customerCount");
        QTest::addColumn<QStringList>("dealt");

        QTest::newRow("3 channels, 7 customers") << 3 << 7 << QStringList{"A1", "B2", "C3", "A1", "B2", "C3", "A1"};
        QTest::newRow("2 channels, 5 customers") << 2 << 5 << QStringList{"A1", "B2", "A1", "B2", "A1"};
        QTest::newRow("3 channels, 2 customers") << 3 << 2 << QStringList{"A1", "B2"};
        QTest::newRow("1 channel") << 1 << 3 << QStringList{"A1", "A1", "A1"};
        QTest::newRow("no customer") << 2 << 0 << QStringList{};
        // Zero channels with zero customers is not an error.
        QTest::newRow("no channel, no customer") << 0 << 0 << QStringList{};
    }

    // Each customer gets its channel's text and sending number together.
    void deal()
    {
        QFETCH(int, channelCount);
        QFETCH(int, customerCount);
        QFETCH(QStringList, dealt);
        const QList<Channel> all{{"A", "1"}, {"B", "2"}, {"C", "3"}};

        // all.first(n) takes the first n of the three channels.
        const ChannelDeal deal = dealChannels(all.first(channelCount), customerCount);
        QVERIFY2(deal.error.isEmpty(), qPrintable(deal.error));
        QStringList got;
        for (const Channel &channel : deal.channels)
            got += channel.text + channel.sendingNumber;
        QCOMPARE(got, dealt);
    }

    void noChannelForCustomers()
    {
        const ChannelDeal deal = dealChannels({}, 3);
        QVERIFY(deal.channels.isEmpty());
        QCOMPARE(deal.error, QStringLiteral("没有启用的发送通道，短信无法加入发送队列。"));
    }
};

QTEST_GUILESS_MAIN(TestChannelDeal)
#include "tst_channeldeal.moc"
