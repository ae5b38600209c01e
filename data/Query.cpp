#include "Query.h"

#include "Connection.h"
#include "DatabaseError.h"
#include "DateTimeText.h"
#include "EngineSupport.h"
#include "PageReader.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlField>
#include <QSqlRecord>
#include <algorithm>
#include <optional>

using Engine = ConnectionString::Engine;

namespace {

// A text is a text, also when empty: Qt SQL would bind a null QString as NULL.
QVariant forBinding(const QVariant &value, Engine engine)
{
    if (value.typeId() == QMetaType::QString && value.toString().isNull())
        return QVariant(QStringLiteral(""));
    if (engine != Engine::SQLite)
        return value;
    // SQLite keeps date-times as text; bind them in the form now() writes, so that they compare.
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return DateTimeText::toText(value.toDateTime());
    case QMetaType::QDate:
        return value.toDate().toString(DateTimeText::DateFormat);
    default:
        return value;
    }
}

struct NamedStatement
{
    QString sql;
    QStringList names;   // in order of appearance, once per appearance
};

bool isNameStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool isNamePart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Replaces each ":name" outside quotes and comments with "?". "::" and ":=" are no names.
NamedStatement toPositional(const QString &sql)
{
    NamedStatement out;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == u'\'' || c == u'"' || c == u'`') {
            // A quoted text or name runs to its closing quote; a doubled quote stays inside.
            qsizetype end = i + 1;
            while (end < n) {
                if (sql.at(end) == c) {
                    if (end + 1 < n && sql.at(end + 1) == c) {
                        end += 2;
                        continue;
                    }
                    break;
                }
                ++end;
            }
            out.sql += QStringView(sql).mid(i, qMin(end + 1, n) - i);
            i = end + 1;
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            const qsizetype end = sql.indexOf(u'\n', i);
            const qsizetype stop = end < 0 ? n : end;
            out.sql += QStringView(sql).mid(i, stop - i);
            i = stop;
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            out.sql += QStringView(sql).mid(i, stop - i);
            i = stop;
        } else if (c == u':' && i + 1 < n && sql.at(i + 1) == u':') {
            out.sql += QStringLiteral("::");
            i += 2;
        } else if (c == u':' && i + 1 < n && isNameStart(sql.at(i + 1))) {
            qsizetype end = i + 1;
            while (end < n && isNamePart(sql.at(end)))
                ++end;
            out.names.append(sql.mid(i + 1, end - i - 1));
            out.sql += u'?';
            i = end;
        } else {
            out.sql += c;
            ++i;
        }
    }
    return out;
}

DatabaseError noRowsError()
{
    return DatabaseError(QStringLiteral("此语句不返回结果集，无法打开查询。"));
}

} // namespace

struct Query::Private
{
    Connection *connection = nullptr;
    QString sql;
    QVariantList parameters;                        // positional, in "?" order
    QList<std::pair<QString, QVariant>> named;      // ":name" values
    QString effectiveSql;                           // the text as prepared: ":name" turned into "?"
    QVariantList effectiveValues;                   // the values in "?" order
    QList<FieldDef> fields;
    bool readOnly = false;

    std::optional<QSqlQuery> statement;
    QString preparedSql;
    qsizetype boundCount = -1;
    std::optional<bool> preparedYieldsRows;         // asked once, right after preparing
    EngineSupport::OdbcParameters odbcParameters;

    std::chrono::steady_clock::duration engineTime{};   // the running statement's, reading included

    bool open = false;
    QStringList columnNames;
    QHash<QString, int> columnByName;   // lower-case name -> first column of that name
    QList<QList<FieldKind>> columnKinds;
    QList<bool> dateTimeText;            // SQLite date-time columns, read as QDateTime
    QList<QList<QVariant>> rows;
    int rowLimit = 0;
    bool timedOut = false;   // the last statement run was stopped by the statement clock
    qint64 heldBytes = 0;                // an estimate of what rows holds
    bool allFetched = false;
    int current = -1;
    bool eof = true;

