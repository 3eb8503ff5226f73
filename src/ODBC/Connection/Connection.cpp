#include "ODBC/Connection/Connection.h"

#include "DSI/DSIConnProperties.h"
#include "DSI/DSIDriverProperties.h"
#include "DSI/DSIEnvironment.h"
#include "DSI/DSIMessageSource.h"
#include "DSI/IConnection.h"
#include "DSI/IDriver.h"
#include "ODBC/Attributes/ConnectionAttributes.h"
#include "ODBC/Attributes/ConnectionAttributesInfo.h"
#include "ODBC/CatalogFunctions/CatalogFunctionInfo.h"
#include "ODBC/ConnectionSettings/ConnectionSettings.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/Driver/ODBCNameTables.h"
#include "ODBC/Driver/RoutingMaps.h"
#include "ODBC/Environment/Environment.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "ODBC/ODBCDiagnostics/OperationFrame.h"
#include "ODBC/Statement/Statement.h"
#include "Support/Logging.h"
#include "Support/PlatformAbstraction/CriticalSectionLock.h"
#include "Support/PlatformAbstraction/Settings/VelmoSettingReader.h"
#include "Support/Security/ICredentials.h"
#include "Support/Step/StepUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <stdexcept>

namespace Velmo::ODBC
{
using namespace Support;

namespace
{
constexpr const char LOG_NAMESPACE[] = "Velmo::ODBC";
constexpr const char LOG_CLASS[] = "Connection";

// The level of a log (LOG_OFF without one); LOG_TRACE when the question itself failed, so that the lines'
// own checks tell.
LogLevel ReadLogLevel(ILogger* in_log) noexcept
{
    try
    {
        return (nullptr != in_log) ? in_log->GetLogLevel() : LOG_OFF;
    }
    catch (...)
    {
        return LOG_TRACE;
    }
}

void UnregisterHandle(Driver& io_driver, Statement& in_statement)
{
    io_driver.UnregisterStatement(in_statement.GetHandle());
}

void UnregisterHandle(Driver& io_driver, AppDescriptor& in_descriptor)
{
    io_driver.UnregisterAppDescriptor(in_descriptor.GetHandle());
}

// Takes the child out of its list (under the list's lock, which the caller holds): the element is exchanged
// with the last one, which is then dropped. HY000 with the key when the child is not listed.
template <class TChild>
AutoPtr<TChild> TakeOut(std::vector<AutoPtr<TChild>>& io_list, TChild* in_child,
                        const char16_t* in_notFoundKey)
{
    auto found = std::find_if(io_list.begin(), io_list.end(),
                              [&](const AutoPtr<TChild>& in_entry) { return in_entry.Get() == in_child; });
    if (io_list.end() == found)
        ThrowODBCInternalException(ODBCInternalException(in_notFoundKey));
    VELMO_ASSERT(io_list.end() == std::find_if(found + 1, io_list.end(),
                                               [&](const AutoPtr<TChild>& in_entry)
                                               { return in_entry.Get() == in_child; }));
    std::swap(*found, io_list.back());
    AutoPtr<TChild> child = std::move(io_list.back());
    io_list.pop_back();
    return child;
}

// The information values the ODBC layer answers itself; SQL_GETDATA_EXTENSIONS is added by the constructor.
struct FixedInfoValue
{
    SQLUSMALLINT m_infoType;
    AttributeData* (*m_make)();
};
const FixedInfoValue FIXED_INFO_VALUES[] = {
    {SQL_FETCH_DIRECTION, [] { return AttributeData::MakeNewInt32AttrData(SQL_FD_FETCH_NEXT); }},
    {SQL_ODBC_API_CONFORMANCE, [] { return AttributeData::MakeNewInt16AttrData(SQL_OAC_LEVEL2); }},
    {SQL_ODBC_SAG_CLI_CONFORMANCE,
     [] { return AttributeData::MakeNewInt16AttrData(SQL_OSCC_NOT_COMPLIANT); }},
    {SQL_SCROLL_CONCURRENCY, [] { return AttributeData::MakeNewInt32AttrData(SQL_SCCO_READ_ONLY); }},
    {SQL_SCROLL_OPTIONS, [] { return AttributeData::MakeNewUInt32AttrData(SQL_SO_FORWARD_ONLY); }},
    {SQL_LOCK_TYPES, [] { return AttributeData::MakeNewInt32AttrData(SQL_LCK_EXCLUSIVE); }},
    {SQL_POS_OPERATIONS, [] { return AttributeData::MakeNewInt32AttrData(0); }},
    {SQL_POSITIONED_STATEMENTS, [] { return AttributeData::MakeNewInt32AttrData(0); }},
    {SQL_STATIC_SENSITIVITY,
     [] { return AttributeData::MakeNewInt32AttrData(SQL_SS_ADDITIONS | SQL_SS_DELETIONS); }},
    {SQL_NEED_LONG_DATA_LEN, [] { return AttributeData::MakeNewWStringAttrData(velmo_wstring(u"N")); }}};

// The argument list of a catalog function for the log: NULL, "text" or a bare number, joined by ", ".
std::string FormatCatalogFunctionArguments(const std::vector<Variant>& in_arguments)
{
    std::string text;
    for (const Variant& argument : in_arguments)
    {
        if (!text.empty())
            text += ", ";
        if (argument.GetWStringValue().IsNull())
        {
            text += "NULL";
            continue;
        }
        const std::string value = argument.GetWStringValue().GetAsAnsiString();
        std::string shown;
        for (char c : value)
        {
            if (0 == c)
                shown += "\\0";
            else
                shown += c;
        }
        const bool isString = (Variant::TYPE_WSTRING == argument.GetValueType()) ||
                              (Variant::TYPE_STRING == argument.GetValueType());
        text += isString ? ("\"" + shown + "\"") : shown;
    }
    return text;
}

// Whether an information type may be one the DSI driver or environment answers: a table for the low types
// (nearly all), so that the connection's own types skip the search of the two maps.
constexpr SQLUSMALLINT LOW_INFO_TYPES = 256;
constexpr std::array<bool, LOW_INFO_TYPES> LOW_DRIVER_OR_ENVIRONMENT_INFO = []
{
    std::array<bool, LOW_INFO_TYPES> table{};
    for (const RoutingEntry& entry : DRIVER_INFO_MAP)
    {
        if ((0 <= entry.m_odbcValue) && (entry.m_odbcValue < LOW_INFO_TYPES))
            table[static_cast<std::size_t>(entry.m_odbcValue)] = true;
    }
    for (const RoutingEntry& entry : ENVIRONMENT_INFO_MAP)
    {
        if ((0 <= entry.m_odbcValue) && (entry.m_odbcValue < LOW_INFO_TYPES))
            table[static_cast<std::size_t>(entry.m_odbcValue)] = true;
    }
    return table;
}();

bool MayBeDriverOrEnvironmentInfo(SQLUSMALLINT in_infoType)
{
    return (in_infoType >= LOW_INFO_TYPES) || LOW_DRIVER_OR_ENVIRONMENT_INFO[in_infoType];
}

// The key of an information type the DSI connection answers from its own slots (Connection::GetInfo), if
// it is one.
std::optional<std::int32_t> FindKeptInfoKey(SQLUSMALLINT in_infoType)
{
    std::int32_t key = 0;
    if (MayBeDriverOrEnvironmentInfo(in_infoType) || !DSI::LookupInfoTypeKey(in_infoType, key))
        return std::nullopt;
    return key;
}

// The key of an attribute the DSI connection answers from its own slots (ConnectionAttributes::GetAttribute),
// if it is one.
std::optional<std::int32_t> FindKeptAttributeKey(SQLINTEGER in_attribute)
{
    std::int32_t key = 0;
    if ((SQL_ATTR_ANSI_APP == in_attribute) || !ConnectionAttributesInfo::IsKnownDSIAttribute(in_attribute) ||
        !DSI::LookupConnectionAttributeKey(in_attribute, key))
        return std::nullopt;
    return key;
}

// Frame flag (Connection::Frame::m_flags): the call is on a statement's or descriptor's handle (their free),
// not on the connection's.
constexpr std::uint32_t FRAME_CHILD_HANDLE = 1u << 31;
} // namespace

Connection::Connection(Environment* in_environment, AutoPtr<DSI::IConnection> in_dsiConnection,
                       AutoPtr<ICredentials> in_credentials)
    : m_credentials(std::move(in_credentials)), m_transactionManager(this),
      m_stateManager(&m_transactionManager), m_dsiConnection(std::move(in_dsiConnection)),
      m_diagMgr(m_dsiConnection->GetMessageSource(), velmo_wstring::GetEmptyString(),
                velmo_wstring::GetEmptyString()),
      m_environment(in_environment), m_log(m_dsiConnection->GetLog()),
      m_ansiEncoding(velmo_wstring::GetAppCharEncoding())
{
    VELMO_ASSERT(in_environment);
    m_attributes.Reset(new ConnectionAttributes(this, in_environment->GetAttributes()));
    m_diagMgr.SetODBCVersion(in_environment->GetDiagManager().GetODBCVersion());
    m_diagMgr.SetLocale(in_environment->GetDiagManager().GetLocale());

    for (const FixedInfoValue& value : FIXED_INFO_VALUES)
        m_infoValues.emplace(value.m_infoType, AutoPtr<AttributeData>(value.m_make()));
    DSI::IDriver* dsiDriver = m_dsiConnection->GetParentEnvironment()->GetParentDriver();
    const bool isGetDataUnrestricted =
        (1 == dsiDriver->GetProperty(DSI::DSI_DRIVER_UNRESTRICTED_GETDATA)->GetInt16Value());
    // SQL_GD_BLOCK is not claimed: the cursor is forward-only and cannot be positioned (no SQLSetPos), so
    // SQLGetData never reaches a row of a block other than the one it stands on.
    const SQLUINTEGER getDataExtensions =
        isGetDataUnrestricted ? (SQL_GD_ANY_COLUMN | SQL_GD_ANY_ORDER | SQL_GD_BOUND) : 0;
    m_infoValues.emplace(static_cast<SQLUSMALLINT>(SQL_GETDATA_EXTENSIONS),
                         AutoPtr<AttributeData>(AttributeData::MakeNewUInt32AttrData(getDataExtensions)));

    m_dsiConnection->SetTransactionEventsListener(&m_transactionManager);

    SqlTypeMetadataFactory* metadataFactory = m_dsiConnection->GetTypeMetadataFactory();
    metadataFactory->SetNarrowEncoding(static_cast<EncodingType>(
        m_dsiConnection->GetProperty(DSI::DSI_CONN_STRING_DATA_ENCODING)->GetInt16Value()));
    metadataFactory->SetWideEncoding(static_cast<EncodingType>(
        m_dsiConnection->GetProperty(DSI::DSI_CONN_WIDE_STRING_DATA_ENCODING)->GetInt16Value()));
}

template <class TChild> void Connection::DestroyChild(AutoPtr<TChild> in_child, bool in_unregister)
{
    if (in_unregister && (GetUnsetHandle() != in_child->GetHandle()) && Driver::HasDriver())
        UnregisterHandle(*Driver::GetDriverUnlocked(), *in_child);
    in_child.Reset();
}

Connection::~Connection()
{
    // Whatever became of its transaction, the connection holds none once it is gone.
    m_environment->EndTransaction(this);
    try
    {
        DeleteAllStatements();
    }
    catch (...)
    {
        EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_log, LOG_NAMESPACE, LOG_CLASS, "~Connection");
    }
    try
    {
        if (m_stateManager.IsConnected() || m_stateManager.IsNeedData())
            m_dsiConnection->Disconnect();
    }
    catch (...)
    {
        EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_log, LOG_NAMESPACE, LOG_CLASS, "~Connection");
    }
    m_attributes.Reset();

    std::vector<AutoPtr<AppDescriptor>> descriptors;
    {
        CriticalSectionLock lock(m_explicitAppDescriptorsLock);
        descriptors.swap(m_explicitAppDescriptors);
    }
    for (AutoPtr<AppDescriptor>& descriptor : descriptors)
        DestroyChild(std::move(descriptor), true);

    m_dsiConnection.Reset();
    m_infoValues.clear();
    m_credentials.Reset();
}

