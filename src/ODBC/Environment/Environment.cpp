#include "ODBC/Environment/Environment.h"

#include "DSI/DSIDriverProperties.h"
#include "DSI/DSIEnvironment.h"
#include "DSI/DSIMessageSource.h"
#include "DSI/IConnection.h"
#include "DSI/IDriver.h"
#include "ODBC/Attributes/EnvironmentAttributes.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/Driver/ODBCNameTables.h"
#include "ODBC/Environment/EnvironmentState.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "ODBC/ODBCDiagnostics/OperationFrame.h"
#include "Support/Exceptions/SupportException.h"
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
constexpr const char LOG_CLASS[] = "Environment";

bool IsNoSecurityApi(const ErrorException& in_exception)
{
    return (SUPPORT_ERROR == in_exception.GetComponentId()) &&
           (velmo_wstring(GetSupportErrorRecord(VE_ERR_NO_SECURITY_API).m_messageKey) ==
            in_exception.GetDiagnostic().GetMessageKey());
}

// Whether the data-source driver asks for connections with the user's local credentials (property 20, bit 0).
bool UsesLocalCredentials(DSI::IDriver* in_driver)
{
    const AttributeData* value = nullptr;
    try
    {
        value = in_driver->GetProperty(DSI::DSI_DRIVER_USE_LOCAL_CREDENTIALS);
    }
    catch (const ErrorException&)
    {
        return false;
    }
    const std::uint32_t bits = (ATTR_UINT32 == value->GetAttributeType())
                                   ? value->GetUInt32Value()
                                   : static_cast<std::uint32_t>(value->GetInt32Value());
    return 0 != (bits & 1u);
}
} // namespace

Environment::Environment(AutoPtr<DSI::DSIEnvironment> in_dsiEnvironment)
    : m_dsiEnvironment(std::move(in_dsiEnvironment)), m_state(new EnvironmentState1Allocated(this)),
      m_log(m_dsiEnvironment->GetLog()),
      m_diagMgr(m_dsiEnvironment->GetMessageSource(), velmo_wstring::GetEmptyString(),
                velmo_wstring::GetEmptyString()),
      m_attributes(new EnvironmentAttributes(this))
{
}

Environment::~Environment()
{
    // The handles leave the driver's map before the connections are destroyed, so that no later call can
    // reach a destroyed connection.
    std::vector<AutoPtr<Connection>> connections;
    connections.swap(m_connections);
    for (AutoPtr<Connection>& connection : connections)
    {
        if ((GetUnsetHandle() != connection->GetHandle()) && Driver::HasDriver())
            Driver::GetDriverUnlocked()->UnregisterConnection(connection->GetHandle());
        connection.Reset();
    }
    m_state.Reset();
    m_attributes.Reset();
    m_dsiEnvironment.Reset();
}

SQLRETURN Environment::SQLAllocHandle(SQLSMALLINT in_handleType, SQLHANDLE in_inputHandle,
                                      SQLHANDLE* out_handle)
{
    ENTRANCE_LOG_SWALLOW_EXCEPTIONS(m_log, LOG_NAMESPACE, LOG_CLASS, "SQLAllocHandle");
    return RunODBCOperation(m_diagMgr, m_log, LOG_CLASS, "SQLAllocHandle",
                            FRAME_CLEAR_DIAGNOSTICS | FRAME_ONLY_GENERAL_ERROR,
                            [&]
                            {
                                CriticalSectionLock lock(m_environmentLock);
                                EnvironmentState::Transition transition =
                                    m_state->SQLAllocHandle(in_handleType, in_inputHandle, out_handle);
                                if (!transition.first.IsNull())
                                    m_state = std::move(transition.first);
                                return transition.second;
                            });
}

SQLRETURN Environment::SQLFreeHandle(SQLSMALLINT in_handleType, SQLHANDLE in_handle)
{
    ENTRANCE_LOG_SWALLOW_EXCEPTIONS(m_log, LOG_NAMESPACE, LOG_CLASS, "SQLFreeHandle");
    // Destroyed after the environment's lock is released: a connection's destructor takes the locks of its
    // children's lists and of the attribute stores.
    AutoPtr<Connection> removed;
    return RunODBCOperation(m_diagMgr, m_log, LOG_CLASS, "SQLFreeHandle", FRAME_CLEAR_DIAGNOSTICS,
                            [&]() -> SQLRETURN
                            {
                                CriticalSectionLock lock(m_environmentLock);
                                AutoPtr<EnvironmentState> next =
                                    m_state->SQLFreeHandle(in_handleType, in_handle, removed);
                                if (!next.IsNull())
                                    m_state = std::move(next);
                                return SQL_SUCCESS;
                            });
}

