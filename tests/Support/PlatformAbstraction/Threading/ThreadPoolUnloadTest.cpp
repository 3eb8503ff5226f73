#include "Support/PlatformAbstraction/Threading/ThreadPool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace Velmo::Support
{
namespace
{
// Writes its name once it has run; slow enough that the process would end first if nobody waited.
class SlowTask : public ITask
{
  public:
    explicit SlowTask(const char* in_name) : m_name(in_name) {}

    void Run() override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        fprintf(stderr, "%s task done\n", m_name);
        fflush(stderr);
    }

  private:
    const char* m_name;
};

// Reachable from globals, so that the leak checker of the exiting process does not count them: the
// application below never frees its pool, as one that never frees its ODBC environment.
ThreadPool* g_pool = nullptr;
SlowTask* g_first = nullptr;
SlowTask* g_second = nullptr;

[[noreturn]] void ExitWithPoolStillRunning()
{
    g_pool = new ThreadPool;
    // One worker, so the two tasks also finish in the order they were posted.
    g_pool->SetMaxThreadCount(1);
    g_pool->Start();
    g_first = new SlowTask("first");
    g_second = new SlowTask("second");
    g_pool->PostTask(g_first);
    g_pool->PostTask(g_second);
    // The static destructors run now, as when the Driver Manager unloads the library.
    std::exit(0);
}

TEST(ThreadPoolUnloadDeathTest, EndOfProcessRunsQueuedTasksAndJoinsWorkersOfAPoolStillStarted)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ExitWithPoolStillRunning(), ::testing::ExitedWithCode(0),
                "first task done\nsecond task done\n");
}
} // namespace
} // namespace Velmo::Support
