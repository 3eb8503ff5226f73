// Statements of the shipped driver against the project's test server, through unixODBC: isql and pyodbc run
// queries, read typed rows over many pages, get DML row counts, send parameters and cancel.

#include "TrinoDMSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace TrinoQueryDMTestFile
{
namespace
{
using Velmo::TestUtils::Contains;
using Velmo::TestUtils::CountOf;
using Velmo::TestUtils::HasSanitizerReport;
using Velmo::TestUtils::ProcessResult;

// A test server with a request log, and a DSN "trino" on it.
class TrinoQueryDMTest : public Velmo::TrinoDM::TrinoDMTest
{
  protected:
    // A python script with "connection" on the DSN and "cursor" its cursor.
    ProcessResult Python(const std::string& in_body) const
    {
        return TrinoDMTest::Python("connection = c\n" + in_body);
    }
};

TEST_F(TrinoQueryDMTest, IsqlShowsTheRowsOfASelect)
{
    Start();
    const ProcessResult isql = m_environment->RunIsql(
        {"-v", "-3", "trino"},
        "SELECT name, regionkey FROM tpch.tiny.nation WHERE regionkey = 1 ORDER BY name\n");
    EXPECT_EQ(0, isql.m_exitCode) << isql.m_stdout;
    for (const char* name : {"ARGENTINA", "BRAZIL", "CANADA", "PERU", "UNITED STATES"})
        EXPECT_TRUE(Contains(isql.m_stdout, name)) << isql.m_stdout;
    EXPECT_TRUE(Contains(isql.m_stdout, "5 rows fetched")) << isql.m_stdout;
    EXPECT_FALSE(HasSanitizerReport(isql.m_stderr)) << isql.m_stderr;
}

TEST_F(TrinoQueryDMTest, ManySmallPagesWithEmptyPagesBetweenGiveEveryRowOnce)
{
    Start({"--rows-per-page", "7", "--mid-empty-pages", "1"});
    // The oracle is the server's own aggregate over the same rows.
    const ProcessResult python =
        Python("cursor.execute('SELECT count(*), sum(orderkey), sum(linenumber) FROM tpch.tiny.lineitem')\n"
               "print('server', *cursor.fetchone())\n"
               "for round in range(2):\n"
               "    cursor.execute('SELECT orderkey, linenumber, comment FROM tpch.tiny.lineitem')\n"
               "    count = keys = lines = 0\n"
               "    for row in cursor:\n"
               "        count += 1; keys += row[0]; lines += row[1]\n"
               "    print('driver', count, keys, lines)\n");
    ASSERT_EQ(0, python.m_exitCode) << python.m_stderr;
    std::istringstream lines(python.m_stdout);
    std::string first;
    std::getline(lines, first);
    ASSERT_EQ(0u, first.rfind("server 60175 ", 0)) << python.m_stdout;
    const std::string expected = "driver" + first.substr(6);
    for (std::string line; std::getline(lines, line);)
        EXPECT_EQ(expected, line);
    EXPECT_EQ(2u, CountOf(python.m_stdout, "driver 60175 ")) << python.m_stdout;
    EXPECT_FALSE(HasSanitizerReport(python.m_stderr)) << python.m_stderr;
}

TEST_F(TrinoQueryDMTest, ClosingAfterTheFirstPageAbandonsThePendingPageOnce)
{
    Start({"--rows-per-page", "10"});
    const ProcessResult python = Python("cursor.execute('SELECT orderkey FROM tpch.tiny.lineitem')\n"
                                        "print(len(cursor.fetchmany(3)))\n"
                                        "cursor.close()\n"
                                        "connection.close()\n");
    ASSERT_EQ(0, python.m_exitCode) << python.m_stderr;
    EXPECT_EQ("3\n", python.m_stdout);
    const std::string requests = ReadRequests();
    EXPECT_LE(1u, CountOf(requests, "\"method\": \"DELETE\", \"path\": \"/v1/statement/executing/"))
        << requests;
    EXPECT_EQ(0u, CountOf(requests, "\"method\": \"DELETE\", \"path\": \"/v1/query/")) << requests;
}

TEST_F(TrinoQueryDMTest, StatementsWithoutOutputGiveTheirCountsAndAreNeverDeleted)
{
    Start();
    const ProcessResult python = Python(
        "cursor.execute('CREATE TABLE memory.default.dm_counts (a bigint, b varchar)')\n"
        "cursor.execute(\"INSERT INTO memory.default.dm_counts VALUES (1, 'x'), (2, 'y'), (3, 'z')\")\n"
        "print('insert', cursor.rowcount)\n"
        "cursor.execute(\"UPDATE memory.default.dm_counts SET b = 'w' WHERE a < 3\")\n"
        "print('update', cursor.rowcount)\n"
        "cursor.execute('DELETE FROM memory.default.dm_counts WHERE a = 3')\n"
        "print('delete', cursor.rowcount)\n"
        "cursor.execute('SELECT a, b FROM memory.default.dm_counts ORDER BY a')\n"
        "print(cursor.fetchall())\n"
        "cursor.execute('DROP TABLE memory.default.dm_counts')\n");
    ASSERT_EQ(0, python.m_exitCode) << python.m_stderr;
    EXPECT_EQ("insert 3\nupdate 2\ndelete 1\n[(1, 'w'), (2, 'w')]\n", python.m_stdout);
    EXPECT_EQ(0u, CountOf(ReadRequests(), "\"method\": \"DELETE\"")) << ReadRequests();
    EXPECT_FALSE(HasSanitizerReport(python.m_stderr)) << python.m_stderr;
}

// The prepared-statement mode of the server: names in headers, or in the body.
class TrinoParameterDMTest : public TrinoQueryDMTest,
                             public ::testing::WithParamInterface<std::vector<std::string>>
{
};

TEST_P(TrinoParameterDMTest, ParametersTravelAsLiteralsOfOneExecutePerSet)
{
    {
        Start(GetParam());
        const ProcessResult python =
            Python("cursor.execute('CREATE TABLE memory.default.dm_params (a bigint, b varchar)')\n"
                   "cursor.execute('INSERT INTO memory.default.dm_params VALUES (?, ?)', 1, \"O'Brien\")\n"
                   "print('one', cursor.rowcount)\n"
                   "cursor.executemany('INSERT INTO memory.default.dm_params VALUES (?, ?)', "
                   "[(2, 'a'), (3, 'b'), (4, 'c')])\n"
                   "cursor.execute('SELECT a, b FROM memory.default.dm_params WHERE a <= ? ORDER BY a', 2)\n"
                   "print(cursor.fetchall())\n"
                   "cursor.execute('SELECT count(*) FROM memory.default.dm_params')\n"
                   "print(cursor.fetchone()[0])\n"
                   "cursor.execute('DROP TABLE memory.default.dm_params')\n");
        ASSERT_EQ(0, python.m_exitCode) << python.m_stderr;
        EXPECT_EQ("one 1\n[(1, \"O'Brien\"), (2, 'a')]\n4\n", python.m_stdout);
        const std::string requests = ReadRequests();
        EXPECT_LE(1u, CountOf(requests, "EXECUTE stmt0 USING INTEGER '1', 'O''Brien'")) << requests;
        for (const char* set :
             {"EXECUTE stmt0 USING INTEGER '2', 'a'", "EXECUTE stmt0 USING INTEGER '3', 'b'",
              "EXECUTE stmt0 USING INTEGER '4', 'c'"})
            EXPECT_EQ(1u, CountOf(requests, set)) << set << "\n" << requests;
        EXPECT_LE(1u, CountOf(requests, "DEALLOCATE PREPARE stmt0")) << requests;
        EXPECT_FALSE(HasSanitizerReport(python.m_stderr)) << python.m_stderr;
    }
}

// An ODBC client in ctypes on the DSN "trino": SQLPrepare of a SELECT with two markers, what
// SQLNumResultCols, SQLDescribeCol and SQLNumParams tell before SQLExecute, then two executions.
const char DESCRIBE_BEFORE_EXECUTE[] = R"(
import ctypes
odbc = ctypes.CDLL('libodbc.so.2')
env = ctypes.c_void_p(); dbc = ctypes.c_void_p(); stmt = ctypes.c_void_p()
assert odbc.SQLAllocHandle(1, None, ctypes.byref(env)) == 0
assert odbc.SQLSetEnvAttr(env, 200, ctypes.c_void_p(3), 0) == 0
assert odbc.SQLAllocHandle(2, env, ctypes.byref(dbc)) == 0
assert odbc.SQLDriverConnect(dbc, None, b'DSN=trino', -3, None, 0, None, 0) in (0, 1)
assert odbc.SQLAllocHandle(3, dbc, ctypes.byref(stmt)) == 0
sql = b"SELECT name, CAST(regionkey AS varchar) AS region FROM tpch.tiny.nation WHERE regionkey = ? AND name <> ? ORDER BY name"
assert odbc.SQLPrepare(stmt, sql, len(sql)) == 0
count = ctypes.c_short()
assert odbc.SQLNumResultCols(stmt, ctypes.byref(count)) == 0
print('columns', count.value)
for number in range(1, count.value + 1):
    name = ctypes.create_string_buffer(64); length = ctypes.c_short(); kind = ctypes.c_short()
    size = ctypes.c_size_t(); digits = ctypes.c_short(); nullable = ctypes.c_short()
    assert odbc.SQLDescribeCol(stmt, number, name, 64, ctypes.byref(length), ctypes.byref(kind),
                               ctypes.byref(size), ctypes.byref(digits), ctypes.byref(nullable)) == 0
    print('column', name.value.decode(), kind.value in (12, -9), size.value if number == 1 else '')
params = ctypes.c_short()
assert odbc.SQLNumParams(stmt, ctypes.byref(params)) == 0
print('params', params.value)
region = ctypes.c_int(1); text = ctypes.create_string_buffer(b'BRAZIL'); indicator = ctypes.c_ssize_t(-3)
assert odbc.SQLBindParameter(stmt, 1, 1, 4, 4, ctypes.c_size_t(0), 0, ctypes.byref(region), ctypes.c_ssize_t(0), None) == 0
assert odbc.SQLBindParameter(stmt, 2, 1, 1, 12, ctypes.c_size_t(25), 0, text, ctypes.c_ssize_t(7), ctypes.byref(indicator)) == 0
for round in range(2):
    assert odbc.SQLExecute(stmt) == 0
    rows = []
    value = ctypes.create_string_buffer(64); length = ctypes.c_ssize_t()
    while odbc.SQLFetch(stmt) == 0:
        assert odbc.SQLGetData(stmt, 1, 1, value, 64, ctypes.byref(length)) == 0
        rows.append(value.value.decode())
    assert odbc.SQLCloseCursor(stmt) == 0
    print('rows', ','.join(rows))
assert odbc.SQLFreeHandle(3, stmt) == 0
assert odbc.SQLDisconnect(dbc) == 0
)";

TEST_P(TrinoParameterDMTest, APreparedSelectIsDescribedBeforeSQLExecute)
{
    Start(GetParam());
    const ProcessResult python = m_environment->RunPython(DESCRIBE_BEFORE_EXECUTE);
    ASSERT_EQ(0, python.m_exitCode) << python.m_stdout << python.m_stderr;
    EXPECT_EQ("columns 2\ncolumn name True 25\ncolumn region True \nparams 2\n"
              "rows ARGENTINA,CANADA,PERU,UNITED STATES\nrows ARGENTINA,CANADA,PERU,UNITED STATES\n",
              python.m_stdout);
    const std::string requests = ReadRequests();
    EXPECT_EQ(1u, CountOf(requests, "DESCRIBE OUTPUT stmt0")) << requests;
    EXPECT_EQ(2u, CountOf(requests, "EXECUTE stmt0 USING ")) << requests;
    EXPECT_FALSE(HasSanitizerReport(python.m_stderr)) << python.m_stderr;
}

// A server that refuses PREPARE: with PrepareSupported given, the first statement that needs it probes the
// server once, and statements then run with their values written in.
TEST_P(TrinoParameterDMTest, AServerWithoutPrepareIsProbedOnceAndStatementsRunWithTheirValues)
{
    Start(GetParam(), {"PrepareSupported=0"});
    ASSERT_TRUE(m_server.Configure(
        R"J({"faults": [{"target":"post","sql":"prepare ","times":1000,"error":{"message":"no prepare here",)J"
        R"J("errorCode":13,"errorName":"NOT_SUPPORTED","errorType":"USER_ERROR"}}]})J"));
    const ProcessResult python =
        Python("cursor.execute('SELECT name FROM tpch.tiny.nation WHERE regionkey = ? ORDER BY name', 1)\n"
               "print([row[0] for row in cursor.fetchall()])\n"
               "cursor.execute('SELECT count(*) FROM tpch.tiny.nation WHERE regionkey = ? AND name <> ?', 1, "
               "'BRAZIL')\n"
               "print(cursor.fetchone()[0])\n");
    ASSERT_EQ(0, python.m_exitCode) << python.m_stderr;
    EXPECT_EQ("['ARGENTINA', 'BRAZIL', 'CANADA', 'PERU', 'UNITED STATES']\n4\n", python.m_stdout);
    const std::string requests = ReadRequests();
    EXPECT_EQ(1u, CountOf(requests, "\"body\": \"PREPARE stmt0 FROM ")) << requests;
    EXPECT_EQ(1u, CountOf(requests, "\"body\": \"PREPARE prepare_test_stmt FROM SELECT 1\"")) << requests;
    EXPECT_EQ(2u, CountOf(requests, "\"body\": \"PREPARE ")) << requests;
    EXPECT_EQ(1u, CountOf(requests, "WHERE regionkey = INTEGER '1' AND name <> 'BRAZIL'")) << requests;
    EXPECT_FALSE(HasSanitizerReport(python.m_stderr)) << python.m_stderr;
}

INSTANTIATE_TEST_SUITE_P(Modes, TrinoParameterDMTest,
                         ::testing::Values(std::vector<std::string>{"--strict-body"},
                                           std::vector<std::string>{"--version", "0.213-e"}));

TEST_F(TrinoQueryDMTest, CancelFromAnotherThreadEndsTheQueryOnTheServer)
{
    Start({"--rows-per-page", "5", "--page-delay", "2"});
    const ProcessResult python = Python("import threading, time\n"
                                        "cursor.execute('SELECT orderkey FROM tpch.tiny.lineitem')\n"
                                        "cursor.fetchmany(5)\n"
                                        "threading.Timer(0.5, cursor.cancel).start()\n"
                                        "try:\n"
                                        "    cursor.fetchall()\n"
                                        "    print('no cancel')\n"
                                        "except pyodbc.Error as error:\n"
                                        "    print('error', error.args[0])\n");
    ASSERT_EQ(0, python.m_exitCode) << python.m_stderr;
    EXPECT_EQ("error HY008\n", python.m_stdout) << python.m_stderr;
    EXPECT_LE(1u, CountOf(ReadRequests(), "\"method\": \"DELETE\", \"path\": \"/v1/query/20"))
        << ReadRequests();
    EXPECT_FALSE(HasSanitizerReport(python.m_stderr)) << python.m_stderr;
}

TEST_F(TrinoQueryDMTest, TransactionsSessionPropertiesAndUseReachTheConnection)
{
    Start();
    const ProcessResult python =
        Python("cursor.execute('CREATE TABLE memory.default.dm_tx (a bigint)')\n"
               "connection.autocommit = False\n"
               "cursor.execute('INSERT INTO memory.default.dm_tx VALUES (1)')\n"
               "connection.rollback()\n"
               "cursor.execute('SELECT count(*) FROM memory.default.dm_tx')\n"
               "print('rolled back', cursor.fetchone()[0])\n"
               "connection.commit()\n"
               "cursor.execute('INSERT INTO memory.default.dm_tx VALUES (2)')\n"
               "connection.commit()\n"
               "cursor.execute('SELECT count(*) FROM memory.default.dm_tx')\n"
               "print('committed', cursor.fetchone()[0])\n"
               "connection.commit()\n"
               "connection.autocommit = True\n"
               "def show():\n"
               "    cursor.execute('SHOW SESSION')\n"
               "    return [row[1] for row in cursor.fetchall() if row[0] == 'query_max_run_time']\n"
               "cursor.execute(\"SET SESSION query_max_run_time = '1h'\")\n"
               "print('set', show())\n"
               "cursor.execute('RESET SESSION query_max_run_time')\n"
               "print('reset', show())\n"
               "cursor.execute('USE memory.sales')\n"
               "cursor.execute('SELECT count(*) FROM orders')\n"
               "print('use', cursor.fetchone()[0] > 0)\n"
               "cursor.execute('SHOW SCHEMAS FROM memory')\n"
               "print(sorted(row[0] for row in cursor.fetchall()))\n"
               "cursor.execute(\"SELECT {fn UCASE('abc')}\")\n"
               "print(cursor.fetchone()[0])\n");
    ASSERT_EQ(0, python.m_exitCode) << python.m_stderr;
    EXPECT_EQ("rolled back 0\ncommitted 1\nset ['1h']\nreset ['100.00d']\nuse True\n"
              "['default', 'information_schema', 'sales']\nABC\n",
              python.m_stdout);
    EXPECT_FALSE(HasSanitizerReport(python.m_stderr)) << python.m_stderr;
}

TEST_F(TrinoQueryDMTest, AServerErrorIsHY000WithItsText)
{
    Start();
    const ProcessResult python = Python("try:\n"
                                        "    cursor.execute('SELECT * FROM memory.default.no_such_table')\n"
                                        "    print('no error')\n"
                                        "except pyodbc.Error as error:\n"
                                        "    print(error.args[0], 'no_such_table' in error.args[1])\n");
    ASSERT_EQ(0, python.m_exitCode) << python.m_stderr;
    EXPECT_EQ("HY000 True\n", python.m_stdout);
}

// A prepare the driver skips (ForceNoPrepare, or a text longer than MaxPreparedQuerySize while prepared
// statements travel in a header) runs the text with the values written in, at every execution.
TEST_F(TrinoQueryDMTest, SkippedPreparesRunTheirTextWithTheValuesAtEveryExecution)
{
    Start({"--strict-body"}, {"ForceNoPrepare=1"});
    const ProcessResult python = Python(
        "for round in range(2):\n"
        "    cursor.execute('SELECT name FROM tpch.tiny.nation WHERE regionkey = ? ORDER BY name', 1)\n"
        "    print([row[0] for row in cursor.fetchall()])\n");
    ASSERT_EQ(0, python.m_exitCode) << python.m_stderr;
    const std::string rows = "['ARGENTINA', 'BRAZIL', 'CANADA', 'PERU', 'UNITED STATES']\n";
    EXPECT_EQ(rows + rows, python.m_stdout);
    const std::string requests = ReadRequests();
    EXPECT_EQ(0u, CountOf(requests, "PREPARE")) << requests;
    EXPECT_EQ(2u, CountOf(requests, "WHERE regionkey = INTEGER '1' ORDER BY name")) << requests;
    EXPECT_FALSE(HasSanitizerReport(python.m_stderr)) << python.m_stderr;
}

TEST_F(TrinoQueryDMTest, ATextTooLongForTheHeaderRunsWithItsValuesWrittenIn)
{
    Start({"--strict-body"}, {"MaxPreparedQuerySize=200"});
    const ProcessResult python =
        Python("pad = 'x' * 300\n"
               "for value in ('a', \"it's\"):\n"
               "    cursor.execute(\"SELECT ? AS v, '\" + pad + \"' AS pad\", value)\n"
               "    row = cursor.fetchone()\n"
               "    print(row[0], row[1] == pad)\n"
               "cursor.execute('SELECT ? AS v', 'short')\n"
               "print(cursor.fetchone()[0])\n");
    ASSERT_EQ(0, python.m_exitCode) << python.m_stderr;
    EXPECT_EQ("a True\nit's True\nshort\n", python.m_stdout);
    const std::string requests = ReadRequests();
    // Only the short text is prepared on the server.
    EXPECT_EQ(1u, CountOf(requests, "\"body\": \"PREPARE stmt")) << requests;
    EXPECT_EQ(1u, CountOf(requests, " FROM SELECT ? AS v\"")) << requests;
    EXPECT_EQ(1u, CountOf(requests, "SELECT 'it''s' AS v, 'xxx")) << requests;
    EXPECT_FALSE(HasSanitizerReport(python.m_stderr)) << python.m_stderr;
}
} // namespace

