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
    auto *clock = static_cast<StatementClock *>(data);
    if (!clock->armed || std::chrono::steady_clock::now() <= clock->deadline)
        return 0;
    clock->expired = true;
    return 1;
}

QString odbcDiagnostic(SQLHANDLE statement)
{
    SQLWCHAR state[6] = {};
    SQLWCHAR message[1024] = {};
    SQLINTEGER nativeError = 0;
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetDiagRecW(SQL_HANDLE_STMT, statement, 1, state, &nativeError, message,
                                      SQLSMALLINT(std::size(message)), &length)))
        return QStringLiteral("ODBC驱动拒绝了一个参数。");
    // Up to the NUL: a driver may count the length in bytes, not in characters.
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(message),
                                            qMin<int>(length, std::size(message) - 1));
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

// Lets a statement read tables and call functions, nothing else: no write, no PRAGMA, no
// ATTACH, no transaction. fts3_tokenizer() hands out and takes in raw pointers.
int onlyReading(void *refused, int action, const char *, const char *function, const char *, const char *)
{
    switch (action) {
    case SQLITE_FUNCTION:
        if (function && qstricmp(function, "fts3_tokenizer") == 0)
            break;
        return SQLITE_OK;
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    default:
        break;
    }
    *static_cast<bool *>(refused) = true;
    return SQLITE_DENY;
}

bool isBlank(QChar c)
{
    return c.isSpace() || c == QChar(0);
}

// The position after the line comment or block comment at `i`, or -1 when none starts there.
// A MariaDB "executable comment" (/*! ... */, /*M! ... */) is code, not a comment: -2.
qsizetype afterComment(const QString &sql, qsizetype i)
{
    const QStringView rest = QStringView(sql).mid(i);
    if (rest.startsWith(u"--") || rest.startsWith(u'#')) {
        const qsizetype end = sql.indexOf(u'\n', i);
        return end < 0 ? sql.size() : end + 1;
    }
    if (rest.startsWith(u"/*")) {
        if (rest.startsWith(u"/*!") || rest.startsWith(u"/*M!", Qt::CaseInsensitive))
            return -2;
        const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
        return end < 0 ? sql.size() : end + 2;
    }
    return -1;
}

QString odbcDbmsName(const QSqlDatabase &db)
{
    SQLHANDLE connection = db.driver() ? handleOf<SQLHANDLE>(db.driver()->handle(), {"SQLHANDLE", "void*"}) : nullptr;
    if (!connection)
        return {};
    SQLCHAR name[256] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(connection, SQL_DBMS_NAME, name, SQLSMALLINT(sizeof name), &length)))
        return {};
    return QString::fromUtf8(reinterpret_cast<const char *>(name), qBound<int>(0, length, int(sizeof name) - 1));
}

// Strict mode refuses a value too long for its column instead of storing it cut.
void setUpMariaDbSession(const QSqlDatabase &db, int statementTimeoutSeconds)
{
    QSqlQuery strict(db);
    if (!strict.exec(QStringLiteral("SET SESSION sql_mode = CONCAT_WS(',', NULLIF(@@SESSION.sql_mode, ''), "
                                    "'STRICT_ALL_TABLES')")))
        throw DatabaseError(sqlErrorText(strict.lastError()));
    // The server ends an overlong statement itself, the reading of its rows included. MariaDB
    // knows max_statement_time; MySQL only max_execution_time, asked for when the first fails.
    if (!QSqlQuery(db).exec(QStringLiteral("SET SESSION max_statement_time=%1").arg(statementTimeoutSeconds)))
        QSqlQuery(db).exec(QStringLiteral("SET SESSION max_execution_time=%1").arg(statementTimeoutSeconds * 1000));
}

const QString notReading = QStringLiteral(
    "这里只允许只读的查询：此语句会修改数据库或会话。");

} // namespace

void setUpSqlite(QSqlDatabase &db, StatementClock *clock)
{
    auto *handle = handleOf<sqlite3 *>(db.driver()->handle(), {"sqlite3*"});
    if (!handle)
        throw DatabaseError(QStringLiteral("SQLite连接没有句柄。"));
    // Not deterministic: the value changes between calls.
    for (const char *name : {"now", "getdate"}) {
        if (sqlite3_create_function_v2(handle, name, 0, SQLITE_UTF8, nullptr, currentLocalTime, nullptr, nullptr,
                                       nullptr) != SQLITE_OK)
            throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(handle)));
    }
    sqlite3_progress_handler(handle, 1000, statementOverdue, clock);
    // Its two-argument form registers a raw pointer as a tokenizer.
    if (sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr) != SQLITE_OK)
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(handle)));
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
        throw DatabaseError(QStringLiteral("无法关闭多语句执行：%1")
                                .arg(handle ? QString::fromUtf8(mysql_error(handle)) : QString()));
    setUpMariaDbSession(db, statementTimeoutSeconds);
}

