// The shipped driver library under the unixODBC Driver Manager: its exports, its identity and settings files,
// its message files, and its connects to the project's test server.

#include "ODBC/CInterface/ExportedFunctions.h"
#include "Setup/Exports/SetupExportNames.h"
#include "DriverManager/DriverLibraryExports.h"
#include "TestUtils/OdbcTestEnvironment.h"
#include "TestUtils/TextSearch.h"
#include "TestUtils/TrinoTestServer.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>

#include <set>
#include <string>
#include <vector>

namespace ShippedDriverDMTestFile
{
namespace
{
using Velmo::TestUtils::Contains;
using Velmo::TestUtils::CountOf;
using Velmo::TestUtils::HasSanitizerReport;
using Velmo::TestUtils::OdbcTestEnvironment;
using Velmo::TestUtils::ProcessResult;
using Velmo::TestUtils::ShippedDriver;
using Velmo::TestUtils::SplitLines;

TEST(ShippedDriverDMTest, TheLibraryExportsExactlyTheODBCAndSetupFunctionsAndLinksTheInstallerOnly)
{
    OdbcTestEnvironment environment{ShippedDriver{}};
    VelmoTest::ExpectODBCAndSetupExportsAndInstallerOnly(environment);
}

TEST(ShippedDriverDMTest, ClientsConnectToTheTestServerAndDisconnect)
{
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start());
    const std::string port = std::to_string(server.GetPort());
    OdbcTestEnvironment environment{ShippedDriver{}};
    environment.AddDsn("trino", {"Host=127.0.0.1", "Port=" + port, "UID=alice"},
                       OdbcTestEnvironment::SHIPPED_DRIVER);
    const std::vector<std::vector<std::string>> invocations = {
        {"-v", "-3", "trino"},
        {"-v", "-3", "-k", "DRIVER=Quintaris;Host=127.0.0.1;Port=" + port + ";UID=alice"}};
    for (const std::vector<std::string>& arguments : invocations)
    {
        const ProcessResult isql = environment.RunIsql(arguments, "");
        EXPECT_EQ(0, isql.m_exitCode) << arguments.back() << "\n" << isql.m_stdout;
        EXPECT_TRUE(Contains(isql.m_stdout, "Connected!")) << arguments.back() << "\n" << isql.m_stdout;
        EXPECT_FALSE(HasSanitizerReport(isql.m_stderr)) << isql.m_stderr;
    }

    const ProcessResult python = environment.RunPython(
        "import pyodbc\n"
        "print('drivers', 'Quintaris' in pyodbc.drivers())\n"
        "connection = pyodbc.connect('DSN=trino', autocommit=True)\n"
        "print('dbms', connection.getinfo(pyodbc.SQL_DBMS_VER))\n"
        "print('name', connection.getinfo(pyodbc.SQL_DRIVER_NAME))\n"
        "print('version', connection.getinfo(pyodbc.SQL_DRIVER_VER))\n"
        "connection.close()\n"
        "try:\n"
        "    pyodbc.connect('DRIVER=Quintaris;Host=127.0.0.1;Port=1;UID=alice', autocommit=True)\n"
        "    print('connected')\n"
        "except pyodbc.Error as error:\n"
        "    print('error', error.args[0])\n");
    EXPECT_EQ(0, python.m_exitCode) << python.m_stderr;
    EXPECT_EQ("drivers True\ndbms 413\nname libquintarisodbc.so\nversion 2.1.10.1014\nerror HY000\n",
              python.m_stdout)
        << python.m_stderr;
    EXPECT_FALSE(HasSanitizerReport(python.m_stderr)) << python.m_stderr;

