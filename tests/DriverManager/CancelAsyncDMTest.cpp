// Cancels through the unixODBC Driver Manager, with the project's C client: a query run with
// SQL_ATTR_ASYNC_ENABLE while the test driver holds Execute on its latch file, then let complete; a cancel
// from another thread while the test driver holds SQLGetData's read on its latch file.

#include "DMTestSupport.h"
#include "TestDSIDriver/TestStatement.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace CancelAsyncDMTestFile
{
namespace
{
using Velmo::DMTest::CallsStartingWith;
using Velmo::TestUtils::HasSanitizerReport;
using Velmo::TestUtils::OdbcTestEnvironment;
using Velmo::TestUtils::ProcessResult;
using Velmo::TestUtils::SplitLines;

TEST(CancelAsyncDMTest, AnAsynchronousExecutionStillRunsWhileHeldThenCompletes)
{
    OdbcTestEnvironment environment;
    environment.AddDsn("velmo");
    const std::string latch = environment.GetFolder() + "/execute.latch";
    // The driver's settings file ends with its [Driver] section: the switch goes there.
    std::ofstream(environment.GetFolder() + "/lib/velmotestdriver.ini", std::ios::app)
        << "ExecuteLatchFile=" << latch << "\n";

    const ProcessResult client =
        environment.RunClient({"async", "DSN=velmo", latch, Velmo::TestDSIDriver::TEST_SELECT_QUERY});
    EXPECT_EQ(0, client.m_exitCode) << client.m_stdout << client.m_stderr;
    EXPECT_FALSE(HasSanitizerReport(client.m_stderr)) << client.m_stderr;
    // Two calls while the latch holds Execute, then the one that collects the result, and the rows.
    EXPECT_EQ((std::vector<std::string>{"SQLDriverConnect rc=0", "SQLSetStmtAttr rc=0", "SQLExecDirect rc=2",
                                        "SQLExecDirect rc=2", "SQLExecDirect rc=0", "row 1", "row 2", "row 3",
                                        "SQLFetch rc=100"}),
              SplitLines(client.m_stdout));
    EXPECT_EQ("QueryExecutor::Execute held\n", CallsStartingWith(environment, "QueryExecutor::Execute held"));
}

// The Driver Manager takes a cancel of a statement with a cursor for a close, also one that lands inside
// SQLGetData on another thread: the driver closes its cursor too, so that the statement runs again at once
// (the Driver Manager answers SQLCloseCursor itself: no cursor is open).
TEST(CancelAsyncDMTest, ACancelFromAnotherThreadDuringSQLGetDataLeavesAStatementThatRunsAgain)
{
    OdbcTestEnvironment environment;
    environment.AddDsn("velmo");
    const std::string latch = environment.GetFolder() + "/retrieve.latch";
    std::ofstream(environment.GetFolder() + "/lib/velmotestdriver.ini", std::ios::app)
        << "RetrieveDataLatchFile=" << latch << "\n";
    const std::string query = Velmo::TestDSIDriver::TEST_SELECT_QUERY;
    const ProcessResult client = environment.Run(
        {VELMO_DM_CLIENT, "script", "DSN=velmo"},
        "getdatacancel " + latch + " " + query + "\nclosecursor\nexec " + query + "\nrows\n", true);
    EXPECT_EQ(0, client.m_exitCode) << client.m_stdout << client.m_stderr;
    EXPECT_FALSE(HasSanitizerReport(client.m_stderr)) << client.m_stderr;
    const std::vector<std::string> lines = SplitLines(client.m_stdout);
    ASSERT_EQ(11u, lines.size()) << client.m_stdout;
    EXPECT_EQ("exec rc=0", lines[1]);
    EXPECT_EQ("fetch rc=0", lines[2]);
    // SQLCancel answers while the read is held; the read itself completes.
    EXPECT_EQ("getdatacancel getdata=0 cancel=0 early=1", lines[3]);
    EXPECT_EQ("closecursor rc=-1", lines[4]);
    EXPECT_EQ(0u, lines[5].rfind("diag 24000 ", 0)) << lines[5];
    EXPECT_EQ("exec rc=0", lines[6]);
    EXPECT_EQ("fetch rc=100", lines[10]);
    EXPECT_EQ("TestTableResult::RetrieveData held\n",
              CallsStartingWith(environment, "TestTableResult::RetrieveData held"));
}
} // namespace
} // namespace CancelAsyncDMTestFile
