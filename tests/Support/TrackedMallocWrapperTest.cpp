#include "Support/TrackedMallocWrapper.h"

#include "Tools/Trace.h"

#include "TestUtils/TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <unistd.h>

namespace TrackedMallocWrapperTestFile
{
using namespace Velmo::Support;

namespace
{
class TrackedMallocWrapperTest : public ::testing::Test
{
  protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(TrackedMallocWrapperTest, MallocReallocFreeKeepTheListExact)
{
    TrackedMallocWrapper wrapper;
    void* a = wrapper.Malloc(16);
    void* b = wrapper.Malloc(32);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(wrapper.GetAllocationCount(), 2u);
    memset(a, 'a', 16);

    void* grown = wrapper.Realloc(a, 100000);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(wrapper.GetAllocationCount(), 2u);
    EXPECT_EQ(static_cast<char*>(grown)[15], 'a');

    EXPECT_EQ(wrapper.Realloc(b, 0), nullptr); // freed
    EXPECT_EQ(wrapper.GetAllocationCount(), 1u);

    wrapper.Free(nullptr);
    wrapper.Free(grown);
    EXPECT_EQ(wrapper.GetAllocationCount(), 0u);
}

TEST_F(TrackedMallocWrapperTest, MallocOfZeroTracksOnlyANonNullBlock)
{
    TrackedMallocWrapper wrapper;
    void* p = wrapper.Malloc(0);
    EXPECT_EQ(wrapper.GetAllocationCount(), p ? 1u : 0u);
    wrapper.Free(p);
    EXPECT_EQ(wrapper.GetAllocationCount(), 0u);
}

TEST_F(TrackedMallocWrapperTest, DestructorFreesWhatIsLeft)
{
    // LeakSanitizer fails the run if these blocks are not freed.
    TrackedMallocWrapper wrapper;
    for (int i = 0; i < 10; ++i)
        wrapper.Malloc(static_cast<size_t>(i) * 100 + 1);
    void* middle = wrapper.Malloc(7);
    wrapper.Malloc(8);
    wrapper.Free(middle);
    EXPECT_EQ(wrapper.GetAllocationCount(), 11u);
}

TEST_F(TrackedMallocWrapperTest, UntrackedPointersAreFatal)
{
    TrackedMallocWrapper wrapper;
    int local = 0;
    EXPECT_EXIT(wrapper.Free(&local), ::testing::KilledBySignal(SIGABRT),
                "Assertion Failed: it != m_allocatedBlocks.end\\(\\)");
    EXPECT_EXIT(wrapper.Realloc(nullptr, 8), ::testing::KilledBySignal(SIGABRT),
                "Assertion Failed: it != m_allocatedBlocks.end\\(\\)");
    void* p = wrapper.Malloc(8);
    wrapper.Free(p);
    EXPECT_EXIT(wrapper.Free(p), ::testing::KilledBySignal(SIGABRT), "it != m_allocatedBlocks.end");
}

// Out-of-memory and leak reports run in a child process: it gets its own sanitizer options and its own trace.
TEST_F(TrackedMallocWrapperTest, OutOfMemoryKeepsTheOldBlockAndLeaksAreTracedOldestFirst)
{
    std::string base = Velmo::TestUtils::ExecutableFolder();
    ASSERT_FALSE(base.empty());
    base += "/trace_TrackedMallocWrapper";
    unlink((base + ".log").c_str());
    // Inherited by the re-executed child, so that an impossible size gives null instead of a sanitizer
    // report.
    setenv("ASAN_OPTIONS", "allocator_may_return_null=1", 1);

    const std::string setting = "1n:" + base;
    const auto child = [&]
    {
        Velmo::_velmo_trace_check(setting.c_str());
        std::string leaked;
        {
            TrackedMallocWrapper wrapper;
            void* a = wrapper.Malloc(10);
            void* b = wrapper.Malloc(20);
            void* c = wrapper.Malloc(30);
            memset(b, 'b', 20);
            try
            {
                wrapper.Malloc(SIZE_MAX - 4096);
                _exit(10);
            }
            catch (const std::bad_alloc&)
            {
            }
            try
            {
                wrapper.Realloc(b, SIZE_MAX - 4096);
                _exit(11);
            }
            catch (const std::bad_alloc&)
            {
            }
            if (wrapper.GetAllocationCount() != 3 || static_cast<char*>(b)[19] != 'b')
                _exit(12);
            wrapper.Free(b); // still tracked after the failed realloc
            char text[64];
            snprintf(text, sizeof text, "%p leaked\n%p leaked\n", a, c);
            std::ofstream(base + ".expected") << text;
        }
        fflush(nullptr);
        _exit(0);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
    unsetenv("ASAN_OPTIONS");

    const std::string text = Velmo::TestUtils::ReadWholeFile(base + ".log");
    const std::string expected = Velmo::TestUtils::ReadWholeFile(base + ".expected");
    EXPECT_NE(text.find("malloc(18446744073709547519) failed\n"), std::string::npos) << text;
    EXPECT_NE(text.find("realloc(0x"), std::string::npos) << text;
    // The two leak lines, oldest first, at the end of the trace.
    std::istringstream lines(text);
    std::string collected;
    for (std::string line; std::getline(lines, line);)
    {
        const size_t tab = line.find('\t');
        if (line.size() > 7 && line.compare(line.size() - 7, 7, " leaked") == 0 && tab != std::string::npos)
            collected += line.substr(tab + 1) + "\n";
    }
    EXPECT_EQ(collected, expected) << text;
}
} // namespace
} // namespace TrackedMallocWrapperTestFile
