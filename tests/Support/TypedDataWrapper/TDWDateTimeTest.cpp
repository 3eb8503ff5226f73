#include "Support/Exceptions/InvalidArgumentException.h"
#include "Support/Exceptions/InvalidOperationException.h"
#include "Support/Murmur3Hash.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWDateTimeUtilities.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "TDWTestHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>

namespace TDWDateTimeTestFile
{
using namespace Velmo::Support;
using TDWTest::CatchError;

namespace
{
constexpr const char* NONE = "";

// ---------------------------------------------------------------------------------------------------------
// Date
// ---------------------------------------------------------------------------------------------------------
struct DateCase
{
    const char* m_text;
    const char* m_errorKey; // "" when accepted
    int16_t m_year;
    uint16_t m_month;
    uint16_t m_day;
    bool m_valid;
};

const DateCase DATE_CASES[] = {
    {"2024-02-29", NONE, 2024, 2, 29, true},
    {"-0001-12-31", NONE, -1, 12, 31, true},
    {"0001-01-01", NONE, 1, 1, 1, true},
    {"9999-12-31", NONE, 9999, 12, 31, true},
    {"2023-02-29", NONE, 2023, 2, 29, false},
    {"2024-13-01", NONE, 2024, 13, 1, false},
    {"0000-01-01", NONE, 0, 1, 1, true},
    {"0000-02-29", NONE, 0, 2, 29, true},
    {"-0004-02-29", NONE, -4, 2, 29, true},
    {"-0001-02-29", NONE, -1, 2, 29, false},
    // Years beyond four digits after a sign, as ISO 8601 and the server write them.
    {"+10000-01-01", NONE, 10000, 1, 1, true},
    {"+32767-12-31", NONE, 32767, 12, 31, true},
    {"-10000-01-01", NONE, -10000, 1, 1, true},
    {"+010000-02-30", NONE, 10000, 2, 30, false},
    // The same years without a sign, as the driver writes them.
    {"10000-01-01", NONE, 10000, 1, 1, true},
    {"12024-01-01", NONE, 12024, 1, 1, true},
    {"32767-12-31", NONE, 32767, 12, 31, true},
    {"010000-02-30", NONE, 10000, 2, 30, false},
    {"32768-01-01", "DatetimeFieldOverflow", 0, 0, 0, false},
    {"+32768-01-01", "DatetimeFieldOverflow", 0, 0, 0, false},
    {"-99999999999-01-01", "DatetimeFieldOverflow", 0, 0, 0, false},
    {"+1000-01-01", "InvalidDateFormat", 0, 0, 0, false},
    {"+10000-1-01", "InvalidDateFormat", 0, 0, 0, false},
    {"+1a000-01-01", "InvalidDateFormat", 0, 0, 0, false},
    {"+10000-0a-01", "InvalidDateValue", 0, 0, 0, false},
    {"2024-1-01", "InvalidDateFormat", 0, 0, 0, false},
    {"2024/01/01", "InvalidDateFormat", 0, 0, 0, false},
    {"20240101", "InvalidDateFormat", 0, 0, 0, false},
    {"+2024-01-01", "InvalidDateFormat", 0, 0, 0, false},
    {"2024-01-01 ", "InvalidDateFormat", 0, 0, 0, false},
    {"", "InvalidDateFormat", 0, 0, 0, false},
    {"-", "InvalidDateFormat", 0, 0, 0, false},
    {"2a24-01-01", "InvalidDateValue", 0, 0, 0, false},
    {"2024-01-0a", "InvalidDateValue", 0, 0, 0, false},
    {"2024- 1-01", "InvalidDateValue", 0, 0, 0, false},
    {"-2024-0+-01", "InvalidDateValue", 0, 0, 0, false},
};
} // namespace

TEST(TDWDateTest, SetParsesShapeAndDigitsOnly)
{
    for (const DateCase& c : DATE_CASES)
    {
        SCOPED_TRACE(c.m_text);
        const size_t length = std::strlen(c.m_text);
        TDWDate date;
        const auto error = CatchError([&] { date.Set(c.m_text, length, true); });
        if (0 == std::strlen(c.m_errorKey))
        {
            ASSERT_FALSE(error.m_thrown) << error.m_key;
            EXPECT_EQ(c.m_year, date.m_year);
            EXPECT_EQ(c.m_month, date.m_month);
            EXPECT_EQ(c.m_day, date.m_day);
            EXPECT_EQ(c.m_valid, date.IsValid());
        }
        else
        {
            ASSERT_TRUE(error.m_thrown);
            EXPECT_EQ(c.m_errorKey, error.m_key);
            ASSERT_EQ(1u, error.m_params.size());
            EXPECT_EQ(c.m_text, error.m_params[0]);

            // Without throwing the invalid marker is stored.
            TDWDate quiet(2000, 1, 1);
            quiet.Set(c.m_text, length, false);
            EXPECT_EQ(TDWDate(32767, 65535, 65535), quiet);
            EXPECT_FALSE(quiet.IsValid());
        }
    }
}

TEST(TDWDateTest, NullTextIsAFormatError)
{
    TDWDate date;
    const auto error = CatchError([&] { date.Set(nullptr, 10, true); });
    EXPECT_TRUE(error.m_thrown);
    EXPECT_EQ("InvalidDateFormat", error.m_key);
    date.Set(nullptr, 10, false);
    EXPECT_EQ(TDWDate(32767, 65535, 65535), date);
}

TEST(TDWDateTest, LengthBoundsTheText)
{
    // Only the given length is read: the trailing characters are outside it.
    TDWDate date;
    date.Set("2024-05-06XYZ", 10, true);
    EXPECT_EQ(TDWDate(2024, 5, 6), date);
}

// ISO 8601's proleptic calendar: year 0 (1 BC) and the years below it are leap by the rule of the others.
TEST(TDWDateTest, ValidityRules)
{
    struct
    {
        int16_t m_year;
        uint16_t m_month;
        uint16_t m_day;
        bool m_valid;
    } const cases[] = {
        {0, 1, 1, true},       {10000, 1, 1, true},  {-10000, 1, 1, true}, {-9999, 1, 1, true},
        {32767, 12, 31, true}, {-32768, 1, 1, true}, {10000, 2, 29, true}, {10001, 2, 29, false},
        {2024, 0, 1, false},   {2024, 13, 1, false}, {2024, 1, 0, false},  {2024, 1, 31, true},
        {2024, 4, 31, false},  {1900, 2, 29, false}, {2000, 2, 29, true},  {2024, 2, 29, true},
        {2023, 2, 28, true},   {0, 2, 29, true},     {-1, 2, 29, false},   {-4, 2, 29, true},
        {-5, 2, 29, false},    {-100, 2, 29, false}, {-400, 2, 29, true},  {-2, 2, 29, false},
        {-32768, 2, 29, true},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.m_valid, IsValidDate(c.m_year, c.m_month, c.m_day))
            << c.m_year << "-" << c.m_month << "-" << c.m_day;
        EXPECT_EQ(c.m_valid, TDWDate(c.m_year, c.m_month, c.m_day).IsValid());
    }
}

