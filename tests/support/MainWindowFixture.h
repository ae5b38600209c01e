#pragma once

#include "FakeDialogs.h"
#include "TfrmMain.h"

#include <QDateTime>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class ModemLibrary;
class QTimer;
class QToolButton;

// The real main window in a program directory of its own (its name holds a blank),
// with its own SMS.ini, prompts answered by FakeDialogs and a fixed clock.
class MainWindowFixture
{
public:
    MainWindowFixture();
    ~MainWindowFixture();

    QString programDirectory() const { return m_dir.path(); }
    // Writes SMS.ini: section [Option] with the given key=value lines.
    void writeSettings(const QStringList &lines);

    // Creates and shows the window; the modems are the test's.
    TfrmMain &show(ModemLibrary &modems);
    TfrmMain *window() const { return m_window.get(); }
    void closeWindow();

    QToolButton *button(const QString &name) const;
    // Clicks a visible, enabled toolbar button; false (with a warning) otherwise.
    bool click(const QString &name);
    QTimer *timer(const QString &name) const;
    // Runs one tick of a timer's handler now, as if its period had ended.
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
    QTemporaryDir m_dir;
    std::unique_ptr<TfrmMain> m_window;
    QList<QStringList> m_panelHistory{5};
};
