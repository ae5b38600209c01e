#pragma once

#include "Pdu.h"

#include <QHash>
#include <QMap>
#include <QString>

// Puts the parts of each sent message together and appends one JSON line per
// complete message: number, text, parts, coding, smsc, and the PDUs as they came, in order.
class SentLog
{
public:
    explicit SentLog(QString path) : m_path(std::move(path)) {}

    void add(const Pdu::SubmitPart &part);

private:
    struct Pending
    {
        QMap<int, Pdu::SubmitPart> parts;
    };

    void write(const QList<Pdu::SubmitPart> &parts);

    QString m_path;
    QHash<QString, Pending> m_pending;
};
