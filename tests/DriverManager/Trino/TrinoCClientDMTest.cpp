// The shipped driver under the project's own C application (DMClient's script): arrays of rows bound by row
// and by column with a checksum (a million rows over a thousand pages among them), a long varchar read by
// SQLGetData in chunks, asynchronous execution with SQLCancel, parameter arrays with SQLRowCount and
// SQLMoreResults, SQLNativeSql and SQLGetInfo.

#include "TrinoDMSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
using Velmo::TestUtils::Contains;
using Velmo::TestUtils::ProcessResult;

class TrinoCClientDMTest : public Velmo::TrinoDM::TrinoDMTest
{
  protected:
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
} // namespace
