#include "ODBC/Task/ODBCTaskContainer.h"

#include "ODBC/Driver/Driver.h"
#include "ODBC/Task/ODBCTask.h"
#include "Support/PlatformAbstraction/CriticalSectionLock.h"
#include "TestUtils/CaptureThrown.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Velmo::ODBC::ODBCTaskContainerTestFile
{
namespace
{
using Support::CriticalSectionLock;

struct Task : ODBCTaskBase
{
    explicit Task(int& io_deleted) : m_deleted(io_deleted) {}
    ~Task() override { ++m_deleted; }
    void Run() override { SetResult(SQL_SUCCESS_WITH_INFO); }
    SQLUSMALLINT GetFunctionID() const override { return SQL_API_SQLEXECDIRECT; }
    TextForm GetTextForm() const override { return TextForm::WIDE; }
    int& m_deleted;
};

struct Container : ODBCTaskContainer
{
    ~Container() = default;
    Support::ILogger* GetLog() override { return nullptr; }
    void OnStartAsync() override
    {
        if (m_failStart)
            throw std::overflow_error("Too many async statements.");
        ++m_starts;
    }
    void OnFinishAsync() override { ++m_finishes; }
    int m_starts = 0;
    int m_finishes = 0;
    bool m_failStart = false;
};

TEST(ODBCTaskContainerTest, StartAndFinishAreToldOnlyWhenTheContainerFillsOrEmpties)
{
    int deleted = 0;
    {
        Container container;
        CriticalSectionLock lock(container.GetContainerLock());
        Task* first = new Task(deleted);
        EXPECT_EQ(first, container.SetTask(first));
        EXPECT_TRUE(container.IsTaskRunning());
        container.SetTask(new Task(deleted)); // replaced: neither
        EXPECT_EQ(1, deleted);
        EXPECT_EQ(1, container.m_starts);
        EXPECT_EQ(0, container.m_finishes);

        container.GetTask()->Run();
        EXPECT_TRUE(container.GetTask()->IsCompleted());
        EXPECT_EQ(SQL_SUCCESS_WITH_INFO, container.GetTask()->GetResult());
        EXPECT_FALSE(container.IsTaskRunning());

        EXPECT_EQ(nullptr, container.SetTask(nullptr));
        EXPECT_EQ(2, deleted);
        EXPECT_EQ(1, container.m_finishes);
        EXPECT_EQ(nullptr, container.SetTask(nullptr));
        EXPECT_EQ(1, container.m_finishes);

        // A start that fails drops the new task and keeps the container as it was.
        container.m_failStart = true;
        EXPECT_THROW(container.SetTask(new Task(deleted)), std::overflow_error);
        EXPECT_EQ(3, deleted);
        EXPECT_EQ(nullptr, container.GetTask());

        // A task still held when the handle goes is deleted without a finish.
        container.m_failStart = false;
        container.SetTask(new Task(deleted));
        EXPECT_EQ(SQL_STILL_EXECUTING, container.GetTask()->GetResult());
    }
    EXPECT_EQ(4, deleted);
}

TEST(ODBCTaskContainerTest, AsynchronousModeCanBeDisabledDriverWide)
{
    Container container;
    EXPECT_FALSE(container.IsAsyncEnabled());
    container.SetExecutionModeAtomic(true);
    EXPECT_TRUE(container.IsAsyncEnabled());

    Driver::s_asyncExecutionDisabled = true;
    container.SetExecutionModeAtomic(false);
    EXPECT_FALSE(container.IsAsyncEnabled());
    EXPECT_EQ("SetAsyncEnabNotSupported",
              TestUtils::Capture([&] { container.SetExecutionModeAtomic(true); }).key);
    EXPECT_FALSE(container.IsAsyncEnabled());
    Driver::s_asyncExecutionDisabled = false;
}

TEST(ODBCTaskContainerDeathTest, NoTaskWhileASynchronousCallRuns)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    int deleted = 0;
    Container container;
    CriticalSectionLock lock(container.GetContainerLock());
    container.SetExecutingSynchronously(true);
    EXPECT_DEATH(container.SetTask(new Task(deleted)), "!m_operationExecutingSynchronously");
}
} // namespace
} // namespace Velmo::ODBC::ODBCTaskContainerTestFile
