// The shipped driver under the project's own C application (DMClient's script): arrays of rows bound by row
// and by column with a checksum (a million rows over a thousand pages among them), a long varchar read by
// SQLGetData in chunks, asynchronous execution with SQLCancel, asynchronous calls cancelled the moment they
// answer SQL_STILL_EXECUTING, a fetch cancelled from another thread, a prepare and an execution cancelled
// from another thread in each of their queries, a cancel with no call under way, cancels whose DELETE the
// server holds or refuses, cancels that meet a call held at a step point, threads that call on one
// connection's handles at once, parameter arrays with SQLRowCount and SQLMoreResults, SQLNativeSql and
// SQLGetInfo.

#include "TrinoDMSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace TrinoCClientDMTestFile
{
namespace
{
using Velmo::TestUtils::Contains;
using Velmo::TestUtils::ProcessResult;

// The request log's lines, the fields the tests read.
struct LoggedLine
{
    std::string m_method;
    std::string m_path;
    std::string m_body;
    double m_time = 0;
};

std::string JsonText(const std::string& in_line, const std::string& in_name)
{
    const std::string key = "\"" + in_name + "\": \"";
    const std::size_t at = in_line.find(key);
    if (std::string::npos == at)
        return std::string();
    std::string text;
    for (std::size_t index = at + key.size(); index < in_line.size() && '"' != in_line[index]; ++index)
    {
        if ('\\' == in_line[index])
            ++index;
        if (index < in_line.size())
            text += in_line[index];
    }
    return text;
}

// A cancelloop line's tail without its " ms=<n>".
std::string WithoutMilliseconds(const std::string& in_text)
{
    const std::size_t at = in_text.find(" ms=");
    if (std::string::npos == at)
        return in_text;
    const std::size_t end = in_text.find(' ', at + 1);
    return in_text.substr(0, at) + ((std::string::npos == end) ? std::string() : in_text.substr(end));
}

class TrinoCClientDMTest : public Velmo::TrinoDM::TrinoDMTest
{
  protected:
    std::vector<LoggedLine> ReadLogLines() const
    {
        std::vector<LoggedLine> lines;
        for (const std::string& text : Velmo::TestUtils::SplitLines(ReadRequests()))
        {
            LoggedLine line;
            line.m_method = JsonText(text, "method");
            line.m_path = JsonText(text, "path");
            line.m_body = JsonText(text, "body");
            const std::size_t at = text.find("\"time\": ");
            if (std::string::npos != at)
                line.m_time = std::strtod(text.c_str() + at + 8, nullptr);
            lines.push_back(std::move(line));
        }
        return lines;
    }

    // What "twoends" (statements A and B of one connection, each with a row fetched of a query of many
    // pages) printed when the server holds A's DELETE 2 s, A's cursor is closed and at once B's is closed or
    // B cancelled (in_how), then in_after ("stay" or "disconnect"); the marks of A's and B's queries are
    // out_a and out_b.
    std::vector<std::string> RunTwoEnds(const std::string& in_how, const std::string& in_after,
                                        std::string& out_a, std::string& out_b)
    {
        out_a = "'a" + in_how + "'";
        out_b = "'b" + in_how + "'";
        EXPECT_TRUE(
            m_server.AddFault(R"({"target": "abandon", "sql": ")" + out_a + R"(", "delay": 2, "times": 1})"));
        const ProcessResult client =
            Client({"script", ConnectionString()}, "twoends " + in_how + " " + in_after + " SELECT id, " +
                                                       out_a + " FROM tpch.gen.rows_5000|SELECT id, " +
                                                       out_b + " FROM tpch.gen.rows_5000\n");
        EXPECT_CLEAN_RUN(client);
        return Velmo::TestUtils::SplitLines(client.m_stdout);
    }

    // The queries the server started for the statement POSTs whose text holds in_mark, from the in_from-th
    // logged request on, in the order the POSTs came: each the id the server gave it, or "" for a POST that
    // started none (its text never came whole, its request ended by a cancel after the headers). Read from
    // the server's own log once it has answered each of these POSTs (their handling ends with the answer,
    // also when the client has gone), within 10 s.
    std::vector<std::string> QueriesOf(const std::string& in_mark, std::size_t in_from = 0) const
    {
        const ProcessResult python =
            m_environment->Run({"/usr/bin/python3", "-c", R"PY(
import json, sys, time, urllib.request
port, since, mark = sys.argv[1:4]
opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
end = time.monotonic() + 10
while True:
    with opener.open('http://127.0.0.1:%s/_test/log?since=%s' % (port, since)) as answer:
        posts = [e for e in json.load(answer)
                 if e['method'] == 'POST' and e['path'] == '/v1/statement' and mark in e['body']]
    if all(e['status'] is not None for e in posts) or time.monotonic() > end:
        break
    time.sleep(0.05)
for e in posts:
    print(e.get('query') or '-')
)PY",
                                std::to_string(m_server.GetPort()), std::to_string(in_from), in_mark});
        EXPECT_EQ(0, python.m_exitCode) << python.m_stderr;
        std::vector<std::string> queries = Velmo::TestUtils::SplitLines(python.m_stdout);
        for (std::string& query : queries)
        {
            if ("-" == query)
                query.clear();
        }
        return queries;
    }

    // The first query the server started for a statement POST whose text holds in_mark (QueriesOf); "" when
    // none.
    std::string FirstQueryOf(const std::string& in_mark, std::size_t in_from = 0) const
    {
        for (const std::string& query : QueriesOf(in_mark, in_from))
        {
            if (!query.empty())
                return query;
        }
        return std::string();
    }

    // The DELETEs in the log of the first query the server started for a statement whose text holds in_mark.
    std::vector<LoggedLine> DeletesOf(const std::vector<LoggedLine>& in_log, const std::string& in_mark) const
    {
        const std::string id = FirstQueryOf(in_mark);
        std::vector<LoggedLine> deletes;
        for (const LoggedLine& line : in_log)
        {
            if (!id.empty() && ("DELETE" == line.m_method) && Contains(line.m_path, id))
                deletes.push_back(line);
        }
        return deletes;
    }

    // "rows=<N> checksum=<S>" of tpch.gen.rows_N folded as DMClient folds it, from the server's own row
    // generator.
    std::string VolumeChecksum(int in_rows) const
    {
        const ProcessResult python = m_environment->RunPython(
            "import sys\nsys.path.insert(0, '" +
            std::filesystem::path(VelmoTest::TrinoTestServer::ServerScript()).parent_path().string() +
            "')\nfrom trino_testserver import seed\n" + R"PY(
def cents(text):
    return int(text.replace('.', ''))
total = 0
N = )PY" + std::to_string(in_rows) +
            R"PY(
for i in range(N):
    r = seed.volume_row(i)
    y, m, d = (int(p) for p in r[5].split('-'))
    hh, mm, ss = r[6][11:19].split(':')
    ms = ((int(hh) * 60 + int(mm)) * 60 + int(ss)) * 1000 + int(r[6][20:23])
    total += r[0] + r[1] + int(r[2] * 4) + cents(r[3]) + len(r[4]) + y * 10000 + m * 100 + d + ms + r[7]
    total += 1 if r[8] is None else len(r[8])
print('rows=%d checksum=%d' % (N, total))
)PY");
        EXPECT_EQ(0, python.m_exitCode) << python.m_stderr;
        return Velmo::TestUtils::SplitLines(python.m_stdout).empty()
                   ? std::string()
                   : Velmo::TestUtils::SplitLines(python.m_stdout).front();
    }

    // The first column of tpch.gen.rows_N (N rows) in order, comma-separated, from the server's own row
    // generator.
    std::string FirstColumnValues(int in_rows) const
    {
        const ProcessResult python = m_environment->RunPython(
            "import sys\nsys.path.insert(0, '" +
            std::filesystem::path(VelmoTest::TrinoTestServer::ServerScript()).parent_path().string() +
            "')\nfrom trino_testserver import seed\n"
            "print(','.join(str(seed.volume_row(i)[0]) for i in range(" +
            std::to_string(in_rows) + ")))\n");
        EXPECT_EQ(0, python.m_exitCode) << python.m_stderr;
        const std::vector<std::string> lines = Velmo::TestUtils::SplitLines(python.m_stdout);
        return lines.empty() ? std::string() : lines.front();
    }

    // From lines[in_at] on, the output of a call cancelled from another thread ("threadcancel") and of the
    // script's "exec SELECT count(*) FROM memory.default.numbers" and "rows" after it: HY008, then the Driver
    // Manager's own 24000 for the statement it took the cancel to close, and the statement runs again.
    static void ExpectCancelledAndRunAgain(const std::vector<std::string>& in_lines, std::size_t in_at)
    {
        ASSERT_EQ(in_at + 6u, in_lines.size());
        EXPECT_EQ(0u, in_lines[in_at].rfind("diag HY008 ", 0)) << in_lines[in_at];
        EXPECT_EQ("closecursor rc=-1", in_lines[in_at + 1]);
        EXPECT_EQ(0u, in_lines[in_at + 2].rfind("diag 24000 ", 0)) << in_lines[in_at + 2];
        EXPECT_EQ("exec rc=0", in_lines[in_at + 3]);
        EXPECT_EQ("row 10", in_lines[in_at + 4]);
        EXPECT_EQ("fetch rc=100", in_lines[in_at + 5]);
    }
};