TEST(TDWDateTest, ToStringFormatsAndRefusesInvalidDates)
{
    std::string text;
    EXPECT_EQ("2024-02-09", TDWDate(2024, 2, 9).ToString(text));
    EXPECT_EQ("-0001-12-31", TDWDate(-1, 12, 31).ToString(text));
    EXPECT_EQ("0042-01-01", TDWDate(42, 1, 1).ToString(text));
    EXPECT_EQ("0000-02-29", TDWDate(0, 2, 29).ToString(text));
    EXPECT_EQ("-0004-02-29", TDWDate(-4, 2, 29).ToString(text));

    const auto error = CatchError([&] { TDWDate(2023, 2, 29).ToString(text); });
    EXPECT_TRUE(error.m_thrown);
    EXPECT_EQ("InvalidOperation", error.m_key);
    ASSERT_EQ(3u, error.m_params.size());
    EXPECT_EQ("ToString", error.m_params[0]);
    EXPECT_THROW(TDWDate(2023, 2, 29).ToString(text), InvalidOperationException);
}

TEST(TDWDateTest, HashCoversTheSixByteImage)
{
    const TDWDate date(-2, 0x0304, 0x0506);
    const unsigned char image[6] = {0xFE, 0xFF, 0x04, 0x03, 0x06, 0x05};
    EXPECT_EQ(Murmur3Hash64(image, 6, 77), Hash(date, 77));
    EXPECT_NE(Hash(date, 77), Hash(TDWDate(-2, 0x0304, 0x0507), 77));
}

