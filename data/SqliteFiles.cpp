/*
 * Decides whether a path is the file, or the WAL or shared-memory file, of an open SQLite
 * connection by comparing the device and inode that stat() reports. The single-connection check
 * takes the sqlite3 pointer from Qt's driver handle, and the thread-wide check runs it over every
 * named connection.
 */
#include "SqliteFiles.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

bool sameFile(const struct stat &a, const QByteArray &path)
{
    struct stat b = {};
    return ::stat(path.constData(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

bool isFileOfOpenSqliteDatabase(const QSqlDatabase &db, const QString &path)
{
    if (!db.isOpen() || !db.driver())
        return false;
    const QVariant handle = db.driver()->handle();
    // The handle is read as a sqlite3 pointer only when Qt names its type 'sqlite3*'; handles from
    // other drivers are refused.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    auto *sqlite = *static_cast<sqlite3 *const *>(handle.constData());
    const char *databaseFile = sqlite ? sqlite3_db_filename(sqlite, "main") : nullptr;
    // A database with an empty main file name, such as an in-memory one, never matches.
    if (!databaseFile || !*databaseFile)
        return false;
    struct stat chosen = {};
    // A path that cannot be stat'ed, a missing file for example, is no match.
    if (::stat(QFile::encodeName(path).constData(), &chosen) != 0)
        return false;
    const QByteArray database(databaseFile);
    return sameFile(chosen, database) || sameFile(chosen, database + "-wal") || sameFile(chosen, database + "-shm");
}

bool isFileOfAnOpenSqliteDatabase(const QString &path)
{
    const QStringList names = QSqlDatabase::connectionNames();
    return std::any_of(names.cbegin(), names.cend(), [&path](const QString &name) {
        // Passing false means a closed connection is not opened here, so it simply returns false.
        return isFileOfOpenSqliteDatabase(QSqlDatabase::database(name, false), path);
    });
}
