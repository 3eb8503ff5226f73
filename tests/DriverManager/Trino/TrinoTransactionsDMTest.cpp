// Transactions and the life of a connection, through unixODBC against the test server (whose transactions are
// isolated from each other), with the request log as the oracle of what was sent: connections that hold
// transactions at once (pyodbc, whose connections start in manual-commit mode), a disconnect after a failed
// end of transaction, SQL_ATTR_RESET_CONNECTION, and a connect with asynchronous connection functions on.

#include "TrinoDMSupport.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace TrinoTransactionsDMTestFile
{
namespace
{
using Velmo::TestUtils::ProcessResult;
using Velmo::TestUtils::SplitLines;

class TrinoTransactionsDMTest : public Velmo::TrinoDM::TrinoDMTest
{
  protected:
    // The rounds of an end text (COMMIT or ROLLBACK), direct or prepared (defined with their tests).
    void EndTextRounds(const char* in_text, bool in_isPrepared);

    // The statements posted, in order: "<transaction> <text>", the transaction "NONE" or t1, t2, ... by the
    // order in which its id first appears.
    std::vector<std::string> PostedStatements() const
    {
        const ProcessResult python = m_environment->RunPython(R"PY(
import json
ids = {}
for line in open(')PY" + m_logPath + R"PY('):
    e = json.loads(line)
    if e['method'] != 'POST' or e['path'] != '/v1/statement':
        continue
    tid = next((v for k, v in e['headers'] if k.lower() == 'x-trino-transaction-id'), 'NONE')
    if tid.upper() != 'NONE':
        tid = ids.setdefault(tid, 't%d' % (len(ids) + 1))
    print(tid, e['body'])
)PY");
        EXPECT_EQ(0, python.m_exitCode) << python.m_stderr;
        return SplitLines(python.m_stdout);
    }

    // A driver entry with Threading=0, so that the Driver Manager passes the calls of threads on one
    // connection to the driver as they come (its default serialises some of them); the connection string of
    // the server through it.
    std::string FreeThreadedConnectionString()
    {
        std::ofstream(m_environment->GetFolder() + "/odbcinst.ini", std::ios::app)
            << "\n[QuintarisFree]\nDriver=" << m_environment->GetLibraryPath()
            << "\nThreading=0\nDontDLClose=1\n";
        std::string text = "DRIVER=QuintarisFree";
        for (const std::string& key : DsnKeys())
            text += ";" + key;
        return text;
    }

    // The request log read against the ends of transactions: "checked=<statements posted in a transaction,
    // not COMMIT or ROLLBACK> prepares=<of them PREPARE or DESCRIBE> late=<posted after the COMMIT or
    // ROLLBACK of their transaction had come> nested=<START TRANSACTION posted in a transaction>
    // open=<transactions never ended> autocommitted=<INSERTs of a negative value, which run in autocommit
    // mode, posted with a transaction's id>", then the first late statement, if any.
    std::string TransactionOrder() const
    {
        const ProcessResult python = m_environment->RunPython(R"PY(
import json
posts = []
for line in open(')PY" + m_logPath + R"PY('):
    e = json.loads(line)
    if e['method'] != 'POST' or e['path'] != '/v1/statement':
        continue
    tid = next((v for k, v in e['headers'] if k.lower() == 'x-trino-transaction-id'), 'NONE')
    posts.append((tid.upper() != 'NONE' and tid or None, e['body'].strip()))
ends = {}
for i, (tid, body) in enumerate(posts):
    if tid and body.upper() in ('COMMIT', 'ROLLBACK') and tid not in ends:
        ends[tid] = i
checked = [(i, tid, body) for i, (tid, body) in enumerate(posts) if tid and ends.get(tid) != i]
late = [body for i, tid, body in checked if tid in ends and i > ends[tid]]
prepares = sum(1 for i, tid, body in checked if body.upper().startswith(('PREPARE', 'DESCRIBE')))
nested = sum(1 for i, tid, body in checked if body.upper().startswith('START TRANSACTION'))
opened = set(tid for tid, body in posts if tid)
autocommitted = sum(1 for tid, body in posts if tid and body.upper().startswith('INSERT') and 'VALUES (-' in body)
print('checked=%d prepares=%d late=%d nested=%d open=%d autocommitted=%d' % (
    len(checked), prepares, len(late), nested, len(opened - set(ends)), autocommitted))
if late:
    print('first late: ' + late[0])
)PY");
        EXPECT_EQ(0, python.m_exitCode) << python.m_stderr;
        return python.m_stdout;
    }

    // The statements of the request log posted without a transaction id, but for those of the connect, the
    // fixture's CREATE TABLE, START TRANSACTION, a statement's DEALLOCATE and the second connection's read of
    // the table: "<count>" and the first of them.
    std::string StatementsWithoutTransaction() const
    {
        const ProcessResult python = m_environment->RunPython(R"PY(
import json
outside = []
for line in open(')PY" + m_logPath + R"PY('):
    e = json.loads(line)
    if e['method'] != 'POST' or e['path'] != '/v1/statement':
        continue
    tid = next((v for k, v in e['headers'] if k.lower() == 'x-trino-transaction-id'), 'NONE')
    body = e['body'].strip()
    if tid.upper() == 'NONE' and not body.upper().startswith(
            ('SELECT VERSION()', 'CREATE TABLE', 'START TRANSACTION', 'DEALLOCATE PREPARE', 'SELECT A FROM')):
        outside.append(body)
print(len(outside), outside[:1])
)PY");
        EXPECT_EQ(0, python.m_exitCode) << python.m_stderr;
        return python.m_stdout;
    }

    // The text with each "{t}" replaced by the table's name.
    static std::string Named(std::string in_text, const std::string& in_table)
    {
        for (std::size_t at = in_text.find("{t}"); std::string::npos != at; at = in_text.find("{t}", at))
            in_text.replace(at, 3, in_table);
        return in_text;
    }

};

// pyodbc's connections start with autocommit off: two, then eight, threads each with its own connection hold
// their transactions at once (every one has inserted its rows before any ends), see their own rows, and
// commit (even numbers) or roll back (odd ones); only the committed rows are there afterwards, and every
// transaction's statements travelled with its own transaction id.
TEST_F(TrinoTransactionsDMTest, ConnectionsOfOneProcessHoldTransactionsAtOnce)
{
    Start();
    const ProcessResult python = m_environment->RunPython(R"PY(
import pyodbc, threading
setup = pyodbc.connect('DSN=trino', autocommit=True)
setup.cursor().execute('CREATE TABLE memory.default.tx_many (who integer, n integer)')
def run(first, count):
    barrier = threading.Barrier(count, timeout=30)
    seen = {}
    def worker(who):
        try:
            c = pyodbc.connect('DSN=trino')
            cursor = c.cursor()
            cursor.execute('SELECT 2').fetchall()
            cursor.execute('INSERT INTO memory.default.tx_many VALUES (%d, 1), (%d, 2)' % (who, who))
            barrier.wait()
            seen[who] = cursor.execute('SELECT count(*) FROM memory.default.tx_many').fetchone()[0]
            barrier.wait()
            (c.rollback if who % 2 else c.commit)()
            c.close()
        except Exception as e:
            seen[who] = repr(e)
            barrier.abort()
    threads = [threading.Thread(target=worker, args=(who,)) for who in range(first, first + count)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    print(count, 'seen', [seen[who] for who in sorted(seen)])
run(0, 2)
run(10, 8)
rows = setup.cursor().execute('SELECT who, count(*) FROM memory.default.tx_many GROUP BY who ORDER BY who')
print('kept', [tuple(r) for r in rows.fetchall()])
)PY");
    EXPECT_CLEAN_RUN(python);
    // Each sees its own two rows and those committed before it began (the first round's), not the others'.
    EXPECT_EQ(
        "2 seen [2, 2]\n8 seen [4, 4, 4, 4, 4, 4, 4, 4]\nkept [(0, 2), (10, 2), (12, 2), (14, 2), (16, 2)]\n",
        python.m_stdout);

    // Each connection's SELECT 2 began its own transaction, and its INSERT went in it.
    std::vector<std::string> inserts;
    std::vector<std::string> transactions;
    for (const std::string& line : PostedStatements())
    {
        if (std::string::npos != line.find(" INSERT INTO memory.default.tx_many"))
            inserts.push_back(line.substr(0, line.find(' ')));
        if (std::string::npos != line.find(" SELECT 2"))
            transactions.push_back(line.substr(0, line.find(' ')));
    }
    ASSERT_EQ(10u, inserts.size());
    std::sort(inserts.begin(), inserts.end());
    std::sort(transactions.begin(), transactions.end());
    EXPECT_EQ(transactions, inserts);
    EXPECT_EQ(inserts.end(), std::adjacent_find(inserts.begin(), inserts.end()));
    EXPECT_EQ(inserts.end(), std::find(inserts.begin(), inserts.end(), "NONE"));
}

// The server refuses ROLLBACK twice and COMMIT once (500; the transactions are serializable, so that no
// START TRANSACTION holds the text COMMIT): connection 0's SQLEndTran fails both ways, and its
// SQLDisconnect rolls back once more, fails again, says so (01002) and disconnects all the same. The failed
// transaction holds nothing back: connection 1 goes on with its own, a new connection begins one, and the
// transaction of connection 0 was never committed. A transaction that was simply left open still refuses
// SQLDisconnect (25000).
TEST_F(TrinoTransactionsDMTest, AFailedEndOfTransactionHoldsNothingBack)
{
    Start();
    ASSERT_TRUE(m_server.AddFault(R"({"target": "post", "sql": "ROLLBACK", "status": 500, "times": 2})"));
    ASSERT_TRUE(m_server.AddFault(R"({"target": "post", "sql": "COMMIT", "status": 500, "times": 1})"));
    const std::string serializable =
        std::to_string(SQL_ATTR_TXN_ISOLATION) + " " + std::to_string(SQL_TXN_SERIALIZABLE);
    const std::vector<std::string> lines = Sessions(R"(0 connect
0 exec CREATE TABLE memory.default.tx_fail (a integer)
1 connect
0 setattr )" + serializable + R"(
1 setattr )" + serializable + R"(
0 autocommit 0
1 autocommit 0
0 exec INSERT INTO memory.default.tx_fail VALUES (1)
1 exec INSERT INTO memory.default.tx_fail VALUES (2)
0 rollback
0 commit
0 disconnect
1 exec INSERT INTO memory.default.tx_fail VALUES (3)
1 commit
2 connect
2 setattr )" + serializable + R"(
2 autocommit 0
2 exec SELECT a FROM memory.default.tx_fail ORDER BY a
2 disconnect
2 rollback
2 disconnect
)");
    EXPECT_EQ((std::vector<std::string>{"0 connect rc=0",
                                        "0 exec rc=0",
                                        "1 connect rc=0",
                                        "0 setattr rc=0",
                                        "1 setattr rc=0",
                                        "0 autocommit rc=0",
                                        "1 autocommit rc=0",
                                        "0 exec rc=0",
                                        "1 exec rc=0",
                                        "0 rollback rc=-1",
                                        "diag HY000",
                                        "0 commit rc=-1",
                                        "diag HY000",
                                        "0 disconnect rc=1",
                                        "diag 01002",
                                        "diag 01002",
                                        "1 exec rc=0",
                                        "1 commit rc=0",
                                        "2 connect rc=0",
                                        "2 setattr rc=0",
                                        "2 autocommit rc=0",
                                        "2 exec rc=0",
                                        "row 2",
                                        "row 3",
                                        "fetch rc=100",
                                        "2 disconnect rc=-1",
                                        "diag 25000",
                                        "2 rollback rc=0",
                                        "2 disconnect rc=0"}),
              lines);
    const std::vector<std::string> posted = PostedStatements();
    EXPECT_EQ(2, std::count(posted.begin(), posted.end(), "t1 ROLLBACK"));
    EXPECT_EQ(1, std::count(posted.begin(), posted.end(), "t1 COMMIT"));
    EXPECT_EQ(1, std::count(posted.begin(), posted.end(), "t2 COMMIT"));
}

// A COMMIT the server refuses (another connection dropped the table the transaction wrote) ends the
// transaction on the server; the next request that names it is told the server does not know it
// (UNKNOWN_TRANSACTION). The driver then ends the transaction on its side: that error is reported as the
// server's end of the transaction (25S03), the dead id is never sent again, the next statement is refused
// with 25S03 without being sent, and so is the commit that ends the lost unit of work; after it the next
// statement begins a new transaction, and SQLDisconnect has nothing to roll back.
TEST_F(TrinoTransactionsDMTest, ATransactionTheServerNoLongerKnowsEndsOnce)
{
    Start();
    const std::vector<std::string> lines = Sessions(R"(0 connect
0 exec CREATE TABLE memory.default.tx_gone (a integer)
1 connect
0 autocommit 0
0 exec INSERT INTO memory.default.tx_gone VALUES (1)
1 exec DROP TABLE memory.default.tx_gone
0 commit
0 exec SELECT 5
0 exec SELECT 6
0 commit
0 exec SELECT 6
0 commit
0 exec SELECT 7
0 rollback
0 commit
0 disconnect
)");
    EXPECT_EQ((std::vector<std::string>{"0 connect rc=0", "0 exec rc=0", "1 connect rc=0", "0 autocommit rc=0",
                                        "0 exec rc=0", "1 exec rc=0", "0 commit rc=-1", "diag HY000",
                                        "0 exec rc=-1", "diag 25S03", "0 exec rc=-1", "diag 25S03",
                                        "0 commit rc=-1", "diag 25S03", "0 exec rc=0", "row 6", "fetch rc=100",
                                        "0 commit rc=0", "0 exec rc=0", "row 7", "fetch rc=100",
                                        "0 rollback rc=0", "0 commit rc=0", "0 disconnect rc=0"}),
              lines)
        << m_output;
    EXPECT_TRUE(Velmo::TestUtils::Contains(m_output, "statements fail until the application ends the transaction"))
        << m_output;
    EXPECT_TRUE(
        Velmo::TestUtils::Contains(m_output, "The server reported an error: Transaction could not be "))
        << m_output;
    EXPECT_TRUE(
        Velmo::TestUtils::Contains(m_output, "The server reported an error: Unknown transaction ID: "))
        << m_output;
    const std::string start = "NONE START TRANSACTION ISOLATION LEVEL READ UNCOMMITTED, READ WRITE";
    EXPECT_EQ((std::vector<std::string>{
                  "NONE SELECT version()", "NONE CREATE TABLE memory.default.tx_gone (a integer)",
                  "NONE SELECT version()", start, "t1 INSERT INTO memory.default.tx_gone VALUES (1)",
                  "NONE DROP TABLE memory.default.tx_gone", "t1 COMMIT", "t1 SELECT 5", start, "t2 SELECT 6",
                  "t2 COMMIT", start, "t3 SELECT 7", "t3 ROLLBACK"}),
              PostedStatements());
}

// A server restarted on the connection's port knows none of the transactions of the one before. Whatever the
// first call after the restart (pyodbc's default of autocommit off), the transaction ends on the driver's side
// after the one request that named it: a statement, a commit and autocommit switched on report the server's
// error as its end of the transaction (25S03), a rollback and SQL_ATTR_RESET_CONNECTION succeed; pyodbc's rollback() of an error handler then
// succeeds and the next statement works.
TEST_F(TrinoTransactionsDMTest, ATransactionLostInAServerRestartEndsOnce)
{
    Start();
    const ProcessResult python = m_environment->RunPython(
        "import sys\nsys.path.insert(0, '" +
        std::filesystem::path(VelmoTest::TrinoTestServer::ServerScript()).parent_path().string() + "')\n" +
        "LOG = '" + m_logPath + "'\nDRIVER = '" + Velmo::TestUtils::OdbcTestEnvironment::SHIPPED_DRIVER +
        "'\n" + R"PY(
import json, pyodbc
from trino_testserver.testing import SubprocessServer
def serve(port):
    return SubprocessServer(args=('--port', str(port), '--log-file', LOG))
def posted_with(tid):
    count = 0
    for line in open(LOG):
        e = json.loads(line)
        if e['method'] == 'POST' and e['path'] == '/v1/statement':
            count += any(k.lower() == 'x-trino-transaction-id' and v == tid for k, v in e['headers'])
    return count
def outcome(call):
    try:
        call()
        return 'ok'
    except pyodbc.Error as e:
        known = 'The server reported an error: Unknown transaction ID: ' in e.args[1]
        return '%s%s' % (e.args[0], '' if known else ' ' + e.args[1])
server = serve(0)
port = server.port
cases = [
    ('statement', lambda c: c.cursor().execute('SELECT 2')),
    ('rollback', lambda c: c.rollback()),
    ('commit', lambda c: c.commit()),
    ('autocommit', lambda c: setattr(c, 'autocommit', True)),
    ('reset', lambda c: c.set_attr(116, 1)),
]
for name, call in cases:
    c = pyodbc.connect('DRIVER=%s;Host=127.0.0.1;Port=%d;UID=alice' % (DRIVER, port), timeout=30)
    c.cursor().execute('SELECT 1').fetchall()
    tid = [l for l in open(LOG)][-1]
    tid = next(v for k, v in json.loads(tid)['headers'] if k.lower() == 'x-trino-transaction-id')
    before = posted_with(tid)
    server.stop()
    server = serve(port)
    first = outcome(lambda: call(c))
    again = outcome(c.rollback)
    value = c.cursor().execute('SELECT 3').fetchone()[0]
    print(name, first, again, value, posted_with(tid) - before)
    c.close()
server.stop()
)PY");
    EXPECT_CLEAN_RUN(python);
    EXPECT_EQ(
        "statement 25S03 ok 3 1\nrollback ok ok 3 1\ncommit 25S03 ok 3 1\nautocommit 25S03 ok 3 1\nreset ok ok 3 1\n",
        python.m_stdout);
}

// After SQL_ATTR_RESET_CONNECTION the connection is as after its connect: autocommit on again and no
// transaction begun for the next INSERT (which is kept when the connection ends), the statement prepared in
// SQL gone (EXECUTE p is refused before anything is sent) and the session property too, and a transaction
// still open at the reset rolled back.
TEST_F(TrinoTransactionsDMTest, TheResetGivesBackAConnectionAsAfterItsConnect)
{
    Start();
    const std::string autocommit = std::to_string(SQL_ATTR_AUTOCOMMIT);
    const std::vector<std::string> lines = Sessions(R"(0 connect
0 exec CREATE TABLE memory.default.tx_reset (a integer)
0 exec PREPARE p FROM SELECT 42
0 exec SET SESSION query_max_memory = '1GB'
0 autocommit 0
0 exec SELECT 1
0 commit
0 reset
0 getattr )" + autocommit + R"(
0 exec INSERT INTO memory.default.tx_reset VALUES (1)
0 exec EXECUTE p
0 exec SELECT 'after the reset'
0 autocommit 0
0 exec INSERT INTO memory.default.tx_reset VALUES (2)
0 reset
0 getattr )" + autocommit + R"(
0 disconnect
1 connect
1 exec SELECT a FROM memory.default.tx_reset
)");
    EXPECT_EQ((std::vector<std::string>{"0 connect rc=0",
                                        "0 exec rc=0",
                                        "0 exec rc=0",
                                        "0 exec rc=0",
                                        "0 autocommit rc=0",
                                        "0 exec rc=0",
                                        "row 1",
                                        "fetch rc=100",
                                        "0 commit rc=0",
                                        "0 reset rc=0",
                                        "0 getattr rc=0 value=1",
                                        "0 exec rc=0",
                                        "0 exec rc=-1",
                                        "diag HY000",
                                        "0 exec rc=0",
                                        "row after the reset",
                                        "fetch rc=100",
                                        "0 autocommit rc=0",
                                        "0 exec rc=0",
                                        "0 reset rc=0",
                                        "0 getattr rc=0 value=1",
                                        "0 disconnect rc=0",
                                        "1 connect rc=0",
                                        "1 exec rc=0",
                                        "row 1",
                                        "fetch rc=100"}),
              lines);
    EXPECT_TRUE(Velmo::TestUtils::Contains(m_output, "The prepared statement p does not exist.")) << m_output;
    const std::vector<std::string> posted = PostedStatements();
    const std::vector<std::string> expected = {
        "NONE SELECT version()",
        "NONE CREATE TABLE memory.default.tx_reset (a integer)",
        "NONE PREPARE p FROM SELECT 42",
        "NONE SET SESSION query_max_memory = '1GB'",
        "NONE START TRANSACTION ISOLATION LEVEL READ UNCOMMITTED, READ WRITE",
        "t1 SELECT 1",
        "t1 COMMIT",
        "NONE INSERT INTO memory.default.tx_reset VALUES (1)",
        "NONE SELECT 'after the reset'",
        "NONE START TRANSACTION ISOLATION LEVEL READ UNCOMMITTED, READ WRITE",
        "t2 INSERT INTO memory.default.tx_reset VALUES (2)",
        "t2 ROLLBACK",
        "NONE SELECT version()",
        "NONE SELECT a FROM memory.default.tx_reset"};
    EXPECT_EQ(expected, posted);
    // The statements after the reset carry neither the prepared statement nor the session property.
    const std::string requests = ReadRequests();
    const std::size_t at = requests.find("\"body\": \"SELECT 'after the reset'\"");
    ASSERT_NE(std::string::npos, at);
    const std::size_t start = requests.rfind('\n', at) + 1;
    const std::string line = requests.substr(start, at - start);
    EXPECT_EQ(std::string::npos, line.find("X-Trino-Prepared-Statement")) << line;
    EXPECT_EQ(std::string::npos, line.find("X-Trino-Session")) << line;
}

// With SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE on before the connect (unixODBC passes it on once it has loaded
// the driver), the connect completes on its first call, with one connect to the server and no thread left
// behind; the connection then works, and SQLEndTran and SQLDisconnect run as the application polls them.
TEST_F(TrinoTransactionsDMTest, AConnectWithAsynchronousConnectionFunctionsCompletesAtOnce)
{
    Start();
    const std::vector<std::string> lines = Sessions(R"(threads
0 asyncconnect
threads
0 autocommit 0
0 exec SELECT 7
0 commit
0 disconnect
)");
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(0u, lines[0].rfind("threads=", 0)) << lines[0];
    // The thread count after the connect is the one before it.
    EXPECT_EQ((std::vector<std::string>{lines[0], "0 asyncconnect rc=0 calls=1", lines[0],
                                        "0 autocommit rc=0", "0 exec rc=0", "row 7", "fetch rc=100",
                                        "0 commit rc=0", "0 disconnect rc=0"}),
              lines);
    EXPECT_EQ((std::vector<std::string>{"NONE SELECT version()",
                                        "NONE START TRANSACTION ISOLATION LEVEL READ UNCOMMITTED, READ WRITE",
                                        "t1 SELECT 7", "t1 COMMIT"}),
              PostedStatements());
}
// Threads on one manual-commit connection, each on its own statement, for 2 s: one ends the transaction every
// 0 to 2 ms (SQLEndTran on the connection, on the environment, or SQL_ATTR_AUTOCOMMIT switched on, an INSERT
// run in autocommit mode, and autocommit off again) while another makes one kind of statement call in it:
// SQLPrepare and SQLExecute of an INSERT with a parameter, SQLExecDirect of an INSERT, an INSERT whose value
// is sent at execution (SQLExecute, SQLParamData, SQLPutData, SQLParamData), SQLExecDirect of an INSERT whose
// results are then drained with SQLMoreResults, SQLTables (beside a thread of INSERTs); and two threads
// preparing a query with a parameter, one inserting with SQLExecDirect and one committing. Every call
// succeeds, but that an end is refused (HY010) while a statement waits for data at execution. The request
// log shows every statement of a transaction posted before the COMMIT of its transaction, no START
// TRANSACTION inside one, every transaction ended, and no statement run in autocommit mode with a
// transaction's id; another connection sees every value whose INSERT was reported done, once the last
// SQLEndTran has committed; then SQLDisconnect and the frees succeed (the client's exit code says so).
TEST_F(TrinoTransactionsDMTest, EndsOfTransactionsFromOtherThreadsWaitForEveryStatementCallAndLoseNoWrite)
{
    Start();
    const std::string connection = FreeThreadedConnectionString();
    struct Case
    {
        std::string m_scenario;
        std::string m_threads;
        bool m_isPrepare;
    };
    std::vector<Case> cases;
    for (const char* end : {"commit", "envcommit", "autocommit"})
    {
        for (const char* call : {"prepare", "execdirect", "paramdata", "moreresults", "catalog"})
        {
            const std::string threads = std::string(end) + "=0 " + call + "=0" +
                                        ((std::string("catalog") == call) ? " insert=0" : "");
            // Beside the autocommit switch a prepare may always come while autocommit is on.
            const bool isPrepare = ((std::string("prepare") == call) || (std::string("paramdata") == call)) &&
                                   (std::string("autocommit") != end);
            cases.push_back({std::string(end) + "-" + call, threads, isPrepare});
        }
    }
    cases.push_back({"mixed", "commit=0 prepare1=0 prepare2=0 insert=0", true});
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.m_scenario);
        std::filesystem::remove(m_logPath);
        std::string table = "memory.default.txn_" + row.m_scenario;
        std::replace(table.begin(), table.end(), '-', '_');
        Sessions("0 connect\n0 exec CREATE TABLE " + table + " (a integer)\n");
        // A race not over a minute after its 2 s hangs: DMClient then says so and ends.
        const ProcessResult client = Client({"txnrace", connection, row.m_scenario, table, "2"});
        EXPECT_CLEAN_RUN(client);
        const std::vector<std::string> lines = SplitLines(client.m_stdout);
        ASSERT_EQ(4u, lines.size()) << client.m_stdout;
        EXPECT_EQ("txnrace " + row.m_scenario + " " + row.m_threads + " inserted=some missing=0 end=0",
                  lines[2]);
        const std::string order = TransactionOrder();
        EXPECT_TRUE(std::regex_search(order, std::regex(std::string("^checked=[1-9][0-9]* prepares=") +
                                                        (row.m_isPrepare ? "[1-9]" : "") +
                                                        "[0-9]* late=0 nested=0 open=0 autocommitted=0\n$")))
            << order << client.m_stdout;
    }
}

// The server holds a PREPARE 5 s. Meanwhile, on the same connection, SQLGetInfo, SQLGetConnectAttr and an
// SQLExecDirect with its fetch on another statement each answer within a second, in autocommit mode and in a
// transaction (which the prepare began and the execution shares); the prepare itself then succeeds.
TEST_F(TrinoTransactionsDMTest, APrepareTheServerHoldsDelaysNoOtherCallOfItsConnection)
{
    Start();
    const std::string connection = FreeThreadedConnectionString();
    for (const char* autocommit : {"1", "0"})
    {
        SCOPED_TRACE(std::string("autocommit ") + autocommit);
        ASSERT_TRUE(m_server.AddFault(R"({"target": "post", "sql": "SELECT 4242", "delay": 5, "times": 1})"));
        const ProcessResult client = Client({"heldprepare", connection, autocommit, "SELECT 4242"});
        EXPECT_CLEAN_RUN(client);
        // After the connect's line.
        const std::vector<std::string> lines = SplitLines(client.m_stdout);
        ASSERT_EQ(5u, lines.size()) << client.m_stdout;
        EXPECT_EQ("SQLDriverConnect rc=0", lines[0]);
        const std::regex line("^(\\w+) rc=(-?[0-9]+) ms=([0-9]+)$");
        const char* const calls[] = {"SQLGetInfo", "SQLGetConnectAttr", "SQLExecDirect", "SQLPrepare"};
        for (std::size_t i = 0; i < 4; ++i)
        {
            std::smatch match;
            ASSERT_TRUE(std::regex_match(lines[i + 1], match, line)) << lines[i + 1];
            EXPECT_EQ(calls[i], match[1].str());
            EXPECT_EQ("0", match[2].str()) << lines[i + 1];
            const long milliseconds = std::stol(match[3].str());
            if (3 == i)
                EXPECT_GE(milliseconds, 4000) << lines[i + 1];
            else
                EXPECT_LT(milliseconds, 1000) << lines[i + 1];
        }
    }
}

// A statement freed while the server holds its DEALLOCATE for 3 s (pyodbc frees a cursor's statement when it
// closes it, on a thread of its own here) holds back no other call of its connection: meanwhile a new cursor
// is allocated, SQLGetInfo answers and a query runs on it, within a second.
TEST_F(TrinoTransactionsDMTest, AStatementFreedWhileTheServerHoldsItsDeallocateHoldsBackNoOtherCall)
{
    Start();
    ASSERT_TRUE(m_server.AddFault(R"({"target": "post", "sql": "DEALLOCATE", "delay": 3, "times": 1})"));
    const ProcessResult python = m_environment->RunPython(R"PY(
import pyodbc, threading, time
c = pyodbc.connect('DSN=trino', autocommit=True)
held = c.cursor()
held.execute('SELECT ?', 1).fetchall()
freeing = threading.Thread(target=held.close)
freeing.start()
time.sleep(0.5)
start = time.time()
other = c.cursor()
c.getinfo(pyodbc.SQL_DBMS_NAME)
rows = other.execute('SELECT 2').fetchall()
print('others %.2f s rows %s' % (time.time() - start, [tuple(r) for r in rows]))
start = time.time()
freeing.join()
print('free went on %.1f s more' % (time.time() - start))
)PY");
    ASSERT_EQ(0, python.m_exitCode) << python.m_stderr;
    const std::regex expected(
        "^others 0\\.[0-9]+ s rows \\[\\(2,\\)\\]\nfree went on [1-9]\\.[0-9] s more\n$");
    EXPECT_TRUE(std::regex_search(python.m_stdout, expected)) << python.m_stdout;
}

// A query's pages after its first come from the background fetch, each in a page buffer of its own. When one
// of them answers that the server does not know the transaction (UNKNOWN_TRANSACTION, one row into the
// result), the transaction that query was posted in ends on the driver's side: the fetch reports the error,
// the next statement and the commit are refused (25S03), and the statement after that commit begins a new
// transaction instead of sending the dead id again.
TEST_F(TrinoTransactionsDMTest, APageThatTheServerDoesNotKnowTheTransactionOfEndsItsQuerysTransaction)
{
    Start();
    ASSERT_TRUE(m_server.Configure(R"({"rows_per_page": 1})"));
    ASSERT_TRUE(m_server.AddFault(
        R"({"target": "page", "sql": "FROM memory.default.tx_pages", "skip": 2, "error": {"message": )"
        R"("Unknown transaction ID: gone", "errorCode": 131079, "errorName": "UNKNOWN_TRANSACTION", )"
        R"("errorType": "USER_ERROR", "failureInfo": false}})"));
    const std::vector<std::string> lines = Sessions(R"(0 connect
0 exec CREATE TABLE memory.default.tx_pages (a integer)
0 exec INSERT INTO memory.default.tx_pages VALUES (1), (2), (3), (4), (5), (6)
0 autocommit 0
0 exec SELECT a FROM memory.default.tx_pages ORDER BY a
0 exec SELECT 5
0 commit
0 exec SELECT 5
0 commit
0 disconnect
)");
    EXPECT_EQ((std::vector<std::string>{"0 connect rc=0", "0 exec rc=0", "0 exec rc=0", "0 autocommit rc=0",
                                        "0 exec rc=0", "row 1", "fetch rc=-1", "0 exec rc=-1", "diag 25S03",
                                        "0 commit rc=-1", "diag 25S03", "0 exec rc=0", "row 5", "fetch rc=100",
                                        "0 commit rc=0", "0 disconnect rc=0"}),
              lines)
        << m_output;
    const std::string start = "NONE START TRANSACTION ISOLATION LEVEL READ UNCOMMITTED, READ WRITE";
    EXPECT_EQ((std::vector<std::string>{
                  "NONE SELECT version()", "NONE CREATE TABLE memory.default.tx_pages (a integer)",
                  "NONE INSERT INTO memory.default.tx_pages VALUES (1), (2), (3), (4), (5), (6)", start,
                  "t1 SELECT a FROM memory.default.tx_pages ORDER BY a", start, "t2 SELECT 5", "t2 COMMIT"}),
              PostedStatements())
        << m_output;
}

// Statements of one connection run side by side, also those whose answer changes the connection (USE sets
// its current catalog): for 2 s two threads switch the catalog with USE on their own statements while a third
// reads it with SQLGetConnectAttr. Every call succeeds, and every catalog read is one that a USE set (or
// none, before the first); the sanitizers see no value read after another thread replaced it.
TEST_F(TrinoTransactionsDMTest, StatementsThatChangeTheCatalogRunBesideCallsThatReadIt)
{
    Start();
    // The table the race reads at its end, which stays empty.
    Sessions("0 connect\n0 exec CREATE TABLE memory.default.txn_catalogs (a integer)\n");
    const ProcessResult client =
        Client({"txnrace", FreeThreadedConnectionString(), "catalogs", "memory.default.txn_catalogs", "2"});
    EXPECT_CLEAN_RUN(client);
    const std::vector<std::string> lines = SplitLines(client.m_stdout);
    ASSERT_EQ(4u, lines.size()) << client.m_stdout;
    EXPECT_EQ("txnrace catalogs use1=0 use2=0 getattr=0 inserted=none missing=0 end=0", lines[2]);
}

// A transaction the server loses (it answers a marked query, every 0.2 to 1 s, that it does not know the
// transaction) beside six threads of one connection (Threading=0), three executing a parameterised SELECT
// read with SQLGetData and three a parameterised INSERT whose row count they read, for 3 s: no call on a
// result the server gave fails (no HY010, no 25S03), the only failures are executions (and prepares) after
// the loss, refused with 25S03 until the transaction is ended, and every marked query fails with 25S03. A commit after the last
// loss fails with the record that the data source ended the transaction; the rollback after it has nothing
// left to end. No statement of the threads went to the server without a transaction.
TEST_F(TrinoTransactionsDMTest, ATransactionTheServerLosesFailsNoCallOnTheResultsOfOtherThreads)
{
    Start();
    Sessions("0 connect\n0 exec CREATE TABLE memory.default.txn_lost (a integer)\n");
    ASSERT_TRUE(m_server.AddFault(
        R"({"target": "post", "sql": "lost-marker", "times": 100000, "error": {"message": "Unknown transaction )"
        R"(ID: gone. Possibly expired? Commands ignored until end of transaction block", "errorCode": 131079, )"
        R"("errorName": "UNKNOWN_TRANSACTION", "errorType": "USER_ERROR", "failureInfo": false}})"));
    const ProcessResult client =
        Client({"txnlost", FreeThreadedConnectionString(), "memory.default.txn_lost", "3"});
    EXPECT_CLEAN_RUN(client);
    const std::vector<std::string> lines = SplitLines(client.m_stdout);
    ASSERT_LE(2u, lines.size()) << client.m_stdout;
    EXPECT_EQ("txnlost calls=some failed=some hy010=0 other=0 markers=some said=all commit=-1 25S03 rollback=0",
              lines[lines.size() - 2])
        << client.m_stdout;
    EXPECT_TRUE(Velmo::TestUtils::Contains(lines.back(), "The data source ended the transaction"))
        << lines.back();
    EXPECT_EQ("0 []\n", StatementsWithoutTransaction()) << client.m_stdout;
}

