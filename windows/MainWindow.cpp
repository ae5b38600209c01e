#include "MainWindow.h"
#include "ui_MainWindow.h"

#include "ChannelWindow.h"
#include "CustomerWindow.h"
#include "Dialogs.h"
#include "Gateway.h"
#include "HistoryWindow.h"
#include "HandlerGuard.h"
#include "LogLine.h"
#include "WindowLook.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QIcon>
#include <QLabel>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>

namespace {

constexpr int PanelWidths[5] = {120, 360, 120, 120, 120};

// The status panels, left to right: the main database, the modems, sent, received, the
// external database.
constexpr const char *PanelNames[5] = {"databasePanel", "modemPanel", "sentPanel", "receivedPanel", "externalPanel"};

struct ToolButtonLook
{
    QAction *action;
    const char *name;   // the button's object name
    const char *themeIcon;
    QStyle::StandardPixmap fallback;
};

} // namespace

MainWindow::MainWindow(Gateway &gateway, Dialogs &dialogs, QWidget *parent)
    : QMainWindow(parent)
    , ui(std::make_unique<Ui::MainWindow>())
    , m_gateway(gateway)
    , m_dialogs(dialogs)
    , m_clock([] { return QDateTime::currentDateTime(); })
    , m_openUrl([](const QUrl &url) { return QDesktopServices::openUrl(url); })
{
    ui->setupUi(this);
    useCloseBoxOnly(this);
    buildToolBar();
    buildStatusBar();
    connectHandlers();
}

MainWindow::~MainWindow()
{
    // No panel or log writes into a window that is going.
    m_gateway.disconnect(this);
}

void MainWindow::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
}

void MainWindow::setUrlOpener(std::function<bool(const QUrl &)> opener)
{
    m_openUrl = std::move(opener);
}

void MainWindow::buildToolBar()
{
    const ToolButtonLook toolButtonLooks[] = {
        {ui->actStart, "startButton", "media-playback-start", QStyle::SP_MediaPlay},
        {ui->actStop, "stopButton", "media-playback-stop", QStyle::SP_MediaStop},
        {ui->actSettings, "settingsButton", "document-properties", QStyle::SP_FileDialogDetailedView},
        {ui->actStatistics, "statisticsButton", "x-office-spreadsheet", QStyle::SP_FileDialogInfoView},
        {ui->actChannels, "channelsButton", "call-start", QStyle::SP_ComputerIcon},
        {ui->actCustomers, "customersButton", "system-users", QStyle::SP_DirHomeIcon},
        {ui->actHistory, "historyButton", "mail-message", QStyle::SP_FileDialogContentsView},
        {ui->actAbout, "aboutButton", "help-about", QStyle::SP_MessageBoxInformation},
    };
    for (const ToolButtonLook &look : toolButtonLooks) {
        look.action->setIcon(QIcon::fromTheme(QLatin1String(look.themeIcon), style()->standardIcon(look.fallback)));
        if (QWidget *button = ui->toolBar->widgetForAction(look.action))
            button->setObjectName(QLatin1String(look.name));
    }
    // The statistics button stands between the settings button and the separator after
    // it, both never shown. It is a widget of its own because a hidden action always
    // reads as disabled, and this button keeps the enabled state of the table.
    auto *statistics = new QToolButton(ui->toolBar);
    statistics->setObjectName(QStringLiteral("statisticsButton"));
    statistics->setDefaultAction(ui->actStatistics);
    statistics->setToolButtonStyle(ui->toolBar->toolButtonStyle());
    ui->toolBar->insertWidget(ui->statisticsSeparator, statistics)->setVisible(false);
    ui->statisticsSeparator->setVisible(false);
}

void MainWindow::buildStatusBar()
{
    for (int i = 0; i < 5; ++i) {
        auto *panel = new QLabel(ui->statusBar);
        panel->setObjectName(QLatin1String(PanelNames[i]));
        panel->setFixedWidth(PanelWidths[i]);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        ui->statusBar->addWidget(panel);
        m_panels.append(panel);
    }
}

void MainWindow::connectHandlers()
{
    connectGuarded(m_dialogs, ui->actStart, &QAction::triggered, this, &MainWindow::startGateway);
    connectGuarded(m_dialogs, ui->actStop, &QAction::triggered, this, &MainWindow::stopGateway);
    connectGuarded(m_dialogs, ui->actSettings, &QAction::triggered, this, &MainWindow::openSettingsFile);
    connectGuarded(m_dialogs, ui->actChannels, &QAction::triggered, this, &MainWindow::openChannelWindow);
    connectGuarded(m_dialogs, ui->actCustomers, &QAction::triggered, this, &MainWindow::openCustomerWindow);
    connectGuarded(m_dialogs, ui->actHistory, &QAction::triggered, this, &MainWindow::openHistoryWindow);
    connectGuarded(m_dialogs, ui->actAbout, &QAction::triggered, this, &MainWindow::writeAboutText);
    connectGuarded(m_dialogs, ui->logView, &QPlainTextEdit::textChanged, this, &MainWindow::clearLogWhenTooLong);

    connect(&m_gateway, &Gateway::logged, this, &MainWindow::addLog);
    connect(&m_gateway, &Gateway::panelChanged, this, &MainWindow::setPanel);
    connect(&m_gateway, &Gateway::runningChanged, this, [this](bool running) { setStoppedState(!running); });
    connect(&m_gateway, &Gateway::passFailed, this, [this](const QString &text) { m_dialogs.showError(this, text); });
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_shown || event->spontaneous())
        return;
    m_shown = true;
    centreOnScreen(this);
    runGuarded(m_dialogs, this, [this] { prepareOnFirstShow(); });
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    runGuarded(m_dialogs, this, [this] { m_gateway.shutDown(); });
    QMainWindow::closeEvent(event);
}

