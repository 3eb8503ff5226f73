#include "Support/PlatformAbstraction/Threading/ThreadPool.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/SingletonWrapperT.h"
#include "ThreadingTestUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace Velmo::Support::ThreadPoolTestFile
{
namespace
{
using Test::Eventually;
using Test::Gate;
using Test::OpenAtScopeEnd;

// Records the order in which tasks start.
class Journal
{
  public:
    void Record(int in_id)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ids.push_back(in_id);
    }

    std::vector<int> Ids()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_ids;
    }

  private:
    std::mutex m_mutex;
    std::vector<int> m_ids;
};

class RecordingTask : public ITask
{
  public:
    RecordingTask(Journal& in_journal, int in_id, Gate* in_gate = nullptr)
        : m_journal(in_journal), m_id(in_id), m_gate(in_gate)
    {
    }

    void Run() override
    {
        m_journal.Record(m_id);
        m_started.Open();
        if (m_gate)
            m_gate->Wait();
        m_done = true;
    }

    Gate m_started;
    std::atomic<bool> m_done{false};

  private:
    Journal& m_journal;
    int m_id;
    Gate* m_gate;
};

class NoOpTask : public ITask
{
  public:
    void Run() override {}
};

class FunctionTask : public ITask
{
  public:
    explicit FunctionTask(std::function<void()> in_body) : m_body(std::move(in_body)) {}
    void Run() override { m_body(); }

  private:
    std::function<void()> m_body;
};

// The posting failure as "key/diag state/component", or "" when the post was accepted.
std::string PostFailure(ThreadPool& io_pool, ITask* in_task)
{
    try
    {
        io_pool.PostTask(in_task);
    }
    catch (const ErrorException& e)
    {
        return e.GetMessageKeyOrText().GetAsUTF8() + "/" + std::to_string(e.GetDiagState()) + "/" +
               std::to_string(e.GetComponentId());
    }
    return "";
}

const char* const REFUSED = "CannotPostTaskToInactiveThreadPool/63/3";

TEST(ThreadPoolTest, PostIsRefusedUnlessStarted)
{
    ThreadPool pool;
    NoOpTask task;
    EXPECT_TRUE(pool.IsInactive());
    EXPECT_EQ(REFUSED, PostFailure(pool, &task));
    EXPECT_EQ(0u, pool.GetThreadCount());

    pool.Start();
    EXPECT_FALSE(pool.IsInactive());
    pool.Stop();
    EXPECT_TRUE(pool.IsInactive());
    EXPECT_EQ(REFUSED, PostFailure(pool, &task));
}

TEST(ThreadPoolTest, WorkersAreStartedLazily)
{
    ThreadPool pool;
    pool.Start();
    EXPECT_EQ(0u, pool.GetThreadCount());

    Journal journal;
    RecordingTask task(journal, 1);
    EXPECT_EQ("", PostFailure(pool, &task));
    EXPECT_EQ(1u, pool.GetThreadCount());
    pool.Stop();
    EXPECT_TRUE(task.m_done);
    EXPECT_EQ(0u, pool.GetThreadCount());
}

TEST(ThreadPoolTest, OneWorkerRunsTasksInPostingOrder)
{
    ThreadPool pool;
    pool.SetMaxThreadCount(1);
    pool.Start();
    Journal journal;
    std::vector<std::unique_ptr<RecordingTask>> tasks;
    for (int id = 0; id < 10; ++id)
    {
        tasks.push_back(std::make_unique<RecordingTask>(journal, id));
        ASSERT_EQ("", PostFailure(pool, tasks.back().get()));
    }
    pool.Stop();
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), journal.Ids());
    EXPECT_TRUE(pool.IsInactive());
}

TEST(ThreadPoolTest, PostsWhileAWorkerIsIdleStartNoOther)
{
    ThreadPool pool;
    pool.Start();
    Journal journal;
    Gate gate;
    RecordingTask busy(journal, 0, &gate);
    const OpenAtScopeEnd openAtEnd(gate);
    ASSERT_EQ("", PostFailure(pool, &busy));
    busy.m_started.Wait();

    // One worker stays busy; every later post finds the second one idle and hands the task to it.
    std::vector<std::unique_ptr<RecordingTask>> tasks;
    for (int id = 1; id <= 10; ++id)
    {
        if (id > 1)
        {
            ASSERT_TRUE(Eventually([&] { return 1u == pool.GetIdleThreadCount(); })) << id;
        }
        tasks.push_back(std::make_unique<RecordingTask>(journal, id));
        ASSERT_EQ("", PostFailure(pool, tasks.back().get()));
        EXPECT_EQ(2u, pool.GetThreadCount()) << id;
        ASSERT_TRUE(tasks.back()->m_started.WaitFor(std::chrono::seconds(10))) << id;
    }
    gate.Open();
    pool.Stop();

    std::vector<int> ids = journal.Ids();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), ids);
}