TEST_F(TrinoCClientDMTest, ArraysOfRowsByRowAndByColumnGiveTheServersChecksum)
{
    Start({"--preencoded", "--rows-per-page", "700"});
    const std::string expected = VolumeChecksum(5000);
    ASSERT_FALSE(expected.empty());
    // Row sets of 1 and of 1000 rows over pages of 700 rows: row sets straddle pages.
    const ProcessResult client =
        Client({"script", ConnectionString()}, "arrays rows 1 SELECT * FROM tpch.gen.rows_5000\n"
                                               "arrays columns 1 SELECT * FROM tpch.gen.rows_5000\n"
                                               "arrays rows 1000 SELECT * FROM tpch.gen.rows_5000\n"
                                               "arrays columns 1000 SELECT * FROM tpch.gen.rows_5000\n"
                                               "arrays columns 1000 SELECT * FROM tpch.gen.rows_0\n");
    EXPECT_CLEAN_RUN(client);
    EXPECT_EQ("SQLDriverConnect rc=0\narrays " + expected + " rowsets=5000\narrays " + expected +
                  " rowsets=5000\narrays " + expected + " rowsets=5\narrays " + expected +
                  " rowsets=5\narrays rows=0 checksum=0 rowsets=0\n",
              client.m_stdout);
}

// A million rows over a thousand pages in arrays of 1000 rows: every row of every page arrives once and
// whole, with the checksum folded from the server's own row generator.
TEST_F(TrinoCClientDMTest, AMillionRowsOverAThousandPagesGiveTheServersChecksum)
{
    Start({"--preencoded"});
    const std::string expected = VolumeChecksum(1000000);
    ASSERT_FALSE(expected.empty());
    const ProcessResult client =
        Client({"script", ConnectionString()}, "arrays columns 1000 SELECT * FROM tpch.gen.rows_1000000\n");
    EXPECT_CLEAN_RUN(client);
    EXPECT_EQ("SQLDriverConnect rc=0\narrays " + expected + " rowsets=1000\n", client.m_stdout);
}

