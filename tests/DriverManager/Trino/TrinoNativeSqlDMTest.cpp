// What the shipped driver sends for ODBC escapes, TOP and parameter values, through unixODBC against the test
// server: each escaped statement answers as the same statement written in Trino's own SQL (pyodbc), integer
// parameters keep their SQL type, values the server can't be given are refused before they are sent, and
// SQL_ATTR_NOSCAN sends the text as written (DMClient and the server's request log).

#include "TrinoDMSupport.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace TrinoNativeSqlDMTestFile
{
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
  # A keyword may touch the literal its escape starts with.
  ("SELECT {d'2024-01-02'}, {ts'2024-01-02 03:04:05'}, {guid'12151fd2-7586-11e9-8f9e-2a86e4085a59'}",
   "SELECT DATE '2024-01-02', TIMESTAMP '2024-01-02 03:04:05', UUID '12151fd2-7586-11e9-8f9e-2a86e4085a59'"),
  ("SELECT count(*) FROM (VALUES 'A_B', 'AXB') t(v) WHERE v LIKE 'A\\_%' {escape'\\'}", "SELECT BIGINT '1'"),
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
    EXPECT_EQ("tables 2 True\nparameters ('cd', 'abc')\nparameters ('x', 1, 7, 6, 0)\ndone 28\n",
              python.m_stdout);
    // A TOP that a LIMIT can't express reaches the server as written.
    const ProcessResult percent = Python("try:\n"
                                         "    cursor.execute('SELECT TOP 2 PERCENT name FROM nation')\n"
                                         "except Exception:\n"
                                         "    print('refused')\n");
    EXPECT_EQ("refused\n", percent.m_stdout);
    EXPECT_TRUE(Contains(ReadRequests(), "SELECT TOP 2 PERCENT name FROM nation"));
}

