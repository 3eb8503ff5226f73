// Parameters of the shipped driver through unixODBC against the test server, as ODBC promises them: values
// sent in pieces with SQLPutData (a C application through ctypes, and pyodbc's long str and bytes) and the
// size they keep to, a cancel that ends such a dialogue, parameter arrays with a failing set, a query with an
// array of sets, values the conversion rules refuse, the text doubles and reals are sent as, and the fraction
// digits of timestamp parameters. The oracles are the ODBC rules for return codes, statuses and counts, and
// the values the server gives back when the rows are read again.

#include "../DMTestSupport.h"
#include "TrinoDMSupport.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace TrinoParameterRulesDMTestFile
{
namespace
{
using Velmo::TestUtils::ProcessResult;
using Velmo::TestUtils::SplitLines;

// Python: a statement "stmt" of a connection to the DSN, typed entry points, run(sql) (SQLExecDirect's
// code), rows(sql) (every row, each value as SQL_C_CHAR text or None), diagnostics of the statement
// ("<SQLSTATE> <row number> <message>") and put(data) (one SQLPutData of bytes).
const std::string PRELUDE = std::string(Velmo::DMTest::CTYPES_PRELUDE) + R"(
assert connect('DSN=trino') in (0, 1)
stmt = ctypes.c_void_p()
assert odbc.SQLAllocHandle(3, dbc, ctypes.byref(stmt)) == 0
odbc.SQLGetData.argtypes = [ctypes.c_void_p, ctypes.c_ushort, ctypes.c_short, ctypes.c_void_p, ctypes.c_long,
                            ctypes.c_void_p]
odbc.SQLGetInfo.argtypes = [ctypes.c_void_p, ctypes.c_ushort, ctypes.c_void_p, ctypes.c_short, ctypes.c_void_p]
def run(sql):
    return odbc.SQLExecDirect(stmt, sql.encode(), len(sql.encode()))
def prepare(sql):
    return odbc.SQLPrepare(stmt, sql.encode(), len(sql.encode()))
def fetched():
    count = ctypes.c_short()
    odbc.SQLNumResultCols(stmt, ctypes.byref(count))
    found = []
    while odbc.SQLFetch(stmt) in (0, 1):
        row = []
        for column in range(1, count.value + 1):
            buffer = ctypes.create_string_buffer(40000); length = ctypes.c_long()
            assert odbc.SQLGetData(stmt, column, 1, buffer, 40000, ctypes.byref(length)) == 0
            row.append(None if length.value == -1 else buffer.raw[:length.value].decode())
        found.append(tuple(row))
    odbc.SQLFreeStmt(stmt, 0)
    return found
def rows(sql):
    assert run(sql) in (0, 1), diagnostics()
    return fetched()
def diagnostics():
    state = ctypes.create_string_buffer(6); message = ctypes.create_string_buffer(1024); native = ctypes.c_int()
    records = []
    while odbc.SQLGetDiagRec(3, stmt, len(records) + 1, state, ctypes.byref(native), message, 1024, None) == 0:
        row = ctypes.c_long(0)
        odbc.SQLGetDiagField(3, stmt, len(records) + 1, -1248, ctypes.byref(row), 0, None)
        records.append(state.value.decode() + ' ' + str(row.value) + ' ' + message.value.decode())
    return records
def put(data):
    return odbc.SQLPutData(stmt, data, len(data))
asked = ctypes.c_void_p()
def param_data():
    return odbc.SQLParamData(stmt, ctypes.byref(asked))
def info_uint(kind):
    value = ctypes.c_uint(); assert odbc.SQLGetInfo(dbc, kind, ctypes.byref(value), 4, None) == 0
    return value.value
)";

class TrinoParameterRulesDMTest : public Velmo::TrinoDM::TrinoDMTest
{
  protected:
    // The lines a ctypes client prints; it must end normally and raise no sanitizer report.
    std::vector<std::string> Lines(const std::string& in_body)
    {
        const ProcessResult result = m_environment->RunPython(PRELUDE + in_body);
        EXPECT_CLEAN_RUN(result);
        return SplitLines(result.m_stdout);
    }
};

TEST_F(TrinoParameterRulesDMTest, DataAtExecutionValuesMixedWithBoundOnesReachTheServerWhole)
{
    Start();
    // A bound id, then 3,000 characters of text (with two-byte and three-byte characters) in three pieces
    // that cut characters apart, then 3,000 bytes in two pieces: through SQLExecDirect and through
    // SQLPrepare and SQLExecute, each value asked for by its token in parameter order.
    const std::vector<std::string> lines = Lines(R"(
assert run('CREATE TABLE memory.default.pieces (id bigint, t varchar(3000), b varbinary)') == 0
text = ('\u00e9t\u00e9 \u20ac ' * 500)[:3000]
data = bytes(range(256)) * 11 + bytes(range(184))
encoded = text.encode()
pieces = [encoded[:1001], encoded[1001:2999], encoded[2999:]]
ident = ctypes.c_longlong(0)
at_exec = ctypes.c_long(-100)  # SQL_LEN_DATA_AT_EXEC(0)
at_exec_b = ctypes.c_long(-2)  # SQL_DATA_AT_EXEC
assert odbc.SQLBindParameter(stmt, 1, 1, -25, -5, 0, 0, ctypes.byref(ident), 0, None) == 0
assert odbc.SQLBindParameter(stmt, 2, 1, 1, 12, 3000, 0, ctypes.c_void_p(0x7e57), 0, ctypes.byref(at_exec)) == 0
assert odbc.SQLBindParameter(stmt, 3, 1, -2, -3, 3000, 0, ctypes.c_void_p(0xb17e), 0, ctypes.byref(at_exec_b)) == 0
def converse(first):
    codes = [first]
    code = first
    while code == 99:
        code = param_data()
        codes.append(code)
        if code != 99:
            break
        codes.append(hex(asked.value))
        for piece in (pieces if asked.value == 0x7e57 else [data[:1000], data[1000:]]):
            codes.append(put(piece))
    if code not in (0, 1):
        return codes + diagnostics()
    count = ctypes.c_long(-1)
    odbc.SQLRowCount(stmt, ctypes.byref(count))
    return codes + [count.value]
sql = 'INSERT INTO memory.default.pieces VALUES (?, ?, ?)'
ident.value = 1
print('direct', converse(run(sql)), diagnostics())
ident.value = 2
assert prepare(sql) == 0
print('prepared', converse(odbc.SQLExecute(stmt)), diagnostics())
for number, got, blob in rows('SELECT id, t, b FROM memory.default.pieces ORDER BY id'):
    print(number, got == text, bytes.fromhex(blob) == data)
# One pushed value alone: SELECT ? gives back what was sent.
assert odbc.SQLFreeStmt(stmt, 3) == 0
assert odbc.SQLBindParameter(stmt, 1, 1, 1, 12, 3000, 0, ctypes.c_void_p(0x7e57), 0, ctypes.byref(at_exec)) == 0
assert prepare('SELECT ?') == 0
print('select', converse(odbc.SQLExecute(stmt))[:-1], fetched() == [(text,)])
)");
    EXPECT_EQ((std::vector<std::string>{"direct [99, 99, '0x7e57', 0, 0, 0, 99, '0xb17e', 0, 0, 0, 1] []",
                                        "prepared [99, 99, '0x7e57', 0, 0, 0, 99, '0xb17e', 0, 0, 0, 1] []",
                                        "1 True True", "2 True True",
                                        "select [99, 99, '0x7e57', 0, 0, 0, 0] True"}),
              lines);
}

TEST_F(TrinoParameterRulesDMTest, AValueInPiecesIsMeasuredInCharactersWhereverItWasBound)
{
    Start();
    // 3,000 characters of wide text (two- and three-byte characters in UTF-8, and one outside the BMP) for a
    // parameter of 3,000 characters, in pieces of 1,000 code units, as VARCHAR and as WVARCHAR: bound before
    // SQLPrepare (whose description of the parameter then stands, the driver's AutoIPD being on) and after
    // it. A size the application declared counts characters: one more is 22001, on the piece that passes it.
    const std::vector<std::string> lines = Lines(R"(
assert run('CREATE TABLE memory.default.sized (k varchar, t varchar(3000))') == 0
fits = ('\u00e9t\u00e9 \u20ac ' * 500)[:2999] + '\U0001F600'
too_long = ('\u00e9t\u00e9 \u20ac ' * 501)[:3001]
at_exec = ctypes.c_long(-2)
key = ctypes.create_string_buffer(8); key_length = ctypes.c_long(-3)
def send(sql_type, order, text):
    assert odbc.SQLFreeStmt(stmt, 3) == 0
    key.value = (str(sql_type) + order).encode()
    def bind():
        assert odbc.SQLBindParameter(stmt, 1, 1, 1, 12, 8, 0, key, 8, ctypes.byref(key_length)) == 0
        assert odbc.SQLBindParameter(stmt, 2, 1, -8, sql_type, 3000, 0, ctypes.c_void_p(1), 0,
                                     ctypes.byref(at_exec)) == 0
    if order == 'before':
        bind()
    assert prepare('INSERT INTO memory.default.sized VALUES (?, ?)') == 0
    if order == 'after':
        bind()
    codes = [odbc.SQLExecute(stmt), param_data()]
    data = text.encode('utf-16-le')
    for start in range(0, len(data), 2000):
        codes.append(put(data[start:start + 2000]))
        if codes[-1] != 0:
            return codes, [d[:5] for d in diagnostics()]
    codes.append(param_data())
    return codes, [d[:5] for d in diagnostics()]
for sql_type in (12, -9):
    for order in ('before', 'after'):
        print(sql_type, order, send(sql_type, order, fits))
    print(sql_type, 'declared', send(sql_type, 'after', too_long))
print(sorted((k, t == fits) for k, t in rows('SELECT k, t FROM memory.default.sized')))
)");
    EXPECT_EQ((std::vector<std::string>{
                  "12 before ([99, 99, 0, 0, 0, 0, 0], [])", "12 after ([99, 99, 0, 0, 0, 0, 0], [])",
                  "12 declared ([99, 99, 0, 0, 0, -1], ['22001'])", "-9 before ([99, 99, 0, 0, 0, 0, 0], [])",
                  "-9 after ([99, 99, 0, 0, 0, 0, 0], [])", "-9 declared ([99, 99, 0, 0, 0, -1], ['22001'])",
                  "[('-9after', True), ('-9before', True), ('12after', True), ('12before', True)]"}),
              lines);
}

TEST_F(TrinoParameterRulesDMTest, AWholeValueIsMeasuredInCharactersWhereverItWasBound)
{
    Start();
    // Values of 3,000 and 10,000 characters (two-, three- and four-byte characters in UTF-8, the last one
    // outside the BMP) bound whole as SQL_C_CHAR and SQL_C_WCHAR, with the value's own length as the
    // declared size, before SQLPrepare (whose description of the parameter then stands, the driver's AutoIPD
    // being on: a stand-in length for the unbounded varchar) and after it, into an unbounded varchar and a
    // varchar(10000). One character past the declared size is 22001 in either order, and the value never
    // reaches the server.
    const std::vector<std::string> lines = Lines(R"(
assert run('CREATE TABLE memory.default.whole (k varchar, t varchar, n varchar(10000))') == 0
def text_of(length):
    return ('\u00e9t\u20ac \U0001F600' * 2000)[:length - 1] + '\U0001F600'
key = ctypes.create_string_buffer(32); key_length = ctypes.c_long(-3)
def send(c_type, column, order, length, declared):
    assert odbc.SQLFreeStmt(stmt, 3) == 0
    key.value = ('%s-%s-%s-%d' % ('w' if c_type == -8 else 'c', column, order, length)).encode()
    data = text_of(length).encode('utf-16-le' if c_type == -8 else 'utf-8')
    value = ctypes.create_string_buffer(data, len(data))
    size = ctypes.c_long(len(data))
    def bind():
        assert odbc.SQLBindParameter(stmt, 1, 1, 1, 12, 32, 0, key, 32, ctypes.byref(key_length)) == 0
        assert odbc.SQLBindParameter(stmt, 2, 1, c_type, -9 if c_type == -8 else 12, declared, 0, value,
                                     len(data), ctypes.byref(size)) == 0
    if order == 'before':
        bind()
    assert prepare('INSERT INTO memory.default.whole (k, %s) VALUES (?, ?)' % column) == 0
    if order == 'after':
        bind()
    return odbc.SQLExecute(stmt), [d[:7] for d in diagnostics()]
sent = {}
for c_type in (1, -8):
    for column in ('t', 'n'):
        for length in (3000, 10000):
            for order in ('before', 'after'):
                print(c_type, column, length, order, send(c_type, column, order, length, length))
                sent[key.value.decode()] = (column, text_of(length))
    for column, declared in (('t', 3000), ('n', 10000)):
        for order in ('before', 'after'):
            print(c_type, 'past', column, order, send(c_type, column, order, declared + 1, declared))
stored = {k: (t, n) for k, t, n in rows('SELECT k, t, n FROM memory.default.whole')}
print('stored', len(stored), sorted(k for k, (column, text) in sent.items()
                                    if stored.get(k, (None, None))[0 if column == 't' else 1] != text))
)");
    std::vector<std::string> expected;
    for (const char* cType : {"1", "-8"})
    {
        for (const char* column : {"t", "n"})
        {
            for (const char* length : {"3000", "10000"})
            {
                for (const char* order : {"before", "after"})
                    expected.push_back(std::string(cType) + " " + column + " " + length + " " + order +
                                       " (0, [])");
            }
        }
        for (const char* column : {"t", "n"})
        {
            for (const char* order : {"before", "after"})
                expected.push_back(std::string(cType) + " past " + column + " " + order +
                                   " (-1, ['22001 1'])");
        }
    }
    expected.push_back("stored 16 []");
    EXPECT_EQ(expected, lines);
    const std::string requests = ReadRequests();
    for (const char* pastKey : {"-3001", "-10001"})
        EXPECT_EQ(std::string::npos, requests.find(pastKey)) << requests.substr(0, 4000);
}

TEST_F(TrinoParameterRulesDMTest, PyodbcSendsLongTextAndBytesInPieces)
{
    Start();
    // pyodbc sends a str over 1,024 characters and bytes over 2,048 as data at execution.
    const ProcessResult python = Python(R"(
text = ''.join(chr(0x41 + i % 26) if i % 7 else '\u00e9' for i in range(5000))
data = bytes((i * 7) % 256 for i in range(3000))
cursor.execute('CREATE TABLE memory.default.long_values (t varchar, b varbinary)')
cursor.execute('INSERT INTO memory.default.long_values VALUES (?, ?)', text, data)
print('count', cursor.rowcount)
t, b = cursor.execute('SELECT t, b FROM memory.default.long_values').fetchone()
print(t == text, b == data)
print(cursor.execute('SELECT ?', text).fetchone()[0] == text)
print(cursor.execute('SELECT ?', 'y' * 5000).fetchone()[0] == 'y' * 5000)
)");
    EXPECT_CLEAN_RUN(python);
    EXPECT_EQ("count 1\nTrue True\nTrue\nTrue\n", python.m_stdout);
}

TEST_F(TrinoParameterRulesDMTest, ACancelThatEndedANeedDataDialogueIsSpentWithIt)
{
    Start();
    // SQLCancel in the dialogue, a piece that fails it (a second piece of an integer) and a last
    // SQLParamData that fails it: each time the next execution of the prepared statement runs.
    const std::vector<std::string> lines = Lines(R"(
assert prepare('SELECT ?') == 0
at_exec = ctypes.c_long(-2)
assert odbc.SQLBindParameter(stmt, 1, 1, 1, 12, 10, 0, ctypes.c_void_p(0x7e57), 0, ctypes.byref(at_exec)) == 0
print('cancel', odbc.SQLExecute(stmt), odbc.SQLCancel(stmt))
value = ctypes.create_string_buffer(b'plain')
length = ctypes.c_long(5)
assert odbc.SQLBindParameter(stmt, 1, 1, 1, 12, 10, 0, value, 6, ctypes.byref(length)) == 0
print('next', odbc.SQLExecute(stmt), fetched(), diagnostics())
assert odbc.SQLBindParameter(stmt, 1, 1, 1, 4, 0, 0, ctypes.c_void_p(0x7e57), 0, ctypes.byref(at_exec)) == 0
print('failed', odbc.SQLExecute(stmt), param_data(), put(b'4'), put(b'2'), [d[:9] for d in diagnostics()])
assert odbc.SQLBindParameter(stmt, 1, 1, 1, 12, 10, 0, value, 6, ctypes.byref(length)) == 0
print('next', odbc.SQLExecute(stmt), fetched(), diagnostics())
# Wide text of three bytes: the SQLParamData that ends the value fails.
assert odbc.SQLBindParameter(stmt, 1, 1, -8, -9, 10, 0, ctypes.c_void_p(0x7e57), 0, ctypes.byref(at_exec)) == 0
print('odd', odbc.SQLExecute(stmt), param_data(), put(b'a\0b'), param_data(), [d[:9] for d in diagnostics()])
assert odbc.SQLBindParameter(stmt, 1, 1, 1, 12, 10, 0, value, 6, ctypes.byref(length)) == 0
print('next', odbc.SQLExecute(stmt), fetched(), diagnostics())
)");
    EXPECT_EQ((std::vector<std::string>{"cancel 99 0", "next 0 [('plain',)] []",
                                        "failed 99 99 0 -1 ['HY019 1 [']", "next 0 [('plain',)] []",
                                        "odd 99 99 0 -1 ['HY090 1 [']", "next 0 [('plain',)] []"}),
              lines);
}

TEST_F(TrinoParameterRulesDMTest, AParameterArrayWithAFailingSetReportsEachSetTruly)
{
    Start();
    // Five sets of 10 / CAST(? AS integer), column-wise and row-wise; 0 fails its set on the server, which
    // ends the execution: ODBC's SQL_ERROR (sets left unused by an earlier set's error), whichever set it
    // was. The statuses, the processed count and the record's row number still tell which sets ran, failed
    // and were left. SQL_PARC_BATCH: a call that succeeds has one row count for each set.
    const std::vector<std::string> lines = Lines(R"(
assert run('CREATE TABLE memory.default.ratios (r integer, tag varchar)') == 0
print('row counts', info_uint(153), 'selects', info_uint(154))  # SQL_PARAM_ARRAY_ROW_COUNTS, _SELECTS
statuses = (ctypes.c_ushort * 5)(9, 9, 9, 9, 9)
processed = ctypes.c_ulong(99)
assert odbc.SQLSetStmtAttr(stmt, 22, 5, 0) == 0                                  # SQL_ATTR_PARAMSET_SIZE
assert odbc.SQLSetStmtAttr(stmt, 20, ctypes.addressof(statuses), 0) == 0        # SQL_ATTR_PARAM_STATUS_PTR
assert odbc.SQLSetStmtAttr(stmt, 21, ctypes.addressof(processed), 0) == 0       # SQL_ATTR_PARAMS_PROCESSED_PTR
sql = 'INSERT INTO memory.default.ratios VALUES (10 / CAST(? AS integer), ?)'
def outcome(divisors):
    code = run(sql)
    records = [d[:8] for d in diagnostics()]
    counts = []
    while code in (0, 1):
        count = ctypes.c_long(-9)
        odbc.SQLRowCount(stmt, ctypes.byref(count))
        counts.append(count.value)
        if odbc.SQLMoreResults(stmt) != 0:
            break
    return [code, list(statuses), processed.value, records, counts]
def column_wise(divisors, tag):
    numbers = (ctypes.c_int * 5)(*divisors)
    tags = ctypes.create_string_buffer(b''.join((tag + str(i)).encode().ljust(8, b'\0') for i in range(5)), 40)
    lengths = (ctypes.c_long * 5)(*([-3] * 5))
    assert odbc.SQLSetStmtAttr(stmt, 18, 0, 0) == 0                              # SQL_ATTR_PARAM_BIND_TYPE
    assert odbc.SQLBindParameter(stmt, 1, 1, 4, 4, 0, 0, numbers, 0, None) == 0
    assert odbc.SQLBindParameter(stmt, 2, 1, 1, 12, 8, 0, tags, 8, lengths) == 0
    return outcome(divisors)
class Row(ctypes.Structure):
    _fields_ = [('number', ctypes.c_int), ('tag', ctypes.c_char * 8), ('length', ctypes.c_long)]
def row_wise(divisors, tag):
    rows = (Row * 5)(*[Row(d, (tag + str(i)).encode(), -3) for i, d in enumerate(divisors)])
    assert odbc.SQLSetStmtAttr(stmt, 18, ctypes.sizeof(Row), 0) == 0
    assert odbc.SQLBindParameter(stmt, 1, 1, 4, 4, 0, 0, ctypes.byref(rows[0], Row.number.offset), 0, None) == 0
    assert odbc.SQLBindParameter(stmt, 2, 1, 1, 12, 8, 0, ctypes.byref(rows[0], Row.tag.offset), 8,
                                 ctypes.byref(rows[0], Row.length.offset)) == 0
    return outcome(divisors)
print('column-wise', column_wise([1, 2, 0, 5, 10], 'c'))
print('row-wise', row_wise([1, 2, 0, 5, 10], 'r'))
print('first fails', row_wise([0, 2, 3, 5, 10], 'f'))
print('last fails', row_wise([1, 2, 5, 10, 0], 'l'))
print('none fails', column_wise([1, 2, 5, 10, 1], 'n'))
assert odbc.SQLSetStmtAttr(stmt, 22, 1, 0) == 0
print(rows('SELECT tag, r FROM memory.default.ratios ORDER BY tag'))
)");
    EXPECT_EQ(
        (std::vector<std::string>{
            "row counts 1 selects 3", "column-wise [-1, [0, 0, 5, 7, 7], 3, ['HY000 3 '], []]",
            "row-wise [-1, [0, 0, 5, 7, 7], 3, ['HY000 3 '], []]",
            "first fails [-1, [5, 7, 7, 7, 7], 1, ['HY000 1 '], []]",
            "last fails [-1, [0, 0, 0, 0, 5], 5, ['HY000 5 '], []]",
            "none fails [0, [0, 0, 0, 0, 0], 5, [], [1, 1, 1, 1, 1]]",
            "[('c0', '10'), ('c1', '5'), ('l0', '10'), ('l1', '5'), ('l2', '2'), ('l3', '1'), ('n0', '10'), "
            "('n1', '5'), ('n2', '2'), ('n3', '1'), ('n4', '10'), ('r0', '10'), ('r1', '5')]"}),
        lines);
}

TEST_F(TrinoParameterRulesDMTest, AFailedSetIsNamedByItsRowInTheArrayWhateverSetsWereIgnored)
{
    Start();
    // Five sets of 10 / CAST(? AS integer), the divisors bound as text, some sets ignored through
    // SQL_ATTR_PARAM_OPERATION_PTR (SQL_PARAM_IGNORE), column-wise and row-wise. A set fails on the server
    // (0) or in the driver's conversion of its text (x, 22018). ODBC: the record's SQL_DIAG_ROW_NUMBER is
    // the failed set's number in the array, ignored sets counted; the status array holds SQL_PARAM_IGNORE'd
    // sets as SQL_PARAM_UNUSED (7), the failed one as SQL_PARAM_ERROR (5), the ones after it unused.
    const std::vector<std::string> lines = Lines(R"(
assert run('CREATE TABLE memory.default.skips (r integer, tag varchar)') == 0
statuses = (ctypes.c_ushort * 5)()
operations = (ctypes.c_ushort * 5)()
processed = ctypes.c_ulong(99)
assert odbc.SQLSetStmtAttr(stmt, 22, 5, 0) == 0                                  # SQL_ATTR_PARAMSET_SIZE
assert odbc.SQLSetStmtAttr(stmt, 20, ctypes.addressof(statuses), 0) == 0        # SQL_ATTR_PARAM_STATUS_PTR
assert odbc.SQLSetStmtAttr(stmt, 19, ctypes.addressof(operations), 0) == 0      # SQL_ATTR_PARAM_OPERATION_PTR
assert odbc.SQLSetStmtAttr(stmt, 21, ctypes.addressof(processed), 0) == 0       # SQL_ATTR_PARAMS_PROCESSED_PTR
sql = 'INSERT INTO memory.default.skips VALUES (10 / CAST(? AS integer), ?)'
class Row(ctypes.Structure):
    _fields_ = [('divisor', ctypes.c_char * 4), ('divisor_length', ctypes.c_long), ('tag', ctypes.c_char * 8),
                ('tag_length', ctypes.c_long)]
def outcome(divisors, ignored, tag, row_wise):
    for i in range(5):
        statuses[i] = 9
        operations[i] = 1 if i + 1 in ignored else 0                          # SQL_PARAM_IGNORE, _PROCEED
    tags = [(tag + str(i + 1)).encode() for i in range(5)]
    if row_wise:
        rows = (Row * 5)(*[Row(d.encode(), -3, t, -3) for d, t in zip(divisors, tags)])
        keep = rows
        assert odbc.SQLSetStmtAttr(stmt, 18, ctypes.sizeof(Row), 0) == 0      # SQL_ATTR_PARAM_BIND_TYPE
        assert odbc.SQLBindParameter(stmt, 1, 1, 1, 4, 0, 0, ctypes.byref(rows[0], Row.divisor.offset), 4,
                                     ctypes.byref(rows[0], Row.divisor_length.offset)) == 0
        assert odbc.SQLBindParameter(stmt, 2, 1, 1, 12, 8, 0, ctypes.byref(rows[0], Row.tag.offset), 8,
                                     ctypes.byref(rows[0], Row.tag_length.offset)) == 0
    else:
        numbers = ctypes.create_string_buffer(b''.join(d.encode().ljust(4, b'\0') for d in divisors), 20)
        texts = ctypes.create_string_buffer(b''.join(t.ljust(8, b'\0') for t in tags), 40)
        lengths = (ctypes.c_long * 5)(*([-3] * 5))
        keep = (numbers, texts, lengths)
        assert odbc.SQLSetStmtAttr(stmt, 18, 0, 0) == 0
        assert odbc.SQLBindParameter(stmt, 1, 1, 1, 4, 0, 0, numbers, 4, lengths) == 0
        assert odbc.SQLBindParameter(stmt, 2, 1, 1, 12, 8, 0, texts, 8, lengths) == 0
    code = run(sql)
    return [code, list(statuses), processed.value, [d[:8] for d in diagnostics()]]
for row_wise in (False, True):
    kind = 'row-wise' if row_wise else 'column-wise'
    print(kind, 'server', outcome(['1', '2', '5', '0', '10'], {2}, 'a', row_wise))
    print(kind, 'two ignored', outcome(['1', '2', '5', '10', '0'], {1, 3}, 'b', row_wise))
    print(kind, 'conversion', outcome(['1', '2', '5', 'x', '10'], {2}, 'c', row_wise))
    print(kind, 'ignored after', outcome(['0', '2', '5', '10', '1'], {2, 3}, 'd', row_wise))
    print(kind, 'none fails', outcome(['1', '2', '5', '10', '1'], {2, 4}, 'e' if row_wise else 'f', row_wise))
assert odbc.SQLSetStmtAttr(stmt, 22, 1, 0) == 0
assert odbc.SQLSetStmtAttr(stmt, 19, None, 0) == 0
print(rows('SELECT tag, r FROM memory.default.skips ORDER BY tag'))
)");
    std::vector<std::string> expected;
    for (const char* kind : {"column-wise", "row-wise"})
    {
        const std::string k = kind;
        expected.insert(expected.end(), {k + " server [-1, [0, 7, 0, 5, 7], 4, ['HY000 4 ']]",
                                         k + " two ignored [-1, [7, 0, 7, 0, 5], 5, ['HY000 5 ']]",
                                         k + " conversion [-1, [0, 7, 0, 5, 7], 4, ['22018 4 ']]",
                                         k + " ignored after [-1, [5, 7, 7, 7, 7], 1, ['HY000 1 ']]",
                                         k + " none fails [0, [0, 7, 0, 7, 0], 5, []]"});
    }
    // The sets before the failed one, of each binding.
    expected.push_back("[('a1', '10'), ('a1', '10'), ('a3', '2'), ('a3', '2'), ('b2', '5'), ('b2', '5'), "
                       "('b4', '1'), ('b4', '1'), ('c1', '10'), ('c1', '10'), ('c3', '2'), ('c3', '2'), "
                       "('e1', '10'), ('e3', '2'), ('e5', '10'), ('f1', '10'), ('f3', '2'), ('f5', '10')]");
    EXPECT_EQ(expected, lines);
}

TEST_F(TrinoParameterRulesDMTest, IntervalParametersOfEverySqlIntervalTypeReachTheServer)
{
    Start();
    // Each of ODBC's thirteen interval SQL types as a parameter (SQL_INTERVAL_STRUCT of its own C type, a
    // negative one too; a fraction in millionths, the C type's default seconds precision): typeof(?), ? and
    // {fn CONVERT(?, <its type>)} read back as the same value as the
    // interval literal written out for the server, in the Trino type that holds its fields (typeof).
    const std::vector<std::string> lines = Lines(R"(
class YearMonth(ctypes.Structure):
    _fields_ = [('year', ctypes.c_uint), ('month', ctypes.c_uint)]
class DaySecond(ctypes.Structure):
    _fields_ = [('day', ctypes.c_uint), ('hour', ctypes.c_uint), ('minute', ctypes.c_uint),
                ('second', ctypes.c_uint), ('fraction', ctypes.c_uint)]
class Fields(ctypes.Union):
    _fields_ = [('ym', YearMonth), ('ds', DaySecond)]
class Interval(ctypes.Structure):
    _fields_ = [('kind', ctypes.c_int), ('sign', ctypes.c_short), ('v', Fields)]
NAMES = ['YEAR', 'MONTH', 'DAY', 'HOUR', 'MINUTE', 'SECOND', 'YEAR_TO_MONTH', 'DAY_TO_HOUR', 'DAY_TO_MINUTE',
         'DAY_TO_SECOND', 'HOUR_TO_MINUTE', 'HOUR_TO_SECOND', 'MINUTE_TO_SECOND']
cases = [
  # (kind 1..13, fields, negative, the literal written out)
  (1, dict(year=3), False, "INTERVAL '3' YEAR"),
  (2, dict(month=14), True, "INTERVAL -'14' MONTH"),
  (3, dict(day=3), False, "INTERVAL '3' DAY"),
  (4, dict(hour=49), False, "INTERVAL '49' HOUR"),
  (5, dict(minute=1501), True, "INTERVAL -'1501' MINUTE"),
  (6, dict(second=90061, fraction=500000), False, "INTERVAL '90061.5' SECOND"),
  (7, dict(year=1, month=2), False, "INTERVAL '1-2' YEAR TO MONTH"),
  (8, dict(day=1, hour=2), False, "INTERVAL '1 02' DAY TO HOUR"),
  (9, dict(day=1, hour=2, minute=3), True, "INTERVAL -'1 02:03' DAY TO MINUTE"),
  (10, dict(day=1, hour=2, minute=3, second=4, fraction=500000), False, "INTERVAL '1 02:03:04.5' DAY TO SECOND"),
  (11, dict(hour=26, minute=3), False, "INTERVAL '26:03' HOUR TO MINUTE"),
  (12, dict(hour=26, minute=3, second=4, fraction=250000), True, "INTERVAL -'26:03:04.25' HOUR TO SECOND"),
  (13, dict(minute=1563, second=4, fraction=5000), False, "INTERVAL '1563:04.005' MINUTE TO SECOND"),
]
for kind, fields, negative, literal in cases:
    value = Interval(kind, 1 if negative else 0)
    for field, number in fields.items():
        setattr(value.v.ym if kind in (1, 2, 7) else value.v.ds, field, number)
    code = 100 + kind
    seconds = kind in (6, 10, 12, 13)
    assert odbc.SQLFreeStmt(stmt, 3) == 0
    for number in (1, 2, 3):
        # No size: the largest leading precision; three fraction digits.
        assert odbc.SQLBindParameter(stmt, number, 1, code, code, 0, 3 if seconds else 0, ctypes.byref(value),
                                     ctypes.sizeof(value), None) == 0, diagnostics()
    name = 'SQL_INTERVAL_' + NAMES[kind - 1]
    sql = 'SELECT typeof(?), CAST(? AS varchar), CAST({fn CONVERT(?, %s)} AS varchar)' % name
    code = run(sql)
    got = fetched() if code in (0, 1) else diagnostics()
    assert odbc.SQLFreeStmt(stmt, 3) == 0
    want = rows('SELECT typeof(%s), CAST(%s AS varchar), CAST(%s AS varchar)' % (literal, literal, literal))
    print(name, got == want, got)
)");
    EXPECT_EQ(
        (std::vector<std::string>{
            "SQL_INTERVAL_YEAR True [('interval year to month', '3-0', '3-0')]",
            "SQL_INTERVAL_MONTH True [('interval year to month', '-1-2', '-1-2')]",
            "SQL_INTERVAL_DAY True [('interval day to second', '3 00:00:00.000', '3 00:00:00.000')]",
            "SQL_INTERVAL_HOUR True [('interval day to second', '2 01:00:00.000', '2 01:00:00.000')]",
            "SQL_INTERVAL_MINUTE True [('interval day to second', '-1 01:01:00.000', '-1 01:01:00.000')]",
            "SQL_INTERVAL_SECOND True [('interval day to second', '1 01:01:01.500', '1 01:01:01.500')]",
            "SQL_INTERVAL_YEAR_TO_MONTH True [('interval year to month', '1-2', '1-2')]",
            "SQL_INTERVAL_DAY_TO_HOUR True [('interval day to second', '1 02:00:00.000', '1 02:00:00.000')]",
            "SQL_INTERVAL_DAY_TO_MINUTE True [('interval day to second', '-1 02:03:00.000', "
            "'-1 02:03:00.000')]",
            "SQL_INTERVAL_DAY_TO_SECOND True [('interval day to second', '1 02:03:04.500', "
            "'1 02:03:04.500')]",
            "SQL_INTERVAL_HOUR_TO_MINUTE True [('interval day to second', '1 02:03:00.000', "
            "'1 02:03:00.000')]",
            "SQL_INTERVAL_HOUR_TO_SECOND True [('interval day to second', '-1 02:03:04.250', "
            "'-1 02:03:04.250')]",
            "SQL_INTERVAL_MINUTE_TO_SECOND True [('interval day to second', '1 02:03:04.005', "
            "'1 02:03:04.005')]"}),
        lines);
}

TEST_F(TrinoParameterRulesDMTest, EverySqlTypeSQLBindParameterTakesReachesATrinoType)
{
    Start();
    // Every code from -12 to 114 (ODBC's SQL types lie from -11 to 113), bound to a value given as SQL_C_CHAR
    // text of that type: where SQLBindParameter takes the code, the statement runs, and the server types the
    // value.
    const std::vector<std::string> lines = Lines(R"(
texts = {-11: '12151fd2-7586-11e9-8f9e-2a86e4085a59', -7: '1', -6: '12', -5: '12', -4: 'ABCD', -3: 'ABCD',
         -2: 'ABCD', 2: '1.5', 3: '1.5', 4: '12', 5: '12', 6: '1.5', 7: '1.5', 8: '1.5', 9: '2024-02-29',
         10: '10:11:12', 11: '2024-02-29 10:11:12', 91: '2024-02-29', 92: '10:11:12', 93: '2024-02-29 10:11:12',
         101: '3', 102: '14', 103: '3', 104: '49', 105: '1501', 106: '90061.5', 107: '1-2', 108: '1 02',
         109: '1 02:03', 110: '1 02:03:04.5', 111: '26:03', 112: '26:03:04.5', 113: '1563:04.5'}
taken = []
for code in range(-12, 115):
    text = texts.get(code, 'abc').encode()
    value = ctypes.create_string_buffer(text)
    length = ctypes.c_long(len(text))
    assert odbc.SQLFreeStmt(stmt, 3) == 0
    if odbc.SQLBindParameter(stmt, 1, 1, 1, code, 30, 3, value, len(text) + 1, ctypes.byref(length)) != 0:
        continue
    taken.append(code)
    result = run('SELECT typeof(?)')
    print(code, fetched() if result in (0, 1) else diagnostics())
print('taken', taken)
)");
    EXPECT_EQ((std::vector<std::string>{"-11 [('varchar(36)',)]",
                                        "-10 [('varchar(3)',)]",
                                        "-9 [('varchar(3)',)]",
                                        "-8 [('varchar(3)',)]",
                                        "-7 [('boolean',)]",
                                        "-6 [('tinyint',)]",
                                        "-5 [('bigint',)]",
                                        "-4 [('varbinary',)]",
                                        "-3 [('varbinary',)]",
                                        "-2 [('varbinary',)]",
                                        "-1 [('varchar(3)',)]",
                                        "1 [('varchar(3)',)]",
                                        "2 [('decimal(4,3)',)]",
                                        "3 [('decimal(4,3)',)]",
                                        "4 [('integer',)]",
                                        "5 [('smallint',)]",
                                        "6 [('double',)]",
                                        "7 [('real',)]",
                                        "8 [('double',)]",
                                        "9 [('date',)]",
                                        "10 [('time(0)',)]",
                                        "11 [('timestamp(0)',)]",
                                        "12 [('varchar(3)',)]",
                                        "91 [('date',)]",
                                        "92 [('time(0)',)]",
                                        "93 [('timestamp(0)',)]",
                                        "101 [('interval year to month',)]",
                                        "102 [('interval year to month',)]",
                                        "103 [('interval day to second',)]",
                                        "104 [('interval day to second',)]",
                                        "105 [('interval day to second',)]",
                                        "106 [('interval day to second',)]",
                                        "107 [('interval year to month',)]",
                                        "108 [('interval day to second',)]",
                                        "109 [('interval day to second',)]",
                                        "110 [('interval day to second',)]",
                                        "111 [('interval day to second',)]",
                                        "112 [('interval day to second',)]",
                                        "113 [('interval day to second',)]",
                                        "taken [-11, -10, -9, -8, -7, -6, -5, -4, -3, -2, -1, 1, 2, 3, 4, 5, "
                                        "6, 7, 8, 9, 10, 11, 12, 91, 92, "
                                        "93, "
                                        "101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113]"}),
              lines);
}

TEST_F(TrinoParameterRulesDMTest, SQLDescribeParamTellsThePreparedDescriptionWhateverWasBound)
{
    Start();
    // SQLDescribeParam describes the data source's parameter (the prepare's DESCRIBE INPUT), before and after
    // SQLBindParameter and SQLExecute; the IPD itself holds what the application bound (SQLGetDescField), as
    // ODBC says. A new prepare describes its own parameters.
    const std::vector<std::string> lines = Lines(R"(
assert run('CREATE TABLE memory.default.described (k integer, t varchar(20), d decimal(10, 2))') == 0
odbc.SQLDescribeParam.argtypes = [ctypes.c_void_p, ctypes.c_ushort, ctypes.c_void_p, ctypes.c_void_p,
                                  ctypes.c_void_p, ctypes.c_void_p]
odbc.SQLGetStmtAttr.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_void_p, ctypes.c_int, ctypes.c_void_p]
odbc.SQLGetDescField.argtypes = [ctypes.c_void_p, ctypes.c_short, ctypes.c_short, ctypes.c_void_p, ctypes.c_int,
                                 ctypes.c_void_p]
def describe():
    found = []
    for number in (1, 2, 3):
        kind = ctypes.c_short(); size = ctypes.c_ulong(); digits = ctypes.c_short(); nullable = ctypes.c_short()
        code = odbc.SQLDescribeParam(stmt, number, ctypes.byref(kind), ctypes.byref(size), ctypes.byref(digits),
                                     ctypes.byref(nullable))
        found.append((code, kind.value, size.value, digits.value, nullable.value) if code == 0 else diagnostics())
    return found
def ipd():
    handle = ctypes.c_void_p()
    assert odbc.SQLGetStmtAttr(stmt, 10013, ctypes.byref(handle), 0, None) == 0      # SQL_ATTR_IMP_PARAM_DESC
    found = []
    for number in (1, 2, 3):
        kind = ctypes.c_short(); length = ctypes.c_ulong()
        odbc.SQLGetDescField(handle, number, 1002, ctypes.byref(kind), 0, None)     # SQL_DESC_CONCISE_TYPE
        odbc.SQLGetDescField(handle, number, 1003, ctypes.byref(length), 0, None)   # SQL_DESC_LENGTH
        found.append((kind.value, length.value))
    return found
sql = 'INSERT INTO memory.default.described VALUES (?, ?, ?)'
assert prepare(sql) == 0
prepared = describe()
print('prepared', prepared)
text = ctypes.create_string_buffer(b'x'); text_length = ctypes.c_long(1)
number = ctypes.c_int(7)
assert odbc.SQLBindParameter(stmt, 1, 1, 1, 1, 1, 0, text, 2, ctypes.byref(text_length)) == 0
assert odbc.SQLBindParameter(stmt, 2, 1, 1, 12, 1, 0, text, 2, ctypes.byref(text_length)) == 0
assert odbc.SQLBindParameter(stmt, 3, 1, 4, 4, 0, 0, ctypes.byref(number), 0, None) == 0
print('bound', describe() == prepared, ipd())
# pyodbc's order: an execution, the cursor closed, then the description.
print('executed', odbc.SQLExecute(stmt), odbc.SQLFreeStmt(stmt, 0), describe() == prepared, ipd())
assert prepare('INSERT INTO memory.default.described (d, k) VALUES (?, ?)') == 0
print('new prepare', describe()[:2])
)");
    // Integer, varchar(20) and decimal(10,2) as the data source describes them (text as SQL_WVARCHAR without
    // a size), nullable.
    EXPECT_EQ((std::vector<std::string>{"prepared [(0, 4, 10, 0, 1), (0, -9, 0, 0, 1), (0, 3, 10, 2, 1)]",
                                        "bound True [(1, 1), (12, 1), (4, 10)]",
                                        "executed 0 0 True [(1, 1), (12, 1), (4, 10)]",
                                        "new prepare [(0, 3, 10, 2, 1), (0, 4, 10, 0, 1)]"}),
              lines);
}

