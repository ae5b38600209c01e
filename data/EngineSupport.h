#pragma once

#include "ConnectionString.h"
#include "DatabaseError.h"
#include "Field.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <chrono>
#include <memory>
#include <optional>

// What the layer does below Qt SQL, through the engines' own handles.
namespace EngineSupport {

using Engine = ConnectionString::Engine;

// When the running statement must give up; checked by SQLite's progress handler.
struct StatementClock
{
    std::chrono::steady_clock::time_point deadline;
    bool armed = false;
    bool expired = false;   // the handler stopped the statement
};

// After every SQLite open: now() and getdate(), WAL, synchronous=NORMAL, and the
// progress handler that interrupts a statement running past clock's deadline.
void setUpSqlite(QSqlDatabase &db, StatementClock *clock);
// After every MariaDB open: one statement per call, strict mode (a value too long for its
// column is refused, not cut) and the server's statement time-out.
void setUpMariaDb(QSqlDatabase &db, int statementTimeoutSeconds);
// After every ODBC open: to a MariaDB or MySQL server, the session of setUpMariaDb (strict
// mode, the server's statement time-out).
void setUpOdbc(QSqlDatabase &db, int statementTimeoutSeconds);
// Whether an open ODBC connection reaches a MariaDB or MySQL server.
bool odbcServerIsMariaDb(const QSqlDatabase &db);
// Whether a statement text is a query: after blanks, comments and opening brackets, it
// begins with SELECT or WITH. A MariaDB executable comment (/*! */) counts as code.
bool startsAsQuery(const QString &sql);
// On every ODBC statement after it is prepared.
void setOdbcQueryTimeout(const QSqlQuery &prepared, int seconds);

// Whether a prepared (not yet executed) statement yields a set of rows; nullopt when
// the engine cannot tell before running it.
std::optional<bool> yieldsRows(const QSqlQuery &prepared, Engine engine);

// Why a statement failed, as far as a caller must know: a duplicate key is SQLite's
// PRIMARY KEY or UNIQUE constraint, MariaDB's error 1062, or on ODBC the server's own code
// for it (MariaDB 1062, SQL Server 2627 and 2601).
DatabaseError::Cause causeOf(const QSqlError &error, Engine engine);

// A statement held to reading (one the operator typed). requireReading() refuses, before it
// runs, what could write or change the session: on SQLite the text is compiled once more
// under an authorizer that allows only reading tables and calling functions, and must be
// a read-only statement; the servers take only a query (startsAsQuery), and rely on
// ReadingRun and on being refused a second statement.
void requireReading(const QSqlDatabase &db, const QString &sql, Engine engine);
// The servers' part of requireReading(), which needs no prepared statement: so a statement
// that is no query never reaches the server, not even to be prepared.
void requireQueryText(const QString &sql, Engine engine);

// Runs a statement so that it cannot write, from construction to end(): MariaDB, also
// through ODBC, in a read-only transaction, other ODBC servers in a transaction, all rolled
// back by end(), so that ODBC's result must be fetched before. SQLite needs nothing beyond requireReading(). The
// destructor ends a run that end() did not, quietly.
class ReadingRun
{
public:
    // A rowLimit above 0 asks MariaDB for no more than rowLimit + 1 rows.
    ReadingRun(QSqlDatabase db, Engine engine, int rowLimit = 0);   // throws DatabaseError
    ~ReadingRun();
    ReadingRun(const ReadingRun &) = delete;
    ReadingRun &operator=(const ReadingRun &) = delete;
    void end();   // throws DatabaseError

private:
    void finish(QString *error);
    void startReadOnlyTransaction(int rowLimit);

    QSqlDatabase m_db;
    Engine m_engine;
    bool m_readOnlyServer = false;   // ODBC to MariaDB or MySQL
    bool m_selectLimited = false;
    bool m_running = false;
};

// The declared type text of a SQLite result column ("VARCHAR(20)", "DATETIME"); empty for
// an expression or when the statement is no SQLite one.
QString sqliteDeclaredType(const QSqlQuery &query, int column);

// The declared-field kinds a result column can bind to.
QList<FieldKind> kindsOfSqliteType(const QString &declaredType);
QList<FieldKind> kindsOfMetaType(int typeId, Engine engine);
QString kindName(FieldKind kind);

// Binds parameters on a prepared ODBC statement itself: Qt 6.4's ODBC driver sends every
// text with a trailing NUL. The buffers live here until the next bind.
class OdbcParameters
{
public:
    OdbcParameters();
    ~OdbcParameters();
    void bind(const QSqlQuery &prepared, const QVariantList &values);   // throws DatabaseError

private:
    struct Storage;
    std::unique_ptr<Storage> m_storage;
};

} // namespace EngineSupport
