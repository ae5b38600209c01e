/*
 * Gives each libsms error the words that the failure log writes for it.
 */
#include "SmsError.h"

namespace sms {

const char *errorText(Error error)
{
    // Failed has no text of its own in the switch: it, and any value outside the enum, falls
    // through to the generic text below.
    switch (error) {
    case Error::None: return "no error";
    case Error::BadArgument: return "argument does not read";
    case Error::NoModem: return "no modem is open";
    case Error::UnknownModem: return "the index names no open modem";
    case Error::NotConnected: return "modem not connected; waiting before it is tried again";
    case Error::DeviceMissing: return "device does not exist";
    case Error::DeviceBusy: return "device is busy";
    case Error::DeviceUnusable: return "device cannot be opened or set up";
    case Error::BadBaudRate: return "baud rate not supported";
    case Error::Timeout: return "modem did not answer in time";
    case Error::Refused: return "message refused";
    case Error::EmptySmsc: return "modem has no SMS centre number";
    case Error::TooLong: return "text needs more parts than a message can have";
    case Error::Empty: return "no message at that location";
    case Error::Undecodable: return "a stored message does not decode and is left on the modem";
    case Error::Failed: break;
    }
    return "modem command failed";
}

} // namespace sms
