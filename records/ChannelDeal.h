#pragma once

#include <QList>
#include <QString>

// An enabled sending channel, as a send reads it.
struct Channel
{
    QString text;
    QString sendingNumber;
};

// The channel of each customer in list order, or why there is none.
struct ChannelDeal
{
    QList<Channel> channels;
    QString error;
};

// Deals the customers over the channels in turn: with channels A, B and C, seven
// customers get A, B, C, A, B, C, A. Customers but no channel is an error.
ChannelDeal dealChannels(const QList<Channel> &channels, qsizetype customerCount);
