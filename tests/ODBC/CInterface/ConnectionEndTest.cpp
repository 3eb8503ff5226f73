// The end of a connection through the exported functions, without a Driver Manager (which refuses some of
// these itself): refused while a statement waits for data at execution, and safe beside calls on the
// connection handle on another thread, down to the free of the last environment and of the driver; an end
// held at its step points against what comes meanwhile; a child's allocation beside the free of the last
// environment; the connections an end of the transaction on the environment leaves behind.

#include "ODBC/CInterface/ExportsTestSupport.h"
#include "ODBC/Driver/DriverState.h"
#include "ODBC/Statement/Statement.h"
#include "ODBC/Task/ODBCTask.h"
#include "Support/Step/StepUtilities.h"
#include "TestDSIDriver/TestQueryExecutor.h"
#include "TestUtils/StepHost.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ConnectionEndTestFile
{
namespace
{
using namespace Velmo::ODBC;
using namespace Velmo::ODBC::ExportsTest;
using Velmo::TestDSIDriver::TestDataEngine;
using Velmo::TestDSIDriver::TestExecutorResult;
using Velmo::TestDSIDriver::TestExecutorScript;

SQLCHAR* Text(const char* in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text));
}

SQLRETURN Connect(SQLHDBC in_connection, const char* in_connectionString = "DRIVER=x")
{
    return SQLDriverConnect(in_connection, nullptr, Text(in_connectionString), SQL_NTS, nullptr, 0, nullptr,
                            SQL_DRIVER_NOPROMPT);
}

// One call of the exported functions on a thread of its own, stopped at one named step point until the test
// lets it go; the step points it passes before that one go on at once, those after it are not reported.
class SteppedCall
{
  public:
    SteppedCall(const std::string& in_step, std::function<SQLRETURN()> in_call)
        : m_step(in_step), m_pair(SocketPair()), m_context(m_pair[0], KEY)
    {
        m_thread = std::thread(
            [this, call = std::move(in_call)]
            {
                pthread_setspecific(Velmo::TestUtils::StepSlot(), m_context.Get());
                m_result = call();
                pthread_setspecific(Velmo::TestUtils::StepSlot(), nullptr);
            });
    }
    ~SteppedCall() { Finish(); }
    SteppedCall(const SteppedCall&) = delete;
    SteppedCall& operator=(const SteppedCall&) = delete;

    // Waits, at most 10 s for each step point, until the call stops at the named one: true when it does.
    bool WaitUntilHeld()
    {
        for (;;)
        {
            pollfd entry{m_pair[1], POLLIN, 0};
            if (::poll(&entry, 1, 10000) <= 0)
                return false;
            std::string message;
            char c = 0;
            while ((1 == ::read(m_pair[1], &c, 1)) && ('\0' != c))
                message += c;
            if (message == KEY + m_step)
                return true;
            const unsigned char goOn = 0;
            if (message.empty() || (1 != ::write(m_pair[1], &goOn, 1)))
                return false;
        }
    }

    // Lets the call go on (the hook stops reporting once the test's end is closed) and waits for its answer.
    // The go-on byte before the close is what orders the test's reads before the call's next steps for
    // ThreadSanitizer, which sees a write and its read as a hand-over but not a close.
    SQLRETURN Finish()
    {
        if (m_thread.joinable())
        {
            const unsigned char goOn = 0;
            [[maybe_unused]] const ssize_t written = ::write(m_pair[1], &goOn, 1);
            ::close(m_pair[1]);
            m_thread.join();
            // The hook closes the thread's socket when the host's end is gone, and marks it so.
            if (-1 != m_context.Socket())
                ::close(m_context.Socket());
        }
        return m_result;
    }

  private:
    static std::array<int, 2> SocketPair()
    {
        std::array<int, 2> pair{-1, -1};
        EXPECT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM, 0, pair.data()));
        return pair;
    }

    static constexpr char KEY[] = "held:";
    const std::string m_step;
    std::array<int, 2> m_pair;
    Velmo::TestUtils::StepHostContext m_context;
    std::thread m_thread;
    SQLRETURN m_result = SQL_ERROR;
};

// The records of a statement handle.
std::vector<std::string> StatementStates(SQLHSTMT in_statement)
{
    return ODBCTest::ReadStates(Driver::GetDriverUnlocked()->GetStatement(in_statement)->GetDiagManager());
}

