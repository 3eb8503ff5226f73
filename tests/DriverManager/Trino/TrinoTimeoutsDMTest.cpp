// The application's timeouts through pyodbc and unixODBC, against a server that holds its answers: the query
// timeout ends a held execution and a fetch that waits for a held page with HYT00, the query is cancelled on
// the server and the statement runs again; it bounds a catalog call that runs several queries as a whole; the
// login timeout ends a held connect with HYT00, and the connection timeout a held catalog call with HYT01;
// with both a query and a connection timeout, the sooner one ends a held execution.

#include "TrinoDMSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Velmo::TestUtils::CountOf;
using Velmo::TestUtils::ProcessResult;

class TrinoTimeoutsDMTest : public Velmo::TrinoDM::TrinoDMTest
{
  protected:
    // Python helpers that change the server's settings and faults while the script runs.
    std::string ServerControl() const
    {
        return R"(
import json, time, urllib.request
def admin(path, body, method='POST'):
    request = urllib.request.Request('http://)" +
               m_server.GetHostAndPort() + R"(' + path, data=json.dumps(body).encode(), method=method)
    urllib.request.build_opener(urllib.request.ProxyHandler({})).open(request).close()
def configure(settings):
    admin('/_test/config', settings)
def fault(rule):
    admin('/_test/faults', rule)
def clear_faults():
    admin('/_test/faults', {}, 'DELETE')
)";
    }
};

TEST_F(TrinoTimeoutsDMTest, TheQueryTimeoutEndsAHeldExecutionAndAHeldFetchAndTheStatementRunsAgain)
{
    Start({"--rows-per-page", "5"});
    const ProcessResult python = Python(ServerControl() + R"(
# pyodbc sets a connection's timeout as its SQL_ATTR_CONNECTION_TIMEOUT (113) and as the SQL_ATTR_QUERY_TIMEOUT
# of each cursor it makes: the query timeout alone stays.
c.timeout = 2
c.set_attr(113, 0)
cursor = c.cursor()
# Execution: the server holds the query's queued page for 20 s (a cancel ends the hold).
configure({'queued_pages': 1, 'hold': 20})
start = time.monotonic()
try:
    cursor.execute('SELECT * FROM memory.default.numbers')
    print('execute without timeout')
except pyodbc.Error as error:
    print('execute', error.args[0], time.monotonic() - start < 5)
configure({'queued_pages': 0, 'hold': 0})
print('again', cursor.execute('SELECT count(*) FROM memory.default.numbers').fetchone()[0])
# Fetch: the first data page comes with the execution; the second is held for 20 s.
fault({'target': 'page', 'sql': 'nationkey', 'delay': 20, 'skip': 2})
cursor.execute('SELECT nationkey FROM tpch.tiny.nation ORDER BY nationkey')
rows = 0
start = time.monotonic()
try:
    for row in cursor:
        rows += 1
    print('fetch without timeout')
except pyodbc.Error as error:
    print('fetch', error.args[0], rows, time.monotonic() - start < 5)
clear_faults()
print('again', len(cursor.execute('SELECT nationkey FROM tpch.tiny.nation').fetchall()))
)");
    EXPECT_CLEAN_RUN(python);
    EXPECT_EQ("execute HYT00 True\nagain 10\nfetch HYT00 5 True\nagain 25\n", python.m_stdout);
    // Both queries that timed out were cancelled on the server.
    EXPECT_EQ(2u, CountOf(ReadRequests(), "\"method\": \"DELETE\", \"path\": \"/v1/query/"))
        << ReadRequests();
}