TEST(ThreadPoolTest, PostWithoutIdleWorkerStartsAnotherOne)
{
    ThreadPool pool;
    pool.Start();
    Journal journal;
    Gate gate;
    RecordingTask busy(journal, 1, &gate);
    RecordingTask second(journal, 2, &gate);
    ASSERT_EQ("", PostFailure(pool, &busy));
    busy.m_started.Wait();

    // The only worker runs a task, so it is not idle.
    ASSERT_EQ("", PostFailure(pool, &second));
    EXPECT_EQ(2u, pool.GetThreadCount());
    second.m_started.Wait();

    gate.Open();
    pool.Stop();
    EXPECT_TRUE(busy.m_done);
    EXPECT_TRUE(second.m_done);
}

TEST(ThreadPoolTest, RemovedTaskNeverRuns)
{
    ThreadPool pool;
    pool.SetMaxThreadCount(1);
    pool.Start();
    Journal journal;
    Gate gate;
    RecordingTask busy(journal, 1, &gate);
    RecordingTask removed(journal, 2);
    RecordingTask kept(journal, 3);
    NoOpTask neverPosted;
    ASSERT_EQ("", PostFailure(pool, &busy));
    busy.m_started.Wait();
    ASSERT_EQ("", PostFailure(pool, &removed));
    ASSERT_EQ("", PostFailure(pool, &kept));

    EXPECT_TRUE(pool.RemoveTask(&removed));
    EXPECT_FALSE(pool.RemoveTask(&removed));
    EXPECT_FALSE(pool.RemoveTask(&neverPosted));
    // A task already taken by a worker is not found either.
    EXPECT_FALSE(pool.RemoveTask(&busy));

    gate.Open();
    pool.Stop();
    EXPECT_EQ((std::vector<int>{1, 3}), journal.Ids());
    EXPECT_FALSE(removed.m_done);
}

TEST(ThreadPoolTest, LastStopDrainsQueueAndJoinsWorkers)
{
    ThreadPool pool;
    pool.SetMaxThreadCount(1);
    pool.Start();
    Journal journal;
    Gate gate;
    RecordingTask first(journal, 1, &gate);
    RecordingTask second(journal, 2);
    RecordingTask third(journal, 3);
    ASSERT_EQ("", PostFailure(pool, &first));
    first.m_started.Wait();
    ASSERT_EQ("", PostFailure(pool, &second));
    ASSERT_EQ("", PostFailure(pool, &third));

    Gate stopped;
    std::thread stopper(
        [&]
        {
            pool.Stop();
            stopped.Open();
        });
    EXPECT_FALSE(stopped.WaitFor(std::chrono::milliseconds(50)));
    gate.Open();
    stopper.join();

    EXPECT_EQ((std::vector<int>{1, 2, 3}), journal.Ids());
    EXPECT_TRUE(third.m_done);
    EXPECT_EQ(0u, pool.GetThreadCount());
    EXPECT_TRUE(pool.IsInactive());
}

TEST(ThreadPoolTest, NestedStartStopKeepsPoolActive)
{
    ThreadPool pool;
    pool.Start();
    pool.Start();
    pool.Stop();
    EXPECT_FALSE(pool.IsInactive());

    Journal journal;
    RecordingTask task(journal, 7);
    EXPECT_EQ("", PostFailure(pool, &task));
    pool.Stop();
    EXPECT_TRUE(task.m_done);
    EXPECT_TRUE(pool.IsInactive());
}

TEST(ThreadPoolTest, PoolCanBeStartedAgainAfterLastStop)
{
    ThreadPool pool;
    Journal journal;
    RecordingTask first(journal, 1);
    RecordingTask second(journal, 2);

    pool.Start();
    ASSERT_EQ("", PostFailure(pool, &first));
    pool.Stop();
    EXPECT_EQ(0u, pool.GetThreadCount());

    pool.Start();
    ASSERT_EQ("", PostFailure(pool, &second));
    EXPECT_EQ(1u, pool.GetThreadCount());
    pool.Stop();
    EXPECT_EQ((std::vector<int>{1, 2}), journal.Ids());
}

TEST(ThreadPoolTest, StartDuringLastStopWaitsForItToFinish)
{
    ThreadPool pool;
    pool.Start();
    Journal journal;
    Gate gate;
    RecordingTask busy(journal, 1, &gate);
    ASSERT_EQ("", PostFailure(pool, &busy));
    busy.m_started.Wait();

    std::thread stopper([&] { pool.Stop(); });

    // Posts are refused once the last Stop is draining; accepted probes are harmless no-ops.
    NoOpTask probe;
    ASSERT_TRUE(Eventually([&] { return PostFailure(pool, &probe) == REFUSED; }));

    std::atomic<bool> busyDoneWhenStartReturned{false};
    Gate started;
    std::thread starter(
        [&]
        {
            pool.Start();
            busyDoneWhenStartReturned = busy.m_done.load();
            started.Open();
        });
    EXPECT_FALSE(started.WaitFor(std::chrono::milliseconds(50)));
    gate.Open();
    stopper.join();
    starter.join();

    EXPECT_TRUE(busyDoneWhenStartReturned);
    EXPECT_FALSE(pool.IsInactive());
    EXPECT_EQ("", PostFailure(pool, &probe));
    pool.Stop();
}

