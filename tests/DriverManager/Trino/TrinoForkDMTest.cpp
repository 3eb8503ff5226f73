// A process that forks while other threads are inside the driver, as Python's multiprocessing does on Linux:
// the child, whose only thread is the one that forked, allocates an environment, connects and queries through
// unixODBC (DMClient's "forkbeside", each child a round of its own, killed if it hangs). The parent's threads
// call the driver's library straight: unixODBC 2.3.11 has no fork handlers, and a child forked while one of
// its mutexes is held by another thread (each of its calls takes one) waits on that mutex for good.

#include "TrinoDMSupport.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace TrinoForkDMTestFile
{
namespace
{
using Velmo::TestUtils::ProcessResult;

class TrinoForkDMTest : public Velmo::TrinoDM::TrinoDMTest
{
};

// Four threads loop SQLGetInfo, SQLGetConnectAttr and the allocation and free of a statement and a
// descriptor on one connection of the driver's (every call looks its handle up; the allocations write the
// handle maps) while the main thread forks 20 times: every child connects and reads SELECT 1's answer, none
// hangs or dies, and the parent's threads keep calling without a failure. Not in a sanitizer's build: its
// allocator keeps no fork handlers, and a child forked while a parent thread refills one of its caches waits
// on the allocator's mutex for good (seen in 1 of 20 rounds).
TEST_F(TrinoForkDMTest, AChildForkedBesideCallsUnderWayConnectsAndQueries)
{
    if (!std::string(VELMO_SANITIZER_PRELOAD).empty())
        GTEST_SKIP() << "the sanitizer's allocator is not safe to fork beside threads that allocate";
    Start();
    const ProcessResult client =
        Client({"forkbeside", ConnectionString(), "20", "4", m_environment->GetLibraryPath()});
    EXPECT_CLEAN_RUN(client);
    EXPECT_TRUE(std::regex_search(
        client.m_stdout, std::regex("\nforkbeside rounds=20 clean=20 refused=0 hung=0 failed=0 deaths "
                                    "driver=0 unixodbc=0 other=0\n$")))
        << client.m_stdout;
    EXPECT_TRUE(std::regex_search(client.m_stdout, std::regex("\nparent calls=[1-9][0-9]* failed=0\n")))
        << client.m_stdout;
}
} // namespace
} // namespace TrinoForkDMTestFile
