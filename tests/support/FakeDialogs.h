#pragma once

#include "Dialogs.h"

#include <QList>
#include <QQueue>
#include <QString>

// Answers message boxes and file dialogs for the tests and records what was shown.
// Unanswered boxes answer OK; an unanswered file dialog answers Cancel.
class FakeDialogs final : public Dialogs
{
public:
    struct Shown
    {
        Icon icon;
        QString caption;
        QString text;
        Buttons buttons;
    };

    bool message(QWidget *parent, Icon icon, const QString &caption, const QString &text,
                 Buttons buttons) override;
    std::optional<QString> openFileName(QWidget *parent) override;

    void setNextAnswer(bool ok) { m_answers.enqueue(ok); }
    void setNextFileName(std::optional<QString> name) { m_fileNames.enqueue(name); }

    QList<Shown> shown;
    int fileDialogs = 0;

    // The texts of the default error boxes shown so far.
    QStringList errors() const;
    void clear() { shown.clear(); fileDialogs = 0; }

private:
    QQueue<bool> m_answers;
    QQueue<std::optional<QString>> m_fileNames;
};
