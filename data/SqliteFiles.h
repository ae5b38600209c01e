#pragma once

#include <QString>

class QSqlDatabase;

// Whether `path` names the file of the SQLite database open on `db`, or its "-wal" or
// "-shm" file: the same device and inode, whatever the path's spelling or links. Looks at
// the files without opening them; false for a closed connection and for other engines.
// Reading such a file would drop the connection's locks: on Linux, closing any
// descriptor of a file drops every POSIX lock the process holds on it.
bool isFileOfOpenSqliteDatabase(const QSqlDatabase &db, const QString &path);
// The same for every open SQLite connection of this thread (the main and the external
// database alike).
bool isFileOfAnOpenSqliteDatabase(const QString &path);
