// The application's timeouts through pyodbc and unixODBC, against a server that holds its answers: the query
// timeout ends a held execution and a fetch that waits for a held page with HYT00, the query is cancelled on
// the server and the statement runs again; it bounds a catalog call that runs several queries, and a fetch
// over several late pages, as a whole; the login timeout ends a held connect with HYT00, and the connection
// timeout a held catalog call with HYT01; with both a query and a connection timeout, the sooner one ends a
// held execution. Closing a cursor, a statement or a connection while a page is asked for is not held up by
// the server's wait, nor is a cancel from another thread once the driver's wait has been idle a while. Every
// request a call makes for the statement (PREPARE, DESCRIBE INPUT and OUTPUT, the DEALLOCATE of the statement
// it replaces, the execution of the final SQLParamData) ends by SQLCancel and the query timeout as promptly.

#include "../DMTestSupport.h"
#include "TrinoDMSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace TrinoTimeoutsDMTestFile
{
namespace
{
using Velmo::TestUtils::CountOf;
using Velmo::TestUtils::ProcessResult;

class TrinoTimeoutsDMTest : public Velmo::TrinoDM::TrinoDMTest
{
  protected:
    // Python helpers that change the server's settings and faults while the script runs.
    std::string ServerControl() const
    {
        return R"(
import json, time, urllib.request
def admin(path, body, method='POST'):
    request = urllib.request.Request('http://)" +
               m_server.GetHostAndPort() + R"(' + path, data=json.dumps(body).encode(), method=method)
    urllib.request.build_opener(urllib.request.ProxyHandler({})).open(request).close()
def configure(settings):
    admin('/_test/config', settings)
def fault(rule):
    admin('/_test/faults', rule)
def clear_faults():
    admin('/_test/faults', {}, 'DELETE')
)";
    }
};

TEST_F(TrinoTimeoutsDMTest, TheQueryTimeoutEndsAHeldExecutionAndAHeldFetchAndTheStatementRunsAgain)
{
    Start({"--rows-per-page", "5"});
    const ProcessResult python = Python(ServerControl() + R"(
# pyodbc sets a connection's timeout as its SQL_ATTR_CONNECTION_TIMEOUT (113) and as the SQL_ATTR_QUERY_TIMEOUT
# of each cursor it makes: the query timeout alone stays.
c.timeout = 2
c.set_attr(113, 0)
cursor = c.cursor()
# Execution: the server holds the query's queued page for 20 s (a cancel ends the hold).
configure({'queued_pages': 1, 'hold': 20})
start = time.monotonic()
try:
    cursor.execute('SELECT * FROM memory.default.numbers')
    print('execute without timeout')
except pyodbc.Error as error:
    print('execute', error.args[0], time.monotonic() - start < 5)
configure({'queued_pages': 0, 'hold': 0})
print('again', cursor.execute('SELECT count(*) FROM memory.default.numbers').fetchone()[0])
# Fetch: the first data page comes with the execution; the second is held for 20 s.
fault({'target': 'page', 'sql': 'nationkey', 'delay': 20, 'skip': 2})
cursor.execute('SELECT nationkey FROM tpch.tiny.nation ORDER BY nationkey')
rows = 0
start = time.monotonic()
try:
    for row in cursor:
        rows += 1
    print('fetch without timeout')
except pyodbc.Error as error:
    print('fetch', error.args[0], rows, time.monotonic() - start < 5)
clear_faults()
print('again', len(cursor.execute('SELECT nationkey FROM tpch.tiny.nation').fetchall()))
)");
    EXPECT_CLEAN_RUN(python);
    EXPECT_EQ("execute HYT00 True\nagain 10\nfetch HYT00 5 True\nagain 25\n", python.m_stdout);
    // Both queries that timed out were cancelled on the server.
    EXPECT_EQ(2u, CountOf(ReadRequests(), "\"method\": \"DELETE\", \"path\": \"/v1/query/"))
        << ReadRequests();
}

TEST_F(TrinoTimeoutsDMTest, TheQueryTimeoutBoundsACatalogCallAsAWhole)
{
    Start({}, {"IgnoreBrokenCatalog=0"});
    const ProcessResult python = Python(ServerControl() + R"(
c.timeout = 2
c.set_attr(113, 0)
# Every catalog query is held 20 s. SQLTables of a named catalog: its table query times out, and the catalog
# is not then looked up in SHOW CATALOGS.
fault({'target': 'post', 'sql': 'information_schema', 'delay': 20, 'times': 100})
fault({'target': 'post', 'sql': 'SHOW CATALOGS', 'delay': 20, 'times': 100})
start = time.monotonic()
try:
    c.cursor().tables(catalog='memory').fetchall()
    print('named without timeout')
except pyodbc.Error as error:
    print('named', error.args[0], round(time.monotonic() - start, 1) < 3.0, round(time.monotonic() - start, 1))
clear_faults()
held = pyodbc.connect('DSN=trino;IgnoreBrokenCatalog=1', autocommit=True)
held.timeout = 2
held.set_attr(113, 0)
def every_catalog(label, delay):
    fault({'target': 'post', 'sql': 'information_schema', 'delay': delay, 'times': 100})
    start = time.monotonic()
    try:
        held.cursor().tables(catalog='%', table='%').fetchall()
        print(label, 'without timeout', round(time.monotonic() - start, 1))
    except pyodbc.Error as error:
        print(label, error.args[0], round(time.monotonic() - start, 1) < 3.0, round(time.monotonic() - start, 1))
    clear_faults()
# With broken catalogs left out, one query per catalog: the first that times out ends the call.
every_catalog('each', 20)
# Three catalogs, each one's query held 1.2 s: no query times out alone, the call does at 2 s.
every_catalog('late', 1.2)
)");
    EXPECT_CLEAN_RUN(python);
    const std::vector<std::string> lines = Velmo::TestUtils::SplitLines(python.m_stdout);
    ASSERT_EQ(3u, lines.size()) << python.m_stdout;
    // Within one and a half times the timeout of 2 s.
    EXPECT_EQ(0u, lines[0].rfind("named HYT00 True ", 0)) << lines[0];
    EXPECT_EQ(0u, lines[1].rfind("each HYT00 True ", 0)) << lines[1];
    EXPECT_EQ(0u, lines[2].rfind("late HYT00 True ", 0)) << lines[2];
}

// A row set of 16 rows over pages of one row that the server answers 1 s late each, with a query timeout of
// 2 s: the fetch ends by the timeout with the rows that came before it, and the next fetch reports HYT00 (a
// deadline renewed at each page would deliver all 16 rows after 16 s).
TEST_F(TrinoTimeoutsDMTest, TheQueryTimeoutBoundsAFetchOverSeveralLatePagesAsAWhole)
{
    Start({"--rows-per-page", "1"});
    // After the queued page and the first page of rows, every page of the query comes 1 s late.
    ASSERT_TRUE(
        m_server.AddFault(R"({"target": "page", "sql": "nationkey", "skip": 2, "delay": 1, "times": 100})"));
    const ProcessResult client =
        Client({"script", ConnectionString()},
               "setattr 0 2\n"
               "rowsets 16 SELECT nationkey FROM tpch.tiny.nation ORDER BY nationkey\n");
    EXPECT_CLEAN_RUN(client);
    const std::vector<std::string> lines = Velmo::TestUtils::SplitLines(client.m_stdout);
    ASSERT_LE(6u, lines.size()) << client.m_stdout;
    EXPECT_EQ("setattr rc=0", lines[1]);
    EXPECT_EQ("exec rc=0", lines[2]);
    // Some rows, not all 16.
    EXPECT_EQ(0u, lines[3].rfind("rowsets rc=0 fetched=", 0)) << client.m_stdout;
    const int fetched = std::atoi(lines[3].c_str() + std::string("rowsets rc=0 fetched=").size());
    EXPECT_LT(0, fetched) << client.m_stdout;
    EXPECT_GT(16, fetched) << client.m_stdout;
    EXPECT_EQ(0u, lines[4].rfind("rowsets rc=-1 fetched=0 ", 0)) << client.m_stdout;
    EXPECT_EQ(0u, lines[5].rfind("diag HYT00 ", 0)) << client.m_stdout;
    // The query ended on the server.
    EXPECT_LE(1u, CountOf(ReadRequests(), "\"method\": \"DELETE\"")) << ReadRequests();
}

// A query timeout set between two fetches of one cursor bounds the fetches after it: the first fetches take
// rows at hand without one, then, with a timeout of 1 s, the fetch that waits for the page the server holds
// 6 s ends with HYT00.
TEST_F(TrinoTimeoutsDMTest, AQueryTimeoutSetBetweenFetchesBoundsTheNextFetch)
{
    Start({"--rows-per-page", "5"});
    // The queued page and the first page of rows pass; the second page of rows comes 6 s late.
    ASSERT_TRUE(m_server.AddFault(R"({"target": "page", "sql": "nationkey", "skip": 2, "delay": 6})"));
    const ProcessResult client = Client({"script", ConnectionString()},
                                        "exec SELECT nationkey FROM tpch.tiny.nation ORDER BY nationkey\n"
                                        "fetch\n"
                                        "setattr 0 1\n"
                                        "fetch\nfetch\nfetch\nfetch\n"
                                        "fetch\n");
    EXPECT_CLEAN_RUN(client);
    const std::vector<std::string> lines = Velmo::TestUtils::SplitLines(client.m_stdout);
    ASSERT_LE(10u, lines.size()) << client.m_stdout;
    EXPECT_EQ("exec rc=0", lines[1]);
    EXPECT_EQ("fetch rc=0", lines[2]);
    EXPECT_EQ("setattr rc=0", lines[3]);
    for (std::size_t index = 4; index < 8; ++index)
        EXPECT_EQ("fetch rc=0", lines[index]) << client.m_stdout;
    EXPECT_EQ("fetch rc=-1", lines[8]) << client.m_stdout;
    EXPECT_EQ(0u, lines[9].rfind("diag HYT00 ", 0)) << client.m_stdout;
}

// While the server holds every page 3 s and a page is asked for in the background, closing the cursor,
// freeing the statement and disconnecting with a cursor open each answer at once, and the query's DELETE
// leaves at once.
TEST_F(TrinoTimeoutsDMTest, ClosingWhileAPageIsAskedForAnswersAtOnce)
{
    Start({"--rows-per-page", "2"});
    const ProcessResult python = Python(ServerControl() + R"(
import json
def log():
    request = urllib.request.Request('http://)" +
                                        m_server.GetHostAndPort() + R"(/_test/log')
    return json.loads(urllib.request.build_opener(urllib.request.ProxyHandler({})).open(request).read())
def opened(connection):
    cursor = connection.cursor()
    cursor.execute('SELECT nationkey FROM tpch.tiny.nation')
    configure({'page_delay': 3})
    # The third row waits for the second page; the background fetch then asks for the third.
    cursor.fetchmany(3)
    return cursor
# The DELETE leaves on the connection's own thread: the log is read until the time is up.
def deleted_within(start, seconds):
    while True:
        if any(e['method'] == 'DELETE' and start <= e['time'] < start + seconds for e in log()):
            return True
        if time.time() > start + seconds:
            return False
        time.sleep(0.02)
# pyodbc closes the cursor (SQLFreeStmt(SQL_CLOSE)) before it runs another text on it, frees the statement
# when the cursor is closed, and frees its statements before it disconnects.
for way in ('closecursor', 'free', 'disconnect'):
    configure({'page_delay': 0})
    connection = pyodbc.connect('DSN=trino', autocommit=True)
    cursor = opened(connection)
    start = time.time()
    if way == 'closecursor':
        configure({'page_delay': 0})
        cursor.execute('SELECT 1')
    elif way == 'free':
        cursor.close()
    else:
        connection.close()
    elapsed = time.time() - start
    print(way, elapsed < 0.5, deleted_within(start, 0.5), round(elapsed, 3))
    configure({'page_delay': 0})
)");
    EXPECT_CLEAN_RUN(python);
    const std::vector<std::string> lines = Velmo::TestUtils::SplitLines(python.m_stdout);
    const std::vector<std::string> ways = {"closecursor", "free", "disconnect"};
    ASSERT_EQ(ways.size(), lines.size()) << python.m_stdout;
    for (std::size_t way = 0; way < ways.size(); ++way)
        EXPECT_EQ(0u, lines[way].rfind(ways[way] + " True True ", 0)) << lines[way];
}

// A cancel from another thread after the driver has waited a second on a held statement (the server holds the
// POST, so no query exists yet for the cancel to end on the server): the wait ends at once, not when the
// server answers, for an execution and for a catalog call.
TEST_F(TrinoTimeoutsDMTest, ACancelFromAnotherThreadEndsAWaitThatHasBeenIdleForASecond)
{
    Start();
    const ProcessResult python = Python(ServerControl() + R"(
import threading
connection = pyodbc.connect('DSN=trino', autocommit=True)
cases = (('execute', 'held_statement', lambda cursor: cursor.execute("SELECT 'held_statement'")),
         ('catalog', 'information_schema', lambda cursor: cursor.tables(catalog='memory').fetchall()))
for name, sql, call in cases:
    fault({'target': 'post', 'sql': sql, 'delay': 30})
    cursor = connection.cursor()
    outcome = {}
    def run():
        try:
            call(cursor)
            outcome['state'] = 'answered'
        except pyodbc.Error as error:
            outcome['state'] = error.args[0]
        outcome['end'] = time.monotonic()
    thread = threading.Thread(target=run, daemon=True)
    thread.start()
    time.sleep(1.0)
    start = time.monotonic()
    cursor.cancel()
    cancelled = time.monotonic() - start
    thread.join(10)
    ended = outcome.get('end', start + 99) - start
    print(name, outcome.get('state'), cancelled < 0.5, ended < 3.5, round(cancelled, 3), round(ended, 3))
    clear_faults()
    cursor.close()
)");
    EXPECT_CLEAN_RUN(python);
    const std::vector<std::string> lines = Velmo::TestUtils::SplitLines(python.m_stdout);
    ASSERT_EQ(2u, lines.size()) << python.m_stdout;
    EXPECT_EQ(0u, lines[0].rfind("execute HY008 True True ", 0)) << lines[0];
    EXPECT_EQ(0u, lines[1].rfind("catalog HY008 True True ", 0)) << lines[1];
}

// A statement whose POST the server holds 1.5 s, ended 0.2 s in by SQLCancel from another thread, by
// SQLCancel and then at once SQLDisconnect, or 1 s in by the query timeout: the call ends within a second of
// the cancel (HY008) or at the timeout (HYT00), and once the server answers the POST the query it names gets
// its DELETE; the disconnect waits for that answer and sends the DELETE before it returns. The oracle is the
// server's request log and its own record of each query (GET /v1/query/<id>: the text, and FAILED once
// deleted). The test server runs a statement when it answers its POST, before any DELETE can name it: the
// cancelled autocommitted INSERT has written its row (the driver cannot undo a write the server has made;
// HY008 says the call was ended), and the driver never sends it twice.
TEST_F(TrinoTimeoutsDMTest, AStatementWhosePostIsHeldGetsItsQueryDeletedOnceTheServerNamesIt)
{
    Start();
    const ProcessResult python = Python(ServerControl() + R"(
import threading
def get(path):
    request = urllib.request.Request('http://)" +
                                        m_server.GetHostAndPort() +
                                        R"(' + path, headers={'X-Trino-User': 'alice'})
    return json.loads(urllib.request.build_opener(urllib.request.ProxyHandler({})).open(request).read())
# The POSTs of the text, and the DELETEs of the query the server ran for it (with its state then).
def requests_of(sql):
    posts, deletes = [], []
    for e in get('/_test/log'):
        if e['method'] == 'POST' and e['body'] == sql:
            posts.append(e['time'])
        elif e['method'] == 'DELETE' and e['path'].startswith('/v1/query/'):
            info = get('/v1/query/' + e['path'].split('/')[3])
            if info['query'] == sql:
                deletes.append((e['time'], info['state']))
    return posts, deletes
def deleted(sql, until):
    while True:
        posts, deletes = requests_of(sql)
        if deletes or time.time() > until:
            return posts, deletes
        time.sleep(0.05)
cursor.execute('CREATE TABLE memory.default.held_post (a bigint)')
cases = (('select', 'cancel', "SELECT nationkey, 'held_select' FROM tpch.tiny.nation"),
         ('insert', 'cancel', 'INSERT INTO memory.default.held_post VALUES (1)'),
         ('timeout', 'timeout', "SELECT nationkey, 'held_timeout' FROM tpch.tiny.nation"),
         ('disconnect', 'cancel', "SELECT nationkey, 'held_disconnect' FROM tpch.tiny.nation"))
for name, way, sql in cases:
    fault({'target': 'post', 'sql': sql, 'delay': 1.5})
    connection = pyodbc.connect('DSN=trino', autocommit=True)
    # pyodbc's connection timeout is each new cursor's query timeout.
    if way == 'timeout':
        connection.timeout = 1
    held = connection.cursor()
    outcome = {}
    def run():
        try:
            held.execute(sql)
            outcome['state'] = 'answered'
        except pyodbc.Error as error:
            outcome['state'] = error.args[0]
        outcome['end'] = time.time()
    if way == 'timeout':
        ended_from = time.time()
        run()
    else:
        thread = threading.Thread(target=run, daemon=True)
        thread.start()
        time.sleep(0.2)
        ended_from = time.time()
        held.cancel()
        thread.join(10)
    call = outcome.get('end', ended_from + 99) - ended_from
    closed = -1.0
    if name == 'disconnect':
        start = time.time()
        connection.close()
        closed = time.time() - start
        posts, deletes = requests_of(sql)
        before_close = bool(deletes) and deletes[0][0] <= start + closed
    else:
        posts, deletes = deleted(sql, ended_from + 5)
        before_close = True
    answered = posts[0] + 1.5 if posts else 0
    print(name, outcome.get('state'), 'prompt=%s posts=%d deletes=%d after_answer=%s before_close=%s states=%s' % (
              call < (1.6 if way == 'timeout' else 1.0), len(posts), len(deletes),
              all(t >= answered - 0.05 for t, _ in deletes), before_close, ','.join(s for _, s in deletes)),
          'figures call=%.3f delete=%.3f answer=%.3f close=%.3f' % (
              call, deletes[0][0] - ended_from if deletes else -1, answered - ended_from, closed))
    clear_faults()
    if name != 'disconnect':
        connection.close()
print('rows', cursor.execute('SELECT count(*) FROM memory.default.held_post').fetchone()[0])
)");
    EXPECT_CLEAN_RUN(python);
    const std::vector<std::string> lines = Velmo::TestUtils::SplitLines(python.m_stdout);
    ASSERT_EQ(5u, lines.size()) << python.m_stdout;
    const char* expected[] = {"select HY008 ", "insert HY008 ", "timeout HYT00 ", "disconnect HY008 "};
    for (std::size_t index = 0; index < 4; ++index)
    {
        EXPECT_EQ(0u,
                  lines[index].rfind(std::string(expected[index]) +
                                         "prompt=True posts=1 deletes=1 after_answer=True before_close=True "
                                         "states=FAILED figures ",
                                     0))
            << lines[index];
        std::printf("[ figures  ] held POST, %s\n", lines[index].c_str());
    }
    EXPECT_EQ("rows 1", lines[4]);
}

// With a query timeout and a connection timeout both set, the sooner one ends a held execution, with its own
// SQLSTATE: HYT00 for the query timeout, HYT01 for the connection timeout.
TEST_F(TrinoTimeoutsDMTest, TheSoonerOfTheQueryAndTheConnectionTimeoutEndsAHeldExecution)
{
    Start();
    const ProcessResult python = Python(ServerControl() + R"(
configure({'queued_pages': 1, 'hold': 20})
# pyodbc's connection timeout is each new cursor's query timeout; SQL_ATTR_CONNECTION_TIMEOUT (113) then set
# on its own.
for query, connection in ((2, 60), (60, 2)):
    c.timeout = query
    c.set_attr(113, connection)
    cursor = c.cursor()
    start = time.monotonic()
    try:
        cursor.execute('SELECT * FROM memory.default.numbers')
        print('execute without timeout')
    except pyodbc.Error as error:
        print('execute', query, connection, error.args[0], time.monotonic() - start < 5)
    cursor.close()
)");
    EXPECT_CLEAN_RUN(python);
    EXPECT_EQ("execute 2 60 HYT00 True\nexecute 60 2 HYT01 True\n", python.m_stdout);
}

TEST_F(TrinoTimeoutsDMTest, TheLoginTimeoutEndsAHeldConnectAndTheConnectionTimeoutAHeldCatalogCall)
{
    Start();
    const ProcessResult python = Python(ServerControl() + R"(
# The connect's statement is held for 20 s. (A failed SQLDriverConnectW would make pyodbc try the ANSI
# function once more: the connect is ANSI only.)
fault({'target': 'post', 'sql': 'version()', 'delay': 20})
start = time.monotonic()
try:
    pyodbc.connect('DSN=trino', timeout=2, autocommit=True, ansi=True)
    print('connect without timeout')
except pyodbc.Error as error:
    print('connect', error.args[0], time.monotonic() - start < 5)
clear_faults()
# SQL_ATTR_CONNECTION_TIMEOUT (113): every request of the connection, the statement of SQLTables too.
held = pyodbc.connect('DSN=trino', autocommit=True, attrs_before={113: 2})
fault({'target': 'post', 'sql': 'tables', 'delay': 20})
start = time.monotonic()
try:
    held.cursor().tables(catalog='memory').fetchall()
    print('tables without timeout')
except pyodbc.Error as error:
    print('tables', error.args[0], time.monotonic() - start < 5)
clear_faults()
print('again', len(held.cursor().tables(catalog='memory', schema='default').fetchall()) > 0)
)",
                                        "'DSN=trino'");
    EXPECT_CLEAN_RUN(python);
    EXPECT_EQ("connect HYT00 True\ntables HYT01 True\nagain True\n", python.m_stdout);
}
// A C application through ctypes: each request a call makes for its statement, held 8 s by the server, ended
// by SQLCancel from another thread 0.3 s in or by a query timeout of 1 s. The final SQLParamData of a
// data-at-execution INSERT (its EXECUTE), a SQLPrepare whose PREPARE, DESCRIBE INPUT or DESCRIBE OUTPUT is
// held, and a SQLPrepare that replaces a prepared statement whose DEALLOCATE is held. ODBC: the cancelled or
// timed out call answers SQL_ERROR with HY008 or HYT00, promptly (within 3 s, for the sanitizers' sake); the
// server's request log shows the POSTs the call sent, the held one once, and nothing after it. The DEALLOCATE
// is no part of the application's new statement: its timeout ends the wait and the new statement is prepared
// (SQL_SUCCESS); its cancel ends the call before the new PREPARE is sent.
TEST_F(TrinoTimeoutsDMTest, EveryRequestOfAStatementsCallEndsByItsCancelAndItsQueryTimeout)
{
    Start();
    const ProcessResult python = m_environment->RunPython(std::string(Velmo::DMTest::CTYPES_PRELUDE) +
                                                          ServerControl() + R"PY(
import threading
def log():
    request = urllib.request.Request('http://)PY" + m_server.GetHostAndPort() + R"PY(/_test/log')
    return json.loads(urllib.request.build_opener(urllib.request.ProxyHandler({})).open(request).read())
connections = []
def new_statement():
    connection = ctypes.c_void_p()
    assert odbc.SQLAllocHandle(2, env, ctypes.byref(connection)) == 0
    assert odbc.SQLDriverConnect(connection, None, b'DSN=trino', -3, None, 0, None, 0) in (0, 1)
    stmt = ctypes.c_void_p()
    assert odbc.SQLAllocHandle(3, connection, ctypes.byref(stmt)) == 0
    connections.append((connection, stmt))
    return stmt
def first_state(stmt):
    state = ctypes.create_string_buffer(6); message = ctypes.create_string_buffer(512); native = ctypes.c_int()
    if odbc.SQLGetDiagRec(3, stmt, 1, state, ctypes.byref(native), message, 512, None) != 0:
        return '-'
    return state.value.decode()
def prepare(stmt, sql):
    return odbc.SQLPrepare(stmt, sql.encode(), len(sql.encode()))
at_exec = ctypes.c_long(-2)                                                      # SQL_DATA_AT_EXEC
asked = ctypes.c_void_p()
stmt = new_statement()
sql = 'CREATE TABLE memory.default.waits (v varchar)'
assert odbc.SQLExecDirect(stmt, sql.encode(), len(sql)) == 0
# Each case: the set-up on a connection of its own, the held request's fault, the call.
def param_data(stmt, way):
    value = ('held_final_' + way).encode()
    assert prepare(stmt, 'INSERT INTO memory.default.waits VALUES (?)') == 0
    assert odbc.SQLBindParameter(stmt, 1, 1, 1, 12, 100, 0, ctypes.c_void_p(0x7e57), 0, ctypes.byref(at_exec)) == 0
    assert odbc.SQLExecute(stmt) == 99
    assert odbc.SQLParamData(stmt, ctypes.byref(asked)) == 99
    assert odbc.SQLPutData(stmt, value, len(value)) == 0
    return 'held_final_' + way, lambda: odbc.SQLParamData(stmt, ctypes.byref(asked))
def prepare_held(held):
    def setup(stmt, way):
        sql = "INSERT INTO memory.default.waits VALUES (?), ('prepared_%s_%s')" % (held.split()[-1], way)
        if held == 'DESCRIBE OUTPUT':
            sql = "SELECT ?, 'prepared_output_%s'" % way
        return held if held != 'PREPARE' else 'prepared_PREPARE_' + way, lambda: prepare(stmt, sql)
    return setup
def replaced(stmt, way):
    assert prepare(stmt, "INSERT INTO memory.default.waits VALUES (?), ('replaced')") == 0
    return 'DEALLOCATE', lambda: prepare(stmt, "INSERT INTO memory.default.waits VALUES (?), ('replacing')")
cases = (('paramdata', param_data), ('prepare', prepare_held('PREPARE')),
         ('describe input', prepare_held('DESCRIBE INPUT')), ('describe output', prepare_held('DESCRIBE OUTPUT')),
         ('deallocate', replaced))
windows = []
for name, setup in cases:
    for way in ('cancel', 'timeout'):
        if windows:
            windows[-1].append(time.time())
        stmt = new_statement()
        if way == 'timeout':
            assert odbc.SQLSetStmtAttr(stmt, 0, 1, 0) == 0                         # SQL_ATTR_QUERY_TIMEOUT
        held, call = setup(stmt, way)
        fault({'target': 'post', 'sql': held, 'delay': 8, 'times': 1})
        outcome = {}
        def run():
            outcome['rc'] = call()
            outcome['end'] = time.monotonic()
        start = time.monotonic()
        windows.append([time.time()])
        thread = threading.Thread(target=run, daemon=True)
        thread.start()
        cancelled = ''
        if way == 'cancel':
            time.sleep(0.3)
            cancelled = ' cancel=%d' % odbc.SQLCancel(stmt)
        thread.join(15)
        elapsed = outcome.get('end', start + 99) - start
        print(name, way, outcome.get('rc'), first_state(stmt), elapsed < 3.0, cancelled, round(elapsed, 3))
        clear_faults()
#The POSTs of each case from its call to the next case's set-up, read once the last hold is over.
time.sleep(max(0, windows[-1][0] + 8.5 - time.time()))
windows[-1].append(time.time())
entries = [e for e in log() if e['method'] == 'POST']
for begin, end in windows:
    words = []
    for e in entries:
        if begin <= e['time'] < end:
            parts = e['body'].split()
            words.append(' '.join(parts[:2]) if parts[0] in ('DESCRIBE', 'DEALLOCATE') else parts[0])
    print('sent', words)
for connection, stmt in connections:
    odbc.SQLFreeHandle(3, stmt)
    odbc.SQLDisconnect(connection)
    odbc.SQLFreeHandle(2, connection)
)PY");
    EXPECT_CLEAN_RUN(python);
    const std::vector<std::string> lines = Velmo::TestUtils::SplitLines(python.m_stdout);
    ASSERT_EQ(20u, lines.size()) << python.m_stdout;
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"paramdata cancel -1 HY008 True  cancel=0 ", "sent ['EXECUTE']"},
        {"paramdata timeout -1 HYT00 True  ", "sent ['EXECUTE']"},
        {"prepare cancel -1 HY008 True  cancel=0 ", "sent ['PREPARE']"},
        {"prepare timeout -1 HYT00 True  ", "sent ['PREPARE']"},
        {"describe input cancel -1 HY008 True  cancel=0 ", "sent ['PREPARE', 'DESCRIBE INPUT']"},
        {"describe input timeout -1 HYT00 True  ", "sent ['PREPARE', 'DESCRIBE INPUT']"},
        {"describe output cancel -1 HY008 True  cancel=0 ",
         "sent ['PREPARE', 'DESCRIBE INPUT', 'DESCRIBE OUTPUT']"},
        {"describe output timeout -1 HYT00 True  ", "sent ['PREPARE', 'DESCRIBE INPUT', 'DESCRIBE OUTPUT']"},
        {"deallocate cancel -1 HY008 True  cancel=0 ", "sent ['DEALLOCATE PREPARE']"},
        {"deallocate timeout 0 - True  ", "sent ['DEALLOCATE PREPARE', 'PREPARE', 'DESCRIBE INPUT']"}};
    for (std::size_t index = 0; index < expected.size(); ++index)
    {
        EXPECT_EQ(0u, lines[index].rfind(expected[index].first, 0)) << lines[index];
        EXPECT_EQ(expected[index].second, lines[index + expected.size()]) << lines[index];
        std::printf("[ figures  ] %s\n", lines[index].c_str());
    }
}
} // namespace
} // namespace TrinoTimeoutsDMTestFile