// With asynchronous execution on, SQLMoreResults after an INSERT prepared and executed (polled to their
// ends) answers at once, SQL_NO_DATA, never SQL_STILL_EXECUTING (which unixODBC 2.3.11 records as an
// interrupted SQLExecute, refusing the poll and then the statement's free and the end of the transaction).
// In each of 10 rounds in manual-commit mode the statement is freed and the INSERT committed; another
// connection reads every row.
TEST_F(TrinoTransactionsDMTest, AnAsynchronousSQLMoreResultsAfterAnInsertAnswersAtOnce)
{
    Start();
    Sessions("0 connect\n0 exec CREATE TABLE memory.default.txn_async_more (a integer)\n");
    const ProcessResult client =
        Client({"asyncmore", ConnectionString(), "memory.default.txn_async_more", "10"});
    EXPECT_CLEAN_RUN(client);
    const std::vector<std::string> lines = SplitLines(client.m_stdout);
    ASSERT_FALSE(lines.empty()) << client.m_stdout;
    EXPECT_EQ("asyncmore rounds=10 moreresults=[SQL_NO_DATA] failed=0 committed=10", lines.back())
        << client.m_stdout;
}

// The describe functions answer from the descriptions the prepare and the execution brought: with
// asynchronous execution on they answer at once too (unixODBC 2.3.11 keeps a statement whose
// SQLDescribeParam, SQLDescribeCol or SQLColAttribute answered SQL_STILL_EXECUTING in its asynchronous state
// for good, refusing its fetch and its free with HY010). In each of 3 rounds per function the query's rows
// are fetched and the statement freed.
TEST_F(TrinoTransactionsDMTest, AsynchronousDescribeCallsAnswerAtOnce)
{
    Start();
    const ProcessResult client = Client({"asyncdescribe", ConnectionString(), "3"});
    EXPECT_CLEAN_RUN(client);
    const std::vector<std::string> lines = SplitLines(client.m_stdout);
    EXPECT_EQ((std::vector<std::string>{"SQLDriverConnect rc=0",
                                        "asyncdescribe describeparam first=[SQL_SUCCESS] rows=3 free=0",
                                        "asyncdescribe describecol first=[SQL_SUCCESS] rows=3 free=0",
                                        "asyncdescribe colattribute first=[SQL_SUCCESS] rows=3 free=0"}),
              lines);
}

