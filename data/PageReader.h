#pragma once

#include <QList>
#include <QVariant>
#include <QtGlobal>

// How a query read in pages takes its pages. Each page is a statement of its own, read to
// its end at once, so no result stays pending on the connection between pages.
//
// Without a key, pages follow the offsets (the statement followed by a row limit and an
// offset): right for a result in the table's own order, which grows only at its end.
//
// With a key (an integer column the statement orders by, highest first), each page starts
// where the last one ended: the rows keyed below the last key held, highest first, so no
// page reads again the rows before it, and a row that comes in above the rows held (a
// newer row) never shows. Rows without a key come last, all in one page of their own.
// A page never ends inside a run of equal keys (rows of equal key may come in another
// order in each statement): the run of the last key is left to the next page, and a page
// that is a single such run is asked again larger.
class PageReader
{
public:
    using Row = QList<QVariant>;

    // Which rows a keyed page asks for.
    enum class Bound {
        None,      // from the highest key
        Below,     // keyed below `key`
        NullKeys,  // every row without a key, no limit
    };

    struct Request
    {
        qint64 offset = 0;   // pages without a key
        qint64 limit = 0;    // one row more than the page wants: it tells whether rows follow
        Bound bound = Bound::None;
        qint64 key = 0;      // Bound::Below
    };

    struct Taken
    {
        QList<Row> rows;       // to append to the rows held
        bool complete = false; // the result has no further rows
        bool again = false;    // nothing taken: ask for the next request
    };

    // Rows wanted to mean "every row that is left".
    static constexpr qint64 AllRows = qint64(1) << 40;
    // The most rows a keyed page asks for (unless a run of equal keys needs more), so
    // that no single page holds the caller long, however many rows are wanted.
    static constexpr qint64 MaxKeyedPage = 16384;

    PageReader(int rowsPerPage, bool keyed);
    // The key's column in the rows, once the first page has told the columns.
    void setKeyColumn(int column) { m_keyColumn = column; }

    // The next statement's request, with `held` rows held and `wanted` more wanted.
    // A page takes at least rowsPerPage rows and half of what is held, so reading deep into
    // a large result takes few statements; a keyed page at most MaxKeyedPage.
    Request request(qint64 held, qint64 wanted) const;
    // What to take of the rows that `request` brought.
    Taken take(QList<Row> page, const Request &request);

private:
    bool m_keyed;
    int m_rowsPerPage;
    int m_keyColumn = -1;
    qint64 m_growth = 1;
    bool m_anyKeyHeld = false;
    qint64 m_lastKey = 0;
    bool m_nullKeysNext = false;
};
