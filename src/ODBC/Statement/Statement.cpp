#include "ODBC/Statement/Statement.h"

#include "DSI/Client/IDataEngine.h"
#include "DSI/DSIException.h"
#include "DSI/DSIMessageSource.h"
#include "DSI/IConnection.h"
#include "DSI/IStatement.h"
#include "DSI/ODBCSemantics.h"
#include "ODBC/Attributes/StatementAttributes.h"
#include "ODBC/Attributes/StatementAttributesInfo.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/ImplParamDescriptor.h"
#include "ODBC/Descriptor/ImplParamDescriptorRecord.h"
#include "ODBC/Descriptor/ImplRowDescriptor.h"
#include "ODBC/Descriptor/RowBinding.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "ODBC/ODBCDiagnostics/OperationFrame.h"
#include "ODBC/QueryManager/QueryManager.h"
#include "ODBC/Statement/StatementState.h"
#include "ODBC/Statement/StatementStateAllocated.h"
#include "ODBC/Statement/StatementStateCursor.h"
#include "Support/Logging.h"
#include "Support/NumberConverter.h"
#include "Support/PlatformAbstraction/CriticalSectionLock.h"
#include "Support/Step/StepUtilities.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <chrono>
#include <optional>
#include <thread>

namespace Velmo::ODBC
{
using namespace Support;

namespace
{
constexpr const char LOG_NAMESPACE[] = "Velmo::ODBC";
constexpr const char LOG_CLASS[] = "Statement";

// Reports a step point when the name is given.
void StepAt(const char* in_stepName)
{
    if (nullptr != in_stepName)
        StepUtilities::Step(in_stepName);
}

// Tells the DSI statement that a call of the application begins, and that it ended when the scope ends.
class DataSourceCall
{
  public:
    explicit DataSourceCall(DSI::IStatement& io_statement) : m_statement(io_statement)
    {
        m_statement.NotifyCallBegin();
    }
    ~DataSourceCall() { m_statement.NotifyCallEnd(); }
    DataSourceCall(const DataSourceCall&) = delete;
    DataSourceCall& operator=(const DataSourceCall&) = delete;

  private:
    DSI::IStatement& m_statement;
};

// The connection lock of the methods that take it only when the driver does not skip it.
bool TakesConnectionLock()
{
    return !Driver::s_skipConnectionLock.load();
}

// A lock tried once (TryEnter) and, when taken, held for the scope.
class TriedLock
{
  public:
    explicit TriedLock(CriticalSection& io_lock) : m_lock(io_lock), m_isHeld(io_lock.TryEnter()) {}
    ~TriedLock()
    {
        if (m_isHeld)
            m_lock.Leave();
    }

    TriedLock(const TriedLock&) = delete;
    TriedLock& operator=(const TriedLock&) = delete;

    bool IsHeld() const noexcept { return m_isHeld; }

  private:
    CriticalSection& m_lock;
    const bool m_isHeld;
};
} // namespace

Statement::Statement(Connection* in_connection)
    : m_parentConnection(in_connection),
      m_diagMgr(SharedPtr<IMessageSource>(in_connection->GetDSIConnection()->GetMessageSource()),
                velmo_wstring::GetEmptyString(), velmo_wstring::GetEmptyString()),
      m_log(in_connection->GetDSIConnection()->GetLog())
{
    try
    {
        m_dsiStatement = in_connection->GetDSIConnection()->CreateStatement();
        m_log = m_dsiStatement->GetLog();
        m_attributes = AutoPtr<StatementAttributes>(new StatementAttributes(this, in_connection));
        m_dsiStatement->SetWarningListener(&m_diagMgr);
        m_diagMgr.SetLocale(in_connection->GetDiagManager().GetLocale());
        m_diagMgr.SetODBCVersion(in_connection->GetDiagManager().GetODBCVersion());
        CreateImplicitDescriptors();
        m_state = AutoPtr<StatementState>(new StatementState1(*this));
        if (in_connection->GetAsyncEnable())
        {
            m_attributes->SetAttribute(SQL_ATTR_ASYNC_ENABLE,
                                       reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_ON), SQL_IS_UINTEGER);
        }
    }
    catch (...)
    {
        EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_log, LOG_NAMESPACE, LOG_CLASS, "Statement");
        UnregisterImplicitDescriptors();
        if (!m_dsiStatement.IsNull())
            m_dsiStatement->SetWarningListener(nullptr);
        VELMO_RETHROW();
    }
}

Statement::~Statement()
{
    {
        CriticalSectionLock containerLock(GetContainerLock());
        SetTask(nullptr);
    }
    if (!m_state.IsNull() && m_state->IsNeedDataState())
        m_parentConnection->OnChildStatementExitingNeedData();
    if ((nullptr != m_apd) && m_apd->IsExplicit())
        m_apd->UnregisterListener(this);
    if ((nullptr != m_ard) && (m_ard != m_apd) && m_ard->IsExplicit())
        m_ard->UnregisterListener(this);
    UnregisterImplicitDescriptors();

    // The query manager uses the data engine, the descriptors and the DSI statement: it goes first.
    m_queryManager.Reset();
    m_dataEngine.Reset();
    m_state.Reset();
    m_implicitARD.Reset();
    m_implicitAPD.Reset();
    m_ird.Reset();
    m_ipd.Reset();
    m_attributes.Reset();
    if (!m_dsiStatement.IsNull())
        m_dsiStatement->SetWarningListener(nullptr);
    m_dsiStatement.Reset();
}

