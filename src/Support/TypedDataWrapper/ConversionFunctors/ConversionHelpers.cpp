#include "Support/TypedDataWrapper/ConversionFunctors/ConversionHelpers.h"

#include "Support/DecimalTables.h"
#include "Support/NarrowStringUtils.h"
#include "Support/Exceptions/NumberCast.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/PlatformAbstraction/WideStringConverter.h"
#include "Tools/Abort.h"

#include <charconv>
#include <limits>
#include <string>
#include <utility>

namespace Velmo::Support
{
namespace
{
// The first of the reserved length markers; everything from INT32_MIN up to it means "no length".
constexpr std::int32_t LAST_RESERVED_LENGTH = std::numeric_limits<std::int32_t>::min() + 5;
} // namespace

WideStringConverter& GetPlatformStringConverter()
{
    Platform* const platform = Platform::GetPlatform();
    VELMO_ASSERT(platform && platform->GetWStringConverter());
    return *platform->GetWStringConverter();
}

std::uint32_t NormalizeConvertedLength(std::int32_t in_length) noexcept
{
    if (in_length >= 0)
        return static_cast<std::uint32_t>(in_length);
    if (in_length <= LAST_RESERVED_LENGTH)
        return 0;
    return static_cast<std::uint32_t>(-in_length);
}

std::uint64_t velmo_pow10(std::int32_t in_exponent)
{
    return velmo_pow10(static_cast<std::int64_t>(in_exponent));
}

std::uint64_t velmo_pow10(std::int64_t in_exponent)
{
    VELMO_ASSERT(0 <= in_exponent);
    return DecimalTables::POWERS_OF_TEN_U64[static_cast<std::size_t>((in_exponent < 19) ? in_exponent : 19)];
}

void CheckSignedToUnsignedCast(std::int32_t in_value, CastCheckCallback in_check, const char* in_functionName,
                               const char* in_fileName, int in_line)
{
    const bool isNonNegative = (in_value >= 0);
    in_check(isNonNegative, in_functionName, in_line, in_value, in_fileName,
             "trying to assign a negative number to an unsigned type.");
    in_check(isNonNegative, in_functionName, in_line, in_value, in_fileName,
             "due to being outside the minimum bound of the new type.");
    in_check(true, in_functionName, in_line, in_value, in_fileName,
             "due to being outside the maximum bound of the new type.");
    in_check(true, in_functionName, in_line, in_value, in_fileName,
             "due to being outside the bound of the new type.");
}

void CheckCastCondition(bool in_condition, const char* in_functionName, int in_line, std::int32_t in_value,
                        const char* in_fileName, const char* in_failedCheck)
{
    if (in_condition)
        return;
    char valueText[16] = {};
    *std::to_chars(valueText, valueText + sizeof(valueText) - 1, in_value).ptr = '\0';
    ThrowNumberCastError(in_functionName, in_line, valueText, "int", "unsigned int", in_fileName,
                         in_failedCheck);
}

std::uint32_t CheckedSignedToUnsignedCast(std::int32_t in_value, const char* in_functionName,
                                          const char* in_fileName, int in_line)
{
    CheckSignedToUnsignedCast(in_value, &CheckCastCondition, in_functionName, in_fileName, in_line);
    return static_cast<std::uint32_t>(in_value);
}

NumberKeyword MatchNumberKeyword(const char* in_text, std::uint32_t in_length)
{
    // No word is longer than nine characters, so the text below is never on the heap.
    if ((in_length < 3) || (in_length > 9))
        return NumberKeyword::NONE;
    const std::string text(in_text, in_length);
    if ((in_length <= 8) && StartsWithIgnoreCase("INFINITY", text))
        return NumberKeyword::POSITIVE_INFINITY;
    if ((in_length >= 4) && StartsWithIgnoreCase("-INFINITY", text))
        return NumberKeyword::NEGATIVE_INFINITY;
    if ((3 == in_length) && StartsWithIgnoreCase("NaN", text))
        return NumberKeyword::NOT_A_NUMBER;
    return NumberKeyword::NONE;
}

void ReverseCharsInPlace(char* in_first, char* in_last) noexcept
{
    while (in_first < in_last)
        std::swap(*in_first++, *in_last--);
}
} // namespace Velmo::Support
