// Faults of the server in the middle of a result, through pyodbc: a burst of 503 answers is ridden out, a
// connection dropped on a page and a malformed page end the fetch with an error (never a hang), and the
// connection goes on working. A redirect that carries a page of its own (as a gateway's does) leaves nothing
// of that page in the answer.

#include "TrinoDMSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
