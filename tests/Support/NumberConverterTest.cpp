#include "Support/Exceptions/NumberConversionException.h"
#include "Support/NumberConverter.h"
#include "TestUtils/CommaLocale.h"

#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

namespace NumberConverterTestFile
{
using namespace Velmo::Support;

namespace
{
std::string U8(const velmo_wstring& in_string)
{
    return in_string.GetAsUTF8();
}

enum class Outcome
{
    Value,
    InvalidData,
    OutOfRange
};

// What a conversion did: its value, or the kind of exception with its key and parameters.
struct Result
{
    Outcome outcome = Outcome::Value;
    long double value = 0;
    std::string key;
    std::vector<std::string> params;
};

Result RunConversion(const std::function<long double()>& in_conversion)
{
    Result result;
    try
    {
        result.value = in_conversion();
    }
    catch (const NumberConversionInvalidDataException& e)
    {
        result.outcome = Outcome::InvalidData;
        result.key = U8(e.GetMessageKeyOrText());
        for (const velmo_wstring& p : e.GetMessageParams())
            result.params.push_back(U8(p));
        EXPECT_EQ(DIAG_GENERAL_ERROR, e.GetDiagState());
        EXPECT_EQ(SUPPORT_ERROR, e.GetComponentId());
        EXPECT_EQ(-1, e.GetRowNumber());
        EXPECT_EQ(-1, e.GetColumnNumber());
    }
    catch (const NumberConversionOutOfRangeException& e)
    {
        result.outcome = Outcome::OutOfRange;
        result.key = U8(e.GetMessageKeyOrText());
        for (const velmo_wstring& p : e.GetMessageParams())
            result.params.push_back(U8(p));
        EXPECT_EQ(DIAG_GENERAL_ERROR, e.GetDiagState());
        EXPECT_EQ(SUPPORT_ERROR, e.GetComponentId());
    }
    return result;
}

enum class Width
{
    I8,
    U8,
    I16,
    U16,
    I32,
    U32,
    I64,
    U64
};

const char* WidthName(Width in_width)
{
    static const char* const names[] = {"int8",  "uint8",  "int16", "uint16",
                                        "int32", "uint32", "int64", "uint64"};
    return names[static_cast<int>(in_width)];
}

// The text with a length (the form every width has); NUL-terminated forms are checked separately.
long double Parse(Width in_width, const std::string& in_text, bool in_strict)
{
    const char* text = in_text.c_str();
    const std::int32_t length = static_cast<std::int32_t>(in_text.size());
    switch (in_width)
    {
    case Width::I8:
        return NumberConverter::ConvertStringToInt8(text, length, in_strict);
    case Width::U8:
        return NumberConverter::ConvertStringToUInt8(text, length, in_strict);
    case Width::I16:
        return NumberConverter::ConvertStringToInt16(text, length, in_strict);
    case Width::U16:
        return NumberConverter::ConvertStringToUInt16(text, length, in_strict);
    case Width::I32:
        return NumberConverter::ConvertStringToInt32(text, length, in_strict);
    case Width::U32:
        return NumberConverter::ConvertStringToUInt32(text, length, in_strict);
    case Width::I64:
        return NumberConverter::ConvertStringToInt64(text, length, in_strict);
    case Width::U64:
        return NumberConverter::ConvertStringToUInt64(text, length, in_strict);
    }
    return 0;
}

struct ParseCase
{
    Width width;
    std::string text;
    bool strict;
    Outcome outcome;
    long double value; // for Outcome::Value
    const char* key;   // for the exceptions
};

const char* const INVALID = "StrToNumConvFailed";
const char* const OVER = "StrToNumConvFailedOverflow";
const char* const UNDER = "StrToNumConvFailedUnderflow";
const char* const UNSIGNED = "StrToNumConvFailedUnsigned";

std::vector<ParseCase> ParseCases()
{
    std::vector<ParseCase> cases = {
        {Width::I16, "32767", true, Outcome::Value, 32767, nullptr},
        {Width::I16, "-32768", true, Outcome::Value, -32768, nullptr},
        {Width::I16, "32768", true, Outcome::OutOfRange, 0, OVER},
        {Width::I16, "-32769", true, Outcome::OutOfRange, 0, UNDER},
        {Width::I16, "+12", true, Outcome::Value, 12, nullptr},
        {Width::I16, "007", true, Outcome::Value, 7, nullptr},
        {Width::I16, " 5", true, Outcome::InvalidData, 0, INVALID},
        {Width::I16, " 5", false, Outcome::Value, 0, nullptr},
        {Width::I16, "5 ", true, Outcome::InvalidData, 0, INVALID},
        {Width::I16, "99999999999x", true, Outcome::InvalidData, 0, INVALID},
        {Width::I16, "99999999999x", false, Outcome::OutOfRange, 0, OVER},
        {Width::U16, "65535", true, Outcome::Value, 65535, nullptr},
        {Width::U16, "65536", true, Outcome::OutOfRange, 0, OVER},
        {Width::U16, "-0", true, Outcome::OutOfRange, 0, UNSIGNED},
        {Width::U16, "-1", false, Outcome::OutOfRange, 0, UNSIGNED},
        {Width::U16, "+65535", true, Outcome::Value, 65535, nullptr},
        {Width::I32, "12ab", true, Outcome::InvalidData, 0, INVALID},
        {Width::I32, "12ab", false, Outcome::Value, 12, nullptr},
        {Width::I32, "-", false, Outcome::Value, 0, nullptr},
        {Width::I32, "-", true, Outcome::InvalidData, 0, INVALID},
        {Width::I32, "+", true, Outcome::InvalidData, 0, INVALID},
        {Width::I32, "ab", false, Outcome::Value, 0, nullptr},
        {Width::I32, "-0", true, Outcome::Value, 0, nullptr},
        {Width::I32, "1.5", true, Outcome::InvalidData, 0, INVALID},
        {Width::I32, "1,000", false, Outcome::Value, 1, nullptr},
        {Width::I32, "--1", true, Outcome::InvalidData, 0, INVALID},
        {Width::I32, "00000000000000000000042", true, Outcome::Value, 42, nullptr},
        {Width::I64, "9223372036854775807", true, Outcome::Value, 9223372036854775807.0L, nullptr},
        {Width::I64, "-9223372036854775808", true, Outcome::Value, -9223372036854775808.0L, nullptr},
        {Width::I64, "9223372036854775808", true, Outcome::OutOfRange, 0, OVER},
        {Width::I64, "-9223372036854775809", true, Outcome::OutOfRange, 0, UNDER},
        {Width::U64, "18446744073709551615", true, Outcome::Value, 18446744073709551615.0L, nullptr},
        {Width::U64, "18446744073709551616", true, Outcome::OutOfRange, 0, OVER},
        {Width::U64, "184467440737095516150", true, Outcome::OutOfRange, 0, OVER},
    };

    // Every width: its limits convert, one beyond each is out of range.
    struct Limits
    {
        Width width;
        long double min;
        long double max;
    };
    const Limits limits[] = {
        {Width::I8, -128, 127},
        {Width::U8, 0, 255},
        {Width::I16, -32768, 32767},
        {Width::U16, 0, 65535},
        {Width::I32, -2147483648.0L, 2147483647},
        {Width::U32, 0, 4294967295.0L},
        {Width::I64, -9223372036854775808.0L, 9223372036854775807.0L},
        {Width::U64, 0, 18446744073709551615.0L},
    };
    const auto text = [](long double in_value)
    {
        char buffer[64];
        std::snprintf(buffer, sizeof(buffer), "%.0Lf", in_value);
        return std::string(buffer);
    };
    for (const Limits& l : limits)
    {
        cases.push_back({l.width, text(l.max), true, Outcome::Value, l.max, nullptr});
        cases.push_back({l.width, text(l.max + 1), true, Outcome::OutOfRange, 0, OVER});
        cases.push_back({l.width, text(l.min), true, Outcome::Value, l.min, nullptr});
        if (l.min < 0)
            cases.push_back({l.width, text(l.min - 1), true, Outcome::OutOfRange, 0, UNDER});
        else
            cases.push_back({l.width, "-1", true, Outcome::OutOfRange, 0, UNSIGNED});
        cases.push_back({l.width, "0", true, Outcome::Value, 0, nullptr});
        cases.push_back({l.width, "x", true, Outcome::InvalidData, 0, INVALID});
    }
    return cases;
}
} // namespace

TEST(NumberConverterTest, TextToIntegerEveryWidth)
{
    for (const ParseCase& c : ParseCases())
    {
        SCOPED_TRACE(std::string(WidthName(c.width)) + " \"" + c.text + "\"" + (c.strict ? " strict" : ""));
        const Result r = RunConversion([&] { return Parse(c.width, c.text, c.strict); });
        ASSERT_EQ(c.outcome, r.outcome) << r.key;
        if (Outcome::Value == c.outcome)
        {
            EXPECT_EQ(c.value, r.value);
        }
        else
        {
            EXPECT_EQ(c.key, r.key);
            // The parameter is the whole input text, sign included.
            EXPECT_EQ(std::vector<std::string>{c.text}, r.params);
        }
    }
}

TEST(NumberConverterTest, TextOfLengthZeroIsInvalidInBothModes)
{
    for (bool strict : {true, false})
    {
        const Result r =
            RunConversion([&] { return NumberConverter::ConvertStringToInt32("123", 0, strict); });
        EXPECT_EQ(Outcome::InvalidData, r.outcome);
        EXPECT_EQ(INVALID, r.key);
        EXPECT_EQ(std::vector<std::string>{""}, r.params);
    }
}

TEST(NumberConverterTest, LengthBoundsTheText)
{
    EXPECT_EQ(12, NumberConverter::ConvertStringToInt32("123", 2));
    EXPECT_EQ(655, NumberConverter::ConvertStringToUInt32("65536", 3));
    // Zero-terminated and std::string forms read up to the zero byte.
    EXPECT_EQ(-45, NumberConverter::ConvertStringToInt32("-45"));
    EXPECT_EQ(45, NumberConverter::ConvertStringToInt32(std::string("45\0 99", 6)));
    EXPECT_EQ(65535, NumberConverter::ConvertStringToUInt16("65535"));
    EXPECT_EQ(65535, NumberConverter::ConvertStringToUInt16(std::string("65535")));
    EXPECT_EQ(4294967295u, NumberConverter::ConvertStringToUInt32(std::string("4294967295")));
    EXPECT_EQ(0, NumberConverter::ConvertStringToInt32(std::string(), false));
    EXPECT_THROW(NumberConverter::ConvertStringToInt32(std::string()), NumberConversionInvalidDataException);
}

TEST(NumberConverterTest, UInt32OrDefault)
{
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"", 50},           {"0", 50},  {"000", 50}, {"abc", 50}, {"-1", 50},
        {"4294967296", 50}, {"12", 12}, {"7x", 50},  {"1", 1},    {"4294967295", 4294967295u}};
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(expected, NumberConverter::ParseUInt32OrDefault(text, 50)) << text;
}

