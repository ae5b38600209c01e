/*
 * Each modem entry point logs its name and arguments through record(), which also fires onCall,
 * and then answers from its own queue or a fixed default. calls() and callsNamed() read that log
 * back in call order.
 */
#include "FakeModemLibrary.h"

void FakeModemLibrary::record(const QString &name, const QStringList &args)
{
    m_log.append({name, args});
    if (onCall)
        onCall(m_log.last());
}

QStringList FakeModemLibrary::calls() const
{
    QStringList texts;
    for (const Call &call : m_log)
        texts.append(call.toString());
    return texts;
}

QList<FakeModemLibrary::Call> FakeModemLibrary::callsNamed(const QString &name) const
{
    QList<Call> found;
    for (const Call &call : m_log) {
        if (call.name == name)
            found.append(call);
    }
    return found;
}

int FakeModemLibrary::Sms_Connection(int port, int baud, QString &chip)
{
    record(QStringLiteral("Sms_Connection"), {QString::number(port), QString::number(baud)});
    // A port set by setConnection() answers on every connection and leaves the queue alone. Only
    // other ports take a queued answer. For example, with port 3 set and the queue holding {0},
    // connecting to 3 returns the set result and the 0 stays queued.
    const Answer answer = m_ports.contains(port) ? m_ports.value(port) : next(m_connections, Answer{});
    chip = answer.text;
    return answer.result;
}

int FakeModemLibrary::Sms_Disconnection()
{
    record(QStringLiteral("Sms_Disconnection"), {});
    return next(m_disconnections, 1);
}

int FakeModemLibrary::Sms_Send(const QString &number, const QString &text)
{
    record(QStringLiteral("Sms_Send"), {number, text});
    if (!m_sends.isEmpty())
        return m_sends.dequeue();
    return sendHandler ? sendHandler(number, text) : 1;
}

int FakeModemLibrary::Sms_NewFlag()
{
    record(QStringLiteral("Sms_NewFlag"), {});
    return next(m_newFlags, 0);
}

int FakeModemLibrary::Sms_Receive(const QString &kind, QString &text)
{
    record(QStringLiteral("Sms_Receive"), {kind});
    const Answer answer = next(m_receives, Answer{});
    text = answer.text;
    return answer.result;
}

int FakeModemLibrary::Sms_Delete(const QString &index)
{
    record(QStringLiteral("Sms_Delete"), {index});
    return next(m_deletes, 1);
}
