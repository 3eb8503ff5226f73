// Cursors of executed queries over the test driver's built-in query texts: fetching past the end, closing
// back to an allocated or a prepared statement, a null text prepared over a row-count query, and the
// description of the query's columns read into buffers filled with 0xAA beforehand.

#include "ODBC/Statement/ExecutionFixture.h"
#include "TestDSIDriver/TestStatement.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace Velmo::ODBC::QueryCursorTestFile
{
namespace
{
using TestDSIDriver::TEST_SELECT_QUERY;
using TestDSIDriver::TEST_UPDATE_QUERY;

constexpr unsigned char FILL = 0xAA;

class QueryCursorTest : public ODBCTest::ExecutionFixture
{
};

TEST_F(QueryCursorTest, FetchingPastTheEndAndClosingLeadBackToWhereTheQueryCameFrom)
{
    struct Row
    {
        const char* m_name;
        bool m_isPrepared;
    };
    for (const Row& row :
         {Row{"executed directly: back to allocated", false}, Row{"prepared: back to prepared", true}})
    {
        SCOPED_TRACE(row.m_name);
        if (row.m_isPrepared)
        {
            ASSERT_EQ(SQL_SUCCESS, Prepare(TEST_SELECT_QUERY));
        }
        const auto execute = [&]
        { return row.m_isPrepared ? m_statement->SQLExecute() : ExecDirect(TEST_SELECT_QUERY); };
        ASSERT_EQ(SQL_SUCCESS, execute());
        EXPECT_EQ((std::vector<std::string>{"1", "2", "3"}), FetchAll());

        // Past the end every further fetch answers SQL_NO_DATA, and the cursor stays open until closed.
        for (int i = 0; i < 2; ++i)
        {
            EXPECT_EQ((std::vector<std::string>{"100"}), Outcome([&] { return m_statement->SQLFetch(); }));
            EXPECT_EQ((std::vector<std::string>{"100"}),
                      Outcome([&] { return m_statement->SQLFetchScroll(SQL_FETCH_NEXT, 0); }));
        }
        EXPECT_TRUE(m_statement->IsCursorOpen());
        EXPECT_EQ((std::vector<std::string>{"-1", "24000"}),
                  Outcome([&] { return ExecDirect(TEST_SELECT_QUERY); }));

        EXPECT_EQ((std::vector<std::string>{"0"}), Outcome([&] { return m_statement->SQLCloseCursor(); }));
        EXPECT_FALSE(m_statement->IsCursorOpen());
        EXPECT_EQ((std::vector<std::string>{"-1", "24000"}),
                  Outcome([&] { return m_statement->SQLCloseCursor(); }));
        EXPECT_EQ(row.m_isPrepared, m_statement->IsPrepared());
        SQLSMALLINT count = -1;
        if (row.m_isPrepared)
        {
            // The prepared query describes its columns and runs again.
            EXPECT_EQ((std::vector<std::string>{"0"}),
                      Outcome([&] { return m_statement->SQLNumResultCols(&count); }));
            EXPECT_EQ(2, count);
            ASSERT_EQ(SQL_SUCCESS, execute());
            EXPECT_EQ((std::vector<std::string>{"1", "2", "3"}), FetchAll());
        }
        else
        {
            // Nothing is left to describe or execute.
            EXPECT_EQ((std::vector<std::string>{"-1", "HY010"}),
                      Outcome([&] { return m_statement->SQLNumResultCols(&count); }));
            EXPECT_EQ((std::vector<std::string>{"-1", "HY010"}),
                      Outcome([&] { return m_statement->SQLExecute(); }));
        }
        EXPECT_EQ(SQL_SUCCESS, m_statement->SQLFreeStmt(SQL_CLOSE));
    }
}

TEST_F(QueryCursorTest, ANullTextPreparedOverARowCountQueryLeavesItToRun)
{
    ASSERT_EQ(SQL_SUCCESS, Prepare(TEST_UPDATE_QUERY));
    EXPECT_EQ((std::vector<std::string>{"-1", "HY009"}),
              Outcome([&] { return m_statement->SQLPrepareW(nullptr, SQL_NTS); }));
    EXPECT_TRUE(m_statement->IsPrepared());
    TestDSIDriver::TestDSIDriverControl::ClearCalls();
    ASSERT_EQ(SQL_SUCCESS, m_statement->SQLExecute());
    SQLLEN count = -1;
    EXPECT_EQ(SQL_SUCCESS, m_statement->SQLRowCount(&count));
    EXPECT_EQ(3, count);
    // The query prepared first ran; nothing was prepared again.
    for (const std::string& call : TestDSIDriver::TestDSIDriverControl::GetCalls())
        EXPECT_NE(0u, call.rfind("DataEngine::Prepare", 0)) << call;
}

// SQLDescribeCol and SQLColAttribute write exactly their fields: a whole SQLLEN or SQLULEN for numbers, text
// with its terminator and nothing after it.
TEST_F(QueryCursorTest, TheQuerysColumnsAreDescribedIntoFilledBuffers)
{
    struct Column
    {
        SQLUSMALLINT m_number;
        const char* m_name;
        SQLSMALLINT m_type;
        SQLULEN m_size;
        SQLLEN m_displaySize;
        SQLLEN m_unsigned;
    };
    const Column columns[] = {{1, "id", SQL_INTEGER, 10, 11, SQL_FALSE},
                              {2, "name", SQL_VARCHAR, 20, 20, SQL_TRUE}};
    struct Stage
    {
        const char* m_name;
        std::function<SQLRETURN()> m_run;
    };
    const Stage stages[] = {
        {"prepared", [&] { return Prepare(TEST_SELECT_QUERY); }},
        {"executed", [&] { return m_statement->SQLExecute(); }},
    };
    for (const Stage& stage : stages)
    {
        ASSERT_EQ(SQL_SUCCESS, stage.m_run()) << stage.m_name;
        for (const Column& column : columns)
        {
            SCOPED_TRACE(std::string(stage.m_name) + " " + column.m_name);
            SQLWCHAR name[16];
            SQLSMALLINT nameLength;
            SQLSMALLINT type;
            SQLULEN size;
            SQLSMALLINT digits;
            SQLSMALLINT nullable;
            std::memset(name, FILL, sizeof(name));
            std::memset(&size, FILL, sizeof(size));
            std::memset(&nameLength, FILL, sizeof(nameLength));
            std::memset(&type, FILL, sizeof(type));
            std::memset(&digits, FILL, sizeof(digits));
            std::memset(&nullable, FILL, sizeof(nullable));
            ASSERT_EQ(SQL_SUCCESS, m_statement->SQLDescribeColW(column.m_number, name, 16, &nameLength, &type,
                                                                &size, &digits, &nullable));
            const std::size_t nameUnits = std::strlen(column.m_name);
            EXPECT_EQ(column.m_name, ODBCTest::ToUTF8(name));
            EXPECT_EQ(static_cast<SQLSMALLINT>(nameUnits), nameLength);
            EXPECT_EQ(0xAAAA, name[nameUnits + 1]);
            EXPECT_EQ(column.m_type, type);
            EXPECT_EQ(column.m_size, size);
            EXPECT_EQ(0, digits);
            EXPECT_EQ(SQL_NULLABLE, nullable);

            // Numbers: every field a whole SQLLEN.
            const std::pair<SQLUSMALLINT, SQLLEN> numbers[] = {{SQL_DESC_CONCISE_TYPE, column.m_type},
                                                               {SQL_DESC_TYPE, column.m_type},
                                                               {SQL_DESC_DISPLAY_SIZE, column.m_displaySize},
                                                               {SQL_DESC_UNSIGNED, column.m_unsigned},
                                                               {SQL_DESC_NULLABLE, SQL_NULLABLE},
                                                               {SQL_DESC_SCALE, 0},
                                                               {SQL_DESC_COUNT, 2}};
            for (const auto& [field, expected] : numbers)
            {
                SQLLEN value;
                std::memset(&value, FILL, sizeof(value));
                EXPECT_EQ(SQL_SUCCESS,
                          m_statement->SQLColAttributeW(column.m_number, field, nullptr, 0, nullptr, &value))
                    << field;
                EXPECT_EQ(expected, value) << field;
            }
            // Text: its length in bytes, the terminator, and the rest of the buffer untouched.
            SQLSMALLINT length;
            std::memset(name, FILL, sizeof(name));
            std::memset(&length, FILL, sizeof(length));
            ASSERT_EQ(SQL_SUCCESS, m_statement->SQLColAttributeW(column.m_number, SQL_DESC_LABEL, name,
                                                                 sizeof(name), &length, nullptr));
            EXPECT_EQ(column.m_name, ODBCTest::ToUTF8(name));
            EXPECT_EQ(static_cast<SQLSMALLINT>(2 * nameUnits), length);
            EXPECT_EQ(0xAAAA, name[nameUnits + 1]);
        }
    }
}
} // namespace
} // namespace Velmo::ODBC::QueryCursorTestFile
