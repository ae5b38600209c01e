#pragma once

// Results of libsms's inner functions. Only the six exported calls turn them into the
// integers the gateway reads.
namespace sms {

enum class Error {
    None,
    BadArgument,     // a number, text, kind or index that does not read
    NoModem,         // no modem is open
    UnknownModem,    // the index names a port that is not open
    NotConnected,    // the modem is waiting before it is tried again
    DeviceMissing,
    DeviceBusy,
    DeviceUnusable,  // open, permission or line-setting failure
    BadBaudRate,
    Timeout,         // the modem did not answer within the call's bound
    Refused,         // the network or the modem refused the message
    EmptySmsc,
    TooLong,
    Empty,           // no message at a location
    Failed,          // any other libgammu failure
};

const char *errorText(Error error);

} // namespace sms
