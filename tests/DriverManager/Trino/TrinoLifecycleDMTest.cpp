// The shipped driver's life in one process: many connect-query-disconnect cycles leave no leak and no worker
// thread, a driver entry with DontDLClose=0 lets the Driver Manager unload the library after a query, values
// that a catalog set or a USE replaces are freed, and threads that connect, query and free at once never
// stall.

#include "TrinoDMSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace TrinoLifecycleDMTestFile
{
namespace
{
using Velmo::TestUtils::CountOf;
using Velmo::TestUtils::OdbcTestEnvironment;
using Velmo::TestUtils::ProcessResult;

class TrinoLifecycleDMTest : public Velmo::TrinoDM::TrinoDMTest
{
  protected:
    // ICU's i18n library, beside its common library.
    static std::string I18nLibrary()
    {
        std::string path = VELMO_ICU_LIBRARY;
        path.replace(path.rfind("libicuuc"), 8, "libicui18n");
        return path;
    }
};

// A value of the connection that a set or a statement replaces is kept only as one of a few distinct values
// (a value it had before is shared again), else freed once nothing reads it: 20,000
// SQL_ATTR_CURRENT_CATALOG sets (tpch and memory in turns, no request) leave the heap in use as it was, within
// 20 bytes a set; 200 USE statements grow it no more than as many SELECT 1 (the control) do, within 20 bytes a
// USE over half the count (a value kept for each is about 100 bytes of either). The control takes what any
// query leaves to the allocator; comparing the halves that grew less keeps a one-off of either kind (14 to
// 20 KB in one half of the SELECT 1s in some runs) from passing for a value kept per USE or hiding one. Every
// call succeeds and the attribute answers the last catalog set, the one of the last USE.
// Without a sanitizer the count is the C library's bytes in chunks not free, which counts the blocks each
// thread's cache (tcache) keeps of what it freed: the caches fill over the first few hundred statements (2 to
// 8 KB over the first 100 USEs, no more over 1,000), which a bound per USE cannot tell from a value kept. The
// client runs without the caches (glibc.malloc.tcache_count=0), so that a freed block counts as free: the USE
// halves then grow by a few dozen bytes, and 38 bytes kept per USE (a 48-byte chunk) grow each by about 4,800.
TEST_F(TrinoLifecycleDMTest, CatalogSetsAndUseStatementsKeepNoReplacedValue)
{
    Start();
    std::vector<std::string> arguments;
    if (std::string(VELMO_SANITIZER_PRELOAD).empty())
    {
        const char* const tunables = std::getenv("GLIBC_TUNABLES");
        arguments = {"/usr/bin/env", std::string("GLIBC_TUNABLES=") +
                                         ((nullptr == tunables) ? "" : std::string(tunables) + ":") +
                                         "glibc.malloc.tcache_count=0"};
    }
    arguments.insert(arguments.end(), {VELMO_DM_CLIENT, "catalogmemory", ConnectionString(), "20000", "200"});
    const ProcessResult client = m_environment->Run(arguments, std::string(), true);
    EXPECT_CLEAN_RUN(client);
    long sets = -1;
    long setFailures = -1;
    long setHeap = -1;
    long setResident = -1;
    long uses = -1;
    long useFailures = -1;
    long useHeap[2] = {-1, -1};
    long controlHeap[2] = {-1, -1};
    long useResident = -1;
    char catalog[64] = {0};
    const std::string line =
        client.m_stdout.substr(std::min(client.m_stdout.find("catalogmemory "), client.m_stdout.size()));
    ASSERT_EQ(12, std::sscanf(line.c_str(),
                              "catalogmemory sets=%ld failed=%ld heap=%ld resident=%ld uses=%ld failed=%ld "
                              "heap=%ld/%ld control=%ld/%ld resident=%ld catalog=%63s",
                              &sets, &setFailures, &setHeap, &setResident, &uses, &useFailures, &useHeap[0],
                              &useHeap[1], &controlHeap[0], &controlHeap[1], &useResident, catalog))
        << client.m_stdout;
    EXPECT_EQ(0, setFailures) << client.m_stdout;
    EXPECT_EQ(0, useFailures) << client.m_stdout;
    EXPECT_LT(setHeap, 20L * sets) << client.m_stdout;
    // The half of each kind that grew less: a one-off falls in one half, a value kept per USE in both. A
    // control half that shrank (a one-off of the first half freed in the second, -4,800 in one run) allows
    // for nothing that queries keep, and does not make the USEs' bound stricter.
    EXPECT_LT(std::min(useHeap[0], useHeap[1]) - std::max(0L, std::min(controlHeap[0], controlHeap[1])),
              20L * (uses / 2))
        << client.m_stdout;
    EXPECT_STREQ("memory", catalog) << client.m_stdout;
}

TEST_F(TrinoLifecycleDMTest, CyclesOfConnectQueryDisconnectLeaveNoLeakAndNoThread)
{
    // Pages of 7 rows: every query's pages after the first come through the background fetch.
    Start({"--rows-per-page", "7"}, {}, {"LogLevel=3"});
    struct Case
    {
        const char* m_description;
        const char* m_driver;
        int m_cycles;
        int m_mapped;
    };
    // The kept library shows growth over many cycles; the unloaded one shows that a query leaves nothing that
    // keeps it mapped, and what each load leaves. ICU and the installer library stay loaded, as in the
    // driver's load cycles: ICU's i18n library too, whose time-zone caches (filled by the connect's time
    // zone) live as long as it does.
    const Case cases[] = {{"kept loaded", OdbcTestEnvironment::SHIPPED_DRIVER, 200, 1},
                          {"unloaded (DontDLClose=0)", OdbcTestEnvironment::SHIPPED_UNLOAD_DRIVER, 10, 0}};
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.m_description);
        const std::string keys = ConnectionString().substr(ConnectionString().find(';'));
        const ProcessResult cycles =
            Client({"querycycles", std::string("DRIVER=") + row.m_driver + keys, std::to_string(row.m_cycles),
                    "SELECT * FROM memory.default.numbers", m_environment->GetLibraryPath(),
                    VELMO_ICU_LIBRARY, I18nLibrary(), VELMO_ODBCINST_LIBRARY});
        EXPECT_CLEAN_RUN(cycles);
        int threads = 0;
        int mapped = -1;
        long grown = -1;
        long later = -1;
        ASSERT_EQ(4, std::sscanf(cycles.m_stdout.c_str(), "threads=%d mapped=%d grown=%ld later=%ld",
                                 &threads, &mapped, &grown, &later))
            << cycles.m_stdout;
        EXPECT_EQ(1, threads);
        EXPECT_EQ(row.m_mapped, mapped);
        // Growth over the later half of the cycles, once what fills once or over a few cycles is in place
        // (the driver's settings and message files, ICU's caches). The bound holds for the sanitizer's count
        // of bytes and for the C library's count of chunks alike: a connection, a statement or a page kept
        // per cycle is kilobytes. Kept loaded, what remains is the installer library's (unixODBC keeps about
        // 90 bytes of each profile read); unloaded, each load also leaves what the C library and the
        // installer library record of it, and a little of the driver's start-up.
        const long laterCycles = row.m_cycles - row.m_cycles / 2;
        EXPECT_GT(((1 == row.m_mapped) ? 512L : 6L * 1024) * laterCycles, later) << "grown " << grown;
    }
    EXPECT_EQ(210u, CountOf(ReadRequests(), "\"body\": \"SELECT * FROM memory.default.numbers\""));
}

