#pragma once
// Condition variable that is its own (re-entrant) lock and never returns on a spurious wake-up.

#include "Support/PlatformAbstraction/CriticalSection.h"

#include <cstdint>
#include <pthread.h>

namespace Velmo::Support
{
// The base CriticalSection is the lock every caller holds around Wait, NotifyOne and NotifyAll.
// Wait gives up every recursion level of that lock while it sleeps and restores them afterwards.
//
// Wake-ups are counted: NotifyOne grants one to a thread that was waiting when it was called, NotifyAll
// grants one to each of them, and a thread returns from Wait only by consuming a granted wake-up.
class ConditionVariable : public CriticalSection
{
  public:
    ConditionVariable();
    ~ConditionVariable() override;

    // Sleeps until notified.
    void Wait();

    // Sleeps until notified (true) or until in_milliseconds have passed without notification (false).
    // 0, and any negative value, wait without time-out and return true.
    bool Wait(std::int32_t in_milliseconds);

    void NotifyOne();
    void NotifyAll();

  private:
    pthread_cond_t m_condition;
    std::int32_t m_waiters = 0;
    std::int32_t m_wakeUps = 0;
};
} // namespace Velmo::Support
