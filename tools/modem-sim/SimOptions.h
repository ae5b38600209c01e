#pragma once

#include <QSet>
#include <QString>

struct SimOptions
{
    QString link;          // symlink that publishes the pseudo-terminal
    QString manufacturer = QStringLiteral("WAVECOM MODEM");
    QString model = QStringLiteral("MULTIBAND  900E  1800");
    QString smsc = QStringLiteral("+8613800100500");
    QString sentLog;       // JSON-lines file of sent messages; empty: none
    QString inbox;         // folder of messages to deliver; empty: none
    QSet<QString> refused; // numbers whose sends the network refuses
    int silentAfter = -1;  // commands answered before falling silent; -1: never
    int capacity = 30;     // SIM message slots
    bool verbose = false;
    bool exitWithParent = false; // for test fixtures: no simulator outlives a killed test
};
