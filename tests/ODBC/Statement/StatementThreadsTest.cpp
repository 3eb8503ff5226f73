// Statements used from more than one thread, through the exported functions over the test DSI driver: a
// cancel from another thread while the executor holds Execute, asynchronous execution through the task
// container (polled, and cancelled), calls that wait for the synchronous call in progress on their statement,
// transactions ending on one thread while statements come and go on another, and attributes set and read
// while statements are allocated and freed.

#include "ODBC/CInterface/ExportsTestSupport.h"
#include "ODBC/Statement/Statement.h"
#include "TestDSIDriver/TestEventHandler.h"
#include "TestDSIDriver/TestExecuteLatch.h"
#include "TestDSIDriver/TestStatement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace StatementThreadsTestFile
{
namespace
{
using namespace Velmo::ODBC;
using namespace Velmo::ODBC::ExportsTest;
using Velmo::TestDSIDriver::TestEventLatch;
using Velmo::TestDSIDriver::TestExecuteLatch;

SQLCHAR* Text(const char* in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text));
}

SQLPOINTER Value(SQLULEN in_value)
{
    return reinterpret_cast<SQLPOINTER>(in_value);
}

std::vector<std::string> StatementStates(SQLHSTMT in_statement)
{
    return ODBCTest::ReadStates(Driver::GetDriverUnlocked()->GetStatement(in_statement)->GetDiagManager());
}

// Calls an asynchronous function until it stops answering SQL_STILL_EXECUTING.
SQLRETURN Poll(const std::function<SQLRETURN()>& in_call)
{
    SQLRETURN result = SQL_STILL_EXECUTING;
    while (SQL_STILL_EXECUTING == (result = in_call()))
        std::this_thread::yield();
    return result;
}

// One connected connection of the test driver; statements allocated through it are freed at the end.
class Session
{
  public:
    // in_iniLines: the driver's settings and switches (ExportsScope).
    explicit Session(const char* in_connectionString = "DRIVER=x", const std::string& in_iniLines = {})
        : m_scope(in_iniLines)
    {
        m_environment = m_scope.AllocEnvironment();
        m_connection = m_scope.AllocConnection(m_environment);
        EXPECT_EQ(SQL_SUCCESS, SQLDriverConnect(m_connection, nullptr, Text(in_connectionString), SQL_NTS,
                                                nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT));
    }

    ~Session()
    {
        for (SQLHSTMT statement : m_statements)
            SQLFreeHandle(SQL_HANDLE_STMT, statement);
        SQLDisconnect(m_connection);
    }

    SQLHSTMT AllocStatement()
    {
        SQLHSTMT statement = SQL_NULL_HSTMT;
        EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &statement));
        m_statements.push_back(statement);
        return statement;
    }

    SQLHDBC GetConnection() const { return m_connection; }

  private:
    ExportsScope m_scope;
    SQLHENV m_environment = SQL_NULL_HENV;
    SQLHDBC m_connection = SQL_NULL_HDBC;
    std::vector<SQLHSTMT> m_statements;
};

// The ids of the built-in result set, read to the end; polls when the statement runs asynchronously.
std::vector<std::string> FetchIds(SQLHSTMT in_statement)
{
    std::vector<std::string> ids;
    while (SQL_SUCCESS == Poll([&] { return SQLFetch(in_statement); }))
    {
        char text[8] = {};
        SQLLEN length = 0;
        EXPECT_EQ(SQL_SUCCESS,
                  Poll([&] { return SQLGetData(in_statement, 1, SQL_C_CHAR, text, sizeof(text), &length); }));
        ids.push_back(text);
    }
    return ids;
}

const std::vector<std::string> SELECTED_IDS = {"1", "2", "3"};

// Runs both functions on threads of their own and waits for both. A deadlock never ends: after a time-out
// far beyond any run of the loops the process stops, because the hung threads cannot be joined.
void RunTogether(const std::function<void()>& in_first, const std::function<void()>& in_second)
{
    std::mutex lock;
    std::condition_variable done;
    int finished = 0;
    const auto run = [&](const std::function<void()>& in_function)
    {
        in_function();
        std::lock_guard guard(lock);
        ++finished;
        done.notify_all();
    };
    std::thread first(run, in_first);
    std::thread second(run, in_second);
    {
        std::unique_lock guard(lock);
        if (!done.wait_for(guard, std::chrono::minutes(5), [&] { return 2 == finished; }))
        {
            std::fprintf(stderr, "The two threads did not finish: deadlock\n");
            std::abort();
        }
    }
    first.join();
    second.join();
}

