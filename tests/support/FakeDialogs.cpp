/*
 * Records every message box and file dialog request, then answers from the test's queues; errors()
 * picks out critical boxes captioned with the application title.
 */
#include "FakeDialogs.h"

#include "AppInfo.h"

bool FakeDialogs::message(QWidget *, Icon icon, const QString &caption, const QString &text, Buttons buttons)
{
    shown.append({icon, caption, text, buttons});
    return m_answers.isEmpty() ? true : m_answers.dequeue();
}

std::optional<QString> FakeDialogs::openFileName(QWidget *)
{
    ++fileDialogs;
    // Each request is counted, even one answered with Cancel.
    return m_fileNames.isEmpty() ? std::nullopt : m_fileNames.dequeue();
}

QStringList FakeDialogs::errors() const
{
    QStringList texts;
    for (const Shown &s : shown) {
        if (s.icon == Icon::Critical && s.caption == AppInfo::title)
            texts.append(s.text);
    }
    return texts;
}