bool Connection::IsCancelable()
{
    CriticalSectionLock lock(m_cancelLock);
    return m_isCancelable;
}

void Connection::SetCancelableFlag(bool in_isCancelable)
{
    CriticalSectionLock lock(m_cancelLock);
    m_isCancelable = in_isCancelable;
}

template <class TBody>
SQLRETURN Connection::RunFrame(const Frame& in_frame, TBody&& in_body, Statement* in_statement)
{
    std::optional<TransactionWork> work;
    std::optional<ExclusiveTransactionGateLock> end;
    std::optional<ExclusiveConnectionLock> connectionLock;
    std::optional<SharedConnectionLock> sharedConnectionLock;
    switch (in_frame.m_order)
    {
    case Order::CONNECTION_LOCK_SKIPPABLE:
        if (!Driver::s_skipConnectionLock.load(std::memory_order_relaxed))
            connectionLock.emplace(m_connectionLock);
        break;
    case Order::CONNECTION_LOCK:
        connectionLock.emplace(m_connectionLock);
        break;
    case Order::CONNECTION_LOCK_SHARED:
        sharedConnectionLock.emplace(m_connectionLock);
        break;
    case Order::TRANSACTION_WORK:
        work.emplace(*this);
        break;
    case Order::TRANSACTION_END:
        end.emplace(m_transactionGate);
        break;
    case Order::TRANSACTION_END_AND_CONNECTION_LOCK:
        end.emplace(m_transactionGate);
        connectionLock.emplace(m_connectionLock);
        break;
    case Order::REFUSAL:
        break;
    }
    if (nullptr != in_frame.m_beginStep)
        StepUtilities::Step(in_frame.m_beginStep);

    std::optional<CancelableConnectionSection> cancelable;
    std::optional<NonCancelableConnectionSection> nonCancelable;
    switch (in_frame.m_section)
    {
    case Section::CANCELABLE:
        cancelable.emplace(*this);
        break;
    case Section::NON_CANCELABLE:
        nonCancelable.emplace(*this);
        break;
    case Section::FLAG_ONLY:
        SetCancelableFlag(true);
        break;
    case Section::NONE:
        break;
    }

    ENTRANCE_LOG_SWALLOW_EXCEPTIONS(m_log, LOG_NAMESPACE, LOG_CLASS, in_frame.m_name);
    bool hasReturned = false;
    // A statement's call clears its own diagnostics in its own frame. The free of a statement or descriptor
    // is a call on that handle, not on the connection's: the connection's records stay (the Driver Manager
    // reads those of a failed SQLEndTran only when the application asks for them, maybe after another
    // thread freed a statement), and the free's own go to a set of their own. A refusal clears nothing: the
    // records are those of the call under way.
    const bool isChildHandleCall = (0 != (in_frame.m_flags & FRAME_CHILD_HANDLE));
    std::optional<DiagManager> childDiagnostics;
    if (isChildHandleCall && (nullptr == in_statement))
    {
        childDiagnostics.emplace(m_dsiConnection->GetMessageSource(), velmo_wstring::GetEmptyString(),
                                 velmo_wstring::GetEmptyString());
        childDiagnostics->SetODBCVersion(m_diagMgr.GetODBCVersion());
        childDiagnostics->SetLocale(m_diagMgr.GetLocale());
    }
    DiagManager& diagnostics = (nullptr != in_statement) ? in_statement->GetDiagManager()
                               : childDiagnostics        ? *childDiagnostics
                                                         : m_diagMgr;
    const std::uint32_t clearing =
        ((nullptr != in_statement) || isChildHandleCall || (Order::REFUSAL == in_frame.m_order))
            ? FRAME_NONE
            : FRAME_CLEAR_DIAGNOSTICS;
    // Calls beside it on the connection clear and post the same records: its result counts only its own.
    const std::uint32_t ownRecords =
        (Order::CONNECTION_LOCK_SHARED == in_frame.m_order) ? FRAME_OWN_RECORDS : FRAME_NONE;
    const SQLRETURN result = RunODBCOperation(
        diagnostics, m_log, LOG_CLASS, in_frame.m_name,
        clearing | ownRecords | (in_frame.m_flags & ~static_cast<std::uint32_t>(FRAME_CHILD_HANDLE)),
        [&]() -> SQLRETURN
        {
            SQLRETURN stateResult = SQL_ERROR;
            try
            {
                stateResult = in_body();
            }
            catch (...)
            {
                // The failure of a free is also the freeing thread's own record on the connection, where
                // unixODBC reads the records of a failed statement free; the connection's records, maybe
                // another thread's call's, stay.
                if (childDiagnostics)
                    m_diagMgr.PostThreadError(GetCurrentExceptionAsDiagnostic());
                throw;
            }
            hasReturned = true;
            return in_frame.m_isWarningFlagResult ? SQL_SUCCESS : stateResult;
        });

    if (Section::FLAG_ONLY == in_frame.m_section)
        SetCancelableFlag(false);
    if ((nullptr != in_frame.m_endStep) && (hasReturned || !in_frame.m_isEndStepOnlyAfterReturn))
        StepUtilities::Step(in_frame.m_endStep);
    return result;
}

