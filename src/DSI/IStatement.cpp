#include "DSI/IStatement.h"

#include "DSI/BatchResult.h"
#include "DSI/Client/IDataEngine.h"
#include "DSI/Client/IQueryExecutor.h"
#include "DSI/DSIConnProperties.h"
#include "DSI/DSIDriverProperties.h"
#include "DSI/DSIDriverSingleton.h"
#include "DSI/DSIException.h"
#include "DSI/DSIStmtProperties.h"
#include "DSI/IConnection.h"
#include "DSI/IDriver.h"
#include "DSI/InterceptingWarningListener.h"
#include "Support/Logging.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

namespace Velmo::DSI
{
using Support::ErrorException;

namespace
{
// The one parameter set of a batch statement, which holds no parameters.
class EmptyParamSet : public IParameterSet
{
  public:
    void GetParameters(std::vector<IParameterSource*>& out_parameters) override { out_parameters.clear(); }
    std::uint16_t GetNumParameters() override { return 0; }
};

class EmptyParamSetIter : public IParameterSetIter
{
  public:
    bool Next() override
    {
        const bool isFirst = !m_isStarted;
        m_isStarted = true;
        return isFirst;
    }
    IParameterSet* GetParameterSet() override { return &m_set; }
    std::uint32_t GetCurrentParameterSetNumber() override { return 1; }
    std::uint32_t GetNumParameterSets() override { return 1; }
    bool IsEmpty() override { return true; }

  private:
    EmptyParamSet m_set;
    bool m_isStarted = false;
};

class EmptyParamSetStatusSet : public IParameterSetStatusSet
{
  public:
    DSIParameterSetStatus GetStatus(std::uint32_t in_statusIndex) override
    {
        VELMO_ASSERT(in_statusIndex == 1);
        return m_status;
    }
    void SetStatus(std::uint32_t in_statusIndex, DSIParameterSetStatus in_status) override
    {
        VELMO_ASSERT(in_statusIndex == 1);
        m_status = in_status;
    }
    std::uint32_t GetNumParameterSets() override { return 1; }
    bool IsEmpty() override { return false; }