TEST_F(TrinoCClientDMTest, CallsOfTheApplicationInterface)
{
    Start();
    // The first page of the asynchronous SELECT is held 20 s: only its cancel ends it early.
    ASSERT_TRUE(m_server.AddFault(
        R"({"target": "page", "sql": "SELECT * FROM memory.default.numbers", "delay": 20, "times": 1})"));
    const ProcessResult client = Client({"script", ConnectionString()}, R"(longtext 70000 4096
longtext 65537 65536
exec CREATE TABLE memory.default.c_t (a bigint, b varchar)
rowcount
paramarray 3 INSERT INTO memory.default.c_t VALUES (?, ?)
exec SELECT a, b FROM memory.default.c_t ORDER BY a
rowcount
rows
more
exec UPDATE memory.default.c_t SET b = 'x' WHERE a > 1000
rowcount
more
native SELECT {fn UCASE('a')}, {d '2024-01-31'} FROM t
dbmsver
asynccancel SELECT * FROM memory.default.numbers
exec SELECT count(*) FROM memory.default.numbers
rows
)");
    EXPECT_CLEAN_RUN(client);
    // 70000 characters in chunks of 4096 bytes (4095 characters and the terminator): 18 chunks, the first
    // telling no total (the driver does not transcode ahead to count).
    EXPECT_EQ(
        (std::vector<std::string>{"SQLDriverConnect rc=0",
                                  "longtext chunks=18 length=70000 first=-4 same=1 end=100",
                                  "longtext chunks=2 length=65537 first=-4 same=1 end=100",
                                  "exec rc=0",
                                  "rowcount -1 rc=0",
                                  "paramarray rc=0 processed=3",
                                  "set 1",
                                  "more rc=0",
                                  "set 1",
                                  "more rc=0",
                                  "set 1",
                                  "more rc=100",
                                  "exec rc=0",
                                  "rowcount -1 rc=0",
                                  "row 1000|set 0",
                                  "row 2000|set 1",
                                  "row 3000|set 2",
                                  "fetch rc=100",
                                  "more rc=100",
                                  "exec rc=0",
                                  "rowcount 2 rc=0",
                                  "more rc=100",
                                  "native rc=0 length=43 SELECT UPPER('a'), DATE '2024-01-31' FROM t",
                                  "dbmsver rc=0 413",
                                  "async first=2 cancel=0 end=-1",
                                  "diag HY008 10135 [Quintaris][Trino] (10135) The operation was canceled.",
                                  "exec rc=0",
                                  "row 10",
                                  "fetch rc=100"}),
        Velmo::TestUtils::SplitLines(client.m_stdout));
}

// Twenty asynchronous fetches, twenty asynchronous executions and ten asynchronous catalog calls of each
// kind, every one on the same statement of its kind, each cancelled the moment it answered
// SQL_STILL_EXECUTING, while the server holds the page it waits for 30 s: the cancel is never lost, so every
// call ends at once (a fetch may still deliver its row), and every query the server received was deleted. A
// cancelled asynchronous call leaves the statement as it was before it: after a fetch that failed the Driver
// Manager waits for the next fetch, which finds no rows left; then the statement closes, runs again and is
// freed, and the connection takes an attribute, in every round.
TEST_F(TrinoCClientDMTest, AsynchronousCallsCancelledAtOnceEndPromptlyAndTheirQueriesAreDeleted)
{
    constexpr int ROUNDS = 20;
    constexpr int FETCH_ROUNDS = 4;
    constexpr int CATALOG_ROUNDS = 10;
    Start({"--rows-per-page", "5"});
    for (int round = 1; round <= ROUNDS; ++round)
    {
        const std::string number = std::to_string(round);
        // A fetch's query: the queued page and the first page of rows pass, the next page is held 7 s (the
        // fetch after the cancelled one waits for it).
        ASSERT_TRUE(
            m_server.AddFault(R"({"target": "page", "sql": "'f)" + number + R"('", "skip": 2, "delay": 7})"));
        // An execution's query: its first page is held.
        ASSERT_TRUE(m_server.AddFault(R"({"target": "page", "sql": "'e)" + number + R"('", "delay": 30})"));
    }
    // Every page of a catalog query is held.
    ASSERT_TRUE(
        m_server.AddFault(R"({"target": "page", "sql": "information_schema", "delay": 30, "times": 1000})"));
    const std::string rounds = std::to_string(ROUNDS);
    const std::string catalogRounds = std::to_string(CATALOG_ROUNDS);
    const ProcessResult client =
        Client({"script", ConnectionString()},
               "cancelloop fetch " + std::to_string(FETCH_ROUNDS) +
                   " SELECT nationkey, 'f%d' FROM tpch.tiny.nation ORDER BY nationkey\n"
                   "cancelloop exec " +
                   rounds +
                   " SELECT nationkey, 'e%d' FROM tpch.tiny.nation\n"
                   "cancelloop tables " +
                   catalogRounds +
                   " memory\n"
                   "cancelloop columns " +
                   catalogRounds + " memory\n");
    EXPECT_CLEAN_RUN(client);
    const std::vector<std::string> lines = Velmo::TestUtils::SplitLines(client.m_stdout);
    ASSERT_EQ(1u + FETCH_ROUNDS + ROUNDS + 2u * CATALOG_ROUNDS + 4u, lines.size()) << client.m_stdout;
    // After every round the statement closes and takes an attribute, and so does the connection.
    const std::string after = " close=0 connattr=0 stmtattr=0";
    std::size_t at = 1;
    for (const int rounds : {FETCH_ROUNDS, ROUNDS, CATALOG_ROUNDS, CATALOG_ROUNDS})
    {
        const bool isFetch = (FETCH_ROUNDS == rounds) && (1u == at);
        for (int round = 1; round <= rounds; ++round, ++at)
        {
            const std::string& line = lines[at];
            const std::string start = "cancelloop " + std::to_string(round) + " cancel=0 end=";
            EXPECT_EQ(0u, line.rfind(start, 0)) << line;
            const std::string end = WithoutMilliseconds(line.substr(std::min(line.size(), start.size())));
            // A fetch cancelled before it got going fails with HY008, and the fetch after it delivers the row
            // the cancelled one waited for; one cancelled while it waited for the page after its row delivers
            // that row.
            if (isFetch)
                EXPECT_TRUE(("-1 state=HY008 prompt=1 next=0" + after == end) ||
                            ("0 state=- prompt=1" + after == end))
                    << line;
            else
                EXPECT_EQ("-1 state=HY008 prompt=1" + after, end) << line;
        }
        // The statement of the rounds is freed.
        EXPECT_EQ("cancelloop free=0", lines[at++]);
    }
    // Each of the rounds' queries that the server started was deleted: the server's log names the query each
    // POST started. An execution or a catalog query cancelled before its text was sent whole started none
    // (its POST may still be logged, its text missing); the fetches' queries all start.
    std::vector<std::string> started;
    for (const char* mark : {"FROM tpch.tiny.nation", "information_schema"})
    {
        for (const std::string& query : QueriesOf(mark))
        {
            if (!query.empty())
                started.push_back(query);
        }
    }
    EXPECT_LE(static_cast<std::size_t>(FETCH_ROUNDS), started.size());
    const std::vector<std::string> requests = Velmo::TestUtils::SplitLines(ReadRequests());
    for (const std::string& query : started)
    {
        bool isDeleted = false;
        for (const std::string& request : requests)
            isDeleted =
                isDeleted || (Contains(request, "\"method\": \"DELETE\"") && Contains(request, query));
        EXPECT_TRUE(isDeleted) << "query " << query << "\n" << ReadRequests();
    }
}