void Statement::CreateImplicitDescriptors()
{
    SharedPtr<IMessageSource> source(m_parentConnection->GetDSIConnection()->GetMessageSource());
    Driver* driver = Driver::GetDriverUnlocked();
    const auto adopt = [this](Descriptor& io_descriptor)
    {
        io_descriptor.SetOwnerLife(m_life);
        io_descriptor.GetDiagManager().SetLocale(m_diagMgr.GetLocale());
        io_descriptor.GetDiagManager().SetODBCVersion(m_diagMgr.GetODBCVersion());
    };

    m_ipd = AutoPtr<ImplParamDescriptor>(
        new ImplParamDescriptor(source, m_log, &m_criticalSection, m_parentConnection, this));
    adopt(*m_ipd);
    driver->RegisterImplDescriptor(m_ipd.Get());
    m_ird = AutoPtr<ImplRowDescriptor>(
        new ImplRowDescriptor(source, m_log, &m_criticalSection, m_parentConnection, this));
    adopt(*m_ird);
    driver->RegisterImplDescriptor(m_ird.Get());
    m_implicitAPD = AutoPtr<AppDescriptor>(
        new AppDescriptor(source, m_log, false, &m_criticalSection, m_parentConnection));
    adopt(*m_implicitAPD);
    driver->RegisterAppDescriptor(m_implicitAPD.Get());
    m_implicitARD = AutoPtr<AppDescriptor>(
        new AppDescriptor(source, m_log, true, &m_criticalSection, m_parentConnection));
    adopt(*m_implicitARD);
    driver->RegisterAppDescriptor(m_implicitARD.Get());
    m_apd = m_implicitAPD.Get();
    m_ard = m_implicitARD.Get();
}

void Statement::UnregisterImplicitDescriptors()
{
    Driver* driver = Driver::GetDriverUnlocked();
    const auto isRegistered = [](const Descriptor* in_descriptor)
    {
        return (nullptr != in_descriptor) &&
               (reinterpret_cast<SQLHANDLE>(SQL_INVALID_HANDLE) != in_descriptor->GetHandle());
    };
    if (isRegistered(m_ipd.Get()))
        driver->UnregisterImplDescriptor(m_ipd->GetHandle());
    if (isRegistered(m_ird.Get()))
        driver->UnregisterImplDescriptor(m_ird->GetHandle());
    if (isRegistered(m_implicitAPD.Get()))
        driver->UnregisterAppDescriptor(m_implicitAPD->GetHandle());
    if (isRegistered(m_implicitARD.Get()))
        driver->UnregisterAppDescriptor(m_implicitARD->GetHandle());
}

template <typename TBody>
SQLRETURN Statement::RunStateCall(const char* in_functionName, Section in_section, Order in_order,
                                  TBody&& in_body)
{
    ENTRANCE_LOG_SWALLOW_EXCEPTIONS(m_log, LOG_NAMESPACE, LOG_CLASS, in_functionName);
    std::optional<TransactionWork> work;
    std::optional<ExclusiveConnectionLock> connectionLock;
    if (Order::TRANSACTION_WORK == in_order)
        work.emplace(*m_parentConnection);
    else if ((Order::CONNECTION_LOCK_SKIPPABLE == in_order) && TakesConnectionLock())
        connectionLock.emplace(m_parentConnection->GetConnectionLock());
    CriticalSectionLock statementLock(m_criticalSection);
    return RunODBCOperation(m_diagMgr, m_log, LOG_CLASS, in_functionName, FRAME_CLEAR_DIAGNOSTICS,
                            [&]() -> SQLRETURN
                            {
                                if (Section::CANCELABLE == in_section)
                                {
                                    CancelableStatementSection section(*this);
                                    return in_body();
                                }
                                if (Section::NON_CANCELABLE == in_section)
                                {
                                    NonCancelableStatementSection section(*this);
                                    return in_body();
                                }
                                return in_body();
                            });
}

// A state operation that returns a transition: the next state is installed.
#define VELMO_STATE_TRANSITION(call)                                                                         \
    [&]() -> SQLRETURN                                                                                       \
    {                                                                                                        \
        StateTransition transition = m_state->call;                                                          \
        TransitionState(std::move(transition.m_nextState));                                                  \
        return transition.m_result;                                                                          \
    }

// A state operation that returns only a next state.
#define VELMO_STATE_NEXT(call)                                                                               \
    [&]() -> SQLRETURN                                                                                       \
    {                                                                                                        \
        TransitionState(m_state->call);                                                                      \
        return SQL_SUCCESS;                                                                                  \
    }

// A state operation that returns nothing.
#define VELMO_STATE_PLAIN(call)                                                                              \
    [&]() -> SQLRETURN                                                                                       \
    {                                                                                                        \
        m_state->call;                                                                                       \
        return SQL_SUCCESS;                                                                                  \
    }

SQLRETURN Statement::SQLBindCol(SQLUSMALLINT in_columnNumber, SQLSMALLINT in_targetType,
                                SQLPOINTER in_targetValue, SQLLEN in_bufferLength, SQLLEN* in_strLenOrInd)
{
    return RunStateCall("SQLBindCol", Section::NON_CANCELABLE, Order::NONE,
                        [&]() -> SQLRETURN
                        {
                            try
                            {
                                m_state->SQLBindCol(in_columnNumber, in_targetType, in_targetValue,
                                                    in_bufferLength, in_strLenOrInd);
                            }
                            catch (const InvalidCTypeException& e)
                            {
                                // An unknown application type is an invalid buffer type here.
                                VELMO_ASSERT(!e.HasPreformattedMessage());
                                VELMO_THROW(ErrorException(DIAG_INVALID_APP_BUFFER_TYPE, e.GetComponentId(),
                                                           e.GetDiagnostic().GetMessageKey(),
                                                           e.GetMessageParams()));
                            }
                            return SQL_SUCCESS;
                        });
}

