#include "EngineSupport.h"

#include "DatabaseError.h"
#include "DateTimeText.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlResult>

#include <mysql.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <cstdio>
#include <ctime>

namespace EngineSupport {

namespace {

// The engines' handles travel in QVariants whose type names the plugins chose.
template<typename T>
T handleOf(const QVariant &handle, std::initializer_list<const char *> typeNames)
{
    if (!handle.isValid())
        return nullptr;
    for (const char *name : typeNames) {
        if (qstrcmp(handle.typeName(), name) == 0)
            return *static_cast<const T *>(handle.constData());
    }
    return nullptr;
}

sqlite3_stmt *sqliteStatement(const QSqlQuery &query)
{
    return query.result() ? handleOf<sqlite3_stmt *>(query.result()->handle(), {"sqlite3_stmt*"}) : nullptr;
}

SQLHANDLE odbcStatement(const QSqlQuery &query)
{
    return query.result() ? handleOf<SQLHANDLE>(query.result()->handle(), {"SQLHANDLE", "void*"}) : nullptr;
}

// The text is worked out once per second of the clock: QDateTime reads the time zone again
// at every call, which costs more than a refused insert. The zone is read again at each new
// second, so a change of offset (daylight saving) shows from its first second on.
void currentLocalTime(sqlite3_context *context, int, sqlite3_value **)
{
    thread_local std::time_t textSecond = -1;
    thread_local char text[80] = {};
    thread_local int textLength = 0;
    const std::time_t now = std::time(nullptr);
    if (now != textSecond) {
        tzset();
        std::tm local = {};
        localtime_r(&now, &local);
        // "yyyy-MM-dd HH:mm:ss", as DateTimeText::Format writes it.
        textLength = std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900,
                                   local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
        textSecond = now;
    }
    sqlite3_result_text(context, text, textLength, SQLITE_TRANSIENT);
}

int statementOverdue(void *data)
{
    const auto *clock = static_cast<const StatementClock *>(data);
    return clock->armed && std::chrono::steady_clock::now() > clock->deadline ? 1 : 0;
}

QString odbcDiagnostic(SQLHANDLE statement)
{
    SQLWCHAR state[6] = {};
    SQLWCHAR message[1024] = {};
    SQLINTEGER nativeError = 0;
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetDiagRecW(SQL_HANDLE_STMT, statement, 1, state, &nativeError, message,
                                      SQLSMALLINT(std::size(message)), &length)))
        return QStringLiteral("The ODBC driver refused a parameter.");
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(message), qMin<int>(length, std::size(message) - 1));
}

// Lets a statement read tables and call functions, nothing else: no write, no PRAGMA, no
// ATTACH, no transaction.
int onlyReading(void *refused, int action, const char *, const char *, const char *, const char *)
{
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    default:
        *static_cast<bool *>(refused) = true;
        return SQLITE_DENY;
    }
}

const QString notReading = QStringLiteral(
    "Only a query that reads is allowed here: this statement would change the database or the session.");

} // namespace

void setUpSqlite(QSqlDatabase &db, StatementClock *clock)
{
    auto *handle = handleOf<sqlite3 *>(db.driver()->handle(), {"sqlite3*"});
    if (!handle)
        throw DatabaseError(QStringLiteral("The SQLite connection has no handle."));
    // Not deterministic: the value changes between calls.
    for (const char *name : {"now", "getdate"}) {
        if (sqlite3_create_function_v2(handle, name, 0, SQLITE_UTF8, nullptr, currentLocalTime, nullptr, nullptr,
                                       nullptr) != SQLITE_OK)
            throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(handle)));
    }
    sqlite3_progress_handler(handle, 1000, statementOverdue, clock);
    QSqlQuery pragma(db);
    // A read-only file keeps its journal mode; that is no reason to refuse it.
    pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    if (!pragma.exec(QStringLiteral("PRAGMA synchronous=NORMAL")))
        throw DatabaseError(sqlErrorText(pragma.lastError()));
}

