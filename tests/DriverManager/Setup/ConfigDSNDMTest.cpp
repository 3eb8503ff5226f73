// The set-up entry through the unixODBC installer: SQLConfigDataSource(W) of a small client against the
// shipped driver library named by "Setup=", the data sources read back with odbcinst and their secrets
// decrypted here with the keys of the test's folder.

#include "DriverSupport/Core/DSEncryptionUtils.h"
#include "Support/PlatformAbstraction/Registry/Registry.h"
#include "TestUtils/OdbcTestEnvironment.h"
#include "TestUtils/TextSearch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace ConfigDSNDMTestFile
{
namespace
{
using Velmo::TestUtils::Contains;
using Velmo::TestUtils::HasSanitizerReport;
using Velmo::TestUtils::OdbcTestEnvironment;
using Velmo::TestUtils::ProcessResult;
using Velmo::TestUtils::ShippedDriver;
using Velmo::TestUtils::SplitLines;

class ConfigDSNDMTest : public ::testing::Test
{
  protected:
    // The client's output: the call's line and the installer's errors.
    std::string Configure(const std::string& in_mode, int in_request,
                          const std::vector<std::string>& in_pairs)
    {
        std::vector<std::string> arguments = {in_mode, std::to_string(in_request),
                                              OdbcTestEnvironment::SHIPPED_DRIVER};
        arguments.insert(arguments.end(), in_pairs.begin(), in_pairs.end());
        const ProcessResult result = m_environment.RunSetupClient(arguments);
        EXPECT_EQ(0, result.m_exitCode) << result.m_stderr;
        EXPECT_FALSE(HasSanitizerReport(result.m_stderr)) << result.m_stderr;
        return result.m_stdout;
    }

    // The data source's keys as odbcinst lists them; empty when it has none.
    std::map<std::string, std::string> Keys(const std::string& in_dsn)
    {
        const ProcessResult result = m_environment.Run({"odbcinst", "-q", "-s", "-n", in_dsn});
        std::map<std::string, std::string> keys;
        for (const std::string& line : SplitLines(result.m_stdout))
        {
            const std::size_t equals = line.find('=');
            if (std::string::npos != equals)
                keys[line.substr(0, equals)] = line.substr(equals + 1);
        }
        return keys;
    }

    // A value protected for the folder's user.
    std::string Decrypt(const std::string& in_text)
    {
        Velmo::Support::Registry::SetHiveDirectories(m_environment.GetFolder() + "/home/.config/Velmo",
                                                     m_environment.GetMachineHiveFolder());
        std::string value;
        Velmo::DriverSupport::DSEncryptionUtils::DecryptValue(
            value,
            Velmo::DriverSupport::DSEncryptionOptions(
                "_", "_", "_", nullptr, nullptr, 32, Velmo::DriverSupport::DS_ENCRYPTION_MODE_DATA_PROTECTION,
                false, true),
            in_text);
        Velmo::Support::Registry::ResetHiveDirectories();
        return value;
    }

    std::string OdbcIni() const
    {
        return Velmo::TestUtils::ReadWholeFile(m_environment.GetFolder() + "/odbc.ini");
    }

    OdbcTestEnvironment m_environment{ShippedDriver{}};
};

TEST_F(ConfigDSNDMTest, AddConfigureRemoveWithoutAWindow)
{
    EXPECT_EQ("SQLConfigDataSource rc=1\n", Configure("A", 1,
                                                      {"DSN=Sales", "AuthenticationType=LDAP Authentication",
                                                       "UID=u", "PWD=pw", "Host=h\xC3\xA9", "Catalog=c"}));
    std::map<std::string, std::string> keys = Keys("Sales");
    EXPECT_EQ(0u, keys.count("PWD"));
    ASSERT_EQ(1u, keys.count("EncryptedPWD"));
    EXPECT_EQ("pw", Decrypt(keys["EncryptedPWD"]));
    // A UTF-8 value through the ANSI call comes back whole.
    EXPECT_EQ("h\xC3\xA9", keys["Host"]);
    EXPECT_EQ(OdbcTestEnvironment::SHIPPED_DRIVER, keys["Driver"]);
    // The driver-wide logging values went to the test's machine hive.
    EXPECT_TRUE(
        Contains(Velmo::TestUtils::ReadWholeFile(m_environment.GetMachineHiveFolder() + "/registry.ini"),
                 "LogFileSize=20971520"));

    // Configure changes what it is given and keeps the rest.
    EXPECT_EQ("SQLConfigDataSourceW rc=1\n", Configure("W", 2, {"DSN=Sales", "Host=h2"}));
    keys = Keys("Sales");
    EXPECT_EQ("h2", keys["Host"]);
    EXPECT_EQ("c", keys["Catalog"]);
    EXPECT_EQ("u", keys["UID"]);
    EXPECT_EQ("pw", Decrypt(keys["EncryptedPWD"]));

    EXPECT_EQ("SQLConfigDataSource rc=1\n", Configure("A", 3, {"DSN=Sales"}));
    EXPECT_FALSE(Contains(OdbcIni(), "[Sales]"));
}

TEST_F(ConfigDSNDMTest, RefusedRequestsPostTheirErrors)
{
    EXPECT_EQ("SQLConfigDataSource rc=1\n", Configure("A", 1, {"DSN=Kept", "Host=h"}));
    const std::string before = OdbcIni();

    EXPECT_EQ("SQLConfigDataSource rc=0\ninstaller 5 Invalid type of request.\n",
              Configure("A", 7, {"DSN=Kept"}));
    EXPECT_EQ("SQLConfigDataSource rc=0\ninstaller 8 Invalid keyword-value pairs.\n",
              Configure("A", 1, {"dsn=bad;name"}));

    // A window but no display: no dialog can be shown; the reason is readable, nothing is written and the
    // client goes on.
    std::string display;
    if (const char* value = std::getenv("DISPLAY"))
        display = value;
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    const std::string window = Configure("AH", 2, {"DSN=Kept", "Host=changed"});
    if (!display.empty())
        ::setenv("DISPLAY", display.c_str(), 1);
    EXPECT_TRUE(Contains(window, "SQLConfigDataSource rc=0\ninstaller 11 ")) << window;
    EXPECT_TRUE(Contains(window, "The set-up dialog cannot be shown: there is no display")) << window;
    EXPECT_EQ(before, OdbcIni());
}

TEST_F(ConfigDSNDMTest, SystemDataSources)
{
    // The system odbc.ini of this folder is writable: the request succeeds.
    EXPECT_EQ("SQLConfigDataSource rc=1\n", Configure("A", 4, {"DSN=Shared", "Host=h"}));
    EXPECT_EQ("h", Keys("Shared")["Host"]);
    EXPECT_EQ("SQLConfigDataSource rc=1\n", Configure("A", 6, {"DSN=Shared"}));

    // No system odbc.ini can be written (a folder stands in its place): the request fails, posted.
    const std::string path = m_environment.GetFolder() + "/odbc.ini";
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    const std::string refused = Configure("A", 4, {"DSN=Shared", "Host=h"});
    std::filesystem::remove(path);
    EXPECT_TRUE(Contains(refused, "SQLConfigDataSource rc=0\n")) << refused;
    EXPECT_TRUE(Contains(refused, "installer 11 Request failed.\n")) << refused;
}

// The set-up starts and stops the shared singletons while another thread of the process makes and frees
// environments: they share the environment lock, and neither crashes nor leaks.
TEST_F(ConfigDSNDMTest, ConfigDSNRacesWithEnvironments)
{
    EXPECT_EQ("SQLConfigDataSource rc=1\n", Configure("A", 1, {"DSN=Race"}));
    const ProcessResult race = m_environment.RunSetupClient(
        {"race", m_environment.GetLibraryPath(), OdbcTestEnvironment::SHIPPED_DRIVER, "200"});
    EXPECT_EQ(0, race.m_exitCode) << race.m_stderr;
    EXPECT_FALSE(HasSanitizerReport(race.m_stderr)) << race.m_stderr;
    EXPECT_EQ("race config=20 env=200\n", race.m_stdout);
    EXPECT_EQ("h", Keys("Race")["Host"]);
}

TEST_F(ConfigDSNDMTest, APasswordFromAnOdbcinstTemplateIsStoredEncrypted)
{
    const std::string templatePath = m_environment.GetFolder() + "/template.ini";
    std::ofstream(templatePath) << "[Tpl]\nDriver=Quintaris\nAuthenticationType=LDAP Authentication\nUID=t\n"
                                   "PWD=from-template\n";
    const ProcessResult installed = m_environment.Run({"odbcinst", "-i", "-s", "-f", templatePath});
    ASSERT_EQ(0, installed.m_exitCode) << installed.m_stderr;
    EXPECT_EQ("from-template", Keys("Tpl")["PWD"]);

    EXPECT_EQ("SQLConfigDataSource rc=1\n", Configure("A", 2, {"DSN=Tpl"}));
    std::map<std::string, std::string> keys = Keys("Tpl");
    EXPECT_EQ(0u, keys.count("PWD"));
    EXPECT_EQ("from-template", Decrypt(keys["EncryptedPWD"]));
    EXPECT_EQ("t", keys["UID"]);
}
} // namespace
} // namespace ConfigDSNDMTestFile