std::atomic<int> g_threadStarts{0};
std::atomic<int> g_threadEnds{0};
std::atomic<int> g_badEvents{0};

void CountThreadEvents(std::int32_t in_event, std::int32_t in_detail)
{
    if (0 != in_detail)
        ++g_badEvents;
    else if (0 == in_event)
        ++g_threadStarts;
    else if (1 == in_event)
        ++g_threadEnds;
    else
        ++g_badEvents;
}

TEST(ThreadPoolTest, ThreadCallbackSeesEachWorkerStartAndEnd)
{
    g_threadStarts = 0;
    g_threadEnds = 0;
    g_badEvents = 0;
    ThreadPool pool;
    EXPECT_EQ(nullptr, pool.GetThreadCallback());
    pool.SetThreadCallback(&CountThreadEvents);
    EXPECT_EQ(&CountThreadEvents, pool.GetThreadCallback());
    pool.Start();

    Journal journal;
    Gate gate;
    RecordingTask first(journal, 1, &gate);
    RecordingTask second(journal, 2, &gate);
    ASSERT_EQ("", PostFailure(pool, &first));
    first.m_started.Wait();
    ASSERT_EQ("", PostFailure(pool, &second));
    second.m_started.Wait();
    EXPECT_EQ(2, g_threadStarts);
    EXPECT_EQ(0, g_threadEnds);

    gate.Open();
    pool.Stop();
    EXPECT_EQ(2, g_threadStarts);
    EXPECT_EQ(2, g_threadEnds);
    EXPECT_EQ(0, g_badEvents);
}

TEST(ThreadPoolTest, DestroyingAPoolThatWasNotStoppedJoinsItsWorkers)
{
    Journal journal;
    Gate gate;
    RecordingTask busy(journal, 1, &gate);
    RecordingTask queued(journal, 2);
    {
        ThreadPool pool;
        pool.SetMaxThreadCount(1);
        pool.Start();
        ASSERT_EQ("", PostFailure(pool, &busy));
        busy.m_started.Wait();
        ASSERT_EQ("", PostFailure(pool, &queued));
        gate.Open();
    }
    EXPECT_TRUE(busy.m_done);
    EXPECT_TRUE(queued.m_done);
}

TEST(ThreadPoolTest, OwnerLifecycleThroughSingletonWrapper)
{
    ASSERT_FALSE(SingletonWrapperT<ThreadPool>::HasInstance());
    SingletonWrapperT<ThreadPool>::SetInstance(new ThreadPool);
    ThreadPool* pool = SingletonWrapperT<ThreadPool>::GetInstance();
    pool->Start();

    Journal journal;
    RecordingTask task(journal, 1);
    EXPECT_EQ("", PostFailure(*SingletonWrapperT<ThreadPool>::GetInstance(), &task));

    // The owner's shut-down: Stop, then delete the pool once it is inactive.
    pool->Stop();
    ASSERT_TRUE(pool->IsInactive());
    SingletonWrapperT<ThreadPool>::DeleteInstance();
    EXPECT_FALSE(SingletonWrapperT<ThreadPool>::HasInstance());
    EXPECT_TRUE(task.m_done);
}

// Not synchronous: PostTask returns before the task has run, and the task runs on a worker.
TEST(ThreadPoolTest, TasksRunOnAWorkerAfterPostReturns)
{
    ThreadPool pool;
    EXPECT_FALSE(pool.IsSynchronous());
    pool.Start();
    Gate posted;
    std::thread::id runner;
    bool ranAfterPostReturned = false;
    FunctionTask task(
        [&]
        {
            runner = std::this_thread::get_id();
            ranAfterPostReturned = posted.WaitFor(std::chrono::seconds(10));
        });
    ASSERT_EQ("", PostFailure(pool, &task));
    posted.Open();
    pool.Stop();
    EXPECT_TRUE(ranAfterPostReturned);
    EXPECT_NE(std::this_thread::get_id(), runner);
}

class ThreadPoolDeathTest : public ::testing::Test
{
  protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(ThreadPoolDeathTest, StopWithoutStartIsFatal)
{
    EXPECT_DEATH(
        {
            ThreadPool pool;
            pool.Stop();
        },
        "Assertion Failed: m_startCount");
}

class ThrowingTask : public ITask
{
  public:
    void Run() override { throw std::runtime_error("task failed badly"); }
};

TEST_F(ThreadPoolDeathTest, TaskThatThrowsEndsTheProcess)
{
    EXPECT_DEATH(
        {
            ThreadPool pool;
            pool.Start();
            ThrowingTask task;
            pool.PostTask(&task);
            pool.Stop();
        },
        "Unexpected exception occurred: .*task failed badly");
}
} // namespace
} // namespace Velmo::Support::ThreadPoolTestFile