template <class TBody>
SQLRETURN Connection::RunSharedFrame(const Frame& in_frame, bool in_readsOnlyKeptValues, TBody&& in_body)
{
    VELMO_ASSERT((Order::CONNECTION_LOCK_SHARED == in_frame.m_order) &&
                 (Section::NONE == in_frame.m_section) && (nullptr == in_frame.m_beginStep) &&
                 (nullptr == in_frame.m_endStep) && (0 == (in_frame.m_flags & FRAME_CHILD_HANDLE)));
    std::optional<SharedConnectionLock> lock;
    if (!in_readsOnlyKeptValues)
        lock.emplace(m_connectionLock);
    // The log's level asked once for the call's lines; each line's own check follows when it may be written.
    const LogLevel level = ReadLogLevel(m_log);
    const bool isTraceOn = velmo_trace_maybe_on();
    if (isTraceOn || (LOG_TRACE <= level))
        ENTRANCE_LOG_SWALLOW_EXCEPTIONS(m_log, LOG_NAMESPACE, LOG_CLASS, in_frame.m_name);
    const bool mayLogInfo = isTraceOn || (LOG_INFO <= level);
    // The call clears the connection's records; calls beside it clear and post the same records, so its
    // result counts only its own.
    const bool isWarningFlagResult = in_frame.m_isWarningFlagResult;
    return RunODBCOperation(m_diagMgr, m_log, LOG_CLASS, in_frame.m_name,
                            FRAME_CLEAR_DIAGNOSTICS | FRAME_OWN_RECORDS | in_frame.m_flags,
                            [&]() -> SQLRETURN
                            {
                                const SQLRETURN result = in_body(mayLogInfo);
                                return isWarningFlagResult ? SQL_SUCCESS : result;
                            });
}

SQLRETURN Connection::SQLAllocHandle(SQLSMALLINT in_handleType, SQLHANDLE in_inputHandle,
                                     SQLHANDLE* out_handle)
{
    static constexpr Frame FRAME = {"SQLAllocHandle",
                                    Order::CONNECTION_LOCK_SKIPPABLE,
                                    Section::NON_CANCELABLE,
                                    "GetConnectionLock_SQLAllocHandle",
                                    "FreeConnectionLock_SQLAllocHandle",
                                    true,
                                    false,
                                    FRAME_NONE};
    return RunFrame(FRAME,
                    [&]
                    {
                        return m_stateManager.GetCurrentState()->SQLAllocHandle(*this, in_handleType,
                                                                                in_inputHandle, out_handle);
                    });
}

void Connection::OnConnectReturned(SQLRETURN in_result, bool in_isBrowse, bool in_isConnect)
{
    if (in_isBrowse && (SQL_NEED_DATA == in_result))
        m_stateManager.SetNeedData();
    if (SQL_SUCCEEDED(in_result))
    {
        ApplyDelayedAutocommitSetting();
        m_stateManager.SetConnected();
    }
    // Autocommit is on until the application stores another value.
    const DSI::ConnectionValueRef autocommit = m_attributes->GetAttribute(SQL_ATTR_AUTOCOMMIT);
    m_transactionManager.SetAutoCommit((nullptr == autocommit) ||
                                       (SQL_AUTOCOMMIT_ON == autocommit->GetUInt32Value()));
    UpdateDataSourceNameInfo();
    if (in_isConnect)
        UpdateLocale();
    m_ansiEncoding.store(static_cast<EncodingType>(
                             m_dsiConnection->GetProperty(DSI::DSI_CONN_APP_CHAR_ENCODING)->GetInt16Value()),
                         std::memory_order_relaxed);
}

void Connection::UpdateLocale()
{
    m_locale = m_dsiConnection->GetLocale();
    if (m_locale.empty())
        m_locale = VelmoSettingReader::GetDriverLocale();
    m_diagMgr.SetLocale(m_locale);
}

