// Reading a connect's settings into the connection's settings record: each key's way of reading, default and
// checks, and the refusal of line breaks in every setting that travels in a request header.

#include "Core/PRSettingsReader.h"
#include "DriverSupport/Core/DSEncryptionUtils.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/PlatformAbstraction/Files/FileTestUtils.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace PRSettingsReaderTestFile
{
namespace
{
using Velmo::DSI::DSIConnSettingRequestMap;
using Velmo::Ravori::PRConnectionSettings;
using Velmo::Ravori::PRConnectOptions;
using Velmo::Ravori::PRSettingsReader;
using Velmo::Support::ErrorException;
using Velmo::Support::Variant;
using Velmo::Support::velmo_wstring;

using Pairs = std::vector<std::pair<std::string, std::string>>;

struct Reading
{
    std::mutex m_capabilitiesLock;
    PRConnectionSettings m_settings{&m_capabilitiesLock};
    PRConnectOptions m_options;
    // The key of the error, when one was thrown, and its parameters.
    std::optional<std::string> m_errorKey;
    std::vector<std::string> m_errorParams;
    Velmo::Support::DiagState m_errorState = Velmo::Support::DIAG_INVALID;

    explicit Reading(const Pairs& in_pairs)
    {
        DSIConnSettingRequestMap settings;
        for (const auto& [key, value] : in_pairs)
            settings[velmo_wstring::FromUTF8(key.c_str())] = Variant(value);
        try
        {
            PRSettingsReader::Read(settings, nullptr, {}, nullptr, m_settings, m_options);
        }
        catch (const ErrorException& e)
        {
            m_errorKey = e.GetMessageKeyOrText().GetAsUTF8();
            m_errorState = e.GetDiagState();
            for (const auto& param : e.GetMessageParams())
                m_errorParams.push_back(param.GetAsUTF8());
        }
    }
};

Pairs With(Pairs in_more)
{
    Pairs pairs = {{"Host", "trino.example"}, {"TimeZoneID", "Europe/Paris"}};
    pairs.insert(pairs.end(), in_more.begin(), in_more.end());
    return pairs;
}

TEST(PRSettingsReaderTest, EdgesOfTheKeys)
{
    using Check = std::function<void(const Reading&)>;
    struct Case
    {
        const char* m_description;
        Pairs m_pairs;
        const char* m_errorKey; // null: read
        Check m_check;
    };
    const Case cases[] = {
        {"defaults", With({}), nullptr,
         [](const Reading& r)
         {
             EXPECT_EQ(1, r.m_settings.m_authType);
             EXPECT_EQ("trino.example:8080", r.m_settings.m_hostAndPort);
             EXPECT_EQ("trino.example_8080", r.m_settings.m_tokenCacheKey);
             EXPECT_EQ("QuintarisODBC_Driver", r.m_settings.m_xRavoriUser);
             EXPECT_EQ(7000, r.m_settings.m_maxPreparedQuerySize);
             EXPECT_EQ(2048u, r.m_settings.m_maxComplexTypeColumnLength);
             EXPECT_TRUE(r.m_settings.m_autoIPD);
             EXPECT_TRUE(r.m_settings.m_enableServerWarnings);
             EXPECT_EQ("HTTP", r.m_settings.m_krbServiceName);
             EXPECT_TRUE(r.m_options.m_isConnectionTestOn);
             EXPECT_EQ(0u, r.m_settings.m_userAgent.rfind("Quintaris ODBC (", 0));
         }},
        {"LDAP in capitals",
         With({{"AuthenticationType", "LDAP AUTHENTICATION"}, {"UID", "bob"}, {"PWD", "pw"}}), nullptr,
         [](const Reading& r)
         {
             EXPECT_EQ(2, r.m_settings.m_authType);
             EXPECT_EQ("bob", r.m_settings.m_xRavoriUser);
             EXPECT_EQ("pw", r.m_settings.m_userCredentials.m_pwd);
         }},
        {"No Authentication named", With({{"AuthenticationType", "No Authentication"}}), nullptr,
         [](const Reading& r) { EXPECT_EQ(1, r.m_settings.m_authType); }},
        {"an unknown type", With({{"AuthenticationType", "Basic"}}), nullptr,
         [](const Reading& r) { EXPECT_EQ(1, r.m_settings.m_authType); }},
        {"LDAP user with a colon",
         With({{"AuthenticationType", "LDAP Authentication"}, {"UID", "a:b"}, {"PWD", "pw"}}),
         "PRIllegalCharacterError", nullptr},
        {"OIDC user with a colon", With({{"AuthenticationType", "OIDC Authentication"}, {"UID", "a:b"}}),
         nullptr,
         [](const Reading& r)
         {
             EXPECT_EQ("a:b", r.m_settings.m_tokenCredentials.m_uid);
             EXPECT_EQ("a:b", r.m_settings.m_xRavoriUser);
         }},
        {"OIDC without user", With({{"AuthenticationType", "OIDC Authentication"}}), nullptr,
         [](const Reading& r) { EXPECT_EQ("", r.m_settings.m_xRavoriUser); }},
        {"JWT without user", With({{"AuthenticationType", "JWT Authentication"}}), nullptr,
         [](const Reading& r) { EXPECT_EQ("", r.m_settings.m_xRavoriUser); }},
        {"two extra credentials", With({{"ExtraCredentials", "a:1,b:2"}}), nullptr,
         [](const Reading& r)
         {
             EXPECT_EQ((std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}}),
                       r.m_settings.m_extraCredentials);
         }},
        {"the same name twice", With({{"ExtraCredentials", "a:1,a:2"}}), nullptr,
         [](const Reading& r) {
             EXPECT_EQ((std::map<std::string, std::string>{{"a", "1"}}), r.m_settings.m_extraCredentials);
         }},
        {"a trailing comma", With({{"ExtraCredentials", "a:1,"}}), "PRInvalidExtraCredentialError", nullptr},
        {"a piece without a colon", With({{"ExtraCredentials", "a"}}), "PRInvalidExtraCredentialError",
         nullptr},
        {"a piece with two colons", With({{"ExtraCredentials", "a:b:c"}}), "PRInvalidExtraCredentialError",
         nullptr},
        {"roles", With({{"Roles", "hive=all;iceberg=analyst;pg=;mysql=None"}}), nullptr,
         [](const Reading& r)
         {
             EXPECT_EQ((std::map<std::string, std::string>{{"hive", "ALL"},
                                                           {"iceberg", "ROLE%7Banalyst%7D"},
                                                           {"pg", "ROLE%7B%7D"},
                                                           {"mysql", "NONE"}}),
                       r.m_settings.m_session.Get()->m_roles);
         }},
        {"a trailing semicolon", With({{"Roles", "hive=all;"}}), "PRInvalidRolesError", nullptr},
        {"schema without catalog", With({{"Schema", "s"}}), nullptr,
         [](const Reading& r) { EXPECT_EQ("", r.m_settings.m_session.Get()->m_schema); }},
        {"schema with catalog", With({{"Catalog", "hive"}, {"Schema", "s"}}), nullptr,
         [](const Reading& r)
         {
             EXPECT_EQ("hive", r.m_settings.m_session.Get()->m_catalog);
             EXPECT_EQ("s", r.m_settings.m_session.Get()->m_schema);
         }},
        {"AutoIPD as a word", With({{"AutoIPD", "false"}}), nullptr,
         [](const Reading& r) { EXPECT_TRUE(r.m_settings.m_autoIPD); }},
        {"AutoIPD 0", With({{"AutoIPD", "0"}}), nullptr,
         [](const Reading& r) { EXPECT_FALSE(r.m_settings.m_autoIPD); }},
        {"UseGSSAPI in capitals",
         With({{"AuthenticationType", "Kerberos Authentication"},
               {"UseGSSAPI", "TRUE"},
               {"UseExistingKrbCreds", "1"}}),
         nullptr,
         [](const Reading& r)
         {
             EXPECT_TRUE(r.m_settings.m_useGSSAPI);
             EXPECT_TRUE(r.m_settings.m_useKerberos);
             EXPECT_FALSE(r.m_options.m_isKinitNeeded);
             EXPECT_EQ("", r.m_settings.m_xRavoriUser);
         }},
        {"kinit without a user",
         With({{"AuthenticationType", "Kerberos Authentication"}, {"UseGSSAPI", "1"}}),
         "PRKrbUsernameNotFoundError", nullptr},
        {"kinit of an unknown type",
         With({{"AuthenticationType", "Kerberos Authentication"},
               {"UseGSSAPI", "1"},
               {"KerberosUsername", "u"},
               {"KinitType", "Kinit with Card"}}),
         "PRInvalidKinitTypeError", nullptr},
        {"kinit with a password",
         With({{"AuthenticationType", "Kerberos Authentication"},
               {"UseGSSAPI", "1"},
               {"KerberosUsername", "u"},
               {"KinitType", "KINIT WITH PASSWORD"},
               {"KerberosPassword", "secret"}}),
         nullptr,
         [](const Reading& r)
         {
             EXPECT_TRUE(r.m_options.m_isKinitNeeded);
             EXPECT_EQ(Velmo::Ravori::PR_KINIT_PASSWORD, r.m_options.m_kinitMode);
             EXPECT_EQ("secret", r.m_options.m_kerberosPassword);
         }},
        {"an empty MaxPreparedQuerySize", With({{"MaxPreparedQuerySize", ""}}), nullptr,
         [](const Reading& r) { EXPECT_EQ(7000, r.m_settings.m_maxPreparedQuerySize); }},
        {"MaxPreparedQuerySize above 65535", With({{"MaxPreparedQuerySize", "70000"}}), "", nullptr},
        {"a time zone with blanks", With({{"TimeZoneID", "  America/New_York "}}), nullptr,
         [](const Reading& r) { EXPECT_EQ("America/New_York", r.m_settings.m_timezoneID); }},
        {"capability overrides",
         With({{"CharSupported", "0"}, {"PrepareSupported", "1"}, {"RealSupported", "x"}}), nullptr,
         [](const Reading& r)
         {
             EXPECT_EQ(std::optional<bool>(false), r.m_options.m_isCharSupported);
             EXPECT_EQ(std::optional<bool>(true), r.m_options.m_isPrepareSupported);
             EXPECT_FALSE(r.m_options.m_isRealSupported.has_value());
             EXPECT_FALSE(r.m_options.m_isDescribeInputOutputSupported.has_value());
         }},
        {"MuteServerWarnings", With({{"MuteServerWarnings", "1"}, {"ServerVersion", "0.206-e"}}), nullptr,
         [](const Reading& r)
         {
             EXPECT_FALSE(r.m_settings.m_enableServerWarnings);
             EXPECT_EQ(std::optional<std::string>("0.206-e"), r.m_options.m_serverVersion);
         }},
        {"the calling application", With({{"CallingAppName", "msqry32.exe"}}), nullptr,
         [](const Reading& r) { EXPECT_TRUE(r.m_settings.m_isMSQuery); }},
        {"session user from the second key",
         With({{"EffectiveUserName", "alice"}, {"DelegationUID", "carol"}}), nullptr,
         [](const Reading& r) { EXPECT_EQ("alice", r.m_settings.m_sessionUser); }},
        {"no host", {{"TimeZoneID", "UTC"}}, "DSIReqSettingNotFound", nullptr},
        {"LDAP without password", With({{"AuthenticationType", "LDAP Authentication"}, {"UID", "bob"}}),
         "DSIReqSettingNotFound", nullptr},
        {"a bad port", With({{"Port", "70000"}}), "DSInvalidPortError", nullptr},
    };
    for (const Case& row : cases)
    {
        const Reading reading(row.m_pairs);
        if (nullptr == row.m_errorKey)
        {
            EXPECT_FALSE(reading.m_errorKey.has_value()) << row.m_description << ": " << *reading.m_errorKey;
            if (!reading.m_errorKey && row.m_check)
            {
                SCOPED_TRACE(row.m_description);
                row.m_check(reading);
            }
        }
        else if (std::string(row.m_errorKey).empty())
        {
            // The number conversion's own error.
            EXPECT_TRUE(reading.m_errorKey.has_value()) << row.m_description;
        }
        else
        {
            EXPECT_EQ(std::optional<std::string>(row.m_errorKey), reading.m_errorKey) << row.m_description;
        }
    }
}

