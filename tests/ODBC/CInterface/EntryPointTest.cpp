// The shell of the exported functions: the driver-state guard, the floating-point guard, the exit handler and
// the function-start and function-end events; with the allocation refusals of SQLAllocHandle.

#include "ODBC/CInterface/ExportsTestSupport.h"
#include "ODBC/Driver/DriverState.h"
#include "TestUtils/TestFiles.h"
#include "TestUtils/TextSearch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>
#include <xmmintrin.h>

namespace EntryPointTestFile
{
namespace
{
using namespace Velmo::ODBC;
using namespace Velmo::ODBC::ExportsTest;
using Velmo::TestUtils::Contains;
using Velmo::TestUtils::CountOf;

struct GuardedCall
{
    const char* m_description;
    std::function<SQLRETURN()> m_call;
    // The function named in the standard-error line.
    const char* m_reportedName;
};

// Each call fails with one "Driver not yet initialized!" line naming its function.
void ExpectRefusedBeforeInitialisation(const std::vector<GuardedCall>& in_calls, const char* in_phase)
{
    for (const GuardedCall& call : in_calls)
    {
        testing::internal::CaptureStderr();
        const SQLRETURN result = call.m_call();
        const std::string text = testing::internal::GetCapturedStderr();
        EXPECT_EQ(SQL_ERROR, result) << call.m_description << " " << in_phase;
        EXPECT_EQ(0u, text.find("ODBC/CInterface/")) << text;
        EXPECT_TRUE(Contains(text, std::string(":") + call.m_reportedName + ":")) << text;
        EXPECT_TRUE(Contains(text, ": Driver not yet initialized!\n")) << text;
        EXPECT_EQ(1u, CountOf(text, "\n")) << text;
    }
}

TEST(EntryPointTest, BeforeTheFirstEnvironmentAndAfterTheLastOneEveryCallButAnEnvironmentsIsRefused)
{
    ExportsScope scope;
    const std::vector<GuardedCall> calls = {
        {"SQLAllocHandle(SQL_HANDLE_DBC)",
         []
         {
             SQLHANDLE handle = SQL_NULL_HANDLE;
             return SQLAllocHandle(SQL_HANDLE_DBC, SQL_NULL_HANDLE, &handle);
         },
         "SQLAllocHandle"},
        {"SQLExecute", [] { return SQLExecute(SQL_NULL_HSTMT); }, "SQLExecute"},
        {"SQLFreeStmt(SQL_CLOSE)", [] { return SQLFreeStmt(SQL_NULL_HSTMT, SQL_CLOSE); }, "SQLFreeStmt"},
        {"SQLFreeStmt(SQL_DROP)", [] { return SQLFreeStmt(SQL_NULL_HSTMT, SQL_DROP); },
         "Velmo::ODBC::CInterface::SQLFreeHandle_IMPL"},
        {"SQLFreeHandle", [] { return SQLFreeHandle(SQL_HANDLE_STMT, SQL_NULL_HSTMT); },
         "Velmo::ODBC::CInterface::SQLFreeHandle_IMPL"},
        {"SQLDisconnect", [] { return SQLDisconnect(SQL_NULL_HDBC); }, "SQLDisconnect"},
        {"SQLGetEnvAttr",
         [] { return SQLGetEnvAttr(SQL_NULL_HENV, SQL_ATTR_ODBC_VERSION, nullptr, 0, nullptr); },
         "SQLGetEnvAttr"}};
    ExpectRefusedBeforeInitialisation(calls, "before the first environment");

    const SQLHENV environment = scope.AllocEnvironment();
    EXPECT_EQ(DriverState::DRIVER_READY, DriverState::s_driverState.load());
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLExecute(SQL_NULL_HSTMT));
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_ENV, environment));
    scope.Forget(environment);
    EXPECT_EQ(DriverState::DRIVER_NOT_INITIALIZED, DriverState::s_driverState.load());
    EXPECT_FALSE(Driver::HasDriver());
    ExpectRefusedBeforeInitialisation(calls, "after the last environment");

    // A new environment builds a new driver.
    scope.AllocEnvironment();
    EXPECT_EQ(DriverState::DRIVER_READY, DriverState::s_driverState.load());
}

