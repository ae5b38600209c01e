/*
 * Simulates a modem's AT command interpreter, answering through the writer callback. feed splits
 * incoming bytes into carriage-return-ended lines, or, after AT+CMGS, into a hex PDU ended by
 * Ctrl-Z; the lines pass through handleLine to dispatch. Before each command, waiting inbox
 * messages are moved into numbered storage slots. list and read report slots and mark them read,
 * remove frees one, and finishPdu decodes a submitted message into the sent log. After silentAfter
 * commands the engine goes silent and drops all input until setSilent(false).
 */
#include "AtEngine.h"

#include <QHash>

#include <cstdio>

namespace {

// Ctrl-Z ends a PDU body; Escape cancels it.
constexpr char ctrlZ = 0x1a;
constexpr char escape = 0x1b;

QByteArray quoted(const QString &text)
{
    // toLatin1 turns characters outside Latin-1 into '?'.
    return '"' + text.toLatin1() + '"';
}

bool takeNumber(const QByteArray &text, int &value)
{
    // Fails on empty or non-numeric text, such as "AT+CMGR=x", and leaves value 0.
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}

} // namespace

AtEngine::AtEngine(const SimOptions &options, Writer writer)
    : m_options(options), m_writer(std::move(writer)), m_sentLog(options.sentLog), m_inbox(options.inbox)
{
}

// Either way, a half-read line or PDU is dropped. Leaving silence resets the count, so silentAfter
// starts over from zero.
void AtEngine::setSilent(bool silent)
{
    m_silent = silent;
    m_buffer.clear();
    m_awaitingPdu = false;
    if (!silent)
        m_commands = 0;
}

void AtEngine::feed(const QByteArray &bytes)
{
    if (m_silent)
        return;
    m_buffer += bytes;
    // The loop stops when the buffer is empty, when a terminator has not arrived yet, or when a
    // command has just turned the engine silent.
    while (!m_buffer.isEmpty() && !m_silent) {
        if (m_awaitingPdu) {
            const qsizetype end = m_buffer.indexOf(ctrlZ);
            const qsizetype cancel = m_buffer.indexOf(escape);
            // An Escape before any Ctrl-Z cancels the message and still answers OK.
            if (cancel >= 0 && (end < 0 || cancel < end)) {
                m_buffer.remove(0, cancel + 1);
                m_awaitingPdu = false;
                ok();
                continue;
            }
            // Without Ctrl-Z the partial PDU stays buffered for the next feed.
            if (end < 0)
                return;
            const QByteArray hex = m_buffer.left(end).trimmed();
            m_buffer.remove(0, end + 1);
            m_awaitingPdu = false;
            finishPdu(hex);
            continue;
        }
        // Lines end on CR only; the LF that follows a CR is stripped from the next line in
        // handleLine.
        const qsizetype end = m_buffer.indexOf('\r');
        if (end < 0)
            return;
        const QByteArray line = m_buffer.left(end);
        m_buffer.remove(0, end + 1);
        handleLine(line);
    }
}

void AtEngine::handleLine(QByteArray line)
{
    while (!line.isEmpty() && (line.front() == escape || line.front() == '\n'))
        line.remove(0, 1);
    if (line.trimmed().isEmpty())
        return;
    // A negative silentAfter never silences. With silentAfter 3, the fourth command gets no reply
    // and turns the engine silent.
    if (m_options.silentAfter >= 0 && m_commands >= m_options.silentAfter) {
        if (m_options.verbose)
            std::fprintf(stderr, "modem-sim: silent, dropped %s\n", line.constData());
        setSilent(true);
        return;
    }
    ++m_commands;
    if (m_options.verbose)
        std::fprintf(stderr, "modem-sim: << %s\n", line.constData());
    // The echo goes out before any inbox delivery or answer.
    if (m_echo)
        m_writer(line + '\r');
    deliverInbox();
    dispatch(line.trimmed());
}

void AtEngine::ok(const QByteArray &body)
{
    // Produces "\r\nOK\r\n", or the body on its own line, then a blank line, then OK.
    m_writer(body.isEmpty() ? QByteArray("\r\nOK\r\n") : "\r\n" + body + "\r\n\r\nOK\r\n");
}

// Commands with a fixed answer: OK alone, or one line before OK.
QByteArray AtEngine::fixedAnswer(const QByteArray &c) const
{
    static const QHash<QByteArray, QByteArray> answers{
        {"AT", ""}, {"AT+CMEE=1", ""}, {"AT+CHUP=?", ""}, {"AT+CFUN=1", ""}, {"AT+CMGF=0", ""},
        {"AT+CSCS?", "+CSCS: \"GSM\""}, {"AT+CSCS=?", "+CSCS: (\"GSM\",\"UCS2\",\"IRA\")"},
        {"AT+CGMR", "Kelmor modem-sim 1.0"}, {"AT+CGSN", "351234567890123"}, {"AT+CIMI", "460001234567890"},
        {"AT+CMGF=?", "+CMGF: (0)"}, {"AT+CPMS=?", "+CPMS: (\"SM\"),(\"SM\"),(\"SM\")"},
    };
    if (c == "AT+CGMI")
        return m_options.manufacturer.toLatin1();
    if (c == "AT+CGMM")
        return m_options.model.toLatin1();
    if (c == "AT+CSCA?")
        return "+CSCA: " + quoted(m_options.smsc) + ",145";
    if (c.startsWith("AT+CSCS=\"") || c.startsWith("AT+CSCA=") || c.startsWith("AT+CNMI="))
        return "";
    return answers.value(c, QByteArray()); // null: not a fixed command
}

