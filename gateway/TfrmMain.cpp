/*
 * Runs the main window. The constructor builds the UI, the toolbar icons, five status panels, two
 * connections with their queries and three one-second timers. wire() then routes each action,
 * timer, memo and connection signal through guarded(). The first non-spontaneous show centres the
 * window and runs FormShow, which loads SMS.ini, hands the connection strings over, writes the
 * opening panel texts and puts the toolbar in the stopped state. The log memo empties itself once
 * it holds more lines than the configured limit. The clock and the URL opener are replaceable
 * functions.
 */
#include "TfrmMain.h"
#include "ui_TfrmMain.h"

#include "Connection.h"
#include "Dialogs.h"
#include "HandlerGuard.h"
#include "LogLine.h"
#include "ModemLibrary.h"
#include "Query.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QIcon>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

namespace {

// Pixel widths of the five status panels, in panel order.
constexpr int PanelWidths[5] = {120, 360, 120, 120, 120};

struct ToolButtonLook
{
    const char *name;
    const char *themeIcon;
    QStyle::StandardPixmap fallback;
};

// Each entry's action is found by the name "act" plus the entry's name. It gets the theme icon
// when the theme has one, and the style's standard icon otherwise.
constexpr ToolButtonLook ToolButtonLooks[] = {
    {"ToolButton1", "media-playback-start", QStyle::SP_MediaPlay},
    {"ToolButton2", "media-playback-stop", QStyle::SP_MediaStop},
    {"ToolButton3", "document-properties", QStyle::SP_FileDialogDetailedView},
    {"ToolButton7", "x-office-spreadsheet", QStyle::SP_FileDialogInfoView},
    {"ToolButton4", "call-start", QStyle::SP_ComputerIcon},
    {"ToolButton5", "system-users", QStyle::SP_DirHomeIcon},
    {"ToolButton6", "mail-message", QStyle::SP_FileDialogContentsView},
    {"btnAbout", "help-about", QStyle::SP_MessageBoxInformation},
};

} // namespace

TfrmMain::TfrmMain(Dialogs &dialogs, ModemLibrary &modems, const QString &programDirectory, QWidget *parent)
    : QMainWindow(parent)
    , ui(std::make_unique<Ui::TfrmMain>())
    , m_dialogs(dialogs)
    , m_modems(modems)
    , m_programDirectory(programDirectory)
    , m_clock([] { return QDateTime::currentDateTime(); })
    , m_openUrl([](const QUrl &url) { return QDesktopServices::openUrl(url); })
{
    ui->setupUi(this);
    // Close box only: no minimise or maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    buildToolBar();
    buildStatusBar();
    buildDatabaseComponents();

    // The timers are created stopped with a one-second interval; nothing here starts them.
    for (QTimer **timer : {&Timer1, &Timer2, &Timer3}) {
        *timer = new QTimer(this);
        (*timer)->setInterval(1000);
    }
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer3->setObjectName(QStringLiteral("Timer3"));
    wire();
}

TfrmMain::~TfrmMain()
{
    // Queries before their connections, and no panel writes while the window goes.
    for (Connection *connection : {ADOConn, outConn})
        connection->disconnect(this);
    for (Query *query : {qryTemp, qryTemp2, qryTemp3, qryOutData, qryTemp4})
        delete query;
    delete ADOConn;
    delete outConn;
}

void TfrmMain::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
}

void TfrmMain::setUrlOpener(std::function<bool(const QUrl &)> opener)
{
    m_openUrl = std::move(opener);
}

