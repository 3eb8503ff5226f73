#include "Support/TypedDataWrapper/LargeInteger.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/InvalidArgumentException.h"
#include "Support/Exceptions/SupportException.h"

#include "TestUtils/CaptureThrown.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace LargeIntegerTestFile
{
using Velmo::Support::ErrorException;
using Velmo::Support::InvalidArgumentException;
using Velmo::Support::LargeInteger;
using Velmo::Support::SupportException;
using Velmo::TestUtils::Capture;
using Velmo::TestUtils::Thrown;

namespace
{
const std::string kMax448 =
    "7268387242956068905493238078880045343536413606873180602814901991806392881133979233261910507137635655"
    "60762521606266177933534601628614655";
const std::string kMax448PlusOne =
    "72683872429560689054932380788800453435364136068731806028149019918063928811339792332619105"
    "0713763565560762521606266177933534601628614656";

LargeInteger FromText(const std::string& in_text)
{
    LargeInteger value;
    value.FromString(in_text.data(), in_text.size());
    return value;
}

std::string Text(const LargeInteger& in_value, std::int32_t in_frac = 0)
{
    char buffer[LargeInteger::MAX_DIGITS + 200];
    const std::size_t n = in_value.ToString(buffer, in_frac);
    EXPECT_EQ(std::strlen(buffer), n);
    return std::string(buffer, n);
}

LargeInteger PowerOfTwo(unsigned in_power)
{
    LargeInteger value(1U);
    const LargeInteger two(2U);
    for (unsigned i = 0; i < in_power; ++i)
        value *= two;
    return value;
}

unsigned __int128 ToU128(const LargeInteger& in_value)
{
    EXPECT_LE(in_value.GetWordCount(), 4);
    unsigned __int128 v = 0;
    for (int i = in_value.GetWordCount() - 1; i >= 0; --i)
        v = (v << 32) | in_value.GetWords()[i];
    return v;
}

LargeInteger FromU128(unsigned __int128 in_value)
{
    const std::uint32_t words[4] = {
        static_cast<std::uint32_t>(in_value), static_cast<std::uint32_t>(in_value >> 32),
        static_cast<std::uint32_t>(in_value >> 64), static_cast<std::uint32_t>(in_value >> 96)};
    return LargeInteger(words, 4);
}
} // namespace

TEST(LargeIntegerTest, PowerTables)
{
    EXPECT_EQ(1, LargeInteger::GetPowerOfTen(9).GetWordCount());
    EXPECT_EQ(1000000000U, LargeInteger::GetPowerOfTen(9).GetWords()[0]);
    EXPECT_EQ(LargeInteger(2, {1410065408U, 2U}), LargeInteger::GetPowerOfTen(10));
    EXPECT_EQ(14, LargeInteger::GetPowerOfTen(134).GetWordCount());
    EXPECT_EQ(590910631U, LargeInteger::GetPowerOfTen(134).GetWords()[13]);
    EXPECT_EQ(LargeInteger(1220703125U), LargeInteger::GetPowerOfFive(13));
    EXPECT_EQ(LargeInteger(2, {1808548329U, 1U}), LargeInteger::GetPowerOfFive(14));
    EXPECT_EQ(12, LargeInteger::GetPowerOfFive(165).GetWordCount());
    EXPECT_EQ(0x8AEC23D6U, LargeInteger::GetPowerOfFive(165).GetWords()[11]);

    // 10^k prints as 1 and k zeros; 5^k * 2^k = 10^k; consecutive powers of five differ by a factor 5.
    for (std::uint16_t k = 1; k <= LargeInteger::POWERS_OF_TEN_COUNT; ++k)
    {
        EXPECT_EQ("1" + std::string(k, '0'), Text(LargeInteger::GetPowerOfTen(k))) << k;
        LargeInteger product(LargeInteger::GetPowerOfFive(k));
        product *= PowerOfTwo(k);
        EXPECT_EQ(LargeInteger::GetPowerOfTen(k), product) << k;
    }
    for (std::uint16_t k = 1; k < LargeInteger::POWERS_OF_FIVE_COUNT; ++k)
    {
        LargeInteger next(LargeInteger::GetPowerOfFive(k));
        next *= LargeInteger(5U);
        EXPECT_EQ(LargeInteger::GetPowerOfFive(static_cast<std::uint16_t>(k + 1)), next) << k;
    }
}

TEST(LargeIntegerTest, ParseAndPrint)
{
    struct Case
    {
        std::string text;
        std::string printed;
        std::uint16_t words;
    };
    const Case cases[] = {
        {"0", "0", 0},
        {"000", "0", 0},
        {"0000000000000000000001", "1", 1},
        {"4294967295", "4294967295", 1},
        {"4294967296", "4294967296", 2},
        {"123456789", "123456789", 1},
        {"1234567890", "1234567890", 1},
        {"18446744073709551615", "18446744073709551615", 2},
        {"18446744073709551616", "18446744073709551616", 3},
        {std::string(134, '9'), std::string(134, '9'), 14},
        {kMax448, kMax448, 14},
        {"00000000000000000000000000000000000000012345678901234567890", "12345678901234567890", 2},
    };
    for (const Case& c : cases)
    {
        const LargeInteger v = FromText(c.text);
        EXPECT_EQ(c.words, v.GetWordCount()) << c.text;
        EXPECT_EQ(c.printed, Text(v)) << c.text;
    }
    const LargeInteger max = FromText(kMax448);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(0xFFFFFFFFU, max.GetWords()[i]);
}

TEST(LargeIntegerTest, ParseErrors)
{
    for (const std::string text :
         {"", "+1", "-1", " 1", "1 ", "1.5", "12a", "a", "123456789x", "12345678901234567x"})
    {
        Thrown t = Capture([&] { FromText(text); });
        EXPECT_EQ("InvalidArgumentParam", t.key) << '"' << text << '"';
        ASSERT_EQ(3U, t.params.size()) << text;
        EXPECT_EQ("FromString", t.params[0]);
    }
    EXPECT_THROW(FromText("12a"), InvalidArgumentException);

    // 135 digits above 2^448 - 1.
    for (const std::string& text : {kMax448PlusOne, std::string(135, '9')})
    {
        Thrown t = Capture([&] { FromText(text); });
        EXPECT_EQ("TDWNumericArithmeticError", t.key);
        EXPECT_EQ(std::vector<std::string>{"RadixTwoConversion"}, t.params);
    }
    EXPECT_THROW(FromText(kMax448PlusOne), SupportException);
}

TEST(LargeIntegerTest, PrintWithFractionDigits)
{
    struct Case
    {
        std::string value;
        std::int32_t frac;
        std::string printed;
    };
    const Case cases[] = {
        {"0", 0, "0"},
        {"0", 3, "0"},
        {"0", -2, "0"},
        {"5", 1, ".5"},
        {"5", 0, "5"},
        {"5", -1, "5"},
        {"5", 2, ".05"},
        {"123", 3, ".123"},
        {"123", 2, "1.23"},
        {"100", 2, "1.00"},
        {"7", 9, ".000000007"},
        {"1234567890", 3, "1234567.890"},
        {"100000000000000000005", 10, "10000000000.0000000005"},
        {"1000000000", 9, "1.000000000"},
        {"1000000000", 10, ".1000000000"},
        {"999999999999999999999", 20, "9.99999999999999999999"},
        {kMax448, 0, kMax448},
        {kMax448, 135, "." + kMax448},
        {kMax448, 140, ".00000" + kMax448},
        {kMax448, 1, kMax448.substr(0, 134) + "." + kMax448.substr(134)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.printed, Text(FromText(c.value), c.frac)) << c.value << " / " << c.frac;
}

TEST(LargeIntegerTest, DigitCounts)
{
    struct Case
    {
        std::string value;
        std::uint16_t digits;
    };
    const Case cases[] = {
        {"0", 1},           {"9", 1},           {"10", 2},          {"999999999", 9},
        {"1000000000", 10}, {"4294967295", 10}, {"4294967296", 10}, {"18446744073709551615", 20},
        {kMax448, 135}};
    for (const Case& c : cases)
        EXPECT_EQ(c.digits, FromText(c.value).GetNumberOfDigits()) << c.value;
    for (std::uint16_t k = 1; k <= LargeInteger::POWERS_OF_TEN_COUNT; ++k)
    {
        const LargeInteger& p = LargeInteger::GetPowerOfTen(k);
        EXPECT_EQ(k + 1, p.GetNumberOfDigits()) << k;
        EXPECT_EQ(k, (p - LargeInteger(1U)).GetNumberOfDigits()) << k;
    }
    // Every bit length: 2^B has floor(B log10 2) + 1 digits.
    for (unsigned b = 0; b < 448; ++b)
        EXPECT_EQ(Text(PowerOfTwo(b)).size(), PowerOfTwo(b).GetNumberOfDigits()) << b;
}

TEST(LargeIntegerTest, AddSubtractMultiplyLimits)
{
    const LargeInteger max = FromText(kMax448);
    Thrown t = Capture([&] { (void)(max + LargeInteger(1U)); });
    EXPECT_EQ("TDWNumericArithmeticError", t.key);
    EXPECT_EQ(std::vector<std::string>{"Add"}, t.params);

    LargeInteger big = PowerOfTwo(447);
    t = Capture([&] { big *= LargeInteger(2U); });
    EXPECT_EQ("TDWNumericArithmeticError", t.key);
    EXPECT_EQ(std::vector<std::string>{"Multiply"}, t.params);

    LargeInteger fits = PowerOfTwo(224);
    fits *= PowerOfTwo(223);
    EXPECT_EQ(14, fits.GetWordCount());
    EXPECT_EQ(PowerOfTwo(447), fits);

    t = Capture([] { (void)(LargeInteger(5U) - LargeInteger(7U)); });
    EXPECT_EQ("InvalidArgumentParam", t.key);
    ASSERT_FALSE(t.params.empty());
    EXPECT_EQ("Subtract", t.params[0]);
    t = Capture([] { (void)(LargeInteger(5U) - LargeInteger(std::uint64_t{1} << 40)); });
    EXPECT_EQ("InvalidArgumentParam", t.key);

    const LargeInteger below32 = LargeInteger(std::uint64_t{1} << 32) - LargeInteger(1U);
    EXPECT_EQ(1, below32.GetWordCount());
    EXPECT_EQ(0xFFFFFFFFU, below32.GetWords()[0]);
    const LargeInteger below64 = PowerOfTwo(64) - LargeInteger(1U);
    EXPECT_EQ(2, below64.GetWordCount());
    EXPECT_EQ(LargeInteger(~std::uint64_t{0}), below64);
    EXPECT_EQ(0, (max - max).GetWordCount());
    EXPECT_EQ(FromText(kMax448), (max - LargeInteger(1U)) + LargeInteger(1U));

    LargeInteger zero;
    zero *= max;
    EXPECT_TRUE(zero.IsZero());
}

// Random operands up to 128 bits against the compiler's 128-bit arithmetic.
TEST(LargeIntegerTest, ArithmeticAgainstInt128)
{
    std::mt19937_64 rng(20261214);
    for (int i = 0; i < 20000; ++i)
    {
        const unsigned bitsA = rng() % 65;
        const unsigned bitsB = rng() % 65;
        const std::uint64_t a64 = bitsA ? rng() >> (64 - bitsA) : 0;
        const std::uint64_t b64 = bitsB ? rng() >> (64 - bitsB) : 0;
        const LargeInteger a(a64);
        const LargeInteger b(b64);
        const unsigned __int128 a128 = a64;
        const unsigned __int128 b128 = b64;

        EXPECT_EQ(a128 + b128, ToU128(a + b));
        LargeInteger product(a);
        product *= b;
        EXPECT_EQ(a128 * b128, ToU128(product));
        if (a64 >= b64)
        {
            EXPECT_EQ(a128 - b128, ToU128(a - b));
        }
        EXPECT_EQ(a64 < b64 ? -1 : (a64 > b64 ? 1 : 0), a.Compare(b));

        // Scaling down by 10^n keeps quotient and remainder exact.
        const unsigned __int128 big = a128 * b128 + a128;
        const int n = static_cast<int>(rng() % 40);
        LargeInteger scaled = FromU128(big);
        LargeInteger remainder;
        EXPECT_FALSE(scaled.ScaleByPow10(-n, &remainder));
        unsigned __int128 p10 = 1;
        for (int k = 0; k < n; ++k)
            p10 *= 10;
        if (n <= 38)
        {
            EXPECT_EQ(big / p10, ToU128(scaled)) << n;
            EXPECT_EQ(big % p10, ToU128(remainder)) << n;
        }
        // And printing matches.
        char buf[64];
        int len = 0;
        unsigned __int128 t = big;
        do
        {
            buf[len++] = static_cast<char>('0' + static_cast<int>(t % 10));
            t /= 10;
        } while (t);
        std::string expected(buf, static_cast<std::size_t>(len));
        expected.assign(expected.rbegin(), expected.rend());
        EXPECT_EQ(expected, Text(FromU128(big)));
        EXPECT_EQ(FromU128(big), FromText(expected));
    }
}

TEST(LargeIntegerTest, ScaleByPowersOfTen)
{
    // A 20-digit value divided by 10^10: ten leading digits stay, ten trailing go to the remainder.
    LargeInteger v = FromText("12345678901234567890");
    LargeInteger rem;
    EXPECT_FALSE(v.ScaleByPow10(-10, &rem));
    EXPECT_EQ("1234567890", Text(v));
    EXPECT_EQ("1234567890", Text(rem));

    v = FromText("12345678901234567890123456789");
    rem = LargeInteger();
    EXPECT_FALSE(v.ScaleByPow10(-19, &rem));
    EXPECT_EQ("1234567890", Text(v));
    EXPECT_EQ("1234567890123456789", Text(rem));

    // Remainders across many 10^9 steps, with zero limbs in between.
    v = FromText(kMax448);
    rem = LargeInteger();
    EXPECT_FALSE(v.ScaleByPow10(-100, &rem));
    EXPECT_EQ(kMax448.substr(0, 35), Text(v));
    EXPECT_EQ(FromText(kMax448.substr(35)), rem);
    v = FromText("5" + std::string(41, '0') + "1");
    rem = LargeInteger();
    v.ScaleByPow10(-42, &rem);
    EXPECT_EQ("5", Text(v));
    EXPECT_EQ("1", Text(rem));
    // Dividing everything away: the whole value is the remainder.
    v = FromText(kMax448);
    rem = LargeInteger();
    v.ScaleByPow10(-2000000000, &rem);
    EXPECT_TRUE(v.IsZero());
    EXPECT_EQ(FromText(kMax448), rem);

    LargeInteger p130(LargeInteger::GetPowerOfTen(130));
    EXPECT_FALSE(p130.ScaleByPow10(4));
    EXPECT_EQ(LargeInteger::GetPowerOfTen(134), p130);
    p130 = LargeInteger::GetPowerOfTen(130);
    EXPECT_TRUE(p130.ScaleByPow10(5));
    LargeInteger one(1U);
    EXPECT_FALSE(one.ScaleByPow10(134));
    EXPECT_EQ(LargeInteger::GetPowerOfTen(134), one);
    LargeInteger zero;
    EXPECT_FALSE(zero.ScaleByPow10(1000));
    EXPECT_TRUE(zero.IsZero());

    struct RoundCase
    {
        std::string value;
        std::int32_t exponent;
        std::string rounded;
    };
    const RoundCase rounds[] = {
        {"145", -2, "1"},        {"150", -2, "2"}, {"149", -2, "1"},
        {"15", -1, "2"},         {"14", -1, "1"},  {"5", -1, "1"},
        {"4", -1, "0"},          {"999", -3, "1"}, {"9995", -1, "1000"},
        {"12345", 2, "1234500"}, {"0", -3, "0"},   {std::string(134, '9'), -1, "1" + std::string(133, '0')}};
    for (const RoundCase& c : rounds)
    {
        LargeInteger r = FromText(c.value);
        EXPECT_FALSE(r.RoundedScaleByPow10(c.exponent));
        EXPECT_EQ(c.rounded, Text(r)) << c.value << " " << c.exponent;
    }
}

TEST(LargeIntegerTest, MachineIntegers)
{
    bool overflow = false;
    EXPECT_EQ(INT32_MIN, LargeInteger(0x80000000U).GetInt32(true, overflow));
    EXPECT_FALSE(overflow);
    EXPECT_EQ(0, LargeInteger(0x80000000U).GetInt32(false, overflow));
    EXPECT_TRUE(overflow);

    overflow = false;
    EXPECT_EQ(INT64_MIN, PowerOfTwo(63).GetInt64(true, overflow));
    EXPECT_FALSE(overflow);
    (PowerOfTwo(63) + LargeInteger(1U)).GetInt64(true, overflow);
    EXPECT_TRUE(overflow);

    struct Case
    {
        std::uint64_t value;
        bool negate;
        bool i8, i16, i32, i64, u8, u16, u32, u64; // in range?
    };
    const Case cases[] = {
        {0, false, true, true, true, true, true, true, true, true},
        {127, false, true, true, true, true, true, true, true, true},
        {128, false, false, true, true, true, true, true, true, true},
        {128, true, true, true, true, true, true, true, true, true},
        {129, true, false, true, true, true, true, true, true, true},
        {255, false, false, true, true, true, true, true, true, true},
        {256, false, false, true, true, true, false, true, true, true},
        {32767, false, false, true, true, true, false, true, true, true},
        {32768, true, false, true, true, true, false, true, true, true},
        {32768, false, false, false, true, true, false, true, true, true},
        {65536, false, false, false, true, true, false, false, true, true},
        {0xFFFFFFFFULL, false, false, false, false, true, false, false, true, true},
        {0x100000000ULL, false, false, false, false, true, false, false, false, true},
        {0x7FFFFFFFFFFFFFFFULL, false, false, false, false, true, false, false, false, true},
        {0x8000000000000000ULL, false, false, false, false, false, false, false, false, true},
        {~0ULL, true, false, false, false, false, false, false, false, true},
    };
    for (const Case& c : cases)
    {
        const LargeInteger v(c.value);
        const std::int64_t s =
            c.negate ? static_cast<std::int64_t>(0ULL - c.value) : static_cast<std::int64_t>(c.value);
        bool o = false;
        const auto i8 = v.GetInt8(c.negate, o);
        EXPECT_EQ(!c.i8, o) << c.value;
        EXPECT_EQ(c.i8 ? static_cast<std::int8_t>(s) : 0, i8);
        o = false;
        const auto i16 = v.GetInt16(c.negate, o);
        EXPECT_EQ(!c.i16, o) << c.value;
        EXPECT_EQ(c.i16 ? static_cast<std::int16_t>(s) : 0, i16);
        o = false;
        const auto i32 = v.GetInt32(c.negate, o);
        EXPECT_EQ(!c.i32, o) << c.value;
        EXPECT_EQ(c.i32 ? static_cast<std::int32_t>(s) : 0, i32);
        o = false;
        const auto i64 = v.GetInt64(c.negate, o);
        EXPECT_EQ(!c.i64, o) << c.value;
        EXPECT_EQ(c.i64 ? s : 0, i64);
        o = false;
        EXPECT_EQ(static_cast<std::uint8_t>(c.value), v.GetUInt8(o));
        EXPECT_EQ(!c.u8, o) << c.value;
        o = false;
        EXPECT_EQ(static_cast<std::uint16_t>(c.value), v.GetUInt16(o));
        EXPECT_EQ(!c.u16, o) << c.value;
        o = false;
        EXPECT_EQ(static_cast<std::uint32_t>(c.value), v.GetUInt32(o));
        EXPECT_EQ(!c.u32, o) << c.value;
        o = false;
        EXPECT_EQ(c.value, v.GetUInt64(o));
        EXPECT_EQ(!c.u64, o) << c.value;
    }
    bool o = false;
    PowerOfTwo(64).GetUInt64(o);
    EXPECT_TRUE(o);
}

TEST(LargeIntegerTest, SqlNumericBytes)
{
    std::uint8_t val[16];
    std::uint8_t precision = 0;
    bool overflow = false;
    FromText("1234567890123456789012345678901234567").ToSqlNumericVal(val, precision, overflow);
    EXPECT_FALSE(overflow);
    EXPECT_EQ(37, precision);
    unsigned __int128 back = 0;
    for (int i = 15; i >= 0; --i)
        back = (back << 8) | val[i];
    EXPECT_EQ(FromText("1234567890123456789012345678901234567"), FromU128(back));

    // 10^38: 39 digits in 4 words: bytes written, overflow reported.
    std::memset(val, 0xAB, sizeof val);
    LargeInteger::GetPowerOfTen(38).ToSqlNumericVal(val, precision, overflow);
    EXPECT_TRUE(overflow);
    EXPECT_EQ(39, precision);
    EXPECT_EQ(0x4B, val[15]); // 10^38 = 0x4B3B4CA85A86C47A098A224000000000

    // Five words: nothing written.
    std::memset(val, 0xAB, sizeof val);
    precision = 7;
    overflow = false;
    PowerOfTwo(128).ToSqlNumericVal(val, precision, overflow);
    EXPECT_TRUE(overflow);
    EXPECT_EQ(7, precision);
    for (std::uint8_t b : val)
        EXPECT_EQ(0xAB, b);

    overflow = false;
    LargeInteger(0x01020304U).ToSqlNumericVal(val, precision, overflow);
    const std::uint8_t expected[16] = {4, 3, 2, 1};
    EXPECT_EQ(0, std::memcmp(expected, val, 16));
    EXPECT_EQ(8, precision);
}

TEST(LargeIntegerTest, BinaryToDecimal)
{
    LargeInteger v;
    // The double 2^84: mantissa 2^52, exponent 32.
    EXPECT_EQ(0, v.SetFromBinary(std::uint64_t{1} << 52, 32));
    EXPECT_EQ(PowerOfTwo(84), v);
    // The double 1.0: mantissa 2^52, exponent -52.
    EXPECT_EQ(-52, v.SetFromBinary(std::uint64_t{1} << 52, -52));
    EXPECT_EQ(LargeInteger::GetPowerOfTen(52), v);
    EXPECT_EQ(0, v.SetFromBinary(0, 100));
    EXPECT_TRUE(v.IsZero());
    EXPECT_EQ(0, v.SetFromBinary(12345, 0));
    EXPECT_EQ(LargeInteger(12345U), v);
    // 3 * 2^-1 = 15 * 10^-1.
    EXPECT_EQ(-1, v.SetFromBinary(3, -1));
    EXPECT_EQ(LargeInteger(15U), v);
    // Beyond 12 words of shift the value is carried at 19 digits: 2^1000 = 1.0715086071862673209...e301.
    const std::int16_t d = v.SetFromBinary(1, 1000);
    EXPECT_EQ("10715086071862673", Text(v).substr(0, 17));
    EXPECT_EQ(302, v.GetNumberOfDigits() + d);
    // 2^-1074 = 4.9406564584124654417...e-324, carried through six steps of 5^165.
    const std::int16_t d2 = v.SetFromBinary(1, -1074);
    EXPECT_EQ("49406564584124654", Text(v).substr(0, 17));
    EXPECT_EQ(-323, v.GetNumberOfDigits() + d2);
}

TEST(LargeIntegerTest, FloatMantissa)
{
    std::int16_t e = 0;
    // 2^24 + 1: ties round away, giving 2^24 + 2.
    std::uint32_t m = LargeInteger(16777217U).GetFloatMantissa(0, e);
    EXPECT_EQ(24, e);
    EXPECT_EQ(0x800001U, m);
    m = LargeInteger(1U).GetFloatMantissa(0, e);
    EXPECT_EQ(0, e);
    EXPECT_EQ(0x800000U, m);
    m = LargeInteger().GetFloatMantissa(5, e);
    EXPECT_EQ(-127, e);
    EXPECT_EQ(0U, m);
    // 0.5 = 5 * 10^-1.
    m = LargeInteger(5U).GetFloatMantissa(-1, e);
    EXPECT_EQ(-1, e);
    EXPECT_EQ(0x800000U, m);
    // 1e10 = 1 * 10^10 = 2^33 * 1.1641532...
    m = LargeInteger(1U).GetFloatMantissa(10, e);
    EXPECT_EQ(33, e);
    EXPECT_EQ(0x9502F9U, m);
}

TEST(LargeIntegerDeathTest, FatalPreconditions)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::uint32_t words[15] = {1};
    EXPECT_DEATH(LargeInteger(words, 15), "Assertion Failed: in_wordCount <= WORD_ARRAY_SIZE");
    const std::string digits(136, '1');
    EXPECT_DEATH(FromText(digits), "Invalid length: 16");
}
} // namespace LargeIntegerTestFile
