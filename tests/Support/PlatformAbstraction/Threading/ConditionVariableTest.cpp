#include "Support/PlatformAbstraction/Threading/ConditionVariable.h"

#include "ThreadingTestUtils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Velmo::Support::ConditionVariableTestFile
{
namespace
{
using Clock = std::chrono::steady_clock;
using Test::Eventually;
using Test::Gate;

// Threads that wait on one condition variable; each counts itself in `waiting` under the lock right
// before it waits, so a notifier that sees the count under the lock knows they all sleep.
class Waiters
{
  public:
    explicit Waiters(ConditionVariable& in_condition) : m_condition(in_condition) {}

    ~Waiters()
    {
        for (std::thread& thread : m_threads)
            thread.join();
    }

    // A waiter with the lock held in_depth times; in_milliseconds as for Wait.
    void Add(std::int32_t in_milliseconds = 0, std::uint32_t in_depth = 1)
    {
        m_threads.emplace_back(
            [this, in_milliseconds, in_depth]
            {
                for (std::uint32_t i = 0; i < in_depth; ++i)
                    m_condition.Enter();
                ++m_waiting;
                const bool notified = m_condition.Wait(in_milliseconds);
                if (m_condition.GetDepth() != in_depth || !m_condition.IsHeldByCurrentThread())
                    ++m_badRestores;
                (notified ? m_notified : m_timedOut)++;
                for (std::uint32_t i = 0; i < in_depth; ++i)
                    m_condition.Leave();
            });
    }

    // Waits until in_count waiters are inside Wait.
    bool AllWaiting(int in_count)
    {
        return Eventually(
            [&]
            {
                CriticalSectionLock lock(m_condition);
                return m_waiting == in_count;
            });
    }

    std::atomic<int> m_waiting{0};
    std::atomic<int> m_notified{0};
    std::atomic<int> m_timedOut{0};
    std::atomic<int> m_badRestores{0};

  private:
    ConditionVariable& m_condition;
    std::vector<std::thread> m_threads;
};

void NotifyOne(ConditionVariable& io_condition)
{
    CriticalSectionLock lock(io_condition);
    io_condition.NotifyOne();
}

void NotifyAll(ConditionVariable& io_condition)
{
    CriticalSectionLock lock(io_condition);
    io_condition.NotifyAll();
}

// Whether another thread can enter the lock now; with in_notify it wakes one waiter while it holds it.
bool OtherThreadCanEnter(ConditionVariable& io_condition, bool in_notify)
{
    std::atomic<bool> taken{false};
    std::thread other(
        [&]
        {
            if (io_condition.TryEnter())
            {
                taken = true;
                if (in_notify)
                    io_condition.NotifyOne();
                io_condition.Leave();
            }
        });
    other.join();
    return taken;
}

bool TimedWait(ConditionVariable& io_condition, std::int32_t in_milliseconds)
{
    CriticalSectionLock lock(io_condition);
    return io_condition.Wait(in_milliseconds);
}

TEST(ConditionVariableTest, TimedWaitWithoutNotificationTimesOut)
{
    ConditionVariable condition;
    for (std::int32_t milliseconds : {1, 10, 25})
    {
        const auto start = Clock::now();
        EXPECT_FALSE(TimedWait(condition, milliseconds));
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(milliseconds));
    }
}

TEST(ConditionVariableTest, ZeroMillisecondsWaitsUntilNotified)
{
    ConditionVariable condition;
    {
        Waiters waiters(condition);
        waiters.Add(0);
        ASSERT_TRUE(waiters.AllWaiting(1));
        // Nothing releases it but a notification.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(0, waiters.m_notified + waiters.m_timedOut);
        NotifyOne(condition);
        EXPECT_TRUE(Eventually([&] { return waiters.m_notified == 1; }));
    }
}

TEST(ConditionVariableTest, TimedWaitReturnsTrueWhenNotified)
{
    ConditionVariable condition;
    Waiters waiters(condition);
    waiters.Add(60000);
    ASSERT_TRUE(waiters.AllWaiting(1));
    NotifyOne(condition);
    EXPECT_TRUE(Eventually([&] { return waiters.m_notified == 1; }));
    EXPECT_EQ(0, waiters.m_timedOut);
}

TEST(ConditionVariableTest, WaitReleasesEveryRecursionLevelAndRestoresThem)
{
    ConditionVariable condition;
    Waiters waiters(condition);
    waiters.Add(0, 2);
    ASSERT_TRUE(waiters.AllWaiting(1));

    // The waiter entered twice; the lock must be free for another thread now.
    const bool taken = OtherThreadCanEnter(condition, true);
    EXPECT_TRUE(taken);
    if (!taken)
        NotifyOne(condition);

    EXPECT_TRUE(Eventually([&] { return waiters.m_notified == 1; }));
    EXPECT_EQ(0, waiters.m_badRestores);
}

TEST(ConditionVariableTest, TimedWaitAlsoReleasesEveryRecursionLevel)
{
    ConditionVariable condition;
    Waiters waiters(condition);
    waiters.Add(60000, 3);
    ASSERT_TRUE(waiters.AllWaiting(1));
    EXPECT_TRUE(OtherThreadCanEnter(condition, false));
    NotifyOne(condition);
    EXPECT_TRUE(Eventually([&] { return waiters.m_notified == 1; }));
    EXPECT_EQ(0, waiters.m_badRestores);
}

TEST(ConditionVariableTest, NotifyOneReleasesExactlyOneWaiter)
{
    ConditionVariable condition;
    Waiters waiters(condition);
    waiters.Add(0);
    waiters.Add(0);
    waiters.Add(0);
    ASSERT_TRUE(waiters.AllWaiting(3));

    for (int released = 1; released <= 3; ++released)
    {
        NotifyOne(condition);
        EXPECT_TRUE(Eventually([&] { return waiters.m_notified == released; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(released, waiters.m_notified);
    }
}

TEST(ConditionVariableTest, NotifyAllReleasesCurrentWaitersOnly)
{
    ConditionVariable condition;
    {
        Waiters waiters(condition);
        waiters.Add(0);
        waiters.Add(0);
        waiters.Add(60000);
        ASSERT_TRUE(waiters.AllWaiting(3));
        NotifyAll(condition);
        EXPECT_TRUE(Eventually([&] { return waiters.m_notified == 3; }));
    }
    // The notification is spent: a later waiter is not released by it.
    EXPECT_FALSE(TimedWait(condition, 20));
}

TEST(ConditionVariableTest, NotifyOneWithoutWaiterGrantsNothing)
{
    ConditionVariable condition;
    NotifyOne(condition);
    NotifyOne(condition);
    EXPECT_FALSE(TimedWait(condition, 20));
}

TEST(ConditionVariableTest, TimedOutWaitLeavesWaiterCountAsBefore)
{
    ConditionVariable condition;
    EXPECT_FALSE(TimedWait(condition, 5));
    EXPECT_FALSE(TimedWait(condition, 5));

    // With one real waiter, NotifyOne releases it; a stale waiter count would have swallowed the wake-up.
    Waiters waiters(condition);
    waiters.Add(0);
    ASSERT_TRUE(waiters.AllWaiting(1));
    NotifyOne(condition);
    EXPECT_TRUE(Eventually([&] { return waiters.m_notified == 1; }));

    // And nothing is left over for the next waiter.
    EXPECT_FALSE(TimedWait(condition, 10));
}

TEST(ConditionVariableTest, TimedWaiterAmongUntimedWaitersTimesOutAlone)
{
    ConditionVariable condition;
    Waiters waiters(condition);
    waiters.Add(0);
    waiters.Add(15);
    ASSERT_TRUE(waiters.AllWaiting(2));
    EXPECT_TRUE(Eventually([&] { return waiters.m_timedOut == 1; }));
    EXPECT_EQ(0, waiters.m_notified);
    NotifyOne(condition);
    EXPECT_TRUE(Eventually([&] { return waiters.m_notified == 1; }));
}

// True when the thread sleeps in a futex wait on in_address, as /proc shows its current system call.
bool IsInFutexWaitOn(pid_t in_thread, const void* in_address)
{
    std::ifstream file("/proc/self/task/" + std::to_string(in_thread) + "/syscall");
    long number = -1;
    std::string address;
    if (!(file >> number >> address) || (SYS_futex != number))
        return false;
    return std::stoull(address, nullptr, 16) == reinterpret_cast<std::uintptr_t>(in_address);
}

// Lets one waiter's timed wait expire while this thread holds the lock, then notifies before the waiter gets
// the lock back. False when the waiter had already timed out and left before this thread got the lock.
bool NotifyWhileTheWaiterTimesOut(ConditionVariable& io_condition, std::int32_t in_timeout, int& out_result)
{
    std::atomic<pid_t> waiterId{0};
    std::atomic<int> result{-1};
    bool isWaiting = false;
    std::thread waiter(
        [&]
        {
            CriticalSectionLock lock(io_condition);
            waiterId = gettid();
            isWaiting = true;
            result = io_condition.Wait(in_timeout) ? 1 : 0;
        });

    // Holding the lock, the waiter is either inside its wait or gone.
    io_condition.Enter();
    while (!isWaiting)
    {
        io_condition.Leave();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        io_condition.Enter();
    }
    bool happened = (-1 == result);
    if (happened)
    {
        // It has timed out once it blocks on the lock this thread holds.
        const void* const lockWord = io_condition.GetNativeMutex().native_handle();
        happened = Eventually([&] { return IsInFutexWaitOn(waiterId, lockWord); });
        io_condition.NotifyOne();
    }
    io_condition.Leave();
    waiter.join();
    out_result = result;
    return happened;
}

// The waiter returns notified and spends the wake-up, leaving none for a later waiter.
TEST(ConditionVariableTest, TimedWaitThatTimesOutWithAWakeUpPendingTakesIt)
{
    ConditionVariable condition;
    int result = -1;
    std::int32_t timeout = 10;
    // A loaded machine may let the waiter time out before this thread gets the lock: try again, longer.
    while (!NotifyWhileTheWaiterTimesOut(condition, timeout, result))
    {
        ASSERT_LT(timeout, 10000) << "the waiter never stayed in its wait long enough";
        timeout *= 2;
    }
    EXPECT_EQ(1, result);
    EXPECT_FALSE(TimedWait(condition, 20));
}

class ConditionVariableDeathTest : public ::testing::Test
{
  protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(ConditionVariableDeathTest, WaitWithoutTheLockIsFatal)
{
    ConditionVariable condition;
    EXPECT_DEATH(condition.Wait(10), "Assertion Failed");
}

TEST_F(ConditionVariableDeathTest, NotifyWithoutTheLockIsFatal)
{
    const char* const assertion = "Assertion Failed: IsHeldByCurrentThread\\(\\)";
    ConditionVariable condition;
    EXPECT_DEATH(condition.NotifyOne(), assertion);
    EXPECT_DEATH(condition.NotifyAll(), assertion);

    // Held by another thread is not held either.
    Gate held;
    Gate release;
    std::thread holder(
        [&]
        {
            CriticalSectionLock lock(condition);
            held.Open();
            release.Wait();
        });
    held.Wait();
    EXPECT_DEATH(condition.NotifyOne(), assertion);
    EXPECT_DEATH(condition.NotifyAll(), assertion);
    release.Open();
    holder.join();
}
} // namespace
} // namespace Velmo::Support::ConditionVariableTestFile
