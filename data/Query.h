#pragma once

#include "DatabaseError.h"
#include "Field.h"

#include <QList>
#include <QObject>
#include <QSqlError>
#include <QString>
#include <QVariant>
#include <chrono>
#include <memory>
#include <optional>

class Connection;
namespace EngineSupport {
class ReadingRun;
}

// A dataset on one Connection: a statement, positional "?" or named ":name" parameters, and either
// open() (rows, with a cursor) or execSql() (no rows). Every failure throws DatabaseError.
// Rows are fetched lazily as the cursor or recordCount() needs them.
//
// A statement is always prepared and its values always bound; a statement that fails to
// prepare fails, it is never run as plain text. open() refuses a statement that yields
// no rows before running it, and an empty statement. After open(), close(), execSql() and
// a failed open() the connection's on-demand close rule applies. The prepared statement
// is kept while the text stays the same, so a command query run again and again is
// prepared once.
class Query : public QObject
{
    Q_OBJECT

public:
    explicit Query(Connection &connection, QObject *parent = nullptr);
    ~Query() override;

    Connection &connection() const;

    void setSql(const QString &sql);   // also clears the parameters; closes an open query
    QString sql() const;
    // Binds the next "?". An invalid QVariant is NULL; a text, even an empty or null
    // QString, is a text. Texts arrive unchanged.
    void addParameter(const QVariant &value);
    // Binds every ":name" of the statement (outside quotes and comments), by name; a name
    // may stand more than once. A statement takes named or positional values, not both;
    // a name without a value, or a value without its name, fails when the statement runs.
    void setParameter(const QString &name, const QVariant &value);
    void clearParameters();

    // Declared fields, checked when the query opens: each must be a result column of the
    // same kind (names without regard to case); further columns are ignored.
    void setFields(const QList<FieldDef> &fields);
    QList<FieldDef> fields() const;

    // Holds the query to reading, for a statement typed by the operator: open() then refuses
    // a statement that could write or change the session, and runs it so that it cannot
    // write (see EngineSupport::requireReading and ReadingRun); never inside a transaction.
    // On ODBC the whole result is fetched when the query opens.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;

    // Bounds a list that holds its whole result: reading a row past `rows`, or past
    // MaxHeldBytes of values, throws DatabaseError (isTooLarge()) and leaves the query as a
    // failed open or fetch does. On MariaDB, also through ODBC, a query held to reading asks
    // the server for no more than one row past the bound. 0: no bound (the default).
    void setRowLimit(int rows);
    int rowLimit() const;
    static constexpr qint64 MaxHeldBytes = qint64(256) << 20;

    // Takes over the whole result of `other`, an open query on the same connection that has
    // read every row, with its statement and values; `other` closes. This query then stands
    // open on those rows as after open(), cursor on the first. So a list keeps what it shows
    // until a new result has been read whole.
    void takeResult(Query &other);

    // Reads the rows in pages (rowsPerPage at least), each page a short statement of its
    // own, read to its end at once. No result then stays pending on the connection, which
    // other statements share: MariaDB's client would otherwise hold the whole result, and a
    // pending SQLite statement would pin the connection's snapshot. For a statement with no
    // limit of its own.
    // `descendingKey` names the integer column it orders by, highest first: each page then
    // reads the statement's rows keyed below the last row held (the statement's text within
    // `select * from (...)`), so a page costs its own rows, not the rows before it. Without a
    // key the rows are in the table's own order, each page the statement followed by a row
    // limit and an offset (see PageReader). Takes effect at the next open, on SQLite and
    // MariaDB; on other engines the statement is read as one.
    void setFetchInPages(int rowsPerPage, const QString &descendingKey = {});

    void open();      // opens the connection on demand; cursor on the first row if any; no-op when open
    void close();     // the connection may close itself afterwards; no-op when closed
    int execSql();    // runs a statement without rows; returns the rows affected (-1 unknown)
    // setSql(sql), the values bound to its "?" in order, then execSql(). The same text run
    // again keeps its statement prepared.
    int execSql(const QString &sql, const QVariantList &values);
    // As execSql(sql, values), for an insert whose refusal as a duplicate key is a matter of
    // course: false then, without an exception (throwing costs more than a refused insert).
    // Every other failure throws.
    bool execSqlUnlessDuplicate(const QString &sql, const QVariantList &values);
    bool isOpen() const;

    // Cursor moves throw DatabaseError on a closed query. As in any dataset, first(),
    // next(), prior() and last() emit afterScroll every time,
    // also when they find no further row (next() on the last row sets eof() and stays) and
    // on an empty result (no current row: fields read NULL). moveTo() emits only when it
    // changes the row.
    int recordCount() const;   // throws when closed; fetches the whole result when it must
    int currentRow() const;    // -1 when there is no row
    bool eof() const;          // past the last row, or no rows
    void first();
    void next();
    void prior();
    void last();
    void moveTo(int row);      // throws for a row that does not exist

    // The current row's value by column name, without regard to case; NULL when there is
    // no current row. Throws DatabaseError when closed or when there is no such column.
    // On SQLite a column declared as a date-time reads as a QDateTime, as on the servers.
    Field field(const QString &name) const;
    int columnCount() const;
    QString columnName(int column) const;
    QVariant valueAt(int row, int column) const;   // for the table model; fetches as needed
    int fetchedRowCount() const;
    bool canFetchMore() const;
    void fetchMore(int rows);
    // Reads the rest of the result now. A list that holds its whole result leaves no
    // statement pending on the connection, which other statements share: a pending SQLite
    // statement pins the connection's snapshot, so it would not see what another program
    // writes, and its own next write would fail.
    void fetchAll();

signals:
    void afterScroll();        // after every cursor move (see above), and after an open that yields rows
    void opened();
    void closed();
    void rowsFetched(int first, int last);

private:
    friend class Connection;
    void closeForConnection();   // the connection closes: close, emit closed, drop the statement
    void detachConnection();     // the connection is destroyed
    void closeQuietly();
    void requireOpen() const;
    void prepareStatement();
    std::optional<bool> prepareForRows();
    void resolveParameters();
    void bindParameters();
    void execute();
    class TimedRun
    {
    public:
        TimedRun(Query *query, std::chrono::steady_clock::time_point start) : m_query(query), m_start(start) {}
        ~TimedRun();
        TimedRun(const TimedRun &) = delete;
        TimedRun &operator=(const TimedRun &) = delete;

    private:
        Query *m_query;
        std::chrono::steady_clock::time_point m_start;
    };
    [[nodiscard]] TimedRun runTimed();
    void setSqlAndValues(const QString &sql, const QVariantList &values);
    std::optional<QSqlError> executeStatement();
    std::optional<int> runCommand(bool duplicateRefused);
    DatabaseError::Cause causeOf(const QSqlError &error) const;
    DatabaseError failureOf(const QSqlError &error) const;
    void announceOpen();
    void requireReading(const std::optional<bool> &yieldsRows);
    void finishReading(EngineSupport::ReadingRun &run);
    void finishStatement();
    void checkDeclaredFields();
    void describeColumns();
    bool fetchRow();
    void holdWithinLimit(const QList<QVariant> &row);
    QList<QVariant> statementRow() const;
    bool readsInPages() const;
    void openInPages();
    void addPageClause();
    void fetchPages(qint64 rowCount);
    void takePages(qint64 rowCount);
    QList<QList<QVariant>> readPage();
    void fetchUpTo(int rowCount);
    void emitFetched(int oldCount);
    QVariant storedValue(int row, int column) const;
    int columnIndex(const QString &name) const;

    struct Private;
    std::unique_ptr<Private> d;
};
