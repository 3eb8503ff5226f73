// Connections of the test driver through the unixODBC Driver Manager: isql, pyodbc and the Driver Manager's
// own library called from python (ctypes) for what pyodbc does not reach (SQLGetFunctions, byte-exact
// SQLGetInfo).

#include "DMTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ConnectionDMTestFile
{
namespace
{
using Velmo::DMTest::CallsStartingWith;
using Velmo::DMTest::Contains;
using Velmo::DMTest::CTYPES_PRELUDE;
using Velmo::DMTest::RunPythonLines;
using Velmo::TestUtils::HasSanitizerReport;
using Velmo::TestUtils::OdbcTestEnvironment;
using Velmo::TestUtils::ProcessResult;

// Python code that connects with pyodbc to the connection string in the variable "text" and prints what each
// attempt gives: "ok" or the first SQLSTATE of the error.
const char PYODBC_CONNECT[] = R"(
import pyodbc
def attempt(text):
    try:
        pyodbc.connect(text, autocommit=True).close()
        return 'ok'
    except pyodbc.Error as e:
        return e.args[0]
)";

TEST(ConnectionDMTest, IsqlConnectsAndDisconnectsCleanly)
{
    OdbcTestEnvironment environment;
    environment.AddDsn("velmo", {"Host=db.example"});
    const ProcessResult isql = environment.RunIsql({"-v", "-3", "velmo"}, "");
    EXPECT_EQ(0, isql.m_exitCode) << isql.m_stdout << isql.m_stderr;
    EXPECT_TRUE(Contains(isql.m_stdout, "Connected!")) << isql.m_stdout;
    EXPECT_FALSE(HasSanitizerReport(isql.m_stderr)) << isql.m_stderr;

    // The data source's entries reach the DSI connection.
    EXPECT_TRUE(Contains(CallsStartingWith(environment, "TestConnection::Connect "), "Host=db.example"));
    EXPECT_FALSE(CallsStartingWith(environment, "TestConnection::Disconnect").empty());
}

// The three ways to name the driver.
TEST(ConnectionDMTest, PyodbcConnectsByDataSourceDriverPathAndDriverName)
{
    OdbcTestEnvironment environment;
    environment.AddDsn("velmo", {"Host=db.example"});
    const std::string script = std::string(PYODBC_CONNECT) +
                               "for text in ['DSN=velmo', 'DRIVER=" + environment.GetLibraryPath() +
                               ";Host=h', 'DRIVER={VelmoTest};Host=h', 'DRIVER={VelmoTestUnload};Host=h']:\n"
                               "    print(attempt(text))\n";
    EXPECT_EQ((std::vector<std::string>{"ok", "ok", "ok", "ok"}), RunPythonLines(environment, script));
}

TEST(ConnectionDMTest, PyodbcReadsTheDriversInformation)
{
    OdbcTestEnvironment environment;
    environment.AddDsn("velmo");
    const std::vector<std::string> lines = RunPythonLines(environment, R"(
import pyodbc
c = pyodbc.connect('DSN=velmo', autocommit=True)
for kind in [pyodbc.SQL_DRIVER_NAME, pyodbc.SQL_DRIVER_VER, pyodbc.SQL_DRIVER_ODBC_VER, pyodbc.SQL_DBMS_NAME,
             pyodbc.SQL_IDENTIFIER_QUOTE_CHAR]:
    print(c.getinfo(kind))
c.close()
)");
    EXPECT_EQ((std::vector<std::string>{"VelmoTestDriver", "01.02.0003", "03.80", "Velmo Test DBMS", "\""}),
              lines);
}

// The Driver Manager's library called directly: SQLGetFunctions in both forms answers the driver's own
// answers (the Driver Manager asks the driver right after the connect), and SQLGetInfo writes each type at
// its ODBC width into a buffer filled with 0xAA.
const std::string CTYPES_CONNECTION = std::string(CTYPES_PRELUDE) + "assert connect('DSN=velmo') == 0\n";

// A missing user: 28000 then 08001 with the project's texts, and the connection stays unconnected.
TEST(ConnectionDMTest, AMissingUserIsReportedWithBothRecords)
{
    OdbcTestEnvironment environment;
    environment.AddDsn("velmo", {"Require=UID"});
    const std::vector<std::string> lines = RunPythonLines(environment, std::string(CTYPES_PRELUDE) + R"(
print(connect('DSN=velmo'))
for record in diagnostics():
    print(record)
)");
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ("-1", lines[0]);
    EXPECT_EQ(0u, lines[1].rfind("28000 ", 0)) << lines[1];
    EXPECT_TRUE(Contains(lines[1], "Missing credentials: {[UID]}")) << lines[1];
    EXPECT_EQ(0u, lines[2].rfind("08001 ", 0)) << lines[2];
    EXPECT_TRUE(Contains(lines[2], "Unable to establish a connection; missing settings: {[UID]}"))
        << lines[2];
}

TEST(ConnectionDMTest, GetFunctionsAnswersTheExportedSetInBothForms)
{
    OdbcTestEnvironment environment;
    environment.AddDsn("velmo");
    // The functions the driver claims; the Driver Manager adds those it maps or answers itself.
    const std::string claimed =
        "CLAIMED = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16, 17, 18, 19, 20, 21, 22, "
        "40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 52, 53, 54, 55, 56, 58, 59, 60, 61, 62, "
        "63, 65, 66, 67, 70, 72, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, "
        "1010, 1011, 1012, 1014, 1016, 1018, 1020, 1021]\n";
    const std::vector<std::string> lines = RunPythonLines(environment, claimed + CTYPES_CONNECTION + R"(
words = (ctypes.c_ushort * 250)()
assert odbc.SQLGetFunctions(dbc, 999, words) == 0
answered = set(i for i in range(250 * 16) if words[i >> 4] & (1 << (i & 15)))
print(sorted(set(CLAIMED) - answered))
array = (ctypes.c_ushort * 100)()
assert odbc.SQLGetFunctions(dbc, 0, array) == 0
print(sorted(i for i in range(100) if array[i]))
one = ctypes.c_ushort(7)
for function in [68, 1003, 72]:
    assert odbc.SQLGetFunctions(dbc, function, ctypes.byref(one)) == 0
    print(function, one.value)
odbc.SQLDisconnect(dbc)
)");
    ASSERT_EQ(5u, lines.size());
    // Every claimed function reaches the application; SQLSetPos (68) is exported but not claimed.
    EXPECT_EQ("[]", lines[0]);
    EXPECT_EQ("68 0", lines[2]);
    EXPECT_EQ("1003 1", lines[3]);
    EXPECT_EQ("72 1", lines[4]);
    EXPECT_FALSE(lines[1].empty());
}

TEST(ConnectionDMTest, GetInfoWritesEachTypeAtItsWidth)
{
    OdbcTestEnvironment environment;
    environment.AddDsn("velmo", {"ConnectionProperty.83=128"});
    const std::vector<std::string> lines = RunPythonLines(environment, CTYPES_CONNECTION + R"(
for kind in [35, 15, 81, 10021, 8, 10001]:
    buffer = (ctypes.c_ubyte * 16)(*([0xAA] * 16))
    length = ctypes.c_short(-1)
    rc = odbc.SQLGetInfo(dbc, kind, buffer, 16, ctypes.byref(length))
    written = next(i for i in range(17) if all(b == 0xAA for b in buffer[i:]))
    print(kind, rc, length.value, written, int.from_bytes(bytes(buffer[:length.value]), 'little'))
odbc.SQLDisconnect(dbc)
)");
    // type rc length bytes-written value: SQL_MAX_TABLE_NAME_LEN and SQL_ODBC_SQL_CONFORMANCE in 2 bytes,
    // SQL_GETDATA_EXTENSIONS, SQL_ASYNC_MODE, SQL_FETCH_DIRECTION and SQL_CURSOR_SENSITIVITY in 4.
    EXPECT_EQ((std::vector<std::string>{"35 0 2 2 128", "15 0 2 2 1", "81 0 4 4 11", "10021 0 4 4 2",
                                        "8 0 4 4 1", "10001 0 4 4 0"}),
              lines);
}
// With SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE on before the connect (unixODBC hands it over once it has loaded
// the driver), every connect call answers on its first call, in both forms: a connect left to a task would
// read the application's strings and write its buffers after the call returned. The disconnect is polled.
TEST(ConnectionDMTest, ConnectsWithAsynchronousConnectionFunctionsCompleteOnTheirFirstCall)
{
    OdbcTestEnvironment environment;
    environment.AddDsn("velmo");
    const std::vector<std::string> lines = RunPythonLines(environment, std::string(CTYPES_PRELUDE) + R"(
import time
def wide(text):
    return ctypes.create_string_buffer(text.encode('utf-16-le') + b'\0\0')
out = ctypes.create_string_buffer(1024)
length = ctypes.c_short(-1)
calls = [
    ('SQLDriverConnectW', lambda: odbc.SQLDriverConnectW(dbc, None, wide('DSN=velmo'), -3, out, 256,
                                                         ctypes.byref(length), 0)),
    ('SQLDriverConnect', lambda: odbc.SQLDriverConnect(dbc, None, b'DSN=velmo', -3, out, 256,
                                                       ctypes.byref(length), 0)),
    ('SQLBrowseConnect', lambda: odbc.SQLBrowseConnect(dbc, b'DSN=velmo', -3, out, 256, ctypes.byref(length))),
    ('SQLBrowseConnectW', lambda: odbc.SQLBrowseConnectW(dbc, wide('DSN=velmo'), -3, out, 256,
                                                         ctypes.byref(length))),
]
for name, call in calls:
    assert odbc.SQLSetConnectAttr(dbc, 117, ctypes.c_void_p(1), -5) == 0
    rc = call()
    done = odbc.SQLDisconnect(dbc)
    deadline = time.monotonic() + 60
    while done == 2 and time.monotonic() < deadline:
        time.sleep(0.001)
        done = odbc.SQLDisconnect(dbc)
    print(name, rc, done)
)");
    EXPECT_EQ((std::vector<std::string>{"SQLDriverConnectW 0 0", "SQLDriverConnect 0 0", "SQLBrowseConnect 0 0",
                                        "SQLBrowseConnectW 0 0"}),
              lines);
}

// SQLDisconnect beside an asynchronous SQLEndTran that has finished but was not collected is refused with its
// record (HY010, function sequence error), read at once; the collection then answers what the commit did,
// with none of the refusal's records, and the connection ends.
TEST(ConnectionDMTest, ADisconnectBesideAnUncollectedAsynchronousEndOfTransactionAnswersHY010)
{
    OdbcTestEnvironment environment;
    environment.AddDsn("velmo");
    const std::vector<std::string> lines = RunPythonLines(environment, std::string(CTYPES_PRELUDE) + R"(
import time
def poll(call):
    rc = call()
    deadline = time.monotonic() + 60
    while rc == 2 and time.monotonic() < deadline:
        time.sleep(0.001)
        rc = call()
    return rc
assert odbc.SQLSetConnectAttr(dbc, 117, ctypes.c_void_p(1), -5) == 0
assert connect('DSN=velmo') == 0
commit = lambda: odbc.SQLEndTran(2, dbc, 0)
started = commit()
time.sleep(0.2)
print('disconnect', odbc.SQLDisconnect(dbc), [record[:5] for record in diagnostics()])
print('commit', started if started != 2 else poll(commit), diagnostics())
print('disconnect', poll(lambda: odbc.SQLDisconnect(dbc)))
)");
    EXPECT_EQ((std::vector<std::string>{"disconnect -1 ['HY010']", "commit 0 []", "disconnect 0"}), lines);
}

// An information type the driver does not know is HY096 (invalid information type) through both entry
// points, the ANSI one included.
TEST(ConnectionDMTest, GetInfoRefusesAnUnknownTypeWithHY096InBothForms)
{
    OdbcTestEnvironment environment;
    environment.AddDsn("velmo");
    const std::vector<std::string> lines = RunPythonLines(environment, CTYPES_CONNECTION + R"(
buffer = ctypes.create_string_buffer(64)
for function in (odbc.SQLGetInfo, odbc.SQLGetInfoW):
    print(function(dbc, 9999, buffer, 64, None), [d[:5] for d in diagnostics()])
odbc.SQLDisconnect(dbc)
)");
    EXPECT_EQ((std::vector<std::string>{"-1 ['HY096']", "-1 ['HY096']"}), lines);
}

// An explicit descriptor allocated on the connection keeps the header fields set on it, copies into a second
// one, and is freed with its handle.
TEST(ConnectionDMTest, ExplicitDescriptorsAreAllocatedCopiedAndFreed)
{
    OdbcTestEnvironment environment;
    environment.AddDsn("velmo", {"Host=db.example"});
    const std::vector<std::string> lines = RunPythonLines(environment, CTYPES_CONNECTION + R"(
first = ctypes.c_void_p(); second = ctypes.c_void_p()
print(odbc.SQLAllocHandle(4, dbc, ctypes.byref(first)), odbc.SQLAllocHandle(4, dbc, ctypes.byref(second)))
print(odbc.SQLSetDescField(first, 0, 20, ctypes.c_void_p(3), 0))
print(odbc.SQLCopyDesc(first, second))
size = ctypes.c_size_t(0)
print(odbc.SQLGetDescField(second, 0, 20, ctypes.byref(size), 8, None), size.value)
print(odbc.SQLFreeHandle(4, first), odbc.SQLFreeHandle(4, second))
print(odbc.SQLDisconnect(dbc))
)");
    EXPECT_EQ((std::vector<std::string>{"0 0", "0", "0", "0 3", "0 0", "0"}), lines);
}
} // namespace
} // namespace ConnectionDMTestFile
