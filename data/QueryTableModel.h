#pragma once

#include "Query.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QString>

class QItemSelectionModel;

// One grid column: the query's field it shows, its title and the title's alignment.
// A date-time shows in displayFormat (default DateTimeText::Format).
struct GridColumn
{
    GridColumn(QString field, QString columnTitle, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter,
               QString format = {})
        : fieldName(std::move(field))
        , title(std::move(columnTitle))
        , titleAlignment(alignment)
        , displayFormat(std::move(format))
    {
    }

    QString fieldName;
    QString title;
    Qt::Alignment titleAlignment;
    QString displayFormat;
};

// A read-only grid over a Query. Rows come in as the view asks for them (canFetchMore /
// fetchMore), so a large result is never read whole just to be shown. The query's
// cursor and the view's current row follow each other once bound with bindSelection().
// A fetch that fails is reported by failed(); Qt never sees the error. A query destroyed
// before its model leaves the model empty, with a warning: never a dangling reference.
class QueryTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int FetchBatch = 256;

    QueryTableModel(Query &query, QList<GridColumn> columns, QObject *parent = nullptr);

    Query *query() const { return m_query; }
    const QList<GridColumn> &columns() const { return m_columns; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // Keeps the selection's current row and the query's cursor together.
    void bindSelection(QItemSelectionModel *selection);
    // Off, the selection stays where it is while the cursor moves (a walk over every row);
    // switched on again, it moves to the cursor's row once.
    void setFollowingCursor(bool follow);

signals:
    void failed(const QString &text);

private:
    void reset();
    void queryDestroyed();
    void fetch(int rows);
    void rowsArrived(int first, int last);
    void followCursor();
    void followSelection(const QModelIndex &current);
    int queryColumn(int column) const;

    QPointer<Query> m_query;
    QList<GridColumn> m_columns;
    QList<int> m_queryColumns;   // grid column -> query column, -1 when absent
    int m_rows = 0;
    bool m_syncing = false;
    bool m_followingCursor = true;
    QPointer<QItemSelectionModel> m_selection;
};