// ---------------------------------------------------------------------------------------------------------
// Time
// ---------------------------------------------------------------------------------------------------------
namespace
{
struct TimeCase
{
    const char* m_text;
    const char* m_errorKey;
    uint16_t m_hour;
    uint16_t m_minute;
    uint16_t m_second;
    uint32_t m_fraction;
    bool m_valid;
};

const TimeCase TIME_CASES[] = {
    {"12:34:56", NONE, 12, 34, 56, 0, true},
    {"12:34:56.1", NONE, 12, 34, 56, 100000000, true},
    {"12:34:56.123456789", NONE, 12, 34, 56, 123456789, true},
    {"12:34:56.000000005", NONE, 12, 34, 56, 5, true},
    {"00:00:61.5", NONE, 0, 0, 61, 500000000, true},
    {"24:00:00", NONE, 24, 0, 0, 0, false},
    {"12:60:61", NONE, 12, 60, 61, 0, false},
    {"12:34:56.1234567890", "InvalidTimeFormat", 0, 0, 0, 0, false},
    {"12:34:5", "InvalidTimeFormat", 0, 0, 0, 0, false},
    {"12-34-56", "InvalidTimeFormat", 0, 0, 0, 0, false},
    {"1:34:56.5", "InvalidTimeFormat", 0, 0, 0, 0, false},
    {"", "InvalidTimeFormat", 0, 0, 0, 0, false},
    {"12:34:56,", "InvalidTimeValue", 0, 0, 0, 0, false},
    {"12:34:56.", "InvalidTimeValue", 0, 0, 0, 0, false},
    {"12:34:56.12a", "InvalidTimeValue", 0, 0, 0, 0, false},
    {"12:34:56.-1", "InvalidTimeValue", 0, 0, 0, 0, false},
    {"1a:34:56", "InvalidTimeValue", 0, 0, 0, 0, false},
    {"12:34: 6", "InvalidTimeValue", 0, 0, 0, 0, false},
};
} // namespace

TEST(TDWTimeTest, SetParsesShapeAndDigitsOnly)
{
    for (const TimeCase& c : TIME_CASES)
    {
        SCOPED_TRACE(c.m_text);
        const size_t length = std::strlen(c.m_text);
        TDWTime time;
        const auto error = CatchError([&] { time.Set(c.m_text, length, true); });
        if (0 == std::strlen(c.m_errorKey))
        {
            ASSERT_FALSE(error.m_thrown) << error.m_key;
            EXPECT_EQ(TDWTime(c.m_hour, c.m_minute, c.m_second, c.m_fraction), time);
            EXPECT_EQ(c.m_valid, time.IsValid());
            EXPECT_EQ(c.m_valid, IsValidTime(c.m_hour, c.m_minute, c.m_second, c.m_fraction));
        }
        else
        {
            ASSERT_TRUE(error.m_thrown);
            EXPECT_EQ(c.m_errorKey, error.m_key);
            ASSERT_EQ(1u, error.m_params.size());
            EXPECT_EQ(c.m_text, error.m_params[0]);

            TDWTime quiet(1, 2, 3, 4);
            quiet.Set(c.m_text, length, false);
            EXPECT_EQ(TDWTime(65535, 65535, 65535, 4294967295u), quiet);
        }
    }
}

TEST(TDWTimeTest, DefaultIsMidnight)
{
    EXPECT_EQ(TDWTime(0, 0, 0, 0), TDWTime());
}

TEST(TDWTimeTest, ClockValidity)
{
    EXPECT_TRUE(IsValidTime(23, 59, 61, 999999999));
    EXPECT_FALSE(IsValidTime(24, 0, 0, 0));
    EXPECT_FALSE(IsValidTime(0, 60, 0, 0));
    EXPECT_FALSE(IsValidTime(0, 0, 62, 0));
    EXPECT_FALSE(IsValidTime(0, 0, 0, 1000000000));
}