// Eight threads connect at once, round after round, each to its own data source with its own port of the
// server, user, catalog and schema: each connection's requests carry the settings of its own data source (the
// request log), however the driver's reads of odbc.ini through the installer library interleave.
TEST_F(TrinoLifecycleDMTest, ThreadsConnectingAtOnceEachReadTheirOwnDataSource)
{
    Start({"--second-listener"});
    // Threading=0: the Driver Manager lets the connects run in the driver at once (its default serialises
    // them).
    std::ofstream(m_environment->GetFolder() + "/odbcinst.ini", std::ios::app)
        << "\n[QuintarisFree]\nDriver=" << m_environment->GetLibraryPath()
        << "\nThreading=0\nDontDLClose=1\n";
    for (int i = 0; i < 8; ++i)
    {
        const std::string n = std::to_string(i);
        const int port = (0 == i % 2) ? m_server.GetPort() : m_server.GetSecondPort();
        m_environment->AddDsn("dsn" + n,
                              {"Host=127.0.0.1", "Port=" + std::to_string(port), "UID=user" + n,
                               "Catalog=cat" + n, "Schema=schema" + n, "ApplicationName=app" + n},
                              "QuintarisFree");
    }
    const ProcessResult python =
        m_environment->RunPython("LOG = '" + m_logPath + "'\nPORTS = [" + std::to_string(m_server.GetPort()) +
                                 ", " + std::to_string(m_server.GetSecondPort()) + "]\n" + R"PY(
import json, pyodbc, threading
ROUNDS = 12
errors = []
def worker(i, n, barrier):
    try:
        barrier.wait()
        c = pyodbc.connect('DSN=dsn%d' % i, autocommit=True, timeout=60)
        c.cursor().execute('SELECT %d' % n).fetchall()
        c.close()
    except Exception as e:
        errors.append(repr(e))
for r in range(ROUNDS):
    barrier = threading.Barrier(8, timeout=60)
    threads = [threading.Thread(target=worker, args=(i, 100 * r + i, barrier)) for i in range(8)]
    for t in threads:
        t.start()
    for t in threads:
        t.join(120)
    if any(t.is_alive() for t in threads):
        errors.append('round %d did not end' % r)
        break
checked = wrong = 0
for line in open(LOG):
    e = json.loads(line)
    if e['method'] != 'POST' or not e['body'].startswith('SELECT ') or e['body'] == 'SELECT version()':
        continue
    i = int(e['body'][7:]) % 100
    h = {k.lower(): v for k, v in e['headers']}
    want = {'x-trino-user': 'user%d' % i, 'x-trino-catalog': 'cat%d' % i, 'x-trino-schema': 'schema%d' % i,
            'host': '127.0.0.1:%d' % PORTS[i % 2]}
    checked += 1
    if any(h.get(k) != v for k, v in want.items()):
        wrong += 1
        print('wrong', e['body'], [h.get(k) for k in want])
print('errors', errors)
print('checked', checked, 'wrong', wrong)
)PY");
    EXPECT_CLEAN_RUN(python);
    EXPECT_TRUE(Velmo::TestUtils::Contains(python.m_stdout, "errors []\nchecked 96 wrong 0\n"))
        << python.m_stdout;
}

