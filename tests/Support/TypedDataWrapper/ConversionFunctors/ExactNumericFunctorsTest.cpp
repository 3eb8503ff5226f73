// Exact numeric sources (NUMERIC, DECIMAL) into text, numbers, bits and intervals.

#include "FunctorTestSupport.h"

#include "Support/TypedDataWrapper/IConversionSettings.h"

#include <limits>

namespace ExactNumericFunctorsTestFile
{
namespace
{
using namespace FunctorTest;

class ExactNumericFunctorsTest : public PlatformFixture
{
};

TDWExactNumericType Exact(const char* in_text)
{
    return TDWExactNumericType(in_text, std::strlen(in_text), true);
}

// Conversion options as a connection answers them.
class FixedSettings : public IConversionSettings
{
  public:
    FixedSettings(bool in_keepLeadingZero, bool in_truncateZero)
        : m_keepLeadingZero(in_keepLeadingZero), m_truncateZero(in_truncateZero)
    {
    }
    bool IsKeepNumStringLeadingZero() override { return m_keepLeadingZero; }
    bool IsTruncateNumStringZero() override { return m_truncateZero; }
    bool IsPadLeadingIntervalField() override { return false; }
    bool IsKeepTimestampStringFractionZero() override { return false; }
    bool IsKeepTimeStringFractionZero() override { return false; }

