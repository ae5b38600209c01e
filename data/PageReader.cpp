#include "PageReader.h"

#include <algorithm>
#include <optional>

namespace {

using Key = std::optional<qint64>;

// Both engines sort NULL below every number, so last when highest comes first.
bool above(const Key &a, const Key &b)
{
    return a.has_value() && (!b.has_value() || *a > *b);
}

} // namespace

PageReader::PageReader(int rowsPerPage)
    : m_rowsPerPage(qMax(1, rowsPerPage))
{
}

PageReader::Request PageReader::request(qint64 held, qint64 wanted) const
{
    qint64 size = std::max({wanted, qint64(m_rowsPerPage), held / 2});
    size = size > AllRows / m_growth ? AllRows : size * m_growth;
    const qint64 overlap = keyed() ? std::min(held, m_overlap) : 0;
    return {held - overlap, overlap + size + 1};
}

PageReader::Taken PageReader::take(QList<Row> page, const Row *lastHeld, const Request &request)
{
    const auto keyOf = [this](const Row &row) {
        const QVariant &value = row.at(m_keyColumn);
        return value.isNull() ? Key() : Key(value.toLongLong());
    };
    const bool more = page.size() >= request.limit;
    if (keyed() && lastHeld) {
        const Key boundary = keyOf(*lastHeld);
        if (request.offset > 0 && (page.isEmpty() || above(boundary, keyOf(page.first())))) {
            m_overlap *= 8;   // the rows held moved down: look further back
            return {{}, false, true};
        }
        qsizetype passed = 0;
        while (passed < page.size() && !above(boundary, keyOf(page.at(passed))))
            ++passed;
        page.remove(0, passed);
    }
    if (more) {
        if (keyed()) {
            const Key last = page.isEmpty() ? Key() : keyOf(page.last());
            while (!page.isEmpty() && keyOf(page.last()) == last)
                page.removeLast();
        } else {
            page.removeLast();
        }
        if (page.isEmpty()) {
            m_growth *= 4;
            return {{}, false, true};
        }
    }
    m_overlap = 1;
    m_growth = 1;
    return {std::move(page), !more, false};
}
