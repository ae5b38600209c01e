/*
 * Converts between hex PDUs and messages through libgammu; the helpers at the top translate its
 * text buffers to and from QString. decodeSubmit() reads what a client sends. encodeDeliver() has
 * libgammu split a text into parts, retypes each part as an SMS-DELIVER, encodes it into
 * libgammu's frame layout and cuts that frame back into a network-order PDU.
 */
#include "Pdu.h"

#include <gammu.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Gammu's text buffers are UTF-16 big-endian ending in two NUL bytes.
QString fromGammu(const unsigned char *text)
{
    QString out;
    // Steps one UTF-16 unit at a time, so a zero unit ends the text only at an even offset: the
    // bytes 00 41 00 00 give "A".
    for (size_t i = 0; text[i] != 0 || text[i + 1] != 0; i += 2)
        out.append(QChar(char16_t((text[i] << 8) | text[i + 1])));
    return out;
}

QByteArray toGammu(const QString &text)
{
    QByteArray out;
    for (QChar c : text) {
        out.append(char(c.unicode() >> 8));
        out.append(char(c.unicode() & 0xff));
    }
    out.append(2, '\0');
    return out;
}

void copyToGammu(unsigned char *dest, size_t size, const QString &text)
{
    const QByteArray bytes = toGammu(text);
    // Copies only when the text and its two-byte terminator fit; otherwise dest keeps what it
    // held.
    if (size_t(bytes.size()) <= size)
        std::memcpy(dest, bytes.constData(), size_t(bytes.size()));
}

Pdu::Coding codingOf(GSM_Coding_Type coding)
{
    switch (coding) {
    case SMS_Coding_Unicode_No_Compression:
    case SMS_Coding_Unicode_Compression:
        return Pdu::Coding::Ucs2;
    case SMS_Coding_8bit:
        return Pdu::Coding::Eight;
    default:
        return Pdu::Coding::Gsm7;
    }
}

QString partText(const GSM_SMSMessage &sms)
{
    // 8-bit parts hold raw bytes counted by Length rather than terminated UTF-16, so each byte
    // becomes one Latin-1 character.
    if (sms.Coding == SMS_Coding_8bit)
        return QString::fromLatin1(reinterpret_cast<const char *>(sms.Text), sms.Length);
    return fromGammu(sms.Text);
}

void setDateTime(GSM_DateTime &dt, const QDateTime &time)
{
    const QDate d = time.date();
    const QTime t = time.time();
    dt = GSM_DateTime{};
    dt.Year = d.year();
    dt.Month = d.month();
    dt.Day = d.day();
    dt.Hour = t.hour();
    dt.Minute = t.minute();
    dt.Second = t.second();
    dt.Timezone = 0;
}

// libgammu encodes into its own frame layout; the PDU is those fields in network order.
QByteArray deliverFromFrame(const unsigned char *frame, int length)
{
    const GSM_SMSMessageLayout &l = PHONE_SMSDeliver;
    QByteArray pdu;
    auto take = [&](int offset, int count) { pdu.append(reinterpret_cast<const char *>(frame + offset), count); };
    // The SMSC field's first byte counts the bytes after it, hence the + 1.
    take(l.SMSCNumber, frame[l.SMSCNumber] + 1);
    take(l.firstbyte, 1);
    // The sender's first byte counts digits, followed by a type byte and then two digits per byte:
    // 11 digits take 2 + 6 = 8 bytes.
    take(l.Number, 2 + (frame[l.Number] + 1) / 2);
    take(l.TPPID, 1);
    take(l.TPDCS, 1);
    take(l.DateTime, 7);
    take(l.TPUDL, 1);
    take(l.Text, length - l.Text);
    return pdu;
}

} // namespace

