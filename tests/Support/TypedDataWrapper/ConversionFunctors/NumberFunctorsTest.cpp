// Approximate, bit and integer sources into every C type that takes them, with the integer narrowing table.

#include "FunctorTestSupport.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <random>

namespace NumberFunctorsTestFile
{
namespace
{
using namespace FunctorTest;

class NumberFunctorsTest : public PlatformFixture
{
};

SQL_INTERVAL_STRUCT IntervalOf(const GuardedTarget& in_target)
{
    return in_target.As<SQL_INTERVAL_STRUCT>();
}

// ---- Approximate sources

TEST_F(NumberFunctorsTest, ApproximateNumbersAsTextKeepTheirIntegralDigitsAndWholeExponent)
{
    const struct
    {
        double m_value;
        bool m_isReal;
        std::int32_t m_capacity;
        const char* m_text;
        std::int32_t m_length;
        const char* m_results;
    } cases[] = {
        // The shortest text that reads back as the same float or double.
        {0.1, true, 20, "0.1", 3, ""},
        {0.1, false, 20, "0.1", 3, ""},
        {1.5e-8, true, 20, "1.5e-08", 7, ""},
        {3.141592653589793, false, 20, "3.141592653589793", 17, ""},
        {3.141592653589793, true, 20, "3.1415927", 9, ""},
        {0x1p-149, true, 20, "1e-45", 5, ""},
        {1e15, false, 20, "1000000000000000", 16, ""},
        {0.0001, false, 20, "0.0001", 6, ""},
        {1234.5678, false, 20, "1234.5678", 9, ""},
        {1234.5678, false, 5, "1234", 9, "FractionalTrunc:1"},
        {1234.5678, false, 6, "1234", 9, "FractionalTrunc:1"},
        {1234.5678, false, 7, "1234.5", 9, "FractionalTrunc:1"},
        {-1234.5678, false, 7, "-1234", 10, "FractionalTrunc:0"},
        {1234.5678, false, 4, "", 9, "NumericValOutOfRange:2"},
        {1234.5678, false, 0, "", 9, "NumericValOutOfRange:2"},
        {5.0, false, 1, "", 1, "NumericValOutOfRange:2"},
        {std::numeric_limits<double>::quiet_NaN(), false, 4, "NaN", 3, ""},
        {std::numeric_limits<double>::quiet_NaN(), false, 3, "", 3, "NumericValOutOfRange:2"},
        {-std::numeric_limits<double>::infinity(), false, 10, "-INFINITY", 9, ""},
        {0.0, false, 2, "0", 1, ""},
        {-0.0, false, 2, "0", 1, ""},
        // Exponent form: the mantissa's integral digits and the whole exponent must fit.
        {1e20, false, 6, "1e+20", 5, ""},
        {1e20, false, 5, "", 5, "NumericValOutOfRange:2"},
        {1.2345678901234567e20, false, 30, "1.2345678901234567e+20", 22, ""},
        {1.2345678901234567e20, false, 10, "1.234e+20", 22, "FractionalTrunc:1"},
        {-1.2345678901234567e20, false, 9, "-1.2e+20", 23, "FractionalTrunc:0"},
        {1.2345678901234567e20, false, 7, "1e+20", 22, "FractionalTrunc:1"},
        {1.2345678901234567e20, false, 5, "", 22, "NumericValOutOfRange:2"},
    };
    for (const auto& c : cases)
    {
        GuardedTarget target(static_cast<std::size_t>(c.m_capacity));
        const Outcome outcome =
            c.m_isReal
                ? RUN_CELL(TDW_SQL_REAL, TDW_C_CHAR)(static_cast<float>(c.m_value), target, c.m_capacity)
                : RUN_CELL(TDW_SQL_DOUBLE, TDW_C_CHAR)(c.m_value, target, c.m_capacity);
        EXPECT_EQ(c.m_length, outcome.m_length) << c.m_value << " in " << c.m_capacity;
        EXPECT_EQ(c.m_results, outcome.m_results) << c.m_value << " in " << c.m_capacity;
        const bool refused = outcome.m_results.find("OutOfRange") != std::string::npos;
        EXPECT_EQ(refused ? std::string() : std::string(c.m_text), refused ? std::string() : target.Text());
        EXPECT_TRUE(!refused || (0xFF == target.Bytes()[0])) << "nothing written";
    }
}

TEST_F(NumberFunctorsTest, ApproximateNumbersAsWideTextReportTheWholeLength)
{
    const struct
    {
        double m_value;
        std::int32_t m_capacity;
        const char* m_text;
        std::int32_t m_length;
        const char* m_results;
    } cases[] = {
        {1234.5678, 10, "1234", 18, "FractionalTrunc:1"},
        {1234.5678, 20, "1234.5678", 18, ""},
        {1234.5678, 9, "", 18, "NumericValOutOfRange:2"},
        {-std::numeric_limits<double>::infinity(), 20, "-INFINITY", 18, ""},
        {1.2345678901234567e20, 20, "1.234e+20", 44, "FractionalTrunc:1"},
    };
    for (const auto& c : cases)
    {
        GuardedTarget target(static_cast<std::size_t>(c.m_capacity));
        const Outcome outcome = RUN_CELL(TDW_SQL_FLOAT, TDW_C_WCHAR)(c.m_value, target, c.m_capacity);
        EXPECT_EQ(c.m_length, outcome.m_length) << c.m_value;
        EXPECT_EQ(c.m_results, outcome.m_results) << c.m_value;
        EXPECT_EQ(c.m_text, target.WideText()) << c.m_value;
    }
}

TEST_F(NumberFunctorsTest, ApproximateNumbersIntoIntegersCheckTheExactRangeBeforeTruncating)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        double m_value;
        CIntegerKind m_kind;
        std::int64_t m_stored;
        const char* m_results;
    } cases[] = {
        {-0.5, CIntegerKind::UINT8, 0, "NumericValOutOfRange:1"},
        {-0.0, CIntegerKind::UINT8, 0, ""},
        {-1.5, CIntegerKind::INT8, -1, "FractionalTrunc:0"},
        {127.5, CIntegerKind::INT8, 0, "NumericValOutOfRange:0"},
        {-128.0, CIntegerKind::INT8, -128, ""},
        {2147483647.5, CIntegerKind::INT32, 0, "NumericValOutOfRange:0"},
        {2147483647.0, CIntegerKind::INT32, 2147483647, ""},
        {2147483648.0, CIntegerKind::INT32, 0, "NumericValOutOfRange:0"},
        {4294967296.0, CIntegerKind::UINT32, 0, "NumericValOutOfRange:0"},
        {9223372036854775808.0, CIntegerKind::INT64, 0, "NumericValOutOfRange:0"},
        {-9223372036854775808.0, CIntegerKind::INT64, std::numeric_limits<std::int64_t>::min(), ""},
        {18446744073709551616.0, CIntegerKind::UINT64, 0, "NumericValOutOfRange:0"},
        {-inf, CIntegerKind::INT16, 0, "NumericValOutOfRange:1"},
        {nan, CIntegerKind::INT32, 0, "NumericValOutOfRange:2"},
    };
    for (const auto& c : cases)
    {
        GuardedTarget target(8);
        std::memset(target.Data(), 0, 8);
        RecordingListener listener;
        NumericTypesConversion::ConvertApproxNumericToInteger(c.m_value, c.m_kind, target.Data(), listener);
        EXPECT_EQ(c.m_results, listener.Joined()) << c.m_value;
        std::int64_t stored = 0;
        std::memcpy(&stored, target.Bytes(), static_cast<std::size_t>(SizeOf(c.m_kind)));
        if (static_cast<int>(c.m_kind) % 2 == 0 && SizeOf(c.m_kind) < 8)
            stored = (stored << (64 - 8 * SizeOf(c.m_kind))) >> (64 - 8 * SizeOf(c.m_kind));
        EXPECT_EQ(c.m_stored, stored) << c.m_value;
    }
    // The largest double below 2^64 is stored exactly.
    GuardedTarget target(8);
    EXPECT_EQ("", RUN_CELL(TDW_SQL_DOUBLE, TDW_C_UBIGINT)(18446744073709549568.0, target, 8).m_results);
    EXPECT_EQ(18446744073709549568ULL, target.As<std::uint64_t>());
}