// Asynchronous fetches of row arrays of 1, 3, 10 and 64 rows over pages of 7 and of 50 rows, each page held
// 60 ms; every fetch that answers SQL_STILL_EXECUTING is cancelled once, at once or while it waits for the
// page, and the application fetches on after each HY008 (as unixODBC requires) until SQL_NO_DATA. A cancelled
// fetch has fetched nothing (it sets the rows fetched to 0), and the fetches after it deliver every row once,
// in order, as the server generated them, also when a row array spans several pages.
TEST_F(TrinoCClientDMTest, CancelledAsynchronousRowArrayFetchesLeaveEveryRowForTheNextFetch)
{
    Start({"--page-delay", "0.06"});
    struct Pages
    {
        int m_rowsPerPage;
        int m_rows;
    };
    for (const Pages pages : {Pages{7, 60}, Pages{50, 160}})
    {
        SCOPED_TRACE(pages.m_rowsPerPage);
        ASSERT_TRUE(m_server.Configure(R"({"rows_per_page":)" + std::to_string(pages.m_rowsPerPage) + "}"));
        const std::string expected = FirstColumnValues(pages.m_rows);
        ASSERT_FALSE(expected.empty());
        const std::string query = " 60 SELECT * FROM tpch.gen.rows_" + std::to_string(pages.m_rows) + "\n";
        std::string script;
        std::vector<std::string> cases;
        for (const char* arraySize : {"1", "3", "10", "64"})
        {
            for (const char* moment : {"now", "waiting"})
            {
                script += std::string("asyncblocks ") + arraySize + " " + moment + query;
                cases.push_back(std::string(arraySize) + " " + moment);
            }
        }
        const ProcessResult client = Client({"script", ConnectionString()}, script);
        EXPECT_CLEAN_RUN(client);
        const std::vector<std::string> lines = Velmo::TestUtils::SplitLines(client.m_stdout);
        ASSERT_EQ(1u + cases.size(), lines.size()) << client.m_stdout;
        for (std::size_t index = 0; index < cases.size(); ++index)
        {
            SCOPED_TRACE(cases[index]);
            const std::string& line = lines[index + 1];
            int cancelled = -1;
            int written = -1;
            ASSERT_EQ(2,
                      std::sscanf(line.c_str(), "asyncblocks cancelled=%d written=%d", &cancelled, &written))
                << line;
            // Each page after the first is waited for at least once, so some fetch was cancelled.
            EXPECT_LE(1, cancelled) << line;
            EXPECT_EQ(cancelled, written) << line;
            const std::size_t at = line.find(" end=");
            ASSERT_NE(std::string::npos, at) << line;
            EXPECT_EQ(" end=100 state=- values=" + expected, line.substr(at));
        }
    }
}

// Threads that call on the handles of one connection at once, the Driver Manager passing the calls on as they
// come: SQLPrepare in manual-commit mode (which begins a transaction) against SQLEndTran, SQLSetStmtAttr
// (SQL_ATTR_ASYNC_ENABLE) against SQLGetData, SQLGetStmtAttr against SQLGetData with SQLCancel beside them,
// SQLExecute of a prepared query against one SQLCancel per execution, and SQLSetCursorName on two statements.
// Each race ends within its bound, every call answers as it would alone (an execution that the cancel reached
// fails with HY008; a cancel during SQLGetData closes the cursor, which is opened again; a prepare and a
// commit each succeed, the commit never ending the transaction a prepare is asking in), and the
// driver raises no sanitizer report (under ThreadSanitizer: no race between a cancel and the execution it
// cancels). The cancels, and the SQLGetStmtAttr beside SQLGetData, go to the driver's own functions: unixODBC
// clears a statement's diagnostic records without a lock, so its calls on one statement at once free the
// records of a failed call twice (README.md). Each cancel that lands in SQLGetData costs a new query, so that
// race has fewer rounds; the deadlocks it guards against showed within 30.
TEST_F(TrinoCClientDMTest, ThreadsCallingOnOneConnectionAtOnceNeitherHangNorRace)
{
    Start();
    struct Case
    {
        const char* m_scenario;
        const char* m_rounds;
        const char* m_expected;
    };
    const Case cases[] = {{"endtran", "100", "commit=0 prepare=0"},
                          {"asyncenable", "5000", "setattr=0 getdata=0"},
                          {"cancelgetdata", "2000", "getattr=0 getdata=0 cancel=0"},
                          {"cancelexecute", "300", "execute=0 cancel=0"},
                          {"cursornames", "5000", "first=0 second=0"}};
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.m_scenario);
        // A race that has not ended within 60 s hangs: DMClient then says so and ends.
        const ProcessResult client = Client({"race", ConnectionString(), row.m_scenario, row.m_rounds, "60"});
        EXPECT_CLEAN_RUN(client);
        EXPECT_EQ(std::string("SQLDriverConnect rc=0\nrace ") + row.m_scenario + " " + row.m_expected + "\n",
                  client.m_stdout);
    }
}

