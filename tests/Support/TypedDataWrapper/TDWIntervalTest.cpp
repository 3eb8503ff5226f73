#include "Support/Exceptions/InvalidArgumentException.h"
#include "Support/Exceptions/InvalidOperationException.h"
#include "Support/Murmur3Hash.h"
#include "Support/TypedDataWrapper/ConvertSlices.h"
#include "Support/TypedDataWrapper/TDWIntervalTypes.h"
#include "TDWTestHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace TDWIntervalTestFile
{
using namespace Velmo::Support;
using TDWTest::CatchError;

namespace
{
constexpr uint32_t ONES = 4294967295u;

TDWDaySecondInterval DaySecond(uint32_t d, uint32_t h, uint32_t m, uint32_t s, uint32_t f, bool negative)
{
    TDWDaySecondInterval value;
    value.m_day = d;
    value.m_hour = h;
    value.m_minute = m;
    value.m_second = s;
    value.m_fraction = f;
    value.m_isNegative = negative;
    return value;
}

TDWYearMonthInterval YearMonth(uint32_t y, uint32_t m, bool negative)
{
    TDWYearMonthInterval value;
    value.m_year = y;
    value.m_month = m;
    value.m_isNegative = negative;
    return value;
}

struct DaySecondCase
{
    const char* m_text;
    bool m_throws;                // with throwOnError
    TDWDaySecondInterval m_quiet; // result without throwOnError
    const char* m_errorParam;
};

const DaySecondCase DAY_SECOND_CASES[] = {
    {"1 02:03:04.5", false, DaySecond(1, 2, 3, 4, 5, false), ""},
    {"-1 02:03:04.5", false, DaySecond(1, 2, 3, 4, 5, true), ""},
    {"+1 02:03:04.5", false, DaySecond(1, 2, 3, 4, 5, false), ""},
    {"-0 00:00:00.0", false, DaySecond(0, 0, 0, 0, 0, false), ""},
    {"1 2:3:4.5", false, DaySecond(1, 2, 3, 4, 5, false), ""},
    {"1 02:03:04.000000001", false, DaySecond(1, 2, 3, 4, 1, false), ""},
    {"999999999 23:59:59.999999999", false, DaySecond(999999999, 23, 59, 59, 999999999, false), ""},
    {"1 02:03:04", true, DaySecond(ONES, ONES, ONES, ONES, ONES, false), "1 02:03:04"},
    {"-1 02:03:04", true, DaySecond(ONES, ONES, ONES, ONES, ONES, true), "1 02:03:04"},
    {"1 02:03:04:5", true, DaySecond(ONES, ONES, ONES, ONES, ONES, false), "1 02:03:04:5"},
    {"1 24:00:00.0", true, DaySecond(1, 24, 0, 0, 0, false), "1 24:00:00.0"},
    {"1 00:60:00.0", true, DaySecond(1, 0, 60, 0, 0, false), "1 00:60:00.0"},
    {"1 00:00:60.0", true, DaySecond(1, 0, 0, 60, 0, false), "1 00:00:60.0"},
    {"1000000000 00:00:00.0", true, DaySecond(1000000000, 0, 0, 0, 0, false), "1000000000 00:00:00.0"},
    {"1 02:03:04.", true, DaySecond(ONES, ONES, ONES, ONES, ONES, false), "1 02:03:04."},
    {" 02:03:04.5", true, DaySecond(ONES, ONES, ONES, ONES, ONES, false), " 02:03:04.5"},
    {"1 02:0x:04.5", true, DaySecond(ONES, ONES, ONES, ONES, ONES, false), "1 02:0x:04.5"},
    {"4294967296 00:00:00.0", true, DaySecond(ONES, ONES, ONES, ONES, ONES, false), "4294967296 00:00:00.0"},
    {"", true, DaySecond(ONES, ONES, ONES, ONES, ONES, false), ""},
};
} // namespace

TEST(TDWDaySecondIntervalTest, SetParsesAndChecksRanges)
{
    for (const DaySecondCase& c : DAY_SECOND_CASES)
    {
        SCOPED_TRACE(c.m_text);
        const size_t length = std::strlen(c.m_text);

        TDWDaySecondInterval thrown = DaySecond(7, 7, 7, 7, 7, true);
        const auto error = CatchError([&] { thrown.Set(c.m_text, length, true); });
        EXPECT_EQ(c.m_throws, error.m_thrown);
        if (error.m_thrown)
        {
            EXPECT_EQ("InvalidDaySecondIntervalValue", error.m_key);
            ASSERT_EQ(1u, error.m_params.size());
            EXPECT_EQ(c.m_errorParam, error.m_params[0]);
        }
        else
        {
            EXPECT_EQ(c.m_quiet, thrown);
        }

        TDWDaySecondInterval quiet = DaySecond(7, 7, 7, 7, 7, true);
        quiet.Set(c.m_text, length, false);
        EXPECT_EQ(c.m_quiet, quiet);
    }
}

TEST(TDWDaySecondIntervalTest, ScanStopsAtNul)
{
    const char text[] = "1 02:03\0:04.5";
    TDWDaySecondInterval value;
    value.Set(text, sizeof(text) - 1, false);
    EXPECT_EQ(DaySecond(ONES, ONES, ONES, ONES, ONES, false), value);
    const auto error = CatchError([&] { value.Set(text, sizeof(text) - 1, true); });
    ASSERT_EQ(1u, error.m_params.size());
    EXPECT_EQ("1 02:03", error.m_params[0]);
}

TEST(TDWDaySecondIntervalTest, ToStringPrintsAndRefuses)
{
    struct
    {
        TDWDaySecondInterval m_value;
        int m_precision; // -1: the overload without precision
        bool m_always;
        const char* m_expected;
    } const cases[] = {
        {DaySecond(1, 2, 3, 4, 0, true), 0, false, "-1 02:03:04"},
        {DaySecond(1, 2, 3, 4, 5, false), 3, false, "1 02:03:04.005"},
        {DaySecond(1, 2, 3, 4, 0, false), 3, true, "1 02:03:04.000"},
        {DaySecond(1, 2, 3, 4, 0, false), 3, false, "1 02:03:04"},
        {DaySecond(999999999, 23, 59, 59, 999999999, true), 9, false, "-999999999 23:59:59.999999999"},
        {DaySecond(1, 2, 3, 4, 0, false), -1, false, "1 02:03:04"},
        {DaySecond(1, 2, 3, 4, 5, false), -1, false, "1 02:03:04.5"},
        {DaySecond(0, 0, 0, 0, 1234, false), -1, false, "0 00:00:00.1234"},
    };
    for (const auto& c : cases)
    {
        std::string text;
        if (c.m_precision < 0)
        {
            EXPECT_EQ(c.m_expected, c.m_value.ToString(text));
        }
        else
        {
            EXPECT_EQ(c.m_expected,
                      c.m_value.ToString(text, static_cast<uint16_t>(c.m_precision), c.m_always));
        }
    }

    // A precision wider than any local buffer.
    std::string text;
    EXPECT_EQ("0 00:00:00." + std::string(69, '0') + "5",
              DaySecond(0, 0, 0, 0, 5, false).ToString(text, 70, false));
    EXPECT_THROW(DaySecond(1, 2, 3, 4, 1234, false).ToString(text, 3, false), InvalidArgumentException);
    EXPECT_THROW(DaySecond(1, 24, 0, 0, 0, false).ToString(text, 3, false), InvalidOperationException);
    EXPECT_THROW(DaySecond(1000000000, 0, 0, 0, 0, false).ToString(text), InvalidOperationException);
    const auto error = CatchError([&] { DaySecond(1, 0, 60, 0, 0, false).ToString(text); });
    ASSERT_EQ(3u, error.m_params.size());
    EXPECT_EQ("ToString", error.m_params[0]);
}

namespace
{
struct YearMonthCase
{
    const char* m_text;
    uint32_t m_precision;
    const char* m_errorKey; // with throwOnError ("" when accepted)
    const char* m_errorParam;
    TDWYearMonthInterval m_quiet; // result without throwOnError
};

const YearMonthCase YEAR_MONTH_CASES[] = {
    {"1-2", 9, "", "", YearMonth(1, 2, false)},
    {"-1-11", 9, "", "", YearMonth(1, 11, true)},
    {"+1-11", 9, "", "", YearMonth(1, 11, false)},
    {"-0-0", 9, "", "", YearMonth(0, 0, false)},
    {"999999999-11", 9, "", "", YearMonth(999999999, 11, false)},
    {"99-4", 2, "", "", YearMonth(99, 4, false)},
    {"1-12", 9, "InvalidYearMonthIntervalValue", "1-12", YearMonth(1, 12, false)},
    {"1", 9, "InvalidYearMonthIntervalValue", "1", YearMonth(ONES, ONES, false)},
    {"1-2-3", 9, "InvalidYearMonthIntervalValue", "1-2-3", YearMonth(ONES, ONES, false)},
    {"-1", 9, "InvalidYearMonthIntervalValue", "1", YearMonth(ONES, ONES, true)},
    {"a-2", 9, "InvalidYearMonthIntervalValue", "a-2", YearMonth(ONES, ONES, false)},
    {"1-", 9, "InvalidYearMonthIntervalValue", "1-", YearMonth(ONES, ONES, false)},
    {"1000000000-0", 9, "LeadingPrecisionExceeded", "9", YearMonth(ONES, ONES, false)},
    {"123-4", 2, "LeadingPrecisionExceeded", "2", YearMonth(ONES, ONES, false)},
    {"10-4", 1, "LeadingPrecisionExceeded", "1", YearMonth(ONES, ONES, false)},
};
} // namespace

TEST(TDWYearMonthIntervalTest, SetParsesAndChecksRanges)
{
    for (const YearMonthCase& c : YEAR_MONTH_CASES)
    {
        SCOPED_TRACE(std::string(c.m_text) + " P=" + std::to_string(c.m_precision));
        const size_t length = std::strlen(c.m_text);

        TDWYearMonthInterval thrown = YearMonth(7, 7, true);
        const auto error = CatchError([&] { thrown.Set(c.m_text, length, c.m_precision, true); });
        if (0 == std::strlen(c.m_errorKey))
        {
            ASSERT_FALSE(error.m_thrown) << error.m_key;
            EXPECT_EQ(c.m_quiet, thrown);
        }
        else
        {
            ASSERT_TRUE(error.m_thrown);
            EXPECT_EQ(c.m_errorKey, error.m_key);
            ASSERT_EQ(1u, error.m_params.size());
            EXPECT_EQ(c.m_errorParam, error.m_params[0]);
        }

        TDWYearMonthInterval quiet = YearMonth(7, 7, true);
        quiet.Set(c.m_text, length, c.m_precision, false);
        EXPECT_EQ(c.m_quiet, quiet);

        if (9 == c.m_precision)
        {
            TDWYearMonthInterval shortForm = YearMonth(7, 7, true);
            shortForm.Set(c.m_text, length, false);
            EXPECT_EQ(c.m_quiet, shortForm);
        }
    }
}

TEST(TDWYearMonthIntervalTest, ToStringPrintsAndRefuses)
{
    std::string text;
    EXPECT_EQ("1-02", YearMonth(1, 2, false).ToString(text));
    EXPECT_EQ("-1-02", YearMonth(1, 2, true).ToString(text));
    EXPECT_EQ("999999999-11", YearMonth(999999999, 11, false).ToString(text));
    EXPECT_THROW(YearMonth(1, 12, false).ToString(text), InvalidOperationException);
    EXPECT_THROW(YearMonth(1000000000, 0, false).ToString(text), InvalidOperationException);
}

TEST(TDWIntervalTest, DefaultsAreZeroAndPositive)
{
    EXPECT_EQ(DaySecond(0, 0, 0, 0, 0, false), TDWDaySecondInterval());
    EXPECT_EQ(YearMonth(0, 0, false), TDWYearMonthInterval());
    const TDWHourSecondInterval hs;
    EXPECT_EQ(0u, hs.m_hour + hs.m_minute + hs.m_second + hs.m_fraction);
    EXPECT_FALSE(hs.m_isNegative);
    const TDWSingleFieldInterval single;
    EXPECT_EQ(0u, single.m_value);
    EXPECT_FALSE(single.m_isNegative);
}

TEST(TDWIntervalTest, RecordValidityIgnoresTheFraction)
{
    TDWSingleFieldInterval single;
    single.m_value = 999999999;
    EXPECT_TRUE(single.IsValid());
    single.m_value = 1000000000;
    EXPECT_FALSE(single.IsValid());

    TDWSecondInterval second;
    second.m_second = 999999999;
    second.m_fraction = ONES;
    EXPECT_TRUE(second.IsValid());

    TDWDayHourInterval dh;
    dh.m_hour = 23;
    EXPECT_TRUE(dh.IsValid());
    dh.m_hour = 24;
    EXPECT_FALSE(dh.IsValid());

    TDWHourMinuteInterval hm;
    hm.m_hour = 999999999;
    hm.m_minute = 59;
    EXPECT_TRUE(hm.IsValid());
    hm.m_minute = 60;
    EXPECT_FALSE(hm.IsValid());

    TDWDayMinuteInterval dm;
    dm.m_minute = 60;
    EXPECT_FALSE(dm.IsValid());

    TDWMinuteSecondInterval ms;
    ms.m_minute = 999999999;
    ms.m_second = 59;
    ms.m_fraction = ONES;
    EXPECT_TRUE(ms.IsValid());
    ms.m_second = 60;
    EXPECT_FALSE(ms.IsValid());

    TDWHourSecondInterval hs;
    hs.m_hour = 999999999;
    hs.m_minute = 59;
    hs.m_second = 59;
    hs.m_fraction = ONES;
    EXPECT_TRUE(hs.IsValid());
    hs.m_second = 60;
    EXPECT_FALSE(hs.IsValid());

    TDWDaySecondInterval ds = DaySecond(999999999, 23, 59, 59, ONES, false);
    EXPECT_TRUE(ds.IsValid());
    ds.m_hour = 24;
    EXPECT_FALSE(ds.IsValid());
}

TEST(TDWIntervalTest, FreeValidityChecks)
{
    constexpr uint32_t MAX = 999999999;
    EXPECT_TRUE(IsValidSingleFieldInterval(MAX));
    EXPECT_FALSE(IsValidSingleFieldInterval(MAX + 1));
    EXPECT_TRUE(IsValidYearMonthInterval(MAX, 11));
    EXPECT_FALSE(IsValidYearMonthInterval(MAX, 12));
    EXPECT_FALSE(IsValidYearMonthInterval(MAX + 1, 0));
    EXPECT_TRUE(IsValidDayHourInterval(MAX, 23));
    EXPECT_FALSE(IsValidDayHourInterval(MAX, 24));
    EXPECT_TRUE(IsValidDayMinuteInterval(MAX, 23, 59));
    EXPECT_FALSE(IsValidDayMinuteInterval(MAX, 23, 60));
    EXPECT_TRUE(IsValidHourMinuteInterval(MAX, 59));
    EXPECT_FALSE(IsValidHourMinuteInterval(MAX + 1, 59));
    EXPECT_TRUE(IsValidHourSecondInterval(MAX, 59, 59, MAX));
    EXPECT_FALSE(IsValidHourSecondInterval(MAX, 59, 59, MAX + 1));
    EXPECT_FALSE(IsValidHourSecondInterval(MAX, 60, 59, 0));
    EXPECT_TRUE(IsValidMinuteSecondInterval(MAX, 59, MAX));
    EXPECT_FALSE(IsValidMinuteSecondInterval(MAX, 59, MAX + 1));
    EXPECT_FALSE(IsValidMinuteSecondInterval(MAX, 60, 0));
    EXPECT_TRUE(IsValidSecondInterval(MAX, MAX));
    EXPECT_FALSE(IsValidSecondInterval(MAX, MAX + 1));
    EXPECT_FALSE(IsValidSecondInterval(MAX + 1, 0));
    EXPECT_TRUE(IsValidDaySecondInterval(MAX, 23, 59, 59, MAX));
    EXPECT_FALSE(IsValidDaySecondInterval(MAX, 23, 59, 59, MAX + 1));
    EXPECT_FALSE(IsValidDaySecondInterval(MAX, 23, 59, 60, 0));
}

TEST(TDWIntervalTest, HashesCoverFieldsThenSign)
{
    const unsigned char image[21] = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0, 1};
    EXPECT_EQ(Murmur3Hash64(image, 21, 9), Hash(DaySecond(1, 2, 3, 4, 5, true), 9));
    EXPECT_NE(Hash(DaySecond(1, 2, 3, 4, 5, true), 9), Hash(DaySecond(1, 2, 3, 4, 5, false), 9));

    const unsigned char ymImage[9] = {0x0A, 0, 0, 0, 0x0B, 0, 0, 0, 0};
    EXPECT_EQ(Murmur3Hash64(ymImage, 9, 0), Hash(YearMonth(10, 11, false), 0));

    TDWSingleFieldInterval single;
    single.m_value = 0x01020304;
    single.m_isNegative = true;
    const unsigned char singleImage[5] = {4, 3, 2, 1, 1};
    EXPECT_EQ(Murmur3Hash64(singleImage, 5, 3), Hash(single, 3));

    TDWMinuteSecondInterval ms;
    ms.m_minute = 1;
    ms.m_second = 2;
    ms.m_fraction = 3;
    const unsigned char msImage[13] = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0};
    EXPECT_EQ(Murmur3Hash64(msImage, 13, 3), Hash(ms, 3));

    TDWHourSecondInterval hs;
    hs.m_hour = 1;
    hs.m_minute = 2;
    hs.m_second = 3;
    hs.m_fraction = 4;
    hs.m_isNegative = true;
    const unsigned char hsImage[17] = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 1};
    EXPECT_EQ(Murmur3Hash64(hsImage, 17, 3), Hash(hs, 3));
}

