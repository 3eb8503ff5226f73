// The shipped driver through pyodbc: every Trino type as its Python object, parameters of every Python type,
// executemany with and without parameter arrays, transactions, sessions, roles and USE, prepared statements
// in header and body mode (with a "$zstd:" statement), and many rows over many pages.

#include "TrinoDMSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TrinoPyodbcDMTestFile
{
namespace
{
using Velmo::TestUtils::Contains;
using Velmo::TestUtils::CountOf;
using Velmo::TestUtils::ProcessResult;

class TrinoPyodbcDMTest : public Velmo::TrinoDM::TrinoDMTest
{
};

// pyodbc can't fetch intervals itself (HY106): an output converter takes them as C BINARY, the driver's
// SQL_INTERVAL_STRUCT (day, hour, minute, second, fraction in the column's seconds precision, sign; year,
// month, sign).
constexpr const char INTERVAL_CONVERTERS[] = R"(
import struct
def day_to_second(data):
    day, hour, minute, second, fraction, negative = struct.unpack('<5I?3x', data)
    return '%s%d %02d:%02d:%02d.%03d' % ('-' if negative else '', day, hour, minute, second, fraction)
def year_to_month(data):
    year, month, negative = struct.unpack('<2I?3x', data)
    return '%s%d-%d' % ('-' if negative else '', year, month)
c.add_output_converter(pyodbc.SQL_INTERVAL_DAY_TO_SECOND, lambda v: None if v is None else day_to_second(v))
c.add_output_converter(pyodbc.SQL_INTERVAL_YEAR_TO_MONTH, lambda v: None if v is None else year_to_month(v))
)";

TEST_F(TrinoPyodbcDMTest, EveryTypeArrivesAsItsPythonObject)
{
    Start();
    // The oracle is the seed data written as Python values; a value must have the expected type and value
    // (NaN by isnan; decimals by value, as pyodbc reads them from text). pyodbc keeps microseconds of
    // time(9)/timestamp(9).
    const ProcessResult python = Python(std::string(INTERVAL_CONVERTERS) + R"(
import datetime, math
from decimal import Decimal as D
d, t, dt = datetime.date, datetime.time, datetime.datetime
expected = [
  (1, True, 127, 32767, 2147483647, 9223372036854775807, 1.5, 3.141592653589793, D('12345678.90'),
   D('12345678901234567890123456789012345678'), D('1234567890123456789012345678.1234567890'), 'hello',
   'variable text', 'abc       ', b'\x00\x01binary\xff', '{"a":1,"b":[true,null]}', d(2024, 1, 31), t(10, 11, 12),
   t(10, 11, 12, 123000), t(10, 11, 12, 123456), t(10, 11, 12, 123456), '10:11:12.123+01:00',
   dt(2024, 1, 31, 10, 11, 12), dt(2024, 1, 31, 10, 11, 12, 123000), dt(2024, 1, 31, 10, 11, 12, 123456),
   dt(2024, 1, 31, 10, 11, 12, 123456), '2024-01-31 10:11:12.123 UTC', '2024-01-31 10:11:12.123456 Europe/Berlin',
   '1-2', '3 04:05:06.789', '[1,2,3]', '{"k1":1,"k2":null}', '[7,"seven"]', '12151fd2-7586-11e9-8f9e-2a86e4085a59',
   '192.168.0.1'),
  (2,) + (None,) * 34,
  (3, False, -128, -32768, -2147483648, -9223372036854775808, -0.25, 1e300, D('-0.01'),
   D('-99999999999999999999999999999999999999'), D('-0.0000000001'), '\u00fcn\u00efc\u00f8d\u00e9 \u2713', '',
   'x         ', b'', '[]', d(1970, 1, 1), t(0, 0), t(23, 59, 59, 999000), t(0, 0, 0, 1), t(23, 59, 59, 999999),
   '00:00:00.000-05:30', dt(1970, 1, 1), dt(1999, 12, 31, 23, 59, 59, 999000), dt(2000, 2, 29, 12, 0, 0, 1),
   dt(1900, 1, 1), '2000-01-01 00:00:00.000 America/New_York', '2038-01-19 03:14:07.000000 +02:00', '-0-11',
   '-1 00:00:00.001', '[]', '{}', '[null,null]', '00000000-0000-0000-0000-000000000000', '2001:db8::1'),
  (4, True, 0, 0, 0, 0, float('nan'), float('-inf'), D('0.00'), D('0'), D('0E-10'), "it's", 'tab\tnew\nline',
   'padded    ', b'abc', '"string"', d(9999, 12, 31), t(12, 0), t(12, 0, 0, 500000), t(12, 0, 0, 500000),
   t(12, 0, 0, 500000), '12:00:00.500+00:00', dt(9999, 12, 31, 23, 59, 59), dt(9999, 12, 31, 23, 59, 59, 999000),
   dt(9999, 12, 31, 23, 59, 59, 999999), dt(9999, 12, 31, 23, 59, 59, 999999), '9999-12-31 23:59:59.999 UTC',
   '9999-12-31 23:59:59.999999 UTC', '100-0', '0 00:00:00.000', '[null]', '{"a":0}', '[0,""]',
   'ffffffff-ffff-ffff-ffff-ffffffffffff', '::1')]
cursor.execute('SELECT * FROM memory.default.all_types ORDER BY id')
names = [column[0] for column in cursor.description]
rows = cursor.fetchall()
print('rows', len(rows))
for want, got in zip(expected, rows):
    for name, w, g in zip(names, want, got):
        same = (type(w) is type(g)) and ((isinstance(w, float) and math.isnan(w) and math.isnan(g)) or w == g)
        if not (same or (w is None and g is None)):
            print('row', want[0], name, repr(w), repr(g))
print('done')
)");
    EXPECT_CLEAN_RUN(python);
    EXPECT_EQ("rows 4\ndone\n", python.m_stdout);
}

TEST_F(TrinoPyodbcDMTest, ParametersOfEveryPythonTypeComeBackAsTheirValues)
{
    Start();
    // Each value as "SELECT ?" and as an INSERT into a column of its type. pyodbc binds a time as
    // SQL_TYPE_TIME (no fraction) and a datetime with the precision of the driver's TIMESTAMP type
    // information (nine digits): SELECT ? gives its microseconds back, a timestamp(3) column keeps
    // milliseconds.
    const ProcessResult python = Python(R"(
import datetime, math
from decimal import Decimal as D
cases = [
  ('bigint', 42, 42), ('bigint', 2**40, 2**40), ('bigint', -2**63, -2**63), ('double', 1.5, 1.5),
  ('double', float('nan'), float('nan')), ('double', float('inf'), float('inf')),
  ('double', float('-inf'), float('-inf')), ('decimal(8,3)', D('-12345.678'), D('-12345.678')),
  ('decimal(29,9)', D('12345678901234567890.123456789'), D('12345678901234567890.123456789')),
  ('varchar', 'Gr\u00fc\u00dfe \u20ac \U0001F600', 'Gr\u00fc\u00dfe \u20ac \U0001F600'), ('varchar', '', ''),
  ('varchar', "O'Brien", "O'Brien"), ('varbinary', b'\x00\xffAB', b'\x00\xffAB'),
  ('date', datetime.date(2024, 2, 29), datetime.date(2024, 2, 29)),
  ('time(0)', datetime.time(13, 45, 30, 123456), datetime.time(13, 45, 30)),
  ('timestamp(3)', datetime.datetime(2024, 2, 29, 13, 45, 30, 123456), datetime.datetime(2024, 2, 29, 13, 45, 30, 123000),
   datetime.datetime(2024, 2, 29, 13, 45, 30, 123456)),
  ('boolean', True, True), ('boolean', False, False), ('varchar', None, None), ('bigint', None, None)]
def same(w, g):
    return (type(w) is type(g) and ((isinstance(w, float) and math.isnan(w) and math.isnan(g)) or w == g)) or \
        (w is None and g is None)
for number, (sqltype, value, back, *selected) in enumerate(cases):
    cursor.execute('SELECT ?', value)
    got = cursor.fetchone()[0]
    if not same(selected[0] if selected else back, got):
        print('select', number, repr(value), repr(got))
    cursor.execute('CREATE TABLE memory.default.p%d (v %s)' % (number, sqltype))
    cursor.execute('INSERT INTO memory.default.p%d VALUES (?)' % number, value)
    count = cursor.rowcount
    got = cursor.execute('SELECT v FROM memory.default.p%d' % number).fetchone()[0]
    if count != 1 or not same(back, got):
        print('insert', number, repr(value), count, repr(got))
    cursor.execute('DROP TABLE memory.default.p%d' % number)
print('done', len(cases))
)");
    EXPECT_CLEAN_RUN(python);
    EXPECT_EQ("done 20\n", python.m_stdout);
}

TEST_F(TrinoPyodbcDMTest, FastExecutemanyBindsByTheDescribedParametersAndInsertsEveryType)
{
    Start();
    // fast_executemany (pandas' to_sql uses it) binds each parameter by SQLDescribeParam's type, size and
    // digits and checks the value against them before anything is sent, so a description narrower than the
    // column refuses values that it holds. The rows of all_types with values, NULLs and extremes (row 4's
    // interval of 100 years needs a leading precision above the default of 2) go into copies of the table
    // with and without it, and read back as they were read: pyodbc's time parameter (SQL_TIME_STRUCT) has no
    // fraction, and it scales a Decimal in the thread's decimal context, so that context gets room for 38
    // digits.
    const ProcessResult python = Python(std::string(INTERVAL_CONVERTERS) + R"(
import datetime, decimal, math
decimal.getcontext().prec = 50
rows = cursor.execute('SELECT * FROM memory.default.all_types ORDER BY id').fetchall()
names = [column[0] for column in cursor.description]
expected = [tuple(v.replace(microsecond=0) if isinstance(v, datetime.time) else v for v in row) for row in rows]
def same(w, g):
    return type(w) is type(g) and (w == g or (isinstance(w, float) and math.isnan(w) and math.isnan(g)))
for fast in (False, True):
    table = 'memory.default.typed_%d' % fast
    cursor.execute('CREATE TABLE %s AS SELECT * FROM memory.default.all_types WITH NO DATA' % table)
    cursor.fast_executemany = fast
    cursor.executemany('INSERT INTO %s VALUES (%s)' % (table, ', '.join('?' * len(names))), rows)
    back = cursor.execute('SELECT * FROM %s ORDER BY id' % table).fetchall()
    print('fast' if fast else 'slow', len(back), [(b[0], n, w, g) for w, b in zip(expected, back)
                                                  for n, w, g in zip(names, w, b) if not same(w, g)])
)");
    EXPECT_CLEAN_RUN(python);
    EXPECT_EQ("slow 4 []\nfast 4 []\n", python.m_stdout);
    // The fast rows went as one EXECUTE each, the decimals whole.
    const std::string requests = ReadRequests();
    EXPECT_EQ(8u, CountOf(requests, "EXECUTE stmt")) << requests.substr(0, 4000);
    EXPECT_EQ(2u, CountOf(requests, "DECIMAL '1234567890123456789012345678.1234567890'"));
    EXPECT_EQ(2u, CountOf(requests, "DECIMAL '-99999999999999999999999999999999999999'"));
}

TEST_F(TrinoPyodbcDMTest, FastExecutemanyInsertsEveryValueItsColumnTakes)
{
    Start();
    // What fast_executemany binds by the description must hold every value of the column: text with
    // characters outside the BMP (two UTF-16 code units each) up to a varchar(n) or char(n) length, text and
    // bytes longer than any stand-in length (pyodbc sends a value of a parameter described without a size at
    // execution), and intervals of the server's range: year to month whole, day to second up to 999,999,999
    // days, and with eight day digits when negative (ODBC's column size counts no sign, and pyodbc's buffer
    // holds the column size). The same rows go in with plain executemany; both read back as written.
    const ProcessResult python = Python(std::string(INTERVAL_CONVERTERS) + R"(
rows = [(1, 'abcd\U0001F600', 'a\U0001F600b', 'x' * 9999 + '\U0001F600', bytes(range(256)) * 40, '100-0',
         '1000 00:00:00.000'),
        (2, '\U0001F600' * 5, '\U0001F600' * 3, '\u20ac' * 5000, b'\xff' * 3000, '-178956970-7',
         '-99999999 23:59:59.999'),
        (3, '', 'c', '', b'', '178956970-7', '999999999 23:59:59.999'),
        (4, None, None, None, None, None, None)]
# char(3) pads its values with blanks.
expected = [row[:2] + (None if row[2] is None else row[2].ljust(3),) + row[3:] for row in rows]
for fast in (False, True):
    table = 'memory.default.wide_%d' % fast
    cursor.execute('CREATE TABLE %s (k integer, v varchar(5), c char(3), u varchar, b varbinary, '
                   'y interval year to month, d interval day to second)' % table)
    cursor.fast_executemany = fast
    cursor.executemany('INSERT INTO %s VALUES (?, ?, ?, ?, ?, ?, ?)' % table, rows)
    back = [tuple(row) for row in cursor.execute('SELECT * FROM %s ORDER BY k' % table).fetchall()]
    print('fast' if fast else 'slow', len(back), [(b[0], i) for w, b in zip(expected, back)
                                                  for i, (x, y) in enumerate(zip(w, b)) if x != y])
)");
    EXPECT_CLEAN_RUN(python);
    EXPECT_EQ("slow 4 []\nfast 4 []\n", python.m_stdout);
}

TEST_F(TrinoPyodbcDMTest, FastExecutemanyAfterAnExecuteOnTheSameCursorStoresEveryRow)
{
    Start();
    // pyodbc's execute binds short values (ColumnSize from the values) to the statement it prepared; a
    // fast_executemany of the same text on that cursor reuses the prepared statement and binds its buffers by
    // SQLDescribeParam, which describes the parameters as the data source does, not as they were bound: every
    // row is stored, 6,000 characters too. The oracle is a second cursor's read of the table.
    const ProcessResult python = Python(R"(
cursor.execute('CREATE TABLE memory.default.reused (k integer, t varchar, v varchar(6000))')
insert = 'INSERT INTO memory.default.reused VALUES (?, ?, ?)'
cursor.execute(insert, 1, 'abcd', 'e')
cursor.fast_executemany = True
rows = [(2, 'x' * 6000, 'y' * 6000), (3, '\u20ac' * 6000, '\u00e9' * 6000), (4, 'z', None), (5, None, 'w' * 10)]
try:
    cursor.executemany(insert, rows)
    print('stored')
except pyodbc.Error as error:
    print('error', error)
other = c.cursor()
back = [tuple(row) for row in other.execute('SELECT k, t, v FROM memory.default.reused ORDER BY k').fetchall()]
print(len(back), [(w[0], i) for w, g in zip([(1, 'abcd', 'e')] + rows, back) for i, (x, y) in enumerate(zip(w, g))
                  if x != y])
)");
    EXPECT_CLEAN_RUN(python);
    EXPECT_EQ("stored\n5 []\n", python.m_stdout);
}

TEST_F(TrinoPyodbcDMTest, AValueLongerThanItsVarcharOrCharColumnIsRefusedByTheServer)
{
    Start();
    // As a Trino server does: a value that needs more characters than a varchar(n) or char(n) column holds,
    // trailing blanks not counted, fails the INSERT or UPDATE (INVALID_CAST_ARGUMENT) and nothing of it is
    // stored; trailing blanks beyond the length are cut. Values as literals and as parameters.
    const ProcessResult python = Python(R"py(
cursor.execute('CREATE TABLE memory.default.short (k integer, v varchar(3), c char(3))')
def attempt(sql, *parameters):
    try:
        cursor.execute(sql, *parameters)
        return 'ok %d' % cursor.rowcount
    except pyodbc.Error as error:
        return error.args[0] + (' truncate' if 'Cannot truncate non-space characters' in error.args[1] else '')
print(attempt("INSERT INTO memory.default.short VALUES (1, 'abcdef', 'x')"))
print(attempt("INSERT INTO memory.default.short VALUES (?, ?, ?)", 2, 'abcd', 'x'))
print(attempt("INSERT INTO memory.default.short VALUES (?, ?, ?)", 3, 'abc', 'wxyz'))
print(attempt("INSERT INTO memory.default.short VALUES (?, ?, ?)", 4, 'ab    ', 'xyz   '))
print(attempt("UPDATE memory.default.short SET v = ? WHERE k = 4", 'abcd'))
print(attempt("UPDATE memory.default.short SET c = 'pq  ' WHERE k = 4"))
print([tuple(r) for r in cursor.execute('SELECT k, v, c, length(v) FROM memory.default.short ORDER BY k')])
)py");
    EXPECT_CLEAN_RUN(python);
    EXPECT_EQ("HY000 truncate\nHY000 truncate\nHY000 truncate\nok 1\nHY000 truncate\nok 1\n"
              "[(4, 'ab ', 'pq ', 3)]\n",
              python.m_stdout);
}

// The server's two ways of carrying prepared statements: names and texts in headers (a current server) or
// in the request body (--version 0.213-e).
class TrinoPreparedModesDMTest : public TrinoPyodbcDMTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(TrinoPreparedModesDMTest, ExecutemanyWithAndWithoutParameterArraysAndALongCompressedStatement)
{
    const bool isBody = std::string("body") == GetParam();
    Start(isBody ? std::vector<std::string>{"--version", "0.213-e"} : std::vector<std::string>{});
    const ProcessResult python = Python(R"(
import datetime
rows = [(i, None if i % 3 == 0 else 'r%d' % i, i / 4, datetime.date(2024, 1, 1 + i % 28)) for i in range(40)]
for fast in (False, True):
    table = 'memory.default.many_%d' % fast
    cursor.execute('CREATE TABLE %s (a bigint, b varchar, c double, d date)' % table)
    cursor.fast_executemany = fast
    cursor.executemany('INSERT INTO %s VALUES (?, ?, ?, ?)' % table, rows)
    got = [tuple(r) for r in cursor.execute('SELECT * FROM %s ORDER BY a' % table).fetchall()]
    print('fast' if fast else 'slow', got == rows, len(got))
# A statement of over 2048 characters: a header-mode server names it compressed ("$zstd:").
long_statement = 'SELECT ?, length(%s)' % repr('x' * 3000)
cursor.execute(long_statement, 5)
print('long', tuple(cursor.fetchone()))
cursor.execute(long_statement, 6)
print('long', tuple(cursor.fetchone()))
# The application's own PREPARE and EXECUTE: an EXECUTE of an INSERT gives its count, one of a SELECT its rows.
cursor.execute('PREPARE ins FROM INSERT INTO memory.default.many_1 VALUES (?, ?, 0.5, NULL), (?, NULL, 1, NULL)')
cursor.execute("EXECUTE ins USING 100, 'x', 101")
print('execute insert', cursor.rowcount, cursor.description)
cursor.execute('PREPARE sel FROM SELECT a, b FROM memory.default.many_1 WHERE a >= ? ORDER BY a')
print('execute select', [tuple(r) for r in cursor.execute('EXECUTE sel USING 100').fetchall()])
)");
    EXPECT_CLEAN_RUN(python);
    EXPECT_EQ("slow True 40\nfast True 40\nlong (5, 3000)\nlong (6, 3000)\nexecute insert 2 None\n"
              "execute select [(100, 'x'), (101, None)]\n",
              python.m_stdout);
    const std::string requests = ReadRequests();
    if (isBody)
    {
        EXPECT_LE(1u, CountOf(requests, "\\\"preparedStatements\\\"")) << requests.substr(0, 4000);
        EXPECT_EQ(0u, CountOf(requests, "%24zstd%3A"));
    }
    else
    {
        // The compressed text came back from the server and went out again, byte for byte.
        EXPECT_LE(2u, CountOf(requests, "%24zstd%3A")) << requests.substr(0, 4000);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, TrinoPreparedModesDMTest, ::testing::Values("header", "body"));

// A program that goes on after the server lost its transaction (a query answered UNKNOWN_TRANSACTION): its
// next INSERT fails with 25S03, as does its commit() (the row it inserted before the loss and reported done is
// gone: nothing of the unit of work is committed); a catalog function (tables()) answers meanwhile. After that
// commit the program's next unit of work commits; after a loss followed by rollback() too. A second
// connection sees the committed rows only.
TEST_F(TrinoPyodbcDMTest, AProgramThatGoesOnAfterALostTransactionIsNeverToldLostWorkWasCommitted)
{
    Start();
    ASSERT_TRUE(m_server.AddFault(
        R"({"target": "post", "sql": "lost-marker", "times": 100, "error": {"message": "Unknown transaction )"
        R"(ID: gone", "errorCode": 131079, "errorName": "UNKNOWN_TRANSACTION", "errorType": "USER_ERROR", )"
        R"("failureInfo": false}})"));
    const ProcessResult python = Python(R"(
cursor.execute('CREATE TABLE memory.default.tx_goes_on (a integer)')
c.autocommit = False
def attempt(what, call):
    try:
        result = call()
        print(what, 'ok', result)
    except pyodbc.Error as e:
        print(what, e.args[0])
insert = lambda n: c.cursor().execute('INSERT INTO memory.default.tx_goes_on VALUES (%d)' % n).rowcount
attempt('insert 1', lambda: insert(1))
attempt('lost', lambda: c.cursor().execute("SELECT 'lost-marker'").fetchall())
attempt('insert 2', lambda: insert(2))
attempt('tables', lambda: len([t for t in c.cursor().tables(catalog='memory', schema='default')
                               if t.table_name == 'tx_goes_on']))
attempt('commit', c.commit)
attempt('insert 3', lambda: insert(3))
attempt('commit', c.commit)
attempt('insert 4', lambda: insert(4))
attempt('lost', lambda: c.cursor().execute("SELECT 'lost-marker'").fetchall())
attempt('rollback', c.rollback)
attempt('insert 5', lambda: insert(5))
attempt('commit', c.commit)
other = pyodbc.connect('DSN=trino', autocommit=True)
print('seen', [r[0] for r in other.cursor().execute('SELECT a FROM memory.default.tx_goes_on ORDER BY a')])
)");
    EXPECT_CLEAN_RUN(python);
    EXPECT_EQ("insert 1 ok 1\nlost 25S03\ninsert 2 25S03\ntables ok 1\ncommit 25S03\ninsert 3 ok 1\ncommit ok "
              "None\ninsert 4 ok 1\nlost 25S03\nrollback ok None\ninsert 5 ok 1\ncommit ok None\nseen [3, 5]\n",
              python.m_stdout);
}