// A fetch waiting for a page the server holds, cancelled from another thread: it fails with HY008 and closes
// the cursor, as the Driver Manager takes the cancel to do, so that the statement runs again at once (the
// Driver Manager itself answers SQLCloseCursor with 24000: no cursor is open).
TEST_F(TrinoCClientDMTest, AFetchCancelledFromAnotherThreadLeavesAStatementThatRunsAgain)
{
    Start({"--rows-per-page", "5"});
    ASSERT_TRUE(
        m_server.AddFault(R"({"target": "page", "sql": "tpch.tiny.nation", "skip": 2, "delay": 30})"));
    const ProcessResult client =
        Client({"script", ConnectionString()},
               "threadcancel " + m_logPath +
                   " fetch SELECT nationkey FROM tpch.tiny.nation ORDER BY nationkey\n"
                   "exec SELECT count(*) FROM memory.default.numbers\n"
                   "rows\n");
    EXPECT_CLEAN_RUN(client);
    const std::vector<std::string> lines = Velmo::TestUtils::SplitLines(client.m_stdout);
    ASSERT_EQ(9u, lines.size()) << client.m_stdout;
    EXPECT_EQ("exec rc=0", lines[1]);
    EXPECT_EQ("threadcancel rows=5 call=-1 cancel=0 prompt=1", lines[2]);
    ExpectCancelledAndRunAgain(lines, 3);
    // The held query was deleted on the server.
    EXPECT_LE(1u,
              Velmo::TestUtils::CountOf(ReadRequests(), "\"method\": \"DELETE\", \"path\": \"/v1/query/"));
}

// SQLTables and SQLColumns waiting for catalog queries whose every page the server holds 30 s, cancelled from
// another thread: each ends at once with HY008, its query deleted, and the statement runs again.
TEST_F(TrinoCClientDMTest, ACatalogCallCancelledFromAnotherThreadEndsAtOnceAndItsQueryIsDeleted)
{
    Start();
    ASSERT_TRUE(
        m_server.AddFault(R"({"target": "page", "sql": "information_schema", "delay": 30, "times": 100})"));
    for (const std::string kind : {"tables", "columns"})
    {
        SCOPED_TRACE(kind);
        const std::size_t before =
            Velmo::TestUtils::CountOf(ReadRequests(), "\"method\": \"DELETE\", \"path\": \"/v1/query/");
        const ProcessResult client =
            Client({"script", ConnectionString()}, "threadcancel " + m_logPath + " " + kind +
                                                       " memory\n"
                                                       "exec SELECT count(*) FROM memory.default.numbers\n"
                                                       "rows\n");
        EXPECT_CLEAN_RUN(client);
        const std::vector<std::string> lines = Velmo::TestUtils::SplitLines(client.m_stdout);
        ASSERT_EQ(8u, lines.size()) << client.m_stdout;
        EXPECT_EQ("threadcancel rows=0 call=-1 cancel=0 prompt=1", lines[1]);
        ExpectCancelledAndRunAgain(lines, 2);
        EXPECT_LT(before,
                  Velmo::TestUtils::CountOf(ReadRequests(), "\"method\": \"DELETE\", \"path\": \"/v1/query/"))
            << ReadRequests();
    }
}

// SQLPrepare, SQLExecDirect with a bound parameter and SQLExecute while the server holds one of the queries
// they run (the PREPARE, the DESCRIBE INPUT, the DESCRIBE OUTPUT or the EXECUTE) 8 s, cancelled from another
// thread 300 ms after that query was posted: the call ends with HY008 well before the hold ends, the held
// query is deleted on the server, and the statement then prepares and runs a new query.
TEST_F(TrinoCClientDMTest, APrepareOrExecutionCancelledFromAnotherThreadEndsAtOnceInEveryPhase)
{
    Start();
    struct Case
    {
        const char* m_kind;
        const char* m_held;
        bool m_isPreparedFirst;
    };
    const Case cases[] = {{"prepare", "PREPARE stmt", false},      {"prepare", "DESCRIBE INPUT", false},
                          {"prepare", "DESCRIBE OUTPUT", false},   {"execdirect", "PREPARE stmt", false},
                          {"execdirect", "DESCRIBE INPUT", false}, {"execdirect", "EXECUTE stmt", false},
                          {"execute", "EXECUTE stmt", true}};
    const std::string query = "SELECT name FROM tpch.tiny.nation WHERE nationkey = ?";
    for (const Case& row : cases)
    {
        SCOPED_TRACE(std::string(row.m_kind) + " held at " + row.m_held);
        ASSERT_TRUE(m_server.ClearFaults());
        ASSERT_TRUE(m_server.AddFault(std::string(R"({"target": "page", "sql": ")") + row.m_held +
                                      R"(", "delay": 8, "times": 1})"));
        const std::size_t logStart = Velmo::TestUtils::SplitLines(ReadRequests()).size();
        std::string held = row.m_held;
        std::replace(held.begin(), held.end(), ' ', '+');
        const ProcessResult client =
            Client({"script", ConnectionString()},
                   "bindparam 1 slong 4 7\n" + (row.m_isPreparedFirst ? "prepare " + query + "\n" : "") +
                       "threadcancel " + m_logPath + " " + row.m_kind + " " + held + " " + query +
                       "\n"
                       "prepare SELECT regionkey FROM tpch.tiny.nation WHERE nationkey = ?\n"
                       "execute\n"
                       "rows\n");
        EXPECT_CLEAN_RUN(client);
        std::vector<std::string> lines = Velmo::TestUtils::SplitLines(client.m_stdout);
        const std::size_t at = row.m_isPreparedFirst ? 3 : 2;
        if (at + 8u != lines.size())
        {
            ADD_FAILURE() << client.m_stdout;
            continue;
        }
        EXPECT_EQ("bindparam rc=0", lines[1]);
        if (row.m_isPreparedFirst)
        {
            EXPECT_EQ("prepare rc=0", lines[2]);
        }
        EXPECT_EQ("threadcancel rows=0 call=-1 cancel=0 prompt=1", lines[at]);
        EXPECT_EQ(0u, lines[at + 1].rfind("diag HY008 ", 0)) << lines[at + 1];
        // No cursor: the Driver Manager answers SQLCloseCursor itself.
        EXPECT_EQ("closecursor rc=-1", lines[at + 2]);
        EXPECT_EQ(0u, lines[at + 3].rfind("diag 24000 ", 0)) << lines[at + 3];
        EXPECT_EQ((std::vector<std::string>{"prepare rc=0", "execute rc=0", "row 3", "fetch rc=100"}),
                  std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(at) + 4, lines.end()));
        // The held query, as the server named it, was deleted.
        const std::string heldId = FirstQueryOf(row.m_held, logStart);
        ASSERT_FALSE(heldId.empty()) << ReadRequests();
        const std::vector<std::string> requests = Velmo::TestUtils::SplitLines(ReadRequests());
        bool isDeleted = false;
        for (std::size_t index = logStart; index < requests.size(); ++index)
            isDeleted =
                isDeleted || (Contains(requests[index], "\"method\": \"DELETE\", \"path\": \"/v1/query/") &&
                              Contains(requests[index], heldId));
        EXPECT_TRUE(isDeleted) << heldId << "\n" << ReadRequests();
    }
}

