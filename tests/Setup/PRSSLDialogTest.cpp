// The SSL options dialog: its enabling rules with and without the product's binary-revocation flag, stored
// values it cannot read, the minimum TLS version, and what OK stores.

#include "Setup/PRDSNConfiguration.h"
#include "Setup/PRSSLDialog.h"
#include "Setup/SetupTestFixture.h"
#include "Support/PlatformAbstraction/Files/FileTestUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Velmo::Ravori::SetupTest::PRSSLDialogTestFile
{
namespace
{
using Dialog = PRSSLDialog;
using TestUtils::Click;
using TestUtils::Select;
using TestUtils::SetCheck;
using TestUtils::Type;
constexpr char NON_BINARY_FLAG[] = "disable-nonbinary-setccr-allowundeterminedrevoke";

class PRSSLDialogTest : public SetupFixture
{
  protected:
    // Opens the dialog for data source "S" with the pairs, runs the actions; the model stays for checks.
    TestUtils::MemoryDialogView& Run(const std::vector<std::string>& in_pairs,
                                     std::vector<TestUtils::DialogAction> in_actions,
                                     bool in_isNoAuthentication = true)
    {
        std::vector<std::string> pairs{"DSN=S"};
        pairs.insert(pairs.end(), in_pairs.begin(), in_pairs.end());
        m_model =
            std::make_unique<PRDSNConfiguration>(W("Trino"), &m_log, DriverSupport::DS_REQUEST_ADD_DSN, true);
        m_model->Load(AttributeText(pairs));
        m_host.Script(Dialog::DIALOG_ID, std::move(in_actions));
        m_result = Dialog::Show(nullptr, m_model->GetSSLConfiguration(), in_isNoAuthentication);
        return m_host.m_views.back();
    }
    std::string Stored(const std::string& in_key) { return m_model->Get(W(in_key)).GetAsUTF8(); }

    Support::FileTest::RecordingLogger m_log;
    TestUtils::ScriptedDialogHost m_host;
    std::unique_ptr<PRDSNConfiguration> m_model;
    bool m_result = false;
};

TEST_F(PRSSLDialogTest, EnablingRulesFollowTheBoxes)
{
    constexpr std::int32_t TRUSTED = Dialog::ID_TRUSTED_CERTS;
    constexpr std::int32_t REVOKE = Dialog::ID_CHECK_REVOCATION;
    constexpr std::int32_t UNDETERMINED = Dialog::ID_ACCEPT_UNDETERMINED;
    constexpr std::int32_t CLIENT = Dialog::ID_CLIENT_CERT;
    const struct
    {
        bool m_isNonBinary;
        std::vector<std::string> m_pairs;
        // Enabled: host-name box, trusted certificates, revocation, undetermined, client certificate.
        bool m_hostName, m_trusted, m_revoke, m_undetermined, m_client;
    } cases[] = {
        {false, {"SSL=0"}, false, false, false, false, false},
        {false, {"SSL=1", "UseSystemTrustStore=0"}, true, true, false, false, false},
        {false, {"SSL=1", "UseSystemTrustStore=1"}, true, false, true, true, false},
        {false,
         {"SSL=1", "UseSystemTrustStore=1", "AllowSelfSignedServerCert=1"},
         true,
         false,
         false,
         false,
         false},
        {false, {"SSL=1", "UseSystemTrustStore=0", "TwoWaySSL=1"}, true, true, false, false, true},
        {false, {"SSL=0", "TwoWaySSL=1"}, false, false, false, false, false},
        {true, {"SSL=1", "UseSystemTrustStore=1"}, true, false, true, false, false},
        {true, {"SSL=0", "UseSystemTrustStore=1"}, false, false, false, false, false},
    };
    for (const auto& entry : cases)
    {
        RegisterProduct("Velmo", {{NON_BINARY_FLAG, entry.m_isNonBinary ? "1" : "0"}});
        TestUtils::MemoryDialogView& view = Run(entry.m_pairs, {});
        const std::string label =
            ::testing::PrintToString(entry.m_pairs) + (entry.m_isNonBinary ? " nb" : "");
        EXPECT_EQ(entry.m_hostName, view.IsEnabled(Dialog::ID_HOST_NAME_MISMATCH)) << label;
        EXPECT_EQ(entry.m_trusted, view.IsEnabled(TRUSTED)) << label;
        EXPECT_EQ(entry.m_trusted, view.IsEnabled(Dialog::ID_TRUSTED_CERTS_BROWSE)) << label;
        EXPECT_EQ(entry.m_revoke, view.IsEnabled(REVOKE)) << label;
        EXPECT_EQ(entry.m_undetermined, view.IsEnabled(UNDETERMINED)) << label;
        EXPECT_EQ(!entry.m_isNonBinary, view.IsVisible(UNDETERMINED)) << label;
        EXPECT_EQ(entry.m_client, view.IsEnabled(CLIENT)) << label;
        EXPECT_EQ(entry.m_client, view.IsEnabled(Dialog::ID_PASSWORD_OPTIONS)) << label;
        EXPECT_TRUE(view.IsEnabled(Dialog::ID_ENABLE_SSL)) << label;
    }

    // A change of a box applies the rules at once.
    RegisterProduct("Velmo");
    TestUtils::MemoryDialogView& view =
        Run({"SSL=0"}, {SetCheck(Dialog::ID_ENABLE_SSL, true), SetCheck(Dialog::ID_SYSTEM_TRUST_STORE, false),
                        SetCheck(Dialog::ID_TWO_WAY, true)});
    EXPECT_TRUE(view.IsEnabled(TRUSTED));
    EXPECT_TRUE(view.IsEnabled(CLIENT));
    EXPECT_FALSE(view.IsEnabled(REVOKE));
}

TEST_F(PRSSLDialogTest, StoredValuesItCannotReadAreWarnedAndReplaced)
{
    const struct
    {
        bool m_isNonBinary;
        std::string m_pair;
        std::int32_t m_box;
        bool m_isChecked;
        const char* m_warnedKey;
    } cases[] = {
        {false, "AllowSelfSignedServerCert=yes", Dialog::ID_SELF_SIGNED, false, "AllowSelfSignedServerCert"},
        {false, "AllowSelfSignedServerCert=1", Dialog::ID_SELF_SIGNED, true, nullptr},
        {false, "SSL=true", Dialog::ID_ENABLE_SSL, false, "SSL"},
        {false, "TwoWaySSL=2", Dialog::ID_TWO_WAY, false, "TwoWaySSL"},
        // The product's default (checked) stays for a value the dialog can't read.
        {false, "CheckCertRevocation=2", Dialog::ID_CHECK_REVOCATION, true, "CheckCertRevocation"},
        {true, "CheckCertRevocation=1", Dialog::ID_CHECK_REVOCATION, false, nullptr},
        {true, "CheckCertRevocation=2", Dialog::ID_CHECK_REVOCATION, true, nullptr},
        {true, "CheckCertRevocation=x", Dialog::ID_CHECK_REVOCATION, true, "CheckCertRevocation"},
    };
    for (const auto& entry : cases)
    {
        RegisterProduct("Velmo", {{NON_BINARY_FLAG, entry.m_isNonBinary ? "1" : "0"}});
        m_log.ClearLines();
        TestUtils::MemoryDialogView& view = Run({entry.m_pair}, {});
        EXPECT_EQ(entry.m_isChecked, view.IsChecked(entry.m_box)) << entry.m_pair;
        std::vector<std::string> warnings;
        for (const auto& line : m_log.Lines())
        {
            if (Support::LOG_WARNING == line.m_level)
                warnings.push_back(line.m_class + ": " + line.m_message);
        }
        const std::vector<std::string> expected =
            entry.m_warnedKey
                ? std::vector<std::string>{std::string("DSSSLDialog: Connection string contains "
                                                       "invalid data type: ") +
                                           entry.m_warnedKey + "."}
                : std::vector<std::string>{};
        EXPECT_EQ(expected, warnings) << entry.m_pair;
    }
}

TEST_F(PRSSLDialogTest, MinimumTlsVersion)
{
    const struct
    {
        std::vector<std::pair<std::string, std::string>> m_product;
        std::string m_stored;
        std::vector<std::string> m_items;
        std::string m_selected;
    } cases[] = {
        {{}, "Min_TLS= 1.1 ", {"1.0", "1.1", "1.2"}, "1.1"},
        {{}, "Min_TLS=1", {"1.0", "1.1", "1.2"}, "1.1"},
        {{}, "Min_TLS=unrestricted", {"1.0", "1.1", "1.2"}, "1.2"},
        {{{"min-tls", "1.0"}}, "Min_TLS=unrestricted", {"1.0", "1.1", "1.2"}, "1.0"},
        {{{"min-tls", "1.1"}}, "Min_TLS=bogus", {"1.0", "1.1", "1.2"}, "1.1"},
        {{{"allow-ssl2-and-ssl3", "1"}},
         "Min_TLS=Unrestricted",
         {"1.0", "1.1", "1.2", "unrestricted"},
         "unrestricted"},
        // A product default the list does not offer falls back to 1.2, never to no selection.
        {{{"min-tls", "unrestricted"}}, "Min_TLS=unrestricted", {"1.0", "1.1", "1.2"}, "1.2"},
    };
    for (const auto& entry : cases)
    {
        RegisterProduct("Velmo", entry.m_product);
        TestUtils::MemoryDialogView& view = Run({"SSL=1", entry.m_stored}, {Click(1)});
        EXPECT_EQ(entry.m_items, view.ListItems(Dialog::ID_MIN_TLS)) << entry.m_stored;
        EXPECT_EQ(entry.m_selected, view.GetText(Dialog::ID_MIN_TLS).GetAsUTF8()) << entry.m_stored;
        EXPECT_EQ(entry.m_selected, Stored("Min_TLS")) << entry.m_stored;
    }
}

TEST_F(PRSSLDialogTest, OkStoresTheDialogsView)
{
    RegisterProduct("Velmo", {{"use-system-trust-store", "0"}});
    // Trusted certificates default to the driver's folder.
    Run({"SSL=1", "ClientCert=/c.pem"}, {Click(1)});
    EXPECT_TRUE(m_result);
    EXPECT_EQ("1", Stored("SSL"));
    EXPECT_EQ(DriverSupport::DSSSLConfiguration::GetDefaultTrustedCerts().GetAsUTF8(),
              Stored("TrustedCerts"));
    EXPECT_EQ("0", Stored("UseSystemTrustStore"));
    EXPECT_EQ("0", Stored("TwoWaySSL"));
    // Disabled client fields keep and store their texts.
    EXPECT_EQ("/c.pem", Stored("ClientCert"));

    // Cleared by the user: "0", remembered as the user's choice; picker answers fill fields.
    m_host.m_pickerAnswers = {"/picked/ca.pem", "", "/picked/key.pem"};
    Run({"SSL=1"}, {Click(Dialog::ID_TRUSTED_CERTS_BROWSE), SetCheck(Dialog::ID_TWO_WAY, true),
                    Click(Dialog::ID_CLIENT_CERT_BROWSE), Click(Dialog::ID_CLIENT_KEY_BROWSE),
                    Type(Dialog::ID_CLIENT_KEY_PASSWORD, "secret"), Select(Dialog::ID_MIN_TLS, 0),
                    SetCheck(Dialog::ID_ENABLE_SSL, false), Click(1)});
    EXPECT_EQ("0", Stored("SSL"));
    EXPECT_EQ("0", m_model->GetSSLConfiguration().GetLastUserSelectedSsl().GetAsUTF8());
    EXPECT_EQ("/picked/ca.pem", Stored("TrustedCerts"));
    EXPECT_EQ("/picked/key.pem", Stored("ClientPrivateKey"));
    EXPECT_EQ("1", Stored("TwoWaySSL"));
    EXPECT_EQ("1.0", Stored("Min_TLS"));
    EXPECT_EQ("secret", m_model->GetSSLConfiguration().GetClientPrivateKeyPassword().GetAsUTF8());

    // The binary flag: a checked revocation box stores "2"; Cancel changes nothing.
    RegisterProduct("Velmo", {{NON_BINARY_FLAG, "1"}, {"use-system-trust-store", "1"}});
    Run({"SSL=1", "CheckCertRevocation=0"}, {SetCheck(Dialog::ID_CHECK_REVOCATION, true), Click(1)});
    EXPECT_EQ("2", Stored("CheckCertRevocation"));
    Run({"SSL=1", "CheckCertRevocation=0"}, {SetCheck(Dialog::ID_CHECK_REVOCATION, true), Click(2)});
    EXPECT_FALSE(m_result);
    EXPECT_EQ("0", Stored("CheckCertRevocation"));

    // Kerberos: the model keeps TLS on and the box can't be changed.
    RegisterProduct("Velmo");
    TestUtils::MemoryDialogView& view =
        Run({"AuthenticationType=Kerberos Authentication", "SSL=0"}, {Click(1)}, false);
    EXPECT_TRUE(view.IsChecked(Dialog::ID_ENABLE_SSL));
    EXPECT_FALSE(view.IsEnabled(Dialog::ID_ENABLE_SSL));
    EXPECT_EQ("1", Stored("SSL"));
}
} // namespace
} // namespace Velmo::Ravori::SetupTest::PRSSLDialogTestFile
