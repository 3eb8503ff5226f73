// Prepared and executed statements (S2 to S4, and S5 after an execution) over the test driver's scripted
// query executor.

#include "ODBC/Statement/ExecutionFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Velmo::ODBC::ExecutionStatesTestFile
{
namespace
{
using namespace Support;
using namespace ODBCTest;

using ExecutionStatesTest = ExecutionFixture;

TEST_F(ExecutionStatesTest, APreparedQueryRunsAgainAfterABadPrepareAndAfterClose)
{
    ASSERT_EQ(SQL_SUCCESS, Prepare(SELECT_TEXT));
    EXPECT_TRUE(m_statement->IsPrepared());
    EXPECT_FALSE(m_statement->IsCursorOpen());
    EXPECT_EQ(1, ColumnCount());
    SQLWCHAR name[8] = {};
    EXPECT_EQ(SQL_SUCCESS,
              m_statement->SQLColAttributeW(1, SQL_DESC_NAME, name, sizeof(name), nullptr, nullptr));
    EXPECT_EQ("a", ToUTF8(name));
    EXPECT_EQ((std::vector<std::string>{"-1", "HY010"}), Outcome([&] { return m_statement->SQLFetch(); }));

    // Bad texts leave the prepared query in place: SQLExecute runs it.
    EXPECT_EQ((std::vector<std::string>{"-1", "HY009"}),
              Outcome([&] { return m_statement->SQLPrepareW(nullptr, SQL_NTS); }));
    std::u16string text = u"SELECT b";
    EXPECT_EQ((std::vector<std::string>{"-1", "HY090"}),
              Outcome([&] { return m_statement->SQLPrepareW(Text(text), -5); }));
    ASSERT_EQ(SQL_SUCCESS, m_statement->SQLExecute());
    EXPECT_TRUE(m_statement->IsCursorOpen());
    EXPECT_EQ((std::vector<std::string>{"x", "NULL"}), FetchAll());

    // Closing returns to the prepared query, which runs again.
    ASSERT_EQ(SQL_SUCCESS, m_statement->SQLCloseCursor());
    EXPECT_TRUE(m_statement->IsPrepared());
    EXPECT_FALSE(m_statement->IsCursorOpen());
    ASSERT_EQ(SQL_SUCCESS, m_statement->SQLExecute());
    EXPECT_EQ((std::vector<std::string>{"x", "NULL"}), FetchAll());
    EXPECT_EQ(SQL_SUCCESS, m_statement->SQLFreeStmt(SQL_CLOSE));
    EXPECT_TRUE(m_statement->IsPrepared());
}

TEST_F(ExecutionStatesTest, ARowCountStatementHasNoCursor)
{
    ASSERT_EQ(SQL_SUCCESS, Prepare(UPDATE_TEXT));
    SQLLEN number = -1;
    SQLSMALLINT count = -1;
    SQLULEN size = 0;
    SQLUINTEGER concurrency = SQL_CONCUR_READ_ONLY;
    const auto describe = [&]
    { return m_statement->SQLDescribeColW(1, nullptr, 0, nullptr, &count, &size, nullptr, nullptr); };
    const auto attribute = [&](SQLUSMALLINT in_field)
    {
        return [&, in_field]
        { return m_statement->SQLColAttributeW(1, in_field, nullptr, 0, nullptr, &number); };
    };
    const auto concur = [&]
    {
        return m_statement->SQLSetStmtAttrW(SQL_ATTR_CONCURRENCY,
                                            reinterpret_cast<SQLPOINTER>(std::uintptr_t{concurrency}), 0);
    };
    // S2: no result columns to describe; cursor attributes can't change now.
    EXPECT_EQ((std::vector<std::string>{"0"}), Outcome(attribute(SQL_DESC_COUNT)));
    EXPECT_EQ(0, number);
    EXPECT_EQ((std::vector<std::string>{"-1", "07005"}), Outcome(attribute(SQL_DESC_NAME)));
    EXPECT_EQ((std::vector<std::string>{"-1", "07005"}), Outcome(describe));
    EXPECT_EQ((std::vector<std::string>{"-1", "HY011"}), Outcome(concur));
    EXPECT_EQ((std::vector<std::string>{"-1", "HY010"}),
              Outcome([&] { return m_statement->SQLRowCount(&number); }));
    EXPECT_EQ((std::vector<std::string>{"100"}), Outcome([&] { return m_statement->SQLMoreResults(); }));

    // S4: the count, no cursor, and re-execution stays in S4.
    ASSERT_EQ(SQL_SUCCESS, m_statement->SQLExecute());
    EXPECT_FALSE(m_statement->IsCursorOpen());
    EXPECT_EQ(3, RowCount());
    EXPECT_EQ(0, ColumnCount());
    for (const auto& refused :
         std::vector<std::function<SQLRETURN()>>{
             [&] { return m_statement->SQLFetch(); },
             [&] { return m_statement->SQLFetchScroll(SQL_FETCH_NEXT, 0); },
             [&] { return m_statement->SQLExtendedFetch(SQL_FETCH_NEXT, 0, &size, nullptr); }, describe,
             concur})
        EXPECT_EQ((std::vector<std::string>{"-1", "24000"}), Outcome(refused));
    EXPECT_EQ((std::vector<std::string>{"-1", "07005"}), Outcome(attribute(SQL_DESC_NAME)));
    ASSERT_EQ(SQL_SUCCESS, m_statement->SQLExecute());
    EXPECT_EQ(3, RowCount());
    EXPECT_EQ((std::vector<std::string>{"100"}), Outcome([&] { return m_statement->SQLMoreResults(); }));
    // Back in S2 with the query kept.
    EXPECT_TRUE(m_statement->IsPrepared());
    EXPECT_EQ((std::vector<std::string>{"-1", "HY010"}),
              Outcome([&] { return m_statement->SQLRowCount(&number); }));
    ASSERT_EQ(SQL_SUCCESS, m_statement->SQLExecute());
    EXPECT_EQ(SQL_SUCCESS, m_statement->SQLFreeStmt(SQL_CLOSE));
    EXPECT_EQ(SQL_SUCCESS, m_statement->SQLExecute());
}

TEST_F(ExecutionStatesTest, DirectExecutionWalksThroughEveryResult)
{
    ASSERT_EQ(SQL_SUCCESS, ExecDirect(BATCH_TEXT));
    EXPECT_FALSE(m_statement->IsPrepared());
    EXPECT_FALSE(m_statement->IsCursorOpen());
    // The whole 64-bit count, no truncation warning.
    EXPECT_EQ(3000000000LL, RowCount());
    EXPECT_TRUE(States().empty());
    // S4 of a direct execution: nothing to execute again.
    EXPECT_EQ((std::vector<std::string>{"-1", "HY010"}), Outcome([&] { return m_statement->SQLExecute(); }));

    ASSERT_EQ(SQL_SUCCESS, m_statement->SQLMoreResults());
    EXPECT_TRUE(m_statement->IsCursorOpen());
    EXPECT_EQ(1, ColumnCount());
    EXPECT_EQ((std::vector<std::string>{"y"}), FetchAll());
    ASSERT_EQ(SQL_SUCCESS, m_statement->SQLMoreResults());
    EXPECT_FALSE(m_statement->IsCursorOpen());
    EXPECT_EQ(7, RowCount());
    EXPECT_EQ(SQL_NO_DATA, m_statement->SQLMoreResults());
    // Back in S1 without a query.
    EXPECT_EQ(nullptr, m_statement->GetQueryManager());
    SQLSMALLINT count = 0;
    EXPECT_EQ((std::vector<std::string>{"-1", "HY010"}),
              Outcome([&] { return m_statement->SQLNumResultCols(&count); }));

    // SQL_CLOSE after a direct execution drops the query.
    ASSERT_EQ(SQL_SUCCESS, ExecDirect(UPDATE_TEXT));
    EXPECT_EQ(SQL_SUCCESS, m_statement->SQLFreeStmt(SQL_CLOSE));
    EXPECT_EQ(nullptr, m_statement->GetQueryManager());
    // A new text replaces a prepared one.
    ASSERT_EQ(SQL_SUCCESS, Prepare(UPDATE_TEXT));
    ASSERT_EQ(SQL_SUCCESS, ExecDirect(SELECT_TEXT));
    EXPECT_FALSE(m_statement->IsPrepared());
    EXPECT_EQ((std::vector<std::string>{"x", "NULL"}), FetchAll());
}
} // namespace
} // namespace Velmo::ODBC::ExecutionStatesTestFile
