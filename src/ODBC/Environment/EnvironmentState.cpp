#include "ODBC/Environment/EnvironmentState.h"

#include "ODBC/Attributes/EnvironmentAttributes.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/Environment/Environment.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "Support/Exceptions/ExceptionTrace.h"
#include "Support/Logging.h"
#include "Tools/Trace.h"

namespace Velmo::ODBC
{
using namespace Support;

namespace
{
constexpr const char LOG_NAMESPACE[] = "Velmo::ODBC";
} // namespace

EnvironmentState::~EnvironmentState() = default;

void EnvironmentState::SQLGetEnvAttr(SQLINTEGER in_attribute, SQLPOINTER out_value,
                                     SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength)
{
    ENTRANCE_LOG(m_environment->GetLog(), LOG_NAMESPACE, "EnvironmentState", "SQLGetEnvAttr");
    m_environment->GetAttributes()->GetAttribute(in_attribute, out_value, in_bufferLength, out_stringLength);
}

void EnvironmentState::AllocateConnection(SQLSMALLINT in_handleType, SQLHANDLE* out_handle)
{
    if (SQL_HANDLE_DBC != in_handleType)
        ThrowODBCInternalException(ODBCInternalException(OdbcErrAllocNonConnInEnv));
    m_environment->AllocateConnection(out_handle);
}

EnvironmentState::Transition EnvironmentState1Allocated::SQLAllocHandle(SQLSMALLINT in_handleType, SQLHANDLE,
                                                                        SQLHANDLE* out_handle)
{
    // Made first, so that nothing can fail once the connection exists.
    AutoPtr<EnvironmentState> next(new EnvironmentState2Connection(m_environment));
    AllocateConnection(in_handleType, out_handle);
    return {std::move(next), SQL_SUCCESS};
}

EnvironmentState::Transition EnvironmentState1Allocated::SQLEndTran(SQLSMALLINT)
{
    // Nothing to end: an error without a record.
    return {AutoPtr<EnvironmentState>(), SQL_ERROR};
}

AutoPtr<EnvironmentState> EnvironmentState1Allocated::SQLFreeHandle(SQLSMALLINT, SQLHANDLE,
                                                                    AutoPtr<Connection>&)
{
    ThrowODBCInternalException(ODBCInternalException(OdbcErrInvalidFreeHandleOperationInEnvAllocState));
}

void EnvironmentState1Allocated::SQLSetEnvAttr(SQLINTEGER in_attribute, SQLPOINTER in_value,
                                               SQLINTEGER in_stringLength)
{
    ENTRANCE_LOG(m_environment->GetLog(), LOG_NAMESPACE, "EnvironmentState1Allocated", "SQLSetEnvAttr");
    m_environment->GetAttributes()->SetAttribute(in_attribute, in_value, in_stringLength);
}

EnvironmentState::Transition EnvironmentState2Connection::SQLAllocHandle(SQLSMALLINT in_handleType, SQLHANDLE,
                                                                         SQLHANDLE* out_handle)
{
    AllocateConnection(in_handleType, out_handle);
    return {AutoPtr<EnvironmentState>(), SQL_SUCCESS};
}

EnvironmentState::Transition EnvironmentState2Connection::SQLEndTran(SQLSMALLINT in_completionType)
{
    if ((SQL_COMMIT != in_completionType) && (SQL_ROLLBACK != in_completionType))
        VELMO_THROW(ErrorException(DIAG_INVALID_TRANSACTION_OPCODE, ODBC_ERROR, OdbcErrInvalidTransType,
                                   NumberParameter(in_completionType)));
    try
    {
        const SQLRETURN result = (SQL_COMMIT == in_completionType) ? m_environment->CommitAllConnections()
                                                                   : m_environment->RollbackAllConnections();
        return {AutoPtr<EnvironmentState>(), result};
    }
    catch (...)
    {
        // Each connection keeps its own diagnostics; the environment reports only the failure.
        EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_environment->GetLog(), LOG_NAMESPACE,
                                         "EnvironmentState2Connection", "SQLEndTran");
        return {AutoPtr<EnvironmentState>(), SQL_ERROR};
    }
}

AutoPtr<EnvironmentState> EnvironmentState2Connection::SQLFreeHandle(SQLSMALLINT, SQLHANDLE in_handle,
                                                                     AutoPtr<Connection>& out_removed)
{
    Driver* driver = Driver::GetDriverUnlocked();
    Connection* connection = driver->GetConnection(in_handle);
    if ((nullptr == connection) || (m_environment != connection->GetParentEnvironment()))
        ThrowODBCInternalException(ODBCInternalException(OdbcErrInvalidConn));
    // The handle leaves the map before the connection is destroyed.
    driver->UnregisterConnection(in_handle);
    out_removed = m_environment->RemoveConnection(connection);
    if (0 == m_environment->GetConnectionCount())
        return AutoPtr<EnvironmentState>(new EnvironmentState1Allocated(m_environment));
    return AutoPtr<EnvironmentState>();
}

void EnvironmentState2Connection::SQLSetEnvAttr(SQLINTEGER, SQLPOINTER, SQLINTEGER)
{
    VELMO_THROW(ErrorException(DIAG_FUNC_SQNCE_ERR, ODBC_ERROR, OdbcErrFuncSeqErr));
}
} // namespace Velmo::ODBC
