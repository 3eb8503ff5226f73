// The connection base driven in process, as the ODBC layer drives a driver's connection: Connect with a
// request, UpdateConnectionSettings, Reset and the transaction calls.

#include "DSI/DSIConnProperties.h"
#include "DSI/DSITestSupport.h"
#include "DriverSupport/Core/ConnectionTestUtils.h"
#include "DriverSupport/Core/DSCommonConnection.h"
#include "DriverSupport/Core/DSConnectionUtils.h"
#include "DriverSupport/Core/DSLogger.h"
#include "Support/PlatformAbstraction/Files/FileTestUtils.h"
#include "TestUtils/CaptureThrown.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Velmo::DriverSupport::DSCommonConnectionTestFile
{
namespace
{
using ConnectionTest::Properties;
using ConnectionTest::SettingsFixture;
using ConnectionTest::SettingsMap;
using ConnectionTest::UserProcessPrefix;
using ConnectionTest::Utf8;
using ConnectionTest::W;
using ConnectionTest::WorkingDirectoryGuard;
using Support::velmo_wstring;
using Support::FileTest::RecordingLogger;
using Support::RegistryTest::ReadFile;
using Support::RegistryTest::TempDirectory;
using Support::RegistryTest::WriteFile;

// A driver's connection on the base, as the Trino connection uses it: its own logger, the calling application
// and the settings logged at the start of HandleConnect.
class TestConnection : public DSCommonConnection
{
  public:
    using DSCommonConnection::DSCommonConnection;

    Support::AutoPtr<DSI::IStatement> CreateStatement() override
    {
        return Support::AutoPtr<DSI::IStatement>(new DSI::DSITest::TestStatement(this));
    }
    void Disconnect() override {}

    Support::ILogger* GetLog() override
    {
        if (nullptr != m_recorder)
            return m_recorder;
        return m_logger.IsNull() ? DSCommonConnection::GetLog() : m_logger.Get();
    }

    DSLogger* GetConnectionLogger() override
    {
        if (m_logger.IsNull())
            m_logger.Reset(new DSLogger(DSProductHelper::GetConnectionLogFileName(0)));
        return m_logger.Get();
    }

    void HandleConnect(const DSIConnSettingRequestMap& in_settings) override
    {
        m_steps.push_back("HandleConnect");
        DSConnectionUtils::LogCallingApplicationInfo(GetLog());
        DSConnectionUtils::LogConnectionSettings(GetLog(), in_settings, nullptr,
                                                 velmo_wstring::IsTurkishLocale(), true);
        m_connectSettings = in_settings;
    }
    void HandleDoReset() override { ++m_resetCount; }
    void HandleUpdateConnectionSettings(const DSIConnSettingRequestMap& /*in_settings*/,
                                        DSIConnSettingResponseMap& /*io_response*/) override
    {
        m_steps.push_back("HandleUpdateConnectionSettings");
    }

    // Connects with these settings; the ODBC layer owns the map.
    void ConnectWith(const Properties& in_settings)
    {
        DSIConnSettingRequestMap settings = SettingsMap(in_settings);
        DSI::ConnectionSettingsRequest request(settings);
        Connect(request);
    }

    std::uint16_t Property(std::int32_t in_key) { return GetProperty(in_key)->GetUInt16Value(); }

    RecordingLogger* m_recorder = nullptr;
    Support::AutoPtr<DSLogger> m_logger;
    std::optional<DSIConnSettingRequestMap> m_connectSettings;
    std::vector<std::string> m_steps;
    int m_resetCount = 0;
};

class DSCommonConnectionTest : public SettingsFixture
{
  protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        RegisterProduct({});
        m_driver.Reset(new DSI::DSITest::TestDriver());
        m_environment.Reset(new DSI::DSITest::TestEnvironment(m_driver.Get()));
        m_connection.Reset(new TestConnection(m_environment.Get()));
    }

    void TearDown() override
    {
        m_connection.Reset();
        m_environment.Reset();
        m_driver.Reset();
        SettingsFixture::TearDown();
    }

    // The value the connect handed to HandleConnect; "<absent>" when it had none.
    std::string ConnectSetting(const char* in_name)
    {
        const Support::Variant* value =
            DSI::DSIConnection::FindSetting(W(in_name), *m_connection->m_connectSettings);
        return (nullptr == value) ? "<absent>" : Utf8(value->GetWStringValue());
    }

    Support::AutoPtr<DSI::DSITest::TestDriver> m_driver;
    Support::AutoPtr<DSI::DSITest::TestEnvironment> m_environment;
    Support::AutoPtr<TestConnection> m_connection;
};

TEST_F(DSCommonConnectionTest, SettingsListedForTheFileDsnComeFromIt)
{
    TempDirectory folder;
    const std::string fileDsn = folder.File("sample.dsn");
    WriteFile(fileDsn, "[ODBC]\nhost=fileHost\nCatalog=fileCatalog\nSchema=fileSchema\n[Other]\nPort=1\n");
    WriteFile(folder.File("broken.dsn"), "[ODBC]\nnot a setting\n");
    WriteFile(folder.File("relative.dsn"), "[ODBC]\nHost=relativeHost\n");

    struct Case
    {
        const char* m_name;
        Properties m_settings;
        std::string m_expectedHost;
        std::string m_expectedPort;
        std::string m_expectedCatalog;
        // The info line that tells what happened.
        std::string m_expectedLine;
    };
    const std::string missing = folder.File("missing.dsn");
    const std::string broken = folder.File("broken.dsn");
    const std::string read = "Successfully read the section ODBC from the file DSN ";
    // clang-format off
    const Case cases[] = {
        // name, settings, Host, Port and Catalog handed to HandleConnect, the line that tells
        {"listed, one in the file",
         {{"ConfigsFromFileDSN", "Host,Port"}, {"FILEDSN", fileDsn}, {"Host", "csHost"}, {"Port", "8443"}},
         "fileHost", "8443", "<absent>", "The configuration, Port, cannot be found in the file DSN."},
        {"blanks around the names",
         {{"ConfigsFromFileDSN", " Host ,\tPort "}, {"FILEDSN", fileDsn}, {"Host", "cs"}, {"Port", "8443"}},
         "fileHost", "8443", "<absent>", "The configuration, Port, cannot be found in the file DSN."},
        {"a name only the file has",
         {{"ConfigsFromFileDSN", "Catalog"}, {"FILEDSNPATH", fileDsn}, {"Host", "csHost"}},
         "csHost", "<absent>", "fileCatalog", "The configuration, Catalog, can be found in the file DSN."},
        {"FILEDSNPATH", {{"ConfigsFromFileDSN", "Host"}, {"FILEDSNPATH", fileDsn}},
         "fileHost", "<absent>", "<absent>", read + fileDsn + "."},
        {"a relative path from the working directory",
         {{"ConfigsFromFileDSN", "Host"}, {"FILEDSN", "relative.dsn"}},
         "relativeHost", "<absent>", "<absent>", read + "relative.dsn."},
        {"nothing listed is in the file",
         {{"ConfigsFromFileDSN", "Port"}, {"FILEDSN", fileDsn}, {"Host", "csHost"}},
         "csHost", "<absent>", "<absent>", "The configuration, Port, cannot be found in the file DSN."},
        {"no list", {{"FILEDSN", fileDsn}, {"Host", "csHost"}},
         "csHost", "<absent>", "<absent>", "Unable to read a valid value for ConfigsFromFileDSN"},
        {"a blank list", {{"ConfigsFromFileDSN", "  "}, {"FILEDSN", fileDsn}, {"Host", "csHost"}},
         "csHost", "<absent>", "<absent>", "Unable to read a valid value for ConfigsFromFileDSN"},
        {"no file", {{"ConfigsFromFileDSN", "Host"}, {"Host", "csHost"}},
         "csHost", "<absent>", "<absent>", "Unable to read a valid value for FILEDSN"},
        {"a blank FILEDSN before FILEDSNPATH",
         {{"ConfigsFromFileDSN", "Host"}, {"FILEDSN", " "}, {"FILEDSNPATH", fileDsn}, {"Host", "csHost"}},
         "csHost", "<absent>", "<absent>", "Unable to read a valid value for FILEDSN"},
        {"a missing file", {{"ConfigsFromFileDSN", "Host"}, {"FILEDSN", missing}, {"Host", "csHost"}},
         "csHost", "<absent>", "<absent>", "Unable to open the file DSN " + missing + "."},
        {"a malformed file", {{"ConfigsFromFileDSN", "Host"}, {"FILEDSN", broken}, {"Host", "csHost"}},
         "csHost", "<absent>", "<absent>", "Unable to open the file DSN " + broken + "."},
    };
    // clang-format on
    WorkingDirectoryGuard guard(folder.Path());
    for (const Case& c : cases)
    {
        RecordingLogger recorder;
        m_connection->m_recorder = &recorder;
        m_connection->ConnectWith(c.m_settings);
        EXPECT_EQ(c.m_expectedHost, ConnectSetting("Host")) << c.m_name;
        EXPECT_EQ(c.m_expectedPort, ConnectSetting("Port")) << c.m_name;
        EXPECT_EQ(c.m_expectedCatalog, ConnectSetting("Catalog")) << c.m_name;
        EXPECT_EQ(1u, recorder.Count(Support::LOG_INFO, c.m_expectedLine)) << c.m_name;
        // Only listed names are taken.
        EXPECT_EQ("<absent>", ConnectSetting("Schema")) << c.m_name;
    }
}

TEST_F(DSCommonConnectionTest, MaximumNameLengthsSurviveEveryReset)
{
    const std::int32_t properties[] = {DSI::DSI_CONN_MAX_CATALOG_NAME_LEN, DSI::DSI_CONN_MAX_SCHEMA_NAME_LEN,
                                       DSI::DSI_CONN_MAX_TABLE_NAME_LEN, DSI::DSI_CONN_MAX_COLUMN_NAME_LEN};
    std::vector<std::uint16_t> defaults;
    for (const std::int32_t key : properties)
        defaults.push_back(m_connection->Property(key));

    RecordingLogger recorder;
    m_connection->m_recorder = &recorder;
    m_connection->ConnectWith({{"MaxCatalogNameLen", "64"},
                               {"MaxSchemaNameLen", "0"},
                               {"MaxTableNameLen", "128"},
                               {"MaxColumnNameLen", "65536"}});
    const std::vector<std::uint16_t> expected = {64, 0, 128, defaults[3]};
    for (int reset = 0; reset < 3; ++reset)
    {
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(expected[i], m_connection->Property(properties[i]))
                << "property " << i << ", reset " << reset;
        m_connection->Reset();
    }
    EXPECT_EQ(3, m_connection->m_resetCount);
    EXPECT_EQ(1u, recorder.Count(Support::LOG_ERROR, "Invalid max column name length value 65536. Error: "));

    // Invalid values later leave the limits read before.
    m_connection->ConnectWith({{"MaxTableNameLen", "abc"}, {"MaxCatalogNameLen", "-1"}});
    EXPECT_EQ(128, m_connection->Property(DSI::DSI_CONN_MAX_TABLE_NAME_LEN));
    EXPECT_EQ(64, m_connection->Property(DSI::DSI_CONN_MAX_CATALOG_NAME_LEN));
    EXPECT_EQ(1u, recorder.Count(Support::LOG_ERROR, "Invalid max table name length value abc. Error: "));
    EXPECT_EQ(1u, recorder.Count(Support::LOG_ERROR, "Invalid max catalog name length value -1. Error: "));
}

TEST_F(DSCommonConnectionTest, IgnoredTransactionsDoNothing)
{
    struct Case
    {
        std::optional<std::string> m_setting;
        bool m_expectedIgnored;
    };
    const Case cases[] = {{"1", true}, {"true", true}, {std::nullopt, true}, {"0", false}, {"yes", false}};
    // Cases run in order on one connection: an absent setting keeps what the connect before read.
    for (const Case& c : cases)
    {
        m_connection->ConnectWith(c.m_setting ? Properties{{"IgnoreTransactions", *c.m_setting}}
                                              : Properties{});
        const std::string shown = c.m_setting.value_or("<absent>");
        EXPECT_EQ(c.m_expectedIgnored, m_connection->AreTransactionsIgnored()) << shown;
        const std::string expectedKey = c.m_expectedIgnored ? "" : "FuncNotSupported";
        EXPECT_EQ(expectedKey, TestUtils::Capture([&] { m_connection->BeginTransaction(); }).key) << shown;
        EXPECT_EQ(expectedKey, TestUtils::Capture([&] { m_connection->Commit(); }).key) << shown;
        EXPECT_EQ(expectedKey, TestUtils::Capture([&] { m_connection->Rollback(); }).key) << shown;
    }
}

TEST_F(DSCommonConnectionTest, ConfigValToTestEndsTheConnectWithoutShowingSecrets)
{
    struct Case
    {
        Properties m_settings;
        std::string m_expectedKey;
        std::vector<std::string> m_expectedParams;
    };
    const Case cases[] = {
        {{{"ConfigValToTest", "pWd"}, {"PWD", "v-secret"}}, "DSSensitiveConfigUsedInTestError", {"pWd"}},
        {{{"ConfigValToTest", " Host "}, {"Host", "example.test"}},
         "DSConfigValTest",
         {"Host", "example.test"}},
        {{{"ConfigValToTest", "Host"}}, "DSTestConfigNotPassedInError", {"Host"}},
        {{{"ConfigValToTest", "  "}, {"Host", "example.test"}}, "", {}},
        {{{"ConfigValToTest", ""}}, "", {}},
    };
    for (const Case& c : cases)
    {
        const TestUtils::Thrown thrown = TestUtils::Capture([&] { m_connection->ConnectWith(c.m_settings); });
        EXPECT_EQ(c.m_expectedKey, thrown.key) << c.m_settings[0].second;
        EXPECT_EQ(c.m_expectedParams, thrown.params) << c.m_settings[0].second;
        // The driver's own connect runs only when the hook lets it.
        EXPECT_EQ(c.m_expectedKey.empty(), !m_connection->m_steps.empty()) << c.m_settings[0].second;
        m_connection->m_steps.clear();
    }
}

TEST_F(DSCommonConnectionTest, SensitiveSettingNames)
{
    for (const char* name : {"PWD", "pwd", "UID", "uid", "PASSWORD", "ProxyPWD", "ClientPrivateKeyPWD",
                             "KerberosPassword", "AccessToken", "EncryptedPWD", "ProxyPassword",
                             "ExtraCredentials", "ClientSecret", "EncryptedAccessToken"})
        EXPECT_TRUE(m_connection->IsSensitiveAttribute(W(name))) << name;
    for (const char* name : {"Host", "Port", "LogLevel", "UIDs", "Catalog"})
        EXPECT_FALSE(m_connection->IsSensitiveAttribute(W(name))) << name;
}

TEST_F(DSCommonConnectionTest, NoLogFileHoldsASecret)
{
    TempDirectory logs;
    // Every kind of secret name, in mixed case, each with a value of its own.
    const Properties secrets = {{"pwd", "v-pwd-1"},
                                {"PASSWORD", "v-password-2"},
                                {"proxyPWD", "v-proxypwd-3"},
                                {"ClientPrivateKeyPwd", "v-clientkey-4"},
                                {"KERBEROSPASSWORD", "v-kerberos-5"},
                                {"accessToken", "v-accesstoken-6"},
                                {"EncryptedPwd", "v-encryptedpwd-7"},
                                {"ProxyPassword", "v-proxypassword-8"},
                                {"extraCredentials", "v-extracredentials-9"},
                                {"ClientSecret", "v-clientsecret-10"},
                                {"EncryptedAccessTOKEN", "v-encryptedtoken-11"},
                                {"EncryptedKerberosPassword", "v-encryptedkerberos-12"}};
    Properties settings = secrets;
    settings.push_back({"LogLevel", "6"});
    settings.push_back({"LogPath", logs.Path()});
    settings.push_back({"Host", "example.test"});

    m_connection->ConnectWith(settings);
    for (const auto& [name, value] : secrets)
    {
        Properties probe = settings;
        probe.push_back({"ConfigValToTest", name});
        const TestUtils::Thrown thrown = TestUtils::Capture([&] { m_connection->ConnectWith(probe); });
        EXPECT_EQ("DSSensitiveConfigUsedInTestError", thrown.key) << name;
        EXPECT_EQ(std::vector<std::string>{name}, thrown.params) << name;
    }
    m_connection.Reset();

    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(logs.Path()))
    {
        ++files;
        const std::string content = ReadFile(entry.path().string());
        EXPECT_NE(std::string::npos, content.find("Host: example.test")) << entry.path();
        for (const auto& [name, value] : secrets)
        {
            EXPECT_EQ(std::string::npos, content.find(value)) << name << " in " << entry.path();
            EXPECT_NE(std::string::npos, content.find(name + ": *****")) << name << " in " << entry.path();
        }
    }
    EXPECT_EQ(1u, files);
}