TEST(NumberConverterTest, WideTextToInteger)
{
    EXPECT_EQ(-32768, NumberConverter::ConvertWStringToInt16(velmo_wstring("-32768")));
    EXPECT_EQ(2147483647, NumberConverter::ConvertWStringToInt32(velmo_wstring("2147483647")));
    EXPECT_EQ(INT64_MIN, NumberConverter::ConvertWStringToInt64(velmo_wstring("-9223372036854775808")));
    EXPECT_EQ(65535u, NumberConverter::ConvertWStringToUInt16(velmo_wstring("65535")));
    EXPECT_EQ(4294967295u, NumberConverter::ConvertWStringToUInt32(velmo_wstring("4294967295")));
    EXPECT_EQ(UINT64_MAX, NumberConverter::ConvertWStringToUInt64(velmo_wstring("18446744073709551615")));
    EXPECT_EQ(0, NumberConverter::ConvertWStringToInt32(velmo_wstring(), false));
    EXPECT_THROW(NumberConverter::ConvertWStringToInt32(velmo_wstring()),
                 NumberConversionInvalidDataException);
    EXPECT_THROW(NumberConverter::ConvertWStringToUInt64(velmo_wstring("-1")),
                 NumberConversionOutOfRangeException);
    // Full-width digits are not digits.
    const Result r =
        RunConversion([] { return NumberConverter::ConvertWStringToInt32(velmo_wstring(u"\uff11")); });
    EXPECT_EQ(Outcome::InvalidData, r.outcome);
    EXPECT_EQ(std::vector<std::string>{"\xef\xbc\x91"}, r.params);
}

