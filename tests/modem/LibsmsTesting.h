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

// The storage locations an index names, for checking that long messages keep them all.
inline int locationCount(const QString &index)
{
    return int(index.section(QLatin1Char(':'), 1).split(QLatin1Char(',')).size());
}

inline bool isIndexOfPort(const QString &index, int port)
{
    return QRegularExpression(QStringLiteral("^%1:\\d+(,\\d+)*$").arg(port)).match(index).hasMatch();
}

// Starts a simulator or fails the calling test function.
#define START_SIM(sim, ...) QVERIFY2((sim).start(__VA_ARGS__), qPrintable((sim).errorString()))

} // namespace libsms_testing