SQLRETURN Statement::SQLBindParameter(SQLUSMALLINT in_parameterNumber, SQLSMALLINT in_inputOutputType,
                                      SQLSMALLINT in_valueType, SQLSMALLINT in_parameterType,
                                      SQLULEN in_columnSize, SQLSMALLINT in_decimalDigits,
                                      SQLPOINTER in_parameterValue, SQLLEN in_bufferLength,
                                      SQLLEN* in_strLenOrInd)
{
    return RunStateCall(
        "SQLBindParameter", Section::NON_CANCELABLE, Order::NONE,
        VELMO_STATE_PLAIN(SQLBindParameter(in_parameterNumber, in_inputOutputType, in_valueType,
                                           in_parameterType, in_columnSize, in_decimalDigits,
                                           in_parameterValue, in_bufferLength, in_strLenOrInd)));
}

SQLRETURN Statement::SQLCancel()
{
    // A call under way is cancelled under the cancel lock alone: the cancel never waits for the statement
    // lock that the call holds. Otherwise the cancel acts on the statement as a call of its own would, under
    // the statement lock and then the cancel lock. The statement lock is only tried: while another thread
    // holds it (a call that has not begun yet, or one that cannot be cancelled, whose cancel lock the cancel
    // then waits for), the cancel looks again for a call under way.
    for (;;)
    {
        {
            CriticalSectionLock cancelLock(m_cancelCriticalSection);
            if (const std::optional<SQLRETURN> result = CancelCallUnderway())
                return *result;
        }
        TriedLock statementLock(m_criticalSection);
        if (statementLock.IsHeld())
            return CancelIdleStatement();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

SQLRETURN Statement::CancelIdleStatement()
{
    CriticalSectionLock cancelLock(m_cancelCriticalSection);
    // A call that the dispatch began and that waits for the statement lock is cancelled as one under way.
    if (const std::optional<SQLRETURN> result = CancelCallUnderway())
        return *result;
    try
    {
        // No call of its own: the records of the statement's last call stay, unless the cancel reports on
        // itself (the close of an ODBC 2 application's cursor, with a warning). Records kept answer
        // SQL_SUCCESS_WITH_INFO, so that a Driver Manager that drops its copy of them as SQLCancel begins
        // (unixODBC does) reads them again.
        if (!IsAsyncEnabled() && (SQL_OV_ODBC2 == GetODBCVersion()) && m_state->HasCursor())
            ClearDiagnostics(m_diagMgr);
        m_cancelRequested = true;
        ENTRANCE_LOG_SWALLOW_EXCEPTIONS(m_log, LOG_NAMESPACE, LOG_CLASS, "SQLCancel");
        TransitionState(m_state->SQLCancel(false));
        return (m_diagMgr.HasWarning() || m_diagMgr.HasError()) ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
    }
    catch (...)
    {
        HandleOperationException(m_diagMgr, m_log, LOG_CLASS, "SQLCancel", FRAME_NONE);
        return SQL_ERROR;
    }
}

std::optional<SQLRETURN> Statement::CancelCallUnderway()
{
    if (!NoteCancel())
    {
        bool isTaskHeld = false;
        {
            CriticalSectionLock containerLock(GetContainerLock());
            isTaskHeld = (nullptr != GetTask());
        }
        // A task whose body is over waits to be collected with its own outcome: too late to cancel.
        if (isTaskHeld)
            return SQL_SUCCESS;
        return std::nullopt;
    }
    try
    {
        m_cancelRequested = true;
        ENTRANCE_LOG_SWALLOW_EXCEPTIONS(m_log, LOG_NAMESPACE, LOG_CLASS, "SQLCancel");
        // The call under way decides the transition.
        m_state->SQLCancel(true);
        return m_diagMgr.HasWarning() ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
    }
    catch (...)
    {
        // Never among the records of the running call: the cancelling thread's own.
        EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_log, LOG_NAMESPACE, LOG_CLASS, "SQLCancel");
        try
        {
            m_diagMgr.PostThreadError(GetCurrentExceptionAsDiagnostic());
        }
        catch (...)
        {
            VELMO_ERROR_TRACE();
        }
        return SQL_ERROR;
    }
}

SQLRETURN Statement::SQLCloseCursor()
{
    const bool takeLock = TakesConnectionLock();
    if (takeLock)
        StepAt("GetConnectionLock_SQLCloseCursor");
    const SQLRETURN result =
        RunStateCall("SQLCloseCursor", Section::NON_CANCELABLE, Order::CONNECTION_LOCK_SKIPPABLE,
                     VELMO_STATE_NEXT(SQLCloseCursor()));
    if (takeLock)
        StepAt("FreeConnectionLock_SQLCloseCursor");
    return result;
}

SQLRETURN Statement::SQLColAttributeW(SQLUSMALLINT in_columnNumber, SQLUSMALLINT in_fieldIdentifier,
                                      SQLPOINTER out_characterAttribute, SQLSMALLINT in_bufferLength,
                                      SQLSMALLINT* out_stringLength, SQLLEN* out_numericAttribute)
{
    return RunStateCall(
        "SQLColAttributeW", Section::CANCELABLE, Order::NONE,
        VELMO_STATE_TRANSITION(SQLColAttributeW(in_columnNumber, in_fieldIdentifier, out_characterAttribute,
                                                in_bufferLength, out_stringLength, out_numericAttribute)));
}

SQLRETURN Statement::SQLDescribeColW(SQLUSMALLINT in_columnNumber, SQLWCHAR* out_columnName,
                                     SQLSMALLINT in_bufferLength, SQLSMALLINT* out_nameLength,
                                     SQLSMALLINT* out_dataType, SQLULEN* out_columnSize,
                                     SQLSMALLINT* out_decimalDigits, SQLSMALLINT* out_nullable)
{
    return RunStateCall(
        "SQLDescribeColW", Section::CANCELABLE, Order::NONE,
        VELMO_STATE_PLAIN(SQLDescribeColW(in_columnNumber, out_columnName, in_bufferLength, out_nameLength,
                                          out_dataType, out_columnSize, out_decimalDigits, out_nullable)));
}

SQLRETURN Statement::SQLDescribeParam(SQLUSMALLINT in_parameterNumber, SQLSMALLINT* out_dataType,
                                      SQLULEN* out_parameterSize, SQLSMALLINT* out_decimalDigits,
                                      SQLSMALLINT* out_nullable)
{
    return RunStateCall("SQLDescribeParam", Section::CANCELABLE, Order::NONE,
                        [&]() -> SQLRETURN
                        {
                            m_state->SQLDescribeParam(in_parameterNumber, out_dataType, out_parameterSize,
                                                      out_decimalDigits, out_nullable);
                            // The driver's semantics may adjust what the application sees.
                            DSI::ODBCSemantics* semantics = Driver::GetDriverUnlocked()->GetSemantics();
                            if ((nullptr != out_parameterSize) && (0 == *out_parameterSize))
                                semantics->OnZeroParameterSize(m_dsiStatement.Get());
                            const ImplParamDescriptorRecord* record = m_ipd->GetRecord(in_parameterNumber);
                            semantics->AdjustParameterDescription(
                                m_dsiStatement.Get(), in_parameterNumber, out_dataType, out_parameterSize,
                                out_decimalDigits, out_nullable,
                                (nullptr == record) ? nullptr : record->GetTypeMetadata());
                            return SQL_SUCCESS;
                        });
}

SQLRETURN Statement::SQLExecDirectW(SQLWCHAR* in_statementText, SQLINTEGER in_textLength)
{
    return RunStateCall("SQLExecDirectW", Section::NONE, Order::NONE,
                        [&]() -> SQLRETURN
                        {
                            if ((in_textLength <= 0) && (SQL_NTS != in_textLength))
                            {
                                VELMO_THROW(ErrorException(DIAG_INVALID_STR_OR_BUFFER_LENGTH, ODBC_ERROR,
                                                           OdbcErrInvalidStrOrBuffLen));
                            }
                            CancelableStatementSection section(*this);
                            StepAt("SetCancelable_SQLExecDirect");
                            return VELMO_STATE_TRANSITION(SQLExecDirectW(in_statementText, in_textLength))();
                        });
}

SQLRETURN Statement::SQLExecute()
{
    return RunStateCall("SQLExecute", Section::NONE, Order::NONE,
                        [&]() -> SQLRETURN
                        {
                            CancelableStatementSection section(*this);
                            StepAt("SetCancelable_SQLExecute");
                            return VELMO_STATE_TRANSITION(SQLExecute())();
                        });
}

template <typename TBody>
SQLRETURN Statement::RunCursorCall(const char* in_functionName, Order in_order, TBody&& in_body,
                                   bool in_isRowSetFetch)
{
    return RunStateCall(
        in_functionName, Section::NONE, in_order,
        [&]() -> SQLRETURN
        {
            std::optional<bool> canceledCall;
            try
            {
                // A cancel that came too late to end the last call's wait is spent; one of
                // this call issued from now on is found as the section opens or ends the
                // call's wait.
                if (m_state->HasCursor() && !m_queryManager.IsNull())
                    m_queryManager->ClearWaitInterrupt();
                CancelableStatementSection section(*this);
                // The waits of the whole call end by one deadline.
                DataSourceCall call(*m_dsiStatement);
                try
                {
                    if (section.IsCancelRequested())
                    {
                        VELMO_THROW(DSI::OperationCanceledException(ODBC_ERROR, OdbcErrOperationCanceled));
                    }
                    return in_body();
                }
                catch (...)
                {
                    // Asked while the section still holds the call.
                    canceledCall = GetCanceledCall();
                    throw;
                }
            }
            catch (...)
            {
                if (canceledCall)
                {
                    // A cancelled fetch has fetched nothing, also one that the cancel ended
                    // before it reached the cursor.
                    if (in_isRowSetFetch)
                        StoreCell(m_ird->GetRowsProcessedPtr(), SQLULEN{0});
                    EndCursorAfterCancel(in_functionName, *canceledCall);
                }
                throw;
            }
        });
}

void Statement::EndCursorAfterCancel(const char* in_functionName, bool in_isAsynchronous) noexcept
{
    // A task leaves the statement as it was before the call.
    if (in_isAsynchronous)
        return;
    try
    {
        NonCancelableStatementSection section(*this);
        if (m_state->HasCursor())
            TransitionState(m_state->SQLCloseCursor());
    }
    catch (...)
    {
        // The call's own outcome is the one reported.
        EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_log, LOG_NAMESPACE, LOG_CLASS, in_functionName);
    }
}

