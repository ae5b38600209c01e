#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// PDU coding for the simulator, done by libgammu so that the simulator speaks exactly
// what the library under test decodes and encodes.
namespace Pdu {

enum class Coding { Gsm7, Ucs2, Eight };

// One SMS-SUBMIT as a modem receives it after AT+CMGS.
struct SubmitPart
{
    QString number;
    QString smsc;
    QString text;
    Coding coding = Coding::Gsm7;
    int reference = -1; // concatenation reference; -1 for a single message
    int partNumber = 1;
    int allParts = 1;
    QByteArray hex;     // the PDU as it came, for checks against PDUs worked out by hand
};

// Decodes the hex PDU (with its SMSC prefix) that libgammu writes after the prompt.
// False when the hex or the PDU does not read.
bool decodeSubmit(const QByteArray &hex, SubmitPart &part);

// One stored SMS-DELIVER: the hex PDU with SMSC prefix and the TPDU length for +CMGL.
struct DeliverPdu
{
    QByteArray hex;
    int tpduLength = 0;
};

// Encodes a received message as a network delivers it: one PDU, or concatenated parts
// when the text is longer than one message. Empty on failure.
QList<DeliverPdu> encodeDeliver(const QString &sender, const QDateTime &time, const QString &text,
                                const QString &smsc);

// The TPDU length that +CMGL and +CMGR give for a hex PDU with its SMSC prefix: its bytes
// after the prefix, whatever they hold.
int tpduLength(const QByteArray &hex);

const char *codingName(Coding coding);

} // namespace Pdu
