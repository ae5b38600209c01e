#pragma once

#include <QFileDialog>
#include <QFileIconProvider>
#include <QSortFilterProxyModel>

// Icons and type names from a file's name and kind alone. Qt's own provider guesses a
// file's type from its content, opening every file a folder lists; closing any descriptor
// of a file drops every POSIX lock the process holds on it, and SQLite's locks on the
// database in that folder with them.
class NameOnlyIconProvider final : public QFileIconProvider
{
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo &info) const override;
    QString type(const QFileInfo &info) const override;
};

// The dialog's list as its file model has it, the date modified written in the program's
// own form: the model words it in the system's locale, English under LANG=C.
class FileListProxy final : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // The file model sorts itself (folders first); the list keeps its order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
};

// The import's open-file dialog: Qt's own widget dialog (a native one may read what it
// lists), that lists without opening a file.
class OpenFileDialog final : public QFileDialog
{
    Q_OBJECT

public:
    explicit OpenFileDialog(QWidget *parent = nullptr);
};