// The executed call, and whether the text is prepared first (SQLExecute) or executed directly.
struct ExecutionRow
{
    const char* m_name;
    bool m_isPrepared;
};

constexpr ExecutionRow EXECUTIONS[] = {{"SQLExecDirect", false}, {"SQLExecute", true}};

SQLRETURN Execute(SQLHSTMT in_statement, const ExecutionRow& in_row)
{
    return in_row.m_isPrepared
               ? SQLExecute(in_statement)
               : SQLExecDirect(in_statement, Text(Velmo::TestDSIDriver::TEST_SELECT_QUERY), SQL_NTS);
}

// A statement of the session; the row's prepared form has the built-in query prepared.
SQLHSTMT AllocStatementFor(Session& io_session, const ExecutionRow& in_row)
{
    const SQLHSTMT statement = io_session.AllocStatement();
    if (in_row.m_isPrepared)
    {
        EXPECT_EQ(SQL_SUCCESS, SQLPrepare(statement, Text(Velmo::TestDSIDriver::TEST_SELECT_QUERY), SQL_NTS));
    }
    return statement;
}

TEST(StatementThreadsTest, ACancelFromAnotherThreadEndsAHeldExecutionWithHY008)
{
    for (const ExecutionRow& row : EXECUTIONS)
    {
        SCOPED_TRACE(row.m_name);
        Session session;
        const SQLHSTMT statement = AllocStatementFor(session, row);
        TestDSIDriverControl::ClearCalls();

        TestExecuteLatch::HoldNextExecute();
        SQLRETURN executed = SQL_SUCCESS;
        std::thread runner([&] { executed = Execute(statement, row); });
        TestExecuteLatch::WaitUntilHeld();
        EXPECT_EQ(SQL_SUCCESS, SQLCancel(statement));
        runner.join();
        TestExecuteLatch::Release();

        EXPECT_EQ(SQL_ERROR, executed);
        EXPECT_EQ(std::vector<std::string>{"HY008"}, StatementStates(statement));
        // The cancel reached the DSI statement and the running executor.
        EXPECT_EQ(1u, CallsStartingWith("TestStatement::NotifyCancel").size());
        EXPECT_EQ(1u, CallsStartingWith("QueryExecutor::CancelExecute").size());

        // The statement runs the query again, and the earlier cancel does not reach the new execution.
        ASSERT_EQ(SQL_SUCCESS, Execute(statement, row));
        EXPECT_EQ(SELECTED_IDS, FetchIds(statement));
        EXPECT_EQ(SQL_SUCCESS, SQLCloseCursor(statement));
    }
}

TEST(StatementThreadsTest, AnAsynchronousExecutionIsPolledUntilItCompletesOrIsCancelled)
{
    for (const ExecutionRow& row : EXECUTIONS)
    {
        SCOPED_TRACE(row.m_name);
        Session session;
        const SQLHSTMT statement = AllocStatementFor(session, row);
        ASSERT_EQ(SQL_SUCCESS,
                  SQLSetStmtAttr(statement, SQL_ATTR_ASYNC_ENABLE, Value(SQL_ASYNC_ENABLE_ON), 0));

        // Held: every call answers that the execution still runs; released: the next calls complete it.
        TestExecuteLatch::HoldNextExecute();
        EXPECT_EQ(SQL_STILL_EXECUTING, Execute(statement, row));
        TestExecuteLatch::WaitUntilHeld();
        EXPECT_EQ(SQL_STILL_EXECUTING, Execute(statement, row));
        EXPECT_EQ(SQL_STILL_EXECUTING, Execute(statement, row));
        TestExecuteLatch::Release();
        EXPECT_EQ(SQL_SUCCESS, Poll([&] { return Execute(statement, row); }));
        EXPECT_EQ(SELECTED_IDS, FetchIds(statement));
        EXPECT_EQ(SQL_SUCCESS, Poll([&] { return SQLCloseCursor(statement); }));

        // Cancelled while held: the next call collects HY008, and the statement runs again.
        TestExecuteLatch::HoldNextExecute();
        EXPECT_EQ(SQL_STILL_EXECUTING, Execute(statement, row));
        TestExecuteLatch::WaitUntilHeld();
        EXPECT_EQ(SQL_SUCCESS, SQLCancel(statement));
        EXPECT_EQ(SQL_ERROR, Poll([&] { return Execute(statement, row); }));
        TestExecuteLatch::Release();
        EXPECT_EQ(std::vector<std::string>{"HY008"}, StatementStates(statement));
        EXPECT_EQ(SQL_SUCCESS, Poll([&] { return Execute(statement, row); }));
        EXPECT_EQ(SELECTED_IDS, FetchIds(statement));
    }
}

