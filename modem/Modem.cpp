#include "Modem.h"

#include "CallBound.h"
#include "TextCodec.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace sms {
namespace {

// ~260 KB each: never on the stack. Zeroed, as libgammu expects.
Modem::MultiPtr newMulti()
{
    return Modem::MultiPtr(static_cast<GSM_MultiSMSMessage *>(std::calloc(1, sizeof(GSM_MultiSMSMessage))));
}

Error errorOf(GSM_Error error)
{
    switch (error) {
    case ERR_NONE: return Error::None;
    case ERR_DEVICENOTEXIST: return Error::DeviceMissing;
    case ERR_DEVICEBUSY:
    case ERR_DEVICELOCKED: return Error::DeviceBusy;
    case ERR_DEVICEOPENERROR:
    case ERR_DEVICENOPERMISSION:
    case ERR_DEVICENODRIVER:
    case ERR_DEVICENOTWORK:
    case ERR_DEVICEDTRRTSERROR:
    case ERR_DEVICECHANGESPEEDERROR:
    case ERR_DEVICEPARITYERROR: return Error::DeviceUnusable;
    case ERR_UNKNOWNCONNECTIONTYPESTRING: return Error::BadBaudRate;
    case ERR_TIMEOUT:
    case ERR_ABORTED: return Error::Timeout;
    case ERR_EMPTYSMSC: return Error::EmptySmsc;
    case ERR_EMPTY:
    case ERR_INVALIDLOCATION: return Error::Empty;
    default: return Error::Failed;
    }
}

// Failures after which the link can no longer be trusted: libgammu's reply parser may be
// out of step with the modem, so the machine is dropped and rebuilt.
bool breaksLink(GSM_Error error)
{
    switch (error) {
    case ERR_TIMEOUT:
    case ERR_ABORTED:
    case ERR_DEVICEREADERROR:
    case ERR_DEVICEWRITEERROR:
    case ERR_DEVICENOTWORK:
    case ERR_NOTCONNECTED:
        return true;
    default:
        return false;
    }
}

void replaceString(char *&field, const std::string &value)
{
    std::free(field);
    field = strdup(value.c_str());
}

std::u16string partText(const GSM_SMSMessage &sms)
{
    if (sms.Coding == SMS_Coding_8bit)
        return fromLatin1(sms.Text, size_t(std::max(0, std::min(sms.Length, int(sizeof sms.Text)))));
    std::u16string text = fromGammu(sms.Text);
    // A UCS2 text may hold U+0000, and read up to the first NUL it would end there; its
    // stated length in characters says where it really ends.
    const size_t units = size_t(std::clamp(sms.Length, 0, int(sizeof sms.Text / 2) - 1));
    if (sms.Coding == SMS_Coding_Unicode_No_Compression && units > text.size())
        text = fromGammu(sms.Text, units);
    return text;
}

ReceivedMessage toReceived(const GSM_MultiSMSMessage &group)
{
    ReceivedMessage message;
    for (int k = 0; k < group.Number; ++k) {
        const GSM_SMSMessage &part = group.SMS[k];
        message.locations.push_back(part.Location);
        message.text += partText(part);
        message.unread = message.unread || part.State == SMS_UnRead;
    }
    message.number = fromGammu(group.SMS[0].Number);
    message.time = group.SMS[0].DateTime;
    return message;
}

} // namespace

Modem::Modem(int port, std::string device, int baud, const Bounds &bounds)
    : m_port(port), m_device(std::move(device)), m_baud(baud), m_bounds(bounds)
{
}

Modem::~Modem()
{
    close();
}

Error Modem::open()
{
    close();
    const Error error = connect();
    if (error != Error::None)
        m_retryAt = std::chrono::steady_clock::now() + m_bounds.retryPause;
    return error;
}

Error Modem::ensureOpen()
{
    if (m_machine)
        return Error::None;
    if (waiting())
        return Error::NotConnected;
    return open();
}

bool Modem::waiting() const
{
    return !m_machine && std::chrono::steady_clock::now() < m_retryAt;
}

void Modem::configure()
{
    GSM_Config *config = GSM_GetConfig(m_machine, 0);
    GSM_ReadConfig(nullptr, config, 0); // ERR_USING_DEFAULTS: every field gets its default
    replaceString(config->Device, m_device);
    replaceString(config->Connection, "at" + std::to_string(m_baud));
    std::strcpy(config->Model, "at"); // no autodetect pass: init takes half the time
    if (const char *log = std::getenv("KELMOR_SMS_GAMMU_LOG"); log && *log) {
        replaceString(config->DebugFile, log);
        std::strcpy(config->DebugLevel, "textalldate");
        config->UseGlobalDebugFile = FALSE;
    }
    GSM_SetConfigNum(m_machine, 1);
}

