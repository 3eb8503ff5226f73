#include "DriverSupport/Core/ConnectionTestUtils.h"
#include "DriverSupport/Core/DSConnectionUtils.h"
#include "DriverSupport/Core/DSEncryptionUtils.h"
#include "Support/PlatformAbstraction/Files/FileTestUtils.h"
#include "TestUtils/CaptureThrown.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace Velmo::DriverSupport::DSConnectionUtilsTestFile
{
namespace
{
using ConnectionTest::Properties;
using ConnectionTest::SettingsFixture;
using ConnectionTest::SettingsMap;
using ConnectionTest::Utf8;
using ConnectionTest::W;
using Support::velmo_wstring;
using Support::FileTest::RecordingLogger;

// The identity file and the machine key of the reader tests.
const Properties IDENTITY = {{"IdentityOnly", "fromIdentity"}, {"Host", "identityHost"}};
const Properties DRIVER_WIDE = {{"DriverWideOnly", "fromDriverWide"}, {"Host", "driverWideHost"}};

struct Sources
{
    DSSettingAliasMap m_aliases;
    bool m_force = false;
    bool m_driverWideFirst = false;
    bool m_identityDefault = false;
};

// How many lines hold the text anywhere.
std::size_t CountContaining(const RecordingLogger& in_logger, const std::string& in_text)
{
    std::size_t count = 0;
    for (const auto& line : in_logger.Lines())
        count += (std::string::npos != line.m_message.find(in_text)) ? 1 : 0;
    return count;
}

DSConnSettingProperties MakeProperties(const Sources& in_sources)
{
    DSConnSettingProperties properties;
    properties.m_aliasMap = in_sources.m_aliases;
    properties.m_forceDriverWideConfigurations = in_sources.m_force;
    properties.m_isDriverWideFirst = in_sources.m_driverWideFirst;
    properties.m_useProductPropertyAsDefault = in_sources.m_identityDefault;
    return properties;
}

class DSConnectionUtilsTest : public SettingsFixture
{
  protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        RegisterProduct(IDENTITY, DRIVER_WIDE);
    }
};

TEST_F(DSConnectionUtilsTest, ReadSettingOverItsSources)
{
    const DSSettingAliasMap aliases = {{W("Server"), {W("Missing"), W("Host"), W("Other")}},
                                       {W("Nowhere"), {W("Missing")}},
                                       {W("DriverWideAlias"), {W("DriverWideOnly")}}};
    struct Case
    {
        const char* m_name;
        Properties m_settings;
        Sources m_sources;
        const char* m_key;
        const char* m_alternativeKey;
        bool m_isRequired;
        bool m_expectedFound;
        std::string m_expectedValue;
        std::string m_expectedError;
    };
    // clang-format off
    const Case cases[] = {
        // name, settings, sources, key, alternative key, required, found, value, error
        {"in the map", {{"Host", "mapHost"}}, {}, "Host", nullptr, false, true, "mapHost", ""},
        {"name in other letters", {{"Host", "mapHost"}}, {}, "HOST", nullptr, false, true, "mapHost", ""},
        {"absent", {}, {}, "Host", nullptr, false, false, "caller", ""},
        {"empty value is found", {{"Host", ""}}, {}, "Host", nullptr, false, true, "", ""},
        {"alias in order", {{"Host", "a"}, {"Other", "b"}}, {aliases}, "Server", nullptr, false, true, "a",
         ""},
        {"the key before its aliases", {{"Server", "s"}, {"Host", "a"}}, {aliases}, "Server", nullptr, false,
         true, "s", ""},
        {"alias names compare exactly", {{"Host", "a"}}, {aliases}, "SERVER", nullptr, false, false,
         "caller", ""},
        {"no alias found", {{"Other", "b"}}, {aliases}, "Nowhere", nullptr, false, false, "caller", ""},
        {"driver-wide off", {}, {}, "DriverWideOnly", nullptr, false, false, "caller", ""},
        {"driver-wide forced", {}, {{}, true}, "DriverWideOnly", nullptr, false, true, "fromDriverWide", ""},
        {"driver-wide alias", {}, {aliases, true}, "DriverWideAlias", nullptr, false, true,
         "fromDriverWide", ""},
        {"the map before driver-wide", {{"Host", "mapHost"}}, {{}, true}, "Host", nullptr, false, true,
         "mapHost", ""},
        {"driver-wide first", {{"Host", "mapHost"}}, {{}, true, true}, "Host", nullptr, false, true,
         "driverWideHost", ""},
        {"driver-wide first, then the map", {{"MapOnly", "m"}}, {{}, true, true}, "MapOnly", nullptr, false,
         true, "m", ""},
        {"identity default", {}, {{}, false, false, true}, "IdentityOnly", nullptr, false, true,
         "fromIdentity", ""},
        {"identity default not asked for", {}, {}, "IdentityOnly", nullptr, false, false, "caller", ""},
        {"the map over the identity default", {{"Host", "mapHost"}}, {{}, false, false, true}, "Host",
         nullptr, false, true, "mapHost", ""},
        {"driver-wide over the identity default", {}, {{}, true, false, true}, "Host", nullptr, false, true,
         "driverWideHost", ""},
        {"required, found", {{"Host", "mapHost"}}, {}, "Host", nullptr, true, true, "mapHost", ""},
        {"required, absent", {}, {}, "Host", nullptr, true, false, "caller", "DSIReqSettingNotFound"},
        {"required, identity default", {}, {{}, false, false, true}, "IdentityOnly", nullptr, true, true,
         "fromIdentity", ""},
        {"required, no identity default", {}, {{}, false, false, true}, "Missing", nullptr, true, false,
         "caller", "DSIReqSettingNotFound"},
        {"alternative key", {{"Second", "2"}}, {}, "First", "Second", false, true, "2", ""},
        {"alternative key, first wins", {{"First", "1"}, {"Second", "2"}}, {}, "First", "Second", true,
         true, "1", ""},
        {"required with an alternative key", {{"Second", "2"}}, {}, "First", "Second", true, true, "2", ""},
        {"required, both absent", {}, {}, "First", "Second", true, false, "caller", "DSIReqSettingNotFound"},
    };
    // clang-format on
    for (const Case& c : cases)
    {
        const DSI::DSIConnSettingRequestMap settings = SettingsMap(c.m_settings);
        velmo_wstring value(u"caller");
        bool found = false;
        const TestUtils::Thrown thrown = TestUtils::Capture(
            [&]
            {
                found = DSConnectionUtils::ReadSetting(
                    W(c.m_key), settings, value, nullptr, c.m_isRequired, MakeProperties(c.m_sources),
                    (nullptr == c.m_alternativeKey) ? velmo_wstring() : W(c.m_alternativeKey));
            });
        EXPECT_EQ(c.m_expectedError, thrown.key) << c.m_name;
        if (thrown.thrown)
        {
            // The error names the first key.
            EXPECT_EQ(std::vector<std::string>{c.m_key}, thrown.params) << c.m_name;
            continue;
        }
        EXPECT_EQ(c.m_expectedFound, found) << c.m_name;
        EXPECT_EQ(c.m_expectedValue, Utf8(value)) << c.m_name;
    }
}

TEST_F(DSConnectionUtilsTest, TypedReaders)
{
    const DSConnSettingProperties none;
    DSConnSettingProperties rethrow;
    rethrow.m_rethrowConversionErrors = true;

    struct BooleanCase
    {
        std::optional<std::string> m_text;
        bool m_expectedFound;
        bool m_expectedValue;
    };
    const BooleanCase booleans[] = {
        {"1", true, true},      {"true", true, true}, {"TRUE", true, true},        {"tRuE", true, true},
        {"yes", true, false},   {"2", true, false},   {"", true, false},           {" 1", true, false},
        {"true ", true, false}, {"0", true, false},   {std::nullopt, false, true},
    };
    for (const BooleanCase& c : booleans)
    {
        const auto settings = c.m_text ? SettingsMap({{"Flag", *c.m_text}}) : SettingsMap({});
        bool value = true;
        EXPECT_EQ(c.m_expectedFound,
                  DSConnectionUtils::ReadBooleanSetting(W("FLAG"), settings, value, false, nullptr, none))
            << c.m_text.value_or("<absent>");
        EXPECT_EQ(c.m_expectedValue, value) << c.m_text.value_or("<absent>");
    }

    struct NumberCase
    {
        std::string m_text;
        const DSConnSettingProperties* m_properties;
        bool m_expectedFound;
        std::uint32_t m_expectedValue;
        std::string m_expectedError;
        std::size_t m_expectedWarnings;
    };
    const NumberCase numbers[] = {
        {"42", &none, true, 42, "", 0},         {"4294967295", &none, true, 4294967295u, "", 0},
        {"4294967296", &none, false, 7, "", 1}, {"abc", &none, false, 7, "", 1},
        {"-1", &none, false, 7, "", 1},         {"abc", &rethrow, false, 7, "StrToNumConvFailed", 0},
    };
    for (const NumberCase& c : numbers)
    {
        RecordingLogger logger;
        std::uint32_t value = 7;
        bool found = false;
        const TestUtils::Thrown thrown = TestUtils::Capture(
            [&]
            {
                found = DSConnectionUtils::ReadUInt32Setting(W("Count"), SettingsMap({{"Count", c.m_text}}),
                                                             value, false, &logger, *c.m_properties);
            });
        EXPECT_EQ(c.m_expectedError.empty(), !thrown.thrown) << c.m_text << " " << thrown.key;
        EXPECT_EQ(c.m_expectedFound, found) << c.m_text;
        EXPECT_EQ(c.m_expectedValue, value) << c.m_text;
        EXPECT_EQ(c.m_expectedWarnings,
                  logger.Count(Support::LOG_WARNING, "Error occurred while reading setting "
                                                     "Count. Error: "))
            << c.m_text;
    }

    std::string text = "caller";
    EXPECT_TRUE(DSConnectionUtils::ReadUTF8StringSetting(W("Name"), SettingsMap({{"Name", "Ärger ✓"}}), text,
                                                         false, nullptr, none));
    EXPECT_EQ("Ärger ✓", text);
    EXPECT_FALSE(
        DSConnectionUtils::ReadUTF8StringSetting(W("Other"), SettingsMap({}), text, false, nullptr, none));
    EXPECT_EQ("Ärger ✓", text);
}

TEST_F(DSConnectionUtilsTest, Ports)
{
    struct Case
    {
        Properties m_settings;
        bool m_isRequired;
        bool m_expectedFound;
        std::uint16_t m_expectedPort;
        std::string m_expectedError;
    };
    const Case cases[] = {
        {{{"Port", "0"}}, false, true, 0, ""},
        {{{"Port", "65535"}}, false, true, 65535, ""},
        {{{"Port", "8443"}}, false, true, 8443, ""},
        {{}, false, false, 8080, ""},
        {{}, true, false, 8080, "DSIReqSettingNotFound"},
        {{{"Port", "65536"}}, false, false, 8080, "DSInvalidPortError"},
        {{{"Port", "-1"}}, false, false, 8080, "DSInvalidPortError"},
        {{{"Port", "80x"}}, false, false, 8080, "DSInvalidPortError"},
        {{{"Port", ""}}, false, false, 8080, "DSInvalidPortError"},
        {{{"Port", "99999999999999999999"}}, false, false, 8080, "DSInvalidPortError"},
        {{{"Port", "80x"}, {"ThrowIfInvalidPort", "1"}}, false, false, 8080, "DSInvalidPortError"},
        {{{"Port", "80x"}, {"ThrowIfInvalidPort", "0"}}, false, false, 8080, ""},
        {{{"Port", "65536"}, {"ThrowIfInvalidPort", "no"}}, false, false, 8080, ""},
        {{{"Port", "443"}, {"ThrowIfInvalidPort", "0"}}, false, true, 443, ""},
    };
    for (const Case& c : cases)
    {
        const std::string name = c.m_settings.empty() ? "<absent>" : c.m_settings.back().second;
        std::uint16_t port = 8080;
        bool found = false;
        const TestUtils::Thrown thrown = TestUtils::Capture(
            [&]
            {
                found = DSConnectionUtils::ReadPort(SettingsMap(c.m_settings), port, c.m_isRequired, nullptr,
                                                    DSConnSettingProperties(), W("Port"));
            });
        EXPECT_EQ(c.m_expectedError, thrown.key) << name;
        if (thrown.thrown)
        {
            EXPECT_EQ(std::vector<std::string>{"Port"}, thrown.params) << name;
        }
        EXPECT_EQ(c.m_expectedFound, found) << name;
        EXPECT_EQ(c.m_expectedPort, port) << name;
    }
}

TEST_F(DSConnectionUtilsTest, EncryptedSettings)
{
    const DSEncryptionOptions options("_", "_", "_", nullptr, nullptr, 0, DS_ENCRYPTION_MODE_DATA_PROTECTION,
                                      false, true);
    std::string encrypted;
    DSEncryptionUtils::EncryptValue(encrypted, options, "hidden", false);
    std::string damaged = encrypted;
    damaged.back() = ('0' == damaged.back()) ? '1' : '0';

    struct Case
    {
        const char* m_name;
        Properties m_settings;
        bool m_isRequired;
        bool m_expectedFound;
        std::string m_expectedValue;
        std::string m_expectedError;
    };
    const Case cases[] = {
        {"plain only", {{"PWD", "plain"}}, false, true, "plain", ""},
        {"encrypted only", {{"EncryptedPWD", encrypted}}, false, true, "hidden", ""},
        // The plain value wins, and the encrypted one is never opened.
        {"both", {{"PWD", "plain"}, {"EncryptedPWD", "_0G"}}, false, true, "plain", ""},
        {"neither", {}, false, false, "", ""},
        {"neither, required", {}, true, false, "", "DSIReqSettingNotFound"},
        {"not hex",
         {{"EncryptedPWD", "_0G"}},
         false,
         false,
         "",
         "DSIHexToBinaryConversionInvalidCharacterError"},
        {"odd", {{"EncryptedPWD", "_ABC"}}, false, false, "", "DSIHexToBinaryConversionOddLengthError"},
        {"damaged", {{"EncryptedPWD", damaged}}, false, false, "", "DSDecryptError"},
    };
    for (const Case& c : cases)
    {
        DSEncryptedSetting setting(options, W("PWD"), W("UID"), W("EncryptedPWD"), c.m_isRequired);
        bool found = false;
        const TestUtils::Thrown thrown = TestUtils::Capture(
            [&]
            {
                found = DSConnectionUtils::ReadEncryptedConfigSetting(SettingsMap(c.m_settings), setting,
                                                                      nullptr, DSConnSettingProperties());
            });
        EXPECT_EQ(c.m_expectedError, thrown.key) << c.m_name;
        EXPECT_EQ(c.m_expectedFound, found) << c.m_name;
        if (!thrown.thrown)
        {
            EXPECT_EQ(c.m_expectedValue, setting.m_value) << c.m_name;
        }
    }
}

TEST_F(DSConnectionUtilsTest, StillNeededSettings)
{
    const DSSettingAliasMap aliases = {{W("Server"), {W("Host")}}, {W("Account"), {W("DriverWideOnly")}}};
    struct Case
    {
        const char* m_name;
        Properties m_settings;
        Sources m_sources;
        const char* m_key;
        const char* m_alternativeKey;
        // "" when nothing is added, else "required" or "optional".
        std::string m_expected;
    };
    const Case cases[] = {
        {"given", {{"Host", "h"}}, {}, "Host", nullptr, ""},
        {"given empty", {{"Host", ""}}, {}, "Host", nullptr, ""},
        {"missing", {}, {}, "Host", nullptr, "required"},
        {"driver-wide off", {}, {}, "DriverWideOnly", nullptr, "required"},
        {"driver-wide", {}, {{}, true}, "DriverWideOnly", nullptr, "optional"},
        {"alias given", {{"Host", "h"}}, {aliases}, "Server", nullptr, "optional"},
        {"alias missing", {}, {aliases}, "Server", nullptr, "required"},
        {"alias driver-wide off", {}, {aliases}, "Account", nullptr, "required"},
        {"alias driver-wide", {}, {aliases, true}, "Account", nullptr, "optional"},
        {"alternative given", {{"Second", "2"}}, {}, "First", "Second", "optional"},
        {"alternative missing", {}, {}, "First", "Second", "required"},
        {"alternative from identity", {}, {{}, false, false, true}, "First", "IdentityOnly", "optional"},
    };
    for (const Case& c : cases)
    {
        DSI::DSIConnSettingResponseMap response{Support::CaseInsensitiveWStringLess()};
        DSConnectionUtils::VerifyRequiredSetting(
            W(c.m_key), SettingsMap(c.m_settings), response, nullptr, MakeProperties(c.m_sources),
            (nullptr == c.m_alternativeKey) ? velmo_wstring() : W(c.m_alternativeKey));
        const auto entry = response.find(W(c.m_key));
        const std::string kind = (response.end() == entry)     ? ""
                                 : entry->second->IsRequired() ? "required"
                                                               : "optional";
        EXPECT_EQ(c.m_expected, kind) << c.m_name;
        EXPECT_LE(response.size(), 1u) << c.m_name;
    }
}

TEST_F(DSConnectionUtilsTest, TheSettingsLogMasksEverySecret)
{
    // Secret names in mixed case, each with a value of its own.
    const Properties secrets = {{"pwd", "v-pwd"},
                                {"Password", "v-password"},
                                {"proxypwd", "v-proxypwd"},
                                {"CLIENTPRIVATEKEYPWD", "v-clientkey"},
                                {"kerberosPassword", "v-kerberos"},
                                {"AccessToken", "v-accesstoken"},
                                {"encryptedpwd", "v-encryptedpwd"},
                                {"EncryptedAccessToken", "v-encryptedtoken"},
                                {"ProxyPassword", "v-proxypassword"},
                                {"ExtraCredentials", "v-extracredentials"},
                                {"ClientSecret", "v-clientsecret"},
                                {"EncryptedKerberosPassword", "v-encryptedkerberos"}};
    Properties settings = secrets;
    settings.push_back({"Host", "example.test"});
    settings.push_back({"UID", "alice"});
    settings.push_back({"Custom", "v-custom"});

    for (const bool useDefaultKeys : {true, false})
    {
        RecordingLogger logger;
        const std::vector<std::string> extra = {"CUSTOM"};
        DSConnectionUtils::LogConnectionSettings(&logger, SettingsMap(settings), &extra, false,
                                                 useDefaultKeys);
        for (const auto& [name, value] : secrets)
        {
            EXPECT_EQ(1u, logger.Count(Support::LOG_DEBUG, name + ": *****")) << name;
            EXPECT_EQ(0u, CountContaining(logger, value)) << name;
        }
        EXPECT_EQ(1u, logger.Count(Support::LOG_DEBUG, "Custom: *****"));
        EXPECT_EQ(1u, logger.Count(Support::LOG_DEBUG, "Host: example.test"));
        EXPECT_EQ(1u, logger.Count(Support::LOG_DEBUG, "UID: alice"));
        EXPECT_EQ(1u, logger.Count(Support::LOG_DEBUG, "OpenSSL Version: "));
    }
}

TEST_F(DSConnectionUtilsTest, TheCallingApplicationAboveWarningLevel)
{
    for (const Support::LogLevel level : {Support::LOG_WARNING, Support::LOG_INFO})
    {
        RecordingLogger logger(level);
        DSConnectionUtils::LogCallingApplicationInfo(&logger);
        EXPECT_EQ((Support::LOG_INFO == level) ? 1u : 0u,
                  CountContaining(logger, " loaded the 64-bit driver."));
    }
}

class DSConnectionUtilsDriverWideTest : public SettingsFixture
{
};

TEST_F(DSConnectionUtilsDriverWideTest, OnlyTheExactTextOneEnablesDriverWideSettings)
{
    for (const auto& [text, expected] : {std::pair<const char*, bool>{"1", true},
                                         {"true", false},
                                         {"TRUE", false},
                                         {"yes", false},
                                         {"", false}})
    {
        ResetIdentity();
        RegisterProduct({{"UseDriverWideConfigurations", text}}, DRIVER_WIDE);
        EXPECT_EQ(expected, DSConnectionUtils::UseDriverWideConfigurations(false)) << text;
        EXPECT_TRUE(DSConnectionUtils::UseDriverWideConfigurations(true)) << text;
        velmo_wstring value;
        EXPECT_EQ(expected, DSConnectionUtils::ReadSetting(W("DriverWideOnly"), SettingsMap({}), value,
                                                           nullptr, false, DSConnSettingProperties()))
            << text;
    }
}

TEST_F(DSConnectionUtilsDriverWideTest, UnderATurkishDefaultLocaleADriverWideKeyIsFoundInOtherLetters)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            UErrorCode status = U_ZERO_ERROR;
            icu::Locale::setDefault(icu::Locale::createFromName("tr_TR"), status);
            RegisterProduct({{"UseDriverWideConfigurations", "1"}}, {{"uid", "driverWideUser"}});
            velmo_wstring value;
            const bool found = DSConnectionUtils::ReadSetting(W("UID"), SettingsMap({}), value, nullptr, true,
                                                              DSConnSettingProperties());
            RemoveFiles();
            std::exit((velmo_wstring::IsTurkishLocale() && found && ("driverWideUser" == Utf8(value))) ? 0
                                                                                                       : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
} // namespace
} // namespace Velmo::DriverSupport::DSConnectionUtilsTestFile
