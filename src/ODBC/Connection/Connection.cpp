#include "ODBC/Connection/Connection.h"

#include "DSI/DSIMessageSource.h"
#include "DSI/IConnection.h"
#include "ODBC/Attributes/ConnectionAttributes.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/Environment/Environment.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "ODBC/ODBCDiagnostics/OperationFrame.h"
#include "ODBC/Statement/Statement.h"
#include "Support/Logging.h"
#include "Support/PlatformAbstraction/CriticalSectionLock.h"
#include "Support/Security/ICredentials.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace Velmo::ODBC
{
using namespace Support;

namespace
{
constexpr const char LOG_NAMESPACE[] = "Velmo::ODBC";
constexpr const char LOG_CLASS[] = "Connection";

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

// The frame of an operation the connection does not carry out yet.
SQLRETURN RunNotBuilt(DiagManager& io_diagnostics, ILogger* in_log, const char* in_function)
{
    ENTRANCE_LOG_SWALLOW_EXCEPTIONS(in_log, LOG_NAMESPACE, LOG_CLASS, in_function);
    return RunODBCOperation(io_diagnostics, in_log, LOG_CLASS, in_function, FRAME_CLEAR_DIAGNOSTICS,
                            []() -> SQLRETURN { ThrowFuncNotSupported(); });
}
} // namespace

Connection::Connection(Environment* in_environment, AutoPtr<DSI::IConnection> in_dsiConnection,
                       AutoPtr<ICredentials> in_credentials)
    : m_credentials(std::move(in_credentials)), m_dsiConnection(std::move(in_dsiConnection)),
      m_diagMgr(m_dsiConnection->GetMessageSource(), velmo_wstring::GetEmptyString(),
                velmo_wstring::GetEmptyString()),
      m_environment(in_environment), m_log(m_dsiConnection->GetLog()),
      m_ansiEncoding(velmo_wstring::GetAppCharEncoding())
{
    VELMO_ASSERT(in_environment);
    m_attributes.Reset(new ConnectionAttributes(this, in_environment->GetAttributes()));
    m_diagMgr.SetODBCVersion(in_environment->GetDiagManager().GetODBCVersion());
    m_diagMgr.SetLocale(in_environment->GetDiagManager().GetLocale());
}

template <class TChild> void Connection::DestroyChild(AutoPtr<TChild> in_child, bool in_unregister)
{
    if (in_unregister && (GetUnsetHandle() != in_child->GetHandle()) && Driver::HasDriver())
        UnregisterHandle(*Driver::GetDriverUnlocked(), *in_child);
    in_child.Reset();
}

Connection::~Connection()
{
    try
    {
        DeleteAllStatements();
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
    m_credentials.Reset();
}

SQLRETURN Connection::SQLAllocHandle(SQLSMALLINT, SQLHANDLE, SQLHANDLE*)
{
    return RunNotBuilt(m_diagMgr, m_log, "SQLAllocHandle");
}

SQLRETURN Connection::SQLBrowseConnectW(SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*)
{
    return RunNotBuilt(m_diagMgr, m_log, "SQLBrowseConnectW");
}

SQLRETURN Connection::SQLConnectW(SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT)
{
    return RunNotBuilt(m_diagMgr, m_log, "SQLConnectW");
}

SQLRETURN Connection::SQLDisconnect()
{
    return RunNotBuilt(m_diagMgr, m_log, "SQLDisconnect");
}

SQLRETURN Connection::SQLDriverConnectW(SQLHWND, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*,
                                        SQLUSMALLINT)
{
    return RunNotBuilt(m_diagMgr, m_log, "SQLDriverConnectW");
}

SQLRETURN Connection::SQLEndTran(SQLSMALLINT, SQLSMALLINT)
{
    return RunNotBuilt(m_diagMgr, m_log, "SQLEndTran");
}

SQLRETURN Connection::SQLExecDirectW(Statement*, SQLWCHAR*, SQLINTEGER)
{
    return RunNotBuilt(m_diagMgr, m_log, "SQLExecDirectW");
}

SQLRETURN Connection::SQLExecute(Statement*)
{
    return RunNotBuilt(m_diagMgr, m_log, "SQLExecute");
}

SQLRETURN Connection::SQLFreeHandle(SQLSMALLINT, SQLHANDLE)
{
    return RunNotBuilt(m_diagMgr, m_log, "SQLFreeHandle");
}

SQLRETURN Connection::SQLGetConnectAttr(SQLINTEGER, SQLPOINTER, SQLINTEGER, SQLINTEGER*)
{
    return RunNotBuilt(m_diagMgr, m_log, "SQLGetConnectAttr");
}

SQLRETURN Connection::SQLGetFunctions(SQLUSMALLINT, SQLUSMALLINT*)
{
    return RunNotBuilt(m_diagMgr, m_log, "SQLGetFunctions");
}

SQLRETURN Connection::SQLGetInfoW(SQLUSMALLINT, SQLPOINTER, SQLSMALLINT, SQLSMALLINT*)
{
    return RunNotBuilt(m_diagMgr, m_log, "SQLGetInfoW");
}

SQLRETURN Connection::SQLNativeSqlW(SQLWCHAR*, SQLINTEGER, SQLWCHAR*, SQLINTEGER, SQLINTEGER*)
{
    return RunNotBuilt(m_diagMgr, m_log, "SQLNativeSqlW");
}

SQLRETURN Connection::SQLSetConnectAttr(SQLINTEGER, SQLPOINTER, SQLINTEGER)
{
    return RunNotBuilt(m_diagMgr, m_log, "SQLSetConnectAttr");
}

SQLRETURN Connection::ExecuteCatalogFunction(Statement*, std::int32_t, std::vector<Variant>&)
{
    return RunNotBuilt(m_diagMgr, m_log, "ExecuteCatalogFunction");
}

void Connection::AddStatement(Statement* in_statement)
{
    AutoPtr<Statement> statement(in_statement);
    VELMO_ASSERT(in_statement);
    CriticalSectionLock lock(m_statementsLock);
    VELMO_ASSERT(m_statements.end() == std::find_if(m_statements.begin(), m_statements.end(),
                                                    [&](const AutoPtr<Statement>& in_entry)
                                                    { return in_entry.Get() == in_statement; }));
    m_statements.push_back(std::move(statement));
}

void Connection::DeleteStatement(Statement* in_statement)
{
    AutoPtr<Statement> statement;
    {
        CriticalSectionLock lock(m_statementsLock);
        statement = TakeOut(m_statements, in_statement, OdbcErrInvalidStmt);
    }
    // Its handle is removed by the caller that frees it.
    DestroyChild(std::move(statement), false);
}

void Connection::DeleteAllStatements()
{
    std::vector<AutoPtr<Statement>> statements;
    {
        CriticalSectionLock lock(m_statementsLock);
        statements.swap(m_statements);
    }
    for (AutoPtr<Statement>& statement : statements)
        DestroyChild(std::move(statement), true);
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
    // Its handle is removed by the caller that frees it.
    DestroyChild(std::move(descriptor), false);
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
    CriticalSectionLock lock(m_childCountsLock);
    ++m_numOpenCursors;
}

void Connection::NotifyCursorClosed()
{
    CriticalSectionLock lock(m_childCountsLock);
    VELMO_ASSERT(m_numOpenCursors > 0);
    --m_numOpenCursors;
}

bool Connection::HasOpenCursors()
{
    CriticalSectionLock lock(m_childCountsLock);
    return 0 != m_numOpenCursors;
}

bool Connection::IsConnected()
{
    // No connect is carried out yet.
    return false;
}

void Connection::SetCursorNameForStatement(const velmo_wstring&, Statement*)
{
    ThrowFuncNotSupported();
}

bool Connection::BeginTransaction(Statement*)
{
    ThrowFuncNotSupported();
}

void Connection::CommitAllTransactions(bool)
{
    ThrowFuncNotSupported();
}

void Connection::RollbackAllTransactions(bool)
{
    ThrowFuncNotSupported();
}

void Connection::NotifyStatementsOfTransactionEnd()
{
    ThrowFuncNotSupported();
}

bool Connection::IsInTransaction()
{
    // No transaction can be begun yet.
    return false;
}

void Connection::SetAutoCommit(bool)
{
    ThrowFuncNotSupported();
}

bool Connection::SupportsTransactions()
{
    const AttributeData* capable = GetInfo(SQL_TXN_CAPABLE);
    return (nullptr != capable) && (SQL_TC_NONE != capable->GetUInt16Value());
}

void Connection::SetDelayedAutocommitOff(bool in_isAutocommitOff)
{
    m_isDelayedAutocommitOff = in_isAutocommitOff;
}

void Connection::ApplyDelayedAutocommitSetting()
{
    ThrowFuncNotSupported();
}

const AttributeData* Connection::GetInfo(SQLUSMALLINT)
{
    // No information source is consulted yet.
    return nullptr;
}

void Connection::UpdateDataSourceNameInfo()
{
    ThrowFuncNotSupported();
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
    if (IsTaskRunning())
        return true;
    CriticalSectionLock lock(m_statementsLock);
    return std::any_of(m_statements.begin(), m_statements.end(),
                       [](const AutoPtr<Statement>& in_statement) { return in_statement->IsTaskRunning(); });
}

CancelableConnectionSection::CancelableConnectionSection(Connection& io_connection)
    : m_connection(io_connection)
{
    CriticalSectionLock lock(m_connection.m_cancelLock);
    m_connection.m_isCancelable = true;
}

CancelableConnectionSection::~CancelableConnectionSection()
{
    CriticalSectionLock lock(m_connection.m_cancelLock);
    m_connection.m_isCancelable = false;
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