// An SQLCancel with no call under way on the statement, just after SQLFetch or SQLGetData returned, on the
// same thread or from another one: unixODBC takes it as a close of the cursor (its state goes back to
// "prepared" or "allocated"), and so does the driver, so that the statement runs a new query at once, a
// prepared one runs again, and SQLCloseCursor answers as on a closed cursor (the Driver Manager's own
// 24000). The diagnostic records of the last call stay readable after the cancel.
TEST_F(TrinoCClientDMTest, ACancelWithNoCallUnderWayClosesTheCursorAndKeepsTheRecords)
{
    Start();
    for (const std::string where : {"", " thread"})
    {
        SCOPED_TRACE("cancel" + where);
        const std::string cancel = "cancel" + where + "\n";
        const ProcessResult client =
            Client({"script", ConnectionString()},
                   "exec SELECT name FROM tpch.tiny.nation ORDER BY nationkey\n"
                   "fetch\n"
                   "getdata 1 1 4\n" +
                       cancel +
                       "exec SELECT count(*) FROM memory.default.numbers\n"
                       "fetch\n" +
                       cancel +
                       "closecursor\n"
                       "exec SELECT count(*) FROM memory.default.numbers\n"
                       "rows\n"
                       "close\n"
                       "prepare SELECT name FROM tpch.tiny.nation WHERE nationkey = 7\n"
                       "execute\n"
                       "fetch\n" +
                       cancel +
                       "execute\n"
                       "rows\n");
        EXPECT_CLEAN_RUN(client);
        const std::vector<std::string> lines = Velmo::TestUtils::SplitLines(client.m_stdout);
        ASSERT_EQ(22u, lines.size()) << client.m_stdout;
        EXPECT_EQ("exec rc=0", lines[1]);
        EXPECT_EQ("fetch rc=0", lines[2]);
        // "ALGERIA" into 4 bytes: "ALG" and the terminator, with 01004.
        EXPECT_EQ("getdata rc=1 ind=7 hex=414c4700", lines[3]);
        EXPECT_EQ(0u, lines[4].rfind("diag 01004 ", 0)) << lines[4];
        // The record of SQLGetData, read after the cancel (which tells that records are there).
        EXPECT_EQ("cancel rc=1", lines[5]);
        EXPECT_EQ(lines[4], lines[6]);
        EXPECT_EQ((std::vector<std::string>{"exec rc=0", "fetch rc=0", "cancel rc=0", "closecursor rc=-1"}),
                  std::vector<std::string>(lines.begin() + 7, lines.begin() + 11));
        EXPECT_EQ(0u, lines[11].rfind("diag 24000 ", 0)) << lines[11];
        EXPECT_EQ((std::vector<std::string>{"exec rc=0", "row 10", "fetch rc=100", "prepare rc=0",
                                            "execute rc=0", "fetch rc=0", "cancel rc=0", "execute rc=0",
                                            "row GERMANY", "fetch rc=100"}),
                  std::vector<std::string>(lines.begin() + 12, lines.end()));
    }
}

// SQLCancel while the server holds the cancel's DELETE 10 s, or answers every DELETE with 503 for 5 s: a
// fetch waiting for a page the server holds, cancelled from another thread, and a cancel with no call under
// way (which closes the cursor) on the same thread and from another one. The cancel returns at once, the
// cancelled fetch ends with HY008 at once, the process spends next to no CPU while the DELETE is held or
// refused, the statement runs again at once, and the server gets a handful of requests for each DELETE, not
// one every 50 ms. The disconnect at the end waits for a held DELETE up to one request's limit (5 s), no
// longer.
struct DeleteFault
{
    const char* m_name;
    const char* m_rule;
    // The longest whole run: its steps, plus the wait of the disconnect.
    double m_seconds;
};

class TrinoCClientDeleteFaultDMTest : public TrinoCClientDMTest
{
  protected:
    void CancelWhileTheServerDoesThis(const DeleteFault& fault);
};

TEST_F(TrinoCClientDeleteFaultDMTest, ACancelReturnsAtOnceWhileTheServerHoldsItsDelete)
{
    CancelWhileTheServerDoesThis({"held", R"("delay": 10, "times": 50)", 15.0});
}

TEST_F(TrinoCClientDeleteFaultDMTest, ACancelReturnsAtOnceWhileTheServerRefusesItsDeleteWith503)
{
    CancelWhileTheServerDoesThis({"503", R"("status": 503, "seconds": 5, "times": 100000)", 12.0});
}

