#include "ODBC/Statement/Statement.h"

#include "DSI/Client/IDataEngine.h"
#include "DSI/DSIMessageSource.h"
#include "DSI/IConnection.h"
#include "DSI/IStatement.h"
#include "ODBC/Attributes/StatementAttributes.h"
#include "ODBC/Attributes/StatementAttributesInfo.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/ImplParamDescriptor.h"
#include "ODBC/Descriptor/ImplRowDescriptor.h"
#include "ODBC/ODBCDiagnostics/OperationFrame.h"
#include "Support/Logging.h"
#include "Support/PlatformAbstraction/CriticalSectionLock.h"
#include "Tools/Abort.h"

namespace Velmo::ODBC
{
using namespace Support;

namespace
{
constexpr const char LOG_NAMESPACE[] = "Velmo::ODBC";
constexpr const char LOG_CLASS[] = "Statement";
} // namespace

// Statements are not built yet: allocation fails with HYC00 before anything is registered.
Statement::Statement(Connection* in_connection)
    : m_parentConnection(in_connection),
      m_diagMgr(in_connection->GetDSIConnection()->GetMessageSource(), velmo_wstring::GetEmptyString(),
                velmo_wstring::GetEmptyString()),
      m_log(in_connection->GetLog())
{
    ThrowFuncNotSupported();
}

Statement::~Statement() = default;

#define VELMO_STATEMENT_NOT_BUILT(name)                                                                      \
    ENTRANCE_LOG_SWALLOW_EXCEPTIONS(m_log, LOG_NAMESPACE, LOG_CLASS, name);                                  \
    return RunODBCOperation(m_diagMgr, m_log, LOG_CLASS, name, FRAME_CLEAR_DIAGNOSTICS,                      \
                            []() -> SQLRETURN { ThrowFuncNotSupported(); })

SQLRETURN Statement::SQLBindCol(SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*)
{
    VELMO_STATEMENT_NOT_BUILT("SQLBindCol");
}

SQLRETURN Statement::SQLBindParameter(SQLUSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLULEN,
                                      SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*)
{
    VELMO_STATEMENT_NOT_BUILT("SQLBindParameter");
}

SQLRETURN Statement::SQLCancel()
{
    VELMO_STATEMENT_NOT_BUILT("SQLCancel");
}

SQLRETURN Statement::SQLCloseCursor()
{
    VELMO_STATEMENT_NOT_BUILT("SQLCloseCursor");
}

SQLRETURN Statement::SQLColAttributeW(SQLUSMALLINT, SQLUSMALLINT, SQLPOINTER, SQLSMALLINT, SQLSMALLINT*,
                                      SQLLEN*)
{
    VELMO_STATEMENT_NOT_BUILT("SQLColAttributeW");
}

SQLRETURN Statement::SQLDescribeColW(SQLUSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*, SQLSMALLINT*,
                                     SQLULEN*, SQLSMALLINT*, SQLSMALLINT*)
{
    VELMO_STATEMENT_NOT_BUILT("SQLDescribeColW");
}

SQLRETURN Statement::SQLDescribeParam(SQLUSMALLINT, SQLSMALLINT*, SQLULEN*, SQLSMALLINT*, SQLSMALLINT*)
{
    VELMO_STATEMENT_NOT_BUILT("SQLDescribeParam");
}

SQLRETURN Statement::SQLExecDirectW(SQLWCHAR*, SQLINTEGER)
{
    VELMO_STATEMENT_NOT_BUILT("SQLExecDirectW");
}

SQLRETURN Statement::SQLExecute()
{
    VELMO_STATEMENT_NOT_BUILT("SQLExecute");
}

SQLRETURN Statement::SQLExtendedFetch(SQLUSMALLINT, SQLLEN, SQLULEN*, SQLUSMALLINT*)
{
    VELMO_STATEMENT_NOT_BUILT("SQLExtendedFetch");
}

SQLRETURN Statement::SQLFetch()
{
    VELMO_STATEMENT_NOT_BUILT("SQLFetch");
}

SQLRETURN Statement::SQLFetchScroll(SQLSMALLINT, SQLLEN)
{
    VELMO_STATEMENT_NOT_BUILT("SQLFetchScroll");
}

SQLRETURN Statement::SQLFreeStmt(SQLUSMALLINT)
{
    VELMO_STATEMENT_NOT_BUILT("SQLFreeStmt");
}

SQLRETURN Statement::SQLGetCursorNameW(SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*)
{
    VELMO_STATEMENT_NOT_BUILT("SQLGetCursorNameW");
}

SQLRETURN Statement::SQLGetData(SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*)
{
    VELMO_STATEMENT_NOT_BUILT("SQLGetData");
}

SQLRETURN Statement::SQLGetStmtAttrW(SQLINTEGER, SQLPOINTER, SQLINTEGER, SQLINTEGER*)
{
    VELMO_STATEMENT_NOT_BUILT("SQLGetStmtAttrW");
}

SQLRETURN Statement::SQLMoreResults()
{
    VELMO_STATEMENT_NOT_BUILT("SQLMoreResults");
}

SQLRETURN Statement::SQLNumParams(SQLSMALLINT*)
{
    VELMO_STATEMENT_NOT_BUILT("SQLNumParams");
}

SQLRETURN Statement::SQLNumResultCols(SQLSMALLINT*)
{
    VELMO_STATEMENT_NOT_BUILT("SQLNumResultCols");
}

SQLRETURN Statement::SQLParamData(SQLPOINTER*)
{
    VELMO_STATEMENT_NOT_BUILT("SQLParamData");
}

SQLRETURN Statement::SQLPrepareW(SQLWCHAR*, SQLINTEGER)
{
    VELMO_STATEMENT_NOT_BUILT("SQLPrepareW");
}

SQLRETURN Statement::SQLPutData(SQLPOINTER, SQLLEN)
{
    VELMO_STATEMENT_NOT_BUILT("SQLPutData");
}

SQLRETURN Statement::SQLRowCount(SQLLEN*)
{
    VELMO_STATEMENT_NOT_BUILT("SQLRowCount");
}

SQLRETURN Statement::SQLSetCursorNameW(SQLWCHAR*, SQLSMALLINT)
{
    VELMO_STATEMENT_NOT_BUILT("SQLSetCursorNameW");
}

SQLRETURN Statement::SQLSetPos(SQLSETPOSIROW, SQLUSMALLINT, SQLUSMALLINT)
{
    VELMO_STATEMENT_NOT_BUILT("SQLSetPos");
}

SQLRETURN Statement::SQLSetStmtAttrW(SQLINTEGER, SQLPOINTER, SQLINTEGER)
{
    VELMO_STATEMENT_NOT_BUILT("SQLSetStmtAttrW");
}

SQLRETURN Statement::EndTransaction(SQLSMALLINT, bool)
{
    ENTRANCE_LOG_SWALLOW_EXCEPTIONS(m_log, LOG_NAMESPACE, LOG_CLASS, "EndTransaction");
    return RunODBCOperation(m_diagMgr, m_log, LOG_CLASS, "EndTransaction", FRAME_NONE,
                            []() -> SQLRETURN { ThrowFuncNotSupported(); });
}

SQLRETURN Statement::ExecuteCatalogFunction(std::int32_t, std::vector<Variant>&)
{
    VELMO_STATEMENT_NOT_BUILT("ExecuteCatalogFunction");
}

#undef VELMO_STATEMENT_NOT_BUILT

void Statement::DropDescriptor(AppDescriptor* in_descriptor)
{
    CriticalSectionLock lock(m_criticalSection);
    if (m_ard == in_descriptor)
        m_ard = m_implicitARD.Get();
    if (m_apd == in_descriptor)
        m_apd = m_implicitAPD.Get();
}

const velmo_wstring& Statement::GetCursorName()
{
    CriticalSectionLock lock(m_criticalSection);
    return m_cursorName;
}

void Statement::SetCursorName(const velmo_wstring&)
{
    ThrowFuncNotSupported();
}

void Statement::SetAPD(AppDescriptor*)
{
    ThrowFuncNotSupported();
}

void Statement::SetARD(AppDescriptor*)
{
    ThrowFuncNotSupported();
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
    ThrowFuncNotSupported();
}

bool Statement::IsCancelable()
{
    CriticalSectionLock lock(m_cancelCriticalSection);
    return m_isCancelable;
}

bool Statement::IsCursorOpen()
{
    // No state opens a cursor yet.
    return false;
}

DSI::IDataEngine* Statement::GetDataEngine()
{
    ThrowFuncNotSupported();
}

bool Statement::IsCursorDefiningAttribute(SQLINTEGER in_attribute)
{
    return StatementAttributesInfo::IsCursorDefiningAttribute(in_attribute);
}

bool Statement::IsNonCharNonBinaryParam(const SqlTypeMetadata*, const SqlCTypeMetadata*)
{
    ThrowFuncNotSupported();
}

void Statement::OnHandleSet() {}

CancelableStatementSection::CancelableStatementSection(Statement& io_statement, bool in_open)
    : m_statement(io_statement), m_isOpen(in_open)
{
    if (!m_isOpen)
        return;
    CriticalSectionLock lock(m_statement.m_cancelCriticalSection);
    if (m_statement.m_cancelRequested)
    {
        m_statement.m_dsiStatement->NotifyCancelCleared();
        m_statement.m_cancelRequested = false;
    }
    m_statement.m_isCancelable = true;
}

CancelableStatementSection::~CancelableStatementSection()
{
    if (!m_isOpen)
        return;
    CriticalSectionLock lock(m_statement.m_cancelCriticalSection);
    m_statement.m_isCancelable = false;
}

NonCancelableStatementSection::NonCancelableStatementSection(Statement& io_statement)
    : m_statement(io_statement)
{
    m_statement.m_cancelCriticalSection.Enter();
    try
    {
        if (m_statement.m_cancelRequested)
        {
            m_statement.m_dsiStatement->NotifyCancelCleared();
            m_statement.m_cancelRequested = false;
        }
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
