// Asynchronous execution through the unixODBC Driver Manager: the project's C client runs a query with
// SQL_ATTR_ASYNC_ENABLE while the test driver holds Execute on its latch file, then lets it complete.

#include "DMTestSupport.h"
#include "TestDSIDriver/TestStatement.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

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
} // namespace
