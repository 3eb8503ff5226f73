// What the shipped driver sends for ODBC escapes, TOP and parameter values, through unixODBC against the test
// server: each escaped statement answers as the same statement written in Trino's own SQL (pyodbc), integer
// parameters keep their SQL type, values the server can't be given are refused before they are sent, and
// SQL_ATTR_NOSCAN sends the text as written (DMClient and the server's request log).

#include "TrinoDMSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Velmo::TestUtils::Contains;
using Velmo::TestUtils::ProcessResult;

class TrinoNativeSqlDMTest : public Velmo::TrinoDM::TrinoDMTest
{
  protected:
    ProcessResult Script(const std::string& in_script) const
    {
        return Client({"script", ConnectionString()}, in_script);
    }
};

// Each pair runs as written with escapes and as its native form; the rows must be equal in value and Python
// type. Where the native form is a plain literal, the value is the one the ODBC standard defines.
TEST_F(TrinoNativeSqlDMTest, EscapedStatementsAnswerAsTheirNativeForms)
{
    Start({}, {"Catalog=tpch", "Schema=tiny"});
    const ProcessResult python = Python(R"PY(
cases = [
  # Escapes in every statement, not only in a SELECT.
  ("WITH w AS (SELECT {d '2024-01-02'} AS d) SELECT d FROM w",
   "WITH w AS (SELECT DATE '2024-01-02' AS d) SELECT d FROM w"),
  # The advertised escape clauses, keywords in any case.
  ("SELECT n.name, r.name FROM {oj nation n LEFT OUTER JOIN region r ON n.regionkey = r.regionkey} ORDER BY 1",
   "SELECT n.name, r.name FROM nation n LEFT OUTER JOIN region r ON n.regionkey = r.regionkey ORDER BY 1"),
  ("SELECT count(*) FROM (VALUES 'A_B', 'AXB') t(v) WHERE v LIKE 'A\\_%' {escape '\\'}",
   "SELECT BIGINT '1'"),
  ("SELECT {d '2024-01-02'} + {INTERVAL '3' DAY}, {d '2024-01-31'} + {interval '1' MONTH(2)}",
   "SELECT DATE '2024-01-05', DATE '2024-02-29'"),
  ("SELECT {guid '12151fd2-7586-11e9-8f9e-2a86e4085a59'}", "SELECT UUID '12151fd2-7586-11e9-8f9e-2a86e4085a59'"),
  ("SELECT {D '2024-01-02'}, {Ts '2024-01-02 03:04:05'}, {T '03:04:05'}, {FN UCASE('x')}",
   "SELECT DATE '2024-01-02', TIMESTAMP '2024-01-02 03:04:05', TIME '03:04:05', 'X'"),
  # TOP belongs to its own query block.
  ("SELECT count(*) FROM (SELECT TOP 2 name FROM nation UNION ALL SELECT name FROM region) t", "SELECT BIGINT '7'"),
  ("SELECT count(*) FROM (SELECT TOP 2 name FROM nation UNION ALL SELECT TOP 3 name FROM region) t",
   "SELECT BIGINT '5'"),
  ("SELECT TOP (2) name FROM nation ORDER BY name", "(SELECT name FROM nation ORDER BY name) LIMIT 2"),
  ("SELECT DISTINCT TOP 2 regionkey FROM nation ORDER BY regionkey",
   "SELECT DISTINCT regionkey FROM nation ORDER BY regionkey LIMIT 2"),
  ("SELECT * FROM (SELECT TOP 3 nationkey FROM nation ORDER BY nationkey) x",
   "SELECT nationkey FROM nation WHERE nationkey < 3"),
  # Fractions of a second in billionths.
  ("SELECT {fn TIMESTAMPADD(SQL_TSI_FRAC_SECOND, 5000000, {ts '2024-01-01 00:00:00.000'})}",
   "SELECT TIMESTAMP '2024-01-01 00:00:00.005'"),
  ("SELECT {fn TIMESTAMPDIFF(SQL_TSI_FRAC_SECOND, {ts '2024-01-01 00:00:00.000'}, {ts '2024-01-01 00:00:01.500'})}",
   "SELECT BIGINT '1500000000'"),
  # Scalar functions with ODBC's meaning.
  ("SELECT {fn USER()}, {fn DATABASE()}", "SELECT 'alice', 'tpch'"),
  ("SELECT {fn LOCATE('c', 'abcabc', 4)}, {fn LOCATE('c', 'abcabc', 7)}, {fn LOCATE('c', 'abcabc')}",
   "SELECT BIGINT '6', BIGINT '0', BIGINT '3'"),
  ("SELECT {fn LENGTH('abc  ')}, {fn LENGTH('  a')}", "SELECT BIGINT '3', BIGINT '3'"),
  ("SELECT{fn UCASE('x')}", "SELECT 'X'"),
  ("SELECT {fn CONVERT(1.5, SQL_REAL)}", "SELECT REAL '1.5'"),
  # A count past the text's length takes all of it; a count of 0 takes nothing.
  ("SELECT {fn RIGHT('abc', 5)}, {fn RIGHT('abc', 3)}, {fn RIGHT('abc', 0)}, {fn RIGHT('', 2)}",
   "SELECT 'abc', 'abc', '', ''"),
  ("SELECT {fn RIGHT(name, 7)} FROM nation WHERE nationkey IN (0, 2) ORDER BY 1",
   "SELECT name FROM nation WHERE nationkey IN (0, 2) ORDER BY 1"),
  ("SELECT {fn LEFT('abc', 5)}, {fn LEFT('abc', 0)}, {fn SUBSTRING('abc', 2, 5)}, {fn SUBSTRING('abc', 4, 1)}, "
   "{fn SUBSTRING('abc', 1, 0)}", "SELECT 'abc', '', 'bc', '', ''"),
  # What already held.
  ("SELECT {fn DAYOFWEEK({d '2024-01-07'})}, {fn DAYOFWEEK({d '2024-01-06'})}", "SELECT BIGINT '1', BIGINT '7'"),
  ("SELECT {fn LEFT('abcdef', 2)}, {fn RIGHT('abcdef', 2)}, {fn SUBSTRING('abcdef', 2, 3)}",
   "SELECT 'ab', 'ef', 'bcd'"),
  ("SELECT {fn TIMESTAMPADD(SQL_TSI_MONTH, 1, {d '2024-01-31'})}, {fn TIMESTAMPDIFF(SQL_TSI_DAY, {d '2024-01-01'}, {d '2024-03-01'})}",
   "SELECT DATE '2024-02-29', BIGINT '60'"),
  ("SELECT {fn UCASE({fn LEFT(name, 2)})} FROM nation WHERE nationkey = 0", "SELECT 'AL'"),
  ("SELECT {fn IFNULL(NULL, 'z')}, 'x{fn UCASE(a)}'", "SELECT 'z', 'x{fn UCASE(a)}'"),
]
def rows(sql):
    cursor.execute(sql)
    return [tuple((type(v).__name__, v) for v in row) for row in cursor.fetchall()]
for escaped, native in cases:
    try:
        got = rows(escaped)
    except Exception as e:
        print('error', escaped, e)
        continue
    want = rows(native)
    if got != want:
        print('differs', escaped, got, want)
# Statements that change data: the escaped ones on one table, the native ones on another.
for t in ('e_a', 'e_b'):
    cursor.execute('CREATE TABLE memory.default.%s (d date, s varchar)' % t)
for escaped, native in [
    ("INSERT INTO memory.default.e_a VALUES ({d '2024-01-02'}, {fn UCASE('x')})",
     "INSERT INTO memory.default.e_b VALUES (DATE '2024-01-02', 'X')"),
    ("INSERT INTO memory.default.e_a SELECT {d '2024-01-03'}, {fn LCASE('Y')}",
     "INSERT INTO memory.default.e_b SELECT DATE '2024-01-03', 'y'"),
    ("UPDATE memory.default.e_a SET s = {fn CONCAT(s, 'z')} WHERE d = {d '2024-01-02'}",
     "UPDATE memory.default.e_b SET s = 'Xz' WHERE d = DATE '2024-01-02'")]:
    try:
        cursor.execute(escaped)
    except Exception as e:
        print('error', escaped, e)
    cursor.execute(native)
a = rows('SELECT * FROM memory.default.e_a ORDER BY d')
b = rows('SELECT * FROM memory.default.e_b ORDER BY d')
print('tables', len(a), a == b)
# A parameter in an argument that a rewrite needs more than once stays one parameter.
import datetime
print('parameters', cursor.execute("SELECT {fn RIGHT(?, 2)}, {fn RIGHT('abc', ?)}", 'abcd', 5).fetchone())
print('parameters', cursor.execute("SELECT {fn IFNULL(?, 'z')}, {fn DAYOFWEEK(?)}, {fn DAYOFWEEK(?)}, "
                                   "{fn LOCATE(?, 'abcabc', 4)}, {fn LOCATE('c', ?, 7)}", 'x',
                                   datetime.date(2024, 1, 7), datetime.date(2024, 1, 6), 'c', 'abcabc').fetchone())
print('done', len(cases))
)PY");
    EXPECT_CLEAN_RUN(python);
    EXPECT_EQ("tables 2 True\nparameters ('cd', 'abc')\nparameters ('x', 1, 7, 6, 0)\ndone 26\n",
              python.m_stdout);
    // A TOP that a LIMIT can't express reaches the server as written.
    const ProcessResult percent = Python("try:\n"
                                         "    cursor.execute('SELECT TOP 2 PERCENT name FROM nation')\n"
                                         "except Exception:\n"
                                         "    print('refused')\n");
    EXPECT_EQ("refused\n", percent.m_stdout);
    EXPECT_TRUE(Contains(ReadRequests(), "SELECT TOP 2 PERCENT name FROM nation"));
}

