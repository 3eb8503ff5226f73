#pragma once
// The fixture of the Trino set-up tests: the registry's hives and the protection keys in temporary folders,
// the product identity registered as the driver does, and the in-memory installer.

#include "DriverSupport/Core/DSEncryptionUtils.h"
#include "DriverSupport/Product/ProductTestUtils.h"
#include "Setup/PRSetupDriverValues.h"
#include "Support/PlatformAbstraction/Registry/Registry.h"
#include "TestUtils/SetupTestSupport.h"

#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

namespace Velmo::Ravori::SetupTest
{
using Support::velmo_wstring;
using TestUtils::AttributeText;
using TestUtils::W;

// The value of a stored encrypted text, and whether it was protected for every user.
inline std::pair<std::string, bool> Decrypted(const std::string& in_text)
{
    std::string value;
    const bool forAllUsers = DriverSupport::DSEncryptionUtils::DecryptValue(
        value, SetupValues::GetPasswordKeys().m_encryptionOptions, in_text);
    return {value, forAllUsers};
}

inline std::string Encrypted(const std::string& in_value, bool in_forAllUsers)
{
    std::string text;
    DriverSupport::DSEncryptionUtils::EncryptValue(text, SetupValues::GetPasswordKeys().m_encryptionOptions,
                                                   in_value, in_forAllUsers);
    return text;
}

class SetupFixture : public DriverSupport::ProductTest::ProductFixture
{
  protected:
    void SetUp() override
    {
        ProductFixture::SetUp();
        Register(UniqueName("absent.did"));
    }

    // Registers the product again with the vendor and product properties.
    void RegisterProduct(const std::string& in_vendor,
                         const std::vector<std::pair<std::string, std::string>>& in_properties = {})
    {
        ResetIdentity();
        Register(in_properties.empty()
                     ? UniqueName("absent.did")
                     : WriteIdentityFile(DriverSupport::ProductTest::IdentityDocument(in_properties)),
                 W(".quintarisodbc.ini"), in_vendor);
    }

    // A driver-wide value in the machine's registry key of the driver.
    void SetDriverWide(const std::string& in_vendor, const std::string& in_name, const std::string& in_value)
    {
        ASSERT_EQ(0, Support::Registry::SetValue(Support::REGISTRY_HIVE_LOCAL_MACHINE,
                                                 "SOFTWARE\\" + in_vendor + "\\Quintaris ODBC Driver\\Driver",
                                                 Support::RegistryValue::MakeString(in_name, W(in_value))));
    }

    // Only root may make the machine's protection key.
    static bool CanProtectForAllUsers() { return 0 == ::geteuid(); }

    TestUtils::MemoryInstaller m_installer;
};
} // namespace Velmo::Ravori::SetupTest
