#pragma once
// The cursor's tests: a forward-only cursor over a result set of the test DSI driver, the implicit ARD of a
// statement, and application arrays bound row-wise with guard bytes after every buffer, so that a byte
// written outside a buffer's length shows.

#include "DSI/DSIStmtProperties.h"
#include "ODBC/Cursor/ForwardOnlyCursor.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/DescriptorTestSupport.h"
#include "ODBC/OutputPathTestSupport.h"
#include "Support/PlatformAbstraction/EncodingInfo.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Support/TypedDataWrapper/AttributeData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Velmo::ODBC::ODBCTest
{
// Where a bound column's length and NULL indicator go.
enum CellKind
{
    // One cell for both (SQLBindCol with a length/indicator pointer).
    SHARED_CELL,
    // A length cell and an indicator cell.
    SEPARATE_CELLS,
    // Neither.
    NO_CELLS
};

struct Binding
{
    std::int16_t m_cType;
    std::size_t m_size;
    CellKind m_cells = SHARED_CELL;
};

// A cell not written yet.
inline constexpr SQLLEN UNTOUCHED = -99;
// Guard bytes after each buffer.
inline constexpr std::size_t GUARD_SIZE = 16;

// The bytes of wide text, as UTF-8.
inline std::string WideToUTF8(const std::string& in_bytes)
{
    return Support::velmo_wstring(static_cast<const void*>(in_bytes.data()),
                                  static_cast<std::int32_t>(in_bytes.size()),
                                  Support::velmo_wstring::GetDriverManagerEncoding())
        .GetAsUTF8();
}

// Rows of application buffers bound row-wise (SQL_DESC_BIND_TYPE the row's size): per column its buffer,
// guard bytes, then its length and indicator cells.
class BoundRows
{
  public:
    BoundRows(const std::vector<Binding>& in_bindings, std::size_t in_rows)
        : m_bindings(in_bindings), m_rowCount(in_rows)
    {
        for (const Binding& binding : m_bindings)
        {
            m_offsets.push_back(m_rowSize);
            m_rowSize += Align(binding.m_size + GUARD_SIZE) + 2 * sizeof(SQLLEN);
        }
        m_bytes.resize(m_rowSize * m_rowCount + GUARD_SIZE);
        Clear();
    }

    // Every byte a guard again, every cell UNTOUCHED.
    void Clear()
    {
        std::fill(m_bytes.begin(), m_bytes.end(), GUARD_BYTE);
        for (std::size_t row = 0; row < m_rowCount; ++row)
        {
            for (std::uint16_t column = 1; column <= m_bindings.size(); ++column)
            {
                *Length(row, column) = UNTOUCHED;
                *Indicator(row, column) = UNTOUCHED;
            }
        }
    }

    // Binds every column on the ARD, row-wise.
    void Bind(AppDescriptor& io_ard)
    {
        EXPECT_EQ(SQL_SUCCESS,
                  io_ard.SQLSetDescFieldW(0, SQL_DESC_BIND_TYPE, reinterpret_cast<SQLPOINTER>(m_rowSize), 0));
        for (std::uint16_t column = 1; column <= m_bindings.size(); ++column)
        {
            const Binding& binding = m_bindings[column - 1];
            io_ard.BindColumn(column, binding.m_cType, Data(0, column), static_cast<SQLLEN>(binding.m_size),
                              (NO_CELLS == binding.m_cells) ? nullptr : Length(0, column));
            if (SEPARATE_CELLS == binding.m_cells)
            {
                EXPECT_EQ(SQL_SUCCESS,
                          io_ard.SQLSetDescFieldW(column, SQL_DESC_INDICATOR_PTR, Indicator(0, column), 0));
            }
        }
    }

    char* Data(std::size_t in_row, std::uint16_t in_column)
    {
        return reinterpret_cast<char*>(m_bytes.data()) + in_row * m_rowSize + m_offsets[in_column - 1];
    }
    SQLLEN* Length(std::size_t in_row, std::uint16_t in_column)
    {
        return reinterpret_cast<SQLLEN*>(Data(in_row, in_column) +
                                         Align(m_bindings[in_column - 1].m_size + GUARD_SIZE));
    }
    SQLLEN* Indicator(std::size_t in_row, std::uint16_t in_column) { return Length(in_row, in_column) + 1; }

    // The guard bytes after every buffer and after the last row hold.
    bool GuardsIntact()
    {
        for (std::size_t row = 0; row < m_rowCount; ++row)
        {
            for (std::uint16_t column = 1; column <= m_bindings.size(); ++column)
            {
                const char* guard = Data(row, column) + m_bindings[column - 1].m_size;
                const char* end = reinterpret_cast<const char*>(Length(row, column));
                for (; guard < end; ++guard)
                {
                    if (static_cast<char>(GUARD_BYTE) != *guard)
                        return false;
                }
            }
        }
        for (std::size_t i = m_rowSize * m_rowCount; i < m_bytes.size(); ++i)
        {
            if (GUARD_BYTE != m_bytes[i])
                return false;
        }
        return true;
    }

    // A cell as text: "NULL"; "-" when nothing was written; else the value (wide text as UTF-8, binary as
    // its bytes) and, unless the binding has no length cell, "/" and the length ("NT" for SQL_NO_TOTAL).
    std::string Render(std::size_t in_row, std::uint16_t in_column)
    {
        const Binding& binding = m_bindings[in_column - 1];
        const char* data = Data(in_row, in_column);
        if (NO_CELLS != binding.m_cells)
        {
            const SQLLEN indicator = *((SEPARATE_CELLS == binding.m_cells) ? Indicator(in_row, in_column)
                                                                           : Length(in_row, in_column));
            if (SQL_NULL_DATA == indicator)
                return "NULL";
        }
        if ((NO_CELLS == binding.m_cells) ? (static_cast<char>(GUARD_BYTE) == data[0])
                                          : (UNTOUCHED == *Length(in_row, in_column)))
            return "-";
        std::string value;
        const SQLLEN length = (NO_CELLS == binding.m_cells) ? SQL_NO_TOTAL : *Length(in_row, in_column);
        switch (binding.m_cType)
        {
        case SQL_C_CHAR:
            value = std::string(data, strnlen(data, binding.m_size));
            break;
        case SQL_C_WCHAR:
        {
            const std::size_t unit = Support::EncodingInfo::GetNumBytesInCodeUnit(
                Support::velmo_wstring::GetDriverManagerEncoding());
            std::size_t size = 0;
            while ((size + unit <= binding.m_size) &&
                   (std::string(data + size, unit) != std::string(unit, '\0')))
                size += unit;
            value = WideToUTF8(std::string(data, size));
            break;
        }
        case SQL_C_SLONG:
            value = std::to_string(*reinterpret_cast<const std::int32_t*>(data));
            break;
        default:
            value = std::string(data, std::min<std::size_t>(binding.m_size, std::max<SQLLEN>(length, 0)));
            break;
        }
        if (NO_CELLS == binding.m_cells)
            return value;
        return value + "/" + ((SQL_NO_TOTAL == length) ? std::string("NT") : std::to_string(length));
    }

    std::size_t GetRowSize() const { return m_rowSize; }

  private:
    static std::size_t Align(std::size_t in_size) { return (in_size + 7) / 8 * 8; }

    std::vector<Binding> m_bindings;
    std::size_t m_rowCount;
    std::size_t m_rowSize = 0;
    std::vector<std::size_t> m_offsets;
    std::vector<unsigned char> m_bytes;
};

class CursorTest : public OutputPathTest
{
  protected:
    explicit CursorTest(const std::map<std::string, std::string>& in_switches = {})
        : OutputPathTest(in_switches)
    {
    }

    void SetUp() override
    {
        OutputPathTest::SetUp();
        m_ard = std::make_unique<AppDescriptor>(
            Support::SharedPtr<Support::IMessageSource>(m_dsiConnection->GetMessageSource()),
            m_connection->GetLog(), true, &m_statementLock, m_connection);
    }

    void TearDown() override
    {
        m_cursor.reset();
        m_ard.reset();
        OutputPathTest::TearDown();
    }

    // A cursor over a new result set of the table.
    ForwardOnlyCursor& Open(const std::vector<TestColumn>& in_columns, const std::vector<TestRow>& in_rows,
                            bool in_isGetDataRestricted = false)
    {
        return Open(MakeResult(in_columns, in_rows), in_isGetDataRestricted);
    }

    ForwardOnlyCursor& Open(TestTableResult* in_result, bool in_isGetDataRestricted = false)
    {
        m_cursor.reset();
        m_result = in_result;
        m_cursor = std::make_unique<ForwardOnlyCursor>(m_statement.get(), in_result, *m_diagnostics,
                                                       m_connection->GetLog(), false, in_isGetDataRestricted);
        return *m_cursor;
    }

    void SetMaxRows(std::uintptr_t in_maxRows)
    {
        m_statement->SetProperty(DSI::DSI_STMT_MAX_ROWS,
                                 Support::AutoPtr<Support::AttributeData>(
                                     Support::AttributeData::MakeNewUIntNativeAttrData(in_maxRows)));
    }

    // SQLFetchScroll(SQL_FETCH_NEXT) with fresh diagnostics.
    SQLRETURN Fetch(SQLULEN in_rowsetSize, SQLUSMALLINT* out_status = nullptr, SQLULEN* out_fetched = nullptr)
    {
        m_diagnostics->Clear();
        return m_cursor->FetchScroll(SQL_FETCH_NEXT, 0, in_rowsetSize, m_ard.get(), out_status, out_fetched);
    }

    // SQLGetData with fresh diagnostics.
    SQLRETURN GetData(std::uint16_t in_column, std::int16_t in_cType, void* out_buffer, SQLLEN in_length,
                      SQLLEN* out_lengthOrIndicator)
    {
        m_diagnostics->Clear();
        return m_cursor->GetData(m_ard.get(), in_column, in_cType, out_buffer, in_length,
                                 out_lengthOrIndicator);
    }

    // The diagnostics as "state@row,column".
    std::vector<std::string> Cells()
    {
        std::vector<std::string> cells;
        const std::vector<std::string> states = States();
        for (SQLSMALLINT n = 1; n <= static_cast<SQLSMALLINT>(states.size()); ++n)
        {
            SQLLEN row = 0;
            SQLINTEGER column = 0;
            m_diagnostics->SQLGetDiagFieldW(n, SQL_DIAG_ROW_NUMBER, &row, 0, nullptr);
            m_diagnostics->SQLGetDiagFieldW(n, SQL_DIAG_COLUMN_NUMBER, &column, 0, nullptr);
            cells.push_back(states[n - 1] + "@" + std::to_string(row) + "," + std::to_string(column));
        }
        return cells;
    }

    Support::CriticalSection m_statementLock;
    std::unique_ptr<AppDescriptor> m_ard;
    std::unique_ptr<ForwardOnlyCursor> m_cursor;
    TestTableResult* m_result = nullptr;
};
} // namespace Velmo::ODBC::ODBCTest