TEST_F(TrinoParameterRulesDMTest, PyodbcFastExecutemanyRaisesTheErrorOfASetThatEndedTheExecution)
{
    Start();
    // fast_executemany sends its rows as one array; a row that fails on the server (a division by zero) ends
    // the execution, and pyodbc, which takes SQL_SUCCESS_WITH_INFO for success, must see SQL_ERROR. The rows
    // before it are stored, the rows after it are not sent. Plain executemany raises as well. Each runs on a
    // cursor of its own: pyodbc 4.0.34 leaves a failed fast_executemany's array attributes on its statement,
    // the bind offset pointing into its own freed memory.
    const ProcessResult python = Python(R"(
cursor.execute('CREATE TABLE memory.default.quotients (q integer, k varchar)')
sql = 'INSERT INTO memory.default.quotients VALUES (10 / CAST(? AS integer), ?)'
for fast, rows in ((True, [(1, 'a'), (2, 'b'), (0, 'c'), (5, 'd'), (10, 'e')]), (True, [(1, 'f'), (0, 'g')]),
                   (False, [(1, 'h'), (0, 'i'), (2, 'j')])):
    cursor = c.cursor()
    cursor.fast_executemany = fast
    try:
        cursor.executemany(sql, rows)
        print('no error')
    except pyodbc.Error as error:
        print('error', error.args[0], 'Division by zero' in error.args[1])
print(cursor.execute('SELECT k, q FROM memory.default.quotients ORDER BY k').fetchall())
)");
    EXPECT_CLEAN_RUN(python);
    EXPECT_EQ("error HY000 True\nerror HY000 True\nerror HY000 True\n"
              "[('a', 10), ('b', 5), ('f', 10), ('h', 10)]\n",
              python.m_stdout);
    // Of each array, the sets after the failing one were not sent.
    for (const std::string& body : ReadRequestBodies())
    {
        for (const char* unsent : {"'d'", "'e'", "'j'"})
            EXPECT_EQ(std::string::npos, body.find(unsent)) << body;
    }
}