    int pageRows = 0;          // setFetchInPages
    QString pageKey;
    bool paged = false;        // this open reads in pages
    int pageKeyColumn = -1;
    std::optional<PageReader> pageReader;
    PageReader::Request pageRequest;   // the page the statement reads next
};

Query::Query(Connection &connection, QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    d->connection = &connection;
    connection.registerQuery(this);
}

Query::~Query()
{
    if (!d->connection)
        return;
    const bool wasOpen = d->open;
    closeQuietly();
    d->statement.reset();
    d->connection->unregisterQuery(this);
    if (wasOpen)
        d->connection->queryFinished();
}

Connection &Query::connection() const
{
    if (!d->connection)
        throw DatabaseError(QStringLiteral("查询所用的数据库连接已不存在。"));
    return *d->connection;
}

void Query::setSql(const QString &sql)
{
    close();
    d->sql = sql;
    clearParameters();
}

QString Query::sql() const
{
    return d->sql;
}

void Query::addParameter(const QVariant &value)
{
    d->parameters.append(value);
}

void Query::setParameter(const QString &name, const QVariant &value)
{
    for (auto &entry : d->named) {
        if (entry.first == name) {
            entry.second = value;
            return;
        }
    }
    d->named.append({name, value});
}

void Query::clearParameters()
{
    d->parameters.clear();
    d->named.clear();
}

void Query::setFields(const QList<FieldDef> &fields)
{
    d->fields = fields;
}

QList<FieldDef> Query::fields() const
{
    return d->fields;
}

void Query::open()
{
    if (d->open)
        return;
    if (d->sql.trimmed().isEmpty())
        throw DatabaseError(QStringLiteral("查询没有语句。"));
    Connection &c = connection();
    c.open();
    if (readsInPages())
        return openInPages();
    try {
        if (d->readOnly)
            EngineSupport::requireQueryText(d->sql, c.currentEngine());
        const std::optional<bool> rows = prepareForRows();
        if (d->readOnly)
            requireReading(rows);
        bindParameters();
        std::optional<EngineSupport::ReadingRun> reading;
        if (d->readOnly)
            reading.emplace(c.database(), c.currentEngine(), d->rowLimit);
        execute();
        if (!d->statement->isSelect())
            throw noRowsError();
        describeColumns();
        checkDeclaredFields();
        d->open = true;
        fetchRow();   // before opened(): a model resets to the rows there are then
        if (reading)
            finishReading(*reading);
    } catch (const DatabaseError &) {
        closeQuietly();
        c.queryFinished();
        throw;
    }
    announceOpen();
}

// Refuses a statement that yields no rows before it runs, where the engine can tell.
std::optional<bool> Query::prepareForRows()
{
    prepareStatement();
    const std::optional<bool> rows = d->preparedYieldsRows;
    if (rows.has_value() && !*rows)
        throw noRowsError();
    return rows;
}

void Query::announceOpen()
{
    d->current = d->rows.isEmpty() ? -1 : 0;
    d->eof = d->rows.isEmpty();
    emit opened();
    if (d->current == 0)
        emit afterScroll();
}

void Query::setReadOnly(bool readOnly)
{
    d->readOnly = readOnly;
}

bool Query::isReadOnly() const
{
    return d->readOnly;
}

void Query::requireReading(const std::optional<bool> &yieldsRows)
{
    Connection &c = connection();
    if (c.inTransaction())
        throw DatabaseError(QStringLiteral("只读查询不能在事务中打开。"));
    if (!yieldsRows.has_value())
        throw DatabaseError(QStringLiteral("数据库无法判断此语句是否只读，因此没有执行。"));
    EngineSupport::requireReading(c.database(), d->effectiveSql, c.currentEngine());
}

// ODBC's run ends by a rollback, which would take the open cursor with it: read every row first.
void Query::finishReading(EngineSupport::ReadingRun &run)
{
    if (connection().currentEngine() == Engine::ODBC) {
        while (!d->allFetched && fetchRow()) {
        }
    }
    run.end();
}

