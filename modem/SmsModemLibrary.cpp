/*
 * Carries each ModemLibrary call over to the libsms C function of the same name. QString arguments
 * are encoded to GB18030, and returned texts are decoded at once, before any later call can
 * replace them.
 */
#include "SmsModemLibrary.h"

#include "sms.h"

#include <QStringDecoder>
#include <QStringEncoder>

// Keeps the gateway's constant equal to the library's, so a result can be compared with either.
static_assert(ModemLibrary::SendNoModem == SMS_SEND_NO_MODEM);

QByteArray SmsModemLibrary::toLibrary(const QString &text)
{
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

QString SmsModemLibrary::fromLibrary(const char *text)
{
    if (!text)
        return {};
    QStringDecoder decoder("GB18030");
    return decoder.decode(QByteArrayView(text, qstrlen(text)));
}

int SmsModemLibrary::Sms_Connection(int port, int baud, QString &chip)
{
    char *text = nullptr;
    int value = 0;
    // chip is decoded right after the call, while the library's text is still valid.
    const int result = ::Sms_Connection(port, baud, &text, &value);
    chip = fromLibrary(text);
    return result;
}

int SmsModemLibrary::Sms_Disconnection()
{
    return ::Sms_Disconnection();
}

int SmsModemLibrary::Sms_Send(const QString &number, const QString &text)
{
    if (!fitsLibrary(number) || !fitsLibrary(text))
        return 0;
    // Both encoded arrays live to the end of the full expression, so their data outlives the call.
    return ::Sms_Send(toLibrary(number).constData(), toLibrary(text).constData());
}

int SmsModemLibrary::Sms_NewFlag()
{
    return ::Sms_NewFlag();
}

int SmsModemLibrary::Sms_Receive(const QString &kind, QString &text)
{
    text.clear();
    if (!fitsLibrary(kind))
        return 0;
    char *received = nullptr;
    const int result = ::Sms_Receive(toLibrary(kind).constData(), &received);
    text = fromLibrary(received);
    return result;
}

int SmsModemLibrary::Sms_Delete(const QString &index)
{
    if (!fitsLibrary(index))
        return 0;
    return ::Sms_Delete(toLibrary(index).constData());
}