// A prepared INSERT in autocommit with three parameter sets whose second set's POST the server holds 1.5 s,
// ended 0.3 s in by SQLCancel from another thread or at 1 s by the query timeout. The server runs the set
// (the held POST's INSERT writes its row, as a second connection sees once the hold is over): set 2 may have
// run, so it is counted in SQL_ATTR_PARAMS_PROCESSED_PTR as SQL_PARAM_ERROR, never SQL_PARAM_UNUSED, with a
// record that names it (SQL_DIAG_ROW_NUMBER 2) besides the HY008 or HYT00 of the call; set 3 stays unused and
// is never sent. Both ends of the call agree.
TEST_F(TrinoParameterRulesDMTest, ASetWhoseRequestMayHaveRunIsCountedFailedWhetherCancelledOrTimedOut)
{
    Start();
    const std::vector<std::string> lines =
        Lines(R"(
import json, threading, time, urllib.request
def fault(rule):
    request = urllib.request.Request('http://)" +
              m_server.GetHostAndPort() +
              R"(/_test/faults', data=json.dumps(rule).encode(), method='POST')
    urllib.request.build_opener(urllib.request.ProxyHandler({})).open(request).close()
assert run('CREATE TABLE memory.default.held_sets (v varchar)') == 0
second = ctypes.c_void_p(); judge = ctypes.c_void_p()
assert odbc.SQLAllocHandle(2, env, ctypes.byref(second)) == 0
assert odbc.SQLDriverConnect(second, None, b'DSN=trino', -3, None, 0, None, 0) in (0, 1)
assert odbc.SQLAllocHandle(3, second, ctypes.byref(judge)) == 0
def stored(way):
    sql = "SELECT v FROM memory.default.held_sets WHERE v LIKE '%%_%s' ORDER BY v" % way
    assert odbc.SQLExecDirect(judge, sql.encode(), len(sql)) == 0
    values = []
    buffer = ctypes.create_string_buffer(64); length = ctypes.c_long()
    while odbc.SQLFetch(judge) == 0:
        assert odbc.SQLGetData(judge, 1, 1, buffer, 64, ctypes.byref(length)) == 0
        values.append(buffer.value.decode())
    odbc.SQLFreeStmt(judge, 0)
    return values
statuses = (ctypes.c_ushort * 3)()
processed = ctypes.c_ulong(99)
values = ctypes.create_string_buffer(48)
lengths = (ctypes.c_long * 3)(-3, -3, -3)
assert odbc.SQLSetStmtAttr(stmt, 22, 3, 0) == 0                                  # SQL_ATTR_PARAMSET_SIZE
assert odbc.SQLSetStmtAttr(stmt, 20, ctypes.addressof(statuses), 0) == 0        # SQL_ATTR_PARAM_STATUS_PTR
assert odbc.SQLSetStmtAttr(stmt, 21, ctypes.addressof(processed), 0) == 0       # SQL_ATTR_PARAMS_PROCESSED_PTR
assert prepare('INSERT INTO memory.default.held_sets VALUES (?)') == 0
assert odbc.SQLBindParameter(stmt, 1, 1, 1, 12, 16, 0, values, 16, lengths) == 0
for way in ('cancel', 'timeout'):
    for index, name in enumerate(('first', 'second', 'third')):
        values[index * 16:(index + 1) * 16] = ('%s_%s' % (name, way)).encode().ljust(16, b'\0')
    for index in range(3):
        statuses[index] = 9
    assert odbc.SQLSetStmtAttr(stmt, 0, 1 if way == 'timeout' else 0, 0) == 0   # SQL_ATTR_QUERY_TIMEOUT
    fault({'target': 'post', 'sql': 'second_' + way, 'delay': 1.5, 'times': 1})
    outcome = {}
    def execute():
        outcome['rc'] = odbc.SQLExecute(stmt)
        outcome['end'] = time.monotonic()
    start = time.monotonic()
    thread = threading.Thread(target=execute, daemon=True)
    thread.start()
    if way == 'cancel':
        time.sleep(0.3)
        assert odbc.SQLCancel(stmt) == 0
    thread.join(10)
    print(way, outcome.get('rc'), list(statuses), processed.value, diagnostics(),
          outcome.get('end', start + 99) - start < 1.4)
    time.sleep(max(0, start + 2.0 - time.monotonic()))
    print(way, 'stored', stored(way))
)");
    ASSERT_EQ(4u, lines.size());
    for (const char* way : {"cancel", "timeout"})
    {
        const std::string state = ('c' == way[0]) ? "HY008" : "HYT00";
        const std::size_t at = ('c' == way[0]) ? 0 : 2;
        EXPECT_EQ(0u, lines[at].rfind(std::string(way) + " -1 [0, 5, 7] 2 ['", 0)) << lines[at];
        EXPECT_NE(std::string::npos, lines[at].find("'" + state + " 2 ")) << lines[at];
        EXPECT_NE(
            std::string::npos,
            lines[at].find("01000 2 [Quintaris][Trino] (10177) Parameter set 2 may have run on the server"))
            << lines[at];
        EXPECT_EQ("True", lines[at].substr(lines[at].size() - 4)) << lines[at];
        EXPECT_EQ(std::string(way) + " stored ['first_" + way + "', 'second_" + way + "']", lines[at + 1]);
    }
    // The second set's POST went once, the third set's never.
    const std::vector<std::string> bodies = ReadRequestBodies();
    for (const char* way : {"cancel", "timeout"})
    {
        std::size_t second = 0;
        for (const std::string& body : bodies)
        {
            second += (std::string::npos != body.find(std::string("'second_") + way + "'")) ? 1 : 0;
            EXPECT_EQ(std::string::npos, body.find(std::string("third_") + way)) << body;
        }
        EXPECT_EQ(1u, second) << way;
    }
}

TEST_F(TrinoParameterRulesDMTest, AQueryWithAnArrayOfSetsIsRefusedOrRunsItsFirstSetWithAWarning)
{
    Start();
    // SELECT ? with three sets: refused before anything is sent. An EXECUTE of the application's own
    // prepared query answers with rows, which the driver learns only from the answer: the first set runs,
    // the others stay unused, with a warning.
    const std::vector<std::string> lines = Lines(R"(
statuses = (ctypes.c_ushort * 3)(9, 9, 9)
processed = ctypes.c_ulong(99)
numbers = (ctypes.c_int * 3)(7, 8, 9)
assert odbc.SQLSetStmtAttr(stmt, 20, ctypes.addressof(statuses), 0) == 0
assert odbc.SQLSetStmtAttr(stmt, 21, ctypes.addressof(processed), 0) == 0
assert run("PREPARE q FROM SELECT ? * 10") == 0
assert odbc.SQLSetStmtAttr(stmt, 22, 3, 0) == 0
assert odbc.SQLBindParameter(stmt, 1, 1, 4, 4, 0, 0, numbers, 0, None) == 0
assert prepare('SELECT ?') == 0
print('select', odbc.SQLExecute(stmt), list(statuses), diagnostics())
odbc.SQLFreeStmt(stmt, 0)
print('execute', run('EXECUTE q USING ?'), list(statuses), processed.value, diagnostics(), fetched())
)");
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ("select -1 [7, 7, 7] ['HYC00 -1 [Quintaris][Trino] (10163) A query cannot run with an array of "
              "parameter sets (3 sets): it returns the rows of one set only.']",
              lines[0]);
    EXPECT_EQ(
        "execute 1 [0, 7, 7] 1 ['01000 -1 [Quintaris][Trino] (10164) The statement ran with the first of "
        "its 3 parameter sets only: the other sets were not used.'] [('70',)]",
        lines[1]);
    // Nothing of the refused query reached the server but its PREPARE and describes.
    const std::string requests = ReadRequests();
    EXPECT_EQ(std::string::npos, requests.find("EXECUTE stmt")) << requests;
}

TEST_F(TrinoParameterRulesDMTest, ValuesThatTheConversionRulesRefuseAreNotSent)
{
    Start();
    // ODBC's rules for converting C values into SQL types: whole digits lost are 22003, significant
    // fraction digits lost are 22001, and either refuses the value before the statement runs. A C DOUBLE
    // counts as the shortest text that reads back as it: 1.25 has a digit too many for DECIMAL(3,1), 0.1
    // fits DECIMAL(10,2) (the digits of its binary form beyond "0.1" are no loss), 0.30000000000000004 does
    // not. Text that is no GUID is an invalid character value (22018). Each case is prepared, then bound (so
    // that the binding describes the parameter) and executed.
    const std::vector<std::string> lines = Lines(R"(
numeric = bytes([38, 0, 1]) + (9 * 10**37 + 12345678901234567890).to_bytes(16, 'little')
cases = [
  ('text 1234.5 decimal(5,2)', 1, 3, 5, 2, ctypes.create_string_buffer(b'1234.5'), 6),
  ('text 39 digits decimal(38,0)', 1, 3, 38, 0, ctypes.create_string_buffer(b'1' * 39), 39),
  ('numeric 38 digits decimal(38,10)', 2, 3, 38, 10, ctypes.create_string_buffer(numeric, 19), 19),
  ('text 0.5 bit', 1, -7, 1, 0, ctypes.create_string_buffer(b'0.5'), 3),
  ('double 1.25 decimal(3,1)', 8, 3, 3, 1, ctypes.c_double(1.25), 8),
  ('double 0.30000000000000004 decimal(10,2)', 8, 3, 10, 2, ctypes.c_double(0.1 + 0.2), 8),
  ('double 0.1 decimal(10,2)', 8, 3, 10, 2, ctypes.c_double(0.1), 8),
  ('text 123.45 decimal(5,2)', 1, 3, 5, 2, ctypes.create_string_buffer(b'123.45'), 6),
  ('text not-a-guid guid', 1, -11, 36, 0, ctypes.create_string_buffer(b'not-a-guid'), 10),
]
for name, c_type, sql_type, size, digits, value, length in cases:
    assert odbc.SQLFreeStmt(stmt, 3) == 0
    assert prepare('SELECT ?') == 0
    indicator = ctypes.c_long(length)
    assert odbc.SQLBindParameter(stmt, 1, 1, c_type, sql_type, size, digits, ctypes.byref(value), length,
                                 ctypes.byref(indicator)) == 0
    code = odbc.SQLExecute(stmt)
    states = [d[:5] for d in diagnostics()]
    print(name, code, states, fetched() if code in (0, 1) else None)
)");
    EXPECT_EQ(
        (std::vector<std::string>{
            "text 1234.5 decimal(5,2) -1 ['22003'] None", "text 39 digits decimal(38,0) -1 ['22003'] None",
            "numeric 38 digits decimal(38,10) -1 ['22003'] None", "text 0.5 bit -1 ['22001'] None",
            "double 1.25 decimal(3,1) -1 ['22001'] None",
            "double 0.30000000000000004 decimal(10,2) -1 ['22001'] None",
            "double 0.1 decimal(10,2) 0 [] [('.10',)]", "text 123.45 decimal(5,2) 0 [] [('123.45',)]",
            "text not-a-guid guid -1 ['22018'] None"}),
        lines);
    // Only the two values that convert reached the server.
    const std::string requests = ReadRequests();
    EXPECT_EQ(2u, Velmo::TestUtils::CountOf(requests, "EXECUTE stmt")) << requests.substr(0, 4000);
    EXPECT_EQ(1u, Velmo::TestUtils::CountOf(requests, "USING DECIMAL '0.10'"));
    EXPECT_EQ(1u, Velmo::TestUtils::CountOf(requests, "USING DECIMAL '123.45'"));
}

TEST_F(TrinoParameterRulesDMTest, APreparedStatementIsDescribedOnceWithSizesThatHoldEveryValueOfItsColumns)
{
    Start();
    // One DESCRIBE INPUT for the prepare, whatever the application asks of the parameters after it. Each
    // parameter is described so that a buffer of its described size holds every value its column takes:
    // text and binary without a size (ODBC's 0, a size that cannot be determined: varchar(5) counts code
    // points, which may take two UTF-16 code units or four UTF-8 bytes each), decimals and timestamps with
    // their precision and scale, intervals with ODBC's column size for the leading precision 9 (p + 3 for
    // year to month, p + 10 + s for day to second with milliseconds).
    const std::vector<std::string> lines = Lines(R"(
assert run('CREATE TABLE memory.default.described (v varchar(5), c char(3), u varchar, b varbinary, '
           'd decimal(10,2), i bigint, y interval year to month, s interval day to second, t timestamp(6))') == 0
assert prepare('INSERT INTO memory.default.described VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)') == 0
count = ctypes.c_short()
assert odbc.SQLNumParams(stmt, ctypes.byref(count)) == 0
described = []
for number in range(1, count.value + 1):
    sql_type = ctypes.c_short(); size = ctypes.c_ulong(); digits = ctypes.c_short(); nullable = ctypes.c_short()
    assert odbc.SQLDescribeParam(stmt, number, ctypes.byref(sql_type), ctypes.byref(size), ctypes.byref(digits),
                                 ctypes.byref(nullable)) == 0
    described.append((sql_type.value, size.value, digits.value))
assert odbc.SQLNumParams(stmt, ctypes.byref(count)) == 0
print(count.value, described)
)");
    EXPECT_EQ(
        (std::vector<std::string>{"9 [(-9, 0, 0), (-8, 0, 0), (-9, 0, 0), (-3, 0, 0), (3, 10, 2), (-5, 19, "
                                  "0), (107, 12, 0), (110, 22, 3), (93, 26, 6)]"}),
        lines);
    std::size_t describes = 0;
    for (const std::string& body : ReadRequestBodies())
        describes += (0 == body.rfind("DESCRIBE INPUT", 0)) ? 1 : 0;
    EXPECT_EQ(1u, describes);
}

TEST_F(TrinoParameterRulesDMTest, AnExactParameterBoundWithoutAPrecisionKeepsItsDigits)
{
    Start();
    // Many applications bind SQL_DECIMAL or SQL_NUMERIC with ColumnSize 0: no precision given, so the value
    // keeps its whole digits, and its fraction unless DecimalDigits gives a scale (then ODBC's 22001 for the
    // digits it drops, as with any precision). A scale outside 0 to a given precision is ODBC's HY104 at
    // SQLBindParameter.
    const std::vector<std::string> lines = Lines(R"(
cases = [
  ('text 1.25 decimal 0,0', 1, 3, 0, 0, ctypes.create_string_buffer(b'1.25'), 4),
  ('text -12345678901234567890.5 numeric 0,0', 1, 2, 0, 0,
   ctypes.create_string_buffer(b'-12345678901234567890.5'), 23),
  ('double 1.25 decimal 0,0', 8, 3, 0, 0, ctypes.c_double(1.25), 8),
  ('integer 125 decimal 0,0', 4, 3, 0, 0, ctypes.c_int(125), 4),
  ('text 1.25 decimal 0,1', 1, 3, 0, 1, ctypes.create_string_buffer(b'1.25'), 4),
  ('text 1.25 decimal 10,0', 1, 3, 10, 0, ctypes.create_string_buffer(b'1.25'), 4),
  ('text 1.25 decimal 2,3', 1, 3, 2, 3, ctypes.create_string_buffer(b'1.25'), 4),
  ('text 1.25 numeric 3,-1', 1, 2, 3, -1, ctypes.create_string_buffer(b'1.25'), 4),
]
for name, c_type, sql_type, size, digits, value, length in cases:
    assert odbc.SQLFreeStmt(stmt, 3) == 0
    assert prepare('SELECT ?') == 0
    indicator = ctypes.c_long(length)
    bound = odbc.SQLBindParameter(stmt, 1, 1, c_type, sql_type, size, digits, ctypes.byref(value), length,
                                  ctypes.byref(indicator))
    if bound != 0:
        print(name, 'bind', bound, [d[:5] for d in diagnostics()])
        continue
    code = odbc.SQLExecute(stmt)
    states = [d[:5] for d in diagnostics()]
    print(name, code, states, fetched() if code in (0, 1) else None)
)");
    EXPECT_EQ((std::vector<std::string>{
                  "text 1.25 decimal 0,0 0 [] [('1.25',)]",
                  "text -12345678901234567890.5 numeric 0,0 0 [] "
                  "[('-12345678901234567890.5',)]",
                  "double 1.25 decimal 0,0 0 [] [('1.25',)]", "integer 125 decimal 0,0 0 [] [('125',)]",
                  "text 1.25 decimal 0,1 -1 ['22001'] None", "text 1.25 decimal 10,0 -1 ['22001'] None",
                  "text 1.25 decimal 2,3 bind -1 ['HY104']", "text 1.25 numeric 3,-1 bind -1 ['HY104']"}),
              lines);
}

// A C DOUBLE or C FLOAT bound to a character parameter is sent as the shortest text that reads back as the
// same double or float, as the server's own doubles and reals read as text are (Python's repr of a double is
// the oracle, an integral value without ".0" and negative zero as 0; for a float the fewest digits that read
// back through struct, plain for decimal exponents from -4 to 7): the value read back from the server is the
// value bound. A column size shorter than the text refuses it (22001) before anything is sent; the longest
// texts, 15 characters of a float and 24 of a double, fit columns of their size.
TEST_F(TrinoParameterRulesDMTest, DoublesAndRealsBoundToTextAreSentAsTheShortestTextThatReadsBack)
{
    Start();
    const std::vector<std::string> lines = Lines(R"(
import struct
def single(value):
    return struct.unpack('<f', struct.pack('<f', value))[0]
def reads_back_as_real(text, value):
    try:
        return single(float(text)) == value
    except OverflowError:  # rounds past the largest float
        return False
def double_text(value):
    if value == 0:
        return '0'
    shown = repr(value)
    return shown[:-2] if shown.endswith('.0') else shown
def real_text(value):
    digits = next(p for p in range(1, 10) if reads_back_as_real('%.*g' % (p, value), value))
    exponent = int(('%.*e' % (digits - 1, value)).split('e')[1])
    if -4 <= exponent <= 7:
        return '%.*f' % (max(digits - 1 - exponent, 0), value)
    return '%.*e' % (digits - 1, value)
SQL_C_FLOAT, SQL_C_DOUBLE, SQL_VARCHAR, SQL_WVARCHAR = 7, 8, 12, -9
doubles = [3.141592653589793, 1.7976931348623157e308, 0.1 + 0.2, 5e-324, -2.2250738585072014e-308, 1e16,
           123456.789, 1e-5, -0.0]
reals = [single(v) for v in (1.4e-45, 3.4028235e38, 0.1, -1.3775193486370175e-36, 16777216.0, 123456792.0,
                             1 / 3)]
cases = [(SQL_C_DOUBLE, ctypes.c_double(v), double_text(v), SQL_VARCHAR, 40) for v in doubles]
cases += [(SQL_C_FLOAT, ctypes.c_float(v), real_text(v), SQL_VARCHAR, 40) for v in reals]
cases += [(SQL_C_DOUBLE, ctypes.c_double(doubles[0]), double_text(doubles[0]), SQL_WVARCHAR, 40),
          (SQL_C_DOUBLE, ctypes.c_double(doubles[4]), double_text(doubles[4]), SQL_VARCHAR, 24),
          (SQL_C_FLOAT, ctypes.c_float(reals[3]), real_text(reals[3]), SQL_WVARCHAR, 15),
          (SQL_C_DOUBLE, ctypes.c_double(doubles[0]), double_text(doubles[0]), SQL_VARCHAR, 16),
          (SQL_C_FLOAT, ctypes.c_float(reals[3]), real_text(reals[3]), SQL_VARCHAR, 14)]
print('expected', double_text(doubles[0]), double_text(doubles[1]), real_text(reals[0]), real_text(reals[3]))
faults = []
for c_type, value, want, sql_type, size in cases:
    assert odbc.SQLFreeStmt(stmt, 3) == 0
    assert prepare('SELECT ?') == 0
    assert odbc.SQLBindParameter(stmt, 1, 1, c_type, sql_type, size, 0, ctypes.byref(value), 0, None) == 0
    code = odbc.SQLExecute(stmt)
    states = [d[:5] for d in diagnostics()]
    got = fetched() if code in (0, 1) else None
    if len(want) > size:
        print('short', want, size, code, states)
    elif (code, states, got) != (0, [], [(want,)]):
        faults.append((want, sql_type, size, code, states, got))
print('faults', faults)
)");
    EXPECT_EQ((std::vector<std::string>{
                  "expected 3.141592653589793 1.7976931348623157e+308 1e-45 -1.37751935e-36",
                  "short 3.141592653589793 16 -1 ['22001']",
                  "short -1.37751935e-36 14 -1 ['22001']",
                  "faults []",
              }),
              lines);
    // The server was sent each accepted value as that text (pi and the float twice, narrow and wide), and
    // nothing for the two refused.
    const std::string requests = ReadRequests();
    const std::pair<const char*, std::size_t> sent[] = {{"USING '3.141592653589793'\"", 2},
                                                        {"USING '1.7976931348623157e+308'\"", 1},
                                                        {"USING '1e-45'\"", 1},
                                                        {"USING '-1.37751935e-36'\"", 2}};
    for (const auto& [text, count] : sent)
        EXPECT_EQ(count, Velmo::TestUtils::CountOf(requests, text)) << text;
    EXPECT_EQ(19u, Velmo::TestUtils::CountOf(requests, "EXECUTE stmt")) << requests.substr(0, 4000);
}

TEST_F(TrinoParameterRulesDMTest, TimestampParametersKeepTheirFractionAndColumnsTellTheirOwnPrecision)
{
    Start();
    // SQLGetTypeInfo tells 9 fraction digits, so pyodbc sends a datetime's microseconds, and lists its rows
    // by DATA_TYPE; SQLColumns gives every time and timestamp column the size and digits SQLDescribeCol
    // gives it.
    const ProcessResult python = Python(R"(
import datetime
type_rows = cursor.getTypeInfo().fetchall()
info = {row.type_name: (row.column_size, row.minimum_scale, row.maximum_scale) for row in type_rows}
print('type info', info['time'], info['timestamp'])
# ODBC orders the rows by DATA_TYPE.
types = [row.data_type for row in type_rows]
print('ordered', types == sorted(types), len(types))
cursor.execute('CREATE TABLE memory.default.moments (m timestamp(6), n timestamp(3))')
moment = datetime.datetime(2024, 1, 31, 10, 11, 12, 123456)
cursor.execute('INSERT INTO memory.default.moments VALUES (?, ?)', moment, moment)
print('stored', cursor.execute('SELECT m, n FROM memory.default.moments').fetchone())
print('select', cursor.execute('SELECT ?', moment).fetchone()[0] == moment)
columns = {row.column_name: (row.column_size, row.decimal_digits)
           for row in cursor.columns(catalog='memory', schema='default', table='all_types')}
cursor.execute('SELECT * FROM memory.default.all_types')
for name, _, _, size, _, digits, _ in cursor.description:
    if name.startswith('c_time') and not name.endswith('_tz') and '_tz_' not in name:
        if columns[name] != (size, digits):
            print('differs', name, columns[name], (size, digits))
print('timestamp(6)', columns['c_timestamp_6'], 'time(0)', columns['c_time_0'])
)");
    EXPECT_CLEAN_RUN(python);
    EXPECT_EQ(
        "type info (18, 0, 9) (29, 0, 9)\n"
        "ordered True 29\n"
        "stored (datetime.datetime(2024, 1, 31, 10, 11, 12, 123456), datetime.datetime(2024, 1, 31, 10, "
        "11, 12, 123000))\n"
        "select True\n"
        "timestamp(6) (26, 6) time(0) (8, 0)\n",
        python.m_stdout);
}
} // namespace
} // namespace TrinoParameterRulesDMTestFile
