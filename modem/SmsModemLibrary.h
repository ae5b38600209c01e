#pragma once

#include "ModemLibrary.h"

#include <QByteArray>

// The production ModemLibrary: forwards to libsms and converts between QString and the
// library's GB18030 texts. Texts handed back are copied at once, as the library requires.
class SmsModemLibrary final : public ModemLibrary
{
public:
    int Sms_Connection(int port, int baud, QString &chip) override;
    int Sms_Disconnection() override;
    int Sms_Send(const QString &number, const QString &text) override;
    int Sms_NewFlag() override;
    int Sms_Receive(const QString &kind, QString &text) override;
    int Sms_Delete(const QString &index) override;

    static QByteArray toLibrary(const QString &text);
    // A NUL would end the library's text early, so a text holding one is never handed over:
    // the call fails instead of acting on the part before it.
    static bool fitsLibrary(const QString &text) { return !text.contains(QChar(u'\0')); }
    // Decodes the whole text up to its NUL at once, so no character is cut; null reads as empty.
    static QString fromLibrary(const char *text);
};
