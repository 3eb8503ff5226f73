// A statement's free while another thread is inside a call on that statement, through unixODBC with
// Threading=0 (which passes both calls to the driver at once), with the project's C client: the test driver
// holds the call's read of a value on its latch file while the free comes.

#include "DMTestSupport.h"
#include "TestDSIDriver/TestStatement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace HeldCallFreeDMTestFile
{
namespace
{
using Velmo::TestUtils::HasSanitizerReport;
using Velmo::TestUtils::OdbcTestEnvironment;
using Velmo::TestUtils::ProcessResult;
using Velmo::TestUtils::SplitLines;

// The free answers HY010 and frees nothing; the held call (a fetch into a bound column, SQLGetData) then
// completes with its value, and the statement is freed once it has returned. The free's record is the freeing
// thread's own, read while the call is still held: on the connection, where unixODBC 2.3.11 reads the records
// of a failed statement free (at once, on the freeing thread; its SQLGetDiagRec on the statement then asks
// the driver nothing). The held call answers what it would have answered alone: SQL_SUCCESS, no record.
TEST(HeldCallFreeDMTest, AFreeBesideACallOnItsStatementAnswersHY010AndTheCallCompletes)
{
    OdbcTestEnvironment environment;
    const std::string latch = environment.GetFolder() + "/retrieve.latch";
    std::ofstream(environment.GetFolder() + "/lib/velmotestdriver.ini", std::ios::app)
        << "RetrieveDataLatchFile=" << latch << "\n";
    std::ofstream(environment.GetFolder() + "/odbcinst.ini", std::ios::app)
        << "\n[VelmoTestFree]\nDriver=" << environment.GetLibraryPath() << "\nThreading=0\nDontDLClose=1\n";
    const std::string query = Velmo::TestDSIDriver::TEST_SELECT_QUERY;
    for (const char* call : {"fetch", "getdata"})
    {
        SCOPED_TRACE(call);
        const ProcessResult client =
            environment.Run({VELMO_DM_CLIENT, "script", "DRIVER=VelmoTestFree"},
                            std::string("heldfree ") + call + " " + latch + " " + query + "\n", true);
        EXPECT_EQ(0, client.m_exitCode) << client.m_stdout << client.m_stderr;
        EXPECT_FALSE(HasSanitizerReport(client.m_stderr)) << client.m_stderr;
        std::vector<std::string> lines = SplitLines(client.m_stdout);
        const auto first = std::find(lines.begin(), lines.end(), "heldfree free=-1");
        ASSERT_NE(lines.end(), first) << client.m_stdout;
        lines.erase(lines.begin(), first);
        ASSERT_EQ(6u, lines.size()) << client.m_stdout;
        EXPECT_EQ("free connection", lines[1]) << client.m_stdout;
        EXPECT_EQ(0u, lines[2].rfind("diag HY010 ", 0)) << client.m_stdout;
        EXPECT_EQ("free statement", lines[3]) << client.m_stdout;
        EXPECT_EQ("heldfree call=0 value=1", lines[4]) << client.m_stdout;
        EXPECT_EQ("free rc=0", lines[5]) << client.m_stdout;
    }
}
} // namespace
} // namespace HeldCallFreeDMTestFile
