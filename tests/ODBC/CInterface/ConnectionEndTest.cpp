// The end of a connection through the exported functions, without a Driver Manager (which refuses some of
// these itself): refused while a statement waits for data at execution, and safe beside calls on the
// connection handle on another thread, down to the free of the last environment and of the driver.

#include "ODBC/CInterface/ExportsTestSupport.h"
#include "TestDSIDriver/TestQueryExecutor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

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

SQLRETURN Connect(SQLHDBC in_connection)
{
    return SQLDriverConnect(in_connection, nullptr, Text("DRIVER=x"), SQL_NTS, nullptr, 0, nullptr,
                            SQL_DRIVER_NOPROMPT);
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
             return SQLNativeSql(in_connection, Text("SELECT 1"), SQL_NTS, Text(native), sizeof native,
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
} // namespace
