// The main DSN dialog over a scripted host and a fake set-up connection: the enabled controls over request
// type, the required fields, authentication type and the Kerberos boxes; what it fills in; the TLS choice
// across type switches; when it asks the server for catalogs and schemas; a refused port; the secrets after
// Test; and a dialog that can't be shown.

#include "DSI/SharedSingletonManager.h"
#include "DriverSupport/Resources/Dialogs/DSTestResultDialog.h"
#include "Setup/PRDSNConfiguration.h"
#include "Setup/PRMainDialog.h"
#include "Setup/PRSetupConnection.h"
#include "Setup/SetupTestFixture.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/PlatformAbstraction/Files/FileTestUtils.h"
#include "TestDSIDriver/TestDSIDriverControl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Velmo::Ravori::SetupTest::PRMainDialogTestFile
{
namespace
{
using Dialog = PRMainDialog;
using TestUtils::Click;
using TestUtils::DropDown;
using TestUtils::MemoryDialogView;
using TestUtils::Select;
using TestUtils::SetCheck;
using TestUtils::Type;

// The set-up connection's stand-in: records what was asked and answers from its lists.
class FakeSetupConnection : public IPRSetupConnection
{
  public:
    void Connect(const velmo_wstring& in_connectionString) override
    {
        m_connectionStrings.push_back(in_connectionString.GetAsUTF8());
        if (m_isRefusing)
            throw Support::ErrorException(Support::DIAG_GENERAL_ERROR, PR_ERROR, W("PRConnectionError"),
                                          {W("refused by the fake")});
        m_isOpen = true;
    }
    std::vector<velmo_wstring> GetCatalogs() override
    {
        ++m_catalogQueries;
        return Names(m_catalogs);
    }
    std::vector<velmo_wstring> GetSchemas() override
    {
        ++m_schemaQueries;
        return Names(m_schemas);
    }
    void Close() override
    {
        ++m_closes;
        m_isOpen = false;
    }

    static std::vector<velmo_wstring> Names(const std::vector<std::string>& in_names)
    {
        std::vector<velmo_wstring> names;
        for (const std::string& name : in_names)
            names.push_back(W(name));
        return names;
    }

    std::vector<std::string> m_catalogs{"memory", "system"};
    std::vector<std::string> m_schemas{"default", "sales"};
    std::vector<std::string> m_connectionStrings;
    int m_catalogQueries = 0;
    int m_schemaQueries = 0;
    int m_closes = 0;
    bool m_isOpen = false;
    bool m_isRefusing = false;
};

class PRMainDialogTest : public SetupFixture
{
  protected:
    // A model of the request type: a data source loaded from the pairs (1-3), or a connection's settings (0).
    void MakeModel(std::int32_t in_requestType, const std::vector<std::string>& in_pairs)
    {
        m_model = std::make_unique<PRDSNConfiguration>(W("Trino"), &m_log, in_requestType, true);
        if (DriverSupport::DS_REQUEST_CONNECTION_DIALOG == in_requestType)
        {
            Support::ConnectionSettingMap settings;
            for (const std::string& pair : in_pairs)
            {
                const std::size_t equals = pair.find('=');
                settings.emplace(W(pair.substr(0, equals)), Support::Variant(W(pair.substr(equals + 1))));
            }
            m_model->Load(settings, true);
        }
        else
            m_model->Load(AttributeText(in_pairs));
    }

    // Runs a dialog over the model (made first) with the actions; the presenter stays for its flags.
    MemoryDialogView& Run(std::vector<TestUtils::DialogAction> in_actions)
    {
        m_presenter = std::make_unique<Dialog>(nullptr, *m_model, m_connection);
        m_host.Script(Dialog::DIALOG_ID, std::move(in_actions));
        // Dialogs it opens come after its own view.
        const std::size_t index = m_host.m_views.size();
        m_result = m_host.RunModal(nullptr, *m_presenter);
        return m_host.m_views.at(index);
    }

    MemoryDialogView& Open(std::int32_t in_requestType, const std::vector<std::string>& in_pairs,
                           std::vector<TestUtils::DialogAction> in_actions = {})
    {
        MakeModel(in_requestType, in_pairs);
        return Run(std::move(in_actions));
    }

    std::string Stored(const std::string& in_key) { return m_model->Get(W(in_key)).GetAsUTF8(); }

    Support::FileTest::RecordingLogger m_log;
    TestUtils::ScriptedDialogHost m_host;
    FakeSetupConnection m_connection;
    std::unique_ptr<PRDSNConfiguration> m_model;
    std::unique_ptr<Dialog> m_presenter;
    std::int32_t m_result = 0;
};

TEST_F(PRMainDialogTest, RequiredFieldsDecideOkTestAndCatalogForEveryRequestType)
{
    for (std::int32_t type = 0; type <= 3; ++type)
    {
        for (int mask = 0; mask < 8; ++mask)
        {
            const bool hasDSN = 0 != (mask & 1);
            const bool hasHost = 0 != (mask & 2);
            const bool hasPort = 0 != (mask & 4);
            std::vector<std::string> pairs{std::string("Host=") + (hasHost ? "h" : ""),
                                           std::string("Port=") + (hasPort ? "8080" : "")};
            if (hasDSN)
                pairs.push_back("DSN=S");
            MemoryDialogView& view = Open(type, pairs);
            const std::string label = "type " + std::to_string(type) + " mask " + std::to_string(mask);
            const bool isPrompt = 0 == type;
            const bool isComplete = (isPrompt || hasDSN) && hasHost && hasPort;
            EXPECT_EQ(isComplete, view.IsEnabled(DriverSupport::DS_DIALOG_ID_OK)) << label;
            EXPECT_EQ(isComplete, view.IsEnabled(Dialog::ID_CATALOG)) << label;
            EXPECT_EQ(isComplete && !isPrompt, view.IsEnabled(Dialog::ID_TEST)) << label;
            EXPECT_EQ(!isPrompt, view.IsVisible(Dialog::ID_TEST)) << label;
            EXPECT_EQ(!isPrompt, view.IsVisible(Dialog::ID_LOGGING_OPTIONS)) << label;
            EXPECT_EQ(!isPrompt, view.IsEnabled(Dialog::ID_LOGGING_OPTIONS)) << label;
            EXPECT_EQ((1 == type) || (3 == type), view.IsEnabled(Dialog::ID_DSN)) << label;
            EXPECT_EQ(!isPrompt, view.IsEnabled(Dialog::ID_DESCRIPTION)) << label;
            EXPECT_TRUE(view.IsEnabled(Dialog::ID_USER)) << label;
            // The caption names the driver and the dialog's use.
            const std::string caption = view.m_texts[DriverSupport::DS_DIALOG_ID_CAPTION].GetAsUTF8();
            const std::string suffix = isPrompt ? " Connection Dialog" : " DSN Setup";
            EXPECT_EQ(suffix, caption.substr(caption.size() - std::min(caption.size(), suffix.size())))
                << caption;
        }
    }

    // Typing the missing field enables OK at once; the name and description keep to their limits.
    MemoryDialogView& view = Open(1, {"Host=h", "Port=8080"},
                                  {Type(Dialog::ID_DSN, std::string(40, 'n')),
                                   Type(Dialog::ID_DESCRIPTION, std::string(300, 'd'))});
    EXPECT_TRUE(view.IsEnabled(DriverSupport::DS_DIALOG_ID_OK));
    EXPECT_EQ(std::string(32, 'n'), view.GetText(Dialog::ID_DSN).GetAsUTF8());
    EXPECT_EQ(std::string(260, 'd'), view.GetText(Dialog::ID_DESCRIPTION).GetAsUTF8());
}

TEST_F(PRMainDialogTest, AuthenticationTypeDecidesTheCredentialControls)
{
    const char* const types[] = {"No Authentication", "Kerberos Authentication", "LDAP Authentication",
                                 "OIDC Authentication", "JWT Authentication"};
    for (std::int32_t request : {0, 1, 2})
    {
        for (int typeIndex = 0; typeIndex < 5; ++typeIndex)
        {
            for (int boxes = 0; boxes < 4; ++boxes)
            {
                const bool isGssapi = 0 != (boxes & 1);
                const bool isExisting = 0 != (boxes & 2);
                MemoryDialogView& view =
                    Open(request, {"DSN=S", "Host=h", std::string("AuthenticationType=") + types[typeIndex],
                                   std::string("UseGSSAPI=") + (isGssapi ? "1" : "0"),
                                   std::string("UseExistingKrbCreds=") + (isExisting ? "1" : "0")});
                const std::string label =
                    std::to_string(request) + " " + types[typeIndex] + " " + std::to_string(boxes);
                const bool isKerberos = 1 == typeIndex;
                const bool isLdap = 2 == typeIndex;
                const bool isJwt = 4 == typeIndex;
                const bool isEditingDSN = 0 != request;
                EXPECT_EQ(typeIndex, view.GetSelectedIndex(Dialog::ID_AUTHENTICATION_TYPE)) << label;
                EXPECT_EQ(isLdap || isJwt, view.IsEnabled(Dialog::ID_PASSWORD)) << label;
                EXPECT_EQ(isJwt ? "Access Token: " : "Password: ",
                          view.m_texts[Dialog::ID_PASSWORD_LABEL].GetAsUTF8())
                    << label;
                EXPECT_EQ(isJwt ? "Token Options..." : "Password Options...",
                          view.m_texts[Dialog::ID_PASSWORD_OPTIONS].GetAsUTF8())
                    << label;
                EXPECT_EQ((isLdap || isJwt) && isEditingDSN, view.IsEnabled(Dialog::ID_PASSWORD_OPTIONS))
                    << label;
                EXPECT_EQ(isKerberos, view.IsEnabled(Dialog::ID_SERVICE_NAME)) << label;
                EXPECT_EQ(isKerberos, view.IsEnabled(Dialog::ID_USE_GSSAPI)) << label;
                EXPECT_EQ(isKerberos && isGssapi, view.IsEnabled(Dialog::ID_USE_EXISTING_KRB_CREDS)) << label;
                EXPECT_EQ(isKerberos && isGssapi && !isExisting, view.IsEnabled(Dialog::ID_KINIT_OPTIONS))
                    << label;
                EXPECT_TRUE(view.IsEnabled(Dialog::ID_USER)) << label;
            }
        }
    }

    // A choice in the list and a click on a box apply the rules at once.
    MemoryDialogView& view =
        Open(1, {"DSN=S", "Host=h"},
             {Select(Dialog::ID_AUTHENTICATION_TYPE, 4), Select(Dialog::ID_AUTHENTICATION_TYPE, 1),
              SetCheck(Dialog::ID_USE_GSSAPI, true)});
    EXPECT_EQ("Password: ", view.m_texts[Dialog::ID_PASSWORD_LABEL].GetAsUTF8());
    EXPECT_TRUE(view.IsEnabled(Dialog::ID_USE_EXISTING_KRB_CREDS));
    EXPECT_TRUE(view.IsEnabled(Dialog::ID_KINIT_OPTIONS));
    EXPECT_FALSE(view.IsEnabled(Dialog::ID_PASSWORD));
}

TEST_F(PRMainDialogTest, FillControlsReadsTheModel)
{
    const struct
    {
        std::string m_type;
        std::int32_t m_selected;
        std::string m_user;
        std::string m_secret;
    } cases[] = {
        // A type that matches none of the names is "No Authentication"; letter case does not matter.
        {"Basic", 0, "u", "pw"},
        {"ldap authentication", 2, "u", "pw"},
        {"Kerberos Authentication", 1, "u", "pw"},
        // The token types read the user and the token from the access-token part.
        {"OIDC Authentication", 3, "u", "tok"},
        {"jwt authentication", 4, "u", "tok"},
    };
    for (const auto& entry : cases)
    {
        MemoryDialogView& view =
            Open(1, {"DSN=S", "Description=d", "Host=h", "Port=8443", "Catalog=c", "Schema=s",
                     "TimeZoneID=UTC", "KrbServiceName=trino", "UID=u", "PWD=pw", "AccessToken=tok",
                     "UseGSSAPI=yes", "UseExistingKrbCreds=1", "AuthenticationType=" + entry.m_type});
        EXPECT_EQ(entry.m_selected, view.GetSelectedIndex(Dialog::ID_AUTHENTICATION_TYPE)) << entry.m_type;
        EXPECT_EQ(entry.m_user, view.GetText(Dialog::ID_USER).GetAsUTF8()) << entry.m_type;
        EXPECT_EQ(entry.m_secret, view.GetText(Dialog::ID_PASSWORD).GetAsUTF8()) << entry.m_type;
        EXPECT_EQ("S", view.GetText(Dialog::ID_DSN).GetAsUTF8());
        EXPECT_EQ("d", view.GetText(Dialog::ID_DESCRIPTION).GetAsUTF8());
        EXPECT_EQ("h", view.GetText(Dialog::ID_HOST).GetAsUTF8());
        EXPECT_EQ("8443", view.GetText(Dialog::ID_PORT).GetAsUTF8());
        EXPECT_EQ("c", view.GetText(Dialog::ID_CATALOG).GetAsUTF8());
        EXPECT_EQ("s", view.GetText(Dialog::ID_SCHEMA).GetAsUTF8());
        EXPECT_EQ("UTC", view.GetText(Dialog::ID_TIME_ZONE).GetAsUTF8());
        EXPECT_EQ("trino", view.GetText(Dialog::ID_SERVICE_NAME).GetAsUTF8());
        // Only "1" checks a box.
        EXPECT_FALSE(view.IsChecked(Dialog::ID_USE_GSSAPI));
        EXPECT_TRUE(view.IsChecked(Dialog::ID_USE_EXISTING_KRB_CREDS));
        EXPECT_EQ(5u, view.ListItems(Dialog::ID_AUTHENTICATION_TYPE).size());
        EXPECT_EQ("v", view.GetText(Dialog::ID_VERSION).GetAsUTF8().substr(0, 1));
    }

    // OK copies the controls back: the token types into the access-token part.
    Open(1, {"DSN=S", "Host=h", "AuthenticationType=JWT Authentication"},
         {Type(Dialog::ID_USER, "jo"), Type(Dialog::ID_PASSWORD, "jwt-1"),
          SetCheck(Dialog::ID_USE_GSSAPI, true), Click(DriverSupport::DS_DIALOG_ID_OK)});
    EXPECT_EQ(DriverSupport::DS_DIALOG_ID_OK, m_result);
    EXPECT_EQ("jo", Stored("UID"));
    EXPECT_EQ("jwt-1", Stored("AccessToken"));
    EXPECT_EQ("JWT Authentication", Stored("AuthenticationType"));
    EXPECT_EQ("1", Stored("UseGSSAPI"));
    EXPECT_EQ("0", Stored("UseExistingKrbCreds"));
}

TEST_F(PRMainDialogTest, TheUsersTlsChoiceSurvivesTypeSwitches)
{
    for (const char* choice : {"0", "1"})
    {
        MakeModel(1, {"DSN=S", "Host=h", std::string("SSL=") + choice});
        Run({Select(Dialog::ID_AUTHENTICATION_TYPE, 1)});
        EXPECT_EQ("1", m_model->GetSSLConfiguration().GetSsl().GetAsUTF8()) << choice;
        Run({Select(Dialog::ID_AUTHENTICATION_TYPE, 4), Select(Dialog::ID_AUTHENTICATION_TYPE, 0)});
        EXPECT_EQ(choice, m_model->GetSSLConfiguration().GetSsl().GetAsUTF8()) << choice;
    }
}

TEST_F(PRMainDialogTest, CatalogAndSchemaListsAskTheServerOnlyWhenSomethingChanged)
{
    MakeModel(1, {"DSN=S", "Host=h", "Catalog=kept", "Schema=mine"});
    MemoryDialogView& view = Run({DropDown(Dialog::ID_CATALOG), DropDown(Dialog::ID_CATALOG),
                                  DropDown(Dialog::ID_SCHEMA), DropDown(Dialog::ID_SCHEMA)});
    // Opened twice: one query; the schema list asked once after it.
    EXPECT_EQ(1, m_connection.m_catalogQueries);
    EXPECT_EQ(1, m_connection.m_schemaQueries);
    EXPECT_EQ(std::vector<std::string>({"memory", "system"}), view.ListItems(Dialog::ID_CATALOG));
    EXPECT_EQ(std::vector<std::string>({"default", "sales"}), view.ListItems(Dialog::ID_SCHEMA));
    // The catalog list's connection carries empty catalog and schema; the schema list's the catalog.
    ASSERT_EQ(2u, m_connection.m_connectionStrings.size());
    EXPECT_NE(std::string::npos, m_connection.m_connectionStrings[0].find("Catalog={};"))
        << m_connection.m_connectionStrings[0];
    EXPECT_NE(std::string::npos, m_connection.m_connectionStrings[0].find("Host={h}"));
    EXPECT_NE(std::string::npos, m_connection.m_connectionStrings[1].find("Catalog={kept}"));
    EXPECT_NE(std::string::npos, m_connection.m_connectionStrings[1].find("Schema={};"));
    // The fields keep what was typed, the model its values, and every connection is closed.
    EXPECT_EQ("kept", view.GetText(Dialog::ID_CATALOG).GetAsUTF8());
    EXPECT_EQ("mine", view.GetText(Dialog::ID_SCHEMA).GetAsUTF8());
    EXPECT_EQ("kept", Stored("Catalog"));
    EXPECT_EQ("mine", Stored("Schema"));
    EXPECT_FALSE(m_connection.m_isOpen);
    EXPECT_EQ(2, m_connection.m_closes);

    // A new catalog typed: the schemas are asked again with it; a new host: the catalogs too.
    Run({Type(Dialog::ID_CATALOG, "memory"), DropDown(Dialog::ID_SCHEMA), Type(Dialog::ID_HOST, "h2"),
         DropDown(Dialog::ID_CATALOG), DropDown(Dialog::ID_CATALOG)});
    EXPECT_EQ(2, m_connection.m_catalogQueries);
    EXPECT_EQ(2, m_connection.m_schemaQueries);
    EXPECT_NE(std::string::npos, m_connection.m_connectionStrings.at(2).find("Catalog={memory}"));
    EXPECT_NE(std::string::npos, m_connection.m_connectionStrings.at(3).find("Host={h2}"));

    // Choosing an entry puts it in the field.
    MemoryDialogView& chosen = Run(
        {DropDown(Dialog::ID_CATALOG), Select(Dialog::ID_CATALOG, 1), Click(DriverSupport::DS_DIALOG_ID_OK)});
    EXPECT_EQ("system", chosen.GetText(Dialog::ID_CATALOG).GetAsUTF8());
    EXPECT_EQ("system", Stored("Catalog"));
}

TEST_F(PRMainDialogTest, ARefusedConnectionWarnsAndKeepsListAndFlags)
{
    MakeModel(1, {"DSN=S", "Host=h", "Catalog=kept", "Schema=mine"});
    MemoryDialogView& view = Run({DropDown(Dialog::ID_CATALOG), Type(Dialog::ID_PORT, "8081")});
    ASSERT_EQ(2u, view.ListItems(Dialog::ID_CATALOG).size());
    EXPECT_TRUE(m_presenter->IsSettingsChanged());

    m_connection.m_isRefusing = true;
    m_connection.m_catalogs = {"other"};
    // The flags of a dialog are its own: this one starts set again.
    MemoryDialogView& refused =
        Run({DropDown(Dialog::ID_CATALOG), DropDown(Dialog::ID_SCHEMA), DropDown(Dialog::ID_CATALOG)});
    EXPECT_EQ(3u, m_host.m_warnings.size());
    EXPECT_NE(std::string::npos, m_host.m_warnings.at(0).find("DSN Configuration Error: "))
        << m_host.m_warnings[0];
    EXPECT_NE(std::string::npos, m_host.m_warnings.at(0).find("refused by the fake")) << m_host.m_warnings[0];
    EXPECT_TRUE(refused.ListItems(Dialog::ID_CATALOG).empty());
    EXPECT_TRUE(m_presenter->IsSettingsChanged());
    EXPECT_TRUE(m_presenter->IsCatalogChanged());
    EXPECT_EQ("kept", Stored("Catalog"));
    EXPECT_EQ("mine", Stored("Schema"));
    EXPECT_FALSE(m_connection.m_isOpen);
    EXPECT_FALSE(refused.m_isEnded);

    // Once the server answers, the list fills.
    m_connection.m_isRefusing = false;
    MemoryDialogView& answered = Run({DropDown(Dialog::ID_CATALOG)});
    EXPECT_EQ(std::vector<std::string>{"other"}, answered.ListItems(Dialog::ID_CATALOG));
    EXPECT_FALSE(m_presenter->IsSettingsChanged());
}

TEST_F(PRMainDialogTest, APortBeyondSixteenBitsKeepsTheDialogOpen)
{
    MemoryDialogView& view =
        Open(1, {"DSN=S", "Host=h"}, {Type(Dialog::ID_PORT, "70000"), Click(DriverSupport::DS_DIALOG_ID_OK)});
    EXPECT_FALSE(view.m_isEnded);
    ASSERT_EQ(1u, m_host.m_warnings.size());
    EXPECT_NE(std::string::npos, m_host.m_warnings[0].find("70000")) << m_host.m_warnings[0];

    Open(1, {"DSN=S", "Host=h"},
         {Type(Dialog::ID_PORT, "70000"), Click(DriverSupport::DS_DIALOG_ID_OK),
          Type(Dialog::ID_PORT, "8443"), Click(DriverSupport::DS_DIALOG_ID_OK)});
    EXPECT_EQ(DriverSupport::DS_DIALOG_ID_OK, m_result);
    EXPECT_EQ("8443", Stored("Port"));

    // Cancel ends the dialog with 0.
    Open(1, {"DSN=S", "Host=h"}, {Click(DriverSupport::DS_DIALOG_ID_CANCEL)});
    EXPECT_EQ(0, m_result);
    EXPECT_TRUE(m_host.m_views.back().m_isEnded);
}

TEST_F(PRMainDialogTest, SecretsAreInClearAgainAfterTest)
{
    DSI::SharedSingletonManager::Initialize(DSI::SharedSingletonManager::DRIVER_TYPE_DRIVER);
    MakeModel(1, {"DSN=S", "Host=h", "AuthenticationType=LDAP Authentication", "UID=u", "PWD=pw",
                  "ExtraCredentials=a:b", "KerberosPassword=kp", "AccessToken=tok"});
    // The model's secrets as the Test left them.
    std::vector<std::string> afterTest;
    const TestUtils::DialogAction record = [&](MemoryDialogView&, DriverSupport::IDSDialogPresenter&)
    {
        for (const char* key : {"ExtraCredentials", "KerberosPassword", "AccessToken",
                                "EncryptedExtraCredentials", "EncryptedKerberosPassword", "PWD"})
            afterTest.push_back(m_model->Has(W(key)) ? Stored(key) : "<absent>");
    };
    MemoryDialogView& view = Run({Click(Dialog::ID_TEST), record, Click(DriverSupport::DS_DIALOG_ID_OK)});
    DSI::SharedSingletonManager::Uninitialize();
    EXPECT_EQ(std::vector<std::int32_t>({Dialog::DIALOG_ID, DriverSupport::DSTestResultDialog::DIALOG_ID}),
              m_host.m_shown);
    // The LDAP password, protected for the test's save, stays in its field and returns with the next copy.
    EXPECT_EQ(std::vector<std::string>({"a:b", "kp", "tok", "<absent>", "<absent>", "<absent>"}), afterTest);
    EXPECT_EQ("pw", view.GetText(Dialog::ID_PASSWORD).GetAsUTF8());
    EXPECT_EQ(DriverSupport::DS_DIALOG_ID_OK, m_result);
    EXPECT_EQ("pw", m_model->GetUidPwdConfiguration().GetPwd().GetAsUTF8());
    EXPECT_EQ("a:b", Stored("ExtraCredentials"));
}

TEST_F(PRMainDialogTest, ADialogThatCantBeShownIsAnError)
{
    MakeModel(1, {"DSN=S", "Host=h"});
    m_host.m_isRunModalFailing = true;
    try
    {
        Dialog::Show(nullptr, *m_model, m_connection);
        ADD_FAILURE() << "no error";
    }
    catch (const Support::ErrorException& exception)
    {
        EXPECT_EQ("DSSetupDialogUnavailable", exception.GetMessageKeyOrText().GetAsUTF8());
        ASSERT_EQ(1u, exception.GetMessageParams().size());
        EXPECT_EQ("the dialog could not be created", exception.GetMessageParams()[0].GetAsUTF8());
    }
    m_host.m_isRunModalFailing = false;
    m_host.Script(Dialog::DIALOG_ID, {Click(DriverSupport::DS_DIALOG_ID_CANCEL)});
    EXPECT_FALSE(Dialog::Show(nullptr, *m_model, m_connection));
    m_host.Script(Dialog::DIALOG_ID, {Click(DriverSupport::DS_DIALOG_ID_OK)});
    EXPECT_TRUE(Dialog::Show(nullptr, *m_model, m_connection));
}
} // namespace
} // namespace Velmo::Ravori::SetupTest::PRMainDialogTestFile