Error Modem::connect()
{
    m_machine = GSM_AllocStateMachine();
    if (!m_machine)
        return Error::Failed;
    configure();
    CallBound bound(m_machine, m_bounds.connect);
    GSM_Error error = GSM_InitConnection(m_machine, 1);
    char manufacturer[GSM_MAX_MANUFACTURER_LENGTH + 1] = {};
    char model[GSM_MAX_MODEL_LENGTH + 1] = {};
    if (error == ERR_NONE)
        error = GSM_GetManufacturer(m_machine, manufacturer);
    if (error == ERR_NONE)
        error = GSM_GetModel(m_machine, model);
    if (const Error result = check(error, bound); result != Error::None) {
        close();
        return result;
    }
    m_chip = std::string(manufacturer) + ' ' + model;
    // InitConnection clears every callback, so this comes after it.
    GSM_SetSendSMSStatusCallback(m_machine, &Modem::onSendStatus, this);
    return Error::None;
}

void Modem::close()
{
    if (!m_machine)
        return;
    // Also after a failed or aborted init: the device may be open by then, in exclusive
    // mode, and only this releases it (it does nothing when the device never opened).
    GSM_TerminateConnection(m_machine);
    GSM_FreeStateMachine(m_machine);
    m_machine = nullptr;
    m_smsc.clear();
}

Error Modem::check(GSM_Error error, CallBound &bound)
{
    bound.stop(); // the watchdog must be gone before the machine may be freed
    m_lastGammuError = error;
    if (error == ERR_NONE && !bound.expired())
        return Error::None;
    if (bound.expired() || breaksLink(error)) {
        close();
        return bound.expired() ? Error::Timeout : errorOf(error);
    }
    return errorOf(error);
}

void Modem::onSendStatus(GSM_StateMachine *, int status, int, void *user)
{
    auto *modem = static_cast<Modem *>(user);
    modem->m_sendStatus = status;
    modem->m_sendAnswered = true;
}

Error Modem::readSmsc()
{
    if (!m_smsc.empty())
        return Error::None;
    GSM_SMSC smsc{};
    smsc.Location = 1;
    CallBound bound(m_machine, m_bounds.smsCentre);
    if (const Error error = check(GSM_GetSMSC(m_machine, &smsc), bound); error != Error::None)
        return error;
    m_smsc = fromGammu(smsc.Number);
    return m_smsc.empty() ? Error::EmptySmsc : Error::None;
}

Error Modem::encode(const std::u16string &text, GSM_MultiSMSMessage &parts) const
{
    std::vector<unsigned char> buffer((text.size() + 1) * 2);
    if (!toGammu(text, buffer.data(), buffer.size()))
        return Error::BadArgument;
    GSM_MultiPartSMSInfo info;
    GSM_ClearMultiPartSMSInfo(&info);
    info.Class = -1;
    info.EntriesNum = 1;
    info.Entries[0].ID = SMS_ConcatenatedAutoTextLong; // GSM 7-bit when every character allows, else UCS2
    info.Entries[0].Buffer = buffer.data();
    if (GSM_EncodeMultiPartSMS(GSM_GetDebug(m_machine), &info, &parts) != ERR_NONE)
        return Error::Failed;
    // libgammu stops silently at its part limit; a cut message must not go out as sent.
    size_t encoded = 0;
    for (int i = 0; i < parts.Number; ++i)
        encoded += UnicodeLength(parts.SMS[i].Text);
    return encoded == text.size() ? Error::None : Error::TooLong;
}

Error Modem::send(const std::u16string &number, const std::u16string &text)
{
    if (!m_machine)
        return Error::NotConnected;
    if (const Error error = readSmsc(); error != Error::None)
        return error;
    MultiPtr parts = newMulti();
    if (!parts)
        return Error::Failed;
    if (const Error error = encode(text, *parts); error != Error::None)
        return error;
    for (int i = 0; i < parts->Number; ++i) {
        GSM_SMSMessage &part = parts->SMS[i];
        part.PDU = SMS_Submit;
        part.SMSC.Location = 0; // the number below, not another AT+CSCA? per part
        toGammu(m_smsc, part.SMSC.Number, sizeof part.SMSC.Number);
        if (!toGammu(number, part.Number, sizeof part.Number))
            return Error::BadArgument;
        if (const Error error = sendPart(part); error != Error::None)
            return error;
    }
    return Error::None;
}

