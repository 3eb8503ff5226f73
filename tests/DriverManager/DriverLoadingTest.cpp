// The driver library under the unixODBC Driver Manager: registered, loaded by its clients, reached through
// its exported functions, loaded and unloaded many times.

#include "ODBC/CInterface/ExportedFunctions.h"
#include "Setup/Exports/SetupExportNames.h"
#include "TestDSIDriver/TestStatement.h"
#include "DriverManager/DriverLibraryExports.h"
#include "TestUtils/OdbcTestEnvironment.h"
#include "TestUtils/TextSearch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace DriverLoadingTestFile
{
namespace
{
using Velmo::TestUtils::Contains;
using Velmo::TestUtils::CountOf;
using Velmo::TestUtils::HasSanitizerReport;
using Velmo::TestUtils::OdbcTestEnvironment;
using Velmo::TestUtils::ProcessResult;
using Velmo::TestUtils::SplitLines;

TEST(DriverLoadingTest, TheLibraryExportsExactlyTheODBCAndSetupFunctionsAndLinksTheInstallerOnly)
{
    OdbcTestEnvironment environment;
    VelmoTest::ExpectODBCAndSetupExportsAndInstallerOnly(environment);
}

TEST(DriverLoadingTest, TheLibrariesCallNoneOfTheirOwnODBCFunctionsThroughThePLT)
{
    // A call through a PLT slot of one of its own names could bind to the Driver Manager's function of that
    // name (the set-up connection of a prompt runs while the application's libodbc is loaded).
    OdbcTestEnvironment environment;
    std::set<std::string> own;
    for (const Velmo::ODBC::ExportedFunction& function : Velmo::ODBC::EXPORTED_FUNCTIONS)
        own.insert(function.m_name);
    for (const char* library : {VELMO_TEST_DRIVER_LIBRARY, VELMO_SHIPPED_DRIVER_LIBRARY})
    {
        const ProcessResult relocations = environment.Run({"readelf", "-rW", library});
        ASSERT_EQ(0, relocations.m_exitCode) << relocations.m_stderr;
        std::size_t slots = 0;
        for (const std::string& line : SplitLines(relocations.m_stdout))
        {
            if (!Contains(line, "JUMP_SLOT"))
                continue;
            ++slots;
            // "offset info type value name + addend": the name is the field before "+".
            const std::size_t plus = line.rfind(" + ");
            const std::string head = line.substr(0, plus);
            std::string name = head.substr(head.rfind(' ') + 1);
            name = name.substr(0, name.find('@'));
            EXPECT_EQ(0u, own.count(name)) << library << ": " << line;
        }
        // The installer's functions are called through the PLT: the check sees the slots.
        EXPECT_LT(0u, slots) << library;
    }
}

TEST(DriverLoadingTest, OdbcinstListsTheDriverAndIsqlAndPyodbcLoadIt)
{
    OdbcTestEnvironment environment;
    environment.AddDsn("velmo", {"FailConnect=HYT00:server timed out"});

    const ProcessResult drivers = environment.Run({"odbcinst", "-q", "-d"});
    EXPECT_EQ(0, drivers.m_exitCode) << drivers.m_stderr;
    EXPECT_TRUE(Contains(drivers.m_stdout, "[VelmoTest]")) << drivers.m_stdout;
    EXPECT_TRUE(Contains(drivers.m_stdout, "[VelmoTestUnload]")) << drivers.m_stdout;

    // The data source refuses the connect: the driver is loaded, its environment and connection are made, and
    // the connection answers with its own diagnostic, which each client reads back (an ODBC 2 application in
    // the ODBC 2 form of the state).
    struct Case
    {
        const char* m_description;
        std::vector<std::string> m_arguments;
        const char* m_state;
    };
    const Case cases[] = {{"isql -v -3 with a data source", {"-v", "-3", "velmo"}, "[HYT00]"},
                          {"isql -3 -k with a connection string",
                           {"-v", "-3", "-k", "DRIVER=VelmoTest;FailConnect=HYT00:server timed out"},
                           "[HYT00]"},
                          {"plain isql, an ODBC 2 application", {"-v", "velmo"}, "[S1T00]"}};
    for (const Case& row : cases)
    {
        const ProcessResult isql = environment.RunIsql(row.m_arguments, "");
        EXPECT_EQ(1, isql.m_exitCode) << row.m_description;
        EXPECT_TRUE(Contains(isql.m_stdout, row.m_state)) << row.m_description << "\n" << isql.m_stdout;
        EXPECT_TRUE(Contains(isql.m_stdout, "server timed out")) << row.m_description << "\n"
                                                                 << isql.m_stdout;
        EXPECT_FALSE(HasSanitizerReport(isql.m_stderr)) << row.m_description << "\n" << isql.m_stderr;
    }

    const ProcessResult python = environment.RunPython("import pyodbc\n"
                                                       "print('drivers', 'VelmoTest' in pyodbc.drivers())\n"
                                                       "try:\n"
                                                       "    pyodbc.connect('DSN=velmo', autocommit=True)\n"
                                                       "except pyodbc.Error as error:\n"
                                                       "    print('error', error.args[0])\n");
    EXPECT_EQ(0, python.m_exitCode) << python.m_stderr;
    EXPECT_EQ("drivers True\nerror HYT00\n", python.m_stdout) << python.m_stderr;
    EXPECT_FALSE(HasSanitizerReport(python.m_stderr)) << python.m_stderr;

    // Each client allocated the driver's environment, set its ODBC version (2 for plain isql), and freed
    // every environment it allocated.
    const std::string log = environment.ReadDriverLog();
    EXPECT_EQ(1u, CountOf(log, "Setting ODBC version to: 2")) << log;
    EXPECT_LE(3u, CountOf(log, "Setting ODBC version to: 3")) << log;
    EXPECT_LE(4u, CountOf(log, "Allocating environment handle.")) << log;
    EXPECT_EQ(CountOf(log, "Allocating environment handle."), CountOf(log, "Freeing environment handle."))
        << log;
}

TEST(DriverLoadingTest, CallsBeforeTheFirstEnvironmentAndAfterTheLastOneReportTheDriverStateOnStandardError)
{
    OdbcTestEnvironment environment;
    // The client unloads the library at the end, and checks that it left nothing behind (ICU and the
    // installer library kept loaded, see below).
    const ProcessResult direct = environment.RunClient(
        {"direct", environment.GetLibraryPath(), VELMO_ICU_LIBRARY, VELMO_ODBCINST_LIBRARY});
    EXPECT_EQ(0, direct.m_exitCode) << direct.m_stderr;
    const std::vector<std::string> expected = {"SQLAllocHandle(DBC) rc=-1", "SQLExecute rc=-1",
                                               "SQLAllocHandle(ENV) rc=0",  "SQLExecute rc=-2",
                                               "SQLFreeHandle(ENV) rc=0",   "SQLExecute rc=-1"};
    EXPECT_EQ(expected, SplitLines(direct.m_stdout));
    EXPECT_FALSE(HasSanitizerReport(direct.m_stderr)) << direct.m_stderr;

    // One line for each refused call, naming its source file and function.
    std::vector<std::string> refusals;
    for (const std::string& line : SplitLines(direct.m_stderr))
    {
        if (Contains(line, "Driver not yet initialized!"))
            refusals.push_back(line);
    }
    ASSERT_EQ(3u, refusals.size()) << direct.m_stderr;
    EXPECT_TRUE(Contains(refusals[0], ":SQLAllocHandle:")) << refusals[0];
    EXPECT_TRUE(Contains(refusals[1], ":SQLExecute:")) << refusals[1];
    EXPECT_TRUE(Contains(refusals[2], ":SQLExecute:")) << refusals[2];
}

TEST(DriverLoadingTest, ManyEnvironmentsWithAndWithoutUnloadingLeaveNoLeakNoThreadAndOneExitHandlerPerLoad)
{
    struct Case
    {
        const char* m_driver;
        // Whether the library is still mapped after the last cycle.
        bool m_isKeptLoaded;
        std::size_t m_cycles;
        // Bytes of heap a cycle may add that are not the driver's: the test driver's call log and the
        // installer library's settings cache grow a little with every environment, and the sanitizer keeps an
        // exit entry of its own for each one the library registers (about 1.6 KB per load in all). The
        // process-wide objects a load used to leave behind were about 4.5 KB more.
        long m_foreignGrowthPerCycle;
    };
    // Each load of the sanitizer-built library costs about half a second of processor time, nearly all of it
    // the dynamic loader relocating the sanitizers' data: the unloading row makes a hundred loads.
    const Case cases[] = {{OdbcTestEnvironment::DRIVER, true, 1000, 1024},
                          {OdbcTestEnvironment::UNLOAD_DRIVER, false, 100, 2048}};
    for (const Case& row : cases)
    {
        OdbcTestEnvironment environment;
        // ICU and the installer library stay loaded, as in most applications: when they leave with the
        // driver, their own caches go with them unfreed, which is not the driver's to mend.
        const ProcessResult cycles = environment.RunClient(
            {"cycles", std::string("DRIVER=") + row.m_driver, std::to_string(row.m_cycles),
             environment.GetLibraryPath(), VELMO_ICU_LIBRARY, VELMO_ODBCINST_LIBRARY});
        // The client is instrumented and checks leaks: anything of ours a load leaves unreachable, or an exit
        // handler left behind in unloaded code, fails it.
        EXPECT_EQ(0, cycles.m_exitCode) << row.m_driver << "\n" << cycles.m_stdout << cycles.m_stderr;
        EXPECT_FALSE(HasSanitizerReport(cycles.m_stderr)) << row.m_driver << "\n" << cycles.m_stderr;
        int threads = 0;
        int mapped = -1;
        long grown = -1;
        ASSERT_EQ(3, std::sscanf(cycles.m_stdout.c_str(), "threads=%d mapped=%d grown=%ld", &threads, &mapped,
                                 &grown))
            << row.m_driver << "\n"
            << cycles.m_stdout;
        EXPECT_EQ(1, threads) << row.m_driver;
        EXPECT_EQ(row.m_isKeptLoaded ? 1 : 0, mapped) << row.m_driver;
        // The leak checker cannot see everything a load leaves (a stale copy of a pointer keeps it
        // "reachable"); the heap in use can.
        EXPECT_GT(row.m_foreignGrowthPerCycle * static_cast<long>(row.m_cycles - 1), grown) << row.m_driver;

        const std::string log = environment.ReadDriverLog();
        EXPECT_EQ(row.m_cycles, CountOf(log, "Allocating environment handle.")) << row.m_driver;
        // One registration per load, and each load's handler went with its library.
        EXPECT_EQ(row.m_isKeptLoaded ? 1u : row.m_cycles, CountOf(log, "Exit handler registered."))
            << row.m_driver;
    }
}

TEST(DriverLoadingTest, CalledWithoutADriverManagerTheDriverRefusesNullAndNegativeBuffers)
{
    OdbcTestEnvironment environment;
    environment.AddDsn("velmo");
    // The library opened directly, as a client of another Driver Manager or a statically linked application
    // would: the arguments a Driver Manager checks get ODBC's answers from the driver, never a crash.
    const ProcessResult direct = environment.RunClient({"arguments", environment.GetLibraryPath(),
                                                        "DSN=velmo", Velmo::TestDSIDriver::TEST_SELECT_QUERY,
                                                        VELMO_ICU_LIBRARY, VELMO_ODBCINST_LIBRARY});
    EXPECT_EQ(0, direct.m_exitCode) << direct.m_stdout << direct.m_stderr;
    EXPECT_FALSE(HasSanitizerReport(direct.m_stderr)) << direct.m_stderr;
    const std::vector<std::string> expected = {
        "SQLExecDirect rc=0",
        "SQLFetch rc=0",
        "SQLGetData(null, 16) rc=-1",
        "diag HY009 10062 [Velmo][ODBC] (10062) Invalid argument value: TargetValuePtr",
        "SQLGetData(text, -1) rc=-1",
        "diag HY090 10109 [Velmo][ODBC] (10109) Invalid string or buffer length.",
        "SQLBindCol(text, -1) rc=-1",
        "diag HY090 10109 [Velmo][ODBC] (10109) Invalid string or buffer length.",
        "SQLSetCursorName(null) rc=-1",
        "diag HY009 10062 [Velmo][ODBC] (10062) Invalid argument value: CursorName",
        "SQLBindParameter(text, -2) rc=-1",
        "diag HY090 10109 [Velmo][ODBC] (10109) Invalid string or buffer length.",
        "SQLBindParameter(text, -1) rc=0",
        "SQLGetData(text, 16) rc=0",
        "text Ada"};
    EXPECT_EQ(expected, SplitLines(direct.m_stdout));
}
} // namespace
} // namespace DriverLoadingTestFile