// A cancel issued during a call belongs to it: the call's cancelable section, which opens after the cancel
// came, leaves it with the data-store driver (no NotifyCancelCleared while the call runs), and the call ends
// with HY008. The next call spends it.
TEST(StatementThreadsTest, ACancelIssuedBeforeTheCallsSectionStaysWithTheCall)
{
    Session session("DRIVER=x", "EventHandler=1");
    const SQLHSTMT statement = session.AllocStatement();
    ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(statement, SQL_ATTR_ASYNC_ENABLE, Value(SQL_ASYNC_ENABLE_ON), 0));
    TestDSIDriverControl::ClearCalls();
    // The task is held in its start event: the call is under way, its section not yet open.
    TestEventLatch::HoldNextStart();
    const SQLCHAR* query = Text(Velmo::TestDSIDriver::TEST_SELECT_QUERY);
    const auto execute = [&] { return SQLExecDirect(statement, const_cast<SQLCHAR*>(query), SQL_NTS); };
    EXPECT_EQ(SQL_STILL_EXECUTING, execute());
    TestEventLatch::WaitUntilHeld();
    EXPECT_EQ(SQL_SUCCESS, SQLCancel(statement));
    TestEventLatch::Release();
    EXPECT_EQ(SQL_ERROR, Poll(execute));
    EXPECT_EQ(std::vector<std::string>{"HY008"}, StatementStates(statement));
    // From the cancel to the task's end event (SQL_API_SQLEXECDIRECT): no clear.
    const std::vector<std::string> calls = TestDSIDriverControl::GetCalls();
    const auto cancel = std::find(calls.begin(), calls.end(), "TestStatement::NotifyCancel");
    ASSERT_NE(calls.end(), cancel) << ::testing::PrintToString(calls);
    const auto end = std::find(cancel, calls.end(), "Event 5 " + std::to_string(SQL_API_SQLEXECDIRECT));
    ASSERT_NE(calls.end(), end) << ::testing::PrintToString(calls);
    EXPECT_EQ(end, std::find(cancel, end, "TestStatement::NotifyCancelCleared"))
        << ::testing::PrintToString(calls);

    // The next execution spends it, and runs.
    EXPECT_EQ(SQL_SUCCESS, Poll(execute));
    EXPECT_EQ(1u, CallsStartingWith("TestStatement::NotifyCancelCleared").size());
    EXPECT_EQ(SELECTED_IDS, FetchIds(statement));
}

// The connection's transaction lock and its state lock are taken in one order: transactions ending on one
// thread never deadlock with statements allocated, executed and freed on another.
TEST(StatementThreadsTest, TransactionsEndWhileStatementsComeAndGo)
{
    // A data source with transactions (SQL_TC_ALL), so that every execution begins one.
    Session session("DRIVER=x;ConnectionProperty.136=2");
    const SQLHDBC connection = session.GetConnection();
    ASSERT_EQ(SQL_SUCCESS, SQLSetConnectAttr(connection, SQL_ATTR_AUTOCOMMIT, Value(SQL_AUTOCOMMIT_OFF), 0));
    TestDSIDriverControl::ClearCalls();
    constexpr int ROUNDS = 300;
    int ended = 0;
    int executed = 0;
    RunTogether(
        [&]
        {
            for (int i = 0; i < ROUNDS; ++i)
                ended += SQL_SUCCEEDED(
                    SQLEndTran(SQL_HANDLE_DBC, connection, (i % 2) ? SQL_COMMIT : SQL_ROLLBACK));
        },
        [&]
        {
            for (int i = 0; i < ROUNDS; ++i)
            {
                SQLHSTMT statement = SQL_NULL_HSTMT;
                if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement)))
                    continue;
                executed += SQL_SUCCEEDED(
                    SQLExecDirect(statement, Text(Velmo::TestDSIDriver::TEST_UPDATE_QUERY), SQL_NTS));
                SQLFreeHandle(SQL_HANDLE_STMT, statement);
            }
        });
    EXPECT_EQ(ROUNDS, ended);
    EXPECT_EQ(ROUNDS, executed);
    EXPECT_EQ(SQL_SUCCESS, SQLEndTran(SQL_HANDLE_DBC, connection, SQL_COMMIT));
    // Transactions began and ended at the data source, and none is left open.
    const std::size_t begun = CallsStartingWith("TestConnection::BeginTransaction").size();
    EXPECT_LT(0u, begun);
    EXPECT_EQ(begun, CallsStartingWith("TestConnection::Commit").size() +
                         CallsStartingWith("TestConnection::Rollback").size());
}