// Every call that reads the connection's session (catalog, schema, roles, transaction, session properties)
// beside every call that changes it, on one connection for 2 s: two threads of USE (memory.default and
// tpch.tiny in turns), one thread setting SQL_ATTR_CURRENT_CATALOG (tpch and memory in turns) and reading it
// back with SQLGetConnectAttr, SQLTables of the current catalog, SQLColumns by the table's name alone, and
// SELECTs each on a statement of its own (whose first request writes the audit line with the catalog).
// Every call succeeds, the sanitizers see no value read while another thread replaces it, and every request
// carries a catalog and a schema that the connection held together: after a USE both of its, after a catalog
// set that catalog with no schema; never the catalog of one USE with the schema of another.
TEST_F(TrinoTransactionsDMTest, CallsThatReadTheSessionRunBesideUseAndCatalogSets)
{
    Start();
    Sessions("0 connect\n0 exec CREATE TABLE memory.default.txn_settings (a integer)\n");
    const ProcessResult client =
        Client({"txnrace", FreeThreadedConnectionString(), "settings", "memory.default.txn_settings", "2"});
    EXPECT_CLEAN_RUN(client);
    const std::vector<std::string> lines = SplitLines(client.m_stdout);
    ASSERT_EQ(4u, lines.size()) << client.m_stdout;
    EXPECT_EQ("txnrace settings use1=0 use2=0 setattr=0 tables=0 columns=0 select=0 inserted=none missing=0 "
              "end=0",
              lines[2]);
    // The sets ran: not every one was refused for a cursor open on another statement.
    long setRounds = -1;
    long refused = -1;
    const std::size_t at = lines[3].find(" setattr=");
    ASSERT_NE(std::string::npos, at) << client.m_stdout;
    ASSERT_EQ(1, std::sscanf(lines[3].c_str() + at, " setattr=%ld", &setRounds)) << client.m_stdout;
    ASSERT_EQ(1, std::sscanf(lines[3].c_str() + lines[3].find(" refused="), " refused=%ld", &refused))
        << client.m_stdout;
    EXPECT_LT(refused, setRounds) << client.m_stdout;

    const ProcessResult pairs = m_environment->RunPython(R"PY(
import json, collections
seen = collections.Counter()
for line in open(')PY" + m_logPath + R"PY('):
    e = json.loads(line)
    h = {k.lower(): v for k, v in e['headers']}
    if 'x-trino-catalog' in h:
        seen[(h['x-trino-catalog'], h.get('x-trino-schema', ''))] += 1
held = {('', ''), ('memory', 'default'), ('tpch', 'tiny'), ('memory', ''), ('tpch', '')}
torn = sorted(p for p in seen if p not in held)
print('requests=%d torn=%s' % (sum(seen.values()), torn))
print('used=%d' % (seen[('memory', 'default')] + seen[('tpch', 'tiny')]))
)PY");
    ASSERT_EQ(0, pairs.m_exitCode) << pairs.m_stderr;
    const std::vector<std::string> found = SplitLines(pairs.m_stdout);
    ASSERT_EQ(2u, found.size()) << pairs.m_stdout;
    EXPECT_NE(std::string::npos, found[0].find(" torn=[]")) << pairs.m_stdout;
    // The race ran: requests went out in the state of a USE.
    EXPECT_NE("used=0", found[1]) << pairs.m_stdout;
}

