// A secret's part of the model: decryption after a load, encryption before a save, the choices of the
// password options dialog, and the SSL part with its client key password.

#include "DriverSupport/Core/DSEncryptionUtils.h"
#include "DriverSupport/Product/ProductTestUtils.h"
#include "DriverSupport/Resources/Dialogs/DSEncryptedConfiguration.h"
#include "DriverSupport/Resources/Dialogs/DSSSLConfiguration.h"
#include "TestUtils/SetupTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace Velmo::DriverSupport::DSEncryptedConfigurationTestFile
{
namespace
{
using Support::velmo_wstring;
using TestUtils::W;

DSUidPwdSettingKeys PasswordKeys()
{
    DSUidPwdSettingKeys keys{DSEncryptionOptions("_", "_", "_", nullptr, nullptr, 32,
                                                 DS_ENCRYPTION_MODE_DATA_PROTECTION, false, true),
                             W("UID"), W("PWD"), W("EncryptedPWD"), velmo_wstring()};
    keys.m_userRequired = true;
    keys.m_passwordRequired = true;
    return keys;
}

std::string Encrypt(const std::string& in_value, bool in_forAllUsers)
{
    std::string text;
    DSEncryptionUtils::EncryptValue(text, PasswordKeys().m_encryptionOptions, in_value, in_forAllUsers);
    return text;
}

std::string Decrypt(const velmo_wstring& in_text, bool* out_forAllUsers = nullptr)
{
    std::string value;
    const bool forAllUsers =
        DSEncryptionUtils::DecryptValue(value, PasswordKeys().m_encryptionOptions, in_text.GetAsUTF8());
    if (nullptr != out_forAllUsers)
        *out_forAllUsers = forAllUsers;
    return value;
}

class DSEncryptedConfigurationTest : public ProductTest::ProductFixture
{
  protected:
    void SetUp() override
    {
        ProductFixture::SetUp();
        Register(UniqueName("absent.did"));
    }

    std::string Value(const char* in_key)
    {
        const auto entry = m_map.find(W(in_key));
        return (m_map.end() == entry) ? "<absent>" : entry->second.GetAsUTF8();
    }

    DSSettingsMap m_map{Support::CaseInsensitiveWStringLess(1)};
};

TEST_F(DSEncryptedConfigurationTest, LoadTakesThePlainKeyElseTheDecryptedOne)
{
    // Plain wins; the encrypted key stays unread.
    m_map = {{W("PWD"), W("given")}, {W("EncryptedPWD"), W("_00_")}};
    DSUidPwdConfiguration given(&m_map, nullptr, DS_REQUEST_CONFIG_DSN, PasswordKeys());
    given.InitializeAfterLoad();
    EXPECT_EQ("given", given.GetPwd().GetAsUTF8());
    EXPECT_EQ("_00_", Value("EncryptedPWD"));

    for (bool forAllUsers : {false, true})
    {
        m_map = {{W("EncryptedPWD"), W(Encrypt("s3cret", forAllUsers))}};
        DSUidPwdConfiguration stored(&m_map, nullptr, DS_REQUEST_CONFIG_DSN, PasswordKeys());
        stored.SetEncryptPwd(false);
        stored.InitializeAfterLoad();
        EXPECT_EQ("s3cret", stored.GetPwd().GetAsUTF8());
        EXPECT_EQ("<absent>", Value("EncryptedPWD"));
        EXPECT_TRUE(stored.IsEncryptPwd());
        EXPECT_EQ(forAllUsers, stored.IsDPAPIEncryptForAllUsers());
    }

    // Undecryptable: logged and dropped.
    m_map = {{W("EncryptedPWD"), W("_0011_")}};
    DSUidPwdConfiguration broken(&m_map, nullptr, DS_REQUEST_CONFIG_DSN, PasswordKeys());
    broken.InitializeAfterLoad();
    EXPECT_EQ("<absent>", Value("PWD"));
    EXPECT_EQ("<absent>", Value("EncryptedPWD"));
}

TEST_F(DSEncryptedConfigurationTest, SaveEncryptsOnlyForAddAndConfigure)
{
    const struct
    {
        std::int32_t m_requestType;
        bool m_isEncrypt;
        bool m_forAllUsers;
    } cases[] = {
        {DS_REQUEST_ADD_DSN, true, false},
        {DS_REQUEST_ADD_DSN, true, true},
        {DS_REQUEST_CONFIG_DSN, true, false},
        {DS_REQUEST_CONFIG_DSN, false, false},
        {DS_REQUEST_CONNECTION_DIALOG, true, false},
        {DS_REQUEST_REMOVE_DSN, true, true},
        {DS_REQUEST_CONNECTION_DIALOG, false, false},
    };
    for (const auto& entry : cases)
    {
        m_map = {{W("PWD"), W("pw")}, {W("EncryptedPWD"), W("old")}};
        DSUidPwdConfiguration part(&m_map, nullptr, entry.m_requestType, PasswordKeys());
        part.SetEncryptPwd(entry.m_isEncrypt);
        part.SetDPAPIEncryptForAllUsers(entry.m_forAllUsers);
        part.FinalizeBeforeSave();
        const bool isSaved =
            (DS_REQUEST_ADD_DSN == entry.m_requestType) || (DS_REQUEST_CONFIG_DSN == entry.m_requestType);
        if (!isSaved)
        {
            EXPECT_EQ("pw", Value("PWD")) << entry.m_requestType;
            EXPECT_EQ("old", Value("EncryptedPWD")) << entry.m_requestType;
        }
        else if (entry.m_isEncrypt)
        {
            EXPECT_EQ("<absent>", Value("PWD"));
            bool forAllUsers = !entry.m_forAllUsers;
            EXPECT_EQ("pw", Decrypt(m_map.at(W("EncryptedPWD")), &forAllUsers));
            EXPECT_EQ(entry.m_forAllUsers, forAllUsers);
        }
        else
        {
            EXPECT_EQ("pw", Value("PWD"));
            EXPECT_EQ("<absent>", Value("EncryptedPWD"));
        }
    }
}

TEST_F(DSEncryptedConfigurationTest, NotSavedMessageOnlyWhenEncryptionIsOff)
{
    TestUtils::ScriptedDialogHost host;
    m_map = {{W("PWD"), W("pw")}};
    DSUidPwdConfiguration part(&m_map, nullptr, DS_REQUEST_ADD_DSN, PasswordKeys());
    part.ShowPwdNotSavedInfoMsg(nullptr);
    EXPECT_TRUE(host.m_warnings.empty());
    part.SetEncryptPwd(false);
    part.ShowPwdNotSavedInfoMsg(nullptr);
    ASSERT_EQ(1u, host.m_warnings.size());
    EXPECT_EQ(
        "Configuration Value Not Saved: The value of the PWD configuration is not being saved. To save an "
        "encrypted version of the PWD configuration value, you must select one of the encryption options. "
        "You can access the encryption options by going to the DSN Setup dialog and selecting the Password "
        "Options button.",
        host.m_warnings[0]);
}

TEST_F(DSEncryptedConfigurationTest, PasswordOptionsDialogChangesTheChoicesOnlyOnOk)
{
    using TestUtils::Click;
    using TestUtils::SetCheck;
    constexpr std::int32_t CURRENT = DSPasswordOptionsDialog::ID_CURRENT_USER;
    constexpr std::int32_t ALL = DSPasswordOptionsDialog::ID_ALL_USERS;
    const struct
    {
        bool m_isEncrypt;
        bool m_forAllUsers;
        std::vector<TestUtils::DialogAction> m_actions;
        bool m_shownCurrent;
        bool m_shownAll;
        bool m_result;
        bool m_isEncryptAfter;
        bool m_forAllUsersAfter;
    } cases[] = {
        {true, false, {Click(DS_DIALOG_ID_OK)}, true, false, true, true, false},
        {true, true, {Click(DS_DIALOG_ID_OK)}, false, true, true, true, true},
        {true,
         false,
         {SetCheck(ALL, true, {CURRENT}), Click(DS_DIALOG_ID_OK)},
         true,
         false,
         true,
         true,
         true},
        {true,
         true,
         {SetCheck(CURRENT, true, {ALL}), Click(DS_DIALOG_ID_CANCEL)},
         false,
         true,
         false,
         true,
         true},
        // Encryption off: nothing is checked, and OK without a choice keeps it off.
        {false, true, {Click(DS_DIALOG_ID_OK)}, false, false, true, false, true},
        {false, false, {SetCheck(CURRENT, true), Click(DS_DIALOG_ID_OK)}, false, false, true, true, false},
    };
    for (const auto& entry : cases)
    {
        TestUtils::ScriptedDialogHost host;
        m_map.clear();
        DSUidPwdConfiguration part(&m_map, nullptr, DS_REQUEST_ADD_DSN, PasswordKeys());
        part.SetEncryptPwd(entry.m_isEncrypt);
        part.SetDPAPIEncryptForAllUsers(entry.m_forAllUsers);
        host.Script(DSPasswordOptionsDialog::DIALOG_ID, entry.m_actions);
        EXPECT_EQ(entry.m_result, DSPasswordOptionsDialog::Show(nullptr, part));
        ASSERT_EQ(1u, host.m_initial.size());
        EXPECT_EQ(entry.m_shownCurrent, host.m_initial[0].m_checked[CURRENT]);
        EXPECT_EQ(entry.m_shownAll, host.m_initial[0].m_checked[ALL]);
        EXPECT_EQ(entry.m_isEncryptAfter, part.IsEncryptPwd());
        EXPECT_EQ(entry.m_forAllUsersAfter, part.IsDPAPIEncryptForAllUsers());
    }
}

DSSSLConfigurationSettings ClientKeySettings(const DSUidPwdSettingKeys* in_keys, bool in_isClientKey)
{
    DSSSLConfigurationSettings settings;
    settings.m_passwordSettings = in_keys;
    settings.m_isClientKeySupported = in_isClientKey;
    return settings;
}

TEST_F(DSEncryptedConfigurationTest, SslDefaultsAndTrustedCerts)
{
    const DSUidPwdSettingKeys clientKeys{PasswordKeys().m_encryptionOptions, W("ClientPrivateKey"),
                                         W("ClientPrivateKeyPWD"), W("EncryptedClientPrivateKeyPWD"),
                                         velmo_wstring()};
    const DSSSLConfigurationSettings settings = ClientKeySettings(&clientKeys, true);
    DSSSLConfiguration ssl(&m_map, nullptr, true, &settings, DS_REQUEST_ADD_DSN);
    DSDefaultProperties defaults;
    ssl.GetDefaultDriverProperties(defaults);
    std::vector<std::string> pairs;
    for (const auto& [key, value] : defaults)
        pairs.push_back(key.GetAsUTF8() + "=" + value.GetAsUTF8());
    const std::string certs = DSSSLConfiguration::GetDefaultTrustedCerts().GetAsUTF8();
    EXPECT_EQ("cacerts.pem", certs.substr(certs.size() - 11));
    const std::vector<std::string> expected = {"SSL=0",
                                               "TrustedCerts=" + certs,
                                               "AllowHostNameCNMismatch=0",
                                               "AllowSelfSignedServerCert=0",
                                               "UseSystemTrustStore=0",
                                               "CheckCertRevocation=1",
                                               "AllowInvalidCACert=0",
                                               "TwoWaySSL=0",
                                               "Min_TLS=1.2"};
    EXPECT_EQ(expected, pairs);
    ASSERT_NE(nullptr, ssl.GetClientKeyPwdConfiguration());
    EXPECT_TRUE(ssl.GetClientKeyPwdConfiguration()->IsConfigOptional());

    // An empty TrustedCerts is replaced; a loaded SSL of "true" is kept but not remembered.
    m_map = {{W("TrustedCerts"), W("")}, {W("SSL"), W("true")}};
    ssl.InitializeAfterLoad();
    EXPECT_EQ(certs, Value("TrustedCerts"));
    EXPECT_EQ("true", Value("SSL"));
    ssl.SetSsl(W("1"), false);
    ssl.LoadLastUserSelectedSslConfig();
    EXPECT_EQ("0", Value("SSL"));
    ssl.SetSsl(W("1"), true);
    ssl.SetSsl(W("0"), false);
    ssl.LoadLastUserSelectedSslConfig();
    EXPECT_EQ("1", Value("SSL"));
}

TEST_F(DSEncryptedConfigurationTest, SslWithoutSettingsOrClientKeyStoresNoKeyPassword)
{
    DSSSLConfiguration bare(&m_map, nullptr, false, nullptr, DS_REQUEST_ADD_DSN);
    DSDefaultProperties defaults;
    bare.GetDefaultDriverProperties(defaults);
    EXPECT_EQ(7u, defaults.size());
    EXPECT_EQ(nullptr, bare.GetClientKeyPwdConfiguration());
    EXPECT_FALSE(bare.IsForcedSSL());
    m_map = {{W("ClientPrivateKeyPWD"), W("k")}, {W("EncryptedClientPrivateKeyPWD"), W("e")}};
    bare.FinalizeBeforeSave();
    EXPECT_EQ("<absent>", Value("ClientPrivateKeyPWD"));
    EXPECT_EQ("<absent>", Value("EncryptedClientPrivateKeyPWD"));

    // With a prefix and an alternative prefix.
    const velmo_wstring alternative = W("Old");
    DSSSLConfigurationSettings prefixed;
    prefixed.m_keyPrefix = W("Proxy");
    prefixed.m_alternativePrefix = &alternative;
    DSSSLConfiguration ssl(&m_map, nullptr, false, &prefixed, DS_REQUEST_ADD_DSN);
    m_map = {{W("OldClientCert"), W("c.pem")}};
    EXPECT_EQ("c.pem", ssl.GetClientCert().GetAsUTF8());
    ssl.SetClientCert(W("n.pem"));
    EXPECT_EQ("n.pem", Value("ProxyClientCert"));
}
} // namespace
} // namespace Velmo::DriverSupport::DSEncryptedConfigurationTestFile
