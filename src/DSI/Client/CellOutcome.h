#pragma once
// What the delivery of one value into an application's cells means for its row and which record it posts:
// one rule for SQLGetData, the row path of a row set and the column-wise path, so that a row set reads the
// same whichever path fetched it.

#include "Support/TypedDataWrapper/Conversions/IWarningListener.h"

#include <cstdint>

namespace Velmo::DSI
{
// The outcome of writing one cell.
enum CellConversionResult : std::int32_t
{
    CELL_CONVERTED = 0,
    // The value is NULL and there is no indicator cell: an error of the row (PostNullWithoutIndicator).
    CELL_NULL_WITHOUT_INDICATOR = 1,
    // The value was cut at the end of the buffer, or more of it remains: 01004, gathered and posted with the
    // row set's other cut cells.
    CELL_TRUNCATED = 2,
    // The value was converted and its warning (such as 01S07) already posted: the row has info.
    CELL_CONVERTED_WITH_INFO = 3
};

// A NULL value without an indicator cell: 22002 "NullIndPtrNotSupplied" of the ODBC layer's messages, with
// the row (from 1) and the column (from 1).
void PostNullWithoutIndicator(Support::IWarningListener& in_diagnostics, Support::velmo_row_t in_row,
                              std::int32_t in_column);

// The status of a row from the outcomes of its cells: an error outranks info.
class RowOutcome
{
  public:
    void AddError() noexcept { m_hasError = true; }
    // A cell's outcome; CELL_NULL_WITHOUT_INDICATOR is an error (its record posted by the caller).
    void Add(CellConversionResult in_result) noexcept
    {
        if (CELL_NULL_WITHOUT_INDICATOR == in_result)
            m_hasError = true;
        else if (CELL_CONVERTED != in_result)
            m_hasInfo = true;
    }
    bool HasError() const noexcept { return m_hasError; }
    bool HasInfo() const noexcept { return m_hasInfo && !m_hasError; }

  private:
    bool m_hasError = false;
    bool m_hasInfo = false;
};
} // namespace Velmo::DSI
