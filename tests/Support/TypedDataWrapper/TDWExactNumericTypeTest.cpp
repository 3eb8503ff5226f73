#include "Support/TypedDataWrapper/TDWExactNumericType.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/Murmur3Hash.h"

#include "TestUtils/CaptureThrown.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace TDWExactNumericTypeTestFile
{
using Velmo::Support::ErrorException;
using Velmo::Support::LargeInteger;
using Velmo::Support::SupportException;
using Velmo::Support::TDWExactNumericType;
using Velmo::TestUtils::Capture;
using Velmo::TestUtils::Thrown;

namespace
{
TDWExactNumericType Num(const std::string& in_text)
{
    return TDWExactNumericType(in_text.data(), in_text.size(), true);
}

std::string MagnitudeText(const TDWExactNumericType& in_value)
{
    char buffer[LargeInteger::MAX_DIGITS + 2];
    return std::string(buffer, in_value.GetMagnitude().ToString(buffer, 0));
}

// The representation: sign, digits of the magnitude, exponent.
struct Repr
{
    int sign;
    std::string magnitude;
    std::int32_t exponent;
};

void ExpectRepr(const Repr& in_expected, const TDWExactNumericType& in_value, const std::string& in_what)
{
    EXPECT_EQ(in_expected.sign, in_value.GetSign()) << in_what;
    EXPECT_EQ(in_expected.magnitude, MagnitudeText(in_value)) << in_what;
    EXPECT_EQ(in_expected.exponent, in_value.GetExponent()) << in_what;
}

const std::string kNines134(134, '9');
} // namespace

TEST(TDWExactNumericTypeTest, ParseAccepted)
{
    struct Case
    {
        std::string text;
        Repr repr;
    };
    const Case cases[] = {
        {"0", {1, "0", 0}},
        {"-0", {-1, "0", 0}},
        {"+0", {1, "0", 0}},
        {"00", {1, "0", 0}},
        {"0.", {1, "0", 0}},
        {"00.", {1, "0", 0}},
        {"0.0", {1, "0", -1}},
        {".0", {1, "0", -1}},
        {"0.000", {1, "0", -3}},
        {"-0.000", {-1, "0", -3}},
        {"0.0e5", {1, "0", 0}},
        {"0e5", {1, "0", 0}},
        {"0E-7", {1, "0", 0}},
        {"12.34", {1, "1234", -2}},
        {"0012.3400", {1, "123400", -4}},
        {"1000.", {1, "1000", 0}},
        {".5", {1, "5", -1}},
        {"-.5", {-1, "5", -1}},
        {"0.05", {1, "5", -2}},
        {"-0.123", {-1, "123", -3}},
        {"1000", {1, "1", 3}},
        {"120", {1, "12", 1}},
        {"-1200", {-1, "12", 2}},
        {"+7", {1, "7", 0}},
        {"1e32767", {1, "1", 32767}},
        {"1000e32767", {1, "1", 32770}},
        {"1.5e2", {1, "15", 1}},
        {"100e-2", {1, "1", 0}},
        {"1.000e1", {1, "1000", -2}},
        {"1e+5", {1, "1", 5}},
        {"1E-3", {1, "1", -3}},
        {"2.5e-32767", {1, "25", -32768}},
        {"12345678901234567890", {1, "1234567890123456789", 1}},
        {"12345678901234567891", {1, "12345678901234567891", 0}},
        {"-98765432109876543210.0123456789", {-1, "987654321098765432100123456789", -10}},
        {kNines134, {1, kNines134, 0}},
        {"." + kNines134, {1, kNines134, -134}},
        {"1" + std::string(200, '0'), {1, "1", 200}},
        {"0." + std::string(32766, '0') + "1", {1, "1", -32767}},
    };
    for (const Case& c : cases)
    {
        const TDWExactNumericType v = Num(c.text);
        ExpectRepr(c.repr, v, c.text.substr(0, 60));
        EXPECT_TRUE(v.IsValid());
        // The non-throwing forms agree.
        TDWExactNumericType quiet(c.text.data(), c.text.size(), false);
        EXPECT_TRUE(quiet.IsValid()) << c.text.substr(0, 60);
        ExpectRepr(c.repr, quiet, c.text.substr(0, 60));
        TDWExactNumericType set;
        set.Set(c.text.c_str(), false);
        EXPECT_TRUE(set.IsValid());
        ExpectRepr(c.repr, set, c.text.substr(0, 60));
    }
}

TEST(TDWExactNumericTypeTest, ParseRejected)
{
    struct Case
    {
        std::string text;
        const char* key;
    };
    const Case cases[] = {
        {"", "TDWNumericStringError"},
        {".", "TDWNumericStringError"},
        {"-.", "TDWNumericStringError"},
        {"--1", "TDWNumericStringError"},
        {"+-1", "TDWNumericStringError"},
        {"-+1", "TDWNumericStringError"},
        {"1..2", "TDWNumericStringError"},
        {"1.2.3", "TDWNumericStringError"},
        {"0.1.2", "TDWNumericStringError"},
        {"1e", "TDWNumericStringError"},
        {"1e ", "TDWNumericStringError"},
        {"1e 5", "TDWNumericStringError"},
        {"1e5 ", "TDWNumericStringError"},
        {"1e5.0", "TDWNumericStringError"},
        {"1e--5", "TDWNumericStringError"},
        {"1e40000", "TDWNumericStringError"},
        {"1e-40000", "TDWNumericStringError"},
        {"0.1e32767", "TDWNumericStringError"},
        {"10e-32767", "TDWNumericStringError"},
        {"e5", "TDWNumericStringError"},
        {".e5", "TDWNumericStringError"},
        // A sign alone is no zero.
        {"-", "TDWNumericStringError"},
        {"+", "TDWNumericStringError"},
        {"-.", "TDWNumericStringError"},
        {"+e5", "TDWNumericStringError"},
        {" 1", "TDWNumericStringError"},
        {"12a", "TDWNumericStringError"},
        {"1,5", "TDWNumericStringError"},
        {"1 ", "TDWNumericStringError"},
        {"abc", "TDWNumericStringError"},
        {"0x10", "TDWNumericStringError"},
        {"0abc", "TDWNumericStringError"},
        {"0 ", "TDWNumericStringError"},
        {"0.0e", "TDWNumericStringError"},
        {"0." + std::string(32767, '0') + "1", "TDWNumericStringError"},
        {std::string(135, '9'), "TDWNumericOutOfRangeError"},
        {"1." + std::string(200, '0'), "TDWNumericOutOfRangeError"},
        {"-" + std::string(135, '1') + "e5", "TDWNumericOutOfRangeError"},
    };
    for (const Case& c : cases)
    {
        const std::string what = '"' + c.text.substr(0, 40) + '"';
        Thrown t = Capture([&] { Num(c.text); });
        EXPECT_EQ(c.key, t.key) << what;
        EXPECT_EQ((std::vector<std::string>{c.text, "ToString"}), t.params) << what;
        EXPECT_THROW(Num(c.text), SupportException) << what;

        TDWExactNumericType quiet(c.text.data(), c.text.size(), false);
        EXPECT_FALSE(quiet.IsValid()) << what;
        TDWExactNumericType set(5);
        set.Set(c.text.c_str(), false);
        EXPECT_FALSE(set.IsValid()) << what;
    }

    // An out-of-range text leaves the invalid flag set even on the throwing path.
    TDWExactNumericType v(1);
    const std::string tooLong(135, '9');
    EXPECT_THROW(v.FromString(tooLong.data(), tooLong.size()), SupportException);
    EXPECT_FALSE(v.IsValid());
    // A later successful parse clears it; a copy is always valid, an assignment copies the flag.
    TDWExactNumericType invalid("x", 1, false);
    EXPECT_TRUE(TDWExactNumericType(invalid).IsValid());
    TDWExactNumericType assigned;
    assigned = invalid;
    EXPECT_FALSE(assigned.IsValid());
    assigned.FromString("1", 1);
    EXPECT_TRUE(assigned.IsValid());
}

// Values up to the largest precision survive text -> value -> text unchanged.
TEST(TDWExactNumericTypeTest, TextRoundTrip)
{
    std::mt19937_64 rng(6);
    for (int i = 0; i < 20000; ++i)
    {
        const int precision = 1 + static_cast<int>(rng() % 134);
        const int scale = static_cast<int>(rng() % (precision + 1));
        std::string digits(static_cast<std::size_t>(precision), '0');
        for (char& d : digits)
            d = static_cast<char>('0' + rng() % 10);
        // Drop leading zeros of the integer part, keep one digit before a point.
        std::string integerPart = digits.substr(0, static_cast<std::size_t>(precision - scale));
        const std::string fractionPart = digits.substr(static_cast<std::size_t>(precision - scale));
        integerPart.erase(0, integerPart.find_first_not_of('0'));
        std::string text;
        if (0 == scale)
        {
            if (integerPart.empty())
                integerPart = "0";
            // Without a point trailing zeros are an exponent, printed back as zeros: same text.
            text = integerPart;
        }
        else
        {
            text = (integerPart.empty() ? "0" : integerPart) + "." + fractionPart;
        }
        const bool negative = (rng() & 1) && text.find_first_not_of("0.") != std::string::npos;
        if (negative)
            text = "-" + text;

        const TDWExactNumericType v = Num(text);
        EXPECT_EQ(text, v.ToString(true)) << text;
        if (0 == scale || !integerPart.empty())
        {
            EXPECT_EQ(text, v.ToString(false)) << text;
        }
        // Compare agrees with a reparse of the printed text.
        EXPECT_EQ(0, v.Compare(Num(v.ToString(false))));
    }
    // decimal(38,10) and decimal(18,4) extremes.
    for (const std::string text :
         {"9999999999999999999999999999.9999999999", "-9999999999999999999999999999.9999999999",
          "0.0000000001", "99999999999999.9999", "-0.0001", "12345678901234567890123456789012345678"})
        EXPECT_EQ(text, Num(text).ToString(true));
}

TEST(TDWExactNumericTypeTest, Printing)
{
    struct Case
    {
        TDWExactNumericType value;
        std::string plain;
        std::string withZero;
    };
    const Case cases[] = {
        {TDWExactNumericType(std::uint8_t{5}, 1, 1), ".5", "0.5"},
        {TDWExactNumericType(std::int32_t{-5}), "-5", "-5"},
        {TDWExactNumericType(std::uint8_t{0}, 3, 1), "0.000", "0.000"},
        {TDWExactNumericType(std::uint8_t{12}, -2, -1), "-1200", "-1200"},
        {TDWExactNumericType(std::uint8_t{5}, 2, 1), ".05", "0.05"},
        {TDWExactNumericType(std::uint8_t{123}, 3, -1), "-.123", "-0.123"},
        {TDWExactNumericType(std::uint16_t{1200}, 2, 1), "12.00", "12.00"},
        {TDWExactNumericType(std::uint8_t{1}, -3, 1), "1000", "1000"},
        {Num("-0"), "0", "0"},
        {Num("0"), "0", "0"},
        {TDWExactNumericType(std::int16_t{-15}, 1), "-1.5", "-1.5"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.plain, c.value.ToString(false));
        EXPECT_EQ(c.withZero, c.value.ToString(true));
        // ToCharArray fills exactly the size it asks for, or less, and NUL-terminates.
        for (const bool keep : {false, true})
        {
            const std::size_t size = c.value.GetCharArraySize(keep);
            std::vector<char> buffer(size + 8, '#');
            const std::size_t n = c.value.ToCharArray(buffer.data(), size, keep);
            EXPECT_LT(n, size);
            EXPECT_EQ('\0', buffer[n]);
            for (std::size_t i = size; i < buffer.size(); ++i)
                EXPECT_EQ('#', buffer[i]);
        }
    }
}

TEST(TDWExactNumericTypeTest, Comparison)
{
    struct Case
    {
        std::string a;
        std::string b;
        int order;
    };
    const Case cases[] = {
        {"-0", "0", 0},
        {"0", "-5", 1},
        {"0", "5", -1},
        {"-0.000", "0e3", 0},
        {"12", "12.00", 0},
        {"12", "1.2e1", 0},
        {"1e140", "1", 1},
        {"-1e140", "-1", -1},
        {"1", "1e140", -1},
        {"1e32767", "9" + std::string(133, '9'), 1},
        {"1.5", "1.49", 1},
        {"-1.5", "-1.49", -1},
        {"-1", "1", -1},
        {"0.1", "0.10000000000000000000000000001", -1},
        {"123456789012345678901234567890", "123456789012345678901234567891e0", -1},
        {"1e-32767", "0", 1},
        {"-1e-32767", "0", -1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.order, Num(c.a).Compare(Num(c.b))) << c.a << " vs " << c.b;
        EXPECT_EQ(-c.order, Num(c.b).Compare(Num(c.a))) << c.b << " vs " << c.a;
    }
    const TDWExactNumericType twelve = Num("12.00");
    EXPECT_TRUE(twelve == 12);
    EXPECT_FALSE(twelve == 13);
    EXPECT_TRUE(twelve < 13);
    EXPECT_FALSE(twelve < 12);
    EXPECT_TRUE(twelve >= 12);
    EXPECT_TRUE(Num("-0.5") < 0);
    EXPECT_TRUE(Num("-0") >= 0);
    EXPECT_TRUE(Num("-0").IsNonNegative());
    EXPECT_FALSE(Num("-0.1").IsNonNegative());
}

TEST(TDWExactNumericTypeTest, Addition)
{
    const TDWExactNumericType zero = Num("5") + Num("-5");
    EXPECT_TRUE(zero.IsZero());
    EXPECT_EQ(-1, zero.GetSign());
    EXPECT_EQ("0", zero.ToString(true));

    struct Case
    {
        std::string a;
        std::string b;
        std::string sum;
    };
    const Case cases[] = {
        {"1.5", "2.25", "3.75"},      {"-1", "0.25", "-0.75"},
        {"0.25", "-1", "-0.75"},      {"1e3", "1", "1001"},
        {"-12.5", "-0.05", "-12.55"}, {"99999999999999999999", "1", "100000000000000000000"},
        {"0", "-7.0", "-7.0"},        {kNines134, "-" + kNines134, "0"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.sum, (Num(c.a) + Num(c.b)).ToString(true)) << c.a << " + " << c.b;
        EXPECT_EQ(0, (Num(c.a) + Num(c.b)).Compare(Num(c.b) + Num(c.a)));
    }

    Thrown t = Capture([] { (void)(Num("1e5") + Num("1e-130")); });
    EXPECT_EQ("TDWNumericArithmeticError", t.key);
    EXPECT_EQ(std::vector<std::string>{"+"}, t.params);
    EXPECT_EQ("1" + std::string(134, '0'), (Num(kNines134) + Num("1")).ToString());
    std::uint8_t max[56];
    std::memset(max, 0xFF, sizeof max);
    TDWExactNumericType all;
    all.Set(max, 56, true, 0, true);
    t = Capture([&] { (void)(all + Num("1")); });
    EXPECT_EQ("TDWNumericArithmeticError", t.key);
    EXPECT_EQ(std::vector<std::string>{"Add"}, t.params);
    t = Capture([] { (void)(Num("7" + std::string(133, '0')) + Num("7" + std::string(133, '0'))); });
    EXPECT_EQ("", t.key);
}

TEST(TDWExactNumericTypeTest, ScaleRoundAdjust)
{
    TDWExactNumericType v = Num("12.345");
    EXPECT_TRUE(v.SetScale(2));
    EXPECT_EQ("12.34", v.ToString());
    v = Num("12.345");
    EXPECT_FALSE(v.SetScale(5));
    EXPECT_EQ("12.34500", v.ToString());
    v = Num("1200");
    EXPECT_FALSE(v.SetScale(-2));
    ExpectRepr({1, "12", 2}, v, "1200 to -2");

    // Dropping integer digits is an overflow that leaves the value as it was.
    v = Num("12345");
    Thrown t = Capture([&] { v.SetScale(-2); });
    EXPECT_EQ("TDWNumericArithmeticError", t.key);
    EXPECT_EQ((std::vector<std::string>{"12345", "SetScale"}), t.params);
    ExpectRepr({1, "12345", 0}, v, "unchanged after failed SetScale");
    v = Num("12.34");
    t = Capture([&] { v.SetScale(-1); });
    EXPECT_EQ("TDWNumericArithmeticError", t.key);
    EXPECT_EQ("12.34", v.ToString());
    v = Num("0.5");
    EXPECT_TRUE(v.SetScale(-1));
    ExpectRepr({1, "0", 1}, v, "0.5 to -1");
    v = Num(kNines134);
    t = Capture([&] { v.SetScale(1); });
    EXPECT_EQ("TDWNumericArithmeticError", t.key);
    EXPECT_EQ(kNines134, v.ToString());

    struct RoundCase
    {
        std::string value;
        std::int16_t scale;
        std::string rounded;
    };
    const RoundCase rounds[] = {{"12.345", 2, "12.35"}, {"-12.345", 2, "-12.35"}, {"12.344", 2, "12.34"},
                                {"15", -1, "20"},       {"14", -1, "10"},         {"9.5", 0, "10"},
                                {"1.45", 0, "1"},       {"1.45", 1, "1.5"},       {"0.05", 1, "0.1"},
                                {"-0.04", 1, "0.0"},    {"2", 3, "2.000"},        {"999.96", 1, "1000.0"}};
    for (const RoundCase& c : rounds)
    {
        TDWExactNumericType r = Num(c.value);
        r.Round(c.scale);
        EXPECT_EQ(c.rounded, r.ToString(true)) << c.value << " to " << c.scale;
        EXPECT_EQ(-c.scale, r.GetExponent());
    }
    t = Capture([] { Num(kNines134).Round(1); });
    EXPECT_EQ("TDWNumericArithmeticError", t.key);
    EXPECT_EQ(std::vector<std::string>{"Round"}, t.params);

    v = Num("12.345");
    bool truncated = false;
    v.Adjust(4, 2, &truncated);
    EXPECT_EQ("12.34", v.ToString());
    EXPECT_TRUE(truncated);
    v = Num("12.345");
    t = Capture([&] { v.Adjust(3, 2); });
    EXPECT_EQ("TDWNumericOutOfRangeError", t.key);
    EXPECT_EQ((std::vector<std::string>{"12.34", "Adjust"}), t.params);
    EXPECT_EQ("12.34", v.ToString());
    v = Num("12345");
    t = Capture([&] { v.Adjust(10, -2); });
    EXPECT_EQ("TDWNumericArithmeticError", t.key);
    EXPECT_EQ((std::vector<std::string>{"12345", "SetScale"}), t.params);
    v = Num("0.05");
    truncated = false;
    v.Adjust(1, 1, &truncated);
    EXPECT_EQ("0.0", v.ToString(true));
    EXPECT_TRUE(truncated);
    v = Num("1.5");
    t = Capture([&] { v.Adjust(1, 2); });
    EXPECT_EQ("TDWNumericOutOfRangeError", t.key);
    EXPECT_EQ((std::vector<std::string>{"1.5", "Adjust"}), t.params);
    v = Num("-123.4");
    truncated = true;
    v.Adjust(38, 10, &truncated);
    EXPECT_FALSE(truncated);
    EXPECT_EQ("-123.4000000000", v.ToString());
}

TEST(TDWExactNumericTypeTest, PrecisionAndFraction)
{
    struct Case
    {
        std::string value;
        std::int16_t precision;
        bool fractional;
    };
    const Case cases[] = {{"0", 1, false},           {"0.000", 3, false},
                          {"0.5", 1, true},          {"5.0", 2, false},
                          {"0.05", 2, true},         {"1200", 4, false},
                          {"12.34", 4, true},        {"5.000000000000000000", 19, false},
                          {"1e32767", 32767, false}, {"1e40", 41, false}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.precision, Num(c.value).GetPrecision()) << c.value;
        EXPECT_EQ(c.fractional, Num(c.value).HasFractionalPart()) << c.value;
    }
    EXPECT_EQ(32767, Num("1000e32767").GetPrecision());

    struct FractionCase
    {
        std::string value;
        std::int16_t digits;
        std::uint32_t fraction;
        bool truncated;
    };
    const FractionCase fractions[] = {{"12.345", 3, 345, false},
                                      {"12.345", 2, 34, true},
                                      {"12.345", 5, 34500, false},
                                      {"12.345", 0, 0, true},
                                      {"12", 3, 0, false},
                                      {"-0.000000001", 9, 1, false},
                                      {"0.1234567891", 9, 123456789, true},
                                      {"7.5", 9, 500000000, false}};
    for (const FractionCase& c : fractions)
    {
        bool truncated = !c.truncated;
        bool overflow = true;
        EXPECT_EQ(c.fraction, Num(c.value).GetFraction(truncated, overflow, c.digits)) << c.value;
        EXPECT_EQ(c.truncated, truncated) << c.value;
        EXPECT_FALSE(overflow);
    }
}