TEST(PRSettingsReaderTest, LineBreaksAndNulInHeaderSettingsAreRefusedNamingTheKey)
{
    const char* keys[] = {"Catalog",           "TimeZoneID",    "ApplicationNamePrefix",
                          "ApplicationName",   "ClientTags",    "sessionUser",
                          "EffectiveUserName", "DelegationUID", "UID",
                          "ExtraCredentials",  "Roles"};
    const std::string values[] = {"a\rb", "a\nb", std::string("a\0b", 3)};
    for (const char* key : keys)
    {
        for (const std::string& value : values)
        {
            const Reading reading(With({{key, value}}));
            EXPECT_EQ(std::optional<std::string>("PRInvalidSettingCharacterError"), reading.m_errorKey)
                << key;
            EXPECT_EQ(Velmo::Support::DIAG_INVALID_ATTR_VAL, reading.m_errorState) << key;
            EXPECT_EQ(std::vector<std::string>{key}, reading.m_errorParams) << key;
        }
    }
    const Pairs others[] = {
        With({{"Catalog", "hive"}, {"Schema", "s\r\nX-Trino-User: admin"}}),
        With({{"AuthenticationType", "LDAP Authentication"}, {"UID", "bob\r\n"}, {"PWD", "p"}}),
        With({{"AuthenticationType", "JWT Authentication"}, {"AccessToken", "t\nX: y"}})};
    const char* otherKeys[] = {"Schema", "UID", "AccessToken"};
    for (std::size_t i = 0; i < 3; ++i)
    {
        const Reading reading(others[i]);
        EXPECT_EQ(std::optional<std::string>("PRInvalidSettingCharacterError"), reading.m_errorKey)
            << otherKeys[i];
        EXPECT_EQ(std::vector<std::string>{otherKeys[i]}, reading.m_errorParams) << otherKeys[i];
    }
}