// Eight threads of one process connect, query, fetch and free over and over for 20 s (DMClient's soak: a
// query read whole; its first row, then a second statement while the page worker reads the rest; a
// disconnect with the statement still open; a closed cursor), against pages of 100 rows that the server
// serves late, so that the workers read while statements, connections and the Driver Manager's environments
// of the driver come and go. No thread stalls (a call that has not answered for 30 s is a stall), and every
// query read whole gives its 2000 rows.
TEST_F(TrinoLifecycleDMTest, ThreadsThatConnectQueryAndFreeAtOnceNeverStall)
{
    Start({"--rows-per-page", "100", "--page-delay", "0.01"});
    const ProcessResult soak =
        Client({"soak", ConnectionString(), "8", "20", "2000", "SELECT * FROM tpch.gen.rows_2000"});
    EXPECT_CLEAN_RUN(soak);
    int threads = 0;
    long cycles = 0;
    long failures = -1;
    ASSERT_EQ(3, std::sscanf(soak.m_stdout.c_str(), "soak threads=%d cycles=%ld failures=%ld", &threads,
                             &cycles, &failures))
        << soak.m_stdout;
    EXPECT_EQ(0, failures) << soak.m_stdout;
    // Every thread went round at least once.
    EXPECT_LE(8, cycles) << soak.m_stdout;
}
} // namespace
} // namespace TrinoLifecycleDMTestFile
