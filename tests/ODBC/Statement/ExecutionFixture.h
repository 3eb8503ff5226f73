#pragma once
// Statements over the test driver's scripted query executor: a few scripted texts (a result set, a row count,
// several results, and a row count of one data-at-execution parameter) and the calls the execution tests
// share.

#include "ODBC/QueryManager/QueryManager.h"
#include "ODBC/StatementTestSupport.h"
#include "TestDSIDriver/TestQueryExecutor.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Velmo::ODBC::ODBCTest
{
inline constexpr char SELECT_TEXT[] = "SELECT a";
inline constexpr char UPDATE_TEXT[] = "UPDATE t";
inline constexpr char BATCH_TEXT[] = "BATCH";
// One parameter, one row count.
inline constexpr char INSERT_TEXT[] = "INSERT ?";

class ExecutionFixture : public StatementFixture
{
  protected:
    void SetUp() override
    {
        StatementFixture::SetUp();
        using TestDSIDriver::TestDataEngine;
        using TestDSIDriver::TestExecutorResult;
        using TestDSIDriver::TestExecutorScript;
        TestExecutorScript select;
        select.m_results.push_back(
            TestExecutorResult::ResultSet({{"a", SQL_VARCHAR, 10}}, {{"x"}, {std::nullopt}}));
        TestDataEngine::SetScript(SELECT_TEXT, select);
        TestExecutorScript update;
        update.m_results.push_back(TestExecutorResult::RowCount(3));
        TestDataEngine::SetScript(UPDATE_TEXT, update);
        // A row count beyond 32 bits, a result set, another row count.
        TestExecutorScript batch;
        batch.m_results = {TestExecutorResult::RowCount(3000000000LL),
                           TestExecutorResult::ResultSet({{"b", SQL_VARCHAR, 10}}, {{"y"}}),
                           TestExecutorResult::RowCount(7)};
        TestDataEngine::SetScript(BATCH_TEXT, batch);
        TestExecutorScript insert;
        insert.m_numParams = 1;
        insert.m_parameters = {{SQL_VARCHAR, 10}};
        insert.m_results.push_back(TestExecutorResult::RowCount(1));
        TestDataEngine::SetScript(INSERT_TEXT, insert);
    }

    void TearDown() override
    {
        TestDSIDriver::TestDataEngine::ClearScripts();
        StatementFixture::TearDown();
    }

    static SQLWCHAR* Text(std::u16string& io_text) { return reinterpret_cast<SQLWCHAR*>(io_text.data()); }

    SQLRETURN Prepare(const char* in_text)
    {
        std::u16string text(in_text, in_text + std::char_traits<char>::length(in_text));
        return m_statement->SQLPrepareW(Text(text), SQL_NTS);
    }

    SQLRETURN ExecDirect(const char* in_text)
    {
        std::u16string text(in_text, in_text + std::char_traits<char>::length(in_text));
        return m_statement->SQLExecDirectW(Text(text), SQL_NTS);
    }

    SQLLEN RowCount()
    {
        SQLLEN count = -2;
        EXPECT_EQ(SQL_SUCCESS, m_statement->SQLRowCount(&count));
        return count;
    }

    SQLSMALLINT ColumnCount()
    {
        SQLSMALLINT count = -1;
        EXPECT_EQ(SQL_SUCCESS, m_statement->SQLNumResultCols(&count));
        return count;
    }

    // The rows of the open cursor as text ("NULL" for a null), read to the end.
    std::vector<std::string> FetchAll()
    {
        std::vector<std::string> rows;
        while (SQL_SUCCESS == m_statement->SQLFetch())
        {
            char text[16] = {};
            SQLLEN length = 0;
            EXPECT_EQ(SQL_SUCCESS, m_statement->SQLGetData(1, SQL_C_CHAR, text, sizeof(text), &length));
            rows.push_back((SQL_NULL_DATA == length) ? "NULL" : text);
        }
        return rows;
    }

    // Runs the call and returns its code followed by the states it posted.
    std::vector<std::string> Outcome(const std::function<SQLRETURN()>& in_call)
    {
        std::vector<std::string> outcome{std::to_string(in_call())};
        for (const std::string& state : States())
            outcome.push_back(state);
        return outcome;
    }
};
} // namespace Velmo::ODBC::ODBCTest
