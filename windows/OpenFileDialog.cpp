#include "OpenFileDialog.h"

#include <QDir>
#include <QFileInfo>

QIcon NameOnlyIconProvider::icon(const QFileInfo &info) const
{
    if (info.isRoot())
        return icon(Drive);
    return icon(info.isDir() ? Folder : File);
}

QString NameOnlyIconProvider::type(const QFileInfo &info) const
{
    if (info.isRoot())
        return QStringLiteral("驱动器");
    if (info.isDir())
        return QStringLiteral("文件夹");
    const QString suffix = info.suffix();
    return suffix.isEmpty() ? QStringLiteral("文件") : QStringLiteral("%1 文件").arg(suffix);
}

OpenFileDialog::OpenFileDialog(QWidget *parent)
    : QFileDialog(parent)
{
    // Set before anything is listed: the provider decides what the model reads.
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::DontUseCustomDirectoryIcons);
    // One for every dialog, never destroyed: the model's gatherer thread may still ask it
    // while a dialog's children are destroyed, and its icons must not outlive the application.
    static auto *const iconProvider = new NameOnlyIconProvider;
    setIconProvider(iconProvider);
    setFileMode(QFileDialog::AnyFile);
    setAcceptMode(QFileDialog::AcceptOpen);
}
