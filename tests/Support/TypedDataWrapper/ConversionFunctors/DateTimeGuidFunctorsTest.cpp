// Date, time, timestamp and GUID sources into text and structures, and the binary images of typed values.

#include "FunctorTestSupport.h"

namespace DateTimeGuidFunctorsTestFile
{
namespace
{
using namespace FunctorTest;

class DateTimeGuidFunctorsTest : public PlatformFixture
{
};

struct TextCase
{
    std::int32_t m_capacity;
    const char* m_text;
    std::int32_t m_length;
    const char* m_results;
};

template <TDWType S, class V>
void CheckTexts(const V& in_value, std::int16_t in_precision, bool in_keepZeroFraction,
                std::initializer_list<TextCase> in_cases)
{
    for (const TextCase& c : in_cases)
    {
        SqlToCFunctorInputs inputs = MakeInputs(c.m_capacity, 0, 0, 9, in_precision);
        auto functor = SqlToCFunctor<S, TDW_C_CHAR>::Make(inputs);
        if constexpr (TDW_SQL_TYPE_DATE != S)
            functor.m_keepZeroFraction = in_keepZeroFraction;
        GuardedTarget target(static_cast<std::size_t>(c.m_capacity));
        const Outcome outcome = RunInto(functor, target, &in_value, sizeof(V), c.m_capacity);
        EXPECT_EQ(c.m_length, outcome.m_length) << c.m_capacity;
        EXPECT_EQ(c.m_results, outcome.m_results) << c.m_capacity;
        EXPECT_EQ(c.m_text, (0xFF == target.Bytes()[0]) ? std::string() : target.Text()) << c.m_capacity;
    }
}

TEST_F(DateTimeGuidFunctorsTest, DatesTimesAndTimestampsAsText)
{
    CheckTexts<TDW_SQL_TYPE_DATE>(TDWDate(2024, 2, 29), 0, false,
                                  {{11, "2024-02-29", 10, ""}, {10, "", 10, "NumericValOutOfRange:2"}});
    CheckTexts<TDW_SQL_TYPE_DATE>(TDWDate(-44, 3, 15), 0, false, {{12, "-0044-03-15", 11, ""}});
    CheckTexts<TDW_SQL_TYPE_DATE>(TDWDate(2023, 2, 29), 0, false, {{12, "", 12, "DatetimeFieldOverflow"}});

    const TDWTime half(13, 45, 30, 500000000);
    CheckTexts<TDW_SQL_TYPE_TIME>(half, 3, false,
                                  {{13, "13:45:30.500", 12, ""},
                                   {12, "13:45:30.50", 12, ""},
                                   // No digit fits, and the hidden one is not zero: a cut fraction.
                                   {10, "13:45:30", 12, "FractionalTrunc:1"},
                                   {9, "13:45:30", 12, "FractionalTrunc:1"},
                                   {8, "", 12, "NumericValOutOfRange:2"}});
    CheckTexts<TDW_SQL_TYPE_TIME>(TDWTime(13, 45, 30, 123456789), 3, false,
                                  {{40, "13:45:30.123", 12, "FractionalTrunc:1"}});
    CheckTexts<TDW_SQL_TYPE_TIME>(TDWTime(13, 45, 30, 0), 3, false,
                                  {{40, "13:45:30", 8, ""}, {8, "", 8, "NumericValOutOfRange:2"}});
    CheckTexts<TDW_SQL_TYPE_TIME>(TDWTime(13, 45, 30, 0), 3, true, {{40, "13:45:30.000", 12, ""}});
    CheckTexts<TDW_SQL_TYPE_TIME>(TDWTime(24, 0, 0, 0), 3, false, {{40, "", 40, "DatetimeFieldOverflow"}});
    // A precision beyond nine digits from an application's descriptor is held to nine.
    CheckTexts<TDW_SQL_TYPE_TIME>(half, 42, false, {{40, "13:45:30.500000000", 18, ""}});

    const TDWTimestamp stamp(2024, 1, 2, 3, 4, 5, 123456789);
    CheckTexts<TDW_SQL_TYPE_TIMESTAMP>(TDWTimestamp(2024, 1, 2, 3, 4, 5, 0), 6, true,
                                       {{40, "2024-01-02 03:04:05.000000", 26, ""}});
    CheckTexts<TDW_SQL_TYPE_TIMESTAMP>(stamp, 9, false,
                                       {{40, "2024-01-02 03:04:05.123456789", 29, ""},
                                        {24, "2024-01-02 03:04:05.123", 29, "FractionalTrunc:1"},
                                        {23, "2024-01-02 03:04:05.12", 29, "FractionalTrunc:1"},
                                        {21, "2024-01-02 03:04:05", 29, "FractionalTrunc:1"},
                                        {20, "2024-01-02 03:04:05", 29, "FractionalTrunc:1"},
                                        {19, "", 29, "NumericValOutOfRange:2"}});
    CheckTexts<TDW_SQL_TYPE_TIMESTAMP>(
        TDWTimestamp(-44, 3, 15, 0, 0, 0, 0), 0, false,
        {{21, "-0044-03-15 00:00:00", 20, ""}, {20, "", 20, "NumericValOutOfRange:2"}});
    // Not checked: a value beyond its fields' widths shows them all.
    CheckTexts<TDW_SQL_TYPE_TIMESTAMP>(TDWTimestamp(32767, 65535, 1, 0, 0, 0, 0), 0, false,
                                       {{40, "32767-65535-01 00:00:00", 23, ""}});
}

// Wide text is cut where the narrow text is (only in the fraction of seconds), and reports the whole length.
TEST_F(DateTimeGuidFunctorsTest, WideTextIsCutAsNarrowText)
{
    const struct
    {
        std::uint32_t m_fraction;
        std::int32_t m_capacity;
        const char* m_text;
        std::int32_t m_length;
        const char* m_results;
    } cases[] = {{0, 40, "2024-01-02 03:04:05", 38, ""},
                 {0, 20, "", 38, "NumericValOutOfRange:2"},
                 {123456789, 60, "2024-01-02 03:04:05.123456789", 58, ""},
                 {123456789, 49, "2024-01-02 03:04:05.123", 58, "FractionalTrunc:1"},
                 {123456789, 40, "2024-01-02 03:04:05", 58, "FractionalTrunc:1"},
                 {123456789, 39, "", 58, "NumericValOutOfRange:2"}};
    for (const auto& c : cases)
    {
        GuardedTarget target(static_cast<std::size_t>(c.m_capacity));
        const Outcome outcome = RunCell<TDW_SQL_TYPE_TIMESTAMP, TDW_C_WCHAR>(
            TDWTimestamp(2024, 1, 2, 3, 4, 5, c.m_fraction), target, c.m_capacity,
            MakeInputs(c.m_capacity, 0, 0, 9, 9));
        EXPECT_EQ(c.m_length, outcome.m_length);
        EXPECT_EQ(c.m_results, outcome.m_results);
        EXPECT_EQ(c.m_text, target.WideText());
    }
    GuardedTarget time(16);
    Outcome outcome = RUN_CELL(TDW_SQL_TYPE_TIME, TDW_C_WCHAR)(TDWTime(13, 45, 30, 0), time, 16);
    EXPECT_EQ("NumericValOutOfRange:2", outcome.m_results);
    EXPECT_EQ(16, outcome.m_length);
    GuardedTarget date(22);
    outcome = RUN_CELL(TDW_SQL_TYPE_DATE, TDW_C_WCHAR)(TDWDate(2024, 2, 29), date, 22);
    EXPECT_EQ("2024-02-29", date.WideText());
    EXPECT_EQ(20, outcome.m_length);
    GuardedTarget none(0);
    EXPECT_EQ(16, RUN_CELL(TDW_SQL_TYPE_TIME, TDW_C_WCHAR)(TDWTime(13, 45, 30, 0), none, 0, true).m_length);
}

TDWDate FixedToday()
{
    return TDWDate(2031, 7, 4);
}

TEST_F(DateTimeGuidFunctorsTest, Structures)
{
    GuardedTarget stamp(16);
    EXPECT_EQ("FractionalTrunc:1",
              RUN_CELL(TDW_SQL_TYPE_TIMESTAMP, TDW_C_TYPE_TIMESTAMP)(
                  TDWTimestamp(2024, 1, 2, 3, 4, 5, 123456789), stamp, 16, MakeInputs(16, 0, 0, 9, 3))
                  .m_results);
    EXPECT_EQ(123000000U, stamp.As<TDWTimestamp>().m_fraction);

    const DateTimeTypesConversion::LocalDateSource previous =
        DateTimeTypesConversion::SetLocalDateSource(&FixedToday);
    EXPECT_EQ("FractionalTrunc:1", RUN_CELL(TDW_SQL_TYPE_TIME, TDW_C_TYPE_TIMESTAMP)(
                                       TDWTime(10, 0, 0, 123456789), stamp, 16, MakeInputs(16, 3))
                                       .m_results);
    EXPECT_EQ(TDWTimestamp(2031, 7, 4, 10, 0, 0, 123000000), stamp.As<TDWTimestamp>());
    // A target precision beyond nine digits keeps the whole fraction.
    EXPECT_EQ("", RUN_CELL(TDW_SQL_TYPE_TIME, TDW_C_TYPE_TIMESTAMP)(TDWTime(10, 0, 0, 123456789), stamp, 16,
                                                                    MakeInputs(16, 99))
                      .m_results);
    DateTimeTypesConversion::SetLocalDateSource(previous);
    EXPECT_EQ(DateTimeTypesConversion::GetLocalDate().m_year,
              []
              {
                  const std::time_t now = std::time(nullptr);
                  std::tm local = {};
                  localtime_r(&now, &local);
                  return static_cast<std::int16_t>(local.tm_year + 1900);
              }());

    GuardedTarget date(6);
    EXPECT_EQ("",
              RUN_CELL(TDW_SQL_TYPE_TIMESTAMP, TDW_C_TYPE_DATE)(TDWTimestamp(2024, 1, 2, 0, 0, 0, 0), date, 6)
                  .m_results);
    EXPECT_EQ("FractionalTrunc:1",
              RUN_CELL(TDW_SQL_TYPE_TIMESTAMP, TDW_C_TYPE_DATE)(TDWTimestamp(2024, 1, 2, 0, 0, 1, 0), date, 6)
                  .m_results);
    EXPECT_EQ(TDWDate(2024, 1, 2), date.As<TDWDate>());

    GuardedTarget time(6);
    Outcome outcome = RUN_CELL(TDW_SQL_TYPE_TIME, TDW_C_TYPE_TIME)(TDWTime(25, 0, 0, 0), time, 99);
    EXPECT_EQ("DatetimeFieldOverflow", outcome.m_results);
    EXPECT_EQ(99, outcome.m_length);
    outcome = RUN_CELL(TDW_SQL_TYPE_TIME, TDW_C_TYPE_TIME)(TDWTime(23, 59, 59, 1), time, 99);
    EXPECT_EQ("FractionalTrunc:1", outcome.m_results);
    EXPECT_EQ(6, outcome.m_length);

    GuardedTarget fromDate(16);
    RUN_CELL(TDW_SQL_TYPE_DATE, TDW_C_TYPE_TIMESTAMP)(TDWDate(2024, 2, 29), fromDate, 16);
    EXPECT_EQ(TDWTimestamp(2024, 2, 29, 0, 0, 0, 0), fromDate.As<TDWTimestamp>());
}

TEST_F(DateTimeGuidFunctorsTest, BinaryImagesAreCopiedWholeOrNotAtAll)
{
    GuardedTarget four(4);
    Outcome outcome = RUN_CELL(TDW_SQL_SINTEGER, TDW_C_BINARY)(std::int32_t{1}, four, 4);
    EXPECT_EQ(4, outcome.m_length);
    EXPECT_EQ(1, four.As<std::int32_t>());
    GuardedTarget three(3);
    outcome = RUN_CELL(TDW_SQL_SINTEGER, TDW_C_BINARY)(std::int32_t{1}, three, 3);
    EXPECT_EQ("NumericValOutOfRange:2", outcome.m_results);
    EXPECT_EQ(3, outcome.m_length);
    EXPECT_TRUE(three.Untouched() || (0xFF == three.Bytes()[0]));

    GuardedTarget ten(10);
    outcome = RUN_CELL(TDW_SQL_TYPE_TIME, TDW_C_BINARY)(TDWTime(13, 45, 30, 500000000), ten, 10);
    EXPECT_EQ(10, outcome.m_length);
    const unsigned char expected[10] = {0x0D, 0, 0x2D, 0, 0x1E, 0, 0x00, 0x65, 0xCD, 0x1D};
    EXPECT_EQ(0, std::memcmp(expected, ten.Bytes(), 10));
    GuardedTarget nine(9);
    EXPECT_EQ("NumericValOutOfRange:2",
              RUN_CELL(TDW_SQL_TYPE_TIME, TDW_C_BINARY)(TDWTime(13, 45, 30, 0), nine, 9).m_results);

    TDWGuid guid;
    guid.Set("33221100-5544-7766-8899-AABBCCDDEEFF", 36, true);
    GuardedTarget sixteen(16);
    EXPECT_EQ("NumericValOutOfRange:2", RUN_CELL(TDW_SQL_GUID, TDW_C_BINARY)(guid, sixteen, 16).m_results);
    GuardedTarget twenty(20);
    EXPECT_EQ(20, RUN_CELL(TDW_SQL_GUID, TDW_C_BINARY)(guid, twenty, 20).m_length);
    const unsigned char image[20] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99,
                                     0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 1,    0,    0,    0};
    // The 16 bytes and the flag; the padding after it is the value's own.
    EXPECT_EQ(0, std::memcmp(image, twenty.Bytes(), 17));

