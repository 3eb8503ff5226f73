// The test driver's scripted statements through the unixODBC Driver Manager: isql as an ODBC 3 and as an
// ODBC 2 application (several results, a warning, an error with its SQLSTATE in both forms, a row count above
// 2^32), and pyodbc with transactions, several results, warnings and errors.

#include "DMTestSupport.h"
#include "TestDSIDriver/TestStatement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace IsqlScriptDMTestFile
{
namespace
{
using Velmo::DMTest::CallsStartingWith;
using Velmo::DMTest::Contains;
using Velmo::DMTest::RunPyodbcLines;
using Velmo::TestUtils::HasSanitizerReport;
using Velmo::TestUtils::OdbcTestEnvironment;
using Velmo::TestUtils::ProcessResult;
namespace Queries = Velmo::TestDSIDriver;

// isql's output for the lines of input, with the ODBC version flag given (none: an ODBC 2 application).
ProcessResult RunIsql(const OdbcTestEnvironment& in_environment, const std::vector<std::string>& in_flags,
                      const std::vector<std::string>& in_queries)
{
    std::vector<std::string> arguments = in_flags;
    arguments.push_back("velmo");
    std::string input;
    for (const std::string& query : in_queries)
        input += query + "\n";
    const ProcessResult isql = in_environment.RunIsql(arguments, input);
    EXPECT_FALSE(HasSanitizerReport(isql.m_stderr)) << isql.m_stderr;
    return isql;
}

TEST(IsqlScriptDMTest, IsqlShowsSeveralResultsWarningsErrorsAndLargeRowCounts)
{
    OdbcTestEnvironment environment;
    environment.AddDsn("velmo");
    const ProcessResult isql =
        RunIsql(environment, {"-v", "-3"},
                {Queries::TEST_BATCH_QUERY, Queries::TEST_WARNING_QUERY, Queries::TEST_ERROR_QUERY,
                 Queries::TEST_BIG_COUNT_QUERY, Queries::TEST_SELECT_QUERY});
    for (const char* expected : {"| id", "| 1", "| 2", "SQLRowCount returns 4", "| name", "| Zo\u00eb",
                                 "[01000]2 names were cut to 20 characters", "SQLRowCount returns 2",
                                 "[42S02]Table hr.Payroll does not exist", "SQLRowCount returns 5000000000",
                                 "| J\u00fcrgen \u00c5sa", "3 rows fetched"})
        EXPECT_TRUE(Contains(isql.m_stdout, expected)) << expected << "\n" << isql.m_stdout;
    // isql says on standard error which calls warned and which failed.
    for (const char* expected :
         {"[ISQL]INFO: SQLExecute returned SQL_SUCCESS_WITH_INFO", "[ISQL]ERROR: Could not SQLExecute"})
        EXPECT_TRUE(Contains(isql.m_stderr, expected)) << expected << "\n" << isql.m_stderr;
}

TEST(IsqlScriptDMTest, PlainIsqlShowsTheODBC2FormOfAScriptedError)
{
    OdbcTestEnvironment environment;
    environment.AddDsn("velmo");
    const ProcessResult isql = RunIsql(environment, {"-v"}, {Queries::TEST_ERROR_QUERY});
    EXPECT_TRUE(Contains(isql.m_stdout, "[S0002]Table hr.Payroll does not exist")) << isql.m_stdout;
    EXPECT_FALSE(Contains(isql.m_stdout, "[42S02]")) << isql.m_stdout;
}

TEST(IsqlScriptDMTest, PyodbcEndsTransactionsWhereTheApplicationSays)
{
    OdbcTestEnvironment environment;
    // A data source with transactions (SQL_TC_ALL).
    environment.AddDsn("velmo", {"ConnectionProperty.136=2"});
    const std::vector<std::string> lines = RunPyodbcLines(environment, std::string(R"(
print(c.autocommit, cursor.execute(')") + Queries::TEST_UPDATE_QUERY + R"(').rowcount)
c.commit()
cursor.execute(')" + Queries::TEST_INSERT_QUERY + R"(', 'Ada')
c.rollback()
c.autocommit = True
print(c.autocommit, cursor.execute(')" + Queries::TEST_UPDATE_QUERY + R"(').rowcount)
c.commit()
)",
                                                          false);
    EXPECT_EQ((std::vector<std::string>{"False 3", "True 3"}), lines);
    // Two transactions, one committed and one rolled back; none with autocommit on.
    std::string transactions;
    for (const std::string& call : environment.ReadCallLog())
    {
        for (const char* prefix : {"TestConnection::BeginTransaction", "TestConnection::Commit",
                                   "TestConnection::Rollback", "QueryExecutor::Execute sets="})
        {
            if (0 == call.rfind(prefix, 0))
                transactions += call + "\n";
        }
    }
    EXPECT_EQ("TestConnection::BeginTransaction\nQueryExecutor::Execute sets=1\nTestConnection::Commit\n"
              "TestConnection::BeginTransaction\nQueryExecutor::Execute sets=1\nTestConnection::Rollback\n"
              "QueryExecutor::Execute sets=1\n",
              transactions);
}

TEST(IsqlScriptDMTest, PyodbcReadsSeveralResultsWarningsAndErrors)
{
    OdbcTestEnvironment environment;
    environment.AddDsn("velmo");
    const std::vector<std::string> lines = RunPyodbcLines(environment, std::string(R"(
cursor.execute(')") + Queries::TEST_BATCH_QUERY + R"(')
print(cursor.fetchall())
print(cursor.nextset(), cursor.rowcount)
print(cursor.nextset(), cursor.fetchall())
print(cursor.nextset())
cursor.execute(')" + Queries::TEST_WARNING_QUERY + R"(')
print(cursor.rowcount, [m[1] for m in cursor.messages])
try:
    cursor.execute(')" + Queries::TEST_ERROR_QUERY + R"(')
except pyodbc.Error as e:
    print(type(e).__name__, e.args[0], 'Table hr.Payroll does not exist' in e.args[1])
# The statement runs again after the error.
print(len(cursor.execute(')" + Queries::TEST_SELECT_QUERY + R"(').fetchall()))
)");
    EXPECT_EQ((std::vector<std::string>{"[(1, ), (2, )]", "True 4", "True [('Zo\u00eb', )]", "False",
                                        "2 ['2 names were cut to 20 characters']",
                                        "ProgrammingError 42S02 True", "3"}),
              lines);
}
} // namespace
} // namespace IsqlScriptDMTestFile
