#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Splits `text` at every occurrence of `delimiter`: k delimiters give k + 1 pieces,
// empty ones included; an empty delimiter gives the whole text as one piece.
QStringList splitText(const QString &text, const QString &delimiter);

// One record of the received text: index#state#number#text#time, further fields ignored.
struct ReceivedRecord
{
    QString index;
    QString state;
    QString number;
    QString text;
    QString time;
};

// The fields of one record, split at "#"; nothing for fewer than five fields (an
// empty piece gives one empty field).
std::optional<ReceivedRecord> receivedRecord(const QStringList &fields);

// The width of Rece.Content in characters, on every engine (data/schema/*.sql).
inline constexpr int ReceivedContentWidth = 400;

// A received text as consecutive pieces of at most `width` characters, in order; a
// character outside the BMP counts once and is never cut in two. An empty text gives one
// empty piece.
QStringList contentRows(const QString &text, int width = ReceivedContentWidth);