SQLRETURN Statement::SQLExtendedFetch(SQLUSMALLINT in_fetchOrientation, SQLLEN in_fetchOffset,
                                      SQLULEN* out_rowCount, SQLUSMALLINT* out_rowStatusArray)
{
    return RunCursorCall("SQLExtendedFetch", Order::NONE,
                         VELMO_STATE_TRANSITION(SQLExtendedFetch(in_fetchOrientation, in_fetchOffset,
                                                                 out_rowCount, out_rowStatusArray)));
}

// A fetch's state call; in_isTask: it runs as an asynchronous task, whose row set a cancel leaves whole, and
// which, having delivered rows, waits for the move after them, so that the fetch that finds the end answers
// at once (unixODBC keeps a statement whose asynchronous fetch answered SQL_NO_DATA after
// SQL_STILL_EXECUTING in its asynchronous state, refusing to close or free it).
#define VELMO_FETCH_TRANSITION(call, in_isTask)                                                              \
    [&]() -> SQLRETURN                                                                                       \
    {                                                                                                        \
        if (!m_queryManager.IsNull())                                                                        \
            m_queryManager->SetNextFetchRewindable(in_isTask);                                               \
        StateTransition transition = m_state->call;                                                          \
        TransitionState(std::move(transition.m_nextState));                                                  \
        if ((in_isTask) && SQL_SUCCEEDED(transition.m_result) && !m_queryManager.IsNull())                   \
            m_queryManager->AwaitNextMove();                                                                 \
        return transition.m_result;                                                                          \
    }

