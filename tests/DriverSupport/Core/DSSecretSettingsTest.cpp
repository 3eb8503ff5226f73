#include "DriverSupport/Core/DSSecretSettings.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>

#include <cstdlib>

namespace Velmo::DriverSupport::DSSecretSettingsTestFile
{
namespace
{
struct Case
{
    const char* m_name;
    bool m_isSecret;
};

constexpr Case CASES[] = {
    {"PWD", true},
    {"pwd", true},
    {"Password", true},
    {"ProxyPWD", true},
    {"proxypassword", true},
    {"ClientPrivateKeyPWD", true},
    {"KerberosPassword", true},
    {"EncryptedPWD", true},
    {"ENCRYPTEDKERBEROSPASSWORD", true},
    {"AccessToken", true},
    {"encryptedaccesstoken", true},
    {"ExtraCredentials", true},
    {"EncryptedExtraCredentials", true},
    {"ClientSecret", true},
    {"TokenCacheLocation", true},
    {"UID", false},
    {"ProxyUID", false},
    {"Host", false},
    {"ConfigValToTest", false},
    {"", false},
};

TEST(DSSecretSettingsTest, SecretNames)
{
    for (const Case& c : CASES)
    {
        EXPECT_EQ(c.m_isSecret, DSSecretSettings::IsSecretSetting(c.m_name)) << c.m_name;
        EXPECT_EQ(c.m_isSecret, DSSecretSettings::IsSecretSetting(Support::velmo_wstring(c.m_name)))
            << c.m_name;
    }
    for (const std::string_view key : DSSecretSettings::DEFAULT_SENSITIVE_KEYS)
        EXPECT_TRUE(DSSecretSettings::IsSecretSetting(key)) << key;
    EXPECT_FALSE(DSSecretSettings::IsSecretSetting(Support::velmo_wstring()));
}

TEST(DSSecretSettingsDeathTest, TheDefaultLocaleChangesNothing)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const char* locale : {"tr_TR", "az_AZ"})
    {
        EXPECT_EXIT(
            {
                UErrorCode status = U_ZERO_ERROR;
                icu::Locale::setDefault(icu::Locale::createFromName(locale), status);
                bool ok = Support::velmo_wstring::IsTurkishLocale();
                for (const Case& c : CASES)
                    ok = ok && (c.m_isSecret ==
                                DSSecretSettings::IsSecretSetting(Support::velmo_wstring(c.m_name)));
                std::exit(ok ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << locale;
    }
}
} // namespace
} // namespace Velmo::DriverSupport::DSSecretSettingsTestFile
