#include "Gateway.h"

#include "DatabaseError.h"
#include "GatewayStatements.h"
#include "ModemLibrary.h"
#include "Notification.h"
#include "ReceivedText.h"
#include "Transaction.h"

#include <QDir>
#include <new>

namespace {

// A timer that is already on keeps its running period.
void switchOn(QTimer &timer)
{
    if (!timer.isActive())
        timer.start();
}

// The external table keeps sj as a number; the record's sj is read as text. A number
// parameter matches on every engine (and keeps 64-bit keys exact). Nothing for an empty
// sj or one that is no number: the mark could never find that record.
std::optional<QVariant> externalKey(const QString &sj)
{
    bool ok = false;
    const qlonglong whole = sj.toLongLong(&ok);
    if (ok)
        return whole;
    const double real = sj.toDouble(&ok);
    if (ok)
        return real;
    return std::nullopt;
}

} // namespace

Gateway::Gateway(ModemLibrary &modems, const QString &programDirectory, QObject *parent)
    : QObject(parent)
    , m_modems(modems)
    , m_programDirectory(programDirectory)
    , m_mainConnection(this)
    , m_externalConnection(this)
    , m_channels(m_mainConnection)
    , m_batch(m_mainConnection)
    , m_filing(m_mainConnection)
    , m_insertReceived(m_mainConnection)
    , m_queueNotification(m_mainConnection)
    , m_externalRecords(m_externalConnection)
    , m_markExternal(m_externalConnection)
    , m_senderTimer(this)
    , m_receiverTimer(this)
    , m_importTimer(this)
{
    m_mainConnection.setObjectName(QStringLiteral("ADOConn"));
    m_externalConnection.setObjectName(QStringLiteral("outConn"));
    for (Connection *connection : {&m_mainConnection, &m_externalConnection})
        connection->setBaseDirectory(m_programDirectory);

    connect(&m_mainConnection, &Connection::beforeConnect, this,
            [this] { showMainDatabaseState(QStringLiteral("数据库：正在连接,请稍候...")); });
    connect(&m_mainConnection, &Connection::afterConnect, this,
            [this] { showMainDatabaseState(QStringLiteral("数据库：已连接")); });
    connect(&m_mainConnection, &Connection::beforeDisconnect, this,
            [this] { showMainDatabaseState(QStringLiteral("数据库：正在断开,请稍候...")); });
    connect(&m_mainConnection, &Connection::afterDisconnect, this,
            [this] { showMainDatabaseState(QStringLiteral("数据库：已断开")); });

    const struct
    {
        QTimer &timer;
        const char *name;
        void (Gateway::*pass)();
    } passes[] = {
        {m_senderTimer, "Timer1", &Gateway::sendQueuedBatch},
        {m_receiverTimer, "Timer2", &Gateway::receiveWaitingMessages},
        {m_importTimer, "Timer3", &Gateway::importExternalRecords},
    };
    for (const auto &p : passes) {
        p.timer.setObjectName(QLatin1String(p.name));
        p.timer.setInterval(1000);
        connect(&p.timer, &QTimer::timeout, this, [this, pass = p.pass] { runPass(pass); });
    }
}

Gateway::~Gateway()
{
    // The connections close without events as the gateway goes; nobody listens any more.
    m_mainConnection.disconnect(this);
}

QString Gateway::settingsFileName() const
{
    return QDir(m_programDirectory).absoluteFilePath(QStringLiteral("SMS.ini"));
}

void Gateway::loadSettings()
{
    m_settings = ::loadSettings(settingsFileName());
    m_mainConnection.setConnectionString(m_settings.mainConnectionString);
    m_externalConnection.setConnectionString(m_settings.externalConnectionString);
}

void Gateway::start()
{
    m_channels.close();
    m_channels.setSql(GatewayStatements::enabledChannels());
    m_channels.open();
    for (m_channels.first(); !m_channels.eof(); m_channels.next())
        openModem(m_channels.field(QStringLiteral("Port")).asInteger());
    connectDatabases();
    // Start empties the log: what was reported once is reported again in the new run.
    m_noModemLogged = false;
    m_refusedReceived.clear();
    m_unreadableReceived.clear();
    m_skippedImports.clear();
    m_sentCount = 0;
    m_receivedCount = 0;
    switchOn(m_senderTimer);
    switchOn(m_receiverTimer);
    switchOn(m_importTimer);
    emit runningChanged(true);
}