SQLRETURN Statement::SQLFetch(bool in_isTask)
{
    return RunCursorCall("SQLFetch", Order::NONE, VELMO_FETCH_TRANSITION(SQLFetch(), in_isTask), true);
}

SQLRETURN Statement::SQLFetchScroll(SQLSMALLINT in_fetchOrientation, SQLLEN in_fetchOffset, bool in_isTask)
{
    return RunCursorCall(
        "SQLFetchScroll", Order::NONE,
        VELMO_FETCH_TRANSITION(SQLFetchScroll(in_fetchOrientation, in_fetchOffset), in_isTask), true);
}

bool Statement::IsFetchReady(SQLSMALLINT in_fetchOrientation)
{
    CriticalSectionLock statementLock(m_criticalSection);
    if (!m_state->HasCursor() || m_queryManager.IsNull())
        return true;
    AppDescriptor* ard = GetARD();
    std::optional<CriticalSectionLock> ardLock;
    if (ard->IsExplicit())
        ardLock.emplace(ard->GetLock());
    return m_queryManager->IsFetchReady(in_fetchOrientation, ard->GetArraySize());
}

SQLRETURN Statement::SQLFreeStmt(SQLUSMALLINT in_option)
{
    const bool takeLock = TakesConnectionLock();
    if (takeLock)
        StepAt("GetConnectionLock_SQLFreeStmt");
    const SQLRETURN result =
        RunStateCall("SQLFreeStmt", Section::NON_CANCELABLE, Order::CONNECTION_LOCK_SKIPPABLE,
                     VELMO_STATE_NEXT(SQLFreeStmt(in_option)));
    if (takeLock)
        StepAt("FreeConnectionLock_SQLFreeStmt");
    return result;
}

SQLRETURN Statement::SQLGetCursorNameW(SQLWCHAR* out_cursorName, SQLSMALLINT in_bufferLength,
                                       SQLSMALLINT* out_nameLength)
{
    return RunStateCall(
        "SQLGetCursorNameW", Section::NON_CANCELABLE, Order::NONE,
        VELMO_STATE_PLAIN(SQLGetCursorNameW(out_cursorName, in_bufferLength, out_nameLength)));
}

SQLRETURN Statement::SQLGetData(SQLUSMALLINT in_columnNumber, SQLSMALLINT in_targetType,
                                SQLPOINTER out_targetValue, SQLLEN in_bufferLength, SQLLEN* out_strLenOrInd)
{
    // Called once per column and row: no entrance log, and a positioned cursor delivers the column itself.
    CriticalSectionLock statementLock(m_criticalSection);
    // A call of its own when the dispatch began none, so that a cancel from another thread belongs to it.
    const bool isCallBegun = BeginCall();
    const SQLRETURN result = RunODBCOperation(
        m_diagMgr, m_log, LOG_CLASS, "SQLGetData", FRAME_CLEAR_DIAGNOSTICS,
        [&]() -> SQLRETURN
        {
            // A Driver Manager refuses these before the driver is called; an application that calls the
            // driver directly gets the same answers instead of a write through a null or negative buffer.
            if (nullptr == out_targetValue)
                StatementState::ThrowNullArgument(u"TargetValuePtr");
            if (in_bufferLength < 0)
                VELMO_THROW(ErrorException(DIAG_INVALID_STR_OR_BUFFER_LENGTH, ODBC_ERROR,
                                           OdbcErrInvalidStrOrBuffLen));
            // Cancelable only when the driver-wide setting allows cancelling SQLGetData. Otherwise the
            // section stays closed and the cancel lock is not held either: a cancel never waits for the read,
            // it is noted on the call under way and closes the cursor once the read is over (below).
            CancelableStatementSection section(*this, Driver::s_sqlGetDataCancelableOrAsync.load());
            if (const StatementStateCursor* cursorState = m_state->GetCursorState())
            {
                if (!cursorState->IsPositioned())
                    VELMO_THROW(
                        ErrorException(DIAG_INVALID_CURSOR_STATE, ODBC_ERROR, OdbcErrInvalidCursorState));
                Cursor* cursor = (nullptr == m_queryManager.Get()) ? nullptr : m_queryManager->GetCursor();
                VELMO_ASSERT(cursor);
                return cursor->GetData(m_ard, in_columnNumber, in_targetType, out_targetValue,
                                       in_bufferLength, out_strLenOrInd);
            }
            return VELMO_STATE_TRANSITION(SQLGetData(in_columnNumber, in_targetType, out_targetValue,
                                                     in_bufferLength, out_strLenOrInd))();
        });
    // The Driver Manager does not mark the end of SQLGetData: a cancel it passed on during the call closed
    // its cursor whatever the call's outcome. The call is still under way meanwhile, so that another cancel
    // is noted on it rather than acting on the statement.
    if (const std::optional<bool> canceledCall = GetCanceledCall())
        EndCursorAfterCancel("SQLGetData", *canceledCall);
    if (isCallBegun)
        EndCall();
    return result;
}

