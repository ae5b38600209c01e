#pragma once

#include "FakeModemLibrary.h"
#include "MainWindowFixture.h"
#include "TestDatabase.h"

#include <QStringList>
#include <memory>

// The main window over a fresh main database and a fresh external database of one
// engine, with scripted modems. One harness per test function.
class GatewayHarness
{
public:
    using Engine = TestDatabase::Engine;

    // Creates the databases and writes SMS.ini (AdoConn, OutConn, DatabaseType=2 and the
    // extra lines, which come first and so win over these).
    bool prepare(Engine engine, const QStringList &extraSettings = {});
    QString errorText() const { return m_error; }

    TfrmMain &show() { return fixture.show(modems); }
    // Shows the window and presses Start.
    bool start();
    // prepare() and start(), then forgets the boxes and modem calls that Start made, so a
    // test sees only what its own steps do.
    bool startClean(Engine engine, const QStringList &extraSettings = {});

    bool addChannel(int port, const QString &state, const QString &content = QStringLiteral("text"),
                    const QString &tel = QStringLiteral("10086"));
    // Queues a message as the program would; returns its ID (-1 on failure).
    qint64 queue(const QVariant &number, const QString &content, int sendCount = 0);

    bool timerOn(const char *name) const;

    MainWindowFixture fixture;
    FakeModemLibrary modems;
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<TestDatabase> external;

private:
    QString m_error;
};

#define KELMOR_PREPARE(harness, engine, ...) \
    QVERIFY2((harness).prepare(engine, ##__VA_ARGS__), qPrintable((harness).errorText()))
