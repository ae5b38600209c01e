/*
 * Maps the abstract message and file requests onto Qt's modal boxes; showError goes through the
 * virtual message, so a double that answers message also answers every error box.
 */
#include "Dialogs.h"

#include "AppInfo.h"
#include "OpenFileDialog.h"

#include <QMessageBox>

void Dialogs::showError(QWidget *parent, const QString &text)
{
    message(parent, Icon::Critical, AppInfo::title, text, Buttons::Ok);
}

bool QtDialogs::message(QWidget *parent, Icon icon, const QString &caption, const QString &text,
                        Buttons buttons)
{
    QMessageBox box(icon == Icon::Critical ? QMessageBox::Critical : QMessageBox::Information, caption,
                    text, buttons == Buttons::Ok ? QMessageBox::Ok : QMessageBox::Ok | QMessageBox::Cancel,
                    parent);
    // OK is the default in both sets; with OK and Cancel, Esc presses Cancel, so message returns
    // false.
    box.setDefaultButton(QMessageBox::Ok);
    if (buttons == Buttons::OkCancel)
        box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

std::optional<QString> QtDialogs::openFileName(QWidget *parent)
{
    OpenFileDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    // An accepted dialog with no selection gives an empty name, not nothing.
    return files.isEmpty() ? QString() : files.first();
}
