#pragma once

#include <chrono>

// How long libsms lets each modem operation run before it gives up, aborts libgammu's wait,
// drops the connection and reconnects at the next call that needs the modem. libgammu's own
// waits run to minutes (AT+CMGL waits about 500 s of silence).
namespace sms::bounds {

using namespace std::chrono_literals;

// Opening the device, initialising and identifying the modem.
inline constexpr std::chrono::milliseconds connect = 10s;
// Asking for the message count (Sms_NewFlag), per modem.
inline constexpr std::chrono::milliseconds status = 5s;
// Reading the SMS centre, reading or deleting one stored message.
inline constexpr std::chrono::milliseconds command = 10s;
// Listing every stored message of one modem (Sms_Receive).
inline constexpr std::chrono::milliseconds listing = 30s;
// One part of a message: prompt, PDU and the network's answer.
inline constexpr std::chrono::milliseconds sendPart = 30s;
// After a reconnect fails, calls skip that modem for this long, so that a dead modem does
// not hold every call for the connect bound.
inline constexpr std::chrono::milliseconds retryPause = 30s;

} // namespace sms::bounds