TEST_F(NumberFunctorsTest, ApproximateNumbersIntoBitFloatNumericAndIntervals)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        double m_value;
        int m_bit; // -1: not written
        const char* m_results;
    } bits[] = {{1.5, 1, "FractionalTrunc:1"},
                {0.5, 0, "FractionalTrunc:1"},
                {2.0, -1, "NumericValOutOfRange:0"},
                {-0.1, -1, "NumericValOutOfRange:1"},
                {-0.0, 0, ""},
                {1.0, 1, ""},
                {nan, -1, "NumericValOutOfRange:2"}};
    for (const auto& c : bits)
    {
        GuardedTarget target(1);
        EXPECT_EQ(c.m_results, RUN_CELL(TDW_SQL_DOUBLE, TDW_C_BIT)(c.m_value, target, 1).m_results)
            << c.m_value;
        EXPECT_EQ((c.m_bit < 0) ? 0xFF : c.m_bit, target.Bytes()[0]) << c.m_value;
    }

    GuardedTarget single(4);
    EXPECT_EQ("NumericValOutOfRange:0", RUN_CELL(TDW_SQL_DOUBLE, TDW_C_FLOAT)(1e39, single, 4).m_results);
    EXPECT_TRUE(std::isinf(single.As<float>()));
    EXPECT_EQ("NumericValOutOfRange:1", RUN_CELL(TDW_SQL_DOUBLE, TDW_C_FLOAT)(-1e39, single, 4).m_results);
    EXPECT_EQ(-inf, single.As<float>());
    EXPECT_EQ("", RUN_CELL(TDW_SQL_DOUBLE, TDW_C_FLOAT)(3.4028234663852886e38, single, 4).m_results);
    EXPECT_EQ(std::numeric_limits<float>::max(), single.As<float>());
    EXPECT_EQ("", RUN_CELL(TDW_SQL_DOUBLE, TDW_C_FLOAT)(nan, single, 4).m_results);
    EXPECT_TRUE(std::isnan(single.As<float>()));

    GuardedTarget wide(8);
    EXPECT_EQ("", RUN_CELL(TDW_SQL_REAL, TDW_C_DOUBLE)(0.1f, wide, 8).m_results);
    EXPECT_EQ(static_cast<double>(0.1f), wide.As<double>());

    const struct
    {
        double m_value;
        const char* m_results;
    } numerics[] = {{1234.5678, "FractionalTrunc:1"},
                    {nan, "NumericValOutOfRange:2"},
                    {inf, "NumericValOutOfRange:0"},
                    {-inf, "NumericValOutOfRange:1"}};
    for (const auto& c : numerics)
    {
        GuardedTarget target(19);
        EXPECT_EQ(
            c.m_results,
            RUN_CELL(TDW_SQL_DOUBLE, TDW_C_NUMERIC)(c.m_value, target, 19, MakeInputs(19, 10, 2)).m_results);
        if ('F' == c.m_results[0])
        {
            const SQL_NUMERIC_STRUCT numeric = target.As<SQL_NUMERIC_STRUCT>();
            EXPECT_EQ(10, numeric.precision);
            EXPECT_EQ(2, numeric.scale);
            EXPECT_EQ(123456, numeric.val[0] | (numeric.val[1] << 8) | (numeric.val[2] << 16));
        }
        else
        {
            EXPECT_EQ(0xFF, target.Bytes()[0]) << "nothing written for " << c.m_value;
        }
    }
}