TEST(TDWTimeTest, ToStringTruncatesTheFraction)
{
    struct
    {
        TDWTime m_time;
        uint16_t m_precision;
        bool m_always;
        const char* m_expected;
    } const cases[] = {
        {TDWTime(12, 34, 56, 123456789), 3, false, "12:34:56.123"},
        {TDWTime(12, 34, 56, 123456789), 9, false, "12:34:56.123456789"},
        {TDWTime(12, 34, 56, 999999999), 1, false, "12:34:56.9"},
        {TDWTime(12, 34, 56, 5), 3, false, "12:34:56.000"},
        {TDWTime(12, 34, 56, 0), 3, false, "12:34:56"},
        {TDWTime(12, 34, 56, 0), 3, true, "12:34:56.000"},
        {TDWTime(1, 2, 3, 500000000), 0, true, "01:02:03"},
        {TDWTime(23, 59, 61, 0), 0, false, "23:59:61"},
    };
    for (const auto& c : cases)
    {
        std::string text;
        EXPECT_EQ(c.m_expected, c.m_time.ToString(text, c.m_precision, c.m_always));
    }
}

TEST(TDWTimeTest, ToStringRefusesInvalidTimesAndWidePrecisions)
{
    std::string text;
    EXPECT_THROW(TDWTime(24, 0, 0, 0).ToString(text, 0, false), InvalidOperationException);
    const auto error = CatchError([&] { TDWTime(1, 2, 3, 0).ToString(text, 10, false); });
    EXPECT_EQ("InvalidArgument", error.m_key);
    EXPECT_EQ(2u, error.m_params.size());
    EXPECT_THROW(TDWTime(1, 2, 3, 0).ToString(text, 10, false), InvalidArgumentException);
}

// ---------------------------------------------------------------------------------------------------------
// Timestamp
// ---------------------------------------------------------------------------------------------------------
namespace
{
struct TimestampCase
{
    const char* m_text;
    const char* m_errorKey;
    const char* m_errorParam; // the text the error names
    TDWTimestamp m_expected;  // from a start value of 1999-09-09 09:09:09.9
};

const TDWTimestamp START(1999, 9, 9, 9, 9, 9, 9);

const TimestampCase TIMESTAMP_CASES[] = {
    {"2024-02-29 12:34:56.5", NONE, NONE, TDWTimestamp(2024, 2, 29, 12, 34, 56, 500000000)},
    {"2024-02-29 12:34:56", NONE, NONE, TDWTimestamp(2024, 2, 29, 12, 34, 56, 0)},
    {"-0001-01-02 00:00:01.000000001", NONE, NONE, TDWTimestamp(-1, 1, 2, 0, 0, 1, 1)},
    {"2024-02-29", NONE, NONE, TDWTimestamp(2024, 2, 29, 9, 9, 9, 9)},  // time fields kept
    {"2024-02-29 ", NONE, NONE, TDWTimestamp(2024, 2, 29, 0, 0, 0, 0)}, // time fields zeroed
    {"2024-13-45 25:61:61", NONE, NONE, TDWTimestamp(2024, 13, 45, 25, 61, 61, 0)},
    {"+10000-01-01 00:00:00.000", NONE, NONE, TDWTimestamp(10000, 1, 1, 0, 0, 0, 0)},
    {"-12345-06-07 08:09:10", NONE, NONE, TDWTimestamp(-12345, 6, 7, 8, 9, 10, 0)},
    {"+10000-01-01", NONE, NONE, TDWTimestamp(10000, 1, 1, 9, 9, 9, 9)},
    {"+40000-01-01 00:00:00", "DatetimeFieldOverflow", "+40000-01-01 00:00:00", START},
    {"+2024-02-29 00:00:00", "InvalidTimestampValue", "+2024-02-29 00:00:00", START},
    {"10000-01-01 00:00:00", NONE, NONE, TDWTimestamp(10000, 1, 1, 0, 0, 0, 0)},
    {"32767-12-31 23:59:59.999999999", NONE, NONE, TDWTimestamp(32767, 12, 31, 23, 59, 59, 999999999)},
    {"40000-01-01 00:00:00", "DatetimeFieldOverflow", "40000-01-01 00:00:00", START},
    {"12:34", "InvalidTimestampFormat", "12:34", START},
    {"", "InvalidTimestampFormat", "", START},
    {"2024-02-2", "InvalidTimestampFormat", "2024-02-2", START},
    {"2024-02/29", "InvalidTimestampFormat", "2024-02/29", START},
    {"2024-02-29T12:34:56", "InvalidTimestampFormat", "T12:34:56", START},
    {"2024-02-29  12:34:56", "InvalidTimestampFormat", " 12:34:56", START},
    {"2024-02-29 12:34", "InvalidTimestampFormat", "12:34", START},
    {"2024-02-29 12-34-56", "InvalidTimestampFormat", "12-34-56", START},
    {"2024-+2-29", "InvalidTimestampValue", "2024-+2-29", START},
    {"2024-02-+9", "InvalidTimestampValue", "2024-02-+9", START},
    {"+024-02-29", "InvalidTimestampValue", "+024-02-29", START},
    {"2a24-02-29", "InvalidTimestampValue", "2a24-02-29", START},
    {"2024-02-29 12:34:5x", "InvalidTimestampValue", "12:34:5x", START},
    {"2024-02-29 12:34:56.", "InvalidTimestampValue", "12:34:56.", START},
    {"2024-02-29 12:34:56,1", "InvalidTimestampValue", "12:34:56,1", START},
    {"2024-02-29 12:34:56.1234567890", "InvalidTimestampFormat", "12:34:56.1234567890", START},
};
} // namespace

