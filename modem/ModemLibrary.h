#pragma once

#include <QString>

// The gateway's view of the modem library: the six calls, with QString in and out.
// The production implementation forwards to libsms and converts GB18030 at the
// boundary; tests use a scripted fake.
class ModemLibrary
{
public:
    virtual ~ModemLibrary() = default;

    // Sms_Send's result when no modem could take the message (none open, or each one waits
    // to reconnect): the message is not at fault and may be sent again later.
    static constexpr int SendNoModem = -2;

    // Non-zero: connected, and `chip` names the modem's chip.
    virtual int Sms_Connection(int port, int baud, QString &chip) = 0;
    virtual int Sms_Disconnection() = 0;
    // 1: sent; SendNoModem: no modem could take it; any other value: a modem tried and the
    // message failed or was refused, or the number or text cannot be sent.
    virtual int Sms_Send(const QString &number, const QString &text) = 0;
    // 1: received messages wait.
    virtual int Sms_NewFlag() = 0;
    // 1: `text` holds the waiting messages in the received-text format, decoded whole.
    virtual int Sms_Receive(const QString &kind, QString &text) = 0;
    virtual int Sms_Delete(const QString &index) = 0;
};