SQLRETURN Connection::SQLBrowseConnectW(SQLWCHAR* in_connectionString, SQLSMALLINT in_stringLength,
                                        SQLWCHAR* out_connectionString, SQLSMALLINT in_bufferLength,
                                        SQLSMALLINT* out_stringLength)
{
    static constexpr Frame FRAME = {
        "SQLBrowseConnectW", Order::CONNECTION_LOCK, Section::CANCELABLE, nullptr, nullptr, false, false,
        FRAME_NONE};
    return RunFrame(FRAME,
                    [&]
                    {
                        const SQLRETURN result = m_stateManager.GetCurrentState()->SQLBrowseConnectW(
                            *this, in_connectionString, in_stringLength, out_connectionString,
                            in_bufferLength, out_stringLength);
                        OnConnectReturned(result, true, false);
                        return result;
                    });
}

SQLRETURN Connection::SQLConnectW(SQLWCHAR* in_serverName, SQLSMALLINT in_serverNameLength,
                                  SQLWCHAR* in_userName, SQLSMALLINT in_userNameLength,
                                  SQLWCHAR* in_authentication, SQLSMALLINT in_authenticationLength)
{
    static constexpr Frame FRAME = {
        "SQLConnectW", Order::CONNECTION_LOCK, Section::CANCELABLE, nullptr, nullptr, false, false,
        FRAME_NONE};
    return RunFrame(FRAME,
                    [&]
                    {
                        const SQLRETURN result = m_stateManager.GetCurrentState()->SQLConnectW(
                            *this, in_serverName, in_serverNameLength, in_userName, in_userNameLength,
                            in_authentication, in_authenticationLength);
                        OnConnectReturned(result, false, true);
                        return result;
                    });
}

SQLRETURN Connection::SQLDriverConnectW(SQLHWND in_windowHandle, SQLWCHAR* in_connectionString,
                                        SQLSMALLINT in_stringLength, SQLWCHAR* out_connectionString,
                                        SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength,
                                        SQLUSMALLINT in_driverCompletion)
{
    static constexpr Frame FRAME = {
        "SQLDriverConnectW", Order::CONNECTION_LOCK, Section::CANCELABLE, nullptr, nullptr, false, false,
        FRAME_NONE};
    return RunFrame(FRAME,
                    [&]
                    {
                        const SQLRETURN result = m_stateManager.GetCurrentState()->SQLDriverConnectW(
                            *this, in_windowHandle, in_connectionString, in_stringLength,
                            out_connectionString, in_bufferLength, out_stringLength, in_driverCompletion);
                        OnConnectReturned(result, false, false);
                        return result;
                    });
}

SQLRETURN Connection::SQLDisconnect()
{
    static constexpr Frame FRAME = {"SQLDisconnect",
                                    Order::TRANSACTION_END_AND_CONNECTION_LOCK,
                                    Section::CANCELABLE,
                                    nullptr,
                                    nullptr,
                                    false,
                                    false,
                                    FRAME_NONE};
    // Refused before the gate: a call on a statement under way may hold the gate or wait for it.
    static constexpr Frame REFUSAL_FRAME = {
        "SQLDisconnect", Order::REFUSAL, Section::NONE, "RefuseEnd_SQLDisconnect",
        nullptr,         false,          false,         FRAME_NONE};
    // No other call on the connection, its statements or descriptors runs, nor begins, until the disconnect
    // returns.
    HandleEnd ending(m_life);
    // Once marked, no statement begins a task or waits for data at execution: asked once, before the gate.
    const EndRefusal refusal = IsEndRefused(ending, false);
    return RunFrame((EndRefusal::NONE != refusal) ? REFUSAL_FRAME : FRAME,
                    [&]
                    {
                        if (EndRefusal::NONE != refusal)
                            RefuseEnd("SQLDisconnect", refusal);
                        if (m_transactionManager.IsInTransaction())
                        {
                            if (!m_transactionManager.IsAbandonable())
                            {
                                VELMO_THROW(ErrorException(DIAG_INVALID_TRANSACTION_STATE, ODBC_ERROR,
                                                           OdbcErrOutstandingTransDuringDisconn));
                            }
                            AbandonTransaction();
                        }
                        if (m_transactionManager.IsAutoCommit())
                        {
                            // Each statement's own call; its result and diagnostics stay with it.
                            ForEachStatement(
                                [](Statement& io_statement)
                                {
                                    if (io_statement.IsCursorOpen())
                                        io_statement.SQLCloseCursor();
                                });
                        }
                        const SQLRETURN result = m_stateManager.GetCurrentState()->SQLDisconnect(*this);
                        m_stateManager.SetDisconnected();
                        return result;
                    });
}

void Connection::AbandonTransaction()
{
    WARNING_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "SQLDisconnect",
                "Rolling back the transaction whose end failed, or begun after a loss, then disconnecting");
    if (const std::optional<ErrorException> failure = m_transactionManager.AbandonTransaction())
    {
        m_diagMgr.PostWarning(DIAG_DISCONNECT_ERR, ODBC_ERROR,
                              velmo_wstring(OdbcErrTransNotEndedDuringDisconn), -1, -1);
        m_diagMgr.PostWarning(*failure, DIAG_DISCONNECT_ERR);
    }
}

SQLRETURN Connection::SQLEndTran(SQLSMALLINT in_originHandleType, SQLSMALLINT in_completionType)
{
    static constexpr Frame FRAME = {
        "SQLEndTran", Order::TRANSACTION_END, Section::CANCELABLE, nullptr, nullptr, false, false,
        FRAME_NONE};
    // Without a transaction (autocommit mode among others) there is nothing to end and nothing to wait for:
    // a transaction that a statement begins meanwhile comes after this call.
    static constexpr Frame NOTHING_TO_END_FRAME = {
        "SQLEndTran", Order::CONNECTION_LOCK, Section::CANCELABLE, nullptr, nullptr, false, false,
        FRAME_NONE};
    // A statement that waits for data at execution, or whose asynchronous call is under way, works in the
    // transaction: the end is refused, at once when that is so as the call begins, else under the gate.
    // A transaction the data source lost is still the application's to end.
    const bool isInTransaction = m_transactionManager.HasTransactionToEnd();
    const bool wereStatementsWorking = AreStatementsWorking();
    return RunFrame((isInTransaction && !wereStatementsWorking) ? FRAME : NOTHING_TO_END_FRAME,
                    [&]() -> SQLRETURN
                    {
                        if (!isInTransaction || !m_transactionManager.HasTransactionToEnd())
                            return SQL_SUCCESS;
                        RefuseWhileStatementsWork("SQLEndTran", wereStatementsWorking);
                        SQLRETURN result = SQL_ERROR;
                        try
                        {
                            result = m_stateManager.GetCurrentState()->SQLEndTran(*this, in_originHandleType,
                                                                                  in_completionType);
                        }
                        catch (...)
                        {
                            // The transaction stays open; SQLDisconnect is still allowed.
                            m_transactionManager.SetSuspended();
                            throw;
                        }
                        m_transactionManager.ClearSuspended();
                        return result;
                    });
}