  private:
    bool m_keepLeadingZero;
    bool m_truncateZero;
};

TEST_F(ExactNumericFunctorsTest, TextKeepsTheIntegralPartAndCutsOnlyTheFraction)
{
    const struct
    {
        const char* m_value;
        std::int32_t m_capacity;
        bool m_keepLeadingZero;
        bool m_truncateZero;
        const char* m_text;
        std::int32_t m_length;
        const char* m_results;
    } cases[] = {
        {"123.45", 7, false, false, "123.45", 6, ""},
        // A cut text reports the whole text's length.
        {"123.45", 6, false, false, "123.4", 6, "StrRightTrunc"},
        {"123.45", 5, false, false, "123", 6, "StrRightTrunc"},
        {"123.45", 3, false, false, "", 3, "NumericValOutOfRange:2"},
        {"-123.45", 4, false, false, "", 4, "NumericValOutOfRange:2"},
        {"1.50", 10, false, false, "1.50", 4, ""},
        {"1E+2", 10, false, false, "100", 3, ""},
        {"0.50", 10, false, false, ".50", 3, ""},
        {"0.50", 10, true, false, "0.50", 4, ""},
        {"0.50", 4, false, false, ".50", 3, ""},
        {"0.50", 3, false, false, ".5", 3, "StrRightTrunc"},
        {"0.50", 2, false, false, "0", 3, "StrRightTrunc"},
        {"-0.5", 4, false, false, "-.5", 3, ""},
        {"-0.5", 3, false, false, "0", 3, "StrRightTrunc"},
        {"-0.5", 5, false, false, "-.5", 3, ""},
        {"0.00", 10, false, false, ".00", 3, ""},
        {"0.00", 10, true, false, "0.00", 4, ""},
        {"0.00", 10, false, true, "0", 1, ""},
        {"0", 10, false, false, "0", 1, ""},
        {"0.00", 2, false, false, "0", 3, "StrRightTrunc"},
        {"0.00", 3, false, false, ".0", 3, "StrRightTrunc"},
        {"0.00", 0, false, false, "", 0, "NumericValOutOfRange:2"},
    };
    for (const auto& c : cases)
    {
        const TDWExactNumericType value = Exact(c.m_value);
        FixedSettings settings(c.m_keepLeadingZero, c.m_truncateZero);
        SqlToCFunctorInputs inputs = MakeInputs(c.m_capacity);
        inputs.m_overrideSettings = &settings;
        GuardedTarget target(static_cast<std::size_t>(c.m_capacity));
        const Outcome outcome = RunCell<TDW_SQL_NUMERIC, TDW_C_CHAR>(value, target, c.m_capacity, inputs);
        EXPECT_EQ(c.m_results, outcome.m_results) << c.m_value << " in " << c.m_capacity;
        EXPECT_EQ(c.m_length, outcome.m_length) << c.m_value << " in " << c.m_capacity;
        if (outcome.m_results.find("OutOfRange") == std::string::npos)
        {
            EXPECT_EQ(c.m_text, target.Text()) << c.m_value << " in " << c.m_capacity;
        }
        else
        {
            EXPECT_EQ(0xFF, target.Bytes()[0]);
        }

        // The same characters two bytes each; the length counts bytes.
        GuardedTarget wide(2 * static_cast<std::size_t>(c.m_capacity));
        const Outcome wideOutcome =
            RunCell<TDW_SQL_DECIMAL, TDW_C_WCHAR>(value, wide, 2 * c.m_capacity, inputs);
        EXPECT_EQ(c.m_results, wideOutcome.m_results) << c.m_value;
        EXPECT_EQ(2 * c.m_length, wideOutcome.m_length) << c.m_value;
        if (outcome.m_results.find("OutOfRange") == std::string::npos)
        {
            EXPECT_EQ(c.m_text, wide.WideText()) << c.m_value;
        }
    }

    // A length-only request reports the whole text and posts nothing.
    GuardedTarget none(0);
    EXPECT_EQ(6, RUN_CELL(TDW_SQL_NUMERIC, TDW_C_CHAR)(Exact("123.45"), none, 2, true).m_length);
    EXPECT_EQ(12, RUN_CELL(TDW_SQL_NUMERIC, TDW_C_WCHAR)(Exact("123.45"), none, 2, true).m_length);
}

TEST_F(ExactNumericFunctorsTest, TextFlagsComeFromTheSourceSettingsThenTheOverride)
{
    FixedSettings source(true, true);
    FixedSettings override(false, false);
    SqlToCFunctorInputs inputs = MakeInputs(10);
    inputs.m_sourceSettings = &source;
    EXPECT_TRUE(ExactToCharFunctor::Make(inputs).m_keepLeadingZero);
    inputs.m_overrideSettings = &override;
    EXPECT_FALSE(ExactToCharFunctor::Make(inputs).m_keepLeadingZero);
    EXPECT_FALSE(ExactToWCharFunctor::Make(inputs).m_truncateZero);
}

TEST_F(ExactNumericFunctorsTest, NumbersBitsAndNumerics)
{
    GuardedTarget target(19);
    const struct
    {
        const char* m_value;
        const char* m_results;
        std::int64_t m_stored;
    } integers[] = {{"127.9", "FractionalTrunc:1", 127},
                    {"-128.5", "FractionalTrunc:0", -128},
                    {"128", "NumericValOutOfRange:0", -1},
                    {"-129", "NumericValOutOfRange:1", -1},
                    {"12.00", "", 12}};
    for (const auto& c : integers)
    {
        GuardedTarget byte(1);
        EXPECT_EQ(c.m_results, RUN_CELL(TDW_SQL_NUMERIC, TDW_C_TINYINT)(Exact(c.m_value), byte, 1).m_results);
        EXPECT_EQ((c.m_stored < 0 && c.m_stored == -1) ? 0xFF : static_cast<std::uint8_t>(c.m_stored),
                  byte.Bytes()[0])
            << c.m_value;
    }
    GuardedTarget wide(8);
    EXPECT_EQ("FractionalTrunc:0",
              RUN_CELL(TDW_SQL_NUMERIC, TDW_C_UBIGINT)(Exact("-0.5"), wide, 8).m_results);
    EXPECT_EQ(0U, wide.As<std::uint64_t>());

    const struct
    {
        const char* m_value;
        int m_bit;
        const char* m_results;
    } bits[] = {{"0", 0, ""},
                {"1.000", 1, ""},
                {"0.5", 0, "FractionalTrunc:0"},
                {"1.5", 1, "FractionalTrunc:1"},
                {"2", -1, "NumericValOutOfRange:0"},
                {"-0.1", -1, "NumericValOutOfRange:1"}};
    for (const auto& c : bits)
    {
        GuardedTarget bit(1);
        EXPECT_EQ(c.m_results, RUN_CELL(TDW_SQL_DECIMAL, TDW_C_BIT)(Exact(c.m_value), bit, 1).m_results);
        EXPECT_EQ((c.m_bit < 0) ? 0xFF : c.m_bit, bit.Bytes()[0]) << c.m_value;
    }

    GuardedTarget single(4);
    EXPECT_EQ("NumericValOutOfRange:0",
              RUN_CELL(TDW_SQL_NUMERIC, TDW_C_FLOAT)(Exact("1E+40"), single, 4).m_results);
    EXPECT_EQ("NumericValOutOfRange:1",
              RUN_CELL(TDW_SQL_NUMERIC, TDW_C_FLOAT)(Exact("-1E+40"), single, 4).m_results);
    GuardedTarget dbl(8);
    EXPECT_EQ("", RUN_CELL(TDW_SQL_NUMERIC, TDW_C_DOUBLE)(Exact("-2.5"), dbl, 8).m_results);
    EXPECT_EQ(-2.5, dbl.As<double>());

    EXPECT_EQ("FractionalTrunc:0",
              RUN_CELL(TDW_SQL_NUMERIC, TDW_C_NUMERIC)(Exact("-12.345"), target, 19, MakeInputs(19, 5, 2))
                  .m_results);
    const SQL_NUMERIC_STRUCT numeric = target.As<SQL_NUMERIC_STRUCT>();
    EXPECT_EQ(5, numeric.precision);
    EXPECT_EQ(2, numeric.scale);
    EXPECT_EQ(0, numeric.sign);
    EXPECT_EQ(1234, numeric.val[0] | (numeric.val[1] << 8));
    GuardedTarget overflow(19);
    EXPECT_EQ("NumericValOutOfRange:0",
              RUN_CELL(TDW_SQL_NUMERIC, TDW_C_NUMERIC)(Exact("1234.5"), overflow, 19, MakeInputs(19, 5, 2))
                  .m_results);
    EXPECT_EQ(0xFF, overflow.Bytes()[0]);

    // The in-memory image.
    GuardedTarget image(68);
    EXPECT_EQ(68, RUN_CELL(TDW_SQL_NUMERIC, TDW_C_BINARY)(Exact("1.5"), image, 68).m_length);
    GuardedTarget shortImage(67);
    const Outcome refused = RUN_CELL(TDW_SQL_NUMERIC, TDW_C_BINARY)(Exact("1.5"), shortImage, 67);
    EXPECT_EQ("NumericValOutOfRange:2", refused.m_results);
    EXPECT_EQ(67, refused.m_length);
}

TEST_F(ExactNumericFunctorsTest, SingleFieldIntervals)
{
    const struct
    {
        const char* m_value;
        std::uint32_t m_leadingPrecision;
        const char* m_results;
        std::uint32_t m_field;
        std::int16_t m_sign;
    } days[] = {{"12.5", 9, "FractionalTrunc:1", 12, 0},
                {"-12.5", 9, "FractionalTrunc:0", 12, 1},
                {"1000000000", 10, "IntervalFieldOverflow:0", 0, 0},
                {"-123", 2, "IntervalFieldOverflow:1", 0, 0},
                {"99999999999", 20, "IntervalFieldOverflow:0", 0, 0}};
    for (const auto& c : days)
    {
        GuardedTarget target(28);
        EXPECT_EQ(c.m_results, RUN_CELL(TDW_SQL_NUMERIC, TDW_C_INTERVAL_DAY)(
                                   Exact(c.m_value), target, 28, MakeInputs(28, 0, 0, c.m_leadingPrecision))
                                   .m_results);
        const SQL_INTERVAL_STRUCT interval = target.As<SQL_INTERVAL_STRUCT>();
        EXPECT_EQ(c.m_field, interval.intval.day_second.day) << c.m_value;
        EXPECT_EQ(c.m_sign, interval.interval_sign) << c.m_value;
        EXPECT_EQ((0 == c.m_field) ? 0 : SQL_IS_DAY, interval.interval_type) << c.m_value;
    }
    GuardedTarget seconds(28);
    EXPECT_EQ("",
              RUN_CELL(TDW_SQL_NUMERIC, TDW_C_INTERVAL_SECOND)(Exact("12.5"), seconds, 28, MakeInputs(28, 3))
                  .m_results);
    EXPECT_EQ(12U, seconds.As<SQL_INTERVAL_STRUCT>().intval.day_second.second);
    EXPECT_EQ(500U, seconds.As<SQL_INTERVAL_STRUCT>().intval.day_second.fraction);
    EXPECT_EQ("FractionalTrunc:1", RUN_CELL(TDW_SQL_NUMERIC, TDW_C_INTERVAL_SECOND)(
                                       Exact("-1.23456"), seconds, 28, MakeInputs(28, 3))
                                       .m_results);
    EXPECT_EQ(234U, seconds.As<SQL_INTERVAL_STRUCT>().intval.day_second.fraction);
    EXPECT_EQ(1, seconds.As<SQL_INTERVAL_STRUCT>().interval_sign);
}
} // namespace
} // namespace ExactNumericFunctorsTestFile
