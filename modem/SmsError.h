#pragma once

#include "sms.h"

// Results of libsms's inner functions. Only the six exported calls turn them into the
// integers the gateway reads. Sms_Connection hands the number itself back, so each one is
// pinned to its published value in sms.h.
namespace sms {

enum class Error {
    None = SMS_ERROR_NONE,
    BadArgument = SMS_ERROR_BAD_ARGUMENT,
    NoModem = SMS_ERROR_NO_MODEM,
    UnknownModem = SMS_ERROR_UNKNOWN_MODEM,
    NotConnected = SMS_ERROR_NOT_CONNECTED,
    DeviceMissing = SMS_ERROR_DEVICE_MISSING,
    DeviceBusy = SMS_ERROR_DEVICE_BUSY,
    DeviceUnusable = SMS_ERROR_DEVICE_UNUSABLE,
    BadBaudRate = SMS_ERROR_BAD_BAUD_RATE,
    Timeout = SMS_ERROR_TIMEOUT,
    Refused = SMS_ERROR_REFUSED,
    EmptySmsc = SMS_ERROR_EMPTY_SMSC,
    TooLong = SMS_ERROR_TOO_LONG,
    Empty = SMS_ERROR_EMPTY,
    Failed = SMS_ERROR_FAILED,
    Undecodable = SMS_ERROR_UNDECODABLE,
};

const char *errorText(Error error);

} // namespace sms
