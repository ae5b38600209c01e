/*
 * Builds a Gateway on the scripted modems over freshly prepared databases. Signal connections
 * record its log lines, panel texts, failed passes and running state, so tests can read them
 * without a window. prepare() must succeed before start(), timer() or gateway(), because they all
 * dereference the gateway it creates.
 */
#include "GatewayHarness.h"

#include "DatabaseError.h"

#include <QTimer>

bool GatewayHarness::prepare(Engine engine, const QStringList &extraSettings)
{
    if (!prepareDatabases(engine, extraSettings))
        return false;
    m_gateway = std::make_unique<Gateway>(modems, programDirectory());
    QObject::connect(m_gateway.get(), &Gateway::logged, [this](const QString &text) { m_log.append(text); });
    QObject::connect(m_gateway.get(), &Gateway::panelChanged,
                     [this](int panel, const QString &text, bool) { m_panels[panel].append(text); });
    QObject::connect(m_gateway.get(), &Gateway::passFailed, [this](const QString &text) { m_errors.append(text); });
    QObject::connect(m_gateway.get(), &Gateway::runningChanged, [this](bool running) { m_running = running; });
    m_gateway->loadSettings();
    return true;
}

bool GatewayHarness::start()
{
    try {
        m_gateway->start();
        return true;
    } catch (const DatabaseError &error) {
        // A DatabaseError thrown by Start is kept with the pass errors and also as the harness's
        // own error text.
        m_errors.append(error.text());
        m_error = error.text();
        return false;
    }
}

bool GatewayHarness::startClean(Engine engine, const QStringList &extraSettings)
{
    if (!prepare(engine, extraSettings) || !start())
        return false;
    // Clearing after a successful Start means later checks see only the test's own steps.
    m_log.clear();
    m_errors.clear();
    modems.clearLog();
    return true;
}

QTimer *GatewayHarness::timer(const QString &name) const
{
    return gatewayTimer(*m_gateway, name);
}

bool GatewayHarness::timerOn(const char *name) const
{
    return timer(QLatin1String(name))->isActive();
}

void GatewayHarness::fire(const QString &timerName)
{
    fireTimer(timer(timerName));
}

QString GatewayHarness::panel(int index) const
{
    const QStringList &history = m_panels.at(index);
    return history.isEmpty() ? QString() : history.last();
}

void GatewayHarness::clearPanelHistory()
{
    for (QStringList &history : m_panels)
        history.clear();
}