TEST_F(NumberFunctorsTest, ApproximateNumbersIntoSingleFieldIntervals)
{
    GuardedTarget target(28);
    EXPECT_EQ(
        "FractionalTrunc:1",
        RUN_CELL(TDW_SQL_DOUBLE, TDW_C_INTERVAL_DAY)(-12.75, target, 28, MakeInputs(28, 0, 0, 2)).m_results);
    EXPECT_EQ(SQL_IS_DAY, IntervalOf(target).interval_type);
    EXPECT_EQ(1, IntervalOf(target).interval_sign);
    EXPECT_EQ(12U, IntervalOf(target).intval.day_second.day);

    EXPECT_EQ(
        "IntervalFieldOverflow:0",
        RUN_CELL(TDW_SQL_DOUBLE, TDW_C_INTERVAL_DAY)(-12.75, target, 28, MakeInputs(28, 0, 0, 1)).m_results);
    EXPECT_EQ(SQL_IS_DAY, IntervalOf(target).interval_type);
    EXPECT_EQ(0U, IntervalOf(target).intval.day_second.day);

    EXPECT_EQ("",
              RUN_CELL(TDW_SQL_DOUBLE, TDW_C_INTERVAL_SECOND)(3.25, target, 28, MakeInputs(28, 2)).m_results);
    EXPECT_EQ(3U, IntervalOf(target).intval.day_second.second);
    EXPECT_EQ(25U, IntervalOf(target).intval.day_second.fraction);
    EXPECT_EQ(
        "FractionalTrunc:1",
        RUN_CELL(TDW_SQL_DOUBLE, TDW_C_INTERVAL_SECOND)(3.125, target, 28, MakeInputs(28, 2)).m_results);
    EXPECT_EQ(12U, IntervalOf(target).intval.day_second.fraction);
    EXPECT_EQ(
        "IntervalFieldOverflow:0",
        RUN_CELL(TDW_SQL_REAL, TDW_C_INTERVAL_YEAR)(1e9f, target, 28, MakeInputs(28, 0, 0, 10)).m_results);
    EXPECT_EQ("IntervalFieldOverflow:0", RUN_CELL(TDW_SQL_DOUBLE, TDW_C_INTERVAL_HOUR)(
                                             -std::numeric_limits<double>::infinity(), target, 28)
                                             .m_results);

    // NaN has no interval: nothing is written.
    GuardedTarget untouched(28);
    EXPECT_EQ("NumericValOutOfRange:2", RUN_CELL(TDW_SQL_FLOAT, TDW_C_INTERVAL_MINUTE)(
                                            std::numeric_limits<double>::quiet_NaN(), untouched, 28)
                                            .m_results);
    EXPECT_EQ(0xFF, untouched.Bytes()[0]);
}

