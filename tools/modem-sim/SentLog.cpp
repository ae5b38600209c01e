/*
 * Collects the parts of each sent message and appends the message to a JSON-lines file once every
 * part is in; a single-part message is written at once.
 */
#include "SentLog.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

void SentLog::add(const Pdu::SubmitPart &part)
{
    if (part.allParts <= 1) {
        write({part});
        return;
    }
    // Number, reference and part count together key a message, so parts of different messages
    // never mix. The QMap keeps parts in part order, and a repeated part number replaces the
    // earlier part rather than counting twice.
    const QString key = part.number + QLatin1Char('/') + QString::number(part.reference) + QLatin1Char('/')
        + QString::number(part.allParts);
    Pending &pending = m_pending[key];
    pending.parts.insert(part.partNumber, part);
    if (pending.parts.size() < part.allParts)
        return;
    const QList<Pdu::SubmitPart> parts = pending.parts.values();
    m_pending.remove(key);
    write(parts);
}

void SentLog::write(const QList<Pdu::SubmitPart> &parts)
{
    QString text;
    QJsonArray pdus;
    for (const Pdu::SubmitPart &p : parts) {
        text += p.text;
        pdus.append(QString::fromLatin1(p.hex));
    }
    // Number, coding and SMSC come from the lowest-numbered part; with no log path the line is
    // built and then dropped.
    const Pdu::SubmitPart &first = parts.first();
    const QJsonObject line{
        {QStringLiteral("number"), first.number},
        {QStringLiteral("text"), text},
        {QStringLiteral("parts"), int(parts.size())},
        {QStringLiteral("coding"), QString::fromLatin1(Pdu::codingName(first.coding))},
        {QStringLiteral("smsc"), first.smsc},
        {QStringLiteral("pdus"), pdus},
    };
    if (m_path.isEmpty())
        return;
    QFile file(m_path);
    if (file.open(QIODevice::Append)) {
        file.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
        file.close();
    }
}
