#pragma once

// Shared by the suites that drive libsms against modem-sim.

#include "ModemSim.h"
#include "SmsModemLibrary.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>

namespace libsms_testing {

// The records of a received text: every piece after the first "|", split at "#".
inline QList<QStringList> records(const QString &text)
{
    QList<QStringList> result;
    const QStringList pieces = text.split(QLatin1Char('|'));
    for (qsizetype i = 1; i < pieces.size(); ++i)
        result.append(pieces.at(i).split(QLatin1Char('#')));
    return result;
}

// The records of every message waiting, none when Sms_Receive hands back nothing.
inline QList<QStringList> receiveAll(ModemLibrary &library)
{
    QString text;
    return library.Sms_Receive(QStringLiteral("4"), text) == 1 ? records(text) : QList<QStringList>();
}

// The storage locations an index names, for checking that long messages keep them all.
inline int locationCount(const QString &index)
{
    return int(index.section(QLatin1Char(':'), 1).split(QLatin1Char(',')).size());
}

inline bool isIndexOfPort(const QString &index, int port)
{
    return QRegularExpression(QStringLiteral("^%1:\\d+(,\\d+)*$").arg(port)).match(index).hasMatch();
}

// Bounds short enough that no test waits out the production ones. Connect leaves room for a
// real connection, about 3.5 s: libgammu pauses 0.4 s after each command it writes.
inline const ModemSim::Bounds shortBounds{
    {QStringLiteral("Connect"), QStringLiteral("6")},
    {QStringLiteral("SmsCentre"), QStringLiteral("2")},
    {QStringLiteral("SendPart"), QStringLiteral("1")},
    {QStringLiteral("RetryPause"), QStringLiteral("2")},
};
// What a test allows on top of a bound before it calls the bound missed.
constexpr qint64 slackMs = 2000;

// Starts a simulator or fails the calling test function.
#define START_SIM(sim, ...) QVERIFY2((sim).start(__VA_ARGS__), qPrintable((sim).errorString()))

} // namespace libsms_testing
