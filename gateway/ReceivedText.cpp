/*
 * Splits received text into records and fields, and cuts a message into pieces that fit the
 * received content column, counting characters rather than UTF-16 code units.
 */
#include "ReceivedText.h"

#include <algorithm>

QStringList splitText(const QString &text, const QString &delimiter)
{
    if (delimiter.isEmpty())
        return {text};
    return text.split(delimiter, Qt::KeepEmptyParts);
}

std::optional<ReceivedRecord> receivedRecord(const QStringList &fields)
{
    if (fields.size() < 5)
        return std::nullopt;
    return ReceivedRecord{fields.at(0), fields.at(1), fields.at(2), fields.at(3), fields.at(4)};
}

QStringList contentRows(const QString &text, int width)
{
    // A width below 1 becomes 1, so each pass always moves forward.
    width = std::max(width, 1);
    QStringList rows;
    qsizetype begin = 0;
    // The isEmpty test lets an empty text produce one empty piece.
    while (begin < text.size() || rows.isEmpty()) {
        qsizetype end = begin;
        for (int characters = 0; characters < width && end < text.size(); ++characters)
            end += text.at(end).isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate() ? 2 : 1;
        rows.append(text.mid(begin, end - begin));
        begin = end;
    }
    return rows;
}
