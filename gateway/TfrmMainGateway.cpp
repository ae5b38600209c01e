// The gateway's work in the main window: Start and Stop, the two connections, and
// the passes of the three timers (sender, receiver, external import).

#include "TfrmMain.h"
#include "ui_TfrmMain.h"

#include "Connection.h"
#include "DatabaseError.h"
#include "Dialect.h"
#include "GatewayStatements.h"
#include "ModemLibrary.h"
#include "Notification.h"
#include "Query.h"
#include "ReceivedText.h"

#include <QTimer>

namespace {

// A timer that is already on keeps its running period.
void switchOn(QTimer *timer)
{
    if (!timer->isActive())
        timer->start();
}

// Runs `statements` in one transaction: all of them or none.
template <typename Statements>
void allOrNothing(Connection &connection, Statements &&statements)
{
    connection.beginTransaction();
    try {
        statements();
    } catch (...) {
        connection.rollback();
        throw;
    }
    connection.commit();
}

void runStatement(Query *query, const QString &sql, const QVariantList &parameters)
{
    query->close();
    query->setSql(sql);
    for (const QVariant &value : parameters)
        query->addParameter(value);
    query->execSql();
}

// The external table keeps sj as a number; the record's sj is read as text. A number
// parameter matches on every engine (and keeps 64-bit keys exact).
QVariant externalKey(const QString &sj)
{
    bool ok = false;
    const qlonglong whole = sj.toLongLong(&ok);
    if (ok)
        return whole;
    const double real = sj.toDouble(&ok);
    if (ok)
        return real;
    throw DatabaseError(QStringLiteral("The value \"%1\" of sj is not a number.").arg(sj));
}

} // namespace

void TfrmMain::ToolButton1Click()
{
    ui->InfoMemo->clear();
    qryTemp->close();
    qryTemp->setSql(GatewayStatements::enabledChannels());
    qryTemp->open();
    for (qryTemp->first(); !qryTemp->eof(); qryTemp->next()) {
        const int port = qryTemp->field(QStringLiteral("Port")).asInteger();
        const QString com = QStringLiteral("COM") + QString::number(port);
        QString chip;
        if (m_modems.Sms_Connection(port, m_settings.Buad, chip) != 0) {
            setPanel(1, com + QStringLiteral("端口的短信机:已连接,芯片为:") + chip + QStringLiteral("!"));
            AddLog(com + QStringLiteral("端口的短信机已连接,芯片为:") + chip + QStringLiteral("!"));
        } else {
            setPanel(1, com + QStringLiteral("端口的短信机:连接失败"));
            AddLog(com + QStringLiteral("端口的短信机连接失败"));
        }
        ui->MainStatusBar->repaint();
    }
    ConnectDatabases();
    SentCount = 0;
    ReceivedCount = 0;
    switchOn(Timer1);
    switchOn(Timer2);
    switchOn(Timer3);
    SetStoppedState(false);
}

void TfrmMain::ToolButton2Click()
{
    Timer1->stop();
    Timer2->stop();
    m_modems.Sms_Disconnection();
    setPanel(1, QStringLiteral("短信机:已断开"));
    AddLog(QStringLiteral("短信机已断开"));
    ADOConn->close();
    outConn->close();
    AddLog(QStringLiteral("数据库已断开."));
    SetStoppedState(true);
}

void TfrmMain::FormClose()
{
    m_modems.Sms_Disconnection();
    ADOConn->close();
    Timer1->stop();
    Timer2->stop();
}

// Each connection reports its own failure: a failing external database must not
// read as a failing main database.
void TfrmMain::ConnectDatabases()
{
    try {
        ADOConn->close();
        ADOConn->setConnectionString(m_settings.AdoConn);
        ADOConn->open();
        setPanel(0, QStringLiteral("数据库：已连接"));
        AddLog(QStringLiteral("数据库连接成功."));
    } catch (...) {
        setPanel(0, QStringLiteral("数据库：连接失败"));
        AddLog(QStringLiteral("数据库连接失败."));
        return;
    }
    try {
        outConn->close();
        outConn->setConnectionString(m_settings.OutConn);
        outConn->open();
        setPanel(4, QStringLiteral("外部数据库：已连接"));
        AddLog(QStringLiteral("外部数据库连接成功."));
    } catch (...) {
        setPanel(4, QStringLiteral("外部数据库：连接失败"));
        AddLog(QStringLiteral("外部数据库连接失败."));
    }
}

void TfrmMain::ADOConnBeforeConnect()
{
    setPanelAndRepaint(0, QStringLiteral("数据库：正在连接,请稍候..."));
}

void TfrmMain::ADOConnAfterConnect()
{
    setPanelAndRepaint(0, QStringLiteral("数据库：已连接"));
}

void TfrmMain::ADOConnBeforeDisconnect()
{
    setPanelAndRepaint(0, QStringLiteral("数据库：正在断开,请稍候..."));
}

