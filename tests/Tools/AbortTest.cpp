#include "Tools/Abort.h"

#include <gtest/gtest.h>

#include <csignal>

namespace AbortTestFile
{
namespace
{
class AbortDeathTest : public ::testing::Test
{
  protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

void FailingCheck(int value)
{
    VELMO_ASSERT(value == 2);
}

TEST_F(AbortDeathTest, AssertWritesReasonStackAndModulesThenAborts)
{
    EXPECT_EXIT(FailingCheck(3), ::testing::KilledBySignal(SIGABRT),
                "velmo_abort\\(\\) called from void AbortTestFile::\\{anonymous\\}::FailingCheck\\(int\\) at "
                ".*AbortTest.cpp:[0-9]+ for "
                "reason: Assertion Failed: value == 2\n"
                "Current stack trace:\n\tat 0x[0-9a-f]{16}.*\n"
                "Modules loaded in current process:\n"
                ".*\tName:\"test_Tools\" Path:\"/.*/test_Tools\" BaseAddress:0x[0-9a-f]+ Size:0x[0-9A-F]+\n"
                ".*<END OF MODULE LIST>\n");
    FailingCheck(2);
}

TEST_F(AbortDeathTest, FatalWithOwnMessageAndLongReason)
{
    EXPECT_EXIT(VELMO_FATAL("code %d: %s", 17, std::string(5000, 'r').c_str()),
                ::testing::KilledBySignal(SIGABRT), "for reason: code 17: r{5000}\n");
    EXPECT_EXIT(::Velmo::velmo_abort(nullptr, "f.cpp", 3, "plain"), ::testing::KilledBySignal(SIGABRT),
                "velmo_abort\\(\\) called from <UNKNOWN> at f.cpp:3 for reason: plain\n");
    EXPECT_EXIT(::Velmo::velmo_abort("Fn", "f.cpp", 3, "%s", "%s %d"), ::testing::KilledBySignal(SIGABRT),
                "called from Fn\\(\\) at f.cpp:3 for reason: %s %d\n");
    // Percent signs in the function or file name are text, not directives.
    EXPECT_EXIT(::Velmo::velmo_abort("operator%s%n", "100%s%n/f.cpp", 4, "why"),
                ::testing::KilledBySignal(SIGABRT),
                "called from operator%s%n\\(\\) at 100%s%n/f.cpp:4 for reason: why\n");
}

TEST_F(AbortDeathTest, TAbortReport)
{
    EXPECT_EXIT(VELMO_TASSERT(1 + 1 == 3), ::testing::KilledBySignal(SIGABRT),
                "^TABORT called at .*AbortTest.cpp:[0-9]+ in .*: \n\nAssertion failed: 1 \\+ 1 == 3\nCurrent "
                "stack trace:\n");
    EXPECT_EXIT(::Velmo::TAbort("Fn", "file.cpp", 9, "check text"), ::testing::KilledBySignal(SIGABRT),
                "^TABORT called at file.cpp:9 in Fn: Exception occurred while attempting to print/trace "
                "\\[check text\\]\n"
                "Current stack trace:\n");
}
} // namespace
} // namespace AbortTestFile