namespace
{
// A malformed page, a short row and an error without errorCode, each on a page that the background fetch
// takes: the application gets HY000 (no hang, no crash), and the connection goes on working.
TEST_F(TrinoQueryDMTest, BrokenPagesAreGeneralErrors)
{
    Start({"--rows-per-page", "2"});
    const ProcessResult python = Python(
        "import json, urllib.request\n"
        "columns = [{'name': 'regionkey', 'type': 'bigint'}, {'name': 'name', 'type': 'varchar(25)'}]\n"
        "def page(body, sql):\n"
        "    return {'target': 'page', 'sql': sql, 'skip': 2, 'status': 200,\n"
        "            'content_type': 'application/json', 'body': json.dumps(body)}\n"
        "faults = [{'target': 'page', 'sql': 'tpch.tiny.nation', 'skip': 3, 'malformed': True},\n"
        "          page({'id': 'q', 'columns': columns, 'data': [[2, 'ASIA'], [3]]}, 'tpch.tiny.region'),\n"
        "          page({'id': 'q', 'error': {'message': 'boom', 'errorName': 'X', 'errorType': "
        "'USER_ERROR'}},\n"
        "               'tpch.tiny.customer')]\n"
        "opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))\n"
        "opener.open(urllib.request.Request('http://127.0.0.1:" +
        std::to_string(m_server.GetPort()) +
        "/_test/faults', data=json.dumps(faults).encode(), method='POST')).close()\n"
        "for sql in ['SELECT nationkey FROM tpch.tiny.nation', 'SELECT regionkey, name FROM "
        "tpch.tiny.region',\n"
        "            'SELECT custkey FROM tpch.tiny.customer']:\n"
        "    try:\n"
        "        cursor.execute(sql)\n"
        "        print('no error', len(cursor.fetchall()))\n"
        "    except pyodbc.Error as error:\n"
        "        print(error.args[0])\n"
        "cursor.execute('SELECT count(*) FROM tpch.tiny.nation')\n"
        "print(cursor.fetchone()[0])\n");
    ASSERT_EQ(0, python.m_exitCode) << python.m_stderr;
    EXPECT_EQ("HY000\nHY000\nHY000\n25\n", python.m_stdout) << python.m_stderr;
    EXPECT_FALSE(HasSanitizerReport(python.m_stderr)) << python.m_stderr;
}
} // namespace
} // namespace TrinoQueryDMTestFile
