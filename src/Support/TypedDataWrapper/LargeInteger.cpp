#include "Support/TypedDataWrapper/LargeInteger.h"

#include "Support/DecimalTables.h"
#include "Support/TypedDataWrapper/DecimalDigits.h"

#include "Support/Exceptions/InvalidArgumentException.h"
#include "Support/Exceptions/SupportException.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <type_traits>

namespace Velmo::Support
{
// Compile-time construction of the constant tables.
struct LargeIntegerTables
{
    static constexpr LargeInteger MultiplyByWord(LargeInteger in_value, std::uint32_t in_factor)
    {
        std::uint64_t carry = 0;
        for (std::uint16_t i = 0; i < in_value.m_wordCount; ++i)
        {
            const std::uint64_t p = static_cast<std::uint64_t>(in_value.m_words[i]) * in_factor + carry;
            in_value.m_words[i] = static_cast<std::uint32_t>(p);
            carry = p >> 32;
        }
        if (0 != carry)
            in_value.m_words[in_value.m_wordCount++] = static_cast<std::uint32_t>(carry);
        return in_value;
    }

    // Entry 0 holds 1, so that 10^(9k) can be read for k = 0 too.
    template <std::size_t N>
    static constexpr std::array<LargeInteger, N + 1> BuildPowers(std::uint32_t in_base)
    {
        std::array<LargeInteger, N + 1> table{};
        table[0] = LargeInteger(1U);
        for (std::size_t k = 1; k <= N; ++k)
            table[k] = MultiplyByWord(table[k - 1], in_base);
        return table;
    }

    static constexpr int CompareConst(const LargeInteger& in_a, const LargeInteger& in_b)
    {
        if (in_a.m_wordCount != in_b.m_wordCount)
            return in_a.m_wordCount < in_b.m_wordCount ? -1 : 1;
        for (int i = in_a.m_wordCount - 1; i >= 0; --i)
        {
            if (in_a.m_words[i] != in_b.m_words[i])
                return in_a.m_words[i] < in_b.m_words[i] ? -1 : 1;
        }
        return 0;
    }