SQLRETURN Statement::SQLGetStmtAttrW(SQLINTEGER in_attribute, SQLPOINTER out_value,
                                     SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength)
{
    return RunStateCall(
        "SQLGetStmtAttrW", Section::NON_CANCELABLE, Order::NONE,
        VELMO_STATE_PLAIN(SQLGetStmtAttrW(in_attribute, out_value, in_bufferLength, out_stringLength)));
}

SQLRETURN Statement::SQLMoreResults()
{
    // The next result is one the execution brought: no request, no transaction begun, no place in the
    // transaction's order.
    return RunCursorCall("SQLMoreResults", Order::NONE, VELMO_STATE_TRANSITION(SQLMoreResults()));
}

SQLRETURN Statement::SQLNumParams(SQLSMALLINT* out_parameterCount)
{
    return RunStateCall("SQLNumParams", Section::CANCELABLE, Order::NONE,
                        VELMO_STATE_PLAIN(SQLNumParams(out_parameterCount)));
}

SQLRETURN Statement::SQLNumResultCols(SQLSMALLINT* out_columnCount)
{
    return RunStateCall("SQLNumResultCols", Section::CANCELABLE, Order::NONE,
                        VELMO_STATE_PLAIN(SQLNumResultCols(out_columnCount)));
}

SQLRETURN Statement::SQLParamData(SQLPOINTER* out_value)
{
    // The last piece of data runs the statement in the transaction its execution began; the statement leaves
    // need-data within the work, so an end waiting for it then sees the statement's state as it is.
    return RunStateCall("SQLParamData", Section::CANCELABLE, Order::TRANSACTION_WORK,
                        VELMO_STATE_TRANSITION(SQLParamData(out_value)));
}

SQLRETURN Statement::SQLPrepareW(SQLWCHAR* in_statementText, SQLINTEGER in_textLength)
{
    // In manual-commit mode the prepare begins the transaction and its requests (PREPARE, DESCRIBE) carry its
    // id. SQLCancel never enters the transaction's order.
    StepAt("EnterTransactionWork_SQLPrepare");
    const SQLRETURN result =
        RunStateCall("SQLPrepareW", Section::CANCELABLE, Order::TRANSACTION_WORK,
                     VELMO_STATE_TRANSITION(SQLPrepareW(in_statementText, in_textLength)));
    StepAt("LeaveTransactionWork_SQLPrepare");
    return result;
}

SQLRETURN Statement::SQLPutData(SQLPOINTER in_data, SQLLEN in_strLenOrInd)
{
    return RunStateCall("SQLPutData", Section::CANCELABLE, Order::TRANSACTION_WORK,
                        VELMO_STATE_TRANSITION(SQLPutData(in_data, in_strLenOrInd)));
}

SQLRETURN Statement::SQLRowCount(SQLLEN* out_rowCount)
{
    return RunStateCall("SQLRowCount", Section::NON_CANCELABLE, Order::NONE,
                        VELMO_STATE_PLAIN(SQLRowCount(out_rowCount)));
}

SQLRETURN Statement::SQLSetCursorNameW(SQLWCHAR* in_cursorName, SQLSMALLINT in_nameLength)
{
    return RunStateCall("SQLSetCursorNameW", Section::NON_CANCELABLE, Order::NONE,
                        [&]() -> SQLRETURN
                        {
                            // Checked before the state, as a Driver Manager does.
                            if (nullptr == in_cursorName)
                                StatementState::ThrowNullArgument(u"CursorName");
                            m_state->SQLSetCursorNameW(in_cursorName, in_nameLength);
                            return SQL_SUCCESS;
                        });
}

SQLRETURN Statement::SQLSetPos(SQLSETPOSIROW in_rowNumber, SQLUSMALLINT in_operation,
                               SQLUSMALLINT in_lockType)
{
    return RunStateCall("SQLSetPos", Section::CANCELABLE, Order::NONE,
                        VELMO_STATE_TRANSITION(SQLSetPos(in_rowNumber, in_operation, in_lockType)));
}

SQLRETURN Statement::SQLSetStmtAttrW(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength)
{
    return RunStateCall("SQLSetStmtAttrW", Section::NON_CANCELABLE, Order::NONE,
                        VELMO_STATE_PLAIN(SQLSetStmtAttrW(in_attribute, in_value, in_stringLength)));
}

SQLRETURN Statement::EndTransaction(SQLSMALLINT in_completionType, bool in_flag)
{
    ENTRANCE_LOG_SWALLOW_EXCEPTIONS(m_log, LOG_NAMESPACE, LOG_CLASS, "EndTransaction");
    CriticalSectionLock statementLock(m_criticalSection);
    // The diagnostics of the application's last call stay.
    return RunODBCOperation(m_diagMgr, m_log, LOG_CLASS, "EndTransaction", FRAME_NONE,
                            [&]() -> SQLRETURN
                            {
                                NonCancelableStatementSection section(*this);
                                return VELMO_STATE_TRANSITION(EndTransaction(in_completionType, in_flag))();
                            });
}

SQLRETURN Statement::ExecuteCatalogFunction(std::int32_t in_catalogFunctionId,
                                            std::vector<Variant>& io_arguments)
{
    return RunStateCall("ExecuteCatalogFunction", Section::CANCELABLE, Order::NONE,
                        VELMO_STATE_TRANSITION(ExecuteCatalogFunction(in_catalogFunctionId, io_arguments)));
}

#undef VELMO_STATE_TRANSITION
#undef VELMO_STATE_NEXT
#undef VELMO_STATE_PLAIN