// The server's answer that it does not know the transaction (UNKNOWN_TRANSACTION) to a marked query.
constexpr const char* LOST_MARKER_FAULT =
    R"({"target": "post", "sql": "lost-marker", "times": 100000, "error": {"message": "Unknown transaction )"
    R"(ID: gone. Possibly expired? Commands ignored until end of transaction block", "errorCode": 131079, )"
    R"("errorName": "UNKNOWN_TRANSACTION", "errorType": "USER_ERROR", "failureInfo": false}})";

// Work reported done and then lost is never reported committed. In manual-commit mode: an INSERT, a query the
// server answers that it lost the transaction (25S03), an INSERT refused with 25S03 without being sent, and a
// commit that fails with 25S03: a second connection sees neither row. That commit ended the unit of work: the next INSERT begins a new transaction and its commit succeeds.
// After a loss a rollback succeeds and ends it too, and so the next unit of work commits; switching
// autocommit on fails as the commit would. unixODBC reads the records of a failed commit from the driver only
// when the application asks for them: a statement freed meanwhile (by another thread) leaves them, as its free
// is no call on the connection's handle; a call on that handle (SQLAllocHandle of a statement, SQLGetInfo)
// clears them, as ODBC has it.
TEST_F(TrinoTransactionsDMTest, ACommitAfterALostTransactionFailsAndCommitsNothingOfItsUnitOfWork)
{
    Start();
    ASSERT_TRUE(m_server.AddFault(LOST_MARKER_FAULT));
    const std::string table = "memory.default.tx_lostwork";
    const std::vector<std::string> lines = Sessions("0 connect\n0 exec CREATE TABLE " + table + R"( (a integer)
1 connect
0 autocommit 0
0 exec INSERT INTO memory.default.tx_lostwork VALUES (1)
0 exec SELECT 'lost-marker'
0 exec INSERT INTO memory.default.tx_lostwork VALUES (2)
0 commit
1 exec SELECT a FROM memory.default.tx_lostwork
0 exec INSERT INTO memory.default.tx_lostwork VALUES (3)
0 commit
0 exec SELECT 'lost-marker'
0 rollback
0 exec INSERT INTO memory.default.tx_lostwork VALUES (4)
0 commit
1 exec SELECT a FROM memory.default.tx_lostwork ORDER BY a
0 exec SELECT 'lost-marker'
0 autocommit 1
0 autocommit 1
0 autocommit 0
0 exec SELECT 'lost-marker'
0 commitbeside free
0 exec SELECT 'lost-marker'
0 commitbeside alloc
0 exec SELECT 'lost-marker'
0 commitbeside getinfo
0 disconnect
)");
    EXPECT_EQ((std::vector<std::string>{"0 connect rc=0",
                                        "0 exec rc=0",
                                        "1 connect rc=0",
                                        "0 autocommit rc=0",
                                        "0 exec rc=0",
                                        "0 exec rc=-1",
                                        "diag 25S03",
                                        "0 exec rc=-1",
                                        "diag 25S03",
                                        "0 commit rc=-1",
                                        "diag 25S03",
                                        "1 exec rc=0",
                                        "fetch rc=100",
                                        "0 exec rc=0",
                                        "0 commit rc=0",
                                        "0 exec rc=-1",
                                        "diag 25S03",
                                        "0 rollback rc=0",
                                        "0 exec rc=0",
                                        "0 commit rc=0",
                                        "1 exec rc=0",
                                        "row 3",
                                        "row 4",
                                        "fetch rc=100",
                                        "0 exec rc=-1",
                                        "diag 25S03",
                                        "0 autocommit rc=-1",
                                        "diag 25S03",
                                        "0 autocommit rc=0",
                                        "0 autocommit rc=0",
                                        "0 exec rc=-1",
                                        "diag 25S03",
                                        "0 commitbeside rc=-1 free=0",
                                        "diag 25S03",
                                        "0 exec rc=-1",
                                        "diag 25S03",
                                        "0 commitbeside rc=-1 alloc=0",
                                        "0 exec rc=-1",
                                        "diag 25S03",
                                        "0 commitbeside rc=-1 getinfo=0",
                                        "0 disconnect rc=0"}),
              lines)
        << m_output;
    // The refused INSERT was never sent.
    const std::vector<std::string> posted = PostedStatements();
    EXPECT_EQ(posted.end(), std::find_if(posted.begin(), posted.end(), [](const std::string& in_line)
                                         { return std::string::npos != in_line.find("VALUES (2)"); }))
        << m_output;
}