TEST_F(DSCommonConnectionTest, TheConnectionsLogSettingsCreateItsLog)
{
    TempDirectory logs;
    m_connection->ConnectWith({{"LogLevel", "4"}, {"LogPath", logs.Path()}, {"UseLogPrefix", "1"}});
    const std::string name = UserProcessPrefix() + DSProductHelper::GetConnectionLogFileName(0).GetAsUTF8();
    const std::string content = ReadFile(logs.File(name));
    // The product information first, then the connect's own lines.
    const std::size_t vendor = content.find("Vendor name: Velmo");
    const std::size_t application = content.find(" loaded the 64-bit driver.");
    ASSERT_NE(std::string::npos, vendor) << content;
    ASSERT_NE(std::string::npos, application) << content;
    EXPECT_LT(vendor, application);
    EXPECT_EQ(std::string::npos, content.find("+++++ enter +++++")) << "level 4 logs no entries";
}

TEST_F(DSCommonConnectionTest, UpdateConnectionSettingsOffersTheBaseSettings)
{
    DSIConnSettingRequestMap settings = SettingsMap({{"MaxTableNameLen", "128"}});
    DSI::ConnectionSettingsRequest request(settings);
    DSIConnSettingResponseMap response{Support::CaseInsensitiveWStringLess()};
    m_connection->UpdateConnectionSettings(request, response);

    for (const char* name :
         {"MaxCatalogNameLen", "MaxColumnNameLen", "MaxSchemaNameLen", "IgnoreTransactions"})
    {
        const auto entry = response.find(W(name));
        ASSERT_NE(response.end(), entry) << name;
        EXPECT_TRUE(entry->second->IsOptional()) << name;
        EXPECT_TRUE(entry->second->IsEmptyValueAllowed()) << name;
    }
    EXPECT_EQ(response.end(), response.find(W("MaxTableNameLen")));
    EXPECT_EQ(std::vector<std::string>{"HandleUpdateConnectionSettings"}, m_connection->m_steps);
}

