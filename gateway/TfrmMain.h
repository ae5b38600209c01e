#pragma once

#include "Settings.h"

#include <QDateTime>
#include <QMainWindow>
#include <QUrl>
#include <functional>
#include <memory>

class Dialogs;
class ModemLibrary;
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

    void ToolButton3Click();
    void btnAboutClick();
    void InfoMemoChange();

    void setPanel(int panel, const QString &text);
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

    qint32 SentCount = 0;
    qint32 ReceivedCount = 0;
    bool m_shown = false;
    bool m_clearingMemo = false;
};