// ---- Bit sources

TEST_F(NumberFunctorsTest, BitsNeedTheBufferLengthOfTheirForm)
{
    GuardedTarget text(2);
    Outcome outcome = RUN_CELL(TDW_SQL_BIT, TDW_C_CHAR)(std::uint8_t{1}, text, 2);
    EXPECT_EQ(1, outcome.m_length);
    EXPECT_EQ("1", text.Text());
    GuardedTarget shortText(1);
    outcome = RUN_CELL(TDW_SQL_BIT, TDW_C_CHAR)(std::uint8_t{1}, shortText, 1);
    EXPECT_EQ(1, outcome.m_length);
    EXPECT_EQ("NumericValOutOfRange:2", outcome.m_results);
    EXPECT_EQ(0xFF, shortText.Bytes()[0]);

    GuardedTarget numeric(19);
    EXPECT_EQ(19, RUN_CELL(TDW_SQL_BIT, TDW_C_NUMERIC)(std::uint8_t{1}, numeric, 19).m_length);
    const SQL_NUMERIC_STRUCT value = numeric.As<SQL_NUMERIC_STRUCT>();
    EXPECT_EQ(1, value.precision);
    EXPECT_EQ(0, value.scale);
    EXPECT_EQ(1, value.sign);
    EXPECT_EQ(1, value.val[0]);

    // A byte of 2 is copied as it is into numbers and shown as "1".
    GuardedTarget slong(4);
    RUN_CELL(TDW_SQL_BIT, TDW_C_SLONG)(std::uint8_t{2}, slong, 4);
    EXPECT_EQ(2, slong.As<std::int32_t>());
    RUN_CELL(TDW_SQL_BIT, TDW_C_CHAR)(std::uint8_t{2}, text, 2);
    EXPECT_EQ("1", text.Text());
    // A functor built for a shorter buffer refuses.
    GuardedTarget shortLong(4);
    outcome = RUN_CELL(TDW_SQL_BIT, TDW_C_SLONG)(std::uint8_t{1}, shortLong, 4, MakeInputs(3));
    EXPECT_EQ("NumericValOutOfRange:2", outcome.m_results);
    EXPECT_EQ(4, outcome.m_length);

    GuardedTarget wide(4);
    outcome = RUN_CELL(TDW_SQL_BIT, TDW_C_WCHAR)(std::uint8_t{0}, wide, 4);
    EXPECT_EQ(2, outcome.m_length);
    EXPECT_EQ("0", wide.WideText());
    GuardedTarget shortWide(2);
    outcome = RUN_CELL(TDW_SQL_BIT, TDW_C_WCHAR)(std::uint8_t{0}, shortWide, 2);
    EXPECT_EQ("NumericValOutOfRange:2", outcome.m_results);
    EXPECT_EQ(0, shortWide.Bytes()[0]);
    EXPECT_EQ(0, shortWide.Bytes()[1]);

    GuardedTarget interval(28);
    EXPECT_EQ("", RUN_CELL(TDW_SQL_BIT, TDW_C_INTERVAL_SECOND)(std::uint8_t{1}, interval, 28).m_results);
    EXPECT_EQ(SQL_IS_SECOND, IntervalOf(interval).interval_type);
    EXPECT_EQ(0, IntervalOf(interval).interval_sign);
    EXPECT_EQ(1U, IntervalOf(interval).intval.day_second.second);
    EXPECT_EQ("IntervalFieldOverflow:0", RUN_CELL(TDW_SQL_BIT, TDW_C_INTERVAL_SECOND)(
                                             std::uint8_t{0}, interval, 28, MakeInputs(28, 0, 0, 0))
                                             .m_results);
    EXPECT_EQ(SQL_IS_SECOND, IntervalOf(interval).interval_type);
    EXPECT_EQ(0U, IntervalOf(interval).intval.day_second.second);

    GuardedTarget refused(28);
    outcome = RUN_CELL(TDW_SQL_BIT, TDW_C_INTERVAL_DAY_TO_HOUR)(std::uint8_t{1}, refused, 28);
    EXPECT_EQ("IntervalFieldOverflow:2", outcome.m_results);
    EXPECT_EQ(28, outcome.m_length);
    EXPECT_TRUE(refused.Untouched());
}

