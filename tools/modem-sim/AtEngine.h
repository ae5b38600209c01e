#pragma once

#include "Inbox.h"
#include "SentLog.h"
#include "SimOptions.h"

#include <QByteArray>
#include <QMap>

#include <functional>

// Answers AT commands as a PDU-mode GSM modem does. Bytes from the line go in through
// feed(); replies go out through the writer given at construction.
class AtEngine
{
public:
    using Writer = std::function<void(const QByteArray &)>;

    AtEngine(const SimOptions &options, Writer writer);

    void feed(const QByteArray &bytes);
    // A silent modem reads and drops everything, echo included.
    void setSilent(bool silent);
    bool silent() const { return m_silent; }

private:
    struct Slot
    {
        QByteArray hex;
        int tpduLength = 0;
        int stat = 0; // 0 unread, 1 read
    };

    void handleLine(QByteArray line);
    void dispatch(const QByteArray &command);
    QByteArray fixedAnswer(const QByteArray &command) const;
    void finishPdu(const QByteArray &hex);
    void deliverInbox();
    int usedSlots() const { return int(m_slots.size()); }

    void ok(const QByteArray &body = {});
    void error() { m_writer("\r\nERROR\r\n"); }
    void cmsError(int code) { m_writer("\r\n+CMS ERROR: " + QByteArray::number(code) + "\r\n"); }

    void list(int stat);
    void read(int index);
    void remove(int index);
    void storageStatus(const QByteArray &args);

    const SimOptions &m_options;
    Writer m_writer;
    SentLog m_sentLog;
    Inbox m_inbox;
    QByteArray m_buffer;
    QMap<int, Slot> m_slots;
    bool m_echo = true;
    bool m_silent = false;
    bool m_awaitingPdu = false;
    int m_commands = 0;
    int m_reference = 0;
};