  private:
    DSIParameterSetStatus m_status = DSI_PARAM_SET_UNUSED;
};

// The single row count of a statement's results; throws when they are not exactly one row count.
DSIBatchEntryKind ProcessResults(IQueryExecutor& in_executor, IParameterSetIter& in_outputs,
                                 IParameterSetStatusSet& in_statuses,
                                 InterceptingWarningListener& in_interceptor, std::uint64_t& out_rowCount)
{
    DSIResultsCompletion completion = DSI_RESULTS_COMPLETE;
    Support::AutoPtr<IResultStream> results = in_executor.GetResultStream(completion);
    VELMO_ASSERT(!results.IsNull());

    IResult* result = results->GetNextResult(&in_interceptor, &in_outputs, &in_statuses);
    if (nullptr == result)
        ThrowGeneralError(velmo_wstring(u"ExecuteBatchNoResults"));
    if (RESULT_SET == result->GetResultType())
        ThrowGeneralError(velmo_wstring(u"ExecuteBatchResultSet"));

    DSIBatchEntryKind kind = ERRORS;
    if (!in_interceptor.HasCollected())
        kind = result->GetRowCount(out_rowCount) ? KNOWN_ROWCOUNT : UNKNOWN_ROWCOUNT;

    if (nullptr != results->GetNextResult(&in_interceptor, &in_outputs, &in_statuses))
        ThrowGeneralError(velmo_wstring(u"ExecuteBatchMultipleResults"));

    const DSIParameterSetStatus status = in_statuses.GetStatus(1);
    VELMO_TRACE(3, "%d", static_cast<int>(status));
    if ((DSI_PARAM_SET_ERROR == status) && (ERRORS != kind))
        ThrowGeneralError(velmo_wstring(u"ExecuteBatchUnknownError"));
    return kind;
}

// Runs one statement of a batch; every failure becomes its errors entry.
DSIBatchEntryKind ExecuteStatementForBatch(IStatement& in_statement, const velmo_wstring& in_query,
                                           InterceptingWarningListener& io_interceptor,
                                           std::uint64_t& out_rowCount)
{
    try
    {
        Support::AutoPtr<IDataEngine> engine = in_statement.CreateDataEngine();
        engine->SetDirectExecute();
        Support::AutoPtr<IQueryExecutor> executor = engine->Prepare(in_query, false);
        if (0 != executor->GetNumParams())
            ThrowGeneralError(velmo_wstring(u"ExecuteBatchParameters"));

        EmptyParamSetIter inputs;
        EmptyParamSetIter outputs;
        EmptyParamSetStatusSet statuses;
        const bool isStreaming = DSI_EXECUTION_STREAMING == executor->GetExecutionType();
        if (!isStreaming)
            executor->FinalizePushedParamData();
        executor->Execute(&io_interceptor, &inputs, &outputs, &statuses);
        if (isStreaming)
        {
            std::uint32_t parameterSet = 0;
            std::uint16_t parameter = 0;
            if (executor->GetNextPushedParamRequested(parameterSet, parameter))
            {
                VELMO_FATAL("%s", "A query without parameters may not return true from "
                                  "IQueryExecutor::GetNextPushedParamRequested()");
            }
            executor->FinalizePushedParamData();
        }
        return ProcessResults(*executor, outputs, statuses, io_interceptor, out_rowCount);
    }
    catch (...)
    {
        io_interceptor.Collect(ErrorException::GetCurrentExceptionAsErrorException());
        return ERRORS;
    }
}
} // namespace

IStatement::IStatement() = default;

IStatement::~IStatement() = default;

bool IStatement::IsEscapeScanOn()
{
    return 0 == GetProperty(DSI_STMT_NOSCAN)->GetUIntNativeValue();
}

AutoPtr<IBatchResult> IStatement::ExecuteBatch(const std::vector<velmo_wstring>& in_queries)
{
    AutoPtr<BatchResult> result(new BatchResult(in_queries.size()));
    IConnection* connection = GetParentConnection();
    const bool isStopOnError = 0 != (connection->GetProperty(DSI_CONN_STOP_ON_ERROR)->GetUInt32Value() & 1);
    IDriver* driver = DSIDriverSingleton::GetInstance();
    VELMO_ASSERT(driver);
    const std::int32_t translate = driver->GetProperty(DSI_DRIVER_TRANSLATE_TO_NATIVE_SQL)->GetInt32Value();
    const std::int32_t queryLogLevel = driver->GetProperty(DSI_DRIVER_QUERY_LOG_LEVEL)->GetInt32Value();

    if (m_batchInterceptor.IsNull())
        m_batchInterceptor = AutoPtr<InterceptingWarningListener>(new InterceptingWarningListener(this));
    InterceptingWarningListener& interceptor = *m_batchInterceptor;
    interceptor.Attach();
    try
    {
        bool isStopped = false;
        for (std::size_t index = 0; (index < in_queries.size()) && !isStopped; ++index)
        {
            velmo_wstring query = in_queries[index];
            if ((1 == translate) && IsEscapeScanOn())
            {
                DEBUG_LOG(GetLog(), "Velmo::DSI", "IStatement", "ExecuteBatch",
                          "Query before IConnection::ToNativeSql: %s", query.GetAsAnsiString().c_str());
                velmo_wstring nativeQuery;
                connection->ToNativeSQL(query, nativeQuery);
                query = nativeQuery;
            }
            if (4 == queryLogLevel)
            {
                INFO_LOG(GetLog(), "Velmo::DSI", "IStatement", "ExecuteBatch", "Executing query: %s",
                         query.GetAsAnsiString().c_str());
            }

            std::uint64_t rowCount = 0;
            const DSIBatchEntryKind kind = ExecuteStatementForBatch(*this, query, interceptor, rowCount);
            DEBUG_LOG(GetLog(), "Velmo::DSI", "IStatement", "ExecuteBatch",
                      "Result for statement %d is %s(%llu)", static_cast<int>(index), ResultToString(kind),
                      static_cast<unsigned long long>(rowCount));

            if (ERRORS == kind)
            {
                std::vector<ErrorException> errors;
                interceptor.TakeCollected(errors);
                result->AddErrors(errors);
                isStopped = isStopOnError;
            }
            else
            {
                result->AddRowCount((KNOWN_ROWCOUNT == kind) ? rowCount : 0, KNOWN_ROWCOUNT == kind);
            }
            interceptor.HandOnCollected();
        }
    }
    catch (...)
    {
        interceptor.Detach();
        throw;
    }
    interceptor.Detach();
    result->Finish();
    return result;
}
} // namespace Velmo::DSI
