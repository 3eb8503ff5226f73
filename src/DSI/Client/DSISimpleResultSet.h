#pragma once
// Base of a driver's forward-only result set: keeps the current row and the columns whose data is needed, and
// leaves the row movement and the data to the driver (MoveToNextRow, RetrieveData, DoCloseCursor).

#include "DSI/Client/IResult.h"

#include <vector>

namespace Velmo::DSI
{
class DSISimpleResultSet : public IResult
{
  public:
    DSISimpleResultSet();
    ~DSISimpleResultSet() override;

    using IResult::GetRowCount;
    using IResult::RetrieveData;

    // Counts the rows as Move does; the rows come from DoBulkFetch.
    std::uint64_t BulkFetch(std::uint64_t in_rowsWanted,
                            const std::vector<SqlToCBulkConverterWrapper*>& in_boundColumns) override;
    void CloseCursor() override;
    void SetDataNeeded(std::uint16_t in_column, bool in_isNeeded) override;
    bool GetDataNeeded(std::uint16_t in_column) override;
    DSIResultType GetResultType() override;
    // Forward only; another type throws "CursorTypeNotSupported".
    void SetCursorType(DSICursorType in_cursorType) override;
    void SetFetchRowsetSize(std::uintptr_t in_rowsetSize) override;
    // DSI_DIR_NEXT only (else "ResultSetTraverseDirNotSupported"); then MoveToNextRow.
    bool Move(DSIDirection in_direction, std::intptr_t in_offset) override;

    // The zero-based index of the current row.
    std::int32_t GetCurrentRow() const noexcept { return m_currentRow; }
    bool HasStartedFetch() const noexcept { return m_hasStartedFetch; }

  protected:
    // Puts the row counters back as GetCurrentRow and HasStartedFetch answered them before (a rewind).
    void RestoreRowPosition(std::int32_t in_row, bool in_hasStartedFetch) noexcept
    {
        m_currentRow = in_row;
        m_hasStartedFetch = in_hasStartedFetch;
    }
    virtual void DoCloseCursor() = 0;
    // Throws "FuncNotSupported".
    virtual std::uint64_t DoBulkFetch(std::uint64_t in_rowsWanted,
                                      const std::vector<SqlToCBulkConverterWrapper*>& in_boundColumns);
    // True when a row is available.
    virtual bool MoveToNextRow() = 0;

  private:
    void AdvanceRow();

    bool m_hasStartedFetch = false;
    std::int32_t m_currentRow = 0;
    std::vector<std::uint8_t> m_dataNeededColumns;
};
} // namespace Velmo::DSI