Error Modem::sendPart(GSM_SMSMessage &part)
{
    m_sendAnswered = false;
    CallBound bound(m_machine, m_bounds.sendPart);
    if (const Error error = check(GSM_SendSMS(m_machine, &part), bound); error != Error::None)
        return error;
    // GSM_SendSMS returns once the PDU is written; the network's answer arrives later.
    while (!m_sendAnswered && bound.timeLeft())
        GSM_ReadDevice(m_machine, TRUE);
    if (!m_sendAnswered) {
        m_lastGammuError = ERR_TIMEOUT;
        close();
        return Error::Timeout;
    }
    return m_sendStatus == 0 ? Error::None : Error::Refused;
}

Error Modem::hasMessages(bool &any)
{
    any = false;
    if (!m_machine)
        return Error::NotConnected;
    GSM_SMSMemoryStatus status{};
    CallBound bound(m_machine, m_bounds.newMessageCheck);
    if (const Error error = check(GSM_GetSMSStatus(m_machine, &status), bound); error != Error::None)
        return error;
    // The AT driver reports no unread count: any stored message counts.
    any = status.SIMUsed + status.PhoneUsed > 0;
    return Error::None;
}

// Every stored part, one GSM_MultiSMSMessage each, as GSM_LinkSMS wants them.
Error Modem::readParts(std::vector<MultiPtr> &parts, int &undecodable)
{
    MultiPtr next = newMulti();
    CallBound bound(m_machine, m_bounds.listing);
    GSM_Error gammuError = next ? ERR_NONE : ERR_MOREMEMORY;
    for (gboolean start = TRUE; gammuError == ERR_NONE && parts.size() + size_t(undecodable) < 10000; start = FALSE) {
        gammuError = GSM_GetNextSMS(m_machine, next.get(), start);
        // A PDU that does not decode must not hold back every message after it. It stays
        // stored, and the listing goes on from its location, which libgammu left in `next`.
        if (gammuError == ERR_CORRUPTED) {
            ++undecodable;
            gammuError = ERR_NONE;
            continue;
        }
        for (int k = 0; gammuError == ERR_NONE && k < next->Number; ++k) {
            parts.push_back(newMulti());
            parts.back()->Number = 1;
            parts.back()->SMS[0] = next->SMS[k];
        }
    }
    return check(gammuError == ERR_EMPTY ? ERR_NONE : gammuError, bound);
}

Error Modem::list(std::vector<ReceivedMessage> &messages, int &undecodable)
{
    messages.clear();
    undecodable = 0;
    if (!m_machine)
        return Error::NotConnected;
    std::vector<MultiPtr> parts;
    if (const Error error = readParts(parts, undecodable); error != Error::None)
        return error;
    std::vector<GSM_MultiSMSMessage *> in(parts.size() + 1, nullptr);
    std::vector<GSM_MultiSMSMessage *> out(parts.size() + 1, nullptr);
    for (size_t i = 0; i < parts.size(); ++i)
        in[i] = parts[i].get();
    const GSM_Error linked = GSM_LinkSMS(GSM_GetDebug(m_machine), in.data(), out.data(), TRUE);
    for (GSM_MultiSMSMessage *group : out) {
        MultiPtr owned(group);
        // Sent and unsent drafts share the SIM; only received messages are handed back.
        if (linked == ERR_NONE && group && group->Number > 0 && group->SMS[0].PDU == SMS_Deliver)
            messages.push_back(toReceived(*group));
    }
    return linked == ERR_NONE ? Error::None : Error::Failed;
}

Error Modem::exists(int location)
{
    MultiPtr sms = newMulti();
    if (!sms)
        return Error::Failed;
    sms->Number = 0;
    sms->SMS[0].Folder = 0;
    sms->SMS[0].Location = location;
    CallBound bound(m_machine, m_bounds.readOrDelete);
    return check(GSM_GetSMS(m_machine, sms.get()), bound);
}

Error Modem::remove(const std::vector<int> &locations)
{
    if (!m_machine)
        return Error::NotConnected;
    for (int location : locations) {
        if (const Error error = exists(location); error != Error::None)
            return error;
    }
    for (int location : locations) {
        GSM_SMSMessage sms{};
        sms.Folder = 0;
        sms.Location = location;
        CallBound bound(m_machine, m_bounds.readOrDelete);
        if (const Error error = check(GSM_DeleteSMS(m_machine, &sms), bound); error != Error::None)
            return error;
    }
    return Error::None;
}

} // namespace sms