TEST(EntryPointTest, RelaxedUnloadReportingLetsOnlyFreeAndDisconnectSucceedSilently)
{
    struct Case
    {
        const char* m_setting;
        bool m_isRelaxed;
    };
    const Case cases[] = {{"RelaxedErrorReportingDuringUnload=1", true},
                          {"RelaxedErrorReportingDuringUnload=no", false},
                          {"", false}};
    for (const Case& row : cases)
    {
        ExportsScope scope(row.m_setting);
        const SQLHENV environment = scope.AllocEnvironment();
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_ENV, environment));
        scope.Forget(environment);

        const std::function<SQLRETURN()> relaxedCalls[] = {
            [] { return SQLFreeHandle(SQL_HANDLE_DBC, SQL_NULL_HDBC); },
            [] { return SQLDisconnect(SQL_NULL_HDBC); }};
        for (const auto& call : relaxedCalls)
        {
            testing::internal::CaptureStderr();
            const SQLRETURN result = call();
            const std::string text = testing::internal::GetCapturedStderr();
            EXPECT_EQ(row.m_isRelaxed ? SQL_SUCCESS : SQL_ERROR, result) << row.m_setting;
            EXPECT_EQ(!row.m_isRelaxed, Contains(text, "Driver not yet initialized!"))
                << row.m_setting << text;
        }
        testing::internal::CaptureStderr();
        EXPECT_EQ(SQL_ERROR, SQLExecute(SQL_NULL_HSTMT));
        EXPECT_TRUE(Contains(testing::internal::GetCapturedStderr(), "Driver not yet initialized!"));
    }
}

TEST(EntryPointTest, AllocationsThatCannotBeMadeLeaveANullHandle)
{
    ExportsScope scope;
    const SQLHENV environment = scope.AllocEnvironment();
    const SQLHDBC connection = scope.AllocConnection(environment);
    SQLHANDLE junk = reinterpret_cast<SQLHANDLE>(&scope);

    struct Case
    {
        const char* m_description;
        SQLSMALLINT m_handleType;
        SQLHANDLE m_input;
        SQLRETURN m_result;
        // The parent whose diagnostics hold the failure, and its SQLSTATE.
        SQLHANDLE m_parent;
        const char* m_state;
    };
    const Case cases[] = {
        {"an environment under a handle", SQL_HANDLE_ENV, environment, SQL_INVALID_HANDLE, nullptr, ""},
        {"an unknown handle type", 5, environment, SQL_ERROR, nullptr, ""},
        {"a connection of an unknown environment", SQL_HANDLE_DBC, junk, SQL_INVALID_HANDLE, nullptr, ""},
        {"a statement of an unknown connection", SQL_HANDLE_STMT, junk, SQL_INVALID_HANDLE, nullptr, ""},
        // Statements and descriptors need an open connection.
        {"a statement", SQL_HANDLE_STMT, connection, SQL_ERROR, connection, "08003"},
        {"a descriptor", SQL_HANDLE_DESC, connection, SQL_ERROR, connection, "08003"}};
    for (const Case& row : cases)
    {
        SQLHANDLE output = junk;
        EXPECT_EQ(row.m_result, SQLAllocHandle(row.m_handleType, row.m_input, &output)) << row.m_description;
        EXPECT_EQ(SQL_NULL_HANDLE, output) << row.m_description;
        if (nullptr != row.m_parent)
        {
            EXPECT_EQ(std::vector<std::string>{row.m_state}, ReadStates(SQL_HANDLE_DBC, row.m_parent))
                << row.m_description;
        }
    }
}

