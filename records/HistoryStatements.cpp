/*
 * Builds the history window's statements as SQL text plus named parameters, binding :start and
 * :end from dayStart and dayEnd. filter sorts by ID, highest first, and reports ID as its key. On
 * SQLite a caller can run rowsInRange, then rowsOutsideRange when needsRowsOutside says so, and
 * let readingFor choose which index the filter walks.
 */
#include "HistoryStatements.h"

#include "DateTimeText.h"

namespace HistoryStatements {

namespace {

// This is both the sort column and the descendingKey that filter and replies report, so the two
// can never differ.
const QString OrderKey = QStringLiteral("ID");

QString containing(const QString &number)
{
    // Wraps the number in %, so LIKE matches it anywhere: 138 becomes %138%.
    return QLatin1Char('%') + number + QLatin1Char('%');
}

QString tableOf(List list)
{
    return list == List::Sent ? QStringLiteral("sendHis") : QStringLiteral("Rece");
}

} // namespace

List listOfKind(int kindIndex)
{
    return kindIndex == 0 ? List::Sent : List::Received;
}

Statement sentList()
{
    return {QStringLiteral("select * from sendHis"), {}, {}};
}

Statement filter(List list, const QDate &first, const QDate &last, const QString &number, RangeReading reading)
{
    // A unary plus keeps SQLite off the SendTime index; MariaDB drops it.
    const QString time = reading == RangeReading::WalkIdIndex ? QStringLiteral("+SendTime") : QStringLiteral("SendTime");
    // Both bounds are bound as text, so choosing one day as both first and last covers that day
    // from 00:00:00 to 23:59:59.
    Statement statement{QStringLiteral("select * from %1 where %2 between :start and :end").arg(tableOf(list), time),
                        {{QStringLiteral("start"), dayStart(first)}, {QStringLiteral("end"), dayEnd(last)}},
                        OrderKey};
    if (!number.isEmpty()) {
        statement.sql += QStringLiteral(" and ReceMobile like :number");
        statement.parameters.append({QStringLiteral("number"), containing(number)});
    }
    statement.sql += QStringLiteral(" order by %1 desc").arg(OrderKey);
    return statement;
}

// For example, 50000 rows inside and 30000 outside give WalkIdIndex, and 50000 inside with 80000
// outside give SortRange. With 250000 inside the answer is WalkIdIndex without counting the rows
// outside.
RangeReading readingFor(qint64 rowsInRange, qint64 rowsOutside)
{
    if (rowsInRange < SortedRangeRows)
        return RangeReading::SortRange;
    if (rowsInRange >= WideRangeRows || rowsOutside < rowsInRange)
        return RangeReading::WalkIdIndex;
    return RangeReading::SortRange;
}

bool needsRowsOutside(qint64 rowsInRange)
{
    return rowsInRange >= SortedRangeRows && rowsInRange < WideRangeRows;
}

Statement rowsInRange(List list, const QDate &first, const QDate &last)
{
    // The inner limit stops counting at WideRangeRows, the point past which readingFor's answer no
    // longer changes. MariaDB requires an alias on the derived table.
    return {QStringLiteral("select count(*) from (select 1 from %1 where SendTime between :start and :end limit %2) as inRange")
                .arg(tableOf(list))
                .arg(WideRangeRows),
            {{QStringLiteral("start"), dayStart(first)}, {QStringLiteral("end"), dayEnd(last)}},
            {}};
}

Statement rowsOutsideRange(List list, const QDate &first, const QDate &last, qint64 bound)
{
    // Each side is its own capped count, so the sum can be at most twice the bound.
    const QString side = QStringLiteral("(select count(*) from (select 1 from %1 where SendTime %2 limit %3) as %4)");
    const QString table = tableOf(list);
    return {QStringLiteral("select ") + side.arg(table, QStringLiteral("< :start")).arg(bound).arg(QStringLiteral("earlier"))
                + QStringLiteral(" + ") + side.arg(table, QStringLiteral("> :end")).arg(bound).arg(QStringLiteral("later")),
            {{QStringLiteral("start"), dayStart(first)}, {QStringLiteral("end"), dayEnd(last)}},
            {}};
}

Statement replies(const QString &number)
{
    return {QStringLiteral("select * from Rece where ReceMobile like :number order by %1 desc").arg(OrderKey),
            {{QStringLiteral("number"), containing(number)}},
            OrderKey};
}

QString dayStart(const QDate &day)
{
    return day.toString(DateTimeText::DateFormat) + QStringLiteral(" 00:00:00");
}

QString dayEnd(const QDate &day)
{
    return day.toString(DateTimeText::DateFormat) + QStringLiteral(" 23:59:59");
}

} // namespace HistoryStatements
