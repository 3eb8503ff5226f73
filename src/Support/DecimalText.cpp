#include "Support/DecimalText.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include <fast_float/fast_float.h>

#include "Support/DecimalTables.h"
#include "Tools/Abort.h"

namespace Velmo::Support
{
namespace
{
constexpr std::uint16_t MAX_PRECISION = 17;

// 10^n for n in [0, 17]: exact as doubles and as unsigned 64-bit integers.
using DecimalTables::EXACT_POWERS_OF_TEN;
using DecimalTables::POWERS_OF_TEN_U64;
static_assert(MAX_PRECISION < EXACT_POWERS_OF_TEN.size() && MAX_PRECISION < POWERS_OF_TEN_U64.size());
constexpr double NEG_POW10[MAX_PRECISION + 1] = {1e-0,  1e-1,  1e-2,  1e-3,  1e-4,  1e-5,
                                                 1e-6,  1e-7,  1e-8,  1e-9,  1e-10, 1e-11,
                                                 1e-12, 1e-13, 1e-14, 1e-15, 1e-16, 1e-17};

bool IsDigit(char in_c)
{
    return in_c >= '0' && in_c <= '9';
}

// fast_float (3.x) reports overflow and underflow as success; tell them apart from "inf" and exact zeros.
int RangeErrorOf(const char* in_start, const char* in_end, double in_value)
{
    const char* p = in_start;
    if (p != in_end && *p == '-')
        ++p;
    if (p == in_end || !(IsDigit(*p) || *p == '.'))
        return 0; // inf, infinity or nan spelled out
    if (std::isinf(in_value))
        return ERANGE;
    if (in_value != 0.0)
        return 0;
    for (; p != in_end && *p != 'e' && *p != 'E'; ++p)
    {
        if (*p >= '1' && *p <= '9')
            return ERANGE; // a non-zero mantissa that rounded to zero
    }
    return 0;
}

std::int32_t FormatGeneral(double in_value, char* out_buffer, int in_precision)
{
    // std::to_chars in general format is "%.*g" in the C locale, whatever the process locale is.
    const std::to_chars_result result = std::to_chars(out_buffer, out_buffer + VELMO_DTOA_BUFFER_SIZE - 1,
                                                      in_value, std::chars_format::general, in_precision);
    VELMO_ASSERT(result.ec == std::errc());
    *result.ptr = '\0';
    return static_cast<std::int32_t>(result.ptr - out_buffer);
}

// The fraction part of a double, times 10^in_digits, rounded on its exact binary value. The part is
// F x 2^-shift exactly (F below 2^53), so F x 10^in_digits (below 2^110) is exact in 128 bits. A remainder of
// exactly one half rounds up when the kept fraction is odd or zero (so with no digit asked, a tie rounds up).
std::uint64_t RoundFraction(double in_fractionPart, int in_digits)
{
    if (0.0 == in_fractionPart)
        return 0;
    int exponent = 0;
    const double mantissa = std::frexp(in_fractionPart, &exponent);
    const auto bits = static_cast<std::uint64_t>(std::ldexp(mantissa, 53));
    const int shift = 53 - exponent;
    const unsigned __int128 product = static_cast<unsigned __int128>(bits) * POWERS_OF_TEN_U64[in_digits];
    if (shift >= 128)
        return 0; // far below half a unit of the last digit
    const unsigned __int128 quotient = product >> shift;
    const unsigned __int128 rest = product - (quotient << shift);
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
    const bool tieRoundsUp = (0 == quotient) || (0 != (quotient & 1));
    return static_cast<std::uint64_t>(quotient) +
           (((rest > half) || ((rest == half) && tieRoundsUp)) ? 1 : 0);
}

int DigitCount(std::uint64_t in_value)
{
    int digits = 0;
    while (in_value)
    {
        ++digits;
        in_value /= 10;
    }
    return digits;
}
} // namespace

double velmo_strtod(const char* in_start, const char* in_end, const char** out_end)
{
    VELMO_ASSERT(in_start);
    VELMO_ASSERT(in_end);

    const char* p = in_start;
    while (p < in_end && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
        ++p;
    if (p < in_end && *p == '+')
    {
        ++p;
        if (p < in_end && *p == '-')
        {
            if (out_end)
                *out_end = p;
            errno = EINVAL;
            return 0.0;
        }
    }

    double value = 0.0;
    fast_float::from_chars_result result{p, std::errc::invalid_argument};
    if (p < in_end)
        result = fast_float::from_chars_advanced(
            p, in_end, value, fast_float::parse_options{fast_float::chars_format::general, '.'});
    if (result.ec != std::errc())
    {
        if (out_end)
            *out_end = p;
        errno = EINVAL;
        return 0.0;
    }
    if (out_end)
        *out_end = result.ptr;
    errno = RangeErrorOf(p, result.ptr, value);
    return value;
}

std::int32_t velmo_dtoa(double in_value, char* out_buffer, std::uint16_t in_precision)
{
    const bool negative = in_value < 0.0; // false for -0.0: negative zero counts as zero
    const double magnitude = negative ? -in_value : std::fabs(in_value);
    const int precision = in_precision < MAX_PRECISION ? in_precision : MAX_PRECISION;

    // NaN fails every comparison: "!(<=)" sends it to "%.*g" rather than into the integer conversion below,
    // whose result would be undefined.
    if (!(magnitude <= 2147483647.0) || magnitude < NEG_POW10[precision])
        return FormatGeneral(negative ? in_value : magnitude, out_buffer, precision);

    std::int64_t integer = static_cast<std::int64_t>(magnitude);
    const int integerDigits = DigitCount(static_cast<std::uint64_t>(integer));
    int fractionDigits = precision - (precision < integerDigits ? precision : integerDigits);

    // The integer part is exact, and so is the fraction part left beside it.
    std::uint64_t fraction = RoundFraction(magnitude - static_cast<double>(integer), fractionDigits);
    if (fraction == POWERS_OF_TEN_U64[fractionDigits])
    {
        fraction = 0;
        ++integer;
    }

    // Digits are produced backwards from the end of a scratch area, then moved to the front.
    char scratch[VELMO_DTOA_BUFFER_SIZE];
    char* const scratchEnd = scratch + sizeof(scratch);
    char* p = scratchEnd;

    if (fraction > 0)
    {
        while (fraction % 10 == 0)
        {
            fraction /= 10;
            --fractionDigits;
        }
        for (int i = 0; i < fractionDigits; ++i)
        {
            *--p = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        *--p = '.';
    }

    std::uint64_t integerPart = static_cast<std::uint64_t>(integer);
    do
    {
        *--p = static_cast<char>('0' + integerPart % 10);
        integerPart /= 10;
    } while (integerPart);
    if (negative)
        *--p = '-';

    const std::int32_t length = static_cast<std::int32_t>(scratchEnd - p);
    std::memcpy(out_buffer, p, static_cast<std::size_t>(length));
    out_buffer[length] = '\0';
    return length;
}

std::int32_t velmo_shortest_dtoa(double in_value, bool in_isReal, char* out_buffer)
{
    VELMO_ASSERT(std::isfinite(in_value));
    // Negative zero counts as zero.
    const double value = (0.0 == in_value) ? 0.0 : in_value;
    // std::to_chars without a precision writes the shortest digits that read back, "[-]d[.ddd]e<sign>XX".
    char scientific[VELMO_DTOA_BUFFER_SIZE + 8];
    const std::to_chars_result result =
        in_isReal ? std::to_chars(scientific, scientific + sizeof(scientific), static_cast<float>(value),
                                  std::chars_format::scientific)
                  : std::to_chars(scientific, scientific + sizeof(scientific), value,
                                  std::chars_format::scientific);
    VELMO_ASSERT(result.ec == std::errc());
    const char* const end = result.ptr;
    const char* const mark = static_cast<const char*>(std::memchr(scientific, 'e', end - scientific));
    VELMO_ASSERT(mark && (mark + 2 < end));
    int exponent = 0;
    for (const char* p = mark + 2; p < end; ++p)
        exponent = 10 * exponent + (*p - '0');
    if ('-' == mark[1])
        exponent = -exponent;

    char* out = out_buffer;
    // Plain up to one digit less than the most a double (17) or a float (9) needs.
    if ((exponent < -4) || (exponent > (in_isReal ? 7 : 15)))
    {
        const std::size_t length = static_cast<std::size_t>(end - scientific);
        std::memcpy(out, scientific, length);
        out[length] = '\0';
        return static_cast<std::int32_t>(length);
    }
    const char* p = scientific;
    if ('-' == *p)
        *out++ = *p++;
    // The significant digits, without the point after the first.
    char digits[MAX_PRECISION + 1];
    int count = 0;
    for (; p < mark; ++p)
    {
        if ('.' != *p)
            digits[count++] = *p;
    }
    if (exponent < 0)
    {
        *out++ = '0';
        *out++ = '.';
        for (int i = -1; i > exponent; --i)
            *out++ = '0';
        std::memcpy(out, digits, static_cast<std::size_t>(count));
        out += count;
    }
    else
    {
        for (int i = 0; i <= exponent; ++i)
            *out++ = (i < count) ? digits[i] : '0';
        if (count > exponent + 1)
        {
            *out++ = '.';
            std::memcpy(out, digits + exponent + 1, static_cast<std::size_t>(count - exponent - 1));
            out += count - exponent - 1;
        }
    }
    *out = '\0';
    return static_cast<std::int32_t>(out - out_buffer);
}
} // namespace Velmo::Support