void TfrmMain::ADOConnAfterDisconnect()
{
    setPanelAndRepaint(0, QStringLiteral("数据库：已断开"));
}

// The sender: at most Port waiting rows per pass, each sent, filed and dequeued.
// A failing pass leaves Timer1 off until the next Start.
void TfrmMain::Timer1Timer()
{
    Timer1->stop();
    qryTemp->close();
    qryTemp->setSql(Dialect::senderBatchStatement(m_settings.DatabaseType, m_settings.Port));
    qryTemp->open();
    const int rows = qryTemp->recordCount();
    qryTemp->first();
    for (int row = 0; row < rows; ++row, qryTemp->next()) {
        const QString number = qryTemp->field(QStringLiteral("ReceMobile")).asString();
        const QString content = qryTemp->field(QStringLiteral("Content")).asString();
        const QVariant id = qryTemp->field(QStringLiteral("ID")).asLargeInt();
        const bool sent = m_modems.Sms_Send(number, content) == 1;
        if (sent) {
            ++SentCount;
            AddLog(number + QStringLiteral("发送成功"));
            setPanelAndRepaint(2, QStringLiteral("发送短信：%1条").arg(SentCount));
        } else {
            AddLog(number + QStringLiteral("发送失败"));
        }
        fileTriedRow(id, sent);
        ui->MainStatusBar->repaint();
    }
    Timer1->start();
}

// The copy into the history and the removal from the queue stand or fall together,
// so a row is never left queued after it was filed.
void TfrmMain::fileTriedRow(const QVariant &id, bool sent)
{
    allOrNothing(*ADOConn, [&] {
        runStatement(qryTemp2, sent ? GatewayStatements::copyToSent() : GatewayStatements::copyToFailed(), {id});
        runStatement(qryTemp2, GatewayStatements::deleteQueued(), {id});
    });
}

// The receiver. Failures after the text has been handed over are dropped: the
// messages not yet stored stay on the modem for a later pass.
void TfrmMain::Timer2Timer()
{
    Timer2->stop();
    QString text;
    if (m_modems.Sms_NewFlag() == 1 && m_modems.Sms_Receive(QStringLiteral("4"), text) == 1) {
        try {
            takeUpReceivedText(text);
        } catch (...) {
        }
    }
    Timer2->start();
}

void TfrmMain::takeUpReceivedText(const QString &text)
{
    SplitMessages(text, QStringLiteral("|"));
    const qsizetype pieces = ReceivedRecords.size();
    for (qsizetype i = 1; i < pieces; ++i) {
        SplitFields(ReceivedRecords.at(i), QStringLiteral("#"));
        // A malformed record must not hold back the ones behind it.
        const std::optional<ReceivedRecord> record = receivedRecord(ReceivedFields);
        if (!record)
            continue;
        AddLog(QStringLiteral("收到:") + record->number + QStringLiteral("的短信:") + record->text);
        runStatement(qryTemp3, GatewayStatements::insertReceived(m_settings.DatabaseType),
            {record->number, record->time, record->text});
        ++ReceivedCount;
        m_modems.Sms_Delete(record->index);
        setPanel(3, QStringLiteral("接收短信：%1条").arg(ReceivedCount));
    }
}

void TfrmMain::SplitMessages(const QString &text, const QString &delimiter)
{
    ReceivedRecords = splitText(text, delimiter);
}

void TfrmMain::SplitFields(const QString &text, const QString &delimiter)
{
    ReceivedFields = splitText(text, delimiter);
}

void TfrmMain::Timer3Timer()
{
    Timer3->stop();
    if (m_settings.IsUse != 1)
        return;
    ImportExternalData();
    Timer3->start();
}

// One pass of the import: each new external record with a phone number is queued as
// a notification, then marked as done.
void TfrmMain::ImportExternalData()
{
    qryOutData->close();
    qryOutData->setSql(m_settings.strSQL);
    qryOutData->open();
    const int records = qryOutData->recordCount();
    qryOutData->first();
    for (int i = 0; i < records; ++i, qryOutData->next()) {
        ExternalRecord r;
        r.xm = qryOutData->field(QStringLiteral("xm")).asString();
        r.dh = qryOutData->field(QStringLiteral("dh")).asString();
        r.kh = qryOutData->field(QStringLiteral("kh")).asString();
        r.je = qryOutData->field(QStringLiteral("je")).asFloat();
        r.lb = qryOutData->field(QStringLiteral("lb")).asInteger();
        r.rq = qryOutData->field(QStringLiteral("rq")).asString();
        r.sj = qryOutData->field(QStringLiteral("sj")).asString();
        if (r.dh.isEmpty())
            continue;
        runStatement(qryTemp2, GatewayStatements::queueNotification(m_settings.DatabaseType),
            {r.dh, m_settings.SendCode, notificationText(r)});
        runStatement(qryTemp4, GatewayStatements::markExternal(), {externalKey(r.sj)});
    }
}