// A driver's overrides take their places in the connect.
class OrderedConnection : public TestConnection
{
  public:
    using TestConnection::TestConnection;

    const DSIConnSettingRequestMap&
    ReadSettingsValuesFromFileDSN(const DSIConnSettingRequestMap& in_settings,
                                  const DSConnSettingProperties& in_properties,
                                  DSIConnSettingRequestMap& io_mergeMap) override
    {
        m_steps.push_back("ReadSettingsValuesFromFileDSN");
        return TestConnection::ReadSettingsValuesFromFileDSN(in_settings, in_properties, io_mergeMap);
    }
    void ReadIgnoreTransactions(const DSIConnSettingRequestMap&, const DSConnSettingProperties&) override
    {
        m_steps.push_back("ReadIgnoreTransactions");
    }
    void ReadMaxCatalogNameLen(const DSIConnSettingRequestMap&, const DSConnSettingProperties&) override
    {
        m_steps.push_back("ReadMaxCatalogNameLen");
    }
    void ReadMaxColumnNameLen(const DSIConnSettingRequestMap&, const DSConnSettingProperties&) override
    {
        m_steps.push_back("ReadMaxColumnNameLen");
    }
    void ReadMaxSchemaNameLen(const DSIConnSettingRequestMap&, const DSConnSettingProperties&) override
    {
        m_steps.push_back("ReadMaxSchemaNameLen");
    }
    void ReadMaxTableNameLen(const DSIConnSettingRequestMap&, const DSConnSettingProperties&) override
    {
        m_steps.push_back("ReadMaxTableNameLen");
    }
    void SetIdentiferMaxNameLenProperies() override { m_steps.push_back("SetIdentiferMaxNameLenProperies"); }
    Support::AutoPtr<DSConnSettingProperties>
    DSConnectionSettingProperties(const DSIConnSettingRequestMap& in_settings) override
    {
        m_steps.push_back("DSConnectionSettingProperties");
        return TestConnection::DSConnectionSettingProperties(in_settings);
    }
};

TEST_F(DSCommonConnectionTest, TheConnectRunsItsStepsInOrder)
{
    OrderedConnection connection(m_environment.Get());
    connection.ConnectWith({{"IgnoreTransactions", "1"}, {"MaxTableNameLen", "128"}});
    const std::vector<std::string> expected = {
        "DSConnectionSettingProperties",  "ReadSettingsValuesFromFileDSN",
        "ReadMaxCatalogNameLen",          "ReadMaxColumnNameLen",
        "ReadMaxSchemaNameLen",           "ReadMaxTableNameLen",
        "ReadIgnoreTransactions",         "HandleConnect",
        "SetIdentiferMaxNameLenProperies"};
    EXPECT_EQ(expected, connection.m_steps);
    // The override read nothing.
    EXPECT_FALSE(connection.AreTransactionsIgnored());
}
} // namespace
} // namespace Velmo::DriverSupport::DSCommonConnectionTestFile
