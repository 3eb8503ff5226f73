#pragma once
// Helpers shared by the SQL-to-C conversion functors and their kernels, and by the C-to-SQL converters that
// call the same kernels: length normalisation, powers of ten, the checked signed-to-unsigned cast, and the
// small typed load, store and post steps every kernel repeats.

#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/IConversionListener.h"

#include <cstdint>
#include <cstring>

namespace Velmo::Support
{
class WideStringConverter;

// The platform's string converter, through which every kernel widens and narrows ASCII text. The platform
// must have been started (fatal otherwise).
WideStringConverter& GetPlatformStringConverter();

// A written or preset length as a byte count: 0 or more unchanged; the reserved markers -2147483648 to
// -2147483643 give 0; any other negative length gives its magnitude (a value already cut to that many bytes).
std::uint32_t NormalizeConvertedLength(std::int32_t in_length) noexcept;

// 10^in_exponent for 0 to 19; larger exponents give 10^19. A negative exponent is a broken precondition
// (fatal): callers clamp precisions to 0..9 before they subtract them from 9.
std::uint64_t velmo_pow10(std::int32_t in_exponent);
std::uint64_t velmo_pow10(std::int64_t in_exponent);

// The callback of one bound check of a cast: returns when in_condition holds, otherwise raises the failure.
using CastCheckCallback = void (*)(bool in_condition, const char* in_functionName, int in_line,
                                   std::int32_t in_value, const char* in_fileName,
                                   const char* in_failedCheck);

// Runs the four bound checks of a cast from int to unsigned int through in_check.
void CheckSignedToUnsignedCast(std::int32_t in_value, CastCheckCallback in_check, const char* in_functionName,
                               const char* in_fileName, int in_line);

// The check callback of the cast helpers: throws "NumberCastError" (int to unsigned int) when the condition
// fails.
void CheckCastCondition(bool in_condition, const char* in_functionName, int in_line, std::int32_t in_value,
                        const char* in_fileName, const char* in_failedCheck);

// in_value as unsigned, after CheckSignedToUnsignedCast with CheckCastCondition.
std::uint32_t CheckedSignedToUnsignedCast(std::int32_t in_value, const char* in_functionName,
                                          const char* in_fileName, int in_line);

// Reverses the characters from in_first to in_last, both included.
void ReverseCharsInPlace(char* in_first, char* in_last) noexcept;

// Clamps a fractional-seconds precision to the 0..9 that every kernel accepts; application descriptors may
// hold any 16-bit value.
constexpr std::int16_t ClampSecondsPrecision(std::int32_t in_precision) noexcept
{
    return static_cast<std::int16_t>((in_precision < 0) ? 0 : ((in_precision > 9) ? 9 : in_precision));
}

// Direction of an out-of-range value and of a truncation, by the value's sign: kind 0 above / rounded toward
// zero from below, kind 1 below / from above, as the functors report them.
constexpr OverflowInfo OverflowBySign(bool in_isNonNegative) noexcept
{
    return in_isNonNegative ? OVERFLOW_TOO_LARGE : OVERFLOW_TOO_SMALL;
}
constexpr FractionalTruncationInfo TruncationBySign(bool in_isNonNegative) noexcept
{
    return in_isNonNegative ? FRAC_TRUNC_ROUNDED_DOWN : FRAC_TRUNC_ROUNDED_UP;
}

inline void PostNumericOutOfRange(IConversionListener& in_listener, OverflowInfo in_kind)
{
    in_listener.PostResult(*ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(in_kind));
}
inline void PostFractionalTruncation(IConversionListener& in_listener, FractionalTruncationInfo in_kind)
{
    in_listener.PostResult(*ConversionResult::MAKE_FRACTIONAL_TRUNCATION(in_kind));
}
inline void PostIntervalFieldOverflow(IConversionListener& in_listener, OverflowInfo in_kind)
{
    in_listener.PostResult(*ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(in_kind));
}
inline void PostInvalidCharValForCast(IConversionListener& in_listener)
{
    in_listener.PostResult(*ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST());
}
inline void PostStrRightTrunc(IConversionListener& in_listener)
{
    in_listener.PostResult(*ConversionResult::MAKE_STR_RIGHT_TRUNC());
}

// Skips leading and drops trailing spaces: the only character that counts as a blank in value text.
inline void TrimBlanks(const char*& io_text, std::uint32_t& io_length) noexcept
{
    while ((0 < io_length) && (' ' == *io_text))
    {
        ++io_text;
        --io_length;
    }
    while ((0 < io_length) && (' ' == io_text[io_length - 1]))
        --io_length;
}

// The special-value words that number text may hold, compared without case: any prefix of three to eight
// characters of "INFINITY", of four to nine of "-INFINITY", or "NaN".
enum class NumberKeyword
{
    NONE,
    POSITIVE_INFINITY,
    NEGATIVE_INFINITY,
    NOT_A_NUMBER
};
NumberKeyword MatchNumberKeyword(const char* in_text, std::uint32_t in_length);

// Source values and application buffers carry no alignment promise: every typed access is a byte copy.
template <class T> inline T LoadValue(const void* in_source) noexcept
{
    T value;
    std::memcpy(&value, in_source, sizeof(T));
    return value;
}
// Writes nothing for a null target.
template <class T> inline void StoreValue(void* out_target, const T& in_value) noexcept
{
    if (nullptr != out_target)
        std::memcpy(out_target, &in_value, sizeof(T));
}
} // namespace Velmo::Support
