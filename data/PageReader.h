#pragma once

#include <QList>
#include <QVariant>
#include <QtGlobal>

// How a query read in pages takes its pages. Each page is a statement of its own, the
// query's statement followed by a row limit and an offset, read to its end at once, so
// no result stays pending on the connection between pages.
//
// Without a key, pages follow the offsets alone: right for a result in the table's own
// order, which grows only at its end.
//
// With a key (an integer column the statement orders by, highest first), rows that come
// in above the rows held (a newer row) shift the offsets; the pages then still hold every
// row once, and never a row that arrived above them:
//  - each page starts a little before the end of what is held; rows keyed at or above the
//    last held key are passed over, and a page that starts below it is asked again from
//    further back;
//  - a page never ends inside a run of equal keys (rows of equal key may come in another
//    order in each statement): the run of the last key is left to the next page, and a
//    page that is a single such run is asked again larger.
class PageReader
{
public:
    using Row = QList<QVariant>;

    struct Request
    {
        qint64 offset = 0;
        qint64 limit = 0;   // one row more than the page wants: it tells whether rows follow
    };

    struct Taken
    {
        QList<Row> rows;       // to append to the rows held
        bool complete = false; // the result has no further rows
        bool again = false;    // nothing taken: ask for the next request
    };

    // Rows wanted to mean "every row that is left".
    static constexpr qint64 AllRows = qint64(1) << 40;

    explicit PageReader(int rowsPerPage);
    // The key's column in the rows, once the first page has told the columns; -1: no key.
    void setKeyColumn(int column) { m_keyColumn = column; }

    // The next statement's limit and offset, with `held` rows held and `wanted` more wanted.
    // A page takes at least rowsPerPage rows and half of what is held, so reading deep into
    // a large result takes few statements.
    Request request(qint64 held, qint64 wanted) const;
    // What to take of the rows that `request` brought; `lastHeld` is the last row held.
    Taken take(QList<Row> page, const Row *lastHeld, const Request &request);

private:
    bool keyed() const { return m_keyColumn >= 0; }

    int m_rowsPerPage;
    int m_keyColumn = -1;
    qint64 m_overlap = 1;   // rows asked again before the end of what is held
    qint64 m_growth = 1;
};
