// The set-up entry: every request type, with and without a window, renames, the errors posted to the
// installer, and the shared singletons released after every request.

#include "DSI/SharedSingletonManager.h"
#include "Setup/PRDSNConfiguration.h"
#include "Setup/PRSetupHooks.h"
#include "Setup/SetupTestFixture.h"

#include <gtest/gtest.h>
#include <odbcinst.h>

#include <string>
#include <vector>

namespace Velmo::Ravori::SetupTest::ConfigDSNTestFile
{
namespace
{
using DriverSupport::DSSetupHooks;
namespace ConfigDSN = DriverSupport::ConfigDSN;

DriverSupport::DSWindowHandle const WINDOW = reinterpret_cast<DriverSupport::DSWindowHandle>(0x1234);

class ConfigDSNTest : public SetupFixture
{
  protected:
    std::int32_t Request(std::uint16_t in_type, const std::vector<std::string>& in_pairs,
                         DriverSupport::DSWindowHandle in_window = nullptr)
    {
        m_installer.m_errors.clear();
        const std::u16string list = TestUtils::AttributeList(in_pairs);
        DSSetupHooks::Register(m_hooks);
        const std::int32_t result =
            ConfigDSN::ConfigDSNWide(in_window, in_type, u"Trino Driver", list.c_str());
        DSSetupHooks::Register(DSSetupHooks());
        EXPECT_EQ(0u, DSI::SharedSingletonManager::GetInitCount());
        return result;
    }

    std::string Errors() const
    {
        std::string text;
        for (const auto& error : m_installer.m_errors)
            text += std::to_string(error.m_code) + " " + error.m_message + "\n";
        return text;
    }

