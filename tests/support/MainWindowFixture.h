#pragma once

#include "FakeDialogs.h"
#include "Gateway.h"
#include "MainWindow.h"
#include "TestProgram.h"

#include <QDateTime>
#include <QStringList>
#include <memory>

// The object name of the main window's status panel at that place, 0 to 4.
inline QString statusPanelName(int index)
{
    static const char *const names[] = {"databasePanel", "modemPanel", "sentPanel", "receivedPanel", "externalPanel"};
    return QLatin1String(names[index]);
}

class ModemLibrary;
class QTimer;
class QToolButton;

// The real main window over a real Gateway in a program directory of its own (see
// TestProgram), prompts answered by FakeDialogs and a fixed clock.
class MainWindowFixture : public TestProgram
{
public:
    ~MainWindowFixture();

    // Creates and shows the window; the modems are the test's (by default the scripted ones).
    MainWindow &show(ModemLibrary &modems);
    MainWindow &show() { return show(modems); }
    // prepareDatabases(), show() and a press of Start, then forgets the boxes and modem
    // calls that Start made, so a test sees only what its own steps do.
    bool startClean(Engine engine, const QStringList &extraSettings = {});
    MainWindow *window() const { return m_window.get(); }
    Gateway *gateway() const { return m_gateway.get(); }
    void closeWindow();

    QToolButton *button(const QString &name) const;
    // Clicks a visible, enabled toolbar button; false (with a warning) otherwise.
    bool click(const QString &name);
    QTimer *timer(const QString &name) const;
    bool timerOn(const char *name) const;
    // Runs one tick of a timer's pass now, as if its period had ended.
    void fire(const QString &timerName);

    QString panel(int index) const;
    // Every text written into the panel since the window was shown.
    QStringList panelHistory(int index) const;
    void clearPanelHistory();
    QStringList memoLines() const;
    // The texts of the log lines, without "SMS-> " and the 20-byte time field.
    QStringList logTexts() const;

    static inline const QDateTime Now{QDate(2014, 2, 24), QTime(9, 5, 7)};
    static inline const QString LinePrefix = QStringLiteral("SMS-> 2014-2-24 9:05:07   ");

    FakeDialogs dialogs;

private:
    std::unique_ptr<Gateway> m_gateway;
    std::unique_ptr<MainWindow> m_window;
    QList<QStringList> m_panelHistory{5};
};
