#pragma once
// In-process tests of the exported functions: they are linked into the test and called as an application
// would call them through a Driver Manager, over the test DSI driver. ExportsScope writes the driver's
// settings file (driver-wide settings and driver switches) and frees what the test left allocated.

#include "DSI/DSITestSupport.h"
#include "ODBC/ODBCTestSupport.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/ODBCHeaders.h"
#include "TestDSIDriver/TestDSIDriverControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Velmo::ODBC::ExportsTest
{
using TestDSIDriver::TestDSIDriverControl;

using ODBCTest::DiagRecordText;

// The diagnostics of an environment or connection handle, in the order SQLGetDiagRecW gives them.
inline std::vector<DiagRecordText> ReadRecords(SQLSMALLINT in_handleType, SQLHANDLE in_handle)
{
    Driver* driver = Driver::GetDriverUnlocked();
    DiagManager& diagnostics = (SQL_HANDLE_ENV == in_handleType)
                                   ? driver->GetEnvironment(in_handle)->GetDiagManager()
                                   : driver->GetConnection(in_handle)->GetDiagManager();
    return ODBCTest::ReadDiagnostics(diagnostics);
}

inline std::vector<std::string> ReadStates(SQLSMALLINT in_handleType, SQLHANDLE in_handle)
{
    std::vector<std::string> states;
    for (const DiagRecordText& record : ReadRecords(in_handleType, in_handle))
        states.push_back(record.m_sqlState);
    return states;
}

// The lines of the test driver's call log that start with in_prefix.
inline std::vector<std::string> CallsStartingWith(const std::string& in_prefix)
{
    std::vector<std::string> calls;
    for (const std::string& call : TestDSIDriverControl::GetCalls())
    {
        if (0 == call.compare(0, in_prefix.size(), in_prefix))
            calls.push_back(call);
    }
    return calls;
}

class ExportsScope
{
  public:
    // in_iniLines: the section [Driver] of the settings file (driver-wide settings and driver switches).
    explicit ExportsScope(const std::string& in_iniLines = std::string()) : m_settings(in_iniLines)
    {
        TestDSIDriverControl::Reset();
        TestDSIDriverControl::SetSettingsFile(m_settings.IniPath());
    }

    ~ExportsScope()
    {
        for (auto it = m_connections.rbegin(); it != m_connections.rend(); ++it)
            SQLFreeHandle(SQL_HANDLE_DBC, *it);
        for (auto it = m_environments.rbegin(); it != m_environments.rend(); ++it)
            SQLFreeHandle(SQL_HANDLE_ENV, *it);
        TestDSIDriverControl::Reset();
    }

    ExportsScope(const ExportsScope&) = delete;
    ExportsScope& operator=(const ExportsScope&) = delete;

    // A new ODBC 3.80 environment.
    SQLHENV AllocEnvironment()
    {
        SQLHENV environment = SQL_NULL_HENV;
        EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment));
        EXPECT_EQ(SQL_SUCCESS, SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION,
                                             reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3_80), 0));
        m_environments.push_back(environment);
        return environment;
    }

    SQLHDBC AllocConnection(SQLHENV in_environment)
    {
        SQLHDBC connection = SQL_NULL_HDBC;
        EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, in_environment, &connection));
        m_connections.push_back(connection);
        return connection;
    }

    // A connection whose task-capable functions run asynchronously.
    SQLHDBC AllocAsyncConnection(SQLHENV in_environment)
    {
        SQLHDBC connection = AllocConnection(in_environment);
        GetConnection(connection)->SetExecutionModeAtomic(true);
        return connection;
    }

    static Connection* GetConnection(SQLHDBC in_connection)
    {
        return Driver::GetDriverUnlocked()->GetConnection(in_connection);
    }

    // The handle is freed by the test itself.
    void Forget(SQLHANDLE in_handle)
    {
        std::erase(m_connections, in_handle);
        std::erase(m_environments, in_handle);
    }

  private:
    DSI::DSITest::SettingsScope m_settings;
    std::vector<SQLHENV> m_environments;
    std::vector<SQLHDBC> m_connections;
};
} // namespace Velmo::ODBC::ExportsTest
