#pragma once

#include "Gateway.h"
#include "TestProgram.h"

#include <QList>
#include <QStringList>
#include <memory>

// A Gateway over a fresh main and external database of one engine, with scripted modems
// and no widget: what it reports through its signals is recorded here. One harness per
// test function.
class GatewayHarness : public TestProgram
{
public:
    // prepareDatabases(), then the gateway reads its settings as the window's first
    // showing has it do.
    bool prepare(Engine engine, const QStringList &extraSettings = {});
    // Start; false, with the error recorded, when it fails.
    bool start();
    // prepare() and start(), then forgets the modem calls and reports that Start made, so
    // a test sees only what its own steps do.
    bool startClean(Engine engine, const QStringList &extraSettings = {});

    Gateway &gateway() { return *m_gateway; }
    QTimer *timer(const QString &name) const;
    bool timerOn(const char *name) const;
    // Runs one tick of a timer's pass now, as if its period had ended.
    void fire(const QString &timerName);

    QStringList logTexts() const { return m_log; }
    QString panel(int index) const;
    // Every text written into the panel since prepare().
    QStringList panelHistory(int index) const { return m_panels.at(index); }
    void clearPanelHistory();
    // The texts of the failed passes and of a failed Start, in order.
    QStringList errors() const { return m_errors; }
    bool running() const { return m_running; }

private:
    std::unique_ptr<Gateway> m_gateway;
    QStringList m_log;
    QList<QStringList> m_panels{5};
    QStringList m_errors;
    bool m_running = false;
};

#define KELMOR_PREPARE(harness, engine, ...) \
    QVERIFY2((harness).prepare(engine, ##__VA_ARGS__), qPrintable((harness).errorText()))
