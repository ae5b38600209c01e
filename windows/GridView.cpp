/*
 * Sets up a table view as a read-only grid of single whole rows over a query model.
 */
#include "GridView.h"

#include "QueryTableModel.h"

#include <QAbstractItemView>
#include <QTableView>

void bindView(QueryTableModel &model, QTableView *view)
{
    view->setModel(&model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Only after setModel does the view hold the selection model that belongs to this model;
    // binding it earlier would bind the old one.
    model.bindSelection(view->selectionModel());
}