TEST(TDWExactNumericTypeTest, MachineIntegers)
{
    bool out = true;
    EXPECT_EQ(-128, Num("-128.9").GetInt8(out));
    EXPECT_FALSE(out);
    Num("128").GetInt8(out);
    EXPECT_TRUE(out);
    EXPECT_EQ(0, Num("-0.5").GetUInt8(out));
    EXPECT_FALSE(out);
    EXPECT_EQ(0, Num("-1.5").GetUInt8(out));
    EXPECT_TRUE(out);
    EXPECT_EQ(0, Num("1e140").GetInt64(out));
    EXPECT_TRUE(out);

    struct Case
    {
        std::string value;
        std::int64_t i64; // expected when in range
        bool i8, i16, i32, i64ok, u64ok;
    };
    const Case cases[] = {
        {"0", 0, true, true, true, true, true},
        {"-0.000", 0, true, true, true, true, true},
        {"127.99", 127, true, true, true, true, true},
        {"-32768.5", -32768, false, true, true, true, false},
        {"32767e0", 32767, false, true, true, true, true},
        {"2147483647.9", 2147483647, false, false, true, true, true},
        {"-2147483648", INT32_MIN, false, false, true, true, false},
        {"2147483648", 2147483648LL, false, false, false, true, true},
        {"9223372036854775807", INT64_MAX, false, false, false, true, true},
        {"-9223372036854775808.999", INT64_MIN, false, false, false, true, false},
        {"9223372036854775808", 0, false, false, false, false, true},
        {"1.2e3", 1200, false, true, true, true, true},
        {"123e-5", 0, true, true, true, true, true},
        {"-5e-100000", 0, true, true, true, true, true},
        {"5e-32767", 0, true, true, true, true, true},
        {"1e19", 0, false, false, false, false, true},
        {"1e20", 0, false, false, false, false, false},
    };
    for (const Case& c : cases)
    {
        const TDWExactNumericType v = c.value.find("e-100000") != std::string::npos
                                          ? TDWExactNumericType(std::uint64_t{5}, 100000, -1)
                                          : Num(c.value);
        bool o = false;
        const std::int8_t i8 = v.GetInt8(o);
        EXPECT_EQ(!c.i8, o) << c.value;
        if (c.i8)
        {
            EXPECT_EQ(c.i64, i8) << c.value;
        }
        const std::int16_t i16 = v.GetInt16(o);
        EXPECT_EQ(!c.i16, o) << c.value;
        if (c.i16)
        {
            EXPECT_EQ(c.i64, i16) << c.value;
        }
        const std::int32_t i32 = v.GetInt32(o);
        EXPECT_EQ(!c.i32, o) << c.value;
        if (c.i32)
        {
            EXPECT_EQ(c.i64, i32) << c.value;
        }
        const std::int64_t i64 = v.GetInt64(o);
        EXPECT_EQ(!c.i64ok, o) << c.value;
        EXPECT_EQ(c.i64ok ? c.i64 : 0, i64) << c.value;
        v.GetUInt64(o);
        EXPECT_EQ(!c.u64ok, o) << c.value;
    }
    EXPECT_EQ(18446744073709551615ULL, Num("18446744073709551615.7").GetUInt64(out));
    EXPECT_FALSE(out);
    EXPECT_EQ(65535, Num("65535").GetUInt16(out));
    EXPECT_FALSE(out);
    Num("65536").GetUInt16(out);
    EXPECT_TRUE(out);
    EXPECT_EQ(4294967295U, Num("4294967295").GetUInt32(out));
    EXPECT_FALSE(out);
    Num("4294967296").GetUInt32(out);
    EXPECT_TRUE(out);
    EXPECT_EQ(255, Num("255.9").GetUInt8(out));
    EXPECT_FALSE(out);
}