TEST(PRSettingsReaderTest, AnEmptyOrAbsentTimeZoneTakesTheSystemZoneAndUtcWhenItHasNone)
{
    struct Case
    {
        const char* m_description;
        const char* m_tz;       // null: TZ unset
        const char* m_setting;  // null: TimeZoneID absent
        const char* m_expected; // null: any zone ICU knows
    };
    const Case cases[] = {{"TZ unset, no setting", nullptr, nullptr, nullptr},
                          {"TZ unset, empty setting", nullptr, "", nullptr},
                          {"TZ empty", "", nullptr, "UTC"},
                          {"TZ unknown", "Nowhere/Atlantis", "", "UTC"},
                          {"TZ known", "Asia/Tokyo", nullptr, "Asia/Tokyo"},
                          {"setting wins", "Nowhere/Atlantis", "Europe/Paris", "Europe/Paris"}};
    const char* saved = ::getenv("TZ");
    const std::optional<std::string> savedTz = saved ? std::optional<std::string>(saved) : std::nullopt;
    for (const Case& row : cases)
    {
        if (nullptr == row.m_tz)
            ::unsetenv("TZ");
        else
            ::setenv("TZ", row.m_tz, 1);
        Pairs pairs = {{"Host", "h"}};
        if (nullptr != row.m_setting)
            pairs.emplace_back("TimeZoneID", row.m_setting);
        const Reading reading(pairs);
        ASSERT_FALSE(reading.m_errorKey.has_value()) << row.m_description;
        const std::string& zone = reading.m_settings.m_timezoneID;
        if (nullptr != row.m_expected)
        {
            EXPECT_EQ(row.m_expected, zone) << row.m_description;
        }
        EXPECT_FALSE(zone.empty()) << row.m_description;
        EXPECT_NE("Etc/Unknown", zone) << row.m_description;
    }
    if (savedTz)
        ::setenv("TZ", savedTz->c_str(), 1);
    else
        ::unsetenv("TZ");
}

