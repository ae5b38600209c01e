#pragma once

#include <QString>
#include <optional>

class QWidget;

// Every message box and file dialog goes through here, so tests can answer them
// through a double and never block on a real modal box.
class Dialogs
{
public:
    enum class Icon { Information, Critical };
    enum class Buttons { Ok, OkCancel };

    virtual ~Dialogs() = default;

    // Shows a modal message box owned by `parent`; true when the operator answered OK.
    virtual bool message(QWidget *parent, Icon icon, const QString &caption, const QString &text,
                         Buttons buttons = Buttons::Ok) = 0;
    // The open-file dialog at its defaults; nothing on Cancel.
    virtual std::optional<QString> openFileName(QWidget *parent) = 0;

    // The toolkit's default error box: the error's text under the application title.
    void showError(QWidget *parent, const QString &text);
};

// The real boxes: QMessageBox and QFileDialog.
class QtDialogs final : public Dialogs
{
public:
    bool message(QWidget *parent, Icon icon, const QString &caption, const QString &text,
                 Buttons buttons) override;
    std::optional<QString> openFileName(QWidget *parent) override;
};