void Query::close()
{
    if (!d->open)
        return;
    closeQuietly();
    emit closed();
    if (d->connection)
        d->connection->queryFinished();
}

int Query::execSql()
{
    return runCommand(false).value_or(-1);
}

bool Query::execSqlUnlessDuplicate(const QString &sql, const QVariantList &values)
{
    setSqlAndValues(sql, values);
    return runCommand(true).has_value();
}

// The rows affected (-1 unknown); nothing when `duplicateRefused` and the database refused
// the row as a duplicate key, without making an error of it. Any other failure throws.
std::optional<int> Query::runCommand(bool duplicateRefused)
{
    if (d->sql.trimmed().isEmpty())
        throw DatabaseError(QStringLiteral("查询没有语句。"));
    close();
    Connection &c = connection();
    c.open();
    try {
        prepareStatement();
        bindParameters();
    } catch (const DatabaseError &) {
        finishStatement();
        c.queryFinished();
        throw;
    }
    std::optional<QSqlError> failure = executeStatement();
    const std::optional<int> affected =
        failure ? std::nullopt : std::optional<int>(d->statement->numRowsAffected());
    finishStatement();
    c.queryFinished();
    if (failure && !(duplicateRefused && causeOf(*failure) == DatabaseError::Cause::DuplicateKey))
        throw failureOf(*failure);
    return affected;
}

int Query::execSql(const QString &sql, const QVariantList &values)
{
    setSqlAndValues(sql, values);
    return execSql();
}

void Query::setSqlAndValues(const QString &sql, const QVariantList &values)
{
    setSql(sql);
    for (const QVariant &value : values)
        addParameter(value);
}

bool Query::isOpen() const
{
    return d->open;
}

void Query::closeQuietly()
{
    d->open = false;
    d->columnNames.clear();
    d->columnByName.clear();
    d->columnKinds.clear();
    d->dateTimeText.clear();
    d->rows.clear();
    d->heldBytes = 0;
    d->allFetched = false;
    d->current = -1;
    d->eof = true;
    d->paged = false;
    d->pageKeyColumn = -1;
    d->pageReader.reset();
    finishStatement();
}

void Query::closeForConnection()
{
    const bool wasOpen = d->open;
    closeQuietly();
    d->statement.reset();
    d->preparedSql.clear();
    if (wasOpen)
        emit closed();
}

void Query::detachConnection()
{
    const QSignalBlocker blocker(this);
    closeQuietly();
    d->statement.reset();
    d->connection = nullptr;
}

void Query::requireOpen() const
{
    if (!d->open)
        throw DatabaseError(QStringLiteral("查询没有打开。"));
}

void Query::prepareStatement()
{
    // A statement is prepared again when its text, or the number of its values, changed:
    // Qt keeps values bound earlier.
    resolveParameters();
    if (d->paged)
        addPageClause();
    if (d->statement && d->preparedSql == d->effectiveSql && d->boundCount == d->effectiveValues.size())
        return;
    d->statement.reset();
    d->preparedSql.clear();
    d->preparedYieldsRows.reset();
    Connection &c = connection();
    QSqlQuery statement(c.database());
    statement.setForwardOnly(true);
    c.armStatementClock();
    const auto disarm = qScopeGuard([&c] { c.disarmStatementClock(); });
    // Never fall back to running the text unprepared: that is how a second statement slips in.
    if (!statement.prepare(d->effectiveSql))
        throw DatabaseError(c.errorText(sqlErrorText(statement.lastError())));
    if (c.currentEngine() == Engine::ODBC)
        EngineSupport::setOdbcQueryTimeout(statement, c.statementTimeout());
    // Asked now, while the answer holds: once a cursor of the statement has been closed,
    // MariaDB's ODBC driver reports no result columns until the statement runs again.
    d->preparedYieldsRows = EngineSupport::yieldsRows(statement, c.currentEngine());
    d->statement = std::move(statement);
    d->preparedSql = d->effectiveSql;
    d->boundCount = d->effectiveValues.size();
}

