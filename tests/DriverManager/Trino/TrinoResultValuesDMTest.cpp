// Result values as a C application meets them through the unixODBC Driver Manager and the shipped driver
// (the Driver Manager's library called from python with ctypes, for the buffer lengths and C types pyodbc
// does not choose): fractions the driver cannot carry, empty values in the smallest buffers, values read in
// pieces, the SQLGetData extensions the driver claims, and text parameters cut by a decimal's scale. The
// oracle of each value is the server's own JSON answer, read over its HTTP protocol beside the driver.

#include "TrinoDMSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TrinoResultValuesDMTestFile
{
namespace
{
using Velmo::TestUtils::ProcessResult;
using Velmo::TestUtils::SplitLines;

// Python: "odbc" is the Driver Manager's library and "stmt" a statement on the DSN "trino"; run(sql) executes
// and fetches the first row; get(column, c_type, buffer_length) is one SQLGetData (code, bytes written before
// the terminator or up to the length, indicator); states() the statement's SQLSTATEs; server(sql) the first
// row of the server's raw JSON answer to the text.
const char PRELUDE[] = R"(
import ctypes, json, urllib.request
odbc = ctypes.CDLL('libodbc.so.2')
env = ctypes.c_void_p(); dbc = ctypes.c_void_p(); stmt = ctypes.c_void_p()
assert odbc.SQLAllocHandle(1, None, ctypes.byref(env)) == 0
assert odbc.SQLSetEnvAttr(env, 200, ctypes.c_void_p(380), 0) == 0
assert odbc.SQLAllocHandle(2, env, ctypes.byref(dbc)) == 0
assert odbc.SQLDriverConnect(dbc, None, b'DSN=trino', -3, None, 0, None, 0) in (0, 1)
assert odbc.SQLAllocHandle(3, dbc, ctypes.byref(stmt)) == 0
odbc.SQLSetStmtAttr.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
odbc.SQLGetData.argtypes = [ctypes.c_void_p, ctypes.c_ushort, ctypes.c_short, ctypes.c_void_p, ctypes.c_long,
                            ctypes.POINTER(ctypes.c_long)]
SQL_C_CHAR, SQL_C_WCHAR, SQL_C_BINARY = 1, -8, -2
SQL_C_TYPE_DATE, SQL_C_TYPE_TIME, SQL_C_TYPE_TIMESTAMP = 91, 92, 93
def states(handle=None, kind=3):
    state = ctypes.create_string_buffer(6); text = ctypes.create_string_buffer(512); native = ctypes.c_int()
    found = []
    while odbc.SQLGetDiagRec(kind, handle or stmt, len(found) + 1, state, ctypes.byref(native), text, 512,
                             None) == 0:
        found.append(state.value.decode())
    return found
def run(sql):
    odbc.SQLFreeStmt(stmt, 0)
    rc = odbc.SQLExecDirect(stmt, sql.encode(), -3)
    assert rc in (0, 1), (rc, states())
    return odbc.SQLFetch(stmt)
def get(column, c_type, length):
    buffer = (ctypes.c_ubyte * (length + 8))(*([0xAA] * (length + 8)))
    indicator = ctypes.c_long(-99)
    rc = odbc.SQLGetData(stmt, column, c_type, buffer, length, ctypes.byref(indicator))
    return rc, bytes(buffer), indicator.value
def data_page(sql):
    headers = {'X-Trino-User': 'alice', 'X-Trino-Client-Capabilities': 'PARAMETRIC_DATETIME'}
    answer = json.load(urllib.request.urlopen(urllib.request.Request(
        'http://127.0.0.1:%d/v1/statement' % PORT, data=sql.encode(), headers=headers)))
    pages = 0
    while 'data' not in answer and 'nextUri' in answer:
        answer = json.load(urllib.request.urlopen(urllib.request.Request(answer['nextUri'], headers=headers)))
        pages += 1
    return answer, pages
def server(sql):
    return data_page(sql)[0]['data'][0]
def serve(sql, row):
    # The server's own page of the statement's rows, the row in place of its rows, is the statement's next
    # answer: a page as only a server that breaks the protocol would send.
    page, pages = data_page(sql)
    page['data'] = [row]
    page.pop('nextUri', None)
    rule = {'target': 'page', 'sql': sql, 'skip': pages - 1, 'status': 200, 'content_type': 'application/json',
            'body': json.dumps(page)}
    urllib.request.urlopen(urllib.request.Request('http://127.0.0.1:%d/_test/faults' % PORT,
                                                  data=json.dumps(rule).encode(), method='POST'))
)";

class TrinoResultValuesDMTest : public Velmo::TrinoDM::TrinoDMTest
{
  protected:
    std::vector<std::string> RunScript(const std::string& in_body)
    {
        const ProcessResult python =
            m_environment->RunPython("PORT = " + std::to_string(m_server.GetPort()) + "\nDRIVER = '" +
                                     m_environment->GetLibraryPath() + "'\n" + PRELUDE + in_body);
        EXPECT_EQ(0, python.m_exitCode) << python.m_stdout << python.m_stderr;
        return SplitLines(python.m_stdout);
    }
};

// A time or timestamp of twelve fraction digits comes with the nine the driver carries, in every C type, and
// says so (01S07) when a dropped digit was not zero; the row of a bound column is a row with information.
TEST_F(TrinoResultValuesDMTest, FractionDigitsBeyondNineAreReportedCutInEveryCType)
{
    Start();
    const std::vector<std::string> lines = RunScript(R"(
import struct
SQL = ("SELECT TIMESTAMP '2020-01-02 03:04:05.123456789012', TIME '12:00:00.999999999999', "
       "TIMESTAMP '2020-01-02 03:04:05.123456789000', TIME '23:59:59.000000000001'")
values = server(SQL)
def expected(text):
    # Nine digits kept, none shown when they are all zero; cut when a dropped digit is not zero.
    point = text.index('.')
    kept = text[:point + 10] if int(text[point + 1:point + 10]) else text[:point]
    return kept, any(c != '0' for c in text[point + 10:])
for column, text in enumerate(values, 1):
    kept, is_cut = expected(text)
    fraction = int(text[text.index('.') + 1:text.index('.') + 10])
    is_time = ':' == text[2]
    for c_type in (SQL_C_CHAR, SQL_C_WCHAR, SQL_C_BINARY, SQL_C_TYPE_TIME if is_time else SQL_C_TYPE_TIMESTAMP):
        assert run(SQL) == 0
        rc, data, indicator = get(column, c_type, 64)
        if c_type == SQL_C_CHAR:
            got = data[:indicator].decode() == kept
        elif c_type == SQL_C_WCHAR:
            got = data[:indicator].decode('utf-16-le') == kept
        elif c_type == SQL_C_BINARY:
            got = struct.unpack_from('<I', data, 6 if is_time else 12)[0] == fraction
        elif is_time:
            # TIME_STRUCT has no fraction: a non-zero one is always cut.
            got = data[:6] == struct.pack('<3H', *map(int, kept[:8].split(':')))
            is_cut = is_cut or fraction != 0
        else:
            got = struct.unpack_from('<I', data, 12)[0] == fraction
        want = 1 if is_cut else 0
        print(column, c_type, 'ok' if got and rc == want and states() == (['01S07'] if is_cut else []) else
              'wrong: %s %s %s %s' % (text, rc, states(), data[:indicator if indicator > 0 else 16]))
# Bound: SQLFetch says SQL_SUCCESS_WITH_INFO, the row's status SQL_ROW_SUCCESS_WITH_INFO, 01S07 on column 1.
odbc.SQLFreeStmt(stmt, 0)
odbc.SQLExecDirect(stmt, SQL.encode(), -3)
stamp = (ctypes.c_ubyte * 16)(); indicator = ctypes.c_long(); status = (ctypes.c_ushort * 1)()
odbc.SQLSetStmtAttr(stmt, 25, ctypes.cast(status, ctypes.c_void_p), 0)
odbc.SQLBindCol(stmt, 1, SQL_C_TYPE_TIMESTAMP, stamp, 16, ctypes.byref(indicator))
rc = odbc.SQLFetch(stmt)
row = ctypes.c_long(); column = ctypes.c_long()
odbc.SQLGetDiagField(3, stmt, 1, -1248, ctypes.byref(row), 0, None)
odbc.SQLGetDiagField(3, stmt, 1, -1247, ctypes.byref(column), 0, None)
print('bound', rc, status[0], states(), row.value, column.value)
)");
    EXPECT_EQ(
        (std::vector<std::string>{"1 1 ok", "1 -8 ok", "1 -2 ok", "1 93 ok", "2 1 ok", "2 -8 ok", "2 -2 ok",
                                  "2 92 ok", "3 1 ok", "3 -8 ok", "3 -2 ok", "3 93 ok", "4 1 ok", "4 -8 ok",
                                  "4 -2 ok", "4 92 ok", "bound 1 6 ['01S07'] 1 1"}),
        lines);
}

// An empty value is whole in a buffer that takes only its terminator: SQL_SUCCESS, length 0, the terminator
// written; the same for wide text, and for bytes in a buffer of no bytes.
TEST_F(TrinoResultValuesDMTest, AnEmptyValueFillsTheSmallestBufferWithoutATruncation)
{
    Start();
    const std::vector<std::string> lines = RunScript(R"(
SQL = "SELECT '', CAST('' AS varbinary), 'x'"
assert server(SQL) == ['', '', 'x']
for column, c_type, length in ((1, SQL_C_CHAR, 1), (1, SQL_C_WCHAR, 2), (2, SQL_C_BINARY, 0),
                               (2, SQL_C_BINARY, 1), (2, SQL_C_CHAR, 1), (3, SQL_C_CHAR, 2)):
    assert run(SQL) == 0
    rc, data, indicator = get(column, c_type, length)
    print(column, c_type, length, rc, indicator, data[:length + 1].hex(), states())
)");
    EXPECT_EQ((std::vector<std::string>{"1 1 1 0 0 00aa []", "1 -8 2 0 0 0000aa []", "2 -2 0 0 0 aa []",
                                        "2 -2 1 0 0 aaaa []", "2 1 1 0 0 00aa []",
                                        // A value that does fill the buffer is cut as before.
                                        "3 1 2 0 1 7800aa []"}),
              lines);
}

// A value that does not fit a buffer that takes only the terminator is cut as any other: the terminator
// written (nothing in a wide buffer of one byte), the whole length, SQL_SUCCESS_WITH_INFO and 01004; the
// next call reads it whole. Narrow, wide and hexadecimal text; a bound column alike.
TEST_F(TrinoResultValuesDMTest, AValueInABufferThatTakesOnlyTheTerminatorIsCutWithItsWholeLength)
{
    Start();
    const std::vector<std::string> lines = RunScript(R"(
SQL = "SELECT 'abc', 'h\u00e9llo', X'0102'"
assert server(SQL) == ['abc', 'h\u00e9llo', 'AQI=']
for column, c_type, small in ((1, SQL_C_CHAR, 1), (2, SQL_C_CHAR, 1), (2, SQL_C_WCHAR, 2), (2, SQL_C_WCHAR, 1),
                              (3, SQL_C_CHAR, 1), (3, SQL_C_WCHAR, 3)):
    assert run(SQL) == 0
    rc, data, indicator = get(column, c_type, small)
    cut = '%d %d %s %s' % (rc, indicator, data[:small + 1].hex(), states())
    rc, data, indicator = get(column, c_type, 32)
    print(column, c_type, small, cut, '|', rc, indicator, data[:indicator].hex(), states())
# In the middle of a read such a buffer takes nothing and leaves the read where it was: the rest follows.
for column, c_type, first, small in ((1, SQL_C_CHAR, 2, 1), (2, SQL_C_WCHAR, 4, 2), (3, SQL_C_CHAR, 4, 1),
                                     (3, SQL_C_WCHAR, 6, 3)):
    assert run(SQL) == 0
    calls = []
    for length in (first, small, 32, 32):
        rc, data, indicator = get(column, c_type, length)
        calls.append('%d %s' % (rc, data[:length if rc == 1 else max(indicator, 0)].hex()))
    print('middle', column, c_type, ' | '.join(calls), states())
odbc.SQLFreeStmt(stmt, 0)
odbc.SQLExecDirect(stmt, SQL.encode(), -3)
bound = (ctypes.c_ubyte * 2)(0xAA, 0xAA); indicator = ctypes.c_long()
odbc.SQLBindCol(stmt, 1, SQL_C_CHAR, bound, 1, ctypes.byref(indicator))
print('bound', odbc.SQLFetch(stmt), indicator.value, bytes(bound).hex(), states())
)");
    EXPECT_EQ((std::vector<std::string>{
                  "1 1 1 1 3 00aa ['01004'] | 0 3 616263 []",
                  "2 1 1 1 6 00aa ['01004'] | 0 6 68c3a96c6c6f []",
                  "2 -8 2 1 10 0000aa ['01004'] | 0 10 6800e9006c006c006f00 []",
                  "2 -8 1 1 10 aaaa ['01004'] | 0 10 6800e9006c006c006f00 []",
                  "3 1 1 1 4 00aa ['01004'] | 0 4 30313032 []",
                  "3 -8 3 1 8 0000aaaa ['01004'] | 0 8 3000310030003200 []",
                  "middle 1 1 1 6100 | 1 00 | 0 6263 | 100  []",
                  "middle 2 -8 1 68000000 | 1 0000 | 0 e9006c006c006f00 | 100  []",
                  "middle 3 1 1 30313000 | 1 00 | 0 32 | 100  []",
                  "middle 3 -8 1 300031000000 | 1 0000aa | 0 30003200 | 100  []",
                  "bound 1 3 00aa ['01004']",
              }),
              lines);
}

// Values of a page that lie outside their column's type are refused in every C type, as the other values
// that are not of their column's type are: integers beyond their type's range and booleans that are not
// JSON's true or false (HY000, the answer could not be read); dates that are no dates (22007, the date is
// not valid).
TEST_F(TrinoResultValuesDMTest, PageValuesOutsideTheirColumnsTypeAreRefusedInEveryCType)
{
    Start();
    const std::vector<std::string> lines = RunScript(R"(
SQL_C_BIT, SQL_C_STINYINT, SQL_C_SLONG, SQL_C_SBIGINT = -7, -26, 4, -25
INTEGER_TYPES = (SQL_C_CHAR, SQL_C_STINYINT, SQL_C_SLONG, SQL_C_SBIGINT)
DATE_TYPES = (SQL_C_CHAR, SQL_C_WCHAR, SQL_C_BINARY, SQL_C_TYPE_DATE, SQL_C_TYPE_TIMESTAMP)
cases = (('tinyint', 300, INTEGER_TYPES), ('tinyint', -129, INTEGER_TYPES), ('integer', 2147483648, INTEGER_TYPES),
         ('bigint', 18446744073709551615, INTEGER_TYPES), ('boolean', 1, (SQL_C_CHAR, SQL_C_BIT)),
         ('boolean', 'true', (SQL_C_CHAR, SQL_C_BIT)), ('date', '2024-13-01', DATE_TYPES),
         ('date', '2024-00-10', DATE_TYPES), ('date', '2023-02-29', DATE_TYPES), ('date', '-0001-02-29', DATE_TYPES),
         ('date', '-0100-02-29', DATE_TYPES), ('date', '0000-02-30', DATE_TYPES))
for number, (type_name, value, c_types) in enumerate(cases):
    sql = 'SELECT ' + ', '.join('CAST(NULL AS %s) AS v%d_%d' % (type_name, number, i) for i in range(len(c_types)))
    serve(sql, [value] * len(c_types))
    fetched = run(sql)
    got = []
    for column, c_type in enumerate(c_types, 1):
        rc, data, indicator = get(column, c_type, 32)
        got.append('%d:%s' % (rc, ','.join(states())))
    print(type_name, json.dumps(value), fetched, ' '.join(sorted(set(got))))
)");
    EXPECT_EQ((std::vector<std::string>{
                  "tinyint 300 0 -1:HY000",
                  "tinyint -129 0 -1:HY000",
                  "integer 2147483648 0 -1:HY000",
                  "bigint 18446744073709551615 0 -1:HY000",
                  "boolean 1 0 -1:HY000",
                  "boolean \"true\" 0 -1:HY000",
                  "date \"2024-13-01\" 0 -1:22007",
                  "date \"2024-00-10\" 0 -1:22007",
                  "date \"2023-02-29\" 0 -1:22007",
                  "date \"-0001-02-29\" 0 -1:22007",
                  "date \"-0100-02-29\" 0 -1:22007",
                  "date \"0000-02-30\" 0 -1:22007",
              }),
              lines);
}

// Dates and timestamps past 9999-12-31 come as the server writes them ("+10000-01-01", ISO 8601's expanded
// year) and are year 10000 in every C type: text without the sign, as the years up to 9999 are written, and
// the year field of the date and timestamp structures. A timestamp with time zone, a text, comes as the
// server wrote it.
TEST_F(TrinoResultValuesDMTest, YearsPast9999ComeInEveryCType)
{
    Start();
    const std::vector<std::string> lines = RunScript(R"PY(
import struct
SQL = ("SELECT DATE '9999-12-31' + INTERVAL '1' DAY, CAST(TIMESTAMP '9999-12-31 23:59:59.9999' AS timestamp(3)), "
       "CAST(TIMESTAMP '9999-12-31 23:59:59.9999 UTC' AS timestamp(3) with time zone)")
print('server', server(SQL))
for column, c_type in ((1, SQL_C_CHAR), (1, SQL_C_WCHAR), (1, SQL_C_TYPE_DATE), (1, SQL_C_TYPE_TIMESTAMP),
                       (2, SQL_C_CHAR), (2, SQL_C_WCHAR), (2, SQL_C_TYPE_TIMESTAMP), (2, SQL_C_TYPE_DATE),
                       (3, SQL_C_CHAR)):
    assert run(SQL) == 0
    rc, data, indicator = get(column, c_type, 64)
    if c_type == SQL_C_CHAR:
        shown = data[:indicator].decode()
    elif c_type == SQL_C_WCHAR:
        shown = data[:indicator].decode('utf-16-le')
    elif c_type == SQL_C_TYPE_DATE:
        shown = 'year %d month %d day %d' % struct.unpack_from('<hHH', data)
    else:
        shown = 'year %d month %d day %d %d:%d:%d fraction %d' % struct.unpack_from('<hHHHHHI', data)
    print(column, c_type, rc, states(), shown)
)PY");
    EXPECT_EQ((std::vector<std::string>{
                  "server ['+10000-01-01', '+10000-01-01 00:00:00.000', '+10000-01-01 00:00:00.000 UTC']",
                  "1 1 0 [] 10000-01-01",
                  "1 -8 0 [] 10000-01-01",
                  "1 91 0 [] year 10000 month 1 day 1",
                  "1 93 0 [] year 10000 month 1 day 1 0:0:0 fraction 0",
                  "2 1 0 [] 10000-01-01 00:00:00",
                  "2 -8 0 [] 10000-01-01 00:00:00",
                  "2 93 0 [] year 10000 month 1 day 1 0:0:0 fraction 0",
                  "2 91 0 [] year 10000 month 1 day 1",
                  "3 1 0 [] +10000-01-01 00:00:00.000 UTC",
              }),
              lines);
}

// Diagnostics speak ODBC's words, through the Driver Manager and in the driver itself (an application may
// link the driver without one): SQLGetData with a code that is no C type is HY003; a failure the driver
// cannot blame on the application (a row array larger than its 32-bit counts) is HY000 with a message for
// the user, never the text of a check inside the program (a source file, a type's limits).
TEST_F(TrinoResultValuesDMTest, DiagnosticsSpeakODBCsWordsWithAndWithoutTheDriverManager)
{
    Start();
    const std::vector<std::string> lines = RunScript(R"PY(
import sys
def records(library, handle, kind=3):
    state = ctypes.create_string_buffer(6); text = ctypes.create_string_buffer(1024); native = ctypes.c_int()
    found = []
    while library.SQLGetDiagRec(kind, handle, len(found) + 1, state, ctypes.byref(native), text, 1024,
                                None) == 0:
        found.append((state.value.decode(), text.value.decode()))
    return found
def internal(message):
    return any(part in message for part in ('/', '.cpp', 'numeric_limits', 'does not fit', 'line '))
driver = ctypes.CDLL(DRIVER)
driver.SQLSetStmtAttr.argtypes = odbc.SQLSetStmtAttr.argtypes
driver.SQLGetData.argtypes = odbc.SQLGetData.argtypes
denv = ctypes.c_void_p(); ddbc = ctypes.c_void_p(); dstmt = ctypes.c_void_p()
assert driver.SQLAllocHandle(1, None, ctypes.byref(denv)) == 0
assert driver.SQLSetEnvAttr(denv, 200, ctypes.c_void_p(3), 0) == 0
assert driver.SQLAllocHandle(2, denv, ctypes.byref(ddbc)) == 0
connect = ('DRIVER={Quintaris};Host=127.0.0.1;Port=%d;UID=alice' % PORT).encode()
assert driver.SQLDriverConnect(ddbc, None, connect, -3, None, 0, None, 0) in (0, 1), records(driver, ddbc, 2)
assert driver.SQLAllocHandle(3, ddbc, ctypes.byref(dstmt)) == 0
buffer = ctypes.create_string_buffer(16); indicator = ctypes.c_long()
for name, library, handle in (('manager', odbc, stmt), ('driver', driver, dstmt)):
    library.SQLFreeStmt(handle, 0)
    assert library.SQLExecDirect(handle, b'SELECT 1', -3) == 0
    assert library.SQLFetch(handle) == 0
    rc = ctypes.c_short(library.SQLGetData(handle, 1, 12345, buffer, 16, ctypes.byref(indicator))).value
    found = records(library, handle)
    print(name, 'getdata', rc, [state for state, _ in found], any(internal(text) for _, text in found))
    library.SQLFreeStmt(handle, 0)
    library.SQLSetStmtAttr(handle, 27, ctypes.c_void_p(1 << 32), 0)
    assert library.SQLExecDirect(handle, b'SELECT 1', -3) == 0
    rc = ctypes.c_short(library.SQLFetch(handle)).value
    print(name, 'fetch', rc, ' | '.join(state + ' ' + text for state, text in records(library, handle)))
    library.SQLFreeStmt(handle, 0)
    library.SQLSetStmtAttr(handle, 27, ctypes.c_void_p(1), 0)
)PY");
    const std::string internal =
        "[Quintaris][ODBC] (10163) An internal error occurred in the driver. The driver's log records its "
        "details.";
    EXPECT_EQ((std::vector<std::string>{
                  "manager getdata -1 ['HY003'] False",
                  "manager fetch -1 HY000 " + internal,
                  "driver getdata -1 ['HY003'] False",
                  "driver fetch -1 HY000 " + internal,
              }),
              lines);
}

// A long value read in small pieces, narrow and wide, joins into the server's text; non-ASCII characters
// split between pieces are whole in the joined text. Varbinary and array values read in pieces join into the
// value read whole.
TEST_F(TrinoResultValuesDMTest, ValuesReadInPiecesJoinIntoTheWholeValue)
{
    Start();
    const std::vector<std::string> lines = RunScript(R"(
import base64
TEXT = '\u00fcn\u00efc\u00f8d\u00e9 \u2713 \U0001F600 ' * 400
BYTES = bytes(range(256)) * 20
SQL = "SELECT '%s', X'%s', ARRAY[%s]" % (TEXT, BYTES.hex(), ', '.join("'%03d%s'" % (i, 'x' * 40) for i in range(100)))
row = server(SQL)
assert row[0] == TEXT and base64.b64decode(row[1]) == BYTES
def pieces(column, c_type, length, unit):
    assert run(SQL) == 0
    joined, calls = b'', 0
    while True:
        rc, data, indicator = get(column, c_type, length)
        if rc == 100:
            break
        assert rc in (0, 1), (rc, states())
        calls += 1
        cut = rc == 1
        size = indicator
        if cut and c_type == SQL_C_BINARY:
            size = length
        elif cut:
            # Up to the terminator: a character that does not fit waits for the next piece.
            size = next(i for i in range(0, length, unit) if data[i:i + unit] == bytes(unit))
        joined += data[:size]
        if not cut:
            break
    return joined, calls
narrow, calls = pieces(1, SQL_C_CHAR, 7, 1)
print('narrow', narrow.decode() == TEXT, calls > 100)
wide, calls = pieces(1, SQL_C_WCHAR, 8, 2)
print('wide', wide.decode('utf-16-le') == TEXT, calls > 100)
binary, calls = pieces(2, SQL_C_BINARY, 100, 0)
print('binary', binary == BYTES, calls > 50)
whole, _ = pieces(3, SQL_C_CHAR, 100000, 1)
array, calls = pieces(3, SQL_C_CHAR, 50, 1)
print('array', array == whole, json.loads(whole.decode()) == row[2], calls > 50)
)");
    EXPECT_EQ((std::vector<std::string>{"narrow True True", "wide True True", "binary True True",
                                        "array True True True"}),
              lines);
}

// SQL_GETDATA_EXTENSIONS claims any column, any order and bound columns, each of which works, and not blocks:
// nothing positions the forward-only cursor on another row of a block (the driver offers no SQLSetPos, so
// the Driver Manager refuses it).
TEST_F(TrinoResultValuesDMTest, TheGetDataExtensionsClaimedAreThoseThatWork)
{
    Start();
    const std::vector<std::string> lines = RunScript(R"(
info = ctypes.c_uint(0xFFFFFFFF)
odbc.SQLGetInfo(dbc, 81, ctypes.byref(info), 4, None)
print('extensions', info.value)
SQL = "SELECT n, n * 10, n * 100 FROM memory.default.numbers WHERE n < 2 ORDER BY n"
odbc.SQLFreeStmt(stmt, 0)
odbc.SQLExecDirect(stmt, SQL.encode(), -3)
bound = ctypes.c_long(); bound_length = ctypes.c_long()
odbc.SQLBindCol(stmt, 2, -25, ctypes.byref(bound), 8, ctypes.byref(bound_length))
odbc.SQLFetch(stmt)
seen = []
for column in (3, 1, 2):
    rc, data, indicator = get(column, SQL_C_CHAR, 16)
    seen.append('%d:%d:%s' % (column, rc, data[:indicator].decode()))
print(' '.join(seen), bound.value)
odbc.SQLFreeStmt(stmt, 0)
odbc.SQLFreeStmt(stmt, 2)
odbc.SQLSetStmtAttr(stmt, 27, ctypes.c_void_p(2), 0)
odbc.SQLExecDirect(stmt, SQL.encode(), -3)
numbers = (ctypes.c_long * 2)(); lengths = (ctypes.c_long * 2)()
odbc.SQLBindCol(stmt, 1, -25, numbers, 8, lengths)
print('block', odbc.SQLFetch(stmt), list(numbers))
print('position', odbc.SQLSetPos(stmt, 2, 0, 0), states())
)");
    EXPECT_EQ((std::vector<std::string>{"extensions 11", "3:0:0 1:0:0 2:0:0 0", "block 0 [0, 1]",
                                        "position -1 ['IM001']"}),
              lines);
}

// A text parameter that a decimal's scale cuts is the right-truncation error (22001); only lost whole
// digits are out of range (22003). Neither reaches the server.
TEST_F(TrinoResultValuesDMTest, TextParametersCutByADecimalsScaleAreRightTruncations)
{
    Start();
    const std::vector<std::string> lines = RunScript(R"(
SQL_DECIMAL, SQL_NUMERIC = 3, 2
for sql_type, size, digits, text in ((SQL_DECIMAL, 10, 0, b'1.25'), (SQL_NUMERIC, 10, 0, b'1.25'),
                                     (SQL_DECIMAL, 10, 0, b'1.00'), (SQL_NUMERIC, 2, 0, b'123.5'),
                                     (SQL_DECIMAL, 10, 1, b'-7.25')):
    odbc.SQLFreeStmt(stmt, 0)
    odbc.SQLFreeStmt(stmt, 3)
    value = ctypes.create_string_buffer(text)
    length = ctypes.c_long(len(text))
    odbc.SQLBindParameter(stmt, 1, 1, SQL_C_CHAR, sql_type, ctypes.c_ulong(size), ctypes.c_short(digits), value,
                          ctypes.c_long(len(text) + 1), ctypes.byref(length))
    rc = odbc.SQLExecDirect(stmt, b"SELECT CAST(? AS varchar) AS v", -3)
    shown = ''
    if rc in (0, 1) and odbc.SQLFetch(stmt) == 0:
        rc2, data, indicator = get(1, SQL_C_CHAR, 32)
        shown = data[:indicator].decode()
    print(text.decode(), sql_type, size, digits, rc, states(), shown)
)");
    EXPECT_EQ((std::vector<std::string>{"1.25 3 10 0 -1 ['22001'] ", "1.25 2 10 0 -1 ['22001'] ",
                                        "1.00 3 10 0 0 [] 1", "123.5 2 2 0 -1 ['22003'] ",
                                        "-7.25 3 10 1 -1 ['22001'] "}),
              lines);
    const std::vector<std::string> bodies = ReadRequestBodies();
    EXPECT_LE(2u, bodies.size());
    for (const std::string& body : bodies)
    {
        for (const char* refused : {"1.25", "123.5", "7.25"})
            EXPECT_EQ(std::string::npos, body.find(refused)) << refused << "\n" << body;
    }
}

// A binary value read as hexadecimal text in pieces fills every buffer that holds a character and the
// terminator (a digit is a character: a byte may be split between two calls), each cut call reporting the
// length that remains, and the pieces join into the value's hexadecimal text; the next call has no data.
TEST_F(TrinoResultValuesDMTest, HexadecimalTextInPiecesFillsEveryBufferThatHoldsACharacter)
{
    Start();
    const std::vector<std::string> lines = RunScript(R"(
import base64
SQL = "SELECT X'000162696E617279FF'"
hexed = base64.b64decode(server(SQL)[0]).hex().upper()
for c_type, unit in ((SQL_C_CHAR, 1), (SQL_C_WCHAR, 2)):
    faults = []
    for length in range(2 * unit, (len(hexed) + 2) * unit):
        assert run(SQL) == 0
        joined, calls = '', []
        per_call = length // unit - 1
        while len(calls) <= len(hexed):
            rc, data, indicator = get(1, c_type, length)
            calls.append(rc)
            if rc not in (0, 1):
                calls.append(states())
                break
            end = next(i for i in range(0, length, unit) if data[i:i + unit] == bytes(unit))
            remaining = (len(hexed) - len(joined)) * unit
            if indicator not in (remaining, -4) or (rc == 1 and end != per_call * unit):
                faults.append((length, len(joined), indicator, end))
            joined += data[:end].decode('utf-16-le' if unit == 2 else 'ascii')
            if rc == 0:
                break
        calls.append(get(1, c_type, length)[0])
        want = [1] * (-(-len(hexed) // per_call) - 1) + [0, 100]
        if (joined, calls) != (hexed, want):
            faults.append((length, joined, calls))
    print(c_type, faults)
)");
    EXPECT_EQ((std::vector<std::string>{"1 []", "-8 []"}), lines);
}

// A binary value read as hexadecimal text in pieces and left after a piece that ends on a byte's first digit
// leaves nothing for the next row: its value, read the same way, is exactly its own hexadecimal text (the
// server's bytes, hexadecimal in Python).
TEST_F(TrinoResultValuesDMTest, HexadecimalTextLeftHalfReadLeavesNothingForTheNextRow)
{
    Start();
    const std::vector<std::string> lines = RunScript(R"(
import base64
SQL = "SELECT x FROM (VALUES X'0102', X'A1B2C3') t(x) ORDER BY x"
hexed = [base64.b64decode(row[0]).hex().upper() for row in data_page(SQL)[0]['data']]
odbc.SQLFetch.argtypes = [ctypes.c_void_p]
for c_type, unit, codec in ((SQL_C_CHAR, 1, 'ascii'), (SQL_C_WCHAR, 2, 'utf-16-le')):
    for digits in (1, 3):
        assert run(SQL) == 0
        rc, data, indicator = get(1, c_type, (digits + 1) * unit)
        first = data[:digits * unit].decode(codec)
        assert odbc.SQLFetch(stmt) == 0
        rc2, data2, indicator2 = get(1, c_type, 64)
        second = data2[:indicator2].decode(codec) if indicator2 >= 0 else None
        print(c_type, digits, rc, first == hexed[0][:digits], rc2, second == hexed[1], second)
)");
    EXPECT_EQ((std::vector<std::string>{"1 1 1 True 0 True A1B2C3", "1 3 1 True 0 True A1B2C3",
                                        "-8 1 1 True 0 True A1B2C3", "-8 3 1 True 0 True A1B2C3"}),
              lines);
}

// SQLGetData delivers a value once: a fixed-length value read with a buffer length of 0 (which a fixed-length
// type ignores) and an empty or NULL value whole in a buffer of no bytes end the column's data, and the next
// call has none (SQL_NO_DATA). A text value that a buffer of no bytes cannot take is only measured, as often
// as asked, until a buffer takes it.
TEST_F(TrinoResultValuesDMTest, EveryValueIsDeliveredOnce)
{
    Start();
    const std::vector<std::string> lines = RunScript(R"PY(
import struct
SQL_C_SLONG = -16
SQL = "SELECT 42, CAST(NULL AS integer), X'', '', 'abc', CAST(NULL AS varchar)"
assert server(SQL) == [42, None, '', '', 'abc', None]
for column, c_type, lengths in ((1, SQL_C_SLONG, (0, 0)), (1, SQL_C_SLONG, (4, 0)), (2, SQL_C_SLONG, (0, 0)),
                                (3, SQL_C_BINARY, (0, 0)), (3, SQL_C_CHAR, (0, 1, 1)), (4, SQL_C_CHAR, (0, 1, 1)),
                                (4, SQL_C_BINARY, (0, 0)), (5, SQL_C_CHAR, (0, 0, 4, 4)), (6, SQL_C_CHAR, (0, 0))):
    assert run(SQL) == 0
    calls = []
    for length in lengths:
        rc, data, indicator = get(column, c_type, length)
        shown = struct.unpack_from('<i', data)[0] if (c_type == SQL_C_SLONG and rc == 0 and indicator == 4) else ''
        calls.append('%d:%d%s' % (rc, indicator, ':%s' % shown if shown != '' else ''))
    print(column, c_type, ' '.join(calls))
)PY");
    EXPECT_EQ((std::vector<std::string>{
                  "1 -16 0:4:42 100:-99",
                  "1 -16 0:4:42 100:-99",
                  "2 -16 0:-1 100:-99",
                  "3 -2 0:0 100:-99",
                  "3 1 1:0 0:0 100:-99",
                  "4 1 1:0 0:0 100:-99",
                  "4 -2 0:0 100:-99",
                  "5 1 1:3 1:3 0:3 100:-99",
                  "6 1 0:-1 100:-99",
              }),
              lines);
}

// The server's calendar is the proleptic Gregorian one of ISO 8601 with a year 0, which is leap, as is every
// negative year the same rule makes leap (-4, -400; not -1, -100). Dates and timestamps of year 0 and of
// 29 February of negative leap years come in every C type as the server wrote them, and the same dates sent
// as parameters are written as the server writes them ("-0004-02-29", "+10000-01-01"), which it reads back;
// a parameter date that is not in the calendar is refused before anything is sent.
TEST_F(TrinoResultValuesDMTest, YearZeroAndNegativeLeapYearsFollowTheServersCalendar)
{
    Start();
    const std::vector<std::string> lines = RunScript(R"PY(
import struct
SQL = ("SELECT DATE '0001-01-01' - INTERVAL '1' DAY, DATE '-0004-03-01' - INTERVAL '1' DAY, DATE '-0400-02-29', "
       "TIMESTAMP '0000-02-29 12:34:56.789', TIMESTAMP '-0004-02-29 23:59:59'")
values = server(SQL)
print('server', values)
def fields(text):
    sign = -1 if text.startswith('-') else 1
    date, _, clock = text.lstrip('+-').partition(' ')
    year, month, day = map(int, date.split('-'))
    hour, minute, second = map(int, clock.split('.')[0].split(':')) if clock else (0, 0, 0)
    fraction = int(clock.split('.')[1].ljust(9, '0')) if '.' in clock else 0
    return (sign * year, month, day, hour, minute, second, fraction)
for column, text in enumerate(values, 1):
    want = fields(text)
    for c_type in (SQL_C_CHAR, SQL_C_WCHAR, SQL_C_TYPE_DATE, SQL_C_TYPE_TIMESTAMP):
        assert run(SQL) == 0
        rc, data, indicator = get(column, c_type, 64)
        if c_type == SQL_C_CHAR:
            got = data[:indicator].decode() == text
        elif c_type == SQL_C_WCHAR:
            got = data[:indicator].decode('utf-16-le') == text
        elif c_type == SQL_C_TYPE_DATE:
            got = struct.unpack_from('<hHH', data) == want[:3]
        else:
            got = struct.unpack_from('<hHHHHHI', data) == want
        # A timestamp's time is cut by a date structure (01S07).
        cut = c_type == SQL_C_TYPE_DATE and want[3:] != (0, 0, 0, 0)
        print(column, c_type, 'ok' if got and rc == (1 if cut else 0) else 'wrong %d %s %s' % (rc, states(), data[:16]))
class DATE(ctypes.Structure):
    _fields_ = [('year', ctypes.c_short), ('month', ctypes.c_ushort), ('day', ctypes.c_ushort)]
class STAMP(ctypes.Structure):
    _fields_ = [('year', ctypes.c_short), ('month', ctypes.c_ushort), ('day', ctypes.c_ushort),
                ('hour', ctypes.c_ushort), ('minute', ctypes.c_ushort), ('second', ctypes.c_ushort),
                ('fraction', ctypes.c_uint)]
for value in (DATE(-4, 2, 29), DATE(0, 2, 29), DATE(10000, 1, 1), DATE(-400, 2, 29), STAMP(-4, 2, 29, 1, 2, 3, 0),
              STAMP(0, 12, 31, 23, 59, 59, 0), DATE(-1, 2, 29), DATE(-100, 2, 29)):
    odbc.SQLFreeStmt(stmt, 0)
    odbc.SQLFreeStmt(stmt, 3)
    c_type = SQL_C_TYPE_DATE if isinstance(value, DATE) else SQL_C_TYPE_TIMESTAMP
    size = 10 if isinstance(value, DATE) else 23
    indicator = ctypes.c_long(ctypes.sizeof(value))
    odbc.SQLBindParameter(stmt, 1, 1, c_type, c_type, ctypes.c_ulong(size), ctypes.c_short(3 if size == 23 else 0),
                          ctypes.byref(value), ctypes.c_long(ctypes.sizeof(value)), ctypes.byref(indicator))
    rc = odbc.SQLExecDirect(stmt, b"SELECT CAST(? AS varchar)", -3)
    shown = ''
    if rc in (0, 1) and odbc.SQLFetch(stmt) == 0:
        shown = get(1, SQL_C_CHAR, 64)
        shown = shown[1][:shown[2]].decode()
    print('parameter', rc, states(), shown)
)PY");
    EXPECT_EQ((std::vector<std::string>{
                  "server ['0000-12-31', '-0004-02-29', '-0400-02-29', '0000-02-29 12:34:56.789', "
                  "'-0004-02-29 23:59:59']",
                  "1 1 ok",
                  "1 -8 ok",
                  "1 91 ok",
                  "1 93 ok",
                  "2 1 ok",
                  "2 -8 ok",
                  "2 91 ok",
                  "2 93 ok",
                  "3 1 ok",
                  "3 -8 ok",
                  "3 91 ok",
                  "3 93 ok",
                  "4 1 ok",
                  "4 -8 ok",
                  "4 91 ok",
                  "4 93 ok",
                  "5 1 ok",
                  "5 -8 ok",
                  "5 91 ok",
                  "5 93 ok",
                  "parameter 0 [] -0004-02-29",
                  "parameter 0 [] 0000-02-29",
                  "parameter 0 [] +10000-01-01",
                  "parameter 0 [] -0400-02-29",
                  "parameter 0 [] -0004-02-29 01:02:03",
                  "parameter 0 [] 0000-12-31 23:59:59",
                  "parameter -1 ['22007'] ",
                  "parameter -1 ['22007'] ",
              }),
              lines);
    const std::vector<std::string> bodies = ReadRequestBodies();
    std::string sent;
    for (const std::string& body : bodies)
        sent += body + "\n";
    for (const char* literal : {"DATE '-0004-02-29'", "DATE '0000-02-29'", "DATE '+10000-01-01'",
                                "TIMESTAMP '-0004-02-29 01:02:03'", "TIMESTAMP '0000-12-31 23:59:59'"})
        EXPECT_NE(std::string::npos, sent.find(literal)) << literal << "\n" << sent;
    for (const char* refused : {"-0001-02-29", "-0100-02-29"})
        EXPECT_EQ(std::string::npos, sent.find(refused)) << refused << "\n" << sent;
}

// Doubles and reals read as text are the shortest text that reads back as the same double or float (Python's
// repr of a double is the oracle, an integral value without ".0"; for a real the fewest digits that read
// back through struct, laid out as repr does but in exponent form from 10^8 on), as
// DBD::ODBC, which reads every double as SQL_C_CHAR, and SQL_C_CHAR and SQL_C_WCHAR show them. A buffer too
// short for the text has its fraction digits cut (01S07), and is refused when even the whole part and the
// exponent do not fit (22003).
TEST_F(TrinoResultValuesDMTest, DoublesAndRealsReadAsTextReadBackAsTheSameValue)
{
    Start();
    const std::vector<std::string> lines = RunScript(R"PY(
import struct, subprocess
DOUBLES = ['3.141592653589793e0', '1.7976931348623157e308', '0.1e0', '1e300', '-2.5e-310', '100e0', '1e16',
           '1e15', '123456.789e0', '1e-5', '0.0001e0', '5e-324', '-1.2345678901234567e-7', '1e0/3']
REALS = ["REAL '1.4E-45'", "REAL '3.4028235e38'", "REAL '0.1'", "REAL '16777216'", "REAL '123456792'",
         "REAL '-1.17549435e-38'", 'CAST(1e0/3 AS real)', "REAL '1e-5'", "REAL '100'", "REAL '3e9'"]
SQL = 'SELECT ' + ', '.join(DOUBLES + REALS)
row = server(SQL)
def text(value):
    shown = repr(value)
    return shown[:-2] if shown.endswith('.0') else shown
def single(value):
    try:
        return struct.unpack('<f', struct.pack('<f', value))[0]
    except OverflowError:
        return float('inf')
def real_text(value):
    # The fewest digits that read back as the float; plain for decimal exponents from -4 to 7.
    value = single(value)
    digits = next(p for p in range(1, 10) if single(float('%.*g' % (p, value))) == value)
    exponent = int(('%.*e' % (digits - 1, value)).split('e')[1])
    if -4 <= exponent <= 7:
        return '%.*f' % (max(digits - 1 - exponent, 0), value)
    return '%.*e' % (digits - 1, value)
expected = [text(v) for v in row[:len(DOUBLES)]] + [real_text(v) for v in row[len(DOUBLES):]]
print('expected', expected[0], expected[1], expected[len(DOUBLES)])
perl = subprocess.run(['perl', '-e', """
use strict; use warnings; use DBI;
my $dbh = DBI->connect('dbi:ODBC:DSN=trino', undef, undef, {RaiseError => 1, PrintError => 0});
print join("\\n", $dbh->selectrow_array($ARGV[0])), "\\n";
""", SQL], capture_output=True, text=True)
assert perl.returncode == 0, perl.stderr
faults = []
for column, (want, from_perl) in enumerate(zip(expected, perl.stdout.splitlines()), 1):
    assert run(SQL) == 0
    rc, data, indicator = get(column, SQL_C_CHAR, 64)
    narrow = data[:indicator].decode()
    assert run(SQL) == 0
    rc2, data, indicator = get(column, SQL_C_WCHAR, 128)
    wide = data[:indicator].decode('utf-16-le')
    if (rc, rc2, narrow, wide, from_perl) != (0, 0, want, want, want):
        faults.append((want, rc, rc2, narrow, wide, from_perl))
print('faults', faults, len(perl.stdout.splitlines()) == len(expected))
for column, length in ((1, 5), (2, 10), (2, 6), (8, 10), (8, 17)):
    assert run(SQL) == 0
    rc, data, indicator = get(column, SQL_C_CHAR, length)
    print('short', column, length, rc, indicator, data[:length].split(b'\0')[0].decode() if rc != -1 else '', states())
)PY");
    EXPECT_EQ((std::vector<std::string>{
                  "expected 3.141592653589793 1.7976931348623157e+308 1e-45",
                  "faults [] True",
                  "short 1 5 1 17 3.14 ['01S07']",
                  "short 2 10 1 23 1.79e+308 ['01S07']",
                  "short 2 6 -1 -99  ['22003']",
                  "short 8 10 -1 -99  ['22003']",
                  "short 8 17 0 16 1000000000000000 []",
              }),
              lines);
}

// Interval columns are described with the leading precision 9: a year-to-month column holds every value of
// the server (2^31 - 1 months, 178,956,970 years), a day-to-second column every value up to 999,999,999
// days. A value read as text into a buffer of its column's size (ODBC's column size, without a sign) is
// whole, and so is a negative one in a buffer of its display size; the oracle is the server's own answer.
TEST_F(TrinoResultValuesDMTest, IntervalColumnsHoldTheServersValuesInBuffersOfTheirDescribedSize)
{
    Start();
    const std::vector<std::string> lines = RunScript(R"(
import re
def fields(text):
    sign, rest = ('-', text[1:]) if text.startswith('-') else ('', text)
    try:
        return sign, [int(part) for part in re.split(r'[- :]', rest.split('.')[0])], (rest.split('.') + [''])[1].ljust(3, '0')
    except ValueError:
        return text
values = ["INTERVAL '100' YEAR", "INTERVAL '1000' DAY", "INTERVAL '178956970-7' YEAR TO MONTH",
          "INTERVAL '999999999 23:59:59.999' DAY TO SECOND", "INTERVAL '-178956970-7' YEAR TO MONTH",
          "INTERVAL '-999999999 23:59:59.999' DAY TO SECOND"]
sql = 'SELECT ' + ', '.join(values)
expected = server(sql)
assert run(sql) == 0
for column, want in enumerate(expected, 1):
    name = ctypes.create_string_buffer(64); sql_type = ctypes.c_short(); size = ctypes.c_ulong()
    digits = ctypes.c_short(); display = ctypes.c_long()
    odbc.SQLDescribeCol(stmt, column, name, 64, None, ctypes.byref(sql_type), ctypes.byref(size),
                        ctypes.byref(digits), None)
    odbc.SQLColAttribute(stmt, column, 6, None, 0, None, ctypes.byref(display))  # SQL_DESC_DISPLAY_SIZE
    room = (display.value if want.startswith('-') else size.value) + 1
    rc, data, indicator = get(column, SQL_C_CHAR, room)
    text = data[:max(min(indicator, room - 1), 0)].decode()
    print(sql_type.value, size.value, digits.value, display.value, rc, states(), fields(text) == fields(want))
)");
    EXPECT_EQ(
        (std::vector<std::string>{"107 12 0 13 0 [] True", "110 22 3 23 0 [] True", "107 12 0 13 0 [] True",
                                  "110 22 3 23 0 [] True", "107 12 0 13 0 [] True", "110 22 3 23 0 [] True"}),
        lines);
}
} // namespace

namespace
{
// Python: the longest texts of reals, doubles, dates and timestamps, computed apart from the driver (Python's
// repr of a double, the fewest digits that read back as the float laid out as repr does but in exponent form
// from 10^8 on, ISO 8601's dates of the years a date structure holds), and the server's values of the longest
// of each kind, with the text each must read as.
const char LONGEST_TEXTS[] = R"PY(
import random, struct
def single(value):
    return struct.unpack('<f', struct.pack('<f', value))[0]
def real_text(value):
    value = single(value)
    digits = next(p for p in range(1, 10) if single(float('%.*g' % (p, value))) == value)
    exponent = int(('%.*e' % (digits - 1, value)).split('e')[1])
    if -4 <= exponent <= 7:
        return '%.*f' % (max(digits - 1 - exponent, 0), value)
    return '%.*e' % (digits - 1, value)
def double_text(value):
    shown = repr(value)
    return shown[:-2] if shown.endswith('.0') else shown
def date_text(year, month, day):
    return '%s%04d-%02d-%02d' % ('-' if year < 0 else '', abs(year), month, day)
generator = random.Random(85)
def random_real():
    while True:
        value = struct.unpack('<f', struct.pack('<I', generator.getrandbits(32)))[0]
        if value == value and abs(value) != float('inf'):
            return value
def random_double():
    while True:
        value = struct.unpack('<d', struct.pack('<Q', generator.getrandbits(64)))[0]
        if value == value and abs(value) != float('inf'):
            return value
# The longest text of each kind, over random values and the extremes of each layout.
def needs_nine(value):
    return len(real_text(value).lstrip('-').replace('.', '').split('e')[0].lstrip('0')) == 9
start = struct.unpack('<I', struct.pack('<f', -0.000101234567))[0]
plain = next(v for v in (struct.unpack('<f', struct.pack('<I', start + i))[0] for i in range(1000)) if needs_nine(v))
LONGEST = {
    'real': max(len(real_text(v)) for v in [random_real() for _ in range(20000)] + [-1.16638425e-07, plain]),
    'double': max(len(double_text(v)) for v in [random_double() for _ in range(20000)] + [-2.2250738585072014e-308]),
    'date': max(len(date_text(year, 12, 31)) for year in range(-32767, 32768)),
}
for digits in (0, 3, 9):
    LONGEST['timestamp(%d)' % digits] = LONGEST['date'] + len(' 23:59:59') + (digits + 1 if digits else 0)
# Columns: (kind, SQL, the text the value reads as).
COLUMNS = [
    ('real', "REAL '-1.16638425e-07'", real_text(-1.16638425e-07)),
    ('real', "REAL '%s'" % real_text(plain), real_text(plain)),
    ('double', "DOUBLE '-2.2250738585072014e-308'", double_text(-2.2250738585072014e-308)),
    ('date', "DATE '9999-12-31' + INTERVAL '1' DAY", date_text(10000, 1, 1)),
    ('date', "DATE '-0004-02-29'", date_text(-4, 2, 29)),
    ('date', "DATE '-32767-12-31'", date_text(-32767, 12, 31)),
    ('date', "DATE '+32767-12-31'", date_text(32767, 12, 31)),
    ('timestamp(0)', "CAST(TIMESTAMP '-32767-12-31 23:59:59' AS timestamp(0))", date_text(-32767, 12, 31) + ' 23:59:59'),
    ('timestamp(3)', "TIMESTAMP '9999-12-31 23:59:59.123' + INTERVAL '1' DAY", date_text(10000, 1, 1) + ' 23:59:59.123'),
    ('timestamp(9)', "TIMESTAMP '-32767-12-31 23:59:59.123456789'", date_text(-32767, 12, 31) + ' 23:59:59.123456789'),
]
SQL = 'SELECT ' + ', '.join(sql for _, sql, _ in COLUMNS)
)PY";
} // namespace

// A real, a double, a date or a timestamp read as text fits a buffer of its column's display size and the
// terminator, whole and unchanged, as SQL_C_CHAR and SQL_C_WCHAR, through DBD::ODBC (which binds text by
// the display size) and in isql's table (which cuts each cell at it): the display size is at least the
// longest text of its type, which Python computes (reals of nine digits, doubles of seventeen, dates of the
// years a date structure holds, before year 0 and past 9999, and the timestamps of those dates). The figures
// a client may size text by are printed beside it.
TEST_F(TrinoResultValuesDMTest, TextsOfRealsDoublesDatesAndTimestampsFitTheirDisplaySize)
{
    Start();
    const std::vector<std::string> lines = RunScript(std::string(LONGEST_TEXTS) + R"PY(
import subprocess
print('longest', sorted(LONGEST.items()))
faults = []
figures = {}
for column, (kind, sql, want) in enumerate(COLUMNS, 1):
    assert run(SQL) == 0
    number = ctypes.c_long()
    def attribute(field):
        odbc.SQLColAttribute(stmt, column, field, None, 0, None, ctypes.byref(number))
        return number.value
    display = attribute(6)  # SQL_DESC_DISPLAY_SIZE
    figures[kind] = (display, attribute(1003), attribute(1013), attribute(3))  # LENGTH, OCTET_LENGTH, COLUMN_LENGTH
    if display < LONGEST[kind]:
        faults.append(('display', kind, display, LONGEST[kind]))
    rc, data, indicator = get(column, SQL_C_CHAR, display + 1)
    narrow = data[:max(0, min(indicator, display))].decode()
    assert run(SQL) == 0
    rc2, data, indicator = get(column, SQL_C_WCHAR, 2 * (display + 1))
    wide = data[:max(0, min(indicator, 2 * display))].decode('utf-16-le')
    if (rc, rc2, narrow, wide) != (0, 0, want, want):
        faults.append((sql, want, rc, rc2, narrow, wide, states()))
print('figures', sorted(figures.items()))
print('faults', faults)
perl = subprocess.run(['perl', '-e', """
use strict; use warnings; use DBI;
my $dbh = DBI->connect('dbi:ODBC:DSN=trino', undef, undef, {RaiseError => 1, PrintError => 0});
print join("\\n", $dbh->selectrow_array($ARGV[0])), "\\n";
""", SQL], capture_output=True, text=True)
print('perl', perl.returncode, perl.stdout.splitlines() == [want for _, _, want in COLUMNS] or perl.stdout + perl.stderr)
isql = subprocess.run(['isql', '-3', 'trino', '-b'], input=SQL + '\n', capture_output=True, text=True)
cells = [line.split('|')[1:-1] for line in isql.stdout.splitlines() if line.startswith('| ')]
shown = [cell.strip() for cell in cells[-1]] if cells else isql.stdout + isql.stderr
print('isql', isql.returncode, shown == [want for _, _, want in COLUMNS] or shown)
)PY");
    EXPECT_EQ(
        (std::vector<std::string>{
            "longest [('date', 12), ('double', 24), ('real', 15), ('timestamp(0)', 21), ('timestamp(3)', "
            "25), ('timestamp(9)', 31)]",
            "figures [('date', (12, 10, 6, 6)), ('double', (24, 53, 8, 8)), ('real', (15, 24, 4, 4)), "
            "('timestamp(0)', (21, 19, 16, 16)), ('timestamp(3)', (25, 23, 16, 16)), ('timestamp(9)', (31, "
            "29, 16, 16))]",
            "faults []",
            "perl 0 True",
            "isql 0 True",
        }),
        lines);
}

// What the driver writes it reads: the text of a date or timestamp read as SQL_C_CHAR (years before 0, year
// 0, years past 9999, which the server writes with a sign and the driver without) is taken back as a
// parameter of SQL_TYPE_DATE and SQL_TYPE_TIMESTAMP from SQL_C_CHAR and SQL_C_WCHAR, and sent as the same
// date (read back through the date and timestamp structures), and a varchar holding it reads as the same date
// in those structures. The oracle is the server's own text of each value.
TEST_F(TrinoResultValuesDMTest, DateAndTimestampTextsTheDriverWritesAreTakenBackAsParameters)
{
    Start();
    const std::vector<std::string> lines = RunScript(R"PY(
import struct
SQL = ("SELECT DATE '9999-12-31' + INTERVAL '1' DAY, DATE '-0004-02-29', DATE '0000-01-01', DATE '-32767-12-31', "
       "DATE '+32767-12-31', TIMESTAMP '9999-12-31 23:59:59.123' + INTERVAL '1' DAY, "
       "CAST(TIMESTAMP '-0004-02-29 01:02:03' AS timestamp(0)), TIMESTAMP '0000-01-01 12:00:00.500', "
       "TIMESTAMP '-32767-01-01 00:00:00.123456', TIMESTAMP '+32767-12-31 23:59:59.999999'")
values = server(SQL)
def fields(text):
    sign = -1 if text.startswith('-') else 1
    date, _, clock = text.lstrip('+-').partition(' ')
    year, month, day = map(int, date.split('-'))
    hour, minute, second = map(int, clock.split('.')[0].split(':')) if clock else (0, 0, 0)
    fraction = int(clock.split('.')[1].ljust(9, '0')) if '.' in clock else 0
    return (sign * year, month, day, hour, minute, second, fraction)
def bind(text, c_type, sql_type):
    odbc.SQLFreeStmt(stmt, 0)
    odbc.SQLFreeStmt(stmt, 3)
    global data, indicator
    data = ctypes.create_string_buffer(text.encode() if c_type == SQL_C_CHAR else text.encode('utf-16-le') + b'\0')
    indicator = ctypes.c_long(-3)
    size, digits = (10, 0) if sql_type == SQL_C_TYPE_DATE else (29, 9)
    return odbc.SQLBindParameter(stmt, 1, 1, c_type, sql_type, ctypes.c_ulong(size), ctypes.c_short(digits), data,
                                 ctypes.c_long(len(data)), ctypes.byref(indicator))
def structure(column, c_type):
    rc, raw, _ = get(column, c_type, 64)
    return rc, struct.unpack_from('<hHH' if c_type == SQL_C_TYPE_DATE else '<hHHHHHI', raw)
faults = []
texts = []
for column, value in enumerate(values, 1):
    assert run(SQL) == 0
    rc, raw, length = get(column, SQL_C_CHAR, 64)
    text = raw[:length].decode()
    texts.append(text)
    want = fields(value)
    is_date = ' ' not in value
    for c_type in (SQL_C_CHAR, SQL_C_WCHAR):
        for sql_type in ((SQL_C_TYPE_DATE, SQL_C_TYPE_TIMESTAMP) if is_date else (SQL_C_TYPE_TIMESTAMP,)):
            bound = bind(text, c_type, sql_type)
            executed = odbc.SQLExecDirect(stmt, b'SELECT ?', -3)
            got = None
            if executed in (0, 1) and odbc.SQLFetch(stmt) == 0:
                got = structure(1, sql_type)
            expected = (0, want[:3] if sql_type == SQL_C_TYPE_DATE else want)
            if (bound, executed, got) != (0, 0, expected):
                faults.append((text, c_type, sql_type, bound, executed, states(), got))
    odbc.SQLFreeStmt(stmt, 3)
    for c_type in ((SQL_C_TYPE_DATE, SQL_C_TYPE_TIMESTAMP) if is_date else (SQL_C_TYPE_TIMESTAMP,)):
        assert run("SELECT '%s'" % text) == 0
        got = structure(1, c_type)
        if got != (0, want[:3] if c_type == SQL_C_TYPE_DATE else want):
            faults.append(('varchar', text, c_type, got, states()))
print('texts', texts)
print('faults', faults)
)PY");
    EXPECT_EQ(
        (std::vector<std::string>{
            "texts ['10000-01-01', '-0004-02-29', '0000-01-01', '-32767-12-31', '32767-12-31', '10000-01-01 "
            "23:59:59.123', '-0004-02-29 01:02:03', '0000-01-01 12:00:00.500', '-32767-01-01 "
            "00:00:00.123456', '32767-12-31 23:59:59.999999']",
            "faults []",
        }),
        lines);
    std::string sent;
    for (const std::string& body : ReadRequestBodies())
        sent += body + "\n";
    for (const char* literal :
         {"DATE '+10000-01-01'", "DATE '-32767-12-31'", "DATE '+32767-12-31'",
          "TIMESTAMP '+10000-01-01 23:59:59.123", "TIMESTAMP '-32767-01-01 00:00:00.123456"})
        EXPECT_NE(std::string::npos, sent.find(literal)) << literal << "\n" << sent;
}

// SQLGetData hands text out in pieces that fill the buffer less the terminator, whatever characters fall at
// the end of a piece: in SQL_C_WCHAR a surrogate pair is split (its high surrogate ends one piece, the low
// one starts the next), in SQL_C_CHAR a character's UTF-8 bytes likewise; the pieces joined are the
// server's value.
TEST_F(TrinoResultValuesDMTest, TextPiecesFillTheBufferLessTheTerminatorAcrossCharacters)
{
    Start();
    const std::vector<std::string> lines = RunScript(R"PY(
SQL = "SELECT 'a\U0001F600b\u20ac\U0001D11E\U0001D11Ec\U0001F600'"
value = server(SQL)[0]
faults = []
for c_type, unit, encoding in ((SQL_C_WCHAR, 2, 'utf-16-le'), (SQL_C_CHAR, 1, 'utf-8')):
    whole = value.encode(encoding)
    for units in range(2, 9):
        assert run(SQL) == 0
        pieces = []
        while True:
            rc, data, indicator = get(1, c_type, units * unit)
            if rc == 100:
                break
            if rc == 1:
                piece = data[:(units - 1) * unit]
                if data[(units - 1) * unit:units * unit] != b'\0' * unit:
                    faults.append((c_type, units, 'not full', data[:units * unit]))
            else:
                piece = data[:indicator]
            pieces.append(piece)
            if rc == 0 or len(pieces) > 64:
                break
        if b''.join(pieces) != whole:
            faults.append((c_type, units, b''.join(pieces)))
print('faults', faults)
)PY");
    EXPECT_EQ((std::vector<std::string>{"faults []"}), lines);
}
} // namespace TrinoResultValuesDMTestFile