void TrinoCClientDeleteFaultDMTest::CancelWhileTheServerDoesThis(const DeleteFault& fault)
{
    Start({"--rows-per-page", "5"});
    for (const std::string kind : {"fetch", "idle", "idlethread"})
    {
        SCOPED_TRACE(std::string(fault.m_name) + " DELETE, " + kind);
        ASSERT_TRUE(m_server.ClearFaults());
        ASSERT_TRUE(
            m_server.AddFault(R"({"target": "page", "sql": "tpch.tiny.nation", "skip": 2, "delay": 30})"));
        for (const char* target : {"cancel", "abandon"})
            ASSERT_TRUE(
                m_server.AddFault(std::string(R"({"target": ")") + target + "\", " + fault.m_rule + "}"));
        const std::size_t logStart = Velmo::TestUtils::SplitLines(ReadRequests()).size();
        const auto start = std::chrono::steady_clock::now();
        const ProcessResult client =
            Client({"script", ConnectionString()},
                   "heldcancel " + m_logPath + " " + kind +
                       " SELECT nationkey FROM tpch.tiny.nation ORDER BY nationkey\n");
        const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_CLEAN_RUN(client);
        const std::vector<std::string> lines = Velmo::TestUtils::SplitLines(client.m_stdout);
        const std::size_t at = ("fetch" == kind) ? 2 : 3;
        ASSERT_EQ(6u, lines.size()) << client.m_stdout;
        EXPECT_EQ("exec rc=0", lines[1]);
        if ("fetch" != kind)
        {
            EXPECT_EQ("fetch rc=0", lines[2]);
        }
        int cancel = -9;
        long cancelMs = -1;
        int call = -9;
        long callMs = -1;
        ASSERT_EQ(4, std::sscanf(lines[at].c_str(), "heldcancel cancel=%d cancelms=%ld call=%d callms=%ld",
                                 &cancel, &cancelMs, &call, &callMs))
            << lines[at];
        EXPECT_EQ(0, cancel);
        EXPECT_LT(cancelMs, 1000);
        std::size_t next = at + 1;
        if ("fetch" == kind)
        {
            EXPECT_EQ(-1, call);
            EXPECT_LT(callMs, 1000);
            EXPECT_EQ(0u, lines[next].rfind("diag HY008 ", 0)) << lines[next];
            ++next;
        }
        long cpu = -1;
        ASSERT_EQ(1, std::sscanf(lines[next].c_str(), "cpu=%ld", &cpu)) << lines[next];
        // Waiting for the DELETE costs nothing: far below what 2 s of a busy loop would take.
        EXPECT_LT(cpu, 200) << "CPU ms over 2 s";
        int again = -9;
        int fetch = -9;
        long againMs = -1;
        ASSERT_EQ(
            3, std::sscanf(lines[next + 1].c_str(), "again rc=%d fetch=%d ms=%ld", &again, &fetch, &againMs))
            << lines[next + 1];
        EXPECT_EQ(0, again);
        EXPECT_EQ(0, fetch);
        EXPECT_LT(againMs, 1000);
        // The whole run, disconnect included, is shorter than the hold.
        EXPECT_LT(seconds, fault.m_seconds);
        const std::vector<LoggedLine> log = ReadLogLines();
        std::map<std::string, std::size_t> requestsPerDelete;
        std::size_t deletes = 0;
        for (std::size_t index = logStart; index < log.size(); ++index)
        {
            if ("DELETE" != log[index].m_method)
                continue;
            ++deletes;
            ++requestsPerDelete[log[index].m_path];
        }
        EXPECT_LE(1u, deletes) << ReadRequests();
        // At most four requests for each DELETE (the query's, its page's, the next query's page's),
        // however often refused.
        for (const auto& [path, requests] : requestsPerDelete)
            EXPECT_GE(4u, requests) << path;
        std::printf("[ figures  ] %s DELETE, %s: SQLCancel %ld ms, the cancelled call %ld ms, CPU %ld ms "
                    "over 2 s, %zu DELETE requests\n",
                    fault.m_name, kind.c_str(), cancelMs, callMs, cpu, deletes);
    }
}
// A cancel from another thread that meets a call at a point the test holds it (the driver's step hook):
// SQLExecDirect holding the statement's lock before its call began (the call did not pass the asynchronous
// dispatch, which is off driver-wide), where the cancel must not wait for that lock; and SQLPrepare after the
// last of its queries (PREPARE, DESCRIBE INPUT, DESCRIBE OUTPUT), where the cancel must still fail it. Each
// call ends with HY008, the cancel returns as soon as the call goes on, nothing is executed for the cancelled
// call, and the statement then prepares and runs a new query.
TEST_F(TrinoCClientDMTest, ACancelMeetingACallHeldAtItsStartOrAfterItsLastRequestEndsItWithHY008)
{
    Start({}, {}, {"DisableOdbcAsyncExecution=1"});
    struct Case
    {
        const char* m_step;
        const char* m_kind;
    };
    const Case cases[] = {{"BeginCancelableSection", "execdirect"}, {"RequestsDone_Prepare", "prepare"}};
    for (const Case& row : cases)
    {
        SCOPED_TRACE(std::string(row.m_kind) + " held at " + row.m_step);
        const std::size_t logStart = Velmo::TestUtils::SplitLines(ReadRequests()).size();
        const ProcessResult client =
            Client({"script", ConnectionString()},
                   "bindparam 1 slong 4 7\n"
                   "stepcancel " +
                       std::string(row.m_step) + " " + row.m_kind +
                       " SELECT name FROM tpch.tiny.nation WHERE nationkey = ?\n"
                       "prepare SELECT regionkey FROM tpch.tiny.nation WHERE nationkey = ?\n"
                       "execute\n"
                       "rows\n");
        EXPECT_CLEAN_RUN(client);
        const std::vector<std::string> lines = Velmo::TestUtils::SplitLines(client.m_stdout);
        ASSERT_EQ(8u, lines.size()) << client.m_stdout;
        EXPECT_EQ("bindparam rc=0", lines[1]);
        int isReached = 0;
        int call = -9;
        int cancel = -9;
        long cancelMs = -1;
        ASSERT_EQ(4, std::sscanf(lines[2].c_str(), "stepcancel step=%d call=%d cancel=%d cancelms=%ld",
                                 &isReached, &call, &cancel, &cancelMs))
            << lines[2];
        EXPECT_EQ(1, isReached);
        EXPECT_EQ(-1, call);
        EXPECT_EQ(0, cancel);
        EXPECT_LT(cancelMs, 1000);
        EXPECT_EQ(0u, lines[3].rfind("diag HY008 ", 0)) << lines[3];
        EXPECT_EQ((std::vector<std::string>{"prepare rc=0", "execute rc=0", "row 3", "fetch rc=100"}),
                  std::vector<std::string>(lines.begin() + 4, lines.end()));
        // Only the second query was executed: the cancelled call reached no execution.
        const std::vector<std::string> requests = Velmo::TestUtils::SplitLines(ReadRequests());
        std::vector<std::string> executed;
        for (std::size_t index = logStart; index < requests.size(); ++index)
        {
            if (Contains(requests[index], "\"body\": \"EXECUTE stmt") ||
                Contains(requests[index], "\"body\": \"SELECT name") ||
                Contains(requests[index], "\"body\": \"SELECT regionkey"))
                executed.push_back(requests[index]);
        }
        ASSERT_EQ(1u, executed.size()) << ReadRequests();
        EXPECT_TRUE(Contains(executed[0], "EXECUTE stmt")) << executed[0];
    }
}

