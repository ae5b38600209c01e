#pragma once

#include "Bounds.h"
#include "SmsError.h"

#include <gammu.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace sms {

class CallBound;

struct ReceivedMessage
{
    std::vector<int> locations; // every part's storage location
    bool unread = false;
    std::u16string number;
    std::u16string text;
    GSM_DateTime time{};
};

// One modem on one COM port: a libgammu state machine on an AT connection. A call whose
// bound expires or whose link fails drops the machine; ensureOpen() builds a new one.
class Modem
{
public:
    struct MultiFree
    {
        void operator()(GSM_MultiSMSMessage *multi) const { std::free(multi); }
    };
    using MultiPtr = std::unique_ptr<GSM_MultiSMSMessage, MultiFree>;

    Modem(int port, std::string device, int baud, const Bounds &bounds);
    ~Modem();
    Modem(const Modem &) = delete;
    Modem &operator=(const Modem &) = delete;

    // Connects now, whatever happened before.
    Error open();
    // Reconnects a dropped modem unless it is waiting after a failed reconnect.
    Error ensureOpen();
    bool waiting() const;

    int port() const { return m_port; }
    const std::string &device() const { return m_device; }
    const std::string &chip() const { return m_chip; }
    GSM_Error lastGammuError() const { return m_lastGammuError; }

    Error send(const std::u16string &number, const std::u16string &text);
    Error hasMessages(bool &any);
    // `undecodable` counts the stored messages passed by because their PDU does not decode.
    Error list(std::vector<ReceivedMessage> &messages, int &undecodable);
    // Removes every location, or none when one of them holds no message.
    Error remove(const std::vector<int> &locations);

private:
    void configure();
    Error connect();
    void close();
    Error check(GSM_Error error, CallBound &bound);
    Error readSmsc();
    Error encode(const std::u16string &text, GSM_MultiSMSMessage &parts) const;
    Error sendPart(GSM_SMSMessage &part);
    Error readParts(std::vector<MultiPtr> &parts, int &undecodable);
    Error exists(int location);
    static void onSendStatus(GSM_StateMachine *machine, int status, int reference, void *user);

    int m_port;
    std::string m_device;
    int m_baud;
    Bounds m_bounds;
    std::string m_chip;
    std::u16string m_smsc;
    GSM_StateMachine *m_machine = nullptr;
    GSM_Error m_lastGammuError = ERR_NONE;
    int m_sendStatus = 0;
    bool m_sendAnswered = false;
    std::chrono::steady_clock::time_point m_retryAt{};
};

} // namespace sms
