// The end of a connection (SQLDisconnect, SQLFreeHandle of the connection) from one thread while another is
// inside a call on one of its statements or on the connection handle itself, or polls an asynchronous call,
// through unixODBC with Threading=0 (which passes both calls to the driver as they come), against the test
// server. Each round runs in a process of its own (DMClient's "endbeside", "connbeside" and "asyncpoll", the
// driver loaded once before the rounds), so that a round that aborts, crashes or hangs is counted and the
// next one still runs.

#include "TrinoDMSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace TrinoConnectionEndDMTestFile
{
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

    // The end of the connection beside the call on its handle (DMClient's "connbeside"), with each end and
    // with and without a second connection of the environment, CONNECTION_ROUNDS rounds each: no round dies
    // in the driver or elsewhere but in unixODBC, hangs, fails to end the connection once the call has
    // returned or has an answer ODBC does not allow (HY010 beside the end, 08003 or SQL_INVALID_HANDLE after
    // it). unixODBC 2.3.11 itself may still die when its SQLDisconnect frees the statements and descriptors
    // of the connection while another thread's call on them is in its own code: such deaths are counted
    // apart, told by their innermost frame, and written to the test's output.
    // A second free of a block is told where it happens: by the sanitizer where there is one, otherwise by
    // the free quarantine (tests/DMClient/FreeQuarantine.c, preloaded), which holds freed blocks back from
    // the C library's allocator and stops the process in a free of a block it holds, so that the death's
    // innermost frame is the library that freed twice; a block written after its free is the death of the
    // library that freed it. The C library's own allocator hands a freed block out again at once: unixODBC's
    // second free of a connection's record then frees a block that ICU or the driver has by then, and the
    // process dies later wherever that block is used or memory is allocated next, which no frame can tell
    // from a fault of that code (its checking allocator, libc_malloc_debug with MALLOC_CHECK_=3, sees only a
    // second free of a block still free).
    // in_ends: the ends and second connections to run (every one of each by default), in_rounds rounds each.
    void RunConnectionCall(const char* in_call,
                           const std::vector<std::pair<const char*, const char*>>& in_ends = EVERY_END,
                           int in_rounds = CONNECTION_ROUNDS)
    {
        StartServer();
        std::vector<std::string> launcher;
        if (std::string(VELMO_SANITIZER_PRELOAD).empty())
            launcher = {"/usr/bin/env", std::string("LD_PRELOAD=") + VELMO_FREE_QUARANTINE_LIBRARY};
        for (const auto& [end, second] : in_ends)
        {
            SCOPED_TRACE(std::string(in_call) + " " + end + " " + second);
            std::vector<std::string> arguments = launcher;
            arguments.insert(arguments.end(),
                             {VELMO_DM_CLIENT, "connbeside", m_connection, in_call, end, second,
                              std::to_string(in_rounds), m_environment->GetLibraryPath()});
            const ProcessResult client = m_environment->Run(arguments, std::string(), true);
            EXPECT_CLEAN_RUN(client);
            const std::regex summary(std::string("\nconnbeside ") + in_call + " " + end + " " + second +
                                     " rounds=" + std::to_string(in_rounds) +
                                     " clean=(\\d+) refused=(\\d+) hung=0 failed=0 deaths driver=0"
                                     " unixodbc=(\\d+) other=0\n$");
            std::smatch counts;
            if (!std::regex_search(client.m_stdout, counts, summary))
            {
                ADD_FAILURE() << client.m_stdout;
                continue;
            }
            EXPECT_EQ(in_rounds, std::stoi(counts[1].str()) + std::stoi(counts[3].str()))
                << client.m_stdout;
            std::cout << counts[0].str().substr(1);
            if ("0" != counts[3])
            {
                std::cout << "unixODBC died in " << counts[3] << " of " << in_rounds
                          << " rounds (" << in_call << " " << end << " " << second << "):\n";
                std::istringstream lines(client.m_stdout);
                for (std::string line; std::getline(lines, line);)
                {
                    if (0 == line.rfind("death ", 0))
                        std::cout << line << "\n";
                }
            }
        }
    }

    static constexpr int CONNECTION_ROUNDS = 4;
    static inline const std::vector<std::pair<const char*, const char*>> EVERY_END = {
        {"disconnect", "single"}, {"disconnect", "second"}, {"free", "single"},
        {"free", "second"},       {"environment", "single"}, {"environment", "second"}};

    // An asynchronous fetch polled every 0.5 ms while its page is held, and SQLDisconnect from another thread
    // once, 0 to 10 ms after the first poll, in_rounds rounds: the disconnect is refused (HY010: a statement
    // is still executing), and no poll is: the fetch answers its row (or HY008), never HY010 while its
    // operation goes on, and once the polls have ended the next SQLDisconnect succeeds with no other call
    // between.
    void RunAsyncPolls(int in_rounds)
    {
        StartServer();
        // Every page of the query waits 40 ms: the execution, its first page and the one the polls wait on.
        ASSERT_TRUE(
            m_server.AddFault(R"({"target": "page", "sql": "rows_5000", "delay": 0.04, "times": 1000000})"));
        const ProcessResult client =
            Client({"asyncpoll", m_connection, std::to_string(in_rounds), m_environment->GetLibraryPath()});
        EXPECT_CLEAN_RUN(client);
        const std::regex summary("\nasyncpoll rounds=" + std::to_string(in_rounds) +
                                 " clean=" + std::to_string(in_rounds) +
                                 " refused=\\d+ hung=0 failed=0 deaths driver=0 unixodbc=0 other=0\n$");
        EXPECT_TRUE(std::regex_search(client.m_stdout, summary)) << client.m_stdout;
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
// Calls on the connection handle beside SQLDisconnect, then SQLFreeHandle of the connection, then of the
// environment: SQLGetInfo (texts and numbers, narrow and wide), SQLGetConnectAttr(SQL_ATTR_CONNECTION_DEAD)
// as a pool's health check makes it, SQLNativeSql (narrow and wide), SQLAllocHandle and SQLFreeHandle of a
// statement and of an explicit descriptor, and SQLGetDiagRec (narrow and wide) after a call the driver
// refuses (an unknown attribute set, an unknown information type).
TEST_F(TrinoConnectionEndDMTest, EndsBesideGetInfo)
{
    RunConnectionCall("getinfo");
}

TEST_F(TrinoConnectionEndDMTest, EndsBesideConnectionDeadChecks)
{
    RunConnectionCall("dead");
}

TEST_F(TrinoConnectionEndDMTest, EndsBesideNativeSql)
{
    RunConnectionCall("nativesql");
}

TEST_F(TrinoConnectionEndDMTest, EndsBesideStatementAllocations)
{
    RunConnectionCall("allocstmt");
}

TEST_F(TrinoConnectionEndDMTest, EndsBesideDescriptorAllocations)
{
    RunConnectionCall("allocdesc");
}

TEST_F(TrinoConnectionEndDMTest, EndsBesideDiagnosticsOfARefusedCall)
{
    RunConnectionCall("diagrec");
}

// Three threads on the connection handle beside its end: one sets SQL_ATTR_CONNECTION_TIMEOUT (10 s, 20 s)
// and SQL_ATTR_AUTOCOMMIT (off, on) in turns, two read the driver's name (narrow), the timeout and the
// autocommit mode in turns, side by side. Every read that succeeds has the name read before the threads
// began, or a value the setting thread gave; the rest as for one call. The shortest and the longest end,
// three rounds each: the reads themselves are the other calls' (getinfo, dead).
TEST_F(TrinoConnectionEndDMTest, EndsBesideThreadsThatReadAndSetTheConnection)
{
    RunConnectionCall("shared", {{"disconnect", "single"}, {"environment", "second"}}, 3);
}

// 150 rounds of polls beside an end (RunAsyncPolls), in three tests of 50 that run side by side.
TEST_F(TrinoConnectionEndDMTest, PollsOfAnAsynchronousFetchAreNotRefusedByAnEndRounds1To50)
{
    RunAsyncPolls(50);
}

TEST_F(TrinoConnectionEndDMTest, PollsOfAnAsynchronousFetchAreNotRefusedByAnEndRounds51To100)
{
    RunAsyncPolls(50);
}

TEST_F(TrinoConnectionEndDMTest, PollsOfAnAsynchronousFetchAreNotRefusedByAnEndRounds101To150)
{
    RunAsyncPolls(50);
}
} // namespace
} // namespace TrinoConnectionEndDMTestFile