// Named parameters become "?" here, so that every engine (and the ODBC binding of our own)
// sees positional ones. A text without named values goes to the engine unchanged.
void Query::resolveParameters()
{
    if (d->named.isEmpty()) {
        d->effectiveSql = d->sql;
        d->effectiveValues = d->parameters;
        return;
    }
    if (!d->parameters.isEmpty())
        throw DatabaseError(QStringLiteral("一条语句的参数只能按位置或只能按名称给出，不能混用。"));
    const NamedStatement statement = toPositional(d->sql);
    QVariantList values;
    for (const QString &name : statement.names) {
        const auto it = std::find_if(d->named.cbegin(), d->named.cend(),
                                     [&name](const auto &entry) { return entry.first == name; });
        if (it == d->named.cend())
            throw DatabaseError(QStringLiteral("参数:%1没有给出值。").arg(name));
        values.append(it->second);
    }
    for (const auto &entry : std::as_const(d->named)) {
        if (!statement.names.contains(entry.first))
            throw DatabaseError(QStringLiteral("语句中没有参数:%1。").arg(entry.first));
    }
    d->effectiveSql = statement.sql;
    d->effectiveValues = values;
}

void Query::bindParameters()
{
    const Engine engine = connection().currentEngine();
    if (engine == Engine::ODBC) {
        d->odbcParameters.bind(*d->statement, d->effectiveValues);
        return;
    }
    for (qsizetype i = 0; i < d->effectiveValues.size(); ++i) {
        const QVariant &value = d->effectiveValues.at(i);
        d->statement->bindValue(int(i), forBinding(value, engine));
    }
}

void Query::execute()
{
    if (const std::optional<QSqlError> failure = executeStatement())
        throw failureOf(*failure);
}

std::optional<QSqlError> Query::executeStatement()
{
    d->engineTime = {};
    d->timedOut = false;
    const auto timed = runTimed();
    if (d->statement->exec())
        return std::nullopt;
    // Told now: the clock is disarmed once the run ends, before the error is worded.
    d->timedOut = connection().statementExpired();
    return d->statement->lastError();
}

DatabaseError::Cause Query::causeOf(const QSqlError &error) const
{
    return EngineSupport::causeOf(error, connection().currentEngine());
}

DatabaseError Query::failureOf(const QSqlError &error) const
{
    const Connection &c = connection();
    return DatabaseError(d->timedOut ? c.statementTimeoutText() : c.errorText(sqlErrorText(error)), causeOf(error));
}

void Query::finishStatement()
{
    if (d->statement)
        d->statement->finish();
}

void Query::describeColumns()
{
    const Engine engine = connection().currentEngine();
    const QSqlRecord record = d->statement->record();
    for (int i = 0; i < record.count(); ++i) {
        const QString name = record.fieldName(i);
        d->columnNames.append(name);
        if (!d->columnByName.contains(name.toLower()))
            d->columnByName.insert(name.toLower(), i);
        // Qt reports most SQLite columns as text; the declared type tells what they are.
        const QString declared = engine == Engine::SQLite ? EngineSupport::sqliteDeclaredType(*d->statement, i)
                                                          : QString();
        const QList<FieldKind> kinds = declared.isEmpty()
            ? EngineSupport::kindsOfMetaType(record.field(i).metaType().id(), engine)
            : EngineSupport::kindsOfSqliteType(declared);
        d->columnKinds.append(kinds);
        d->dateTimeText.append(engine == Engine::SQLite && kinds == QList<FieldKind>{FieldKind::DateTime});
    }
}

