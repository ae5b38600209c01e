/* libsms: GSM modems over libgammu behind six C calls.
 *
 * Texts are NUL-terminated GB18030; a null pointer passed in reads as empty.
 * Texts handed back stay owned by the library until its next call; they are never null.
 *
 * COM n is the device that modem.ini names in section [Ports] (COM1=/dev/ttyUSB0),
 * else /dev/ttyS<n-1>. modem.ini lies beside the program, or where the environment
 * variable KELMOR_MODEM_INI says. KELMOR_SMS_LOG names a file that receives one line per
 * failure; KELMOR_SMS_GAMMU_LOG a file for libgammu's own trace.
 *
 * Every call is bounded: a modem that stops answering fails the call and is reconnected at
 * the next call that needs it. The bounds are read from section [Bounds] of modem.ini when
 * Sms_Connection opens a modem, in whole seconds; a value that does not read or is out of
 * its range keeps the default:
 *
 *   key              default  range   bounds
 *   Connect               10  1-300   opening, initialising and identifying the modem
 *   NewMessageCheck        5  1-300   the message count of Sms_NewFlag, per modem
 *   SmsCentre             10  1-300   reading the SMS centre number before the first send
 *   ReadOrDelete          10  1-300   reading or deleting one stored message
 *   Listing               30  1-3600  listing the stored messages of one modem
 *   SendPart              30  1-600   one part of a message, up to the network's answer
 *   RetryPause            30  1-3600  after a failed reconnect, calls skip the modem so long
 *
 * Calls are serialised by one lock. */
#ifndef KELMOR_SMS_H
#define KELMOR_SMS_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define SMS_API __attribute__((visibility("default")))
#else
#define SMS_API
#endif

/* libsms's error numbers: Sms_Connection writes one to *value, and KELMOR_SMS_LOG gives each
 * in words. A number, once given, never changes meaning; new ones are added after the last. */
enum {
    SMS_ERROR_NONE = 0,
    SMS_ERROR_BAD_ARGUMENT = 1,    /* a number, text, kind, index, port or baud rate that does not read */
    SMS_ERROR_NO_MODEM = 2,        /* no modem is open, or none can take the call now */
    SMS_ERROR_UNKNOWN_MODEM = 3,   /* the index names a port that is not open */
    SMS_ERROR_NOT_CONNECTED = 4,   /* the modem waits after a failed reconnect */
    SMS_ERROR_DEVICE_MISSING = 5,  /* the device does not exist */
    SMS_ERROR_DEVICE_BUSY = 6,     /* another program or another open port holds the device */
    SMS_ERROR_DEVICE_UNUSABLE = 7, /* open, permission or line-setting failure */
    SMS_ERROR_BAD_BAUD_RATE = 8,   /* a rate libgammu does not know */
    SMS_ERROR_TIMEOUT = 9,         /* the modem did not answer within the call's bound */
    SMS_ERROR_REFUSED = 10,        /* the network or the modem refused the message */
    SMS_ERROR_EMPTY_SMSC = 11,     /* the modem has no SMS centre number */
    SMS_ERROR_TOO_LONG = 12,       /* the text needs more parts than a message can have */
    SMS_ERROR_EMPTY = 13,          /* no message at a location */
    SMS_ERROR_FAILED = 14,         /* any other modem failure */
    SMS_ERROR_UNDECODABLE = 15     /* a stored message does not decode; it stays on the modem */
};

/* Opens the modem on COM port `port` at `baud` (a rate libgammu knows: 9600, 19200, ...,
 * 115200). 1: connected, and *chip names the modem (manufacturer and model); 0: not, and
 * *chip is empty. *value gets one of the SMS_ERROR_ numbers above. A port that is already
 * open is closed and opened anew; a device that another open port uses fails at once. */
SMS_API int Sms_Connection(int port, int baud, char **chip, int *value);
/* Closes every open modem; harmless when none is open. */
SMS_API int Sms_Disconnection(void);
/* Sms_Send's result when no modem could take the message: none is open, or every open one
 * sits out its pause after a failed reconnect, or its reconnect failed now. The message
 * itself may be fine; send it again later. */
#define SMS_SEND_NO_MODEM (-2)

/* 1: every part of the message was accepted. 0: a modem tried and the message failed or was
 * refused, or the number or text cannot be sent (a number is digits with an optional leading
 * "+", at most 20; "*" and "#" are refused). SMS_SEND_NO_MODEM (-2): no modem could take it.
 * GSM 7-bit when every character allows it, else UCS2; concatenated parts when long. Open
 * modems take sends in turn. */
SMS_API int Sms_Send(const char *number, const char *text);
/* 1 when any open modem holds stored messages (the AT driver gives no unread count), a
 * message that does not decode included. */
SMS_API int Sms_NewFlag(void);
/* kind "4": every received message of every open modem, the parts of long ones joined,
 * as "|index#state#number#text#time" per message: state "REC UNREAD" or "REC READ", time
 * "yyyy-MM-dd HH:mm:ss"; "|" and "#" inside a field are written as the full-width
 * characters. The index is "<port>:<location>,<location>,...". 1 when at least one record
 * is handed back; any other kind hands back nothing. A stored message whose PDU does not
 * decode is never handed back: it stays on the modem and is reported in the log. */
SMS_API int Sms_Receive(const char *kind, char **text);
/* Removes every part of the message that `index` names; 1 when done. An unknown or
 * malformed index, or one naming an empty location, changes nothing. */
SMS_API int Sms_Delete(const char *index);

#ifdef __cplusplus
}
#endif

#endif
