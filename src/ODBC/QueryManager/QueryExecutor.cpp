#include "ODBC/QueryManager/QueryExecutor.h"

#include "DSI/Client/IDataEngine.h"
#include "DSI/Client/IQueryExecutor.h"
#include "DSI/DSICallbackExceptions.h"
#include "DSI/DSIConnProperties.h"
#include "DSI/IConnection.h"
#include "ODBC/DataProcessing/ParamValueConverter.h"
#include "ODBC/DataProcessing/PushedParamConverter.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/AppDescriptorRecord.h"
#include "ODBC/Descriptor/ImplParamDescriptor.h"
#include "ODBC/Descriptor/ImplRowDescriptor.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "ODBC/QueryManager/ExecutionContext.h"
#include "ODBC/QueryManager/ExecutionResults.h"
#include "ODBC/QueryManager/IExecutorStatement.h"
#include "ODBC/QueryManager/ParameterSetsFromAPD.h"
#include "ODBC/Statement/Statement.h"
#include "Support/Logging.h"
#include "Support/PlatformAbstraction/CriticalSectionLock.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <memory>
#include <optional>
#include <vector>

namespace Velmo::ODBC
{
using namespace Support;

namespace
{
constexpr const char LOG_NAMESPACE[] = "Velmo::ODBC";
constexpr int LOCATE_NEEDED = 0;
constexpr int LOCATE_DISCARDED = 1;
constexpr int LOCATE_NONE = 2;

// The APD's lock, then the IPD's, for a whole operation.
class ParameterDescriptorLocks
{
  public:
    explicit ParameterDescriptorLocks(IExecutorStatement& in_statement)
        : m_apdLock(in_statement.GetAPD()->GetLock()), m_ipdLock(in_statement.GetIPD()->GetLock())
    {
    }

  private:
    CriticalSectionLock m_apdLock;
    CriticalSectionLock m_ipdLock;
};

// The coordinate of a data-at-execution value: its 0-based application row and its parameter.
struct NeedDataCoordinate
{
    std::uint32_t m_row = 0;
    std::uint16_t m_parameter = 0;
};

// While a DSI call may post diagnostics, they show application rows.
class ParameterSetMapperScope
{
  public:
    ParameterSetMapperScope(DiagManager& io_diagnostics, ParameterSets& in_sets)
        : m_diagnostics(io_diagnostics), m_sets(in_sets)
    {
        m_diagnostics.RegisterParameterSetMapper(&m_sets);
    }
    ~ParameterSetMapperScope() { m_diagnostics.UnregisterParameterSetMapper(&m_sets); }

    ParameterSetMapperScope(const ParameterSetMapperScope&) = delete;
    ParameterSetMapperScope& operator=(const ParameterSetMapperScope&) = delete;

  private:
    DiagManager& m_diagnostics;
    ParameterSets& m_sets;
};

bool IsInputDirection(SQLSMALLINT in_direction)
{
    return (SQL_PARAM_INPUT == in_direction) || (SQL_PARAM_INPUT_OUTPUT == in_direction);
}

// A parameter is streamed when its SQL type and its C type are both character or binary.
bool IsStreamedParameter(IExecutorStatement& in_statement, std::uint16_t in_number)
{
    const ImplParamDescriptorRecord* ipdRecord = in_statement.GetIPD()->GetRecord(in_number);
    AppDescriptorRecord* apdRecord = in_statement.GetAPD()->GetRecord(in_number);
    if ((nullptr == ipdRecord) || (nullptr == apdRecord))
        return false;
    return !Statement::IsNonCharNonBinaryParam(ipdRecord->GetTypeMetadata(),
                                               apdRecord->GetCData()->GetMetadata());
}

// Phase-1 values go into the pre-converted store.
class PreConvertedSink final : public IPushedDataSink
{
  public:
    PreConvertedSink(PreConvertedPushedParameterData& io_store, std::uint16_t in_number)
        : m_store(io_store), m_number(in_number)
    {
    }
    void Accept(PushParamSource& io_source, bool in_isDefault, bool in_isFirst) override
    {
        if (in_isDefault)
            m_store.AddConvertedValue(m_number, nullptr);
        else if (in_isFirst)
            m_store.AddConvertedValue(m_number, io_source.GetValue());
        else
            m_store.AppendDataToPreviouslyAddedConvertedValue(m_number, *io_source.GetValue());
    }

