/*
 * Gives each customer a sending channel in turn, using index k modulo the channel count, and
 * returns an empty deal when there are no customers.
 */
#include "ChannelDeal.h"

ChannelDeal dealChannels(const QList<Channel> &channels, qsizetype customerCount)
{
    ChannelDeal deal;
    if (customerCount <= 0)
        return deal;
    if (channels.isEmpty()) {
        deal.error = QStringLiteral("没有启用的发送通道，短信无法加入发送队列。");
        return deal;
    }
    deal.channels.reserve(customerCount);
    for (qsizetype k = 0; k < customerCount; ++k)
        deal.channels += channels.at(k % channels.size());
    return deal;
}