void Query::checkDeclaredFields()
{
    for (const FieldDef &field : std::as_const(d->fields)) {
        const int column = columnIndex(field.name);
        if (column < 0)
            throw DatabaseError(QStringLiteral("结果中没有声明字段所对应的列“%1”。").arg(field.name));
        const QList<FieldKind> &kinds = d->columnKinds.at(column);
        if (!kinds.contains(field.kind)) {
            const QString held = kinds.isEmpty() ? QStringLiteral("其他类型的值")
                                                 : EngineSupport::kindName(kinds.first());
            throw DatabaseError(QStringLiteral("结果的列“%1”存放的是%2，而不是声明字段所要求的%3。")
                                    .arg(d->columnNames.at(column), held, EngineSupport::kindName(field.kind)));
        }
    }
}

int Query::columnIndex(const QString &name) const
{
    return d->columnByName.value(name.toLower(), -1);
}

// Arms the statement clock with what is left of the statement's time; the time until the
// returned guard ends counts as spent. One budget for running and reading: a statement
// whose rows trickle in is bounded as a whole, not row by row.
Query::TimedRun Query::runTimed()
{
    Connection &c = connection();
    c.armStatementClock(d->engineTime);
    return TimedRun(this, std::chrono::steady_clock::now());
}

Query::TimedRun::~TimedRun()
{
    m_query->d->engineTime += std::chrono::steady_clock::now() - m_start;
    if (m_query->d->connection)
        m_query->d->connection->disarmStatementClock();
}

bool Query::fetchRow()
{
    Connection &c = connection();
    const auto timed = runTimed();
    if (!d->statement->next()) {
        if (d->statement->lastError().isValid())
            throw DatabaseError(c.errorText(sqlErrorText(d->statement->lastError())));
        d->allFetched = true;
        finishStatement();   // releases the engine's cursor and read lock early
        return false;
    }
    QList<QVariant> row = statementRow();
    if (d->rowLimit > 0)
        holdWithinLimit(row);
    d->rows.append(std::move(row));
    return true;
}

namespace {

qint64 heldSize(const QVariant &value)
{
    qint64 size = sizeof(QVariant);
    if (value.typeId() == QMetaType::QString)
        size += 32 + qint64(sizeof(QChar)) * static_cast<const QString *>(value.constData())->size();
    else if (value.typeId() == QMetaType::QByteArray)
        size += 32 + static_cast<const QByteArray *>(value.constData())->size();
    return size;
}

} // namespace

void Query::holdWithinLimit(const QList<QVariant> &row)
{
    qint64 size = 64;
    for (const QVariant &value : row)
        size += heldSize(value);
    if (d->rows.size() >= d->rowLimit || d->heldBytes + size > MaxHeldBytes)
        throw DatabaseError(QStringLiteral("查询结果太大（超过%1行或%2 MB），无法全部列出，请缩小查询范围。")
                                .arg(d->rowLimit)
                                .arg(MaxHeldBytes >> 20),
                            DatabaseError::Cause::TooLarge);
    d->heldBytes += size;
}

void Query::setRowLimit(int rows)
{
    d->rowLimit = qMax(0, rows);
}

int Query::rowLimit() const
{
    return d->rowLimit;
}

void Query::takeResult(Query &other)
{
    if (&other == this || other.d->connection != d->connection || !other.d->open || !other.d->allFetched
        || other.d->paged)
        throw DatabaseError(QStringLiteral("查询只能接过同一连接上另一查询的完整结果。"));
    close();
    d->sql = other.d->sql;
    d->parameters = other.d->parameters;
    d->named = other.d->named;
    d->columnNames = std::move(other.d->columnNames);
    d->columnByName = std::move(other.d->columnByName);
    d->columnKinds = std::move(other.d->columnKinds);
    d->dateTimeText = std::move(other.d->dateTimeText);
    d->rows = std::move(other.d->rows);
    d->heldBytes = std::exchange(other.d->heldBytes, 0);
    d->allFetched = true;
    d->open = true;
    other.close();
    announceOpen();
}

QList<QVariant> Query::statementRow() const
{
    QList<QVariant> row;
    row.reserve(d->columnNames.size());
    for (int i = 0; i < d->columnNames.size(); ++i)
        row.append(d->statement->value(i));
    return row;
}

