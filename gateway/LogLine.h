#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The date-time text of a log line: "yyyy-M-d", then a blank and "H:mm:ss" unless hour,
// minute and second are all zero (milliseconds are ignored).
QString logDateTimeText(const QDateTime &when);

// Left-aligns `text` in a field of exactly `bytes` GB18030 bytes: padded with blanks,
// or cut after the last whole character that fits, the bytes left over becoming blanks.
QString fitToBytes(const QString &text, int bytes);

// "SMS-> ", the date-time text in 20 bytes, then `text` unchanged.
QString logLine(const QDateTime &when, const QString &text);

// Lines of a memo text: an empty last line after the final line break does not count.
int memoLineCount(const QString &text);

// The memo is emptied when it holds more lines than the limit (signed comparison).
inline bool memoOverLimit(int lineCount, qint32 limit)
{
    return lineCount > limit;
}

// The lines the about button writes into the log, the last naming the manual in
// `programDirectory` (given with its trailing separator).
QStringList aboutLines(const QString &programDirectory);