  private:
    PreConvertedPushedParameterData& m_store;
    std::uint16_t m_number;
};

// Streamed values go to the data source piece by piece.
class DSIPushSink final : public IPushedDataSink
{
  public:
    DSIPushSink(DSI::IQueryExecutor* in_executor, const DSI::DSIParameterCoordinate& in_coordinate)
        : m_executor(in_executor), m_coordinate(in_coordinate)
    {
    }
    void Accept(PushParamSource& io_source, bool in_isDefault, bool) override
    {
        io_source.SetDefault(in_isDefault);
        m_executor->PushParamData(m_coordinate, io_source);
    }

  private:
    DSI::IQueryExecutor* m_executor;
    DSI::DSIParameterCoordinate m_coordinate;
};

// The parameter count, parameter sets, pre-converted values and execution context of one execution.
class ExecutionContextFactory
{
  public:
    // in_isGathering: streamed values are gathered here too, for an executor that reads them whole.
    ExecutionContextFactory(IExecutorStatement& in_statement, DSI::IQueryExecutor* in_executor,
                            PushedParamConverter& io_converter, bool in_isGathering)
        : m_statement(in_statement), m_executor(in_executor), m_converter(io_converter),
          m_isGathering(in_isGathering)
    {
    }

    // Whether the input parameter's data-at-execution values go to the data source's PushParamData.
    bool IsPushedToDataSource(std::uint16_t in_number)
    {
        return !m_isGathering && IsStreamedParameter(m_statement, in_number) &&
               IsInputDirection(m_statement.GetIPD()->GetRecord(in_number)->GetParameterType());
    }

    // The count of parameters to send, computed once.
    std::uint16_t GetNumParams()
    {
        if (m_numParams.has_value())
            return *m_numParams;
        const std::uint16_t demanded = m_executor->GetNumParams();
        std::uint16_t ipdCount = 0;
        while ((ipdCount < UINT16_MAX) && (nullptr != m_statement.GetIPD()->GetRecord(ipdCount + 1)))
            ++ipdCount;
        const std::uint16_t bound = std::min(m_statement.GetAPD()->GetContiguousRecordCount(), ipdCount);
        const DSI::ConnectionValueRef property =
            m_statement.GetDSIConnection()->GetProperty(DSI::DSI_CONN_ODBC_VALIDATE_PARAMETER_COUNT);
        const std::uint32_t flags = (nullptr == property) ? 0 : property->GetUInt32Value();
        m_numParams = demanded;
        if (((demanded > bound) && (0 != (flags & 1u))) || ((bound > demanded) && (0 != (flags & 2u))))
        {
            INFO_LOG(
                m_statement.GetLog(), LOG_NAMESPACE, "QueryExecutor", "GetNumParams",
                "Sending %u params despite query demanding %u due to DSI_CONN_ODBC_VALIDATE_PARAMETER_COUNT",
                static_cast<unsigned>(bound), static_cast<unsigned>(demanded));
            m_numParams = bound;
        }
        return *m_numParams;
    }

    ParameterSets& GetParameterSets()
    {
        if (!m_sets.has_value())
            m_sets.emplace(ParameterSetsFromAPD(*m_statement.GetAPD(), 0 != GetNumParams()));
        return *m_sets;
    }

    bool IsPending() const { return m_isPending; }
    std::shared_ptr<ExecutionContext> GetExistingContext() const { return m_context; }
    PreConvertedPushedParameterData* GetPreConverted() { return m_preConverted.get(); }

    // The context; none while a phase-1 value is still to come.
    std::shared_ptr<ExecutionContext> GetContext()
    {
        if (m_isPending)
            return nullptr;
        if (m_context)
            return m_context;
        bool isFound = false;
        if (!m_isSearchStarted)
        {
            BuildPreConverted();
            m_isSearchStarted = true;
            isFound = AdvanceToNextNeedDataParam(false);
        }
        else
        {
            isFound = AdvanceToNextNeedDataParam(true);
        }
        return isFound ? nullptr : m_context;
    }

    // Moves the phase-1 search to the next value; builds the context when none is left.
    bool AdvanceToNextNeedDataParam(bool in_advance)
    {
        ParameterSets& sets = GetParameterSets();
        const std::uint16_t count = GetNumParams();
        if (0 != sets.GetTotalNumNonIgnoredParameterSets())
        {
            if (in_advance && m_iterator.has_value())
            {
                std::uint32_t row = 0;
                if (!m_iterator->GetNextParameterSet(row))
                {
                    ++m_currentParam;
                    m_iterator.reset();
                }
            }
            for (; m_currentParam <= count; ++m_currentParam, m_iterator.reset())
            {
                if (!m_preConverted->HasContext(m_currentParam))
                    continue;
                if (!m_iterator.has_value())
                    m_iterator.emplace(sets, true);
                if (m_statement.GetAPD()->LocateDataAtExecRow(m_currentParam, *m_iterator))
                {
                    const std::uint32_t row = m_iterator->GetCurrentRow();
                    m_converter.OnNewPushedParam(
                        {sets.MapApplicationParameterSetToDSIIParameterSet(row), m_currentParam}, row + 1,
                        false);
                    m_isPending = true;
                    return true;
                }
            }
            m_isPending = false;
        }
        m_context.reset();
        m_context = std::make_shared<ExecutionContext>(m_statement, m_executor, sets, count,
                                                       m_converter.TakeParamValueConverter(),
                                                       std::move(m_preConverted));
        return false;
    }