// SQLDisconnect while a statement waits for data at execution (S8 to S10): HY010, nothing ended; once the
// dialogue is cancelled, the disconnect goes through.
TEST(ConnectionEndTest, AnEndWhileAStatementWaitsForDataAtExecutionIsRefused)
{
    TestExecutorScript insert;
    insert.m_numParams = 1;
    insert.m_parameters = {{SQL_VARCHAR, 10}};
    insert.m_results.push_back(TestExecutorResult::RowCount(1));
    TestDataEngine::SetScript("INSERT ?", insert);
    // The dialogue at S8 (SQL_NEED_DATA), S9 (SQLParamData named the parameter) and S10 (a piece was put).
    for (const int step : {8, 9, 10})
    {
        SCOPED_TRACE("S" + std::to_string(step));
        ExportsScope scope;
        const SQLHDBC connection = scope.AllocConnection(scope.AllocEnvironment());
        ASSERT_EQ(SQL_SUCCESS, Connect(connection));
        SQLHSTMT statement = SQL_NULL_HSTMT;
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement));
        int token = 0;
        SQLLEN atExecution = SQL_DATA_AT_EXEC;
        ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(statement, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 10, 0,
                                                &token, 0, &atExecution));
        ASSERT_EQ(SQL_NEED_DATA, SQLExecDirect(statement, Text("INSERT ?"), SQL_NTS));
        SQLPOINTER asked = nullptr;
        if (step >= 9)
        {
            ASSERT_EQ(SQL_NEED_DATA, SQLParamData(statement, &asked));
        }
        if (step >= 10)
        {
            ASSERT_EQ(SQL_SUCCESS, SQLPutData(statement, Text("ab"), 2));
        }

        EXPECT_EQ(SQL_ERROR, SQLDisconnect(connection));
        EXPECT_EQ(std::vector<std::string>{"HY010"}, ReadStates(SQL_HANDLE_DBC, connection));
        // Nothing ended: the statement is still there and still in its dialogue.
        EXPECT_EQ(SQL_SUCCESS, SQLCancel(statement));
        EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(connection));
    }
    TestDataEngine::ClearScripts();
}

