/* libsms: GSM modems over libgammu behind six C calls.
 *
 * Texts are NUL-terminated GB18030; a null pointer passed in reads as empty.
 * Texts handed back stay owned by the library until its next call. */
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

/* Opens the modem on COM port `port` at `baud`. Non-zero: connected; *chip then names
 * the modem (manufacturer and model). */
SMS_API int Sms_Connection(int port, int baud, char **chip, int *value);
/* Closes every open modem; harmless when none is open. */
SMS_API int Sms_Disconnection(void);
/* 1 and only 1 means every part of the message was accepted. */
SMS_API int Sms_Send(const char *number, const char *text);
/* 1 when any open modem holds received messages. */
SMS_API int Sms_NewFlag(void);
/* kind "4": every received message, in the record format "|index#state#number#text#time".
 * 1 when at least one record is handed back. */
SMS_API int Sms_Receive(const char *kind, char **text);
/* Removes every part of the message that `index` names. */
SMS_API int Sms_Delete(const char *index);

#ifdef __cplusplus
}
#endif

#endif
