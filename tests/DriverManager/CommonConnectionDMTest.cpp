// The driver-support connection base under the unixODBC Driver Manager: the test driver's connection on it
// (driver switch CommonConnection=1) connected from python through the Driver Manager's own library.

#include "DMTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace CommonConnectionDMTestFile
{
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

// A data source that is not read-only.
const char WRITABLE[] = "DRIVER={VelmoTest};ConnectionProperty.40=N";

// IgnoreTransactions through the Driver Manager on a writable data source (DSI property 40,
// DSI_CONN_DATA_SOURCE_READ_ONLY, "N": a read-only one may always keep autocommit on), with the transaction
// support the connection reports left at none or set to all (DSI property 136, DSI_CONN_TXN_CAPABLE). The
// script prints, one line each: SQLGetInfo SQL_TXN_CAPABLE; switching autocommit off (SQLRETURN and
// SQLSTATEs); SQL_ATTR_AUTOCOMMIT afterwards; an update run in that mode, then SQLEndTran commit; the update
// again, then SQLEndTran rollback.
TEST(CommonConnectionDMTest, IgnoreTransactionsAcceptsWhatTheDefaultRefuses)
{
    struct Row
    {
        const char* m_settings;
        std::vector<std::string> m_expectedLines;
        // The transaction calls that reached the test connection, in order.
        std::string m_expectedCalls;
    };
    const std::string begin = "TestCommonConnection::BeginTransaction\n";
    const Row rows[] = {
        // No transaction support: autocommit off is accepted and stays on, so nothing begins or ends.
        {";IgnoreTransactions=1", {"0", "0 []", "1", "0 []", "0", "0 []", "0"}, ""},
        // The default: autocommit off is refused as the ODBC layer does without transactions.
        {";IgnoreTransactions=0", {"0", "-1 ['HYC00']", "1", "0 []", "0", "0 []", "0"}, ""},
        // Transactions reported: every begin, commit and rollback reaches the base, which accepts it.
        {";IgnoreTransactions=1;ConnectionProperty.136=2",
         {"2", "0 []", "0", "0 []", "0", "0 []", "0"},
         begin + "TestCommonConnection::Commit\n" + begin + "TestCommonConnection::Rollback\n"},
        // Without ignoring them the base refuses the begin, so no update runs and there is nothing to end.
        {";IgnoreTransactions=0;ConnectionProperty.136=2",
         {"2", "0 []", "0", "-1 ['HY000']", "0", "-1 ['HY000']", "0"},
         begin + begin},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.m_settings);
        OdbcTestEnvironment environment({"CommonConnection=1"});
        const std::vector<std::string> lines = RunPythonLines(
            environment, "text = '" + std::string(WRITABLE) + row.m_settings + "'\n" + CONNECT + R"(
def states(handle_type, handle):
    state = ctypes.create_string_buffer(6); found = []
    while odbc.SQLGetDiagRec(handle_type, handle, len(found) + 1, state, None, None, 0, None) in (0, 1):
        found.append(state.value.decode())
    return found
capable = ctypes.c_ushort(0)
assert odbc.SQLGetInfo(dbc, 46, ctypes.byref(capable), 2, None) == 0
print(capable.value)
rc = odbc.SQLSetConnectAttr(dbc, 102, ctypes.c_void_p(0), -5)
print(rc, states(2, dbc))
autocommit = ctypes.c_ulong(9)
assert odbc.SQLGetConnectAttr(dbc, 102, ctypes.byref(autocommit), 0, None) == 0
print(autocommit.value)
stmt = ctypes.c_void_p()
assert odbc.SQLAllocHandle(3, dbc, ctypes.byref(stmt)) == 0
for completion in (0, 1):
    rc = odbc.SQLExecDirect(stmt, b'UPDATE sales.Orders SET name = name', -3)
    print(rc, states(3, stmt))
    print(odbc.SQLEndTran(2, dbc, completion))
odbc.SQLFreeHandle(3, stmt)
odbc.SQLDisconnect(dbc)
)");
        EXPECT_EQ(row.m_expectedLines, lines);
        std::string calls;
        for (const std::string& call : environment.ReadCallLog())
        {
            for (const char* name : {"BeginTransaction", "Commit", "Rollback"})
            {
                if (("TestCommonConnection::" + std::string(name)) == call)
                    calls += call + "\n";
            }
        }
        EXPECT_EQ(row.m_expectedCalls, calls);
    }
}

// pyodbc opens connections in manual-commit mode: with IgnoreTransactions=1 it connects, runs a statement,
// commits and rolls back; without, the connect fails as autocommit can't be switched off.
TEST(CommonConnectionDMTest, PyodbcWorksInManualCommitModeWhenTransactionsAreIgnored)
{
    OdbcTestEnvironment environment({"CommonConnection=1"});
    const std::vector<std::string> lines = RunPythonLines(environment, R"(
import pyodbc
for setting in ('1', '0'):
    try:
        c = pyodbc.connect(')" + std::string(WRITABLE) + R"(;IgnoreTransactions=' + setting)
        print(c.cursor().execute('UPDATE sales.Orders SET name = name').rowcount)
        c.commit()
        c.rollback()
        c.close()
        print('done')
    except pyodbc.Error as e:
        print(e.args[0])
)");
    EXPECT_EQ((std::vector<std::string>{"3", "done", "HYC00"}), lines);
}
} // namespace
} // namespace CommonConnectionDMTestFile