TEST(TDWExactNumericTypeTest, FromBinaryFloatingPoint)
{
    // Expected representations of the binary-to-decimal steps (computed independently from the algorithm).
    struct DoubleCase
    {
        double value;
        Repr repr;
    };
    const DoubleCase doubles[] = {
        {0.1, {1, "10000000000000001", -17}},
        {1.0, {1, "10000000000000000", -16}},
        {9223372036854775808.0, {1, "92233720368547758", 2}},
        {1e23, {1, "99999999999999992", 6}},
        {5e-324, {1, "49406564584124654", -340}},
        {1.7976931348623157e308, {1, "17976931348623157", 292}},
        {123.456, {1, "12345600000000000", -14}},
        {-0.5, {-1, "50000000000000000", -17}},
        {0.3333333333333333, {1, "33333333333333331", -17}},
        {2.2250738585072014e-308, {1, "22250738585072014", -324}},
        {1e-300, {1, "10000000000000000", -316}},
        {1e300, {1, "10000000000000001", 284}},
        {3.0, {1, "30000000000000000", -16}},
        {-1234567.891, {-1, "12345678910000001", -10}},
        {1e22, {1, "10000000000000000", 6}},
        {0.000123, {1, "12300000000000001", -20}},
        {0.0, {1, "0", 0}},
        {-0.0, {1, "0", 0}},
        {12345.0, {1, "12345000000000000", -12}},
    };
    for (const DoubleCase& c : doubles)
    {
        ExpectRepr(c.repr, TDWExactNumericType(c.value), std::to_string(c.value));
        TDWExactNumericType set("junk", 4, false);
        set.Set(c.value);
        EXPECT_TRUE(set.IsValid());
        ExpectRepr(c.repr, set, std::to_string(c.value));
    }

    struct FloatCase
    {
        float value;
        Repr repr;
    };
    const FloatCase floats[] = {
        {0.1f, {1, "100000001", -9}},
        {16777216.0f, {1, "16777216", 0}},
        {3.4028235e38f, {1, "340282347", 30}},
        {1e-45f, {1, "140129846", -53}},
        {1.1754944e-38f, {1, "117549435", -46}},
        {-2.5f, {-1, "250000000", -8}},
        {0.3333333f, {1, "333333313", -9}},
        {0.0f, {1, "0", 0}},
    };
    for (const FloatCase& c : floats)
        ExpectRepr(c.repr, TDWExactNumericType(c.value), std::to_string(c.value));
}

