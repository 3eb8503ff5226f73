#pragma once
// The states of an environment: E1 (no connection) and E2 (one or more). A state holds no data; an
// operation that changes the state returns the next one, which the environment installs.

#include "ODBC/ODBCHeaders.h"
#include "Support/AutoPtr.h"

#include <utility>

namespace Velmo::ODBC
{
class Connection;
class Environment;

class EnvironmentState
{
  public:
    // The next state (null: no change) and the operation's return code.
    using Transition = std::pair<Support::AutoPtr<EnvironmentState>, SQLRETURN>;

    explicit EnvironmentState(Environment* in_environment) : m_environment(in_environment) {}
    virtual ~EnvironmentState();

    EnvironmentState(const EnvironmentState&) = delete;
    EnvironmentState& operator=(const EnvironmentState&) = delete;

    virtual Transition SQLAllocHandle(SQLSMALLINT in_handleType, SQLHANDLE in_inputHandle,
                                      SQLHANDLE* out_handle) = 0;
    virtual Transition SQLEndTran(SQLSMALLINT in_completionType) = 0;
    // The freed connection is handed over in out_removed, for the caller to destroy after it has released the
    // environment's lock.
    virtual Support::AutoPtr<EnvironmentState> SQLFreeHandle(SQLSMALLINT in_handleType, SQLHANDLE in_handle,
                                                             Support::AutoPtr<Connection>& out_removed) = 0;
    virtual void SQLSetEnvAttr(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength) = 0;

    // The same in both states: reads the attribute store.
    void SQLGetEnvAttr(SQLINTEGER in_attribute, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                       SQLINTEGER* out_stringLength);

  protected:
    // Allocates a connection (only SQL_HANDLE_DBC: another type throws HY000 "AllocNonConnInEnv").
    void AllocateConnection(SQLSMALLINT in_handleType, SQLHANDLE* out_handle);

    Environment* m_environment;
};

// E1: no connection. Allocation leads to E2; SQLEndTran fails without a record; freeing a connection is an
// internal error.
class EnvironmentState1Allocated : public EnvironmentState
{
  public:
    using EnvironmentState::EnvironmentState;

    Transition SQLAllocHandle(SQLSMALLINT in_handleType, SQLHANDLE in_inputHandle,
                              SQLHANDLE* out_handle) override;
    Transition SQLEndTran(SQLSMALLINT in_completionType) override;
    Support::AutoPtr<EnvironmentState> SQLFreeHandle(SQLSMALLINT in_handleType, SQLHANDLE in_handle,
                                                     Support::AutoPtr<Connection>& out_removed) override;
    void SQLSetEnvAttr(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength) override;
};

// E2: one or more connections. Attributes can no longer be set (HY010); freeing the last connection leads
// back to E1.
class EnvironmentState2Connection : public EnvironmentState
{
  public:
    using EnvironmentState::EnvironmentState;

    Transition SQLAllocHandle(SQLSMALLINT in_handleType, SQLHANDLE in_inputHandle,
                              SQLHANDLE* out_handle) override;
    Transition SQLEndTran(SQLSMALLINT in_completionType) override;
    Support::AutoPtr<EnvironmentState> SQLFreeHandle(SQLSMALLINT in_handleType, SQLHANDLE in_handle,
                                                     Support::AutoPtr<Connection>& out_removed) override;
    void SQLSetEnvAttr(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength) override;
};
} // namespace Velmo::ODBC
