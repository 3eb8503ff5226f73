#pragma once
// Connection-settings fixtures: settings maps of a connect, a registered product whose identity file and
// machine key (the driver-wide configuration) hold what a test asks for, the log-name prefix of this user and
// process, and a scope in another working directory.

#include "DSI/DSIConnectionSetting.h"
#include "DriverSupport/Product/ProductTestUtils.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/PlatformAbstraction/Registry/Registry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace Velmo::DriverSupport::ConnectionTest
{
using ProductTest::W;
using Properties = std::vector<std::pair<std::string, std::string>>;

// A settings map of a connect, names compared without case.
inline DSI::DSIConnSettingRequestMap SettingsMap(const Properties& in_settings)
{
    DSI::DSIConnSettingRequestMap settings{Support::CaseInsensitiveWStringLess()};
    for (const auto& [name, value] : in_settings)
        settings.emplace(W(name), Support::Variant(W(value)));
    return settings;
}

inline std::string Utf8(const Support::velmo_wstring& in_text)
{
    return in_text.IsNull() ? "<null>" : in_text.GetAsUTF8();
}

// "<user>_<process id>_".
inline std::string UserProcessPrefix()
{
    return Support::Platform::GetCurrentUserName().GetAsUTF8() + "_" +
           Support::Platform::GetProcessIdString().GetAsUTF8() + "_";
}

// Runs the scope in another working directory.
class WorkingDirectoryGuard
{
  public:
    explicit WorkingDirectoryGuard(const std::string& in_directory)
        : m_previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(in_directory);
    }
    ~WorkingDirectoryGuard() { std::filesystem::current_path(m_previous); }

  private:
    std::filesystem::path m_previous;
};

class SettingsFixture : public ProductTest::ProductFixture
{
  protected:
    // Registers the product with an identity file of these properties (none: no identity file) and these
    // values in the machine's key of the driver.
    void RegisterProduct(const Properties& in_identity, const Properties& in_driverWide = {})
    {
        for (const auto& [name, value] : in_driverWide)
        {
            ASSERT_EQ(0, Support::Registry::SetValue(Support::REGISTRY_HIVE_LOCAL_MACHINE,
                                                     "SOFTWARE\\Velmo\\Quintaris ODBC Driver\\Driver",
                                                     Support::RegistryValue::MakeString(name, W(value))));
        }
        // A product INI file of this process's own name, which no test writes.
        Register(in_identity.empty() ? UniqueName("absent.did")
                                     : WriteIdentityFile(ProductTest::IdentityDocument(in_identity)),
                 W(std::to_string(::getpid()) + ".quintarisodbc.ini"));
    }
};
} // namespace Velmo::DriverSupport::ConnectionTest