TEST(NumberConverterTest, TextToFloatingPoint)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* text;
        double expected; // NaN means a quiet NaN is expected
        bool fails;
    };
    const Case cases[] = {
        {"inf", inf, false},       {"INFINITY", inf, false},
        {"Infin", inf, false},     {"iNfInItY", inf, false},
        {"-inf", -inf, false},     {"-INFINITY", -inf, false},
        {"nan", NAN, false},       {"NAN", NAN, false},
        {"1.5", 1.5, false},       {"-0.25", -0.25, false},
        {"1e999", inf, false},     {"-1e999", -inf, false},
        {"1e-999", 0.0, false},    {"  7", 7.0, false},
        {"+2.5e3", 2500.0, false}, {"1.5x", 0, true},
        {"nanx", 0, true},         {"infinityx", 0, true},
        {"1,5", 0, true},          {"abc", 0, true},
        {"0x10", 0, true},         {"", 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const std::int32_t length = static_cast<std::int32_t>(std::strlen(c.text));
        if (c.fails)
        {
            const Result r =
                RunConversion([&] { return NumberConverter::ConvertStringToFloatingPoint(c.text, length); });
            EXPECT_EQ(Outcome::InvalidData, r.outcome);
            EXPECT_EQ(INVALID, r.key);
            EXPECT_EQ(std::vector<std::string>{c.text}, r.params);
            bool failed = false;
            EXPECT_EQ(0.0, NumberConverter::ConvertStringToFloatingPoint(c.text, length, false, &failed));
            EXPECT_TRUE(failed);
            EXPECT_EQ(0.0, NumberConverter::ConvertStringToFloatingPoint(c.text, length, false, nullptr));
            continue;
        }
        bool failed = true;
        const double value = NumberConverter::ConvertStringToFloatingPoint(c.text, length, false, &failed);
        EXPECT_FALSE(failed);
        if (std::isnan(c.expected))
        {
            EXPECT_EQ(0x7FF8000000000000ULL, std::bit_cast<std::uint64_t>(value));
        }
        else
        {
            EXPECT_EQ(c.expected, value);
        }
    }
    // "in" is too short for a word and goes to the parser, which refuses it.
    EXPECT_THROW(NumberConverter::ConvertStringToFloatingPoint("in", 2),
                 NumberConversionInvalidDataException);
    // Only the given characters are read.
    EXPECT_EQ(1.5, NumberConverter::ConvertStringToFloatingPoint("1.5999", 3));
}

