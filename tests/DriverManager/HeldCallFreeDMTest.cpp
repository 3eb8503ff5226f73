// A statement's free while another thread is inside a call on that statement, through unixODBC with
// Threading=0 (which passes both calls to the driver at once), with the project's C client: the test driver
// holds the call's read of a value on its latch file while the free comes.

#include "DMTestSupport.h"
#include "TestDSIDriver/TestStatement.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{
using Velmo::TestUtils::HasSanitizerReport;
using Velmo::TestUtils::OdbcTestEnvironment;
using Velmo::TestUtils::ProcessResult;
using Velmo::TestUtils::SplitLines;

// The free answers HY010 and frees nothing; the held call (a fetch into a bound column, SQLGetData) then
// completes with its value, and the statement is freed once it has returned. The statement has one
// diagnostics area: the call returns with the free's record in it, as SQL_SUCCESS_WITH_INFO.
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
        // The connect's line, then the execution's (and the first fetch's for SQLGetData).
        ASSERT_LE(3u, lines.size()) << client.m_stdout;
        lines.erase(lines.begin(), lines.end() - 3);
        EXPECT_EQ("heldfree free=-1 call=1 value=1", lines[0]) << client.m_stdout;
        EXPECT_EQ(0u, lines[1].rfind("diag HY010 ", 0)) << client.m_stdout;
        EXPECT_EQ("free rc=0", lines[2]) << client.m_stdout;
    }
}
} // namespace