    // Entry (count * 32 + bit length of the top word): the digit count of 2^B - 1, B = (count - 1) * 32 +
    // length.
    static constexpr std::array<std::uint8_t, 15 * 32 + 1>
    BuildDigitTable(const std::array<LargeInteger, LargeInteger::POWERS_OF_TEN_COUNT + 1>& in_tens)
    {
        std::array<std::uint8_t, 15 * 32 + 1> table{};
        table[1 * 32 + 0] = 1;
        std::uint16_t digits = 1;
        for (std::uint16_t count = 1; count <= LargeInteger::WORD_ARRAY_SIZE; ++count)
        {
            for (std::uint16_t length = 1; length <= 32; ++length)
            {
                LargeInteger allOnes;
                for (std::uint16_t i = 0; i + 1 < count; ++i)
                    allOnes.m_words[i] = 0xFFFFFFFFU;
                allOnes.m_words[count - 1] = (32 == length) ? 0xFFFFFFFFU : ((1U << length) - 1);
                allOnes.m_wordCount = count;
                // Digit counts only grow with B: continue from the previous one.
                while (digits <= LargeInteger::POWERS_OF_TEN_COUNT &&
                       CompareConst(allOnes, in_tens[digits]) >= 0)
                    ++digits;
                table[count * 32 + length] = static_cast<std::uint8_t>(digits);
            }
        }
        return table;
    }
};

namespace
{
constexpr std::uint32_t BILLION = 1000000000U;

using DecimalTables::DIGIT_PAIRS;
using DecimalTables::POWERS_OF_TEN_U32;
using DecimalTables::POWERS_OF_TEN_U64;

constexpr std::array<LargeInteger, LargeInteger::POWERS_OF_TEN_COUNT + 1> s_tens =
    LargeIntegerTables::BuildPowers<LargeInteger::POWERS_OF_TEN_COUNT>(10);
constexpr std::array<LargeInteger, LargeInteger::POWERS_OF_FIVE_COUNT + 1> s_fives =
    LargeIntegerTables::BuildPowers<LargeInteger::POWERS_OF_FIVE_COUNT>(5);
constexpr std::array<std::uint8_t, 15 * 32 + 1> s_digitCounts = LargeIntegerTables::BuildDigitTable(s_tens);

// The value of the two lowest words (the words above the count are zero).
inline std::uint64_t LowTwoWords(const std::uint32_t* in_words)
{
    return (static_cast<std::uint64_t>(in_words[1]) << 32) | in_words[0];
}

// The magnitude in_magnitude (complete when in_fits) as a T, negated when in_negate; 0 and out_overflow set
// when it is out of T's range.
template <typename T> T ToSigned(std::uint64_t in_magnitude, bool in_fits, bool in_negate, bool& out_overflow)
{
    const std::uint64_t limit =
        static_cast<std::uint64_t>(std::numeric_limits<T>::max()) + (in_negate ? 1U : 0U);
    if (!in_fits || in_magnitude > limit)
    {
        out_overflow = true;
        return 0;
    }
    // Two's complement wrap: the negated limit is T's minimum.
    return static_cast<T>(
        static_cast<std::make_unsigned_t<T>>(in_negate ? 0ULL - in_magnitude : in_magnitude));
}

// The magnitude as a T, out_overflow set when it is out of T's range (the low bits are returned anyway).
template <typename T> T ToUnsigned(std::uint64_t in_magnitude, bool in_fits, bool& out_overflow)
{
    if (!in_fits || in_magnitude > std::numeric_limits<T>::max())
        out_overflow = true;
    return static_cast<T>(in_magnitude);
}

inline std::uint16_t BitLength(std::uint32_t in_word)
{
    return static_cast<std::uint16_t>(std::bit_width(in_word));
}

std::uint16_t CountUInt32Digits(std::uint32_t in_value)
{
    if (0 == in_value)
        return 1;
    const std::uint16_t c = s_digitCounts[32 + BitLength(in_value)];
    return (c >= 2 && in_value < POWERS_OF_TEN_U32[c - 1]) ? static_cast<std::uint16_t>(c - 1) : c;
}

// Writes exactly in_width digits of in_value (leading zeros included) ending just before out_end.
inline void WriteUInt32Digits(std::uint32_t in_value, std::uint16_t in_width, char* out_end)
{
    char* p = out_end;
    while (in_width >= 2)
    {
        const std::uint32_t pair = in_value % 100;
        in_value /= 100;
        p -= 2;
        std::memcpy(p, DIGIT_PAIRS + 2 * pair, 2);
        in_width = static_cast<std::uint16_t>(in_width - 2);
    }
    if (in_width)
        *--p = static_cast<char>('0' + in_value % 10);
}

// Divides the words by a fixed power of ten up to 10^9 from the top, drops the zero top words and returns the
// remainder; the compiler turns each divisor into a reciprocal multiplication.
template <std::uint32_t Divisor>
std::uint32_t DivideByConstant(std::uint32_t* io_words, std::uint16_t& io_count)
{
    std::uint64_t rem = 0;
    for (int i = io_count - 1; i >= 0; --i)
    {
        const std::uint64_t cur = (rem << 32) | io_words[i];
        io_words[i] = static_cast<std::uint32_t>(cur / Divisor);
        rem = cur % Divisor;
    }
    while (io_count > 0 && 0 == io_words[io_count - 1])
        --io_count;
    return static_cast<std::uint32_t>(rem);
}

std::uint32_t DivideByPow10Small(std::uint32_t* io_words, std::uint16_t& io_count, std::int32_t in_power)
{
    switch (in_power)
    {
    case 1:
        return DivideByConstant<10U>(io_words, io_count);
    case 2:
        return DivideByConstant<100U>(io_words, io_count);
    case 3:
        return DivideByConstant<1000U>(io_words, io_count);
    case 4:
        return DivideByConstant<10000U>(io_words, io_count);
    case 5:
        return DivideByConstant<100000U>(io_words, io_count);
    case 6:
        return DivideByConstant<1000000U>(io_words, io_count);
    case 7:
        return DivideByConstant<10000000U>(io_words, io_count);
    case 8:
        return DivideByConstant<100000000U>(io_words, io_count);
    default:
        VELMO_ASSERT(in_power >= 1 && in_power <= 8);
        return 0;
    }
}

// Multiplies in place by a word factor; returns true when the carry would need a fifteenth word.
inline bool MultiplyByWord(std::uint32_t* io_words, std::uint16_t& io_count, std::uint32_t in_factor)
{
    std::uint64_t carry = 0;
    for (std::uint16_t i = 0; i < io_count; ++i)
    {
        const std::uint64_t p = static_cast<std::uint64_t>(io_words[i]) * in_factor + carry;
        io_words[i] = static_cast<std::uint32_t>(p);
        carry = p >> 32;
    }
    if (0 != carry)
    {
        if (io_count >= LargeInteger::WORD_ARRAY_SIZE)
            return true;
        io_words[io_count++] = static_cast<std::uint32_t>(carry);
    }
    return false;
}

[[noreturn]] void ThrowArithmetic(const char* in_primitive)
{
    VELMO_THROW(SupportException(VE_ERR_TDW_NUMERIC_ARITHMETIC, KEL_LOCALIZABLE_STRING_VEC1(in_primitive)));
}

// Up to 19 digits; returns false on a character other than '0' to '9'.
inline bool FastStringToInt(const char* in_chars, std::size_t in_length, std::uint64_t& out_value)
{
    std::uint64_t value = 0;
    std::size_t i = 0;
    for (; i + 8 <= in_length; i += 8)
    {
        const std::uint64_t eight = DecimalDigits::LoadEight(in_chars + i);
        if (!DecimalDigits::IsEightDigits(eight))
            return false;
        value = value * 100000000U + DecimalDigits::EightDigitsValue(eight);
    }
    for (; i < in_length; ++i)
    {
        const std::uint32_t d = static_cast<unsigned char>(in_chars[i]) - static_cast<std::uint32_t>('0');
        if (d > 9)
            return false;
        value = value * 10 + d;
    }
    out_value = value;
    return true;
}
} // namespace

LargeInteger::LargeInteger(const std::uint32_t* in_words, std::uint16_t in_wordCount)
{
    VELMO_ASSERT(in_wordCount <= WORD_ARRAY_SIZE);
    if (in_wordCount > 0)
        std::memcpy(m_words, in_words, in_wordCount * sizeof(std::uint32_t));
    m_wordCount = in_wordCount;
    Normalize();
}

const LargeInteger& LargeInteger::GetPowerOfTen(std::uint16_t in_power)
{
    VELMO_ASSERT(in_power >= 1 && in_power <= POWERS_OF_TEN_COUNT);
    return s_tens[in_power];
}

const LargeInteger& LargeInteger::GetPowerOfFive(std::uint16_t in_power)
{
    VELMO_ASSERT(in_power >= 1 && in_power <= POWERS_OF_FIVE_COUNT);
    return s_fives[in_power];
}

std::uint16_t LargeInteger::GetNumberOfDigits() const
{
    if (IsZero())
        return 1;
    const std::uint16_t c = s_digitCounts[m_wordCount * 32 + BitLength(m_words[m_wordCount - 1])];
    if (c < 2)
        return c;
    if (m_wordCount <= 2)
    {
        // Below 2^64 the power of ten is a machine word.
        const std::uint64_t v =
            (static_cast<std::uint64_t>(m_wordCount > 1 ? m_words[1] : 0) << 32) | m_words[0];
        return (v < POWERS_OF_TEN_U64[c - 1]) ? static_cast<std::uint16_t>(c - 1) : c;
    }
    // The table entry has the same word count or one less; compare from the top down.
    const LargeInteger& power = s_tens[c - 1];
    if (power.m_wordCount != m_wordCount)
        return c;
    for (int i = m_wordCount - 1; i >= 0; --i)
    {
        if (m_words[i] != power.m_words[i])
            return (m_words[i] < power.m_words[i]) ? static_cast<std::uint16_t>(c - 1) : c;
    }
    return c;
}

int LargeInteger::Compare(const LargeInteger& in_other) const
{
    const std::uint16_t na = IsZero() ? 0 : m_wordCount;
    const std::uint16_t nb = in_other.IsZero() ? 0 : in_other.m_wordCount;
    if (na != nb)
        return na < nb ? -1 : 1;
    for (int i = na - 1; i >= 0; --i)
    {
        if (m_words[i] != in_other.m_words[i])
            return m_words[i] < in_other.m_words[i] ? -1 : 1;
    }
    return 0;
}

bool LargeInteger::operator>(std::int32_t in_value) const
{
    if (m_wordCount > 1 || in_value < 0)
        return true;
    return m_words[0] > static_cast<std::uint32_t>(in_value);
}

void LargeInteger::Validate() const
{
    if (m_wordCount > WORD_ARRAY_SIZE)
        VELMO_THROW(SupportException(VE_ERR_INVALID_NUMERIC));
}

LargeInteger LargeInteger::operator+(const LargeInteger& in_other) const
{
    if (in_other.IsZero())
        return *this;
    if (IsZero())
        return in_other;
    LargeInteger result(*this);
    const std::uint16_t n = m_wordCount > in_other.m_wordCount ? m_wordCount : in_other.m_wordCount;
    std::uint64_t carry = 0;
    for (std::uint16_t i = 0; i < n; ++i)
    {
        const std::uint64_t s = static_cast<std::uint64_t>(result.m_words[i]) + in_other.m_words[i] + carry;
        result.m_words[i] = static_cast<std::uint32_t>(s);
        carry = s >> 32;
    }
    result.m_wordCount = n;
    if (0 != carry)
    {
        if (n >= WORD_ARRAY_SIZE)
            ThrowArithmetic("Add");
        result.m_words[result.m_wordCount++] = 1;
    }
    return result;
}

void LargeInteger::AddUInt64(std::uint64_t in_value)
{
    if (0 == in_value)
        return;
    if (IsZero())
    {
        *this = LargeInteger(in_value);
        return;
    }
    std::uint64_t carry = 0;
    std::uint16_t i = 0;
    for (; i < WORD_ARRAY_SIZE; ++i)
    {
        if (i >= 2 && 0 == carry)
            break;
        const std::uint64_t addend = (0 == i) ? (in_value & 0xFFFFFFFFU) : ((1 == i) ? (in_value >> 32) : 0);
        const std::uint64_t s = static_cast<std::uint64_t>(m_words[i]) + addend + carry;
        m_words[i] = static_cast<std::uint32_t>(s);
        carry = s >> 32;
    }
    if (0 != carry)
        ThrowArithmetic("Add");
    if (i > m_wordCount)
        m_wordCount = i;
    Normalize();
}

LargeInteger LargeInteger::operator-(const LargeInteger& in_other) const
{
    // Checked up front, so that a refused subtraction leaves nothing half done.
    if (Compare(in_other) < 0)
        VELMO_THROW_INVALID_ARG_PARAM("Subtract");
    if (in_other.IsZero())
        return *this;
    LargeInteger result(*this);
    std::uint64_t borrow = 0;
    for (std::uint16_t i = 0; i < m_wordCount; ++i)
    {
        const std::uint64_t sub = static_cast<std::uint64_t>(in_other.m_words[i]) + borrow;
        if (i >= in_other.m_wordCount && 0 == borrow)
            break;
        const std::uint64_t a = result.m_words[i];
        result.m_words[i] = static_cast<std::uint32_t>(a - sub);
        borrow = (a < sub) ? 1 : 0;
    }
    result.Normalize();
    return result;
}

LargeInteger& LargeInteger::operator*=(const LargeInteger& in_other)
{
    if (IsZero() || in_other.IsZero())
    {
        *this = LargeInteger();
        return *this;
    }
    if (1 == in_other.m_wordCount && 1 == in_other.m_words[0])
        return *this;
    if (1 == m_wordCount && 1 == m_words[0])
    {
        *this = in_other;
        return *this;
    }
    if (m_wordCount + in_other.m_wordCount - 1 > WORD_ARRAY_SIZE)
        ThrowArithmetic("Multiply");
    std::uint32_t product[2 * WORD_ARRAY_SIZE] = {};
    for (std::uint16_t i = 0; i < m_wordCount; ++i)
    {
        const std::uint64_t ai = m_words[i];
        if (0 == ai)
            continue;
        std::uint64_t carry = 0;
        for (std::uint16_t j = 0; j < in_other.m_wordCount; ++j)
        {
            const std::uint64_t p = ai * in_other.m_words[j] + product[i + j] + carry;
            product[i + j] = static_cast<std::uint32_t>(p);
            carry = p >> 32;
        }
        product[i + in_other.m_wordCount] = static_cast<std::uint32_t>(carry);
    }
    std::uint16_t count = static_cast<std::uint16_t>(m_wordCount + in_other.m_wordCount);
    while (count > 0 && 0 == product[count - 1])
        --count;
    if (count > WORD_ARRAY_SIZE)
        ThrowArithmetic("Multiply");
    std::memcpy(m_words, product, sizeof m_words);
    m_wordCount = count;
    return *this;
}

bool LargeInteger::ScaleByPow10(std::int32_t in_exponent, LargeInteger* io_remainder)
{
    if (0 == in_exponent || IsZero())
        return false;
    if (in_exponent > 0)
    {
        std::int32_t e = in_exponent;
        for (; e >= 9; e -= 9)
        {
            if (MultiplyByWord(m_words, m_wordCount, BILLION))
                return true;
        }
        return (e > 0) && MultiplyByWord(m_words, m_wordCount, POWERS_OF_TEN_U32[e]);
    }

    // Division: keep the base-10^9 pieces of what is dropped, least significant first.
    std::int64_t n = -static_cast<std::int64_t>(in_exponent);
    std::uint32_t pieces[WORD_ARRAY_SIZE + 2];
    std::uint16_t pieceCount = 0;
    std::uint32_t lastRemainder = 0;
    for (; n >= 9 && m_wordCount > 0; n -= 9)
        pieces[pieceCount++] = DivideByConstant<BILLION>(m_words, m_wordCount);
    if (n > 0 && m_wordCount > 0)
        lastRemainder = DivideByPow10Small(m_words, m_wordCount, static_cast<std::int32_t>(n));

    if (io_remainder)
    {
        // remainder = lastRemainder * 10^(9K) + sum of piece_k * 10^(9k), evaluated from the top.
        LargeInteger rem(lastRemainder);
        for (int k = pieceCount - 1; k >= 0; --k)
        {
            if (!rem.IsZero())
                MultiplyByWord(rem.m_words, rem.m_wordCount, BILLION);
            rem.AddUInt64(pieces[k]);
        }
        *io_remainder = *io_remainder + rem;
    }
    return false;
}

bool LargeInteger::RoundedScaleByPow10(std::int32_t in_exponent)
{
    if (in_exponent >= 0)
        return ScaleByPow10(in_exponent);
    if (in_exponent < -1)
        ScaleByPow10(in_exponent + 1);
    if (IsZero())
        return false;
    const std::uint32_t digit = DivideByConstant<10U>(m_words, m_wordCount);
    if (digit >= 5)
        AddUInt64(1);
    return false;
}

void LargeInteger::FromString(const char* in_digits, std::size_t in_length)
{
    if (0 == in_length)
        VELMO_THROW_INVALID_ARG_PARAM("FromString");
    const std::size_t groupCount = (in_length + 8) / 9;
    if (groupCount > WORD_ARRAY_SIZE + 1)
        VELMO_FATAL("Invalid length: %u", static_cast<unsigned>(groupCount));

    // Radix conversion in chunks of up to 19 digits, most significant first: value = value * 10^k + chunk.
    // The leftmost chunk holds the remaining 1 to 19 digits. Every chunk is validated before it is added, and
    // only the last one can carry the value past 448 bits, so a bad character is always reported as such.
    std::uint32_t words[WORD_ARRAY_SIZE] = {};
    std::uint16_t count = 0;
    const char* p = in_digits;
    std::size_t chunkLength = in_length % 19;
    if (0 == chunkLength)
        chunkLength = 19;
    for (std::size_t done = 0; done < in_length; done += chunkLength, chunkLength = 19)
    {
        std::uint64_t chunk;
        if (!FastStringToInt(p, chunkLength, chunk))
            VELMO_THROW_INVALID_ARG_PARAM("FromString");
        p += chunkLength;
        const std::uint64_t multiplier = POWERS_OF_TEN_U64[chunkLength];
        std::uint64_t carry = chunk;
        for (std::uint16_t i = 0; i < count; ++i)
        {
            const unsigned __int128 t = static_cast<unsigned __int128>(words[i]) * multiplier + carry;
            words[i] = static_cast<std::uint32_t>(t);
            carry = static_cast<std::uint64_t>(t >> 32);
        }
        for (; 0 != carry; carry >>= 32)
        {
            if (count >= WORD_ARRAY_SIZE)
                ThrowArithmetic("RadixTwoConversion");
            words[count++] = static_cast<std::uint32_t>(carry);
        }
    }
    std::memcpy(m_words, words, sizeof m_words);
    m_wordCount = count;
}

std::size_t LargeInteger::ToString(char* out_buffer, std::int32_t in_fracDigitCount) const
{
    if (IsZero())
    {
        out_buffer[0] = '0';
        out_buffer[1] = '\0';
        return 1;
    }

    // Base-10^9 limbs, least significant first.
    std::uint32_t limbs[WORD_ARRAY_SIZE + 2];
    std::uint16_t limbCount = 0;
    if (m_wordCount <= 2)
    {
        std::uint64_t v = (static_cast<std::uint64_t>(m_wordCount > 1 ? m_words[1] : 0) << 32) | m_words[0];
        do
        {
            limbs[limbCount++] = static_cast<std::uint32_t>(v % BILLION);
            v /= BILLION;
        } while (0 != v);
    }
    else
    {
        std::uint32_t words[WORD_ARRAY_SIZE];
        std::memcpy(words, m_words, sizeof words);
        std::uint16_t count = m_wordCount;
        while (count > 0)
            limbs[limbCount++] = DivideByConstant<BILLION>(words, count);
    }

    const std::uint16_t topDigits = CountUInt32Digits(limbs[limbCount - 1]);
    const std::size_t digitCount = topDigits + 9 * static_cast<std::size_t>(limbCount - 1);

    // Digits are written so that they end where the text ends; the point (if any) is placed afterwards.
    const std::size_t frac = in_fracDigitCount > 0 ? static_cast<std::size_t>(in_fracDigitCount) : 0;
    std::size_t length;
    char* digitsEnd;
    if (0 == frac)
    {
        length = digitCount;
        digitsEnd = out_buffer + length;
    }
    else if (digitCount <= frac)
    {
        // ".000ddd": zeros fill the places between the point and the digits.
        length = frac + 1;
        out_buffer[0] = '.';
        std::memset(out_buffer + 1, '0', frac - digitCount);
        digitsEnd = out_buffer + length;
    }
    else
    {
        length = digitCount + 1;
        digitsEnd = out_buffer + length;
    }

    // In the "ddd.ddd" form the digits are written one place to the left and the fraction is moved back.
    char* end = (0 != frac && digitCount > frac) ? digitsEnd - 1 : digitsEnd;
    char* p = end;
    for (std::uint16_t i = 0; i + 1 < limbCount; ++i)
    {
        WriteUInt32Digits(limbs[i], 9, p);
        p -= 9;
    }
    WriteUInt32Digits(limbs[limbCount - 1], topDigits, p);

    if (0 != frac && digitCount > frac)
    {
        char* point = end - frac;
        std::memmove(point + 1, point, frac);
        *point = '.';
        VELMO_ASSERT(point > out_buffer && static_cast<std::size_t>(out_buffer + length - point - 1) == frac);
    }
    out_buffer[length] = '\0';
    return length;
}

void LargeInteger::ToSqlNumericVal(std::uint8_t* out_val, std::uint8_t& out_precision,
                                   bool& out_overflow) const
{
    if (m_wordCount > 4)
    {
        out_overflow = true;
        return;
    }
    std::memset(out_val, 0, SQL_NUMERIC_VAL_SIZE);
    for (std::uint16_t i = 0; i < m_wordCount; ++i)
    {
        const std::uint32_t w = m_words[i];
        out_val[4 * i + 0] = static_cast<std::uint8_t>(w);
        out_val[4 * i + 1] = static_cast<std::uint8_t>(w >> 8);
        out_val[4 * i + 2] = static_cast<std::uint8_t>(w >> 16);
        out_val[4 * i + 3] = static_cast<std::uint8_t>(w >> 24);
    }
    const std::uint16_t digits = GetNumberOfDigits();
    out_precision = static_cast<std::uint8_t>(digits);
    if (digits > 38)
        out_overflow = true;
}

std::int8_t LargeInteger::GetInt8(bool in_negate, bool& out_overflow) const
{
    return ToSigned<std::int8_t>(m_words[0], m_wordCount <= 1, in_negate, out_overflow);
}

std::int16_t LargeInteger::GetInt16(bool in_negate, bool& out_overflow) const
{
    return ToSigned<std::int16_t>(m_words[0], m_wordCount <= 1, in_negate, out_overflow);
}

std::int32_t LargeInteger::GetInt32(bool in_negate, bool& out_overflow) const
{
    return ToSigned<std::int32_t>(m_words[0], m_wordCount <= 1, in_negate, out_overflow);
}

std::int64_t LargeInteger::GetInt64(bool in_negate, bool& out_overflow) const
{
    return ToSigned<std::int64_t>(LowTwoWords(m_words), m_wordCount <= 2, in_negate, out_overflow);
}

std::uint8_t LargeInteger::GetUInt8(bool& out_overflow) const
{
    return ToUnsigned<std::uint8_t>(m_words[0], m_wordCount <= 1, out_overflow);
}

std::uint16_t LargeInteger::GetUInt16(bool& out_overflow) const
{
    return ToUnsigned<std::uint16_t>(m_words[0], m_wordCount <= 1, out_overflow);
}

std::uint32_t LargeInteger::GetUInt32(bool& out_overflow) const
{
    return ToUnsigned<std::uint32_t>(m_words[0], m_wordCount <= 1, out_overflow);
}

std::uint64_t LargeInteger::GetUInt64(bool& out_overflow) const
{
    return ToUnsigned<std::uint64_t>(LowTwoWords(m_words), m_wordCount <= 2, out_overflow);
}

void LargeInteger::MoveToTopWords()
{
    VELMO_ASSERT(m_wordCount <= 2);
    const std::uint32_t w0 = m_words[0];
    const std::uint32_t w1 = m_words[1];
    std::memset(m_words, 0, sizeof m_words);
    m_words[12] = w0;
    m_words[13] = w1;
    m_wordCount = (0 != w1) ? 14 : ((0 != w0) ? 13 : 0);
}

std::int16_t LargeInteger::SetFromBinary(std::uint64_t in_mantissa, std::int16_t in_binaryExponent)
{
    *this = LargeInteger(in_mantissa);
    std::int32_t d = 0;
    if (0 == in_mantissa || 0 == in_binaryExponent)
        return 0;

    // Rounds to 19 significant digits, moving the dropped digits into the decimal exponent.
    const auto roundTo19 = [this, &d]()
    {
        const std::int32_t digits = GetNumberOfDigits();
        RoundedScaleByPow10(19 - digits);
        d += digits - 19;
    };

    if (in_binaryExponent > 0)
    {
        std::int32_t wordShift = in_binaryExponent / 32;
        const std::int32_t bitShift = in_binaryExponent % 32;
        for (; wordShift >= 12; wordShift -= 12)
        {
            MoveToTopWords();
            roundTo19();
        }
        if (wordShift > 0)
        {
            for (int i = m_wordCount - 1; i >= 0; --i)
                m_words[i + wordShift] = m_words[i];
            std::memset(m_words, 0, static_cast<std::size_t>(wordShift) * sizeof(std::uint32_t));
            m_wordCount = static_cast<std::uint16_t>(m_wordCount + wordShift);
            if (m_wordCount >= WORD_ARRAY_SIZE)
                roundTo19();
        }
        if (bitShift > 0)
        {
            const std::uint32_t carry = m_words[m_wordCount - 1] >> (32 - bitShift);
            for (int i = m_wordCount - 1; i > 0; --i)
                m_words[i] = (m_words[i] << bitShift) | (m_words[i - 1] >> (32 - bitShift));
            m_words[0] <<= bitShift;
            if (0 != carry)
                m_words[m_wordCount++] = carry;
        }
    }
    else
    {
        // m * 2^-n = m * 5^n * 10^-n
        std::int32_t n = -static_cast<std::int32_t>(in_binaryExponent);
        for (; n > POWERS_OF_FIVE_COUNT; n -= POWERS_OF_FIVE_COUNT)
        {
            *this *= s_fives[POWERS_OF_FIVE_COUNT];
            d -= POWERS_OF_FIVE_COUNT;
            roundTo19();
        }
        *this *= s_fives[n];
        d -= n;
    }
    return static_cast<std::int16_t>(d);
}

void LargeInteger::AdjustLargeIntegerToScale(LargeInteger& io_value, std::int32_t in_decimalExponent,
                                             std::int16_t& out_wordExponent)
{
    std::int32_t w = 0;
    out_wordExponent = 0;
    if (io_value.IsZero())
        return;
    std::int32_t s = in_decimalExponent;
    std::int32_t digits = io_value.GetNumberOfDigits();
    if (digits >= 20)
    {
        io_value.ScaleByPow10(-(digits - 19));
        s += digits - 19;
        digits = 19;
    }
    if (0 == s)
        return;

    bool overflow = false;
    if (s > 0)
    {
        while (digits + s > POWERS_OF_TEN_COUNT)
        {
            const std::int32_t step = POWERS_OF_TEN_COUNT - digits;
            overflow = io_value.ScaleByPow10(step);
            VELMO_ASSERT(!overflow);
            s -= step;
            w += io_value.m_wordCount - 2;
            // Keep only the two top words.
            const std::uint16_t c = io_value.m_wordCount;
            const std::uint32_t hi = io_value.m_words[c - 1];
            const std::uint32_t lo = io_value.m_words[c - 2];
            io_value = LargeInteger((static_cast<std::uint64_t>(hi) << 32) | lo);
            digits = io_value.GetNumberOfDigits();
        }
        overflow = io_value.ScaleByPow10(s);
        VELMO_ASSERT(!overflow);
        w += io_value.m_wordCount - 2;
    }
    else
    {
        io_value.MoveToTopWords();
        digits = io_value.GetNumberOfDigits();
        std::int32_t t = s + digits;
        while (t < 19)
        {
            io_value.ScaleByPow10(-(digits - 19));
            s = t - 19;
            w += io_value.m_wordCount - 14;
            io_value.MoveToTopWords();
            digits = io_value.GetNumberOfDigits();
            t = s + digits;
        }
        io_value.ScaleByPow10(s);
        w += io_value.m_wordCount - 14;
    }
    out_wordExponent = static_cast<std::int16_t>(w);
}

std::uint32_t LargeInteger::GetFloatMantissa(std::int32_t in_decimalExponent,
                                             std::int16_t& out_binaryExponent) const
{
    if (IsZero())
    {
        out_binaryExponent = -127;
        return 0;
    }
    LargeInteger v(*this);
    std::int32_t wordIndex;
    if (0 != in_decimalExponent)
    {
        std::int16_t w;
        AdjustLargeIntegerToScale(v, in_decimalExponent, w);
        wordIndex = w + 1;
    }
    else
    {
        wordIndex = v.m_wordCount - 1;
    }

    const std::uint32_t top = v.m_words[v.m_wordCount - 1];
    const std::uint32_t below = v.m_wordCount >= 2 ? v.m_words[v.m_wordCount - 2] : 0;
    const std::int32_t length = BitLength(top);
    std::int32_t exponent = 32 * wordIndex + length - 1;

    // The top 64 bits with the leading bit at position 31 + length; the significand is its 24 leading bits.
    const std::uint64_t bits = (static_cast<std::uint64_t>(top) << 32) | below;
    std::uint32_t significand = static_cast<std::uint32_t>(bits >> (32 + length - 24));
    const bool nextBit = 0 != ((bits >> (32 + length - 25)) & 1U);

    if (exponent > -127)
    {
        if (nextBit)
        {
            ++significand;
            if (significand == (1U << 24))
            {
                significand >>= 1;
                ++exponent;
            }
        }
    }
    else
    {
        const std::int32_t shift = (-126 - exponent) - 1;
        significand = (shift >= 32) ? 0 : (significand >> shift);
        significand = (significand >> 1) + (significand & 1U);
        exponent = -127;
    }
    out_binaryExponent = static_cast<std::int16_t>(exponent);
    return significand;
}
} // namespace Velmo::Support