// An end of the transaction while a statement's asynchronous execution works in it is refused with HY010 at
// once: it does not wait for the execution (which holds the connection's transaction gate), so the
// application can still poll or cancel it. Each end is called on a thread of its own while the execution is
// held; one that has not answered after two seconds waits for the execution, and is reported after the
// execution is let go. Once the execution is collected, the same end succeeds.
TEST(StatementThreadsTest, AnEndOfTheTransactionBesideAnAsynchronousExecutionIsRefusedAtOnce)
{
    struct EndRow
    {
        const char* m_name;
        std::function<SQLRETURN(SQLHDBC)> m_end;
    };
    const std::vector<EndRow> ends = {
        {"SQLEndTran(SQL_COMMIT)",
         [](SQLHDBC in_dbc) { return SQLEndTran(SQL_HANDLE_DBC, in_dbc, SQL_COMMIT); }},
        {"SQLEndTran(SQL_ROLLBACK)",
         [](SQLHDBC in_dbc) { return SQLEndTran(SQL_HANDLE_DBC, in_dbc, SQL_ROLLBACK); }},
        {"SQL_ATTR_AUTOCOMMIT on", [](SQLHDBC in_dbc)
         { return SQLSetConnectAttr(in_dbc, SQL_ATTR_AUTOCOMMIT, Value(SQL_AUTOCOMMIT_ON), 0); }},
    };
    for (const EndRow& row : ends)
    {
        SCOPED_TRACE(row.m_name);
        // A data source with transactions (SQL_TC_ALL): the execution begins one in manual-commit mode.
        Session session("DRIVER=x;ConnectionProperty.136=2");
        const SQLHDBC connection = session.GetConnection();
        ASSERT_EQ(SQL_SUCCESS,
                  SQLSetConnectAttr(connection, SQL_ATTR_AUTOCOMMIT, Value(SQL_AUTOCOMMIT_OFF), 0));
        const SQLHSTMT statement = session.AllocStatement();
        ASSERT_EQ(SQL_SUCCESS,
                  SQLSetStmtAttr(statement, SQL_ATTR_ASYNC_ENABLE, Value(SQL_ASYNC_ENABLE_ON), 0));
        const auto execute = [&]
        { return SQLExecDirect(statement, Text(Velmo::TestDSIDriver::TEST_UPDATE_QUERY), SQL_NTS); };

        TestExecuteLatch::HoldNextExecute();
        ASSERT_EQ(SQL_STILL_EXECUTING, execute());
        TestExecuteLatch::WaitUntilHeld();
        std::mutex lock;
        std::condition_variable answered;
        std::optional<SQLRETURN> result;
        std::thread ender(
            [&]
            {
                const SQLRETURN value = row.m_end(connection);
                std::lock_guard<std::mutex> guard(lock);
                result = value;
                answered.notify_all();
            });
        bool isAtOnce = false;
        {
            std::unique_lock<std::mutex> guard(lock);
            isAtOnce = answered.wait_for(guard, std::chrono::seconds(2), [&] { return result.has_value(); });
        }
        // Still held here when the end answered at once.
        EXPECT_EQ(SQL_STILL_EXECUTING, execute());
        TestExecuteLatch::Release();
        ender.join();
        EXPECT_TRUE(isAtOnce) << "the end waited for the asynchronous execution";
        EXPECT_EQ(SQL_ERROR, result.value_or(SQL_SUCCESS));
        EXPECT_EQ(std::vector<std::string>{"HY010"}, ReadStates(SQL_HANDLE_DBC, connection));
        EXPECT_EQ(SQL_SUCCESS, Poll(execute));
        EXPECT_EQ(SQL_SUCCESS, row.m_end(connection));
    }
}

