// Asynchronous tasks through the exported functions: a task held on a pooled thread, what the handle and its
// parents allow meanwhile, its collection, a post the thread pool refuses, and the refusals made before any
// task is built.

#include "ODBC/CInterface/ExportsTestSupport.h"
#include "ODBC/Statement/Statement.h"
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

namespace AsyncTaskTestFile
{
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
SQLCHAR CONNECTION_STRING[] = "DSN=velmo";

SQLRETURN Connect(SQLHDBC in_connection)
{
    return SQLDriverConnect(in_connection, nullptr, CONNECTION_STRING, SQL_NTS, nullptr, 0, nullptr,
                            SQL_DRIVER_NOPROMPT);
}

SQLRETURN Commit(SQLHDBC in_connection)
{
    return SQLEndTran(SQL_HANDLE_DBC, in_connection, SQL_COMMIT);
}

// A connected connection whose task-capable functions run asynchronously from now on.
SQLHDBC AllocConnectedAsyncConnection(ExportsScope& io_scope, SQLHENV in_environment)
{
    const SQLHDBC connection = io_scope.AllocConnection(in_environment);
    EXPECT_EQ(SQL_SUCCESS, Connect(connection));
    ExportsScope::GetConnection(connection)->SetExecutionModeAtomic(true);
    return connection;
}

// Waits until the connection's task has stored its result, without collecting it.
void WaitForCompletion(SQLHDBC in_connection)
{
    ODBCTaskBase* task = ExportsScope::GetConnection(in_connection)->GetTask();
    ASSERT_NE(nullptr, task);
    while (!task->IsCompleted())
        std::this_thread::yield();
}

TEST(AsyncTaskTest, AHeldTaskKeepsItsHandleAndItsParentsUntilItIsCollected)
{
    const int threadsBefore = CountThreads();
    {
        ExportsScope scope("EventHandler=1");
        const SQLHENV environment = scope.AllocEnvironment();
        const SQLHDBC connection = AllocConnectedAsyncConnection(scope, environment);

        TestEventLatch::HoldNextStart();
        ASSERT_EQ(SQL_STILL_EXECUTING, Commit(connection));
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
        const auto refuse = [](const Refusal& in_row, const char* in_when)
        {
            EXPECT_EQ(SQL_ERROR, in_row.m_call()) << in_row.m_description << in_when;
            const std::vector<std::string> states = ReadStates(in_row.m_handleType, in_row.m_handle);
            EXPECT_EQ(std::vector<std::string>{"HY010"}, states) << in_row.m_description << in_when;
        };
        for (const Refusal& row : refusals)
            refuse(row, " beside the running task");
        // Polling through the starting entry point answers that the task still runs.
        EXPECT_EQ(SQL_STILL_EXECUTING, Commit(connection));

        TestEventLatch::Release();
        WaitForCompletion(connection);
        // Completed but not collected: SQLDisconnect is refused the same, with the same record.
        refuse(refusals[1], " beside the completed task");
        // The collection answers what the task did alone: the refusals' records were never its own.
        EXPECT_EQ(SQL_SUCCESS, Commit(connection));
        EXPECT_TRUE(ReadStates(SQL_HANDLE_DBC, connection).empty());

        // Collected: the handle is free to go, and a new call starts a new task.
        TestEventLatch::HoldNextStart();
        EXPECT_EQ(SQL_STILL_EXECUTING, SQLDisconnect(connection));
        TestEventLatch::Release();
        WaitForCompletion(connection);
        EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(connection));
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, connection));
        scope.Forget(connection);
    }
    // The last environment stopped the thread pool and joined its workers.
    EXPECT_EQ(threadsBefore, CountThreads());
}

// A task started through one text form of a function is collected only through that form: the other one gets
// HY010 and leaves the task for it.
TEST(AsyncTaskTest, OnlyTheStartingTextFormCollectsATask)
{
    ExportsScope scope;
    const SQLHENV environment = scope.AllocEnvironment();
    const SQLHDBC connection = scope.AllocConnection(environment);
    ASSERT_EQ(SQL_SUCCESS, Connect(connection));
    SQLHSTMT statement = SQL_NULL_HSTMT;
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement));
    ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(statement, SQL_ATTR_ASYNC_ENABLE,
                                          reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_ON), 0));
    std::u16string wide = u"SELECT 1";
    std::string ansi = "SELECT 1";
    const auto wideCall = [&]
    { return SQLExecDirectW(statement, reinterpret_cast<SQLWCHAR*>(wide.data()), SQL_NTS); };
    const auto ansiCall = [&]
    { return SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(ansi.data()), SQL_NTS); };
    Statement* object = Driver::GetDriverUnlocked()->GetStatement(statement);

    ASSERT_EQ(SQL_STILL_EXECUTING, wideCall());
    while (object->IsTaskRunning())
        std::this_thread::yield();
    EXPECT_EQ(SQL_ERROR, ansiCall());
    EXPECT_EQ(std::vector<std::string>{"HY010"}, ODBCTest::ReadStates(object->GetDiagManager()));
    EXPECT_EQ(SQL_ERROR, ansiCall());
    EXPECT_NE(SQL_ERROR, wideCall());
    EXPECT_EQ(nullptr, object->GetTask());
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, statement));
}