TEST(NumberConverterTest, IntegerToText)
{
    EXPECT_EQ("-2147483648", U8(NumberConverter::ConvertInt32ToWString(INT32_MIN)));
    EXPECT_EQ("2147483647", U8(NumberConverter::ConvertInt32ToWString(INT32_MAX)));
    EXPECT_EQ("-9223372036854775808", NumberConverter::ConvertInt64ToString(INT64_MIN));
    EXPECT_EQ("-9223372036854775808", U8(NumberConverter::ConvertInt64ToWString(INT64_MIN)));
    EXPECT_EQ("9223372036854775807", NumberConverter::ConvertInt64ToString(INT64_MAX));
    EXPECT_EQ("18446744073709551615", U8(NumberConverter::ConvertUInt64ToWString(UINT64_MAX)));
    EXPECT_EQ("18446744073709551615", NumberConverter::ConvertUInt64ToString(UINT64_MAX));
    EXPECT_EQ("0", U8(NumberConverter::ConvertIntNativeToWString(0)));
    EXPECT_EQ("-9223372036854775808", U8(NumberConverter::ConvertIntNativeToWString(INTPTR_MIN)));
    EXPECT_EQ("18446744073709551615", U8(NumberConverter::ConvertUIntNativeToWString(UINTPTR_MAX)));
    EXPECT_EQ("-128", U8(NumberConverter::ConvertInt8ToWString(INT8_MIN)));
    EXPECT_EQ("-128", U8(NumberConverter::ConvertToWString(std::int8_t{-128})));
    EXPECT_EQ("-32768", U8(NumberConverter::ConvertInt16ToWString(INT16_MIN)));
    EXPECT_EQ("32767", U8(NumberConverter::ConvertToWString(std::int16_t{32767})));
    EXPECT_EQ("-7", U8(NumberConverter::ConvertToWString(std::int32_t{-7})));
    EXPECT_EQ("4294967295", U8(NumberConverter::ConvertToWString(std::uint32_t{4294967295u})));
    EXPECT_EQ("65535", U8(NumberConverter::ConvertUInt16ToWString(65535)));
    EXPECT_EQ("65535", NumberConverter::ConvertUInt16ToString(65535));
    EXPECT_EQ("4294967295", U8(NumberConverter::ConvertUInt32ToWString(4294967295u)));
    EXPECT_EQ("4294967295", NumberConverter::ConvertUInt32ToString(4294967295u));
    EXPECT_EQ("-100", NumberConverter::ConvertInt32ToString(-100));
    EXPECT_EQ("1000000", NumberConverter::ConvertInt32ToString(1000000));

    // Every digit count and both signs round-trip through the parser.
    for (std::int64_t magnitude = 1, digits = 1; digits <= 18; magnitude *= 10, ++digits)
    {
        for (std::int64_t v : {magnitude, magnitude - 1, -magnitude, magnitude + 7, -(magnitude * 9 + 3)})
        {
            const std::string text = NumberConverter::ConvertInt64ToString(v);
            EXPECT_EQ(v, NumberConverter::ConvertStringToInt64(text.c_str(),
                                                               static_cast<std::int32_t>(text.size())))
                << text;
        }
    }
}

