// A request whose answer is lost after the server ran it, through unixODBC against the test server: the
// connection closes without an answer once the server has run the request (on a connection an earlier
// request used, which libcurl would otherwise send the request again on, and on a new one), or a gateway
// answers 504 in its place. The request log is the oracle of what was sent (every request once), and a second
// connection of what the server committed: the driver never reports success for such a request, and says
// that the server may have run it.

#include "TrinoDMSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TrinoLostAnswersDMTestFile
{
namespace
{
using Velmo::TestUtils::ProcessResult;
using Velmo::TestUtils::SplitLines;

class TrinoLostAnswersDMTest : public Velmo::TrinoDM::TrinoDMTest
{
  protected:
    // The INSERT, COMMIT and ROLLBACK statements posted, in order: "<transaction> <text>", the transaction
    // "NONE" or t1, t2, ... by the order in which its id first appears; the first POST of in_lost gets
    // " (reused)" when it came on a connection an earlier request came on, else " (new)".
    std::vector<std::string> PostedStatements(const std::string& in_lost) const
    {
        const ProcessResult python = m_environment->RunPython(R"PY(
import json
ids = {}
ports = set()
lost = ')PY" + in_lost + R"PY('
for line in open(')PY" + m_logPath + R"PY('):
    e = json.loads(line)
    port = e['client_port']
    reused = port in ports
    ports.add(port)
    if e['method'] != 'POST' or e['path'] != '/v1/statement':
        continue
    tid = next((v for k, v in e['headers'] if k.lower() == 'x-trino-transaction-id'), 'NONE')
    if tid.upper() != 'NONE':
        tid = ids.setdefault(tid, 't%d' % (len(ids) + 1))
    body = e['body'].strip()
    if not body.upper().startswith(('INSERT', 'COMMIT', 'ROLLBACK')):
        continue
    if body == lost:
        print(tid, body, '(reused)' if reused else '(new)')
        lost = None
    else:
        print(tid, body)
)PY");
        EXPECT_EQ(0, python.m_exitCode) << python.m_stderr;
        return SplitLines(python.m_stdout);
    }

};

// The server runs the request, then its answer is lost, × an autocommitted INSERT, an INSERT in manual-commit
// mode then SQLEndTran(SQL_COMMIT), and a COMMIT by SQLEndTran. The INSERT is posted once and fails (08S01,
// "the server may have run the statement"): autocommitted, its row is there once; in manual-commit mode the
// commit rolls the transaction back and fails with 25S03, and nothing is committed. The COMMIT is posted once
// and answers 08007 (the server committed: the row is there), and the connection goes on in a new
// transaction. Its transactions are SERIALIZABLE, so that no START TRANSACTION text ("READ UNCOMMITTED")
// meets the fault meant for the COMMIT.
TEST_F(TrinoLostAnswersDMTest, ARequestWhoseAnswerIsLostAfterTheServerRanItIsSentOnceAndNotReportedDone)
{
    const struct
    {
        const char* m_name;
        // The fault with "{sql}" for the text it fires on.
        const char* m_fault;
        // Every connection of the server closes after its answer, so that each request comes on a new one.
        bool m_isEveryConnectionNew;
    } faults[] = {
        {"closed on a reused connection", R"({"target": "post", "sql": "{sql}", "drop_after": true})", false},
        {"closed on a new connection", R"({"target": "post", "sql": "{sql}", "drop_after": true})", true},
        {"a gateway's 504",
         R"({"target": "post", "sql": "{sql}", "status_after": 504, "content_type": "text/html", )"
         R"("body": "<html><body><h1>504 Gateway Time-out</h1></body></html>"})",
         false},
    };
    const struct
    {
        const char* m_name;
        // The statement the fault fires on, and the commands after the table's CREATE (on connection 0,
        // which made it) and the second connection's connect.
        const char* m_lost;
        const char* m_commands;
        std::vector<std::string> m_lines;
        std::vector<std::string> m_posted;
        // The SQLSTATE of the call that lost its answer, and what its record says.
        const char* m_state;
        const char* m_text;
    } statements[] = {
        {"an autocommitted INSERT",
         "INSERT INTO {t} VALUES (1)",
         "0 exec INSERT INTO {t} VALUES (1)\n1 exec SELECT a FROM {t}\n",
         {"0 exec rc=-1", "diag 08S01", "1 exec rc=0", "row 1", "fetch rc=100"},
         {"NONE INSERT INTO {t} VALUES (1) {how}"},
         "08S01",
         "the server may have run the statement, and the driver did not send it again"},
        {"an INSERT in manual-commit mode, then a commit",
         "INSERT INTO {t} VALUES (1)",
         "0 autocommit 0\n0 exec INSERT INTO {t} VALUES (1)\n0 commit\n1 exec SELECT a FROM {t}\n",
         {"0 autocommit rc=0", "0 exec rc=-1", "diag 08S01", "0 commit rc=-1", "diag 25S03", "1 exec rc=0",
          "fetch rc=100"},
         {"t1 INSERT INTO {t} VALUES (1) {how}", "t1 ROLLBACK"},
         "08S01",
         "the server may have run the statement, and the driver did not send it again"},
        {"a COMMIT by SQLEndTran",
         "COMMIT",
         "0 autocommit 0\n0 setattr 108 8\n0 exec INSERT INTO {t} VALUES (1)\n0 commit\n1 exec SELECT a FROM "
         "{t}\n"
         "0 exec INSERT INTO {t} VALUES (2)\n0 commit\n1 exec SELECT a FROM {t} ORDER BY a\n",
         {"0 autocommit rc=0", "0 setattr rc=0", "0 exec rc=0", "0 commit rc=-1", "diag 08007", "1 exec rc=0",
          "row 1", "fetch rc=100", "0 exec rc=0", "0 commit rc=0", "1 exec rc=0", "row 1", "row 2",
          "fetch rc=100"},
         {"t1 INSERT INTO {t} VALUES (1)", "t1 COMMIT {how}", "t2 INSERT INTO {t} VALUES (2)", "t2 COMMIT"},
         "08007",
         "whether the server committed the transaction is not known"},
    };
    const auto replaced = [](std::string in_text, const std::string& in_name, const std::string& in_value)
    {
        for (std::size_t at = in_text.find(in_name); std::string::npos != at; at = in_text.find(in_name, at))
        {
            in_text.replace(at, in_name.size(), in_value);
            at += in_value.size();
        }
        return in_text;
    };
    int number = 0;
    for (const auto& fault : faults)
    {
        for (const auto& statement : statements)
        {
            const std::string name = std::string(fault.m_name) + ", " + statement.m_name;
            SCOPED_TRACE(name);
            // A server of its own for each case: its request log holds that case's requests only.
            m_server.Stop();
            Start();
            const std::string table = "memory.default.lost" + std::to_string(++number);
            const std::string lost = replaced(statement.m_lost, "{t}", table);
            ASSERT_TRUE(m_server.AddFault(replaced(fault.m_fault, "{sql}", lost)));
            if (fault.m_isEveryConnectionNew)
            {
                ASSERT_TRUE(m_server.AddFault(R"({"target": "any", "close": true, "times": 100000})"));
            }
            const std::vector<std::string> lines =
                Sessions("0 connect\n0 exec CREATE TABLE " + table + " (a integer)\n1 connect\n" +
                         replaced(statement.m_commands, "{t}", table) + "0 disconnect\n1 disconnect\n");
            std::vector<std::string> expected = {"0 connect rc=0", "0 exec rc=0", "1 connect rc=0"};
            expected.insert(expected.end(), statement.m_lines.begin(), statement.m_lines.end());
            expected.insert(expected.end(), {"0 disconnect rc=0", "1 disconnect rc=0"});
            EXPECT_EQ(expected, lines) << m_output;
            const std::string record = std::string("diag ") + statement.m_state + " ";
            const std::size_t at = m_output.find(record);
            ASSERT_NE(std::string::npos, at) << m_output;
            EXPECT_NE(std::string::npos, m_output.find(statement.m_text, at)) << m_output;

            std::vector<std::string> posted;
            for (const std::string& line : statement.m_posted)
            {
                posted.push_back(replaced(replaced(line, "{t}", table), "{how}",
                                          fault.m_isEveryConnectionNew ? "(new)" : "(reused)"));
            }
            EXPECT_EQ(posted, PostedStatements(lost)) << m_output;
        }
    }
}
} // namespace
} // namespace TrinoLostAnswersDMTestFile
