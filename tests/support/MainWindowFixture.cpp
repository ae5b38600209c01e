/*
 * Builds the real main window over a Gateway, drives it through its tool buttons and reads results
 * back from its widgets: panel labels, the log view and the gateway's timers. show() must run
 * before the other accessors. startClean() prepares the databases, shows the window, presses Start
 * and then clears what Start produced.
 */
#include "MainWindowFixture.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

MainWindowFixture::~MainWindowFixture()
{
    // The window goes first because it was built on a reference to the gateway.
    m_window.reset();
    m_gateway.reset();
}

MainWindow &MainWindowFixture::show(ModemLibrary &modemLibrary)
{
    // The old window is dropped before its gateway is replaced, for the same reason as in the
    // destructor.
    m_window.reset();
    m_gateway = std::make_unique<Gateway>(modemLibrary, programDirectory());
    m_window = std::make_unique<MainWindow>(*m_gateway, dialogs);
    // A fixed clock makes every log line begin with the same LinePrefix, which logTexts() strips.
    m_window->setClock([] { return Now; });
    m_window->setUrlOpener([](const QUrl &) { return true; });
    QObject::connect(m_window.get(), &MainWindow::statusChanged, m_window.get(),
                     [this](int panel, const QString &text) { m_panelHistory[panel].append(text); });
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        qWarning("the main window was not exposed");
    return *m_window;
}

bool MainWindowFixture::startClean(Engine engine, const QStringList &extraSettings)
{
    if (!prepareDatabases(engine, extraSettings))
        return false;
    show();
    // click() refuses a hidden or disabled button, so a window that does not offer Start fails
    // startClean() with this text.
    if (!click(QStringLiteral("startButton"))) {
        m_error = QStringLiteral("Start could not be pressed");
        return false;
    }
    dialogs.clear();
    modems.clearLog();
    return true;
}

void MainWindowFixture::closeWindow()
{
    m_window->close();
}

QToolButton *MainWindowFixture::button(const QString &name) const
{
    auto *b = m_window->findChild<QToolButton *>(name);
    // A missing button aborts the test at once rather than returning null to the caller.
    if (!b)
        qFatal("no tool button %s", qPrintable(name));
    return b;
}

bool MainWindowFixture::click(const QString &name)
{
    QToolButton *b = button(name);
    if (!b->isVisible() || !b->isEnabled()) {
        qWarning("%s is not clickable", qPrintable(name));
        return false;
    }
    QTest::mouseClick(b, Qt::LeftButton);
    return true;
}

QTimer *MainWindowFixture::timer(const QString &name) const
{
    return gatewayTimer(*m_gateway, name);
}

bool MainWindowFixture::timerOn(const char *name) const
{
    return timer(QLatin1String(name))->isActive();
}

void MainWindowFixture::fire(const QString &timerName)
{
    fireTimer(timer(timerName));
}

QString MainWindowFixture::panel(int index) const
{
    return m_window->findChild<QLabel *>(statusPanelName(index))->text();
}

QStringList MainWindowFixture::panelHistory(int index) const
{
    return m_panelHistory.at(index);
}

void MainWindowFixture::clearPanelHistory()
{
    for (QStringList &history : m_panelHistory)
        history.clear();
}

QStringList MainWindowFixture::memoLines() const
{
    const QString text = m_window->findChild<QPlainTextEdit *>(QStringLiteral("logView"))->toPlainText();
    // An empty log gives no lines; split() alone would give one empty line.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

QStringList MainWindowFixture::logTexts() const
{
    QStringList texts;
    for (const QString &line : memoLines())
        texts.append(line.startsWith(LinePrefix) ? line.mid(LinePrefix.size()) : line);
    return texts;
}