// A thread loops over calls on the connection handle while another ends the connection, frees it and frees
// the last environment (and so the driver): every end is refused with HY010 or goes through, and no call
// finds a destroyed object (the sanitizer build sees any).
TEST(ConnectionEndTest, CallsOnTheConnectionHandleBesideItsEndFindNothingDestroyed)
{
    struct Call
    {
        const char* m_name;
        std::function<SQLRETURN(SQLHDBC)> m_call;
    };
    const std::vector<Call> calls = {
        {"SQLGetInfo",
         [](SQLHDBC in_connection)
         {
             char name[64] = {};
             return SQLGetInfo(in_connection, SQL_DBMS_NAME, name, sizeof name, nullptr);
         }},
        {"SQLGetConnectAttr(SQL_ATTR_CONNECTION_DEAD)",
         [](SQLHDBC in_connection)
         {
             SQLUINTEGER dead = 0;
             return SQLGetConnectAttr(in_connection, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
         }},
        {"SQLNativeSql",
         [](SQLHDBC in_connection)
         {
             char native[64] = {};
             SQLINTEGER length = 0;
             return SQLNativeSql(in_connection, Text("UPDATE t"), SQL_NTS, Text(native), sizeof native,
                                 &length);
         }},
        {"SQLAllocHandle and SQLFreeHandle of a statement",
         [](SQLHDBC in_connection)
         {
             SQLHSTMT statement = SQL_NULL_HSTMT;
             const SQLRETURN result = SQLAllocHandle(SQL_HANDLE_STMT, in_connection, &statement);
             if (SQL_SUCCEEDED(result))
                 SQLFreeHandle(SQL_HANDLE_STMT, statement);
             return result;
         }},
        {"SQLAllocHandle and SQLFreeHandle of a descriptor",
         [](SQLHDBC in_connection)
         {
             SQLHDESC descriptor = SQL_NULL_HDESC;
             const SQLRETURN result = SQLAllocHandle(SQL_HANDLE_DESC, in_connection, &descriptor);
             if (SQL_SUCCEEDED(result))
                 SQLFreeHandle(SQL_HANDLE_DESC, descriptor);
             return result;
         }},
        {"SQLGetDiagRec after SQLSetConnectAttr fails", [](SQLHDBC in_connection)
         {
             SQLSetConnectAttr(in_connection, -12345, nullptr, 0);
             SQLCHAR state[6] = {};
             SQLINTEGER native = 0;
             SQLCHAR message[256] = {};
             SQLSMALLINT length = 0;
             return SQLGetDiagRec(SQL_HANDLE_DBC, in_connection, 1, state, &native, message, sizeof message,
                                  &length);
         }}};
    for (const Call& call : calls)
    {
        SCOPED_TRACE(call.m_name);
        for (int round = 0; round < 10; ++round)
        {
            ExportsScope scope;
            const SQLHENV environment = scope.AllocEnvironment();
            const SQLHDBC connection = scope.AllocConnection(environment);
            ASSERT_EQ(SQL_SUCCESS, Connect(connection));
            std::atomic<bool> isStopped{false};
            std::atomic<int> callsMade{0};
            std::thread worker(
                [&]
                {
                    while (!isStopped.load())
                    {
                        const SQLRETURN result = call.m_call(connection);
                        callsMade.fetch_add(1);
                        // The connection is gone: nothing more to call it on.
                        if (SQL_INVALID_HANDLE == result)
                            break;
                    }
                });
            while (0 == callsMade.load())
                std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::microseconds(300 * round));
            // Each end again until it goes through, for a bounded time: the worker never pauses, so how many
            // attempts an end needs depends on how the two threads are scheduled, not on the driver.
            const auto endUntilDone = [&](const char* in_name, const std::function<SQLRETURN()>& in_end)
            {
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while (std::chrono::steady_clock::now() < deadline)
                {
                    const SQLRETURN result = in_end();
                    if (SQL_SUCCEEDED(result))
                        return true;
                    // HY010, which the worker's own records may replace at once: the code is what is checked.
                    EXPECT_EQ(SQL_ERROR, result) << in_name;
                    if (SQL_ERROR != result)
                        return false;
                    std::this_thread::yield();
                }
                ADD_FAILURE() << in_name << " never went through in 20 s";
                return false;
            };
            const bool isDisconnected =
                endUntilDone("SQLDisconnect", [&] { return SQLDisconnect(connection); });
            const bool isFreed =
                isDisconnected && endUntilDone("SQLFreeHandle(SQL_HANDLE_DBC)",
                                               [&] { return SQLFreeHandle(SQL_HANDLE_DBC, connection); });
            if (isFreed)
            {
                scope.Forget(connection);
                // The last environment, and the driver with it, while the worker may still be in a call.
                EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_ENV, environment));
                scope.Forget(environment);
            }
            isStopped.store(true);
            worker.join();
            if (HasFailure())
                return;
        }
    }
}

