#pragma once
// Connection-settings fixtures: settings maps of a connect, and a registered product whose identity file and
// machine key (the driver-wide configuration) hold what a test asks for.

#include "DSI/DSIConnectionSetting.h"
#include "DriverSupport/Product/ProductTestUtils.h"
#include "Support/PlatformAbstraction/Registry/Registry.h"

#include <gtest/gtest.h>
#include <unistd.h>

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