void Query::fetchUpTo(int rowCount)
{
    if (d->paged)
        return fetchPages(rowCount);
    const int before = int(d->rows.size());
    while (d->rows.size() < rowCount && !d->allFetched && fetchRow()) {
    }
    emitFetched(before);
}

void Query::fetchAll()
{
    if (d->paged)
        return fetchPages(PageReader::AllRows);
    const int before = int(d->rows.size());
    while (!d->allFetched && fetchRow()) {
    }
    emitFetched(before);
}

void Query::emitFetched(int oldCount)
{
    if (d->rows.size() > oldCount)
        emit rowsFetched(oldCount, int(d->rows.size()) - 1);
}

int Query::recordCount() const
{
    requireOpen();
    // The MariaDB client holds the whole result already and knows its size.
    if (!d->allFetched && !d->paged && connection().currentEngine() == Engine::MariaDB && d->statement->size() >= 0)
        return d->statement->size();
    const_cast<Query *>(this)->fetchAll();
    return int(d->rows.size());
}

int Query::currentRow() const
{
    return d->current;
}

bool Query::eof() const
{
    return d->eof;
}

void Query::first()
{
    requireOpen();
    if (!d->rows.isEmpty()) {
        d->current = 0;
        d->eof = false;
    }
    emit afterScroll();
}

void Query::next()
{
    requireOpen();
    fetchUpTo(d->current + 2);
    if (d->current + 1 < d->rows.size()) {
        ++d->current;
        d->eof = false;
    } else {
        d->eof = true;
    }
    emit afterScroll();
}

void Query::prior()
{
    requireOpen();
    if (d->current > 0)
        --d->current;
    d->eof = d->rows.isEmpty();
    emit afterScroll();
}

void Query::last()
{
    requireOpen();
    fetchAll();
    if (!d->rows.isEmpty()) {
        d->current = int(d->rows.size()) - 1;
        d->eof = false;
    }
    emit afterScroll();
}

void Query::moveTo(int row)
{
    requireOpen();
    if (row >= 0)
        fetchUpTo(row + 1);
    if (row < 0 || row >= d->rows.size())
        throw DatabaseError(QStringLiteral("第%1行不存在。").arg(row));
    if (row == d->current && !d->eof)
        return;
    d->current = row;
    d->eof = false;
    emit afterScroll();
}

Field Query::field(const QString &name) const
{
    requireOpen();
    const int column = columnIndex(name);
    if (column < 0)
        throw DatabaseError(QStringLiteral("找不到字段“%1”。").arg(name));
    return Field(d->columnNames.at(column), d->current < 0 ? QVariant() : storedValue(d->current, column));
}

int Query::columnCount() const
{
    return int(d->columnNames.size());
}

QString Query::columnName(int column) const
{
    return d->columnNames.value(column);
}

QVariant Query::storedValue(int row, int column) const
{
    const QVariant &value = d->rows.at(row).at(column);
    if (d->dateTimeText.at(column) && value.typeId() == QMetaType::QString) {
        const QDateTime parsed = Field::parseDateTime(value.toString());
        if (parsed.isValid())
            return parsed;
    }
    return value;
}

QVariant Query::valueAt(int row, int column) const
{
    if (!d->open || row < 0 || column < 0 || column >= d->columnNames.size())
        return {};
    const_cast<Query *>(this)->fetchUpTo(row + 1);
    return row < d->rows.size() ? storedValue(row, column) : QVariant();
}

int Query::fetchedRowCount() const
{
    return int(d->rows.size());
}

bool Query::canFetchMore() const
{
    return d->open && !d->allFetched;
}

void Query::fetchMore(int rows)
{
    if (canFetchMore())
        fetchUpTo(int(d->rows.size()) + qMax(1, rows));
}

void Query::setFetchInPages(int rowsPerPage, const QString &descendingKey)
{
    d->pageRows = qMax(0, rowsPerPage);
    d->pageKey = descendingKey;
}