// Threads that share a connection: one sets SQL_ATTR_CONNECTION_TIMEOUT (10 s, 20 s) in turns, one reads the
// data source's name (narrow) and the timeout, one reads the name wide into a buffer that cuts it, side by
// side, while the main thread tries to end the connection. Each read has the right value and answers for its
// own call alone: SQL_SUCCESS for the whole name though the other thread's cut posts a warning on the same
// connection, SQL_SUCCESS_WITH_INFO for the cut though the other calls clear the connection's records. An end
// beside them is refused (HY010) or goes through; once the threads stop it goes through.
TEST(ConnectionEndTest, ThreadsThatShareAConnectionEachAnswerForTheirOwnCallBesideAChangeAndAnEnd)
{
    ExportsScope scope;
    const SQLHENV environment = scope.AllocEnvironment();
    const SQLHDBC connection = scope.AllocConnection(environment);
    ASSERT_EQ(SQL_SUCCESS, Connect(connection));
    char name[64] = {};
    SQLSMALLINT nameLength = 0;
    ASSERT_EQ(SQL_SUCCESS, SQLGetInfo(connection, SQL_DBMS_NAME, name, sizeof name, &nameLength));
    ASSERT_LT(2, nameLength);
    ASSERT_EQ(SQL_SUCCESS,
              SQLSetConnectAttr(connection, SQL_ATTR_CONNECTION_TIMEOUT, reinterpret_cast<SQLPOINTER>(10), 0));

    std::atomic<bool> isStopped{false};
    // Set once the main thread has begun to end the connection: a call may fail from then on.
    std::atomic<bool> isEnding{false};
    std::atomic<long> calls{0};
    std::vector<std::string> wrong[3];
    // Whether the call's failure is the end's: refused beside it, or made after it.
    const auto isEndFailure = [&](SQLRETURN in_result)
    {
        if ((SQL_ERROR != in_result) || !isEnding.load())
            return false;
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLCHAR message[256] = {};
        SQLSMALLINT length = 0;
        // HY010 is the refused thread's own record; 08003 is the connection's, which another call may clear.
        const SQLRETURN read =
            SQLGetDiagRec(SQL_HANDLE_DBC, connection, 1, state, &native, message, sizeof message, &length);
        const std::string text(reinterpret_cast<const char*>(state));
        return (SQL_NO_DATA == read) || ("HY010" == text) || ("08003" == text);
    };
    const std::function<std::string(long)> work[3] = {
        [&](long in_round) -> std::string
        {
            const SQLRETURN result = SQLSetConnectAttr(connection, SQL_ATTR_CONNECTION_TIMEOUT,
                                                       reinterpret_cast<SQLPOINTER>((0 == in_round % 2) ? 20 : 10),
                                                       0);
            return ((SQL_SUCCESS == result) || isEndFailure(result)) ? std::string()
                                                                     : "set " + std::to_string(result);
        },
        [&](long in_round) -> std::string
        {
            if (0 == in_round % 2)
            {
                char read[64] = {};
                SQLSMALLINT length = 0;
                const SQLRETURN result = SQLGetInfo(connection, SQL_DBMS_NAME, read, sizeof read, &length);
                if (isEndFailure(result))
                    return std::string();
                return ((SQL_SUCCESS == result) && (std::string(name) == read) && (nameLength == length))
                           ? std::string()
                           : "name " + std::to_string(result) + " " + read;
            }
            SQLUINTEGER timeout = 0;
            const SQLRETURN result =
                SQLGetConnectAttr(connection, SQL_ATTR_CONNECTION_TIMEOUT, &timeout, sizeof timeout, nullptr);
            if (isEndFailure(result))
                return std::string();
            return ((SQL_SUCCESS == result) && ((10 == timeout) || (20 == timeout)))
                       ? std::string()
                       : "timeout " + std::to_string(result) + " " + std::to_string(timeout);
        },
        [&](long) -> std::string
        {
            SQLWCHAR cut[2] = {};
            SQLSMALLINT length = 0;
            const SQLRETURN result = SQLGetInfoW(connection, SQL_DBMS_NAME, cut, sizeof cut, &length);
            if (isEndFailure(result))
                return std::string();
            return ((SQL_SUCCESS_WITH_INFO == result) && (nameLength * 2 == length))
                       ? std::string()
                       : "cut " + std::to_string(result) + " " + std::to_string(length);
        }};
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i)
    {
        threads.emplace_back(
            [&, i]
            {
                for (long round = 0; !isStopped.load(); ++round)
                {
                    const std::string answer = work[i](round);
                    calls.fetch_add(1);
                    if (!answer.empty() && (wrong[i].size() < 5))
                        wrong[i].push_back(answer);
                }
            });
    }
    while (calls.load() < 3000)
        std::this_thread::yield();
    isEnding.store(true);
    // Beside the calls: refused, or through (the calls then fail with 08003).
    bool isDisconnected = false;
    for (int attempt = 0; (attempt < 20) && !isDisconnected; ++attempt)
    {
        const SQLRETURN result = SQLDisconnect(connection);
        isDisconnected = SQL_SUCCEEDED(result);
        if (!isDisconnected)
        {
            EXPECT_EQ(SQL_ERROR, result);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    isStopped.store(true);
    for (std::thread& thread : threads)
        thread.join();
    if (!isDisconnected)
    {
        EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(connection));
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(std::vector<std::string>(), wrong[i]) << "thread " << i;
}

// SQLDisconnect stopped at its step points while the application goes on calling: a poll that collects its
// statement's task after the end's mark is answered as without the end, which then finds nothing at work and
// goes through; a poll admitted after the mark that has collected its task but not returned when the end
// looks makes the end refuse (HY010), and then answers as without the end; an end refused for a statement
// that waits for data at execution takes calls on the connection again before it says so.
TEST(ConnectionEndTest, AnEndStoppedAtItsStepPointsAnswersForWhatCameMeanwhile)
{
    TestExecutorScript insert;
    insert.m_numParams = 1;
    insert.m_parameters = {{SQL_VARCHAR, 10}};
    insert.m_results.push_back(TestExecutorResult::RowCount(1));
    TestDataEngine::SetScript("INSERT ?", insert);
    TestExecutorScript update;
    update.m_results.push_back(TestExecutorResult::RowCount(1));
    TestDataEngine::SetScript("UPDATE t", update);
    int token = 0;
    SQLLEN atExecution = SQL_DATA_AT_EXEC;
    struct Row
    {
        const char* m_name;
        const char* m_step;
        // Before the end, on the connection's statement.
        std::function<void(SQLHSTMT)> m_before;
        // While the end is stopped.
        std::function<void(SQLHDBC, SQLHSTMT)> m_meanwhile;
        // Meanwhile, too: a poll of the statement's task on a thread of its own, stopped once it collected
        // the task until the end has answered; it then answers as without the end.
        bool m_isPollHeld;
        SQLRETURN m_end;
        std::vector<std::string> m_endStates;
        // After the end, before a last SQLDisconnect, which succeeds.
        std::function<void(SQLHDBC, SQLHSTMT)> m_after;
    };
    // An asynchronous execution on the statement, completed and not yet collected.
    const auto completeTask = [](SQLHSTMT in_statement)
    {
        ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(in_statement, SQL_ATTR_ASYNC_ENABLE,
                                              reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_ON), 0));
        ASSERT_EQ(SQL_STILL_EXECUTING, SQLExecDirect(in_statement, Text("UPDATE t"), SQL_NTS));
        ODBCTaskBase* task = Driver::GetDriverUnlocked()->GetStatement(in_statement)->GetTask();
        ASSERT_NE(nullptr, task);
        while (!task->IsCompleted())
            std::this_thread::yield();
    };
    const std::vector<Row> rows = {
        {"a poll collects its statement's task after the mark",
         "MarkEnd_SQLDisconnect",
         completeTask,
         [](SQLHDBC, SQLHSTMT in_statement)
         {
             EXPECT_EQ(SQL_SUCCESS, SQLExecDirect(in_statement, Text("UPDATE t"), SQL_NTS));
             EXPECT_EQ(std::vector<std::string>{}, StatementStates(in_statement));
         },
         false,
         SQL_SUCCESS,
         {},
         [](SQLHDBC, SQLHSTMT) {}},
        {"a poll admitted after the mark has collected its task and not returned as the end looks",
         "MarkEnd_SQLDisconnect",
         completeTask,
         [](SQLHDBC, SQLHSTMT) {},
         true,
         SQL_ERROR,
         {"HY010"},
         [](SQLHDBC, SQLHSTMT) {}},
        {"an end refused for a statement that waits for data",
         "RefuseEnd_SQLDisconnect",
         [&](SQLHSTMT in_statement)
         {
             ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(in_statement, 1, SQL_PARAM_INPUT, SQL_C_CHAR,
                                                     SQL_VARCHAR, 10, 0, &token, 0, &atExecution));
             ASSERT_EQ(SQL_NEED_DATA, SQLExecDirect(in_statement, Text("INSERT ?"), SQL_NTS));
         },
         [](SQLHDBC in_connection, SQLHSTMT)
         {
             char name[64] = {};
             EXPECT_EQ(SQL_SUCCESS, SQLGetInfo(in_connection, SQL_DBMS_NAME, name, sizeof name, nullptr));
         },
         false,
         SQL_ERROR,
         {"HY010"},
         [](SQLHDBC, SQLHSTMT in_statement) { EXPECT_EQ(SQL_SUCCESS, SQLCancel(in_statement)); }}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.m_name);
        ExportsScope scope;
        const SQLHDBC connection = scope.AllocConnection(scope.AllocEnvironment());
        ASSERT_EQ(SQL_SUCCESS, Connect(connection));
        SQLHSTMT statement = SQL_NULL_HSTMT;
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement));
        row.m_before(statement);
        if (HasFatalFailure())
            return;

        // A refused end's record is its own thread's: read there.
        std::vector<std::string> endStates;
        SteppedCall end(row.m_step,
                        [&]
                        {
                            const SQLRETURN result = SQLDisconnect(connection);
                            endStates = ReadStates(SQL_HANDLE_DBC, connection);
                            return result;
                        });
        ASSERT_TRUE(end.WaitUntilHeld());
        row.m_meanwhile(connection, statement);
        std::optional<SteppedCall> poll;
        if (row.m_isPollHeld)
        {
            poll.emplace("CollectTask", [&] { return SQLExecDirect(statement, Text("UPDATE t"), SQL_NTS); });
            ASSERT_TRUE(poll->WaitUntilHeld());
        }
        EXPECT_EQ(row.m_end, end.Finish());
        EXPECT_EQ(row.m_endStates, endStates);
        if (poll)
        {
            EXPECT_EQ(SQL_SUCCESS, poll->Finish());
            EXPECT_EQ(std::vector<std::string>{}, StatementStates(statement));
        }
        row.m_after(connection, statement);
        if (SQL_SUCCESS != row.m_end)
        {
            EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(connection));
        }
    }
    TestDataEngine::ClearScripts();
}