// The settings are read here, once: a later edit takes effect at the next program start.
void MainWindow::prepareOnFirstShow()
{
    m_gateway.loadSettings();
    setPanel(Gateway::MainDatabasePanel, QStringLiteral("数据库：已断开"));
    setPanel(Gateway::ModemPanel, QStringLiteral("短信机：已断开"));
    setPanel(Gateway::SentPanel, QStringLiteral("发送短信：0条"));
    setPanel(Gateway::ReceivedPanel, QStringLiteral("收到短信：0条"));
    ui->statusBar->repaint();
    setStoppedState(true);
}

void MainWindow::setStoppedState(bool stopped)
{
    ui->actStart->setEnabled(stopped);
    ui->actSettings->setEnabled(stopped);
    for (QAction *action : {ui->actStop, ui->actStatistics, ui->actChannels, ui->actCustomers, ui->actHistory})
        action->setEnabled(!stopped);
}

// A Start that fails leaves the log emptied and the toolbar stopped.
void MainWindow::startGateway()
{
    ui->logView->clear();
    m_gateway.start();
}

void MainWindow::stopGateway()
{
    m_gateway.stop();
}

void MainWindow::openSettingsFile()
{
    // The path travels as one argument, never through a shell. Without a program to open
    // it, the operator learns where the file is, to open it some other way.
    const QString path = m_gateway.settingsFileName();
    if (!m_openUrl(QUrl::fromLocalFile(path)))
        m_dialogs.showError(this, QStringLiteral("没有可以打开配置文件的程序:") + QDir::toNativeSeparators(path));
}

// Each record window is a fresh instance with no owner, shown modally and released when its
// showing ends. Its nested event loop keeps the gateway's timers firing.
void MainWindow::openChannelWindow()
{
    ChannelWindow window(m_gateway.mainConnection(), m_dialogs);
    window.exec();
}

void MainWindow::openCustomerWindow()
{
    CustomerWindow window(m_gateway.mainConnection(), m_dialogs, m_gateway.settings().databaseType);
    window.exec();
}

void MainWindow::openHistoryWindow()
{
    HistoryWindow window(m_gateway.mainConnection(), m_dialogs);
    window.exec();
}

void MainWindow::writeAboutText()
{
    QString directory = QDir(m_gateway.programDirectory()).absolutePath();
    if (!directory.endsWith(QLatin1Char('/')))
        directory += QLatin1Char('/');
    for (const QString &line : aboutLines(directory))
        appendLogLine(line);
}

void MainWindow::addLog(const QString &text)
{
    appendLogLine(logLine(m_clock(), text));
}

// The memo counts no empty last line after a final line break (typing Return leaves one),
// so an empty line appended as a new last block would not count, and in an empty memo it
// would add nothing at all. An empty line is ended with a break at once, as typing Return
// would, and the next line fills the empty last line that follows it.
void MainWindow::appendLogLine(const QString &line)
{
    QPlainTextEdit *memo = ui->logView;
    const bool endsInOpenLine = memo->document()->lastBlock().text().isEmpty();
    if (!line.isEmpty() && !endsInOpenLine) {
        memo->appendPlainText(line);
        return;
    }
    QScrollBar *bar = memo->verticalScrollBar();
    const bool atBottom = bar->value() == bar->maximum();
    QTextCursor end(memo->document());
    end.movePosition(QTextCursor::End);
    end.beginEditBlock();   // one change of the text, so the clearing rule sees the whole line
    if (!endsInOpenLine)
        end.insertBlock();
    if (line.isEmpty())
        end.insertBlock();
    else
        end.insertText(line);
    end.endEditBlock();
    if (atBottom)
        bar->setValue(bar->maximum());
}

// Runs inside every change of the memo, the operator's typing included.
void MainWindow::clearLogWhenTooLong()
{
    if (m_clearingLog)
        return;
    const int lines = memoLineCount(ui->logView->toPlainText());
    if (lines > 0 && memoOverLimit(lines, m_gateway.settings().clearInfoLineCount)) {
        m_clearingLog = true;
        ui->logView->clear();
        m_clearingLog = false;
    }
}

// "Paint at once": the operator sees the text while the thread stays busy.
void MainWindow::setPanel(int panel, const QString &text, bool paintNow)
{
    m_panels.at(panel)->setText(text);
    emit statusChanged(panel, text);
    if (paintNow)
        ui->statusBar->repaint();
}