SQLRETURN Connection::SQLExecDirectW(Statement* in_statement, SQLWCHAR* in_statementText,
                                     SQLINTEGER in_textLength)
{
    static constexpr Frame FRAME = {"SQLExecDirectW",
                                    Order::TRANSACTION_WORK,
                                    Section::FLAG_ONLY,
                                    "EnterTransactionWork_SQLExecDirect",
                                    "LeaveTransactionWork_SQLExecDirect",
                                    false,
                                    false,
                                    FRAME_NONE};
    return RunFrame(
        FRAME,
        [&]
        {
            return m_stateManager.GetCurrentState()->SQLExecDirectW(*this, in_statement, in_statementText,
                                                                    in_textLength);
        },
        in_statement);
}

SQLRETURN Connection::SQLExecute(Statement* in_statement)
{
    static constexpr Frame FRAME = {"SQLExecute",
                                    Order::TRANSACTION_WORK,
                                    Section::FLAG_ONLY,
                                    "EnterTransactionWork_SQLExecute",
                                    "LeaveTransactionWork_SQLExecute",
                                    false,
                                    false,
                                    FRAME_NONE};
    return RunFrame(
        FRAME, [&] { return m_stateManager.GetCurrentState()->SQLExecute(*this, in_statement); },
        in_statement);
}

SQLRETURN Connection::SQLFreeHandle(SQLSMALLINT in_handleType, SQLHANDLE in_handle)
{
    static constexpr Frame FRAME = {"SQLFreeHandle",
                                    Order::CONNECTION_LOCK_SKIPPABLE,
                                    Section::NON_CANCELABLE,
                                    "GetConnectionLock_SQLFreeHandle",
                                    "FreeConnectionLock_SQLFreeHandle",
                                    true,
                                    true,
                                    FRAME_NONE};
    // A statement's end may send requests in the transaction (the DEALLOCATE of its prepared statement): it
    // holds no lock of the connection meanwhile, so SQLAllocHandle, SQLGetInfo and the frees of other
    // statements go on.
    static constexpr Frame STATEMENT_FRAME = {"SQLFreeHandle",
                                              Order::TRANSACTION_WORK,
                                              Section::NONE,
                                              "EnterTransactionWork_SQLFreeHandle",
                                              "LeaveTransactionWork_SQLFreeHandle",
                                              true,
                                              true,
                                              FRAME_CHILD_HANDLE};
    static constexpr Frame DESCRIPTOR_FRAME = {"SQLFreeHandle",
                                               Order::CONNECTION_LOCK_SKIPPABLE,
                                               Section::NON_CANCELABLE,
                                               "GetConnectionLock_SQLFreeHandle",
                                               "FreeConnectionLock_SQLFreeHandle",
                                               true,
                                               true,
                                               FRAME_CHILD_HANDLE};
    return RunFrame((SQL_HANDLE_STMT == in_handleType)   ? STATEMENT_FRAME
                    : (SQL_HANDLE_DESC == in_handleType) ? DESCRIPTOR_FRAME
                                                         : FRAME,
                    [&]
                    {
                        m_stateManager.GetCurrentState()->SQLFreeHandle(*this, in_handleType, in_handle);
                        return SQL_SUCCESS;
                    });
}

SQLRETURN Connection::SQLGetConnectAttr(SQLINTEGER in_attribute, SQLPOINTER out_value,
                                        SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength)
{
    static constexpr Frame FRAME = {
        "SQLGetConnectAttr", Order::CONNECTION_LOCK_SHARED, Section::NONE, nullptr, nullptr, false, true,
        FRAME_NO_DATA};
    const std::optional<std::int32_t> key = FindKeptAttributeKey(in_attribute);
    return RunSharedFrame(FRAME, key.has_value(),
                          [&](bool in_mayLogInfo)
                          {
                              if (in_mayLogInfo)
                                  INFO_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "SQLGetConnectAttr",
                                           "Attribute: %s (%d)", GetConnectionAttributeName(in_attribute),
                                           in_attribute);
                              // Connected, every state answers as ConnectionState does: the kept value.
                              if (key.has_value() && m_stateManager.IsConnected())
                              {
                                  Attributes::ExtractAttrData(&m_diagMgr,
                                                              m_dsiConnection->GetProperty(*key).Get(),
                                                              in_bufferLength, out_value, out_stringLength);
                                  return SQL_SUCCESS;
                              }
                              m_stateManager.GetConnectAttrState()->SQLGetConnectAttr(
                                  *this, in_attribute, out_value, in_bufferLength, out_stringLength);
                              return SQL_SUCCESS;
                          });
}

SQLRETURN Connection::SQLGetFunctions(SQLUSMALLINT in_functionId, SQLUSMALLINT* out_supported)
{
    static constexpr Frame FRAME = {
        "SQLGetFunctions", Order::CONNECTION_LOCK_SHARED, Section::NONE, nullptr, nullptr, false, false,
        FRAME_NONE};
    return RunFrame(
        FRAME, [&]
        { return m_stateManager.GetCurrentState()->SQLGetFunctions(*this, in_functionId, out_supported); });
}

SQLRETURN Connection::SQLGetInfoW(SQLUSMALLINT in_infoType, SQLPOINTER out_infoValue,
                                  SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength)
{
    static constexpr Frame FRAME = {
        "SQLGetInfoW", Order::CONNECTION_LOCK_SHARED, Section::NONE, nullptr, nullptr, false, false,
        FRAME_NONE};
    return RunSharedFrame(FRAME, false,
                          [&](bool in_mayLogInfo)
                          {
                              if (in_mayLogInfo)
                                  INFO_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "SQLGetInfoW",
                                           "InfoType: %s (%u)", GetInfoTypeName(in_infoType),
                                           static_cast<unsigned>(in_infoType));
                              return ConnectionState::SQLGetInfoW(*this, in_infoType, out_infoValue,
                                                                  in_bufferLength, out_stringLength);
                          });
}

SQLRETURN Connection::SQLGetInfoAscii(SQLUSMALLINT in_infoType, SQLPOINTER out_infoValue,
                                     SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength,
                                     bool& out_isDeclined)
{
    // The frame of SQLGetInfoW, whose answer this is: the same order, section and name.
    static constexpr Frame FRAME = {
        "SQLGetInfoW", Order::CONNECTION_LOCK_SHARED, Section::NONE, nullptr, nullptr, false, false,
        FRAME_NONE};
    out_isDeclined = false;
    const std::optional<std::int32_t> key = FindKeptInfoKey(in_infoType);
    return RunSharedFrame(FRAME, key.has_value(),
                          [&](bool in_mayLogInfo)
                          {
                              if (in_mayLogInfo)
                                  INFO_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "SQLGetInfoW",
                                           "InfoType: %s (%u)", GetInfoTypeName(in_infoType),
                                           static_cast<unsigned>(in_infoType));
                              out_isDeclined = !ConnectionState::SQLGetInfoAscii(
                                  *this,
                                  key.has_value() ? m_dsiConnection->GetProperty(*key) : GetInfo(in_infoType),
                                  out_infoValue, in_bufferLength, out_stringLength);
                              return SQL_SUCCESS;
                          });
}

