/*
 * Sizes and bounds each paged statement and trims what it brings back. request() takes the largest
 * of the rows wanted, rowsPerPage and half of what is held, then multiplies it by m_growth. take()
 * cuts the extra row that tells more follows; on a keyed read it cuts the whole run of the last
 * key instead. It records the last key for the next Below bound and turns to the NULL-key page
 * once keyed rows run out.
 */
#include "PageReader.h"

#include <algorithm>

namespace {

bool sameKey(const QVariant &a, const QVariant &b)
{
    // Two NULLs match, a NULL never matches a number, and numbers compare as 64-bit integers.
    return a.isNull() || b.isNull() ? a.isNull() == b.isNull() : a.toLongLong() == b.toLongLong();
}

} // namespace

PageReader::PageReader(int rowsPerPage, bool keyed)
    : m_keyed(keyed)
    , m_rowsPerPage(qMax(1, rowsPerPage))
{
}

PageReader::Request PageReader::request(qint64 held, qint64 wanted) const
{
    qint64 size = std::max({wanted, qint64(m_rowsPerPage), held / 2});
    if (m_keyed)
        size = std::min(size, MaxKeyedPage);
    // Capping at AllRows keeps the product from overflowing: a size of 2^40 with growth 4 stays
    // 2^40.
    size = size > AllRows / m_growth ? AllRows : size * m_growth;
    if (!m_keyed)
        return {held, size + 1};
    if (m_nullKeysNext)
        return {0, 0, Bound::NullKeys};
    if (!m_anyKeyHeld)
        return {0, size + 1, Bound::None};
    return {0, size + 1, Bound::Below, m_lastKey};
}

PageReader::Taken PageReader::take(QList<Row> page, const Request &request)
{
    // The NULL-key page has no limit, so it holds every row that is left.
    if (m_keyed && request.bound == Bound::NullKeys)
        return {std::move(page), true, false};
    const bool more = page.size() >= request.limit;
    if (more) {
        if (m_keyed) {
            // A NULL key equals a NULL key here: a run of them is left whole as any other.
            const QVariant last = page.last().at(m_keyColumn);
            while (!page.isEmpty() && sameKey(page.last().at(m_keyColumn), last))
                page.removeLast();
        } else {
            page.removeLast();
        }
        if (page.isEmpty()) {
            // A keyed page of 101 rows that all share one key empties entirely; the next request
            // asks four times as many rows.
            m_growth *= 4;
            return {{}, false, true};
        }
    }
    m_growth = 1;
    if (!m_keyed)
        return {std::move(page), !more, false};
    if (!page.isEmpty() && !page.last().at(m_keyColumn).isNull()) {
        m_anyKeyHeld = true;
        m_lastKey = page.last().at(m_keyColumn).toLongLong();
    }
    // The first page, read to its end, held every row; a later one only those with a key.
    if (!more && request.bound == Bound::Below) {
        m_nullKeysNext = true;
        const bool nothing = page.isEmpty();
        return {std::move(page), false, nothing};
    }
    return {std::move(page), !more, false};
}