void setUpMariaDb(QSqlDatabase &db, int statementTimeoutSeconds)
{
    auto *handle = handleOf<MYSQL *>(db.driver()->handle(), {"MYSQL*", "st_mysql*"});
    // Qt switches multiple statements on; one call must run one statement.
    if (!handle || mysql_set_server_option(handle, MYSQL_OPTION_MULTI_STATEMENTS_OFF) != 0)
        throw DatabaseError(QStringLiteral("Could not switch off multiple statements: %1")
                                .arg(handle ? QString::fromUtf8(mysql_error(handle)) : QString()));
    // MariaDB ends an overlong statement itself; MySQL knows no such variable, so this may fail.
    QSqlQuery(db).exec(QStringLiteral("SET SESSION max_statement_time=%1").arg(statementTimeoutSeconds));
}

void setOdbcQueryTimeout(const QSqlQuery &prepared, int seconds)
{
    if (SQLHANDLE statement = odbcStatement(prepared))
        SQLSetStmtAttr(statement, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(seconds)), 0);
}

std::optional<bool> yieldsRows(const QSqlQuery &prepared, Engine engine)
{
    if (!prepared.result())
        return std::nullopt;
    switch (engine) {
    case Engine::SQLite:
        if (sqlite3_stmt *statement = sqliteStatement(prepared))
            return sqlite3_column_count(statement) > 0;
        break;
    case Engine::MariaDB: {
        // A prepared statement hands out its result metadata only when it has rows.
        const QVariant handle = prepared.result()->handle();
        if (handleOf<void *>(handle, {"MYSQL_RES*", "st_mysql_res*"}))
            return true;
        if (handleOf<void *>(handle, {"MYSQL_STMT*", "st_mysql_stmt*"}))
            return false;
        break;
    }
    case Engine::ODBC:
        if (SQLHANDLE statement = odbcStatement(prepared)) {
            SQLSMALLINT columns = 0;
            if (SQL_SUCCEEDED(SQLNumResultCols(statement, &columns)))
                return columns > 0;
        }
        break;
    }
    return std::nullopt;
}

DatabaseError::Cause causeOf(const QSqlError &error, Engine engine)
{
    static const QStringList sqlite{QStringLiteral("1555"), QStringLiteral("2067")};   // PRIMARY KEY, UNIQUE
    static const QStringList mariaDb{QStringLiteral("1062")};
    static const QStringList odbc{QStringLiteral("1062"), QStringLiteral("2627"), QStringLiteral("2601")};
    const QStringList &duplicate = engine == Engine::SQLite ? sqlite : engine == Engine::MariaDB ? mariaDb : odbc;
    return duplicate.contains(error.nativeErrorCode()) ? DatabaseError::Cause::DuplicateKey
                                                       : DatabaseError::Cause::Other;
}

void requireReading(const QSqlDatabase &db, const QString &sql, Engine engine)
{
    if (engine != Engine::SQLite)
        return;
    auto *handle = handleOf<sqlite3 *>(db.driver()->handle(), {"sqlite3*"});
    if (!handle)
        throw DatabaseError(QStringLiteral("The SQLite connection has no handle."));
    bool refused = false;
    sqlite3_set_authorizer(handle, onlyReading, &refused);
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *statement = nullptr;
    const int result = sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &statement, nullptr);
    const QString error = result == SQLITE_OK ? QString() : QString::fromUtf8(sqlite3_errmsg(handle));
    const bool readOnly = statement && sqlite3_stmt_readonly(statement);
    sqlite3_finalize(statement);
    sqlite3_set_authorizer(handle, nullptr, nullptr);
    if (refused || (result == SQLITE_OK && !readOnly))
        throw DatabaseError(notReading);
    if (result != SQLITE_OK)
        throw DatabaseError(error);
}

ReadingRun::ReadingRun(QSqlDatabase db, Engine engine)
    : m_db(std::move(db))
    , m_engine(engine)
{
    switch (engine) {
    case Engine::SQLite:
        // requireReading() has seen to it. Not query_only: switching it expires every
        // prepared statement of the connection, and a list still being read then aborts.
        return;
    case Engine::MariaDB: {
        // Blocks every write, also one inside a stored function; DDL never gets here (no rows).
        QSqlQuery start(m_db);
        if (!start.exec(QStringLiteral("START TRANSACTION READ ONLY")))
            throw DatabaseError(sqlErrorText(start.lastError()));
        break;
    }
    case Engine::ODBC:
        if (!m_db.transaction())
            throw DatabaseError(sqlErrorText(m_db.lastError()));
        break;
    }
    m_running = true;
}

