#include "Support/PlatformAbstraction/Threading/Semaphore.h"

#include "Support/Exceptions/SupportException.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace Velmo::Support::SemaphoreTestFile
{
namespace
{
using Clock = std::chrono::steady_clock;

// Runs in_action and reports the SupportException it throws as "key/diag state", or "" when none.
template <class TAction> std::string SupportFailure(TAction in_action)
{
    try
    {
        in_action();
    }
    catch (const SupportException& e)
    {
        return e.GetMessageKeyOrText().GetAsUTF8() + "/" + std::to_string(e.GetDiagState());
    }
    return "";
}

TEST(SemaphoreTest, CountsUnits)
{
    struct Case
    {
        std::uint32_t initial;
        int ups;
        int expectedDowns;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{0, 1, 1}, Case{2, 0, 2}, Case{1, 3, 4}})
    {
        Semaphore semaphore(c.initial);
        for (int i = 0; i < c.ups; ++i)
            semaphore.Up();
        for (int i = 0; i < c.expectedDowns; ++i)
            EXPECT_TRUE(semaphore.Down(0)) << "initial " << c.initial << " down " << i;
        EXPECT_FALSE(semaphore.Down(0)) << "initial " << c.initial;
    }
}

TEST(SemaphoreTest, CountAboveMaximumIsRefused)
{
    EXPECT_EQ("ErrSemaphoreMaxValue/63", SupportFailure([] { Semaphore semaphore(2147483648u); }));
    EXPECT_EQ("ErrSemaphoreMaxValue/63", SupportFailure([] { Semaphore semaphore(4294967295u); }));
    EXPECT_EQ("", SupportFailure([] { Semaphore semaphore(2147483647u); }));
}

TEST(SemaphoreTest, UpBeyondMaximumThrows)
{
    Semaphore semaphore(Semaphore::MAX_COUNT);
    EXPECT_EQ("ErrSemaphoreMaxValue/63", SupportFailure([&] { semaphore.Up(); }));
    // The count is unchanged: one unit taken makes room for one release.
    EXPECT_TRUE(semaphore.Down(0));
    EXPECT_EQ("", SupportFailure([&] { semaphore.Up(); }));
}

TEST(SemaphoreTest, TimedDownTimesOut)
{
    Semaphore semaphore(0);
    const auto start = Clock::now();
    EXPECT_FALSE(semaphore.Down(30));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(30));
}

TEST(SemaphoreTest, DownWaitsForAnotherThreadsUp)
{
    Semaphore semaphore(0);
    std::atomic<bool> released{false};
    std::thread releaser(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            released = true;
            semaphore.Up();
        });
    EXPECT_TRUE(semaphore.Down());
    EXPECT_TRUE(released);

    std::thread laterReleaser(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            semaphore.Up();
        });
    EXPECT_TRUE(semaphore.Down(10000));
    releaser.join();
    laterReleaser.join();
}
} // namespace
} // namespace Velmo::Support::SemaphoreTestFile
