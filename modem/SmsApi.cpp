// The six exported calls. One lock serialises them: libgammu's state machines are not
// thread-safe, and the texts handed back are shared.

#include "sms.h"

#include "SmsLibrary.h"

#include <mutex>

namespace {

std::mutex g_lock;

sms::SmsLibrary &library()
{
    static sms::SmsLibrary instance;
    return instance;
}

} // namespace

extern "C" {

int Sms_Connection(int port, int baud, char **chip, int *value)
{
    std::lock_guard lock(g_lock);
    return library().connection(port, baud, chip, value);
}

int Sms_Disconnection(void)
{
    std::lock_guard lock(g_lock);
    return library().disconnection();
}

int Sms_Send(const char *number, const char *text)
{
    std::lock_guard lock(g_lock);
    return library().send(number, text);
}

int Sms_NewFlag(void)
{
    std::lock_guard lock(g_lock);
    return library().newFlag();
}

int Sms_Receive(const char *kind, char **text)
{
    std::lock_guard lock(g_lock);
    return library().receive(kind, text);
}

int Sms_Delete(const char *index)
{
    std::lock_guard lock(g_lock);
    return library().remove(index);
}

} // extern "C"
