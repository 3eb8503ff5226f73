// The shipped driver's life in one process: many connect-query-disconnect cycles leave no leak and no worker
// thread, and a driver entry with DontDLClose=0 lets the Driver Manager unload the library after a query.

#include "TrinoDMSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
using Velmo::TestUtils::CountOf;
using Velmo::TestUtils::OdbcTestEnvironment;
using Velmo::TestUtils::ProcessResult;

class TrinoLifecycleDMTest : public Velmo::TrinoDM::TrinoDMTest
{
  protected:
    // ICU's i18n library, beside its common library.
    static std::string I18nLibrary()
    {
        std::string path = VELMO_ICU_LIBRARY;
        path.replace(path.rfind("libicuuc"), 8, "libicui18n");
        return path;
    }
};

TEST_F(TrinoLifecycleDMTest, CyclesOfConnectQueryDisconnectLeaveNoLeakAndNoThread)
{
    // Pages of 7 rows: every query's pages after the first come through the background fetch.
    Start({"--rows-per-page", "7"}, {}, {"LogLevel=3"});
    struct Case
    {
        const char* m_description;
        const char* m_driver;
        int m_cycles;
        int m_mapped;
    };
    // The kept library shows growth over many cycles; the unloaded one shows that a query leaves nothing that
    // keeps it mapped, and what each load leaves. ICU and the installer library stay loaded, as in the
    // driver's load cycles: ICU's i18n library too, whose time-zone caches (filled by the connect's time
    // zone) live as long as it does.
    const Case cases[] = {{"kept loaded", OdbcTestEnvironment::SHIPPED_DRIVER, 200, 1},
                          {"unloaded (DontDLClose=0)", OdbcTestEnvironment::SHIPPED_UNLOAD_DRIVER, 10, 0}};
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.m_description);
        const std::string keys = ConnectionString().substr(ConnectionString().find(';'));
        const ProcessResult cycles =
            Client({"querycycles", std::string("DRIVER=") + row.m_driver + keys, std::to_string(row.m_cycles),
                    "SELECT * FROM memory.default.numbers", m_environment->GetLibraryPath(),
                    VELMO_ICU_LIBRARY, I18nLibrary(), VELMO_ODBCINST_LIBRARY});
        EXPECT_CLEAN_RUN(cycles);
        int threads = 0;
        int mapped = -1;
        long grown = -1;
        long later = -1;
        ASSERT_EQ(4, std::sscanf(cycles.m_stdout.c_str(), "threads=%d mapped=%d grown=%ld later=%ld",
                                 &threads, &mapped, &grown, &later))
            << cycles.m_stdout;
        EXPECT_EQ(1, threads);
        EXPECT_EQ(row.m_mapped, mapped);
        // Growth over the later half of the cycles, once what fills once or over a few cycles is in place
        // (the driver's settings and message files, ICU's caches). The bound holds for the sanitizer's count
        // of bytes and for the C library's count of chunks alike: a connection, a statement or a page kept
        // per cycle is kilobytes. Kept loaded, what remains is the installer library's (unixODBC keeps about
        // 90 bytes of each profile read); unloaded, each load also leaves what the C library and the
        // installer library record of it, and a little of the driver's start-up.
        const long laterCycles = row.m_cycles - row.m_cycles / 2;
        EXPECT_GT(((1 == row.m_mapped) ? 512L : 6L * 1024) * laterCycles, later) << "grown " << grown;
    }
    EXPECT_EQ(210u, CountOf(ReadRequests(), "\"body\": \"SELECT * FROM memory.default.numbers\""));
}
} // namespace