TEST_F(TrinoTimeoutsDMTest, TheQueryTimeoutBoundsACatalogCallAsAWhole)
{
    Start({}, {"IgnoreBrokenCatalog=0"});
    const ProcessResult python = Python(ServerControl() + R"(
c.timeout = 2
c.set_attr(113, 0)
# Every catalog query is held 20 s. SQLTables of a named catalog: its table query times out, and the catalog
# is not then looked up in SHOW CATALOGS.
fault({'target': 'post', 'sql': 'information_schema', 'delay': 20, 'times': 100})
fault({'target': 'post', 'sql': 'SHOW CATALOGS', 'delay': 20, 'times': 100})
start = time.monotonic()
try:
    c.cursor().tables(catalog='memory').fetchall()
    print('named without timeout')
except pyodbc.Error as error:
    print('named', error.args[0], round(time.monotonic() - start, 1) < 3.0, round(time.monotonic() - start, 1))
clear_faults()
# With broken catalogs left out, one query per catalog: the first that times out ends the call.
held = pyodbc.connect('DSN=trino;IgnoreBrokenCatalog=1', autocommit=True)
held.timeout = 2
held.set_attr(113, 0)
fault({'target': 'post', 'sql': 'information_schema', 'delay': 20, 'times': 100})
start = time.monotonic()
try:
    held.cursor().tables(catalog='%', table='%').fetchall()
    print('each without timeout', round(time.monotonic() - start, 1))
except pyodbc.Error as error:
    print('each', error.args[0], round(time.monotonic() - start, 1) < 3.0, round(time.monotonic() - start, 1))
)");
    EXPECT_CLEAN_RUN(python);
    const std::vector<std::string> lines = Velmo::TestUtils::SplitLines(python.m_stdout);
    ASSERT_EQ(2u, lines.size()) << python.m_stdout;
    // Within one and a half times the timeout of 2 s.
    EXPECT_EQ(0u, lines[0].rfind("named HYT00 True ", 0)) << lines[0];
    EXPECT_EQ(0u, lines[1].rfind("each HYT00 True ", 0)) << lines[1];
}

// With a query timeout and a connection timeout both set, the sooner one ends a held execution, with its own
// SQLSTATE: HYT00 for the query timeout, HYT01 for the connection timeout.
TEST_F(TrinoTimeoutsDMTest, TheSoonerOfTheQueryAndTheConnectionTimeoutEndsAHeldExecution)
{
    Start();
    const ProcessResult python = Python(ServerControl() + R"(
configure({'queued_pages': 1, 'hold': 20})
# pyodbc's connection timeout is each new cursor's query timeout; SQL_ATTR_CONNECTION_TIMEOUT (113) then set
# on its own.
for query, connection in ((2, 60), (60, 2)):
    c.timeout = query
    c.set_attr(113, connection)
    cursor = c.cursor()
    start = time.monotonic()
    try:
        cursor.execute('SELECT * FROM memory.default.numbers')
        print('execute without timeout')
    except pyodbc.Error as error:
        print('execute', query, connection, error.args[0], time.monotonic() - start < 5)
    cursor.close()
)");
    EXPECT_CLEAN_RUN(python);
    EXPECT_EQ("execute 2 60 HYT00 True\nexecute 60 2 HYT01 True\n", python.m_stdout);
}

TEST_F(TrinoTimeoutsDMTest, TheLoginTimeoutEndsAHeldConnectAndTheConnectionTimeoutAHeldCatalogCall)
{
    Start();
    const ProcessResult python = Python(ServerControl() + R"(
# The connect's statement is held for 20 s. (A failed SQLDriverConnectW would make pyodbc try the ANSI
# function once more: the connect is ANSI only.)
fault({'target': 'post', 'sql': 'version()', 'delay': 20})
start = time.monotonic()
try:
    pyodbc.connect('DSN=trino', timeout=2, autocommit=True, ansi=True)
    print('connect without timeout')
except pyodbc.Error as error:
    print('connect', error.args[0], time.monotonic() - start < 5)
clear_faults()
# SQL_ATTR_CONNECTION_TIMEOUT (113): every request of the connection, the statement of SQLTables too.
held = pyodbc.connect('DSN=trino', autocommit=True, attrs_before={113: 2})
fault({'target': 'post', 'sql': 'tables', 'delay': 20})
start = time.monotonic()
try:
    held.cursor().tables(catalog='memory').fetchall()
    print('tables without timeout')
except pyodbc.Error as error:
    print('tables', error.args[0], time.monotonic() - start < 5)
clear_faults()
print('again', len(held.cursor().tables(catalog='memory', schema='default').fetchall()) > 0)
)",
                                        "'DSN=trino'");
    EXPECT_CLEAN_RUN(python);
    EXPECT_EQ("connect HYT00 True\ntables HYT01 True\nagain True\n", python.m_stdout);
}
} // namespace