void Gateway::openModem(int port)
{
    const QString com = QStringLiteral("COM") + QString::number(port);
    QString chip;
    if (m_modems.Sms_Connection(port, m_settings.baudRate, chip) != 0) {
        emit panelChanged(ModemPanel, com + QStringLiteral("端口的短信机:已连接,芯片为:") + chip + QStringLiteral("!"), true);
        emit logged(com + QStringLiteral("端口的短信机已连接,芯片为:") + chip + QStringLiteral("!"));
    } else {
        emit panelChanged(ModemPanel, com + QStringLiteral("端口的短信机:连接失败"), true);
        emit logged(com + QStringLiteral("端口的短信机连接失败"));
    }
}

void Gateway::stop()
{
    m_senderTimer.stop();
    m_receiverTimer.stop();
    m_modems.Sms_Disconnection();
    emit panelChanged(ModemPanel, QStringLiteral("短信机:已断开"), false);
    emit logged(QStringLiteral("短信机已断开"));
    m_mainConnection.close();
    m_externalConnection.close();
    emit logged(QStringLiteral("数据库已断开."));
    emit runningChanged(false);
}

void Gateway::shutDown()
{
    m_modems.Sms_Disconnection();
    m_mainConnection.close();
    m_senderTimer.stop();
    m_receiverTimer.stop();
}

// Each connection reports its own failure: a failing external database must not read as
// a failing main database.
void Gateway::connectDatabases()
{
    try {
        m_mainConnection.close();
        m_mainConnection.setConnectionString(m_settings.mainConnectionString);
        m_mainConnection.open();
        emit panelChanged(MainDatabasePanel, QStringLiteral("数据库：已连接"), false);
        emit logged(QStringLiteral("数据库连接成功."));
    } catch (const DatabaseError &) {
        emit panelChanged(MainDatabasePanel, QStringLiteral("数据库：连接失败"), false);
        emit logged(QStringLiteral("数据库连接失败."));
        return;
    }
    try {
        m_externalConnection.close();
        m_externalConnection.setConnectionString(m_settings.externalConnectionString);
        m_externalConnection.open();
        emit panelChanged(ExternalDatabasePanel, QStringLiteral("外部数据库：已连接"), false);
        emit logged(QStringLiteral("外部数据库连接成功."));
    } catch (const DatabaseError &) {
        emit panelChanged(ExternalDatabasePanel, QStringLiteral("外部数据库：连接失败"), false);
        emit logged(QStringLiteral("外部数据库连接失败."));
    }
}

void Gateway::showMainDatabaseState(const QString &text)
{
    emit panelChanged(MainDatabasePanel, text, true);
}

// Qt must never see an exception escape a timer's slot. The pass switched its timer off
// first, so a failure leaves it off until the next start().
void Gateway::runPass(void (Gateway::*pass)())
{
    QString failure;
    bool outOfMemory = false;   // nothing is allocated inside the catch block for it
    try {
        (this->*pass)();
        return;
    } catch (const std::bad_alloc &) {
        outOfMemory = true;
    } catch (const DatabaseError &error) {
        failure = error.text();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = QStringLiteral("未知错误");
    }
    if (outOfMemory)
        failure = QStringLiteral("内存不足，操作未能完成。");
    emit passFailed(failure);
}

