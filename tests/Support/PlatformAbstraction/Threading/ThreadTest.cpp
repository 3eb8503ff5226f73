#include "Support/PlatformAbstraction/Threading/Thread.h"

#include "Support/Exceptions/ProductException.h"
#include "ThreadingTestUtils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace Velmo::Support::ThreadTestFile
{
namespace
{
using Test::Gate;

// A body that counts its runs, may wait on a gate first and may throw afterwards.
class CountingThread : public Thread
{
  public:
    ~CountingThread() override { Join(); }

    void DoExecute() override
    {
        m_started.Open();
        if (m_gate)
            m_gate->Wait();
        ++m_runs;
        if (m_throw)
            throw std::runtime_error("body failed");
    }

    void DoStop() override { ++m_stops; }

    Gate* m_gate = nullptr;
    bool m_throw = false;
    Gate m_started;
    std::atomic<int> m_runs{0};
    std::atomic<int> m_stops{0};
};

TEST(ThreadTest, RunsBodyAndCanBeStartedAgainAfterJoin)
{
    CountingThread thread;
    thread.Start();
    thread.Join();
    EXPECT_EQ(1, thread.m_runs);

    thread.Start();
    thread.Join();
    EXPECT_EQ(2, thread.m_runs);

    // Joining without a thread returns at once.
    thread.Join();
}

TEST(ThreadTest, BodyThatThrowsEndsTheThreadNormally)
{
    CountingThread thread;
    thread.m_throw = true;
    thread.Start();
    thread.Join();
    EXPECT_EQ(1, thread.m_runs);

    thread.Start();
    thread.Join();
    EXPECT_EQ(2, thread.m_runs);
}

TEST(ThreadTest, StartWhileRunningThrowsAndLeavesFirstThreadRunning)
{
    Gate gate;
    CountingThread thread;
    thread.m_gate = &gate;
    thread.Start();
    try
    {
        thread.Start();
        FAIL() << "second Start did not throw";
    }
    catch (const ProductException& e)
    {
        EXPECT_EQ("ThreadAlreadyStarted", e.GetMessageKeyOrText().GetAsUTF8());
        EXPECT_EQ(DIAG_GENERAL_ERROR, e.GetDiagState());
        EXPECT_EQ(SUPPORT_ERROR, e.GetComponentId());
    }
    gate.Open();
    thread.Join();
    EXPECT_EQ(1, thread.m_runs);
}

TEST(ThreadTest, DestroyingBlocksUntilBodyHasReturned)
{
    Gate gate;
    std::atomic<bool> opened{false};
    std::atomic<int> runsSeenAfterDestruction{-1};
    std::thread opener;
    {
        CountingThread thread;
        thread.m_gate = &gate;
        thread.Start();
        thread.m_started.Wait();
        opener = std::thread(
            [&]
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                opened = true;
                gate.Open();
            });
        // The destructor must wait for the body, which waits for the opener.
    }
    runsSeenAfterDestruction = opened ? 1 : 0;
    opener.join();
    EXPECT_EQ(1, runsSeenAfterDestruction);
}

TEST(ThreadTest, StopCallsHookOnlyWhileRunning)
{
    Gate gate;
    CountingThread thread;
    thread.Stop();
    EXPECT_EQ(0, thread.m_stops);

    thread.m_gate = &gate;
    thread.Start();
    thread.Stop();
    EXPECT_EQ(1, thread.m_stops);
    // Not running any more: a second Stop does nothing.
    thread.Stop();
    EXPECT_EQ(1, thread.m_stops);

    gate.Open();
    thread.Join();
}

// A body that keeps nothing in the object: it copies what it needs before announcing its start.
class OutsideStateThread : public Thread
{
  public:
    OutsideStateThread(Gate& in_started, Gate& in_release, std::atomic<bool>& out_finished)
        : m_started(&in_started), m_release(&in_release), m_finished(&out_finished)
    {
    }

    void DoExecute() override
    {
        Gate* const release = m_release;
        std::atomic<bool>* const finished = m_finished;
        m_started->Open();
        release->Wait();
        *finished = true;
    }

  private:
    Gate* m_started;
    Gate* m_release;
    std::atomic<bool>* m_finished;
};

TEST(ThreadTest, ConcurrentJoinReturnsAtOnceAndDestructionWaitsForTheJoiner)
{
    Gate started;
    Gate release;
    std::atomic<bool> finished{false};
    auto* thread = new OutsideStateThread(started, release, finished);
    thread->Start();
    started.Wait();

    // Two joiners while the body is held: whichever comes second returns at once, before the body ends.
    std::atomic<int> returned{0};
    Gate firstReturned;
    std::atomic<bool> finishedAtFirstReturn{true};
    const auto join = [&]
    {
        thread->Join();
        if (1 == ++returned)
        {
            finishedAtFirstReturn = finished.load();
            firstReturned.Open();
        }
    };
    std::thread first(join);
    std::thread second(join);
    firstReturned.Wait();
    EXPECT_FALSE(finishedAtFirstReturn);

    // The other joiner still uses the object until its Join is done; the destructor must wait for it.
    Gate deleted;
    std::thread deleter(
        [&]
        {
            delete thread;
            deleted.Open();
        });
    EXPECT_FALSE(deleted.WaitFor(std::chrono::milliseconds(50)));
    release.Open();
    deleter.join();
    first.join();
    second.join();
    EXPECT_TRUE(finished);
    EXPECT_EQ(2, returned);
}

class ThreadDeathTest : public ::testing::Test
{
  protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Starts the thread again once its body has ended, without the Join in between.
void RestartWithoutJoin()
{
    CountingThread thread;
    thread.Start();
    thread.m_started.Wait();
    for (;;)
    {
        try
        {
            thread.Start();
            return;
        }
        catch (const ProductException&)
        {
            // The body has not finished yet.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

TEST_F(ThreadDeathTest, StartAfterEndWithoutJoinIsFatal)
{
    EXPECT_DEATH(RestartWithoutJoin(), "Assertion Failed: !m_thread");
}
} // namespace
} // namespace Velmo::Support::ThreadTestFile
