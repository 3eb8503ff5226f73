// Statement attributes and the cursor through unixODBC against the test server, driven by DMClient's script:
// SQL_ATTR_MAX_LENGTH and SQL_ATTR_RETRIEVE_DATA honoured, row set attributes and bindings changed between
// the fetches of one cursor, the cursor attributes ODBC lets a driver substitute or refuse, the forward-only
// cursor's capabilities and an ODBC 2 application's scroll options, ANSI names cut at a character, and
// asynchronous fetching that answers at once within the rows at hand. The expected values are ODBC's:
// SQLSTATEs, return codes (0 success, 1 with info, -1 error, 100 no data, 2 still executing), lengths and the
// bytes of the values (UTF-8 and UTF-16LE).

#include "TrinoDMSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TrinoStatementAttributesDMTestFile
{
namespace
{
using Velmo::TestUtils::ProcessResult;

// The hexadecimal bytes of a buffer of in_length bytes that begins with in_written, the rest as DMClient
// filled it (0xEE).
std::string Buffer(const std::string& in_written, std::size_t in_length)
{
    return in_written + std::string(2 * in_length - in_written.size(), 'e');
}

// The client's lines, each diagnostic as "diag <SQLSTATE>" alone.
std::vector<std::string> Lines(const ProcessResult& in_result)
{
    std::vector<std::string> lines;
    for (const std::string& line : Velmo::TestUtils::SplitLines(in_result.m_stdout))
        lines.push_back((0 == line.rfind("diag ", 0)) ? line.substr(0, 10) : line);
    return lines;
}

class TrinoStatementAttributesDMTest : public Velmo::TrinoDM::TrinoDMTest
{
};

TEST_F(TrinoStatementAttributesDMTest, MaxLengthCutsCharacterAndBinaryValuesWithoutAWarning)
{
    Start();
    // Column 1 holds 12 characters, column 2 eight bytes, column 3 three characters. SQL_C_CHAR is 1,
    // SQL_C_WCHAR -8, SQL_C_BINARY -2; SQL_ATTR_MAX_LENGTH is 3.
    const std::string query = "exec SELECT 'hello world!' AS v, X'0102030405060708' AS b, 'abc' AS s\n";
    const ProcessResult client = Client({"script", ConnectionString()}, query + R"(fetch
getdata 1 1 20
setattr 3 5
getattr 3
close
)" + query + R"(fetch
getdata 1 1 20
getdata 1 1 20
getdata 2 -2 20
getdata 3 1 20
close
)" + query + R"(fetch
getdata 1 -8 40
close
)" + query + R"(fetch
getdata 1 1 3
getdata 1 1 3
getdata 1 1 3
close
)" + query + R"(bindcol 1 1 20
fetchbound 20
close
bindcol 1 -2 20
)" + "exec SELECT X'0102030405060708' AS b\n" + R"(fetchbound 20
close
)");
    EXPECT_CLEAN_RUN(client);
    EXPECT_EQ((std::vector<std::string>{
                  "SQLDriverConnect rc=0", "exec rc=0", "fetch rc=0",
                  // Before the attribute is set the whole value comes.
                  "getdata rc=0 ind=12 hex=" + Buffer("68656c6c6f20776f726c642100", 20), "setattr rc=0",
                  "getattr rc=0 value=5", "exec rc=0", "fetch rc=0",
                  // Five bytes, no warning, the cut length; then the value has been read.
                  "getdata rc=0 ind=5 hex=" + Buffer("68656c6c6f00", 20),
                  "getdata rc=100 ind=-99 hex=" + Buffer("", 20),
                  "getdata rc=0 ind=5 hex=" + Buffer("0102030405", 20),
                  // A value within the limit is whole.
                  "getdata rc=0 ind=3 hex=" + Buffer("61626300", 20), "exec rc=0", "fetch rc=0",
                  // UTF-16: the whole code units within the five bytes.
                  "getdata rc=0 ind=4 hex=" + Buffer("680065000000", 40), "exec rc=0", "fetch rc=0",
                  // A buffer shorter than the limit cuts the cut value: 01004 with its length, in parts to
                  // its end.
                  "getdata rc=1 ind=5 hex=686500", "diag 01004", "getdata rc=1 ind=3 hex=6c6c00",
                  "diag 01004", "getdata rc=0 ind=1 hex=6f00ee", "exec rc=0",
                  // Bound columns as well.
                  "fetchbound rc=0 fetched=1 status=0 ind=5 hex=" + Buffer("68656c6c6f00", 20), "exec rc=0",
                  "fetchbound rc=0 fetched=1 status=0 ind=5 hex=" + Buffer("0102030405", 20)}),
              Lines(client));
}

// SQL_ATTR_MAX_LENGTH over texts of 2-, 3- and 4-byte UTF-8 characters (UTF-16: one unit, one unit, a
// surrogate pair), every limit up to past the whole value, as SQL_C_CHAR (UTF-8) and SQL_C_WCHAR (UTF-16LE),
// read by one SQLGetData into a large buffer, by a bound column, and by SQLGetData in pieces of one or two
// code units. The oracle is Python's codecs: each value decodes strictly, is the longest prefix of whole
// characters within the limit, comes with SQL_SUCCESS (a cut at the limit is silent; pieces that go on
// have 01004) and its length, and is terminated.
TEST_F(TrinoStatementAttributesDMTest, MaxLengthEndsTextOnAWholeCharacter)
{
    Start();
    const ProcessResult python = m_environment->RunPython(R"(
import ctypes
odbc = ctypes.CDLL('libodbc.so.2')
P, L = ctypes.c_void_p, ctypes.c_long
odbc.SQLSetStmtAttr.argtypes = [P, ctypes.c_int, P, ctypes.c_int]
odbc.SQLExecDirectW.argtypes = [P, ctypes.c_char_p, ctypes.c_int]
odbc.SQLGetData.argtypes = [P, ctypes.c_ushort, ctypes.c_short, P, L, P]
odbc.SQLBindCol.argtypes = [P, ctypes.c_ushort, ctypes.c_short, P, L, P]
env, dbc = P(), P()
assert odbc.SQLAllocHandle(1, None, ctypes.byref(env)) == 0
assert odbc.SQLSetEnvAttr(env, 200, P(3), 0) == 0
assert odbc.SQLAllocHandle(2, env, ctypes.byref(dbc)) == 0
assert odbc.SQLDriverConnect(dbc, None, b'DSN=trino', -3, None, 0, None, 0) in (0, 1)
texts = ['a\u00e9a\u00e9a\u00e9', 'a\u20aca\u20aca\u20ac', 'a\U0001F600a\U0001F600a\U0001F600']
sql = ('SELECT ' + ', '.join("'%s'" % t for t in texts)).encode('utf-16-le') + b'\0\0'
failures, checked = [], 0

def expected(text, codec, limit):
    k = len(text)
    while len(text[:k].encode(codec)) > limit:
        k -= 1
    return text[:k]

def read(stmt, column, ctype, mode, unit):
    # (return codes, the bytes of the value, the length of each piece, whether each piece is terminated)
    size = {'one': 256, 'bound': 256, 'pieces': (2 if ctype == 1 else 3) * unit}[mode]
    buf, ind = ctypes.create_string_buffer(b'\xee' * size, size), L()
    if mode == 'bound':
        return [bound_rc], bound[column][0].raw[:bound[column][1].value], [bound[column][1].value], \
            [bound[column][0].raw[bound[column][1].value:bound[column][1].value + unit] == b'\0' * unit]
    rcs, data, lengths, ends = [], b'', [], []
    while len(rcs) < 40:
        ctypes.memset(buf, 0xEE, size)
        rc = odbc.SQLGetData(stmt, column, ctype, buf, size, ctypes.byref(ind))
        if rc == 100:
            break
        rcs.append(rc)
        n = ind.value if rc == 0 else next(i for i in range(0, size, unit) if buf.raw[i:i + unit] == b'\0' * unit)
        data += buf.raw[:n]
        lengths.append(ind.value)
        ends.append(buf.raw[n:n + unit] == b'\0' * unit)
        if rc != 1:
            break
    return rcs, data, lengths, ends

for ctype, codec, unit in ((1, 'utf-8', 1), (-8, 'utf-16-le', 2)):
    for limit in range(1, 20):
        for mode in ('one', 'bound', 'pieces'):
            stmt = P()
            assert odbc.SQLAllocHandle(3, dbc, ctypes.byref(stmt)) == 0
            assert odbc.SQLSetStmtAttr(stmt, 3, P(limit), 0) == 0
            bound = {}
            if mode == 'bound':
                for column in (1, 2, 3):
                    bound[column] = (ctypes.create_string_buffer(b'\xee' * 256, 256), L())
                    assert odbc.SQLBindCol(stmt, column, ctype, bound[column][0], 256,
                                           ctypes.byref(bound[column][1])) == 0
            assert odbc.SQLExecDirectW(stmt, sql, -3) == 0
            bound_rc = odbc.SQLFetch(stmt)
            assert bound_rc in (0, 1)
            for column, text in enumerate(texts, 1):
                rcs, data, lengths, ends = read(stmt, column, ctype, mode, unit)
                want = expected(text, codec, limit).encode(codec)
                try:
                    whole = text.startswith(data.decode(codec, 'strict'))
                except UnicodeDecodeError:
                    whole = False
                good = whole and data == want and rcs[-1:] == [0] and lengths[-1] <= len(want) and all(ends)
                if mode != 'pieces':
                    good = good and rcs == [0] and lengths == [len(want)]
                else:
                    good = good and all(rc == 1 for rc in rcs[:-1])
                checked += 1
                if not good:
                    failures.append('%s ctype=%d limit=%d mode=%s: rc=%s lengths=%s ends=%s got %s want %s' % (
                        text.encode('unicode_escape').decode(), ctype, limit, mode, rcs, lengths, ends,
                        data.hex(), want.hex()))
            odbc.SQLFreeHandle(3, stmt)
print('checked', checked)
for failure in failures:
    print(failure)
odbc.SQLDisconnect(dbc)
)");
    EXPECT_CLEAN_RUN(python);
    EXPECT_EQ("checked 342\n", python.m_stdout);
}

TEST_F(TrinoStatementAttributesDMTest, RetrieveDataOffPositionsTheCursorAndFillsNothing)
{
    Start();
    // SQL_ATTR_RETRIEVE_DATA is 11; SQL_RD_OFF 0, SQL_RD_ON 1.
    const ProcessResult client = Client({"script", ConnectionString()}, R"(setattr 11 0
getattr 11
exec SELECT x FROM (VALUES 'a', 'b', 'c') t(x) ORDER BY x
bindcol 1 1 4
fetchbound 4
setattr 11 1
fetchbound 4
setattr 11 0
fetchbound 4
fetchbound 4
)");
    EXPECT_CLEAN_RUN(client);
    EXPECT_EQ((std::vector<std::string>{
                  "SQLDriverConnect rc=0", "setattr rc=0", "getattr rc=0 value=0", "exec rc=0",
                  // Row status and rows fetched set, the buffer and indicator untouched.
                  "fetchbound rc=0 fetched=1 status=0 ind=-99 hex=eeeeeeee", "setattr rc=0",
                  "fetchbound rc=0 fetched=1 status=0 ind=1 hex=6200eeee", "setattr rc=0",
                  "fetchbound rc=0 fetched=1 status=0 ind=-99 hex=eeeeeeee",
                  "fetchbound rc=100 fetched=0 status=- ind=-99 hex=eeeeeeee"}),
              Lines(client));
}

// Between two fetches of one cursor the row array size, the bind offset, the bind type, the buffers and the
// binding change; each fetch writes the next rows of the result (0 to 9) where ODBC's addressing puts them
// (column-wise: the element's size apart; rows of 8 bytes: 8 bytes apart; the bind offset added to values and
// lengths), and nothing else. Under a bind offset, a column bound again (SQLBindCol, SQLSetDescField of a
// pointer, SQLSetDescRec, SQLCopyDesc), in row sets of one row and of three, is written at the offset of its
// new binding; a null data pointer unbinds it.
TEST_F(TrinoStatementAttributesDMTest, EachFetchWritesWhereItsOwnRowSetAttributesAndBindingsPoint)
{
    Start();
    const ProcessResult client = Client({"script", ConnectionString()},
                                        "rowsetchanges SELECT n FROM memory.default.numbers ORDER BY n\n");
    EXPECT_CLEAN_RUN(client);
    const std::string none = "-,-,-,-,-,-";
    const auto step = [&](const std::string& in_name, int in_rc, int in_fetched, const std::string& in_a,
                          const std::string& in_aLength, const std::string& in_b = "-,-,-,-,-,-",
                          const std::string& in_bLength = "-,-,-,-,-,-")
    {
        return "rowsetchanges " + in_name + " rc=" + std::to_string(in_rc) +
               " fetched=" + std::to_string(in_fetched) + " a=" + in_a + " alen=" + in_aLength +
               " b=" + in_b + " blen=" + in_bLength;
    };
    EXPECT_EQ((std::vector<std::string>{
                  "SQLDriverConnect rc=0",
                  "rowsetchanges exec rc=0",
                  step("one-row", 0, 1, "0,-,-,-,-,-", "4,-,-,-,-,-"),
                  step("three-rows", 0, 3, "1,2,3,-,-,-", "4,4,4,-,-,-"),
                  step("one-row-again", 0, 1, "4,-,-,-,-,-", "4,-,-,-,-,-"),
                  step("offset-16", 0, 1, "-,-,-,-,5,-", "-,-,4,-,-,-"),
                  step("offset-8", 0, 1, "-,-,6,-,-,-", "-,4,-,-,-,-"),
                  step("no-offset", 0, 1, "7,-,-,-,-,-", "4,-,-,-,-,-"),
                  step("other-buffers", 0, 1, none, none, "8,-,-,-,-,-", "4,-,-,-,-,-"),
                  step("unbound", 0, 1, none, none),
                  step("end", 100, 0, none, none),
                  "rowsetchanges exec rc=0",
                  step("rows-of-8", 0, 2, "0,-,1,-,-,-", "4,4,-,-,-,-"),
                  step("columns", 0, 2, "2,3,-,-,-,-", "4,4,-,-,-,-"),
                  step("one-row-of-8", 0, 1, "4,-,-,-,-,-", "4,-,-,-,-,-"),
                  // Under a bind offset of 8 bytes, record 1 changed between fetches in every way.
                  "rowsetchanges exec rc=0",
                  step("offset-bound", 0, 1, "-,-,0,-,-,-", "-,4,-,-,-,-"),
                  step("rebound", 0, 1, "-,-,1,-,-,-", "-,4,-,-,-,-"),
                  step("rebound-other", 0, 1, none, none, "-,-,2,-,-,-", "-,4,-,-,-,-"),
                  step("rebound-ulong", 0, 1, none, none, "-,-,3,-,-,-", "-,4,-,-,-,-"),
                  step("desc-data", 0, 1, "-,-,4,-,-,-", none, none, "-,4,-,-,-,-"),
                  step("desc-lengths", 0, 1, "-,-,5,-,-,-", "-,4,-,-,-,-"),
                  "rowsetchanges setdescrec rc=0",
                  step("desc-rec", 0, 1, none, none, "-,-,6,-,-,-", "-,4,-,-,-,-"),
                  "rowsetchanges copydesc rc=0",
                  step("copied", 0, 1, "-,-,7,-,-,-", "-,4,-,-,-,-"),
                  step("desc-unbound", 0, 1, none, none),
                  step("desc-bound", 0, 1, "-,-,9,-,-,-", "-,4,-,-,-,-"),
                  step("end", 100, 0, none, none),
                  "rowsetchanges exec rc=0",
                  step("three-rows-bound", 0, 3, "-,-,0,1,2,-", "-,4,4,4,-,-"),
                  step("three-rows-rebound", 0, 3, "-,-,3,4,5,-", "-,4,4,4,-,-"),
                  step("three-rows-rebound-other", 0, 3, none, none, "-,-,6,7,8,-", "-,4,4,4,-,-"),
              }),
              Lines(client));
}

TEST_F(TrinoStatementAttributesDMTest, CursorAttributesAreSubstitutedOrRefusedAsODBCSays)
{
    Start();
    struct Case
    {
        const char* m_name;
        int m_attribute;
        unsigned long m_value;
        // The set's lines, then the value read back.
        std::vector<std::string> m_lines;
    };
    // -2 SQL_ATTR_CURSOR_SENSITIVITY, -1 SQL_ATTR_CURSOR_SCROLLABLE, 7 SQL_ATTR_CONCURRENCY, 8
    // SQL_ATTR_KEYSET_SIZE, 10 SQL_ATTR_SIMULATE_CURSOR, 12 SQL_ATTR_USE_BOOKMARKS.
    const std::vector<Case> cases = {
        {"the default sensitivity", -2, 0, {"setattr rc=0", "getattr rc=0 value=0"}},
        {"insensitive", -2, 1, {"setattr rc=0", "getattr rc=0 value=1"}},
        {"sensitive", -2, 2, {"setattr rc=-1", "diag HYC00", "getattr rc=0 value=1"}},
        {"scrollable", -1, 1, {"setattr rc=-1", "diag HYC00", "getattr rc=0 value=0"}},
        {"locking concurrency", 7, 2, {"setattr rc=1", "diag 01S02", "getattr rc=0 value=1"}},
        {"row-version concurrency", 7, 3, {"setattr rc=1", "diag 01S02", "getattr rc=0 value=1"}},
        {"values concurrency", 7, 4, {"setattr rc=1", "diag 01S02", "getattr rc=0 value=1"}},
        {"concurrency ODBC does not define", 7, 9, {"setattr rc=-1", "diag HY024", "getattr rc=0 value=1"}},
        {"variable bookmarks", 12, 2, {"setattr rc=-1", "diag HYC00", "getattr rc=0 value=0"}},
        {"keyset size", 8, 10, {"setattr rc=1", "diag 01S02", "getattr rc=0 value=0"}},
        {"the keyset size there is", 8, 0, {"setattr rc=0", "getattr rc=0 value=0"}},
        {"simulated cursor", 10, 0, {"setattr rc=1", "diag 01S02", "getattr rc=0 value=2"}},
        // 5 SQL_ATTR_ROW_BIND_TYPE: a row size the descriptor's 32 bits do not hold, or a negative one.
        {"a row size past 32 bits", 5, 4294967296ul, {"setattr rc=-1", "diag HY024", "getattr rc=0 value=0"}},
        {"a negative row size",
         5,
         18446744073709551611ul,
         {"setattr rc=-1", "diag HY024", "getattr rc=0 value=0"}},
    };
    std::string script;
    std::vector<std::string> expected = {"SQLDriverConnect rc=0"};
    for (const Case& c : cases)
    {
        script += "setattr " + std::to_string(c.m_attribute) + " " + std::to_string(c.m_value) +
                  "\ngetattr " + std::to_string(c.m_attribute) + "\n";
        expected.insert(expected.end(), c.m_lines.begin(), c.m_lines.end());
    }
    // A query runs with the attributes as they are.
    script += "exec SELECT 1\nfetch\n";
    expected.insert(expected.end(), {"exec rc=0", "fetch rc=0"});
    const ProcessResult client = Client({"script", ConnectionString()}, script);
    EXPECT_CLEAN_RUN(client);
    EXPECT_EQ(expected, Lines(client));
}

TEST_F(TrinoStatementAttributesDMTest, AnODBC2ApplicationSetsForwardOnlyScrollOptionsAndReadsODBC2States)
{
    Start();
    // SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES1 (146): SQL_CA1_NEXT (1); ...2 (147): SQL_CA2_READ_ONLY_CONCURRENCY
    // (1) | SQL_CA2_MAX_ROWS_SELECT (0x80) | SQL_CA2_MAX_ROWS_CATALOG (0x800).
    const ProcessResult odbc3 = Client({"script", ConnectionString()}, "info 146\ninfo 147\n");
    EXPECT_CLEAN_RUN(odbc3);
    EXPECT_EQ(
        (std::vector<std::string>{"SQLDriverConnect rc=0", "info rc=0 value=1", "info rc=0 value=2177"}),
        Lines(odbc3));

    // SQLSetScrollOptions(SQL_CONCUR_READ_ONLY, SQL_SCROLL_FORWARD_ONLY, 3), row sets of three rows; then
    // SQL_CONCURRENCY through SQLSetStmtOption: a lock is substituted, a value ODBC does not define is S1009.
    const ProcessResult odbc2 = Client({"script2", ConnectionString()}, R"(scrolloptions 1 0 3
exec SELECT x FROM (VALUES 1, 2, 3, 4, 5) t(x) ORDER BY x
extfetch 3
extfetch 3
extfetch 3
close
setoption 7 2
setoption 7 9
)");
    EXPECT_CLEAN_RUN(odbc2);
    EXPECT_EQ((std::vector<std::string>{"SQLDriverConnect rc=0", "scrolloptions rc=0", "exec rc=0",
                                        "extfetch rc=0 rows=3 values=1|2|3",
                                        "extfetch rc=0 rows=2 values=4|5", "extfetch rc=100 rows=0 values=",
                                        "setoption rc=1", "diag 01S02", "setoption rc=-1", "diag S1009"}),
              Lines(odbc2));
}

TEST_F(TrinoStatementAttributesDMTest, AnsiNamesAreCutAtACharacterAndKeepTheirWholeLength)
{
    Start();
    // The name c😀ö in UTF-8: 63, f0 9f 98 80, c3 b6: seven bytes.
    const ProcessResult client =
        Client({"script", ConnectionString()}, "exec SELECT 1 AS \"c\xF0\x9F\x98\x80\xC3\xB6\"\n"
                                               "describe 1 3\n"
                                               "describe 1 6\n"
                                               "describe 1 7\n"
                                               "describe 1 8\n");
    EXPECT_CLEAN_RUN(client);
    EXPECT_EQ((std::vector<std::string>{"SQLDriverConnect rc=0", "exec rc=0", "describe rc=1 length=7 hex=63",
                                        "diag 01004", "describe rc=1 length=7 hex=63f09f9880", "diag 01004",
                                        "describe rc=1 length=7 hex=63f09f9880", "diag 01004",
                                        "describe rc=0 length=7 hex=63f09f9880c3b6"}),
              Lines(client));
}

TEST_F(TrinoStatementAttributesDMTest, AsynchronousFetchesAnswerAtOnceWithinTheRowsAtHandAndEndCleanly)
{
    // Pages of 1000 rows, each held a little, so that the fetches that cross a page wait for it.
    Start({"--preencoded", "--rows-per-page", "1000", "--page-delay", "0.02"});
    const ProcessResult client =
        Client({"script", ConnectionString()}, "asyncfetch SELECT * FROM tpch.gen.rows_15000\n"
                                               "asyncfetch SELECT * FROM tpch.gen.rows_0\n"
                                               "asyncfetch SELECT * FROM tpch.gen.rows_1000\n"
                                               "exec SELECT 1\n");
    EXPECT_CLEAN_RUN(client);
    const std::vector<std::string> lines = Lines(client);
    ASSERT_EQ(5u, lines.size()) << client.m_stdout;
    struct Case
    {
        std::string m_line;
        long m_rows;
        // The most fetches that may wait: one for each page.
        long m_pages;
    };
    const std::vector<Case> cases = {{lines[1], 15000, 15}, {lines[2], 0, 1}, {lines[3], 1000, 1}};
    for (const Case& c : cases)
    {
        // Every row, the end in SQL_NO_DATA, and the Driver Manager lets the statement be closed and freed.
        EXPECT_EQ(0u, c.m_line.rfind("asyncfetch exec=0 rows=" + std::to_string(c.m_rows) + " waits=", 0))
            << c.m_line;
        EXPECT_NE(std::string::npos, c.m_line.find(" end=100 close=0 free=0")) << c.m_line;
        const std::size_t at = c.m_line.find("waits=");
        ASSERT_NE(std::string::npos, at) << c.m_line;
        EXPECT_LE(std::stol(c.m_line.substr(at + 6)), c.m_pages) << c.m_line;
    }
    EXPECT_EQ("exec rc=0", lines[4]);
}

TEST_F(TrinoStatementAttributesDMTest, AsynchronousFetchesEndCleanlyPastPagesWithoutRows)
{
    // Two pages without rows between each two pages of rows, each page held a little; pages of one row, then
    // of three.
    Start({"--preencoded", "--rows-per-page", "1", "--mid-empty-pages", "2", "--page-delay", "0.01"});
    for (const int rowsPerPage : {1, 3})
    {
        SCOPED_TRACE(rowsPerPage);
        ASSERT_TRUE(m_server.Configure(R"({"rows_per_page":)" + std::to_string(rowsPerPage) + "}"));
        const ProcessResult client =
            Client({"script", ConnectionString()}, "asyncfetch SELECT * FROM tpch.gen.rows_7\n"
                                                   "asyncfetch SELECT * FROM tpch.gen.rows_1\n"
                                                   "asyncfetch SELECT * FROM tpch.gen.rows_6\n"
                                                   "exec SELECT 1\n");
        EXPECT_CLEAN_RUN(client);
        const std::vector<std::string> lines = Lines(client);
        ASSERT_EQ(5u, lines.size()) << client.m_stdout;
        // Every row, the end in SQL_NO_DATA, and the Driver Manager lets the statement be closed and freed.
        const std::vector<std::string> starts = {"asyncfetch exec=0 rows=7 ", "asyncfetch exec=0 rows=1 ",
                                                 "asyncfetch exec=0 rows=6 "};
        for (std::size_t query = 0; query < starts.size(); ++query)
        {
            EXPECT_EQ(0u, lines[query + 1].rfind(starts[query], 0)) << lines[query + 1];
            EXPECT_NE(std::string::npos, lines[query + 1].find(" end=100 close=0 free=0"))
                << lines[query + 1];
        }
        EXPECT_EQ("exec rc=0", lines[4]);
    }
}

TEST_F(TrinoStatementAttributesDMTest, ARefusedDisconnectLeavesTheRunningStatementItsOwnResult)
{
    Start({"--page-delay", "0.5"});
    const ProcessResult client = Client({"script", ConnectionString()},
                                        "asyncdisconnect SELECT x FROM (VALUES 1, 2) t(x)\nexec SELECT 1\n");
    EXPECT_CLEAN_RUN(client);
    EXPECT_EQ((std::vector<std::string>{"SQLDriverConnect rc=0", "disconnect rc=-1", "diag HY010",
                                        "execution rc=0 records=0", "exec rc=0"}),
              Lines(client));
}
} // namespace
} // namespace TrinoStatementAttributesDMTestFile
