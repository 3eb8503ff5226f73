#pragma once
// The results of one execution, walked by SQLMoreResults, and the execution's SQLRETURN. Leading results
// that report a row count of 0 are set aside (cached) when the execution completes, so that the return code
// can tell "no data" before the application sees a result; they are still handed out first, in their order,
// as row-count results of 0 with their own dynamic function. SQL_ATTR_PARAMS_PROCESSED_PTR is written when
// the data source's results are complete, or after the last result when it still produces them.

#include "DSI/Client/IResults.h"
#include "DSI/Client/DSIRowCountResult.h"
#include "DSI/DSIStatementType.h"
#include "ODBC/ODBCHeaders.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace Velmo::DSI
{
class IQueryExecutor;
}

namespace Velmo::ODBC
{
class IExecutorStatement;
struct ExecutionContext;
class ParameterSetStatusSet;

// Whether an execution over parameter sets counts as failed (SQL_ERROR): an ODBC 2 application with a
// failed set; a failed set after which sets were left unused (the failure ended the execution, as ODBC's
// SQL_PARAM_UNUSED after an error tells); else no set succeeded while at least one was to run, unless the
// data source's DSI_CONN_ODBC_PARAMSET_EXECUTION_ERROR_BEHAVIOUR lets that case pass.
bool CheckExecutionFailed(ParameterSetStatusSet& in_statuses, IExecutorStatement& in_statement);

// The data source's result stream as results; the output parameters of each step are written back.
class IQueryExecutorResultsToIResults : public DSI::IResults
{
  public:
    // in_processedCount receives the processed count when the stream ends (null: nowhere).
    IQueryExecutorResultsToIResults(Support::AutoPtr<DSI::IResultStream> in_stream,
                                    std::shared_ptr<ExecutionContext> in_context,
                                    IExecutorStatement& in_statement, DSI::IResult* in_first,
                                    SQLULEN* in_processedCount);
    ~IQueryExecutorResultsToIResults() override;

    DSI::IResult* GetCurrentResult() override { return m_current; }
    bool GetCurrentResultTag(std::int32_t& out_tag) override;
    std::uint16_t GetResultCount() override;
    bool MoveToNextResult() override;
    // InvalidOperationException.
    void Reset() override;

  private:
    Support::AutoPtr<DSI::IResultStream> m_stream;
    std::shared_ptr<ExecutionContext> m_context;
    IExecutorStatement& m_statement;
    DSI::IResult* m_current;
    SQLULEN* m_processedCount;
};

class ExecutionResults : public DSI::IResults
{
  public:
    explicit ExecutionResults(IExecutorStatement& in_statement);
    ~ExecutionResults() override;

    // Takes the data source's results after its Execute; SQL_SUCCESS, SQL_SUCCESS_WITH_INFO, SQL_NO_DATA or
    // SQL_ERROR (the results are then to be dropped).
    SQLRETURN Initialize(std::shared_ptr<ExecutionContext> in_context, DSI::IQueryExecutor* in_executor);

    DSI::IResult* GetCurrentResult() override;
    bool GetCurrentResultTag(std::int32_t& out_tag) override;
    std::uint16_t GetResultCount() override;
    bool MoveToNextResult() override;
    // InvalidOperationException.
    void Reset() override;

  private:
    // A row count of 0 standing for every cached result, with the dynamic function of the current one.
    class CachedRowCountResult : public DSI::DSISimpleRowCountResult
    {
      public:
        CachedRowCountResult() : DSISimpleRowCountResult(0) {}
        const DSI::DSIStatementType& GetStatementType() override { return m_type; }
        void SetStatementType(std::int16_t in_code, const char16_t* in_text) { m_type = {in_code, in_text}; }

      private:
        DSI::DSIStatementType m_type{0, u""};
    };

    // Walks the leading row counts of 0; the first other result, or null when none is left.
    DSI::IResult* CacheRowcountResults(DSI::IResultStream& io_stream, ExecutionContext& io_context);
    void MakeCurrentCachedEntry();
    void WriteProcessedCount(SQLULEN in_count);

    IExecutorStatement& m_statement;
    CachedRowCountResult m_rowCountResult;
    std::set<std::u16string> m_texts;
    std::vector<std::pair<std::int16_t, const std::u16string*>> m_cached;
    Support::AutoPtr<IQueryExecutorResultsToIResults> m_wrapper;
    std::shared_ptr<ExecutionContext> m_context;
    SQLULEN m_processedCount = 1;
    int m_state = 1;
    bool m_isDeferred = false;
};
} // namespace Velmo::ODBC