// Within the exact range of the conversion, a double becomes its 17 significant digits rounded half up: the
// same digits the C library prints, except on exact ties, and the value reads back as the same double.
TEST(TDWExactNumericTypeTest, DoublesAgainstTheCLibrary)
{
    std::mt19937_64 rng(42);
    int compared = 0;
    for (int i = 0; i < 20000; ++i)
    {
        double x;
        do
        {
            x = std::bit_cast<double>(rng());
        } while (!std::isfinite(x));
        const TDWExactNumericType v(x);
        bool out = true;
        EXPECT_EQ(x == 0 ? 0.0 : x, v.GetDouble(out)) << std::hexfloat << x;
        EXPECT_FALSE(out);

        const int binaryExponent = std::ilogb(x);
        if (x == 0 || binaryExponent > 380 || binaryExponent < -110)
            continue;
        char exact[64];
        std::snprintf(exact, sizeof exact, "%.24e", std::fabs(x));
        // A tie at the 18th digit rounds differently (half up here, half even there): skip it.
        if (std::string(exact).substr(18, 8) == "50000000")
            continue;
        char printed[40];
        std::snprintf(printed, sizeof printed, "%.16e", x);
        EXPECT_EQ(0, v.Compare(Num(printed))) << printed;
        ++compared;
    }
    EXPECT_GT(compared, 2000);
    for (const double x : {DBL_MAX, -DBL_MAX, DBL_MIN, DBL_TRUE_MIN, -DBL_TRUE_MIN, 0.1, 1e-5, 123456789.123})
    {
        bool out = true;
        EXPECT_EQ(x, TDWExactNumericType(x).GetDouble(out)) << x;
        EXPECT_FALSE(out);
    }
    std::mt19937 frng(7);
    for (int i = 0; i < 20000; ++i)
    {
        float f;
        do
        {
            f = std::bit_cast<float>(static_cast<std::uint32_t>(frng()));
        } while (!std::isfinite(f));
        bool out = true;
        const float back = TDWExactNumericType(f).GetFloat(out);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(f == 0 ? 0.0f : f), std::bit_cast<std::uint32_t>(back))
            << std::hexfloat << f;
        EXPECT_FALSE(out);
    }
}