// Integers are sent typed by their parameter's SQL type: arithmetic between parameters has that type's
// range (the server's answers), and the request log shows the typed literals.
TEST_F(TrinoNativeSqlDMTest, IntegerParametersKeepTheirSqlType)
{
    Start();
    const ProcessResult client = Script("bindparam 1 slong 4 20\n"
                                        "bindparam 2 slong 4 10\n"
                                        "bindparam 3 slong 4 20\n"
                                        "bindparam 4 slong 4 10\n"
                                        "exec SELECT ? * ?, typeof(?), typeof(?)\n"
                                        "rows\n"
                                        "close\n"
                                        "unbindparams\n"
                                        "bindparam 1 sbigint -5 100000\n"
                                        "bindparam 2 sbigint -5 100000\n"
                                        "exec SELECT ? * ?\n"
                                        "rows\n"
                                        "close\n"
                                        "unbindparams\n"
                                        "bindparam 1 slong 5 300\n"
                                        "bindparam 2 slong -6 100\n"
                                        "exec SELECT typeof(?), typeof(?)\n"
                                        "rows\n");
    EXPECT_CLEAN_RUN(client);
    EXPECT_EQ((std::vector<std::string>{
                  "SQLDriverConnect rc=0", "bindparam rc=0", "bindparam rc=0", "bindparam rc=0",
                  "bindparam rc=0", "exec rc=0", "row 200|integer|integer", "fetch rc=100", "bindparam rc=0",
                  "bindparam rc=0", "exec rc=0", "row 10000000000", "fetch rc=100", "bindparam rc=0",
                  "bindparam rc=0", "exec rc=0", "row smallint|tinyint", "fetch rc=100"}),
              Velmo::TestUtils::SplitLines(client.m_stdout));
    EXPECT_TRUE(Contains(ReadRequests(), "USING INTEGER '20', INTEGER '10', INTEGER '20', INTEGER '10'"));

    const ProcessResult python = Python("print(cursor.execute('SELECT ? + ?', 100, 100).fetchone()[0])\n"
                                        "print(cursor.execute('SELECT ? * ?', 300, 300).fetchone()[0])\n");
    EXPECT_CLEAN_RUN(python);
    EXPECT_EQ("200\n90000\n", python.m_stdout);
}

