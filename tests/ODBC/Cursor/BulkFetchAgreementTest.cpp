// Row sets of character, bit, binary, exact numeric, integer and approximate numeric columns fetched with the
// result offering column-wise delivery and refusing it give the same application arrays, row statuses, rows
// fetched and diagnostics (the same records in the same order): bound column-wise and in packed rows with a
// bind offset, with every arrangement of length and indicator cells, in segments of 7 rows that do not line
// up with the row sets.

#include "ODBC/Cursor/CursorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace Velmo::ODBC::BulkFetchAgreementTestFile
{
namespace
{
using namespace ODBCTest;

// Where a bound column's length and indicator go.
enum class CellLayout
{
    ONE_ARRAY,
    SEPARATE,
    LENGTH_ONLY,
    INDICATOR_ONLY,
    NONE
};

struct Column
{
    TestColumn m_column;
    std::int16_t m_cType;
    std::size_t m_size;
};

// Bound values that convert cleanly, cut (01004), out of range (22003), not a number (22018), NULL.
const std::vector<Column> COLUMNS = {
    {{"C", SQL_CHAR, 10}, SQL_C_CHAR, 6},
    {{"WV", SQL_WVARCHAR, 20}, SQL_C_WCHAR, 10},
    {{"V", SQL_VARCHAR, 20}, SQL_C_SLONG, 4},
    {{"LV", SQL_LONGVARCHAR, 20}, SQL_C_DOUBLE, 8},
    {{"B", SQL_BIT}, SQL_C_CHAR, 4},
    {{"VB", SQL_VARBINARY, 8}, SQL_C_CHAR, 5},
    {{"N", SQL_NUMERIC, 0, Support::ENC_INVALID, 10, 2}, SQL_C_CHAR, 7},
    {{"D", SQL_DECIMAL, 0, Support::ENC_INVALID, 18, 4}, SQL_C_NUMERIC, 19},
    {{"DI", SQL_DECIMAL, 0, Support::ENC_INVALID, 18, 4}, SQL_C_SBIGINT, 8},
    {{"W", SQL_WCHAR, 10}, SQL_C_BINARY, 6},
};

std::vector<TestRow> MakeRows(std::size_t in_count)
{
    const std::vector<std::vector<TestValue>> values = {
        {"abc", "abcdefghijk", std::nullopt, "a", "abcdefg"},
        {"h\xC3\xA9llo", "w", "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", std::nullopt},
        {"12", " -7 ", "abc", "1e10", std::nullopt, "3.5"},
        {"1.5", "-1e308", "x", std::nullopt, "1e400"},
        {"1", "0", std::nullopt},
        {std::string("\x01\xAB", 2), std::nullopt, std::string("\x00\x11\x22\x33", 4)},
        {"123.45", "-0.50", "99999999.99", std::nullopt, "0.00"},
        {"12345678901234.5678", "-0.0001", std::nullopt, "7"},
        {"42.5", "-9223372036854775808", "99999999999999.9999", std::nullopt},
        {"ab", std::nullopt, "\xC3\xA9t\xC3\xA9"},
    };
    std::vector<TestRow> rows;
    for (std::size_t row = 0; row < in_count; ++row)
    {
        TestRow cells;
        for (const std::vector<TestValue>& column : values)
            cells.push_back(column[(row * 7 + cells.size()) % column.size()]);
        rows.push_back(cells);
    }
    return rows;
}

// What one fetch left: every byte of the application's arrays, then the results.
struct FetchImage
{
    SQLRETURN m_result;
    std::vector<unsigned char> m_bytes;
    std::vector<std::string> m_diagnostics;

    bool operator==(const FetchImage&) const = default;
};

class BulkFetchAgreementTest : public CursorTest
{
  protected:
    static constexpr unsigned char FILL = 0xA5;
    static constexpr std::size_t MAX_ROWS = 10;
    static constexpr SQLLEN BIND_OFFSET = 3;

    // Binds the columns with the arrangement, column-wise or in packed rows at odd addresses, and fetches row
    // sets of the sizes given until the result ends.
    std::vector<FetchImage> FetchAll(bool in_isBulkOffered, bool in_isRowWise, CellLayout in_cells,
                                     const std::vector<SQLULEN>& in_sizes,
                                     const std::vector<Column>& in_columns = COLUMNS,
                                     const std::vector<TestRow>& in_rows = MakeRows(23))
    {
        std::vector<TestColumn> columns;
        for (const Column& column : in_columns)
            columns.push_back(column.m_column);
        TestTableResult* result = MakeResult(columns, in_rows);
        result->SetSupportsBulkFetch(in_isBulkOffered, 7);
        Open(result);
        m_ard = std::make_unique<AppDescriptor>(
            Support::SharedPtr<Support::IMessageSource>(m_dsiConnection->GetMessageSource()),
            m_connection->GetLog(), true, &m_statementLock, m_connection);

        // Column-wise: per column its data array, then its length array, then its indicator array. Row-wise:
        // per row, per column its data, length cell and indicator cell, rows one odd byte longer.
        std::size_t rowSize = 1;
        for (const Column& column : in_columns)
            rowSize += column.m_size + 2 * sizeof(SQLLEN);
        m_bytes.assign(static_cast<std::size_t>(BIND_OFFSET) + rowSize * MAX_ROWS + 2 * sizeof(SQLLEN) +
                           (MAX_ROWS + 1) * sizeof(SQLUSMALLINT) + sizeof(SQLULEN),
                       FILL);
        unsigned char* base = m_bytes.data() + 1;
        std::size_t offset = 0;
        if (in_isRowWise)
        {
            StoreValue(m_bytes.data() + m_bytes.size() - sizeof(SQLLEN), BIND_OFFSET);
            EXPECT_EQ(SQL_SUCCESS, m_ard->SQLSetDescFieldW(0, SQL_DESC_BIND_TYPE,
                                                           reinterpret_cast<SQLPOINTER>(rowSize), 0));
            EXPECT_EQ(SQL_SUCCESS,
                      m_ard->SQLSetDescFieldW(0, SQL_DESC_BIND_OFFSET_PTR,
                                              m_bytes.data() + m_bytes.size() - sizeof(SQLLEN), 0));
        }
        for (std::uint16_t number = 1; number <= in_columns.size(); ++number)
        {
            const Column& column = in_columns[number - 1];
            unsigned char* data = base + offset;
            unsigned char* length = nullptr;
            unsigned char* indicator = nullptr;
            if (in_isRowWise)
            {
                length = data + column.m_size;
                indicator = length + sizeof(SQLLEN);
                offset += column.m_size + 2 * sizeof(SQLLEN);
            }
            else
            {
                length = data + column.m_size * MAX_ROWS;
                indicator = length + sizeof(SQLLEN) * MAX_ROWS;
                offset += (column.m_size + 2 * sizeof(SQLLEN)) * MAX_ROWS;
            }
            m_ard->BindColumn(number, column.m_cType, data, static_cast<SQLLEN>(column.m_size),
                              reinterpret_cast<SQLLEN*>(length));
            switch (in_cells)
            {
            case CellLayout::ONE_ARRAY:
                break;
            case CellLayout::SEPARATE:
                EXPECT_EQ(SQL_SUCCESS, m_ard->SQLSetDescFieldW(number, SQL_DESC_INDICATOR_PTR, indicator, 0));
                break;
            case CellLayout::LENGTH_ONLY:
                EXPECT_EQ(SQL_SUCCESS, m_ard->SQLSetDescFieldW(number, SQL_DESC_INDICATOR_PTR, nullptr, 0));
                break;
            case CellLayout::INDICATOR_ONLY:
                EXPECT_EQ(SQL_SUCCESS,
                          m_ard->SQLSetDescFieldW(number, SQL_DESC_OCTET_LENGTH_PTR, nullptr, 0));
                break;
            case CellLayout::NONE:
                EXPECT_EQ(SQL_SUCCESS,
                          m_ard->SQLSetDescFieldW(number, SQL_DESC_OCTET_LENGTH_PTR, nullptr, 0));
                EXPECT_EQ(SQL_SUCCESS, m_ard->SQLSetDescFieldW(number, SQL_DESC_INDICATOR_PTR, nullptr, 0));
                break;
            }
        }
        unsigned char* statusAt = m_bytes.data() + 1 + BIND_OFFSET + rowSize * MAX_ROWS;
        unsigned char* fetchedAt = statusAt + (MAX_ROWS + 1) * sizeof(SQLUSMALLINT);
        std::vector<FetchImage> images;
        TestDSIDriver::TestDSIDriverControl::ClearCalls();
        for (const SQLULEN size : in_sizes)
        {
            std::fill(m_bytes.begin(), m_bytes.end() - sizeof(SQLLEN), FILL);
            FetchImage image;
            image.m_result =
                Fetch(size, reinterpret_cast<SQLUSMALLINT*>(statusAt), reinterpret_cast<SQLULEN*>(fetchedAt));
            image.m_bytes = m_bytes;
            image.m_diagnostics = Cells();
            images.push_back(std::move(image));
            if (SQL_NO_DATA == images.back().m_result)
                break;
        }
        const std::vector<std::string> calls = TestDSIDriver::TestDSIDriverControl::GetCalls();
        m_bulkFetches = std::count_if(calls.begin(), calls.end(),
                                      [](const std::string& in_call)
                                      { return 0 == in_call.rfind("TestTableResult::BulkFetch", 0); });
        return images;
    }

    // "" when equal, else the first differing byte with its neighbours.
    static std::string FirstDifference(const std::vector<unsigned char>& in_rows,
                                       const std::vector<unsigned char>& in_columns)
    {
        for (std::size_t i = 0; i < in_rows.size(); ++i)
        {
            if (in_rows[i] == in_columns[i])
                continue;
            std::string text = "byte " + std::to_string(i) + ":";
            for (std::size_t j = (i < 8) ? 0 : i - 8; (j < i + 16) && (j < in_rows.size()); ++j)
                text += " " + std::to_string(in_rows[j]) + "/" + std::to_string(in_columns[j]);
            return text;
        }
        return "";
    }

    template <class T> static void StoreValue(unsigned char* out_at, T in_value)
    {
        std::memcpy(out_at, &in_value, sizeof(T));
    }

    std::vector<unsigned char> m_bytes;
    std::ptrdiff_t m_bulkFetches = 0;
};

TEST_F(BulkFetchAgreementTest, OfferedAndRefusedGiveTheSameRowSets)
{
    const std::vector<SQLULEN> sizes = {10, 4, 10, 10};
    for (const bool isRowWise : {false, true})
    {
        for (const CellLayout cells : {CellLayout::ONE_ARRAY, CellLayout::SEPARATE, CellLayout::LENGTH_ONLY,
                                       CellLayout::INDICATOR_ONLY, CellLayout::NONE})
        {
            SCOPED_TRACE(std::string(isRowWise ? "packed rows" : "column-wise") + ", arrangement " +
                         std::to_string(static_cast<int>(cells)));
            const std::vector<FetchImage> rowByRow = FetchAll(false, isRowWise, cells, sizes);
            EXPECT_EQ(0, m_bulkFetches);
            const std::vector<FetchImage> columnWise = FetchAll(true, isRowWise, cells, sizes);
            EXPECT_GE(m_bulkFetches, 3);
            ASSERT_EQ(rowByRow.size(), columnWise.size());
            for (std::size_t fetch = 0; fetch < rowByRow.size(); ++fetch)
            {
                SCOPED_TRACE("fetch " + std::to_string(fetch + 1));
                EXPECT_EQ(rowByRow[fetch].m_result, columnWise[fetch].m_result);
                EXPECT_EQ(rowByRow[fetch].m_diagnostics, columnWise[fetch].m_diagnostics);
                EXPECT_EQ("", FirstDifference(rowByRow[fetch].m_bytes, columnWise[fetch].m_bytes));
            }
            // The rows hold what they should: some results of each kind were met.
            std::string all;
            for (const FetchImage& image : rowByRow)
            {
                for (const std::string& diagnostic : image.m_diagnostics)
                    all += diagnostic + " ";
            }
            EXPECT_NE(std::string::npos, all.find("01004@")) << all;
            EXPECT_NE(std::string::npos, all.find("22018@")) << all;
            EXPECT_NE(std::string::npos, all.find("22003@")) << all;
        }
    }
}

// Integer columns of every width, signed and unsigned, and REAL and FLOAT columns, bound as C SLONG,
// C SBIGINT, C USHORT, C DOUBLE, C CHAR, C WCHAR and C NUMERIC, with NULLs and the types' bounds in the
// rows: out of range (22003), cut fractions (01S07) and values that convert cleanly.
TEST_F(BulkFetchAgreementTest, IntegerAndApproximateColumnsGiveTheSameRowSets)
{
    const std::vector<Column> columns = {
        {{"TI", SQL_TINYINT}, SQL_C_SLONG, 4},
        {{"UTI", SQL_TINYINT, 0, Support::ENC_INVALID, -1, -1, true}, SQL_C_CHAR, 4},
        {{"SI", SQL_SMALLINT}, SQL_C_USHORT, 2},
        {{"USI", SQL_SMALLINT, 0, Support::ENC_INVALID, -1, -1, true}, SQL_C_WCHAR, 10},
        {{"I", SQL_INTEGER}, SQL_C_SBIGINT, 8},
        {{"UI", SQL_INTEGER, 0, Support::ENC_INVALID, -1, -1, true}, SQL_C_SLONG, 4},
        {{"BI", SQL_BIGINT}, SQL_C_CHAR, 12},
        {{"UBI", SQL_BIGINT, 0, Support::ENC_INVALID, -1, -1, true}, SQL_C_NUMERIC, 19},
        {{"R", SQL_REAL}, SQL_C_DOUBLE, 8},
        {{"RC", SQL_REAL}, SQL_C_CHAR, 6},
        {{"F", SQL_FLOAT}, SQL_C_DOUBLE, 8},
        {{"FW", SQL_FLOAT}, SQL_C_WCHAR, 12},
        {{"FL", SQL_FLOAT}, SQL_C_SLONG, 4},
        {{"FN", SQL_FLOAT}, SQL_C_NUMERIC, 19},
    };
    const std::vector<std::vector<TestValue>> values = {
        {"-128", "127", std::nullopt, "0", "-1"},
        {"255", "0", std::nullopt, "128"},
        {"-32768", "32767", "7", std::nullopt, "-1"},
        {"65535", "0", std::nullopt, "1234"},
        {"-2147483648", "2147483647", std::nullopt, "0"},
        {"4294967295", "2147483647", "2147483648", std::nullopt, "5"},
        {"-9223372036854775808", "9223372036854775807", "12345678901", std::nullopt, "-1"},
        {"18446744073709551615", "0", std::nullopt, "9223372036854775808"},
        {"3.4028235e38", "-0", "1.5", std::nullopt, "1e-45", "nan"},
        {"123.456", "-1.5", "1e20", std::nullopt, "0.5", "-inf"},
        {"1.7976931348623157e308", "-0", std::nullopt, "4.9406564584124654e-324", "nan", "inf"},
        {"-2.25", "123456.789", "1e-300", std::nullopt, "0"},
        {"2147483647.5", "-2147483648.75", "2147483648", std::nullopt, "-0.5", "nan"},
        {"123.456", "-1e-5", "1e300", std::nullopt, "-inf"},
    };
    std::vector<TestRow> rows;
    for (std::size_t row = 0; row < 29; ++row)
    {
        TestRow cells;
        for (const std::vector<TestValue>& column : values)
            cells.push_back(column[(row * 5 + cells.size()) % column.size()]);
        rows.push_back(cells);
    }
    const std::vector<SQLULEN> sizes = {10, 3, 10, 10, 10};
    for (const bool isRowWise : {false, true})
    {
        for (const CellLayout cells : {CellLayout::ONE_ARRAY, CellLayout::SEPARATE, CellLayout::LENGTH_ONLY,
                                       CellLayout::INDICATOR_ONLY, CellLayout::NONE})
        {
            SCOPED_TRACE(std::string(isRowWise ? "packed rows" : "column-wise") + ", arrangement " +
                         std::to_string(static_cast<int>(cells)));
            const std::vector<FetchImage> rowByRow = FetchAll(false, isRowWise, cells, sizes, columns, rows);
            EXPECT_EQ(0, m_bulkFetches);
            const std::vector<FetchImage> columnWise = FetchAll(true, isRowWise, cells, sizes, columns, rows);
            EXPECT_GE(m_bulkFetches, 4);
            ASSERT_EQ(rowByRow.size(), columnWise.size());
            std::string all;
            for (std::size_t fetch = 0; fetch < rowByRow.size(); ++fetch)
            {
                SCOPED_TRACE("fetch " + std::to_string(fetch + 1));
                EXPECT_EQ(rowByRow[fetch].m_result, columnWise[fetch].m_result);
                EXPECT_EQ(rowByRow[fetch].m_diagnostics, columnWise[fetch].m_diagnostics);
                EXPECT_EQ("", FirstDifference(rowByRow[fetch].m_bytes, columnWise[fetch].m_bytes));
                for (const std::string& diagnostic : rowByRow[fetch].m_diagnostics)
                    all += diagnostic + " ";
            }
            EXPECT_NE(std::string::npos, all.find("22003@")) << all;
            EXPECT_NE(std::string::npos, all.find("01S07@")) << all;
        }
    }
}

// Two cut values in one row: a VARCHAR cut into C CHAR (posted with the row set's truncated cells on the row
// path) beside a DECIMAL value cut into C CHAR (posted as it is met): the same 01004 records in
// the same order either way.
TEST_F(BulkFetchAgreementTest, CutValuesOfTwoColumnsInARowKeepTheirOrder)
{
    const std::vector<Column> columns = {
        {{"V", SQL_VARCHAR, 20}, SQL_C_CHAR, 4},
        {{"D", SQL_DECIMAL, 0, Support::ENC_INVALID, 18, 4}, SQL_C_CHAR, 8},
        {{"W", SQL_WVARCHAR, 20}, SQL_C_CHAR, 3},
    };
    const std::vector<std::vector<TestValue>> values = {
        {"abcdefgh", "ab", "abcdefgh", std::nullopt},
        {"12345.6789", "12345.6789", "1.5", "-1234.5678", std::nullopt},
        {"xyz", "wxyz", "w"},
    };
    std::vector<TestRow> rows;
    for (std::size_t row = 0; row < 71; ++row)
    {
        TestRow cells;
        for (const std::vector<TestValue>& column : values)
            cells.push_back(column[row % column.size()]);
        rows.push_back(cells);
    }
    for (const bool isRowWise : {false, true})
    {
        SCOPED_TRACE(isRowWise ? "packed rows" : "column-wise");
        const std::vector<SQLULEN> sizes = {10, 1, 10};
        const std::vector<FetchImage> rowByRow =
            FetchAll(false, isRowWise, CellLayout::SEPARATE, sizes, columns, rows);
        EXPECT_EQ(0, m_bulkFetches);
        const std::vector<FetchImage> columnWise =
            FetchAll(true, isRowWise, CellLayout::SEPARATE, sizes, columns, rows);
        EXPECT_GE(m_bulkFetches, 2);
        ASSERT_EQ(rowByRow.size(), columnWise.size());
        for (std::size_t fetch = 0; fetch < rowByRow.size(); ++fetch)
        {
            SCOPED_TRACE("fetch " + std::to_string(fetch + 1));
            EXPECT_EQ(rowByRow[fetch].m_result, columnWise[fetch].m_result);
            EXPECT_EQ(rowByRow[fetch].m_diagnostics, columnWise[fetch].m_diagnostics);
            EXPECT_EQ("", FirstDifference(rowByRow[fetch].m_bytes, columnWise[fetch].m_bytes));
        }
        // The first row set's first row cuts all three values.
        ASSERT_FALSE(rowByRow.empty());
        const std::vector<std::string>& first = rowByRow[0].m_diagnostics;
        for (const char* cell : {"01004@1,1", "01004@1,2", "01004@1,3"})
            EXPECT_NE(first.end(), std::find(first.begin(), first.end(), cell)) << cell;
    }
}

// CHAR, VARCHAR, LONGVARCHAR (and DECIMAL) columns bound as C DEFAULT, which the ODBC standard makes C CHAR
// for them: whole, cut (01004) and NULL values, ASCII and not, give the same arrays, statuses and diagnostics
// with the result offering column-wise delivery and refusing it, and the same as the columns bound as C CHAR.
TEST_F(BulkFetchAgreementTest, CharacterColumnsAsCDefaultAreCChar)
{
    const std::vector<std::vector<TestValue>> values = {
        {"abc", "abcdefghijk", std::nullopt, "h\xC3\xA9llo", ""},
        {"w", "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", "abcde", std::nullopt, "xyz12345678"},
        {"a long value of a long column", std::nullopt, "12345", "\xC3\xA9t\xC3\xA9", "q"},
        {"12345.6789", "-1.5", std::nullopt, "7"},
    };
    std::vector<TestRow> rows;
    for (std::size_t row = 0; row < 23; ++row)
    {
        TestRow cells;
        for (const std::vector<TestValue>& column : values)
            cells.push_back(column[(row * 3 + cells.size()) % column.size()]);
        rows.push_back(cells);
    }
    const auto columnsAs = [](std::int16_t in_cType)
    {
        return std::vector<Column>{{{"C", SQL_CHAR, 10}, in_cType, 6},
                                   {{"V", SQL_VARCHAR, 20}, in_cType, 6},
                                   {{"LV", SQL_LONGVARCHAR, 40}, in_cType, 9},
                                   {{"D", SQL_DECIMAL, 0, Support::ENC_INVALID, 18, 4}, in_cType, 8}};
    };
    const std::vector<SQLULEN> sizes = {10, 4, 10};
    for (const bool isRowWise : {false, true})
    {
        for (const CellLayout cells : {CellLayout::ONE_ARRAY, CellLayout::SEPARATE, CellLayout::NONE})
        {
            SCOPED_TRACE(std::string(isRowWise ? "packed rows" : "column-wise") + ", arrangement " +
                         std::to_string(static_cast<int>(cells)));
            const std::vector<FetchImage> asChar =
                FetchAll(false, isRowWise, cells, sizes, columnsAs(SQL_C_CHAR), rows);
            for (const bool isBulkOffered : {false, true})
            {
                SCOPED_TRACE(isBulkOffered ? "column-wise delivery" : "rows");
                const std::vector<FetchImage> asDefault =
                    FetchAll(isBulkOffered, isRowWise, cells, sizes, columnsAs(SQL_C_DEFAULT), rows);
                EXPECT_EQ(isBulkOffered, m_bulkFetches >= 3);
                ASSERT_EQ(asChar.size(), asDefault.size());
                for (std::size_t fetch = 0; fetch < asChar.size(); ++fetch)
                {
                    SCOPED_TRACE("fetch " + std::to_string(fetch + 1));
                    EXPECT_EQ(asChar[fetch].m_result, asDefault[fetch].m_result);
                    EXPECT_EQ(asChar[fetch].m_diagnostics, asDefault[fetch].m_diagnostics);
                    EXPECT_EQ("", FirstDifference(asChar[fetch].m_bytes, asDefault[fetch].m_bytes));
                }
            }
            std::string all;
            for (const FetchImage& image : asChar)
            {
                for (const std::string& diagnostic : image.m_diagnostics)
                    all += diagnostic + " ";
            }
            EXPECT_NE(std::string::npos, all.find("01004@")) << all;
        }
    }
}

// A bound column whose pair has no column-wise converter (a GUID column of a connection without the
// factory of types 61 to 80 here) sends the whole row set down the row path: the result is not asked for
// segments and the values are the same.
TEST_F(BulkFetchAgreementTest, AColumnWithoutAConverterFallsBackToRows)
{
    TestDSIDriver::TestDSIDriverControl::SetDriverSwitch("BulkHighRange", "0");
    const std::vector<TestColumn> columns = {{"V", SQL_VARCHAR, 20}, {"G", SQL_GUID}};
    const std::vector<TestRow> rows = {
        {std::string("a"), std::string("3D2C1B0A-5F4E-7B6A-8C9D-AEBFC0D1E2F3")},
        {std::string("b"), std::nullopt},
        {std::nullopt, std::string("00000000-0000-0000-0000-000000000001")}};
    std::vector<std::string> rendered[2];
    for (const bool isBulkOffered : {false, true})
    {
        TestTableResult* result = MakeResult(columns, rows);
        result->SetSupportsBulkFetch(isBulkOffered, 7);
        Open(result);
        m_ard = std::make_unique<AppDescriptor>(
            Support::SharedPtr<Support::IMessageSource>(m_dsiConnection->GetMessageSource()),
            m_connection->GetLog(), true, &m_statementLock, m_connection);
        BoundRows bound({{SQL_C_CHAR, 8}, {SQL_C_CHAR, 40}}, 3);
        bound.Bind(*m_ard);
        TestDSIDriver::TestDSIDriverControl::ClearCalls();
        EXPECT_EQ(SQL_SUCCESS, Fetch(3));
        for (std::size_t row = 0; row < 3; ++row)
            rendered[isBulkOffered ? 1 : 0].push_back(bound.Render(row, 1) + " " + bound.Render(row, 2));
        const std::vector<std::string> calls = TestDSIDriver::TestDSIDriverControl::GetCalls();
        EXPECT_EQ(0, std::count_if(calls.begin(), calls.end(),
                                   [](const std::string& in_call)
                                   { return 0 == in_call.rfind("TestTableResult::BulkFetch", 0); }));
        EXPECT_TRUE(bound.GuardsIntact());
    }
    TestDSIDriver::TestDSIDriverControl::SetDriverSwitch("BulkHighRange", "");
    EXPECT_EQ(rendered[0], rendered[1]);
    EXPECT_EQ("a/1 3D2C1B0A-5F4E-7B6A-8C9D-AEBFC0D1E2F3/36", rendered[1][0]);
}
} // namespace
} // namespace Velmo::ODBC::BulkFetchAgreementTestFile
