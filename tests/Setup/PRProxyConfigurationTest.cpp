// The proxy part and its dialog: the driver-wide proxy of vendor "Quintaris", which a data source keeps
// following until the user changes it, and the dialog's enabling rules.

#include "Setup/PRDSNConfiguration.h"
#include "Setup/SetupTestFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Velmo::Ravori::SetupTest::PRProxyConfigurationTestFile
{
namespace
{
using Dialog = PRProxyConfigurationDialog;
using TestUtils::Click;
using TestUtils::SetCheck;
using TestUtils::Type;

class PRProxyConfigurationTest : public SetupFixture
{
  protected:
    // Vendor "Quintaris" with a driver-wide proxy.
    void UseDriverWideProxy(const char* in_useProxy)
    {
        RegisterProduct("Quintaris");
        if (nullptr != in_useProxy)
            SetDriverWide("Quintaris", "UseProxy", in_useProxy);
        SetDriverWide("Quintaris", "ProxyHost", "proxy.example");
        SetDriverWide("Quintaris", "ProxyPort", "3128");
        SetDriverWide("Quintaris", "ProxyUID", "wide-user");
    }

    // Adds data source "S" with the proxy dialog's actions, then the main dialog's OK.
    void AddWithProxyDialog(std::vector<TestUtils::DialogAction> in_actions)
    {
        TestUtils::ScriptedDialogHost host;
        PRDSNConfiguration configuration(W("Trino"), nullptr, DriverSupport::DS_REQUEST_ADD_DSN, true);
        configuration.Load(AttributeText({"DSN=S"}));
        host.Script(Dialog::DIALOG_ID, std::move(in_actions));
        Dialog::Show(nullptr, configuration.GetProxyConfiguration());
        m_initial = host.m_initial.at(0);
        configuration.RemoveDriverWideProxySettings();
        configuration.Save();
    }

    TestUtils::MemoryDialogView m_initial;
};

TEST_F(PRProxyConfigurationTest, TheDriverWideProxyIsFollowedUntilChanged)
{
    UseDriverWideProxy("1");
    const struct
    {
        std::vector<TestUtils::DialogAction> m_actions;
        std::vector<std::string> m_expectedProxyKeys;
    } cases[] = {
        // Unchanged: the data source stores no proxy key and goes on inheriting.
        {{Click(DriverSupport::DS_DIALOG_ID_OK)}, {}},
        // Only the user name changed: still inheriting, the name is not kept.
        {{Type(Dialog::ID_PROXY_UID, "me"), Click(DriverSupport::DS_DIALOG_ID_OK)}, {}},
        // Another port: the data source has its own proxy now.
        {{Type(Dialog::ID_PROXY_PORT, "8888"), Click(DriverSupport::DS_DIALOG_ID_OK)},
         {"ProxyEncryptedPWD=", "ProxyHost=proxy.example", "ProxyPort=8888", "ProxyUID=wide-user",
          "UseProxy=1"}},
    };
    for (const auto& entry : cases)
    {
        AddWithProxyDialog(entry.m_actions);
        EXPECT_TRUE(m_initial.m_checked[Dialog::ID_USE_PROXY]);
        EXPECT_EQ("proxy.example", m_initial.m_texts[Dialog::ID_PROXY_HOST].GetAsUTF8());
        EXPECT_EQ("3128", m_initial.m_texts[Dialog::ID_PROXY_PORT].GetAsUTF8());
        std::vector<std::string> proxyKeys;
        for (const std::string& line : m_installer.SectionLines("S"))
        {
            if ((0 == line.rfind("Proxy", 0)) || (0 == line.rfind("UseProxy", 0)))
                proxyKeys.push_back(line);
        }
        EXPECT_EQ(entry.m_expectedProxyKeys, proxyKeys);
    }
}

TEST_F(PRProxyConfigurationTest, DriverWideUseProxyOtherThanOneGivesZero)
{
    for (const char* useProxy : {static_cast<const char*>(nullptr), "true", "0"})
    {
        UseDriverWideProxy(useProxy);
        PRDSNConfiguration configuration(W("Trino"), nullptr, DriverSupport::DS_REQUEST_ADD_DSN, true);
        configuration.Load(AttributeText({"DSN=S"}));
        EXPECT_EQ("0", configuration.Get(W("UseProxy")).GetAsUTF8()) << (useProxy ? useProxy : "<absent>");
        EXPECT_TRUE(configuration.GetProxyConfiguration().IsDriverWideProxy());
        EXPECT_FALSE(configuration.Has(W("ProxyHost")));
    }
    // Another vendor's proxy part reads nothing driver-wide: "UseProxy" is an ordinary default, which the
    // driver-wide value of the key overrides like any other, and the host is not taken.
    RegisterProduct("Other");
    SetDriverWide("Other", "UseProxy", "1");
    SetDriverWide("Other", "ProxyHost", "proxy.example");
    PRDSNConfiguration configuration(W("Trino"), nullptr, DriverSupport::DS_REQUEST_ADD_DSN, true);
    configuration.Load(AttributeText({"DSN=S"}));
    EXPECT_EQ("1", configuration.Get(W("UseProxy")).GetAsUTF8());
    EXPECT_FALSE(configuration.Has(W("ProxyHost")));
    EXPECT_FALSE(configuration.GetProxyConfiguration().IsDriverWideProxy());
}

TEST_F(PRProxyConfigurationTest, DialogControlsFollowTheCheckBox)
{
    TestUtils::ScriptedDialogHost host;
    PRDSNConfiguration configuration(W("Trino"), nullptr, DriverSupport::DS_REQUEST_CONFIG_DSN, true);
    configuration.Load(AttributeText({"DSN=S", "UseProxy=1", "ProxyHost=h", "ProxyPort=1"}));
    PRProxyConfiguration& proxy = configuration.GetProxyConfiguration();

    // Checked with an empty port: OK can't be pressed; unchecking enables it and keeps host and port.
    host.Script(Dialog::DIALOG_ID,
                {Type(Dialog::ID_PROXY_PORT, ""), Click(DriverSupport::DS_DIALOG_ID_OK),
                 SetCheck(Dialog::ID_USE_PROXY, false), Click(DriverSupport::DS_DIALOG_ID_OK)});
    EXPECT_TRUE(Dialog::Show(nullptr, proxy));
    EXPECT_TRUE(host.m_initial.at(0).IsEnabled(Dialog::ID_PASSWORD_OPTIONS));
    EXPECT_FALSE(host.m_views.at(0).IsEnabled(Dialog::ID_PROXY_HOST));
    EXPECT_EQ("0", proxy.GetUseProxy().GetAsUTF8());
    EXPECT_EQ("h", proxy.GetProxyHost().GetAsUTF8());
    EXPECT_EQ("1", proxy.GetProxyPort().GetAsUTF8());

    // Password Options opens the password dialog for the proxy password; Cancel keeps everything.
    host.Script(Dialog::DIALOG_ID, {SetCheck(Dialog::ID_USE_PROXY, true), Click(Dialog::ID_PASSWORD_OPTIONS),
                                    Click(DriverSupport::DS_DIALOG_ID_CANCEL)});
    host.Script(DriverSupport::DSPasswordOptionsDialog::DIALOG_ID,
                {SetCheck(DriverSupport::DSPasswordOptionsDialog::ID_ALL_USERS, true,
                          {DriverSupport::DSPasswordOptionsDialog::ID_CURRENT_USER}),
                 Click(DriverSupport::DS_DIALOG_ID_OK)});
    EXPECT_FALSE(Dialog::Show(nullptr, proxy));
    EXPECT_EQ((std::vector<std::int32_t>{Dialog::DIALOG_ID, Dialog::DIALOG_ID,
                                         DriverSupport::DSPasswordOptionsDialog::DIALOG_ID}),
              host.m_shown);
    EXPECT_TRUE(proxy.IsDPAPIEncryptForAllUsers());
    EXPECT_EQ("0", proxy.GetUseProxy().GetAsUTF8());

    // A prompt can't choose the password's encryption.
    PRDSNConfiguration prompt(W(""), nullptr, DriverSupport::DS_REQUEST_CONNECTION_DIALOG, true);
    Support::ConnectionSettingMap settings;
    settings.emplace(W("UseProxy"), Support::Variant(W("1")));
    prompt.Load(settings, true);
    TestUtils::ScriptedDialogHost promptHost;
    Dialog::Show(nullptr, prompt.GetProxyConfiguration());
    EXPECT_FALSE(promptHost.m_initial.at(0).IsEnabled(Dialog::ID_PASSWORD_OPTIONS));
}
} // namespace
} // namespace Velmo::Ravori::SetupTest::PRProxyConfigurationTestFile
