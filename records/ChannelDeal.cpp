#include "ChannelDeal.h"

ChannelDeal dealChannels(const QList<Channel> &channels, qsizetype customerCount)
{
    ChannelDeal deal;
    if (customerCount <= 0)
        return deal;
    if (channels.isEmpty()) {
        deal.error = QStringLiteral("No sending channel is enabled, so no message can be queued.");
        return deal;
    }
    deal.channels.reserve(customerCount);
    for (qsizetype k = 0; k < customerCount; ++k)
        deal.channels += channels.at(k % channels.size());
    return deal;
}