TEST(TDWTimestampTest, SetParsesEveryShape)
{
    for (const TimestampCase& c : TIMESTAMP_CASES)
    {
        SCOPED_TRACE(c.m_text);
        const size_t length = std::strlen(c.m_text);
        TDWTimestamp value = START;
        const auto error = CatchError([&] { value.Set(c.m_text, length, true); });
        if (0 == std::strlen(c.m_errorKey))
        {
            ASSERT_FALSE(error.m_thrown) << error.m_key;
            EXPECT_EQ(c.m_expected, value);
        }
        else
        {
            ASSERT_TRUE(error.m_thrown);
            EXPECT_EQ(c.m_errorKey, error.m_key);
            ASSERT_EQ(1u, error.m_params.size());
            EXPECT_EQ(c.m_errorParam, error.m_params[0]);

            TDWTimestamp quiet = START;
            quiet.Set(c.m_text, length, false);
            EXPECT_EQ(TDWTimestamp(32767, 65535, 65535, 65535, 65535, 65535, 4294967295u), quiet);
        }
    }
}

TEST(TDWTimestampTest, TimeAloneTakesTodaysLocalDate)
{
    const time_t before = time(nullptr);
    TDWTimestamp value(1999, 9, 9, 9, 9, 9, 9);
    value.Set("13:14:15.25", 11, true);
    const time_t after = time(nullptr);

    // The date is today's local date (either side of a midnight that passed during the call).
    bool matched = false;
    for (time_t t : {before, after})
    {
        struct tm local = {};
        ASSERT_NE(nullptr, localtime_r(&t, &local));
        matched = matched || ((value.m_year == local.tm_year + 1900) && (value.m_month == local.tm_mon + 1) &&
                              (value.m_day == local.tm_mday));
    }
    EXPECT_TRUE(matched);
    EXPECT_EQ(13, value.m_hour);
    EXPECT_EQ(14, value.m_minute);
    EXPECT_EQ(15, value.m_second);
    EXPECT_EQ(250000000u, value.m_fraction);

    const auto error = CatchError([&] { value.Set("13:14:1x", 8, true); });
    EXPECT_EQ("InvalidTimestampValue", error.m_key);
}

TEST(TDWTimestampTest, TextConstructorChecksTheCalendar)
{
    EXPECT_EQ(TDWTimestamp(2024, 2, 29, 0, 0, 0, 0), TDWTimestamp("2024-02-29", 10, true));

    const char* bad = "2024-13-45 25:61:61";
    const auto error = CatchError([&] { TDWTimestamp value(bad, std::strlen(bad), true); });
    EXPECT_EQ("InvalidTimestampValue", error.m_key);
    ASSERT_EQ(1u, error.m_params.size());
    EXPECT_EQ(bad, error.m_params[0]);

    // Without throwing the parsed (invalid) fields stay.
    const TDWTimestamp quiet(bad, std::strlen(bad), false);
    EXPECT_EQ(TDWTimestamp(2024, 13, 45, 25, 61, 61, 0), quiet);
    EXPECT_FALSE(quiet.IsValid());
}

TEST(TDWTimestampTest, ValidityCombinesDateAndTime)
{
    EXPECT_TRUE(TDWTimestamp(2024, 2, 29, 23, 59, 61, 999999999).IsValid());
    EXPECT_FALSE(TDWTimestamp(2023, 2, 29, 0, 0, 0, 0).IsValid());
    EXPECT_FALSE(TDWTimestamp(2024, 2, 29, 24, 0, 0, 0).IsValid());
    EXPECT_FALSE(TDWTimestamp(2024, 2, 29, 0, 0, 0, 1000000000).IsValid());
    EXPECT_TRUE(IsValidTimestamp(0, 2, 29, 0, 0, 0, 0));
    EXPECT_FALSE(IsValidTimestamp(-1, 2, 29, 0, 0, 0, 0));
}