// The sender: at most batchSize waiting rows per pass, each sent, filed and dequeued.
void Gateway::sendQueuedBatch()
{
    m_senderTimer.stop();
    m_batch.close();
    // SQLite reads "limit -1" as no limit at all: one pass would hold the window for the
    // whole queue. A negative limit fails here, on every engine, before anything is sent.
    if (m_settings.batchSize < 0)
        throw DatabaseError(QStringLiteral("SMS.ini中的Port=%1：每次发送的队列条数"
                                           "不能是负数。")
                                .arg(m_settings.batchSize));
    fileUnfiledMessages();
    m_batch.setSql(GatewayStatements::senderBatch(m_settings.databaseType, m_settings.batchSize));
    m_batch.open();
    const int rows = m_batch.recordCount();
    m_batch.first();
    for (int row = 0; row < rows; ++row, m_batch.next()) {
        const QString number = m_batch.field(QStringLiteral("ReceMobile")).asString();
        const QString content = m_batch.field(QStringLiteral("Content")).asString();
        const qint64 id = m_batch.field(QStringLiteral("ID")).asLargeInt();
        const int result = m_modems.Sms_Send(number, content);
        if (result == ModemLibrary::SendNoModem) {
            // No modem could take it, so the message is not at fault: it stays queued as it
            // is, and the next pass tries again. One line per outage, not one per second.
            if (!m_noModemLogged)
                emit logged(number + QStringLiteral("未发送:没有可用的短信机,短信留在队列中等待下次发送"));
            m_noModemLogged = true;
            break;
        }
        m_noModemLogged = false;
        const bool sent = result == 1;
        if (sent) {
            ++m_sentCount;
            emit logged(number + QStringLiteral("发送成功"));
            emit panelChanged(SentPanel, QStringLiteral("发送短信：%1条").arg(m_sentCount), true);
        } else {
            emit logged(number + QStringLiteral("发送失败"));
        }
        fileTriedMessage(id, number, sent);
    }
    m_senderTimer.start();
}

// The modem has had the message: a filing that fails must not leave it to be sent again
// from the queue. It is remembered, with its outcome, and the pass fails as before.
void Gateway::fileTriedMessage(qint64 id, const QString &number, bool sent)
{
    try {
        m_filing.file(id, sent);
    } catch (const DatabaseError &) {
        m_unfiled.insert(id, {number, sent});
        emit logged(number + QStringLiteral("的短信已交给短信机,但发送记录未能保存:将在下次发送前补存,不会重发"));
        throw;
    }
}

// What was remembered is filed before anything else is sent; while that fails, nothing
// is sent. A row gone from send meanwhile copies nothing, so nothing is filed twice.
void Gateway::fileUnfiledMessages()
{
    for (auto it = m_unfiled.begin(); it != m_unfiled.end();) {
        m_filing.file(it.key(), it->sent);
        emit logged(it->number + QStringLiteral("的发送记录已补存"));
        it = m_unfiled.erase(it);
    }
}

// The receiver. A database that cannot be reached ends the pass quietly: the messages not
// yet stored stay on the modem for a later pass.
void Gateway::receiveWaitingMessages()
{
    m_receiverTimer.stop();
    QString text;
    if (m_modems.Sms_NewFlag() == 1 && m_modems.Sms_Receive(QStringLiteral("4"), text) == 1) {
        try {
            storeReceivedText(text);
        } catch (const DatabaseError &) {
        }
    }
    m_receiverTimer.start();
}

// Each record stands alone: one that the database refuses stays on the modem, is reported
// once (the modem hands it back at every pass) and holds back none of those behind it.
void Gateway::storeReceivedText(const QString &text)
{
    QSet<QString> refused;
    QSet<QString> unreadable;
    const QStringList records = splitText(text, QStringLiteral("|"));
    for (qsizetype i = 1; i < records.size(); ++i) {
        // A malformed record must not hold back the ones behind it. Without its fields it
        // cannot be deleted either, so the modem hands it back at every pass: report it once.
        const QString &piece = records.at(i);
        const std::optional<ReceivedRecord> record = receivedRecord(splitText(piece, QStringLiteral("#")));
        if (!record) {
            if (!m_unreadableReceived.contains(piece))
                emit logged(QStringLiteral("收到无法解析的短信记录,已跳过:") + piece);
            unreadable.insert(piece);
            m_unreadableReceived.insert(piece);
            continue;
        }
        const QString receivedLine = QStringLiteral("收到:") + record->number + QStringLiteral("的短信:") + record->text;
        const bool reported = m_refusedReceived.contains(piece);
        const std::optional<QString> refusal = runRefusable(m_mainConnection, [&] {
            if (!reported)
                emit logged(receivedLine);
            storeReceivedRecord(*record);
        });
        if (refusal) {
            if (!reported)
                emit logged(QStringLiteral("来自") + record->number + QStringLiteral("的短信无法保存,留在短信机上:")
                            + *refusal);
            refused.insert(piece);
            m_refusedReceived.insert(piece);
            continue;
        }
        if (reported)   // refused before, stored at last
            emit logged(receivedLine);
        ++m_receivedCount;
        m_modems.Sms_Delete(record->index);
        emit panelChanged(ReceivedPanel, QStringLiteral("接收短信：%1条").arg(m_receivedCount), false);
    }
    // What the modem no longer holds need not be remembered.
    m_refusedReceived = refused;
    m_unreadableReceived = unreadable;
}

