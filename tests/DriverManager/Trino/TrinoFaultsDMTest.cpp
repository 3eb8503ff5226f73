// Faults of the server in the middle of a result, through pyodbc: a burst of 503 answers is ridden out, a
// connection dropped on a page and a malformed page end the fetch with an error (never a hang), a query that
// fails after pages of rows delivers those rows and then the server's error (through DMClient too, in row
// sets of any size), and the connection goes on working. A redirect that carries a page of its own (as a
// gateway's does) leaves nothing of that page in the answer.

#include "TrinoDMSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace TrinoFaultsDMTestFile
{
namespace
{
using Velmo::TestUtils::ProcessResult;

class TrinoFaultsDMTest : public Velmo::TrinoDM::TrinoDMTest
{
};

TEST_F(TrinoFaultsDMTest, FaultsOnAPageInTheMiddleOfAResult)
{
    struct Case
    {
        const char* m_description;
        const char* m_fault;
        // What the fetch ends with: "rows <count> <whether the sum is the server's>", or the SQLSTATE and
        // the start of the message.
        const char* m_expected;
    };
    const Case cases[] = {
        {"a burst of 503 answers", R"({"target": "page", "status": 503, "times": 3, "skip": 6})",
         "rows 60175 True"},
        // A page whose connection drops is asked for once more; dropped again, the fetch fails.
        {"a dropped connection", R"({"target": "page", "drop": true, "times": 2, "skip": 6})",
         "HY000 [HY000] [Quintaris][DriverSupport] (11015) No response was received from the server."},
        {"a malformed page", R"({"target": "page", "malformed": true, "times": 1, "skip": 6})",
         "HY000 [HY000] [Quintaris][Trino] (10104) The server's answer could not be read: "},
    };
    Start({"--rows-per-page", "1000"});
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.m_description);
        ASSERT_TRUE(m_server.ClearFaults());
        ASSERT_TRUE(m_server.AddFault(row.m_fault));
        const ProcessResult python = Python(R"(
import time
start = time.monotonic()
try:
    cursor.execute('SELECT orderkey, linenumber FROM tpch.tiny.lineitem')
    count = total = 0
    for r in cursor:
        count += 1; total += r[0] * 10 + r[1]
    server = cursor.execute('SELECT sum(orderkey * 10 + linenumber) FROM tpch.tiny.lineitem').fetchone()[0]
    print('rows', count, total == server)
except pyodbc.Error as error:
    print(error.args[0], error.args[1])
print('seconds', time.monotonic() - start < 30)
print('after', cursor.execute('SELECT count(*) FROM memory.default.numbers').fetchone()[0])
)");
        EXPECT_CLEAN_RUN(python);
        const std::vector<std::string> lines = Velmo::TestUtils::SplitLines(python.m_stdout);
        ASSERT_EQ(3u, lines.size()) << python.m_stdout;
        EXPECT_EQ(0u, lines[0].rfind(row.m_expected, 0)) << lines[0];
        EXPECT_EQ("seconds True", lines[1]);
        EXPECT_EQ("after 10", lines[2]);
    }
}

TEST_F(TrinoFaultsDMTest, QueryFailingAfterPagesOfRows)
{
    // A failure injected on the fifth page, and a row that divides by zero after 2,023 rows: the server sends
    // its whole pages of rows, then an answer with the error and no next page. The oracle is the server's own
    // answer to a raw client (the same fault armed again): the driver delivers exactly those rows, then
    // SQLFetch fails with the server's message.
    Start({"--rows-per-page", "1000"});
    const ProcessResult python = Python(R"(
import json, urllib.request
base = 'http://127.0.0.1:)" + std::to_string(m_server.GetPort()) +
                                        R"('
def arm(fault):
    if fault:
        urllib.request.urlopen(urllib.request.Request(base + '/_test/faults', json.dumps(fault).encode(),
                                                      method='POST'))
def server_answer(sql):
    headers = {'X-Trino-User': 'alice'}
    page = json.load(urllib.request.urlopen(urllib.request.Request(base + '/v1/statement', sql.encode(), headers)))
    rows = []
    while 'nextUri' in page:
        page = json.load(urllib.request.urlopen(urllib.request.Request(page['nextUri'], headers=headers)))
        rows += [tuple(r) for r in page.get('data', [])]
    return rows, page['error']
cases = [({'target': 'page', 'skip': 4, 'sql': 'FROM tpch.tiny.lineitem', 'error': {
              'message': 'Query exceeded maximum time limit of 1.00m', 'errorName': 'EXCEEDED_TIME_LIMIT'}},
          'SELECT orderkey, linenumber FROM tpch.tiny.lineitem WHERE orderkey < 3000'),
         (None, 'SELECT orderkey, 1 / (orderkey - 2049) FROM tpch.tiny.lineitem WHERE orderkey < 3000')]
for fault, sql in cases:
    arm(fault)
    expected, error = server_answer(sql)
    arm(fault)
    cursor.execute(sql)
    rows = []
    try:
        while True:
            row = cursor.fetchone()
            if row is None:
                break
            rows.append(tuple(row))
        print('no error after', len(rows))
    except pyodbc.Error as failure:
        print('rows', len(rows), rows == expected)
        message = '[Quintaris][Trino] (10103) The server reported an error: %s (error code %d)' % (
            error['message'], error['errorCode'])
        print('error', failure.args[0], message in failure.args[1], '(SQLFetch)' in failure.args[1],
              failure.args[1])
    print('after', cursor.execute('SELECT count(*) FROM memory.default.numbers').fetchone()[0])
)");
    EXPECT_CLEAN_RUN(python);
    const std::vector<std::string> lines = Velmo::TestUtils::SplitLines(python.m_stdout);
    ASSERT_EQ(6u, lines.size()) << python.m_stdout;
    const char* expectedRows[] = {"rows 3000 True", "rows 2000 True"};
    for (std::size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(expectedRows[i], lines[3 * i]);
        EXPECT_EQ(0u, lines[3 * i + 1].rfind("error HY000 True True ", 0)) << lines[3 * i + 1];
        EXPECT_EQ("after 10", lines[3 * i + 2]);
    }
}