TEST_F(TrinoPyodbcDMTest, TransactionsSessionsRolesAndUse)
{
    Start();
    const ProcessResult python = Python(R"(
cursor.execute('CREATE TABLE memory.default.tx (a bigint)')
c.autocommit = False
cursor.execute('INSERT INTO memory.default.tx VALUES (1), (2)')
print('insert', cursor.rowcount)
c.rollback()
print('after rollback', cursor.execute('SELECT count(*) FROM memory.default.tx').fetchone()[0])
c.commit()
cursor.execute('INSERT INTO memory.default.tx VALUES (3)')
c.commit()
print('after commit', cursor.execute('SELECT count(*) FROM memory.default.tx').fetchone()[0])
c.commit()
c.autocommit = True
cursor.execute("SET SESSION query_max_run_time = '2h'")
print('session', [r[1] for r in cursor.execute('SHOW SESSION').fetchall() if r[0] == 'query_max_run_time'])
cursor.execute('SET ROLE admin IN memory')
cursor.execute('USE memory.sales')
print('use', cursor.execute('SELECT count(*) > 0 FROM customers').fetchone()[0])
cursor.execute('SELECT 1').fetchall()
)");
    EXPECT_CLEAN_RUN(python);
    EXPECT_EQ("insert 2\nafter rollback 0\nafter commit 1\nsession ['2h']\nuse True\n", python.m_stdout);
    // The last statement carries the session, the role and the catalog and schema of USE.
    const std::string requests = ReadRequests();
    const std::string last =
        requests.substr(requests.rfind("\"body\": \"SELECT 1\"") == std::string::npos
                            ? 0
                            : requests.rfind("{", requests.rfind("\"body\": \"SELECT 1\"")));
    EXPECT_TRUE(Contains(last, "[\"X-Trino-Role\", \"memory=ROLE%7Badmin%7D\"]")) << last;
    EXPECT_TRUE(Contains(last, "[\"X-Trino-Catalog\", \"memory\"]")) << last;
    EXPECT_TRUE(Contains(last, "[\"X-Trino-Schema\", \"sales\"]")) << last;
    EXPECT_TRUE(Contains(last, "query_max_run_time=2h")) << last;
}