  private:
    void BuildPreConverted()
    {
        const std::uint16_t count = GetNumParams();
        m_preConverted = std::make_unique<PreConvertedPushedParameterData>(count);
        for (std::uint16_t number = 1; number <= count; ++number)
        {
            const ImplParamDescriptorRecord* record = m_statement.GetIPD()->GetRecord(number);
            if (IsInputDirection(record->GetParameterType()) &&
                (m_isGathering || !IsStreamedParameter(m_statement, number)))
            {
                const SqlTypeMetadata& sqlType = *record->GetTypeMetadata();
                m_preConverted->AddContext(number, sqlType.IsAnyCharacterType() || sqlType.IsBinaryType());
            }
        }
    }

    IExecutorStatement& m_statement;
    DSI::IQueryExecutor* m_executor;
    PushedParamConverter& m_converter;
    std::optional<ParameterSets> m_sets;
    std::unique_ptr<PreConvertedPushedParameterData> m_preConverted;
    std::optional<ParameterSets::Iterator> m_iterator;
    std::uint16_t m_currentParam = 1;
    std::shared_ptr<ExecutionContext> m_context;
    std::optional<std::uint16_t> m_numParams;
    bool m_isGathering;
    bool m_isPending = false;
    bool m_isSearchStarted = false;
};
} // namespace

// One execution: set-up, the data-at-execution phases, the DSI Execute and the results.
class QueryExecutor::Execution
{
  public:
    Execution(IExecutorStatement& in_statement, DSI::IQueryExecutor* in_executor, bool in_isAutoPopulate,
              bool in_isGathering, const char* in_logClass)
        : m_statement(in_statement), m_executor(in_executor),
          m_converter(in_statement, AutoPtr<ParamValueConverter>(new ParamValueConverter(
                                        in_statement.GetDSIConnection(), &in_statement.GetDiagManager()))),
          m_factory(in_statement, in_executor, m_converter, in_isGathering), m_logClass(in_logClass)
    {
        WriteRowsProcessed(m_statement, 0);
        const std::uint16_t count = m_factory.GetNumParams();
        m_statement.GetAPD()->CheckRecordsSequential(count);
        m_statement.GetIPD()->CheckRecordsSequential(count);
        if (!in_isAutoPopulate && (0 != count))
            m_statement.GetIPD()->UpdateParameters(m_executor, count);
        CheckForIllegalConversionAndInitEncodings(count);
        m_converter.SetNumParams(count);
    }

    virtual ~Execution() = default;

    // Whether the execution is to be discarded.
    virtual bool Cancel(bool in_isExecuting) = 0;
    virtual bool NeedsClearCancel() const = 0;
    virtual SQLRETURN DoExecute(const std::shared_ptr<ExecutionContext>& in_context,
                                AutoPtr<ExecutionResults>& out_results) = 0;
    virtual SQLRETURN DoCompleteExecution(const std::shared_ptr<ExecutionContext>& in_context,
                                          AutoPtr<ExecutionResults>& out_results) = 0;
    // LOCATE_NEEDED, LOCATE_DISCARDED (asked for, then dropped) or LOCATE_NONE.
    virtual int LocateNextNeedDataParam(NeedDataCoordinate& out_coordinate) = 0;

    ExecutionContextFactory& GetFactory() { return m_factory; }
    PushedParamConverter& GetConverter() { return m_converter; }

    SQLRETURN CompleteExecution(AutoPtr<ExecutionResults>& out_results)
    {
        std::shared_ptr<ExecutionContext> context = m_factory.GetExistingContext();
        if (!context)
            VELMO_FATAL("Assertion Failed: %s", "Should never get here.");
        return DoCompleteExecution(context, out_results);
    }

