#include "MainWindowFixture.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

MainWindowFixture::MainWindowFixture()
    : m_dir(QDir::tempPath() + QStringLiteral("/kelmor program XXXXXX"))
{
}

MainWindowFixture::~MainWindowFixture()
{
    m_window.reset();
}

void MainWindowFixture::writeSettings(const QStringList &lines)
{
    QFile file(m_dir.filePath(QStringLiteral("SMS.ini")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write SMS.ini");
    file.write(QStringLiteral("[Option]\r\n%1\r\n").arg(lines.join(QStringLiteral("\r\n"))).toUtf8());
}

TfrmMain &MainWindowFixture::show(ModemLibrary &modems)
{
    m_window = std::make_unique<TfrmMain>(dialogs, modems, m_dir.path());
    m_window->setClock([] { return Now; });
    m_window->setUrlOpener([](const QUrl &) { return true; });
    QObject::connect(m_window.get(), &TfrmMain::statusChanged, m_window.get(),
                     [this](int panel, const QString &text) { m_panelHistory[panel].append(text); });
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        qWarning("the main window was not exposed");
    return *m_window;
}

void MainWindowFixture::closeWindow()
{
    m_window->close();
}

QToolButton *MainWindowFixture::button(const QString &name) const
{
    auto *b = m_window->findChild<QToolButton *>(name);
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
    auto *t = m_window->findChild<QTimer *>(name);
    if (!t)
        qFatal("no timer %s", qPrintable(name));
    return t;
}

void MainWindowFixture::fire(const QString &timerName)
{
    // timeout() is a private signal; the meta-object still emits it on request.
    if (!QMetaObject::invokeMethod(timer(timerName), "timeout", Qt::DirectConnection))
        qFatal("cannot fire %s", qPrintable(timerName));
}

QString MainWindowFixture::panel(int index) const
{
    return m_window->findChild<QLabel *>(QStringLiteral("StatusPanel%1").arg(index))->text();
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
    const QString text = m_window->findChild<QPlainTextEdit *>(QStringLiteral("InfoMemo"))->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

QStringList MainWindowFixture::logTexts() const
{
    QStringList texts;
    for (const QString &line : memoLines())
        texts.append(line.startsWith(LinePrefix) ? line.mid(LinePrefix.size()) : line);
    return texts;
}
