#include "ODBC/QueryManager/ExecutionResults.h"

#include "DSI/Client/IQueryExecutor.h"
#include "DSI/DSIConnProperties.h"
#include "DSI/IConnection.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/ImplParamDescriptor.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/QueryManager/ExecutionContext.h"
#include "ODBC/QueryManager/IExecutorStatement.h"
#include "Support/Exceptions/InvalidOperationException.h"
#include "Support/Logging.h"
#include "Support/PlatformAbstraction/CriticalSectionLock.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <algorithm>

namespace Velmo::ODBC
{
using namespace Support;

namespace
{
constexpr const char LOG_NAMESPACE[] = "Velmo::ODBC";

std::uint32_t GetConnectionFlags(IExecutorStatement& in_statement, std::int32_t in_property)
{
    const DSI::ConnectionValueRef value = in_statement.GetDSIConnection()->GetProperty(in_property);
    return (nullptr == value) ? 0 : value->GetUInt32Value();
}
} // namespace

bool CheckExecutionFailed(ParameterSetStatusSet& in_statuses, IExecutorStatement& in_statement)
{
    if ((SQL_OV_ODBC2 == in_statement.GetODBCVersion()) && in_statuses.HasErrors())
    {
        ERROR_LOG(in_statement.GetLog(), LOG_NAMESPACE, "QueryExecutor", "CheckExecutionFailed", "%s",
                  "One or more parameter sets failed in ODBC 2.x mode, considering an error...");
        return true;
    }
    // A failed set that ended the execution before other sets ran fails the call, whatever ran before it.
    if (in_statuses.HasSetsLeftAfterError())
    {
        ERROR_LOG(in_statement.GetLog(), LOG_NAMESPACE, "QueryExecutor", "CheckExecutionFailed", "%s",
                  "A parameter set failed and the sets after it were not executed, considering an error...");
        return true;
    }
    ParameterSets& sets = in_statuses.GetParameterSets();
    if ((0 == sets.GetTotalNumNonIgnoredParameterSets()) || in_statuses.HasSuccessfulSets())
        return false;
    const std::uint32_t behaviour =
        GetConnectionFlags(in_statement, DSI::DSI_CONN_ODBC_PARAMSET_EXECUTION_ERROR_BEHAVIOUR);
    const bool isMultiSet = ((0 != (behaviour & 1u)) || (sets.GetTotalNumNonIgnoredParameterSets() > 1)) &&
                            (sets.GetTotalNumParameterSets() > 1);
    if (isMultiSet)
    {
        if (0 != (behaviour & 2u))
            return false;
        ERROR_LOG(in_statement.GetLog(), LOG_NAMESPACE, "QueryExecutor", "CheckExecutionFailed", "%s",
                  "No parameter sets succeeded for multi-parameter-set execution, considering an error...");
        return true;
    }
    if (0 != (behaviour & 4u))
        return false;
    ERROR_LOG(in_statement.GetLog(), LOG_NAMESPACE, "QueryExecutor", "CheckExecutionFailed", "%s",
              "No parameter sets succeeded for non-multi-parameter-set execution, considering an error...");
    return true;
}

// ---- IQueryExecutorResultsToIResults

IQueryExecutorResultsToIResults::IQueryExecutorResultsToIResults(AutoPtr<DSI::IResultStream> in_stream,
                                                                 std::shared_ptr<ExecutionContext> in_context,
                                                                 IExecutorStatement& in_statement,
                                                                 DSI::IResult* in_first,
                                                                 SQLULEN* in_processedCount)
    : m_stream(std::move(in_stream)), m_context(std::move(in_context)), m_statement(in_statement),
      m_current(in_first), m_processedCount(in_processedCount)
{
}

IQueryExecutorResultsToIResults::~IQueryExecutorResultsToIResults() = default;

bool IQueryExecutorResultsToIResults::GetCurrentResultTag(std::int32_t& out_tag)
{
    return m_stream->GetCurrentResultTag(out_tag);
}

std::uint16_t IQueryExecutorResultsToIResults::GetResultCount()
{
    std::uint64_t count = 0;
    if (!m_stream->GetResultCount(count))
        return 1;
    return static_cast<std::uint16_t>(std::min<std::uint64_t>(count, UINT16_MAX));
}

bool IQueryExecutorResultsToIResults::MoveToNextResult()
{
    if (nullptr != m_current)
    {
        AppDescriptor* apd = m_statement.GetAPD();
        ImplParamDescriptor* ipd = m_statement.GetIPD();
        try
        {
            CriticalSectionLock apdLock(apd->GetLock());
            CriticalSectionLock ipdLock(ipd->GetLock());
            m_context->m_outputs.SetAPD(apd);
            m_context->m_statuses.UpdateStatusArray(ipd);
            m_current = m_stream->GetNextResult(&m_statement.GetDiagManager(), &m_context->m_outputs,
                                                &m_context->m_statuses);
            m_context->m_outputs.SetAPD(nullptr);
        }
        catch (...)
        {
            m_context->m_outputs.SetAPD(nullptr);
            VELMO_TRACE(1, "%s", "Rethrowing current exception");
            throw;
        }
    }
    if (nullptr != m_current)
        return true;
    if (nullptr != m_processedCount)
        *m_processedCount = m_context->m_statuses.GetParamsProcessed();
    return false;
}

void IQueryExecutorResultsToIResults::Reset()
{
    VELMO_THROW_INVALID_OPR("Reset");
}

// ---- ExecutionResults

ExecutionResults::ExecutionResults(IExecutorStatement& in_statement) : m_statement(in_statement) {}

ExecutionResults::~ExecutionResults() = default;

void ExecutionResults::WriteProcessedCount(SQLULEN in_count)
{
    WriteRowsProcessed(m_statement, in_count);
}

DSI::IResult* ExecutionResults::CacheRowcountResults(DSI::IResultStream& io_stream,
                                                     ExecutionContext& io_context)
{
    DiagManager* listener = &m_statement.GetDiagManager();
    for (;;)
    {
        DSI::IResult* result =
            io_stream.GetNextResult(listener, &io_context.m_outputs, &io_context.m_statuses);
        if (nullptr == result)
        {
            if (nullptr != io_stream.GetNextResult(listener, &io_context.m_outputs, &io_context.m_statuses))
                VELMO_FATAL("Assertion Failed: %s", "Should have no more results once Next() returns NULL.");
            return nullptr;
        }
        if (DSI::ROW_COUNT != result->GetResultType())
        {
            if (DSI::RESULT_SET != result->GetResultType())
                VELMO_FATAL("Assertion Failed: %s", "RESULT_SET == currResult->GetResultType()");
            return result;
        }
        std::uint64_t rowCount = 0;
        if (!result->GetRowCount(rowCount) || (0 != rowCount))
            return result;
        const DSI::DSIStatementType& type = result->GetStatementType();
        const std::u16string* text = &*m_texts.insert(type.GetText().GetAsU16String()).first;
        m_cached.emplace_back(type.GetCode(), text);
    }
}

void ExecutionResults::MakeCurrentCachedEntry()
{
    m_rowCountResult.SetStatementType(m_cached.back().first, m_cached.back().second->c_str());
}

SQLRETURN ExecutionResults::Initialize(std::shared_ptr<ExecutionContext> in_context,
                                       DSI::IQueryExecutor* in_executor)
{
    m_context = std::move(in_context);
    DSI::DSIResultsCompletion completion = DSI::DSI_RESULTS_COMPLETE;
    AutoPtr<DSI::IResultStream> stream = in_executor->GetResultStream(completion);
    SQLRETURN rc = SQL_SUCCESS;
    switch (completion)
    {
    case DSI::DSI_RESULTS_COMPLETE:
        WriteProcessedCount(m_context->m_statuses.GetParamsProcessed());
        if (CheckExecutionFailed(m_context->m_statuses, m_statement))
            return SQL_ERROR;
        break;
    case DSI::DSI_RESULTS_PENDING:
        m_isDeferred = true;
        break;
    case DSI::DSI_RESULTS_PENDING_WITH_INFO:
        rc = SQL_SUCCESS_WITH_INFO;
        m_isDeferred = true;
        break;
    default:
        VELMO_FATAL("Invalid enum value %ld", static_cast<long>(completion));
    }

    DSI::IResult* first = CacheRowcountResults(*stream, *m_context);
    m_wrapper = AutoPtr<IQueryExecutorResultsToIResults>(new IQueryExecutorResultsToIResults(
        std::move(stream), m_context, m_statement, first, &m_processedCount));
    if (!m_cached.empty())
    {
        std::reverse(m_cached.begin(), m_cached.end());
        MakeCurrentCachedEntry();
    }
    if (nullptr != first)
    {
        m_state = 2;
        return rc;
    }
    m_state = 1;
    if (m_isDeferred)
    {
        WriteProcessedCount(m_context->m_statuses.GetParamsProcessed());
        m_isDeferred = false;
    }
    if (!m_context->m_statuses.HasErrors() &&
        ((SQL_OV_ODBC2 != m_statement.GetODBCVersion()) || m_cached.empty()))
        return SQL_NO_DATA;
    return rc;
}

DSI::IResult* ExecutionResults::GetCurrentResult()
{
    if (!m_cached.empty())
        return &m_rowCountResult;
    return (2 == m_state) ? m_wrapper->GetCurrentResult() : nullptr;
}

bool ExecutionResults::GetCurrentResultTag(std::int32_t& out_tag)
{
    if (!m_cached.empty() || (2 != m_state))
        return false;
    return m_wrapper->GetCurrentResultTag(out_tag);
}

std::uint16_t ExecutionResults::GetResultCount()
{
    const std::size_t cached = m_cached.size();
    const std::size_t count = cached + ((2 == m_state) ? m_wrapper->GetResultCount() : 0);
    return static_cast<std::uint16_t>(std::min<std::size_t>(count, UINT16_MAX));
}

bool ExecutionResults::MoveToNextResult()
{
    if (!m_cached.empty())
    {
        m_cached.pop_back();
        if (!m_cached.empty())
        {
            MakeCurrentCachedEntry();
            return true;
        }
        return 2 == m_state;
    }
    if (2 != m_state)
        return false;
    if (m_wrapper->MoveToNextResult())
        return true;
    m_state = 1;
    if (m_isDeferred)
        WriteProcessedCount(m_processedCount);
    return false;
}

void ExecutionResults::Reset()
{
    VELMO_THROW_INVALID_OPR("Reset");
}
} // namespace Velmo::ODBC