SQLRETURN Environment::SQLEndTran(SQLSMALLINT in_completionType)
{
    ENTRANCE_LOG_SWALLOW_EXCEPTIONS(m_log, LOG_NAMESPACE, LOG_CLASS, "SQLEndTran");
    return RunODBCOperation(m_diagMgr, m_log, LOG_CLASS, "SQLEndTran", FRAME_CLEAR_DIAGNOSTICS,
                            [&]
                            {
                                CriticalSectionLock lock(m_environmentLock);
                                EnvironmentState::Transition transition =
                                    m_state->SQLEndTran(in_completionType);
                                if (!transition.first.IsNull())
                                    m_state = std::move(transition.first);
                                return transition.second;
                            });
}

SQLRETURN Environment::SQLGetEnvAttr(SQLINTEGER in_attribute, SQLPOINTER out_value,
                                     SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength)
{
    ENTRANCE_LOG_SWALLOW_EXCEPTIONS(m_log, LOG_NAMESPACE, LOG_CLASS, "SQLGetEnvAttr");
    return RunODBCOperation(
        m_diagMgr, m_log, LOG_CLASS, "SQLGetEnvAttr", FRAME_CLEAR_DIAGNOSTICS | FRAME_NO_DATA,
        [&]() -> SQLRETURN
        {
            INFO_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "SQLGetEnvAttr", "Attribute: %s (%d)",
                     GetEnvironmentAttributeName(in_attribute), in_attribute);
            CriticalSectionLock lock(m_environmentLock);
            m_state->SQLGetEnvAttr(in_attribute, out_value, in_bufferLength, out_stringLength);
            return SQL_SUCCESS;
        });
}

SQLRETURN Environment::SQLSetEnvAttr(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength)
{
    ENTRANCE_LOG_SWALLOW_EXCEPTIONS(m_log, LOG_NAMESPACE, LOG_CLASS, "SQLSetEnvAttr");
    return RunODBCOperation(m_diagMgr, m_log, LOG_CLASS, "SQLSetEnvAttr", FRAME_CLEAR_DIAGNOSTICS,
                            [&]() -> SQLRETURN
                            {
                                INFO_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "SQLSetEnvAttr",
                                         "Attribute: %s (%d)", GetEnvironmentAttributeName(in_attribute),
                                         in_attribute);
                                CriticalSectionLock lock(m_environmentLock);
                                m_state->SQLSetEnvAttr(in_attribute, in_value, in_stringLength);
                                return SQL_SUCCESS;
                            });
}

void Environment::BeginTransaction(Connection* in_connection)
{
    VELMO_ASSERT(in_connection);
    // A connection that cannot answer does not support several transactions, or any.
    const DSI::ConnectionValueRef multipleActive = in_connection->GetInfo(SQL_MULTIPLE_ACTIVE_TXN);
    const bool isMultipleActive =
        (nullptr != multipleActive) && (velmo_wstring(u"Y") == multipleActive->GetWStringValue());
    CriticalSectionLock lock(m_transactionLock);
    const bool isHeld = m_transactionHolders.end() !=
                        std::find(m_transactionHolders.begin(), m_transactionHolders.end(), in_connection);
    if ((m_transactionHolders.size() > (isHeld ? 1u : 0u)) && !isMultipleActive)
        ThrowODBCInternalException(ODBCInternalException(OdbcErrMultipleTransNotSupported));
    const DSI::ConnectionValueRef capable = in_connection->GetInfo(SQL_TXN_CAPABLE);
    if ((nullptr == capable) || (SQL_TC_NONE == capable->GetUInt16Value()))
        VELMO_THROW(ErrorException(DIAG_OPTL_FEAT_NOT_IMPLD, ODBC_ERROR, OdbcErrTransNotSupported));
    if (!isHeld)
        m_transactionHolders.push_back(in_connection);
}

void Environment::EndTransaction(const Connection* in_connection)
{
    CriticalSectionLock lock(m_transactionLock);
    std::erase(m_transactionHolders, in_connection);
}

void Environment::AddConnection(AutoPtr<Connection> in_connection)
{
    VELMO_ASSERT(!in_connection.IsNull());
    m_connections.push_back(std::move(in_connection));
}

AutoPtr<Connection> Environment::RemoveConnection(Connection* in_connection)
{
    CriticalSectionLock lock(m_environmentLock);
    auto found =
        std::find_if(m_connections.begin(), m_connections.end(),
                     [&](const AutoPtr<Connection>& in_entry) { return in_entry.Get() == in_connection; });
    if (m_connections.end() == found)
        return AutoPtr<Connection>();
    AutoPtr<Connection> removed = std::move(*found);
    m_connections.erase(found);
    return removed;
}

