// The Trino data source's model: its defaults and setters, the protection of every secret for each choice and
// request type, the forced TLS of the Kerberos and LDAP types, and the credentials put back after a test.

#include "Setup/PRDSNConfiguration.h"
#include "Setup/SetupTestFixture.h"
#include "TestUtils/CaptureThrown.h"

#include <gtest/gtest.h>
#include <odbcinst.h>

#include <string>
#include <vector>

namespace Velmo::Ravori::SetupTest::PRDSNConfigurationTestFile
{
namespace
{
std::vector<std::string> DefaultPairs(PRDSNConfiguration& io_configuration)
{
    std::vector<std::string> pairs;
    for (const auto& [key, value] : io_configuration.GetDefaultDriverProperties())
        pairs.push_back(key.GetAsUTF8() + "=" + value.GetAsUTF8());
    return pairs;
}

bool HasPair(const std::vector<std::string>& in_pairs, const std::string& in_pair)
{
    for (const std::string& pair : in_pairs)
    {
        if (pair == in_pair)
            return true;
    }
    return false;
}

bool HasKey(const std::vector<std::string>& in_pairs, const std::string& in_key)
{
    for (const std::string& pair : in_pairs)
    {
        if (0 == pair.rfind(in_key + "=", 0))
            return true;
    }
    return false;
}

class PRDSNConfigurationTest : public SetupFixture
{
};

TEST_F(PRDSNConfigurationTest, DefaultsOfANewDataSource)
{
    PRDSNConfiguration configuration(W("Trino"), nullptr, DriverSupport::DS_REQUEST_ADD_DSN, true);
    const std::vector<std::string> pairs = DefaultPairs(configuration);
    const std::vector<std::string> head(pairs.begin(), pairs.begin() + 15);
    const std::vector<std::string> expected = {"AuthenticationType=No Authentication",
                                               "Port=8080",
                                               "AutoIPD=1",
                                               "UseUnicodeSqlCharacterTypes=1",
                                               "AllowMetadataFromMultipleCatalogs=1",
                                               "RemoveTypeNameParameters=0",
                                               "MuteServerWarnings=0",
                                               "UseProxy=0",
                                               "MaxComplexTypeColumnLength=2048",
                                               "MaxDefaultVarCharLength=2048",
                                               "MaxCatalogNameLen=0",
                                               "MaxSchemaNameLen=256",
                                               "MaxTableNameLen=0",
                                               "MaxColumnNameLen=0",
                                               "MaxPreparedQuerySize=7000"};
    EXPECT_EQ(expected, head);
    EXPECT_TRUE(HasKey(pairs, "AccessTokenCacheLocation"));
    EXPECT_TRUE(HasPair(pairs, "TwoWaySSL=0"));
    EXPECT_TRUE(HasPair(pairs, "Min_TLS=1.2"));
    EXPECT_TRUE(HasPair(pairs, "SSL=0"));

    // Vendor "Quintaris": no UseProxy default; product properties that are not exactly "0" or "1".
    RegisterProduct("Quintaris", {{"default-auto-ipd", "true"},
                                  {"mute-server-warnings", "true"},
                                  {"remove-type-name-parameters", "1"},
                                  {"default-use-unicode-character-types", "0"}});
    const std::vector<std::string> quintaris = DefaultPairs(configuration);
    EXPECT_FALSE(HasKey(quintaris, "UseProxy"));
    EXPECT_TRUE(HasPair(quintaris, "AutoIPD=1"));
    EXPECT_TRUE(HasPair(quintaris, "MuteServerWarnings=0"));
    EXPECT_TRUE(HasPair(quintaris, "RemoveTypeNameParameters=1"));
    EXPECT_TRUE(HasPair(quintaris, "UseUnicodeSqlCharacterTypes=0"));

    RegisterProduct("Other", {{"default-use-proxy", "1"}});
    EXPECT_TRUE(HasPair(DefaultPairs(configuration), "UseProxy=1"));
}

TEST_F(PRDSNConfigurationTest, SetPortTakesPortNumbersOnly)
{
    const struct
    {
        const char* m_value;
        bool m_isRefused;
    } cases[] = {{"", false},     {"0", false},  {"443", false}, {"65535", false},
                 {"65536", true}, {"80a", true}, {"-1", true},   {" 8080", true}};
    for (const auto& entry : cases)
    {
        PRDSNConfiguration configuration(W("Trino"), nullptr, DriverSupport::DS_REQUEST_ADD_DSN, true);
        configuration.SetPort(W("1234"));
        const TestUtils::Thrown thrown = TestUtils::Capture([&] { configuration.SetPort(W(entry.m_value)); });
        EXPECT_EQ(entry.m_isRefused ? "PRInvalidPort" : "", thrown.key) << entry.m_value;
        EXPECT_EQ(entry.m_isRefused ? "1234" : entry.m_value, configuration.GetPort().GetAsUTF8())
            << entry.m_value;
        if (entry.m_isRefused)
        {
            EXPECT_EQ(std::vector<std::string>{entry.m_value}, thrown.params);
        }
    }
}

TEST_F(PRDSNConfigurationTest, KerberosAndLdapForceTls)
{
    for (const char* type : {"Kerberos Authentication", "kerberos authentication", "LDAP Authentication",
                             "No Authentication", "JWT Authentication"})
    {
        PRDSNConfiguration configuration(W("Trino"), nullptr, DriverSupport::DS_REQUEST_CONFIG_DSN, true);
        configuration.Load(AttributeText({"DSN=S", std::string("AuthenticationType=") + type, "SSL=0"}));
        const bool isForced = (std::string(type).find("JWT") == std::string::npos) &&
                              (std::string(type).find("No ") == std::string::npos);
        EXPECT_EQ(isForced ? "1" : "0", configuration.Get(W("SSL")).GetAsUTF8()) << type;
        EXPECT_EQ(isForced ? "1" : "0",
                  configuration.GetSSLConfiguration().GetLastUserSelectedSsl().GetAsUTF8());
    }
}

TEST_F(PRDSNConfigurationTest, FurtherSecretsAreEncryptedAndPutBack)
{
    PRDSNConfiguration configuration(W("Trino"), nullptr, DriverSupport::DS_REQUEST_ADD_DSN, true);
    configuration.Load(
        AttributeText({"DSN=S", "PWD=typed", "KerberosPassword=kp", "EncryptedKerberosPassword=_00_"}));
    EXPECT_EQ("kp", configuration.GetKerberosPassword().GetAsUTF8());
    EXPECT_FALSE(configuration.Has(W("EncryptedKerberosPassword")));
    configuration.SetExtraCredentials(W("a:b"));
    configuration.FinalizeBeforeSave();
    // "No Authentication" drops the password; no ExtraCredentials/KerberosPassword stay in clear.
    EXPECT_FALSE(configuration.Has(W("PWD")));
    EXPECT_FALSE(configuration.Has(W("ExtraCredentials")));
    EXPECT_FALSE(configuration.Has(W("KerberosPassword")));
    EXPECT_EQ("a:b", Decrypted(configuration.Get(W("EncryptedExtraCredentials")).GetAsUTF8()).first);
    EXPECT_EQ("kp", Decrypted(configuration.Get(W("EncryptedKerberosPassword")).GetAsUTF8()).first);
    EXPECT_TRUE(configuration.Get(W("EncryptedAccessToken")).IsEmpty());

    configuration.RestorePlainCredentials();
    EXPECT_EQ("a:b", configuration.GetExtraCredentials().GetAsUTF8());
    EXPECT_EQ("kp", configuration.GetKerberosPassword().GetAsUTF8());
    EXPECT_FALSE(configuration.Has(W("EncryptedExtraCredentials")));
    EXPECT_FALSE(configuration.Has(W("EncryptedKerberosPassword")));
}

TEST_F(PRDSNConfigurationTest, TokenTypesLeaveTheTokenToItsPart)
{
    for (const char* type : {"JWT Authentication", "OIDC Authentication"})
    {
        PRDSNConfiguration configuration(W("Trino"), nullptr, DriverSupport::DS_REQUEST_ADD_DSN, true);
        configuration.Load(
            AttributeText({"DSN=S", std::string("AuthenticationType=") + type, "AccessToken=tok"}));
        configuration.GetUidAccessTokenConfiguration().SetDPAPIEncryptForAllUsers(false);
        configuration.FinalizeBeforeSave();
        EXPECT_FALSE(configuration.Has(W("AccessToken"))) << type;
        const auto [token, forAllUsers] = Decrypted(configuration.Get(W("EncryptedAccessToken")).GetAsUTF8());
        EXPECT_EQ("tok", token) << type;
        EXPECT_FALSE(forAllUsers);
        configuration.RestorePlainCredentials();
        EXPECT_EQ("tok", configuration.Get(W("AccessToken")).GetAsUTF8()) << type;
        EXPECT_FALSE(configuration.Has(W("EncryptedAccessToken")));
    }
}

TEST_F(PRDSNConfigurationTest, ATemplatePasswordIsKeptEncrypted)
{
    m_installer.SetSection("S", {{"Driver", "Trino"},
                                 {"AuthenticationType", "LDAP Authentication"},
                                 {"UID", "u"},
                                 {"PWD", "from-template"}});
    PRDSNConfiguration configuration(W("Trino"), nullptr, DriverSupport::DS_REQUEST_CONFIG_DSN, true);
    configuration.Load(AttributeText({"DSN=S"}));
    EXPECT_EQ("from-template", configuration.GetUidPwdConfiguration().GetPwd().GetAsUTF8());
    configuration.Save();
    EXPECT_EQ("<absent>", m_installer.Value("S", "PWD"));
    EXPECT_EQ("from-template", Decrypted(m_installer.Value("S", "EncryptedPWD")).first);
    EXPECT_EQ("u", m_installer.Value("S", "UID"));
}

// Every secret, for each encryption choice and request type: what reaches the store (add, configure), the
// connection's settings (prompt) or the model (removal), decrypted here.
TEST_F(PRDSNConfigurationTest, EverySecretForEveryChoiceAndRequestType)
{
    enum Choice
    {
        CURRENT_USER,
        ALL_USERS,
        OFF
    };
    struct Secret
    {
        const char* m_plainKey;
        const char* m_encryptedKey;
        const char* m_authenticationType;
        // Whether the user's choice applies (a part with options), or the data source's kind decides.
        bool m_hasChoice;
    };
    const Secret secrets[] = {
        {"PWD", "EncryptedPWD", "LDAP Authentication", true},
        {"ProxyPWD", "ProxyEncryptedPWD", "No Authentication", true},
        {"ClientPrivateKeyPWD", "EncryptedClientPrivateKeyPWD", "No Authentication", true},
        {"AccessToken", "EncryptedAccessToken", "JWT Authentication", true},
        {"AccessToken", "EncryptedAccessToken", "No Authentication", false},
        {"ExtraCredentials", "EncryptedExtraCredentials", "No Authentication", false},
        {"KerberosPassword", "EncryptedKerberosPassword", "Kerberos Authentication", false},
    };
    for (const Secret& secret : secrets)
    {
        for (Choice choice : {CURRENT_USER, ALL_USERS, OFF})
        {
            if ((ALL_USERS == choice) && !CanProtectForAllUsers())
                continue;
            for (std::int32_t requestType = 0; requestType <= 3; ++requestType)
            {
                const std::string label = std::string(secret.m_plainKey) + "/" + secret.m_authenticationType +
                                          " choice " + std::to_string(choice) + " type " +
                                          std::to_string(requestType);
                // The data source's kind: a system data source for the all-users choice.
                m_installer.m_configMode = (ALL_USERS == choice) ? ODBC_SYSTEM_DSN : ODBC_USER_DSN;
                m_installer.m_sections.clear();
                PRDSNConfiguration configuration(W("Trino"), nullptr, requestType, true);
                const std::vector<std::string> pairs = {"DSN=S", "UID=u", "ClientPrivateKey=k.pem",
                                                        std::string("AuthenticationType=") +
                                                            secret.m_authenticationType,
                                                        std::string(secret.m_plainKey) + "=s3cr\xC3\xA9t"};
                if (0 == requestType)
                {
                    Support::ConnectionSettingMap settings;
                    for (const std::string& pair : pairs)
                    {
                        const std::size_t equals = pair.find('=');
                        settings.emplace(W(pair.substr(0, equals)),
                                         Support::Variant(W(pair.substr(equals + 1))));
                    }
                    configuration.Load(settings, true);
                }
                else
                    configuration.Load(AttributeText(pairs));

                const bool isEncrypt = OFF != choice;
                const bool isForAllUsers = ALL_USERS == choice;
                configuration.GetUidPwdConfiguration().SetEncryptPwd(isEncrypt);
                configuration.GetUidPwdConfiguration().SetDPAPIEncryptForAllUsers(isForAllUsers);
                configuration.GetProxyConfiguration().SetEncryptPwd(isEncrypt);
                configuration.GetProxyConfiguration().SetDPAPIEncryptForAllUsers(isForAllUsers);
                configuration.GetSSLConfiguration().GetClientKeyPwdConfiguration()->SetEncryptPwd(isEncrypt);
                configuration.GetSSLConfiguration()
                    .GetClientKeyPwdConfiguration()
                    ->SetDPAPIEncryptForAllUsers(isForAllUsers);
                configuration.GetUidAccessTokenConfiguration().SetEncryptAccessToken(isEncrypt);
                configuration.GetUidAccessTokenConfiguration().SetDPAPIEncryptForAllUsers(isForAllUsers);

                // What holds the result: the section, the prompt's settings or the model.
                std::string plain = "<absent>";
                std::string encrypted = "<absent>";
                if ((1 == requestType) || (2 == requestType))
                {
                    configuration.Save();
                    plain = m_installer.Value("S", secret.m_plainKey);
                    encrypted = m_installer.Value("S", secret.m_encryptedKey);
                }
                else
                {
                    Support::ConnectionSettingMap settings;
                    if (0 == requestType)
                        configuration.UpdateConnectionSettings(settings);
                    else
                    {
                        configuration.FinalizeBeforeSave();
                        for (const auto& [key, value] : configuration.GetSettings())
                            settings.emplace(key, Support::Variant(value));
                    }
                    const auto plainEntry = settings.find(W(secret.m_plainKey));
                    if (settings.end() != plainEntry)
                        plain = plainEntry->second.GetWStringValue().GetAsUTF8();
                    const auto encryptedEntry = settings.find(W(secret.m_encryptedKey));
                    if (settings.end() != encryptedEntry)
                        encrypted = encryptedEntry->second.GetWStringValue().GetAsUTF8();
                }

                const bool isStored = (1 == requestType) || (2 == requestType);
                if (secret.m_hasChoice)
                {
                    // The parts act for add and configure only; a store never holds the plain value.
                    EXPECT_EQ(isStored ? "<absent>" : "s3cr\xC3\xA9t", plain) << label;
                    if (!isStored || !isEncrypt)
                    {
                        EXPECT_EQ("<absent>", encrypted) << label;
                    }
                    else
                    {
                        const auto [value, forAllUsers] = Decrypted(encrypted);
                        EXPECT_EQ("s3cr\xC3\xA9t", value) << label;
                        EXPECT_EQ(isForAllUsers, forAllUsers) << label;
                    }
                }
                else
                {
                    // Always encrypted: for every user of a system data source, for the current user of a
                    // user data source and of a prompt.
                    EXPECT_EQ("<absent>", plain) << label;
                    const auto [value, forAllUsers] = Decrypted(encrypted);
                    EXPECT_EQ("s3cr\xC3\xA9t", value) << label;
                    EXPECT_EQ(isForAllUsers && (0 != requestType), forAllUsers) << label;
                }
            }
        }
    }
}
} // namespace
} // namespace Velmo::Ravori::SetupTest::PRDSNConfigurationTestFile