// An asynchronous execution whose POST the server holds, cancelled the moment it answers SQL_STILL_EXECUTING
// (20 rounds: the cancel lands before the POST is sent or while the server holds it), and cancelled once the
// server has the POST (10 rounds: the answer that names its query is left to the connection's threads): the
// call ends with HY008 within a second of the cancel in every round.
TEST_F(TrinoCClientDMTest, AnAsynchronousExecutionWhosePostIsHeldEndsWithinASecondOfACancel)
{
    constexpr int ROUNDS = 20;
    constexpr int SENT_ROUNDS = 10;
    Start();
    ASSERT_TRUE(m_server.AddFault(R"({"target": "post", "sql": "'held", "delay": 3, "times": 1000})"));
    const ProcessResult client =
        Client({"script", ConnectionString()}, "cancelloop exec " + std::to_string(ROUNDS) +
                                                   " SELECT nationkey, 'held%d' FROM tpch.tiny.nation\n"
                                                   "cancelloop execsent " +
                                                   std::to_string(SENT_ROUNDS) + " " + m_logPath +
                                                   " SELECT nationkey, 'heldsent%d' FROM tpch.tiny.nation\n");
    EXPECT_CLEAN_RUN(client);
    const std::vector<std::string> lines = Velmo::TestUtils::SplitLines(client.m_stdout);
    ASSERT_EQ(3u + ROUNDS + SENT_ROUNDS, lines.size()) << client.m_stdout;
    std::size_t at = 1;
    for (const int rounds : {ROUNDS, SENT_ROUNDS})
    {
        long slowest = 0;
        for (int round = 1; round <= rounds; ++round, ++at)
        {
            const std::string& line = lines[at];
            int number = 0;
            int cancel = -9;
            int end = -9;
            char state[6] = {0};
            int prompt = 0;
            long ms = -1;
            ASSERT_EQ(6,
                      std::sscanf(line.c_str(), "cancelloop %d cancel=%d end=%d state=%5s prompt=%d ms=%ld",
                                  &number, &cancel, &end, state, &prompt, &ms))
                << line;
            EXPECT_EQ(round, number);
            EXPECT_EQ(0, cancel) << line;
            EXPECT_EQ(-1, end) << line;
            EXPECT_STREQ("HY008", state) << line;
            EXPECT_LT(ms, 1000) << line;
            slowest = std::max(slowest, ms);
        }
        EXPECT_EQ("cancelloop free=0", lines[at++]);
        std::printf(
            "[ figures  ] held POST cancelled %s: the slowest of %d rounds ended %ld ms after the cancel "
            "(before: 2.0 s in 5 of 16 rounds cancelled at once)\n",
            (ROUNDS == rounds) ? "at once" : "once the server had it", rounds, slowest);
    }
}

// Statements A and B of one connection, each with a row fetched of a query of many pages; the server holds
// A's DELETE 2 s. A's cursor is closed, and at once B's is closed or B is cancelled with no call under way:
// B's DELETE reaches the server within a second of A's, not after A's answer.
TEST_F(TrinoCClientDMTest, ADeleteTheServerHoldsDelaysNoOtherStatementsDelete)
{
    Start({"--rows-per-page", "5"});
    for (const std::string how : {"close", "cancel"})
    {
        SCOPED_TRACE(how);
        std::string a;
        std::string b;
        const std::vector<std::string> lines = RunTwoEnds(how, "stay", a, b);
        ASSERT_EQ(2u, lines.size());
        long ms = -1;
        ASSERT_EQ(1, std::sscanf(lines[1].c_str(), "twoends a=0 b=0 ms=%ld disconnect=9", &ms)) << lines[1];
        // The close and the cancel hand their DELETEs over and return at once.
        EXPECT_LT(ms, 1000);
        const std::vector<LoggedLine> log = ReadLogLines();
        const std::vector<LoggedLine> deletesA = DeletesOf(log, a);
        const std::vector<LoggedLine> deletesB = DeletesOf(log, b);
        ASSERT_FALSE(deletesA.empty()) << ReadRequests();
        ASSERT_FALSE(deletesB.empty()) << ReadRequests();
        const double delay = deletesB.front().m_time - deletesA.front().m_time;
        EXPECT_LT(delay, 1.0);
        std::printf("[ figures  ] %s: B's DELETE reached the server %.3f s after A's held one (before: 5.0 s "
                    "behind a DELETE held 10 s)\n",
                    how.c_str(), delay);
    }
}

// As above, but SQLDisconnect follows B's close or cancel at once: the disconnect sends B's DELETE and waits
// for A's held one while the server may still answer it, so both reach the server and are answered, and no
// query is left running.
TEST_F(TrinoCClientDMTest, ACloseOrCancelFollowedAtOnceBySQLDisconnectStillReachesTheServer)
{
    Start({"--rows-per-page", "5"});
    for (const std::string how : {"close", "cancel"})
    {
        SCOPED_TRACE(how);
        std::string a;
        std::string b;
        const std::vector<std::string> lines = RunTwoEnds(how, "disconnect", a, b);
        ASSERT_EQ(2u, lines.size());
        long ms = -1;
        long disconnectMs = -1;
        ASSERT_EQ(2, std::sscanf(lines[1].c_str(), "twoends a=0 b=0 ms=%ld disconnect=0 disconnectms=%ld",
                                 &ms, &disconnectMs))
            << lines[1];
        EXPECT_LT(ms, 1000);
        // The disconnect waits for A's answer (2 s), within the 5 s limit of one request.
        EXPECT_LT(disconnectMs, 5000);
        const std::vector<LoggedLine> log = ReadLogLines();
        EXPECT_FALSE(DeletesOf(log, a).empty()) << ReadRequests();
        EXPECT_FALSE(DeletesOf(log, b).empty()) << ReadRequests();
        std::printf("[ figures  ] %s then SQLDisconnect at once: the disconnect took %ld ms (before: 1.02 s, "
                    "B's DELETE never sent)\n",
                    how.c_str(), disconnectMs);
    }
}
} // namespace
} // namespace TrinoCClientDMTestFile
