// The TLS, credential and proxy records read from the settings of a connect, and what they report as still
// needed.

#include "DriverSupport/Core/ConnectionTestUtils.h"
#include "DriverSupport/Core/DSConnectionUtils.h"
#include "DriverSupport/Core/DSEncryptionUtils.h"
#include "Support/PlatformAbstraction/Files/FileTestUtils.h"
#include "TestUtils/CaptureThrown.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Velmo::DriverSupport::DSConnectionUtilsRecordsTestFile
{
namespace
{
using ConnectionTest::Properties;
using ConnectionTest::SettingsFixture;
using ConnectionTest::SettingsMap;
using ConnectionTest::W;
using Support::velmo_wstring;
using Support::FileTest::RecordingLogger;

const DSEncryptionOptions OPTIONS("_", "_", "_", nullptr, nullptr, 0, DS_ENCRYPTION_MODE_DATA_PROTECTION,
                                  false, true);

// The Trino connection's records.
const DSUidPwdSettingKeys CLIENT_KEY_KEYS{OPTIONS,
                                          W("ClientPrivateKey"),
                                          W("ClientPrivateKeyPWD"),
                                          W("EncryptedClientPrivateKeyPWD"),
                                          velmo_wstring(),
                                          nullptr,
                                          true,
                                          false};
const DSUidPwdSettingKeys CREDENTIALS_KEYS{OPTIONS,         W("UID"), W("PWD"), W("EncryptedPWD"),
                                           velmo_wstring(), nullptr,  true,     true};
const DSHttpProxySettingKeys PROXY_KEYS{
    {OPTIONS, W("ProxyUID"), W("ProxyPWD"), W("ProxyEncryptedPWD"), velmo_wstring(), nullptr, false, false},
    W("UseProxy"),
    W("ProxyHost"),
    W("ProxyPort"),
    W("ProxyIgnoreList"),
    false};
const DSSslSettingKeys SSL_KEYS{&CLIENT_KEY_KEYS, velmo_wstring(), velmo_wstring(), true, false, true};

std::string Encrypted(const std::string& in_plain)
{
    std::string encrypted;
    DSEncryptionUtils::EncryptValue(encrypted, OPTIONS, in_plain, false);
    return encrypted;
}

// "name: required" or "name: optional" per entry of a response, in its order.
std::vector<std::string> Describe(const DSI::DSIConnSettingResponseMap& in_response)
{
    std::vector<std::string> entries;
    for (const auto& [name, setting] : in_response)
        entries.push_back(name.GetAsUTF8() + (setting->IsRequired() ? ": required" : ": optional"));
    return entries;
}

class DSConnectionUtilsRecordsTest : public SettingsFixture
{
  protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        RegisterProduct({});
    }
};

TEST_F(DSConnectionUtilsRecordsTest, TlsSettings)
{
    const std::string driverCerts = DriverDirectory() + "cacerts.pem";
    const DSSslSettingKeys withoutClientKey{nullptr, velmo_wstring(), velmo_wstring(), true, false, true};
    const DSSslSettingKeys withoutTwoWay{nullptr, velmo_wstring(), velmo_wstring(), false, true, false};
    const DSSslSettingKeys prefixed{&CLIENT_KEY_KEYS, W("Pre"), W("Alt"), true, false, true};
    const std::string secret = Encrypted("key-Secret");

    struct Case
    {
        const char* m_name;
        Properties m_settings;
        std::function<void(const DSSSLSettings&)> m_check;
        const DSSslSettingKeys* m_keys = &SSL_KEYS;
        bool m_forceSsl = false;
        const char* m_key = ""; // the error raised, if any
        std::vector<std::string> m_params = {};
    };
    const Case cases[] = {
        {"TLS off: nothing else is read",
         {{"TwoWaySSL", "1"}, {"AllowSelfSignedServerCert", "1"}, {"TrustedCerts", "/x"}},
         [](const DSSSLSettings& s)
         {
             EXPECT_FALSE(s.m_ssl);
             EXPECT_FALSE(s.m_twoWaySsl);
             EXPECT_FALSE(s.m_allowSelfSignedServerCert);
             EXPECT_EQ("", s.m_trustedCertsPath);
         }},
        {"TLS forced", {}, [](const DSSSLSettings& s) { EXPECT_TRUE(s.m_ssl); }, &SSL_KEYS, true},
        {"certificates file given empty",
         {{"SSL", "1"}, {"TrustedCerts", ""}},
         [&](const DSSSLSettings& s)
         {
             EXPECT_EQ(driverCerts, s.m_trustedCertsPath);
             EXPECT_TRUE(s.m_isTrustedCertsPathDefault);
         }},
        {"certificates file absent",
         {{"SSL", "true"}},
         [&](const DSSSLSettings& s)
         {
             EXPECT_EQ(driverCerts, s.m_trustedCertsPath);
             EXPECT_TRUE(s.m_isTrustedCertsPathDefault);
         }},
        {"certificates file",
         {{"SSL", "1"}, {"TrustedCerts", "/etc/certs/ca.pem"}},
         [](const DSSSLSettings& s)
         {
             EXPECT_EQ("/etc/certs/ca.pem", s.m_trustedCertsPath);
             EXPECT_FALSE(s.m_isTrustedCertsPathDefault);
             EXPECT_FALSE(s.UsesDefaultVerifyPaths());
         }},
        {"system trust store: no certificates file, chain model by default",
         {{"SSL", "1"}, {"UseSystemTrustStore", "1"}, {"TrustedCerts", "/x"}},
         [](const DSSSLSettings& s)
         {
             EXPECT_EQ("", s.m_trustedCertsPath);
             EXPECT_TRUE(s.UsesChainModel());
         }},
        {"system trust store without the chain model",
         {{"SSL", "1"}, {"UseSystemTrustStore", "1"}, {"UseWincrypt", "0"}},
         [](const DSSSLSettings& s) { EXPECT_FALSE(s.UsesChainModel()); }},
        {"the system trust store always allows self-signed certificates",
         {{"SSL", "1"},
          {"UseSystemTrustStore", "1"},
          {"IsSystemTrustStoreAlwaysAllowSelfSigned", "1"},
          {"AllowSelfSignedServerCert", "0"}},
         [](const DSSSLSettings& s) { EXPECT_TRUE(s.m_allowSelfSignedServerCert); }},
        {"undetermined revocation without revocation checks",
         {{"SSL", "1"}, {"CheckCertRevocation", "0"}, {"AcceptUndeterminedRevocation", "1"}},
         [](const DSSSLSettings& s) { EXPECT_FALSE(s.m_acceptUndeterminedRevocation); }},
        {"undetermined revocation",
         {{"SSL", "1"}, {"CheckCertRevocation", "1"}, {"AcceptUndeterminedRevocation", "1"}},
         [](const DSSSLSettings& s) { EXPECT_TRUE(s.m_acceptUndeterminedRevocation); }},
        {"flags",
         {{"SSL", "1"},
          {"AllowHostNameCNMismatch", "1"},
          {"AllowInvalidCACert", "TRUE"},
          {"AllowMissingCRLDistributionPoints", "1"},
          {"AllowDetailedSSLErrorMessages", "1"},
          {"AllowSSlNewErrorMessage", "1"},
          {"EnableErrorMessageStandardization", "0"}},
         [](const DSSSLSettings& s)
         {
             EXPECT_TRUE(s.m_allowHostNameCNMismatch);
             EXPECT_TRUE(s.m_allowInvalidCACert);
             EXPECT_TRUE(s.m_allowMissingCRLDistributionPoints);
             EXPECT_TRUE(s.m_allowDetailedSslErrorMessages);
             EXPECT_TRUE(s.m_allowSslNewErrorMessage);
             EXPECT_FALSE(s.m_enableErrorMessageStandardization);
             EXPECT_FALSE(s.m_crlProxy);
         }},
        {"minimum TLS",
         {{"SSL", "1"}, {"Min_TLS", " 1.1 "}},
         [](const DSSSLSettings& s) { EXPECT_EQ(1u, s.m_minTlsVersion); }},
        {"minimum TLS unrestricted",
         {{"SSL", "1"}, {"Min_TLS", "UNRESTRICTED"}},
         [](const DSSSLSettings& s) { EXPECT_EQ(3u, s.m_minTlsVersion); }},
        {"minimum TLS unknown",
         {{"SSL", "1"}, {"Min_TLS", "1.3"}},
         [](const DSSSLSettings& s) { EXPECT_EQ(2u, s.m_minTlsVersion); }},
        {"two-way TLS with an encrypted key password",
         {{"SSL", "1"},
          {"TwoWaySSL", "1"},
          {"ClientCert", "/c.pem"},
          {"ClientPrivateKey", "/k.pem"},
          {"EncryptedClientPrivateKeyPWD", secret}},
         [](const DSSSLSettings& s)
         {
             EXPECT_TRUE(s.m_twoWaySsl);
             EXPECT_EQ("/c.pem", s.m_clientCertPath);
             EXPECT_EQ("/k.pem", s.m_clientPrivateKeyPath);
             EXPECT_EQ("key-Secret", s.m_clientPrivateKeyPassword);
         }},
        {"two-way TLS: the plain key password wins",
         {{"SSL", "1"},
          {"TwoWaySSL", "1"},
          {"ClientCert", "/c.pem"},
          {"ClientPrivateKey", "/k.pem"},
          {"ClientPrivateKeyPWD", "plain"},
          {"EncryptedClientPrivateKeyPWD", secret}},
         [](const DSSSLSettings& s) { EXPECT_EQ("plain", s.m_clientPrivateKeyPassword); }},
        {"two-way TLS without a client certificate",
         {{"SSL", "1"}, {"TwoWaySSL", "1"}, {"ClientPrivateKey", "/k.pem"}},
         nullptr,
         &SSL_KEYS,
         false,
         "DSIReqSettingNotFound",
         {"ClientCert"}},
        {"two-way TLS without a client key",
         {{"SSL", "1"}, {"TwoWaySSL", "1"}, {"ClientCert", "/c.pem"}},
         nullptr,
         &SSL_KEYS,
         false,
         "DSIReqSettingNotFound",
         {"ClientPrivateKey"}},
        {"two-way TLS without a client-key record",
         {{"SSL", "1"}, {"TwoWaySSL", "1"}},
         nullptr,
         &withoutClientKey,
         false,
         "DSClientPrivateKeyPropsNeededError"},
        {"a driver without two-way TLS",
         {{"SSL", "1"}, {"TwoWaySSL", "1"}},
         [](const DSSSLSettings& s)
         {
             EXPECT_FALSE(s.m_twoWaySsl);
             EXPECT_TRUE(s.m_allowDetailedSslErrorMessages);
         },
         &withoutTwoWay},
        {"prefixed and alternative keys",
         {{"PreSSL", "1"}, {"AltSSL", "0"}, {"AltAllowSelfSignedServerCert", "1"}, {"PreMin_TLS", "1.0"}},
         [](const DSSSLSettings& s)
         {
             EXPECT_TRUE(s.m_ssl);
             EXPECT_TRUE(s.m_allowSelfSignedServerCert);
             EXPECT_EQ(0u, s.m_minTlsVersion);
         },
         &prefixed},
        {"CRL proxy",
         {{"SSL", "1"},
          {"UseProxy", "1"},
          {"ProxyHost", "proxy.example"},
          {"ProxyPort", "3128"},
          {"ProxyUID", "u"},
          {"ProxyPWD", "p@ss"},
          {"ProxyIgnoreList", "localhost,.example"}},
         [](const DSSSLSettings& s)
         {
             ASSERT_TRUE(s.m_crlProxy);
             EXPECT_EQ("http://proxy.example:3128", s.m_crlProxy->ToString(false));
             EXPECT_EQ("u", s.m_crlProxy->GetUser());
             EXPECT_EQ("p@ss", s.m_crlProxy->GetPassword());
             EXPECT_EQ("localhost,.example", s.m_crlProxy->GetIgnoreList());
         }},
        {"CRL proxy switched off",
         {{"SSL", "1"}, {"UseProxy", "0"}, {"ProxyHost", "proxy.example"}},
         [](const DSSSLSettings& s) { EXPECT_FALSE(s.m_crlProxy); }},
        {"CRL proxy without a port",
         {{"SSL", "1"}, {"UseProxy", "1"}, {"ProxyHost", "proxy.example"}},
         nullptr,
         &SSL_KEYS,
         false,
         "DSIReqSettingNotFound",
         {"ProxyPort"}},
        {"CRL proxy with an invalid port",
         {{"SSL", "1"}, {"UseProxy", "1"}, {"ProxyHost", "proxy.example"}, {"ProxyPort", "99999"}},
         nullptr,
         &SSL_KEYS,
         false,
         "DSInvalidPortError",
         {"ProxyPort"}},
        {"CRL proxy with an invalid port that is not thrown for",
         {{"SSL", "1"},
          {"UseProxy", "1"},
          {"ProxyHost", "https://proxy.example:1"},
          {"ProxyPort", "x"},
          {"ThrowIfInvalidPort", "0"}},
         [](const DSSSLSettings& s)
         {
             ASSERT_TRUE(s.m_crlProxy);
             EXPECT_EQ("https://proxy.example", s.m_crlProxy->ToString(true));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        RecordingLogger logger;
        DSSSLSettings settings;
        const TestUtils::Thrown thrown = TestUtils::Capture(
            [&]
            {
                DSConnectionUtils::ReadSslConnectionSettings(SettingsMap(c.m_settings), settings, &logger,
                                                             *c.m_keys, c.m_forceSsl,
                                                             DSConnSettingProperties(), &PROXY_KEYS);
            });
        EXPECT_EQ(c.m_key, thrown.key);
        EXPECT_EQ(c.m_params, thrown.params);
        EXPECT_EQ(&logger, settings.m_logger);
        if (c.m_check)
            c.m_check(settings);
    }
}

TEST_F(DSConnectionUtilsRecordsTest, TheProductsMinimumTlsComesFirst)
{
    ResetIdentity();
    RegisterProduct({{"min-tls", "1.1"}});
    for (const auto& [minTls, expected] :
         std::vector<std::pair<const char*, std::uint32_t>>{{nullptr, 1}, {"1.3", 1}, {"1.2", 2}})
    {
        Properties settings = {{"SSL", "1"}};
        if (nullptr != minTls)
            settings.emplace_back("Min_TLS", minTls);
        DSSSLSettings read;
        DSConnectionUtils::ReadSslConnectionSettings(SettingsMap(settings), read, nullptr, SSL_KEYS, false,
                                                     DSConnSettingProperties(), nullptr);
        EXPECT_EQ(expected, read.m_minTlsVersion) << (minTls ? minTls : "<none>");
    }
}

TEST_F(DSConnectionUtilsRecordsTest, NamesAndSecrets)
{
    const DSUidPwdSettingKeys alternative{OPTIONS,  W("User"), W("Password"), W("EncryptedPassword"),
                                          W("Old"), nullptr,   false,         false};
    const DSUidPwdSettingKeys optional{OPTIONS,         W("UID"),     W("PWD"), W("EncryptedPWD"),
                                       velmo_wstring(), &alternative, false,    false};
    const DSUidPwdSettingKeys required{OPTIONS,         W("UID"),     W("PWD"), W("EncryptedPWD"),
                                       velmo_wstring(), &alternative, true,     true};
    const std::string secret = Encrypted("pw-Secret");

    struct Case
    {
        const char* m_name;
        const DSUidPwdSettingKeys* m_keys;
        Properties m_settings;
        DSUidPwdSettings m_expected;
        const char* m_key = "";
        std::vector<std::string> m_params = {};
    };
    const Case cases[] = {
        {"plain", &required, {{"UID", "ann"}, {"PWD", "pw"}}, {"ann", "pw"}},
        {"encrypted", &required, {{"UID", "ann"}, {"EncryptedPWD", secret}}, {"ann", "pw-Secret"}},
        {"both: the plain one",
         &required,
         {{"UID", "ann"}, {"PWD", "pw"}, {"EncryptedPWD", "_0G"}},
         {"ann", "pw"}},
        {"the alternative record's keys, with its prefix",
         &optional,
         {{"OldUser", "old"}, {"OldEncryptedPassword", secret}},
         {"old", "pw-Secret"}},
        {"the record's own keys first",
         &optional,
         {{"UID", "ann"}, {"OldUser", "old"}, {"OldPassword", "x"}},
         {"ann", "x"}},
        {"nothing optional", &optional, {}, {"", ""}},
        {"a required user", &required, {{"PWD", "pw"}}, {}, "DSIReqSettingNotFound", {"UID"}},
        {"a required password, before the alternative record",
         &required,
         {{"UID", "ann"}, {"OldPassword", "x"}},
         {},
         "DSIReqSettingNotFound",
         {"PWD"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        DSUidPwdSettings read;
        const TestUtils::Thrown thrown = TestUtils::Capture(
            [&]
            {
                DSConnectionUtils::ReadUidPwdConnectionSettings(
                    SettingsMap(c.m_settings), nullptr, read, nullptr, *c.m_keys, DSConnSettingProperties());
            });
        EXPECT_EQ(c.m_key, thrown.key);
        EXPECT_EQ(c.m_params, thrown.params);
        if (!thrown.thrown)
        {
            EXPECT_EQ(c.m_expected.m_user, read.m_user);
            EXPECT_EQ(c.m_expected.m_password, read.m_password);
        }
    }
}

TEST_F(DSConnectionUtilsRecordsTest, StillNeededSettings)
{
    enum Record
    {
        SSL,
        CREDENTIALS,
        PROXY
    };
    struct Case
    {
        const char* m_name;
        Record m_record;
        Properties m_settings;
        std::vector<std::string> m_expected;
    };
    const Case cases[] = {
        {"TLS",
         SSL,
         {},
         {"AllowHostNameCNMismatch: optional", "AllowSelfSignedServerCert: optional",
          "CheckCertRevocation: optional", "SSL: optional", "TrustedCerts: optional", "TwoWaySSL: optional",
          "UseSystemTrustStore: optional"}},
        {"two-way TLS",
         SSL,
         {{"SSL", "1"}, {"TwoWaySSL", "1"}, {"ClientCert", "/c.pem"}},
         {"AllowHostNameCNMismatch: optional", "AllowSelfSignedServerCert: optional",
          "CheckCertRevocation: optional", "ClientPrivateKey: required", "ClientPrivateKeyPWD: optional",
          "TrustedCerts: optional", "UseSystemTrustStore: optional"}},
        {"credentials", CREDENTIALS, {}, {"PWD: required", "UID: required"}},
        {"credentials with an encrypted password",
         CREDENTIALS,
         {{"EncryptedPWD", "_00"}},
         {"PWD: optional", "UID: required"}},
        {"proxy off", PROXY, {}, {"UseProxy: optional"}},
        {"proxy on",
         PROXY,
         {{"UseProxy", "1"}},
         {"ProxyHost: required", "ProxyPort: required", "ProxyPWD: optional", "ProxyUID: optional"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        const DSI::DSIConnSettingRequestMap settings = SettingsMap(c.m_settings);
        DSI::DSIConnSettingResponseMap response{Support::CaseInsensitiveWStringLess()};
        switch (c.m_record)
        {
        case SSL:
            DSConnectionUtils::UpdateSslConnectionSettings(settings, response, nullptr, SSL_KEYS,
                                                           DSConnSettingProperties());
            break;
        case CREDENTIALS:
            DSConnectionUtils::UpdateUidPwdConnectionSettings(settings, response, CREDENTIALS_KEYS, nullptr,
                                                              DSConnSettingProperties());
            break;
        case PROXY:
            DSConnectionUtils::UpdateHttpProxyConnectionSettings(settings, response, nullptr, PROXY_KEYS,
                                                                 DSConnSettingProperties());
            break;
        }
        EXPECT_EQ(c.m_expected, Describe(response));
    }
}
} // namespace
} // namespace Velmo::DriverSupport::DSConnectionUtilsRecordsTestFile