// The allocation of a connection that entered the driver just before the free of the last environment
// published that the driver goes: the free waits for it, the allocation is refused (its environment is
// ending) without touching the driver, the free then goes through, and a new environment works.
TEST(ConnectionEndTest, AnAllocationBesideTheFreeOfTheLastEnvironmentIsRefusedAndTheFreeGoesThrough)
{
    ExportsScope scope;
    const SQLHENV environment = scope.AllocEnvironment();
    SQLHDBC connection = SQL_NULL_HDBC;
    SteppedCall allocation("Enter_SQLAllocHandle",
                           [&] { return SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection); });
    ASSERT_TRUE(allocation.WaitUntilHeld());
    std::atomic<SQLRETURN> freed{SQL_STILL_EXECUTING};
    std::thread freeing([&] { freed.store(SQLFreeHandle(SQL_HANDLE_ENV, environment)); });
    // The free has published that the driver goes, and waits for the calls in flight.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((DriverState::DRIVER_READY == DriverState::s_driverState.load()) &&
           (std::chrono::steady_clock::now() < deadline))
        std::this_thread::yield();
    EXPECT_NE(DriverState::DRIVER_READY, DriverState::s_driverState.load());
    EXPECT_EQ(SQL_ERROR, allocation.Finish());
    EXPECT_EQ(SQL_NULL_HDBC, connection);
    freeing.join();
    EXPECT_EQ(SQL_SUCCESS, freed.load());
    scope.Forget(environment);

    const SQLHDBC again = scope.AllocConnection(scope.AllocEnvironment());
    EXPECT_EQ(SQL_SUCCESS, Connect(again));
    EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(again));
}

