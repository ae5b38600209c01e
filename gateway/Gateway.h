#pragma once

#include "Connection.h"
#include "Query.h"
#include "Notification.h"
#include "QueueFiling.h"
#include "ReceivedText.h"
#include "Settings.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

class ModemLibrary;

// The messaging gateway, without a widget: the settings, the main and the external
// connection with their queries, the modems, the counters and the three timers whose
// passes send the queue (Timer1), store what arrives (Timer2) and queue notifications of
// new external records (Timer3).
//
// It reports through signals and never touches a widget. No exception leaves a timer's
// pass: a failing pass ends there, leaves its timer off until the next start() and is
// reported by passFailed(). start() lets its failure travel to the caller.
class Gateway : public QObject
{
    Q_OBJECT

public:
    // The status panels the gateway writes.
    enum Panel { MainDatabasePanel = 0, ModemPanel = 1, SentPanel = 2, ReceivedPanel = 3, ExternalDatabasePanel = 4 };

    // `programDirectory` holds SMS.ini and is where relative SQLite files are found.
    Gateway(ModemLibrary &modems, const QString &programDirectory, QObject *parent = nullptr);
    ~Gateway() override;

    QString programDirectory() const { return m_programDirectory; }
    QString settingsFileName() const;
    // Reads SMS.ini (the only time it is read) and gives each connection its string.
    void loadSettings();
    const Settings &settings() const { return m_settings; }

    // Opens one modem per enabled channel, connects both databases, zeroes the counters
    // and switches the three timers on. Throws DatabaseError when the channels cannot be
    // read: nothing else has happened then.
    void start();
    // Switches the sender and the receiver off, closes the modems and both connections.
    // The import goes on while it is switched on.
    void stop();
    // The program's close-down: modems, the main connection, sender and receiver.
    void shutDown();

    // The connection of every record window: opened on demand, never configured by them.
    Connection &mainConnection() { return m_mainConnection; }

    int sentCount() const { return m_sentCount; }
    int receivedCount() const { return m_receivedCount; }

signals:
    // A log line's text, without the prefix and the time.
    void logged(const QString &text);
    // A status panel's new text; `paintNow` when the operator must see it while the thread
    // stays busy.
    void panelChanged(int panel, const QString &text, bool paintNow);
    void runningChanged(bool running);
    // A pass ended by a failure; its timer stays off until the next start().
    void passFailed(const QString &text);

private:
    void connectDatabases();
    void openModem(int port);
    void showMainDatabaseState(const QString &text);

    void sendQueuedBatch();
    void fileTriedMessage(qint64 id, const QString &number, bool sent);
    void fileUnfiledMessages();
    void receiveWaitingMessages();
    void storeReceivedText(const QString &text);
    void storeReceivedRecord(const ReceivedRecord &record);
    void importExternalRecords();
    void importRecord(const ExternalRecord &record, QSet<QString> &skipped);
    void runPass(void (Gateway::*pass)());

    ModemLibrary &m_modems;
    const QString m_programDirectory;
    Settings m_settings;

    // Connections before their queries: queries go first when the gateway goes.
    Connection m_mainConnection;
    Connection m_externalConnection;
    Query m_channels;            // the enabled channels at start
    Query m_batch;               // the sender's batch, open between passes
    QueueFiling m_filing;
    Query m_insertReceived;
    Query m_queueNotification;
    Query m_externalRecords;     // on the external connection
    Query m_markExternal;        // on the external connection

    QTimer m_senderTimer;
    QTimer m_receiverTimer;
    QTimer m_importTimer;

    qint32 m_sentCount = 0;
    qint32 m_receivedCount = 0;

    // What has been reported once and must not fill the log at every pass: a modem outage
    // (until a send is tried again), the received records the database refused or that do
    // not parse (they stay on the modem) and the external records passed over (the query
    // keeps returning them).
    bool m_noModemLogged = false;
    QSet<QString> m_refusedReceived;
    QSet<QString> m_unreadableReceived;
    QSet<QString> m_skippedImports;

    // Queued rows that a modem has had (sent, or tried and failed) but that could not be
    // filed, by ID. Kept for the life of the process, across Stop and Start: they are never
    // sent again, only filed.
    struct UnfiledMessage
    {
        QString number;
        bool sent = false;
    };
    QMap<qint64, UnfiledMessage> m_unfiled;
};
