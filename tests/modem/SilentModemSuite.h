#pragma once

#include "LibsmsTesting.h"

#include <QObject>

// The fixture of the suites whose modem falls silent: one modem-sim as COM1, connected once
// with short bounds. Qt Test runs these slots for every suite derived from it.
class SilentModemSuite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        START_SIM(m_sim);
        m_sim.useAs(1, libsms_testing::shortBounds);
        QString chip;
        QVERIFY(m_library.Sms_Connection(1, 115200, chip) != 0);
    }
    void cleanupTestCase() { m_library.Sms_Disconnection(); }

protected:
    int send(const QString &text) { return m_library.Sms_Send(QStringLiteral("10086"), text); }

    ModemSim m_sim;
    SmsModemLibrary m_library;
};
