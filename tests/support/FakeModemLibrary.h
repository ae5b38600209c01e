#pragma once

#include "ModemLibrary.h"

#include <QHash>
#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>

#include <functional>

// A scripted ModemLibrary for the gateway's tests. It records every call in order and
// answers from queues the test fills; an empty queue answers the default:
// connection 0 with an empty chip, disconnection 1, send 1, new-flag 0, receive 0 with an
// empty text, delete 1.
//
//   FakeModemLibrary modem;
//   modem.setConnection(3, 1, "WAVECOM");       // COM3 connects, every time
//   modem.queueSend(0);                          // the next send fails, later ones succeed
//   modem.queueSend(ModemLibrary::SendNoModem);  // then one finds no modem to take it
//   modem.queueReceive(1, "|1:1#REC UNREAD#138#hi#2026-01-02 03:04:05");
//   ... run the gateway ...
//   QCOMPARE(modem.calls(), QStringList({"Sms_Connection(3,9600)", "Sms_Send(138,hi)"}));
class FakeModemLibrary final : public ModemLibrary
{
public:
    struct Call
    {
        QString name;      // "Sms_Send"
        QStringList args;  // {"138", "hi"}
        QString toString() const { return name + QLatin1Char('(') + args.join(QLatin1Char(',')) + QLatin1Char(')'); }
    };

    int Sms_Connection(int port, int baud, QString &chip) override;
    int Sms_Disconnection() override;
    int Sms_Send(const QString &number, const QString &text) override;
    int Sms_NewFlag() override;
    int Sms_Receive(const QString &kind, QString &text) override;
    int Sms_Delete(const QString &index) override;

    // Every call so far, as "Name(arg,arg)" texts or as structured entries.
    QStringList calls() const;
    const QList<Call> &log() const { return m_log; }
    // The calls of one operation, e.g. callsNamed("Sms_Send").
    QList<Call> callsNamed(const QString &name) const;
    int count(const QString &name) const { return int(callsNamed(name).size()); }
    void clearLog() { m_log.clear(); }

    // Answers for one port, used at every connection to it before the queue.
    void setConnection(int port, int result, const QString &chip = {}) { m_ports.insert(port, {result, chip}); }
    void queueConnection(int result, const QString &chip = {}) { m_connections.enqueue({result, chip}); }
    void queueDisconnection(int result) { m_disconnections.enqueue(result); }
    void queueSend(int result) { m_sends.enqueue(result); }
    void queueNewFlag(int result) { m_newFlags.enqueue(result); }
    void queueReceive(int result, const QString &text) { m_receives.enqueue({result, text}); }
    void queueDelete(int result) { m_deletes.enqueue(result); }

    // When set, decides every send that the queue does not answer.
    std::function<int(const QString &number, const QString &text)> sendHandler;
    // Called with each call as it is recorded, before it answers.
    std::function<void(const Call &call)> onCall;

private:
    struct Answer
    {
        int result = 0;
        QString text;
    };

    void record(const QString &name, const QStringList &args);
    template<typename T>
    static T next(QQueue<T> &queue, T fallback) { return queue.isEmpty() ? fallback : queue.dequeue(); }

    QList<Call> m_log;
    QHash<int, Answer> m_ports;
    QQueue<Answer> m_connections;
    QQueue<int> m_disconnections;
    QQueue<int> m_sends;
    QQueue<int> m_newFlags;
    QQueue<Answer> m_receives;
    QQueue<int> m_deletes;
};
