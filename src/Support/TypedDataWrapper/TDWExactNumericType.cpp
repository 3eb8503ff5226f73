#include "Support/TypedDataWrapper/TDWExactNumericType.h"

#include "Support/Exceptions/LocalizableStringVecBuilder.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/DecimalTables.h"
#include "Support/Murmur3Hash.h"
#include "Support/TypedDataWrapper/DecimalDigits.h"
#include "Support/NumberConverter.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <type_traits>

namespace Velmo::Support
{
namespace
{
// Exponent differences beyond this scale any non-zero magnitude out of range (or down to zero), so larger
// ones are clamped before they reach ScaleByPow10.
constexpr std::int64_t SCALE_CLAMP = 1000;

using DecimalTables::EXACT_POWERS_OF_TEN;
using DecimalTables::POWERS_OF_TEN_U64;

constexpr std::int32_t ClampShift(std::int64_t in_shift)
{
    return static_cast<std::int32_t>(
        in_shift > SCALE_CLAMP ? SCALE_CLAMP : (in_shift < -SCALE_CLAMP ? -SCALE_CLAMP : in_shift));
}

constexpr std::int32_t Negate(std::int32_t in_value)
{
    // Wraps for INT32_MIN instead of overflowing.
    return static_cast<std::int32_t>(0U - static_cast<std::uint32_t>(in_value));
}

// Sets out_magnitude * 10^(returned exponent) to the magnitude of the binary value in_value, rounded to the
// max_digits10 significant digits that identify it (17 for double, 9 for float); zero for zeros.
template <typename Float> std::int32_t DecimalFromBinary(Float in_value, LargeInteger& out_magnitude)
{
    using Limits = std::numeric_limits<Float>;
    using Bits = std::conditional_t<sizeof(Float) == sizeof(std::uint64_t), std::uint64_t, std::uint32_t>;
    static_assert(Limits::is_iec559 && sizeof(Float) == sizeof(Bits));
    constexpr int FRACTION_BITS = Limits::digits - 1;
    constexpr int EXPONENT_BITS = static_cast<int>(sizeof(Float) * 8) - 1 - FRACTION_BITS;
    // value = significand * 2^(biased exponent - EXPONENT_OFFSET); subnormals use biased exponent 1.
    constexpr std::int32_t EXPONENT_OFFSET = Limits::max_exponent - 1 + FRACTION_BITS;
    constexpr std::int32_t MAX_DIGITS = Limits::max_digits10;

    const Bits bits = std::bit_cast<Bits>(in_value);
    const std::uint32_t biased =
        static_cast<std::uint32_t>((bits >> FRACTION_BITS) & ((Bits{1} << EXPONENT_BITS) - 1));
    const std::uint64_t fraction = bits & ((Bits{1} << FRACTION_BITS) - 1);
    if (0 == biased && 0 == fraction)
    {
        out_magnitude = LargeInteger();
        return 0;
    }
    const std::uint64_t mantissa =
        (0 != biased) ? (fraction | (std::uint64_t{1} << FRACTION_BITS)) : fraction;
    const std::int16_t binaryExponent =
        static_cast<std::int16_t>(((0 != biased) ? static_cast<std::int32_t>(biased) : 1) - EXPONENT_OFFSET);
    std::int32_t exponent = out_magnitude.SetFromBinary(mantissa, binaryExponent);
    const std::int32_t digits = out_magnitude.GetNumberOfDigits();
    if (digits > MAX_DIGITS)
    {
        out_magnitude.RoundedScaleByPow10(MAX_DIGITS - digits);
        exponent += digits - MAX_DIGITS;
    }
    return exponent;
}

[[noreturn]] void ThrowParseError(const char* in_text, std::size_t in_length, SupportErrorType in_error)
{
    VELMO_THROW(
        SupportException(in_error, KEL_LOCALIZABLE_STRING_VEC2(std::string(in_text, in_length), "ToString")));
}

[[noreturn]] void ThrowWithValueText(SupportErrorType in_error, const std::string& in_valueText,
                                     const char* in_where)
{
    VELMO_THROW(SupportException(in_error, KEL_LOCALIZABLE_STRING_VEC2(in_valueText, in_where)));
}

// The exponent part after 'e'/'E': a 16-bit signed decimal; any failure is an unreadable numeric text.
std::int16_t ParseExponent(const char* in_text, std::size_t in_length, const char* in_start,
                           const char* in_end)
{
    try
    {
        return NumberConverter::ConvertStringToInt16(in_start, static_cast<std::int32_t>(in_end - in_start),
                                                     true);
    }
    catch (const ErrorException&)
    {
        ThrowParseError(in_text, in_length, VE_ERR_TDW_NUMERIC_STRING);
    }
}
} // namespace

// ---- Construction

TDWExactNumericType::TDWExactNumericType() = default;

TDWExactNumericType::TDWExactNumericType(std::int8_t in_value)
{
    Set(in_value);
}
TDWExactNumericType::TDWExactNumericType(std::int16_t in_value)
{
    Set(in_value);
}
TDWExactNumericType::TDWExactNumericType(std::int32_t in_value)
{
    Set(in_value);
}
TDWExactNumericType::TDWExactNumericType(std::int64_t in_value)
{
    Set(in_value);
}

TDWExactNumericType::TDWExactNumericType(std::int8_t in_value, std::int32_t in_scale)
    : TDWExactNumericType(static_cast<std::int16_t>(in_value), in_scale)
{
}

TDWExactNumericType::TDWExactNumericType(std::int16_t in_value, std::int32_t in_scale)
{
    Set(in_value);
    m_exponent = Negate(in_scale);
}

TDWExactNumericType::TDWExactNumericType(std::uint8_t in_value)
{
    Set(in_value);
}
TDWExactNumericType::TDWExactNumericType(std::uint16_t in_value)
{
    Set(in_value);
}
TDWExactNumericType::TDWExactNumericType(std::uint32_t in_value)
{
    Set(in_value);
}
TDWExactNumericType::TDWExactNumericType(std::uint64_t in_value)
{
    Set(in_value);
}

TDWExactNumericType::TDWExactNumericType(std::uint8_t in_magnitude, std::int32_t in_scale,
                                         std::int16_t in_sign)
    : TDWExactNumericType(static_cast<std::uint64_t>(in_magnitude), in_scale, in_sign)
{
}

TDWExactNumericType::TDWExactNumericType(std::uint16_t in_magnitude, std::int32_t in_scale,
                                         std::int16_t in_sign)
    : TDWExactNumericType(static_cast<std::uint64_t>(in_magnitude), in_scale, in_sign)
{
}

TDWExactNumericType::TDWExactNumericType(std::uint32_t in_magnitude, std::int32_t in_scale,
                                         std::int16_t in_sign)
    : TDWExactNumericType(static_cast<std::uint64_t>(in_magnitude), in_scale, in_sign)
{
}

TDWExactNumericType::TDWExactNumericType(std::uint64_t in_magnitude, std::int32_t in_scale,
                                         std::int16_t in_sign)
    : m_exponent(Negate(in_scale)), m_magnitude(in_magnitude), m_sign(in_sign < 0 ? -1 : 1)
{
}

TDWExactNumericType::TDWExactNumericType(float in_value)
{
    Set(in_value);
}
TDWExactNumericType::TDWExactNumericType(double in_value)
{
    Set(in_value);
}

TDWExactNumericType::TDWExactNumericType(const char* in_text, std::size_t in_length, bool in_throwOnError)
{
    Parse(in_text, in_length, in_throwOnError);
}

TDWExactNumericType::TDWExactNumericType(const SQL_NUMERIC_STRUCT& in_numeric, std::int16_t in_scale)
{
    Set(in_numeric.val, static_cast<std::int16_t>(SQL_MAX_NUMERIC_LEN), 1 == in_numeric.sign, in_scale, true);
}

TDWExactNumericType::TDWExactNumericType(const TDWExactNumericType& in_other)
    : m_exponent(in_other.m_exponent), m_magnitude(in_other.m_magnitude), m_sign(in_other.m_sign),
      m_isInvalid(false)
{
}

// ---- Setters

void TDWExactNumericType::Set(std::int8_t in_value)
{
    Set(static_cast<std::int64_t>(in_value));
}
void TDWExactNumericType::Set(std::int16_t in_value)
{
    Set(static_cast<std::int64_t>(in_value));
}
void TDWExactNumericType::Set(std::int32_t in_value)
{
    Set(static_cast<std::int64_t>(in_value));
}

void TDWExactNumericType::Set(std::int64_t in_value)
{
    m_exponent = 0;
    m_magnitude = LargeInteger(in_value);
    m_sign = in_value < 0 ? -1 : 1;
    m_isInvalid = false;
}

void TDWExactNumericType::Set(std::uint8_t in_value)
{
    Set(static_cast<std::uint64_t>(in_value));
}
void TDWExactNumericType::Set(std::uint16_t in_value)
{
    Set(static_cast<std::uint64_t>(in_value));
}
void TDWExactNumericType::Set(std::uint32_t in_value)
{
    Set(static_cast<std::uint64_t>(in_value));
}

void TDWExactNumericType::Set(std::uint64_t in_value)
{
    m_exponent = 0;
    m_magnitude = LargeInteger(in_value);
    m_sign = 1;
    m_isInvalid = false;
}

template <typename Float> void TDWExactNumericType::SetFromBinary(Float in_value)
{
    m_isInvalid = false;
    m_exponent = DecimalFromBinary(in_value, m_magnitude);
    m_sign = (std::signbit(in_value) && !m_magnitude.IsZero()) ? -1 : 1;
}

void TDWExactNumericType::Set(double in_value)
{
    SetFromBinary(in_value);
}

void TDWExactNumericType::Set(float in_value)
{
    SetFromBinary(in_value);
}

void TDWExactNumericType::Set(const char* in_text, bool in_throwOnError)
{
    VELMO_ASSERT(in_text);
    Parse(in_text, std::strlen(in_text), in_throwOnError);
}

void TDWExactNumericType::Parse(const char* in_text, std::size_t in_length, bool in_throwOnError)
{
    if (in_throwOnError)
    {
        FromString(in_text, in_length);
        return;
    }
    try
    {
        FromString(in_text, in_length);
    }
    catch (...)
    {
        m_isInvalid = true;
    }
}

void TDWExactNumericType::Set(const std::uint8_t* in_bytes, std::int16_t in_length, bool in_positive,
                              std::int16_t in_scale, bool in_throwOnError)
{
    const char* problem = nullptr;
    if (in_length < 0)
        problem = "Negative value length";
    else if (in_length > 4 * LargeInteger::WORD_ARRAY_SIZE)
        problem = "Value length out-of-range";
    if (problem)
    {
        if (in_throwOnError)
            VELMO_THROW(
                SupportException(VE_ERR_TDW_NUMERIC_RANGE, KEL_LOCALIZABLE_STRING_VEC2(problem, "Set")));
        m_isInvalid = true;
        return;
    }
    std::uint32_t words[LargeInteger::WORD_ARRAY_SIZE] = {};
    for (std::int16_t i = 0; i < in_length; ++i)
        words[i / 4] |= static_cast<std::uint32_t>(in_bytes[i]) << (8 * (i % 4));
    m_magnitude = LargeInteger(words, static_cast<std::uint16_t>((in_length + 3) / 4));
    m_exponent = -static_cast<std::int32_t>(in_scale);
    m_sign = in_positive ? 1 : -1;
}

void TDWExactNumericType::FromString(const char* in_text, std::size_t in_length)
{
    m_isInvalid = false;
    m_sign = 1;
    m_exponent = 0;
    m_magnitude = LargeInteger();
    if (0 == in_length)
        ThrowParseError(in_text, in_length, VE_ERR_TDW_NUMERIC_STRING);

    const char* p = in_text;
    const char* const end = in_text + in_length;
    if ('-' == *p)
    {
        m_sign = -1;
        ++p;
    }
    else if ('+' == *p)
    {
        ++p;
    }
    // A sign alone holds no digit: it is no number, not a zero.
    if (p == end)
        ThrowParseError(in_text, in_length, VE_ERR_TDW_NUMERIC_STRING);

    // Leading zeros, and zeros right after a point that follows them.
    bool zeroSeen = false;
    while (p < end && '0' == *p)
    {
        ++p;
        zeroSeen = true;
    }
    bool hasPoint = false;
    std::size_t skippedFractionZeros = 0;
    if (p < end && '.' == *p)
    {
        hasPoint = true;
        const char* const zeros = ++p;
        while (p < end && '0' == *p)
            ++p;
        skippedFractionZeros = static_cast<std::size_t>(p - zeros);
        zeroSeen = zeroSeen || 0 != skippedFractionZeros;
        if (p == end)
        {
            if (0 == skippedFractionZeros)
            {
                // "0." is zero; a point without any digit is not a number.
                if (!zeroSeen)
                    ThrowParseError(in_text, in_length, VE_ERR_TDW_NUMERIC_STRING);
                return;
            }
            // Only zeros after the point: the last one is the significant digit (0.000 keeps its scale).
            if (skippedFractionZeros > 32767)
                ThrowParseError(in_text, in_length, VE_ERR_TDW_NUMERIC_STRING);
            m_exponent = -static_cast<std::int32_t>(skippedFractionZeros);
            return;
        }
    }
    else if (p == end)
    {
        // Only zeros ("000").
        return;
    }

    // The digit run: digits with at most one point in the whole text. The first 19 digits are accumulated on
    // the way (valid while rawDigits <= 19), eight at a time where possible.
    const char* const runStart = p;
    const char* pointInRun = nullptr;
    std::uint64_t accumulated = 0;
    std::size_t rawDigits = 0;
    for (;;)
    {
        while (end - p >= 8)
        {
            const std::uint64_t chunk = DecimalDigits::LoadEight(p);
            if (!DecimalDigits::IsEightDigits(chunk))
                break;
            if (rawDigits + 8 <= 19)
                accumulated = accumulated * 100000000U + DecimalDigits::EightDigitsValue(chunk);
            rawDigits += 8;
            p += 8;
        }
        if (p == end)
            break;
        const unsigned d = static_cast<unsigned char>(*p) - static_cast<unsigned>('0');
        if (d <= 9)
        {
            if (rawDigits < 19)
                accumulated = accumulated * 10 + d;
            ++rawDigits;
            ++p;
            continue;
        }
        if ('.' != *p)
            break;
        if (hasPoint)
            ThrowParseError(in_text, in_length, VE_ERR_TDW_NUMERIC_STRING);
        hasPoint = true;
        pointInRun = p++;
    }
    const char* const runEnd = p;
    std::size_t digitCount = rawDigits;

    // Without a point, trailing zeros become the exponent (at least one digit stays).
    std::size_t trailingZeros = 0;
    if (!hasPoint)
    {
        while (trailingZeros + 1 < digitCount &&
               '0' == runEnd[-1 - static_cast<std::ptrdiff_t>(trailingZeros)])
            ++trailingZeros;
        digitCount -= trailingZeros;
    }

    if (0 == digitCount)
    {
        if (!zeroSeen)
            ThrowParseError(in_text, in_length, VE_ERR_TDW_NUMERIC_STRING);
        // A zero: whatever follows must still be a well-formed exponent part, whose value does not matter.
        if (runEnd != end)
        {
            if ('e' != *runEnd && 'E' != *runEnd)
                ThrowParseError(in_text, in_length, VE_ERR_TDW_NUMERIC_STRING);
            ParseExponent(in_text, in_length, runEnd + 1, end);
        }
        return;
    }
    if (digitCount > static_cast<std::size_t>(MAX_DIGITS))
    {
        m_isInvalid = true;
        ThrowParseError(in_text, in_length, VE_ERR_TDW_NUMERIC_RANGE);
    }

    std::int64_t exponent;
    if (hasPoint)
    {
        const std::size_t fractionDigits = (pointInRun ? static_cast<std::size_t>(runEnd - pointInRun - 1)
                                                       : static_cast<std::size_t>(runEnd - runStart)) +
                                           skippedFractionZeros;
        if (fractionDigits > 32767)
            ThrowParseError(in_text, in_length, VE_ERR_TDW_NUMERIC_STRING);
        exponent = -static_cast<std::int64_t>(fractionDigits);
    }
    else
    {
        exponent = static_cast<std::int64_t>(trailingZeros);
    }

    if (runEnd != end)
    {
        if ('e' != *runEnd && 'E' != *runEnd)
            ThrowParseError(in_text, in_length, VE_ERR_TDW_NUMERIC_STRING);
        const std::int32_t e = ParseExponent(in_text, in_length, runEnd + 1, end);
        if ((e > 0 && exponent < e - 32767) || (e < 0 && exponent > e + 32767))
            ThrowParseError(in_text, in_length, VE_ERR_TDW_NUMERIC_STRING);
        exponent += e;
    }
    if (exponent > INT32_MAX || exponent < INT32_MIN)
        ThrowParseError(in_text, in_length, VE_ERR_TDW_NUMERIC_STRING);

    // The significant digits, the point left out.
    if (rawDigits <= 19)
    {
        m_magnitude = LargeInteger(accumulated / POWERS_OF_TEN_U64[trailingZeros]);
    }
    else
    {
        char digits[MAX_DIGITS];
        if (pointInRun)
        {
            const std::size_t before = static_cast<std::size_t>(pointInRun - runStart);
            std::memcpy(digits, runStart, before);
            std::memcpy(digits + before, pointInRun + 1, digitCount - before);
        }
        else
        {
            std::memcpy(digits, runStart, digitCount);
        }
        m_magnitude.FromString(digits, digitCount);
    }
    m_exponent = static_cast<std::int32_t>(exponent);
}

// ---- Queries

int TDWExactNumericType::Compare(const TDWExactNumericType& in_other) const
{
    if (IsZero())
        return in_other.IsZero() ? 0 : (in_other.m_sign < 0 ? 1 : -1);
    if (in_other.IsZero())
        return m_sign > 0 ? 1 : -1;
    if (m_sign != in_other.m_sign)
        return m_sign < 0 ? -1 : 1;

    const int sign = m_sign;
    if (m_exponent == in_other.m_exponent)
        return m_magnitude.Compare(in_other.m_magnitude) * sign;
    const std::int64_t difference = static_cast<std::int64_t>(m_exponent) - in_other.m_exponent;
    if (difference > 0)
    {
        LargeInteger scaled(m_magnitude);
        if (scaled.ScaleByPow10(ClampShift(difference)))
            return sign;
        return scaled.Compare(in_other.m_magnitude) * sign;
    }
    LargeInteger scaled(in_other.m_magnitude);
    if (scaled.ScaleByPow10(ClampShift(-difference)))
        return -sign;
    return m_magnitude.Compare(scaled) * sign;
}

bool TDWExactNumericType::operator==(std::int32_t in_value) const
{
    return 0 == Compare(TDWExactNumericType(in_value));
}

bool TDWExactNumericType::operator<(std::int32_t in_value) const
{
    return Compare(TDWExactNumericType(in_value)) < 0;
}

bool TDWExactNumericType::operator>=(std::int32_t in_value) const
{
    return Compare(TDWExactNumericType(in_value)) >= 0;
}

bool TDWExactNumericType::HasFractionalPart() const
{
    if (m_exponent >= 0 || IsZero())
        return false;
    LargeInteger scaled(m_magnitude);
    LargeInteger remainder;
    scaled.ScaleByPow10(ClampShift(m_exponent), &remainder);
    return !remainder.IsZero();
}

bool TDWExactNumericType::IsIntegerPartZero() const
{
    if (IsZero())
        return true;
    if (m_exponent >= 0)
        return false;
    return static_cast<std::int64_t>(m_magnitude.GetNumberOfDigits()) <=
           -static_cast<std::int64_t>(m_exponent);
}

std::int32_t TDWExactNumericType::GetPrecision32() const
{
    const std::int64_t digits = m_magnitude.GetNumberOfDigits();
    std::int64_t precision;
    if (m_exponent >= 0)
        precision = digits + m_exponent;
    else
        precision =
            digits > -static_cast<std::int64_t>(m_exponent) ? digits : -static_cast<std::int64_t>(m_exponent);
    return precision > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(precision);
}

std::int16_t TDWExactNumericType::GetPrecision() const
{
    const std::int32_t precision = GetPrecision32();
    return static_cast<std::int16_t>(precision > INT16_MAX ? INT16_MAX : precision);
}

std::size_t TDWExactNumericType::GetCharArraySize(bool /*in_keepLeadingZero*/) const
{
    const std::uint64_t absExponent =
        m_exponent < 0 ? 0ULL - static_cast<std::uint64_t>(static_cast<std::int64_t>(m_exponent))
                       : static_cast<std::uint64_t>(m_exponent);
    if (IsZero())
        // "0" or "0." followed by the zeros of the scale, and the NUL.
        return m_exponent < 0 ? static_cast<std::size_t>(3 + absExponent) : 2;
    return static_cast<std::size_t>(m_magnitude.GetNumberOfDigits() + absExponent + 4);
}

std::uint64_t TDWExactNumericType::Hash(std::uint32_t in_seed) const
{
    char key[140];
    const std::size_t length = ToCharKey(key);
    return Murmur3Hash64(key, static_cast<std::uint32_t>(length), in_seed);
}

// ---- Arithmetic and rescaling

TDWExactNumericType TDWExactNumericType::operator+(const TDWExactNumericType& in_other) const
{
    const bool thisIsHigher = m_exponent > in_other.m_exponent;
    const TDWExactNumericType& higher = thisIsHigher ? *this : in_other;
    const TDWExactNumericType& lower = thisIsHigher ? in_other : *this;
    const std::int64_t difference = static_cast<std::int64_t>(higher.m_exponent) - lower.m_exponent;

    LargeInteger aligned(higher.m_magnitude);
    if (higher.m_magnitude.GetNumberOfDigits() + difference > MAX_DIGITS)
        VELMO_THROW(SupportException(VE_ERR_TDW_NUMERIC_ARITHMETIC, KEL_LOCALIZABLE_STRING_VEC1("+")));
    aligned.ScaleByPow10(static_cast<std::int32_t>(difference));

    // The operands in their original order, aligned to the smaller exponent.
    const LargeInteger& a = thisIsHigher ? aligned : m_magnitude;
    const LargeInteger& b = thisIsHigher ? in_other.m_magnitude : aligned;

    TDWExactNumericType result;
    result.m_exponent = lower.m_exponent;
    if (m_sign == in_other.m_sign)
    {
        result.m_magnitude = a + b;
        result.m_sign = m_sign;
        return result;
    }
    const int order = a.Compare(b);
    if (order > 0)
    {
        result.m_magnitude = a - b;
        result.m_sign = m_sign;
    }
    else if (order < 0)
    {
        result.m_magnitude = b - a;
        result.m_sign = in_other.m_sign;
    }
    else
    {
        result.m_sign = in_other.m_sign;
    }
    return result;
}

bool TDWExactNumericType::SetScaleTruncating(std::int32_t in_scale, bool& out_overflow)
{
    out_overflow = false;
    const std::int64_t shift = static_cast<std::int64_t>(in_scale) + m_exponent;
    LargeInteger magnitude(m_magnitude);
    LargeInteger remainder;
    if (shift > 0)
    {
        if (magnitude.ScaleByPow10(ClampShift(shift)))
        {
            out_overflow = true;
            return false;
        }
    }
    else if (shift < 0)
    {
        magnitude.ScaleByPow10(ClampShift(shift), &remainder);
    }
    const bool truncated = !remainder.IsZero();

    // A negative scale may drop integer digits: the dropped part, at its own exponent, must have no integer
    // part.
    if (in_scale < 0 && truncated)
    {
        bool integerDigitsDropped = true;
        if (m_exponent < 0)
        {
            remainder.ScaleByPow10(ClampShift(m_exponent));
            integerDigitsDropped = !remainder.IsZero();
        }
        if (integerDigitsDropped)
        {
            out_overflow = true;
            return truncated;
        }
    }
    m_magnitude = magnitude;
    m_exponent = Negate(in_scale);
    return truncated;
}

bool TDWExactNumericType::SetScale(std::int16_t in_scale)
{
    bool overflow = false;
    const bool truncated = SetScaleTruncating(in_scale, overflow);
    if (overflow)
        ThrowWithValueText(VE_ERR_TDW_NUMERIC_ARITHMETIC, ToString(true), "SetScale");
    return truncated;
}

void TDWExactNumericType::Round(std::int16_t in_scale)
{
    LargeInteger magnitude(m_magnitude);
    if (magnitude.RoundedScaleByPow10(ClampShift(static_cast<std::int64_t>(m_exponent) + in_scale)))
        VELMO_THROW(SupportException(VE_ERR_TDW_NUMERIC_ARITHMETIC, KEL_LOCALIZABLE_STRING_VEC1("Round")));
    m_magnitude = magnitude;
    m_exponent = -static_cast<std::int32_t>(in_scale);
}

void TDWExactNumericType::Adjust(std::uint16_t in_precision, std::int16_t in_scale, bool* out_truncated)
{
    if (static_cast<std::int32_t>(in_precision) < in_scale)
        ThrowWithValueText(VE_ERR_TDW_NUMERIC_RANGE, ToString(true), "Adjust");
    bool overflow = false;
    const bool truncated = SetScaleTruncating(in_scale, overflow);
    if (overflow)
        ThrowWithValueText(VE_ERR_TDW_NUMERIC_ARITHMETIC, ToString(true), "SetScale");
    if (out_truncated)
        *out_truncated = truncated;
    if (GetPrecision32() > static_cast<std::int32_t>(in_precision))
        ThrowWithValueText(VE_ERR_TDW_NUMERIC_RANGE, ToString(true), "Adjust");
}

// ---- Machine numbers

bool TDWExactNumericType::GetIntegerMagnitude(LargeInteger& out_magnitude) const
{
    out_magnitude = m_magnitude;
    if (0 == m_exponent)
        return true;
    return !out_magnitude.ScaleByPow10(ClampShift(m_exponent));
}

#define VELMO_TDW_SIGNED_GETTER(Type, Name)                                                                  \
    Type TDWExactNumericType::Name(bool& out_outOfRange) const                                               \
    {                                                                                                        \
        out_outOfRange = false;                                                                              \
        if (IsZero())                                                                                        \
            return 0;                                                                                        \
        LargeInteger magnitude;                                                                              \
        if (!GetIntegerMagnitude(magnitude))                                                                 \
        {                                                                                                    \
            out_outOfRange = true;                                                                           \
            return 0;                                                                                        \
        }                                                                                                    \
        return magnitude.Name(m_sign < 0, out_outOfRange);                                                   \
    }

#define VELMO_TDW_UNSIGNED_GETTER(Type, Name)                                                                \
    Type TDWExactNumericType::Name(bool& out_outOfRange) const                                               \
    {                                                                                                        \
        out_outOfRange = false;                                                                              \
        if (IsZero())                                                                                        \
            return 0;                                                                                        \
        if (m_sign < 0)                                                                                      \
        {                                                                                                    \
            /* -0.5 truncates to 0, which fits; -1.5 does not. */                                            \
            out_outOfRange = !IsIntegerPartZero();                                                           \
            return 0;                                                                                        \
        }                                                                                                    \
        LargeInteger magnitude;                                                                              \
        if (!GetIntegerMagnitude(magnitude))                                                                 \
        {                                                                                                    \
            out_outOfRange = true;                                                                           \
            return 0;                                                                                        \
        }                                                                                                    \
        return magnitude.Name(out_outOfRange);                                                               \
    }

VELMO_TDW_SIGNED_GETTER(std::int8_t, GetInt8)
VELMO_TDW_SIGNED_GETTER(std::int16_t, GetInt16)
VELMO_TDW_SIGNED_GETTER(std::int32_t, GetInt32)
VELMO_TDW_SIGNED_GETTER(std::int64_t, GetInt64)
VELMO_TDW_UNSIGNED_GETTER(std::uint8_t, GetUInt8)
VELMO_TDW_UNSIGNED_GETTER(std::uint16_t, GetUInt16)
VELMO_TDW_UNSIGNED_GETTER(std::uint32_t, GetUInt32)
VELMO_TDW_UNSIGNED_GETTER(std::uint64_t, GetUInt64)

#undef VELMO_TDW_SIGNED_GETTER
#undef VELMO_TDW_UNSIGNED_GETTER

float TDWExactNumericType::GetFloat(bool& out_outOfRange) const
{
    out_outOfRange = false;
    if (IsZero())
        return m_sign < 0 ? -0.0f : 0.0f;

    // Values of 10^39 and more overflow, values below 10^-46 round to zero; deciding these here keeps the
    // binary exponent of the reduction within 16 bits.
    const std::int64_t leadingPower = static_cast<std::int64_t>(m_magnitude.GetNumberOfDigits()) + m_exponent;
    if (leadingPower >= 40 || leadingPower <= -46)
    {
        out_outOfRange = true;
        return 0.0f;
    }

    std::int16_t binaryExponent = 0;
    const std::uint32_t significand = m_magnitude.GetFloatMantissa(m_exponent, binaryExponent);
    if (static_cast<std::uint16_t>(binaryExponent + 127) > 254)
    {
        out_outOfRange = true;
        return 0.0f;
    }
    // A subnormal significand that rounded up to 2^23 carries into the exponent field: the smallest normal.
    const std::uint32_t bits =
        (-127 == binaryExponent)
            ? significand
            : (static_cast<std::uint32_t>(binaryExponent + 127) << 23) + (significand & 0x7FFFFFU);
    if (0 == bits)
    {
        out_outOfRange = true;
        return 0.0f;
    }
    return std::bit_cast<float>(m_sign < 0 ? (bits | 0x80000000U) : bits);
}

double TDWExactNumericType::GetDouble(bool& out_outOfRange) const
{
    out_outOfRange = false;
    if (IsZero())
        return 0.0;

    // Exact fast path: a mantissa below 2^53 and a power of ten that is itself exact give a correctly rounded
    // result in one operation, the same value the text parser gives.
    if (m_magnitude.GetWordCount() <= 2 && m_exponent >= -22 && m_exponent <= 22)
    {
        bool unused = false;
        const std::uint64_t mantissa = m_magnitude.GetUInt64(unused);
        if (mantissa < (1ULL << 53))
        {
            double value = static_cast<double>(mantissa);
            if (m_exponent < 0)
                value /= EXACT_POWERS_OF_TEN[-m_exponent];
            else
                value *= EXACT_POWERS_OF_TEN[m_exponent];
            return m_sign < 0 ? -value : value;
        }
    }

    // "-digits e-exponent", parsed by the locale-independent parser.
    char text[LargeInteger::MAX_DIGITS + 2 + 16];
    char* p = text;
    if (m_sign < 0)
        *p++ = '-';
    p += m_magnitude.ToString(p, 0);
    if (0 != m_exponent)
    {
        *p++ = 'e';
        std::int64_t e = m_exponent;
        if (e < 0)
        {
            *p++ = '-';
            e = -e;
        }
        char digits[12];
        int n = 0;
        do
        {
            digits[n++] = static_cast<char>('0' + e % 10);
            e /= 10;
        } while (0 != e);
        while (n > 0)
            *p++ = digits[--n];
    }
    const double value =
        NumberConverter::ConvertStringToFloatingPoint(text, static_cast<std::int32_t>(p - text), true);
    if (std::isinf(value))
    {
        out_outOfRange = true;
        return 0.0;
    }
    return value;
}

std::uint32_t TDWExactNumericType::GetFraction(bool& out_truncated, bool& out_overflow,
                                               std::int16_t in_digitCount) const
{
    out_truncated = false;
    out_overflow = false;
    if (m_exponent >= 0 || in_digitCount < 0)
        return 0;

    LargeInteger value(m_magnitude);
    if (static_cast<std::int32_t>(in_digitCount) != -m_exponent)
    {
        const std::int64_t shift = static_cast<std::int64_t>(m_exponent) + in_digitCount;
        if (shift > 0)
        {
            if (value.ScaleByPow10(ClampShift(shift)))
            {
                out_overflow = true;
                return 0;
            }
        }
        else
        {
            LargeInteger dropped;
            value.ScaleByPow10(ClampShift(shift), &dropped);
            out_truncated = !dropped.IsZero();
        }
    }
    LargeInteger fraction;
    value.ScaleByPow10(-static_cast<std::int32_t>(in_digitCount), &fraction);
    if (fraction.GetWordCount() > 1)
    {
        out_overflow = true;
        return 0;
    }
    return fraction.GetWordCount() ? fraction.GetWords()[0] : 0;
}

// ---- Text

std::size_t TDWExactNumericType::ToCharArray(char* out_data, std::size_t in_bufferSize,
                                             bool in_keepLeadingZero) const
{
    const std::span<char> out_buffer(out_data, in_bufferSize);
    VELMO_ASSERT(out_buffer.data());
    VELMO_ASSERT(out_buffer.size() >= GetCharArraySize(in_keepLeadingZero));

    auto currentPtr = out_buffer.begin();
    if (IsZero())
    {
        *currentPtr++ = '0';
        if (m_exponent < 0)
        {
            *currentPtr++ = '.';
            const std::size_t zeros = static_cast<std::size_t>(-static_cast<std::int64_t>(m_exponent));
            std::memset(&*currentPtr, '0', zeros);
            currentPtr += static_cast<std::ptrdiff_t>(zeros);
        }
        *currentPtr = '\0';
    }
    else
    {
        if (m_sign < 0)
            *currentPtr++ = '-';
        if (m_exponent < 0)
        {
            const std::int32_t fractionDigits = -m_exponent;
            if (in_keepLeadingZero && fractionDigits >= m_magnitude.GetNumberOfDigits())
                *currentPtr++ = '0';
            currentPtr += static_cast<std::ptrdiff_t>(m_magnitude.ToString(&*currentPtr, fractionDigits));
        }
        else
        {
            currentPtr += static_cast<std::ptrdiff_t>(m_magnitude.ToString(&*currentPtr, 0));
            if (m_exponent > 0)
            {
                std::memset(&*currentPtr, '0', static_cast<std::size_t>(m_exponent));
                currentPtr += m_exponent;
                *currentPtr = '\0';
            }
        }
    }
    VELMO_ASSERT(currentPtr <= out_buffer.end());
    return static_cast<std::size_t>(currentPtr - out_buffer.begin());
}

std::string TDWExactNumericType::ToString(bool in_keepLeadingZero) const
{
    std::string text(GetCharArraySize(in_keepLeadingZero), '\0');
    text.resize(ToCharArray(text.data(), text.size(), in_keepLeadingZero));
    return text;
}

std::size_t TDWExactNumericType::ToCharKey(char* io_char) const
{
    VELMO_ASSERT(io_char);
    if (IsZero())
    {
        io_char[0] = '0';
        return 1;
    }
    const std::int64_t digits = m_magnitude.GetNumberOfDigits();
    const std::int64_t absExponent = m_exponent < 0 ? -static_cast<std::int64_t>(m_exponent) : m_exponent;
    if (digits + absExponent + 2 > static_cast<std::int64_t>(CHAR_KEY_SIZE))
    {
        io_char[0] = 'X';
        return 1;
    }
    char* p = io_char;
    if (m_sign < 0)
        *p++ = '-';
    if (m_exponent < 0)
    {
        char* end = p + m_magnitude.ToString(p, -m_exponent);
        // The text has a point: trailing zeros of the fraction go, then a bare point.
        while ('0' == end[-1])
            --end;
        if ('.' == end[-1])
            --end;
        p = end;
    }
    else
    {
        p += m_magnitude.ToString(p, 0);
        std::memset(p, '0', static_cast<std::size_t>(m_exponent));
        p += m_exponent;
    }
    return static_cast<std::size_t>(p - io_char);
}

void TDWExactNumericType::ToSqlNumericStruct(SQL_NUMERIC_STRUCT& out_numeric, std::int16_t in_precision,
                                             std::int16_t in_scale, bool& out_overflow,
                                             bool& out_truncated) const
{
    out_overflow = false;
    out_truncated = false;
    const std::int16_t precision = in_precision < 0 ? 0 : (in_precision > 127 ? 127 : in_precision);
    const std::int16_t scale = in_scale < -128 ? -128 : (in_scale > 127 ? 127 : in_scale);

    TDWExactNumericType value(*this);
    if (static_cast<std::int64_t>(value.m_exponent) + scale != 0)
    {
        out_truncated = value.SetScaleTruncating(scale, out_overflow);
        if (out_overflow)
            return;
    }
    if (value.GetPrecision32() > precision)
    {
        out_overflow = true;
        return;
    }
    // Built aside, so that an overflow leaves the caller's struct untouched.
    std::uint8_t bytes[SQL_MAX_NUMERIC_LEN];
    std::uint8_t digitCount = 0;
    bool overflow = false;
    value.m_magnitude.ToSqlNumericVal(bytes, digitCount, overflow);
    if (overflow)
    {
        out_overflow = true;
        return;
    }
    const std::int32_t scaleByte = -value.m_exponent;
    VELMO_ASSERT(scaleByte >= -128 && scaleByte <= 127);
    VELMO_ASSERT(digitCount <= precision);
    VELMO_ASSERT(precision <= 255);
    VELMO_ASSERT(scaleByte == scale);
    std::memcpy(out_numeric.val, bytes, SQL_MAX_NUMERIC_LEN);
    out_numeric.precision = static_cast<SQLCHAR>(precision);
    out_numeric.scale = static_cast<SQLSCHAR>(scaleByte);
    out_numeric.sign = m_sign > 0 ? 1 : 0;
}

void TDWExactNumericType::Validate(const void* in_data, std::size_t in_length)
{
    VELMO_ASSERT(in_data);
    VELMO_ASSERT(sizeof(TDWExactNumericType) == in_length);
    // Raw bytes of a value: read the fields without trusting the alignment or the bool.
    const auto* bytes = static_cast<const unsigned char*>(in_data);
    LargeInteger magnitude;
    std::memcpy(static_cast<void*>(&magnitude), bytes + offsetof(TDWExactNumericType, m_magnitude),
                sizeof magnitude);
    magnitude.Validate();
    std::int8_t sign = 0;
    std::memcpy(&sign, bytes + offsetof(TDWExactNumericType, m_sign), sizeof sign);
    if (1 != sign && -1 != sign)
        VELMO_THROW(SupportException(VE_ERR_INVALID_NUMERIC));
}

bool TDWExactNumericType::IsValidImage(const void* in_data, std::size_t in_length) noexcept
{
    if ((nullptr == in_data) || (sizeof(TDWExactNumericType) != in_length))
        return false;
    const auto* bytes = static_cast<const unsigned char*>(in_data);
    std::int32_t exponent = 0;
    std::memcpy(&exponent, bytes + offsetof(TDWExactNumericType, m_exponent), sizeof exponent);
    LargeInteger magnitude;
    std::memcpy(static_cast<void*>(&magnitude), bytes + offsetof(TDWExactNumericType, m_magnitude),
                sizeof magnitude);
    const std::uint16_t wordCount = magnitude.GetWordCount();
    std::int8_t sign = 0;
    std::memcpy(&sign, bytes + offsetof(TDWExactNumericType, m_sign), sizeof sign);
    const unsigned char invalid = bytes[offsetof(TDWExactNumericType, m_isInvalid)];
    if ((wordCount > LargeInteger::WORD_ARRAY_SIZE) || ((1 != sign) && (-1 != sign)) || (0 != invalid) ||
        (exponent < -32767) || (exponent > 32767))
    {
        return false;
    }
    for (std::uint16_t i = wordCount; i < LargeInteger::WORD_ARRAY_SIZE; ++i)
    {
        if (0 != magnitude.GetWords()[i])
            return false;
    }
    return true;
}
} // namespace Velmo::Support
