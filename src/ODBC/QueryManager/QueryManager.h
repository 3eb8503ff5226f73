#pragma once
// The statement states' single entry to a query: how to run it, which DSI result is current, how many
// parameters it has, and the one forward-only cursor over the current result. ExecutorQueryManager runs SQL
// text through a QueryExecutor; CatalogQueryManager owns the metadata result of a catalog function, which has
// nothing to execute and no parameters.

#include "ODBC/Cursor/ForwardOnlyCursor.h"
#include "ODBC/ODBCHeaders.h"
#include "ODBC/QueryManager/QueryExecutor.h"
#include "Support/AutoPtr.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace Velmo::DSI
{
class IColumns;
class IResult;
} // namespace Velmo::DSI

namespace Velmo::ODBC
{
class Statement;

class QueryManager
{
  public:
    // Caches the DSI statement's rowset size.
    explicit QueryManager(Statement* in_statement);
    virtual ~QueryManager();

    QueryManager(const QueryManager&) = delete;
    QueryManager& operator=(const QueryManager&) = delete;

    virtual QueryExecutor& GetQueryExecutor() = 0;

    // Tells the DSI side that the application closed the cursor; nothing by default.
    virtual void NotifyCursorClosed();

    // The current result, or null.
    virtual DSI::IResult* GetCurrentResult() = 0;

    // Advances to the next result; false when there is none.
    virtual bool MoveToNextResult();

    virtual std::uint16_t GetNumParams();

    // The result columns of the prepared query, or null when it produces no result set.
    virtual DSI::IColumns* GetPrepareMetadata() = 0;

    // in_isExecuting: a call of the statement is running right now (SQLCancel from another thread).
    virtual void CancelExecution(bool in_isExecuting) = 0;

    // A new cursor over the current result ("NoMoreDataToFetch" without one; only forward-only cursors).
    Cursor* InitializeCursor();

    // Whether a fetch of in_rowsetSize rows in the orientation would answer without waiting for the data
    // source, and the wait for the move after the current row set (Cursor).
    bool IsFetchReady(std::int16_t in_orientation, SQLULEN in_rowsetSize);
    void AwaitNextMove();
    // The current result's wait for the data source (IResult::InterruptWait); nothing without a result.
    void InterruptWait();
    void ClearWaitInterrupt();
    // Whether the next FetchScroll runs as an asynchronous task, whose row set a cancel leaves whole for the
    // fetch after it (Cursor::FetchScroll); that fetch takes the setting, which is false again after it.
    void SetNextFetchRewindable(bool in_isRewindable) noexcept { m_isNextFetchRewindable = in_isRewindable; }
    // The next row set into the statement's current ARD, building the cursor first when there is none; a
    // changed rowset size reaches the DSI statement once.
    SQLRETURN FetchScroll(std::int16_t in_orientation, SQLLEN in_offset, SQLULEN in_rowsetSize,
                          SQLUSMALLINT* out_rowStatus, SQLULEN* out_rowsFetched);

    // The IRD stops describing the closed result, and the cursor goes.
    void CloseCursor();
    void DestroyCursor();

    // The number of the current row; 24000 "InvalidCursorPos" when the cursor stands on none.
    std::uint64_t GetCursorRow();
    bool IsCursorOnRow();
    // The cursor, or null.
    Cursor* GetCursor() { return m_cursor ? &*m_cursor : nullptr; }

    // The DSI statement's rowset size when the query manager was made, or as last set by a fetch.
    std::uint32_t GetCachedRowsetSize() const { return m_rowsetSize; }

    // A parameter as the data source described it when the query was prepared, apart from the IPD, whose
    // fields the application may set since.
    struct ParameterDescription
    {
        SQLSMALLINT m_type = 0;
        SQLULEN m_size = 0;
        SQLSMALLINT m_digits = 0;
        SQLSMALLINT m_nullable = SQL_NULLABLE_UNKNOWN;
    };
    void KeepParameterDescriptions(std::vector<ParameterDescription> in_descriptions)
    {
        m_parameterDescriptions = std::move(in_descriptions);
    }
    // The description of the parameter (from 1), or null when the prepare described none.
    const ParameterDescription* GetParameterDescription(std::uint16_t in_number) const
    {
        return ((0 != in_number) && (in_number <= m_parameterDescriptions.size()))
                   ? &m_parameterDescriptions[in_number - 1]
                   : nullptr;
    }

  protected:
    Statement* m_statement;
    std::uint32_t m_rowsetSize;
    std::optional<ForwardOnlyCursor> m_cursor;
    std::vector<ParameterDescription> m_parameterDescriptions;
    bool m_isNextFetchRewindable = false;
};

class ExecutorQueryManager : public QueryManager
{
  public:
    // Prepares the text through the executor (in_mode as QueryExecutor's); a failure there propagates.
    ExecutorQueryManager(int in_mode, DSI::IDataEngine* in_dataEngine, const Support::velmo_wstring& in_sql,
                         Statement* in_statement);
    ~ExecutorQueryManager() override;

    QueryExecutor& GetQueryExecutor() override { return m_queryExecutor; }
    // The DSI executor learns that the application is done with the results.
    void NotifyCursorClosed() override;
    DSI::IResult* GetCurrentResult() override { return m_queryExecutor.GetCurrentResult(); }
    // Closes the cursor before the executor moves on.
    bool MoveToNextResult() override;
    std::uint16_t GetNumParams() override;
    DSI::IColumns* GetPrepareMetadata() override;
    void CancelExecution(bool in_isExecuting) override { m_queryExecutor.CancelExecution(in_isExecuting); }

  private:
    QueryExecutor m_queryExecutor;
};

class CatalogQueryManager : public QueryManager
{
  public:
    // Takes the metadata result; the IRD already describes its columns.
    CatalogQueryManager(Support::AutoPtr<DSI::IResult> in_result, Statement* in_statement);
    ~CatalogQueryManager() override;

    // Internal error "NoQueryExecutor".
    QueryExecutor& GetQueryExecutor() override;
    DSI::IResult* GetCurrentResult() override { return m_result.Get(); }
    // Never asked: a catalog statement is not prepared.
    DSI::IColumns* GetPrepareMetadata() override;
    void CancelExecution(bool in_isExecuting) override;

  private:
    Support::AutoPtr<DSI::IResult> m_result;
};
} // namespace Velmo::ODBC
