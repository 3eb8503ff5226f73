// The advanced options and Kinit options dialogs: how their boxes read stored values, hidden fields, the
// kinit type's letter case and enabling, and Cancel.

#include "DriverSupport/Resources/Dialogs/DSLoggingDialog.h"
#include "DriverSupport/Resources/Dialogs/DSTestResultDialog.h"
#include "Setup/PRAdvancedOptionsDialog.h"
#include "Setup/PRDSNConfiguration.h"
#include "Setup/PRKinitOptionsDialog.h"
#include "Setup/PRSSLDialog.h"
#include "Setup/SetupTestFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Velmo::Ravori::SetupTest::PRAdvancedKinitDialogTestFile
{
namespace
{
using TestUtils::Click;
using TestUtils::Select;
using TestUtils::SetCheck;
using TestUtils::Type;

class PRAdvancedKinitDialogTest : public SetupFixture
{
  protected:
    // The model of data source "S" loaded from the pairs; with in_isPlain the defaults are removed first, so
    // that only the pairs are present.
    PRDSNConfiguration& Model(const std::vector<std::string>& in_pairs, bool in_isPlain = false)
    {
        std::vector<std::string> pairs{"DSN=S"};
        pairs.insert(pairs.end(), in_pairs.begin(), in_pairs.end());
        m_model = std::make_unique<PRDSNConfiguration>(W("Trino"), nullptr, DriverSupport::DS_REQUEST_ADD_DSN,
                                                       true);
        m_model->Load(AttributeText(pairs));
        if (in_isPlain)
        {
            for (const char* key : {"AutoIPD", "AutoCommit", "ConnectionTest", "AllowHTTPRedirect"})
            {
                bool isGiven = false;
                for (const std::string& pair : in_pairs)
                    isGiven = isGiven || (0 == pair.rfind(std::string(key) + "=", 0));
                if (!isGiven)
                    m_model->Remove(W(key));
            }
        }
        return *m_model;
    }
    std::string Stored(const std::string& in_key) { return m_model->Get(W(in_key)).GetAsUTF8(); }
    std::vector<std::string> Settings()
    {
        std::vector<std::string> lines;
        for (const auto& [key, value] : m_model->GetSettings())
            lines.push_back(key.GetAsUTF8() + "=" + (value.IsNull() ? "<null>" : value.GetAsUTF8()));
        return lines;
    }

    TestUtils::ScriptedDialogHost m_host;
    std::unique_ptr<PRDSNConfiguration> m_model;
};

TEST_F(PRAdvancedKinitDialogTest, AdvancedCheckBoxKinds)
{
    using Dialog = PRAdvancedOptionsDialog;
    const struct
    {
        std::string m_pair;
        std::int32_t m_box;
        bool m_isChecked;
        std::string m_key;
    } cases[] = {
        {"ConnectionTest=true", 1079, true, "ConnectionTest"},
        {"ConnectionTest=0", 1079, false, "ConnectionTest"},
        {"AllowHTTPRedirect=true", 1160, false, "AllowHTTPRedirect"},
        {"AllowHTTPRedirect=1", 1160, true, "AllowHTTPRedirect"},
        {"MuteServerWarnings=1", 1171, true, "MuteServerWarnings"},
        {"cacheAccessToken=yes", 1162, false, "cacheAccessToken"},
        // Absent keys read as the empty value.
        {"", 1081, true, "AutoIPD"},
        {"", 1166, false, "AutoCommit"},
    };
    for (const auto& entry : cases)
    {
        Model(entry.m_pair.empty() ? std::vector<std::string>{} : std::vector<std::string>{entry.m_pair},
              true);
        m_host.Script(Dialog::DIALOG_ID, {Click(1)});
        EXPECT_TRUE(Dialog::Show(nullptr, *m_model));
        EXPECT_EQ(entry.m_isChecked, m_host.m_initial.back().m_checked[entry.m_box]) << entry.m_pair;
        EXPECT_EQ(entry.m_isChecked ? "1" : "0", Stored(entry.m_key)) << entry.m_pair;
    }
}

TEST_F(PRAdvancedKinitDialogTest, AdvancedFieldsHiddenFieldsAndCancel)
{
    using Dialog = PRAdvancedOptionsDialog;
    RegisterProduct("Velmo", {{"disable-callingappname", "1"}});
    Model({"CallingAppName=kept", "MaxSchemaNameLen=128", "Roles=system:admin", "ExtraCredentials=a:b"});
    const std::vector<std::string> before = Settings();
    m_host.Script(Dialog::DIALOG_ID, {Type(1105, ""), Type(1164, "r"), SetCheck(1171, true), Click(2)});
    EXPECT_FALSE(Dialog::Show(nullptr, *m_model));
    EXPECT_EQ(before, Settings());

    m_host.Script(Dialog::DIALOG_ID, {Type(1105, ""), Type(1117, "x:y"), Click(1)});
    EXPECT_TRUE(Dialog::Show(nullptr, *m_model));
    TestUtils::MemoryDialogView& view = m_host.m_initial.back();
    EXPECT_FALSE(view.IsVisible(Dialog::ID_CALLING_APP));
    EXPECT_FALSE(view.IsEnabled(Dialog::ID_CALLING_APP_LABEL));
    EXPECT_TRUE(view.IsVisible(Dialog::ID_MAX_PREPARED));
    EXPECT_EQ("system:admin", view.m_texts[1164].GetAsUTF8());
    EXPECT_EQ("kept", Stored("CallingAppName"));
    EXPECT_EQ("", Stored("MaxSchemaNameLen"));
    EXPECT_EQ("x:y", Stored("ExtraCredentials"));
    EXPECT_EQ("system:admin", Stored("Roles"));

    RegisterProduct("Velmo", {{"disable-maxpreparedstmt", "1"}});
    m_host.Script(Dialog::DIALOG_ID, {Click(2)});
    Dialog::Show(nullptr, *m_model);
    EXPECT_FALSE(m_host.m_initial.back().IsVisible(Dialog::ID_MAX_PREPARED));
    EXPECT_FALSE(m_host.m_initial.back().IsVisible(Dialog::ID_MAX_PREPARED_LABEL));
    EXPECT_TRUE(m_host.m_initial.back().IsVisible(Dialog::ID_CALLING_APP));
}

TEST_F(PRAdvancedKinitDialogTest, KinitTypesAndStoring)
{
    using Dialog = PRKinitOptionsDialog;
    const struct
    {
        std::vector<std::string> m_pairs;
        std::vector<TestUtils::DialogAction> m_actions;
        // Initial state: the selected type, keytab enabled, password enabled, delegate checked.
        std::string m_type;
        bool m_keytab, m_password, m_delegate;
        // Stored after the actions (OK at the end): KinitType, KerberosKeytab, DelegateKrbCreds.
        std::vector<std::string> m_stored;
    } cases[] = {
        {{}, {}, "Kinit with Keytab", true, false, true, {"Kinit with Keytab", "", "1"}},
        {{"KinitType=KINIT WITH PASSWORD"},
         {},
         "Kinit with Password",
         false,
         true,
         true,
         {"Kinit with Password", "", "1"}},
        {{"KinitType=other", "DelegateKrbCreds=false"},
         {},
         "Kinit with Keytab",
         true,
         false,
         true,
         {"Kinit with Keytab", "", "1"}},
        {{"DelegateKrbCreds=0"}, {}, "Kinit with Keytab", true, false, false, {"Kinit with Keytab", "", "0"}},
        // A keytab typed, then the type switched: the path is kept and stored.
        {{},
         {Type(Dialog::ID_KEYTAB, "/k.keytab"), Select(Dialog::ID_KINIT_TYPE, 1)},
         "Kinit with Keytab",
         true,
         false,
         true,
         {"Kinit with Password", "/k.keytab", "1"}},
    };
    for (const auto& entry : cases)
    {
        Model(entry.m_pairs);
        std::vector<TestUtils::DialogAction> actions = entry.m_actions;
        actions.push_back(Click(1));
        m_host.Script(Dialog::DIALOG_ID, actions);
        EXPECT_TRUE(Dialog::Show(nullptr, *m_model));
        TestUtils::MemoryDialogView& initial = m_host.m_initial.back();
        const std::string label = ::testing::PrintToString(entry.m_pairs);
        EXPECT_EQ((std::vector<std::string>{"Kinit with Keytab", "Kinit with Password"}),
                  initial.ListItems(Dialog::ID_KINIT_TYPE));
        EXPECT_EQ(entry.m_type, initial.GetText(Dialog::ID_KINIT_TYPE).GetAsUTF8()) << label;
        EXPECT_EQ(entry.m_keytab, initial.IsEnabled(Dialog::ID_KEYTAB)) << label;
        EXPECT_EQ(entry.m_keytab, initial.IsEnabled(Dialog::ID_KEYTAB_BROWSE)) << label;
        EXPECT_EQ(entry.m_password, initial.IsEnabled(Dialog::ID_PASSWORD)) << label;
        EXPECT_EQ(entry.m_delegate, initial.m_checked[Dialog::ID_DELEGATE]) << label;
        EXPECT_EQ(entry.m_stored, (std::vector<std::string>{Stored("KinitType"), Stored("KerberosKeytab"),
                                                            Stored("DelegateKrbCreds")}))
            << label;
    }
    // The switch enables the password field; Browse fills the keytab; Cancel stores nothing.
    Model({"KerberosUsername=u"});
    const std::vector<std::string> before = Settings();
    m_host.m_pickerAnswers = {"/picked.keytab"};
    m_host.Script(Dialog::DIALOG_ID, {Click(Dialog::ID_KEYTAB_BROWSE), Select(Dialog::ID_KINIT_TYPE, 1),
                                      Type(Dialog::ID_PASSWORD, "pw"), Click(2)});
    EXPECT_FALSE(Dialog::Show(nullptr, *m_model));
    EXPECT_EQ("/picked.keytab", m_host.m_views.back().m_texts[Dialog::ID_KEYTAB].GetAsUTF8());
    EXPECT_TRUE(m_host.m_views.back().IsEnabled(Dialog::ID_PASSWORD));
    EXPECT_FALSE(m_host.m_views.back().IsEnabled(Dialog::ID_KEYTAB));
    EXPECT_EQ(before, Settings());
}
TEST_F(PRAdvancedKinitDialogTest, ADialogThatIsNotShownIsNotOk)
{
    // A host that can't show the dialog answers -1: no Show counts that as OK.
    DriverSupport::DSNullDialogHost nullHost;
    DriverSupport::DSDialogHost::Set(&nullHost);
    Model({});
    EXPECT_FALSE(PRAdvancedOptionsDialog::Show(nullptr, *m_model));
    EXPECT_FALSE(PRKinitOptionsDialog::Show(nullptr, *m_model));
    EXPECT_FALSE(PRSSLDialog::Show(nullptr, m_model->GetSSLConfiguration(), true));
    EXPECT_FALSE(DriverSupport::DSLoggingDialog::Show(nullptr, *m_model, true));
    EXPECT_FALSE(DriverSupport::DSTestResultDialog::Show(nullptr, *m_model));
    DriverSupport::DSDialogHost::Set(&m_host);
}
} // namespace
} // namespace Velmo::Ravori::SetupTest::PRAdvancedKinitDialogTestFile
