// Narrow text to integers, exact and approximate numbers, bits and GUIDs.
#include "Support/TypedDataWrapper/ConversionFunctors/NumericTypesConversion.h"

#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/ConversionFunctors/ConversionHelpers.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include <fast_float/fast_float.h>

namespace Velmo::Support
{
namespace
{
bool IsWhiteSpace(char in_c)
{
    return (' ' == in_c) || (('\t' <= in_c) && (in_c <= '\r'));
}

// The keyword results of the integer and exact-numeric kernels: above, below, no direction.
void PostKeywordOutOfRange(NumberKeyword in_keyword, IConversionListener& in_listener)
{
    PostNumericOutOfRange(in_listener, (NumberKeyword::POSITIVE_INFINITY == in_keyword)   ? OVERFLOW_TOO_LARGE
                                       : (NumberKeyword::NEGATIVE_INFINITY == in_keyword) ? OVERFLOW_TOO_SMALL
                                                                                          : OVERFLOW_UNKNOWN);
}

// Whether a number text that failed to parse failed for its digits: its first run of digits (one point at
// most) holds more significant digits than an exact value keeps; without a point, trailing zeros do not
// count. Any other failure is a format error.
bool HasTooManyDigits(const char* in_text, std::uint32_t in_length)
{
    std::uint32_t i = ((0 < in_length) && (('+' == in_text[0]) || ('-' == in_text[0]))) ? 1 : 0;
    std::uint32_t significant = 0;
    std::uint32_t trailingZeros = 0;
    bool hasPoint = false;
    for (; i < in_length; ++i)
    {
        const char c = in_text[i];
        if ('.' == c)
        {
            if (hasPoint)
                return false;
            hasPoint = true;
        }
        else if ((c >= '0') && (c <= '9'))
        {
            if ((0 != significant) || ('0' != c))
                ++significant;
            trailingZeros = ('0' == c) ? trailingZeros + 1 : 0;
        }
        else
        {
            break;
        }
    }
    if (!hasPoint && (significant > 1))
        significant -= std::min(trailingZeros, significant - 1);
    return significant > static_cast<std::uint32_t>(TDWExactNumericType::MAX_DIGITS);
}

// Parses a GUID text, unwrapping the "{guid '...'}" escape; false when it is no GUID.
bool ParseGuidText(const char* in_text, std::uint32_t in_length, TDWGuid& out_value)
{
    TrimBlanks(in_text, in_length);
    if (0 == in_length)
        return false;
    if (('{' == in_text[0]) && (in_length > 44))
    {
        if ((0 != std::memcmp(in_text, "{guid '", 7)) || (0 != std::memcmp(in_text + in_length - 2, "'}", 2)))
            return false;
        in_text += 7;
        in_length -= 9;
    }
    out_value.Set(in_text, in_length, false);
    return out_value.IsSet();
}
} // namespace

void NumericTypesConversion::ConvertCharToInteger(const char* in_text, std::uint32_t in_length,
                                                  bool in_fractionIsError, CIntegerKind in_target,
                                                  void* out_target, IConversionListener& in_listener)
{
    TrimBlanks(in_text, in_length);
    if (0 == in_length)
    {
        PostInvalidCharValForCast(in_listener);
        return;
    }
    const NumberKeyword keyword = MatchNumberKeyword(in_text, in_length);
    if (NumberKeyword::NONE != keyword)
    {
        PostKeywordOutOfRange(keyword, in_listener);
        return;
    }
    const TDWExactNumericType value(in_text, in_length, false);
    if (!value.IsValid())
    {
        PostInvalidCharValForCast(in_listener);
        return;
    }
    if (!TryConvertExactNumericToInteger(value, in_target, out_target, in_listener))
        return;
    if ((value.GetScale() > 0) && value.HasFractionalPart())
    {
        if (in_fractionIsError)
            in_listener.PostResult(*ConversionResult::MAKE_STR_RIGHT_TRUNC_ERR());
        else
            PostFractionalTruncation(in_listener, TruncationBySign(value.IsNonNegative()));
    }
}

bool NumericTypesConversion::ConvertCharToExactNumeric(const char* in_text, std::uint32_t in_length,
                                                       TDWExactNumericType& out_value,
                                                       IConversionListener& in_listener,
                                                       std::uint32_t& out_first, std::uint32_t& out_last)
{
    const char* const start = in_text;
    TrimBlanks(in_text, in_length);
    if (0 == in_length)
    {
        PostInvalidCharValForCast(in_listener);
        return false;
    }
    const NumberKeyword keyword = MatchNumberKeyword(in_text, in_length);
    if (NumberKeyword::NONE != keyword)
    {
        PostKeywordOutOfRange(keyword, in_listener);
        return false;
    }
    // Parsed without exceptions, so that bad text costs no allocation and no message text.
    out_value = TDWExactNumericType(in_text, in_length, false);
    if (!out_value.IsValid())
    {
        if (HasTooManyDigits(in_text, in_length))
            PostNumericOutOfRange(in_listener, OVERFLOW_UNKNOWN);
        else
            PostInvalidCharValForCast(in_listener);
        return false;
    }
    out_first = static_cast<std::uint32_t>(in_text - start);
    out_last = out_first + in_length - 1;
    return true;
}

void NumericTypesConversion::ConvertCharToApproxNum(const char* in_text, std::uint32_t in_length,
                                                    void* out_target, IConversionListener& in_listener,
                                                    bool in_isDouble)
{
    TrimBlanks(in_text, in_length);
    if (0 == in_length)
    {
        PostInvalidCharValForCast(in_listener);
        return;
    }
    double value = 0.0;
    switch (MatchNumberKeyword(in_text, in_length))
    {
    case NumberKeyword::POSITIVE_INFINITY:
        value = std::numeric_limits<double>::infinity();
        break;
    case NumberKeyword::NEGATIVE_INFINITY:
        value = -std::numeric_limits<double>::infinity();
        break;
    case NumberKeyword::NOT_A_NUMBER:
        value = std::numeric_limits<double>::quiet_NaN();
        break;
    case NumberKeyword::NONE:
    {
        // The floating-point parser skips white space of every kind in front of the number, and one '+';
        // the sign that gives the direction of an overflow, and the float's own reading, come after them.
        const char* number = in_text;
        const char* const end = in_text + in_length;
        while ((number < end) && IsWhiteSpace(*number))
            ++number;
        const bool negative = (number < end) && ('-' == *number);
        bool failed = false;
        value = NumberConverter::ConvertStringToFloatingPoint(in_text, static_cast<std::int32_t>(in_length),
                                                              false, &failed);
        if (failed)
        {
            PostInvalidCharValForCast(in_listener);
            return;
        }
        // Spellings of NaN other than the word itself ("-nan", "nan(1)") are out of range, as is infinity.
        if (std::isnan(value))
        {
            PostNumericOutOfRange(in_listener, negative ? OVERFLOW_TOO_SMALL : OVERFLOW_TOO_LARGE);
            return;
        }
        if (!in_isDouble)
        {
            // A float is read from the text itself: the double rounded again to a float can miss the nearest
            // float, and a text that rounds to the largest float would count as beyond it. The text was read
            // whole above; a second reading that does not end where the text does is still refused.
            const char* const start = ('+' == *number) ? number + 1 : number;
            float single = 0.0f;
            const fast_float::from_chars_result read = fast_float::from_chars(start, end, single);
            if (((std::errc() != read.ec) && (std::errc::result_out_of_range != read.ec)) ||
                (end != read.ptr))
            {
                PostInvalidCharValForCast(in_listener);
                return;
            }
            if (!(std::fabs(single) <= FLT_MAX))
            {
                PostNumericOutOfRange(in_listener, negative ? OVERFLOW_TOO_SMALL : OVERFLOW_TOO_LARGE);
                return;
            }
            StoreValue(out_target, (std::fabs(single) < FLT_MIN) ? 0.0f : single);
            return;
        }
        if (std::fabs(value) < DBL_MIN)
            value = 0.0;
        else if (!(std::fabs(value) <= DBL_MAX))
        {
            PostNumericOutOfRange(in_listener, negative ? OVERFLOW_TOO_SMALL : OVERFLOW_TOO_LARGE);
            return;
        }
        break;
    }
    }
    if (in_isDouble)
        StoreValue(out_target, value);
    else
        StoreValue(out_target, static_cast<float>(value));
}

void NumericTypesConversion::ConvertCharToBit(const char* in_text, std::uint32_t in_length, void* out_target,
                                              IConversionListener& in_listener, bool in_fractionIsError)
{
    TrimBlanks(in_text, in_length);
    if (0 == in_length)
    {
        // A text without a digit is no number, for a bit as for every other number type.
        PostInvalidCharValForCast(in_listener);
        return;
    }
    if ((1 == in_length) && (('0' == in_text[0]) || ('1' == in_text[0])))
    {
        StoreValue(out_target, static_cast<std::uint8_t>(in_text[0] - '0'));
        return;
    }
    if (NumberKeyword::NONE != MatchNumberKeyword(in_text, in_length))
    {
        PostNumericOutOfRange(in_listener, OVERFLOW_UNKNOWN);
        return;
    }
    const TDWExactNumericType value(in_text, in_length, false);
    if (!value.IsValid())
    {
        PostInvalidCharValForCast(in_listener);
        return;
    }
    ConvertExactNumericToBit(value, out_target, in_listener, in_fractionIsError);
}

void NumericTypesConversion::ConvertCharToCGuid(const char* in_text, std::uint32_t in_length,
                                                void* out_target, std::int32_t* io_targetLength,
                                                IConversionListener& in_listener)
{
    *io_targetLength = static_cast<std::int32_t>(sizeof(SQLGUID));
    TDWGuid value;
    if (!ParseGuidText(in_text, in_length, value))
    {
        PostNumericOutOfRange(in_listener, OVERFLOW_UNKNOWN);
        return;
    }
    // SQLGUID has the layout of the value's first 16 bytes.
    if (nullptr != out_target)
        std::memcpy(out_target, &value, sizeof(SQLGUID));
}

void NumericTypesConversion::ConvertCharToGuid(const char* in_text, std::uint32_t in_length,
                                               TDWGuid& out_value, std::int32_t& out_length,
                                               IConversionListener& in_listener)
{
    TDWGuid value;
    // Text that is no GUID is ODBC's invalid character value.
    if (!ParseGuidText(in_text, in_length, value))
    {
        PostInvalidCharValForCast(in_listener);
        return;
    }
    out_value = value;
    out_length = static_cast<std::int32_t>(sizeof(TDWGuid));
}
} // namespace Velmo::Support