    // Whether a phase-2 value is to be asked for; prepares the converter for it.
    bool FindNextNeedDataParam()
    {
        ParameterSets& sets = m_factory.GetParameterSets();
        if ((0 == m_factory.GetNumParams()) || (0 == sets.GetTotalNumNonIgnoredParameterSets()))
            return false;
        if (m_converter.HasCurrentValue() && !m_converter.HasReceivedData())
            return true;
        NeedDataCoordinate coordinate;
        const int located = LocateNextNeedDataParam(coordinate);
        switch (located)
        {
        case LOCATE_NONE:
            return false;
        case LOCATE_NEEDED:
        case LOCATE_DISCARDED:
            m_converter.OnNewPushedParam(
                {sets.MapApplicationParameterSetToDSIIParameterSet(coordinate.m_row), coordinate.m_parameter},
                coordinate.m_row + 1, LOCATE_DISCARDED == located);
            return true;
        default:
            VELMO_FATAL("Invalid enum value %ld", static_cast<long>(located));
        }
    }

    void WriteParamsProcessed()
    {
        if (std::shared_ptr<ExecutionContext> context = m_factory.GetExistingContext())
            WriteRowsProcessed(m_statement, context->m_statuses.GetParamsProcessed());
    }

  protected:
    // The data source's end of the pushed data; a failure is logged and the rows processed written.
    void FinalizePushedParamData()
    {
        try
        {
            m_executor->FinalizePushedParamData();
        }
        catch (...)
        {
            EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_statement.GetLog(), LOG_NAMESPACE, m_logClass,
                                             "DoCompleteExecution");
            WriteParamsProcessed();
            throw;
        }
    }

    // The DSI Execute with the context; the caller registers the mapper.
    void RunDSIExecute(ExecutionContext& io_context, const char* in_method)
    {
        try
        {
            io_context.m_outputs.SetAPD(m_statement.GetAPD());
            m_executor->Execute(&m_statement.GetDiagManager(), &io_context.m_inputs, &io_context.m_outputs,
                                &io_context.m_statuses);
        }
        catch (const DSI::BadDefaultParamException& e)
        {
            EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_statement.GetLog(), LOG_NAMESPACE, m_logClass, in_method);
            io_context.m_outputs.SetAPD(nullptr);
            WriteParamsProcessed();
            VELMO_THROW(ErrorException(
                DIAG_INVALID_DFLT_PARAM, e.GetDiagnostic(),
                io_context.m_sets.MapDSIIParameterSetToApplicationParameterSet(e.GetRowNumber()),
                e.GetColumnNumber()));
        }
        catch (ErrorException& e)
        {
            // The error is posted after the mapper is gone: its set number becomes the application's row
            // here, counting the ignored sets.
            EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_statement.GetLog(), LOG_NAMESPACE, m_logClass, in_method);
            io_context.m_outputs.SetAPD(nullptr);
            WriteParamsProcessed();
            e.SetRowNumber(io_context.m_sets.MapDSIIParameterSetToApplicationParameterSet(e.GetRowNumber()),
                           true);
            throw;
        }
        catch (...)
        {
            EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_statement.GetLog(), LOG_NAMESPACE, m_logClass, in_method);
            io_context.m_outputs.SetAPD(nullptr);
            WriteParamsProcessed();
            throw;
        }
    }

    // The results after the DSI execution; none with SQL_ERROR.
    SQLRETURN BuildResults(const std::shared_ptr<ExecutionContext>& in_context,
                           AutoPtr<ExecutionResults>& out_results)
    {
        AutoPtr<ExecutionResults> results(new ExecutionResults(m_statement));
        SQLRETURN rc = SQL_ERROR;
        try
        {
            rc = results->Initialize(in_context, m_executor);
        }
        catch (...)
        {
            in_context->m_outputs.SetAPD(nullptr);
            throw;
        }
        in_context->m_outputs.SetAPD(nullptr);
        if (SQL_ERROR != rc)
            out_results = std::move(results);
        return rc;
    }

    IExecutorStatement& m_statement;
    DSI::IQueryExecutor* m_executor;
    PushedParamConverter m_converter;
    ExecutionContextFactory m_factory;
    const char* m_logClass;

  private:
    void CheckForIllegalConversionAndInitEncodings(std::uint16_t in_count)
    {
        TypeConversionInfo* conversions = m_statement.GetDSIConnection()->GetTypeConversionInfo();
        for (std::uint16_t number = 1; number <= in_count; ++number)
        {
            AppDescriptorRecord* apdRecord = m_statement.GetAPD()->GetRecord(number);
            if (nullptr == apdRecord)
                VELMO_THROW(ErrorException(DIAG_WRONG_COUNT_FIELD, ODBC_ERROR, OdbcErrDescRecNotSeq));
            ImplParamDescriptorRecord* ipdRecord = m_statement.GetIPD()->GetRecord(number);
            if (nullptr == ipdRecord)
                VELMO_THROW(ODBCInternalException(OdbcErrDescRecNotFound, NumberParameter(number)));
            apdRecord->SetDefaultEncoding(ipdRecord->GetTypeMetadata());
            const std::int16_t cType = apdRecord->GetConciseType();
            const std::int16_t sqlType = ipdRecord->GetTypeMetadata()->GetSqlType();
            const SQLSMALLINT direction = ipdRecord->GetParameterType();
            bool isConvertible = true;
            if (IsInputDirection(direction))
                isConvertible = conversions->CanConvertCToSql(cType, sqlType);
            else if (SQL_PARAM_OUTPUT == direction)
                isConvertible = conversions->CanConvertSqlToC(sqlType, cType);
            if (!isConvertible)
                VELMO_THROW(ErrorException(DIAG_RESTRICTED_DATA_TYPE_ATTR_VIOLATION, ODBC_ERROR,
                                           OdbcErrDataConvNotSupported, 0, number));
        }
    }
};