void TfrmMain::buildToolBar()
{
    for (const ToolButtonLook &look : ToolButtonLooks) {
        // The lookup goes by object name, so the .ui file must name each action "act" plus the
        // button name.
        auto *action = findChild<QAction *>(QStringLiteral("act") + QLatin1String(look.name));
        action->setIcon(QIcon::fromTheme(QLatin1String(look.themeIcon), style()->standardIcon(look.fallback)));
        if (QWidget *button = ui->ToolBar1->widgetForAction(action))
            button->setObjectName(QLatin1String(look.name));
    }
    // The statistics button stands between the settings button and the separator
    // after it, both never shown. It is a widget of its own because a hidden action
    // always reads as disabled, and this button keeps the enabled state of the table.
    auto *statistics = new QToolButton(ui->ToolBar1);
    statistics->setObjectName(QStringLiteral("ToolButton7"));
    statistics->setDefaultAction(ui->actToolButton7);
    statistics->setToolButtonStyle(ui->ToolBar1->toolButtonStyle());
    const QList<QAction *> actions = ui->ToolBar1->actions();
    const qsizetype settings = actions.indexOf(ui->actToolButton3);
    // The entry two places after the settings action is the separator. The statistics widget is
    // inserted just before it, then both are hidden.
    QAction *separatorAfter = actions.at(settings + 2);
    ui->ToolBar1->insertWidget(separatorAfter, statistics)->setVisible(false);
    separatorAfter->setVisible(false);
}

