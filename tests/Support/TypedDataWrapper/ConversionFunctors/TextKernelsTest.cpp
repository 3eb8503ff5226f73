// The text-to-value kernels: integers, exact and approximate numbers, bits, GUIDs, dates, times and
// timestamps from narrow text.

#include "FunctorTestSupport.h"

#include "Support/TypedDataWrapper/ConversionFunctors/DateTimeTypesConversion.h"
#include "Support/TypedDataWrapper/ConversionFunctors/NumericTypesConversion.h"

#include <fast_float/fast_float.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <random>

namespace TextKernelsTestFile
{
namespace
{
using namespace FunctorTest;

class TextKernelsTest : public PlatformFixture
{
};

struct IntegerCase
{
    const char* m_text;
    CIntegerKind m_kind;
    bool m_fractionIsError;
    std::int64_t m_value; // compared when nothing but a truncation was posted
    const char* m_results;
};

TEST_F(TextKernelsTest, TextToIntegers)
{
    const IntegerCase cases[] = {
        {"  42  ", CIntegerKind::INT8, false, 42, ""},
        {"", CIntegerKind::INT8, false, 0, "InvalidCharValForCast"},
        {"   ", CIntegerKind::INT8, false, 0, "InvalidCharValForCast"},
        {"127.9", CIntegerKind::INT8, false, 127, "FractionalTrunc:1"},
        {"-3.5", CIntegerKind::INT8, false, -3, "FractionalTrunc:0"},
        {"127.9", CIntegerKind::INT8, true, 127, "StrRightTruncErr"},
        {"128", CIntegerKind::INT8, false, 0, "NumericValOutOfRange:0"},
        {"-129", CIntegerKind::INT8, false, 0, "NumericValOutOfRange:1"},
        {"-1", CIntegerKind::UINT8, false, 0, "NumericValOutOfRange:1"},
        {"-0.5", CIntegerKind::UINT8, false, 0, "FractionalTrunc:0"},
        {"1e2", CIntegerKind::INT8, false, 100, ""},
        {"12.00", CIntegerKind::INT8, false, 12, ""},
        {"1,5", CIntegerKind::INT8, false, 0, "InvalidCharValForCast"},
        {"\t5", CIntegerKind::INT8, false, 0, "InvalidCharValForCast"},
        {"inf", CIntegerKind::INT32, false, 0, "NumericValOutOfRange:0"},
        {"Infinity", CIntegerKind::INT32, false, 0, "NumericValOutOfRange:0"},
        {"INFINITY", CIntegerKind::INT32, false, 0, "NumericValOutOfRange:0"},
        {"  inf", CIntegerKind::INT32, false, 0, "NumericValOutOfRange:0"},
        {"-INF", CIntegerKind::INT32, false, 0, "NumericValOutOfRange:1"},
        {"nan", CIntegerKind::INT32, false, 0, "NumericValOutOfRange:2"},
        {"+inf", CIntegerKind::INT32, false, 0, "InvalidCharValForCast"},
        {"in", CIntegerKind::INT32, false, 0, "InvalidCharValForCast"},
        {"infinityx", CIntegerKind::INT32, false, 0, "InvalidCharValForCast"},
        {"-9223372036854775808", CIntegerKind::INT64, false, std::numeric_limits<std::int64_t>::min(), ""},
        {"18446744073709551616", CIntegerKind::UINT64, false, 0, "NumericValOutOfRange:0"},
    };
    for (const IntegerCase& c : cases)
    {
        GuardedTarget target(8);
        std::memset(target.Data(), 0, 8);
        RecordingListener listener;
        NumericTypesConversion::ConvertCharToInteger(c.m_text,
                                                     static_cast<std::uint32_t>(std::strlen(c.m_text)),
                                                     c.m_fractionIsError, c.m_kind, target.Data(), listener);
        EXPECT_EQ(c.m_results, listener.Joined()) << c.m_text;
        std::int64_t value = 0;
        std::memcpy(&value, target.Bytes(), static_cast<std::size_t>(SizeOf(c.m_kind)));
        if (CIntegerKind::INT8 == c.m_kind)
            value = static_cast<std::int8_t>(value);
        EXPECT_EQ(c.m_value, value) << c.m_text;
    }
    // 135 significant digits: a format error for the integer kernels, a range error for exact numerics.
    const std::string digits(135, '7');
    RecordingListener listener;
    std::int32_t scratch = 0;
    NumericTypesConversion::ConvertCharToInteger(digits.data(), 135, false, CIntegerKind::INT32, &scratch,
                                                 listener);
    TDWExactNumericType value;
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    EXPECT_FALSE(
        NumericTypesConversion::ConvertCharToExactNumeric(digits.data(), 135, value, listener, first, last));
    EXPECT_EQ("InvalidCharValForCast,NumericValOutOfRange:2", listener.Joined());
    // Text that is no number stays a result, also with bytes of no encoding at all.
    RecordingListener bad;
    EXPECT_FALSE(NumericTypesConversion::ConvertCharToExactNumeric("1\xB0"
                                                                   "0",
                                                                   3, value, bad, first, last));
    EXPECT_FALSE(NumericTypesConversion::ConvertCharToExactNumeric((digits + "x").data(), 136, value, bad,
                                                                   first, last));
    EXPECT_FALSE(NumericTypesConversion::ConvertCharToExactNumeric(("0.000" + digits).data(), 140, value, bad,
                                                                   first, last));
    EXPECT_FALSE(NumericTypesConversion::ConvertCharToExactNumeric((digits + "000").data(), 138, value, bad,
                                                                   first, last));
    EXPECT_EQ("InvalidCharValForCast,NumericValOutOfRange:2,NumericValOutOfRange:2,NumericValOutOfRange:2",
              bad.Joined());
    EXPECT_TRUE(NumericTypesConversion::ConvertCharToExactNumeric((digits.substr(1) + "000").data(), 137,
                                                                  value, bad, first, last));
    EXPECT_TRUE(
        NumericTypesConversion::ConvertCharToExactNumeric("  -1.50 ", 8, value, listener, first, last));
    EXPECT_EQ(2U, first);
    EXPECT_EQ(6U, last);
    EXPECT_EQ("-1.50", value.ToString());
}

TEST_F(TextKernelsTest, TextToDoublesAndFloats)
{
    const struct
    {
        const char* m_text;
        bool m_isDouble;
        double m_value;
        const char* m_results;
    } cases[] = {
        {"inf", true, std::numeric_limits<double>::infinity(), ""},
        {" -Infinity ", true, -std::numeric_limits<double>::infinity(), ""},
        {"1e400", true, 0, "NumericValOutOfRange:0"},
        {"-1e400", true, 0, "NumericValOutOfRange:1"},
        {"1e-320", true, 0.0, ""},
        {"3.5e38", false, 0, "NumericValOutOfRange:0"},
        {"1e-40", false, 0.0, ""},
        {"1.5", false, 1.5, ""},
        {"", true, 0, "InvalidCharValForCast"},
        {"1.5x", true, 0, "InvalidCharValForCast"},
        // The floating-point reader skips white space of every kind in front of the number, for a float as
        // for a double; the sign of an overflow is the one after it.
        {"\t1.5", true, 1.5, ""},
        {"\t1.5", false, 1.5, ""},
        {" \n\v\f\r +0.25 ", false, 0.25, ""},
        {"\t1e39", false, 0, "NumericValOutOfRange:0"},
        {"\t-1e39", false, 0, "NumericValOutOfRange:1"},
        {"\r-1e400", true, 0, "NumericValOutOfRange:1"},
        {"\t-nan", false, 0, "NumericValOutOfRange:1"},
        {"\tinf", true, 0, "NumericValOutOfRange:0"},
        {"1.5\t", false, 0, "InvalidCharValForCast"},
        {"1.5\t", true, 0, "InvalidCharValForCast"},
        {"\t", false, 0, "InvalidCharValForCast"},
        {"\t+-1", false, 0, "InvalidCharValForCast"},
    };
    for (const auto& c : cases)
    {
        GuardedTarget target(8);
        std::memset(target.Data(), 0, 8);
        RecordingListener listener;
        NumericTypesConversion::ConvertCharToApproxNum(c.m_text,
                                                       static_cast<std::uint32_t>(std::strlen(c.m_text)),
                                                       target.Data(), listener, c.m_isDouble);
        EXPECT_EQ(c.m_results, listener.Joined()) << c.m_text;
        EXPECT_EQ(c.m_value, c.m_isDouble ? target.As<double>() : target.As<float>()) << c.m_text;
    }
    GuardedTarget nan(4);
    RecordingListener listener;
    NumericTypesConversion::ConvertCharToApproxNum("NAN", 3, nan.Data(), listener, false);
    EXPECT_EQ(0x7FC00000U, nan.As<std::uint32_t>());

    // Against fast_float on random decimal texts: values in range agree exactly, values that a double
    // cannot hold are out of range, and those below the smallest normal double become 0.
    std::mt19937_64 random(42);
    for (int i = 0; i < 2000; ++i)
    {
        char text[64];
        const double mantissa = std::ldexp(static_cast<double>(random() >> 11), -53);
        const int exponent = static_cast<int>(random() % 700) - 350;
        const int length = std::snprintf(text, sizeof(text), "%s%.*fe%d", (random() & 1) ? "-" : "",
                                         static_cast<int>(random() % 20), mantissa * 10, exponent);
        double expected = 0;
        fast_float::from_chars(text, text + length, expected);
        double actual = -1;
        RecordingListener results;
        NumericTypesConversion::ConvertCharToApproxNum(text, static_cast<std::uint32_t>(length), &actual,
                                                       results, true);
        if (std::isinf(expected))
        {
            EXPECT_EQ(('-' == text[0]) ? "NumericValOutOfRange:1" : "NumericValOutOfRange:0",
                      results.Joined());
        }
        else
        {
            EXPECT_EQ("", results.Joined()) << text;
            EXPECT_EQ((std::fabs(expected) < DBL_MIN) ? 0.0 : expected, actual) << text;
        }
    }
}

TEST_F(TextKernelsTest, TextToBits)
{
    const struct
    {
        const char* m_text;
        int m_bit; // -1: not written
        const char* m_results;
    } cases[] = {{"0", 0, ""},
                 {" 1 ", 1, ""},
                 {"1.0", 1, ""},
                 {"0.00", 0, ""},
                 {"0.5", 0, "FractionalTrunc:0"},
                 {"1.5", 1, "FractionalTrunc:1"},
                 {"2", -1, "NumericValOutOfRange:0"},
                 {"-1", -1, "NumericValOutOfRange:1"},
                 {" ", -1, "InvalidCharValForCast"},
                 {"", -1, "InvalidCharValForCast"},
                 {" - ", -1, "InvalidCharValForCast"},
                 {"+", -1, "InvalidCharValForCast"},
                 {"NaN", -1, "NumericValOutOfRange:2"},
                 {"inf", -1, "NumericValOutOfRange:2"},
                 {"x", -1, "InvalidCharValForCast"}};
    for (const auto& c : cases)
    {
        GuardedTarget target(1);
        RecordingListener listener;
        NumericTypesConversion::ConvertCharToBit(c.m_text, static_cast<std::uint32_t>(std::strlen(c.m_text)),
                                                 target.Data(), listener);
        EXPECT_EQ(c.m_results, listener.Joined()) << c.m_text;
        EXPECT_EQ((c.m_bit < 0) ? 0xFF : c.m_bit, target.Bytes()[0]) << c.m_text;
    }
}

TEST_F(TextKernelsTest, TextToGuids)
{
    const std::string plain = "00112233-4455-6677-8899-AABBCCDDEEFF";
    const struct
    {
        std::string m_text;
        bool m_isGuid;
    } cases[] = {{plain, true},
                 {"{guid '" + plain + "'}", true},
                 {"  {" + plain + "}  ", true},
                 {"{gui '" + plain + "'}", false},
                 {"not a guid", false},
                 {"", false}};
    for (const auto& c : cases)
    {
        GuardedTarget target(16);
        RecordingListener listener;
        std::int32_t length = 0;
        NumericTypesConversion::ConvertCharToCGuid(
            c.m_text.data(), static_cast<std::uint32_t>(c.m_text.size()), target.Data(), &length, listener);
        EXPECT_EQ(16, length);
        EXPECT_EQ(c.m_isGuid ? "" : "NumericValOutOfRange:2", listener.Joined()) << c.m_text;
        if (c.m_isGuid)
        {
            const SQLGUID guid = target.As<SQLGUID>();
            EXPECT_EQ(0x00112233U, guid.Data1);
            EXPECT_EQ(0xFF, guid.Data4[7]);
        }
        // A parameter's text that is no GUID is an invalid character value, as ODBC's C-to-SQL table has it.
        TDWGuid value;
        length = 0;
        RecordingListener parameterListener;
        NumericTypesConversion::ConvertCharToGuid(
            c.m_text.data(), static_cast<std::uint32_t>(c.m_text.size()), value, length, parameterListener);
        EXPECT_EQ(c.m_isGuid ? 20 : 0, length);
        EXPECT_EQ(c.m_isGuid ? "" : "InvalidCharValForCast", parameterListener.Joined()) << c.m_text;
    }
}

TEST_F(TextKernelsTest, TextToDates)
{
    const struct
    {
        const char* m_text;
        bool m_strict;
        const char* m_date; // "" when not written
        const char* m_results;
    } cases[] = {
        {"2024-02-29", false, "2024-02-29", ""},
        {"  2024-02-29", false, "2024-02-29", ""},
        {"{d '2024-02-29'}", false, "2024-02-29", ""},
        {"{ts '2024-02-29 10:11:12'}", false, "2024-02-29", "FractionalTrunc:1"},
        {"{ts '2024-02-29 10:11:12'}", true, "2024-02-29", "DatetimeFieldOverflow"},
        {"2024-02-29 00:00:00", false, "2024-02-29", ""},
        {"-0044-03-15", false, "-0044-03-15", ""},
        {"24-02-29", false, "", "InvalidCharValForCast"},
        // Years past 9999 as the driver writes them, and as the server does.
        {"12024-01-01", false, "12024-01-01", ""},
        {"+12024-01-01", false, "12024-01-01", ""},
        {"{d '10000-01-01'}", false, "10000-01-01", ""},
        {"32768-01-01", false, "", "InvalidCharValForCast"},
        {"2023-02-29", false, "", "InvalidCharValForCast"},
        {"10:11:12", false, "", "InvalidCharValForCast"},
        {"   ", false, "", "NumericValOutOfRange:2"},
        {"   ", true, "", "InvalidCharValForCast"},
        {"{x '2024-02-29'}", false, "", "NumericValOutOfRange:2"},
        {"  {d '2024-02-29'}", false, "", "InvalidCharValForCast"},
    };
    for (const auto& c : cases)
    {
        RecordingListener listener;
        TDWDate date;
        const bool wrote = DateTimeTypesConversion::ConvertCharToDate(
            c.m_text, static_cast<std::uint32_t>(std::strlen(c.m_text)), c.m_strict, date, listener);
        EXPECT_EQ(c.m_results, listener.Joined()) << c.m_text;
        std::string text;
        EXPECT_EQ(*c.m_date != 0, wrote) << c.m_text;
        if (wrote)
        {
            EXPECT_EQ(c.m_date, date.ToString(text)) << c.m_text;
        }
    }
}

TEST_F(TextKernelsTest, TextToTimesAndTimestamps)
{
    const struct
    {
        bool m_isTimestamp;
        const char* m_text;
        bool m_strict;
        std::int16_t m_precision;
        std::uint32_t m_fraction;
        const char* m_results;
    } cases[] = {
        {false, "10:11:12", false, 0, 0, ""},
        {false, "{t '10:11:12'}", false, 0, 0, ""},
        {false, "{ts '2024-02-29 10:11:12'}", false, 0, 0, ""},
        {false, "2024-02-29", false, 0, 0, "InvalidCharValForCast"},
        {false, "2024-02-29 00:00:00", false, 0, 0, ""},
        {false, "10:11:12.5", false, 0, 0, "FractionalTrunc:1"},
        {false, "10:11:12.0", false, 0, 0, ""},
        {false, "10:11:12.5", true, 0, 500000000, "DatetimeFieldOverflow"},
        {false, "", false, 0, 0, "InvalidCharValForCast"},
        {false, "{t 10:11:12}", false, 0, 0, "InvalidCharValForCast"},
        {true, "2024-02-29 10:11:12.123456789", false, 3, 123000000, "FractionalTrunc:1"},
        {true, "2024-02-29 10:11:12.123456789", false, 9, 123456789, ""},
        {true, "2024-02-29 10:11:12.120", false, 2, 120000000, ""},
        {true, "2024-02-29 10:11:12.123456789", true, 3, 123456789, "DatetimeFieldOverflow"},
        {true, "2024-02-29 10:11:12.123456789", false, 42, 123456789, ""},
        {true, "{ts '2024-02-29 10:11:12.5'}", false, 6, 500000000, ""},
        {true, "{t '10:11:12'}", false, 6, 0, "InvalidCharValForCast"},
        {true, " ", false, 6, 0, "NumericValOutOfRange:2"},
        {true, " ", true, 6, 0, "InvalidCharValForCast"},
    };
    for (const auto& c : cases)
    {
        RecordingListener listener;
        const std::uint32_t length = static_cast<std::uint32_t>(std::strlen(c.m_text));
        std::uint32_t fraction = 0;
        bool wrote = false;
        if (c.m_isTimestamp)
        {
            TDWTimestamp stamp;
            wrote = DateTimeTypesConversion::ConvertCharToTimestamp(c.m_text, length, c.m_strict,
                                                                    c.m_precision, stamp, listener);
            fraction = stamp.m_fraction;
        }
        else
        {
            TDWTime time;
            wrote = DateTimeTypesConversion::ConvertCharToTime(c.m_text, length, c.m_strict, c.m_precision,
                                                               time, listener);
            fraction = time.m_fraction;
        }
        EXPECT_EQ(c.m_results, listener.Joined()) << c.m_text;
        EXPECT_EQ(wrote ? c.m_fraction : 0U, fraction) << c.m_text;
    }
}
} // namespace
} // namespace TextKernelsTestFile