// The driver log written while in_calls ran under a driver with the settings in_iniLines (LogPath added).
std::string ReadDriverLogOf(const std::string& in_iniLines,
                            const std::function<void(ExportsScope&)>& in_calls)
{
    char pattern[] = "/tmp/velmo-log-XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    {
        ExportsScope scope(in_iniLines + "\nLogPath=" + folder);
        in_calls(scope);
    }
    const std::string log = Velmo::TestUtils::ReadWholeFile(folder + "/driver.log");
    std::filesystem::remove_all(folder);
    return log;
}

TEST(EntryPointTest, TheExitHandlerIsRegisteredOnceHoweverOftenTheDriverBecomesReady)
{
    const std::string log =
        ReadDriverLogOf("LogLevel=4",
                        [](ExportsScope& io_scope)
                        {
                            for (int cycle = 0; cycle < 3; ++cycle)
                            {
                                const SQLHENV environment = io_scope.AllocEnvironment();
                                EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_ENV, environment));
                                io_scope.Forget(environment);
                            }
                        });
    EXPECT_EQ(3u, CountOf(log, "Allocating environment handle.")) << log;
    // Once per load of the library: an earlier test of the same process may have registered it already.
    EXPECT_GE(1u, CountOf(log, "Exit handler registered.")) << log;
}

TEST(EntryPointTest, EntryAndExitLinesOnlyAtTraceLevelAndOneErrorLineForAnUnknownHandle)
{
    struct Case
    {
        const char* m_logLevel;
        bool m_hasEntryLines;
    };
    const Case cases[] = {{"LogLevel=6", true}, {"LogLevel=5", false}};
    for (const Case& row : cases)
    {
        SQLINTEGER version = 0;
        const std::string log =
            ReadDriverLogOf(row.m_logLevel,
                            [&version](ExportsScope& io_scope)
                            {
                                const SQLHENV environment = io_scope.AllocEnvironment();
                                const SQLHDBC connection = io_scope.AllocConnection(environment);
                                EXPECT_EQ(SQL_SUCCESS, SQLGetEnvAttr(environment, SQL_ATTR_ODBC_VERSION,
                                                                     &version, 0, nullptr));
                                // A connection handle used as a statement handle.
                                EXPECT_EQ(SQL_INVALID_HANDLE, SQLExecute(connection));
                                EXPECT_TRUE(ReadRecords(SQL_HANDLE_DBC, connection).empty());
                            });
        EXPECT_EQ(SQL_OV_ODBC3_80, version);
        EXPECT_EQ(row.m_hasEntryLines, Contains(log, "CInterface::SQLGetEnvAttr: +++++ enter +++++")) << log;
        EXPECT_EQ(row.m_hasEntryLines, Contains(log, "CInterface::SQLGetEnvAttr: ----- exit -----")) << log;
        EXPECT_EQ(1u, CountOf(log, "CInterface::SQLExecute: Invalid statement handle.")) << log;
    }
}

// The floating-point state of the calling thread: the exception masks and rounding of MXCSR and of the x87
// control word, and MXCSR's exception flags.
struct FPState
{
    std::uint32_t m_mxcsr;
    std::uint16_t m_x87ControlWord;

    static FPState Read()
    {
        FPState state{_mm_getcsr(), 0};
        __asm__ __volatile__("fnstcw %0" : "=m"(state.m_x87ControlWord));
        return state;
    }

    void Write() const
    {
        _mm_setcsr(m_mxcsr);
        __asm__ __volatile__("fldcw %0" : : "m"(m_x87ControlWord));
    }
};

