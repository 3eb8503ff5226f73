#include "Support/PlatformAbstraction/Threading/ConditionVariable.h"

#include "Support/PlatformAbstraction/Threading/MonotonicDeadline.h"
#include "Tools/Abort.h"

#include <cerrno>
#include <cstring>
#include <ctime>

namespace Velmo::Support
{
namespace
{
[[noreturn]] void WaitFailed(int in_error)
{
    char buffer[256];
    VELMO_FATAL("SleepConditionVariableCS() failed: (%u) %s", static_cast<unsigned>(in_error),
                strerror_r(in_error, buffer, sizeof(buffer)));
}
} // namespace

ConditionVariable::ConditionVariable()
{
    // Time-outs are measured on the monotonic clock, immune to changes of the wall clock.
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    pthread_cond_init(&m_condition, &attributes);
    pthread_condattr_destroy(&attributes);
}

ConditionVariable::~ConditionVariable()
{
    pthread_cond_destroy(&m_condition);
}

void ConditionVariable::Wait()
{
    // Every recursion level is given up while sleeping; the native mutex stays locked until the wait
    // releases it atomically, so no notification can slip in between.
    const std::uint32_t depth = SuspendOwnership();
    pthread_mutex_t* mutex = GetNativeMutex().native_handle();
    ++m_waiters;
    for (;;)
    {
        const int result = pthread_cond_wait(&m_condition, mutex);
        if (0 != result)
            WaitFailed(result);
        if (0 != m_wakeUps)
            break;
    }
    --m_waiters;
    --m_wakeUps;
    ResumeOwnership(depth);
}

bool ConditionVariable::Wait(std::int32_t in_milliseconds)
{
    if (in_milliseconds <= 0)
    {
        Wait();
        return true;
    }

    const std::uint32_t depth = SuspendOwnership();
    pthread_mutex_t* mutex = GetNativeMutex().native_handle();
    ++m_waiters;
    timespec deadline = MonotonicDeadlineAfter(static_cast<std::uint32_t>(in_milliseconds));
    bool notified = false;
    for (;;)
    {
        const int result = pthread_cond_timedwait(&m_condition, mutex, &deadline);
        if (0 == result)
        {
            if (0 != m_wakeUps)
            {
                notified = true;
                break;
            }
            // Woken for nobody: the full interval starts again.
            deadline = MonotonicDeadlineAfter(static_cast<std::uint32_t>(in_milliseconds));
            continue;
        }
        if (ETIMEDOUT != result)
            WaitFailed(result);

        // A notification granted while this thread was already timing out is still taken, so that
        // wake-ups never outnumber the waiters left behind.
        notified = (0 != m_wakeUps);
        break;
    }
    --m_waiters;
    if (notified)
        --m_wakeUps;
    ResumeOwnership(depth);
    return notified;
}

void ConditionVariable::NotifyOne()
{
    VELMO_ASSERT(IsHeldByCurrentThread());
    // Waiters count themselves under the lock held here: with none, there is nobody to wake.
    if (0 == m_waiters)
        return;
    if (m_wakeUps < m_waiters)
        ++m_wakeUps;
    pthread_cond_signal(&m_condition);
}

void ConditionVariable::NotifyAll()
{
    VELMO_ASSERT(IsHeldByCurrentThread());
    if (0 == m_waiters)
        return;
    m_wakeUps = m_waiters;
    pthread_cond_broadcast(&m_condition);
}
} // namespace Velmo::Support