// Every function the driver advertises (SQLGetInfo's function and interval masks) answers alike with each
// argument a parameter marker and with each a literal, and as the ODBC standard defines it: the statement
// keeps the application's markers in their number and order, whatever the rewrite of the function. Keyword
// arguments (an interval unit, a type, a precision) can't be markers. Every advertised bit has a case.
TEST_F(TrinoNativeSqlDMTest, AdvertisedFunctionsAnswerAlikeWithParameterMarkers)
{
    Start({}, {"Catalog=tpch", "Schema=tiny"});
    const ProcessResult python = Python(R"PY(
import datetime, math
d = datetime.date
ts = datetime.datetime
def lit(text, value):
    return (text, value)
def close(x):
    return lambda v: isinstance(v, float) and math.isclose(v, x, rel_tol=1e-15)
def is_a(kind):
    return lambda v: isinstance(v, kind)
S, N, T = 'SQL_STRING_FUNCTIONS', 'SQL_NUMERIC_FUNCTIONS', 'SQL_TIMEDATE_FUNCTIONS'
A, D = 'SQL_TIMEDATE_ADD_INTERVALS', 'SQL_TIMEDATE_DIFF_INTERVALS'
t0 = lit("{ts '2024-01-31 10:11:12'}", ts(2024, 1, 31, 10, 11, 12))
t1 = lit("{ts '2024-03-01 00:00:00'}", ts(2024, 3, 1))
# (mask, bit, statement with %s for the arguments, arguments: (literal, value) or a keyword, the answer or a test)
cases = [
  (S, 0x1, "{fn CONCAT(%s)}", [lit("'ab'", 'ab'), lit("'cd'", 'cd')], 'abcd'),
  (S, 0x4, "{fn LEFT(%s)}", [lit("'abcdef'", 'abcdef'), lit('2', 2)], 'ab'),
  (S, 0x4, "{fn LEFT(%s)}", [lit("'abc'", 'abc'), lit('10', 10)], 'abc'),
  (S, 0x8, "{fn LTRIM(%s)}", [lit("'  ab'", '  ab')], 'ab'),
  (S, 0x10, "{fn LENGTH(%s)}", [lit("'abc  '", 'abc  ')], 3),
  (S, 0x20, "{fn LOCATE(%s)}", [lit("'c'", 'c'), lit("'abcabc'", 'abcabc'), lit('4', 4)], 6),
  (S, 0x20, "{fn LOCATE(%s)}", [lit("'c'", 'c'), lit("'abcabc'", 'abcabc'), lit('1', 1)], 3),
  (S, 0x20, "{fn LOCATE(%s)}", [lit("'c'", 'c'), lit("'abcabc'", 'abcabc'), lit('7', 7)], 0),
  (S, 0x20, "{fn LOCATE(%s)}", [lit("'x'", 'x'), lit("'abcabc'", 'abcabc'), lit('2', 2)], 0),
  (S, 0x40, "{fn LCASE(%s)}", [lit("'AbC'", 'AbC')], 'abc'),
  (S, 0x100, "{fn REPLACE(%s)}", [lit("'abcabc'", 'abcabc'), lit("'b'", 'b'), lit("'xy'", 'xy')], 'axycaxyc'),
  (S, 0x200, "{fn RIGHT(%s)}", [lit("'abcdef'", 'abcdef'), lit('2', 2)], 'ef'),
  (S, 0x200, "{fn RIGHT(%s)}", [lit("'abc'", 'abc'), lit('10', 10)], 'abc'),
  (S, 0x200, "{fn RIGHT(%s)}", [lit("'abc'", 'abc'), lit('4', 4)], 'abc'),
  (S, 0x200, "{fn RIGHT(%s)}", [lit("'abc'", 'abc'), lit('0', 0)], ''),
  (S, 0x400, "{fn RTRIM(%s)}", [lit("'ab  '", 'ab  ')], 'ab'),
  (S, 0x800, "{fn SUBSTRING(%s)}", [lit("'abcdef'", 'abcdef'), lit('2', 2), lit('3', 3)], 'bcd'),
  (S, 0x1000, "{fn UCASE(%s)}", [lit("'abc'", 'abc')], 'ABC'),
  (S, 0x4000, "{fn CHAR(%s)}", [lit('65', 65)], 'A'),
  (S, 0x10000, "{fn LOCATE(%s)}", [lit("'c'", 'c'), lit("'abcabc'", 'abcabc')], 3),
  (S, 0x10000, "{fn LOCATE(%s)}", [lit("'x'", 'x'), lit("'abcabc'", 'abcabc')], 0),
  (N, 0x1, "{fn ABS(%s)}", [lit('-2.5E0', -2.5)], 2.5),
  (N, 0x2, "{fn ACOS(%s)}", [lit('0.5E0', 0.5)], close(math.acos(0.5))),
  (N, 0x4, "{fn ASIN(%s)}", [lit('0.5E0', 0.5)], close(math.asin(0.5))),
  (N, 0x8, "{fn ATAN(%s)}", [lit('0.5E0', 0.5)], close(math.atan(0.5))),
  (N, 0x10, "{fn ATAN2(%s)}", [lit('1E0', 1.0), lit('2E0', 2.0)], close(math.atan2(1, 2))),
  (N, 0x20, "{fn CEILING(%s)}", [lit('2.5E0', 2.5)], 3),
  (N, 0x40, "{fn COS(%s)}", [lit('0.5E0', 0.5)], close(math.cos(0.5))),
  (N, 0x100, "{fn EXP(%s)}", [lit('1E0', 1.0)], close(math.e)),
  (N, 0x200, "{fn FLOOR(%s)}", [lit('2.5E0', 2.5)], 2),
  (N, 0x400, "{fn LOG(%s)}", [lit('10E0', 10.0)], close(math.log(10))),
  (N, 0x800, "{fn MOD(%s)}", [lit('7', 7), lit('3', 3)], 1),
  (N, 0x2000, "{fn SIN(%s)}", [lit('0.5E0', 0.5)], close(math.sin(0.5))),
  (N, 0x4000, "{fn SQRT(%s)}", [lit('2E0', 2.0)], close(math.sqrt(2))),
  (N, 0x8000, "{fn TAN(%s)}", [lit('0.5E0', 0.5)], close(math.tan(0.5))),
  (N, 0x10000, "{fn PI(%s)}", [], close(math.pi)),
  (N, 0x20000, "{fn RAND(%s)}", [], lambda v: isinstance(v, float) and 0 <= v < 1),
  (N, 0x20000, "{fn RAND(%s)}", [lit('7', 7)], lambda v: isinstance(v, float) and 0 <= v < 1),
  (N, 0x40000, "{fn DEGREES(%s)}", [lit('1E0', 1.0)], close(math.degrees(1))),
  (N, 0x80000, "{fn LOG10(%s)}", [lit('1000E0', 1000.0)], close(3.0)),
  (N, 0x100000, "{fn POWER(%s)}", [lit('2E0', 2.0), lit('10E0', 10.0)], close(1024.0)),
  (N, 0x200000, "{fn RADIANS(%s)}", [lit('180E0', 180.0)], close(math.pi)),
  (N, 0x400000, "{fn ROUND(%s)}", [lit('2.567E0', 2.567), lit('2', 2)], close(2.57)),
  (T, 0x1, "{fn NOW(%s)}", [], is_a(ts)),
  (T, 0x2, "{fn CURDATE(%s)}", [], is_a(d)),
  (T, 0x4, "{fn DAYOFMONTH(%s)}", [lit("{d '2024-01-31'}", d(2024, 1, 31))], 31),
  (T, 0x8, "{fn DAYOFWEEK(%s)}", [lit("{d '2024-01-07'}", d(2024, 1, 7))], 1),
  (T, 0x8, "{fn DAYOFWEEK(%s)}", [lit("{d '2024-01-06'}", d(2024, 1, 6))], 7),
  (T, 0x10, "{fn DAYOFYEAR(%s)}", [lit("{d '2024-02-01'}", d(2024, 2, 1))], 32),
  (T, 0x20, "{fn MONTH(%s)}", [lit("{d '2024-02-01'}", d(2024, 2, 1))], 2),
  (T, 0x40, "{fn QUARTER(%s)}", [lit("{d '2024-05-01'}", d(2024, 5, 1))], 2),
  (T, 0x80, "{fn WEEK(%s)}", [lit("{d '2024-01-31'}", d(2024, 1, 31))], 5),
  (T, 0x100, "{fn YEAR(%s)}", [lit("{d '2024-01-31'}", d(2024, 1, 31))], 2024),
  (T, 0x200, "{fn CURTIME(%s)}", [], is_a(datetime.time)),
  (T, 0x400, "{fn HOUR(%s)}", [t0], 10),
  (T, 0x800, "{fn MINUTE(%s)}", [t0], 11),
  (T, 0x1000, "{fn SECOND(%s)}", [t0], 12),
  (T, 0x2000, "{fn TIMESTAMPADD(%s)}", ['SQL_TSI_DAY', lit('1', 1), t0], ts(2024, 2, 1, 10, 11, 12)),
  (T, 0x4000, "{fn TIMESTAMPDIFF(%s)}", ['SQL_TSI_DAY', t0, t1], 29),
  (T, 0x20000, "{fn CURRENT_DATE(%s)}", [], is_a(d)),
  (T, 0x40000, "{fn CURRENT_TIME(%s)}", [], is_a(datetime.time)),
  (T, 0x80000, "{fn CURRENT_TIMESTAMP(%s)}", [], is_a(ts)),
  (T, 0x80000, "{fn CURRENT_TIMESTAMP(%s)}", ['3'], is_a(ts)),
  ('SQL_SYSTEM_FUNCTIONS', 0x1, "{fn USER(%s)}", [], 'alice'),
  ('SQL_SYSTEM_FUNCTIONS', 0x2, "{fn DATABASE(%s)}", [], 'tpch'),
  ('SQL_SYSTEM_FUNCTIONS', 0x4, "{fn IFNULL(%s)}", [lit('NULL', None), lit("'z'", 'z')], 'z'),
  ('SQL_SYSTEM_FUNCTIONS', 0x4, "{fn IFNULL(%s)}", [lit("'x'", 'x'), lit("'z'", 'z')], 'x'),
  ('SQL_CONVERT_FUNCTIONS', 0x2, "CAST(%s AS integer)", [lit("'12'", '12')], 12),
  ('SQL_SQL92_STRING_FUNCTIONS', 0x2, "LOWER(%s)", [lit("'AbC'", 'AbC')], 'abc'),
  ('SQL_SQL92_STRING_FUNCTIONS', 0x4, "UPPER(%s)", [lit("'abc'", 'abc')], 'ABC'),
  ('SQL_SQL92_DATETIME_FUNCTIONS', 0x1, "CURRENT_DATE%s", [], is_a(d)),
  ('SQL_SQL92_DATETIME_FUNCTIONS', 0x2, "CURRENT_TIME%s", [], lambda v: v is not None),
  ('SQL_SQL92_DATETIME_FUNCTIONS', 0x4, "CURRENT_TIMESTAMP%s", [], is_a(str)),
  (A, 0x1, "{fn TIMESTAMPADD(%s)}", ['SQL_TSI_FRAC_SECOND', lit('5000000', 5000000),
                                     lit("{ts '2024-01-31 10:11:12.001'}", ts(2024, 1, 31, 10, 11, 12, 1000))],
   ts(2024, 1, 31, 10, 11, 12, 6000)),
  (D, 0x1, "{fn TIMESTAMPDIFF(%s)}", ['SQL_TSI_FRAC_SECOND', t0, lit("{ts '2024-01-31 10:11:13.5'}",
   ts(2024, 1, 31, 10, 11, 13, 500000))], 1500000000),
]
# Each interval: t0 plus 2 of it, and the whole ones from t0 to t1 (29 days 13:48:48).
for unit, bit, added, diff in [('SECOND', 0x2, ts(2024, 1, 31, 10, 11, 14), 2555328),
                               ('MINUTE', 0x4, ts(2024, 1, 31, 10, 13, 12), 42588),
                               ('HOUR', 0x8, ts(2024, 1, 31, 12, 11, 12), 709),
                               ('DAY', 0x10, ts(2024, 2, 2, 10, 11, 12), 29),
                               ('WEEK', 0x20, ts(2024, 2, 14, 10, 11, 12), 4),
                               ('MONTH', 0x40, ts(2024, 3, 31, 10, 11, 12), 1),
                               ('QUARTER', 0x80, ts(2024, 7, 31, 10, 11, 12), 0),
                               ('YEAR', 0x100, ts(2026, 1, 31, 10, 11, 12), 0)]:
    cases.append((A, bit, "{fn TIMESTAMPADD(%s)}", ['SQL_TSI_' + unit, lit('2', 2), t0], added))
    cases.append((D, bit, "{fn TIMESTAMPDIFF(%s)}", ['SQL_TSI_' + unit, t0, t1], diff))

def answer(sql, values):
    row = cursor.execute('SELECT ' + sql, *values).fetchone()
    return (type(row[0]).__name__, row[0])
masks = {}
for mask, bit, text, arguments, expected in cases:
    if mask not in masks:
        masks[mask] = c.getinfo(getattr(pyodbc, mask))
    if not masks[mask] & bit:
        print('not advertised', mask, hex(bit), text)
    literal = text % ', '.join(a if isinstance(a, str) else a[0] for a in arguments)
    markers = text % ', '.join(a if isinstance(a, str) else '?' for a in arguments)
    values = [a[1] for a in arguments if not isinstance(a, str)]
    try:
        want = answer(literal, [])
        got = answer(markers, values)
    except Exception as e:
        print('error', markers, values, e)
        continue
    if not (expected(want[1]) if callable(expected) else want[1] == expected):
        print('wrong', literal, want)
    if got != want and not (callable(expected) and expected(got[1]) and got[0] == want[0]):
        print('differs', markers, values, got, want)
for mask, value in sorted(masks.items()):
    covered = 0
    for case in cases:
        covered |= case[1] if case[0] == mask else 0
    if value & ~covered:
        print('no case for', mask, hex(value & ~covered))
print('done', len(cases))
)PY");
    EXPECT_CLEAN_RUN(python);
    EXPECT_EQ("done 91\n", python.m_stdout);
    // The markers went as the application wrote them, the values in their order.
    const std::string requests = ReadRequests();
    EXPECT_TRUE(Contains(requests, "POSITION((?) IN (?))"));
    EXPECT_TRUE(Contains(requests, "USING 'c', 'abcabc'"));
}

