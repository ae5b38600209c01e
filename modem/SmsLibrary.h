#pragma once

#include "Modem.h"
#include "SmsError.h"

#include <map>
#include <memory>
#include <string>

namespace sms {

// The state behind the six C calls: the open modems by COM port, the turn of the next send,
// and the texts handed back, which live until the next call that hands back a text.
class SmsLibrary
{
public:
    int connection(int port, int baud, char **chip, int *value);
    int disconnection();
    int send(const char *number, const char *text);
    int newFlag();
    int receive(const char *kind, char **text);
    int remove(const char *index);

private:
    Error connectPort(int port, int baud);
    Error sendText(const char *number, const char *text);
    Error collect(std::string &records, int &count);
    Error removeMessage(const char *index);
    Modem *nextForSend();
    bool deviceInUse(const std::string &device) const;
    void report(const char *call, int port, Error error, GSM_Error gammuError) const;

    std::map<int, std::unique_ptr<Modem>> m_modems;
    int m_lastSendPort = 0;
    std::string m_chip;
    std::string m_received;
};

} // namespace sms
