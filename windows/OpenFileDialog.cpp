#include "OpenFileDialog.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>

namespace {

constexpr int ModifiedColumn = 3;

} // namespace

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

QVariant FileListProxy::data(const QModelIndex &index, int role) const
{
    const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
    if (files && role == Qt::DisplayRole && index.column() == ModifiedColumn) {
        const QDateTime modified = files->lastModified(mapToSource(index));
        return modified.isValid() ? modified.toString(QStringLiteral("yyyy-M-d H:mm")) : QString();
    }
    return QSortFilterProxyModel::data(index, role);
}

void FileListProxy::sort(int column, Qt::SortOrder order)
{
    if (sourceModel())
        sourceModel()->sort(column, order);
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
    setProxyModel(new FileListProxy(this));
    setFileMode(QFileDialog::AnyFile);
    setAcceptMode(QFileDialog::AcceptOpen);
}