    DSSetupHooks m_hooks = GetPRSetupHooks(nullptr);
};

TEST_F(ConfigDSNTest, AddConfigureRemoveWithoutAWindow)
{
    EXPECT_EQ(1, Request(ODBC_ADD_DSN, {"DSN=Sales", "Host=h", "Catalog=c"}));
    EXPECT_EQ("", Errors());
    EXPECT_EQ("h", m_installer.Value("Sales", "Host"));
    EXPECT_EQ("Trino Driver", m_installer.Value("Sales", "Driver"));

    // Configure keeps the other keys.
    EXPECT_EQ(1, Request(ODBC_CONFIG_DSN, {"DSN=Sales", "Host=h2"}));
    EXPECT_EQ("h2", m_installer.Value("Sales", "Host"));
    EXPECT_EQ("c", m_installer.Value("Sales", "Catalog"));

    EXPECT_EQ(1, Request(ODBC_REMOVE_DSN, {"DSN=Sales"}));
    EXPECT_FALSE(m_installer.HasSection("Sales"));
    // Removing an absent data source still asks the installer and gives its answer.
    EXPECT_EQ(1, Request(ODBC_REMOVE_SYS_DSN, {"DSN=Nothing"}));
    EXPECT_EQ(std::vector<std::string>({"Sales", "Nothing"}), m_installer.m_removed);
    EXPECT_EQ("", Errors());
}

TEST_F(ConfigDSNTest, RequestTypesAndNamesThatAreRefused)
{
    const struct
    {
        std::uint16_t m_type;
        std::vector<std::string> m_pairs;
        std::string m_errors;
    } cases[] = {
        {0, {"DSN=Sales"}, "5 Invalid type of request.\n"},
        {7, {"DSN=Sales"}, "5 Invalid type of request.\n"},
        {8, {}, "5 Invalid type of request.\n"},
        {ODBC_ADD_DSN, {"dsn=bad;name"}, "8 Invalid keyword-value pairs.\n"},
        {ODBC_ADD_DSN,
         {"DSN=bad;name"},
         "11 Data Source Name value cannot contain any of the following characters: []{}(),;?*=!@\\\n"},
        {ODBC_CONFIG_SYS_DSN,
         {"DSN=bad]"},
         "11 Data Source Name value cannot contain any of the following characters: []{}(),;?*=!@\\\n"},
    };
    for (const auto& entry : cases)
    {
        EXPECT_EQ(0, Request(entry.m_type, entry.m_pairs)) << entry.m_type;
        EXPECT_EQ(entry.m_errors, Errors()) << entry.m_type;
    }
    EXPECT_TRUE(m_installer.m_sections.empty());
}

TEST_F(ConfigDSNTest, AWindowWithoutADialogFailsCleanly)
{
    DriverSupport::DSNullDialogHost noDialogs;
    DriverSupport::DSDialogHost::Set(&noDialogs);
    EXPECT_EQ(0, Request(ODBC_ADD_DSN, {"DSN=Sales", "Host=h"}, WINDOW));
    DriverSupport::DSDialogHost::Set(nullptr);
    ASSERT_EQ(1u, m_installer.m_errors.size());
    EXPECT_EQ(ODBC_ERROR_REQUEST_FAILED, m_installer.m_errors[0].m_code);
    EXPECT_NE(std::string::npos, m_installer.m_errors[0].m_message.find("without a window")) << Errors();
    EXPECT_FALSE(m_installer.HasSection("Sales"));
}

TEST_F(ConfigDSNTest, TheMainDialogDecidesWhatIsSaved)
{
    TestUtils::ScriptedDialogHost host;
    // The main dialog stands in: OK, or OK after a rename, or Cancel.
    std::string rename;
    bool isOk = true;
    std::vector<std::string> seenHosts;
    m_hooks.m_showMainDialog =
        [&](DriverSupport::DSWindowHandle in_window, DriverSupport::DSDSNConfiguration& io_model)
    {
        EXPECT_EQ(WINDOW, in_window);
        seenHosts.push_back(io_model.Get(W("Host")).GetAsUTF8() + "|" + io_model.Get(W("Port")).GetAsUTF8());
        if (!rename.empty())
            io_model.SetDSN(W(rename));
        return isOk;
    };
    // An empty list opens the dialog with the defaults only; Cancel writes nothing.
    isOk = false;
    EXPECT_EQ(1, Request(ODBC_ADD_DSN, {}, WINDOW));
    EXPECT_EQ(std::vector<std::string>{"|8080"}, seenHosts);
    EXPECT_TRUE(m_installer.m_sections.empty());

    isOk = true;
    EXPECT_EQ(1, Request(ODBC_ADD_DSN, {"DSN=Sales", "Host=h"}, WINDOW));
    EXPECT_EQ("h", m_installer.Value("Sales", "Host"));

    // A rename in letter case only removes nothing; a real rename removes the old section.
    rename = "SALES";
    EXPECT_EQ(1, Request(ODBC_CONFIG_DSN, {"DSN=Sales"}, WINDOW));
    EXPECT_TRUE(m_installer.m_removed.empty());
    rename = "Marketing";
    EXPECT_EQ(1, Request(ODBC_CONFIG_DSN, {"DSN=Sales"}, WINDOW));
    EXPECT_EQ(std::vector<std::string>{"Sales"}, m_installer.m_removed);
    EXPECT_FALSE(m_installer.HasSection("Sales"));
    EXPECT_EQ("h", m_installer.Value("Marketing", "Host"));

    // Cancelling a configure writes nothing and removes nothing.
    isOk = false;
    rename = "Other";
    EXPECT_EQ(1, Request(ODBC_CONFIG_DSN, {"DSN=Marketing", "Host=changed"}, WINDOW));
    EXPECT_EQ("h", m_installer.Value("Marketing", "Host"));
    EXPECT_FALSE(m_installer.HasSection("Other"));
    EXPECT_EQ("", Errors());
}

TEST_F(ConfigDSNTest, TheTrinoMainDialogEditsWhatIsSaved)
{
    TestUtils::ScriptedDialogHost host;
    host.Script(101, {TestUtils::Type(1001, "Sales"), TestUtils::Type(1012, "trino.example"),
                      TestUtils::Type(1013, "8443"), TestUtils::Select(1018, 2), TestUtils::Type(1005, "ann"),
                      TestUtils::Type(1075, "secret"), TestUtils::Click(1)});
    EXPECT_EQ(1, Request(ODBC_ADD_DSN, {}, WINDOW));
    EXPECT_EQ("", Errors());
    EXPECT_EQ("trino.example", m_installer.Value("Sales", "Host"));
    EXPECT_EQ("8443", m_installer.Value("Sales", "Port"));
    EXPECT_EQ("LDAP Authentication", m_installer.Value("Sales", "AuthenticationType"));
    EXPECT_EQ("ann", m_installer.Value("Sales", "UID"));
    EXPECT_EQ("<absent>", m_installer.Value("Sales", "PWD"));
    EXPECT_EQ("secret", Decrypted(m_installer.Value("Sales", "EncryptedPWD")).first);

    // Cancel writes nothing.
    host.Script(101, {TestUtils::Type(1012, "changed"), TestUtils::Click(2)});
    EXPECT_EQ(1, Request(ODBC_CONFIG_DSN, {"DSN=Sales"}, WINDOW));
    EXPECT_EQ("trino.example", m_installer.Value("Sales", "Host"));

    // A dialog the host could not make is an error: FALSE, installer error 11, nothing written.
    host.m_isRunModalFailing = true;
    EXPECT_EQ(0, Request(ODBC_ADD_DSN, {"DSN=Other", "Host=h"}, WINDOW));
    ASSERT_EQ(1u, m_installer.m_errors.size());
    EXPECT_EQ(ODBC_ERROR_REQUEST_FAILED, m_installer.m_errors[0].m_code);
    EXPECT_NE(std::string::npos, m_installer.m_errors[0].m_message.find("could not be created")) << Errors();
    EXPECT_FALSE(m_installer.HasSection("Other"));
    EXPECT_EQ(0, Request(ODBC_CONFIG_DSN, {"DSN=Sales", "Host=h3"}, WINDOW)) << Errors();
    EXPECT_EQ("trino.example", m_installer.Value("Sales", "Host"));
}

TEST_F(ConfigDSNTest, UndecryptableSecretsDoNotBlockConfigureOrRemove)
{
    m_installer.SetSection("Moved", {{"Driver", "Trino Driver"},
                                     {"EncryptedKerberosPassword", "_00AB_"},
                                     {"EncryptedExtraCredentials", "_0011_"},
                                     {"EncryptedPWD", "_0022_"}});
    EXPECT_EQ(1, Request(ODBC_CONFIG_DSN, {"DSN=Moved", "Host=h"}));
    EXPECT_EQ("", Errors());
    EXPECT_EQ("", m_installer.Value("Moved", "EncryptedKerberosPassword"));
    EXPECT_EQ("<absent>", m_installer.Value("Moved", "EncryptedPWD"));
    EXPECT_EQ(1, Request(ODBC_REMOVE_DSN, {"DSN=Moved"}));
    EXPECT_FALSE(m_installer.HasSection("Moved"));
}

TEST_F(ConfigDSNTest, StoreFailuresArePosted)
{
    // The installer refuses the section (a system data source without a writable system odbc.ini).
    m_installer.m_refuseDSNWrites = true;
    EXPECT_EQ(0, Request(ODBC_ADD_SYS_DSN, {"DSN=Sales"}));
    EXPECT_EQ("11 Request failed.\n", Errors());
    m_installer.m_refuseDSNWrites = false;

    // A machine hive that can't be made: logged for a user data source, fatal for a system one.
    const std::string blocker = m_hives.Root().File("blocker");
    Support::RegistryTest::WriteFile(blocker, "x");
    Support::Registry::SetHiveDirectories(m_hives.UserDirectory(), blocker + "/Velmo");
    m_installer.m_configMode = ODBC_USER_DSN;
    EXPECT_EQ(1, Request(ODBC_ADD_DSN, {"DSN=Sales"}));
    EXPECT_EQ("", Errors());
    m_installer.m_configMode = ODBC_SYSTEM_DSN;
    EXPECT_EQ(0, Request(ODBC_ADD_SYS_DSN, {"DSN=Sales"}));
    EXPECT_EQ("11 Error writing changes to registry, ensure proper permissions have been granted.\n",
              Errors());
}

TEST_F(ConfigDSNTest, NarrowListsAndNullLists)
{
    DSSetupHooks::Register(m_hooks);
    const char narrow[] = "DSN=N\xC3\xBC\0Host=h\xC3\xA9\0\0";
    EXPECT_EQ(1, ConfigDSN::ConfigDSNNarrow(nullptr, ODBC_ADD_DSN, "Trino Driver", narrow));
    EXPECT_EQ("h\xC3\xA9", m_installer.Value("N\xC3\xBC", "Host"));
    // A null list is an empty one: an add without a name stores nothing it could name.
    EXPECT_EQ(0, ConfigDSN::ConfigDSNNarrow(nullptr, ODBC_ADD_DSN, "Trino Driver", nullptr));
    EXPECT_EQ(0, ConfigDSN::ConfigDSNWide(nullptr, ODBC_ADD_DSN, u"Trino Driver", nullptr));
    DSSetupHooks::Register(DSSetupHooks());
    EXPECT_EQ(0u, DSI::SharedSingletonManager::GetInitCount());

    EXPECT_EQ("", ConfigDSN::AttributeText(static_cast<const char*>("\0\0")).GetAsUTF8());
    const velmo_wstring text = ConfigDSN::AttributeText(static_cast<const char*>("A=1\0B=2\0\0"));
    EXPECT_EQ(std::u16string(u"A=1\0B=2\0", 8), text.GetAsU16String());
}
} // namespace
} // namespace Velmo::Ravori::SetupTest::ConfigDSNTestFile