// Calls on a statement whose synchronous call is still running wait for it and then run: three fetches
// started while the execution is held each get one of the three rows once it ends.
TEST(StatementThreadsTest, CallsWaitForTheSynchronousCallInProgressAndRunAfterIt)
{
    Session session;
    const SQLHSTMT statement = session.AllocStatement();
    TestExecuteLatch::HoldNextExecute();
    SQLRETURN executed = SQL_ERROR;
    std::thread runner(
        [&] { executed = SQLExecDirect(statement, Text(Velmo::TestDSIDriver::TEST_SELECT_QUERY), SQL_NTS); });
    TestExecuteLatch::WaitUntilHeld();
    std::atomic<int> finishedFetches{0};
    SQLRETURN fetched[3] = {SQL_ERROR, SQL_ERROR, SQL_ERROR};
    std::vector<std::thread> fetchers;
    for (SQLRETURN& result : fetched)
    {
        fetchers.emplace_back(
            [&]
            {
                result = SQLFetch(statement);
                ++finishedFetches;
            });
    }
    // Given time to reach the statement, no fetch answers while the execution is held.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(0, finishedFetches.load());
    TestExecuteLatch::Release();
    runner.join();
    for (std::thread& fetcher : fetchers)
        fetcher.join();
    EXPECT_EQ(SQL_SUCCESS, executed);
    for (const SQLRETURN result : fetched)
        EXPECT_EQ(SQL_SUCCESS, result);
    EXPECT_EQ(SQL_NO_DATA, SQLFetch(statement));
}

// Two threads calling on one statement take turns: each call that finds the other's running waits and is
// woken when it ends, however closely an end and a wait meet. A lost wake-up would hang the run.
TEST(StatementThreadsTest, CallsOnOneStatementFromTwoThreadsTakeTurnsWithoutHanging)
{
    Session session;
    const SQLHSTMT statement = session.AllocStatement();
    ASSERT_EQ(SQL_SUCCESS, SQLExecDirect(statement, Text(Velmo::TestDSIDriver::TEST_SELECT_QUERY), SQL_NTS));
    constexpr int ROUNDS = 2000;
    std::atomic<int> failures{0};
    const auto describe = [&]
    {
        for (int i = 0; i < ROUNDS; ++i)
        {
            SQLCHAR name[32] = {};
            SQLSMALLINT nameLength = 0;
            SQLSMALLINT type = 0;
            SQLULEN size = 0;
            SQLSMALLINT digits = 0;
            SQLSMALLINT nullable = 0;
            if (SQL_SUCCESS != SQLDescribeCol(statement, 1, name, sizeof(name), &nameLength, &type, &size,
                                              &digits, &nullable))
                ++failures;
        }
    };
    RunTogether(describe, describe);
    EXPECT_EQ(0, failures.load());
}

// Under AddressSanitizer: attributes set and read on the connection (which tells its statements) and on a
// statement, while another thread allocates and frees statements of the same connection.
TEST(StatementThreadsTest, AttributesAreSetWhileStatementsAreAllocatedAndFreed)
{
    Session session;
    const SQLHDBC connection = session.GetConnection();
    const SQLHSTMT kept = session.AllocStatement();
    constexpr int ROUNDS = 300;
    int mismatches = 0;
    RunTogether(
        [&]
        {
            for (SQLULEN i = 0; i < ROUNDS; ++i)
            {
                SQLSetConnectAttr(connection, SQL_ATTR_METADATA_ID, Value(i % 2), 0);
                SQLSetStmtAttr(kept, SQL_ATTR_MAX_ROWS, Value(i), 0);
                SQLULEN maxRows = ~SQLULEN{0};
                SQLGetStmtAttr(kept, SQL_ATTR_MAX_ROWS, &maxRows, 0, nullptr);
                mismatches += (maxRows != i);
            }
        },
        [&]
        {
            for (int i = 0; i < ROUNDS; ++i)
            {
                SQLHSTMT statement = SQL_NULL_HSTMT;
                if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement)))
                    continue;
                SQLULEN metadataId = 2;
                SQLGetStmtAttr(statement, SQL_ATTR_METADATA_ID, &metadataId, 0, nullptr);
                mismatches += (metadataId > 1);
                SQLSetStmtAttr(statement, SQL_ATTR_QUERY_TIMEOUT, Value(5), 0);
                SQLFreeHandle(SQL_HANDLE_STMT, statement);
            }
        });
    EXPECT_EQ(0, mismatches);
    // The last value set on the connection reached the statement.
    SQLULEN metadataId = 2;
    EXPECT_EQ(SQL_SUCCESS, SQLGetStmtAttr(kept, SQL_ATTR_METADATA_ID, &metadataId, 0, nullptr));
    EXPECT_EQ(SQLULEN{(ROUNDS - 1) % 2}, metadataId);
}
} // namespace
} // namespace StatementThreadsTestFile
