// Asynchronous tasks through the exported functions: a task held on a pooled thread, what the handle and its
// parents allow meanwhile, its collection, a post the thread pool refuses, and the refusals made before any
// task is built.

#include "ODBC/CInterface/ExportsTestSupport.h"
#include "ODBC/Task/ODBCTask.h"
#include "Support/PlatformAbstraction/Threading/ThreadPool.h"
#include "Support/SingletonWrapperT.h"
#include "TestDSIDriver/TestEventHandler.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace Velmo::ODBC;
using namespace Velmo::ODBC::ExportsTest;
using Velmo::TestDSIDriver::TestEventLatch;

int CountThreads()
{
    int count = 0;
    if (DIR* tasks = ::opendir("/proc/self/task"))
    {
        while (const dirent* entry = ::readdir(tasks))
            count += ('.' != entry->d_name[0]) ? 1 : 0;
        ::closedir(tasks);
    }
    return count;
}

SQLWCHAR SERVER[] = {u'v', u'e', u'l', u'm', u'o', 0};
SQLCHAR ANSI_SERVER[] = "velmo";

SQLRETURN ConnectW(SQLHDBC in_connection)
{
    return SQLConnectW(in_connection, SERVER, SQL_NTS, nullptr, 0, nullptr, 0);
}

SQLRETURN ConnectA(SQLHDBC in_connection)
{
    return SQLConnect(in_connection, ANSI_SERVER, SQL_NTS, nullptr, 0, nullptr, 0);
}

// Waits until the connection's task has stored its result, without collecting it.
void WaitForCompletion(SQLHDBC in_connection)
{
    ODBCTaskBase* task = ExportsScope::GetConnection(in_connection)->GetTask();
    ASSERT_NE(nullptr, task);
    while (!task->IsCompleted())
        std::this_thread::yield();
}

TEST(AsyncTaskTest, AHeldTaskKeepsItsHandleAndItsParentsUntilTheSameEntryPointCollectsIt)
{
    const int threadsBefore = CountThreads();
    {
        ExportsScope scope("EventHandler=1");
        const SQLHENV environment = scope.AllocEnvironment();
        const SQLHDBC connection = scope.AllocAsyncConnection(environment);

        TestEventLatch::HoldNextStart();
        ASSERT_EQ(SQL_STILL_EXECUTING, ConnectW(connection));
        TestEventLatch::WaitUntilHeld();

        struct Refusal
        {
            const char* m_description;
            std::function<SQLRETURN()> m_call;
            SQLSMALLINT m_handleType;
            SQLHANDLE m_handle;
        };
        const std::vector<Refusal> refusals = {
            {"SQLFreeHandle(SQL_HANDLE_DBC)", [&] { return SQLFreeHandle(SQL_HANDLE_DBC, connection); },
             SQL_HANDLE_DBC, connection},
            {"SQLDisconnect", [&] { return SQLDisconnect(connection); }, SQL_HANDLE_DBC, connection},
            {"SQLFreeHandle(SQL_HANDLE_ENV)", [&] { return SQLFreeHandle(SQL_HANDLE_ENV, environment); },
             SQL_HANDLE_ENV, environment}};
        for (const Refusal& row : refusals)
        {
            EXPECT_EQ(SQL_ERROR, row.m_call()) << row.m_description;
            const std::vector<std::string> states = ReadStates(row.m_handleType, row.m_handle);
            EXPECT_EQ(std::vector<std::string>{"HY010"}, states) << row.m_description;
        }
        // Polling through the starting entry point answers that the task still runs.
        EXPECT_EQ(SQL_STILL_EXECUTING, ConnectW(connection));

        TestEventLatch::Release();
        WaitForCompletion(connection);
        // The other text form cannot collect it: HY010 beside the task's own record (connecting is not built
        // yet), and the task stays for its own entry point, which collects its result.
        const std::vector<std::string> states = {"HYC00", "HY010"};
        EXPECT_EQ(SQL_ERROR, ConnectA(connection));
        EXPECT_EQ(states, ReadStates(SQL_HANDLE_DBC, connection));
        EXPECT_EQ(SQL_ERROR, ConnectW(connection));
        EXPECT_EQ(states, ReadStates(SQL_HANDLE_DBC, connection));

        // Collected: the handle is free to go, and a new call starts a new task.
        TestEventLatch::HoldNextStart();
        EXPECT_EQ(SQL_STILL_EXECUTING, ConnectA(connection));
        TestEventLatch::Release();
        WaitForCompletion(connection);
        EXPECT_EQ(SQL_ERROR, ConnectA(connection));
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, connection));
        scope.Forget(connection);
    }
    // The last environment stopped the thread pool and joined its workers.
    EXPECT_EQ(threadsBefore, CountThreads());
}

