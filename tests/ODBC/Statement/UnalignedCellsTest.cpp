// Application cells at odd addresses: row-wise bound parameters and columns whose row structures are packed
// (lengths, indicators and values at any byte offset), with the bind offset, the operation and status arrays,
// the rows-processed and rows-fetched counts and the SQLGetData cell at odd addresses too. Every cell must be
// read and written whole, and the sanitizers must see no misaligned access.

#include "ODBC/PackedBytesTestSupport.h"
#include "ODBC/StatementTestSupport.h"
#include "TestDSIDriver/TestDSIDriverControl.h"
#include "TestDSIDriver/TestQueryExecutor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace Velmo::ODBC::UnalignedCellsTestFile
{
namespace
{
using ODBCTest::PackedBytes;
using TestDSIDriver::TestDataEngine;
using TestDSIDriver::TestDSIDriverControl;
using TestDSIDriver::TestExecutorResult;
using TestDSIDriver::TestExecutorScript;

constexpr char INSERT_TEXT[] = "INSERT t (?, ?, ?)";
constexpr char SELECT_TEXT[] = "SELECT id, name";

class UnalignedCellsTest : public ODBCTest::StatementFixture
{
  protected:
    void TearDown() override
    {
        TestDataEngine::ClearScripts();
        StatementFixture::TearDown();
    }

    SQLRETURN ExecDirect(const char* in_text)
    {
        std::u16string text(in_text, in_text + std::char_traits<char>::length(in_text));
        return m_statement->SQLExecDirectW(reinterpret_cast<SQLWCHAR*>(text.data()), SQL_NTS);
    }

    SQLRETURN SetAttribute(SQLINTEGER in_attribute, const void* in_value)
    {
        return m_statement->SQLSetStmtAttrW(in_attribute, const_cast<void*>(in_value), 0);
    }

    SQLRETURN SetAttribute(SQLINTEGER in_attribute, SQLULEN in_value)
    {
        return m_statement->SQLSetStmtAttrW(in_attribute, reinterpret_cast<SQLPOINTER>(in_value), 0);
    }
};

// Row-wise parameters in a packed row of 39 bytes: the text's shared length/indicator cell, the text, an
// integer, its indicator, an output parameter's length cell and its buffer. Rows start a bind offset of 3
// bytes after the bound addresses.
constexpr std::size_t P_ROW = 39;
constexpr std::size_t P_TEXT_CELL = 0;
constexpr std::size_t P_TEXT = 8;
constexpr std::size_t P_NUMBER = 14;
constexpr std::size_t P_NUMBER_CELL = 18;
constexpr std::size_t P_OUT_CELL = 26;
constexpr std::size_t P_OUT = 34;
constexpr SQLLEN P_BIND_OFFSET = 3;

TEST_F(UnalignedCellsTest, PackedParameterRowsReachTheDataSourceAndGetTheirStatusesAndOutputs)
{
    TestExecutorScript script;
    script.m_numParams = 3;
    script.m_parameters = {{SQL_VARCHAR, 10}, {SQL_INTEGER, 10}, {SQL_VARCHAR, 10, DSI::DSI_PARAM_OUTPUT}};
    script.m_results.push_back(TestExecutorResult::RowCount(1));
    TestDataEngine::SetScript(INSERT_TEXT, script);

    constexpr std::size_t ROWS = 4;
    PackedBytes rows(P_BIND_OFFSET + P_ROW * ROWS);
    struct Row
    {
        const char* m_text;
        SQLLEN m_textCell;
        SQLINTEGER m_number;
        SQLLEN m_numberCell;
    };
    const Row values[ROWS] = {{"Ada", 3, 7, 0},
                              {nullptr, SQL_NULL_DATA, 0, SQL_NULL_DATA},
                              {"Ignored", SQL_NTS, 8, 0},
                              {"Cy", SQL_NTS, -9, 0}};
    for (std::size_t row = 0; row < ROWS; ++row)
    {
        const std::size_t base = P_BIND_OFFSET + P_ROW * row;
        if (nullptr != values[row].m_text)
            std::memcpy(rows.At(base + P_TEXT), values[row].m_text, std::strlen(values[row].m_text) + 1);
        rows.Put(base + P_TEXT_CELL, values[row].m_textCell);
        rows.Put(base + P_NUMBER, values[row].m_number);
        rows.Put(base + P_NUMBER_CELL, values[row].m_numberCell);
        rows.Put(base + P_OUT_CELL, SQLLEN{-99});
    }

    // The bind offset, operation array, status array and count, each at an odd address.
    PackedBytes cells(2 + sizeof(SQLLEN) + 2 * ROWS * sizeof(SQLUSMALLINT) + sizeof(SQLULEN));
    const std::size_t offsetAt = 2;
    const std::size_t operationsAt = offsetAt + sizeof(SQLLEN);
    const std::size_t statusAt = operationsAt + ROWS * sizeof(SQLUSMALLINT);
    const std::size_t processedAt = statusAt + ROWS * sizeof(SQLUSMALLINT);
    cells.Put(offsetAt, P_BIND_OFFSET);
    for (std::size_t row = 0; row < ROWS; ++row)
    {
        cells.Put(operationsAt + row * sizeof(SQLUSMALLINT),
                  static_cast<SQLUSMALLINT>((2 == row) ? SQL_PARAM_IGNORE : SQL_PARAM_PROCEED));
        cells.Put(statusAt + row * sizeof(SQLUSMALLINT), SQLUSMALLINT{0xEEEE});
    }
    cells.Put(processedAt, SQLULEN{4242});

    ASSERT_EQ(SQL_SUCCESS, SetAttribute(SQL_ATTR_PARAM_BIND_TYPE, P_ROW));
    ASSERT_EQ(SQL_SUCCESS, SetAttribute(SQL_ATTR_PARAMSET_SIZE, ROWS));
    ASSERT_EQ(SQL_SUCCESS, SetAttribute(SQL_ATTR_PARAM_BIND_OFFSET_PTR, cells.At(offsetAt)));
    ASSERT_EQ(SQL_SUCCESS, SetAttribute(SQL_ATTR_PARAM_OPERATION_PTR, cells.At(operationsAt)));
    ASSERT_EQ(SQL_SUCCESS, SetAttribute(SQL_ATTR_PARAM_STATUS_PTR, cells.At(statusAt)));
    ASSERT_EQ(SQL_SUCCESS, SetAttribute(SQL_ATTR_PARAMS_PROCESSED_PTR, cells.At(processedAt)));
    ASSERT_EQ(SQL_SUCCESS,
              m_statement->SQLBindParameter(1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 10, 0,
                                            rows.At(P_TEXT), 6, rows.Pointer<SQLLEN>(P_TEXT_CELL)));
    ASSERT_EQ(SQL_SUCCESS,
              m_statement->SQLBindParameter(2, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                                            rows.At(P_NUMBER), 0, rows.Pointer<SQLLEN>(P_NUMBER_CELL)));
    ASSERT_EQ(SQL_SUCCESS,
              m_statement->SQLBindParameter(3, SQL_PARAM_OUTPUT, SQL_C_CHAR, SQL_VARCHAR, 10, 0,
                                            rows.At(P_OUT), 5, rows.Pointer<SQLLEN>(P_OUT_CELL)));

    TestDSIDriverControl::ClearCalls();
    ASSERT_EQ(SQL_SUCCESS, ExecDirect(INSERT_TEXT)) << ::testing::PrintToString(States());

    std::vector<std::string> executions;
    for (const std::string& call : TestDSIDriverControl::GetCalls())
    {
        if (0 == call.rfind("QueryExecutor::Execute", 0))
            executions.push_back(call);
    }
    EXPECT_EQ((std::vector<std::string>{"QueryExecutor::Execute sets=3",
                                        "QueryExecutor::Execute set=1 1='Ada' 2=0x07000000",
                                        "QueryExecutor::Execute set=2 1=NULL 2=NULL",
                                        "QueryExecutor::Execute set=3 1='Cy' 2=0xF7FFFFFF"}),
              executions);

    const SQLUSMALLINT expectedStatus[ROWS] = {SQL_PARAM_SUCCESS, SQL_PARAM_SUCCESS, SQL_PARAM_UNUSED,
                                               SQL_PARAM_SUCCESS};
    for (std::size_t row = 0; row < ROWS; ++row)
    {
        EXPECT_EQ(expectedStatus[row], cells.Get<SQLUSMALLINT>(statusAt + row * sizeof(SQLUSMALLINT))) << row;
        // The output value and its length reach every row that ran; the ignored row is left alone.
        const std::size_t base = P_BIND_OFFSET + P_ROW * row;
        const bool ran = 2 != row;
        EXPECT_EQ(ran ? SQLLEN{3} : SQLLEN{-99}, rows.Get<SQLLEN>(base + P_OUT_CELL)) << row;
        if (ran)
        {
            EXPECT_EQ(0, std::memcmp("out", rows.At(base + P_OUT), 4)) << row;
        }
    }
    EXPECT_EQ(SQLULEN{ROWS}, cells.Get<SQLULEN>(processedAt));
}

// Row-wise columns in a packed row of 29 bytes: an integer, its cell, the name and the name's cell; the rows
// start a bind offset of 1 byte after the bound addresses.
constexpr std::size_t C_ROW = 29;
constexpr std::size_t C_ID = 0;
constexpr std::size_t C_ID_CELL = 4;
constexpr std::size_t C_NAME = 12;
constexpr std::size_t C_NAME_CELL = 21;
constexpr SQLLEN C_BIND_OFFSET = 1;

TEST_F(UnalignedCellsTest, PackedColumnRowsAndGetDataCellsReceiveValuesLengthsAndStatuses)
{
    TestExecutorScript script;
    script.m_results.push_back(TestExecutorResult::ResultSet(
        {{"id", SQL_INTEGER}, {"name", SQL_VARCHAR, 20}}, {{"1", "Ada"}, {"2", std::nullopt}, {"3", "Jo"}}));
    TestDataEngine::SetScript(SELECT_TEXT, script);

    constexpr std::size_t ROWS = 4;
    PackedBytes rows(C_BIND_OFFSET + C_ROW * ROWS);
    PackedBytes cells(2 + sizeof(SQLLEN) + ROWS * sizeof(SQLUSMALLINT) + sizeof(SQLULEN));
    const std::size_t offsetAt = 2;
    const std::size_t statusAt = offsetAt + sizeof(SQLLEN);
    const std::size_t fetchedAt = statusAt + ROWS * sizeof(SQLUSMALLINT);
    cells.Put(offsetAt, C_BIND_OFFSET);

    ASSERT_EQ(SQL_SUCCESS, SetAttribute(SQL_ATTR_ROW_BIND_TYPE, C_ROW));
    ASSERT_EQ(SQL_SUCCESS, SetAttribute(SQL_ATTR_ROW_ARRAY_SIZE, ROWS));
    ASSERT_EQ(SQL_SUCCESS, SetAttribute(SQL_ATTR_ROW_BIND_OFFSET_PTR, cells.At(offsetAt)));
    ASSERT_EQ(SQL_SUCCESS, SetAttribute(SQL_ATTR_ROW_STATUS_PTR, cells.At(statusAt)));
    ASSERT_EQ(SQL_SUCCESS, SetAttribute(SQL_ATTR_ROWS_FETCHED_PTR, cells.At(fetchedAt)));
    ASSERT_EQ(SQL_SUCCESS,
              m_statement->SQLBindCol(1, SQL_C_SLONG, rows.At(C_ID), 0, rows.Pointer<SQLLEN>(C_ID_CELL)));
    ASSERT_EQ(SQL_SUCCESS,
              m_statement->SQLBindCol(2, SQL_C_CHAR, rows.At(C_NAME), 9, rows.Pointer<SQLLEN>(C_NAME_CELL)));

    ASSERT_EQ(SQL_SUCCESS, ExecDirect(SELECT_TEXT)) << ::testing::PrintToString(States());
    ASSERT_EQ(SQL_SUCCESS, m_statement->SQLFetchScroll(SQL_FETCH_NEXT, 0))
        << ::testing::PrintToString(States());

    EXPECT_EQ(SQLULEN{3}, cells.Get<SQLULEN>(fetchedAt));
    struct Expected
    {
        SQLUSMALLINT m_status;
        SQLINTEGER m_id;
        SQLLEN m_nameCell;
        const char* m_name;
    };
    const Expected expected[ROWS] = {{SQL_ROW_SUCCESS, 1, 3, "Ada"},
                                     {SQL_ROW_SUCCESS, 2, SQL_NULL_DATA, nullptr},
                                     {SQL_ROW_SUCCESS, 3, 2, "Jo"},
                                     {SQL_ROW_NOROW, 0, 0, nullptr}};
    for (std::size_t row = 0; row < ROWS; ++row)
    {
        EXPECT_EQ(expected[row].m_status, cells.Get<SQLUSMALLINT>(statusAt + row * sizeof(SQLUSMALLINT)))
            << row;
        if (SQL_ROW_NOROW == expected[row].m_status)
            continue;
        const std::size_t base = C_BIND_OFFSET + C_ROW * row;
        EXPECT_EQ(expected[row].m_id, rows.Get<SQLINTEGER>(base + C_ID)) << row;
        EXPECT_EQ(SQLLEN{4}, rows.Get<SQLLEN>(base + C_ID_CELL)) << row;
        EXPECT_EQ(expected[row].m_nameCell, rows.Get<SQLLEN>(base + C_NAME_CELL)) << row;
        if (nullptr != expected[row].m_name)
        {
            EXPECT_STREQ(expected[row].m_name, reinterpret_cast<const char*>(rows.At(base + C_NAME))) << row;
        }
    }

    // SQLGetData into a cell at an odd address: the probe with no buffer, a value, and a NULL.
    ASSERT_EQ(SQL_SUCCESS, m_statement->SQLFreeStmt(SQL_CLOSE));
    ASSERT_EQ(SQL_SUCCESS, m_statement->SQLFreeStmt(SQL_UNBIND));
    ASSERT_EQ(SQL_SUCCESS, SetAttribute(SQL_ATTR_ROW_ARRAY_SIZE, SQLULEN{1}));
    ASSERT_EQ(SQL_SUCCESS, ExecDirect(SELECT_TEXT));
    PackedBytes getData(sizeof(SQLLEN) + 8);
    SQLLEN* lengthCell = getData.Pointer<SQLLEN>(0);
    char text[8] = {};
    ASSERT_EQ(SQL_SUCCESS, m_statement->SQLFetch());
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, m_statement->SQLGetData(2, SQL_C_CHAR, text, 0, lengthCell));
    EXPECT_EQ(SQLLEN{3}, getData.Get<SQLLEN>(0));
    EXPECT_EQ(SQL_SUCCESS, m_statement->SQLGetData(2, SQL_C_CHAR, text, sizeof(text), lengthCell));
    EXPECT_EQ(SQLLEN{3}, getData.Get<SQLLEN>(0));
    EXPECT_STREQ("Ada", text);
    ASSERT_EQ(SQL_SUCCESS, m_statement->SQLFetch());
    EXPECT_EQ(SQL_SUCCESS, m_statement->SQLGetData(2, SQL_C_CHAR, text, sizeof(text), lengthCell));
    EXPECT_EQ(SQL_NULL_DATA, getData.Get<SQLLEN>(0));
}
} // namespace
} // namespace Velmo::ODBC::UnalignedCellsTestFile
