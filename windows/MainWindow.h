#pragma once

#include <QDateTime>
#include <QMainWindow>
#include <QUrl>
#include <functional>
#include <memory>

class Dialogs;
class Gateway;
class QAction;
class QLabel;

namespace Ui {
class MainWindow;
}

// The operator's console: the toolbar that starts and stops the gateway, the log and the
// status bar. It maps widgets to and from the Gateway, which does the work.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    MainWindow(Gateway &gateway, Dialogs &dialogs, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Test seams: the clock of the log lines and the opener of the settings file.
    void setClock(std::function<QDateTime()> clock);
    void setUrlOpener(std::function<bool(const QUrl &)> opener);

signals:
    // Every text written into a status panel, in order.
    void statusChanged(int panel, const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void prepareOnFirstShow();
    void setStoppedState(bool stopped);
    void startGateway();
    void stopGateway();
    void openSettingsFile();
    void openChannelWindow();
    void openCustomerWindow();
    void openHistoryWindow();
    void writeAboutText();
    void addLog(const QString &text);
    void appendLogLine(const QString &line);
    void clearLogWhenTooLong();
    void setPanel(int panel, const QString &text, bool paintNow = false);

    void buildToolBar();
    void buildStatusBar();
    void connectHandlers();

    std::unique_ptr<Ui::MainWindow> ui;
    Gateway &m_gateway;
    Dialogs &m_dialogs;
    std::function<QDateTime()> m_clock;
    std::function<bool(const QUrl &)> m_openUrl;
    QList<QLabel *> m_panels;
    bool m_shown = false;
    bool m_clearingLog = false;
};