TEST(NumberConverterTest, IntegerIntoCallerBuffer)
{
    struct Case
    {
        const char* name;
        std::function<char*(char*)> convert; // given the buffer, returns the start pointer
        std::size_t bufferLength;
        bool throws;
        const char* key;
        std::size_t offset; // where the text starts
        std::string bytes;  // buffer content from the start of the text to the end
        std::vector<std::string> params;
    };
    const std::vector<Case> cases = {
        {"123 fills 4",
         [](char* b) { return NumberConverter::ConvertToString(std::int32_t{123}, 4, b, true); },
         4,
         false,
         nullptr,
         0,
         std::string("123\0", 4),
         {}},
        {"123 in 3 with zero",
         [](char* b) { return NumberConverter::ConvertToString(std::int32_t{123}, 3, b, true); },
         3,
         true,
         "NumToStrConvFailed",
         0,
         "",
         {}},
        {"123 in 5",
         [](char* b) { return NumberConverter::ConvertToString(std::int32_t{123}, 5, b, true); },
         5,
         false,
         nullptr,
         1,
         std::string("123\0", 4),
         {}},
        {"123 unterminated in 3",
         [](char* b) { return NumberConverter::ConvertToString(std::int32_t{123}, 3, b, false); },
         3,
         false,
         nullptr,
         0,
         "123",
         {}},
        {"-45 int16",
         [](char* b) { return NumberConverter::ConvertToString(std::int16_t{-45}, 6, b, true); },
         6,
         false,
         nullptr,
         2,
         std::string("-45\0", 4),
         {}},
        {"uint16 max",
         [](char* b) { return NumberConverter::ConvertToString(std::uint16_t{65535}, 6, b, true); },
         6,
         false,
         nullptr,
         0,
         std::string("65535\0", 6),
         {}},
        {"zero",
         [](char* b) { return NumberConverter::ConvertToString(std::uint32_t{0}, 2, b, true); },
         2,
         false,
         nullptr,
         0,
         std::string("0\0", 2),
         {}},
        {"length 0",
         [](char* b) { return NumberConverter::ConvertToString(std::int32_t{1}, 0, b, true); },
         0,
         true,
         "NumToStrConvFailed",
         0,
         "",
         {}},
        {"length 1 terminated",
         [](char* b) { return NumberConverter::ConvertToString(std::int32_t{1}, 1, b, true); },
         1,
         true,
         "NumToStrConvFailed",
         0,
         "",
         {}},
        {"length 1 unterminated",
         [](char* b) { return NumberConverter::ConvertToString(std::int32_t{1}, 1, b, false); },
         1,
         false,
         nullptr,
         0,
         "1",
         {}},
        {"sign does not fit",
         [](char* b) { return NumberConverter::ConvertToString(std::int32_t{-9}, 2, b, true); },
         2,
         true,
         "NumToStrConvFailed",
         0,
         "",
         {}},
        {"int32 min fits",
         [](char* b) { return NumberConverter::ConvertToString(std::int32_t{INT32_MIN}, 12, b, true); },
         12,
         false,
         nullptr,
         0,
         std::string("-2147483648\0", 12),
         {}},
        {"int32 min does not fit",
         [](char* b) { return NumberConverter::ConvertToString(std::int32_t{INT32_MIN}, 11, b, true); },
         11,
         true,
         "StrToNumConvFailed",
         0,
         "",
         {"-2147483648"}},
        {"int64 min unterminated",
         [](char* b) { return NumberConverter::ConvertToString(std::int64_t{INT64_MIN}, 20, b, false); },
         20,
         false,
         nullptr,
         0,
         "-9223372036854775808",
         {}},
        {"uint32 always terminated",
         [](char* b) { return NumberConverter::ConvertUInt32ToString(4294967295u, 11, b); },
         11,
         false,
         nullptr,
         0,
         std::string("4294967295\0", 11),
         {}},
        {"uint32 one short",
         [](char* b) { return NumberConverter::ConvertUInt32ToString(4294967295u, 10, b); },
         10,
         true,
         "NumToStrConvFailed",
         0,
         "",
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Guard bytes around the buffer catch any write outside it.
        std::string storage(c.bufferLength + 8, '\xFF');
        char* buffer = storage.data() + 4;
        if (c.throws)
        {
            const Result r = RunConversion(
                [&]
                {
                    c.convert(buffer);
                    return 0;
                });
            EXPECT_EQ(Outcome::InvalidData, r.outcome);
            EXPECT_EQ(c.key, r.key);
            EXPECT_EQ(c.params, r.params);
            EXPECT_EQ(std::string(c.bufferLength + 8, '\xFF'), storage)
                << "a failed conversion wrote into the buffer";
            continue;
        }
        char* start = c.convert(buffer);
        EXPECT_EQ(buffer + c.offset, start);
        EXPECT_EQ(c.bytes, std::string(start, buffer + c.bufferLength));
        EXPECT_EQ(std::string(c.offset + 4, '\xFF'), storage.substr(0, c.offset + 4))
            << "characters before the text changed";
        EXPECT_EQ(std::string(4, '\xFF'), storage.substr(c.bufferLength + 4)) << "written past the buffer";
    }
}

TEST(NumberConverterTest, DigitCountsSizeTheCallerBuffer)
{
    EXPECT_EQ(10, NumberConverter::CountInt32Digits(INT32_MIN));
    EXPECT_EQ(1, NumberConverter::CountInt32Digits(0));
    EXPECT_EQ(20, NumberConverter::CountUInt64Digits(UINT64_MAX));
    EXPECT_EQ(19, NumberConverter::CountInt64Digits(INT64_MIN));
    EXPECT_EQ(3, NumberConverter::CountInt8Digits(INT8_MIN));
    EXPECT_EQ(3, NumberConverter::CountUInt8Digits(255));
    EXPECT_EQ(5, NumberConverter::CountInt16Digits(INT16_MIN));
    EXPECT_EQ(5, NumberConverter::CountUInt16Digits(65535));
    EXPECT_EQ(10, NumberConverter::CountUInt32Digits(4294967295u));

    // Each count matches the text, at every power of ten and one below it.
    std::uint64_t power = 1;
    for (int digits = 1; digits <= 20; ++digits)
    {
        EXPECT_EQ(digits, NumberConverter::CountUInt64Digits(power));
        if (power > 1)
        {
            EXPECT_EQ(digits - 1, NumberConverter::CountUInt64Digits(power - 1));
        }
        if (digits < 20)
            power *= 10;
    }
    for (std::int32_t v : {0, 9, 10, -10, 99999, -100000, 2147483647})
    {
        const std::uint8_t digits = NumberConverter::CountInt32Digits(v);
        const std::size_t length = digits + (v < 0 ? 1 : 0) + 1;
        std::string buffer(length, 'x');
        EXPECT_EQ(buffer.data(), NumberConverter::ConvertToString(v, length, buffer.data(), true)) << v;
    }
}

TEST(NumberConverterTest, FloatingPointToText)
{
    struct Case
    {
        double value;
        bool asFloat;
        const char* expected;
    };
    const Case cases[] = {
        {1e20, false, "1e+020"},
        {std::numeric_limits<double>::quiet_NaN(), false, "NaN"},
        {-std::numeric_limits<double>::infinity(), false, "-INFINITY"},
        {std::numeric_limits<double>::infinity(), true, "INFINITY"},
        {1.5, false, "1.5"},
        {-0.5, false, "-0.5"},
        {0.0, false, "0"},
        {2.0, false, "2"},
        {0.1, false, "0.10000000000000001"},
        {1234567.125, false, "1234567.125"},
        {0.1, true, "0.100000001"},
        {1e100, false, "1e+100"},
        {1e-7, true, "0.0000001"},
        {1e-12, true, "9.99999996e-013"},
        {123456.0, false, "123456"},
        {3000000000.5, false, "3000000000.5"},
        {-1.25e-300, false, "-1.25e-300"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        const velmo_wstring text = c.asFloat
                                       ? NumberConverter::ConvertFloatToWString(static_cast<float>(c.value))
                                       : NumberConverter::ConvertDoubleToWString(c.value);
        EXPECT_EQ(c.expected, U8(text));
    }

    char small[24];
    EXPECT_THROW(NumberConverter::ConvertDoubleToCharArray(1.0, 17, small, sizeof(small)),
                 NumberConversionInvalidDataException);
    char exact[25];
    EXPECT_EQ(6, NumberConverter::ConvertDoubleToCharArray(1e20, 17, exact, sizeof(exact)));
    EXPECT_STREQ("1e+020", exact);
}

TEST(NumberConverterTest, NaNTest)
{
    EXPECT_TRUE(NumberConverter::IsNaN(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_TRUE(NumberConverter::IsNaN(std::numeric_limits<float>::signaling_NaN()));
    EXPECT_TRUE(NumberConverter::IsNaN(std::bit_cast<double>(0xFFF0000000000001ULL)));
    EXPECT_FALSE(NumberConverter::IsNaN(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(NumberConverter::IsNaN(-std::numeric_limits<float>::infinity()));
    EXPECT_FALSE(NumberConverter::IsNaN(0.0));
    EXPECT_EQ("NaN", U8(NumberConverter::GetNaNWString()));
    EXPECT_EQ("INFINITY", U8(NumberConverter::GetPosInfWString()));
    EXPECT_EQ("-INFINITY", U8(NumberConverter::GetNegInfWString()));
    EXPECT_STREQ("-INFINITY", NumberConverter::NEG_INF_STRING);
}

TEST(NumberConverterTest, IndependentOfTheProcessLocale)
{
    const Velmo::TestUtils::CommaLocale locale;
    ASSERT_TRUE(locale.IsActive()) << "no locale with a decimal comma could be set up (localedef missing?)";

    EXPECT_EQ(1.5, NumberConverter::ConvertStringToFloatingPoint("1.5", 3));
    EXPECT_THROW(NumberConverter::ConvertStringToFloatingPoint("1,5", 3),
                 NumberConversionInvalidDataException);
    EXPECT_EQ("1.5", U8(NumberConverter::ConvertDoubleToWString(1.5)));
    EXPECT_EQ("3000000000.5", U8(NumberConverter::ConvertDoubleToWString(3000000000.5)));
    EXPECT_EQ("1.25e-300", U8(NumberConverter::ConvertDoubleToWString(1.25e-300)));
    EXPECT_EQ("1234567", NumberConverter::ConvertInt32ToString(1234567));
    EXPECT_EQ(1234567, NumberConverter::ConvertStringToInt32("1234567"));
    EXPECT_THROW(NumberConverter::ConvertStringToInt32("1.234.567"), NumberConversionInvalidDataException);
}
} // namespace NumberConverterTestFile
