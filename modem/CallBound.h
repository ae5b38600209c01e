#pragma once

#include <gammu.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace sms {

// Bounds one blocking libgammu operation: when the time runs out, a watchdog thread aborts
// the state machine's operation. libgammu never clears its abort flag, so a machine whose
// bound expired must be terminated and freed afterwards.
class CallBound
{
public:
    CallBound(GSM_StateMachine *machine, std::chrono::milliseconds limit);
    ~CallBound();
    CallBound(const CallBound &) = delete;
    CallBound &operator=(const CallBound &) = delete;

    // Ends the watch; after it the machine may be closed safely. The destructor calls it.
    void stop();
    bool expired() const { return m_expired; }
    // The operation's own wait loops check this to stop with the bound rather than after it.
    bool timeLeft() const { return !m_expired && std::chrono::steady_clock::now() < m_deadline; }

private:
    void watch(GSM_StateMachine *machine);

    std::chrono::steady_clock::time_point m_deadline;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::atomic<bool> m_expired{false};
    std::thread m_watchdog;
};

} // namespace sms
