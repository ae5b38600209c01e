/*
 * A watchdog thread waits for the deadline unless stop() wakes it first; when the deadline comes
 * first, it marks the bound expired and aborts the machine's operation.
 */
#include "CallBound.h"

namespace sms {

// m_watchdog is declared last, so the deadline, mutex and flags exist before the thread reads
// them.
CallBound::CallBound(GSM_StateMachine *machine, std::chrono::milliseconds limit)
    : m_deadline(std::chrono::steady_clock::now() + limit), m_watchdog([this, machine] { watch(machine); })
{
}

CallBound::~CallBound()
{
    stop();
}

void CallBound::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_done = true;
    }
    m_wake.notify_one();
    if (m_watchdog.joinable())
        m_watchdog.join();
}

void CallBound::watch(GSM_StateMachine *machine)
{
    std::unique_lock lock(m_mutex);
    if (m_wake.wait_until(lock, m_deadline, [this] { return m_done; }))
        return;
    m_expired = true;
    GSM_AbortOperation(machine);
}

} // namespace sms