// A text longer than the column goes into consecutive rows, in order, inside the caller's
// transaction: it is stored whole or not at all.
void Gateway::storeReceivedRecord(const ReceivedRecord &record)
{
    for (const QString &row : contentRows(record.text))
        m_insertReceived.execSql(GatewayStatements::insertReceived(m_settings.databaseType),
                     {record.number, record.time, row});
}

// One pass of the import: each new external record with a phone number is queued as a
// notification, then marked as done.
void Gateway::importExternalRecords()
{
    m_importTimer.stop();
    if (!m_settings.importEnabled)
        return;
    m_externalRecords.close();
    m_externalRecords.setSql(m_settings.externalQuery);
    m_externalRecords.open();
    QSet<QString> skipped;
    const int records = m_externalRecords.recordCount();
    m_externalRecords.first();
    for (int i = 0; i < records; ++i, m_externalRecords.next()) {
        ExternalRecord r;
        r.xm = m_externalRecords.field(QStringLiteral("xm")).asString();
        r.dh = m_externalRecords.field(QStringLiteral("dh")).asString();
        r.kh = m_externalRecords.field(QStringLiteral("kh")).asString();
        r.je = m_externalRecords.field(QStringLiteral("je")).asFloat();
        r.lb = m_externalRecords.field(QStringLiteral("lb")).asInteger();
        r.rq = m_externalRecords.field(QStringLiteral("rq")).asString();
        r.sj = m_externalRecords.field(QStringLiteral("sj")).asString();
        if (!r.dh.isEmpty())
            importRecord(r, skipped);
    }
    // The query returns a skipped record at every pass; only those it still returns are kept.
    m_skippedImports = skipped;
    m_importTimer.start();
}

// The notification is always queued before its record is marked. A record that can never
// be marked would be queued again at every pass, and one the database refuses would end
// every pass: each is passed over and reported once, and the records after it go on.
void Gateway::importRecord(const ExternalRecord &r, QSet<QString> &skipped)
{
    const auto skip = [&](const QString &why) {
        const QString record = QStringList{r.xm, r.dh, r.kh, QString::number(r.je), QString::number(r.lb), r.rq, r.sj}
                                   .join(QChar(0x1f));
        skipped.insert(record);
        if (!m_skippedImports.contains(record))
            emit logged(why);
        m_skippedImports.insert(record);
    };
    const std::optional<QVariant> key = externalKey(r.sj);
    if (!key) {
        skip(QStringLiteral("外部记录的sj不是数字,无法标记为已处理,不生成通知:dh=") + r.dh + QStringLiteral(",sj=") + r.sj);
        return;
    }
    const std::optional<QString> refusal = runRefusable(m_mainConnection, [&] {
        m_queueNotification.execSql(GatewayStatements::queueNotification(m_settings.databaseType),
                     {r.dh, m_settings.sendingNumber, notificationText(r)});
    });
    if (refusal) {
        skip(QStringLiteral("给") + r.dh + QStringLiteral("的通知无法加入发送队列,已跳过:") + *refusal);
        return;
    }
    m_markExternal.execSql(GatewayStatements::markExternal(), {*key});
}