// CONVERT and the current date-time functions answer the values and SQL types ODBC defines, with literal
// arguments and with markers: a conversion to SQL_CHAR or SQL_WCHAR keeps the whole text, SQL_FLOAT is double
// precision, SQL_NUMERIC converts as SQL_DECIMAL does; NOW, CURRENT_TIMESTAMP, CURTIME and CURRENT_TIME are a
// timestamp and a time without time zone (SQL_TYPE_TIMESTAMP 93, SQL_TYPE_TIME 92), with the precision given.
TEST_F(TrinoNativeSqlDMTest, ConversionsAndCurrentTimesHaveOdbcsValuesAndTypes)
{
    Start();
    const ProcessResult client =
        Script("exec SELECT {fn CONVERT('abc', SQL_CHAR)}, {fn CONVERT('abc', SQL_WCHAR)}, "
               "{fn CONVERT(123456789.123, SQL_FLOAT)}, {fn CONVERT(123456789.123, SQL_NUMERIC)}, "
               "{fn CONVERT(123456789.123, SQL_DECIMAL)}\n"
               "columns\n"
               "rows\n"
               "close\n"
               "bindparam 1 char 12 abc\n"
               "bindparam 2 char 12 abc\n"
               "bindparam 3 char 8 123456789.123\n"
               "bindparam 4 char 8 123456789.123\n"
               "bindparam 5 char 8 123456789.123\n"
               "exec SELECT {fn CONVERT(?, SQL_CHAR)}, {fn CONVERT(?, SQL_WCHAR)}, {fn CONVERT(?, SQL_FLOAT)}, "
               "{fn CONVERT(?, SQL_NUMERIC)}, {fn CONVERT(?, SQL_DECIMAL)}\n"
               "columns\n"
               "rows\n"
               "close\n"
               "unbindparams\n"
               "exec SELECT {fn NOW()}, {fn CURRENT_TIMESTAMP()}, {fn CURRENT_TIMESTAMP(6)}, {fn CURTIME()}, "
               "{fn CURRENT_TIME(0)}\n"
               "columns\n"
               "rows\n");
    EXPECT_CLEAN_RUN(client);
    std::vector<std::string> lines = Velmo::TestUtils::SplitLines(client.m_stdout);
    ASSERT_EQ(33u, lines.size()) << client.m_stdout;
    // The current date and time, each at its precision.
    EXPECT_TRUE(std::regex_match(lines[31], std::regex(R"(row (\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\|){2})"
                                                       R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{6}\|)"
                                                       R"(\d\d:\d\d:\d\d\.\d{3}\|\d\d:\d\d:\d\d)")))
        << lines[31];
    lines.erase(lines.begin() + 31);
    const std::vector<std::string> converted = {
        "columns rc=0 count=5",
        "column 1 rc=0 name=_col0 type=-9 size=2048 digits=0 nullable=1",
        "column 2 rc=0 name=_col1 type=-9 size=2048 digits=0 nullable=1",
        "column 3 rc=0 name=_col2 type=8 size=53 digits=0 nullable=1",
        "column 4 rc=0 name=_col3 type=3 size=38 digits=0 nullable=1",
        "column 5 rc=0 name=_col4 type=3 size=38 digits=0 nullable=1",
        "row abc|abc|123456789.123|123456789|123456789",
        "fetch rc=100"};
    std::vector<std::string> expected = {"SQLDriverConnect rc=0", "exec rc=0"};
    expected.insert(expected.end(), converted.begin(), converted.end());
    expected.insert(expected.end(), 5, "bindparam rc=0");
    expected.push_back("exec rc=0");
    expected.insert(expected.end(), converted.begin(), converted.end());
    expected.insert(expected.end(), {"exec rc=0", "columns rc=0 count=5",
                                     "column 1 rc=0 name=_col0 type=93 size=23 digits=3 nullable=1",
                                     "column 2 rc=0 name=_col1 type=93 size=23 digits=3 nullable=1",
                                     "column 3 rc=0 name=_col2 type=93 size=26 digits=6 nullable=1",
                                     "column 4 rc=0 name=_col3 type=92 size=12 digits=3 nullable=1",
                                     "column 5 rc=0 name=_col4 type=92 size=8 digits=0 nullable=1", "fetch rc=100"});
    EXPECT_EQ(expected, lines);
}