SQLRETURN Connection::SQLNativeSqlW(SQLWCHAR* in_statementText, SQLINTEGER in_textLength,
                                    SQLWCHAR* out_statementText, SQLINTEGER in_bufferLength,
                                    SQLINTEGER* out_textLength)
{
    static constexpr Frame FRAME = {
        "SQLNativeSqlW", Order::CONNECTION_LOCK_SHARED, Section::NONE, nullptr, nullptr, false, true,
        FRAME_NONE};
    return RunFrame(FRAME,
                    [&]
                    {
                        m_stateManager.GetCurrentState()->SQLNativeSqlW(*this, in_statementText,
                                                                        in_textLength, out_statementText,
                                                                        in_bufferLength, out_textLength);
                        return SQL_SUCCESS;
                    });
}

SQLRETURN Connection::SQLSetConnectAttr(SQLINTEGER in_attribute, SQLPOINTER in_value,
                                        SQLINTEGER in_stringLength)
{
    static constexpr Frame FRAME = {
        "SQLSetConnectAttr", Order::CONNECTION_LOCK, Section::CANCELABLE, nullptr, nullptr, false, true,
        FRAME_NONE};
    static constexpr Frame TRANSACTION_FRAME = {
        "SQLSetConnectAttr", Order::TRANSACTION_END, Section::CANCELABLE, nullptr, nullptr, false, true,
        FRAME_NONE};
    // Refused at once, without the gate, while a statement works (RefuseWhileStatementsWork).
    const bool wereStatementsWorking = AreStatementsWorking();
    return RunFrame((IsTransactionAttribute(in_attribute) && !wereStatementsWorking) ? TRANSACTION_FRAME
                                                                                     : FRAME,
                    [&]
                    {
                        INFO_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "SQLSetConnectAttr", "Attribute: %s (%d)",
                                 GetConnectionAttributeName(in_attribute), in_attribute);
                        // Under the gate for the attributes of the transaction: no statement enters or leaves
                        // need-data, or starts a task, meanwhile.
                        RefuseWhileStatementsWork("SQLSetConnectAttr", wereStatementsWorking);
                        m_stateManager.GetCurrentState()->SQLSetConnectAttr(*this, in_attribute, in_value,
                                                                            in_stringLength);
                        return SQL_SUCCESS;
                    });
}

bool Connection::IsTransactionAttribute(SQLINTEGER in_attribute)
{
    switch (in_attribute)
    {
    case SQL_ATTR_AUTOCOMMIT:
    case SQL_ATTR_RESET_CONNECTION:
        return true;
    case SQL_ATTR_TXN_ISOLATION:
    case SQL_ATTR_ACCESS_MODE:
        // What a transaction begins with: in autocommit mode none begins, and nothing waits.
        return !m_transactionManager.IsAutoCommit();
    default:
        return false;
    }
}

bool Connection::AreStatementsWorking()
{
    CriticalSectionLock lock(m_childCountsLock);
    return (0 != m_numChildStatementsInAsync) || (0 != m_numChildStatementsInNeedData);
}

void Connection::RefuseWhileStatementsWork(const char* in_functionName, bool in_wereStatementsWorking)
{
    std::uint32_t inAsync = 0;
    std::uint32_t inNeedData = 0;
    {
        CriticalSectionLock lock(m_childCountsLock);
        inAsync = m_numChildStatementsInAsync;
        inNeedData = m_numChildStatementsInNeedData;
    }
    if (!in_wereStatementsWorking && (0 == inAsync) && (0 == inNeedData))
        return;
    VELMO_TRACE(
        1,
        "%s refused: %u child statements are running asynchronously, and %u child statements are in a "
        "NEED DATA state.",
        in_functionName, inAsync, inNeedData);
    ERROR_LOG(
        m_log, LOG_NAMESPACE, LOG_CLASS, in_functionName,
        "Refused: %u child statements are running asynchronously, and %u child statements are in a NEED "
        "DATA state.",
        inAsync, inNeedData);
    VELMO_THROW(ErrorException(DIAG_FUNC_SQNCE_ERR, ODBC_ERROR, OdbcErrFuncSeqErr));
}

SQLRETURN Connection::ExecuteCatalogFunction(Statement* in_statement, std::int32_t in_catalogFunctionId,
                                             std::vector<Variant>& io_arguments)
{
    static constexpr Frame FRAME = {"ExecuteCatalogFunction",
                                    Order::TRANSACTION_WORK,
                                    Section::CANCELABLE,
                                    "EnterTransactionWork_ExecuteCatalogFunction",
                                    "LeaveTransactionWork_ExecuteCatalogFunction",
                                    false,
                                    false,
                                    FRAME_NONE};
    return RunFrame(
        FRAME,
        [&]
        {
            if (Impl::IsLogOrTr4ceEnabled(m_log, LOG_INFO))
            {
                INFO_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "ExecuteCatalogFunction", "%s(%s)",
                         velmo_wstring(std::u16string(
                                           CatalogFunctionInfo::GetCatalogFunctionName(in_catalogFunctionId)))
                             .GetAsUTF8()
                             .c_str(),
                         FormatCatalogFunctionArguments(io_arguments).c_str());
            }
            return m_stateManager.GetCurrentState()->ExecuteCatalogFunction(
                *this, in_statement, in_catalogFunctionId, io_arguments);
        },
        in_statement);
}

void Connection::CompleteConnection(ConnectionSettings& io_settings)
{
    m_dsiConnection->SetProperty(DSI::DSI_CONN_CONNECTION_STRING,
                                 AutoPtr<AttributeData>(AttributeData::MakeNewWStringAttrData(
                                     io_settings.GetResultConnectionString(this))));
    try
    {
        // The request form: a driver connection may take its settings either way.
        AutoPtr<DSI::ConnectionSettingsRequest> request = io_settings.GetConnectionSettingsRequest();
        m_dsiConnection->Connect(*request);
    }
    catch (...)
    {
        m_dsiConnection->SetProperty(
            DSI::DSI_CONN_CONNECTION_STRING,
            AutoPtr<AttributeData>(AttributeData::MakeNewWStringAttrData(velmo_wstring())));
        VELMO_TRACE(1, "Rethrowing current exception");
        throw;
    }
    m_diagMgr.SetLocale(m_dsiConnection->GetLocale());

    const DSI::DSIStandardSettingNames& names = m_dsiConnection->GetStandardSettingNames();
    auto timeoutName = names.find(DSI::DSI_SETTING_ROLE_QUERY_TIMEOUT);
    if (names.end() != timeoutName)
    {
        const Variant* timeout = io_settings.FindSetting(timeoutName->second);
        if (nullptr != timeout)
            m_defaultQueryTimeout = timeout->GetUInt32Value();
    }
}

void Connection::SetConnectionSettings(AutoPtr<ConnectionSettings> in_settings)
{
    if (in_settings.Get() != m_settings.Get())
        m_settings = std::move(in_settings);
}

void Connection::AddStatement(Statement* in_statement)
{
    AutoPtr<Statement> statement(in_statement);
    VELMO_ASSERT(in_statement);
    {
        CriticalSectionLock lock(m_statementsLock);
        CriticalSectionLock namesLock(m_cursorNamesLock);
        VELMO_ASSERT(m_statements.end() == std::find_if(m_statements.begin(), m_statements.end(),
                                                        [&](const AutoPtr<Statement>& in_entry)
                                                        { return in_entry.Get() == in_statement; }));
        m_statements.push_back(std::move(statement));
    }
    m_stateManager.NotifyStatementAllocated();
}

