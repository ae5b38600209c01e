#include "ReceivedText.h"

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
