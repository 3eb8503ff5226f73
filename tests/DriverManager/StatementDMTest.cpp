// Statements of the test driver through the unixODBC Driver Manager: isql and pyodbc run the test driver's
// built-in queries (a result set with a NULL and non-ASCII text, a row count).

#include "DMTestSupport.h"
#include "TestDSIDriver/TestStatement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace StatementDMTestFile
{
namespace
{
using Velmo::DMTest::CallsStartingWith;
using Velmo::DMTest::Contains;
using Velmo::DMTest::RunPythonLines;
using Velmo::TestDSIDriver::TEST_INSERT_QUERY;
using Velmo::TestDSIDriver::TEST_SELECT_QUERY;
using Velmo::TestDSIDriver::TEST_UPDATE_QUERY;
using Velmo::TestUtils::HasSanitizerReport;
using Velmo::TestUtils::OdbcTestEnvironment;
using Velmo::TestUtils::ProcessResult;

TEST(StatementDMTest, IsqlShowsTheRowsOfAQueryAndTheCountOfAnUpdate)
{
    OdbcTestEnvironment environment;
    environment.AddDsn("velmo");
    const ProcessResult isql = environment.RunIsql(
        {"-v", "-3", "velmo"}, std::string(TEST_SELECT_QUERY) + "\n" + TEST_UPDATE_QUERY + "\n");
    EXPECT_EQ(0, isql.m_exitCode) << isql.m_stdout << isql.m_stderr;
    EXPECT_FALSE(HasSanitizerReport(isql.m_stderr)) << isql.m_stderr;
    for (const char* expected : {"| id", "| name", "| 1", "| Ada", "| 2", "| 3", "| J\u00fcrgen \u00c5sa",
                                 "SQLRowCount returns 3", "3 rows fetched"})
        EXPECT_TRUE(Contains(isql.m_stdout, expected)) << expected << "\n" << isql.m_stdout;
    EXPECT_FALSE(Contains(isql.m_stdout, "[ISQL]ERROR")) << isql.m_stdout;
    // Both texts were prepared by the data source's engine.
    const std::string prepares = CallsStartingWith(environment, "DataEngine::Prepare ");
    EXPECT_TRUE(Contains(prepares, TEST_SELECT_QUERY)) << prepares;
    EXPECT_TRUE(Contains(prepares, TEST_UPDATE_QUERY)) << prepares;
}

TEST(StatementDMTest, PyodbcFetchesRowsAndRowCounts)
{
    OdbcTestEnvironment environment;
    environment.AddDsn("velmo");
    const std::vector<std::string> lines = RunPythonLines(environment, std::string(R"(
import pyodbc
c = pyodbc.connect('DSN=velmo', autocommit=True)
cursor = c.cursor()
print([d[0] for d in cursor.execute(')") + TEST_SELECT_QUERY + R"(').description])
for row in cursor.fetchall():
    print(repr(tuple(row)))
print(cursor.execute(')" + TEST_UPDATE_QUERY + R"(').rowcount)
# The same statement prepared once and run twice.
for _ in range(2):
    print(len(cursor.execute(')" + TEST_SELECT_QUERY + R"(').fetchall()))
c.close()
)");
    EXPECT_EQ((std::vector<std::string>{"['id', 'name']", "(1, 'Ada')", "(2, None)",
                                        "(3, 'J\u00fcrgen \u00c5sa')", "3", "3", "3"}),
              lines);
}
TEST(StatementDMTest, PyodbcSendsParameterValues)
{
    OdbcTestEnvironment environment;
    environment.AddDsn("velmo");
    const std::vector<std::string> lines = RunPythonLines(environment, std::string(R"(
import pyodbc
c = pyodbc.connect('DSN=velmo', autocommit=True)
cursor = c.cursor()
print(cursor.execute(')") + TEST_INSERT_QUERY + R"(', 'Ada').rowcount)
cursor.executemany(')" + TEST_INSERT_QUERY + R"(', [('B\u00e9a',), ('Cy',)])
c.close()
)");
    EXPECT_EQ((std::vector<std::string>{"1"}), lines);
    // Every value reached the data source, in order, as the UTF-16 text pyodbc binds (SQL_WVARCHAR).
    const std::string executions = CallsStartingWith(environment, "QueryExecutor::Execute set=");
    EXPECT_EQ("QueryExecutor::Execute set=1 1=0x410064006100\n"
              "QueryExecutor::Execute set=1 1=0x4200E9006100\n"
              "QueryExecutor::Execute set=1 1=0x43007900\n",
              executions);
}
} // namespace
} // namespace StatementDMTestFile