TEST(AsyncTaskTest, APostThePoolRefusesLeavesNoTaskBehind)
{
    ExportsScope scope;
    const SQLHENV environment = scope.AllocEnvironment();
    const SQLHDBC connection = scope.AllocAsyncConnection(environment);

    // The pool refuses posts once its last user has stopped it.
    Velmo::Support::ThreadPool* pool =
        Velmo::Support::SingletonWrapperT<Velmo::Support::ThreadPool>::GetInstance();
    pool->Stop();
    const SQLRETURN refused = ConnectW(connection);
    pool->Start();

    EXPECT_EQ(SQL_ERROR, refused);
    const std::vector<DiagRecordText> records = ReadRecords(SQL_HANDLE_DBC, connection);
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ("HY000", records[0].m_sqlState);
    EXPECT_NE(std::string::npos, records[0].m_message.find("The thread pool is not running."))
        << records[0].m_message;
    EXPECT_EQ(nullptr, ExportsScope::GetConnection(connection)->GetTask());

    // Nothing is left running: the next call starts its own task, and the handle can be freed.
    const SQLRETURN started = ConnectW(connection);
    EXPECT_TRUE((SQL_STILL_EXECUTING == started) || (SQL_ERROR == started)) << started;
    if (SQL_STILL_EXECUTING == started)
    {
        WaitForCompletion(connection);
        EXPECT_EQ(SQL_ERROR, ConnectW(connection));
    }
    EXPECT_EQ(std::vector<std::string>{"HYC00"}, ReadStates(SQL_HANDLE_DBC, connection));
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, connection));
    scope.Forget(connection);
}

TEST(AsyncTaskTest, ANegativeLengthOtherThanNtsIsRefusedBeforeATaskIsBuilt)
{
    ExportsScope scope;
    const SQLHENV environment = scope.AllocEnvironment();
    const SQLHDBC connection = scope.AllocAsyncConnection(environment);
    SQLWCHAR output[64];
    SQLSMALLINT outputLength = 0;

    struct Case
    {
        const char* m_description;
        std::function<SQLRETURN()> m_call;
    };
    const std::vector<Case> cases = {
        {"SQLConnectW server -2",
         [&] { return SQLConnectW(connection, SERVER, -2, nullptr, 0, nullptr, 0); }},
        {"SQLConnectW password -5",
         [&] { return SQLConnectW(connection, SERVER, SQL_NTS, SERVER, SQL_NTS, SERVER, -5); }},
        {"SQLConnect user -100",
         [&] { return SQLConnect(connection, ANSI_SERVER, SQL_NTS, ANSI_SERVER, -100, nullptr, 0); }},
        {"SQLDriverConnectW -2",
         [&]
         {
             return SQLDriverConnectW(connection, nullptr, SERVER, -2, output, 64, &outputLength,
                                      SQL_DRIVER_NOPROMPT);
         }},
        {"SQLBrowseConnectW -7",
         [&] { return SQLBrowseConnectW(connection, SERVER, -7, output, 64, &outputLength); }}};
    for (const Case& row : cases)
    {
        EXPECT_EQ(SQL_ERROR, row.m_call()) << row.m_description;
        EXPECT_EQ(std::vector<std::string>{"HY090"}, ReadStates(SQL_HANDLE_DBC, connection))
            << row.m_description;
        EXPECT_EQ(nullptr, ExportsScope::GetConnection(connection)->GetTask()) << row.m_description;
    }
}
} // namespace