ReadingRun::~ReadingRun()
{
    finish(nullptr);
}

void ReadingRun::end()
{
    QString error;
    finish(&error);
    if (!error.isEmpty())
        throw DatabaseError(error);
}

void ReadingRun::finish(QString *error)
{
    if (!m_running)
        return;
    m_running = false;
    QSqlError failure;
    if (m_engine == Engine::MariaDB) {
        QSqlQuery rollback(m_db);
        if (!rollback.exec(QStringLiteral("ROLLBACK")))
            failure = rollback.lastError();
    } else if (!m_db.rollback()) {
        failure = m_db.lastError();
    }
    if (failure.isValid() && error)
        *error = sqlErrorText(failure);
}

QString sqliteDeclaredType(const QSqlQuery &query, int column)
{
    sqlite3_stmt *statement = sqliteStatement(query);
    if (!statement || column < 0 || column >= sqlite3_column_count(statement))
        return {};
    return QString::fromUtf8(sqlite3_column_decltype(statement, column));
}

QList<FieldKind> kindsOfSqliteType(const QString &declaredType)
{
    const QString type = declaredType.toUpper();
    if (type.contains(u"BIGINT") || type.contains(u"BIG INT") || type.contains(u"INT8"))
        return {FieldKind::Int64};
    // INTEGER is the one type that can be the assigned row id: 64-bit by nature, of no
    // declared width, so it binds to either integer field.
    if (type.trimmed() == u"INTEGER")
        return {FieldKind::Integer, FieldKind::Int64};
    if (type.contains(u"INT"))
        return {FieldKind::Integer};
    if (type.contains(u"NCHAR") || type.contains(u"NVARCHAR") || type.contains(u"NTEXT")
        || type.contains(u"NCLOB") || type.contains(u"NATIONAL"))
        return {FieldKind::WideText};
    if (type.contains(u"CHAR") || type.contains(u"TEXT") || type.contains(u"CLOB"))
        return {FieldKind::Text};
    if (type.contains(u"DATE") || type.contains(u"TIME"))
        return {FieldKind::DateTime};
    return {};
}

QList<FieldKind> kindsOfMetaType(int typeId, Engine engine)
{
    switch (typeId) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar: case QMetaType::Long:
        return {FieldKind::Integer};
    case QMetaType::LongLong: case QMetaType::ULongLong:
        // SQLite reports every integer expression as 64-bit.
        if (engine == Engine::SQLite)
            return {FieldKind::Integer, FieldKind::Int64};
        return {FieldKind::Int64};
    case QMetaType::QString:
        // The servers describe national and plain text alike.
        return {FieldKind::Text, FieldKind::WideText};
    case QMetaType::QDateTime: case QMetaType::QDate: case QMetaType::QTime:
        return {FieldKind::DateTime};
    default:
        return {};
    }
}

QString kindName(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Integer:
        return QStringLiteral("integer");
    case FieldKind::Text:
        return QStringLiteral("text");
    case FieldKind::WideText:
        return QStringLiteral("wide text");
    case FieldKind::Int64:
        return QStringLiteral("64-bit integer");
    case FieldKind::DateTime:
        return QStringLiteral("date-time");
    }
    return {};
}

struct OdbcParameters::Storage
{
    std::vector<QByteArray> buffers;
    std::vector<SQLLEN> indicators;
};

OdbcParameters::OdbcParameters()
    : m_storage(std::make_unique<Storage>())
{
}

OdbcParameters::~OdbcParameters() = default;

