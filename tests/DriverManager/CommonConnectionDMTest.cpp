// The driver-support connection base under the unixODBC Driver Manager: the test driver's connection on it
// (driver switch CommonConnection=1) connected from python through the Driver Manager's own library.

#include "DMTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace
{
using Velmo::DMTest::CallsStartingWith;
using Velmo::DMTest::CTYPES_PRELUDE;
using Velmo::DMTest::RunPythonLines;
using Velmo::TestUtils::OdbcTestEnvironment;

// Connects with the connection string in the variable "text".
const std::string CONNECT = std::string(CTYPES_PRELUDE) + R"(
rc = connect(text)
assert rc in (0, 1), rc
def max_table_name_len():
    value = ctypes.c_ushort(0)
    assert odbc.SQLGetInfo(dbc, 35, ctypes.byref(value), 2, None) == 0
    return value.value
)";

TEST(CommonConnectionDMTest, SettingsListedForTheFileDsnComeFromIt)
{
    OdbcTestEnvironment environment({"CommonConnection=1"});
    const std::string file = environment.GetFolder() + "/sales.dsn";
    std::ofstream(file) << "[ODBC]\nHost=from-file\nPort=8443\n";
    RunPythonLines(environment, "text = 'DRIVER={VelmoTest};FILEDSNPATH=" + file +
                                    ";ConfigsFromFileDSN=Host;Host=given;Port=1'\n" + CONNECT +
                                    "odbc.SQLDisconnect(dbc)\n");
    const std::string connects = CallsStartingWith(environment, "TestCommonConnection::HandleConnect");
    // Only the listed setting is taken from the file.
    EXPECT_NE(std::string::npos, connects.find("Host=from-file")) << connects;
    EXPECT_NE(std::string::npos, connects.find("Port=1")) << connects;
    EXPECT_EQ(std::string::npos, connects.find("Host=given")) << connects;
}

TEST(CommonConnectionDMTest, MaxTableNameLenIsTheInformationValueAfterConnectAndAfterReset)
{
    OdbcTestEnvironment environment({"CommonConnection=1"});
    const std::vector<std::string> lines =
        RunPythonLines(environment, "text = 'DRIVER={VelmoTest};MaxTableNameLen=77'\n" + CONNECT + R"(
print(max_table_name_len())
print(odbc.SQLSetConnectAttr(dbc, 116, ctypes.c_void_p(1), -5))
print(max_table_name_len())
odbc.SQLDisconnect(dbc)
)");
    EXPECT_EQ((std::vector<std::string>{"77", "0", "77"}), lines);
    EXPECT_FALSE(CallsStartingWith(environment, "TestCommonConnection::HandleDoReset").empty());
}

// The connection's own log: LogLevel switches it on, LogPath places it, UseLogPrefix puts the user and the
// process before its name.
TEST(CommonConnectionDMTest, TheConnectionLogGoesWhereItsSettingsSay)
{
    struct Row
    {
        const char* m_name;
        const char* m_prefixSetting;
        const char* m_pattern;
    };
    const Row rows[] = {
        {"without a prefix", "", "^[A-Za-z0-9]*_connection_0\\.log$"},
        {"with the user and process", ";UseLogPrefix=1", "^[^_]+_[0-9]+_[A-Za-z0-9]*_connection_0\\.log$"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.m_name);
        OdbcTestEnvironment environment({"CommonConnection=1"});
        const std::string folder = environment.GetFolder() + "/connection-logs";
        std::filesystem::create_directories(folder);
        RunPythonLines(environment, "text = 'DRIVER={VelmoTest};LogLevel=6;LogPath=" + folder +
                                        row.m_prefixSetting + "'\n" + CONNECT + "odbc.SQLDisconnect(dbc)\n");
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        ASSERT_EQ(1u, names.size());
        EXPECT_TRUE(std::regex_match(names[0], std::regex(row.m_pattern))) << names[0];
        EXPECT_GT(std::filesystem::file_size(folder + "/" + names[0]), 0u);
    }
}
} // namespace
