#pragma once

#include "Settings.h"

#include <QDateTime>
#include <QMainWindow>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>

class Connection;
class Dialogs;
class ModemLibrary;
class Query;
class QLabel;
class QTimer;

namespace Ui {
class TfrmMain;
}

// The operator's console: the toolbar that starts and stops the gateway, the log
// and the status bar. It owns the connections, the timers, the counters and the log.
class TfrmMain : public QMainWindow
{
    Q_OBJECT

public:
    // `programDirectory` is where SMS.ini lives (the executable's directory in production).
    TfrmMain(Dialogs &dialogs, ModemLibrary &modems, const QString &programDirectory, QWidget *parent = nullptr);
    ~TfrmMain() override;

    // Test seams: the clock of the log lines and the opener of the settings file.
    void setClock(std::function<QDateTime()> clock);
    void setUrlOpener(std::function<bool(const QUrl &)> opener);

    const TSMSParameters &settings() const { return m_settings; }

signals:
    // Every text written into a status panel, in order.
    void statusChanged(int panel, const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormShow();
    void FormClose();
    void SetStoppedState(bool stopped);
    QString SettingsFileName() const;
    void LoadSettings();
    void AddLog(const QString &text);

    void ToolButton1Click();
    void ToolButton2Click();
    void ToolButton3Click();
    void btnAboutClick();
    void InfoMemoChange();

    void ConnectDatabases();
    void ADOConnBeforeConnect();
    void ADOConnAfterConnect();
    void ADOConnBeforeDisconnect();
    void ADOConnAfterDisconnect();

    void Timer1Timer();
    void Timer2Timer();
    void Timer3Timer();
    void fileTriedRow(const QVariant &id, bool sent);
    void takeUpReceivedText(const QString &text);
    void SplitMessages(const QString &text, const QString &delimiter);
    void SplitFields(const QString &text, const QString &delimiter);
    void ImportExternalData();

    void setPanel(int panel, const QString &text);
    void setPanelAndRepaint(int panel, const QString &text);
    void buildDatabaseComponents();
    void buildToolBar();
    void buildStatusBar();
    void wire();
    template <typename Handler>
    void guarded(Handler &&handler);

    std::unique_ptr<Ui::TfrmMain> ui;
    Dialogs &m_dialogs;
    ModemLibrary &m_modems;
    QString m_programDirectory;
    std::function<QDateTime()> m_clock;
    std::function<bool(const QUrl &)> m_openUrl;

    TSMSParameters m_settings;
    QLabel *m_panels[5] = {};
    QTimer *Timer1 = nullptr;
    QTimer *Timer2 = nullptr;
    QTimer *Timer3 = nullptr;

    Connection *ADOConn = nullptr;
    Connection *outConn = nullptr;
    Query *qryTemp = nullptr;
    Query *qryTemp2 = nullptr;
    Query *qryTemp3 = nullptr;
    Query *qryOutData = nullptr;
    Query *qryTemp4 = nullptr;

    qint32 SentCount = 0;
    qint32 ReceivedCount = 0;
    QStringList ReceivedRecords;
    QStringList ReceivedFields;
    bool m_shown = false;
    bool m_clearingMemo = false;
};
