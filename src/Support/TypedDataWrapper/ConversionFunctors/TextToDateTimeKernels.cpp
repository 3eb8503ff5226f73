// Narrow text to dates, times and timestamps.
#include "Support/TypedDataWrapper/ConversionFunctors/DateTimeTypesConversion.h"

#include "Support/TypedDataWrapper/ConversionFunctors/ConversionHelpers.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWDateTimeUtilities.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include <cstring>

namespace Velmo::Support
{
namespace
{
// Strips an escape "prefix ... '}" when the text is longer than in_minLength and has both ends.
bool StripEscape(const char*& io_text, std::uint32_t& io_length, const char* in_prefix,
                 std::uint32_t in_minLength)
{
    const std::uint32_t prefixLength = static_cast<std::uint32_t>(std::strlen(in_prefix));
    if ((io_length <= in_minLength) || (0 != std::memcmp(io_text, in_prefix, prefixLength)) ||
        (0 != std::memcmp(io_text + io_length - 2, "'}", 2)))
    {
        return false;
    }
    io_text += prefixLength;
    io_length -= prefixLength + 2;
    return true;
}

// The result of a blank text or an unknown escape for dates and timestamps.
void PostBlankDateTime(bool in_strict, IConversionListener& in_listener)
{
    if (in_strict)
        PostInvalidCharValForCast(in_listener);
    else
        PostNumericOutOfRange(in_listener, OVERFLOW_UNKNOWN);
}

// Fraction digits beyond the precision: an error under the strict rule (the fraction stays), else cut.
void CheckFractionDigits(const char* in_text, std::uint32_t in_length, std::int16_t in_precision,
                         bool in_strict, std::uint32_t& io_fraction, IConversionListener& in_listener)
{
    std::uint32_t digits = 0;
    for (std::uint32_t i = in_length; i > 0; --i)
    {
        if ('.' == in_text[i - 1])
        {
            digits = in_length - i;
            break;
        }
    }
    const std::int16_t precision = ClampSecondsPrecision(in_precision);
    if (digits <= static_cast<std::uint32_t>(precision))
        return;
    const std::uint32_t rest = static_cast<std::uint32_t>(io_fraction % velmo_pow10(9 - precision));
    if (0 == rest)
        return;
    if (in_strict)
    {
        in_listener.PostResult(*ConversionResult::MAKE_DATETIME_FIELD_OVERFLOW());
        return;
    }
    io_fraction -= rest;
    PostFractionalTruncation(in_listener, FRAC_TRUNC_ROUNDED_DOWN);
}
} // namespace

bool DateTimeTypesConversion::ConvertCharToDate(const char* in_text, std::uint32_t in_length, bool in_strict,
                                                TDWDate& out_date, IConversionListener& in_listener)
{
    // An escape counts only at the very start, before any blank.
    const bool isEscape = (0 < in_length) && ('{' == in_text[0]);
    TrimBlanks(in_text, in_length);
    if (0 == in_length)
    {
        PostBlankDateTime(in_strict, in_listener);
        return false;
    }
    if (isEscape && !StripEscape(in_text, in_length, "{d '", 15) &&
        !StripEscape(in_text, in_length, "{ts '", 25))
    {
        PostBlankDateTime(in_strict, in_listener);
        return false;
    }
    const TDWTimestamp value(in_text, in_length, false);
    // The text must begin with a date (a time alone takes today's date and fails here).
    const bool isSigned = ('-' == in_text[0]) || ('+' == in_text[0]);
    const std::size_t sign = isSigned ? 1 : 0;
    if (!value.IsValid() || (0 == CountYearDigits(in_text + sign, in_length - sign)))
    {
        PostInvalidCharValForCast(in_listener);
        return false;
    }
    out_date = TDWDate(value.m_year, value.m_month, value.m_day);
    if ((0 != value.m_hour) || (0 != value.m_minute) || (0 != value.m_second) || (0 != value.m_fraction))
    {
        if (in_strict)
            in_listener.PostResult(*ConversionResult::MAKE_DATETIME_FIELD_OVERFLOW());
        else
            PostFractionalTruncation(in_listener, FRAC_TRUNC_ROUNDED_DOWN);
    }
    return true;
}

bool DateTimeTypesConversion::ConvertCharToTime(const char* in_text, std::uint32_t in_length, bool in_strict,
                                                std::int16_t in_precision, TDWTime& out_time,
                                                IConversionListener& in_listener)
{
    TrimBlanks(in_text, in_length);
    if (0 == in_length)
    {
        PostInvalidCharValForCast(in_listener);
        return false;
    }
    if (('{' == in_text[0]) && !StripEscape(in_text, in_length, "{t '", 13) &&
        !StripEscape(in_text, in_length, "{ts '", 25))
    {
        PostInvalidCharValForCast(in_listener);
        return false;
    }
    const TDWTimestamp value(in_text, in_length, false);
    if (!value.IsValid() || ((0 == value.m_hour) && (0 == value.m_minute) && (0 == value.m_second) &&
                             (nullptr == std::memchr(in_text, ':', in_length))))
    {
        PostInvalidCharValForCast(in_listener);
        return false;
    }
    out_time = TDWTime(value.m_hour, value.m_minute, value.m_second, value.m_fraction);
    CheckFractionDigits(in_text, in_length, in_precision, in_strict, out_time.m_fraction, in_listener);
    return true;
}

bool DateTimeTypesConversion::ConvertCharToTimestamp(const char* in_text, std::uint32_t in_length,
                                                     bool in_strict, std::int16_t in_precision,
                                                     TDWTimestamp& out_timestamp,
                                                     IConversionListener& in_listener)
{
    const bool isEscape = (0 < in_length) && ('{' == in_text[0]);
    TrimBlanks(in_text, in_length);
    if (0 == in_length)
    {
        PostBlankDateTime(in_strict, in_listener);
        return false;
    }
    // A shorter text in braces is parsed as it stands, and fails there.
    if (isEscape && (in_length > 25) && !StripEscape(in_text, in_length, "{ts '", 25))
    {
        PostBlankDateTime(in_strict, in_listener);
        return false;
    }
    TDWTimestamp value(in_text, in_length, false);
    if (!value.IsValid())
    {
        PostInvalidCharValForCast(in_listener);
        return false;
    }
    if (0 != value.m_fraction)
        CheckFractionDigits(in_text, in_length, in_precision, in_strict, value.m_fraction, in_listener);
    out_timestamp = value;
    return true;
}
} // namespace Velmo::Support