TEST_F(TrinoPyodbcDMTest, CancelFromAThreadEndsAHeldSelectAndAHeldInsert)
{
    Start();
    // Once connected, every QUEUED page is held 20 s by the server; the cancel must end the wait at once and
    // report HY008.
    const ProcessResult python = Python(R"(
import json, threading, time, urllib.request
def configure(settings):
    request = urllib.request.Request('http://)" +
                                        m_server.GetHostAndPort() + R"(/_test/config',
                                     data=json.dumps(settings).encode(), method='POST')
    urllib.request.build_opener(urllib.request.ProxyHandler({})).open(request).close()
configure({'queued_pages': 1, 'hold': 20})
for statement in ('SELECT * FROM memory.default.numbers', 'INSERT INTO memory.default.numbers VALUES (10, null)'):
    timer = threading.Timer(1.0, cursor.cancel)
    timer.start()
    start = time.monotonic()
    try:
        cursor.execute(statement)
        cursor.fetchall()
        print('no cancel')
    except pyodbc.Error as error:
        print(error.args[0], time.monotonic() - start < 6)
    timer.join()
configure({'queued_pages': 0, 'hold': 0})
# The server ran the INSERT when it was posted, before the cancel; the connection goes on working.
print('after', cursor.execute('SELECT count(*) FROM memory.default.numbers').fetchone()[0] in (10, 11))
)");
    EXPECT_CLEAN_RUN(python);
    EXPECT_EQ("HY008 True\nHY008 True\nafter True\n", python.m_stdout);
    EXPECT_LE(2u, CountOf(ReadRequests(), "\"method\": \"DELETE\", \"path\": \"/v1/query/"))
        << ReadRequests();
}