TEST(TDWExactNumericTypeTest, ToFloat)
{
    struct Case
    {
        std::string text;
        float expected;
        bool outOfRange;
    };
    const Case cases[] = {
        {"16777217", 16777218.0f, false},
        {"1e-45", std::numeric_limits<float>::denorm_min(), false},
        {"-1e-45", -std::numeric_limits<float>::denorm_min(), false},
        {"3.5e38", 0.0f, true},
        {"-3.5e38", 0.0f, true},
        {"7e-46", 0.0f, true},
        {"1e-50", 0.0f, true},
        {"1e40", 0.0f, true},
        {"1e32767", 0.0f, true},
        {"1e-32767", 0.0f, true},
        {"3.4028234e38", FLT_MAX, false},
        {"1.17549435e-38", FLT_MIN, false},
        // Just below the smallest normal float, closer to it than to the largest subnormal.
        {"1.1754943e-38", FLT_MIN, false},
        {"1.1754942e-38", std::bit_cast<float>(0x007FFFFFU), false},
        {"0.1", 0.1f, false},
        {"-2.5", -2.5f, false},
        {"123456789012345678901234567890", 1.2345679e29f, false},
        {"0.000000000000000000000000000000000001234", 1.234e-36f, false},
        {"1" + std::string(38, '0'), 1e38f, false},
    };
    for (const Case& c : cases)
    {
        bool out = !c.outOfRange;
        const float f = Num(c.text).GetFloat(out);
        EXPECT_EQ(c.outOfRange, out) << c.text;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(c.expected), std::bit_cast<std::uint32_t>(f)) << c.text;
    }
    bool out = true;
    EXPECT_TRUE(std::signbit(Num("-0").GetFloat(out)));
    EXPECT_FALSE(out);
    EXPECT_FALSE(std::signbit(Num("0").GetFloat(out)));
}