// A value the server can't be given fails its execution before the value is sent: an unsigned 64-bit value
// above BIGINT's range is 22003, a text holding NUL 22018, each naming the parameter. The statement then
// runs again with a value that fits.
TEST_F(TrinoNativeSqlDMTest, ValuesOutsideWhatTheServerTakesAreRefusedBeforeSending)
{
    Start();
    const ProcessResult client = Script("bindparam 1 ubigint -5 18446744073709551615\n"
                                        "exec SELECT ? AS big\n"
                                        "close\n"
                                        "unbindparams\n"
                                        "bindparam 1 slong 4 1\n"
                                        "bindparam 2 char 12 a\\0b\n"
                                        "exec SELECT ?, ? AS nul\n"
                                        "close\n"
                                        "unbindparams\n"
                                        "bindparam 1 ubigint -5 9223372036854775807\n"
                                        "exec SELECT ? AS big\n"
                                        "rows\n");
    EXPECT_CLEAN_RUN(client);
    EXPECT_EQ(
        (std::vector<std::string>{
            "SQLDriverConnect rc=0", "bindparam rc=0", "exec rc=-1",
            "diag 22003 10161 [Quintaris][Trino] (10161) The value of parameter 1 is outside the range of "
            "its SQL type.",
            "bindparam rc=0", "bindparam rc=0", "exec rc=-1",
            "diag 22018 10162 [Quintaris][Trino] (10162) The text of parameter 2 holds a NUL character, "
            "which a query text can't carry.",
            "bindparam rc=0", "exec rc=0", "row 9223372036854775807", "fetch rc=100"}),
        Velmo::TestUtils::SplitLines(client.m_stdout));
    const std::string requests = ReadRequests();
    EXPECT_FALSE(Contains(requests, "18446744073709551615"));
    EXPECT_FALSE(Contains(requests, "AS nul\\\""));
    EXPECT_TRUE(Contains(requests, "USING BIGINT '9223372036854775807'"));
}

