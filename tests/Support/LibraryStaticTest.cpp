#include "Support/LibraryStatic.h"

#include "Support/PlatformAbstraction/Threading/ThreadPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace Velmo::Support::LibraryStaticTestFile
{
namespace
{
// What the objects below did, in order, and how many are alive; threads may make them at once.
std::mutex g_libraryStaticLogLock;
std::vector<std::string> g_libraryStaticLog;
std::atomic<int> g_liveLibraryStatics{0};

void LogLibraryStatic(const std::string& in_line)
{
    std::lock_guard<std::mutex> lock(g_libraryStaticLogLock);
    g_libraryStaticLog.push_back(in_line);
}

class LoggedStatic
{
  public:
    explicit LoggedStatic(std::string in_name, LibraryStatic<LoggedStatic>* in_usedAtDestruction = nullptr)
        : m_name(std::move(in_name)), m_usedAtDestruction(in_usedAtDestruction)
    {
        LogLibraryStatic("make " + m_name);
        ++g_liveLibraryStatics;
    }

    ~LoggedStatic()
    {
        LogLibraryStatic("free " + m_name);
        --g_liveLibraryStatics;
        if (nullptr != m_usedAtDestruction)
            (void)m_usedAtDestruction->Get();
    }

  private:
    std::string m_name;
    LibraryStatic<LoggedStatic>* m_usedAtDestruction;
};

constinit LibraryStatic<LoggedStatic> s_inner([] { return new LoggedStatic("inner"); });
// Made over the inner one, as a settings state holds strings.
constinit LibraryStatic<LoggedStatic> s_outer(
    []
    {
        (void)s_inner.Get();
        return new LoggedStatic("outer");
    });
constinit LibraryStatic<LoggedStatic> s_other([] { return new LoggedStatic("other"); });
// Its destructor uses the inner object again, after that one was freed.
constinit LibraryStatic<LoggedStatic> s_late([] { return new LoggedStatic("late", &s_inner); });

class LibraryStaticTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Freeing the library's objects under a live pool would hide that pool from the drain at exit.
        ASSERT_FALSE(ThreadPool::IsAnyPoolAlive());
        LibraryStaticSlot::ReleaseAll();
        g_libraryStaticLog.clear();
    }

    void TearDown() override
    {
        LibraryStaticSlot::ReleaseAll();
        EXPECT_EQ(0, g_liveLibraryStatics);
    }
};

TEST_F(LibraryStaticTest, ObjectsAreFreedLastMadeFirstAndMadeAgainOnTheirNextUse)
{
    LoggedStatic* other = &s_other.Get();
    LoggedStatic* outer = &s_outer.Get();
    EXPECT_EQ(other, &s_other.Get());
    EXPECT_EQ(outer, &s_outer.Get());
    EXPECT_EQ((std::vector<std::string>{"make other", "make inner", "make outer"}), g_libraryStaticLog);

    LibraryStaticSlot::ReleaseAll();
    EXPECT_EQ(0, g_liveLibraryStatics);
    (void)s_outer.Get();
    EXPECT_EQ((std::vector<std::string>{"make other", "make inner", "make outer", "free outer", "free inner",
                                        "free other", "make inner", "make outer"}),
              g_libraryStaticLog);
}

TEST_F(LibraryStaticTest, AnObjectADestructorMakesAgainIsFreedToo)
{
    (void)s_late.Get();
    (void)s_inner.Get();
    LibraryStaticSlot::ReleaseAll();
    EXPECT_EQ((std::vector<std::string>{"make late", "make inner", "free inner", "free late", "make inner",
                                        "free inner"}),
              g_libraryStaticLog);
    EXPECT_EQ(0, g_liveLibraryStatics);
}

TEST_F(LibraryStaticTest, ThreadsUsingTheObjectFirstAtOnceMakeItOnce)
{
    constexpr int THREADS = 8;
    std::barrier start(THREADS);
    std::vector<LoggedStatic*> seen(THREADS, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < THREADS; ++i)
    {
        threads.emplace_back(
            [&, i]
            {
                start.arrive_and_wait();
                seen[i] = &s_outer.Get();
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(1u, std::set<LoggedStatic*>(seen.begin(), seen.end()).size());
    EXPECT_EQ((std::vector<std::string>{"make inner", "make outer"}), g_libraryStaticLog);
}
} // namespace
} // namespace Velmo::Support::LibraryStaticTestFile
