#include "Support/PlatformAbstraction/Threading/ThreadPool.h"

#include "Support/Exceptions/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/SupportError.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace Velmo::Support::ThreadPoolUnloadTestFile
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

ErrorException MakeError()
{
    return ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, velmo_wstring("SomeKey"), -1, -1);
}

// A static of the application's own (long enough to live on the heap).
const std::string& ApplicationText()
{
    static const std::string s_text(40, 'a');
    return s_text;
}

// Sleeps while the process ends, then uses the library's exceptions (and, when asked, the application's
// static): what they share must still be alive.
class LateTask : public ITask
{
  public:
    explicit LateTask(bool in_readsApplicationText) : m_readsApplicationText(in_readsApplicationText) {}

    void Run() override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        const ErrorException error = MakeError();
        const std::string application = m_readsApplicationText ? ApplicationText().substr(0, 3) : "";
        fprintf(stderr, "late task done: %s%s\n", error.GetMessageKeyOrText().GetAsUTF8().c_str(),
                application.c_str());
        fflush(stderr);
    }

  private:
    bool m_readsApplicationText;
};

class NoOpTask : public ITask
{
  public:
    void Run() override {}
};

LateTask* g_lateTask = nullptr;
NoOpTask* g_firstTask = nullptr;

// The statics are first used either after the pool was built but before it had a worker, or only once a
// worker runs. The library's statics must survive both; the application's, first used before any worker,
// must outlive the drain too.
[[noreturn]] void ExitWhileATaskStillUsesStatics(bool in_workerFirst)
{
    g_pool = new ThreadPool;
    g_pool->SetMaxThreadCount(1);
    g_pool->Start();
    g_firstTask = new NoOpTask;
    g_lateTask = new LateTask(!in_workerFirst);
    if (in_workerFirst)
        g_pool->PostTask(g_firstTask);
    else
        (void)ApplicationText();
    (void)MakeError().what();
    g_pool->PostTask(g_lateTask);
    std::exit(0);
}

TEST(ThreadPoolUnloadDeathTest, TaskRunningAtTheEndOfProcessStillFindsTheStatics)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ExitWhileATaskStillUsesStatics(false), ::testing::ExitedWithCode(0),
                "late task done: SomeKeyaaa\n");
    EXPECT_EXIT(ExitWhileATaskStillUsesStatics(true), ::testing::ExitedWithCode(0),
                "late task done: SomeKey\n");
}
} // namespace
} // namespace Velmo::Support::ThreadPoolUnloadTestFile
