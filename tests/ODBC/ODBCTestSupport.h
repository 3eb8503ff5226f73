#pragma once
// Helpers of the ODBC layer's in-process tests: the driver-wide settings in a temporary INI file, the test
// DSI driver's switches, the ODBC Driver brought up and taken down, and the diagnostics of a handle read
// back as text.

#include "DSI/DSITestSupport.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/Environment/Environment.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "TestDSIDriver/TestDSIDriverControl.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace Velmo::ODBC::ODBCTest
{
using TestDSIDriver::TestDSIDriverControl;

// One diagnostic record as SQLGetDiagRecW reports it.
struct DiagRecordText
{
    std::string m_sqlState;
    SQLINTEGER m_nativeError = 0;
    std::string m_message;
};

inline std::string ToUTF8(const SQLWCHAR* in_text)
{
    return Support::velmo_wstring(reinterpret_cast<const char16_t*>(in_text)).GetAsUTF8();
}

// Every record of the diagnostics, in the order SQLGetDiagRecW gives them.
inline std::vector<DiagRecordText> ReadDiagnostics(DiagManager& io_diagnostics)
{
    std::vector<DiagRecordText> records;
    for (SQLSMALLINT n = 1;; ++n)
    {
        SQLWCHAR state[6] = {};
        SQLWCHAR message[1024] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        const SQLRETURN rc = io_diagnostics.SQLGetDiagRecW(n, state, &native, message, 1024, &length);
        if (SQL_NO_DATA == rc)
            break;
        EXPECT_TRUE(SQL_SUCCEEDED(rc));
        if (!SQL_SUCCEEDED(rc))
            break;
        records.push_back({ToUTF8(state), native, ToUTF8(message)});
    }
    return records;
}

// The SQLSTATEs of the records, in order.
inline std::vector<std::string> ReadStates(DiagManager& io_diagnostics)
{
    std::vector<std::string> states;
    for (const DiagRecordText& record : ReadDiagnostics(io_diagnostics))
        states.push_back(record.m_sqlState);
    return states;
}

// The ODBC Driver over the test DSI driver, with the given driver-wide settings (INI lines of the section
// [Driver]) and driver switches. Environments still allocated are freed at the end, which destroys the
// driver.
class DriverScope
{
  public:
    explicit DriverScope(const std::string& in_iniLines = std::string(),
                         const std::map<std::string, std::string>& in_switches = {})
        : m_settings(in_iniLines)
    {
        TestDSIDriverControl::Reset();
        TestDSIDriverControl::SetSettingsFile(m_settings.IniPath());
        for (const auto& [name, value] : in_switches)
            TestDSIDriverControl::SetDriverSwitch(name, value);
    }

    ~DriverScope()
    {
        while (!m_environments.empty())
            FreeEnvironment(m_environments.back());
        TestDSIDriverControl::Reset();
    }

    DriverScope(const DriverScope&) = delete;
    DriverScope& operator=(const DriverScope&) = delete;

    // A new environment, creating the driver first when there is none.
    SQLHANDLE AllocEnvironment()
    {
        SQLHANDLE handle = nullptr;
        EXPECT_EQ(SQL_SUCCESS, Driver::GetDriver()->CreateEnvironment(&handle));
        m_environments.push_back(handle);
        return handle;
    }

    // Frees the environment; the driver is destroyed with the last one.
    SQLRETURN FreeEnvironment(SQLHANDLE in_handle)
    {
        std::erase(m_environments, in_handle);
        Support::AutoPtr<Driver> taken;
        return Driver::GetDriverUnlocked()->FreeEnvironment(in_handle, taken);
    }

    Environment* GetEnvironment(SQLHANDLE in_handle)
    {
        return Driver::GetDriverUnlocked()->GetEnvironment(in_handle);
    }

    // An environment with SQL_ATTR_ODBC_VERSION set.
    Environment* AllocEnvironment(SQLINTEGER in_odbcVersion)
    {
        Environment* environment = GetEnvironment(AllocEnvironment());
        EXPECT_EQ(SQL_SUCCESS, environment->SQLSetEnvAttr(
                                   SQL_ATTR_ODBC_VERSION,
                                   reinterpret_cast<SQLPOINTER>(static_cast<SQLLEN>(in_odbcVersion)), 0));
        return environment;
    }

  private:
    DSI::DSITest::SettingsScope m_settings;
    std::vector<SQLHANDLE> m_environments;
};
} // namespace Velmo::ODBC::ODBCTest