// With SQL_ATTR_NOSCAN on, the text goes to the server as the application wrote it: neither the escapes nor
// TOP are rewritten; SQLNativeSql still rewrites. Off again, the same text is rewritten.
TEST_F(TrinoNativeSqlDMTest, NoScanSendsTheTextAsWritten)
{
    Start();
    const ProcessResult client = Script("setattr 2 1\n"
                                        "exec SELECT {fn UCASE('x')} AS v\n"
                                        "close\n"
                                        "exec SELECT TOP 1 name FROM tpch.tiny.nation\n"
                                        "close\n"
                                        "native SELECT {fn UCASE('x')} AS v\n"
                                        "setattr 2 0\n"
                                        "exec SELECT {fn UCASE('x')} AS w\n"
                                        "rows\n");
    EXPECT_CLEAN_RUN(client);
    const std::vector<std::string> lines = Velmo::TestUtils::SplitLines(client.m_stdout);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ("setattr rc=0", lines[1]);
    EXPECT_TRUE(Contains(client.m_stdout, "native rc=0 length=22 SELECT UPPER('x') AS v\n"))
        << client.m_stdout;
    EXPECT_TRUE(Contains(client.m_stdout, "setattr rc=0\nexec rc=0\nrow X\nfetch rc=100\n"))
        << client.m_stdout;
    const std::string requests = ReadRequests();
    EXPECT_TRUE(Contains(requests, "SELECT {fn UCASE('x')} AS v")) << requests;
    EXPECT_TRUE(Contains(requests, "SELECT TOP 1 name FROM tpch.tiny.nation")) << requests;
    EXPECT_FALSE(Contains(requests, "UPPER('x') AS v")) << requests;
    EXPECT_TRUE(Contains(requests, "SELECT UPPER('x') AS w")) << requests;
}
} // namespace