// Six threads insert on one manual-commit connection (Threading=0), each committing after ten INSERTs, while
// the server loses the transaction every 0.3 to 1 s, for 6 s. The INSERTs run under an application lock held
// shared and each commit under it held exclusive, so a commit covers exactly the INSERTs that returned success
// since the one before. A second connection sees every value whose commit succeeded and none whose commit
// failed; every failed commit carries a record, 25S03; INSERTs fail only with 25S03, and none went to the
// server without a transaction.
TEST_F(TrinoTransactionsDMTest, NoCommitReportsWorkThatTheServerLostAsDone)
{
    Start();
    Sessions("0 connect\n0 exec CREATE TABLE memory.default.txn_commits (a integer)\n");
    ASSERT_TRUE(m_server.AddFault(LOST_MARKER_FAULT));
    const ProcessResult client =
        Client({"lostcommits", FreeThreadedConnectionString(), "memory.default.txn_commits", "6"});
    EXPECT_CLEAN_RUN(client);
    const std::vector<std::string> lines = SplitLines(client.m_stdout);
    ASSERT_LE(2u, lines.size()) << client.m_stdout;
    EXPECT_EQ("lostcommits inserted=some refused=some other=0 commits=some failed=some norecord=0 otherstate=0 "
              "missing=0 revived=0 unknown=0 rollback=0",
              lines[lines.size() - 2])
        << client.m_stdout;
    EXPECT_EQ("0 []\n", StatementsWithoutTransaction()) << client.m_stdout;
}

// An end of transaction whose call ends before the server's answer (SQL_ATTR_CONNECTION_TIMEOUT of 1 s, the
// COMMIT's POST held 1.5 s), by SQLEndTran and by autocommit switched on, whatever the server then does with
// the COMMIT: it commits, it fails it, or it never answers. The end fails with 08007, its outcome unknown;
// the next statement works in a new transaction whose commit succeeds, and a second connection sees exactly
// what the server committed: the first row only when the late COMMIT went through. The transactions are
// SERIALIZABLE, so that no START TRANSACTION text ("READ UNCOMMITTED") meets the holds meant for the COMMIT.
TEST_F(TrinoTransactionsDMTest, AnEndOfTransactionTheCallStoppedWaitingForIsReportedUnknownAndFollowed)
{
    Start();
    const std::string held = R"({"target": "post", "sql": "COMMIT", "delay": 1.5})";
    const std::string failed =
        R"({"target": "post", "sql": "COMMIT", "error": {"message": "Commit failed", "errorCode": 65536, )"
        R"("errorName": "GENERIC_INTERNAL_ERROR", "errorType": "INTERNAL_ERROR", "failureInfo": false}})";
    // The hold and the drop meet every request of the text within 2 s; the driver sends a COMMIT or ROLLBACK
    // once (libcurl may not send it again on a reused connection), so they meet the one.
    const std::string dropped =
        R"({"target": "post", "sql": "COMMIT", "delay": 1.5, "drop": true, "times": 10, "seconds": 2})";
    const struct
    {
        std::string m_end;
        std::string m_answer;
        std::vector<std::string> m_faults;
        bool m_isCommitted;
    } cases[] = {
        {"commit", "commits", {held}, true},
        {"autocommit 1", "commits", {held}, true},
        {"commit", "fails", {held, failed}, false},
        {"autocommit 1", "fails", {held, failed}, false},
        {"commit", "does not answer", {dropped}, false},
        {"autocommit 1", "does not answer", {dropped}, false},
    };
    int number = 0;
    for (const auto& row : cases)
    {
        ASSERT_TRUE(m_server.ClearFaults());
        for (const std::string& fault : row.m_faults)
            ASSERT_TRUE(m_server.AddFault(fault));
        const std::string table = "memory.default.tx_unanswered" + std::to_string(++number);
        const std::vector<std::string> lines = Sessions(Named(R"(0 connect
0 exec CREATE TABLE {t} (a integer)
1 connect
0 autocommit 0
0 setattr 108 8
0 exec INSERT INTO {t} VALUES (1)
0 setattr 113 1
0 )" + row.m_end + R"(
0 setattr 113 0
0 sleep 1000
1 exec SELECT a FROM {t}
0 exec INSERT INTO {t} VALUES (2)
0 commit
1 exec SELECT a FROM {t} ORDER BY a
0 disconnect
)",
                                                              table));
        std::vector<std::string> expected = {"0 connect rc=0",    "0 exec rc=0",    "1 connect rc=0",
                                             "0 autocommit rc=0", "0 setattr rc=0", "0 exec rc=0",
                                             "0 setattr rc=0",
                                             "0 " + row.m_end.substr(0, row.m_end.find(' ')) + " rc=-1",
                                             "diag 08007",        "0 setattr rc=0", "0 sleep rc=0",
                                             "1 exec rc=0"};
        if (row.m_isCommitted)
            expected.push_back("row 1");
        expected.insert(expected.end(), {"fetch rc=100", "0 exec rc=0", "0 commit rc=0", "1 exec rc=0"});
        if (row.m_isCommitted)
            expected.push_back("row 1");
        expected.insert(expected.end(), {"row 2", "fetch rc=100", "0 disconnect rc=0"});
        EXPECT_EQ(expected, lines) << row.m_end << ", the server " << row.m_answer << "\n" << m_output;
        EXPECT_TRUE(
            Velmo::TestUtils::Contains(m_output, "whether the server committed the transaction is not known"))
            << m_output;
    }
}

