// Interval sources into text, integers, numerics and the interval structures of their family.

#include "FunctorTestSupport.h"

#include <bit>

namespace IntervalFunctorsTestFile
{
namespace
{
using namespace FunctorTest;

class IntervalFunctorsTest : public PlatformFixture
{
};

// A TDW interval value of any kind, laid out as the value holders keep it.
struct IntervalImage
{
    std::uint32_t m_words[6] = {};
};

IntervalImage MakeInterval(IntervalTypeCode in_kind, std::initializer_list<std::uint32_t> in_fields,
                           bool in_isNegative)
{
    IntervalImage image;
    std::size_t i = 0;
    for (const std::uint32_t field : in_fields)
        image.m_words[i++] = field;
    const std::size_t signWord = static_cast<std::size_t>(IntervalImageSize(in_kind) / 4 - 1);
    image.m_words[signWord] = in_isNegative ? 1 : 0;
    return image;
}

struct TextCase
{
    IntervalTypeCode m_kind;
    std::initializer_list<std::uint32_t> m_fields;
    bool m_isNegative;
    std::uint32_t m_leadingPrecision;
    std::int16_t m_secondsPrecision;
    bool m_pad;
    std::int32_t m_capacity;
    const char* m_text;
    std::int32_t m_length;
    const char* m_results;
};

Outcome RunText(const TextCase& in_case, GuardedTarget& io_target, bool in_wide)
{
    const IntervalImage value = MakeInterval(in_case.m_kind, in_case.m_fields, in_case.m_isNegative);
    RecordingListener listener;
    Outcome outcome;
    outcome.m_length = 0;
    if (in_wide)
    {
        DateTimeTypesConversion::ConvertIntervalToWChar(
            &value, in_case.m_kind, in_case.m_leadingPrecision, in_case.m_secondsPrecision, in_case.m_pad,
            2 * in_case.m_capacity, ENC_UTF16_LE, io_target.Data(), &outcome.m_length, listener);
    }
    else
    {
        DateTimeTypesConversion::ConvertIntervalToChar(
            &value, in_case.m_kind, in_case.m_leadingPrecision, in_case.m_secondsPrecision, in_case.m_pad,
            in_case.m_capacity, io_target.Data(), &outcome.m_length, listener);
    }
    outcome.m_results = listener.Joined();
    EXPECT_TRUE(io_target.GuardsIntact());
    return outcome;
}

// A cut text reports the whole text's length, narrow and wide alike.
TEST_F(IntervalFunctorsTest, TextForms)
{
    const TextCase cases[] = {
        {INTERVAL_TYPE_DAY, {300}, false, 3, 0, false, 4, "300", 3, ""},
        {INTERVAL_TYPE_DAY, {300}, false, 3, 0, false, 3, "", 3, "NumericValOutOfRange:2"},
        {INTERVAL_TYPE_DAY, {5}, false, 3, 0, true, 10, "005", 3, ""},
        {INTERVAL_TYPE_DAY, {5}, true, 3, 0, true, 10, "-005", 4, ""},
        {INTERVAL_TYPE_SECOND, {12, 0}, false, 2, 2, false, 10, "12.00", 5, ""},
        {INTERVAL_TYPE_SECOND, {5, 0}, false, 2, 0, false, 10, "5", 1, ""},
        {INTERVAL_TYPE_DAY_TO_SECOND, {3, 4, 5, 6, 7}, true, 2, 3, false, 20, "-3 04:05:06.007", 15, ""},
        {INTERVAL_TYPE_DAY_TO_SECOND, {3, 4, 5, 6, 7}, true, 2, 3, true, 20, "-03 04:05:06.007", 16, ""},
        {INTERVAL_TYPE_DAY_TO_SECOND,
         {3, 4, 5, 6, 7},
         true,
         2,
         3,
         false,
         14,
         "-3 04:05:06.0",
         15,
         "FractionalTrunc:0"},
        {INTERVAL_TYPE_DAY_TO_SECOND,
         {3, 4, 5, 6, 7},
         false,
         2,
         3,
         false,
         13,
         "3 04:05:06.0",
         14,
         "FractionalTrunc:1"},
        {INTERVAL_TYPE_DAY_TO_SECOND,
         {3, 4, 5, 6, 7},
         true,
         2,
         3,
         false,
         13,
         "-3 04:05:06",
         15,
         "FractionalTrunc:0"},
        {INTERVAL_TYPE_DAY_TO_SECOND,
         {3, 4, 5, 6, 7},
         true,
         2,
         3,
         false,
         11,
         "",
         15,
         "NumericValOutOfRange:2"},
        {INTERVAL_TYPE_YEAR_TO_MONTH, {2, 1}, false, 2, 0, false, 10, "2-01", 4, ""},
        {INTERVAL_TYPE_HOUR_TO_MINUTE, {27, 5}, false, 2, 0, false, 10, "27:05", 5, ""},
        {INTERVAL_TYPE_MINUTE_TO_SECOND, {5, 6, 50}, false, 2, 3, false, 10, "5:06.050", 8, ""},
        // A leading field wider than its precision is written whole, and never ends the process.
        {INTERVAL_TYPE_DAY_TO_SECOND,
         {100, 0, 0, 0, 0},
         true,
         2,
         6,
         false,
         40,
         "-100 00:00:00.000000",
         20,
         ""},
        {INTERVAL_TYPE_DAY_TO_SECOND,
         {1000, 0, 0, 0, 0},
         false,
         2,
         6,
         true,
         40,
         "1000 00:00:00.000000",
         20,
         ""},
        {INTERVAL_TYPE_DAY_TO_SECOND,
         {100, 0, 0, 0, 0},
         true,
         2,
         6,
         true,
         40,
         "-100 00:00:00.000000",
         20,
         ""},
        {INTERVAL_TYPE_DAY, {4294967295U}, true, 9, 0, true, 40, "-4294967295", 11, ""},
        {INTERVAL_TYPE_DAY, {42}, false, 42, 0, true, 40, "0000000042", 10, ""},
        // Fields too wide for their places are no text.
        {INTERVAL_TYPE_HOUR_TO_MINUTE, {1, 100}, false, 2, 0, false, 40, "", 0, "IntervalFieldOverflow:2"},
        {INTERVAL_TYPE_SECOND, {1, 1000}, false, 2, 3, false, 40, "", 0, "IntervalFieldOverflow:2"},
    };
    for (const TextCase& c : cases)
    {
        GuardedTarget narrow(static_cast<std::size_t>(c.m_capacity));
        const Outcome narrowOutcome = RunText(c, narrow, false);
        EXPECT_EQ(c.m_results, narrowOutcome.m_results) << c.m_text;
        EXPECT_EQ(c.m_text, (0xFF == narrow.Bytes()[0]) ? std::string() : narrow.Text()) << c.m_text;
        if (0 != c.m_length)
        {
            EXPECT_EQ(c.m_length, narrowOutcome.m_length) << c.m_text;
        }
        GuardedTarget wide(2 * static_cast<std::size_t>(c.m_capacity));
        const Outcome wideOutcome = RunText(c, wide, true);
        EXPECT_EQ(c.m_results, wideOutcome.m_results) << c.m_text;
        EXPECT_EQ(c.m_text, wide.WideText()) << c.m_text;
        if (0 != c.m_length)
        {
            EXPECT_EQ(2 * c.m_length, wideOutcome.m_length) << c.m_text;
        }
    }
}

// Every kind of interval as text, read back through the text kernel into the C structure and shown again,
// gives the same text.
TEST_F(IntervalFunctorsTest, TextFormsRoundTripThroughTheStructure)
{
    const std::initializer_list<std::uint32_t> values[] = {
        {1, 2, 3, 4, 5}, {999999999, 11, 59, 59, 999}, {0, 0, 0, 0, 0}};
    for (int code = INTERVAL_TYPE_MONTH; code <= INTERVAL_TYPE_MINUTE_TO_SECOND; ++code)
    {
        const IntervalTypeCode kind = static_cast<IntervalTypeCode>(code);
        for (const auto& fields : values)
        {
            for (const bool negative : {false, true})
            {
                const IntervalImage value = MakeInterval(kind, fields, negative);
                char text[64];
                std::int32_t length = 0;
                RecordingListener listener;
                DateTimeTypesConversion::ConvertIntervalToChar(&value, kind, 9, 3, false, sizeof(text), text,
                                                               &length, listener);
                SQL_INTERVAL_STRUCT structure;
                std::int32_t structureLength = 0;
                DateTimeTypesConversion::ConvertCharToInterval(text, static_cast<std::uint32_t>(length), kind,
                                                               &structure, &structureLength, 3, 9, listener,
                                                               nullptr);
                EXPECT_EQ(GetIntervalKind(kind).m_sqlIs, structure.interval_type);
                // The structure's fields, in the order of the kind's TDW value.
                const std::uint32_t all[] = {
                    structure.intval.day_second.day, structure.intval.day_second.hour,
                    structure.intval.day_second.minute, structure.intval.day_second.second};
                IntervalImage back;
                std::size_t word = 0;
                for (int field = 0; field < 4; ++field)
                {
                    if (GetIntervalKind(kind).m_fields & (1U << field))
                    {
                        back.m_words[word++] = GetIntervalKind(kind).m_isYearMonth
                                                   ? ((0 == field) ? structure.intval.year_month.year
                                                                   : structure.intval.year_month.month)
                                                   : all[field];
                    }
                }
                if (HasSecondsField(kind))
                    back.m_words[word++] = structure.intval.day_second.fraction;
                back.m_words[word] = structure.interval_sign;
                char again[64];
                std::int32_t againLength = 0;
                DateTimeTypesConversion::ConvertIntervalToChar(&back, kind, 9, 3, false, sizeof(again), again,
                                                               &againLength, listener);
                EXPECT_EQ(std::string(text, static_cast<std::size_t>(length)),
                          std::string(again, static_cast<std::size_t>(againLength)));
                EXPECT_EQ("", listener.Joined()) << text;
            }
        }
    }
}

// The re-expression of every interval kind in every kind, against a reference in 128 bits, with values
// around 2^32 units of the finest field.
TEST_F(IntervalFunctorsTest, ReexpressionOverTheWholeTableOfKinds)
{
    constexpr __int128 DAY_TIME_UNITS[4] = {86400, 3600, 60, 1};
    constexpr __int128 YEAR_MONTH_UNITS[2] = {12, 1};
    const std::uint32_t leadingValues[] = {0, 1, 49710, 49711, 71582788, 999999999, 4294967295U};
    for (int source = INTERVAL_TYPE_MONTH; source <= INTERVAL_TYPE_MINUTE_TO_SECOND; ++source)
    {
        for (int target = INTERVAL_TYPE_MONTH; target <= INTERVAL_TYPE_MINUTE_TO_SECOND; ++target)
        {
            const IntervalKindInfo& from = GetIntervalKind(static_cast<IntervalTypeCode>(source));
            const IntervalKindInfo& to = GetIntervalKind(static_cast<IntervalTypeCode>(target));
            if (from.m_isYearMonth != to.m_isYearMonth)
                continue;
            const __int128* units = from.m_isYearMonth ? YEAR_MONTH_UNITS : DAY_TIME_UNITS;
            for (const std::uint32_t leading : leadingValues)
            {
                for (const std::uint32_t lower : {0U, 1U, 23U})
                {
                    // The value's fields from the leading one down, the fraction at precision 3.
                    std::uint32_t fields[4] = {};
                    std::vector<std::uint32_t> words;
                    __int128 total = 0;
                    const int first = std::countr_zero(from.m_fields);
                    const int last = 31 - std::countl_zero(from.m_fields);
                    for (int f = first; f <= last; ++f)
                    {
                        fields[f] = (f == first) ? leading : lower;
                        total += fields[f] * units[f];
                        words.push_back(fields[f]);
                    }
                    const std::uint32_t fraction = lower * 100 + 5;
                    if (HasSecondsField(static_cast<IntervalTypeCode>(source)))
                        words.push_back(fraction);
                    IntervalImage value;
                    std::copy(words.begin(), words.end(), value.m_words);
                    value.m_words[words.size()] = 1;

                    const int tFirst = std::countr_zero(to.m_fields);
                    const int tLast = 31 - std::countl_zero(to.m_fields);
                    __int128 expected[4] = {};
                    expected[tFirst] = total / units[tFirst];
                    __int128 rest = total % units[tFirst];
                    for (int f = tFirst + 1; f <= tLast; ++f)
                    {
                        expected[f] = rest / units[f];
                        rest %= units[f];
                    }
                    // Precision 3 to 2: the fraction's last digit falls.
                    const bool sourceSeconds = HasSecondsField(static_cast<IntervalTypeCode>(source));
                    const bool targetSeconds = HasSecondsField(static_cast<IntervalTypeCode>(target));
                    const std::uint32_t expectedFraction =
                        (sourceSeconds && targetSeconds) ? fraction / 10 : 0;
                    const bool dropped =
                        (0 != rest) || (sourceSeconds && (!targetSeconds || (0 != fraction % 10)));
                    const std::uint32_t leadingPrecision = 9;
                    const bool checksDay = (INTERVAL_TYPE_DAY_TO_HOUR == source) &&
                                           (target >= INTERVAL_TYPE_DAY_TO_HOUR) &&
                                           (target <= INTERVAL_TYPE_DAY_TO_SECOND);
                    auto digits = [](__int128 in_value)
                    {
                        int count = 1;
                        while (in_value >= 10)
                        {
                            in_value /= 10;
                            ++count;
                        }
                        return count;
                    };
                    const bool overflow = (expected[tFirst] > 999999999) ||
                                          ((checksDay || (INTERVAL_TYPE_SECOND == target)) &&
                                           (digits(expected[tFirst]) > static_cast<int>(leadingPrecision)));

                    GuardedTarget out(28);
                    RecordingListener listener;
                    DateTimeTypesConversion::ConvertIntervalToInterval(
                        &value, static_cast<IntervalTypeCode>(source), static_cast<IntervalTypeCode>(target),
                        leadingPrecision, 3, 2, out.Data(), listener);
                    const SQL_INTERVAL_STRUCT result = out.As<SQL_INTERVAL_STRUCT>();
                    EXPECT_EQ(to.m_sqlIs, result.interval_type);
                    EXPECT_EQ(1, result.interval_sign);
                    const std::string where = std::to_string(source) + " -> " + std::to_string(target) +
                                              " with " + std::to_string(leading) + "/" +
                                              std::to_string(lower);
                    if (overflow)
                    {
                        EXPECT_EQ("IntervalFieldOverflow:1", listener.Joined()) << where;
                        EXPECT_EQ(0U, result.intval.day_second.day | result.intval.day_second.hour |
                                          result.intval.day_second.minute | result.intval.day_second.second |
                                          result.intval.day_second.fraction)
                            << where;
                        continue;
                    }
                    EXPECT_EQ(dropped ? "FractionalTrunc:0" : "", listener.Joined()) << where;
                    if (to.m_isYearMonth)
                    {
                        EXPECT_EQ(static_cast<std::uint32_t>(expected[0]), result.intval.year_month.year)
                            << where;
                        EXPECT_EQ(static_cast<std::uint32_t>(expected[1]), result.intval.year_month.month)
                            << where;
                    }
                    else
                    {
                        EXPECT_EQ(static_cast<std::uint32_t>(expected[0]), result.intval.day_second.day)
                            << where;
                        EXPECT_EQ(static_cast<std::uint32_t>(expected[1]), result.intval.day_second.hour)
                            << where;
                        EXPECT_EQ(static_cast<std::uint32_t>(expected[2]), result.intval.day_second.minute)
                            << where;
                        EXPECT_EQ(static_cast<std::uint32_t>(expected[3]), result.intval.day_second.second)
                            << where;
                        EXPECT_EQ(expectedFraction, result.intval.day_second.fraction) << where;
                    }
                }
            }
        }
    }
}

TEST_F(IntervalFunctorsTest, ReexpressionCasesOfTheEdgeList)
{
    auto reexpress = [](IntervalTypeCode in_source, IntervalTypeCode in_target,
                        std::initializer_list<std::uint32_t> in_fields, bool in_isNegative,
                        std::uint32_t in_leadingPrecision, std::string& out_results)
    {
        const IntervalImage value = MakeInterval(in_source, in_fields, in_isNegative);
        SQL_INTERVAL_STRUCT result;
        RecordingListener listener;
        DateTimeTypesConversion::ConvertIntervalToInterval(&value, in_source, in_target, in_leadingPrecision,
                                                           6, 6, &result, listener);
        out_results = listener.Joined();
        return result;
    };
    std::string results;
    SQL_INTERVAL_STRUCT r = reexpress(INTERVAL_TYPE_HOUR, INTERVAL_TYPE_DAY_TO_HOUR, {49}, false, 2, results);
    EXPECT_EQ("", results);
    EXPECT_EQ(2U, r.intval.day_second.day);
    EXPECT_EQ(1U, r.intval.day_second.hour);
    r = reexpress(INTERVAL_TYPE_HOUR, INTERVAL_TYPE_DAY, {49}, false, 2, results);
    EXPECT_EQ("FractionalTrunc:1", results);
    r = reexpress(INTERVAL_TYPE_MINUTE, INTERVAL_TYPE_DAY_TO_HOUR, {1441}, true, 2, results);
    EXPECT_EQ("FractionalTrunc:0", results);
    EXPECT_EQ(1U, r.intval.day_second.day);
    EXPECT_EQ(1, r.interval_sign);
    r = reexpress(INTERVAL_TYPE_DAY, INTERVAL_TYPE_SECOND, {2}, false, 5, results);
    EXPECT_EQ("IntervalFieldOverflow:0", results);
    EXPECT_EQ(0U, r.intval.day_second.second);
    r = reexpress(INTERVAL_TYPE_DAY, INTERVAL_TYPE_SECOND, {2}, false, 6, results);
    EXPECT_EQ(172800U, r.intval.day_second.second);
    r = reexpress(INTERVAL_TYPE_DAY_TO_SECOND, INTERVAL_TYPE_HOUR_TO_SECOND, {1, 2, 3, 4, 5}, false, 2,
                  results);
    EXPECT_EQ("", results);
    EXPECT_EQ(26U, r.intval.day_second.hour);
    EXPECT_EQ(5U, r.intval.day_second.fraction);
    r = reexpress(INTERVAL_TYPE_YEAR_TO_MONTH, INTERVAL_TYPE_YEAR, {3, 7}, false, 2, results);
    EXPECT_EQ("FractionalTrunc:1", results);
    EXPECT_EQ(3U, r.intval.year_month.year);
    // 49711 days are more seconds than 32 bits hold: an overflow, not a wrapped value.
    r = reexpress(INTERVAL_TYPE_DAY, INTERVAL_TYPE_SECOND, {49711}, false, 9, results);
    EXPECT_EQ("IntervalFieldOverflow:0", results);
    // The day of a DAY TO HOUR value is checked against the target's leading precision.
    r = reexpress(INTERVAL_TYPE_DAY_TO_HOUR, INTERVAL_TYPE_DAY_TO_MINUTE, {123, 4}, true, 2, results);
    EXPECT_EQ("IntervalFieldOverflow:1", results);
    r = reexpress(INTERVAL_TYPE_DAY_TO_HOUR, INTERVAL_TYPE_DAY_TO_MINUTE, {12, 40}, false, 2, results);
    EXPECT_EQ("", results);

    // Between two seconds precisions the fraction is rescaled.
    const IntervalImage seconds = MakeInterval(INTERVAL_TYPE_SECOND, {7, 123456}, false);
    SQL_INTERVAL_STRUCT result;
    RecordingListener listener;
    DateTimeTypesConversion::ConvertIntervalToInterval(&seconds, INTERVAL_TYPE_SECOND, INTERVAL_TYPE_SECOND,
                                                       2, 6, 3, &result, listener);
    EXPECT_EQ(123U, result.intval.day_second.fraction);
    EXPECT_EQ("FractionalTrunc:1", listener.Joined());
    RecordingListener widened;
    DateTimeTypesConversion::ConvertIntervalToInterval(
        &seconds, INTERVAL_TYPE_SECOND, INTERVAL_TYPE_MINUTE_TO_SECOND, 2, 6, 9, &result, widened);
    EXPECT_EQ(123456000U, result.intval.day_second.fraction);
    EXPECT_EQ("", widened.Joined());
}

TEST_F(IntervalFunctorsTest, IntegersAndNumerics)
{
    const struct
    {
        std::uint32_t m_value;
        bool m_isNegative;
        CIntegerKind m_kind;
        const char* m_results;
        std::int64_t m_stored;
    } integers[] = {{200, false, CIntegerKind::INT8, "NumericValOutOfRange:0", 0},
                    {128, true, CIntegerKind::INT8, "", -128},
                    {129, true, CIntegerKind::INT8, "NumericValOutOfRange:1", 0},
                    {0, true, CIntegerKind::UINT8, "NumericValOutOfRange:1", 0},
                    {4294967295U, true, CIntegerKind::INT64, "", -4294967295LL},
                    {4294967295U, false, CIntegerKind::UINT32, "", 4294967295LL}};
    for (const auto& c : integers)
    {
        GuardedTarget target(8);
        std::memset(target.Data(), 0, 8);
        RecordingListener listener;
        std::int32_t length = SizeOf(c.m_kind);
        DateTimeTypesConversion::ConvertIntervalToInteger(c.m_value, c.m_isNegative, c.m_kind, target.Data(),
                                                          &length, listener);
        EXPECT_EQ(c.m_results, listener.Joined()) << c.m_value;
        std::int64_t stored = 0;
        std::memcpy(&stored, target.Bytes(), static_cast<std::size_t>(SizeOf(c.m_kind)));
        if (CIntegerKind::INT8 == c.m_kind)
            stored = static_cast<std::int8_t>(stored);
        EXPECT_EQ(c.m_stored, stored) << c.m_value;
    }
    GuardedTarget slong(4);
    TDWSecondInterval seven;
    seven.m_second = 7;
    seven.m_fraction = 5;
    EXPECT_EQ("FractionalTrunc:1", RUN_CELL(TDW_SQL_INTERVAL_SECOND, TDW_C_SLONG)(seven, slong, 4).m_results);
    EXPECT_EQ(7, slong.As<std::int32_t>());
    const Outcome refused = RUN_CELL(TDW_SQL_INTERVAL_SECOND, TDW_C_SLONG)(seven, slong, 4, MakeInputs(3));
    EXPECT_EQ("NumericValOutOfRange:2", refused.m_results);
    EXPECT_EQ(3, refused.m_length);

    const struct
    {
        std::uint32_t m_second;
        std::uint32_t m_fraction;
        std::int16_t m_secondsPrecision;
        std::int16_t m_precision;
        std::int16_t m_scale;
        const char* m_results;
        unsigned __int128 m_magnitude;
    } numerics[] = {
        {7, 5, 1, 10, 2, "", 750},
        {7, 5, 1, 10, 0, "FractionalTrunc:1", 7},
        {7, 5, 2, 10, 1, "FractionalTrunc:1", 70},
        {12, 0, 2, 10, 2, "", 1200},
        // Scales of 19 and more, computed exactly.
        {12, 0, 0, 38, 25, "", static_cast<unsigned __int128>(12) * 10000000000000000000ULL * 1000000ULL},
        {999999999, 0, 0, 38, 30, "NumericValOutOfRange:0", 0},
        {7, 1234, 3, 10, 2, "IntervalFieldOverflow:2", 0},
        {123, 0, 0, 10, 8, "NumericValOutOfRange:0", 0},
    };
    for (const auto& c : numerics)
    {
        TDWSecondInterval value;
        value.m_second = c.m_second;
        value.m_fraction = c.m_fraction;
        GuardedTarget target(19);
        const Outcome outcome = RUN_CELL(TDW_SQL_INTERVAL_SECOND, TDW_C_NUMERIC)(
            value, target, 19, MakeInputs(19, c.m_precision, c.m_scale, 9, c.m_secondsPrecision));
        EXPECT_EQ(c.m_results, outcome.m_results) << c.m_second << " scale " << c.m_scale;
        if (c.m_results[0] && ('F' != c.m_results[0]))
        {
            EXPECT_EQ(0xFF, target.Bytes()[0]);
            continue;
        }
        const SQL_NUMERIC_STRUCT numeric = target.As<SQL_NUMERIC_STRUCT>();
        unsigned __int128 magnitude = 0;
        std::memcpy(&magnitude, numeric.val, 16);
        EXPECT_TRUE(c.m_magnitude == magnitude) << c.m_second << " scale " << c.m_scale;
        EXPECT_EQ(c.m_scale, numeric.scale);
        EXPECT_EQ(1, numeric.sign);
    }
    TDWSingleFieldInterval day;
    day.m_value = 12;
    GuardedTarget numeric(19);
    EXPECT_EQ(
        "NumericValOutOfRange:0",
        RUN_CELL(TDW_SQL_INTERVAL_DAY, TDW_C_NUMERIC)(day, numeric, 19, MakeInputs(19, 10, 9)).m_results);
    day.m_isNegative = true;
    EXPECT_EQ("",
              RUN_CELL(TDW_SQL_INTERVAL_DAY, TDW_C_NUMERIC)(day, numeric, 19, MakeInputs(19, 10, 2, 9, 0, 4))
                  .m_results);
    EXPECT_EQ(4, numeric.As<SQL_NUMERIC_STRUCT>().precision);
    EXPECT_EQ(0, numeric.As<SQL_NUMERIC_STRUCT>().sign);
    EXPECT_EQ(12, numeric.As<SQL_NUMERIC_STRUCT>().val[0]);
}
} // namespace
} // namespace IntervalFunctorsTestFile
