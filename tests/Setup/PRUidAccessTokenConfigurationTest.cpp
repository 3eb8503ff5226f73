// The access-token part and its options dialog.

#include "Setup/PRDSNConfiguration.h"
#include "Setup/SetupTestFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace Velmo::Ravori::SetupTest::PRUidAccessTokenConfigurationTestFile
{
namespace
{
using Dialog = PRAccessTokenOptionsDialog;
using TestUtils::Click;
using TestUtils::SetCheck;

class PRUidAccessTokenConfigurationTest : public SetupFixture
{
  protected:
    std::string Value(const char* in_key)
    {
        const auto entry = m_map.find(W(in_key));
        return (m_map.end() == entry) ? "<absent>" : entry->second.GetAsUTF8();
    }

    DriverSupport::DSSettingsMap m_map{Support::CaseInsensitiveWStringLess(1)};
};

TEST_F(PRUidAccessTokenConfigurationTest, LoadAndSave)
{
    // Both keys: the plain token wins and the choices keep their start values.
    m_map = {{W("AccessToken"), W("plain")}, {W("EncryptedAccessToken"), W("_00_")}};
    PRUidAccessTokenConfiguration both(&m_map, nullptr, DriverSupport::DS_REQUEST_CONFIG_DSN,
                                       SetupValues::GetAccessTokenKeys());
    both.InitializeAfterLoad();
    EXPECT_EQ("plain", both.GetAccessToken().GetAsUTF8());
    EXPECT_EQ("_00_", Value("EncryptedAccessToken"));
    EXPECT_TRUE(both.IsEncryptAccessToken());
    EXPECT_FALSE(both.IsDPAPIEncryptForAllUsers());

    // An undecryptable token is dropped.
    m_map = {{W("EncryptedAccessToken"), W("_AB_")}};
    PRUidAccessTokenConfiguration broken(&m_map, nullptr, DriverSupport::DS_REQUEST_CONFIG_DSN,
                                         SetupValues::GetAccessTokenKeys());
    broken.InitializeAfterLoad();
    EXPECT_EQ("<absent>", Value("AccessToken"));
    EXPECT_EQ("<absent>", Value("EncryptedAccessToken"));

    // A prompt leaves the map as it is.
    m_map = {{W("AccessToken"), W("t")}};
    PRUidAccessTokenConfiguration prompt(&m_map, nullptr, DriverSupport::DS_REQUEST_CONNECTION_DIALOG,
                                         SetupValues::GetAccessTokenKeys());
    prompt.FinalizeBeforeSave();
    EXPECT_EQ("t", Value("AccessToken"));
    EXPECT_EQ("<absent>", Value("EncryptedAccessToken"));
}

TEST_F(PRUidAccessTokenConfigurationTest, OptionsDialog)
{
    if (!CanProtectForAllUsers())
        GTEST_SKIP() << "only root can make the machine's key";
    m_map = {{W("EncryptedAccessToken"), W(Encrypted("tok", true))}};
    PRUidAccessTokenConfiguration part(&m_map, nullptr, DriverSupport::DS_REQUEST_CONFIG_DSN,
                                       SetupValues::GetAccessTokenKeys());
    part.InitializeAfterLoad();
    EXPECT_EQ("tok", part.GetAccessToken().GetAsUTF8());
    EXPECT_TRUE(part.IsDPAPIEncryptForAllUsers());

    TestUtils::ScriptedDialogHost host;
    // Cancel changes nothing; the dialog opened with "All Users of this Machine".
    host.Script(Dialog::DIALOG_ID, {SetCheck(Dialog::ID_CURRENT_USER, true, {Dialog::ID_ALL_USERS}),
                                    Click(DriverSupport::DS_DIALOG_ID_CANCEL)});
    EXPECT_FALSE(Dialog::Show(nullptr, part));
    EXPECT_TRUE(host.m_initial.at(0).m_checked[Dialog::ID_ALL_USERS]);
    EXPECT_FALSE(host.m_initial.at(0).m_checked[Dialog::ID_CURRENT_USER]);
    EXPECT_TRUE(part.IsDPAPIEncryptForAllUsers());

    // OK with neither checked turns encryption off: the save drops the encrypted key, the token stays.
    host.Script(Dialog::DIALOG_ID,
                {SetCheck(Dialog::ID_ALL_USERS, false), Click(DriverSupport::DS_DIALOG_ID_OK)});
    EXPECT_TRUE(Dialog::Show(nullptr, part));
    EXPECT_FALSE(part.IsEncryptAccessToken());
    m_map[W("EncryptedAccessToken")] = W("stale");
    part.FinalizeBeforeSave();
    EXPECT_EQ("tok", Value("AccessToken"));
    EXPECT_EQ("<absent>", Value("EncryptedAccessToken"));
    EXPECT_EQ(
        "The value of the AccessToken configuration is not being saved. To save an encrypted version of the "
        "AccessToken configuration value, you must select one of the encryption options. You can access the "
        "encryption options by going to the DSN Setup dialog and selecting the Access Token Options button.",
        part.GetAccessTokenNotSavedMessage().GetAsUTF8());

    // "Current User Only" and OK: encrypted for the current user.
    host.Script(Dialog::DIALOG_ID,
                {SetCheck(Dialog::ID_CURRENT_USER, true), Click(DriverSupport::DS_DIALOG_ID_OK)});
    EXPECT_TRUE(Dialog::Show(nullptr, part));
    part.FinalizeBeforeSave();
    const auto [token, forAllUsers] = Decrypted(Value("EncryptedAccessToken"));
    EXPECT_EQ("tok", token);
    EXPECT_FALSE(forAllUsers);
    EXPECT_EQ("<absent>", Value("AccessToken"));
}
} // namespace
} // namespace Velmo::Ravori::SetupTest::PRUidAccessTokenConfigurationTestFile