// CONVERT to each ODBC 3 type name ODBC lists for it (SQL_TYPE_DATE and the other date-time names, every
// interval, SQL_LONGVARBINARY, SQL_GUID) answers as a CAST to the Trino type that holds the type, with a
// literal argument and with a marker: the server's typeof and value for the escaped call equal those of the
// CAST written out, and typeof names the type. Interval arguments are literals here (pyodbc has no interval
// parameters); bound intervals go through CONVERT in the parameter rules tests.
TEST_F(TrinoNativeSqlDMTest, ConvertToEveryOdbc3TypeNameCastsToTheTrinoTypeThatHoldsIt)
{
    Start();
    const ProcessResult python = Python(R"PY(
DS, YM = 'interval day to second', 'interval year to month'
cases = [
  # (ODBC type name, Trino type, typeof of the answer, argument literal, its value as a marker or None)
  ('SQL_TYPE_DATE', 'date', 'date', "'2024-02-29'", '2024-02-29'),
  ('SQL_TYPE_TIME', 'time', 'time(3)', "'10:11:12.5'", '10:11:12.5'),
  ('SQL_TYPE_TIMESTAMP', 'timestamp', 'timestamp(3)', "'2024-02-29 10:11:12'", '2024-02-29 10:11:12'),
  ('SQL_LONGVARBINARY', 'varbinary', 'varbinary', "'abc'", 'abc'),
  ('SQL_GUID', 'uuid', 'uuid', "'12151fd2-7586-11e9-8f9e-2a86e4085a59'", '12151fd2-7586-11e9-8f9e-2a86e4085a59'),
  ('SQL_INTERVAL_YEAR', '"%s"' % YM, YM, "INTERVAL '3' YEAR", None),
  ('SQL_INTERVAL_MONTH', '"%s"' % YM, YM, "INTERVAL '14' MONTH", None),
  ('SQL_INTERVAL_YEAR_TO_MONTH', '"%s"' % YM, YM, "INTERVAL '1-2' YEAR TO MONTH", None),
  ('SQL_INTERVAL_DAY', '"%s"' % DS, DS, "INTERVAL '3' DAY", None),
  ('SQL_INTERVAL_HOUR', '"%s"' % DS, DS, "INTERVAL '49' HOUR", None),
  ('SQL_INTERVAL_MINUTE', '"%s"' % DS, DS, "INTERVAL '1501' MINUTE", None),
  ('SQL_INTERVAL_SECOND', '"%s"' % DS, DS, "INTERVAL '90061.5' SECOND", None),
  ('SQL_INTERVAL_DAY_TO_HOUR', '"%s"' % DS, DS, "INTERVAL '1 02' DAY TO HOUR", None),
  ('SQL_INTERVAL_DAY_TO_MINUTE', '"%s"' % DS, DS, "INTERVAL '1 02:03' DAY TO MINUTE", None),
  ('SQL_INTERVAL_DAY_TO_SECOND', '"%s"' % DS, DS, "INTERVAL '1 02:03:04.5' DAY TO SECOND", None),
  ('SQL_INTERVAL_HOUR_TO_MINUTE', '"%s"' % DS, DS, "INTERVAL '26:03' HOUR TO MINUTE", None),
  ('SQL_INTERVAL_HOUR_TO_SECOND', '"%s"' % DS, DS, "INTERVAL '26:03:04.5' HOUR TO SECOND", None),
  ('SQL_INTERVAL_MINUTE_TO_SECOND', '"%s"' % DS, DS, "INTERVAL '1563:04.5' MINUTE TO SECOND", None),
]
def answer(expression, values, kind):
    # Intervals come back as text: pyodbc reads no interval.
    shown = ('CAST(%s AS varchar)' if kind.startswith('interval') else '%s') % expression
    row = cursor.execute('SELECT typeof(%s), %s' % (expression, shown), *(values * 2)).fetchone()
    return tuple(row)
for name, trino, kind, literal, value in cases:
    for argument, values in ((literal, []), ('?', [value])) if value is not None else ((literal, []),):
        try:
            got = answer('{fn CONVERT(%s, %s)}' % (argument, name), values, kind)
        except Exception as e:
            print('error', name, argument, e)
            continue
        want = answer('CAST(%s AS %s)' % (argument, trino), values, kind)
        if got != want or got[0] != kind:
            print('differs', name, argument, got, want)
print('done', len(cases))
)PY");
    EXPECT_CLEAN_RUN(python);
    EXPECT_EQ("done 18\n", python.m_stdout);
}

