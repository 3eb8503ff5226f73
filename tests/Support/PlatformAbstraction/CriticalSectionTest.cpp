#include "Support/PlatformAbstraction/CriticalSection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

namespace CriticalSectionTestFile
{
using namespace Velmo::Support;

namespace
{
bool TryFromOtherThread(CriticalSection& io_lock)
{
    return std::async(std::launch::async,
                      [&]
                      {
                          const bool taken = io_lock.TryEnter();
                          if (taken)
                              io_lock.Leave();
                          return taken;
                      })
        .get();
}

TEST(CriticalSectionTest, EnteringTwiceAndLeavingTwiceReleases)
{
    CriticalSection lock;
    lock.Enter();
    lock.Enter();
    EXPECT_TRUE(lock.IsHeldByCurrentThread());
    EXPECT_EQ(2u, lock.GetDepth());
    lock.Leave();
    EXPECT_TRUE(lock.IsHeldByCurrentThread());
    EXPECT_FALSE(TryFromOtherThread(lock)); // one level still held
    lock.Leave();
    EXPECT_FALSE(lock.IsHeldByCurrentThread());
    EXPECT_TRUE(TryFromOtherThread(lock));
}

TEST(CriticalSectionTest, ScopeGuardLeavesOnEveryExitPath)
{
    CriticalSection lock;
    try
    {
        CriticalSectionLock outer(lock);
        CriticalSectionLock inner(lock); // re-entrant
        throw std::runtime_error("leave");
    }
    catch (const std::runtime_error&)
    {
    }
    EXPECT_FALSE(lock.IsHeldByCurrentThread());
    EXPECT_TRUE(TryFromOtherThread(lock));
}

TEST(CriticalSectionTest, MutualExclusion)
{
    CriticalSection lock;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < 20000; ++i)
                {
                    CriticalSectionLock outer(lock);
                    CriticalSectionLock inner(lock);
                    ++counter;
                }
            });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(4 * 20000, counter);
}

TEST(CriticalSectionTest, LeaveAllAndEnterToDepth)
{
    CriticalSection lock;
    lock.Enter();
    lock.Enter();
    lock.Enter();
    const std::uint32_t depth = lock.LeaveAll();
    EXPECT_EQ(3u, depth);
    EXPECT_FALSE(lock.IsHeldByCurrentThread());
    EXPECT_TRUE(TryFromOtherThread(lock));
    lock.EnterToDepth(depth);
    EXPECT_EQ(3u, lock.GetDepth());
    lock.Leave();
    lock.Leave();
    EXPECT_FALSE(TryFromOtherThread(lock));
    lock.Leave();
    EXPECT_TRUE(TryFromOtherThread(lock));
}

// The shape a condition variable uses: wait on the native mutex with every recursion level given up.
TEST(CriticalSectionTest, WaitOnTheNativeMutexReleasesAllLevels)
{
    CriticalSection lock;
    std::condition_variable condition;
    bool ready = false;
    std::atomic<bool> otherEntered{false};

    lock.Enter();
    lock.Enter();
    std::thread other(
        [&]
        {
            CriticalSectionLock guard(lock); // possible only while the waiter sleeps
            otherEntered = true;
            ready = true;
            condition.notify_one();
        });
    const std::uint32_t depth = lock.SuspendOwnership();
    {
        std::unique_lock<std::mutex> native(lock.GetNativeMutex(), std::adopt_lock);
        condition.wait(native, [&] { return ready; });
        native.release();
    }
    lock.ResumeOwnership(depth);
    EXPECT_TRUE(otherEntered);
    EXPECT_TRUE(lock.IsHeldByCurrentThread());
    EXPECT_EQ(2u, lock.GetDepth());
    lock.Leave();
    lock.Leave();
    other.join();
    EXPECT_TRUE(TryFromOtherThread(lock));
}

TEST(CriticalSectionDeathTest, LeavingALockNotHeldIsFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CriticalSection lock;
    EXPECT_DEATH(lock.Leave(), "Assertion Failed: IsHeldByCurrentThread\\(\\)");
}
} // namespace
} // namespace CriticalSectionTestFile