TEST_F(TrinoFaultsDMTest, AQueryFailingAfterNineRowsDeliversThemInRowSetsOfAnySize)
{
    // Three pages of three rows, then the query fails: whatever the row set's size, the nine rows arrive in
    // order, each row set with its true count and statuses (SQL_ROW_NOROW past the last row), and the fetch
    // after the ninth row fails with the server's error, delivering no rows; the one after it finds no data.
    const int sizes[] = {1, 4, 5, 9, 10};
    Start({"--rows-per-page", "3"});
    std::string script;
    for (const int size : sizes)
    {
        const std::string marker = ", " + std::to_string(size) + " AS k";
        ASSERT_TRUE(m_server.AddFault(R"({"target": "page", "skip": 4, "sql": ")" + marker + R"(", "error": {
            "message": "Query exceeded maximum time limit of 1.00m", "errorName": "EXCEEDED_TIME_LIMIT"}})"));
        script += "rowsets " + std::to_string(size) + " SELECT nationkey" + marker +
                  " FROM tpch.tiny.nation ORDER BY nationkey\n";
    }
    const ProcessResult client = Client({"script", ConnectionString()}, script);
    EXPECT_CLEAN_RUN(client);
    const std::vector<std::string> lines = Velmo::TestUtils::SplitLines(client.m_stdout);
    std::size_t at = 1;
    // The cells of a row set of the size: the values from the first one given, "-" after them.
    const auto cells = [](int in_size, int in_count, const std::function<std::string(int)>& in_cell)
    {
        std::string text;
        for (int i = 0; i < in_size; ++i)
            text += ((0 == i) ? "" : ",") + ((i < in_count) ? in_cell(i) : std::string("-"));
        return text;
    };
    for (const int size : sizes)
    {
        SCOPED_TRACE(size);
        ASSERT_LT(at, lines.size()) << client.m_stdout;
        EXPECT_EQ("exec rc=0", lines[at++]);
        for (int first = 0; first < 9; first += size)
        {
            const int count = std::min(size, 9 - first);
            ASSERT_LT(at, lines.size()) << client.m_stdout;
            EXPECT_EQ(
                "rowsets rc=0 fetched=" + std::to_string(count) +
                    " values=" + cells(size, count, [&](int in_i) { return std::to_string(first + in_i); }) +
                    " statuses=" + cells(size, size, [&](int in_i) { return (in_i < count) ? "0" : "3"; }),
                lines[at++]);
        }
        ASSERT_LT(at + 2, lines.size()) << client.m_stdout;
        EXPECT_EQ("rowsets rc=-1 fetched=0 values=" + cells(size, 0, {}) +
                      " statuses=" + cells(size, size, [](int) { return std::string("3"); }),
                  lines[at++]);
        EXPECT_EQ(0u, lines[at++].rfind("diag HY000 10103 [Quintaris][Trino] (10103) The server reported an "
                                        "error: Query exceeded maximum time limit of 1.00m",
                                        0))
            << lines[at - 1];
        EXPECT_EQ(0u, lines[at++].rfind("rowsets rc=100 fetched=0 ", 0)) << lines[at - 1];
    }
    EXPECT_EQ(lines.size(), at) << client.m_stdout;
}

TEST_F(TrinoFaultsDMTest, ARedirectThatCarriesAPageGivesEveryRow)
{
    // The statement's POST is sent on to the other listener, whose pages then follow.
    Start({"--second-listener", "--rows-per-page", "7"}, {"AllowHTTPRedirect=1"});
    ASSERT_TRUE(
        m_server.AddFault(R"({"target": "post", "sql": "tpch.tiny.nation", "redirect": "/v1/statement",
                                     "origin": "second", "body": "<html><body>Moved</body></html>"})"));
    const ProcessResult python = Python(R"(
rows = cursor.execute('SELECT nationkey FROM tpch.tiny.nation').fetchall()
print('rows', len(rows), sum(r[0] for r in rows))
print('server', *cursor.execute('SELECT count(*), sum(nationkey) FROM tpch.tiny.nation').fetchone())
)");
    EXPECT_CLEAN_RUN(python);
    const std::vector<std::string> lines = Velmo::TestUtils::SplitLines(python.m_stdout);
    ASSERT_EQ(2u, lines.size()) << python.m_stdout << python.m_stderr;
    EXPECT_EQ(lines[1].substr(7), lines[0].substr(5));
    EXPECT_EQ(0u, lines[1].rfind("server 25 ", 0)) << lines[1];
    // The statement was posted twice: to the server, then as the redirect said.
    std::vector<std::string> posts;
    for (const std::string& request : Velmo::TestUtils::SplitLines(ReadRequests()))
    {
        if (Velmo::TestUtils::Contains(request, "\"body\": \"SELECT nationkey FROM tpch.tiny.nation\""))
            posts.push_back(request);
    }
    ASSERT_EQ(2u, posts.size());
    EXPECT_TRUE(
        Velmo::TestUtils::Contains(posts[1], "\"port\": " + std::to_string(m_server.GetSecondPort())));
}
} // namespace
} // namespace TrinoFaultsDMTestFile
