#include "DriverSupport/GeneralUtils/DSConversionUtils.h"

#include "DriverSupport/GeneralUtils/CacheTestUtils.h"
#include "Support/PlatformAbstraction/Files/FileTestUtils.h"

#include <gtest/gtest.h>

#include <ctime>

namespace Velmo::DriverSupport::DSConversionUtilsTestFile
{
namespace
{
TEST(DSConversionUtilsTest, SecondsAreMillisecondsRoundedDown)
{
    CacheTest::ScopedFakeClock clock(0);
    Support::FileTest::RecordingLogger log;
    for (const std::uint64_t ms : {0ull, 999ull, 1000ull, 1999ull, 1700000000123ull, 18446744073709551615ull})
    {
        CacheTest::g_fakeNowMs = ms;
        EXPECT_EQ(ms, DSConversionUtils::GetCurrTimeAsNumMsSinceEpochUTC(&log));
        EXPECT_EQ(ms / 1000, DSConversionUtils::GetCurrTimeAsUnixTimestamp(&log));
    }
    EXPECT_EQ(12u, log.Count(Support::LOG_DEBUG,
                             "The current time in number of milliseconds since Jan 1, 1970 (UTC) is: "));
}

TEST(DSConversionUtilsTest, TheSystemClockIsUTCSince1970AndComesBack)
{
    {
        CacheTest::ScopedFakeClock clock(5);
        EXPECT_EQ(5u, DSConversionUtils::GetCurrTimeAsUnixTimestamp(nullptr));
    }
    const auto before = static_cast<std::uint64_t>(std::time(nullptr));
    const std::uint64_t now = DSConversionUtils::GetCurrTimeAsUnixTimestamp(nullptr);
    const auto after = static_cast<std::uint64_t>(std::time(nullptr));
    EXPECT_LE(before, now);
    EXPECT_GE(after, now);

    // Null puts the system clock back.
    DSConversionUtils::SetClockFunction([] { return std::uint64_t{7000}; });
    EXPECT_EQ(7u, DSConversionUtils::GetCurrTimeAsUnixTimestamp(nullptr));
    DSConversionUtils::SetClockFunction(nullptr);
    EXPECT_LE(before, DSConversionUtils::GetCurrTimeAsUnixTimestamp(nullptr));
}
} // namespace
} // namespace Velmo::DriverSupport::DSConversionUtilsTestFile