TEST(TDWExactNumericTypeTest, ToDouble)
{
    struct Case
    {
        std::string text;
        double expected;
        bool outOfRange;
    };
    const Case cases[] = {
        {"0.1", 0.1, false},
        {"-2.5", -2.5, false},
        {"0", 0.0, false},
        {"-0", 0.0, false},
        {"1e400", 0.0, true},
        {"-1e400", 0.0, true},
        {"1e-400", 0.0, false},
        {"1e308", 1e308, false},
        {"123456789012345678901234567890.123456789", 123456789012345678901234567890.123456789, false},
        {kNines134, 1e134, false},
        {"9007199254740993", 9007199254740992.0, false},
        {"1.7976931348623157e308", DBL_MAX, false},
        {"4.9406564584124654e-324", DBL_TRUE_MIN, false},
        {"12.5e-3", 0.0125, false},
    };
    for (const Case& c : cases)
    {
        bool out = !c.outOfRange;
        EXPECT_EQ(c.expected, Num(c.text).GetDouble(out)) << c.text;
        EXPECT_EQ(c.outOfRange, out) << c.text;
    }
}

TEST(TDWExactNumericTypeTest, SqlNumericStruct)
{
    struct Case
    {
        std::string value;
        std::int16_t precision;
        std::int16_t scale;
        bool overflow;
        bool truncated;
        std::string magnitude; // value bytes read back
        std::uint8_t sign;
        std::uint8_t precisionByte;
    };
    const Case cases[] = {
        {"12.345", 10, 2, false, true, "1234", 1, 10},
        {"1e3", 3, 0, true, false, "", 0, 0},
        {"12300", 10, -2, false, false, "123", 1, 10},
        {"1", 200, 0, false, false, "1", 1, 127},
        {"-0.5", 5, 3, false, false, "500", 0, 5},
        {"-0", 5, 0, false, false, "0", 0, 5},
        {"99999999999999999999999999999999999999", 38, 0, false, false,
         "99999999999999999999999999999999999999", 1, 38},
        {"99999999999999999999999999999999999999", 37, 0, true, false, "", 0, 0},
        {"1" + std::string(38, '0'), 100, 0, true, false, "", 0, 0},
        {"12345", 10, -2, true, true, "", 0, 0},
        {"123.45", -3, 0, true, true, "", 0, 0},
        {"5", 5, 300, true, false, "", 0, 0},
        {"0", 127, 300, false, false, "0", 1, 127},
    };
    for (const Case& c : cases)
    {
        SQL_NUMERIC_STRUCT ns;
        std::memset(&ns, 0xCD, sizeof ns);
        bool overflow = !c.overflow;
        bool truncated = !c.truncated;
        const std::int16_t scale = c.scale > 127 ? 127 : c.scale;
        Num(c.value).ToSqlNumericStruct(ns, c.precision, c.scale, overflow, truncated);
        EXPECT_EQ(c.overflow, overflow) << c.value;
        if (c.overflow)
        {
            // The struct is untouched.
            const unsigned char* raw = reinterpret_cast<const unsigned char*>(&ns);
            for (std::size_t i = 0; i < sizeof ns; ++i)
                EXPECT_EQ(0xCD, raw[i]) << c.value;
            continue;
        }
        EXPECT_EQ(c.truncated, truncated) << c.value;
        EXPECT_EQ(c.sign, ns.sign) << c.value;
        EXPECT_EQ(scale, ns.scale) << c.value;
        EXPECT_EQ(c.precisionByte, ns.precision) << c.value;
        const TDWExactNumericType back(ns, 0);
        EXPECT_EQ(c.magnitude, MagnitudeText(back)) << c.value;
        // Reading the struct back at its scale gives the value at that scale.
        const TDWExactNumericType again(ns, ns.scale);
        EXPECT_EQ(0, again.GetExponent() + ns.scale);
    }

    // From a struct: sign byte 1 is positive, anything else negative; precision and scale bytes are not read.
    SQL_NUMERIC_STRUCT ns = {};
    ns.val[0] = 0xD2;
    ns.val[1] = 0x04; // 1234
    ns.sign = 0;
    ns.precision = 1;
    ns.scale = 9;
    EXPECT_EQ("-12.34", TDWExactNumericType(ns, 2).ToString(true));
    ns.sign = 1;
    EXPECT_EQ("1234", TDWExactNumericType(ns, 0).ToString(true));
    ns.sign = 2;
    EXPECT_EQ("-1.234", TDWExactNumericType(ns, 3).ToString(true));
}

