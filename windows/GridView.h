#pragma once

class QTableView;
class QueryTableModel;

// Shows `model` in `view` as a read-only grid of whole rows, one selected at a time,
// whose current row and the query's cursor follow each other.
void bindView(QueryTableModel &model, QTableView *view);