    // The driver log, named by the identity file, shows the product and each client's environment.
    const std::string log = environment.ReadDriverLog();
    EXPECT_LE(3u, CountOf(log, "Vendor name: Quintaris")) << log;
    EXPECT_LE(3u, CountOf(log, "Driver name: Quintaris ODBC Driver")) << log;
    EXPECT_LE(3u, CountOf(log, "Driver version: 2.1.10.1014")) << log;
    EXPECT_LE(3u, CountOf(log, "Driver lib file name: libquintarisodbc.so")) << log;
    EXPECT_EQ(CountOf(log, "Allocating environment handle."), CountOf(log, "Freeing environment handle."))
        << log;
}

TEST(ShippedDriverDMTest, TheLogLevelComesFromTheProductSettingsFileOrTheFileQuintarisIniNames)
{
    struct Case
    {
        const char* m_description;
        const char* m_productLevel;
        const char* m_namedFileLevel; // null: QUINTARISINI unset
        bool m_hasTraceLines;
    };
    const Case cases[] = {{"product file at TRACE", "LogLevel=6", nullptr, true},
                          {"product file at WARN", "LogLevel=3", nullptr, false},
                          {"named file at TRACE over the product file", "LogLevel=3", "LogLevel=6", true},
                          {"named file at WARN over the product file", "LogLevel=6", "LogLevel=3", false}};
    for (const Case& row : cases)
    {
        OdbcTestEnvironment environment{ShippedDriver{}, {row.m_productLevel}};
        const std::string namedFile = environment.GetFolder() + "/named.ini";
        if (nullptr != row.m_namedFileLevel)
        {
            std::ofstream(namedFile) << "[Driver]\nLogPath=" << environment.GetFolder() << "\n"
                                     << row.m_namedFileLevel << "\n";
            ::setenv("QUINTARISINI", namedFile.c_str(), 1);
        }
        const ProcessResult isql = environment.RunIsql({"-v", "-3", "-k", "DRIVER=Quintaris;Host=h"}, "");
        ::unsetenv("QUINTARISINI");
        EXPECT_EQ(1, isql.m_exitCode) << row.m_description;
        const std::string log = environment.ReadDriverLog();
        EXPECT_EQ(row.m_hasTraceLines, Contains(log, "Velmo::Ravori::PRDriver::PRDriver: +++++ enter +++++"))
            << row.m_description << "\n"
            << log;
        // Warnings reach the log at either level.
        EXPECT_TRUE(Contains(log, "Driver lib file name: libquintarisodbc.so")) << row.m_description;
    }
}

TEST(ShippedDriverDMTest, LoadsAndUnloadsLeaveNoLeakAndNoThread)
{
    OdbcTestEnvironment environment{ShippedDriver{}};
    constexpr std::size_t CYCLES = 20;
    // ICU and the installer library stay loaded, as in the test driver's cycles.
    const ProcessResult cycles = environment.RunClient(
        {"cycles", std::string("DRIVER=") + OdbcTestEnvironment::SHIPPED_UNLOAD_DRIVER,
         std::to_string(CYCLES), environment.GetLibraryPath(), VELMO_ICU_LIBRARY, VELMO_ODBCINST_LIBRARY});
    EXPECT_EQ(0, cycles.m_exitCode) << cycles.m_stdout << cycles.m_stderr;
    EXPECT_FALSE(HasSanitizerReport(cycles.m_stderr)) << cycles.m_stderr;
    int threads = 0;
    int mapped = -1;
    long grown = -1;
    long later = -1;
    long kept = -1;
    ASSERT_EQ(5, std::sscanf(cycles.m_stdout.c_str(), "threads=%d mapped=%d grown=%ld later=%ld kept=%ld",
                             &threads, &mapped, &grown, &later, &kept))
        << cycles.m_stdout;
    EXPECT_EQ(1, threads);
    EXPECT_EQ(0, mapped);
    // What the loads after the first keep of the heap, told by what allocated it. Most of what the heap grows
    // by is not the driver's: the C library's blocks of exit handlers (under the sanitizer a load uses two
    // slots for each handler its static objects register, and never gives them back) and unixODBC's caches
    // of profile reads, whose entries expire after 20 seconds, so that a slow run keeps fewer. Neither is
    // counted; a load keeps nothing of its own, only the loader's scope lists of the Kerberos libraries the
    // driver leaves loaded grow once (a few hundred bytes). Anything the driver keeps per load, even 60
    // bytes, adds up past the bound over the cycles.
    if (kept < 0) // not instrumented: no allocation stacks, and no sanitizer's exit handlers either
        EXPECT_GT(2048L * static_cast<long>(CYCLES - 1), grown);
    else
        EXPECT_GT(1024L, kept) << "grown " << grown << ", later " << later;
    EXPECT_EQ(CYCLES, CountOf(environment.ReadDriverLog(), "Allocating environment handle."));
}

TEST(ShippedDriverDMTest, ADriverSupportErrorShowsItsTextWithTheVendorPrefix)
{
    OdbcTestEnvironment environment{ShippedDriver{}};
    const ProcessResult isql =
        environment.RunIsql({"-v", "-3", "-k", "DRIVER=Quintaris;Host=example;ConfigValToTest=Host"}, "");
    EXPECT_EQ(1, isql.m_exitCode);
    EXPECT_TRUE(
        Contains(isql.m_stdout, "[Quintaris][DriverSupport] (11018) ConfigValToTest: Host is \"example\"."))
        << isql.m_stdout;
}
} // namespace
} // namespace ShippedDriverDMTestFile
