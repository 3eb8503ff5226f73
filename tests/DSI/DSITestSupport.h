#pragma once
// Small DSI objects for the tests: a driver, environment, connection and statement of the base classes, and
// scopes that point the driver-wide settings at a temporary INI file and install a driver.

#include "DSI/DSIConnection.h"
#include "DSI/DSIDriver.h"
#include "DSI/DSIDriverSingleton.h"
#include "DSI/DSIEnvironment.h"
#include "DSI/DSIStatement.h"
#include "DSI/SharedSingletonFactory.h"
#include "DSI/Client/IDataEngine.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/SQLState.h"
#include "Support/PlatformAbstraction/Registry/RegistryTestUtils.h"
#include "Support/PlatformAbstraction/Settings/VelmoSettingReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace Velmo::DSI::DSITest
{
// A property's type and value, the value as text.
struct PropertyCase
{
    std::int32_t m_key;
    Support::AttributeType m_type;
    std::string m_value;
};

inline std::string ValueText(const AttributeData& in_value)
{
    switch (in_value.GetAttributeType())
    {
    case Support::ATTR_WSTRING:
        return in_value.GetWStringValue().GetAsUTF8();
    case Support::ATTR_UINT16:
        return std::to_string(in_value.GetUInt16Value());
    case Support::ATTR_INT16:
        return std::to_string(in_value.GetInt16Value());
    case Support::ATTR_UINT32:
        return std::to_string(in_value.GetUInt32Value());
    case Support::ATTR_INT32:
        return std::to_string(in_value.GetInt32Value());
    case Support::ATTR_UINT_NATIVE:
        return std::to_string(in_value.GetUIntNativeValue());
    default:
        return "?";
    }
}

// The SQLSTATE of the ErrorException the callable throws; empty when it throws none.
template <typename F> std::string ThrownState(F&& in_f)
{
    try
    {
        in_f();
    }
    catch (const Support::ErrorException& e)
    {
        return e.HasCustomState() ? e.GetCustomState().GetState()
                                  : Support::SQLState(e.GetDiagState()).GetState();
    }
    return std::string();
}

// The driver-wide settings of a test: an INI file in a temporary folder (section [Driver]) and registry hives
// that hold nothing. The reader is cleared before and after.
class SettingsScope
{
  public:
    explicit SettingsScope(const std::string& in_iniLines = std::string())
    {
        Support::VelmoSettingReader::Clear();
        m_iniPath = m_directory.File("velmo.ini");
        Support::RegistryTest::WriteFile(m_iniPath, "[Driver]\n" + in_iniLines);
        Configure();
    }
    ~SettingsScope() { Support::VelmoSettingReader::Clear(); }

    SettingsScope(const SettingsScope&) = delete;
    SettingsScope& operator=(const SettingsScope&) = delete;

    // What the start-up and the driver factory do before anything reads a setting.
    void Configure() const
    {
        Support::VelmoSettingReader::SetConfiguration(velmo_wstring(m_iniPath), velmo_wstring(u"Velmo"),
                                                      velmo_wstring(u"Driver"));
    }

    const Support::RegistryTest::TempDirectory& Directory() const { return m_directory; }
    const std::string& IniPath() const { return m_iniPath; }

  private:
    Support::RegistryTest::HiveGuard m_hives;
    Support::RegistryTest::TempDirectory m_directory;
    std::string m_iniPath;
};

class TestStatement : public DSIStatement
{
  public:
    using DSIStatement::DSIStatement;
    AutoPtr<IDataEngine> CreateDataEngine() override { return AutoPtr<IDataEngine>(); }
};

class TestConnection : public DSIConnection
{
  public:
    using DSIConnection::DSIConnection;

    AutoPtr<IStatement> CreateStatement() override { return AutoPtr<IStatement>(new TestStatement(this)); }
    void Disconnect() override {}
    bool IsValidCurrentCatalog(const velmo_wstring& in_catalog) override
    {
        return !m_refuseCatalog || (in_catalog != *m_refuseCatalog);
    }

    // The settings of a connect, as a driver's Connect stores them.
    DSIConnSettingRequestMap& Settings() { return m_settings; }

    const velmo_wstring* m_refuseCatalog = nullptr;
    int m_resetCount = 0;

  protected:
    void DoReset() override { ++m_resetCount; }
};

class TestEnvironment : public DSIEnvironment
{
  public:
    using DSIEnvironment::DSIEnvironment;
    AutoPtr<IConnection> CreateConnection() override
    {
        return AutoPtr<IConnection>(new TestConnection(this));
    }
    using DSIEnvironment::CreateConnection;
};

class TestDriver : public DSIDriver
{
  public:
    TestDriver() { ++s_constructed; }
    ~TestDriver() override { ++s_destroyed; }

    AutoPtr<DSIEnvironment> CreateEnvironment() override
    {
        return AutoPtr<DSIEnvironment>(new TestEnvironment(this));
    }

    AutoPtr<SharedSingletonFactory> CreateSharedSingletonFactory() override
    {
        if (m_onCreateFactory)
            m_onCreateFactory();
        return DSIDriver::CreateSharedSingletonFactory();
    }

    std::function<void()> m_onCreateFactory;

    static inline int s_constructed = 0;
    static inline int s_destroyed = 0;
};

// Installs a driver as the process's DSI driver for the scope.
class DriverScope
{
  public:
    DriverScope() : m_driver(new TestDriver()) { DSIDriverSingleton::SetInstance(m_driver.Get(), nullptr); }
    ~DriverScope() { DSIDriverSingleton::SetInstance(nullptr, nullptr); }

    DriverScope(const DriverScope&) = delete;
    DriverScope& operator=(const DriverScope&) = delete;

    TestDriver& Driver() { return *m_driver; }

  private:
    AutoPtr<TestDriver> m_driver;
};

// A driver, its environment and one of its connections, over empty driver-wide settings.
class ConnectionTestBase : public ::testing::Test
{
  protected:
    SettingsScope m_settings;
    TestDriver m_driver;
    TestEnvironment m_environment{&m_driver};
    TestConnection m_connection{&m_environment};
};
} // namespace Velmo::DSI::DSITest