// ---- Integer sources

TEST_F(NumberFunctorsTest, IntegersAsTextMatchToCharsAndRefuseShortBuffers)
{
    GuardedTarget text(12);
    Outcome outcome =
        RUN_CELL(TDW_SQL_SINTEGER, TDW_C_CHAR)(std::numeric_limits<std::int32_t>::min(), text, 12);
    EXPECT_EQ(11, outcome.m_length);
    EXPECT_EQ("-2147483648", text.Text());
    GuardedTarget shortText(11);
    outcome = RUN_CELL(TDW_SQL_SINTEGER, TDW_C_CHAR)(std::numeric_limits<std::int32_t>::min(), shortText, 11);
    EXPECT_EQ("NumericValOutOfRange:2", outcome.m_results);
    GuardedTarget none(0);
    EXPECT_EQ(20,
              RUN_CELL(TDW_SQL_SBIGINT, TDW_C_CHAR)(std::numeric_limits<std::int64_t>::min(), none, 0, true)
                  .m_length);
    GuardedTarget one(1);
    outcome = RUN_CELL(TDW_SQL_UTINYINT, TDW_C_CHAR)(std::uint8_t{0}, one, 1);
    EXPECT_EQ("NumericValOutOfRange:2", outcome.m_results);
    EXPECT_EQ(0xFF, one.Bytes()[0]);

    GuardedTarget wide(12);
    outcome = RUN_CELL(TDW_SQL_USMALLINT, TDW_C_WCHAR)(std::uint16_t{65535}, wide, 12);
    EXPECT_EQ(10, outcome.m_length);
    EXPECT_EQ("65535", wide.WideText());
    GuardedTarget shortWide(10);
    outcome = RUN_CELL(TDW_SQL_USMALLINT, TDW_C_WCHAR)(std::uint16_t{65535}, shortWide, 10);
    EXPECT_EQ(10, outcome.m_length);
    EXPECT_EQ("NumericValOutOfRange:2", outcome.m_results);
    EXPECT_EQ(std::string(10, '\0'), std::string(reinterpret_cast<const char*>(shortWide.Bytes()), 10));

    // Against std::to_chars, boundaries and random values of every width.
    std::mt19937_64 random(20240229);
    auto check = [&](auto in_value, auto in_cell)
    {
        char expected[32];
        *std::to_chars(expected, expected + sizeof(expected), in_value).ptr = '\0';
        GuardedTarget target(32);
        const Outcome result = in_cell(in_value, target);
        EXPECT_EQ(expected, target.Text());
        EXPECT_EQ(static_cast<std::int32_t>(std::strlen(expected)), result.m_length);
    };
    for (int i = 0; i < 200; ++i)
    {
        const std::uint64_t bits = (i < 2) ? (i ? ~0ULL : 0ULL) : random() >> (random() % 64);
        check(static_cast<std::int8_t>(bits),
              [](auto v, GuardedTarget& t) { return RUN_CELL(TDW_SQL_STINYINT, TDW_C_CHAR)(v, t, 32); });
        check(static_cast<std::uint8_t>(bits),
              [](auto v, GuardedTarget& t) { return RUN_CELL(TDW_SQL_UTINYINT, TDW_C_CHAR)(v, t, 32); });
        check(static_cast<std::int16_t>(bits),
              [](auto v, GuardedTarget& t) { return RUN_CELL(TDW_SQL_SSMALLINT, TDW_C_CHAR)(v, t, 32); });
        check(static_cast<std::uint16_t>(bits),
              [](auto v, GuardedTarget& t) { return RUN_CELL(TDW_SQL_USMALLINT, TDW_C_CHAR)(v, t, 32); });
        check(static_cast<std::int32_t>(bits),
              [](auto v, GuardedTarget& t) { return RUN_CELL(TDW_SQL_SINTEGER, TDW_C_CHAR)(v, t, 32); });
        check(static_cast<std::uint32_t>(bits),
              [](auto v, GuardedTarget& t) { return RUN_CELL(TDW_SQL_UINTEGER, TDW_C_CHAR)(v, t, 32); });
        check(static_cast<std::int64_t>(bits),
              [](auto v, GuardedTarget& t) { return RUN_CELL(TDW_SQL_SBIGINT, TDW_C_CHAR)(v, t, 32); });
        check(bits, [](auto v, GuardedTarget& t) { return RUN_CELL(TDW_SQL_UBIGINT, TDW_C_CHAR)(v, t, 32); });
    }
}

