#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// The folder from which the simulated network delivers messages: one file per message,
// line 1 the sender, line 2 the time (yyyy-MM-dd HH:mm:ss; empty: now), the rest the
// text in UTF-8. A file named "*.pdu" holds instead SMS-DELIVER PDUs in hex, SMSC prefix
// first, one a line, stored as they are: PDUs worked out by hand reach the client without
// the simulator's own coding in between. Files whose names begin with "." are still being
// written and wait.
class Inbox
{
public:
    struct Message
    {
        QString file;
        QString sender;
        QDateTime time;
        QString text;
        QList<QByteArray> pdus; // a "*.pdu" file's, stored as they are
    };

    explicit Inbox(QString folder) : m_folder(std::move(folder)) {}

    // Messages waiting, oldest file name first. A file that does not read is renamed
    // to "<name>.bad" so that it is reported once and never blocks the others.
    QList<Message> waiting() const;
    // Removes a message once it is stored on the SIM.
    void take(const Message &message) const;

    static bool parse(const QByteArray &content, Message &message);
    // Every non-empty line must be whole bytes of hex.
    static bool parsePdus(const QByteArray &content, Message &message);

private:
    QString m_folder;
};