// CONVERT to each of ODBC's interval types gives the value with the meaning of the type's fields: a
// character literal read with those fields, a number (signed, or with no digit before its point) as that many
// units of a single-field type (three hours, not three days; half a minute). The oracle is the fields' arithmetic, compared with the value pyodbc reads (the driver's
// SQL_INTERVAL_STRUCT as C BINARY, turned into months or milliseconds). A number has no meaning for a type of
// several fields: the escape is refused (HYC00); a marker's value, whose type the rewriting can't know, reads
// back as its interval or fails, never as another value.
TEST_F(TrinoNativeSqlDMTest, ConvertToAnIntervalTypeKeepsTheMeaningOfItsFields)
{
    Start();
    const ProcessResult python = Python(R"PY(
import struct
def day_to_second(data):
    day, hour, minute, second, fraction, negative = struct.unpack('<5I?3x', data)
    return ('ms', (-1 if negative else 1) * ((((day * 24 + hour) * 60 + minute) * 60 + second) * 1000 + fraction))
def year_to_month(data):
    year, month, negative = struct.unpack('<2I?3x', data)
    return ('months', (-1 if negative else 1) * (year * 12 + month))
c.add_output_converter(pyodbc.SQL_INTERVAL_DAY_TO_SECOND, day_to_second)
c.add_output_converter(pyodbc.SQL_INTERVAL_YEAR_TO_MONTH, year_to_month)
S, M, H, D = 1000, 60000, 3600000, 86400000
cases = [
  ('SQL_INTERVAL_YEAR', "'5'", ('months', 60)),
  ('SQL_INTERVAL_YEAR', '5', ('months', 60)),
  ('SQL_INTERVAL_MONTH', "'14'", ('months', 14)),
  ('SQL_INTERVAL_MONTH', '-14', ('months', -14)),
  ('SQL_INTERVAL_YEAR_TO_MONTH', "'1-2'", ('months', 14)),
  ('SQL_INTERVAL_DAY', "'3'", ('ms', 3 * D)),
  ('SQL_INTERVAL_DAY', '3', ('ms', 3 * D)),
  ('SQL_INTERVAL_HOUR', "'3'", ('ms', 3 * H)),
  ('SQL_INTERVAL_HOUR', "'-3'", ('ms', -3 * H)),
  ('SQL_INTERVAL_HOUR', '3', ('ms', 3 * H)),
  ('SQL_INTERVAL_HOUR', '+3', ('ms', 3 * H)),
  ('SQL_INTERVAL_MINUTE', "'90'", ('ms', 90 * M)),
  ('SQL_INTERVAL_MINUTE', '90', ('ms', 90 * M)),
  ('SQL_INTERVAL_MINUTE', '.5', ('ms', 30 * S)),
  ('SQL_INTERVAL_SECOND', "'7.5'", ('ms', 7500)),
  ('SQL_INTERVAL_SECOND', '2.5', ('ms', 2500)),
  ('SQL_INTERVAL_DAY_TO_HOUR', "'1 02'", ('ms', D + 2 * H)),
  ('SQL_INTERVAL_DAY_TO_MINUTE', "'1 02:03'", ('ms', D + 2 * H + 3 * M)),
  ('SQL_INTERVAL_DAY_TO_SECOND', "'1 02:03:04.5'", ('ms', D + 2 * H + 3 * M + 4500)),
  ('SQL_INTERVAL_HOUR_TO_MINUTE', "'26:03'", ('ms', 26 * H + 3 * M)),
  ('SQL_INTERVAL_HOUR_TO_SECOND', "'26:03:04.25'", ('ms', 26 * H + 3 * M + 4250)),
  ('SQL_INTERVAL_MINUTE_TO_SECOND', "'2:03'", ('ms', 2 * M + 3 * S)),
  # an interval already keeps its value
  ('SQL_INTERVAL_HOUR', "INTERVAL '49' HOUR", ('ms', 49 * H)),
  ('SQL_INTERVAL_MINUTE_TO_SECOND', "{INTERVAL '2:03' MINUTE TO SECOND}", ('ms', 2 * M + 3 * S)),
]
def outcome(sql, *values):
    try:
        return cursor.execute(sql, *values).fetchone()[0]
    except pyodbc.Error as e:
        return ('error', e.args[0])
for name, argument, want in cases:
    got = outcome('SELECT {fn CONVERT(%s, %s)}' % (argument, name))
    if got != want:
        print('differs', name, argument, got, want)
for name in ('SQL_INTERVAL_HOUR_TO_MINUTE', 'SQL_INTERVAL_DAY_TO_SECOND', 'SQL_INTERVAL_YEAR_TO_MONTH'):
    got = outcome('SELECT {fn CONVERT(3, %s)}' % name)
    print(name, got[0], got[1] if got[0] == 'error' else '')
for name, value in (('SQL_INTERVAL_HOUR', 3), ('SQL_INTERVAL_HOUR', '3'), ('SQL_INTERVAL_MINUTE_TO_SECOND', '2:03')):
    got = outcome('SELECT {fn CONVERT(?, %s)}' % name, value)
    print(name, repr(value), got[0])
print('done', len(cases))
)PY");
    EXPECT_CLEAN_RUN(python);
    EXPECT_EQ("SQL_INTERVAL_HOUR_TO_MINUTE error HYC00\n"
              "SQL_INTERVAL_DAY_TO_SECOND error HYC00\n"
              "SQL_INTERVAL_YEAR_TO_MONTH error HYC00\n"
              "SQL_INTERVAL_HOUR 3 error\n"
              "SQL_INTERVAL_HOUR '3' error\n"
              "SQL_INTERVAL_MINUTE_TO_SECOND '2:03' error\n"
              "done 24\n",
              python.m_stdout);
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
} // namespace TrinoNativeSqlDMTestFile
