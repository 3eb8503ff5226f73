// A row set fetched column-wise (the result's bulk fetch) into packed rows: length and indicator cells, the
// bind offset, the row-status array and the rows-fetched count all at odd addresses.

#include "ODBC/Cursor/CursorTestSupport.h"
#include "ODBC/PackedBytesTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Velmo::ODBC::UnalignedBulkFetchTestFile
{
namespace
{
using namespace ODBCTest;

// A packed row: column 1's text, its length cell and its own indicator cell, column 2's text and its shared
// length/indicator cell. The rows start a bind offset of 5 bytes after the bound addresses.
constexpr std::size_t ROW = 37;
constexpr std::size_t TEXT_1 = 0;
constexpr std::size_t LENGTH_1 = 6;
constexpr std::size_t INDICATOR_1 = 14;
constexpr std::size_t TEXT_2 = 22;
constexpr std::size_t CELL_2 = 28;
constexpr SQLLEN BIND_OFFSET = 5;
constexpr std::size_t ROWS = 4;
// A length cell nothing wrote: the fill bytes of PackedBytes.
constexpr SQLLEN UNWRITTEN = static_cast<SQLLEN>(0xEEEEEEEEEEEEEEEEull);

class UnalignedBulkFetchTest : public CursorTest
{
};

TEST_F(UnalignedBulkFetchTest, LengthsIndicatorsAndStatusesReachPackedRows)
{
    TestTableResult* result = MakeResult({{"A", SQL_VARCHAR, 20}, {"B", SQL_VARCHAR, 20}},
                                         {{"ab", "x"}, {std::nullopt, "yy"}, {"abcdefgh", std::nullopt}});
    result->SetSupportsBulkFetch(true);
    Open(result);

    PackedBytes rows(BIND_OFFSET + ROW * ROWS);
    PackedBytes cells(sizeof(SQLLEN) + ROWS * sizeof(SQLUSMALLINT) + sizeof(SQLULEN));
    const std::size_t statusAt = sizeof(SQLLEN);
    const std::size_t fetchedAt = statusAt + ROWS * sizeof(SQLUSMALLINT);
    cells.Put(0, BIND_OFFSET);
    ASSERT_EQ(SQL_SUCCESS,
              m_ard->SQLSetDescFieldW(0, SQL_DESC_BIND_TYPE, reinterpret_cast<SQLPOINTER>(ROW), 0));
    ASSERT_EQ(SQL_SUCCESS, m_ard->SQLSetDescFieldW(0, SQL_DESC_BIND_OFFSET_PTR, cells.At(0), 0));
    m_ard->BindColumn(1, SQL_C_CHAR, rows.At(TEXT_1), 6, rows.Pointer<SQLLEN>(LENGTH_1));
    ASSERT_EQ(SQL_SUCCESS, m_ard->SQLSetDescFieldW(1, SQL_DESC_INDICATOR_PTR, rows.At(INDICATOR_1), 0));
    m_ard->BindColumn(2, SQL_C_CHAR, rows.At(TEXT_2), 6, rows.Pointer<SQLLEN>(CELL_2));

    EXPECT_EQ(SQL_SUCCESS_WITH_INFO,
              Fetch(ROWS, cells.Pointer<SQLUSMALLINT>(statusAt), cells.Pointer<SQLULEN>(fetchedAt)));
    EXPECT_EQ((std::vector<std::string>{"01004@3,1"}), Cells());

    EXPECT_EQ(SQLULEN{3}, cells.Get<SQLULEN>(fetchedAt));
    struct Expected
    {
        SQLUSMALLINT m_status;
        const char* m_text1;
        SQLLEN m_length1;
        SQLLEN m_indicator1;
        const char* m_text2;
        SQLLEN m_cell2;
    };
    const Expected expected[ROWS] = {{SQL_ROW_SUCCESS, "ab", 2, 0, "x", 1},
                                     // A NULL value leaves its separate length cell as it was.
                                     {SQL_ROW_SUCCESS, nullptr, UNWRITTEN, SQL_NULL_DATA, "yy", 2},
                                     {SQL_ROW_SUCCESS_WITH_INFO, "abcde", 8, 0, nullptr, SQL_NULL_DATA},
                                     {SQL_ROW_NOROW, nullptr, 0, 0, nullptr, 0}};
    for (std::size_t row = 0; row < ROWS; ++row)
    {
        SCOPED_TRACE(row);
        const Expected& e = expected[row];
        EXPECT_EQ(e.m_status, cells.Get<SQLUSMALLINT>(statusAt + row * sizeof(SQLUSMALLINT)));
        if (SQL_ROW_NOROW == e.m_status)
            continue;
        const std::size_t base = BIND_OFFSET + ROW * row;
        EXPECT_EQ(e.m_length1, rows.Get<SQLLEN>(base + LENGTH_1));
        EXPECT_EQ(e.m_indicator1, rows.Get<SQLLEN>(base + INDICATOR_1));
        EXPECT_EQ(e.m_cell2, rows.Get<SQLLEN>(base + CELL_2));
        if (nullptr != e.m_text1)
        {
            EXPECT_STREQ(e.m_text1, reinterpret_cast<const char*>(rows.At(base + TEXT_1)));
        }
        if (nullptr != e.m_text2)
        {
            EXPECT_STREQ(e.m_text2, reinterpret_cast<const char*>(rows.At(base + TEXT_2)));
        }
    }
    // The values went column-wise.
    bool isBulk = false;
    for (const std::string& call : TestDSIDriver::TestDSIDriverControl::GetCalls())
        isBulk = isBulk || (std::string::npos != call.find("BulkFetch 4 3"));
    EXPECT_TRUE(isBulk);
}
} // namespace
} // namespace Velmo::ODBC::UnalignedBulkFetchTestFile