TEST_F(NumberFunctorsTest, IntegersIntoBitApproximateAndSingleFieldIntervals)
{
    GuardedTarget bit(1);
    EXPECT_EQ("NumericValOutOfRange:1",
              RUN_CELL(TDW_SQL_SSMALLINT, TDW_C_BIT)(std::int16_t{-1}, bit, 1).m_results);
    EXPECT_EQ("NumericValOutOfRange:0",
              RUN_CELL(TDW_SQL_SSMALLINT, TDW_C_BIT)(std::int16_t{2}, bit, 1).m_results);
    EXPECT_EQ(0xFF, bit.Bytes()[0]);
    EXPECT_EQ("", RUN_CELL(TDW_SQL_UBIGINT, TDW_C_BIT)(std::uint64_t{1}, bit, 1).m_results);
    EXPECT_EQ(1, bit.Bytes()[0]);

    GuardedTarget real(8);
    RUN_CELL(TDW_SQL_SBIGINT, TDW_C_DOUBLE)(std::int64_t{9007199254740993}, real, 8);
    EXPECT_EQ(9007199254740992.0, real.As<double>());
    RUN_CELL(TDW_SQL_UINTEGER, TDW_C_FLOAT)(std::uint32_t{4294967295U}, real, 4);
    EXPECT_EQ(4294967296.0f, real.As<float>());

    const struct
    {
        std::int64_t m_value;
        std::uint32_t m_leadingPrecision;
        const char* m_results;
        std::uint32_t m_minute;
    } minutes[] = {
        {-45, 2, "", 45}, {-45, 1, "IntervalFieldOverflow:0", 0}, {0, 0, "IntervalFieldOverflow:1", 0}};
    for (const auto& c : minutes)
    {
        GuardedTarget target(28);
        EXPECT_EQ(c.m_results, RUN_CELL(TDW_SQL_SSMALLINT,
                                        TDW_C_INTERVAL_MINUTE)(static_cast<std::int16_t>(c.m_value), target,
                                                               28, MakeInputs(28, 0, 0, c.m_leadingPrecision))
                                   .m_results);
        EXPECT_EQ(SQL_IS_MINUTE, IntervalOf(target).interval_type);
        EXPECT_EQ((c.m_value < 0) ? 1 : 0, IntervalOf(target).interval_sign);
        EXPECT_EQ(c.m_minute, IntervalOf(target).intval.day_second.minute);
    }
    GuardedTarget day(28);
    EXPECT_EQ("IntervalFieldOverflow:0",
              RUN_CELL(TDW_SQL_SBIGINT, TDW_C_INTERVAL_DAY)(std::int64_t{-5000000000}, day, 28).m_results);
    EXPECT_EQ("IntervalFieldOverflow:0",
              RUN_CELL(TDW_SQL_UINTEGER, TDW_C_INTERVAL_DAY)(std::uint32_t{4000000000U}, day, 28).m_results);
    // A leading precision of ten lets ten digits through the digit count, not past the field's maximum.
    EXPECT_EQ("IntervalFieldOverflow:1", RUN_CELL(TDW_SQL_SBIGINT, TDW_C_INTERVAL_DAY)(
                                             std::int64_t{-1000000000}, day, 28, MakeInputs(28, 0, 0, 10))
                                             .m_results);
    EXPECT_EQ(0U, IntervalOf(day).intval.day_second.day);
    EXPECT_EQ("", RUN_CELL(TDW_SQL_UTINYINT, TDW_C_INTERVAL_YEAR)(std::uint8_t{255}, day, 28,
                                                                  MakeInputs(28, 0, 0, 3))
                      .m_results);
    EXPECT_EQ(255U, IntervalOf(day).intval.year_month.year);

    GuardedTarget refused(28);
    EXPECT_EQ(
        "IntervalFieldOverflow:2",
        RUN_CELL(TDW_SQL_SINTEGER, TDW_C_INTERVAL_DAY_TO_SECOND)(std::int32_t{5}, refused, 28).m_results);
    EXPECT_TRUE(refused.Untouched());
}