void Statement::TransitionState(AutoPtr<StatementState> in_nextState)
{
    if (in_nextState.IsNull())
        return;
    bool hadCursor = false;
    bool hasCursor = false;
    bool wasNeedData = false;
    bool isNeedData = false;
    {
        CriticalSectionLock cancelLock(m_cancelCriticalSection);
        hadCursor = m_state->HasCursor();
        wasNeedData = m_state->IsNeedDataState();
        hasCursor = in_nextState->HasCursor();
        isNeedData = in_nextState->IsNeedDataState();
        if (in_nextState.Get() != m_state.Get())
            m_state = std::move(in_nextState);
    }
    if (hadCursor && !hasCursor)
        m_parentConnection->NotifyCursorClosed();
    else if (!hadCursor && hasCursor)
        m_parentConnection->NotifyCursorOpened();
    if (!wasNeedData && isNeedData)
        m_parentConnection->OnChildStatementEnteringNeedData();
    else if (wasNeedData && !isNeedData)
        m_parentConnection->OnChildStatementExitingNeedData();
}

void Statement::SetQueryManager(AutoPtr<QueryManager> in_queryManager)
{
    AutoPtr<QueryManager> old;
    AutoPtr<DSI::IDataEngine> oldEngine;
    {
        CriticalSectionLock cancelLock(m_cancelCriticalSection);
        old = std::move(m_queryManager);
        m_queryManager = std::move(in_queryManager);
        if (m_queryManager.IsNull())
            oldEngine = std::move(m_dataEngine);
    }
    // Destroyed outside the lock, query manager before the engine it came from.
    old.Reset();
    oldEngine.Reset();
}

DSI::IDataEngine* Statement::GetDataEngine()
{
    if (m_dataEngine.IsNull())
    {
        AutoPtr<DSI::IDataEngine> engine = m_dsiStatement->CreateDataEngine();
        CriticalSectionLock cancelLock(m_cancelCriticalSection);
        m_dataEngine = std::move(engine);
    }
    return m_dataEngine.Get();
}

void Statement::OnStartAsync()
{
    m_parentConnection->OnChildStatementStartAsync();
    BeginCall(true);
}

void Statement::OnFinishAsync()
{
    // Also a task that never ran ends its call.
    EndCall();
    m_parentConnection->OnChildStatementFinishAsync();
}

bool Statement::BeginCall(bool in_isAsynchronous) noexcept
{
    bool isBegun = false;
    BeginCallWord(in_isAsynchronous, isBegun);
    return isBegun;
}

std::uint8_t Statement::BeginCallWord(bool in_isAsynchronous, bool& out_isBegun) noexcept
{
    // Acquire and release as the lock this word replaces gave: what a call did before it ended is seen by
    // the next one and by a cancel.
    const std::uint8_t asynchronous = in_isAsynchronous ? CALL_ASYNCHRONOUS : 0;
    std::uint8_t word = m_call.load(std::memory_order_acquire);
    for (;;)
    {
        // A call under way stays (a synchronous call that became a task is asynchronous from then on); a new
        // one begins without a cancel.
        out_isBegun = (0 == (word & CALL_UNDERWAY));
        const std::uint8_t next = out_isBegun ? static_cast<std::uint8_t>(CALL_UNDERWAY | asynchronous)
                                              : static_cast<std::uint8_t>(word | asynchronous);
        // The call the dispatch began, entering its section: nothing to write.
        if (next == word)
            return word;
        if (m_call.compare_exchange_weak(word, next, std::memory_order_acq_rel, std::memory_order_acquire))
            return next;
    }
}

void Statement::EndCall() noexcept
{
    // Only a call under way is read: the kind and the cancel of the last call go with it.
    m_call.store(0, std::memory_order_release);
}

bool Statement::BeginCallNotingCancel(bool& out_isCancelRequested) noexcept
{
    bool isBegun = false;
    out_isCancelRequested = (0 != (BeginCallWord(false, isBegun) & CALL_CANCELED));
    return isBegun;
}

bool Statement::IsCancelRequested() noexcept
{
    const std::uint8_t word = m_call.load(std::memory_order_acquire);
    return (0 != (word & CALL_UNDERWAY)) && (0 != (word & CALL_CANCELED));
}

std::optional<bool> Statement::GetCanceledCall() noexcept
{
    const std::uint8_t word = m_call.load(std::memory_order_acquire);
    if ((0 == (word & CALL_UNDERWAY)) || (0 == (word & CALL_CANCELED)))
        return std::nullopt;
    return 0 != (word & CALL_ASYNCHRONOUS);
}

bool Statement::NoteCancel() noexcept
{
    std::uint8_t word = m_call.load(std::memory_order_acquire);
    while (0 != (word & CALL_UNDERWAY))
    {
        if (m_call.compare_exchange_weak(word, static_cast<std::uint8_t>(word | CALL_CANCELED),
                                         std::memory_order_acq_rel, std::memory_order_acquire))
            return true;
    }
    return false;
}

void Statement::DropDescriptor(AppDescriptor* in_descriptor)
{
    CriticalSectionLock lock(m_criticalSection);
    if (!in_descriptor->IsExplicit())
        VELMO_THROW(ODBCInternalException(OdbcErrDropImplicitAppDesc));
    bool found = false;
    if (m_apd == in_descriptor)
    {
        ReplaceAppDescriptor(m_apd, m_implicitAPD.Get());
        found = true;
    }
    if (m_ard == in_descriptor)
    {
        ReplaceAppDescriptor(m_ard, m_implicitARD.Get());
        found = true;
    }
    if (!found)
        VELMO_THROW(ODBCInternalException(OdbcErrExplAppDescNotFound));
}

const velmo_wstring& Statement::GetCursorName()
{
    CriticalSectionLock lock(m_criticalSection);
    return m_cursorName;
}

