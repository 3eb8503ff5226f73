// The driver's helpers: product defaults of the identity file, the User-Agent, the application name, the
// audit line of a connect, the constant tables.

#include "Core/PRConnectionSettings.h"
#include "Core/PRConstants.h"
#include "Core/PRUtils.h"
#include "DriverSupport/Product/DSIdentityFile.h"
#include "DriverSupport/Product/DSProductHelper.h"
#include "Support/PlatformAbstraction/Files/FileTestUtils.h"
#include "Support/PlatformAbstraction/ProcessFacts.h"
#include "Support/PlatformAbstraction/Settings/VelmoSettingReader.h"

#include <gtest/gtest.h>

#include <sys/utsname.h>
#include <unistd.h>

#include <fstream>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace PRUtilsTestFile
{
namespace
{
using Velmo::DriverSupport::DSIdentityFile;
using Velmo::DriverSupport::DSProductHelper;
using Velmo::Ravori::PRConstants;
using Velmo::Ravori::PRUtils;
using Velmo::Support::velmo_wstring;

// Registers the product as the driver does, with an identity file of these properties beside the test
// program (none: no file), and forgets it again at the end.
class ProductIdentity
{
  public:
    explicit ProductIdentity(const std::vector<std::pair<std::string, std::string>>& in_properties)
    {
        Forget();
        const std::string name = "prutils_" + std::to_string(::getpid()) + ".did";
        if (!in_properties.empty())
        {
            std::string document = "<?xml version=\"1.0\"?>\n<product>\n";
            for (const auto& [key, value] : in_properties)
                document += "  <" + key + ">" + value + "</" + key + ">\n";
            document += "</product>\n";
            m_path = Velmo::Support::GetModuleDirectory().GetAsUTF8() + name;
            std::ofstream(m_path, std::ios::binary) << DSIdentityFile::EncryptIdentityText(document);
        }
        DSProductHelper::SetProductInfo(
            velmo_wstring::FromUTF8(name.c_str()), velmo_wstring(u"Quintaris ODBC Driver"),
            velmo_wstring(u"2.1.10.1014"), velmo_wstring(u".quintarisodbc.ini"), velmo_wstring(u"Velmo"));
    }

    ~ProductIdentity()
    {
        Forget();
        if (!m_path.empty())
            ::unlink(m_path.c_str());
    }

    static void Forget()
    {
        DSProductHelper::Reset();
        DSIdentityFile::Reset();
        Velmo::Support::VelmoSettingReader::Clear();
    }

  private:
    std::string m_path;
};

struct Defaults
{
    bool m_allowMetadataFromMultipleCatalogs, m_autoIPD, m_useUnicode, m_mute, m_removeTypeNameParameters,
        m_useProxy;
    std::string m_krbServiceName;
    std::uint32_t m_maxComplex, m_varchar, m_major, m_minor;
};

Defaults ReadDefaults()
{
    return {PRUtils::GetDefaultAllowMetadataFromMultipleCatalogs(),
            PRUtils::GetDefaultAutoIPD(),
            PRUtils::GetDefaultUseUnicodeCharacterTypes(),
            PRUtils::GetDefaultMuteServerWarnings(),
            PRUtils::GetDefaultRemoveTypeNameParameters(),
            PRUtils::GetDefaultUseProxy(),
            PRUtils::GetDefaultKrbServiceName(),
            PRUtils::GetDefaultMaxComplexTypeColumnLength(),
            PRUtils::GetDefaultVarcharTypeColumnLength(),
            PRUtils::GetDefaultServerMajorVersion(),
            PRUtils::GetDefaultServerMinorVersion()};
}

void ExpectDefaults(const Defaults& in_expected, const char* in_description)
{
    const Defaults actual = ReadDefaults();
    EXPECT_EQ(in_expected.m_allowMetadataFromMultipleCatalogs, actual.m_allowMetadataFromMultipleCatalogs)
        << in_description;
    EXPECT_EQ(in_expected.m_autoIPD, actual.m_autoIPD) << in_description;
    EXPECT_EQ(in_expected.m_useUnicode, actual.m_useUnicode) << in_description;
    EXPECT_EQ(in_expected.m_mute, actual.m_mute) << in_description;
    EXPECT_EQ(in_expected.m_removeTypeNameParameters, actual.m_removeTypeNameParameters) << in_description;
    EXPECT_EQ(in_expected.m_useProxy, actual.m_useProxy) << in_description;
    EXPECT_EQ(in_expected.m_krbServiceName, actual.m_krbServiceName) << in_description;
    EXPECT_EQ(in_expected.m_maxComplex, actual.m_maxComplex) << in_description;
    EXPECT_EQ(in_expected.m_varchar, actual.m_varchar) << in_description;
    EXPECT_EQ(in_expected.m_major, actual.m_major) << in_description;
    EXPECT_EQ(in_expected.m_minor, actual.m_minor) << in_description;
}

TEST(PRUtilsTest, ProductDefaultsComeFromTheIdentityFileWithTheirFallbacks)
{
    {
        ProductIdentity identity(std::vector<std::pair<std::string, std::string>>{});
        ExpectDefaults({true, true, true, false, false, false, "HTTP", 2048, 2048, 0, 206},
                       "no identity file");
    }
    {
        // Texts other than "1" and "0": the flags that default to true read them as true, the others as
        // false.
        ProductIdentity identity({{"default-allow-metadata-from-multiple-catalogs", "no"},
                                  {"default-auto-ipd", "yes"},
                                  {"default-use-unicode-character-types", "false"},
                                  {"mute-server-warnings", "yes"},
                                  {"remove-type-name-parameters", "true"},
                                  {"default-use-proxy", "true"},
                                  {"default-max-complex-type-column-length", "abc"},
                                  {"default-varchar-type-column-length", "-1"},
                                  {"default-server-major-version", "4294967296"}});
        ExpectDefaults({true, true, true, false, false, false, "HTTP", 2048, 2048, 0, 206}, "other texts");
    }
    {
        ProductIdentity identity({{"default-allow-metadata-from-multiple-catalogs", "0"},
                                  {"default-auto-ipd", "0"},
                                  {"default-use-unicode-character-types", "0"},
                                  {"mute-server-warnings", "1"},
                                  {"remove-type-name-parameters", "1"},
                                  {"default-use-proxy", "1"},
                                  {"default-krb-service-name", "trino"},
                                  {"default-max-complex-type-column-length", "4096"},
                                  {"default-varchar-type-column-length", "255"},
                                  {"default-server-major-version", "476"},
                                  {"default-server-minor-version", "0"}});
        ExpectDefaults({false, false, false, true, true, true, "trino", 4096, 255, 476, 0},
                       "every property set");
    }
}

TEST(PRUtilsTest, TheUserAgentNamesTheVersionAndTheSystem)
{
    ProductIdentity identity(std::vector<std::pair<std::string, std::string>>{{"version-number", "3.4.5.6"}});
    struct utsname names
    {
    };
    ASSERT_EQ(0, ::uname(&names));
    EXPECT_EQ(std::string("Quintaris ODBC (3.4.5.6;x86_64)/Linux (") + names.release + ";" + names.machine +
                  ")",
              PRUtils::GetUserAgent());
}

TEST(PRUtilsTest, TheApplicationNameIsTheExecutablesFileName)
{
    char path[4096] = {};
    ASSERT_LT(0, ::readlink("/proc/self/exe", path, sizeof(path) - 1));
    const std::string executable = path;
    EXPECT_EQ(executable.substr(executable.rfind('/') + 1), PRUtils::GetApplicationName());
    EXPECT_EQ(&PRUtils::GetApplicationName(), &PRUtils::GetApplicationName());
}

TEST(PRUtilsTest, TheAuditLineOfAConnect)
{
    std::mutex capabilitiesLock;
    Velmo::Ravori::PRConnectionSettings settings(&capabilitiesLock);
    settings.m_authType = Velmo::Ravori::PR_AUTH_LDAP;
    settings.m_userCredentials.m_uid = "bob";
    settings.m_session.Update([&](Velmo::Ravori::PRSessionState& io_state) { io_state.m_catalog = "hive"; });
    char host[1024] = {};
    ASSERT_EQ(0, ::gethostname(host, sizeof(host) - 1));

    struct Case
    {
        bool m_isSuccess;
        const char* m_ip;
        const char* m_extra;
        const char* m_tail;
    };
    const Case cases[] = {
        {true, "10.0.0.5", "", "|ip_address=10.0.0.5|result=success"},
        {false, "", "msg=Unauthorized user", "|ip_address=Unknown|result=failure|msg=Unauthorized user"}};
    for (const Case& row : cases)
    {
        Velmo::Support::FileTest::RecordingLogger logger(Velmo::Support::LOG_WARNING);
        PRUtils::LogConnectResult(row.m_isSuccess, &logger, settings, row.m_ip, row.m_extra);
        const std::string expected = std::string(" ") + host + " " + PRUtils::GetApplicationName() +
                                     " WARN :LDAP Authentication: user=bob|catalog=hive" + row.m_tail;
        std::size_t found = 0;
        for (const auto& line : logger.Lines())
        {
            // A line feed, the time stamp "YYYY-MM-DD HH:MM:SS", then the rest.
            if ((Velmo::Support::LOG_WARNING == line.m_level) && (21 <= line.m_message.size()) &&
                ('\n' == line.m_message[0]) && (expected == line.m_message.substr(20)))
                ++found;
        }
        EXPECT_EQ(1u, found) << expected;
    }
}

TEST(PRUtilsTest, SkipToLetterStopsAtAnAsciiLetterOrTheEnd)
{
    const std::pair<const char*, std::size_t> cases[] = {
        {"  -9x", 4}, {"abc", 0}, {"123 ", 4}, {"", 0}, {"\xC3\xA9z", 2}};
    for (const auto& [text, expected] : cases)
    {
        std::size_t position = 0;
        PRUtils::SkipToLetter(text, position);
        EXPECT_EQ(expected, position) << text;
    }
}

TEST(PRUtilsTest, TheConstantTables)
{
    EXPECT_EQ(u"Kerberos Authentication", Velmo::Ravori::GetAuthenticationTypeName(0));
    EXPECT_EQ(u"JWT Authentication", Velmo::Ravori::GetAuthenticationTypeName(4));
    EXPECT_EQ(u"No Authentication", Velmo::Ravori::GetAuthenticationTypeName(5));
    EXPECT_EQ(u"No Authentication", Velmo::Ravori::GetAuthenticationTypeName(-1));
    EXPECT_EQ(u"Kinit with Password", Velmo::Ravori::KINIT_MODE_NAMES[Velmo::Ravori::PR_KINIT_PASSWORD]);

    const auto& options = PRConstants::GetEncryptionOptions();
    EXPECT_TRUE(options.IsDataProtectionMode());
    EXPECT_EQ("_", options.GetDataProtectionPrefix());
    EXPECT_EQ(0, options.GetKeyLength());
    EXPECT_EQ(nullptr, options.GetKey());

    struct KeySet
    {
        const Velmo::DriverSupport::DSUidPwdSettingKeys& m_keys;
        const char16_t* m_user;
        const char16_t* m_password;
        const char16_t* m_encrypted;
    };
    const KeySet sets[] = {
        {PRConstants::GetPasswordKeys(), u"UID", u"PWD", u"EncryptedPWD"},
        {PRConstants::GetAccessTokenKeys(), u"UID", u"AccessToken", u"EncryptedAccessToken"},
        {PRConstants::GetPrivateKeyPasswordKeys(), u"ClientPrivateKey", u"ClientPrivateKeyPWD",
         u"EncryptedClientPrivateKeyPWD"},
        {PRConstants::GetProxyKeys(), u"ProxyUID", u"ProxyPWD", u"ProxyEncryptedPWD"}};
    for (const KeySet& set : sets)
    {
        EXPECT_EQ(velmo_wstring(set.m_user), set.m_keys.m_userKey);
        EXPECT_EQ(velmo_wstring(set.m_password), set.m_keys.m_passwordKey);
        EXPECT_EQ(velmo_wstring(set.m_encrypted), set.m_keys.m_encryptedPasswordKey);
        EXPECT_TRUE(set.m_keys.m_encryptionOptions.IsDataProtectionMode());
    }
    EXPECT_TRUE(PRConstants::GetPasswordKeys().m_passwordRequired);
    EXPECT_FALSE(PRConstants::GetPrivateKeyPasswordKeys().m_passwordRequired);
    EXPECT_FALSE(PRConstants::GetProxyKeys().m_userRequired);
    EXPECT_EQ(velmo_wstring(u"UseProxy"), PRConstants::GetProxyKeys().m_switchKey);
    EXPECT_EQ(velmo_wstring(u"ProxyIgnoreList"), PRConstants::GetProxyKeys().m_ignoreListKey);
    EXPECT_EQ(&PRConstants::GetPrivateKeyPasswordKeys(), PRConstants::GetSslKeys().m_clientKeyKeys);
    EXPECT_EQ(std::vector<velmo_wstring>{velmo_wstring(u"PWD")}, PRConstants::GetDsnConfigurationKeys());

    const std::uint32_t first = PRConstants::TakeConnectionLogNumber();
    EXPECT_EQ(first + 1, PRConstants::TakeConnectionLogNumber());
}
} // namespace
} // namespace PRUtilsTestFile
