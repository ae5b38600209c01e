#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <utility>

// The statements of the history window over sendHis and Rece. Their texts are fixed and
// every value travels as a parameter, so a row limit may follow any of them.
namespace HistoryStatements {

enum class List { Sent, Received };

struct Statement
{
    QString sql;
    QList<std::pair<QString, QString>> parameters;   // ":name" and its text
    QString descendingKey;                           // the column it sorts by, highest first, if any
};

// How a filter's list finds the rows of its day range, page by page, highest ID first.
enum class RangeReading {
    SortRange,    // through the SendTime index, sorting the range's rows below the page's
                  // bound: cheap while the range holds few rows
    WalkIdIndex,  // along the ID index from the page's bound, testing each row's time:
                  // cheap when the range holds most of the rows it passes
};

// On SQLite, which cannot tell how many rows a range holds, a filter counts them first
// (through the SendTime index, up to WideRangeRows) and, when they are many, the rows
// outside the range, which a walk along the ID index would pass.
constexpr int SortedRangeRows = 20000;
constexpr int WideRangeRows = 200000;
// SortRange for fewer than SortedRangeRows rows in the range; WalkIdIndex for
// WideRangeRows or more (sorting them for each page would cost more than the walk's
// passing the rows outside), and in between when fewer rows lie outside than inside.
RangeReading readingFor(qint64 rowsInRange, qint64 rowsOutside);
// Whether readingFor needs the rows outside.
bool needsRowsOutside(qint64 rowsInRange);

// The list that a filter fills for the kind chosen at `kindIndex`: 0 ("发送") the sent list,
// any other ("接收") the received list.
List listOfKind(int kindIndex);

// Every sent row, in the order the database keeps them.
Statement sentList();
// The rows of `list` whose SendTime lies within the days `first` to `last`, both whole, and,
// unless `number` is empty, whose ReceMobile contains `number` as a pattern ("%" and "_"
// keep their meaning; blanks count); newest first. SQLite follows `reading`; MariaDB weighs
// both indexes itself (it knows how many rows a range holds).
Statement filter(List list, const QDate &first, const QDate &last, const QString &number,
                 RangeReading reading = RangeReading::SortRange);
// The number of rows of `list` within the days `first` to `last`, counted through the
// SendTime index up to WideRangeRows.
Statement rowsInRange(List list, const QDate &first, const QDate &last);
// The number of rows of `list` before and after those days, up to `bound` on each side.
Statement rowsOutsideRange(List list, const QDate &first, const QDate &last, qint64 bound);
// The received rows whose ReceMobile contains `number` as a pattern, over all dates; newest
// first. An empty number matches every row that has one.
Statement replies(const QString &number);

// The range bounds: "yyyy-MM-dd 00:00:00" and "yyyy-MM-dd 23:59:59".
QString dayStart(const QDate &day);
QString dayEnd(const QDate &day);

} // namespace HistoryStatements