// A statement the application was told failed never has its work committed by a commit that reports
// success. In manual-commit mode an INSERT, then an INSERT whose POST the server holds 1.5 s, cancelled from
// another thread 200 ms in (HY008) or ended by a query timeout of 1 s (HYT00), then another INSERT and a
// commit, made after the held INSERT's late answer or before it: the commit fails with 25S03 and rolls back,
// and a second connection sees none of the three rows once the server has answered everything. A held query
// cancelled so leaves its transaction's commit as it was.
TEST_F(TrinoTransactionsDMTest, NoCommitReportsSuccessWithTheWorkOfAStatementToldItFailed)
{
    Start();
    const std::string cancelled = "0 cancelexec 200 INSERT INTO {t} VALUES (1)\n";
    const std::string timedOut = "0 stmtattr 0 1\n0 exec INSERT INTO {t} VALUES (1)\n0 stmtattr 0 0\n";
    const struct
    {
        std::string m_name;
        std::string m_held;
        std::string m_heldState;
        bool m_isCommitted;
    } cases[] = {
        {"cancel, commit after the late answer", cancelled + "0 sleep 1500\n", "HY008", false},
        {"cancel, commit before the late answer", cancelled, "HY008", false},
        {"timeout, commit after the late answer", timedOut + "0 sleep 700\n", "HYT00", false},
        {"timeout, commit before the late answer", timedOut, "HYT00", false},
        {"cancelled query", "0 cancelexec 200 SELECT a FROM {t} WHERE a = 1\n0 sleep 1500\n", "HY008", true},
    };
    int number = 0;
    for (const auto& row : cases)
    {
        ASSERT_TRUE(m_server.ClearFaults());
        ASSERT_TRUE(m_server.AddFault(R"J({"target": "post", "sql": "VALUES (1)", "delay": 1.5})J"));
        ASSERT_TRUE(m_server.AddFault(R"({"target": "post", "sql": "WHERE a = 1", "delay": 1.5})"));
        const std::string table = "memory.default.tx_toldfailed" + std::to_string(++number);
        const std::vector<std::string> lines = Sessions(Named(R"(0 connect
0 exec CREATE TABLE {t} (a integer)
1 connect
0 autocommit 0
0 exec INSERT INTO {t} VALUES (0)
)" + row.m_held + R"(0 exec INSERT INTO {t} VALUES (2)
0 commit
0 sleep 1600
1 exec SELECT a FROM {t} ORDER BY a
0 disconnect
)",
                                                              table));
        // The held statement's answer and the commit's, each with its record's state.
        std::string held;
        std::string commit;
        std::vector<std::string> committed;
        for (std::size_t at = 0; at < lines.size(); ++at)
        {
            const std::string record = ((at + 1 < lines.size()) && (0 == lines[at + 1].rfind("diag ", 0)))
                                           ? " " + lines[at + 1]
                                           : std::string();
            if ((0 == lines[at].rfind("0 cancelexec", 0)) || (0 == lines[at].rfind("0 exec rc=-1", 0)))
                held = lines[at] + record;
            else if (0 == lines[at].rfind("0 commit", 0))
                commit = lines[at] + record;
            else if (0 == lines[at].rfind("row ", 0))
                committed.push_back(lines[at]);
        }
        const std::vector<std::string> rows =
            row.m_isCommitted ? std::vector<std::string>{"row 0", "row 2"} : std::vector<std::string>{};
        EXPECT_EQ(rows, committed)
            << row.m_name << "\n"
            << m_output;
        EXPECT_EQ("rc=-1 diag " + row.m_heldState, held.substr(held.find("rc="))) << row.m_name << "\n" << m_output;
        EXPECT_EQ(row.m_isCommitted ? "0 commit rc=0" : "0 commit rc=-1 diag 25S03", commit)
            << row.m_name << "\n"
            << m_output;
    }
}

// The ends of a transaction the server lost (25S03), after nothing more, a catalog function (which runs in a
// transaction of its own) or a statement prepared and kept: SQLDisconnect and SQL_ATTR_RESET_CONNECTION
// succeed, a rollback succeeds, a commit and autocommit switched on fail with 25S03; nothing of the unit of
// work is committed, which a second connection reads.
TEST_F(TrinoTransactionsDMTest, EveryEndOfALostTransactionCommitsNothing)
{
    Start();
    ASSERT_TRUE(m_server.AddFault(LOST_MARKER_FAULT));
    const std::string table = "memory.default.tx_lostends";
    std::string script = Named("1 connect\n1 exec CREATE TABLE {t} (a integer)\n", table);
    std::vector<std::string> expected = {"1 connect rc=0", "1 exec rc=0"};
    const std::pair<std::string, std::vector<std::string>> betweens[] = {
        {"", {}},
        {"0 tables\n", {"0 tables rc=0"}},
        {"0 prepare INSERT INTO {t} VALUES (?)\n", {"0 prepare rc=-1", "diag 25S03"}},
    };
    const std::pair<std::string, std::vector<std::string>> ends[] = {
        {"disconnect", {"0 disconnect rc=0"}},
        {"rollback", {"0 rollback rc=0", "0 disconnect rc=0"}},
        {"commit", {"0 commit rc=-1", "diag 25S03", "0 disconnect rc=0"}},
        {"autocommit 1", {"0 autocommit rc=-1", "diag 25S03", "0 disconnect rc=0"}},
        {"reset", {"0 reset rc=0", "0 disconnect rc=0"}},
    };
    int value = 0;
    for (const auto& [between, betweenLines] : betweens)
    {
        for (const auto& [end, endLines] : ends)
        {
            script += Named("0 connect\n0 autocommit 0\n0 exec INSERT INTO {t} VALUES (" + std::to_string(++value) +
                                ")\n0 exec SELECT 'lost-marker'\n" + between + "0 " + end + "\n",
                            table);
            if ("disconnect" != end)
                script += "0 disconnect\n";
            expected.insert(expected.end(),
                            {"0 connect rc=0", "0 autocommit rc=0", "0 exec rc=0", "0 exec rc=-1", "diag 25S03"});
            expected.insert(expected.end(), betweenLines.begin(), betweenLines.end());
            expected.insert(expected.end(), endLines.begin(), endLines.end());
        }
    }
    script += Named("1 exec SELECT count(*) FROM {t}\n", table);
    expected.insert(expected.end(), {"1 exec rc=0", "row 0", "fetch rc=100"});
    EXPECT_EQ(expected, Sessions(script)) << m_output;
}

// A pyodbc program that follows the records' advice: its unit of work (two INSERTs and a commit, the commit
// bounded by a connection timeout of 1 s) is done again after a 25S03, and after an 08007 only once a look at
// the data finds it missing. The server holds the first COMMIT 1.5 s and commits it; a cancelled INSERT of
// the second unit of work (HY008) makes its commit fail with 25S03, and the unit is done again. Each row is
// in the table once.
TEST_F(TrinoTransactionsDMTest, AProgramThatFollowsTheRecordsDoesItsWorkOnce)
{
    Start();
    ASSERT_TRUE(m_server.AddFault(R"({"target": "post", "sql": "COMMIT", "delay": 1.5})"));
    ASSERT_TRUE(m_server.AddFault(R"J({"target": "post", "sql": "VALUES (21)", "delay": 1.5})J"));
    const ProcessResult python = m_environment->RunPython(R"PY(
import pyodbc, threading, time
c = pyodbc.connect('DSN=trino', autocommit=True)
# SERIALIZABLE: the server's hold is for the COMMIT, not for a START TRANSACTION of READ UNCOMMITTED
c.set_attr(pyodbc.SQL_ATTR_TXN_ISOLATION, pyodbc.SQL_TXN_SERIALIZABLE)
cursor = c.cursor()
cursor.execute('CREATE TABLE memory.default.tx_once (a integer)')
c.autocommit = False
def count(first):
    return cursor.execute('SELECT count(*) FROM memory.default.tx_once WHERE a = ?', first).fetchone()[0]
def unit(first, cancel=False):
    told = []
    for attempt in range(3):
        try:
            cursor.execute('INSERT INTO memory.default.tx_once VALUES (?)', first)
            if cancel and attempt == 0:
                timer = threading.Timer(0.2, cursor.cancel)
                timer.start()
                try:
                    cursor.execute('INSERT INTO memory.default.tx_once VALUES (%d)' % (first + 1))
                except pyodbc.Error as e:
                    told.append(e.args[0])
                timer.join()
            else:
                cursor.execute('INSERT INTO memory.default.tx_once VALUES (?)', first + 1)
            c.timeout = 1
            try:
                c.commit()
            finally:
                c.timeout = 0
            return told + ['committed']
        except pyodbc.Error as e:
            told.append(e.args[0])
            if e.args[0] == '08007':
                time.sleep(1)
                if count(first):
                    c.commit()
                    return told + ['found']
            elif e.args[0] != '25S03':
                raise
    return told
print(unit(10))
print(unit(20, cancel=True))
time.sleep(1)
print(cursor.execute('SELECT a, count(*) FROM memory.default.tx_once GROUP BY a ORDER BY a').fetchall())
)PY");
    EXPECT_CLEAN_RUN(python);
    EXPECT_EQ("['08007', 'found']\n['HY008', '25S03', 'committed']\n[(10, 1), (11, 1), (20, 1), (21, 1)]\n",
              python.m_stdout);
}

