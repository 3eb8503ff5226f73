// The end of a connection (SQLDisconnect, SQLFreeHandle of the connection) from one thread while another is
// inside a call on one of its statements, through unixODBC with Threading=0 (which passes both calls to the
// driver as they come), against the test server. Each round runs in a process of its own (DMClient's
// "endbeside", the driver loaded once before the rounds), so that a round that aborts, crashes or hangs is
// counted and the next one still runs.

#include "TrinoDMSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace
{
using Velmo::TestUtils::ProcessResult;

class TrinoConnectionEndDMTest : public Velmo::TrinoDM::TrinoDMTest
{
  protected:
    // One call of DMClient's "endbeside" and the faults the server holds it with (JSON rules, or none).
    struct Case
    {
        const char* m_call;
        std::vector<std::string> m_faults;
        // The server holds every such call longer than the end comes after it began: the end meets it.
        bool m_isHeld;
    };

    // The server pages results by 100 rows (DMClient's ENDBESIDE_PAGE_ROWS).
    void StartServer()
    {
        Start();
        ASSERT_TRUE(m_server.Configure(R"({"rows_per_page": 100})"));
        std::ofstream(m_environment->GetFolder() + "/odbcinst.ini", std::ios::app)
            << "\n[QuintarisFree]\nDriver=" << m_environment->GetLibraryPath()
            << "\nThreading=0\nDontDLClose=1\n";
        m_connection = "DRIVER=QuintarisFree";
        for (const std::string& key : DsnKeys())
            m_connection += ";" + key;
    }

    // Each case with both ends, two rounds each, while another statement's execution is held 0.4 s: no round
    // aborts, crashes, hangs or fails to end the connection once the calls have returned, and every first end
    // is refused (HY010).
    void RunCases(const std::vector<Case>& in_cases)
    {
        for (const Case& row : in_cases)
        {
            for (const char* end : {"disconnect", "free"})
            {
                SCOPED_TRACE(std::string(row.m_call) + " " + end);
                ASSERT_TRUE(m_server.ClearFaults());
                // Another statement's execution, under way through every end.
                ASSERT_TRUE(m_server.AddFault(
                    R"({"target": "post", "sql": "life_hold", "delay": 0.4, "times": 1000})"));
                for (const std::string& fault : row.m_faults)
                    ASSERT_TRUE(m_server.AddFault(fault));
                const ProcessResult client = Client(
                    {"endbeside", m_connection, row.m_call, end, "2", m_environment->GetLibraryPath()});
                EXPECT_CLEAN_RUN(client);
                const std::regex summary(std::string("\nendbeside ") + row.m_call + " " + end +
                                         " rounds=2 clean=2 refused=2" +
                                         " aborted=0 crashed=0 hung=0 failed=0\n$");
                EXPECT_TRUE(std::regex_search(client.m_stdout, summary)) << client.m_stdout;
            }
        }
    }

    std::string m_connection;
};

// Calls that post a statement, each held 0.3 s by the server where it posts one, and those that run one and
// move past its results: SQLExecDirect, SQLPrepare, SQLExecute, data at execution (SQLParamData and
// SQLPutData, its execution held), SQLMoreResults, SQLTables.
TEST_F(TrinoConnectionEndDMTest, EndsBesideExecutions)
{
    StartServer();
    const std::string held = R"(, "delay": 0.3, "times": 1000})";
    RunCases({{"execdirect", {R"({"target": "post", "sql": "life_post")" + held}, true},
              {"prepare", {R"({"target": "post", "sql": "life_prepare")" + held}, true},
              {"execute", {R"({"target": "post", "sql": "EXECUTE")" + held}, true},
              {"putdata", {R"({"target": "post", "sql": "EXECUTE")" + held}, true},
              {"moreresults", {}, false},
              {"catalog", {}, false}});
}

// Calls on a result: SQLFetch, also one that waits on a page the server holds, SQLGetData, SQLCloseCursor and
// SQLCancel (each followed by a new execution).
TEST_F(TrinoConnectionEndDMTest, EndsBesideReadsOfAResult)
{
    StartServer();
    RunCases({{"fetch", {}, false},
              {"heldfetch",
               {R"({"target": "page", "sql": "rows_5000", "skip": 2, "delay": 0.3, "times": 1000})"},
               true},
              {"getdata", {}, false},
              {"closecursor", {}, false},
              {"cancel", {}, false}});
}

// Calls that send nothing or free: describe (SQLNumResultCols, SQLDescribeCol, SQLColAttribute), statement
// attributes, descriptor fields of the IRD and of an explicit descriptor, and SQLFreeHandle of a statement
// whose DEALLOCATE the server holds.
TEST_F(TrinoConnectionEndDMTest, EndsBesideHandleCalls)
{
    StartServer();
    RunCases(
        {{"describe", {}, false},
         {"attributes", {}, false},
         {"descriptors", {}, false},
         {"freestmt", {R"({"target": "post", "sql": "DEALLOCATE", "delay": 0.2, "times": 1000})"}, true}});
}
} // namespace