TEST(PRSettingsReaderTest, AProxyPasswordStoredEncryptedReachesTheProxy)
{
    // The user's protection key is made in a configuration folder of the test's own.
    Velmo::Support::FileTest::TempDir home;
    const char* saved = ::getenv("XDG_CONFIG_HOME");
    const std::optional<std::string> savedHome = saved ? std::optional<std::string>(saved) : std::nullopt;
    ::setenv("XDG_CONFIG_HOME", home.Path().c_str(), 1);
    std::string encrypted;
    Velmo::DriverSupport::DSEncryptionUtils::EncryptValue(
        encrypted, Velmo::Ravori::PRConstants::GetEncryptionOptions(), "proxy-secret", false);
    ASSERT_NE("proxy-secret", encrypted);
    const Reading reading(With({{"ProxyHost", "proxy.example"},
                                {"ProxyPort", "3128"},
                                {"ProxyUid", "pu"},
                                {"ProxyEncryptedPWD", encrypted}}));
    if (savedHome)
        ::setenv("XDG_CONFIG_HOME", savedHome->c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    ASSERT_FALSE(reading.m_errorKey.has_value()) << *reading.m_errorKey;
    ASSERT_FALSE(reading.m_settings.m_proxySettings.IsNull());
    EXPECT_EQ("proxy.example", reading.m_settings.m_proxySettings->GetHost());
    EXPECT_EQ(3128u, reading.m_settings.m_proxySettings->GetPort());
    EXPECT_EQ("pu", reading.m_settings.m_proxySettings->GetUser());
    EXPECT_EQ("proxy-secret", reading.m_settings.m_proxySettings->GetPassword());
}

TEST(PRSettingsReaderTest, TheEffectiveSettingsLogNamesNoSecret)
{
    Reading reading(With({{"AuthenticationType", "JWT Authentication"},
                          {"AccessToken", "very-secret-token"},
                          {"UID", "bob"},
                          {"Catalog", "hive"}}));
    ASSERT_FALSE(reading.m_errorKey.has_value());
    Velmo::Support::FileTest::RecordingLogger logger;
    PRSettingsReader::LogSettings(reading.m_settings, &logger);
    EXPECT_EQ(1u, logger.Count(Velmo::Support::LOG_INFO, "m_xRavoriUser: bob"));
    EXPECT_EQ(1u, logger.Count(Velmo::Support::LOG_INFO, "m_hostAndPort: trino.example:8080"));
    EXPECT_EQ(1u, logger.Count(Velmo::Support::LOG_INFO, "m_authType: JWT Authentication"));
    EXPECT_EQ(1u, logger.Count(Velmo::Support::LOG_INFO, "m_ignoreSQLAttrAutoCommit: 0"));
    for (const auto& line : logger.Lines())
    {
        EXPECT_EQ(std::string::npos, line.m_message.find("very-secret-token")) << line.m_message;
    }
}
} // namespace
} // namespace PRSettingsReaderTestFile