// The server's failure of a held end of transaction, and a hold that ends with the connection dropped.
std::string FailedEndFault(const std::string& in_text)
{
    return R"({"target": "post", "sql": ")" + in_text +
           R"(", "error": {"message": "End failed", "errorCode": 65536, "errorName": "GENERIC_INTERNAL_ERROR", )"
           R"("errorType": "INTERNAL_ERROR", "failureInfo": false}})";
}

std::string DroppedEndFault(const std::string& in_text)
{
    // The hold and the drop meet every request of the text within 2 s; the driver sends a COMMIT or ROLLBACK
    // once (libcurl may not send it again on a reused connection), so they meet the one.
    return R"({"target": "post", "sql": ")" + in_text +
           R"(", "delay": 1.5, "drop": true, "times": 10, "seconds": 2})";
}

// One table of the end-text rounds below: the text, direct or prepared, × the three cuts × the three answers.
void TrinoTransactionsDMTest::EndTextRounds(const char* in_text, bool in_isPrepared)
{
    Start();
    struct Cut
    {
        const char* m_name;
        std::string m_before;
        std::string m_after;
        // The call, for a direct text and for a prepared one.
        std::string m_direct;
        std::string m_prepared;
    };
    const Cut cuts[] = {
        {"query timeout", "0 stmtattr 0 1\n", "0 stmtattr 0 0\n", "0 exec {e}\n", "0 execute\n"},
        // SQLCancel 300 ms after the server has the end's request whole, inside its hold.
        {"cancel", "", "", "0 cancelexec 300@{log}@{m} {e}\n", "0 cancelexecute 300@{log}@{m}\n"},
        {"connection timeout", "0 setattr 113 1\n", "0 setattr 113 0\n", "0 exec {e}\n", "0 execute\n"},
    };
    const char* const answers[] = {"does it", "fails it", "never answers"};
    int number = 0;
    for (const Cut& cut : cuts)
    {
        for (const char* answer : answers)
        {
            const std::string name = std::string(in_text) + (in_isPrepared ? " prepared, " : " direct, ") +
                                     cut.m_name + ", the server " + answer;
            SCOPED_TRACE(name);
            ASSERT_TRUE(m_server.ClearFaults());
            const std::string held =
                R"({"target": "post", "sql": ")" + std::string(in_text) + R"(", "delay": 1.5})";
            ASSERT_TRUE(m_server.AddFault(('n' == answer[0]) ? DroppedEndFault(in_text) : held));
            if ('f' == answer[0])
            {
                ASSERT_TRUE(m_server.AddFault(FailedEndFault(in_text)));
            }
            const std::string table = "memory.default.tx_text" + std::to_string(++number);
            std::string call = in_isPrepared ? cut.m_prepared : cut.m_direct;
            for (const auto& [name, value] : {std::pair<std::string, std::string>{"{e}", in_text},
                                              {"{m}", in_text},
                                              {"{log}", m_logPath}})
            {
                if (const std::size_t at = call.find(name); std::string::npos != at)
                    call.replace(at, name.size(), value);
            }
            const std::vector<std::string> lines = Sessions(
                Named("0 connect\n0 exec CREATE TABLE {t} (a integer)\n1 connect\n0 autocommit "
                      "0\n0 setattr 108 8\n0 exec INSERT INTO {t} VALUES (1)\n" +
                          (in_isPrepared ? std::string("0 prepare ") + in_text + "\n" : std::string()) +
                          cut.m_before + call + cut.m_after +
                          "0 sleep 1800\n1 exec SELECT a FROM {t}\n0 exec INSERT INTO {t} VALUES "
                          "(2)\n0 commit\n1 exec SELECT a FROM {t} ORDER BY a\n0 disconnect\n",
                      table));
            const bool isCommitted = ('C' == in_text[0]) && ('d' == answer[0]);
            std::vector<std::string> expected = {"0 connect rc=0", "0 exec rc=0",
                                                 "1 connect rc=0", "0 autocommit rc=0",
                                                 "0 setattr rc=0", "0 exec rc=0"};
            if (in_isPrepared)
                expected.push_back("0 prepare rc=0");
            if (!cut.m_before.empty())
                expected.push_back(cut.m_before.substr(0, cut.m_before.find(' ', 2)) + " rc=0");
            expected.push_back(call.substr(0, call.find_first_of(" \n", 2)) + " rc=-1");
            expected.push_back("diag 08007");
            if (!cut.m_after.empty())
                expected.push_back(cut.m_after.substr(0, cut.m_after.find(' ', 2)) + " rc=0");
            expected.insert(expected.end(), {"0 sleep rc=0", "1 exec rc=0"});
            if (isCommitted)
                expected.push_back("row 1");
            expected.insert(expected.end(),
                            {"fetch rc=100", "0 exec rc=0", "0 commit rc=0", "1 exec rc=0"});
            if (isCommitted)
                expected.push_back("row 1");
            expected.insert(expected.end(), {"row 2", "fetch rc=100", "0 disconnect rc=0"});
            EXPECT_EQ(expected, lines) << m_output;
            EXPECT_TRUE(Velmo::TestUtils::Contains(m_output, ('C' == in_text[0])
                                                                 ? "whether the server committed"
                                                                 : "whether the server rolled back"))
                << m_output;
            // The end text was posted once (libcurl's own resend of a dropped one aside), and the
            // INSERT of row 2 began a new transaction.
            const std::vector<std::string> posted = PostedStatements();
            const auto ends = std::count(posted.begin(), posted.end(), "t1 " + std::string(in_text));
            EXPECT_TRUE((1 == ends) || (('n' == answer[0]) && (2 == ends))) << m_output;
            EXPECT_EQ(1, std::count(posted.begin(), posted.end(), "t2 COMMIT")) << m_output;
            std::filesystem::remove(m_logPath);
        }
    }
}

// The COMMIT and ROLLBACK texts a statement executes end the transaction as SQLEndTran does. In manual-commit
// mode an INSERT, then the text (SQLExecDirect, or SQLPrepare and SQLExecute) whose POST the server holds
// 1.5 s, its call ended by the query timeout (1 s), SQLCancel (300 ms after the server has the request) or
// the connection timeout (1 s), whatever the server then does with it: it does what the text asks, it fails
// it, or it never answers. The call fails with 08007, its outcome unknown; the connection is done with that
// transaction, so the next INSERT begins a new one whose commit succeeds, and a second connection sees the
// first row only when the late COMMIT went through (never a 25S03 "rolled back its work" for work the server
// committed). After a statement told it failed (an INSERT cancelled or timed out while the server held it), a
// COMMIT text rolls back and fails with 25S03, and nothing of the unit of work is committed. The transactions
// are SERIALIZABLE, so that no START TRANSACTION text ("READ UNCOMMITTED") meets the holds meant for the end.
TEST_F(TrinoTransactionsDMTest, ACommitTextEndsTheTransactionAsSQLEndTranDoes)
{
    EndTextRounds("COMMIT", false);
}

TEST_F(TrinoTransactionsDMTest, APreparedCommitEndsTheTransactionAsSQLEndTranDoes)
{
    EndTextRounds("COMMIT", true);
}

TEST_F(TrinoTransactionsDMTest, ARollbackTextEndsTheTransactionAsSQLEndTranDoes)
{
    EndTextRounds("ROLLBACK", false);
}

TEST_F(TrinoTransactionsDMTest, APreparedRollbackEndsTheTransactionAsSQLEndTranDoes)
{
    EndTextRounds("ROLLBACK", true);
}

TEST_F(TrinoTransactionsDMTest, ACommitTextAfterAStatementToldItFailedCommitsNothing)
{
    Start();
    int number = 0;
    // After a statement told it failed, a COMMIT text commits nothing of the unit of work.
    const std::string cancelled = "0 cancelexec 200 INSERT INTO {t} VALUES (1)\n";
    const std::string timedOut = "0 stmtattr 0 1\n0 exec INSERT INTO {t} VALUES (1)\n0 stmtattr 0 0\n";
    const struct
    {
        std::string m_name;
        std::string m_held;
        std::string m_commit;
    } toldFailed[] = {
        {"cancel, COMMIT text", cancelled, "0 exec COMMIT\n"},
        {"timeout, COMMIT text", timedOut, "0 exec COMMIT\n"},
        {"cancel, COMMIT prepared", cancelled, "0 prepare COMMIT\n0 execute\n"},
        {"timeout, COMMIT text after the late answer", timedOut + "0 sleep 700\n", "0 exec COMMIT\n"},
    };
    for (const auto& row : toldFailed)
    {
        SCOPED_TRACE(row.m_name);
        ASSERT_TRUE(m_server.ClearFaults());
        ASSERT_TRUE(m_server.AddFault(R"J({"target": "post", "sql": "VALUES (1)", "delay": 1.5})J"));
        const std::string table = "memory.default.tx_text" + std::to_string(++number);
        const std::vector<std::string> lines = Sessions(Named(R"(0 connect
0 exec CREATE TABLE {t} (a integer)
1 connect
0 autocommit 0
0 exec INSERT INTO {t} VALUES (0)
)" + row.m_held + "0 exec INSERT INTO {t} VALUES (2)\n" + row.m_commit +
                                                                  R"(0 sleep 1600
1 exec SELECT a FROM {t} ORDER BY a
0 exec INSERT INTO {t} VALUES (3)
0 commit
1 exec SELECT a FROM {t} ORDER BY a
0 disconnect
)",
                                                              table));
        // The commit's line: the last statement call before the last sleep.
        const auto last = std::find(lines.rbegin(), lines.rend(), "0 sleep rc=0");
        ASSERT_NE(lines.rend(), last) << m_output;
        const auto sleep = std::prev(last.base());
        ASSERT_GE(sleep - lines.begin(), 2) << m_output;
        EXPECT_EQ("diag 25S03", *(sleep - 1)) << m_output;
        EXPECT_NE(std::string::npos, (sleep - 2)->find(" rc=-1")) << m_output;
        // Nothing of the unit of work, then the next one's row.
        const std::vector<std::string> tail(sleep + 1, lines.end());
        EXPECT_EQ((std::vector<std::string>{"1 exec rc=0", "fetch rc=100", "0 exec rc=0", "0 commit rc=0",
                                            "1 exec rc=0", "row 3", "fetch rc=100", "0 disconnect rc=0"}),
                  tail)
            << m_output;
    }
}

