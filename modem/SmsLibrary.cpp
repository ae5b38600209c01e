/*
 * Holds the open modems keyed by COM port and carries out the six C calls on them, each public
 * call turning an internal Error into the integer result that sms.h promises. Connecting rereads
 * modem.ini to find the device and the bounds, refuses a device that another open port already
 * holds, and keeps the modem only once it opens. Send, NewFlag, Receive and Delete call ensureOpen
 * before working, so a modem that stopped answering is reconnected then. Failures go to report,
 * which appends one line to the file that KELMOR_SMS_LOG names.
 */
#include "SmsLibrary.h"

#include "Bounds.h"
#include "ModemIni.h"
#include "PortMap.h"
#include "Records.h"
#include "TextCodec.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits.h>

namespace sms {
namespace {

std::string_view orEmpty(const char *text)
{
    return text ? std::string_view(text) : std::string_view();
}

// Digits with an optional leading "+", at most 20 of them: what an SMS address holds.
// libgammu writes "*" and "#" as other digits ("10086#" went out to 100863), so a number
// holding them is refused rather than sent somewhere else.
bool validNumber(const std::u16string &number)
{
    // "+123" passes with three digits; a lone "+", an empty number or 21 digits fails the size
    // test.
    const size_t start = !number.empty() && number.front() == u'+' ? 1 : 0;
    if (number.size() <= start || number.size() - start > 20)
        return false;
    return std::all_of(number.begin() + long(start), number.end(),
                       [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// realpath follows links and relative parts, so two names for one device compare equal. When it
// fails, as for a missing device, the path is compared as given.
std::string canonical(const std::string &path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

std::string timeText(const GSM_DateTime &t)
{
    // Clamping keeps each field within its printed width, so an odd modem clock cannot widen the
    // time text.
    return formatTime(std::clamp(t.Year, 0, 9999), std::clamp(t.Month, 0, 99), std::clamp(t.Day, 0, 99),
                      std::clamp(t.Hour, 0, 99), std::clamp(t.Minute, 0, 99), std::clamp(t.Second, 0, 99));
}

} // namespace

void SmsLibrary::report(const char *call, int port, Error error, GSM_Error gammuError) const
{
    const char *path = std::getenv("KELMOR_SMS_LOG");
    // Success, or an unset or empty variable, writes nothing; the file is opened for each line and
    // closed at once.
    if (!path || !*path || error == Error::None)
        return;
    if (FILE *log = std::fopen(path, "a")) {
        const std::time_t now = std::time(nullptr);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
        std::fprintf(log, "%s %s COM%d: %s (libgammu: %s)\n", stamp, call, port, errorText(error),
                     GSM_ErrorString(gammuError));
        std::fclose(log);
    }
}

int SmsLibrary::connection(int port, int baud, char **chip, int *value)
{
    const Error error = connectPort(port, baud);
    const auto it = m_modems.find(port);
    // The iterator is only read on success, when connectPort has just stored the modem. m_chip
    // keeps the text alive until the next connection; on failure it is empty, so *chip points to
    // "" and is never null.
    m_chip = error == Error::None ? it->second->chip() : std::string();
    if (chip)
        *chip = m_chip.data();
    if (value)
        *value = int(error);
    return error == Error::None ? 1 : 0;
}

// A port that is already open is closed and opened anew, so a second call reconnects.
Error SmsLibrary::connectPort(int port, int baud)
{
    // Dropping the entry first keeps the port's own old device from counting as busy below, and a
    // failed reopen leaves the port closed.
    m_modems.erase(port);
    // The file is read on every connection, so an edit takes effect at the next one.
    const ModemIni ini = ModemIni::load();
    const std::string device = PortMap::parse(ini.content, ini.folder()).device(port);
    if (device.empty() || baud <= 0) {
        report("Sms_Connection", port, Error::BadArgument, ERR_NONE);
        return Error::BadArgument;
    }
    if (deviceInUse(device)) {
        report("Sms_Connection", port, Error::DeviceBusy, ERR_NONE);
        return Error::DeviceBusy;
    }
    auto modem = std::make_unique<Modem>(port, device, baud, Bounds::parse(ini.content));
    const Error error = modem->open();
    if (error != Error::None) {
        report("Sms_Connection", port, error, modem->lastGammuError());
        return error;
    }
    m_modems[port] = std::move(modem);
    return Error::None;
}

bool SmsLibrary::deviceInUse(const std::string &device) const
{
    const std::string wanted = canonical(device);
    return std::any_of(m_modems.begin(), m_modems.end(),
                       [&](const auto &entry) { return canonical(entry.second->device()) == wanted; });
}

int SmsLibrary::disconnection()
{
    // Afterwards the send rotation starts again at the lowest port.
    m_modems.clear();
    m_lastSendPort = 0;
    return 1;
}

int SmsLibrary::send(const char *number, const char *text)
{
    switch (sendText(number, text)) {
    case Error::None:
        return 1;
    case Error::NoModem:
        return SMS_SEND_NO_MODEM;
    default:
        return 0;
    }
}

Error SmsLibrary::sendText(const char *number, const char *text)
{
    std::u16string to;
    std::u16string body;
    // Number and text are checked before any modem is touched; a bad one gives BadArgument, which
    // send turns into 0.
    if (!fromGb18030(orEmpty(number), to) || !validNumber(to) || !fromGb18030(orEmpty(text), body))
        return Error::BadArgument;
    // A modem whose reconnect fails waits out its pause from then on, so the next turn
    // passes it by and another open modem takes the message.
    for (size_t turn = 0; turn < m_modems.size(); ++turn) {
        Modem *modem = nextForSend();
        if (!modem)
            break;
        Error error = modem->ensureOpen();
        const bool open = error == Error::None;
        if (open)
            error = modem->send(to, body);
        report("Sms_Send", modem->port(), error, modem->lastGammuError());
        // Once a modem is open, its send result is final, failure included; only a failed reopen
        // moves on to another modem.
        if (open)
            return error;
    }
    return Error::NoModem;
}

// The next modem after the last one that sent, passing by modems that wait after a failed
// reconnect; none when every one of them waits.
Modem *SmsLibrary::nextForSend()
{
    // With ports 1, 3 and 5 and last sender 3, the search starts at 5 and wraps to 1; the initial
    // 0 starts at the lowest port. The turn is taken even if the send then fails.
    auto it = m_modems.upper_bound(m_lastSendPort);
    for (size_t n = 0; n < m_modems.size(); ++n, ++it) {
        if (it == m_modems.end())
            it = m_modems.begin();
        if (!it->second->waiting()) {
            m_lastSendPort = it->first;
            return it->second.get();
        }
    }
    return nullptr;
}

int SmsLibrary::newFlag()
{
    for (auto &[port, modem] : m_modems) {
        bool any = false;
        Error error = modem->ensureOpen();
        if (error == Error::None)
            error = modem->hasMessages(any);
        // A modem sitting out its pause would log the same line on every poll, so NotConnected is
        // not reported.
        if (error != Error::NotConnected)
            report("Sms_NewFlag", port, error, modem->lastGammuError());
        // The first modem holding messages answers; the modems after it are not polled.
        if (any)
            return 1;
    }
    return 0;
}

int SmsLibrary::receive(const char *kind, char **text)
{
    m_received.clear();
    int count = 0;
    // Any kind but "4" hands back an empty text and 0.
    if (orEmpty(kind) == "4")
        collect(m_received, count);
    if (count == 0)
        m_received.clear();
    // The pointer stays valid until the next receive clears m_received.
    if (text)
        *text = m_received.data();
    return count > 0 ? 1 : 0;
}

// Every received message of every open modem; a modem that fails is left out.
Error SmsLibrary::collect(std::string &records, int &count)
{
    Error last = Error::None;
    for (auto &[port, modem] : m_modems) {
        std::vector<ReceivedMessage> messages;
        int undecodable = 0;
        Error error = modem->ensureOpen();
        if (error == Error::None)
            error = modem->list(messages, undecodable);
        if (error != Error::NotConnected)
            report("Sms_Receive", port, error, modem->lastGammuError());
        // Messages that do not decode are left out of the list and reported on their own, with
        // libgammu's corruption code.
        if (undecodable > 0)
            report("Sms_Receive", port, Error::Undecodable, ERR_CORRUPTED);
        // Keeps the latest failure; receive itself uses only the count.
        last = error == Error::None ? last : error;
        for (const ReceivedMessage &m : messages) {
            // Port 2 with locations 4 and 5 gives the index "2:4,5", which Sms_Delete reads back.
            records += formatRecord({formatIndex({port, m.locations}), m.unread ? "REC UNREAD" : "REC READ",
                                     m.number, m.text, timeText(m.time)});
            ++count;
        }
    }
    return last;
}

int SmsLibrary::remove(const char *index)
{
    return removeMessage(index) == Error::None ? 1 : 0;
}

Error SmsLibrary::removeMessage(const char *index)
{
    const std::optional<MessageIndex> parsed = parseIndex(orEmpty(index));
    if (!parsed)
        return Error::BadArgument;
    const auto it = m_modems.find(parsed->port);
    // Only an open port's modem can be asked, so an index naming a closed port changes nothing.
    if (it == m_modems.end())
        return Error::UnknownModem;
    Modem &modem = *it->second;
    Error error = modem.ensureOpen();
    if (error == Error::None)
        error = modem.remove(parsed->locations);
    report("Sms_Delete", parsed->port, error, modem.lastGammuError());
    return error;
}

} // namespace sms
