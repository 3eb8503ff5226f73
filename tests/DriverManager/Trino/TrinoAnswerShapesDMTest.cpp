// The shape of answers through unixODBC against the test server, driven by DMClient's script: the columns
// that SHOW, DESCRIBE and EXPLAIN statements report after SQLPrepare, before they run, against those their
// execution reports; PartialResultEmulation, which delivers the rows of the first and the last page only; and
// a row count the driver can't read, which fails the statement (HY000) and leaves it usable. The expected
// values are ODBC's (SQL_WVARCHAR -9, SQL_BIT -7, return codes) and the server's own answers.

#include "TrinoDMSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace TrinoAnswerShapesDMTestFile
{
namespace
{
using Velmo::TestUtils::ProcessResult;

// A column as SQLDescribeCol reports it: "<name> type=<SQL type> size=<column size>".
using Columns = std::vector<std::string>;

// The columns of each "columns" command of the client's output, in order.
std::vector<Columns> ColumnLists(const ProcessResult& in_result)
{
    std::vector<Columns> lists;
    for (const std::string& line : Velmo::TestUtils::SplitLines(in_result.m_stdout))
    {
        if (0 == line.rfind("columns ", 0))
        {
            lists.emplace_back();
            continue;
        }
        if ((0 != line.rfind("column ", 0)) || lists.empty())
            continue;
        const std::size_t name = line.find(" name=") + 6;
        const std::size_t type = line.find(" type=", name);
        const std::size_t digits = line.find(" digits=", type);
        lists.back().push_back(line.substr(name, type - name) + line.substr(type, digits - type));
    }
    return lists;
}

class TrinoAnswerShapesDMTest : public Velmo::TrinoDM::TrinoDMTest
{
};

TEST_F(TrinoAnswerShapesDMTest, ShowDescribeAndExplainReportTheirColumnsBeforeTheyRun)
{
    Start();
    struct Case
    {
        std::string m_text;
        Columns m_described;
        // The columns of the execution; none when the test server can't run the statement.
        Columns m_executed;
    };
    const std::string text = " type=-9 size=2048";
    const std::vector<Case> cases = {
        {"SHOW CATALOGS", {"Catalog" + text}, {"Catalog type=-9 size=6"}},
        {"show   functions",
         {"Function" + text, "Return Type" + text, "Argument Types" + text, "Function Type" + text,
          "Deterministic type=-7 size=1", "Description" + text},
         {"Function type=-9 size=15", "Return Type type=-9 size=27", "Argument Types type=-9 size=0",
          "Function Type type=-9 size=6", "Deterministic type=-7 size=1", "Description type=-9 size=0"}},
        {"DESCRIBE memory.default.numbers",
         {"Column" + text, "Type" + text, "Extra" + text, "Comment" + text},
         {"Column" + text, "Type" + text, "Extra" + text, "Comment" + text}},
        {"SHOW TABLES FROM memory.sales", {"Table" + text}, {"Table" + text}},
        {"EXPLAIN SELECT 1", {"Query Plan" + text}, {}},
        {"DESCRIBE OUTPUT stmt0", {}, {}},
    };
    std::string script;
    for (const Case& c : cases)
        script += "prepare " + c.m_text + "\ncolumns\n" + (c.m_executed.empty() ? "" : "execute\ncolumns\n") +
                  "close\n";
    const ProcessResult client = Client({"script", ConnectionString()}, script);
    EXPECT_CLEAN_RUN(client);
    const std::vector<Columns> lists = ColumnLists(client);
    std::size_t list = 0;
    for (const Case& c : cases)
    {
        ASSERT_LT(list, lists.size()) << client.m_stdout;
        EXPECT_EQ(c.m_described, lists[list++]) << c.m_text;
        if (c.m_executed.empty())
            continue;
        ASSERT_LT(list, lists.size()) << client.m_stdout;
        EXPECT_EQ(c.m_executed, lists[list++]) << c.m_text;
    }
    EXPECT_EQ(lists.size(), list) << client.m_stdout;
    // Preparing ran nothing on the server: the POSTs are those of the executions.
    const std::string requests = ReadRequests();
    EXPECT_EQ(std::string::npos, requests.find("EXPLAIN")) << requests;
    EXPECT_EQ(std::string::npos, requests.find("LIMIT 0")) << requests;
}

TEST_F(TrinoAnswerShapesDMTest, PartialResultEmulationDeliversTheRowsOfTheFirstPageOnly)
{
    // Five pages of five rows with a page without rows between each two; the last page has no rows.
    Start({"--rows-per-page", "5", "--mid-empty-pages", "1"});
    const std::string script = "exec SELECT nationkey FROM tpch.tiny.nation ORDER BY nationkey\nrows\n";
    const ProcessResult emulated = Client({"script", ConnectionString({"PartialResultEmulation=1"})}, script);
    EXPECT_CLEAN_RUN(emulated);
    EXPECT_EQ((std::vector<std::string>{"SQLDriverConnect rc=0", "exec rc=0", "row 0", "row 1", "row 2",
                                        "row 3", "row 4", "fetch rc=100"}),
              Velmo::TestUtils::SplitLines(emulated.m_stdout));
    const ProcessResult whole = Client({"script", ConnectionString()}, script);
    EXPECT_CLEAN_RUN(whole);
    EXPECT_EQ(28u, Velmo::TestUtils::SplitLines(whole.m_stdout).size()) << whole.m_stdout;
}

TEST_F(TrinoAnswerShapesDMTest, ARowCountThatIsNoNumberFailsTheStatementAndLeavesItUsable)
{
    Start();
    // The page with the count: the queued page is the first GET, the count's page the second.
    ASSERT_TRUE(m_server.AddFault(
        R"({"target":"page","sql":"INSERT INTO","skip":1,"status":200,"content_type":"application/json",)"
        R"("body":"{\"id\":\"q\",\"columns\":[{\"name\":\"rows\",\"type\":\"varchar\",\"typeSignature\":)"
        R"({\"rawType\":\"varchar\",\"arguments\":[]}}],\"data\":[[\"two\"]],\"updateType\":\"INSERT\"}"})"));
    const ProcessResult client =
        Client({"script", ConnectionString()}, "exec CREATE TABLE memory.default.counted (a bigint)\n"
                                               "exec INSERT INTO memory.default.counted VALUES 1, 2\n"
                                               "exec INSERT INTO memory.default.counted VALUES 3\n"
                                               "rowcount\n"
                                               "exec SELECT count(*) FROM memory.default.counted\n"
                                               "rows\n");
    EXPECT_CLEAN_RUN(client);
    const std::vector<std::string> lines = Velmo::TestUtils::SplitLines(client.m_stdout);
    ASSERT_EQ(9u, lines.size()) << client.m_stdout;
    EXPECT_EQ("exec rc=0", lines[1]);
    EXPECT_EQ("exec rc=-1", lines[2]);
    EXPECT_EQ(0u, lines[3].rfind("diag HY000 ", 0)) << lines[3];
    EXPECT_NE(std::string::npos, lines[3].find("Could not parse the number of rows affected.")) << lines[3];
    EXPECT_EQ("exec rc=0", lines[4]);
    EXPECT_EQ("rowcount 1 rc=0", lines[5]);
    // The failed count's statement ran on the server all the same.
    EXPECT_EQ("exec rc=0", lines[6]);
    EXPECT_EQ("row 3", lines[7]);
    EXPECT_EQ("fetch rc=100", lines[8]);
}
} // namespace
} // namespace TrinoAnswerShapesDMTestFile