// Twenty thousand rows over twenty pages: pyodbc reads every cell through SQLGetData, each type's conversion
// to a Python value on every row of many pages. The checksum of the rows read equals the one folded from the
// server's own row generator. A million rows over a thousand pages go through the C client
// (TrinoCClientDMTest), which reads them in arrays at a fraction of the cost.
TEST_F(TrinoPyodbcDMTest, ManyRowsOverManyPagesGiveTheServersChecksum)
{
    Start({"--preencoded"});
    const ProcessResult python = Python(R"(
import sys
sys.path.insert(0, ')" + std::string(VELMO_TEST_DATA_DIR) +
                                        R"(/../../testserver')
from trino_testserver import seed
N = 20000
def fold(r):
    return r[0] + r[1] + int(r[2] * 4) + len(r[4]) + (1 if r[8] is None else len(r[8])) + r[7]
cursor.execute('SELECT * FROM tpch.gen.rows_%d' % N)
count = total = days = 0
while True:
    rows = cursor.fetchmany(1500)
    if not rows:
        break
    for r in rows:
        count += 1
        total += fold(r) + int(str(r[3]).replace('.', '')) + r[5].day + r[6].second
print(count, total)
total = 0
for i in range(N):
    r = seed.volume_row(i)
    total += fold(r) + int(r[3].replace('.', '')) + int(r[5][8:10]) + int(r[6][17:19])
print(N, total)
)");
    EXPECT_CLEAN_RUN(python);
    const std::vector<std::string> lines = Velmo::TestUtils::SplitLines(python.m_stdout);
    ASSERT_EQ(2u, lines.size()) << python.m_stdout;
    EXPECT_EQ(lines[1], lines[0]);
    EXPECT_EQ(0u, lines[0].rfind("20000 ", 0));
}
} // namespace