TEST(TDWExactNumericTypeTest, SetFromBytes)
{
    const std::uint8_t bytes[] = {0x39, 0x30, 0x00, 0x00, 0x00}; // 12345
    TDWExactNumericType v;
    v.Set(bytes, 5, false, 2, true);
    EXPECT_EQ("-123.45", v.ToString(true));
    EXPECT_EQ(1, v.GetMagnitude().GetWordCount());

    std::uint8_t max[56];
    std::memset(max, 0xFF, sizeof max);
    v.Set(max, 56, true, 0, true);
    EXPECT_EQ(14, v.GetMagnitude().GetWordCount());
    EXPECT_EQ(135, v.GetMagnitude().GetNumberOfDigits());

    Thrown t = Capture([&] { v.Set(bytes, -1, true, 0, true); });
    EXPECT_EQ("TDWNumericOutOfRangeError", t.key);
    EXPECT_EQ((std::vector<std::string>{"Negative value length", "Set"}), t.params);
    t = Capture([&] { v.Set(max, 57, true, 0, true); });
    EXPECT_EQ("TDWNumericOutOfRangeError", t.key);
    EXPECT_EQ((std::vector<std::string>{"Value length out-of-range", "Set"}), t.params);

    v = Num("7.5");
    v.Set(bytes, -1, true, 0, false);
    EXPECT_FALSE(v.IsValid());
    EXPECT_EQ("7.5", v.ToString(true));
    v.Set(bytes, 2, true, 0, true);
    EXPECT_FALSE(v.IsValid()); // Set from bytes leaves the flag as it was.
    EXPECT_EQ("12345", v.ToString(true));
}

