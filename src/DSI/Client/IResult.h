#pragma once
// One result of an execution: a result set (rows and columns, read through a forward-only cursor) or a row
// count. The bodies given here are the defaults every result class keeps unless it overrides them.

#include "DSI/DSIStatementType.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace Velmo::Support
{
class SqlData;
class SqlTypeMetadata;
}

namespace Velmo::DSI
{
class IColumns;
// The column-wise delivery of one bound column (built with the bulk path; no result here supports it).
class SqlToCBulkConverterWrapper;

enum DSIResultType : std::int32_t
{
    ROW_COUNT = 0,
    RESULT_SET = 1
};

// Cursor movements; forward-only results accept DSI_DIR_NEXT only.
enum DSIDirection : std::int32_t
{
    DSI_DIR_NEXT = 2
};

enum DSICursorType : std::int32_t
{
    DSI_FORWARD_ONLY = 0
};

// "All the rest of the value" as the maximum size of RetrieveData.
inline constexpr std::intptr_t RETRIEVE_ALL_DATA = -1;

// RetrieveData's answer when the value goes on after the piece delivered (SQL_NO_TOTAL).
inline constexpr std::int64_t DSI_NO_TOTAL = -4;

class IResult
{
  public:
    virtual ~IResult() = default;

    // Fetches up to in_rowsWanted rows column-wise into the bound columns' wrappers; the rows delivered.
    virtual std::uint64_t BulkFetch(std::uint64_t in_rowsWanted,
                                    const std::vector<SqlToCBulkConverterWrapper*>& in_boundColumns) = 0;
    virtual void CloseCursor() = 0;
    // Tells whether a column (0-based) will be read for the following rows.
    virtual void SetDataNeeded(std::uint16_t in_column, bool in_isNeeded) = 0;
    virtual bool GetDataNeeded(std::uint16_t in_column) = 0;

    // A piece of a column's value from a byte offset (which must fit a non-negative int32) of at most
    // in_maxSize bytes (RETRIEVE_ALL_DATA: the rest): DSI_NO_TOTAL when more remains, 0 for NULL, else the
    // piece's length. Calls the 32-bit form.
    virtual std::int64_t RetrieveData(std::uint16_t in_column, Support::SqlData* io_data,
                                      std::int64_t in_offset, std::intptr_t in_maxSize);
    // The same; answers whether more data remains. Every result class implements one of the two forms.
    virtual bool RetrieveData(std::uint16_t in_column, Support::SqlData* io_data, std::int32_t in_offset,
                              std::intptr_t in_maxSize);

    // The current row's value of a column (from 0) as the data source's own text, when the source holds it as
    // text and it is not NULL: a view valid until the cursor moves. False otherwise (no text kept); the value
    // is then read with RetrieveData.
    virtual bool GetCellText(std::uint16_t in_column, std::string_view& out_text);
    // The current row's value of a character column (from 0) as the very bytes RetrieveData writes into a
    // holder of in_metadata, when the source keeps them as they stand and the value is not NULL: a view
    // valid until the cursor moves. False otherwise; the value is then read with RetrieveData.
    virtual bool GetCellBytes(std::uint16_t in_column, const Support::SqlTypeMetadata& in_metadata,
                              std::string_view& out_bytes);
    // The current row's value of a column (from 0) as RetrieveData reads it whole into a holder of in_metadata
    // of a fixed-length type whose buffer takes in_size bytes: those bytes into out_bytes (aligned for any
    // type) instead of a holder, or out_isNull for NULL, with RetrieveData's checks and failures. False,
    // nothing read, when the result does not read the type so; the value is then read with RetrieveData.
    virtual bool RetrieveFixedValue(std::uint16_t in_column, const Support::SqlTypeMetadata& in_metadata,
                                    void* out_bytes, std::uint32_t in_size, bool& out_isNull);

    virtual DSIResultType GetResultType() = 0;
    virtual bool HasRowCount() = 0;
    // The row count when HasRowCount and the count is known.
    virtual bool GetRowCount(std::uint64_t& out_rowCount);
    // The row count, -1 when unknown; throws InvalidOperationException unless a result implements it.
    virtual std::intptr_t GetRowCount();
    // The result set's columns; null for a row count.
    virtual IColumns* GetSelectColumns() = 0;
    // Whether BulkFetch can serve exactly these bound columns (0-based); no.
    virtual bool SupportsBulkFetch(const std::vector<std::uint16_t>& in_boundColumns);
    virtual void SetCursorType(DSICursorType in_cursorType) = 0;
    virtual void SetFetchRowsetSize(std::uintptr_t in_rowsetSize);
    // Moves the cursor; true when it stands on a row.
    virtual bool Move(DSIDirection in_direction, std::intptr_t in_offset) = 0;
    // Whether moving over the next in_rows rows, or to the end of the result if it comes first, can be done
    // without waiting for the data source; no.
    virtual bool IsMoveReady(std::uint64_t in_rows);
    // Waits until the move after the current row is ready in that sense (a wait that an asynchronous fetch
    // takes on, so that the fetches after it need not); nothing.
    virtual void AwaitNextMove();
    // The moves of one row set. With in_isRewindable (an asynchronous fetch, whose wait a cancel may end) the
    // rows moved over until EndRowSet stay at hand, so that RewindRowSet can put the result back where it
    // stood at BeginRowSet and the next moves deliver the same rows again; otherwise nothing is kept. Nothing
    // by default.
    virtual void BeginRowSet(bool in_isRewindable);
    // The rows kept for the row set go.
    virtual void EndRowSet() noexcept;
    // After the row set's wait was interrupted: back to where BeginRowSet found the result, the rows kept
    // being moved over again first; then as EndRowSet. Nothing by default.
    virtual void RewindRowSet();
    // SQLCancel of an asynchronous fetch, from another thread: the result's wait for the data source under
    // way, or its next one, ends with "OperationCanceled" and leaves the result as it stood, so that the next
    // fetch goes on from there (ODBC leaves a statement whose asynchronous function was cancelled as it was
    // before the call). ClearWaitInterrupt, at the start of a fetch, drops one that came too late to end a
    // wait. Nothing by default: the fetch then completes normally.
    virtual void InterruptWait();
    virtual void ClearWaitInterrupt();
    // The kind of SQL statement behind the result; the unknown statement unless a result knows better.
    virtual const DSIStatementType& GetStatementType();

  protected:
    // The offset of the 64-bit form of RetrieveData as the 32-bit form takes it; throws when it does not fit.
    static std::int32_t NarrowRetrieveOffset(std::int64_t in_offset);
    // The 64-bit form's answer after the 32-bit form read the piece into io_data.
    static std::int64_t RetrieveAnswer(bool in_isMore, const Support::SqlData& in_data);
};
} // namespace Velmo::DSI