// With asynchronous connection functions on, every connect completes before it returns: no task is built,
// so nothing is left for a poll to collect.
TEST(AsyncTaskTest, AConnectCompletesBeforeItReturns)
{
    ExportsScope scope;
    const SQLHENV environment = scope.AllocEnvironment();
    struct Case
    {
        const char* m_description;
        std::function<SQLRETURN(SQLHDBC)> m_connect;
        SQLRETURN m_result;
        std::vector<std::string> m_states;
    };
    SQLWCHAR browseOut[256];
    SQLSMALLINT browseLength = 0;
    const std::vector<Case> cases = {
        {"SQLDriverConnect", Connect, SQL_SUCCESS, {}},
        {"SQLDriverConnect refused",
         [](SQLHDBC in_connection)
         {
             SQLCHAR refused[] = "DSN=velmo;FailConnect=HYT00:refused";
             return SQLDriverConnect(in_connection, nullptr, refused, SQL_NTS, nullptr, 0, nullptr,
                                     SQL_DRIVER_NOPROMPT);
         },
         SQL_ERROR,
         {"HYT00"}},
        {"SQLConnectW",
         [](SQLHDBC in_connection)
         { return SQLConnectW(in_connection, SERVER, SQL_NTS, nullptr, 0, nullptr, 0); },
         SQL_SUCCESS,
         {}},
        {"SQLConnect",
         [](SQLHDBC in_connection)
         { return SQLConnect(in_connection, ANSI_SERVER, SQL_NTS, nullptr, 0, nullptr, 0); },
         SQL_SUCCESS,
         {}},
        {"SQLDriverConnectW",
         [&](SQLHDBC in_connection)
         {
             std::u16string text = u"DSN=velmo";
             return SQLDriverConnectW(in_connection, nullptr, reinterpret_cast<SQLWCHAR*>(text.data()), SQL_NTS,
                                      browseOut, 256, &browseLength, SQL_DRIVER_NOPROMPT);
         },
         SQL_SUCCESS,
         {}},
        {"SQLBrowseConnectW",
         [&](SQLHDBC in_connection)
         {
             std::u16string text = u"DSN=velmo";
             return SQLBrowseConnectW(in_connection, reinterpret_cast<SQLWCHAR*>(text.data()), SQL_NTS,
                                      browseOut, 256, &browseLength);
         },
         SQL_SUCCESS,
         {}},
        {"SQLBrowseConnect",
         [&](SQLHDBC in_connection)
         {
             SQLCHAR text[] = "DSN=velmo";
             SQLCHAR out[256];
             return SQLBrowseConnect(in_connection, text, SQL_NTS, out, sizeof(out), &browseLength);
         },
         SQL_SUCCESS,
         {}}};
    for (const Case& row : cases)
    {
        const SQLHDBC connection = scope.AllocAsyncConnection(environment);
        EXPECT_EQ(row.m_result, row.m_connect(connection)) << row.m_description;
        EXPECT_EQ(row.m_states, ReadStates(SQL_HANDLE_DBC, connection)) << row.m_description;
        EXPECT_EQ(nullptr, ExportsScope::GetConnection(connection)->GetTask()) << row.m_description;
    }
}

TEST(AsyncTaskTest, APostThePoolRefusesLeavesNoTaskBehind)
{
    ExportsScope scope;
    const SQLHENV environment = scope.AllocEnvironment();
    const SQLHDBC connection = AllocConnectedAsyncConnection(scope, environment);

    // The pool refuses posts once its last user has stopped it.
    Velmo::Support::ThreadPool* pool =
        Velmo::Support::SingletonWrapperT<Velmo::Support::ThreadPool>::GetInstance();
    pool->Stop();
    const SQLRETURN refused = Commit(connection);
    pool->Start();

    EXPECT_EQ(SQL_ERROR, refused);
    const std::vector<DiagRecordText> records = ReadRecords(SQL_HANDLE_DBC, connection);
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ("HY000", records[0].m_sqlState);
    EXPECT_NE(std::string::npos, records[0].m_message.find("The thread pool is not running."))
        << records[0].m_message;
    EXPECT_EQ(nullptr, ExportsScope::GetConnection(connection)->GetTask());

    // Nothing is left running: the next call starts its own task, and the handle can be freed.
    const SQLRETURN started = Commit(connection);
    EXPECT_TRUE((SQL_STILL_EXECUTING == started) || (SQL_SUCCESS == started)) << started;
    if (SQL_STILL_EXECUTING == started)
    {
        WaitForCompletion(connection);
        EXPECT_EQ(SQL_SUCCESS, Commit(connection));
    }
    SQLRETURN disconnected = SQL_STILL_EXECUTING;
    while (SQL_STILL_EXECUTING == (disconnected = SQLDisconnect(connection)))
        std::this_thread::yield();
    EXPECT_EQ(SQL_SUCCESS, disconnected);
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
} // namespace AsyncTaskTestFile