TEST(ConvertSlicesTest, SplitsAtSeparators)
{
    uint32_t a = 9, b = 9, c = 9;
    const char* text = "12:345:6";
    const size_t indices[] = {2, 6};
    ConvertSlices(text, 8, indices, 2, {&a, &b, &c});
    EXPECT_EQ(12u, a);
    EXPECT_EQ(345u, b);
    EXPECT_EQ(6u, c);

    ConvertSlices("77", 2, indices, 0, {&a, &b, &c});
    EXPECT_EQ(77u, a);
    EXPECT_EQ(0u, b);
    EXPECT_EQ(0u, c);

    const size_t one[] = {1};
    EXPECT_THROW(ConvertSlices("1:", 2, one, 1, {&a, &b}), ErrorException);
}

TEST(ConvertSlicesDeathTest, TooManySeparatorsIsFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    uint32_t a = 0, b = 0;
    const size_t indices[] = {1, 3};
    EXPECT_DEATH(ConvertSlices("1:2:3", 5, indices, 2, {&a, &b}), "N > in_count");
    EXPECT_DEATH(ConvertSlices(nullptr, 5, indices, 1, {&a, &b}), "in_source");
}

TEST(TDWIntervalDeathTest, NullTextIsFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TDWDaySecondInterval ds;
    EXPECT_DEATH(ds.Set(nullptr, 0, false), "in_value");
    TDWYearMonthInterval ym;
    EXPECT_DEATH(ym.Set(nullptr, 0, false), "in_value");
}
} // namespace TDWIntervalTestFile
