#pragma once
// Helpers of the connection tests: the installer's data-source files in a temporary folder, and one
// connection of the test DSI driver with its calls in wide form, its diagnostics and its current state.

#include "ODBC/Attributes/ConnectionAttributes.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Connection/ConnectionState.h"
#include "ODBC/ODBCTestSupport.h"
#include "Support/PlatformAbstraction/Registry/RegistryTestUtils.h"
#include "Support/SingletonWrapperT.h"
#include "TestDSIDriver/TestDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace Velmo::ODBC::ConnectionTest
{
using Support::RegistryTest::TempDirectory;
using Support::RegistryTest::WriteFile;
using TestDSIDriver::TestDSIDriverControl;

// odbc.ini (and an empty odbcinst.ini) in a temporary folder that the installer library reads: ODBCINI,
// ODBCSYSINI and HOME point there. The installer keeps what it read for the rest of the process, so a test
// writes its files before the first read and uses names no earlier read has seen.
class InstallerFiles
{
  public:
    explicit InstallerFiles(const std::string& in_odbcIni, const std::string& in_odbcinstIni = std::string())
    {
        WriteFile(m_directory.File("odbc.ini"), in_odbcIni);
        WriteFile(m_directory.File("odbcinst.ini"), in_odbcinstIni);
        ::setenv("ODBCINI", m_directory.File("odbc.ini").c_str(), 1);
        ::setenv("ODBCSYSINI", m_directory.Path().c_str(), 1);
        ::setenv("HOME", m_directory.Path().c_str(), 1);
    }

    const TempDirectory& Directory() const { return m_directory; }

  private:
    TempDirectory m_directory;
};

inline std::u16string Wide(const std::string& in_text)
{
    return Support::velmo_wstring::FromUTF8(in_text.c_str()).GetAsU16String();
}

inline SQLWCHAR* WidePointer(std::u16string& io_text)
{
    return reinterpret_cast<SQLWCHAR*>(io_text.data());
}

// Driver switches of the test DSI driver (TestDSIDriverControl.h).
using Switches = std::map<std::string, std::string>;

// One connection on a new environment of the test DSI driver.
class ConnectionScope
{
  public:
    explicit ConnectionScope(const Switches& in_switches = Switches(),
                             SQLINTEGER in_odbcVersion = SQL_OV_ODBC3_80, const std::string& in_iniLines = "")
        : m_driver(in_iniLines, in_switches)
    {
        m_environment = m_driver.AllocEnvironment(in_odbcVersion);
        m_connection = AllocConnection();
    }

    // Another connection on the same environment.
    Connection* AllocConnection()
    {
        SQLHANDLE handle = nullptr;
        EXPECT_EQ(SQL_SUCCESS,
                  m_environment->SQLAllocHandle(SQL_HANDLE_DBC, m_environment->GetHandle(), &handle));
        return Driver::GetDriverUnlocked()->GetConnection(handle);
    }

    Connection& Get() { return *m_connection; }
    Environment& GetEnvironment() { return *m_environment; }
    TestDSIDriver::TestConnection& GetDSI()
    {
        return dynamic_cast<TestDSIDriver::TestConnection&>(*m_connection->GetDSIConnection());
    }

    // SQLDriverConnectW with a large output buffer; m_output receives the output string.
    SQLRETURN DriverConnect(const std::string& in_connectionString,
                            SQLUSMALLINT in_completion = SQL_DRIVER_NOPROMPT,
                            SQLSMALLINT in_bufferLength = 1024)
    {
        std::u16string input = Wide(in_connectionString);
        std::vector<SQLWCHAR> output(1024, 0);
        SQLSMALLINT length = 0;
        const SQLRETURN result = m_connection->SQLDriverConnectW(
            nullptr, WidePointer(input), SQL_NTS, output.data(), in_bufferLength, &length, in_completion);
        m_output = ODBCTest::ToUTF8(output.data());
        m_outputLength = length;
        return result;
    }

    // SQLBrowseConnectW; m_output receives the output string.
    SQLRETURN BrowseConnect(const std::string& in_connectionString, SQLSMALLINT in_bufferLength = 1024)
    {
        std::u16string input = Wide(in_connectionString);
        std::vector<SQLWCHAR> output(1024, 0);
        SQLSMALLINT length = 0;
        const SQLRETURN result = m_connection->SQLBrowseConnectW(WidePointer(input), SQL_NTS, output.data(),
                                                                 in_bufferLength, &length);
        m_output = ODBCTest::ToUTF8(output.data());
        m_outputLength = length;
        return result;
    }

    SQLRETURN Connect(const std::string& in_dsn, const std::string& in_uid, const std::string& in_pwd)
    {
        std::u16string dsn = Wide(in_dsn);
        std::u16string uid = Wide(in_uid);
        std::u16string pwd = Wide(in_pwd);
        return m_connection->SQLConnectW(WidePointer(dsn), SQL_NTS, WidePointer(uid), SQL_NTS,
                                         WidePointer(pwd), SQL_NTS);
    }

    SQLRETURN SetAttribute(SQLINTEGER in_attribute, SQLULEN in_value)
    {
        return m_connection->SQLSetConnectAttr(in_attribute, reinterpret_cast<SQLPOINTER>(in_value), 0);
    }

    // An integer attribute, read into a zeroed SQLULEN: attributes of 4 bytes and of 8 bytes (the statement
    // attributes of SQLULEN type) both read right. SQL_NO_DATA or SQL_ERROR in out_result.
    SQLULEN GetIntegerAttribute(SQLINTEGER in_attribute, SQLRETURN* out_result = nullptr)
    {
        SQLULEN value = 0;
        const SQLRETURN result = m_connection->SQLGetConnectAttr(in_attribute, &value, 0, nullptr);
        if (nullptr != out_result)
            *out_result = result;
        return value;
    }

    std::vector<std::string> States() { return ODBCTest::ReadStates(m_connection->GetDiagManager()); }
    std::vector<ODBCTest::DiagRecordText> Records()
    {
        return ODBCTest::ReadDiagnostics(m_connection->GetDiagManager());
    }

    // 2 to 6: the connection state that serves the next call.
    int State()
    {
        ConnectionState* state = m_connection->GetStateManager().GetCurrentState();
        if (Support::SingletonWrapperT<ConnectionState2>::GetInstance() == state)
            return 2;
        if (Support::SingletonWrapperT<ConnectionState3>::GetInstance() == state)
            return 3;
        if (Support::SingletonWrapperT<ConnectionState4>::GetInstance() == state)
            return 4;
        if (Support::SingletonWrapperT<ConnectionState5>::GetInstance() == state)
            return 5;
        return 6;
    }

    std::string m_output;
    SQLSMALLINT m_outputLength = 0;

  private:
    ODBCTest::DriverScope m_driver;
    Environment* m_environment = nullptr;
    Connection* m_connection = nullptr;
};

// Whether the call log holds a line starting with the text.
inline bool HasCallStartingWith(const std::string& in_prefix)
{
    for (const std::string& call : TestDSIDriverControl::GetCalls())
    {
        if (0 == call.rfind(in_prefix, 0))
            return true;
    }
    return false;
}

// The call log lines starting with the text.
inline std::vector<std::string> CallsStartingWith(const std::string& in_prefix)
{
    std::vector<std::string> calls;
    for (const std::string& call : TestDSIDriverControl::GetCalls())
    {
        if (0 == call.rfind(in_prefix, 0))
            calls.push_back(call);
    }
    return calls;
}
} // namespace Velmo::ODBC::ConnectionTest
