// Interval text: literals and bare values into every interval structure, the folding of fields, and the
// checks of leading precision, fields and fractions.

#include "FunctorTestSupport.h"

namespace IntervalTextKernelsTestFile
{
namespace
{
using namespace FunctorTest;

class IntervalTextKernelsTest : public PlatformFixture
{
};

struct TextCase
{
    const char* m_text;
    IntervalTypeCode m_kind;
    std::uint32_t m_leadingPrecision;
    std::int16_t m_secondsPrecision;
    // Fields written: year, month, day, hour, minute, second, fraction; the sign.
    std::uint32_t m_fields[7];
    std::int16_t m_sign;
    const char* m_results;
};

std::string Fields(const SQL_INTERVAL_STRUCT& in_value)
{
    const bool yearMonth = (SQL_IS_YEAR == in_value.interval_type) ||
                           (SQL_IS_MONTH == in_value.interval_type) ||
                           (SQL_IS_YEAR_TO_MONTH == in_value.interval_type);
    const std::uint32_t fields[7] = {
        yearMonth ? in_value.intval.year_month.year : 0,    yearMonth ? in_value.intval.year_month.month : 0,
        yearMonth ? 0 : in_value.intval.day_second.day,     yearMonth ? 0 : in_value.intval.day_second.hour,
        yearMonth ? 0 : in_value.intval.day_second.minute,  yearMonth ? 0 : in_value.intval.day_second.second,
        yearMonth ? 0 : in_value.intval.day_second.fraction};
    std::string text;
    for (const std::uint32_t field : fields)
        text += std::to_string(field) + " ";
    return text + "sign " + std::to_string(in_value.interval_sign);
}

std::string Fields(const std::uint32_t (&in_fields)[7], std::int16_t in_sign)
{
    std::string text;
    for (const std::uint32_t field : in_fields)
        text += std::to_string(field) + " ";
    return text + "sign " + std::to_string(in_sign);
}

TEST_F(IntervalTextKernelsTest, TextIntoIntervalStructures)
{
    const TextCase cases[] = {
        {"5", INTERVAL_TYPE_DAY, 9, 0, {0, 0, 5, 0, 0, 0, 0}, 0, ""},
        {"5", INTERVAL_TYPE_HOUR, 9, 0, {0, 0, 0, 5, 0, 0, 0}, 0, ""},
        {"5", INTERVAL_TYPE_SECOND, 9, 6, {0, 0, 0, 0, 0, 5, 0}, 0, ""},
        {"5", INTERVAL_TYPE_MONTH, 9, 0, {0, 5, 0, 0, 0, 0, 0}, 0, ""},
        {"5", INTERVAL_TYPE_YEAR_TO_MONTH, 9, 0, {5, 0, 0, 0, 0, 0, 0}, 0, ""},
        {"1 12", INTERVAL_TYPE_DAY, 9, 0, {0, 0, 1, 0, 0, 0, 0}, 0, "FractionalTrunc:1"},
        {"1 24", INTERVAL_TYPE_DAY, 9, 0, {0, 0, 2, 0, 0, 0, 0}, 0, ""},
        {"-1 12", INTERVAL_TYPE_DAY, 9, 0, {0, 0, 1, 0, 0, 0, 0}, 1, "FractionalTrunc:0"},
        {"1 25", INTERVAL_TYPE_DAY_TO_HOUR, 9, 0, {0, 0, 2, 1, 0, 0, 0}, 0, ""},
        {"INTERVAL '1 25' DAY TO HOUR", INTERVAL_TYPE_DAY_TO_HOUR, 9, 0, {}, 0, "InvalidCharValForCast"},
        {"INTERVAL '1 12' DAY TO HOUR", INTERVAL_TYPE_DAY, 9, 0, {}, 0, "InvalidCharValForCast"},
        {"INTERVAL -'5' DAY", INTERVAL_TYPE_DAY, 9, 0, {0, 0, 5, 0, 0, 0, 0}, 1, ""},
        {"{INTERVAL '-5' DAY}", INTERVAL_TYPE_DAY, 9, 0, {0, 0, 5, 0, 0, 0, 0}, 0, ""},
        {"12:30", INTERVAL_TYPE_MINUTE_TO_SECOND, 9, 6, {0, 0, 0, 0, 12, 30, 0}, 0, ""},
        {"12:30", INTERVAL_TYPE_HOUR_TO_MINUTE, 9, 0, {0, 0, 0, 12, 30, 0, 0}, 0, ""},
        {"12:30", INTERVAL_TYPE_SECOND, 9, 6, {0, 0, 0, 0, 0, 750, 0}, 0, ""},
        {"1234567890", INTERVAL_TYPE_DAY, 9, 0, {}, 0, "IntervalFieldOverflow:0"},
        {"123", INTERVAL_TYPE_DAY, 2, 0, {}, 0, "IntervalFieldOverflow:0"},
        {"INTERVAL '123' DAY(2)",
         INTERVAL_TYPE_DAY,
         9,
         0,
         {0, 0, 123, 0, 0, 0, 0},
         0,
         "IntervalFieldOverflow:0"},
        {"1-6", INTERVAL_TYPE_YEAR_TO_MONTH, 9, 0, {1, 6, 0, 0, 0, 0, 0}, 0, ""},
        {"1-6", INTERVAL_TYPE_MONTH, 9, 0, {0, 18, 0, 0, 0, 0, 0}, 0, ""},
        {"1-6", INTERVAL_TYPE_YEAR, 9, 0, {1, 0, 0, 0, 0, 0, 0}, 0, "FractionalTrunc:1"},
        {"1-0", INTERVAL_TYPE_YEAR, 9, 0, {1, 0, 0, 0, 0, 0, 0}, 0, "FractionalTrunc:1"},
        {"1-12", INTERVAL_TYPE_YEAR_TO_MONTH, 9, 0, {}, 0, "InvalidCharValForCast"},
        {"30.5", INTERVAL_TYPE_SECOND, 9, 6, {0, 0, 0, 0, 0, 30, 500000}, 0, ""},
        {"30.1234567", INTERVAL_TYPE_SECOND, 9, 6, {0, 0, 0, 0, 0, 30, 123456}, 0, "FractionalTrunc:1"},
        {"30.0000001", INTERVAL_TYPE_SECOND, 9, 6, {0, 0, 0, 0, 0, 30, 0}, 0, "FractionalTrunc:1"},
        {"30.1234567890", INTERVAL_TYPE_SECOND, 9, 6, {}, 0, "IntervalFieldOverflow:2"},
        {"INTERVAL '30.123' SECOND(2,3)",
         INTERVAL_TYPE_SECOND,
         9,
         1,
         {0, 0, 0, 0, 0, 30, 1},
         0,
         "FractionalTrunc:1"},
        {"INTERVAL '30.12345' SECOND(2,3)",
         INTERVAL_TYPE_SECOND,
         9,
         2,
         {0, 0, 0, 0, 0, 30, 12},
         0,
         "FractionalTrunc:1"},
        {"100000 00:00:00", INTERVAL_TYPE_SECOND, 9, 6, {}, 0, "IntervalFieldOverflow:0"},
        {"1 02:03:04.5", INTERVAL_TYPE_DAY_TO_SECOND, 2, 3, {0, 0, 1, 2, 3, 4, 500}, 0, ""},
        {"-26:03:04", INTERVAL_TYPE_HOUR_TO_SECOND, 2, 0, {0, 0, 0, 26, 3, 4, 0}, 1, ""},
        {"99 99:99", INTERVAL_TYPE_DAY_TO_MINUTE, 9, 0, {0, 0, 103, 4, 39, 0, 0}, 0, ""},
        // A lower field that folds the leading value past the target's precision is an overflow, not a
        // truncation.
        {"99 48:30", INTERVAL_TYPE_DAY, 2, 0, {}, 0, "IntervalFieldOverflow:0"},
        {"1 2:3:4:5", INTERVAL_TYPE_DAY_TO_SECOND, 9, 6, {}, 0, "InvalidCharValForCast"},
        {"1 123", INTERVAL_TYPE_DAY_TO_HOUR, 9, 0, {}, 0, "InvalidCharValForCast"},
        {"'5'", INTERVAL_TYPE_DAY, 9, 0, {}, 0, "InvalidCharValForCast"},
        {"", INTERVAL_TYPE_DAY, 9, 0, {}, 0, "InvalidCharValForCast"},
        {"  -  ", INTERVAL_TYPE_MONTH, 9, 0, {}, 0, "InvalidCharValForCast"},
        {"INTERVAL '1' DAY(99999999999)", INTERVAL_TYPE_DAY, 9, 0, {}, 0, "InvalidCharValForCast"},
    };
    for (const TextCase& c : cases)
    {
        for (const bool withParser : {true, false})
        {
            GuardedTarget target(28);
            RecordingListener listener;
            std::int32_t length = 0;
            LazyIntervalParser parser;
            DateTimeTypesConversion::ConvertCharToInterval(
                c.m_text, static_cast<std::uint32_t>(std::strlen(c.m_text)), c.m_kind, target.Data(), &length,
                c.m_secondsPrecision, c.m_leadingPrecision, listener, withParser ? &parser : nullptr);
            EXPECT_EQ(28, length);
            EXPECT_EQ(c.m_results, listener.Joined()) << c.m_text;
            EXPECT_EQ(Fields(c.m_fields, c.m_sign), Fields(target.As<SQL_INTERVAL_STRUCT>())) << c.m_text;
        }
    }
}

TEST_F(IntervalTextKernelsTest, StatusMappersTellOverflowFromTruncation)
{
    const struct
    {
        std::int32_t m_status;
        const char* m_parse;
        const char* m_conversion;
    } cases[] = {{0, "", ""},
                 {1, "InvalidCharValForCast", "InvalidCharValForCast"},
                 {2, "IntervalFieldOverflow:2", "IntervalFieldOverflow:2"},
                 {3, "IntervalFieldOverflow:1", "IntervalFieldOverflow:1"},
                 {4, "IntervalFieldOverflow:0", "IntervalFieldOverflow:0"},
                 {5, "IntervalFieldOverflow:1", "FractionalTrunc:0"},
                 {6, "IntervalFieldOverflow:0", "FractionalTrunc:1"},
                 {7, "", ""}};
    for (const auto& c : cases)
    {
        RecordingListener parse;
        DateTimeTypesConversion::PostIntervalParseResult(c.m_status, parse);
        EXPECT_EQ(c.m_parse, parse.Joined());
        RecordingListener conversion;
        DateTimeTypesConversion::PostIntervalConversionStatus(c.m_status, conversion);
        EXPECT_EQ(c.m_conversion, conversion.Joined());
    }
}

TEST_F(IntervalTextKernelsTest, ParsersReportTheLiteralsPrecisions)
{
    ParsedDayTimeInterval dayTime;
    EXPECT_EQ(INTERVAL_PARSE_OK,
              DateTimeTypesConversion::ParseIntervalString("INTERVAL '1 02:03:04.5' DAY(3) TO SECOND(4)", 43,
                                                           dayTime, INTERVAL_TYPE_DAY_TO_SECOND, nullptr, 6));
    EXPECT_TRUE(dayTime.m_hasLiteralLeadingPrecision);
    EXPECT_EQ(3U, dayTime.m_literalLeadingPrecision);
    EXPECT_TRUE(dayTime.m_hasLiteralSecondsPrecision);
    EXPECT_EQ(4U, dayTime.m_literalSecondsPrecision);
    EXPECT_EQ(5000U, dayTime.m_fraction);
    EXPECT_EQ(15U, dayTime.m_fieldSet);

    ParsedYearMonthInterval yearMonth;
    EXPECT_EQ(INTERVAL_PARSE_LEADING_OVERFLOW_NEGATIVE,
              DateTimeTypesConversion::ParseYearMonthIntervalValue(" -1234567890 ", 13, yearMonth,
                                                                   INTERVAL_TYPE_YEAR));
    EXPECT_EQ(INTERVAL_PARSE_OK,
              DateTimeTypesConversion::ParseYearMonthIntervalString(
                  "INTERVAL '2-3' YEAR TO MONTH", 28, yearMonth, INTERVAL_TYPE_YEAR_TO_MONTH, nullptr));
    EXPECT_FALSE(yearMonth.m_isSingleField);
    EXPECT_EQ(3U, yearMonth.m_month);
}
} // namespace
} // namespace IntervalTextKernelsTestFile
