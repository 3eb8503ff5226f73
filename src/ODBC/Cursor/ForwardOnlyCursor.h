#pragma once
// The cursor of every result set: it walks the result forwards one row set at a time and writes each row set
// into the bound columns, row by row through the cell converters, or column by column through bulk
// converters when the result accepts delivering the bound columns in blocks. It honours the statement's row
// limit, fills the row status array and the rows-fetched cell, keeps the number of the current row set's
// first row, and posts truncated cells as 01004 warnings in groups of at most 100.

#include "ODBC/Cursor/Cursor.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"

#include <array>
#include <exception>

namespace Velmo::DSI
{
class SqlToCBulkConverterWrapper;
}

namespace Velmo::ODBC
{
class ForwardOnlyCursor : public Cursor
{
  public:
    // Sets the result's cursor type; the row limit is the statement's DSI_STMT_MAX_ROWS, or the driver's
    // when that is smaller or the statement has none.
    ForwardOnlyCursor(DSI::IStatement* in_statement, DSI::IResult* in_result, DiagManager& in_diagManager,
                      Support::ILogger* in_log, bool in_hasVariableBookmarks, bool in_isGetDataRestricted);
    ~ForwardOnlyCursor() override;

    std::uint64_t GetCursorRow() override;

    // After a row set of two rows or more: HY109 "InvalidCursorPos".
    void CheckForGetDataErrors(std::uint16_t in_column) override;

    // A next row set within the row limit, or past it, is ready when the result can move over its rows
    // without waiting; other orientations are not.
    bool IsFetchReady(std::int16_t in_orientation, SQLULEN in_rowsetSize) override;

  protected:
    // Fetch orientations other than SQL_FETCH_NEXT: HY106 "FetchTypeNotSupported" when the driver refuses
    // them (it does by default); otherwise forward skips only.
    SQLRETURN DoFetchRowset(std::int16_t in_orientation, SQLLEN in_offset, SQLULEN in_rowsetSize,
                            AppDescriptor* in_ard, SQLUSMALLINT* out_rowStatus,
                            SQLULEN* out_rowsFetched) override;
    void AddTruncatedCell(std::uint32_t in_row, std::uint16_t in_column) override;
    void FlushTruncatedCells() override;

  private:
    static constexpr std::size_t TRUNCATED_CELL_CAPACITY = 100;

    // Moves past the rows a forward skip (SQL_FETCH_RELATIVE, SQL_FETCH_ABSOLUTE) leaves out.
    void Skip(std::int16_t in_orientation, SQLLEN in_offset);
    // The row set column by column; false when the bulk path does not serve it.
    bool FetchBulk(SQLULEN in_rowsetSize, SQLUSMALLINT* out_rowStatus, SQLULEN* out_rowsFetched,
                   SQLRETURN& out_result);
    // A wrapper per bound column over its record's first row; false (nothing kept) when one cannot be built.
    bool BuildBulkWrappers();
    // The wrappers pointed at the records' first rows again.
    void RebindBulkWrappers();
    // Posts the warnings the wrappers held for the row set's in_rows rows row by row, column by column, as
    // the row path does: a cut value of a column read in parts joins the truncated cells, any other warning
    // goes at once.
    void PostHeldWarnings(SQLULEN in_rows);
    // The end of a row set of in_delivered rows of in_rowsetSize, whichever path fetched it: the rows-fetched
    // cell, SQL_ROW_NOROW for the status entries after the rows delivered, the cursor's position and the
    // return code. A fetch that finds the end of the result delivers no row, answers SQL_NO_DATA with rows
    // fetched 0 and leaves the status array as it was.
    SQLRETURN FinishRowSet(SQLULEN in_delivered, SQLULEN in_rowsetSize, SQLULEN in_errorCount,
                           bool in_hasInfo, SQLUSMALLINT* out_rowStatus, SQLULEN* out_rowsFetched);
    // Inside a catch block of a row set's read: the rows before a failure make the row set and the failure
    // comes with the next fetch; a failure before any row, or a cancel (which ends the call it came in),
    // fails this fetch without rows, and after a cancel the result is rewound to the row set's start.
    void HoldFailure(bool in_hasRows, SQLULEN* out_rowsFetched, SQLUSMALLINT* out_rowStatus,
                     SQLULEN in_rowsetSize);

    std::array<TruncatedCell, TRUNCATED_CELL_CAPACITY> m_truncatedCells{};
    std::uint32_t m_truncatedCount = 0;
    std::vector<Support::AutoPtr<DSI::SqlToCBulkConverterWrapper>> m_bulkWrappers;
    std::uint64_t m_firstRowOfRowset = 0;
    std::uint64_t m_rowLimit = 0;
    SQLULEN m_rowsInRowset = 1;
    bool m_isBulkActive = false;
    bool m_areBulkBindingsDirty = true;
    // The bindings changed since the row path's converters were last rebuilt.
    bool m_areRowBindingsDirty = false;
    bool m_isLimitFromDriver = false;
    bool m_areFetchTypesRefused = true;
    // A failure of the result after rows of the row set: the row set ends with those rows, and the next fetch
    // reports it, so that the rows before a failure arrive whatever the row set's size.
    std::exception_ptr m_pendingFailure;
};
} // namespace Velmo::ODBC