TEST(TDWTimestampTest, ToCharArrayWritesWithinItsSize)
{
    struct
    {
        TDWTimestamp m_value;
        uint16_t m_precision;
        bool m_always;
        const char* m_expected;
    } const cases[] = {
        {TDWTimestamp(2024, 1, 2, 12, 34, 56, 0), 3, false, "2024-01-02 12:34:56"},
        {TDWTimestamp(2024, 1, 2, 12, 34, 56, 0), 3, true, "2024-01-02 12:34:56.000"},
        {TDWTimestamp(2024, 1, 2, 12, 34, 56, 123456789), 3, false, "2024-01-02 12:34:56.123"},
        {TDWTimestamp(2024, 1, 2, 12, 34, 56, 5), 9, false, "2024-01-02 12:34:56.000000005"},
        {TDWTimestamp(2024, 1, 2, 12, 34, 56, 5), 12, false, "2024-01-02 12:34:56.000000005"},
        {TDWTimestamp(2024, 1, 2, 12, 34, 56, 5), 0, true, "2024-01-02 12:34:56"},
        {TDWTimestamp(-9999, 12, 31, 23, 59, 61, 999999999), 9, true, "-9999-12-31 23:59:61.999999999"},
        {TDWTimestamp(-32768, 12, 31, 23, 59, 61, 999999999), 9, true, "-32768-12-31 23:59:61.999999999"},
    };
    for (const auto& c : cases)
    {
        const size_t size = std::min<size_t>(c.m_precision, 9) + 23;
        // One canary byte past the documented size.
        char buffer[64];
        std::memset(buffer, 0x7F, sizeof(buffer));
        c.m_value.ToCharArray(buffer, c.m_precision, c.m_always);
        EXPECT_STREQ(c.m_expected, buffer);
        EXPECT_EQ(0x7F, buffer[size]);
        EXPECT_EQ(c.m_expected, c.m_value.ToString(c.m_precision, c.m_always));
    }
}

TEST(TDWTimestampTest, PrintingRefusesInvalidValues)
{
    char buffer[64];
    const auto error =
        CatchError([&] { TDWTimestamp(2024, 2, 30, 0, 0, 0, 0).ToCharArray(buffer, 3, false); });
    EXPECT_EQ("InvalidOperation", error.m_key);
    ASSERT_EQ(3u, error.m_params.size());
    EXPECT_EQ("ToCharArray", error.m_params[0]);
    EXPECT_THROW(TDWTimestamp(2024, 2, 30, 0, 0, 0, 0).ToString(3, false), InvalidOperationException);
}

TEST(TDWTimestampTest, HashCoversTheSixteenByteImage)
{
    const TDWTimestamp value(2024, 2, 29, 12, 34, 56, 0x01020304);
    const unsigned char image[16] = {0xE8, 0x07, 2, 0, 29, 0, 12, 0, 34, 0, 56, 0, 0x04, 0x03, 0x02, 0x01};
    EXPECT_EQ(Murmur3Hash64(image, 16, 5), Hash(value, 5));
    EXPECT_NE(Hash(value, 5), Hash(TDWTimestamp(2024, 2, 29, 12, 34, 56, 0x01020305), 5));
}

TEST(TDWDateTimeUtilitiesTest, Helpers)
{
    uint16_t field = 0;
    EXPECT_TRUE(ParseTwoDigits("07", field));
    EXPECT_EQ(7, field);
    EXPECT_TRUE(ParseTwoDigits("99", field));
    EXPECT_EQ(99, field);
    EXPECT_FALSE(ParseTwoDigits("1a", field));
    EXPECT_FALSE(ParseTwoDigits(" 1", field));

    EXPECT_EQ(1u, GetPowerOfTen(0));
    EXPECT_EQ(1000000000u, GetPowerOfTen(9));
    EXPECT_EQ(10000000000000000000u, GetPowerOfTen(19));
    EXPECT_EQ(10000000000000000000u, GetPowerOfTen(20));
    EXPECT_EQ(10000000000000000000u, GetPowerOfTen(4000000000u));
}
} // namespace TDWDateTimeTestFile