void AtEngine::dispatch(const QByteArray &original)
{
    const QByteArray c = original.toUpper();
    int number = 0;
    // Fixed answers are checked first, so they win over every branch below.
    if (const QByteArray answer = fixedAnswer(c); !answer.isNull()) {
        ok(answer);
    } else if (c == "ATE1" || c == "ATE0") {
        m_echo = c == "ATE1";
        ok();
    } else if (c.startsWith("AT+CPMS")) {
        storageStatus(c.mid(7));
    } else if (c == "AT+CMGL" || c.startsWith("AT+CMGL=")) {
        // A bare AT+CMGL lists all (stat 4). "AT+CMGL=0" lists only slots still at stat 0; a
        // non-numeric argument answers CMS error 302.
        c.size() == 7 ? list(4) : takeNumber(c.mid(8), number) ? list(number) : cmsError(302);
    } else if (c.startsWith("AT+CMGR=")) {
        takeNumber(c.mid(8), number) ? read(number) : cmsError(302);
    } else if (c.startsWith("AT+CMGD=")) {
        // "AT+CMGD=3,0" deletes slot 3; anything after the comma is ignored.
        takeNumber(c.mid(8).split(',').first(), number) ? remove(number) : cmsError(302);
    } else if (c.startsWith("AT+CMGS=")) {
        // The length argument is ignored; after the "> " prompt, the next bytes are read as a PDU.
        m_awaitingPdu = true;
        m_writer("\r\n> ");
    } else {
        error();
    }
}

// With 2 slots used and capacity 10, "AT+CPMS?" answers "+CPMS: "SM",2,10,"SM",2,10,"SM",2,10". A
// set form is accepted only for SM storage.
void AtEngine::storageStatus(const QByteArray &args)
{
    const QByteArray used = QByteArray::number(usedSlots());
    const QByteArray size = QByteArray::number(m_options.capacity);
    if (args == "?") {
        const QByteArray one = "\"SM\"," + used + ',' + size;
        ok("+CPMS: " + one + ',' + one + ',' + one);
        return;
    }
    if (!args.startsWith("=\"SM\"") || args.contains("\"ME\"") || args.contains("\"MT\""))
        return cmsError(302);
    const QByteArray one = used + ',' + size;
    ok("+CPMS: " + one + ',' + one + ',' + one);
}

void AtEngine::deliverInbox()
{
    for (const Inbox::Message &message : m_inbox.waiting()) {
        QList<Pdu::DeliverPdu> parts;
        for (const QByteArray &hex : message.pdus)
            parts.append({hex, Pdu::tpduLength(hex)});
        // A message without ready PDUs is encoded from its sender, time and text.
        if (message.pdus.isEmpty())
            parts = Pdu::encodeDeliver(message.sender, message.time, message.text, m_options.smsc);
        // A message that does not fit stops delivery there; it and all later messages wait for a
        // later command.
        if (parts.isEmpty() || usedSlots() + parts.size() > m_options.capacity)
            return;
        int index = 1;
        for (const Pdu::DeliverPdu &part : parts) {
            // index is not reset between parts: with slots 1 and 3 taken, two parts go to 2 and 4.
            // New slots start at stat 0.
            while (m_slots.contains(index))
                ++index;
            m_slots.insert(index, {part.hex, part.tpduLength, 0});
        }
        m_inbox.take(message);
    }
}

void AtEngine::list(int stat)
{
    QByteArray body;
    for (auto it = m_slots.begin(); it != m_slots.end(); ++it) {
        // Stat 4 matches every slot. Each slot is reported with its old stat and then marked read
        // (1).
        if (stat != 4 && it->stat != stat)
            continue;
        if (!body.isEmpty())
            body += "\r\n";
        body += "+CMGL: " + QByteArray::number(it.key()) + ',' + QByteArray::number(it->stat) + ",,"
            + QByteArray::number(it->tpduLength) + "\r\n" + it->hex;
        it->stat = 1;
    }
    ok(body);
}

void AtEngine::read(int index)
{
    const auto it = m_slots.find(index);
    // An empty slot answers CMS error 321; a read slot is reported first, then marked as read.
    if (it == m_slots.end())
        return cmsError(321);
    ok("+CMGR: " + QByteArray::number(it->stat) + ",," + QByteArray::number(it->tpduLength) + "\r\n" + it->hex);
    it->stat = 1;
}

void AtEngine::remove(int index)
{
    // Deleting an empty slot answers CMS error 321.
    if (m_slots.remove(index) == 0)
        return cmsError(321);
    ok();
}

void AtEngine::finishPdu(const QByteArray &hex)
{
    Pdu::SubmitPart part;
    // An undecodable PDU answers error 304, and a refused number answers 500; neither one is
    // logged.
    if (!Pdu::decodeSubmit(hex, part))
        return cmsError(304);
    if (m_options.refused.contains(part.number))
        return cmsError(500);
    m_sentLog.add(part);
    // The reference counts up modulo 256, so after 255 it starts again at 0.
    m_reference = (m_reference + 1) % 256;
    m_writer("\r\n+CMGS: " + QByteArray::number(m_reference) + "\r\n\r\nOK\r\n");
}