void Connection::DeleteStatement(Statement* in_statement)
{
    AutoPtr<Statement> statement;
    {
        CriticalSectionLock lock(m_statementsLock);
        CriticalSectionLock namesLock(m_cursorNamesLock);
        statement = TakeOut(m_statements, in_statement, OdbcErrInvalidStmt);
    }
    // Asked only of a listed statement, outside the list lock.
    const bool hadOpenCursor = statement->IsCursorOpen();
    DestroyChild(std::move(statement), true);
    if (hadOpenCursor)
        m_stateManager.NotifyCursorClosed(1);
    m_stateManager.NotifyStatementFreed(1);
}

void Connection::DeleteAllStatements()
{
    std::vector<AutoPtr<Statement>> statements;
    {
        CriticalSectionLock lock(m_statementsLock);
        CriticalSectionLock namesLock(m_cursorNamesLock);
        statements.swap(m_statements);
    }
    std::uint32_t openCursors = 0;
    for (AutoPtr<Statement>& statement : statements)
    {
        if (statement->IsCursorOpen())
            ++openCursors;
        DestroyChild(std::move(statement), true);
    }
    if (0 != openCursors)
        m_stateManager.NotifyCursorClosed(openCursors);
    if (!statements.empty())
        m_stateManager.NotifyStatementFreed(static_cast<std::uint32_t>(statements.size()));
}

void Connection::ForEachStatement(const std::function<void(Statement&)>& in_function)
{
    CriticalSectionLock lock(m_statementsLock);
    for (AutoPtr<Statement>& statement : m_statements)
        in_function(*statement);
}

bool Connection::HasStatements()
{
    CriticalSectionLock lock(m_statementsLock);
    return !m_statements.empty();
}

void Connection::AddExplicitAppDescriptor(AppDescriptor* in_descriptor)
{
    AutoPtr<AppDescriptor> descriptor(in_descriptor);
    VELMO_ASSERT(in_descriptor);
    CriticalSectionLock lock(m_explicitAppDescriptorsLock);
    VELMO_ASSERT(m_explicitAppDescriptors.end() == std::find_if(m_explicitAppDescriptors.begin(),
                                                                m_explicitAppDescriptors.end(),
                                                                [&](const AutoPtr<AppDescriptor>& in_entry)
                                                                { return in_entry.Get() == in_descriptor; }));
    m_explicitAppDescriptors.push_back(std::move(descriptor));
}

void Connection::DeleteExplicitAppDescriptor(AppDescriptor* in_descriptor)
{
    AutoPtr<AppDescriptor> descriptor;
    {
        CriticalSectionLock lock(m_explicitAppDescriptorsLock);
        descriptor = TakeOut(m_explicitAppDescriptors, in_descriptor, OdbcErrInvalidExplAppDesc);
    }
    DestroyChild(std::move(descriptor), true);
}

void Connection::OnChildStatementStartAsync()
{
    CriticalSectionLock lock(m_childCountsLock);
    if (std::numeric_limits<std::uint32_t>::max() == m_numChildStatementsInAsync)
        VELMO_THROW(std::overflow_error("Too many async statements."));
    ++m_numChildStatementsInAsync;
}

void Connection::OnChildStatementFinishAsync()
{
    CriticalSectionLock lock(m_childCountsLock);
    if (0 == m_numChildStatementsInAsync)
        VELMO_FATAL("Assertion Failed: %s", "Should not be called when no m_numChildStatementsInAsync is 0.");
    --m_numChildStatementsInAsync;
}

void Connection::OnChildStatementEnteringNeedData()
{
    CriticalSectionLock lock(m_childCountsLock);
    if (std::numeric_limits<std::uint32_t>::max() == m_numChildStatementsInNeedData)
        VELMO_THROW(std::overflow_error("Too many NEED DATA statements."));
    ++m_numChildStatementsInNeedData;
}

void Connection::OnChildStatementExitingNeedData()
{
    CriticalSectionLock lock(m_childCountsLock);
    if (0 == m_numChildStatementsInNeedData)
        VELMO_FATAL("Assertion Failed: %s",
                    "Should not be called when no m_numChildStatementsInNeedData is 0.");
    --m_numChildStatementsInNeedData;
}

void Connection::NotifyCursorOpened()
{
    m_stateManager.NotifyCursorOpened();
}

void Connection::NotifyCursorClosed()
{
    m_stateManager.NotifyCursorClosed(1);
}

bool Connection::HasOpenCursors()
{
    return m_stateManager.HasOpenedCursors();
}

bool Connection::IsConnected()
{
    return m_stateManager.IsConnected();
}

void Connection::SetCursorNameForStatement(const velmo_wstring& in_cursorName, Statement* in_statement)
{
    ENTRANCE_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "SetCursorNameForStatement");
    const DSI::ConnectionValueRef maximum = GetInfo(SQL_MAX_CURSOR_NAME_LEN);
    if (nullptr != maximum)
    {
        const std::uint16_t length = maximum->GetUInt16Value();
        if ((0 != length) && (length < in_cursorName.GetLength()))
            VELMO_THROW(ErrorException(DIAG_INVALID_CURSOR_NAME, ODBC_ERROR, OdbcErrCursorNameTooLong));
    }
    // Under the cursor-name lock alone: the caller holds its statement's lock, which the statement-list lock
    // comes before, and the other statements' locks are never taken here.
    CriticalSectionLock lock(m_cursorNamesLock);
    for (AutoPtr<Statement>& statement : m_statements)
    {
        if ((statement.Get() != in_statement) && (statement->GetListedCursorName() == in_cursorName))
            VELMO_THROW(ErrorException(DIAG_DUPLICATE_CURSOR_NAME, ODBC_ERROR, OdbcErrDuplicateCursorName,
                                       std::vector<velmo_wstring>{in_cursorName}));
    }
    in_statement->SetCursorName(in_cursorName);
}

bool Connection::BeginTransaction(Statement* in_statement, bool in_isCatalogFunction)
{
    return m_transactionManager.BeginTransaction(in_statement, in_isCatalogFunction);
}

void Connection::CommitAllTransactions(bool in_isFromEnvironment)
{
    m_transactionManager.CommitAllTransactions(in_isFromEnvironment);
}

void Connection::RollbackAllTransactions(bool in_isFromEnvironment)
{
    m_transactionManager.RollbackAllTransactions(in_isFromEnvironment);
}

void Connection::NotifyStatementsOfTransactionEnd()
{
    m_transactionManager.NotifyStatementsOfTransactionEnd();
}

bool Connection::IsInTransaction()
{
    return m_transactionManager.IsInTransaction();
}

bool Connection::HasTransactionToEnd()
{
    return m_transactionManager.HasTransactionToEnd();
}

void Connection::SetAutoCommit(bool in_isAutoCommit)
{
    m_transactionManager.SetAutoCommit(in_isAutoCommit);
}

bool Connection::SupportsTransactions()
{
    const DSI::ConnectionValueRef capable = GetInfo(SQL_TXN_CAPABLE);
    return (nullptr != capable) && (SQL_TC_NONE != capable->GetUInt16Value());
}