    TDWDaySecondInterval interval;
    interval.m_day = 1;
    interval.m_hour = 2;
    interval.m_minute = 3;
    interval.m_second = 4;
    interval.m_fraction = 5;
    interval.m_isNegative = true;
    GuardedTarget twentyFour(24);
    EXPECT_EQ(24, RUN_CELL(TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_C_BINARY)(interval, twentyFour, 24).m_length);
    const std::uint32_t words[5] = {1, 2, 3, 4, 5};
    EXPECT_EQ(0, std::memcmp(words, twentyFour.Bytes(), 20));
    EXPECT_EQ(1, twentyFour.Bytes()[20]);
}

TEST_F(DateTimeGuidFunctorsTest, GuidsAsTextAndStructures)
{
    TDWGuid guid;
    guid.Set("33221100-5544-7766-8899-AABBCCDDEEFF", 36, true);
    GuardedTarget text(37);
    Outcome outcome = RUN_CELL(TDW_SQL_GUID, TDW_C_CHAR)(guid, text, 37);
    EXPECT_EQ(36, outcome.m_length);
    EXPECT_EQ("33221100-5544-7766-8899-AABBCCDDEEFF", text.Text());
    GuardedTarget shortText(36);
    outcome = RUN_CELL(TDW_SQL_GUID, TDW_C_CHAR)(guid, shortText, 36);
    EXPECT_EQ("NumericValOutOfRange:2", outcome.m_results);
    EXPECT_EQ(36, outcome.m_length);

    GuardedTarget wide(74);
    outcome = RUN_CELL(TDW_SQL_GUID, TDW_C_WCHAR)(guid, wide, 74);
    EXPECT_EQ(72, outcome.m_length);
    EXPECT_EQ("33221100-5544-7766-8899-AABBCCDDEEFF", wide.WideText());
    GuardedTarget shortWide(72);
    outcome = RUN_CELL(TDW_SQL_GUID, TDW_C_WCHAR)(guid, shortWide, 72);
    EXPECT_EQ("NumericValOutOfRange:2", outcome.m_results);
    EXPECT_EQ(72, outcome.m_length);
    GuardedTarget none(0);
    EXPECT_EQ("NumericValOutOfRange:2", RUN_CELL(TDW_SQL_GUID, TDW_C_WCHAR)(guid, none, 72, true).m_results);

    GuardedTarget structure(16);
    outcome = RUN_CELL(TDW_SQL_GUID, TDW_C_GUID)(guid, structure, 16);
    EXPECT_EQ(16, outcome.m_length);
    EXPECT_EQ(0, std::memcmp(&guid, structure.Bytes(), 16));
    EXPECT_EQ(16, RUN_CELL(TDW_SQL_GUID, TDW_C_GUID)(guid, none, 0, true).m_length);
}
} // namespace
} // namespace DateTimeGuidFunctorsTestFile