namespace
{
class ClassicExecution final : public QueryExecutor::Execution
{
  public:
    ClassicExecution(IExecutorStatement& in_statement, DSI::IQueryExecutor* in_executor,
                     bool in_isAutoPopulate)
        : Execution(in_statement, in_executor, in_isAutoPopulate, !in_executor->TakesPushedParamData(),
                    "ClassicQueryExecutor")
    {
    }

    bool Cancel(bool in_isExecuting) override
    {
        m_executor->CancelExecute();
        return !in_isExecuting;
    }

    bool NeedsClearCancel() const override { return true; }

    SQLRETURN DoExecute(const std::shared_ptr<ExecutionContext>& in_context,
                        AutoPtr<ExecutionResults>& out_results) override
    {
        if (FindNextNeedDataParam())
            return SQL_NEED_DATA;
        return DoCompleteExecution(in_context, out_results);
    }

    SQLRETURN DoCompleteExecution(const std::shared_ptr<ExecutionContext>& in_context,
                                  AutoPtr<ExecutionResults>& out_results) override
    {
        {
            ParameterSetMapperScope mapper(m_statement.GetDiagManager(), in_context->m_sets);
            FinalizePushedParamData();
            RunDSIExecute(*in_context, "DoCompleteExecution");
        }
        return BuildResults(in_context, out_results);
    }

    int LocateNextNeedDataParam(NeedDataCoordinate& out_coordinate) override
    {
        ParameterSets& sets = m_factory.GetParameterSets();
        const std::uint16_t count = m_factory.GetNumParams();
        if (m_iterator.has_value())
        {
            std::uint32_t row = 0;
            if (!m_iterator->GetNextParameterSet(row))
            {
                ++m_currentParam;
                m_iterator.reset();
            }
        }
        for (; m_currentParam <= count; ++m_currentParam, m_iterator.reset())
        {
            if (!m_factory.IsPushedToDataSource(m_currentParam))
                continue;
            if (!m_iterator.has_value())
                m_iterator.emplace(sets, true);
            if (m_statement.GetAPD()->LocateDataAtExecRow(m_currentParam, *m_iterator))
            {
                out_coordinate = {m_iterator->GetCurrentRow(), m_currentParam};
                return LOCATE_NEEDED;
            }
        }
        return LOCATE_NONE;
    }

  private:
    std::optional<ParameterSets::Iterator> m_iterator;
    std::uint16_t m_currentParam = 1;
};

class StreamingExecution final : public QueryExecutor::Execution
{
  public:
    StreamingExecution(IExecutorStatement& in_statement, DSI::IQueryExecutor* in_executor,
                       bool in_isAutoPopulate)
        : Execution(in_statement, in_executor, in_isAutoPopulate, false, "StreamingQueryExecutor")
    {
    }

    ~StreamingExecution() override { StopExecution(); }

    bool Cancel(bool in_isExecuting) override
    {
        if (in_isExecuting)
            return false;
        StopExecution();
        return true;
    }

    bool NeedsClearCancel() const override { return false; }

    SQLRETURN DoExecute(const std::shared_ptr<ExecutionContext>& in_context,
                        AutoPtr<ExecutionResults>& out_results) override
    {
        if (!m_isBegun)
            BeginExecution(*in_context);
        if (FindNextNeedDataParam())
            return SQL_NEED_DATA;
        return DoCompleteExecution(in_context, out_results);
    }

