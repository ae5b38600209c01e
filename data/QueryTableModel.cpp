/*
 * Adapts a Query's rows to a Qt table view, matching each grid column once by case-insensitive
 * name to a query column and showing only the rows the query has fetched so far. The query's
 * opened and closed signals rebuild that mapping and the row count, rowsFetched appends rows, and
 * afterScroll moves the bound selection to the cursor. A change of the selection's current row
 * moves the cursor back, and m_syncing stops each direction from echoing into the other. Fetch and
 * move failures are emitted as failed() rather than thrown into Qt.
 */
#include "QueryTableModel.h"

#include "DatabaseError.h"
#include "DateTimeText.h"
#include "Query.h"

#include <QDateTime>
#include <QItemSelectionModel>
#include <QScopedValueRollback>

QueryTableModel::QueryTableModel(Query &query, QList<GridColumn> columns, QObject *parent)
    : QAbstractTableModel(parent)
    , m_query(&query)
    , m_columns(std::move(columns))
{
    connect(&query, &Query::opened, this, &QueryTableModel::reset);
    connect(&query, &Query::closed, this, &QueryTableModel::reset);
    connect(&query, &Query::rowsFetched, this, &QueryTableModel::rowsArrived);
    connect(&query, &Query::afterScroll, this, &QueryTableModel::followCursor);
    // The QPointer alone would go null without telling views, so the model is reset here as well.
    connect(&query, &QObject::destroyed, this, &QueryTableModel::queryDestroyed);
    reset();
}

void QueryTableModel::queryDestroyed()
{
    qWarning("QueryTableModel: its query was destroyed first; the grid is left empty");
    beginResetModel();
    m_query = nullptr;
    m_queryColumns.clear();
    m_rows = 0;
    endResetModel();
}

void QueryTableModel::reset()
{
    beginResetModel();
    m_queryColumns.clear();
    for (const GridColumn &column : std::as_const(m_columns)) {
        int found = -1;
        // A grid column with no matching query column stays -1, which queryColumn then reports for
        // it.
        for (int i = 0; m_query && i < m_query->columnCount() && found < 0; ++i) {
            if (m_query->columnName(i).compare(column.fieldName, Qt::CaseInsensitive) == 0)
                found = i;
        }
        m_queryColumns.append(found);
    }
    // Only an open query contributes rows; the count starts at what the query already holds.
    m_rows = m_query && m_query->isOpen() ? m_query->fetchedRowCount() : 0;
    endResetModel();
    // The first screen: a view fetches the rest as it scrolls.
    if (m_rows < FetchBatch && canFetchMore({}))
        fetch(FetchBatch - m_rows);
    // The reset dropped the view's current index, so the selection is placed on the cursor's row
    // again.
    followCursor();
}

void QueryTableModel::rowsArrived(int first, int last)
{
    // The reported range may overlap rows already counted: rows 200–299 arriving with m_rows at
    // 250 insert only 250–299.
    if (last < m_rows)
        return;
    beginInsertRows({}, qMax(first, m_rows), last);
    m_rows = last + 1;
    endInsertRows();
}

int QueryTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int QueryTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

int QueryTableModel::queryColumn(int column) const
{
    return m_queryColumns.value(column, -1);
}

QVariant QueryTableModel::data(const QModelIndex &index, int role) const
{
    if (!m_query || !index.isValid() || index.row() >= m_rows || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const QVariant value = m_query->valueAt(index.row(), queryColumn(index.column()));
    if (role == Qt::DisplayRole && value.typeId() == QMetaType::QDateTime) {
        const QString format = m_columns.at(index.column()).displayFormat;
        // An empty displayFormat falls back to the shared default format.
        return value.toDateTime().toString(format.isEmpty() ? DateTimeText::Format : format);
    }
    return value;
}

QVariant QueryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_columns.at(section).title;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_columns.at(section).titleAlignment);
    return {};
}

Qt::ItemFlags QueryTableModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

bool QueryTableModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_query && m_query->canFetchMore();
}

void QueryTableModel::fetchMore(const QModelIndex &parent)
{
    if (!parent.isValid())
        fetch(FetchBatch);
}

void QueryTableModel::fetch(int rows)
{
    if (!m_query)
        return;
    try {
        m_query->fetchMore(rows);
    } catch (const DatabaseError &error) {
        emit failed(error.text());
    }
}

void QueryTableModel::bindSelection(QItemSelectionModel *selection)
{
    // Drops every connection from the earlier selection so it no longer drives the cursor.
    if (m_selection)
        disconnect(m_selection, nullptr, this, nullptr);
    m_selection = selection;
    connect(selection, &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { followSelection(current); });
    followCursor();
}

void QueryTableModel::setFollowingCursor(bool follow)
{
    m_followingCursor = follow;
    followCursor();
}

void QueryTableModel::followCursor()
{
    // With no columns there is no valid index to select, so nothing is synced.
    if (!m_followingCursor || !m_selection || m_syncing || m_selection->model() != this || m_columns.isEmpty())
        return;
    const QScopedValueRollback<bool> syncing(m_syncing, true);
    const int row = m_query && m_query->isOpen() ? m_query->currentRow() : -1;
    // A cursor on a row the view has not received yet clears the selection rather than pointing
    // past the model.
    if (row < 0 || row >= m_rows) {
        m_selection->clear();
        return;
    }
    if (m_selection->currentIndex().row() == row)
        return;
    // Keeps the column the user was on, clamped to the grid; no current column (-1) becomes column
    // 0.
    const int column = qMax(0, m_selection->currentIndex().column());
    m_selection->setCurrentIndex(index(row, qMin(column, columnCount() - 1)),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void QueryTableModel::followSelection(const QModelIndex &current)
{
    if (m_syncing || !current.isValid() || !m_query || !m_query->isOpen())
        return;
    const QScopedValueRollback<bool> syncing(m_syncing, true);
    try {
        m_query->moveTo(current.row());
    } catch (const DatabaseError &error) {
        emit failed(error.text());
    }
}