void Connection::ResetConnection()
{
    m_transactionManager.ForgetUnknownEnd();
    if (m_transactionManager.HasTransactionToEnd())
    {
        try
        {
            m_transactionManager.RollbackAllTransactions(false);
        }
        catch (...)
        {
            m_transactionManager.SetSuspended();
            throw;
        }
    }
    m_dsiConnection->Reset();
    m_attributes->ResetToDefaults();
    if (IsAsyncEnabled())
        SetExecutionModeAtomic(false);
    SetAsyncEnableForStatements(false);
    m_isDelayedAutocommitOff = false;
    const DSI::ConnectionValueRef autocommit = m_attributes->GetAttribute(SQL_ATTR_AUTOCOMMIT);
    m_transactionManager.SetAutoCommit((nullptr == autocommit) ||
                                       (SQL_AUTOCOMMIT_ON == autocommit->GetUInt32Value()));
    m_transactionManager.ClearSuspended();
}

void Connection::SetDelayedAutocommitOff(bool in_isAutocommitOff)
{
    try
    {
        DEBUG_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "SetDelayedAutocommitOff", "in_autocommitSetting=%s",
                  in_isAutocommitOff ? "True" : "False");
    }
    catch (...)
    {
        EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_log, LOG_NAMESPACE, LOG_CLASS, "SetDelayedAutocommitOff");
    }
    m_isDelayedAutocommitOff = in_isAutocommitOff;
}

void Connection::ApplyDelayedAutocommitSetting()
{
    if (!m_isDelayedAutocommitOff || !SupportsTransactions())
        return;
    m_attributes->SetAttribute(SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF),
                               SQL_IS_INTEGER);
    const DSI::ConnectionValueRef autocommit = m_attributes->GetAttribute(SQL_ATTR_AUTOCOMMIT);
    VELMO_ASSERT(autocommit);
    m_transactionManager.SetAutoCommit(SQL_AUTOCOMMIT_ON == autocommit->GetUInt32Value());
}

DSI::ConnectionValueRef Connection::GetInfo(SQLUSMALLINT in_infoType)
{
    if (MayBeDriverOrEnvironmentInfo(in_infoType))
    {
        if (std::optional<std::int32_t> key = FindDSIKey(DRIVER_INFO_MAP, in_infoType))
            return DSI::ConnectionValueRef(
                m_dsiConnection->GetParentEnvironment()->GetParentDriver()->GetProperty(*key));
        if (std::optional<std::int32_t> key = FindDSIKey(ENVIRONMENT_INFO_MAP, in_infoType))
            return DSI::ConnectionValueRef(m_dsiConnection->GetParentEnvironment()->GetProperty(*key));
    }
    std::int32_t connectionKey = 0;
    if (DSI::LookupInfoTypeKey(in_infoType, connectionKey))
        return m_dsiConnection->GetProperty(connectionKey);
    CriticalSectionLock lock(m_infoLock);
    auto found = m_infoValues.find(in_infoType);
    return (m_infoValues.end() == found) ? nullptr : DSI::ConnectionValueRef(found->second.Get());
}

void Connection::UpdateDataSourceNameInfo()
{
    AutoPtr<AttributeData> name(AttributeData::MakeNewWStringAttrData(m_dsiConnection->GetDataSourceName()));
    CriticalSectionLock lock(m_infoLock);
    m_infoValues.insert_or_assign(static_cast<SQLUSMALLINT>(SQL_DATA_SOURCE_NAME), std::move(name));
}

void Connection::SetAsyncEnableForStatements(bool in_isAsyncEnabled)
{
    CriticalSectionLock lock(m_statementsLock);
    const SQLULEN value = in_isAsyncEnabled ? SQL_ASYNC_ENABLE_ON : SQL_ASYNC_ENABLE_OFF;
    for (AutoPtr<Statement>& statement : m_statements)
    {
        // Each statement keeps its own diagnostics.
        statement->SQLSetStmtAttrW(SQL_ATTR_ASYNC_ENABLE, reinterpret_cast<SQLPOINTER>(value),
                                   SQL_IS_UINTEGER);
    }
    m_asyncEnable = in_isAsyncEnabled;
}

bool Connection::GetAsyncEnable()
{
    CriticalSectionLock lock(m_statementsLock);
    return m_asyncEnable;
}

bool Connection::HasRunningAsyncWork()
{
    return IsTaskRunning() || HasRunningStatementTasks();
}

Connection::EndRefusal Connection::IsEndRefused(HandleEnd<PerThreadLife>& io_end, bool in_isConnectionFreed)
{
    if (!io_end.IsMarked())
        return EndRefusal::CALL_UNDER_WAY;
    // Marked: a poll may still be admitted until the checks below.
    StepUtilities::Step(in_isConnectionFreed ? "MarkEnd_SQLFreeHandle" : "MarkEnd_SQLDisconnect");
    EndRefusal refusal = EndRefusal::NONE;
    if (HasRunningStatementTasks() || AreStatementsWorking() || (in_isConnectionFreed && IsTaskRunning()))
        refusal = EndRefusal::STATEMENTS_WORKING;
    else if (!io_end.IsConfirmed())
        refusal = EndRefusal::CALL_UNDER_WAY;
    if (EndRefusal::NONE != refusal)
        io_end.Abandon();
    return refusal;
}

void Connection::RefuseEnd(const char* in_functionName, EndRefusal in_refusal)
{
    ERROR_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, in_functionName, "%s",
              (EndRefusal::STATEMENTS_WORKING == in_refusal)
                  ? "Refused: a task runs, or a statement waits for data at execution."
                  : "Refused: a call on the connection or on one of its statements or descriptors is under "
                    "way.");
    ThrowCallRefused();
}

bool Connection::HasRunningStatementTasks()
{
    CriticalSectionLock lock(m_statementsLock);
    return std::any_of(m_statements.begin(), m_statements.end(),
                       [](const AutoPtr<Statement>& in_statement) { return in_statement->IsTaskRunning(); });
}

TransactionWork::TransactionWork(Connection& io_connection) : m_gate(io_connection.GetTransactionGate())
{
    ConnectionTransactionManager& manager = io_connection.GetTransactionManager();
    for (;;)
    {
        m_gate.LockShared();
        if (!manager.IsEndPending())
            return;
        m_gate.UnlockShared();
        ExclusiveTransactionGateLock end(m_gate);
        manager.NotifyStatementsOfTransactionEnd();
    }
}

TransactionWork::~TransactionWork()
{
    m_gate.UnlockShared();
}

CancelableConnectionSection::CancelableConnectionSection(Connection& io_connection)
    : m_connection(io_connection)
{
    m_connection.SetCancelableFlag(true);
}

CancelableConnectionSection::~CancelableConnectionSection()
{
    m_connection.SetCancelableFlag(false);
}

NonCancelableConnectionSection::NonCancelableConnectionSection(Connection& io_connection)
    : m_connection(io_connection)
{
    m_connection.m_cancelLock.Enter();
    m_connection.m_isCancelable = false;
}

NonCancelableConnectionSection::~NonCancelableConnectionSection()
{
    m_connection.m_cancelLock.Leave();
}
} // namespace Velmo::ODBC
