// Interval values to text, integers, numerics and the interval structures of their family.
#include "Support/TypedDataWrapper/ConversionFunctors/DateTimeTypesConversion.h"

#include "Support/NumberConverter.h"
#include "Support/PlatformAbstraction/EncodingInfo.h"
#include "Support/PlatformAbstraction/WideStringConverter.h"
#include "Support/TypedDataWrapper/ConversionFunctors/ConversionHelpers.h"
#include "Support/TypedDataWrapper/ConversionFunctors/IntervalKinds.h"
#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWIntervalTypes.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

namespace Velmo::Support
{
namespace
{
// The character that follows each field in an interval's text.
constexpr char DAY_TIME_SEPARATORS[4] = {' ', ':', ':', '.'};

// The text of an interval and the position of its fraction's point (the length when it has none).
struct IntervalText
{
    char m_chars[DateTimeTypesConversion::INTERVAL_TEXT_CAPACITY];
    std::int32_t m_length = 0;
    std::int32_t m_pointIndex = 0;
    bool m_isValid = true;
};

// The text of the value; a lower field or fraction too wide for its place makes it invalid.
IntervalText MakeIntervalText(const IntervalValue& in_value, IntervalTypeCode in_kind,
                              std::uint32_t in_leadingPrecision, std::int16_t in_secondsPrecision,
                              bool in_pad)
{
    IntervalText text;
    const IntervalKindInfo& kind = GetIntervalKind(in_kind);
    for (int i = std::countr_zero(kind.m_fields) + 1; i <= 31 - std::countl_zero(kind.m_fields); ++i)
    {
        if (in_value.m_fields[i] > 99)
            text.m_isValid = false;
    }
    const std::int16_t precision = ClampSecondsPrecision(in_secondsPrecision);
    if (HasSecondsField(in_kind) && (precision > 0) && (in_value.m_fraction >= velmo_pow10(precision)))
        text.m_isValid = false;
    text.m_length = DateTimeTypesConversion::FormatIntervalText(
        in_value, in_kind, in_leadingPrecision, in_secondsPrecision, in_pad, text.m_chars, text.m_pointIndex);
    return text;
}

// A length-only request: the whole text's length in characters; a value that has no text still says so.
std::int32_t MeasureIntervalText(const void* in_source, IntervalTypeCode in_kind,
                                 std::uint32_t in_leadingPrecision, std::int16_t in_secondsPrecision,
                                 bool in_pad, IConversionListener& in_listener)
{
    const IntervalText text = MakeIntervalText(LoadIntervalValue(in_source, in_kind), in_kind,
                                               in_leadingPrecision, in_secondsPrecision, in_pad);
    if (!text.m_isValid)
        PostIntervalFieldOverflow(in_listener, OVERFLOW_UNKNOWN);
    return text.m_length;
}

// How much of the text goes into in_room characters: all of it, all but fraction digits (never ending on
// the point), or nothing (-1).
std::int32_t FitIntervalText(const IntervalText& in_text, std::int64_t in_room)
{
    if (in_text.m_length <= in_room)
        return in_text.m_length;
    if ((in_text.m_pointIndex == in_text.m_length) || (in_room < in_text.m_pointIndex))
        return -1;
    return (in_room == in_text.m_pointIndex + 1) ? in_text.m_pointIndex : static_cast<std::int32_t>(in_room);
}

// The shared steps of the text targets: builds and fits the text; returns the characters to write (or -1
// after posting the result of a text that cannot be written).
std::int32_t PrepareIntervalText(IntervalText& out_text, const void* in_source, IntervalTypeCode in_kind,
                                 std::uint32_t in_leadingPrecision, std::int16_t in_secondsPrecision,
                                 bool in_pad, std::int64_t in_room, IConversionListener& in_listener)
{
    const IntervalValue value = LoadIntervalValue(in_source, in_kind);
    out_text = MakeIntervalText(value, in_kind, in_leadingPrecision, in_secondsPrecision, in_pad);
    if (!out_text.m_isValid)
    {
        PostIntervalFieldOverflow(in_listener, OVERFLOW_UNKNOWN);
        return -1;
    }
    const std::int32_t kept = FitIntervalText(out_text, in_room);
    if (kept < 0)
        PostNumericOutOfRange(in_listener, OVERFLOW_UNKNOWN);
    else if (kept < out_text.m_length)
        DateTimeTypesConversion::PostIntervalFractionalTruncation(value.m_isNegative, in_listener);
    return kept;
}
} // namespace

std::int32_t DateTimeTypesConversion::FormatIntervalText(const IntervalValue& in_value,
                                                         IntervalTypeCode in_kind,
                                                         std::uint32_t in_leadingPrecision,
                                                         std::int16_t in_secondsPrecision, bool in_pad,
                                                         char* out_text, std::int32_t& out_pointIndex)
{
    const IntervalKindInfo& kind = GetIntervalKind(in_kind);
    const int first = std::countr_zero(kind.m_fields);
    const int last = 31 - std::countl_zero(kind.m_fields);

    // The leading field goes through a 12-byte scratch, room for a sign and any 32-bit magnitude.
    char leading[12];
    const char* leadingText = ConversionUtilities::GetLeadingIntervalField(
        in_value.m_fields[first], in_value.m_isNegative, std::min<std::uint32_t>(in_leadingPrecision, 10),
        leading, sizeof(leading), in_pad);
    char* end = out_text;
    const std::size_t leadingLength = std::strlen(leadingText);
    std::memcpy(end, leadingText, leadingLength);
    end += leadingLength;
    for (int i = first + 1; i <= last; ++i)
    {
        *end++ = kind.m_isYearMonth ? '-' : DAY_TIME_SEPARATORS[i - 1];
        *end++ = static_cast<char>('0' + (in_value.m_fields[i] / 10) % 10);
        *end++ = static_cast<char>('0' + in_value.m_fields[i] % 10);
    }
    out_pointIndex = static_cast<std::int32_t>(end - out_text);
    const std::int16_t precision = ClampSecondsPrecision(in_secondsPrecision);
    if (HasSecondsField(in_kind) && (precision > 0))
    {
        *end++ = '.';
        const std::uint32_t fraction =
            (in_value.m_fraction < velmo_pow10(precision)) ? in_value.m_fraction : 0;
        char digits[16];
        const char* digitsEnd = std::to_chars(digits, digits + sizeof(digits), fraction).ptr;
        const std::int32_t count = static_cast<std::int32_t>(digitsEnd - digits);
        for (std::int32_t i = count; i < precision; ++i)
            *end++ = '0';
        std::memcpy(end, digits, static_cast<std::size_t>(count));
        end += count;
    }
    return static_cast<std::int32_t>(end - out_text);
}

void DateTimeTypesConversion::ConvertIntervalToChar(const void* in_source, IntervalTypeCode in_kind,
                                                    std::uint32_t in_leadingPrecision,
                                                    std::int16_t in_secondsPrecision, bool in_pad,
                                                    std::int32_t in_bufferLength, void* out_target,
                                                    std::int32_t* io_targetLength,
                                                    IConversionListener& in_listener)
{
    IntervalText text;
    if (nullptr == out_target)
    {
        *io_targetLength = MeasureIntervalText(in_source, in_kind, in_leadingPrecision, in_secondsPrecision,
                                               in_pad, in_listener);
        return;
    }
    *io_targetLength = in_bufferLength;
    const std::int32_t kept =
        PrepareIntervalText(text, in_source, in_kind, in_leadingPrecision, in_secondsPrecision, in_pad,
                            static_cast<std::int64_t>(in_bufferLength) - 1, in_listener);
    if (!text.m_isValid)
        return;
    // The whole text's length, also after its fraction was cut.
    *io_targetLength = text.m_length;
    if (kept < 0)
        return;
    char* target = static_cast<char*>(out_target);
    std::memcpy(target, text.m_chars, static_cast<std::size_t>(kept));
    target[kept] = '\0';
}

void DateTimeTypesConversion::ConvertIntervalToWChar(const void* in_source, IntervalTypeCode in_kind,
                                                     std::uint32_t in_leadingPrecision,
                                                     std::int16_t in_secondsPrecision, bool in_pad,
                                                     std::int32_t in_bufferLength, EncodingType in_encoding,
                                                     void* out_target, std::int32_t* io_targetLength,
                                                     IConversionListener& in_listener)
{
    const std::int32_t unit = EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
    IntervalText text;
    if (nullptr == out_target)
    {
        *io_targetLength = unit * MeasureIntervalText(in_source, in_kind, in_leadingPrecision,
                                                      in_secondsPrecision, in_pad, in_listener);
        return;
    }
    *io_targetLength = in_bufferLength;
    const std::uint32_t capacity = NormalizeConvertedLength(in_bufferLength);
    // Characters that fit once one code unit is kept for the terminator.
    const std::int64_t room = (capacity >= static_cast<std::uint32_t>(unit)) ? (capacity - unit) / unit : -1;
    const std::int32_t kept = PrepareIntervalText(text, in_source, in_kind, in_leadingPrecision,
                                                  in_secondsPrecision, in_pad, room, in_listener);
    if (!text.m_isValid)
        return;
    *io_targetLength = text.m_length * unit;
    if ((kept >= 0) &&
        !GetPlatformStringConverter().ConvertFromASCIIString(
            text.m_chars, kept, out_target, static_cast<std::int32_t>(capacity), in_encoding, true))
    {
        PostNumericOutOfRange(in_listener, OVERFLOW_UNKNOWN);
    }
}

bool DateTimeTypesConversion::ConvertIntervalToInteger(std::uint32_t in_magnitude, bool in_isNegative,
                                                       CIntegerKind in_target, void* out_target,
                                                       std::int32_t* io_targetLength,
                                                       IConversionListener& in_listener)
{
    if (*io_targetLength < SizeOf(in_target))
    {
        PostNumericOutOfRange(in_listener, OVERFLOW_UNKNOWN);
        return false;
    }
    // An unsigned target takes no negative interval, not even a negative zero.
    const bool isUnsigned = (0 != (static_cast<int>(in_target) % 2));
    if (in_isNegative && isUnsigned)
    {
        PostNumericOutOfRange(in_listener, OVERFLOW_TOO_SMALL);
        return false;
    }
    return NumericTypesConversion::ConvertIntegerToInteger(IntegerValue{in_magnitude, in_isNegative},
                                                           in_target, out_target, in_listener);
}

void DateTimeTypesConversion::ConvertIntervalToIntegerTarget(const void* in_source, IntervalTypeCode in_kind,
                                                             CIntegerKind in_target,
                                                             std::int32_t in_bufferLength, void* out_target,
                                                             std::int32_t* io_targetLength,
                                                             IConversionListener& in_listener)
{
    const IntervalValue value = LoadIntervalValue(in_source, in_kind);
    *io_targetLength = in_bufferLength;
    const std::uint32_t magnitude = value.m_fields[std::countr_zero(GetIntervalKind(in_kind).m_fields)];
    if (ConvertIntervalToInteger(magnitude, value.m_isNegative, in_target, out_target, io_targetLength,
                                 in_listener) &&
        (0 != value.m_fraction))
    {
        PostIntervalFractionalTruncation(value.m_isNegative, in_listener);
    }
}

void DateTimeTypesConversion::PostIntervalFractionalTruncation(bool in_isNegative,
                                                               IConversionListener& in_listener)
{
    PostFractionalTruncation(in_listener, TruncationBySign(!in_isNegative));
}

void DateTimeTypesConversion::ConvertSingleFieldIntervalToCNumeric(
    const TDWSingleFieldInterval& in_interval, std::int16_t in_precision, std::int16_t in_scale,
    std::uint32_t in_sourceLeadingPrecision, void* out_target, std::int32_t* io_targetLength,
    IConversionListener& in_listener)
{
    *io_targetLength = static_cast<std::int32_t>(sizeof(SQL_NUMERIC_STRUCT));
    if (static_cast<std::int32_t>(NumberConverter::CountUInt32Digits(in_interval.m_value)) >
        static_cast<std::int32_t>(in_precision) - in_scale)
    {
        PostNumericOutOfRange(in_listener, OverflowBySign(!in_interval.m_isNegative));
        return;
    }
    SQL_NUMERIC_STRUCT result;
    std::memset(&result, 0, sizeof(result));
    result.precision = static_cast<SQLCHAR>(in_sourceLeadingPrecision & 0xFF);
    result.sign = in_interval.m_isNegative ? 0 : 1;
    std::memcpy(result.val, &in_interval.m_value, sizeof(in_interval.m_value));
    StoreValue(out_target, result);
}

void DateTimeTypesConversion::ConvertSecondIntervalToCNumeric(
    const TDWSecondInterval& in_interval, std::int16_t in_sourceSecondsPrecision, std::int16_t in_precision,
    std::int16_t in_scale, void* out_target, std::int32_t* io_targetLength, IConversionListener& in_listener)
{
    const OverflowInfo direction = OverflowBySign(!in_interval.m_isNegative);
    if (static_cast<std::int32_t>(NumberConverter::CountUInt32Digits(in_interval.m_second)) >
        static_cast<std::int32_t>(in_precision) - in_scale)
    {
        PostNumericOutOfRange(in_listener, direction);
        return;
    }
    const std::int16_t secondsPrecision = ClampSecondsPrecision(in_sourceSecondsPrecision);
    if (in_interval.m_fraction >= velmo_pow10(secondsPrecision))
    {
        PostIntervalFieldOverflow(in_listener, OVERFLOW_UNKNOWN);
        return;
    }
    if (in_scale < 0)
    {
        // A negative scale counts the seconds in tens, hundreds and so on: the digits it drops, the fraction
        // included, are cut like a fraction, not refused.
        const std::int32_t places = -static_cast<std::int32_t>(in_scale);
        const std::uint64_t divisor = (places > 19) ? 0 : velmo_pow10(places);
        const std::uint64_t kept = (0 == divisor) ? 0 : in_interval.m_second / divisor;
        SQL_NUMERIC_STRUCT result{};
        result.precision = static_cast<SQLCHAR>(in_precision);
        result.scale = static_cast<SQLSCHAR>(std::max<std::int32_t>(in_scale, -128));
        result.sign = in_interval.m_isNegative ? 0 : 1;
        for (std::size_t i = 0; i < sizeof(kept); ++i)
            result.val[i] = static_cast<SQLCHAR>(kept >> (8 * i));
        StoreValue(out_target, result);
        *io_targetLength = static_cast<std::int32_t>(sizeof(SQL_NUMERIC_STRUCT));
        if ((0 != in_interval.m_fraction) || (kept * divisor != in_interval.m_second))
            PostIntervalFractionalTruncation(in_interval.m_isNegative, in_listener);
        return;
    }
    // The exact value in the multiword integer, so that any scale is rescaled without a wrong magnitude.
    const TDWExactNumericType value(in_interval.m_second * velmo_pow10(secondsPrecision) +
                                        in_interval.m_fraction,
                                    secondsPrecision, std::int16_t{1});
    SQL_NUMERIC_STRUCT result;
    bool overflow = false;
    bool truncated = false;
    value.ToSqlNumericStruct(result, in_precision, in_scale, overflow, truncated);
    if (overflow)
    {
        PostNumericOutOfRange(in_listener, direction);
        return;
    }
    result.sign = in_interval.m_isNegative ? 0 : 1;
    StoreValue(out_target, result);
    *io_targetLength = static_cast<std::int32_t>(sizeof(SQL_NUMERIC_STRUCT));
    if (truncated)
        PostIntervalFractionalTruncation(in_interval.m_isNegative, in_listener);
}

void DateTimeTypesConversion::ConvertIntervalToInterval(const void* in_source, IntervalTypeCode in_sourceKind,
                                                        IntervalTypeCode in_targetKind,
                                                        std::uint32_t in_targetLeadingPrecision,
                                                        std::int16_t in_sourceSecondsPrecision,
                                                        std::int16_t in_targetSecondsPrecision,
                                                        void* out_target, IConversionListener& in_listener)
{
    const IntervalValue source = LoadIntervalValue(in_source, in_sourceKind);
    SQL_INTERVAL_STRUCT result = MakeIntervalStruct(in_targetKind, source.m_isNegative);
    const IntervalReexpression reexpressed = ReexpressInterval(source, in_sourceKind, in_targetKind);
    const std::uint64_t(&fields)[4] = reexpressed.m_fields;
    const int first = std::countr_zero(GetIntervalKind(in_targetKind).m_fields);
    bool dropped = reexpressed.m_isDropped;

    std::uint64_t fraction = 0;
    if (HasSecondsField(in_sourceKind) && HasSecondsField(in_targetKind))
    {
        fraction = source.m_fraction;
        const std::int32_t sourcePrecision = ClampSecondsPrecision(in_sourceSecondsPrecision);
        const std::int32_t targetPrecision = ClampSecondsPrecision(in_targetSecondsPrecision);
        if (sourcePrecision > targetPrecision)
        {
            const std::uint64_t divisor = velmo_pow10(sourcePrecision - targetPrecision);
            dropped = dropped || (0 != fraction % divisor);
            fraction /= divisor;
        }
        else
        {
            fraction *= velmo_pow10(targetPrecision - sourcePrecision);
        }
    }

    // Checks of the leading field; an overflow writes no field.
    const bool checksDay = (INTERVAL_TYPE_DAY_TO_HOUR == in_sourceKind) &&
                           (INTERVAL_TYPE_DAY_TO_HOUR <= in_targetKind) &&
                           (INTERVAL_TYPE_DAY_TO_SECOND >= in_targetKind);
    const bool checksSeconds = (INTERVAL_TYPE_SECOND == in_targetKind);
    if ((fields[first] > TDW_INTERVAL_MAX_LEADING) ||
        ((checksDay || checksSeconds) &&
         (NumberConverter::CountUInt64Digits(fields[first]) > in_targetLeadingPrecision)))
    {
        PostIntervalFieldOverflow(in_listener, OverflowBySign(!source.m_isNegative));
        StoreIntervalStruct(out_target, result);
        return;
    }
    IntervalValue value;
    for (int i = 0; i < 4; ++i)
        value.m_fields[i] = static_cast<std::uint32_t>(fields[i]);
    value.m_fraction = static_cast<std::uint32_t>(fraction);
    SetIntervalFields(result, in_targetKind, value);
    StoreIntervalStruct(out_target, result);
    if (dropped)
        PostIntervalFractionalTruncation(source.m_isNegative, in_listener);
}
} // namespace Velmo::Support