std::size_t Environment::GetConnectionCount()
{
    CriticalSectionLock lock(m_environmentLock);
    return m_connections.size();
}

SQLRETURN Environment::EndTransactionOnAll(SQLSMALLINT in_completionType)
{
    CriticalSectionLock lock(m_environmentLock);
    for (AutoPtr<Connection>& connection : m_connections)
    {
        if (!connection->HasTransactionToEnd())
            continue;
        // A call on the connection: not while it is being ended, and no end of it meanwhile.
        PerThreadLife& life = connection->GetLife();
        if (!life.EnterCall())
        {
            ERROR_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "SQLEndTran", "%s",
                      "Refused: a connection with a transaction is being ended.");
            ThrowCallRefused();
        }
        SQLRETURN result = SQL_ERROR;
        try
        {
            result = connection->SQLEndTran(SQL_HANDLE_ENV, in_completionType);
        }
        catch (...)
        {
            life.LeaveCall();
            throw;
        }
        life.LeaveCall();
        if (SQL_SUCCESS != result)
            return result;
    }
    return SQL_SUCCESS;
}

SQLRETURN Environment::CommitAllConnections()
{
    return EndTransactionOnAll(SQL_COMMIT);
}

SQLRETURN Environment::RollbackAllConnections()
{
    return EndTransactionOnAll(SQL_ROLLBACK);
}

void Environment::AllocateConnection(SQLHANDLE* out_handle)
{
    VELMO_ASSERT(out_handle);
    DSI::IDriver* dsiDriver = m_dsiEnvironment->GetParentDriver();
    AutoPtr<ICredentials> credentials;
    if (UsesLocalCredentials(dsiDriver))
    {
        try
        {
            AutoPtr<ICredentialFactory> factory = dsiDriver->CreateCredentialFactory();
            credentials = factory->GetLocalCredentials();
        }
        catch (const SupportException& e)
        {
            if (!IsNoSecurityApi(e))
                VELMO_RETHROW();
            // This platform has no security package of its own: connections go on without local credentials.
            INFO_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "AllocateConnection",
                     "No security API: the connection is made without local credentials.");
        }
    }

    // The credentials are handed to the DSI connection, not given: the connection owns them and keeps them
    // until after its DSI connection is gone.
    AutoPtr<DSI::IConnection> dsiConnection = credentials.IsNull()
                                                  ? m_dsiEnvironment->CreateConnection()
                                                  : m_dsiEnvironment->CreateConnection(credentials.Get());
    DSI::IConnection* dsiConnectionPointer = dsiConnection.Get();
    AutoPtr<Connection> connection(new Connection(this, std::move(dsiConnection), std::move(credentials)));
    Connection* connectionPointer = connection.Get();
    dsiConnectionPointer->SetWarningListener(&connectionPointer->GetDiagManager());
    AddConnection(std::move(connection));
    try
    {
        *out_handle = Driver::GetDriverUnlocked()->RegisterConnection(connectionPointer);
    }
    catch (...)
    {
        RemoveConnection(connectionPointer);
        VELMO_RETHROW();
    }
}

bool Environment::HasRunningAsyncWork()
{
    CriticalSectionLock lock(m_environmentLock);
    return std::any_of(m_connections.begin(), m_connections.end(),
                       [](const AutoPtr<Connection>& in_connection)
                       { return in_connection->HasRunningAsyncWork(); });
}

bool Environment::TryEnd()
{
    CriticalSectionLock lock(m_environmentLock);
    if (!m_life.TryBeginEnd())
        return false;
    std::size_t marked = 0;
    while ((marked < m_connections.size()) && m_connections[marked]->GetLife().TryBeginEnd())
        ++marked;
    const bool isRefused = (m_connections.size() != marked) ||
                           std::any_of(m_connections.begin(), m_connections.end(),
                                       [](const AutoPtr<Connection>& in_connection)
                                       { return in_connection->HasRunningAsyncWork(); }) ||
                           !m_life.IsUndisturbed() ||
                           !std::all_of(m_connections.begin(), m_connections.end(),
                                        [](const AutoPtr<Connection>& in_connection)
                                        { return in_connection->GetLife().IsUndisturbed(); });
    if (!isRefused)
        return true;
    for (std::size_t i = 0; i < marked; ++i)
        m_connections[i]->GetLife().FinishEnd();
    m_life.FinishEnd();
    return false;
}

void Environment::FinishEnd()
{
    CriticalSectionLock lock(m_environmentLock);
    for (AutoPtr<Connection>& connection : m_connections)
        connection->GetLife().FinishEnd();
    m_life.FinishEnd();
}
} // namespace Velmo::ODBC
