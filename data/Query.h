#pragma once

#include "Field.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <memory>

class Connection;

// A dataset on one Connection: a statement, positional "?" parameters, and either
// open() (rows, with a cursor) or execSql() (no rows). Every failure throws DatabaseError.
// Rows are fetched lazily as the cursor or recordCount() needs them.
class Query : public QObject
{
    Q_OBJECT

public:
    explicit Query(Connection &connection, QObject *parent = nullptr);
    ~Query() override;

    Connection &connection() const;

    void setSql(const QString &sql);   // also clears the parameters
    QString sql() const;
    void addParameter(const QVariant &value);   // binds the next "?"
    void clearParameters();

    // Declared fields, checked when the query opens: each must be a result column of the
    // same kind (names without regard to case); further columns are ignored.
    void setFields(const QList<FieldDef> &fields);
    QList<FieldDef> fields() const;

    void open();      // opens the connection on demand; cursor on the first row if any
    void close();     // the connection may close itself afterwards
    int execSql();    // runs a statement without rows; returns the rows affected (-1 unknown)
    bool isOpen() const;

    int recordCount() const;   // fetches the whole result when it must
    int currentRow() const;    // -1 when there is no row
    bool eof() const;          // past the last row, or no rows
    void first();
    void next();
    void prior();
    void last();
    void moveTo(int row);

    // The current row's value by column name, without regard to case.
    Field field(const QString &name) const;   // throws DatabaseError when there is no such column
    int columnCount() const;
    QString columnName(int column) const;
    QVariant valueAt(int row, int column) const;   // for the table model; fetches as needed
    int fetchedRowCount() const;
    bool canFetchMore() const;
    void fetchMore(int rows);

signals:
    void afterScroll();        // after every move to another row, and after an open that yields rows
    void opened();
    void closed();
    void rowsFetched(int first, int last);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
