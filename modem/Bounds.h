#pragma once

#include <array>
#include <chrono>
#include <string_view>

// How long libsms lets each modem operation run before it gives up, aborts libgammu's wait,
// drops the connection and reconnects at the next call that needs the modem. libgammu's own
// waits run to minutes (AT+CMGL waits about 500 s of silence). An operator can give a slow
// modem more time in the [Bounds] section of modem.ini, in whole seconds:
//
//   [Bounds]
//   Connect=20
//   Listing=120
namespace sms {

using namespace std::chrono_literals;

struct Bounds
{
    // Opening the device, initialising and identifying the modem.
    std::chrono::milliseconds connect = 10s;
    // Asking for the message count (Sms_NewFlag), per modem.
    std::chrono::milliseconds newMessageCheck = 5s;
    // Reading the SMS centre number before the first send.
    std::chrono::milliseconds smsCentre = 10s;
    // Reading or deleting one stored message.
    std::chrono::milliseconds readOrDelete = 10s;
    // Listing every stored message of one modem (Sms_Receive).
    std::chrono::milliseconds listing = 30s;
    // One part of a message: prompt, PDU and the network's answer.
    std::chrono::milliseconds sendPart = 30s;
    // After a reconnect fails, calls skip that modem for this long, so that a dead modem does
    // not hold every call for the connect bound.
    std::chrono::milliseconds retryPause = 30s;

    // Reads the [Bounds] section of modem.ini. A key that is missing, not a whole number of
    // seconds, or outside its range keeps its default.
    static Bounds parse(std::string_view ini);
};

struct BoundKey
{
    const char *name;
    std::chrono::milliseconds Bounds::*bound;
    int minSeconds;
    int maxSeconds;
};

inline constexpr std::array<BoundKey, 7> boundKeys{{
    {"Connect", &Bounds::connect, 1, 300},
    {"NewMessageCheck", &Bounds::newMessageCheck, 1, 300},
    {"SmsCentre", &Bounds::smsCentre, 1, 300},
    {"ReadOrDelete", &Bounds::readOrDelete, 1, 300},
    {"Listing", &Bounds::listing, 1, 3600},
    {"SendPart", &Bounds::sendPart, 1, 600},
    {"RetryPause", &Bounds::retryPause, 1, 3600},
}};

} // namespace sms