TEST(TDWExactNumericTypeTest, CharKeyAndHash)
{
    struct Case
    {
        std::string value;
        std::string key;
    };
    const Case cases[] = {
        {"12.00", "12"},   {"12", "12"},
        {"1.2e1", "12"},   {"1.20", "1.2"},
        {"0.5", ".5"},     {"-0.50", "-.5"},
        {"120", "120"},    {"120.0", "120"},
        {"0", "0"},        {"-0.000", "0"},
        {"1e140", "X"},    {"1e-140", "X"},
        {"-1e3", "-1000"}, {"1e131", "1" + std::string(131, '0')},
        {"1e132", "X"},    {"1e-131", "." + std::string(130, '0') + "1"},
    };
    for (const Case& c : cases)
    {
        char key[TDWExactNumericType::CHAR_KEY_SIZE + 8];
        std::memset(key, '#', sizeof key);
        const std::size_t n = Num(c.value).ToCharKey(key);
        EXPECT_EQ(c.key, std::string(key, n)) << c.value;
        EXPECT_LE(n, TDWExactNumericType::CHAR_KEY_SIZE);
        for (std::size_t i = TDWExactNumericType::CHAR_KEY_SIZE; i < sizeof key; ++i)
            EXPECT_EQ('#', key[i]);
        EXPECT_EQ(Velmo::Support::Murmur3Hash64(c.key.data(), static_cast<std::uint32_t>(c.key.size()), 17),
                  Num(c.value).Hash(17))
            << c.value;
    }
    // Equal values hash alike whatever their scale.
    EXPECT_EQ(Num("12").Hash(0), Num("12.000").Hash(0));
    EXPECT_EQ(Num("-0").Hash(3), Num("0.00").Hash(3));
    EXPECT_NE(Num("12").Hash(0), Num("-12").Hash(0));
}

TEST(TDWExactNumericTypeTest, Validate)
{
    const TDWExactNumericType good = Num("-12.5");
    EXPECT_NO_THROW(TDWExactNumericType::Validate(&good, sizeof good));

    unsigned char raw[sizeof(TDWExactNumericType)];
    std::memcpy(raw, static_cast<const void*>(&good), sizeof raw);
    // The sign byte follows the exponent (4 bytes) and the magnitude.
    const std::size_t signOffset = 4 + sizeof(LargeInteger);
    raw[signOffset] = 0;
    Thrown t = Capture([&] { TDWExactNumericType::Validate(raw, sizeof raw); });
    EXPECT_EQ("InvalidNumeric", t.key);
    EXPECT_TRUE(t.params.empty());

    std::memcpy(raw, static_cast<const void*>(&good), sizeof raw);
    const std::uint16_t badCount = 15;
    std::memcpy(raw + 4 + 4 * LargeInteger::WORD_ARRAY_SIZE, &badCount, sizeof badCount);
    t = Capture([&] { TDWExactNumericType::Validate(raw, sizeof raw); });
    EXPECT_EQ("InvalidNumeric", t.key);
}

TEST(TDWExactNumericTypeDeathTest, FatalPreconditions)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const TDWExactNumericType v = Num("-12.5");
    char small[4];
    EXPECT_DEATH(v.ToCharArray(small, sizeof small, false),
                 "Assertion Failed: out_buffer.size\\(\\) >= GetCharArraySize\\(in_keepLeadingZero\\)");
    EXPECT_DEATH(v.ToCharArray(nullptr, 100, false), "Assertion Failed: out_buffer.data\\(\\)");
    EXPECT_DEATH(TDWExactNumericType::Validate(&v, sizeof v - 1),
                 "Assertion Failed: sizeof\\(TDWExactNumericType\\) == in_length");
    EXPECT_DEATH(TDWExactNumericType::Validate(nullptr, sizeof v), "Assertion Failed: in_data");
    EXPECT_DEATH(v.ToCharKey(nullptr), "Assertion Failed: io_char");
}

// Decimal texts to float against the C library's correctly rounded strtof (no exact ties among random
// 13-digit mantissas, where the two rounding rules would differ).
TEST(TDWExactNumericTypeTest, FloatsAgainstTheCLibrary)
{
    std::mt19937_64 rng(2109);
    for (int i = 0; i < 20000; ++i)
    {
        char text[64];
        const int exponent = static_cast<int>(rng() % 86) - 46;
        std::snprintf(text, sizeof text, "%s%d.%012llue%d", (rng() & 1) ? "-" : "",
                      static_cast<int>(1 + rng() % 9),
                      static_cast<unsigned long long>(rng() % 1000000000000ULL), exponent);
        const float expected = std::strtof(text, nullptr);
        bool out = false;
        const float f = Num(text).GetFloat(out);
        if (std::isinf(expected) || expected == 0.0f)
        {
            EXPECT_TRUE(out) << text;
            continue;
        }
        EXPECT_FALSE(out) << text;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(expected), std::bit_cast<std::uint32_t>(f)) << text;
    }
}

// Equal values hash alike at any scale and in any form of their text.
TEST(TDWExactNumericTypeTest, HashIgnoresScale)
{
    std::mt19937_64 rng(3);
    for (int i = 0; i < 2000; ++i)
    {
        const std::string integer = std::to_string(rng() % 1000000);
        const std::string fraction = std::to_string(1 + rng() % 999);
        const std::string base = integer + "." + fraction;
        const std::string padded = base + std::string(rng() % 20, '0');
        const std::string scientific = integer + fraction + "e-" + std::to_string(fraction.size());
        EXPECT_EQ(Num(base).Hash(11), Num(padded).Hash(11)) << base << " " << padded;
        EXPECT_EQ(Num(base).Hash(11), Num(scientific).Hash(11)) << base << " " << scientific;
        EXPECT_EQ(0, Num(base).Compare(Num(scientific)));
    }
}
} // namespace TDWExactNumericTypeTestFile