    SQLRETURN DoCompleteExecution(const std::shared_ptr<ExecutionContext>& in_context,
                                  AutoPtr<ExecutionResults>& out_results) override
    {
        FinalizePushedParamData();
        m_isBegun = false;
        return BuildResults(in_context, out_results);
    }

    int LocateNextNeedDataParam(NeedDataCoordinate& out_coordinate) override
    {
        try
        {
            return DoLocateNextNeedDataParam(out_coordinate);
        }
        catch (...)
        {
            StopExecution();
            WriteParamsProcessed();
            throw;
        }
    }

  private:
    struct PendingRequest
    {
        std::uint32_t m_row;
        std::uint16_t m_parameter;
    };

    void BeginExecution(ExecutionContext& io_context)
    {
        const std::uint16_t count = m_factory.GetNumParams();
        m_isStreamed.assign(static_cast<std::size_t>(count) + 1, false);
        m_iterators.clear();
        m_iterators.resize(static_cast<std::size_t>(count) + 1);
        ParameterSetMapperScope mapper(m_statement.GetDiagManager(), io_context.m_sets);
        if (0 != io_context.m_sets.GetTotalNumNonIgnoredParameterSets())
        {
            for (std::uint16_t number = 1; number <= count; ++number)
            {
                if (!m_factory.IsPushedToDataSource(number))
                    continue;
                m_isStreamed[number] = true;
                std::optional<ParameterSets::Iterator>& iterator = m_iterators[number];
                iterator.emplace(m_factory.GetParameterSets(), true);
                if (!m_statement.GetAPD()->LocateDataAtExecRow(number, *iterator))
                    iterator.reset();
            }
        }
        RunDSIExecute(io_context, "Execute");
        m_isBegun = true;
    }

    // Moves the parameter's iterator to its next data-at-execution row, dropping it when there is none.
    void AdvanceIterator(std::uint16_t in_number)
    {
        std::optional<ParameterSets::Iterator>& iterator = m_iterators[in_number];
        std::uint32_t row = 0;
        if (!iterator->GetNextParameterSet(row) ||
            !m_statement.GetAPD()->LocateDataAtExecRow(in_number, *iterator))
            iterator.reset();
    }

    [[noreturn]] void ThrowInvalidRequest(const char* in_format, unsigned long in_value)
    {
        ERROR_LOG(m_statement.GetLog(), LOG_NAMESPACE, m_logClass, "LocateNextNeedDataParam", in_format,
                  in_value);
        VELMO_THROW(ODBCInternalException(OdbcErrNoDataAtExecParameter));
    }

    int DoLocateNextNeedDataParam(NeedDataCoordinate& out_coordinate)
    {
        if (!m_isBegun)
        {
            std::shared_ptr<ExecutionContext> context = m_factory.GetExistingContext();
            VELMO_ASSERT(context);
            BeginExecution(*context);
        }
        if (m_pending.has_value())
        {
            const std::uint16_t number = m_pending->m_parameter;
            const std::uint32_t delivered = m_iterators[number]->GetCurrentRow();
            out_coordinate = {delivered, number};
            AdvanceIterator(number);
            if (delivered == m_pending->m_row)
            {
                m_pending.reset();
                return LOCATE_NEEDED;
            }
            return LOCATE_DISCARDED;
        }

        ParameterSets& sets = m_factory.GetParameterSets();
        std::uint32_t setNumber = 0;
        std::uint16_t number = 0;
        bool isRequested = false;
        {
            ParameterSetMapperScope mapper(m_statement.GetDiagManager(), sets);
            isRequested = m_executor->GetNextPushedParamRequested(setNumber, number);
        }
        if (!isRequested)
            return LOCATE_NONE;
        if ((0 == setNumber) || (setNumber > sets.GetTotalNumNonIgnoredParameterSets()))
            ThrowInvalidRequest("An invalid parameter set number (%lu) was returned from "
                                "IQueryExecutor::GetNextPushedParamRequested.",
                                setNumber);
        if ((0 == number) || (number >= m_isStreamed.size()) || !m_isStreamed[number])
            ThrowInvalidRequest("An invalid parameter number (%lu) was returned from "
                                "IQueryExecutor::GetNextPushedParamRequested.",
                                number);
        const std::uint32_t requestedRow =
            sets.MapDSIIParameterSetToApplicationParameterSetStrict(setNumber) - 1;
        std::optional<ParameterSets::Iterator>& iterator = m_iterators[number];
        if (!iterator.has_value() || (requestedRow < iterator->GetCurrentRow()))
            ThrowInvalidRequest("DSII requested a param set out of order for parameter %lu", number);
        const std::uint32_t next = iterator->GetCurrentRow();
        out_coordinate = {next, number};
        AdvanceIterator(number);
        if (requestedRow == next)
            return LOCATE_NEEDED;
        m_pending = PendingRequest{requestedRow, number};
        return LOCATE_DISCARDED;
    }

