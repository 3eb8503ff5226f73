#include "ODBC/ODBCDiagnostics/DiagManager.h"

#include "DSI/Client/IResult.h"
#include "ODBC/CInterface/VelmoWStringHelper.h"
#include "ODBC/ODBCDiagnostics/DataWarningOrError.h"
#include "ODBC/ODBCDiagnostics/ODBC2SQLStateMap.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "ODBC/QueryManager/ParameterSets.h"
#include "Support/Exceptions/ExceptionTrace.h"
#include "Support/NumberConverter.h"
#include "Support/PlatformAbstraction/CriticalSectionLock.h"
#include "Support/PlatformAbstraction/Settings/VelmoSettingReader.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <algorithm>
#include <cinttypes>
#include <limits>

namespace Velmo::ODBC
{
using namespace Support;

thread_local constinit std::uint32_t t_threadPostedRecords __attribute__((tls_model("initial-exec"))) = 0;

namespace
{
// SQLGetDiagRec and SQL_DIAG_NUMBER report at most this many records.
constexpr std::uint32_t MAX_REPORTED_RECORDS = 32766;
// The threads whose own records a handle keeps at one time.
constexpr std::size_t MAX_THREAD_RECORDS = 16;
// The thread runs an asynchronous task (DiagManager::TaskScope).
thread_local bool s_isInTask = false;

bool IsTransactionFailure(DiagState in_diagState)
{
    switch (in_diagState)
    {
    case DIAG_CONN_FAILURE_DURING_TRANSACTION:
    case DIAG_INVALID_TRANSACTION_STATE:
    case DIAG_TRANSACTION_STATE_UNKNOWN:
    case DIAG_TRANSACTION_STILL_ACTIVE:
    case DIAG_TRANSACTION_ROLLED_BACK:
    case DIAG_SERIALIZATION_FAILURE:
    case DIAG_COMMIT_CONSTRAINT_VIOLATION:
    case DIAG_STMT_COMPLETION_UNKNOWN:
    case DIAG_INVALID_TRANSACTION_OPCODE:
        return true;
    default:
        return false;
    }
}

// Records of one row are reported by rank, highest first: errors (transaction failures first, ISO-defined
// states before ODBC-defined ones of the same kind), then no-data, then warnings, ISO-defined before
// ODBC-defined ones, as ODBC orders status records.
std::int32_t ComputeRank(const SQLState& in_sqlState, DiagState in_diagState)
{
    const bool isODBCDefined = ODBC2SQLStateMap::IsODBCDefinedSubclass(in_diagState);
    if (('0' == in_sqlState[0]) && ('1' == in_sqlState[1]))
        return isODBCDefined ? 0 : 1;
    if (('0' == in_sqlState[0]) && ('2' == in_sqlState[1]))
        return 100;
    return (IsTransactionFailure(in_diagState) ? 250 : 200) + (isODBCDefined ? 0 : 1);
}

template <typename T> void WriteNumber(SQLPOINTER out_value, T in_value)
{
    if (nullptr != out_value)
        *static_cast<T*>(out_value) = in_value;
}
} // namespace

DiagManager::DiagRecord* DiagManager::DiagRecordPool::Acquire(RecordList& io_records)
{
    if (io_records.empty() && (1 == m_records.size()))
    {
        io_records.swap(m_records);
        return io_records.back().get();
    }
    if (m_records.empty())
    {
        io_records.push_back(std::make_unique<DiagRecord>());
    }
    else
    {
        io_records.push_back(std::move(m_records.back()));
        m_records.pop_back();
    }
    return io_records.back().get();
}

void DiagManager::DiagRecordPool::Release(RecordList& io_records) noexcept
{
    if (m_records.empty())
    {
        m_records.swap(io_records);
        return;
    }
    try
    {
        m_records.reserve(m_records.size() + io_records.size());
        for (std::unique_ptr<DiagRecord>& record : io_records)
            m_records.push_back(std::move(record));
    }
    catch (...)
    {
        // Records that found no room in the pool are freed with the list.
        VELMO_ERROR_TRACE();
    }
    io_records.clear();
}

void DiagManager::DiagRecordPool::ReleaseLast(RecordList& io_records) noexcept
{
    try
    {
        m_records.push_back(std::move(io_records.back()));
    }
    catch (...)
    {
        VELMO_ERROR_TRACE();
    }
    io_records.pop_back();
}

DiagManager::DiagManager(SharedPtr<IMessageSource> in_messageSource, const velmo_wstring& in_serverName,
                         const velmo_wstring& in_connectionName)
    : m_dynamicFunction(DSI::DSI_STATEMENT_TYPE_UNKNOWN.GetText()),
      m_dynamicFunctionCode(DSI::DSI_STATEMENT_TYPE_UNKNOWN.GetCode()), m_serverName(in_serverName),
      m_connectionName(in_connectionName), m_locale(VelmoSettingReader::GetDriverLocale()),
      m_messageSource(std::move(in_messageSource))
{
    VELMO_ASSERT(!m_messageSource.IsNull());
}

DiagManager::~DiagManager() = default;

std::string DiagManager::GetLocale() const
{
    CriticalSectionLock lock(m_criticalSection);
    return m_locale;
}

void DiagManager::SetLocale(const std::string& in_locale)
{
    CriticalSectionLock lock(m_criticalSection);
    if (in_locale == m_locale)
        return;
    m_locale = in_locale;
    m_isTruncationMessageLoaded = false;
}

void DiagManager::PostDiagnostic(velmo_row_t in_rowNumber, std::int32_t in_columnNumber,
                                 DiagState in_diagState, const SQLState& in_customState,
                                 std::int32_t in_nativeError, const velmo_wstring* in_message, bool in_copy,
                                 bool in_mapRow)
{
    ++t_threadPostedRecords;
    SQLState sqlState = in_customState.IsSet() ? in_customState : SQLState(in_diagState);
    if (SQL_OV_ODBC2 == GetODBCVersion())
        sqlState = ODBC2SQLStateMap::MapODBC3ToODBC2(sqlState);
    if (velmo_trace_maybe_on())
    {
        VELMO_TRACE(1, "Row=%" PRIdPTR " Column=%d DiagState=%d SQLState=%s NativeErrorCode=%d Message=%s",
                    in_rowNumber, in_columnNumber, static_cast<int>(in_diagState), sqlState.GetState(),
                    in_nativeError, in_message->GetAsUTF8().c_str());
        VELMO_TRACE_STACK(4);
    }

    m_isCleared.store(false, std::memory_order_relaxed);
    DiagRecord* record = m_recordPool.Acquire(m_records);
    VELMO_ASSERT(record == m_records.back().get());
    try
    {
        if (in_mapRow && (nullptr != m_parameterSetMapper))
            in_rowNumber = m_parameterSetMapper->MapDSIIParameterSetToApplicationParameterSet(in_rowNumber);
        record->m_rowNumber = in_rowNumber;
        record->m_columnNumber = in_columnNumber;
        record->m_diagState = in_diagState;
        record->m_sqlState = sqlState;
        record->m_nativeError = in_nativeError;
        record->m_rank = 0;
        if (in_copy)
        {
            record->m_ownMessage = *in_message;
            record->m_message = &record->m_ownMessage;
        }
        else
        {
            record->m_ownMessage.Clear();
            record->m_message = in_message;
        }
        m_isSorted = false;
    }
    catch (...)
    {
        m_recordPool.ReleaseLast(m_records);
        VELMO_RETHROW();
    }
}

velmo_wstring DiagManager::ResolveText(const ErrorException& in_exception, DiagState in_diagState,
                                       std::int32_t& out_nativeError)
{
    out_nativeError = 0;
    // A check of the program itself tells the application only that the driver failed; its own message,
    // which names the program's inside, is the log's.
    return IsInternalFailure(in_exception)
               ? ErrorException(in_diagState, ODBC_ERROR, velmo_wstring(OdbcErrInternalErr))
                     .GetDiagnostic()
                     .GetMessage(m_messageSource.Get(), m_locale, out_nativeError)
               : in_exception.GetDiagnostic().GetMessage(m_messageSource.Get(), m_locale, out_nativeError);
}

void DiagManager::PostResolved(const ErrorException& in_exception, DiagState in_diagState,
                               const SQLState& in_customState, bool in_isError)
{
    CriticalSectionLock lock(m_criticalSection);
    std::int32_t nativeError = 0;
    const velmo_wstring text = ResolveText(in_exception, in_diagState, nativeError);
    PostDiagnostic(in_exception.GetRowNumber(), in_exception.GetColumnNumber(), in_diagState, in_customState,
                   nativeError, &text, true);
    (in_isError ? m_hasError : m_hasWarning) = true;
}

void DiagManager::PostText(DiagState in_diagState, const SQLState& in_customState,
                           std::int32_t in_nativeError, const velmo_wstring& in_messageText,
                           velmo_row_t in_rowNumber, std::int32_t in_columnNumber, bool in_isError)
{
    CriticalSectionLock lock(m_criticalSection);
    PostDiagnostic(in_rowNumber, in_columnNumber, in_diagState, in_customState, in_nativeError,
                   &in_messageText, true);
    (in_isError ? m_hasError : m_hasWarning) = true;
}

void DiagManager::PostError(const ErrorException& in_exception)
{
    PostResolved(in_exception, in_exception.GetDiagState(), in_exception.GetCustomState(), true);
}

void DiagManager::PostError(const SQLState& in_sqlState, std::int32_t in_componentId,
                            const velmo_wstring& in_messageKey, velmo_row_t in_rowNumber,
                            std::int32_t in_columnNumber)
{
    PostError(ErrorException(in_sqlState, in_componentId, in_messageKey, in_rowNumber, in_columnNumber));
}

void DiagManager::PostError(const SQLState& in_sqlState, std::int32_t in_componentId,
                            const velmo_wstring& in_messageKey,
                            const std::vector<velmo_wstring>& in_messageParams, velmo_row_t in_rowNumber,
                            std::int32_t in_columnNumber)
{
    PostError(ErrorException(in_sqlState, in_componentId, in_messageKey, in_messageParams, in_rowNumber,
                             in_columnNumber));
}

void DiagManager::PostError(DiagState in_diagState, std::int32_t in_componentId,
                            const velmo_wstring& in_messageKey, velmo_row_t in_rowNumber,
                            std::int32_t in_columnNumber)
{
    PostError(ErrorException(in_diagState, in_componentId, in_messageKey, in_rowNumber, in_columnNumber));
}

void DiagManager::PostError(DiagState in_diagState, std::int32_t in_componentId,
                            const velmo_wstring& in_messageKey,
                            const std::vector<velmo_wstring>& in_messageParams, velmo_row_t in_rowNumber,
                            std::int32_t in_columnNumber)
{
    PostError(ErrorException(in_diagState, in_componentId, in_messageKey, in_messageParams, in_rowNumber,
                             in_columnNumber));
}

void DiagManager::PostError(PreformattedTag, const SQLState& in_sqlState, std::int32_t in_nativeErrorCode,
                            const velmo_wstring& in_messageText, velmo_row_t in_rowNumber,
                            std::int32_t in_columnNumber)
{
    PostText(DIAG_GENERAL_ERROR, in_sqlState, in_nativeErrorCode, in_messageText, in_rowNumber,
             in_columnNumber, true);
}

void DiagManager::PostError(PreformattedTag, DiagState in_diagState, std::int32_t in_nativeErrorCode,
                            const velmo_wstring& in_messageText, velmo_row_t in_rowNumber,
                            std::int32_t in_columnNumber)
{
    PostText(in_diagState, SQLState(), in_nativeErrorCode, in_messageText, in_rowNumber, in_columnNumber,
             true);
}

void DiagManager::PostWarning(PreformattedTag, const SQLState& in_sqlState, std::int32_t in_nativeErrorCode,
                              const velmo_wstring& in_messageText, velmo_row_t in_rowNumber,
                              std::int32_t in_columnNumber)
{
    PostText(DIAG_GENERAL_WARNING, in_sqlState, in_nativeErrorCode, in_messageText, in_rowNumber,
             in_columnNumber, false);
}

void DiagManager::PostWarning(PreformattedTag, DiagState in_diagState, std::int32_t in_nativeErrorCode,
                              const velmo_wstring& in_messageText, velmo_row_t in_rowNumber,
                              std::int32_t in_columnNumber)
{
    PostText(in_diagState, SQLState(), in_nativeErrorCode, in_messageText, in_rowNumber, in_columnNumber,
             false);
}

void DiagManager::PostWarning(const ErrorException& in_exception, const SQLState& in_sqlState)
{
    PostResolved(in_exception, in_exception.GetDiagState(), in_sqlState, false);
}

void DiagManager::PostWarning(const ErrorException& in_exception, DiagState in_diagState)
{
    PostResolved(in_exception, in_diagState, in_exception.GetCustomState(), false);
}

void DiagManager::PostWarning(const SQLState& in_sqlState, std::int32_t in_componentId,
                              const velmo_wstring& in_messageKey,
                              const std::vector<velmo_wstring>& in_messageParams, velmo_row_t in_rowNumber,
                              std::int32_t in_columnNumber)
{
    PostKeyWarning(DIAG_GENERAL_WARNING, in_sqlState, in_componentId, in_messageKey, &in_messageParams,
                   in_rowNumber, in_columnNumber);
}

void DiagManager::PostWarning(DiagState in_diagState, std::int32_t in_componentId,
                              const velmo_wstring& in_messageKey,
                              const std::vector<velmo_wstring>& in_messageParams, velmo_row_t in_rowNumber,
                              std::int32_t in_columnNumber)
{
    PostKeyWarning(in_diagState, SQLState(), in_componentId, in_messageKey, &in_messageParams, in_rowNumber,
                   in_columnNumber);
}

void DiagManager::PostWarning(const SQLState& in_sqlState, std::int32_t in_componentId,
                              const velmo_wstring& in_messageKey, velmo_row_t in_rowNumber,
                              std::int32_t in_columnNumber)
{
    PostKeyWarning(DIAG_GENERAL_WARNING, in_sqlState, in_componentId, in_messageKey, nullptr, in_rowNumber,
                   in_columnNumber);
}

void DiagManager::PostWarning(DiagState in_diagState, std::int32_t in_componentId,
                              const velmo_wstring& in_messageKey, velmo_row_t in_rowNumber,
                              std::int32_t in_columnNumber)
{
    PostKeyWarning(in_diagState, SQLState(), in_componentId, in_messageKey, nullptr, in_rowNumber,
                   in_columnNumber);
}

void DiagManager::PostKeyWarning(DiagState in_diagState, const SQLState& in_customState,
                                 std::int32_t in_componentId, const velmo_wstring& in_messageKey,
                                 const std::vector<velmo_wstring>* in_messageParams, velmo_row_t in_rowNumber,
                                 std::int32_t in_columnNumber)
{
    CriticalSectionLock lock(m_criticalSection);
    if (!in_customState.IsSet() && (ODBC_ERROR == in_componentId) &&
        (velmo_wstring(OdbcErrStrRightTruncWarn) == in_messageKey))
    {
        PostTruncationWarning(in_rowNumber, in_columnNumber, true);
        return;
    }
    velmo_wstring text;
    std::int32_t nativeError = 0;
    if (nullptr != in_messageParams)
        m_messageSource->LoadMessage(m_locale, in_messageKey, in_componentId, *in_messageParams, text,
                                     nativeError);
    else
        m_messageSource->LoadMessage(m_locale, in_messageKey, in_componentId, text, nativeError);
    PostDiagnostic(in_rowNumber, in_columnNumber, in_diagState, in_customState, nativeError, &text, true);
    m_hasWarning = true;
}

const velmo_wstring& DiagManager::GetTruncationMessage()
{
    if (!m_isTruncationMessageLoaded)
    {
        m_messageSource->LoadMessage(m_locale, velmo_wstring(OdbcErrStrRightTruncWarn), ODBC_ERROR,
                                     m_truncationMessage, m_truncationNativeError);
        if (-1 == m_truncationNativeError)
        {
            // The fallback text tells that the message is missing; say so once in a record of its own.
            PostDiagnostic(-1, -1, DIAG_GENERAL_WARNING, SQLState(), -1, &m_truncationMessage, true);
            m_hasWarning = true;
        }
        m_isTruncationMessageLoaded = true;
    }
    return m_truncationMessage;
}

void DiagManager::PostTruncationWarning(velmo_row_t in_rowNumber, std::int32_t in_columnNumber,
                                        bool in_mapRow)
{
    const velmo_wstring& message = GetTruncationMessage();
    PostDiagnostic(in_rowNumber, in_columnNumber, DIAG_STR_RIGHT_TRUNC_WARNING, SQLState(),
                   m_truncationNativeError, &message, false, in_mapRow);
    m_hasWarning = true;
}

void DiagManager::PostTruncationWarnings(const TruncatedCell* in_cells, std::uint32_t in_count)
{
    if (0 == in_count)
        return;
    VELMO_ASSERT(in_cells);
    CriticalSectionLock lock(m_criticalSection);
    for (std::uint32_t i = 0; i < in_count; ++i)
        PostTruncationWarning(in_cells[i].m_row, in_cells[i].m_column, false);
}

void DiagManager::PostDataWarningOrError(const DataWarningOrError& in_problem)
{
    if (in_problem.IsError())
    {
        PostError(in_problem);
        return;
    }
    if (in_problem.IsMessageAvailable())
    {
        const velmo_wstring text = in_problem.GetMessageText(m_messageSource.Get(), GetLocale());
        const std::int32_t nativeError = in_problem.GetDiagnostic().IsPreformatted()
                                             ? in_problem.GetDiagnostic().GetNativeErrorCode()
                                             : in_problem.GetNativeErrorCode();
        PostWarning(PREFORMATTED, in_problem.GetDiagState(), nativeError, text, in_problem.GetRowNumber(),
                    in_problem.GetColumnNumber());
        return;
    }
    std::vector<velmo_wstring> parameters;
    if (in_problem.HasMessageParams())
        parameters = in_problem.GetMessageParams();
    PostKeyWarning(in_problem.GetDiagState(), SQLState(), in_problem.GetComponentId(),
                   in_problem.GetMessageKeyOrText(), in_problem.HasMessageParams() ? &parameters : nullptr,
                   in_problem.GetRowNumber(), in_problem.GetColumnNumber());
}

void DiagManager::Clear()
{
    // The calling thread's call on the handle begins: its own records are over too.
    ForgetThreadRecords();
    // Most calls find nothing to clear; they take no lock.
    if (m_isCleared.load(std::memory_order_relaxed))
        return;
    CriticalSectionLock lock(m_criticalSection);
    m_recordPool.Release(m_records);
    m_hasError = false;
    m_hasWarning = false;
    m_isCleared.store(true, std::memory_order_relaxed);
}

DiagManager::TaskScope::TaskScope() noexcept : m_wasInTask(s_isInTask)
{
    s_isInTask = true;
}

DiagManager::TaskScope::~TaskScope()
{
    s_isInTask = m_wasInTask;
}

void DiagManager::PostThreadError(const ErrorException& in_exception)
{
    if (s_isInTask)
    {
        PostError(in_exception);
        return;
    }
    CriticalSectionLock lock(m_criticalSection);
    const DiagState diagState = in_exception.GetDiagState();
    std::int32_t nativeError = 0;
    velmo_wstring text = ResolveText(in_exception, diagState, nativeError);
    SQLState sqlState =
        in_exception.GetCustomState().IsSet() ? in_exception.GetCustomState() : SQLState(diagState);
    if (SQL_OV_ODBC2 == GetODBCVersion())
        sqlState = ODBC2SQLStateMap::MapODBC3ToODBC2(sqlState);
    const std::thread::id self = std::this_thread::get_id();
    auto own = std::find_if(m_threadRecords.begin(), m_threadRecords.end(),
                            [&](const ThreadRecords& in_entry) { return in_entry.m_thread == self; });
    if (m_threadRecords.end() == own)
    {
        if (m_threadRecords.size() >= MAX_THREAD_RECORDS)
        {
            m_recordPool.Release(m_threadRecords.front().m_records);
            m_threadRecords.erase(m_threadRecords.begin());
        }
        m_threadRecords.push_back(ThreadRecords{self, RecordList()});
        own = m_threadRecords.end() - 1;
    }
    m_hasThreadRecords.store(true, std::memory_order_relaxed);
    m_recordPool.Release(own->m_records);
    DiagRecord* record = m_recordPool.Acquire(own->m_records);
    record->m_rowNumber = in_exception.GetRowNumber();
    record->m_columnNumber = in_exception.GetColumnNumber();
    record->m_diagState = diagState;
    record->m_sqlState = sqlState;
    record->m_nativeError = nativeError;
    record->m_rank = 0;
    record->m_ownMessage = std::move(text);
    record->m_message = &record->m_ownMessage;
}

void DiagManager::ForgetHeldThreadRecords() noexcept
{
    CriticalSectionLock lock(m_criticalSection);
    const std::thread::id self = std::this_thread::get_id();
    const auto own = std::find_if(m_threadRecords.begin(), m_threadRecords.end(),
                                  [&](const ThreadRecords& in_entry) { return in_entry.m_thread == self; });
    if (m_threadRecords.end() == own)
        return;
    m_recordPool.Release(own->m_records);
    m_threadRecords.erase(own);
    m_hasThreadRecords.store(!m_threadRecords.empty(), std::memory_order_relaxed);
}

const DiagManager::RecordList& DiagManager::GetReadRecords()
{
    if (m_hasThreadRecords.load(std::memory_order_relaxed))
    {
        const std::thread::id self = std::this_thread::get_id();
        for (const ThreadRecords& entry : m_threadRecords)
        {
            if (entry.m_thread == self)
                return entry.m_records;
        }
    }
    EnsureSorted();
    return m_records;
}

void DiagManager::SetODBCVersion(std::int32_t in_version)
{
    if ((SQL_OV_ODBC2 != in_version) && (SQL_OV_ODBC3 != in_version) &&
        (static_cast<std::int32_t>(SQL_OV_ODBC3_80) != in_version))
    {
        VELMO_THROW(ErrorException(DIAG_INVALID_ATTR_VAL, ODBC_ERROR, OdbcErrInvalidAttrVal));
    }
    m_odbcVersion.store(in_version, std::memory_order_relaxed);
}

bool DiagManager::IsAtLeastODBCVersion(std::int32_t in_version) const
{
    const std::int32_t version = GetODBCVersion();
    switch (in_version)
    {
    case SQL_OV_ODBC2:
        return true;
    case SQL_OV_ODBC3:
        return (SQL_OV_ODBC3 == version) || (static_cast<std::int32_t>(SQL_OV_ODBC3_80) == version);
    case static_cast<std::int32_t>(SQL_OV_ODBC3_80):
        return static_cast<std::int32_t>(SQL_OV_ODBC3_80) == version;
    default:
        return false;
    }
}

bool DiagManager::HasSQLState(const SQLState& in_sqlState)
{
    try
    {
        const SQLState state =
            (SQL_OV_ODBC2 == GetODBCVersion()) ? ODBC2SQLStateMap::MapODBC3ToODBC2(in_sqlState) : in_sqlState;
        CriticalSectionLock lock(m_criticalSection);
        return std::any_of(m_records.begin(), m_records.end(),
                           [&](const std::unique_ptr<DiagRecord>& in_record)
                           { return in_record->m_sqlState == state; });
    }
    catch (...)
    {
        VELMO_ERROR_TRACE();
        return false;
    }
}

bool DiagManager::HasWarning()
{
    return m_hasWarning.load(std::memory_order_relaxed);
}

bool DiagManager::HasError()
{
    return m_hasError.load(std::memory_order_relaxed);
}

void DiagManager::OnNewResult(DSI::IResult* in_result)
{
    VELMO_ASSERT(in_result);
    CriticalSectionLock lock(m_criticalSection);
    const DSI::DSIStatementType& statementType = in_result->GetStatementType();
    m_dynamicFunctionCode = statementType.GetCode();
    m_dynamicFunction = statementType.GetText();

    SQLLEN rowCount = -1;
    std::uint64_t reported = 0;
    if (in_result->HasRowCount() && in_result->GetRowCount(reported))
    {
        if (reported <= static_cast<std::uint64_t>(std::numeric_limits<SQLLEN>::max()))
            rowCount = static_cast<SQLLEN>(reported);
        else
            VELMO_TRACE(2, "Rowcount truncated, originally %llu", static_cast<unsigned long long>(reported));
    }
    switch (const DSI::DSIResultType type = in_result->GetResultType())
    {
    case DSI::ROW_COUNT:
        m_rowCount = rowCount;
        m_cursorRowCount = -1;
        break;
    case DSI::RESULT_SET:
        m_cursorRowCount = rowCount;
        m_rowCount = -1;
        break;
    default:
        VELMO_FATAL("Invalid enum value %ld", static_cast<long>(type));
    }
}

void DiagManager::ClearHeaderFields()
{
    CriticalSectionLock lock(m_criticalSection);
    m_rowCount = 0;
    m_cursorRowCount = 0;
    m_dynamicFunction = DSI::DSI_STATEMENT_TYPE_UNKNOWN.GetText();
    m_dynamicFunctionCode = DSI::DSI_STATEMENT_TYPE_UNKNOWN.GetCode();
}

void DiagManager::OnCancelTreatedAsCloseCursor()
{
    VELMO_ASSERT(IsODBCVersion(SQL_OV_ODBC2));
    PostWarning(DIAG_CANCEL_TREATED_AS_CLOSE, ODBC_ERROR, velmo_wstring(OdbcErrCancelTreatedAsCloseWarn), -1,
                -1);
}

void DiagManager::RegisterParameterSetMapper(ParameterSets* in_mapper)
{
    CriticalSectionLock lock(m_criticalSection);
    if (nullptr != m_parameterSetMapper)
        VELMO_FATAL("Calling RegisterParameterSetMapper() when a mapper is already registered!");
    m_parameterSetMapper = in_mapper;
}

void DiagManager::UnregisterParameterSetMapper(ParameterSets* in_mapper)
{
    CriticalSectionLock lock(m_criticalSection);
    if (in_mapper != m_parameterSetMapper)
        VELMO_FATAL("Unregistering mapper which wasn't registered!");
    m_parameterSetMapper = nullptr;
}

void DiagManager::EnsureSorted()
{
    if (m_isSorted)
        return;
    if (m_records.size() >= 2)
    {
        for (std::unique_ptr<DiagRecord>& record : m_records)
            record->m_rank = ComputeRank(record->m_sqlState, record->m_diagState);
        std::stable_sort(
            m_records.begin(), m_records.end(),
            [](const std::unique_ptr<DiagRecord>& in_left, const std::unique_ptr<DiagRecord>& in_right)
            {
                if (in_left->m_rowNumber != in_right->m_rowNumber)
                    return in_left->m_rowNumber < in_right->m_rowNumber;
                return in_left->m_rank > in_right->m_rank;
            });
    }
    m_isSorted = true;
}

std::uint32_t DiagManager::GetReportedRecordCount(const RecordList& in_records)
{
    return static_cast<std::uint32_t>(std::min<std::size_t>(in_records.size(), MAX_REPORTED_RECORDS));
}

SQLRETURN DiagManager::SQLGetDiagRecW(SQLSMALLINT in_recNumber, SQLWCHAR* out_sqlState,
                                      SQLINTEGER* out_nativeError, SQLWCHAR* out_messageText,
                                      SQLSMALLINT in_bufferLength, SQLSMALLINT* out_textLength)
{
    try
    {
        CriticalSectionLock lock(m_criticalSection);
        if (in_recNumber <= 0)
        {
            VELMO_TRACE(1, "RecNumber == %d <= 0", in_recNumber);
            return SQL_ERROR;
        }
        const RecordList& records = GetReadRecords();
        const std::uint32_t count = GetReportedRecordCount(records);
        if (static_cast<std::uint32_t>(in_recNumber) > count)
        {
            if (static_cast<std::uint32_t>(in_recNumber) > count + 1)
            {
                VELMO_TRACE(1, "Attempted to retrieve (1-based) record %d even though only %u reported",
                            in_recNumber, count);
            }
            return SQL_NO_DATA;
        }
        VELMO_TRACE(3, "RecNumber == %d", in_recNumber);
        if (nullptr != out_nativeError)
            GetField(records, in_recNumber, SQL_DIAG_NATIVE, 0, false, out_nativeError, nullptr, nullptr);
        if (nullptr != out_sqlState)
            GetField(records, in_recNumber, SQL_DIAG_SQLSTATE, 6, false, out_sqlState, nullptr, nullptr);
        bool isTruncated = false;
        if ((nullptr != out_messageText) || (nullptr != out_textLength))
        {
            GetField(records, in_recNumber, SQL_DIAG_MESSAGE_TEXT, in_bufferLength, false, out_messageText,
                     &isTruncated, out_textLength);
        }
        return isTruncated ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
    }
    catch (...)
    {
        VELMO_ERROR_TRACE();
        return SQL_ERROR;
    }
}

SQLRETURN DiagManager::SQLGetDiagFieldW(SQLSMALLINT in_recNumber, SQLSMALLINT in_diagIdentifier,
                                        SQLPOINTER out_diagInfo, SQLSMALLINT in_bufferLength,
                                        SQLSMALLINT* out_stringLength)
{
    try
    {
        CriticalSectionLock lock(m_criticalSection);
        const RecordList& records = GetReadRecords();
        switch (in_diagIdentifier)
        {
        case SQL_DIAG_NUMBER:
        case SQL_DIAG_ROW_COUNT:
        case SQL_DIAG_DYNAMIC_FUNCTION:
        case SQL_DIAG_DYNAMIC_FUNCTION_CODE:
        case SQL_DIAG_CURSOR_ROW_COUNT:
            break;
        default:
            if (in_recNumber < 1)
                return SQL_ERROR;
            if (static_cast<std::uint32_t>(in_recNumber) > GetReportedRecordCount(records))
                return SQL_NO_DATA;
            break;
        }
        bool isTruncated = false;
        GetField(records, in_recNumber, in_diagIdentifier, in_bufferLength, true, out_diagInfo, &isTruncated,
                 out_stringLength);
        return isTruncated ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
    }
    catch (...)
    {
        VELMO_ERROR_TRACE();
        return SQL_ERROR;
    }
}

void DiagManager::GetField(const RecordList& in_records, SQLSMALLINT in_recNumber,
                           SQLSMALLINT in_diagIdentifier, SQLSMALLINT in_bufferLength,
                           bool in_isLengthInBytes, SQLPOINTER out_value, bool* out_isTruncated,
                           SQLSMALLINT* out_stringLength)
{
    if (nullptr != out_isTruncated)
        *out_isTruncated = false;
    switch (in_diagIdentifier)
    {
    case SQL_DIAG_NUMBER:
    {
        const std::uint32_t count = GetReportedRecordCount(in_records);
        VELMO_TRACE(3, "Reporting %u records", count);
        WriteNumber<SQLINTEGER>(out_value, static_cast<SQLINTEGER>(count));
        return;
    }
    case SQL_DIAG_ROW_COUNT:
        WriteNumber<SQLLEN>(out_value, m_rowCount);
        return;
    case SQL_DIAG_DYNAMIC_FUNCTION:
        GetStringField(m_dynamicFunction, in_bufferLength, in_isLengthInBytes, out_value, out_isTruncated,
                       out_stringLength);
        return;
    case SQL_DIAG_DYNAMIC_FUNCTION_CODE:
        WriteNumber<SQLINTEGER>(out_value, m_dynamicFunctionCode);
        return;
    case SQL_DIAG_CURSOR_ROW_COUNT:
        WriteNumber<SQLLEN>(out_value, m_cursorRowCount);
        return;
    default:
        break;
    }

    VELMO_ASSERT((in_recNumber > 0) && (static_cast<std::size_t>(in_recNumber) <= in_records.size()));
    const DiagRecord& record = *in_records[static_cast<std::size_t>(in_recNumber - 1)];
    switch (in_diagIdentifier)
    {
    case SQL_DIAG_SQLSTATE:
        GetStringField(velmo_wstring(record.m_sqlState.GetState()), in_bufferLength, in_isLengthInBytes,
                       out_value, out_isTruncated, out_stringLength);
        return;
    case SQL_DIAG_NATIVE:
        WriteNumber<SQLINTEGER>(out_value, record.m_nativeError);
        return;
    case SQL_DIAG_MESSAGE_TEXT:
        GetStringField(*record.m_message, in_bufferLength, in_isLengthInBytes, out_value, out_isTruncated,
                       out_stringLength);
        return;
    case SQL_DIAG_CLASS_ORIGIN:
        GetStringField(velmo_wstring(ODBC2SQLStateMap::GetClassOrigin(record.m_sqlState)), in_bufferLength,
                       in_isLengthInBytes, out_value, out_isTruncated, out_stringLength);
        return;
    case SQL_DIAG_SUBCLASS_ORIGIN:
        GetStringField(velmo_wstring(ODBC2SQLStateMap::GetSubclassOrigin(record.m_diagState)),
                       in_bufferLength, in_isLengthInBytes, out_value, out_isTruncated, out_stringLength);
        return;
    case SQL_DIAG_CONNECTION_NAME:
        GetStringField(m_connectionName, in_bufferLength, in_isLengthInBytes, out_value, out_isTruncated,
                       out_stringLength);
        return;
    case SQL_DIAG_SERVER_NAME:
        GetStringField(m_serverName, in_bufferLength, in_isLengthInBytes, out_value, out_isTruncated,
                       out_stringLength);
        return;
    case SQL_DIAG_ROW_NUMBER:
        WriteNumber<SQLLEN>(out_value, record.m_rowNumber);
        return;
    case SQL_DIAG_COLUMN_NUMBER:
        WriteNumber<SQLINTEGER>(out_value, record.m_columnNumber);
        return;
    default:
        VELMO_THROW(ErrorException(DIAG_GENERAL_ERROR, ODBC_ERROR, OdbcErrInvalidDiagIdent,
                                   {NumberConverter::ConvertInt32ToWString(in_diagIdentifier)}));
    }
}

void DiagManager::GetStringField(const velmo_wstring& in_text, SQLSMALLINT in_bufferLength,
                                 bool in_isLengthInBytes, SQLPOINTER out_value, bool* out_isTruncated,
                                 SQLSMALLINT* out_stringLength)
{
    if (in_bufferLength < 0)
        VELMO_THROW(ErrorException(DIAG_GENERAL_ERROR, ODBC_ERROR, OdbcErrNoBinaryDiagFields));
    bool isTruncated = false;
    VelmoWStringHelper::DoExtract(in_text, !in_isLengthInBytes, out_value, in_bufferLength, out_stringLength,
                                  nullptr, &isTruncated);
    if (nullptr != out_isTruncated)
        *out_isTruncated = isTruncated;
    if (velmo_trace_maybe_on())
    {
        VELMO_TRACE(2, "Str=\"%s\" Buf=%p BufLen=%d LenInBytes=%s Truncated=%s", in_text.GetAsUTF8().c_str(),
                    out_value, in_bufferLength, in_isLengthInBytes ? "Y" : "N", isTruncated ? "Y" : "N");
        VELMO_TRACE(2, "outLen=%d", (nullptr != out_stringLength) ? *out_stringLength : 0);
    }
}
} // namespace Velmo::ODBC