namespace {

struct OdbcBinding
{
    SQLSMALLINT cType = SQL_C_WCHAR;
    SQLSMALLINT sqlType = SQL_WVARCHAR;
    SQLULEN size = 1;
    SQLSMALLINT digits = 0;
};

template<typename T>
QByteArray bytesOf(const T &value)
{
    return QByteArray(reinterpret_cast<const char *>(&value), sizeof(T));
}

OdbcBinding bindingFor(const QVariant &value, QByteArray &buffer, SQLLEN &indicator)
{
    static_assert(sizeof(SQLWCHAR) == sizeof(char16_t));
    if (!value.isValid() || value.isNull()) {
        buffer = QByteArray(1, '\0');
        indicator = SQL_NULL_DATA;
        return {SQL_C_CHAR, SQL_VARCHAR, 1, 0};
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        buffer = bytesOf(SQLCHAR(value.toBool() ? 1 : 0));
        indicator = buffer.size();
        return {SQL_C_BIT, SQL_BIT, 1, 0};
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::Short:
    case QMetaType::UShort: case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar: case QMetaType::Long:
        buffer = bytesOf(SQLBIGINT(value.toLongLong()));
        indicator = buffer.size();
        return {SQL_C_SBIGINT, SQL_BIGINT, 19, 0};
    case QMetaType::ULongLong:
        buffer = bytesOf(SQLUBIGINT(value.toULongLong()));
        indicator = buffer.size();
        return {SQL_C_UBIGINT, SQL_BIGINT, 20, 0};
    case QMetaType::Double: case QMetaType::Float:
        buffer = bytesOf(SQLDOUBLE(value.toDouble()));
        indicator = buffer.size();
        return {SQL_C_DOUBLE, SQL_DOUBLE, 15, 0};
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        const SQL_TIMESTAMP_STRUCT ts{SQLSMALLINT(dt.date().year()), SQLUSMALLINT(dt.date().month()),
                                      SQLUSMALLINT(dt.date().day()), SQLUSMALLINT(dt.time().hour()),
                                      SQLUSMALLINT(dt.time().minute()), SQLUSMALLINT(dt.time().second()),
                                      SQLUINTEGER(dt.time().msec()) * 1000000u};
        buffer = bytesOf(ts);
        indicator = buffer.size();
        return {SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 23, 3};
    }
    case QMetaType::QDate: {
        const QDate d = value.toDate();
        buffer = bytesOf(SQL_DATE_STRUCT{SQLSMALLINT(d.year()), SQLUSMALLINT(d.month()), SQLUSMALLINT(d.day())});
        indicator = buffer.size();
        return {SQL_C_TYPE_DATE, SQL_TYPE_DATE, 10, 0};
    }
    case QMetaType::QByteArray:
        buffer = value.toByteArray();
        indicator = buffer.size();
        return {SQL_C_BINARY, SQLSMALLINT(buffer.size() > 8000 ? SQL_LONGVARBINARY : SQL_VARBINARY),
                SQLULEN(qMax<qsizetype>(1, buffer.size())), 0};
    default: {
        // The length in bytes, without a terminating NUL: the text arrives exactly.
        const QString text = value.toString();
        buffer = QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        indicator = buffer.size();
        return {SQL_C_WCHAR, SQLSMALLINT(text.size() > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR),
                SQLULEN(qMax<qsizetype>(1, text.size())), 0};
    }
    }
}

} // namespace

void OdbcParameters::bind(const QSqlQuery &prepared, const QVariantList &values)
{
    SQLHANDLE statement = odbcStatement(prepared);
    if (!statement)
        throw DatabaseError(QStringLiteral("The ODBC statement has no handle."));
    SQLFreeStmt(statement, SQL_RESET_PARAMS);
    // Sized once: the driver keeps pointers into these until the statement runs.
    m_storage->buffers.assign(values.size(), QByteArray());
    m_storage->indicators.assign(values.size(), 0);
    for (qsizetype i = 0; i < values.size(); ++i) {
        QByteArray &buffer = m_storage->buffers[i];
        SQLLEN &indicator = m_storage->indicators[i];
        const OdbcBinding b = bindingFor(values.at(i), buffer, indicator);
        const SQLRETURN r = SQLBindParameter(statement, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, b.cType, b.sqlType,
                                             b.size, b.digits, buffer.data(), buffer.size(), &indicator);
        if (!SQL_SUCCEEDED(r))
            throw DatabaseError(odbcDiagnostic(statement));
    }
}

} // namespace EngineSupport