    void StopExecution()
    {
        if (!m_isBegun)
            return;
        try
        {
            m_executor->CancelExecute();
        }
        catch (const std::exception& e)
        {
            FATAL_LOG(m_statement.GetLog(), LOG_NAMESPACE, m_logClass, "StopExecution", "%s",
                      "Illegal exception thrown by IQueryExecute::CancelExecute. Aborting.");
            VELMO_FATAL("Unexpected exception occurred: %s", e.what());
        }
        m_isBegun = false;
    }

    std::vector<bool> m_isStreamed;
    std::vector<std::optional<ParameterSets::Iterator>> m_iterators;
    std::optional<PendingRequest> m_pending;
    bool m_isBegun = false;
};
} // namespace

// ---- QueryExecutor

QueryExecutor::QueryExecutor(int in_mode, DSI::IDataEngine* in_dataEngine, const velmo_wstring& in_sql,
                             Statement* in_statement)
    : QueryExecutor(in_mode, in_dataEngine, in_sql, MakeExecutorStatement(in_statement))
{
}

QueryExecutor::QueryExecutor(int in_mode, DSI::IDataEngine* in_dataEngine, const velmo_wstring& in_sql,
                             AutoPtr<IExecutorStatement> in_statement)
    : m_statement(std::move(in_statement)), m_isAutoPopulate(MODE_PREPARE_AUTO_IPD == in_mode)
{
    if (MODE_DIRECT == in_mode)
        in_dataEngine->SetDirectExecute();
    m_dsiExecutor = in_dataEngine->Prepare(in_sql, m_isAutoPopulate);
    if (m_dsiExecutor.IsNull())
        VELMO_THROW(ODBCInternalException(OdbcErrInvalidExecResults));
    if (m_isAutoPopulate)
    {
        m_statement->GetIPD()->ResetRecords();
        if (0 != m_dsiExecutor->GetNumParams())
            m_statement->GetIPD()->PopulateParameters(m_dsiExecutor.Get());
    }
    if (MODE_DIRECT != in_mode)
        m_statement->GetIRD()->SetColumns(m_dsiExecutor->GetPrepareMetadata());
}

QueryExecutor::~QueryExecutor()
{
    m_results = AutoPtr<ExecutionResults>();
    m_execution = AutoPtr<Execution>();
}

AutoPtr<QueryExecutor::Execution> QueryExecutor::MakeExecution()
{
    const DSI::DSIExecutionType type = m_dsiExecutor->GetExecutionType();
    switch (type)
    {
    case DSI::DSI_EXECUTION_CLASSIC:
        return AutoPtr<Execution>(new ClassicExecution(*m_statement, m_dsiExecutor.Get(), m_isAutoPopulate));
    case DSI::DSI_EXECUTION_STREAMING:
        return AutoPtr<Execution>(
            new StreamingExecution(*m_statement, m_dsiExecutor.Get(), m_isAutoPopulate));
    default:
        VELMO_FATAL("Invalid enum value %ld", static_cast<long>(type));
    }
}

AutoPtr<QueryExecutor::Execution> QueryExecutor::ReplaceExecution(AutoPtr<Execution> in_execution)
{
    CriticalSectionLock lock(m_executionLock);
    AutoPtr<Execution> previous = std::move(m_execution);
    m_execution = std::move(in_execution);
    return previous;
}

// Only the statement's call (under the statement lock) replaces the execution; it reads its own pointer
// without m_executionLock.
QueryExecutor::Execution& QueryExecutor::GetExecution()
{
    if (m_execution.IsNull())
        ReplaceExecution(MakeExecution());
    return *m_execution;
}

void QueryExecutor::ResetExecution()
{
    m_results = AutoPtr<ExecutionResults>();
    AutoPtr<Execution> previous = ReplaceExecution(AutoPtr<Execution>());
    if (!previous.IsNull() && previous->NeedsClearCancel())
        m_dsiExecutor->ClearCancel();
    previous.Reset();
    GetExecution();
}

SQLRETURN QueryExecutor::KeepResults(SQLRETURN in_result, AutoPtr<ExecutionResults> in_results)
{
    if ((SQL_SUCCESS == in_result) || (SQL_SUCCESS_WITH_INFO == in_result) || (SQL_NO_DATA == in_result))
    {
        VELMO_ASSERT(!in_results.IsNull());
        m_results = std::move(in_results);
    }
    else
    {
        VELMO_ASSERT(in_results.IsNull());
    }
    return in_result;
}