// Text with characters outside the Basic Multilingual Plane comes back equal however pyodbc's pieces fall:
// read as SQL_C_WCHAR (pyodbc's way for text) a surrogate pair may be split between two pieces, each piece
// filling the buffer less its terminator as pyodbc takes it, and read as SQL_C_CHAR (UTF-8, pieces joined
// before they are decoded) a character's bytes may be split likewise. The values come as the server's
// varchar columns and as parameters sent back.
TEST_F(TrinoPyodbcDMTest, TextOutsideTheBasicPlaneComesBackEqualInEveryPieceSize)
{
    Start();
    const ProcessResult python = Python(R"(
values = ['\U0001F600' * 1024, '\U0001F600' * 3000, '\U0001D11E' * 5000, 'ab\U0001F600' * 700,
          'a\u20ac\U0001F600' * 2000, '\u00e9' * 3000, 'x' * 1023 + '\U0001F600' * 3]
faults = []
for ctype in (pyodbc.SQL_WCHAR, pyodbc.SQL_CHAR):
    if ctype == pyodbc.SQL_CHAR:
        c.setdecoding(pyodbc.SQL_CHAR, encoding='utf-8', ctype=pyodbc.SQL_CHAR)
        c.setdecoding(pyodbc.SQL_WCHAR, encoding='utf-8', ctype=pyodbc.SQL_CHAR)
    for number, value in enumerate(values):
        got = cursor.execute('SELECT CAST(? AS varchar)', value).fetchone()[0]
        literal = "'" + value + "'"
        from_server = cursor.execute('SELECT ' + literal).fetchone()[0]
        for where, text in (('parameter', got), ('literal', from_server)):
            if text != value:
                faults.append((ctype, number, where, len(value), len(text), text.find('\0')))
print('faults', faults)
)");
    EXPECT_CLEAN_RUN(python);
    EXPECT_EQ("faults []\n", python.m_stdout);
}
} // namespace TrinoPyodbcDMTestFile
