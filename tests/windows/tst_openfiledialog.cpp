#include "CustomerWindow.h"
#include "DatabaseFixture.h"
#include "FakeDialogs.h"
#include "OpenFileDialog.h"
#include "Query.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QProcess>
#include <QScopeGuard>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using Engine = TestDatabase::Engine;

namespace {

// Asks a separate process for SQLite's write lock on `file`, without waiting; what it said.
QString tryWriteLockElsewhere(const QString &file, bool *granted)
{
    QProcess sqlite;
    sqlite.start(QStandardPaths::findExecutable(QStringLiteral("sqlite3")),
                 {QStringLiteral("-bail"), file, QStringLiteral("BEGIN IMMEDIATE;"), QStringLiteral("ROLLBACK;")});
    if (!sqlite.waitForFinished(30000))
        return QStringLiteral("sqlite3 did not run: ") + sqlite.errorString();
    *granted = sqlite.exitStatus() == QProcess::NormalExit && sqlite.exitCode() == 0;
    return QString::fromUtf8(sqlite.readAllStandardError());
}

} // namespace

class TestOpenFileDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
            QFAIL("the sqlite3 shell is missing (Debian package sqlite3)");
    }

    // The dialog lists the database's folder while the program holds SQLite's write lock:
    // another program must still find the database busy.
    void listingKeepsTheDatabaseLocks()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        DatabaseFixture f(Engine::SQLite, folder.path());
        KELMOR_VERIFY_DATABASE(f.db);
        QFile other(folder.filePath(QStringLiteral("numbers")));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("13800000001\n");
        other.close();

        f.connection.beginTransaction();
        Query insert(f.connection);
        insert.execSql(QStringLiteral("insert into send (ReceMobile, SendMobile, Content, SendTime, SendCount) "
                                      "values ('1', '2', 'x', now(), 0)"),
                       {});
        QVERIFY(QFile::exists(f.db.filePath() + QStringLiteral("-wal")));
        QVERIFY(QFile::exists(f.db.filePath() + QStringLiteral("-shm")));
        bool granted = true;
        QString said = tryWriteLockElsewhere(f.db.filePath(), &granted);
        QVERIFY2(!granted, qPrintable(said));

        // The dialog starts in the working folder, as the program's often is.
        const QString workingFolder = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder.path()));
        const auto restore = qScopeGuard([&workingFolder] { QDir::setCurrent(workingFolder); });
        OpenFileDialog dialog;
        auto *model = dialog.findChild<QFileSystemModel *>();
        QVERIFY(model);
        QVERIFY(dynamic_cast<const NameOnlyIconProvider *>(dialog.iconProvider()));
        QVERIFY(dialog.testOption(QFileDialog::DontUseNativeDialog));
        QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
        QCOMPARE(QDir(dialog.directory()).canonicalPath(), QDir(folder.path()).canonicalPath());
        dialog.setViewMode(QFileDialog::Detail);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QModelIndex root = model->index(folder.path());
        QTRY_VERIFY(!loaded.isEmpty() || !model->canFetchMore(root));
        // Every file listed, its type worked out, as the dialog shows it.
        const int files = int(QDir(folder.path()).entryList(QDir::Files).size());
        QVERIFY(files >= 4);
        QTRY_COMPARE(model->rowCount(root), files);
        for (int row = 0; row < model->rowCount(root); ++row) {
            const QModelIndex index = model->index(row, 0, root);
            QTRY_VERIFY(!model->type(index).isEmpty());
            QVERIFY(!model->data(index, Qt::DecorationRole).isNull());
        }

        said = tryWriteLockElsewhere(f.db.filePath(), &granted);
        QVERIFY2(!granted, "another program got the write lock while the program held it");
        QVERIFY2(said.contains(QStringLiteral("locked")), qPrintable(said));
        f.connection.rollback();
        // Told by its name alone: content would have made it a text document.
        QCOMPARE(model->type(model->index(folder.filePath(QStringLiteral("numbers")))), QStringLiteral("文件"));
    }

    // The date modified reads in the program's own form whatever the locale (the file model
    // would word it in English under LANG=C), and the list keeps folders first.
    void listWordedInTheProgramsForm()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("zfolder")));
        QFile file(folder.filePath(QStringLiteral("anumbers.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QDateTime stamp(QDate(2026, 2, 24), QTime(9, 5, 7));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(stamp, QFileDevice::FileModificationTime));
        file.close();

        OpenFileDialog dialog;
        dialog.setViewMode(QFileDialog::Detail);
        dialog.setDirectory(folder.path());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QAbstractItemModel *list = dialog.proxyModel();
        QVERIFY(qobject_cast<FileListProxy *>(list));
        auto *model = dialog.findChild<QFileSystemModel *>();
        QVERIFY(model);
        // The folder's index stands once the model has walked to it.
        const auto root = [&] { return list->index(0, 0).isValid() ? dialog.proxyModel()->mapFromSource(
                                                                         model->index(folder.path()))
                                                                   : QModelIndex(); };
        QTRY_VERIFY(root().isValid());
        QTRY_COMPARE(list->rowCount(root()), 2);
        QTRY_COMPARE(list->index(0, 0, root()).data().toString(), QStringLiteral("zfolder"));
        QCOMPARE(list->index(1, 0, root()).data().toString(), QStringLiteral("anumbers.txt"));
        QCOMPARE(list->index(1, 3, root()).data().toString(), QStringLiteral("2026-2-24 9:05"));
        QCOMPARE(list->index(1, 2, root()).data().toString(), QStringLiteral("txt 文件"));
    }
};

QTEST_MAIN(TestOpenFileDialog)
#include "tst_openfiledialog.moc"