// The narrowing table: every pair of integer source and integer C target, at every boundary of both, against
// a reference computed in 128 bits. UTINYINT into C TINYINT is the one unchecked copy.
template <TDWType S, TDWType C> void CheckNarrowing()
{
    using Source = SqlToCFunctorSelection::IntegerOf<S>;
    using Target = SqlToCFunctorSelection::IntegerOf<C>;
    const __int128 values[] = {std::numeric_limits<Source>::min(),
                               std::numeric_limits<Source>::max(),
                               0,
                               1,
                               -1,
                               std::numeric_limits<Target>::min(),
                               std::numeric_limits<Target>::max(),
                               static_cast<__int128>(std::numeric_limits<Target>::min()) - 1,
                               static_cast<__int128>(std::numeric_limits<Target>::max()) + 1};
    for (const __int128 wide : values)
    {
        if ((wide < std::numeric_limits<Source>::min()) || (wide > std::numeric_limits<Source>::max()))
            continue;
        const Source value = static_cast<Source>(wide);
        GuardedTarget target(sizeof(Target));
        const Outcome outcome = RunCell<S, C>(value, target, static_cast<std::int32_t>(sizeof(Target)));
        EXPECT_EQ(static_cast<std::int32_t>(sizeof(Target)), outcome.m_length);
        const bool unchecked = (TDW_SQL_UTINYINT == S) && (TDW_C_TINYINT == C);
        const char* expected = (unchecked || ((wide >= std::numeric_limits<Target>::min()) &&
                                              (wide <= std::numeric_limits<Target>::max())))
                                   ? ""
                               : (wide > 0) ? "NumericValOutOfRange:0"
                                            : "NumericValOutOfRange:1";
        EXPECT_EQ(expected, outcome.m_results)
            << S << " -> " << C << " value " << static_cast<long long>(wide);
        if (*expected)
        {
            EXPECT_EQ(0xFF, target.Bytes()[0]);
        }
        else
        {
            EXPECT_EQ(static_cast<Target>(value), target.As<Target>());
        }
    }
}

template <TDWType S, int... Cs> void CheckNarrowingRow(std::integer_sequence<int, Cs...>)
{
    (CheckNarrowing<S, static_cast<TDWType>(TDW_C_STINYINT + Cs)>(), ...);
}

TEST_F(NumberFunctorsTest, IntegerNarrowingChecksEveryBoundary)
{
    const auto targets = std::make_integer_sequence<int, TDW_C_LONG - TDW_C_STINYINT + 1>();
    CheckNarrowingRow<TDW_SQL_STINYINT>(targets);
    CheckNarrowingRow<TDW_SQL_UTINYINT>(targets);
    CheckNarrowingRow<TDW_SQL_SSMALLINT>(targets);
    CheckNarrowingRow<TDW_SQL_USMALLINT>(targets);
    CheckNarrowingRow<TDW_SQL_SINTEGER>(targets);
    CheckNarrowingRow<TDW_SQL_UINTEGER>(targets);
    CheckNarrowingRow<TDW_SQL_SBIGINT>(targets);
    CheckNarrowingRow<TDW_SQL_UBIGINT>(targets);
}
} // namespace
} // namespace NumberFunctorsTestFile