void TfrmMain::buildStatusBar()
{
    // The index of a panel here is the panel argument of setPanel.
    for (int i = 0; i < 5; ++i) {
        auto *panel = new QLabel(ui->MainStatusBar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setFixedWidth(PanelWidths[i]);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        ui->MainStatusBar->addWidget(panel);
        m_panels[i] = panel;
    }
}

void TfrmMain::buildDatabaseComponents()
{
    ADOConn = new Connection(this);
    ADOConn->setObjectName(QStringLiteral("ADOConn"));
    outConn = new Connection(this);
    outConn->setObjectName(QStringLiteral("outConn"));
    for (Connection *connection : {ADOConn, outConn})
        connection->setBaseDirectory(m_programDirectory);

    // Queries get this window as parent, but the destructor deletes them explicitly and before
    // their connections.
    auto query = [this](Connection *connection, const char *name) {
        auto *q = new Query(*connection, this);
        q->setObjectName(QLatin1String(name));
        return q;
    };
    qryTemp = query(ADOConn, "qryTemp");
    qryTemp2 = query(ADOConn, "qryTemp2");
    qryTemp3 = query(ADOConn, "qryTemp3");
    qryOutData = query(outConn, "qryOutData");
    qryTemp4 = query(outConn, "qryTemp4");
}

template <typename Handler>
void TfrmMain::guarded(Handler &&handler)
{
    runGuarded(m_dialogs, this, std::forward<Handler>(handler));
}

void TfrmMain::wire()
{
    auto handle = [this](auto *sender, auto signal, void (TfrmMain::*handler)()) {
        // Every handler runs inside guarded(), which is runGuarded with the dialogs and this
        // window. Taking the handler as a member-function pointer lets one lambda serve actions,
        // timers, the memo and connection signals.
        connect(sender, signal, this, [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    };
    handle(ui->actToolButton1, &QAction::triggered, &TfrmMain::ToolButton1Click);
    handle(ui->actToolButton2, &QAction::triggered, &TfrmMain::ToolButton2Click);
    handle(ui->actToolButton3, &QAction::triggered, &TfrmMain::ToolButton3Click);
    handle(ui->actbtnAbout, &QAction::triggered, &TfrmMain::btnAboutClick);
    handle(ui->InfoMemo, &QPlainTextEdit::textChanged, &TfrmMain::InfoMemoChange);
    handle(Timer1, &QTimer::timeout, &TfrmMain::Timer1Timer);
    handle(Timer2, &QTimer::timeout, &TfrmMain::Timer2Timer);
    handle(Timer3, &QTimer::timeout, &TfrmMain::Timer3Timer);
    handle(ADOConn, &Connection::beforeConnect, &TfrmMain::ADOConnBeforeConnect);
    handle(ADOConn, &Connection::afterConnect, &TfrmMain::ADOConnAfterConnect);
    handle(ADOConn, &Connection::beforeDisconnect, &TfrmMain::ADOConnBeforeDisconnect);
    handle(ADOConn, &Connection::afterDisconnect, &TfrmMain::ADOConnAfterDisconnect);
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Spontaneous shows come from the window system, e.g. on restoring after minimising; together
    // with m_shown, FormShow therefore runs only once.
    if (m_shown || event->spontaneous())
        return;
    m_shown = true;
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    guarded([this] { FormShow(); });
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // FormClose runs guarded before the base class handles the close event.
    guarded([this] { FormClose(); });
    QMainWindow::closeEvent(event);
}

void TfrmMain::FormShow()
{
    LoadSettings();
    // The connection strings are set here, before any connection is opened.
    ADOConn->setConnectionString(m_settings.AdoConn);
    outConn->setConnectionString(m_settings.OutConn);
    setPanel(0, QStringLiteral("数据库：已断开"));
    setPanel(1, QStringLiteral("短信机：已断开"));
    setPanel(2, QStringLiteral("发送短信：0条"));
    setPanel(3, QStringLiteral("收到短信：0条"));
    // An immediate repaint shows the panels before the window's first paint event.
    ui->MainStatusBar->repaint();
    // Stopped: start and settings are enabled; stop, statistics and the other working buttons are
    // disabled.
    SetStoppedState(true);
}


void TfrmMain::SetStoppedState(bool stopped)
{
    ui->actToolButton1->setEnabled(stopped);
    ui->actToolButton3->setEnabled(stopped);
    for (QAction *action : {ui->actToolButton2, ui->actToolButton7, ui->actToolButton4, ui->actToolButton5,
                            ui->actToolButton6})
        action->setEnabled(!stopped);
}

QString TfrmMain::SettingsFileName() const
{
    return QDir(m_programDirectory).absoluteFilePath(QStringLiteral("SMS.ini"));
}

void TfrmMain::LoadSettings()
{
    m_settings = loadSettings(SettingsFileName());
}

void TfrmMain::AddLog(const QString &text)
{
    // Each log line is stamped by m_clock, so the time stamp can be substituted.
    ui->InfoMemo->appendPlainText(logLine(m_clock(), text));
}

void TfrmMain::InfoMemoChange()
{
    // clear() emits textChanged again; the flag makes that nested call return at once.
    if (m_clearingMemo)
        return;
    const int lines = memoLineCount(ui->InfoMemo->toPlainText());
    // The lines > 0 test stops an already empty memo from being cleared again when the limit is
    // negative. With the limit at 1000, the 1001st line empties the memo.
    if (lines > 0 && memoOverLimit(lines, m_settings.ClearInfoLineCount)) {
        m_clearingMemo = true;
        ui->InfoMemo->clear();
        m_clearingMemo = false;
    }
}

void TfrmMain::ToolButton3Click()
{
    // The path travels as one argument, never through a shell.
    m_openUrl(QUrl::fromLocalFile(SettingsFileName()));
}

void TfrmMain::btnAboutClick()
{
    // absolutePath has no trailing separator, except at the root, while aboutLines needs one;
    // hence the check.
    QString directory = QDir(m_programDirectory).absolutePath();
    if (!directory.endsWith(QLatin1Char('/')))
        directory += QLatin1Char('/');
    for (const QString &line : aboutLines(directory))
        ui->InfoMemo->appendPlainText(line);
}

void TfrmMain::setPanel(int panel, const QString &text)
{
    m_panels[panel]->setText(text);
    // Emitted for every panel write in order, so observers see each text even when a later write
    // replaces it.
    emit statusChanged(panel, text);
}

// "Repaint at once": the operator sees the text while the thread stays busy.
void TfrmMain::setPanelAndRepaint(int panel, const QString &text)
{
    setPanel(panel, text);
    // repaint() paints at once instead of waiting for the event loop.
    ui->MainStatusBar->repaint();
}