void Statement::SetCursorName(const velmo_wstring& in_cursorName)
{
    static constexpr std::u16string_view RESERVED_PREFIXES[] = {u"SQL_CUR", u"SQLCUR"};
    CriticalSectionLock lock(m_criticalSection);
    const std::u16string_view name(in_cursorName.GetConstBuffer(),
                                   static_cast<std::size_t>(in_cursorName.GetLength()));
    for (const std::u16string_view prefix : RESERVED_PREFIXES)
    {
        if (name.starts_with(prefix))
        {
            VELMO_THROW(
                ErrorException(SQLState("34000"), ODBC_ERROR, OdbcErrCursorNameBeginWithReservedPrefix));
        }
    }
    m_dsiStatement->SetCursorName(in_cursorName);
    m_cursorName = in_cursorName;
}

void Statement::ReplaceAppDescriptor(AppDescriptor*& io_current, AppDescriptor* in_descriptor)
{
    if ((nullptr != io_current) && io_current->IsExplicit())
        io_current->UnregisterListener(this);
    if (in_descriptor->IsExplicit())
        in_descriptor->RegisterListener(this);
    io_current = in_descriptor;
}

void Statement::SetAPD(AppDescriptor* in_descriptor)
{
    ReplaceAppDescriptor(m_apd, in_descriptor);
}

void Statement::SetARD(AppDescriptor* in_descriptor)
{
    ReplaceAppDescriptor(m_ard, in_descriptor);
}

bool Statement::IsImplicitAPD(const Descriptor* in_descriptor) const
{
    return static_cast<const Descriptor*>(m_implicitAPD.Get()) == in_descriptor;
}

bool Statement::IsImplicitARD(const Descriptor* in_descriptor) const
{
    return static_cast<const Descriptor*>(m_implicitARD.Get()) == in_descriptor;
}

void Statement::CheckAndThrowCanceledOperation()
{
    CriticalSectionLock cancelLock(m_cancelCriticalSection);
    if (m_isCancelable && IsCancelRequested())
        VELMO_THROW(DSI::OperationCanceledException(ODBC_ERROR, OdbcErrOperationCanceled));
}

bool Statement::IsCancelable()
{
    return m_isCancelable;
}

bool Statement::IsCursorOpen()
{
    CriticalSectionLock cancelLock(m_cancelCriticalSection);
    return m_state->HasCursor();
}

bool Statement::IsCursorDefiningAttribute(SQLINTEGER in_attribute)
{
    return StatementAttributesInfo::IsCursorDefiningAttribute(in_attribute);
}

bool Statement::IsNonCharNonBinaryParam(const SqlTypeMetadata* in_sqlType, const SqlCTypeMetadata* in_cType)
{
    const auto isCharacterOrBinary = [](const TypeMetadata& in_metadata)
    { return in_metadata.IsAnyCharacterType() || in_metadata.IsBinaryType(); };
    const bool isSqlCharacterOrBinary = isCharacterOrBinary(*in_sqlType);
    const bool isCCharacterOrBinary =
        (SQL_C_DEFAULT == in_cType->GetCType()) ? isSqlCharacterOrBinary : isCharacterOrBinary(*in_cType);
    return !(isSqlCharacterOrBinary && isCCharacterOrBinary);
}

void Statement::OnHandleSet()
{
    // The handle's full value: handles may be addresses, wider than 32 bits.
    m_cursorName =
        u"SQL_CUR" + NumberConverter::ConvertUInt64ToWString(reinterpret_cast<std::uintptr_t>(GetHandle()));
    m_dsiStatement->SetCursorName(m_cursorName);
}

void Statement::SpendEarlierCancel()
{
    if (m_cancelRequested)
        SpendEarlierCancel(IsCancelRequested());
}

void Statement::SpendEarlierCancel(bool in_isCallCanceled)
{
    if (m_cancelRequested && !in_isCallCanceled)
    {
        m_dsiStatement->NotifyCancelCleared();
        m_cancelRequested = false;
    }
}

CancelableStatementSection::CancelableStatementSection(Statement& io_statement, bool in_open)
    : m_statement(io_statement), m_isOpen(in_open)
{
    if (!m_isOpen)
        return;
    // A call that the dispatch did not begin holds the statement lock here before its call begins.
    StepAt("BeginCancelableSection");
    CriticalSectionLock lock(m_statement.m_cancelCriticalSection);
    m_isCallBegun = m_statement.BeginCallNotingCancel(m_isCancelRequested);
    try
    {
        m_statement.SpendEarlierCancel(m_isCancelRequested);
    }
    catch (...)
    {
        if (m_isCallBegun)
            m_statement.EndCall();
        throw;
    }
    m_statement.m_isCancelable = true;
}

CancelableStatementSection::~CancelableStatementSection()
{
    if (!m_isOpen)
        return;
    CriticalSectionLock lock(m_statement.m_cancelCriticalSection);
    m_statement.m_isCancelable = false;
    if (m_isCallBegun)
        m_statement.EndCall();
}

NonCancelableStatementSection::NonCancelableStatementSection(Statement& io_statement)
    : m_statement(io_statement)
{
    m_statement.m_cancelCriticalSection.Enter();
    try
    {
        m_statement.SpendEarlierCancel();
        m_statement.m_isCancelable = false;
    }
    catch (...)
    {
        EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_statement.m_log, LOG_NAMESPACE, "NonCancelableStatementSection",
                                         "NonCancelableStatementSection");
        m_statement.m_cancelCriticalSection.Leave();
        VELMO_RETHROW();
    }
}

NonCancelableStatementSection::~NonCancelableStatementSection()
{
    m_statement.m_cancelCriticalSection.Leave();
}
} // namespace Velmo::ODBC
