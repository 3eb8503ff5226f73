#pragma once
// The object behind an environment handle: it owns the DSI environment, its attribute store, its diagnostics
// and every connection allocated on it, carries out SQLAllocHandle (connections), SQLFreeHandle (one of its
// connections), SQLEndTran, SQLGetEnvAttr and SQLSetEnvAttr through its two states (E1 without connections,
// E2 with), and knows which of its connections hold a transaction.
//
// The calls on the environment handle (SQLGetEnvAttr, SQLSetEnvAttr, SQLEndTran, SQLAllocHandle of a
// connection) are counted on its life (HandleLife.h). SQLFreeHandle of the environment marks it and each of
// its connections ending before anything else, and refuses (HY010) while a call on the environment or on one
// of its connections, statements or descriptors is under way. SQLEndTran on the environment ends each
// connection's transaction as a call on that connection (counted on its life): it is refused with HY010 when
// a connection with a transaction to end is being ended itself (SQLDisconnect or its free on another thread).
//
// Lock order: the environment lock, then a connection's locks, then the driver's map locks. The
// transaction lock is independent and held only for the set of connections that hold a transaction.

#include "ODBC/Driver/HandleLife.h"
#include "ODBC/Driver/ObjectWithHandle.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/ODBCHeaders.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/CriticalSection.h"

#include <cstdint>
#include <vector>

namespace Velmo::DSI
{
class DSIEnvironment;
}

namespace Velmo::Support
{
class ILogger;
}

namespace Velmo::ODBC
{
class Connection;
class EnvironmentAttributes;
class EnvironmentState;

class Environment : public ObjectWithHandle
{
  public:
    explicit Environment(Support::AutoPtr<DSI::DSIEnvironment> in_dsiEnvironment);
    // Unregisters and destroys every connection still listed, then the rest.
    ~Environment() override;

    // The five ODBC operations: each clears the diagnostics, runs under the environment lock and posts its
    // failures on the environment.
    SQLRETURN SQLAllocHandle(SQLSMALLINT in_handleType, SQLHANDLE in_inputHandle, SQLHANDLE* out_handle);
    SQLRETURN SQLFreeHandle(SQLSMALLINT in_handleType, SQLHANDLE in_handle);
    SQLRETURN SQLEndTran(SQLSMALLINT in_completionType);
    SQLRETURN SQLGetEnvAttr(SQLINTEGER in_attribute, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                            SQLINTEGER* out_stringLength);
    SQLRETURN SQLSetEnvAttr(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength);

    // A connection begins a transaction: refused with HY000 "MultipleTransNotSupported" when another
    // connection holds one and the data source cannot run several (SQL_MULTIPLE_ACTIVE_TXN not "Y"), and with
    // HYC00 "TransNotSupported" when it has no transactions.
    void BeginTransaction(Connection* in_connection);
    // The connection holds no transaction any more: it ended, was abandoned, or the connection is going.
    // Each connection is counted once, so ending twice, or ending one that never began, changes nothing.
    void EndTransaction(const Connection* in_connection);

    EnvironmentAttributes* GetAttributes() { return m_attributes.Get(); }
    Support::ILogger* GetLog() { return m_log; }
    DiagManager& GetDiagManager() { return m_diagMgr; }
    DSI::DSIEnvironment* GetDSIEnvironment() { return m_dsiEnvironment.Get(); }
    Support::CriticalSection& GetEnvironmentLock() { return m_environmentLock; }

    // The connection list; the caller holds the environment lock.
    void AddConnection(Support::AutoPtr<Connection> in_connection);
    // Takes the connection out of the list and hands it over (null for one not listed); the caller destroys
    // it after releasing the environment's lock.
    Support::AutoPtr<Connection> RemoveConnection(Connection* in_connection);
    std::size_t GetConnectionCount();

    // SQLEndTran on every connection in a transaction, in allocation order, until one does not return
    // SQL_SUCCESS; that code is the result.
    SQLRETURN CommitAllConnections();
    SQLRETURN RollbackAllConnections();

    // Creates a connection over a new DSI connection (with the user's local credentials when the data-source
    // driver asks for them and the platform has them), lists it and registers it; out_handle receives its
    // handle. Used by the states; the caller holds the environment lock.
    void AllocateConnection(SQLHANDLE* out_handle);

    // Whether a task of any connection of the environment, or of their statements, is still running.
    bool HasRunningAsyncWork();
    // The count of the calls under way on the environment handle, and the mark of its free.
    OneWordLife& GetLife() { return m_life; }
    // Marks the environment and every connection ending (HandleLife.h) before the environment is destroyed
    // with them: false, with no mark left, when a call on the environment or on one of its connections,
    // statements or descriptors is under way or was admitted since the marks, or a task runs.
    bool TryEnd();
    // Clears the marks of TryEnd when the environment stays.
    void FinishEnd();

  private:
    SQLRETURN EndTransactionOnAll(SQLSMALLINT in_completionType);

    Support::AutoPtr<DSI::DSIEnvironment> m_dsiEnvironment;
    // The connections that hold a transaction, each once.
    std::vector<const Connection*> m_transactionHolders;
    Support::CriticalSection m_transactionLock;
    Support::AutoPtr<EnvironmentState> m_state;
    Support::ILogger* m_log;
    DiagManager m_diagMgr;
    Support::AutoPtr<EnvironmentAttributes> m_attributes;
    Support::CriticalSection m_environmentLock;
    std::vector<Support::AutoPtr<Connection>> m_connections;
    OneWordLife m_life;
};
} // namespace Velmo::ODBC