TEST(FPExceptionGuardTest, InsideACallEveryExceptionIsMaskedAndTheApplicationsControlWordsComeBack)
{
    struct Case
    {
        const char* m_setting;
        bool m_isGuarded;
    };
    const Case cases[] = {
        {"", true}, {"SkipFPExceptionDisable=no", true}, {"SkipFPExceptionDisable=1", false}};
    for (const Case& row : cases)
    {
        ExportsScope scope(std::string(row.m_setting) + "\nEventHandler=1");
        const SQLHENV environment = scope.AllocEnvironment();

        // The application unmasks division by zero (SSE and x87) and invalid operations (SSE), rounds SSE
        // results toward zero and has no exception flag pending.
        const FPState original = FPState::Read();
        FPState application = original;
        application.m_mxcsr = ((original.m_mxcsr & ~0x3Fu) & ~0x0280u) | 0x6000u;
        application.m_x87ControlWord = original.m_x87ControlWord & ~0x0004u;
        TestDSIDriverControl::ClearCalls();

        application.Write();
        SQLINTEGER version = 0;
        const SQLRETURN result = SQLGetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, &version, 0, nullptr);
        const FPState after = FPState::Read();
        original.Write();

        EXPECT_EQ(SQL_SUCCESS, result) << row.m_setting;
        const std::vector<std::string> events = CallsStartingWith("Event 2");
        ASSERT_EQ(1u, events.size()) << row.m_setting;
        EXPECT_EQ(row.m_isGuarded ? "Event 2 masks=1f80/3f" : "Event 2 masks=1d00/3b", events[0])
            << row.m_setting;
        if (row.m_isGuarded)
        {
            // Masks and rounding back, and no flag raised inside the call left pending.
            EXPECT_EQ(application.m_mxcsr, after.m_mxcsr) << std::hex << after.m_mxcsr;
        }
        else
        {
            EXPECT_EQ(application.m_mxcsr & ~0x3Fu, after.m_mxcsr & ~0x3Fu) << std::hex << after.m_mxcsr;
        }
        EXPECT_EQ(application.m_x87ControlWord, after.m_x87ControlWord) << std::hex << after.m_x87ControlWord;
    }
}

TEST(EventHandlerTest, ACallOnAHandleIsFramedByItsStartAndEndEvents)
{
    ExportsScope scope("EventHandler=1");
    const SQLHENV environment = scope.AllocEnvironment();
    const SQLHDBC connection = scope.AllocConnection(environment);
    SQLHDBC second = SQL_NULL_HDBC;
    SQLWCHAR text[64];
    SQLSMALLINT length = 0;

    struct Case
    {
        const char* m_description;
        std::function<void()> m_call;
        std::vector<std::string> m_events;
    };
    const std::vector<Case> cases = {
        {"SQLSetEnvAttr",
         [&] {
             SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
         },
         {"Event 2", "Event 5 1019"}},
        {"SQLAllocHandle(SQL_HANDLE_DBC)",
         [&] { SQLAllocHandle(SQL_HANDLE_DBC, environment, &second); },
         {"Event 2", "Event 5 1001"}},
        // A failing call ends too.
        {"SQLGetInfoW",
         [&] { SQLGetInfoW(connection, SQL_DRIVER_NAME, text, sizeof text, &length); },
         {"Event 3", "Event 5 45"}},
        {"SQLFreeHandle(SQL_HANDLE_DBC)",
         [&] { SQLFreeHandle(SQL_HANDLE_DBC, second); },
         {"Event 3", "Event 5 1006"}},
        {"SQLGetDiagRecW",
         [&] { SQLGetDiagRecW(SQL_HANDLE_DBC, connection, 1, text, nullptr, text, 64, &length); },
         {}},
        {"SQLSetConnectAttrW",
         [&] { SQLSetConnectAttrW(connection, SQL_ATTR_LOGIN_TIMEOUT, nullptr, 0); },
         {}},
        {"an unknown handle",
         [&] { SQLGetInfoW(environment, SQL_DRIVER_NAME, text, sizeof text, &length); },
         {}}};
    for (const Case& row : cases)
    {
        TestDSIDriverControl::ClearCalls();
        row.m_call();
        std::vector<std::string> events;
        for (const std::string& call : CallsStartingWith("Event"))
            events.push_back(Contains(call, "masks=") ? call.substr(0, call.find(" masks=")) : call);
        EXPECT_EQ(row.m_events, events) << row.m_description;
    }
}
} // namespace
} // namespace EntryPointTestFile