// SQLEndTran on the environment ends the transaction of each of its connections, which may then disconnect
// and be freed.
TEST(ConnectionEndTest, AnEndOfTheTransactionsOnTheEnvironmentLeavesItsConnectionsFreeToEnd)
{
    TestExecutorScript update;
    update.m_results.push_back(TestExecutorResult::RowCount(1));
    TestDataEngine::SetScript("UPDATE t", update);
    for (const SQLSMALLINT completion : {SQL_COMMIT, SQL_ROLLBACK})
    {
        SCOPED_TRACE(completion);
        ExportsScope scope;
        const SQLHENV environment = scope.AllocEnvironment();
        std::vector<SQLHDBC> connections;
        for (int i = 0; i < 2; ++i)
        {
            const SQLHDBC connection = scope.AllocConnection(environment);
            connections.push_back(connection);
            ASSERT_EQ(SQL_SUCCESS, Connect(connection, "DRIVER=x;ConnectionProperty.136=2"));
            ASSERT_EQ(SQL_SUCCESS, SQLSetConnectAttr(connection, SQL_ATTR_AUTOCOMMIT,
                                                     reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0));
            SQLHSTMT statement = SQL_NULL_HSTMT;
            ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement));
            ASSERT_EQ(SQL_SUCCESS, SQLExecDirect(statement, Text("UPDATE t"), SQL_NTS));
            ASSERT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, statement));
            // A transaction is open.
            ASSERT_EQ(SQL_ERROR, SQLDisconnect(connection));
            ASSERT_EQ(std::vector<std::string>{"25000"}, ReadStates(SQL_HANDLE_DBC, connection));
        }
        EXPECT_EQ(SQL_SUCCESS, SQLEndTran(SQL_HANDLE_ENV, environment, completion));
        for (const SQLHDBC connection : connections)
        {
            EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(connection));
            EXPECT_EQ(std::vector<std::string>{}, ReadStates(SQL_HANDLE_DBC, connection));
            EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, connection));
            scope.Forget(connection);
        }
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_ENV, environment));
        scope.Forget(environment);
    }
    TestDataEngine::ClearScripts();
}
} // namespace
} // namespace ConnectionEndTestFile