// In manual-commit mode the START TRANSACTION that goes before a transaction's first statement or catalog
// function is under that call's SQLCancel and query timeout: with the server holding it 12 s, an INSERT
// cancelled 300 ms in (HY008) and SQLTables cancelled so end within 1 s; an INSERT and SQLTables with a query
// timeout of 1 s (HYT00) within 1 s of it. The INSERT was never sent; the next INSERT sends START TRANSACTION
// again and its commit succeeds, and a second connection sees that row only.
TEST_F(TrinoTransactionsDMTest, TheStartOfATransactionIsUnderTheCallsCancelAndDeadline)
{
    Start();
    const struct
    {
        const char* m_name;
        std::string m_call;
        std::string m_before;
        std::string m_after;
        std::string m_state;
    } cases[] = {
        {"INSERT cancelled", "time 0 cancelexec 300 INSERT INTO {t} VALUES (1)\n", "", "", "HY008"},
        {"INSERT timed out", "time 0 exec INSERT INTO {t} VALUES (1)\n", "0 stmtattr 0 1\n",
         "0 stmtattr 0 0\n", "HYT00"},
        {"SQLTables cancelled", "time 0 canceltables 300\n", "", "", "HY008"},
        {"SQLTables timed out", "time 0 tables\n", "0 stmtattr 0 1\n", "0 stmtattr 0 0\n", "HYT00"},
    };
    int number = 0;
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.m_name);
        ASSERT_TRUE(m_server.ClearFaults());
        const std::string table = "memory.default.tx_begin" + std::to_string(++number);
        Sessions(Named("1 connect\n1 exec CREATE TABLE {t} (a integer)\n", table));
        std::filesystem::remove(m_logPath);
        ASSERT_TRUE(m_server.AddFault(R"({"target": "post", "sql": "START TRANSACTION", "delay": 12})"));
        const std::vector<std::string> lines = Sessions(
            Named("0 connect\n1 connect\n0 autocommit 0\n" + row.m_before + row.m_call + row.m_after +
                      "0 exec INSERT INTO {t} VALUES (2)\n0 commit\n1 exec SELECT a FROM {t} ORDER BY a\n0 "
                      "disconnect\n",
                  table));
        ASSERT_LE(5u, lines.size()) << m_output;
        std::size_t at = 3 + (row.m_before.empty() ? 0 : 1);
        ASSERT_LT(at + 1, lines.size()) << m_output;
        const std::regex timed("^0 [a-z]+ rc=-1 ms=([0-9]+)$");
        std::smatch match;
        ASSERT_TRUE(std::regex_match(lines[at], match, timed)) << m_output;
        // A cancel 300 ms in ends the call within 1 s; a query timeout of 1 s within 1 s of its end.
        EXPECT_LT(std::stol(match[1].str()), ("HY008" == row.m_state) ? 1000 : 2000) << m_output;
        EXPECT_EQ("diag " + row.m_state, lines[at + 1]) << m_output;
        const std::vector<std::string> tail(
            lines.begin() + static_cast<long>(at + 2 + (row.m_after.empty() ? 0 : 1)), lines.end());
        EXPECT_EQ((std::vector<std::string>{"0 exec rc=0", "0 commit rc=0", "1 exec rc=0", "row 2",
                                            "fetch rc=100", "0 disconnect rc=0"}),
                  tail)
            << m_output;
        // The INSERT of row 1 never went; row 2's went in the transaction its own START TRANSACTION began.
        const std::vector<std::string> posted = PostedStatements();
        EXPECT_EQ(posted.end(), std::find_if(posted.begin(), posted.end(),
                                             [](const std::string& in_line)
                                             { return std::string::npos != in_line.find("VALUES (1)"); }))
            << m_output;
        EXPECT_NE(posted.end(), std::find_if(posted.begin(), posted.end(),
                                             [](const std::string& in_line) {
                                                 return (0 == in_line.rfind("t", 0)) &&
                                                        (std::string::npos != in_line.find("VALUES (2)"));
                                             }))
            << m_output;
    }
}

// An end retried after its 08007, with nothing done since, tells what the server did with the one before: a
// COMMIT whose call the connection timeout (1 s) ended while the server held it 1.5 s. Retried at once, the
// end answers 08007 again (no answer is in yet); retried once the late answer is in, it succeeds when the
// server committed, fails with 25S03 when the server failed the COMMIT (nothing of the transaction is left,
// which a second connection sees), and answers 08007 again when the server never answered. Retried through
// the environment, unixODBC 2.3.11 passes each connection's end on and answers SQL_ERROR for the first that
// fails (with no record of the driver's); SQL_SUCCESS once the server committed.
TEST_F(TrinoTransactionsDMTest, AnEndRetriedAfterItsUnknownOutcomeTellsWhatTheServerDid)
{
    Start();
    const struct
    {
        const char* m_answer;
        std::vector<std::string> m_faults;
        std::string m_retried;
        bool m_isCommitted;
    } answers[] = {
        {"commits", {R"({"target": "post", "sql": "COMMIT", "delay": 1.5})"}, "", true},
        {"fails",
         {R"({"target": "post", "sql": "COMMIT", "delay": 1.5})", FailedEndFault("COMMIT")},
         "25S03",
         false},
        {"never answers", {DroppedEndFault("COMMIT")}, "08007", false},
    };
    int number = 0;
    for (const char* retry : {"commit", "envcommit"})
    {
        for (const auto& row : answers)
        {
            SCOPED_TRACE(std::string(retry) + ", the server " + row.m_answer);
            ASSERT_TRUE(m_server.ClearFaults());
            for (const std::string& fault : row.m_faults)
                ASSERT_TRUE(m_server.AddFault(fault));
            const std::string table = "memory.default.tx_retry" + std::to_string(++number);
            const std::vector<std::string> lines =
                Sessions(Named("0 connect\n0 exec CREATE TABLE {t} (a integer)\n"
                               "1 connect\n0 autocommit 0\n0 setattr 108 8\n"
                               "0 exec INSERT INTO {t} VALUES (1)\n0 setattr 113 1\n"
                               "0 commit\n0 setattr 113 0\n0 " +
                                   std::string(retry) + "\n0 sleep 1800\n0 " + retry +
                                   "\n1 exec SELECT a FROM {t}\n0 disconnect\n",
                               table));
            const bool isEnvironment = ('e' == retry[0]);
            std::vector<std::string> expected = {"0 connect rc=0",
                                                 "0 exec rc=0",
                                                 "1 connect rc=0",
                                                 "0 autocommit rc=0",
                                                 "0 setattr rc=0",
                                                 "0 exec rc=0",
                                                 "0 setattr rc=0",
                                                 "0 commit rc=-1",
                                                 "diag 08007",
                                                 "0 setattr rc=0",
                                                 "0 " + std::string(retry) + " rc=-1"};
            if (!isEnvironment)
                expected.push_back("diag 08007");
            expected.push_back("0 sleep rc=0");
            // The sleep makes no call: the connection's records are still those of the retry.
            if (!isEnvironment)
                expected.push_back("diag 08007");
            expected.push_back("0 " + std::string(retry) + " rc=" + (row.m_retried.empty() ? "0" : "-1"));
            if (!row.m_retried.empty() && !isEnvironment)
                expected.push_back("diag " + row.m_retried);
            expected.push_back("1 exec rc=0");
            if (row.m_isCommitted)
                expected.push_back("row 1");
            expected.insert(expected.end(), {"fetch rc=100", "0 disconnect rc=0"});
            EXPECT_EQ(expected, lines) << m_output;
            // The retries sent nothing: one COMMIT of the transaction (libcurl's own resend of a dropped one
            // aside).
            const std::vector<std::string> posted = PostedStatements();
            const auto commits = std::count(posted.begin(), posted.end(), "t1 COMMIT");
            EXPECT_TRUE((1 == commits) || (('n' == row.m_answer[0]) && (2 == commits))) << m_output;
            std::filesystem::remove(m_logPath);
        }
    }
}

// pyodbc's cursor.execute("COMMIT") whose POST the server holds 2.5 s, ended by a query timeout of 1 s: the
// call fails with 08007 (not a 25S03 later for work the server committed); the server commits, so a second
// connection sees row 1, and the next INSERT and commit succeed: each row is in the table once.
TEST_F(TrinoTransactionsDMTest, APyodbcCommitTextThatTimesOutIsReportedUnknownAndFollowed)
{
    Start();
    ASSERT_TRUE(m_server.AddFault(R"({"target": "post", "sql": "COMMIT", "delay": 2.5})"));
    const ProcessResult python = m_environment->RunPython(R"PY(
import pyodbc, time
setup = pyodbc.connect('DSN=trino', autocommit=True)
setup.cursor().execute('CREATE TABLE memory.default.tx_pytext (a integer)')
c = pyodbc.connect('DSN=trino')
c.set_attr(pyodbc.SQL_ATTR_TXN_ISOLATION, pyodbc.SQL_TXN_SERIALIZABLE)
cursor = c.cursor()
cursor.execute('INSERT INTO memory.default.tx_pytext VALUES (1)')
c.timeout = 1
timed = c.cursor()
start = time.time()
try:
    timed.execute('COMMIT')
    print('commit ok')
except pyodbc.Error as e:
    print('commit', e.args[0], 'in time' if time.time() - start < 2 else 'late')
c.timeout = 0
time.sleep(2.5)
seen = setup.cursor().execute('SELECT a FROM memory.default.tx_pytext').fetchall()
print('seen', [tuple(r) for r in seen])
cursor.execute('INSERT INTO memory.default.tx_pytext VALUES (2)')
c.commit()
rows = setup.cursor().execute('SELECT a, count(*) FROM memory.default.tx_pytext GROUP BY a ORDER BY a')
print('rows', [tuple(r) for r in rows.fetchall()])
)PY");
    EXPECT_CLEAN_RUN(python);
    EXPECT_EQ("commit 08007 in time\nseen [(1,)]\nrows [(1, 1), (2, 1)]\n", python.m_stdout);
}

} // namespace
} // namespace TrinoTransactionsDMTestFile