namespace Pdu {

bool decodeSubmit(const QByteArray &hex, SubmitPart &part)
{
    const QByteArray bytes = QByteArray::fromHex(hex);
    // fromHex skips characters that are not hex, so comparing the round trip with the trimmed
    // input, ignoring case, rejects such input and odd digit counts.
    if (bytes.isEmpty() || bytes.toHex().compare(hex.trimmed(), Qt::CaseInsensitive) != 0)
        return false;
    auto sms = std::make_unique<GSM_SMSMessage>();
    std::memset(sms.get(), 0, sizeof(GSM_SMSMessage));
    size_t end = 0;
    const GSM_Error error = GSM_DecodePDUFrame(nullptr, sms.get(), reinterpret_cast<const unsigned char *>(bytes.constData()),
                                               size_t(bytes.size()), &end, TRUE);
    if (error != ERR_NONE || sms->PDU != SMS_Submit)
        return false;
    part.number = fromGammu(sms->Number);
    part.smsc = fromGammu(sms->SMSC.Number);
    part.text = partText(*sms);
    part.coding = codingOf(sms->Coding);
    const bool concatenated = sms->UDH.Type != UDH_NoUDH && sms->UDH.AllParts > 1;
    // A part counts as concatenated only when it has a user data header announcing more than one
    // part. The 16-bit reference is used when it is not negative; a single message gets -1 and is
    // part 1 of 1.
    part.reference = concatenated ? (sms->UDH.ID16bit >= 0 ? sms->UDH.ID16bit : sms->UDH.ID8bit) : -1;
    part.partNumber = concatenated ? sms->UDH.PartNumber : 1;
    part.allParts = concatenated ? sms->UDH.AllParts : 1;
    part.hex = hex.trimmed().toUpper();
    return true;
}

int tpduLength(const QByteArray &hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex);
    // The first byte gives the SMSC prefix length: 30 bytes with a first byte of 7 leave 30 - 1 -
    // 7 = 22. The floor at 0 covers input shorter than its prefix claims.
    return bytes.isEmpty() ? 0 : std::max(0, int(bytes.size()) - 1 - static_cast<unsigned char>(bytes[0]));
}

QList<DeliverPdu> encodeDeliver(const QString &sender, const QDateTime &time, const QString &text,
                                const QString &smsc)
{
    QByteArray buffer = toGammu(text);
    GSM_MultiPartSMSInfo info;
    GSM_ClearMultiPartSMSInfo(&info);
    info.Class = -1;
    info.EntriesNum = 1;
    // Auto long text lets libgammu pick the coding and split the text into concatenated parts as
    // needed.
    info.Entries[0].ID = SMS_ConcatenatedAutoTextLong;
    info.Entries[0].Buffer = reinterpret_cast<unsigned char *>(buffer.data());
    auto multi = std::make_unique<GSM_MultiSMSMessage>();
    std::memset(multi.get(), 0, sizeof(GSM_MultiSMSMessage));
    if (GSM_EncodeMultiPartSMS(nullptr, &info, multi.get()) != ERR_NONE)
        return {};

    QList<DeliverPdu> parts;
    for (int i = 0; i < multi->Number; ++i) {
        GSM_SMSMessage &sms = multi->SMS[i];
        // Each part is retyped as a delivery and given the sender, SMSC and time, none of which
        // the multipart call was given.
        sms.PDU = SMS_Deliver;
        copyToGammu(sms.Number, sizeof(sms.Number), sender);
        copyToGammu(sms.SMSC.Number, sizeof(sms.SMSC.Number), smsc);
        setDateTime(sms.DateTime, time);
        unsigned char frame[1000] = {};
        int length = 0;
        // A part that fails to encode discards the whole message, including the parts already
        // done.
        if (GSM_EncodeSMSFrame(nullptr, &sms, frame, PHONE_SMSDeliver, &length, TRUE) != ERR_NONE)
            return {};
        const QByteArray pdu = deliverFromFrame(frame, length);
        // The TPDU length is the PDU less its SMSC prefix, as tpduLength() would compute it from
        // the hex.
        parts.append({pdu.toHex().toUpper(), int(pdu.size()) - (frame[PHONE_SMSDeliver.SMSCNumber] + 1)});
    }
    return parts;
}

const char *codingName(Coding coding)
{
    switch (coding) {
    case Coding::Ucs2:
        return "ucs2";
    case Coding::Eight:
        return "8bit";
    case Coding::Gsm7:
        break;
    }
    return "gsm7";
}

} // namespace Pdu