void setUpOdbc(QSqlDatabase &db, int statementTimeoutSeconds)
{
    // The driver may ignore the query time-out; a MariaDB server keeps its own.
    if (odbcServerIsMariaDb(db))
        setUpMariaDbSession(db, statementTimeoutSeconds);
}

bool odbcServerIsMariaDb(const QSqlDatabase &db)
{
    const QString name = odbcDbmsName(db);
    return name.contains(QLatin1String("mariadb"), Qt::CaseInsensitive)
        || name.contains(QLatin1String("mysql"), Qt::CaseInsensitive);
}

bool startsAsQuery(const QString &sql)
{
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        if (isBlank(sql.at(i)) || sql.at(i) == u'(') {
            ++i;
            continue;
        }
        const qsizetype next = afterComment(sql, i);
        if (next == -2)
            return false;
        if (next < 0)
            break;
        i = next;
    }
    qsizetype end = i;
    while (end < n && sql.at(end).isLetter())
        ++end;
    const QStringView word = QStringView(sql).mid(i, end - i);
    return word.compare(u"select", Qt::CaseInsensitive) == 0 || word.compare(u"with", Qt::CaseInsensitive) == 0;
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

void requireQueryText(const QString &sql, Engine engine)
{
    // The servers commit before maintenance statements (OPTIMIZE, REPAIR, ...) whatever the
    // transaction; only a query goes to them.
    if (engine != Engine::SQLite && !startsAsQuery(sql))
        throw DatabaseError(notReading);
}

void requireReading(const QSqlDatabase &db, const QString &sql, Engine engine)
{
    if (engine != Engine::SQLite)
        return requireQueryText(sql, engine);
    auto *handle = handleOf<sqlite3 *>(db.driver()->handle(), {"sqlite3*"});
    if (!handle)
        throw DatabaseError(QStringLiteral("SQLite连接没有句柄。"));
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

ReadingRun::ReadingRun(QSqlDatabase db, Engine engine, int rowLimit)
    : m_db(std::move(db))
    , m_engine(engine)
{
    switch (engine) {
    case Engine::SQLite:
        // requireReading() has seen to it. Not query_only: switching it expires every
        // prepared statement of the connection, and a list still being read then aborts.
        return;
    case Engine::MariaDB:
        startReadOnlyTransaction(rowLimit);
        break;
    case Engine::ODBC:
        // A rollback cannot undo a write to a table without transactions (Aria, MyISAM).
        m_readOnlyServer = odbcServerIsMariaDb(m_db);
        if (m_readOnlyServer)
            startReadOnlyTransaction(rowLimit);
        else if (!m_db.transaction())
            throw DatabaseError(sqlErrorText(m_db.lastError()));
        break;
    }
    m_running = true;
}

// Blocks every write, also one inside a stored function; DDL never gets here (no rows).
void ReadingRun::startReadOnlyTransaction(int rowLimit)
{
    QSqlQuery start(m_db);
    if (!start.exec(QStringLiteral("START TRANSACTION READ ONLY")))
        throw DatabaseError(sqlErrorText(start.lastError()));
    // The client library holds the whole result before a row is read: the bound must stop
    // the server, or memory runs out first.
    if (rowLimit > 0) {
        m_selectLimited = true;
        if (!start.exec(QStringLiteral("SET SESSION sql_select_limit = %1").arg(qint64(rowLimit) + 1))) {
            const QString error = sqlErrorText(start.lastError());
            start.exec(QStringLiteral("ROLLBACK"));
            throw DatabaseError(error);
        }
    }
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
    if (m_engine == Engine::MariaDB || m_readOnlyServer) {
        QSqlQuery rollback(m_db);
        if (!rollback.exec(QStringLiteral("ROLLBACK")))
            failure = rollback.lastError();
        if (m_selectLimited && !rollback.exec(QStringLiteral("SET SESSION sql_select_limit = DEFAULT"))
            && !failure.isValid())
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
        return QStringLiteral("整数");
    case FieldKind::Text:
        return QStringLiteral("文本");
    case FieldKind::WideText:
        return QStringLiteral("宽文本");
    case FieldKind::Int64:
        return QStringLiteral("64位整数");
    case FieldKind::DateTime:
        return QStringLiteral("日期时间");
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
        throw DatabaseError(QStringLiteral("ODBC语句没有句柄。"));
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
