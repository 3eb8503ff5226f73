// The DSN model: load precedence, defaults, the stored section, the driver-wide logging values, the copy into
// a connection's settings and the connection string.

#include "DriverSupport/Product/ProductTestUtils.h"
#include "DriverSupport/Resources/Dialogs/DSDSNConfiguration.h"
#include "DriverSupport/Resources/Dialogs/DSSetupException.h"
#include "Support/PlatformAbstraction/Registry/Registry.h"
#include "TestUtils/SetupTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace Velmo::DriverSupport::DSDSNConfigurationTestFile
{
namespace
{
using Support::velmo_wstring;
using TestUtils::AttributeText;
using TestUtils::W;

const DSKeySet EXCLUDED_KEYS({velmo_wstring("PWD")}, Support::CaseInsensitiveWStringLess(1));

class TestConfiguration : public DSDSNConfiguration
{
  public:
    explicit TestConfiguration(std::int32_t in_requestType, const DSKeyAliases* in_aliases = nullptr)
        : DSDSNConfiguration(W("Test Driver"), nullptr, in_requestType, true, &EXCLUDED_KEYS, in_aliases,
                             false)
    {
    }
    DSDefaultProperties GetDefaultDriverProperties() override
    {
        return {{W("Port"), W("8080")}, {W("Host"), W("localhost")}};
    }
};

// The status of a set-up call: the exception's code, or -1 when it returned.
int SetupCode(const std::function<void()>& in_action)
{
    try
    {
        in_action();
        return -1;
    }
    catch (const DSSetupException& exception)
    {
        return exception.GetCode();
    }
}

constexpr char DRIVER_KEY[] = "SOFTWARE\\Velmo\\Quintaris ODBC Driver\\Driver";

class DSDSNConfigurationTest : public ProductTest::ProductFixture
{
  protected:
    void SetUp() override
    {
        ProductFixture::SetUp();
        Register(UniqueName("absent.did"));
    }

    // The driver-wide value as the registry holds it.
    std::string RegistryText(const std::string& in_name)
    {
        Support::RegistryKey key;
        if (0 != Support::Registry::OpenKey(Support::REGISTRY_HIVE_LOCAL_MACHINE, DRIVER_KEY, key))
            return "<no key>";
        const Support::RegistryValue* value = key.FindValue(in_name);
        return ((nullptr == value) || !value->GetString()) ? "<absent>" : value->GetString()->GetAsUTF8();
    }

    // The driver-wide values read anew, as a later process would.
    static void ForgetDriverWideSettings()
    {
        ResetIdentity();
        Register("absent.did");
    }

    TestUtils::MemoryInstaller m_installer;
};

TEST_F(DSDSNConfigurationTest, AttributesWinOverTheStoredSectionAndDefaultsFillTheRest)
{
    m_installer.SetSection(
        "Sales",
        {{"Driver", "Old Driver"}, {"HOST", "b"}, {"Port", "9000"}, {"PWD", "stored"}, {"Catalog", "hive"}});
    TestConfiguration configuration(DS_REQUEST_CONFIG_DSN);
    configuration.Load(AttributeText({"DSN=Sales", "Host=a", "Extra=x=y"}));

    std::vector<std::string> entries;
    for (const auto& [key, value] : configuration.GetSettings())
        entries.push_back(key.GetAsUTF8() + "=" + value.GetAsUTF8());
    const std::vector<std::string> expected = {
        "Catalog=hive",    "Driver=Test Driver", "DSN=Sales",  "Extra=x=y", "Host=a",
        "LogFileCount=50", "LogFileSize=20",     "LogLevel=0", "LogPath=",  "Port=9000"};
    EXPECT_EQ(expected, entries);
    velmo_wstring stored;
    EXPECT_TRUE(configuration.GetStoredExcludedValue(W("pwd"), stored));
    EXPECT_EQ("stored", stored.GetAsUTF8());
}

TEST_F(DSDSNConfigurationTest, BadNamesAreRefusedByTheirKey)
{
    // "dsn" is an ordinary pair checked after the split (code 1); "DSN" goes through SetDSN (code 7).
    EXPECT_EQ(DS_SETUP_INVALID_KEYWORD_VALUE,
              SetupCode([] { TestConfiguration(DS_REQUEST_ADD_DSN).Load(AttributeText({"dsn=a;b"})); }));
    EXPECT_EQ(DS_SETUP_INVALID_DSN,
              SetupCode([] { TestConfiguration(DS_REQUEST_ADD_DSN).Load(AttributeText({"DSN=a;b"})); }));
    EXPECT_EQ(-1, SetupCode([] { TestConfiguration(DS_REQUEST_ADD_DSN).Load(AttributeText({"dsn=ab"})); }));
    // An empty list and pairs without "=" load the defaults only.
    TestConfiguration configuration(DS_REQUEST_ADD_DSN);
    configuration.Load(AttributeText({"", "novalue"}));
    EXPECT_EQ("localhost", configuration.Get(W("Host")).GetAsUTF8());
    EXPECT_TRUE(configuration.GetDSN().IsEmpty());
}

TEST_F(DSDSNConfigurationTest, SaveWritesTheSectionWithoutLoggingKeysOrPlainSecrets)
{
    m_installer.SetSection("Sales", {{"PWD", "template"}, {"Stale", "1"}});
    TestConfiguration configuration(DS_REQUEST_CONFIG_DSN);
    configuration.Load(AttributeText({"DSN=Sales", "PWD=secret", "ProxyPWD=p", "AccessToken=t", "Empty="}));
    configuration.Save();
    const std::vector<std::string> expected = {"Driver=Test Driver", "Empty=", "Host=localhost", "Port=8080",
                                               "Stale=1"};
    EXPECT_EQ(expected, m_installer.SectionLines("Sales"));
    EXPECT_EQ("0", RegistryText("LogLevel"));
    EXPECT_EQ("50", RegistryText("LogFileCount"));
    EXPECT_EQ("20971520", RegistryText("LogFileSize"));
}

TEST_F(DSDSNConfigurationTest, ARefusedRegistrationFailsAndWritesNothing)
{
    m_installer.m_refuseDSNWrites = true;
    TestConfiguration configuration(DS_REQUEST_ADD_DSN);
    configuration.Load(AttributeText({"DSN=Sales"}));
    EXPECT_EQ(DS_SETUP_REQUEST_FAILED, SetupCode([&] { configuration.Save(); }));
    EXPECT_FALSE(m_installer.HasSection("Sales"));
    EXPECT_EQ("<no key>", RegistryText("LogLevel"));

    m_installer.m_refuseDSNWrites = false;
    m_installer.m_refuseKeyWrites = true;
    EXPECT_EQ(DS_SETUP_REQUEST_FAILED, SetupCode([&] { configuration.Save(); }));
}

TEST_F(DSDSNConfigurationTest, LogFileSizeGoesToTheRegistryInBytesAndComesBackInMegabytes)
{
    const struct
    {
        const char* m_megabytes;
        const char* m_bytes;
        const char* m_readBack;
    } cases[] = {
        {"0", "0", "0"},
        {"1", "1048576", "1"},
        {"4095", "4293918720", "4095"},
        // 4096 MB is more than the 32-bit byte count holds: the largest one, not a wrapped 0 ("never
        // rotate").
        {"4096", "4294967295", "4095"},
        {"", "0", "0"},
    };
    for (const auto& entry : cases)
    {
        TestConfiguration configuration(DS_REQUEST_ADD_DSN);
        configuration.Load(AttributeText({"DSN=Sales"}));
        configuration.SetLogFileSize(W(entry.m_megabytes));
        configuration.Save();
        EXPECT_EQ(entry.m_bytes, RegistryText("LogFileSize")) << entry.m_megabytes;

        ForgetDriverWideSettings();
        TestConfiguration reloaded(DS_REQUEST_CONFIG_DSN);
        reloaded.Load(AttributeText({"DSN=Sales"}));
        EXPECT_EQ(entry.m_readBack, reloaded.GetLogFileSize().GetAsUTF8()) << entry.m_megabytes;
    }
}

TEST_F(DSDSNConfigurationTest, DriverWideLoggingValuesAreRead)
{
    const struct
    {
        const char* m_name;
        const char* m_stored;
        const char* m_loaded;
    } cases[] = {
        {"LogLevel", "LOG_DEBUG", "5"},
        {"LogLevel", "trace", "6"},
        {"LogLevel", "17", "6"},
        {"LogLevel", "noise", "0"},
        {"LogFileSize", "x1", "20"},
        {"LogFileSize", "5242880", "5"},
        {"LogPath", "/var/log/q", "/var/log/q"},
    };
    for (const auto& entry : cases)
    {
        ASSERT_EQ(0, Support::Registry::SetValue(
                         Support::REGISTRY_HIVE_LOCAL_MACHINE, DRIVER_KEY,
                         Support::RegistryValue::MakeString(entry.m_name, W(entry.m_stored))));
        ForgetDriverWideSettings();
        TestConfiguration configuration(DS_REQUEST_ADD_DSN);
        configuration.Load(AttributeText({"DSN=Sales"}));
        EXPECT_EQ(entry.m_loaded, configuration.Get(W(entry.m_name)).GetAsUTF8()) << entry.m_stored;
    }
}

TEST_F(DSDSNConfigurationTest, AMachineHiveThatCannotBeMadeFailsOnlyOutsideUserMode)
{
    // A regular file where the machine hive's folder would have to be.
    const std::string blocker = m_hives.Root().File("blocker");
    Support::RegistryTest::WriteFile(blocker, "x");
    Support::Registry::SetHiveDirectories(m_hives.UserDirectory(), blocker + "/Velmo");
    for (std::uint16_t mode :
         {std::uint16_t(ODBC_USER_DSN), std::uint16_t(ODBC_SYSTEM_DSN), std::uint16_t(ODBC_BOTH_DSN)})
    {
        m_installer.m_configMode = mode;
        TestConfiguration configuration(DS_REQUEST_ADD_DSN);
        configuration.Load(AttributeText({"DSN=Sales", "Host=h"}));
        EXPECT_EQ((ODBC_USER_DSN == mode) ? -1 : DS_SETUP_REGISTRY_WRITE_FAILED,
                  SetupCode([&] { configuration.Save(); }))
            << mode;
        EXPECT_EQ("h", m_installer.Value("Sales", "Host"));
    }
    m_installer.m_configMode = ODBC_USER_DSN;
    m_installer.m_configModeFails = true;
    TestConfiguration configuration(DS_REQUEST_ADD_DSN);
    configuration.Load(AttributeText({"DSN=Sales"}));
    EXPECT_EQ(DS_SETUP_REGISTRY_WRITE_FAILED, SetupCode([&] { configuration.Save(); }));
}

TEST_F(DSDSNConfigurationTest, LogSettersCheckTheirValues)
{
    const struct
    {
        bool m_isCount;
        const char* m_value;
        int m_code;
    } cases[] = {
        {true, "", -1},     {true, "0", -1},     {true, "4294967295", -1}, {true, "4294967296", 8},
        {true, "-1", 8},    {true, "1x", 8},     {false, "", -1},          {false, "4096", -1},
        {false, "4097", 9}, {false, "65536", 9}, {false, "abc", 9},        {false, "0", -1},
    };
    for (const auto& entry : cases)
    {
        TestConfiguration configuration(DS_REQUEST_ADD_DSN);
        configuration.SetLogFileCount(W("7"));
        configuration.SetLogFileSize(W("7"));
        const int code = SetupCode(
            [&]
            {
                if (entry.m_isCount)
                    configuration.SetLogFileCount(W(entry.m_value));
                else
                    configuration.SetLogFileSize(W(entry.m_value));
            });
        EXPECT_EQ(entry.m_code, code) << entry.m_value;
        const velmo_wstring& stored =
            entry.m_isCount ? configuration.GetLogFileCount() : configuration.GetLogFileSize();
        EXPECT_EQ((-1 == entry.m_code) ? entry.m_value : "7", stored.GetAsUTF8()) << entry.m_value;
    }
}

TEST_F(DSDSNConfigurationTest, ConnectionSettingsRoundTrip)
{
    Support::ConnectionSettingMap settings;
    settings.emplace(W("Driver"), Support::Variant(W("Prompt Driver")));
    settings.emplace(W("DSN"), Support::Variant(W("bad;name")));
    settings.emplace(W("PWD"), Support::Variant(W("secret")));
    settings.emplace(W("Host"), Support::Variant(W("a}b")));
    TestConfiguration configuration(DS_REQUEST_CONNECTION_DIALOG);
    configuration.Load(settings, true);
    EXPECT_EQ("Prompt Driver", configuration.GetDriverName().GetAsUTF8());
    EXPECT_FALSE(configuration.IsDSNSetup());
    // A prompt neither checks nor stores a name.
    configuration.SetDSN(W("other;name"));
    EXPECT_EQ("bad;name", configuration.GetDSN().GetAsUTF8());
    EXPECT_EQ("Driver={Prompt Driver};Driver={Prompt Driver};Host={a}}b};LogFileCount={50};LogFileSize={20};"
              "Port={8080};PWD={secret}",
              configuration.GetConnectionString().GetAsUTF8());

    Support::ConnectionSettingMap out;
    configuration.UpdateConnectionSettings(out);
    EXPECT_EQ("secret", out.at(W("PWD")).GetWStringValue().GetAsUTF8());
    EXPECT_EQ(out.end(), out.find(W("LogLevel")));
    EXPECT_EQ(out.end(), out.find(W("LogFileSize")));
}

TEST_F(DSDSNConfigurationTest, ConnectionStringBracesValuesAndLeavesOutLogKeys)
{
    TestConfiguration configuration(DS_REQUEST_ADD_DSN);
    configuration.Load(AttributeText({"DSN=Sales", "Host=a}b", "Catalog=", "LogNamespace=n"}));
    EXPECT_EQ("Driver={Test Driver};Catalog={};Driver={Test Driver};Host={a}}b};LogFileCount={50};"
              "LogFileSize={20};Port={8080}",
              configuration.GetConnectionString().GetAsUTF8());
}

TEST_F(DSDSNConfigurationTest, AliasesGiveTheirValueToAnAbsentCanonicalKey)
{
    const DSKeyAliases aliases({{W("Host"), {W("Server"), W("Address")}}, {W("Port"), {W("PortNumber")}}},
                               Support::CaseInsensitiveWStringLess(1));
    TestConfiguration configuration(DS_REQUEST_ADD_DSN, &aliases);
    configuration.Load(AttributeText({"DSN=Sales", "Address=two", "Server=one", "Port=1", "PortNumber=2"}));
    EXPECT_EQ("one", configuration.Get(W("Host")).GetAsUTF8());
    EXPECT_FALSE(configuration.Has(W("Server")));
    EXPECT_FALSE(configuration.Has(W("Address")));
    EXPECT_EQ("1", configuration.Get(W("Port")).GetAsUTF8());
    EXPECT_TRUE(configuration.Has(W("PortNumber")));
}
} // namespace
} // namespace Velmo::DriverSupport::DSDSNConfigurationTestFile