// A row limit written after the statement is understood by these two engines alone. A
// statement held to reading is typed by the operator: nothing is written after it.
bool Query::readsInPages() const
{
    const Engine engine = connection().currentEngine();
    return d->pageRows > 0 && !d->readOnly && (engine == Engine::SQLite || engine == Engine::MariaDB);
}

void Query::openInPages()
{
    Connection &c = connection();
    try {
        d->paged = true;
        d->pageReader.emplace(d->pageRows, !d->pageKey.isEmpty());
        d->pageRequest = d->pageReader->request(0, 1);
        prepareForRows();
        d->open = true;
        takePages(1);   // the first page; no rowsFetched before opened()
    } catch (const DatabaseError &) {
        closeQuietly();
        c.queryFinished();
        throw;
    }
    announceOpen();
}

// On a line of its own, so that a closing line comment cannot swallow it. A keyed page reads
// the statement as a derived table, so that the key's bound stands apart from the statement's
// own conditions; both engines merge it into one statement that walks the key's index.
void Query::addPageClause()
{
    const PageReader::Request &request = d->pageRequest;
    if (d->pageKey.isEmpty()) {
        d->effectiveSql += QStringLiteral("\nlimit ? offset ?");
        d->effectiveValues << QVariant(request.limit) << QVariant(request.offset);
        return;
    }
    QString sql = QStringLiteral("select * from (\n") + d->effectiveSql + QStringLiteral("\n) as keyed_page");
    const QString order = QStringLiteral(" order by %1 desc limit ?").arg(d->pageKey);
    switch (request.bound) {
    case PageReader::Bound::None:
        sql += order;
        d->effectiveValues << QVariant(request.limit);
        break;
    case PageReader::Bound::Below:
        sql += QStringLiteral(" where %1 < ?").arg(d->pageKey) + order;
        d->effectiveValues << QVariant(request.key) << QVariant(request.limit);
        break;
    case PageReader::Bound::NullKeys:
        sql += QStringLiteral(" where %1 is null").arg(d->pageKey);
        break;
    }
    d->effectiveSql = sql;
}

void Query::fetchPages(qint64 rowCount)
{
    const int before = int(d->rows.size());
    try {
        takePages(rowCount);
    } catch (const DatabaseError &) {
        emitFetched(before);   // the pages read before the one that failed
        throw;
    }
    emitFetched(before);
}

void Query::takePages(qint64 rowCount)
{
    PageReader &reader = *d->pageReader;
    try {
        while (d->rows.size() < rowCount && !d->allFetched) {
            const qint64 held = d->rows.size();
            const PageReader::Request request = reader.request(held, rowCount - held);
            d->pageRequest = request;
            QList<QList<QVariant>> page = readPage();
            reader.setKeyColumn(d->pageKeyColumn);
            PageReader::Taken taken = reader.take(std::move(page), request);
            d->rows.append(std::move(taken.rows));
            d->allFetched = taken.complete;
        }
    } catch (const DatabaseError &) {
        d->allFetched = true;   // a page that fails ends the reading until the query opens again
        throw;
    }
}

// The page of d->pageRequest, read whole and finished at once.
QList<QList<QVariant>> Query::readPage()
{
    prepareStatement();
    const auto finish = qScopeGuard([this] { finishStatement(); });
    bindParameters();
    execute();
    if (d->columnNames.isEmpty()) {
        if (!d->statement->isSelect())
            throw noRowsError();
        describeColumns();
        checkDeclaredFields();
        if (!d->pageKey.isEmpty()) {
            d->pageKeyColumn = columnIndex(d->pageKey);
            if (d->pageKeyColumn < 0)
                throw DatabaseError(QStringLiteral("结果中没有用来分页读取的列“%1”。").arg(d->pageKey));
        }
    }
    Connection &c = connection();
    QList<QList<QVariant>> rows;
    {
        const auto timed = runTimed();
        while (d->statement->next())
            rows.append(statementRow());
        if (d->statement->lastError().isValid())
            throw DatabaseError(c.errorText(sqlErrorText(d->statement->lastError())));
    }
    return rows;
}
