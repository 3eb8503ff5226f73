// The driver-support connection base under the unixODBC Driver Manager: the test driver's connection on it
// (driver switch CommonConnection=1) connected from python through the Driver Manager's own library.

#include "TestUtils/OdbcTestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace
{
using Velmo::TestUtils::HasSanitizerReport;
using Velmo::TestUtils::OdbcTestEnvironment;
using Velmo::TestUtils::ProcessResult;
using Velmo::TestUtils::SplitLines;

std::vector<std::string> RunPythonLines(const OdbcTestEnvironment& in_environment,
                                        const std::string& in_script)
{
    const ProcessResult result = in_environment.RunPython(in_script);
    EXPECT_EQ(0, result.m_exitCode) << result.m_stdout << result.m_stderr;
    EXPECT_FALSE(HasSanitizerReport(result.m_stderr)) << result.m_stderr;
    return SplitLines(result.m_stdout);
}

// Connects with the connection string in the variable "text"; "odbc" and "dbc" are then at hand.
const char CONNECT[] = R"(
import ctypes
odbc = ctypes.CDLL('libodbc.so.2')
env = ctypes.c_void_p(); dbc = ctypes.c_void_p()
assert odbc.SQLAllocHandle(1, None, ctypes.byref(env)) == 0
assert odbc.SQLSetEnvAttr(env, 200, ctypes.c_void_p(380), 0) == 0
assert odbc.SQLAllocHandle(2, env, ctypes.byref(dbc)) == 0
rc = odbc.SQLDriverConnect(dbc, None, text.encode(), -3, None, 0, None, 0)
assert rc in (0, 1), rc
def max_table_name_len():
    value = ctypes.c_ushort(0)
    assert odbc.SQLGetInfo(dbc, 35, ctypes.byref(value), 2, None) == 0
    return value.value
)";

std::string Calls(const OdbcTestEnvironment& in_environment, const std::string& in_prefix)
{
    std::string found;
    for (const std::string& call : in_environment.ReadCallLog())
    {
        if (0 == call.rfind(in_prefix, 0))
            found += call + "\n";
    }
    return found;
}

TEST(CommonConnectionDMTest, SettingsListedForTheFileDsnComeFromIt)
{
    OdbcTestEnvironment environment({"CommonConnection=1"});
    const std::string file = environment.GetFolder() + "/sales.dsn";
    std::ofstream(file) << "[ODBC]\nHost=from-file\nPort=8443\n";
    RunPythonLines(environment, "text = 'DRIVER={VelmoTest};FILEDSNPATH=" + file +
                                    ";ConfigsFromFileDSN=Host;Host=given;Port=1'\n" + CONNECT +
                                    "odbc.SQLDisconnect(dbc)\n");
    const std::string connects = Calls(environment, "TestCommonConnection::HandleConnect");
    // Only the listed setting is taken from the file.
    EXPECT_NE(std::string::npos, connects.find("Host=from-file")) << connects;
    EXPECT_NE(std::string::npos, connects.find("Port=1")) << connects;
    EXPECT_EQ(std::string::npos, connects.find("Host=given")) << connects;
}

TEST(CommonConnectionDMTest, MaxTableNameLenIsTheInformationValueAfterConnectAndAfterReset)
{
    OdbcTestEnvironment environment({"CommonConnection=1"});
    const std::vector<std::string> lines = RunPythonLines(
        environment, std::string("text = 'DRIVER={VelmoTest};MaxTableNameLen=77'\n") + CONNECT + R"(
print(max_table_name_len())
print(odbc.SQLSetConnectAttr(dbc, 116, ctypes.c_void_p(1), -5))
print(max_table_name_len())
odbc.SQLDisconnect(dbc)
)");
    EXPECT_EQ((std::vector<std::string>{"77", "0", "77"}), lines);
    EXPECT_FALSE(Calls(environment, "TestCommonConnection::HandleDoReset").empty());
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