SQLRETURN QueryExecutor::Execute()
{
    ParameterDescriptorLocks locks(*m_statement);
    Execution& execution = GetExecution();
    std::shared_ptr<ExecutionContext> context = execution.GetFactory().GetContext();
    if (!context)
        return SQL_NEED_DATA;
    AutoPtr<ExecutionResults> results;
    const SQLRETURN rc = execution.DoExecute(context, results);
    return KeepResults(rc, std::move(results));
}

SQLRETURN QueryExecutor::CompleteExecution()
{
    ParameterDescriptorLocks locks(*m_statement);
    VELMO_ASSERT(!m_execution.IsNull());
    AutoPtr<ExecutionResults> results;
    const SQLRETURN rc = m_execution->CompleteExecution(results);
    return KeepResults(rc, std::move(results));
}

SQLPOINTER QueryExecutor::GetNextNeedDataPtr(bool& out_needData)
{
    ParameterDescriptorLocks locks(*m_statement);
    VELMO_ASSERT(!m_execution.IsNull());
    ExecutionContextFactory& factory = m_execution->GetFactory();
    PushedParamConverter& converter = m_execution->GetConverter();
    out_needData = false;
    if (factory.IsPending())
    {
        // Phase 1: the same value again until it received a piece, then the next one.
        const bool isAsking = !converter.HasReceivedData() || factory.AdvanceToNextNeedDataParam(true);
        if (isAsking)
        {
            WriteRowsProcessed(*m_statement, converter.GetCurrentApplicationRow());
            out_needData = true;
        }
    }
    if (!out_needData)
    {
        if (!m_execution->FindNextNeedDataParam())
        {
            // The last value is checked as every earlier one was when the next was named: a character
            // left incomplete fails the execution before anything runs.
            converter.CloseLastValue();
            return nullptr;
        }
        WriteRowsProcessed(*m_statement, converter.GetCurrentCoordinate().m_parameterSetNumber);
        out_needData = true;
    }
    // The address of the value's buffer in its row, as the value itself would be read: the bound pointer
    // moved by the bind offset and, in an array, by the row's place. A token bound for a single set without
    // a bind offset comes back as it was bound.
    AppDescriptor* apd = m_statement->GetAPD();
    AppDescriptorRecord* record = apd->GetRecord(converter.GetCurrentCoordinate().m_parameterNumber);
    VELMO_ASSERT(nullptr != record);
    record->SetOffset(apd->GetBindType(), apd->GetCurrentBindOffset(), converter.GetCurrentApplicationRow());
    return record->GetRowDataPtr();
}

void QueryExecutor::PutData(SQLPOINTER in_data, SQLLEN in_length)
{
    ParameterDescriptorLocks locks(*m_statement);
    VELMO_ASSERT(!m_execution.IsNull());
    ExecutionContextFactory& factory = m_execution->GetFactory();
    PushedParamConverter& converter = m_execution->GetConverter();
    // Only after SQLParamData named a value (the need-data states refuse other calls).
    VELMO_ASSERT(converter.HasCurrentValue());
    if (!factory.IsPending() && factory.GetExistingContext())
    {
        DSIPushSink sink(m_dsiExecutor.Get(), converter.GetCurrentCoordinate());
        converter.PutData(in_data, in_length, sink);
        return;
    }
    PreConvertedSink sink(*factory.GetPreConverted(), converter.GetCurrentCoordinate().m_parameterNumber);
    converter.PutData(in_data, in_length, sink);
}

DSI::IResult* QueryExecutor::GetCurrentResult()
{
    VELMO_ASSERT(!m_results.IsNull());
    return m_results->GetCurrentResult();
}

bool QueryExecutor::MoveToNextResult()
{
    VELMO_ASSERT(!m_results.IsNull());
    return m_results->MoveToNextResult();
}

void QueryExecutor::CancelExecution(bool in_isExecuting)
{
    AutoPtr<Execution> discarded;
    {
        CriticalSectionLock lock(m_executionLock);
        if (m_execution.IsNull() || !m_execution->Cancel(in_isExecuting))
            return;
        discarded = std::move(m_execution);
    }
    // The cancel ended a data-at-execution dialogue before anything ran: it is spent, and the next execution
    // (which finds no execution to reset) starts without it.
    const bool isClearing = discarded->NeedsClearCancel();
    discarded.Reset();
    if (isClearing)
        m_dsiExecutor->ClearCancel();
}
} // namespace Velmo::ODBC
