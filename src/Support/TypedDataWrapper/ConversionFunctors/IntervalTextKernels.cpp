// Interval text: the literal and bare-value parsers, the status mappers, and text into interval structures.
#include "Support/TypedDataWrapper/ConversionFunctors/DateTimeTypesConversion.h"

#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/ConversionFunctors/ConversionHelpers.h"
#include "Support/TypedDataWrapper/ConversionFunctors/IntervalKinds.h"
#include "Support/TypedDataWrapper/ConversionFunctors/LazyIntervalParser.h"
#include "Support/TypedDataWrapper/TDWIntervalTypes.h"

#include <bit>
#include <cstring>

namespace Velmo::Support
{
namespace
{
constexpr std::uint64_t DAY_TIME_UNITS[4] = {86400, 3600, 60, 1};
constexpr std::uint64_t YEAR_MONTH_UNITS[4] = {12, 1, 1, 1};
// The separator that follows each day-time field in a bare value.
constexpr char DAY_TIME_SEPARATORS[4] = {' ', ':', ':', '.'};

bool IsDigit(char in_char)
{
    return (in_char >= '0') && (in_char <= '9');
}

// A run of digits starting at io_text: their count (all of them) and the value of the first in_maxDigits.
std::uint32_t ReadDigits(const char*& io_text, const char* in_end, std::uint32_t in_maxDigits,
                         std::uint32_t& out_value)
{
    std::uint32_t count = 0;
    out_value = 0;
    while ((io_text < in_end) && IsDigit(*io_text))
    {
        if (count < in_maxDigits)
            out_value = 10 * out_value + static_cast<std::uint32_t>(*io_text - '0');
        ++count;
        ++io_text;
    }
    return count;
}

// Leading blanks and one sign; then trailing blanks. False when nothing is left.
bool StartValue(const char*& io_text, const char*& io_end, bool& out_isNegative)
{
    while ((io_text < io_end) && (' ' == *io_text))
        ++io_text;
    out_isNegative = false;
    if ((io_text < io_end) && (('+' == *io_text) || ('-' == *io_text)))
    {
        out_isNegative = ('-' == *io_text);
        ++io_text;
    }
    while ((io_text < io_end) && (' ' == io_end[-1]))
        --io_end;
    return io_text < io_end;
}

IntervalParseStatus LeadingOverflow(bool in_isNegative)
{
    return in_isNegative ? INTERVAL_PARSE_LEADING_OVERFLOW_NEGATIVE : INTERVAL_PARSE_LEADING_OVERFLOW;
}

// Reduces a fraction of in_digits decimal places to in_precision places: extra digits are cut (a
// truncation whatever they were), missing ones filled with zeros.
void ReduceFraction(std::uint32_t& io_fraction, std::uint32_t& io_digits, std::int16_t in_precision,
                    bool& io_truncated)
{
    const std::uint32_t precision = static_cast<std::uint32_t>(ClampSecondsPrecision(in_precision));
    if (io_digits > precision)
    {
        io_fraction = static_cast<std::uint32_t>(
            io_fraction / velmo_pow10(static_cast<std::int64_t>(io_digits - precision)));
        io_truncated = true;
    }
    else if (io_digits < precision)
    {
        io_fraction = static_cast<std::uint32_t>(
            io_fraction * velmo_pow10(static_cast<std::int64_t>(precision - io_digits)));
    }
    io_digits = precision;
}

std::uint32_t FieldsOf(IntervalTypeCode in_kind)
{
    return GetIntervalKind(in_kind).m_fields;
}

// Index of the first (coarsest) and last (finest) field of a kind.
int FirstField(std::uint32_t in_fields)
{
    return std::countr_zero(in_fields);
}
int LastField(std::uint32_t in_fields)
{
    return 31 - std::countl_zero(in_fields);
}

// The parsed fields folded into the fields of a kind: each field finer than the kind's last contributes
// its own whole share, the kind's fields carry upward, coarser fields are multiplied into the leading one.
// out_dropped tells whether any non-zero part finer than the kind's last field was lost.
void FoldFields(const std::uint64_t (&in_fields)[4], const std::uint64_t (&in_units)[4],
                std::uint32_t in_kindFields, std::uint64_t (&out_fields)[4], bool& out_dropped)
{
    const int first = FirstField(in_kindFields);
    const int last = LastField(in_kindFields);
    out_dropped = false;
    std::uint64_t accumulator = in_fields[last];
    for (int i = last + 1; i < 4; ++i)
    {
        const std::uint64_t amount = in_fields[i] * in_units[i];
        accumulator += amount / in_units[last];
        out_dropped = out_dropped || (0 != amount % in_units[last]);
    }
    for (int i = last; i > first; --i)
    {
        const std::uint64_t ratio = in_units[i - 1] / in_units[i];
        out_fields[i] = accumulator % ratio;
        accumulator = accumulator / ratio + in_fields[i - 1];
    }
    for (int i = 0; i < first; ++i)
        accumulator += in_fields[i] * (in_units[i] / in_units[first]);
    out_fields[first] = accumulator;
}

// The literal's kind and field checks shared by both families; returns the value's status when they pass.
IntervalParseStatus CheckLiteral(IntervalParseStatus in_valueStatus, std::int32_t in_literalKind,
                                 IntervalTypeCode in_expectedKind, std::uint32_t in_fieldSet)
{
    if ((in_literalKind != in_expectedKind) || (in_fieldSet != FieldsOf(in_expectedKind)))
        return INTERVAL_PARSE_INVALID;
    return in_valueStatus;
}

// Runs the literal parser on text that holds an apostrophe; false when there is none or it refuses.
bool ParseLiteral(const char* in_text, std::uint32_t in_length, LazyIntervalParser* io_parser,
                  IntervalData& out_data)
{
    if (nullptr == std::memchr(in_text, '\'', in_length))
        return false;
    LazyIntervalParser ownParser;
    LazyIntervalParser& parser = (nullptr != io_parser) ? *io_parser : ownParser;
    return parser.Parse(in_text, in_length, out_data) && out_data.m_value.has_value();
}

std::uint32_t LiteralLeadingPrecision(const IntervalData& in_data)
{
    return (in_data.m_leadingPrecision < 0) ? 0U : static_cast<std::uint32_t>(in_data.m_leadingPrecision);
}
} // namespace

IntervalParseStatus DateTimeTypesConversion::ParseDayTimeIntervalValue(const char* in_text,
                                                                       std::uint32_t in_length,
                                                                       ParsedDayTimeInterval& out_interval,
                                                                       IntervalTypeCode in_kind,
                                                                       std::int16_t in_secondsPrecision)
{
    out_interval = ParsedDayTimeInterval();
    const char* p = in_text;
    const char* end = in_text + in_length;
    if (!StartValue(p, end, out_interval.m_isNegative))
        return INTERVAL_PARSE_INVALID;

    // The first field by what follows the first run of digits.
    const char* scan = p;
    while ((scan < end) && IsDigit(*scan))
        ++scan;
    int field;
    if ((scan == end) || (' ' == *scan))
        field = 0;
    else if ('.' == *scan)
        field = 3;
    else if (':' == *scan)
    {
        ++scan;
        while ((scan < end) && IsDigit(*scan))
            ++scan;
        field = ((scan < end) && ('.' == *scan)) ? 2 : 1;
    }
    else
        return INTERVAL_PARSE_INVALID;

    std::uint32_t fields[4] = {};
    IntervalParseStatus status = INTERVAL_PARSE_OK;
    const int firstField = field;
    while (true)
    {
        std::uint32_t value = 0;
        const std::uint32_t digits = ReadDigits(p, end, (field == firstField) ? 9 : 2, value);
        if (0 == digits)
            return INTERVAL_PARSE_INVALID;
        if (field == firstField)
        {
            if (digits > 9)
                status = LeadingOverflow(out_interval.m_isNegative);
        }
        else if (digits > 2)
        {
            return INTERVAL_PARSE_INVALID;
        }
        fields[field] = value;
        out_interval.m_fieldSet |= 1U << field;
        if (p == end)
            break;
        if (DAY_TIME_SEPARATORS[field] != *p)
            return INTERVAL_PARSE_INVALID;
        ++p;
        if (3 == field)
        {
            // The fraction: one to nine digits that end the text.
            std::uint32_t fraction = 0;
            const std::uint32_t fractionDigits = ReadDigits(p, end, 9, fraction);
            if ((0 == fractionDigits) || (p != end))
                return INTERVAL_PARSE_INVALID;
            if (fractionDigits > 9)
                return INTERVAL_PARSE_FRACTION_OVERFLOW;
            out_interval.m_fraction = fraction;
            out_interval.m_fractionDigits = fractionDigits;
            const std::int16_t precision = ClampSecondsPrecision(in_secondsPrecision);
            if (fractionDigits < static_cast<std::uint32_t>(precision))
            {
                bool unused = false;
                ReduceFraction(out_interval.m_fraction, out_interval.m_fractionDigits, precision, unused);
            }
            break;
        }
        ++field;
    }

    // A lone number, or an hour:minute pair, stands for the fields of the expected kind.
    if (INTERVAL_FIELD_DAY == out_interval.m_fieldSet)
    {
        const int target = (INTERVAL_TYPE_HOUR == in_kind) || (INTERVAL_TYPE_HOUR_TO_MINUTE == in_kind) ||
                                   (INTERVAL_TYPE_HOUR_TO_SECOND == in_kind)
                               ? 1
                           : (INTERVAL_TYPE_MINUTE == in_kind) || (INTERVAL_TYPE_MINUTE_TO_SECOND == in_kind)
                               ? 2
                           : (INTERVAL_TYPE_SECOND == in_kind) ? 3
                                                               : 0;
        fields[target] = fields[0];
        if (0 != target)
            fields[0] = 0;
        out_interval.m_fieldSet = 1U << target;
    }
    else if (((INTERVAL_FIELD_HOUR | INTERVAL_FIELD_MINUTE) == out_interval.m_fieldSet) &&
             ((INTERVAL_TYPE_SECOND == in_kind) || (INTERVAL_TYPE_MINUTE_TO_SECOND == in_kind)))
    {
        fields[3] = fields[2];
        fields[2] = fields[1];
        fields[1] = 0;
        out_interval.m_fieldSet = INTERVAL_FIELD_MINUTE | INTERVAL_FIELD_SECOND;
    }
    out_interval.m_day = fields[0];
    out_interval.m_hour = fields[1];
    out_interval.m_minute = fields[2];
    out_interval.m_second = fields[3];
    return status;
}

IntervalParseStatus
DateTimeTypesConversion::ParseYearMonthIntervalValue(const char* in_text, std::uint32_t in_length,
                                                     ParsedYearMonthInterval& out_interval,
                                                     IntervalTypeCode in_kind)
{
    out_interval = ParsedYearMonthInterval();
    const char* p = in_text;
    const char* end = in_text + in_length;
    if (!StartValue(p, end, out_interval.m_isNegative))
        return INTERVAL_PARSE_INVALID;
    std::uint32_t year = 0;
    const std::uint32_t digits = ReadDigits(p, end, 9, year);
    if (0 == digits)
        return INTERVAL_PARSE_INVALID;
    const IntervalParseStatus status =
        (digits > 9) ? LeadingOverflow(out_interval.m_isNegative) : INTERVAL_PARSE_OK;
    if (p == end)
    {
        // A single number: months for the kind MONTH, else years.
        if (INTERVAL_TYPE_MONTH == in_kind)
        {
            out_interval.m_month = year;
            out_interval.m_fieldSet = INTERVAL_FIELD_MONTH;
        }
        else
        {
            out_interval.m_year = year;
            out_interval.m_fieldSet = INTERVAL_FIELD_YEAR;
        }
        return status;
    }
    if ('-' != *p)
        return INTERVAL_PARSE_INVALID;
    ++p;
    std::uint32_t month = 0;
    const std::uint32_t monthDigits = ReadDigits(p, end, 2, month);
    if ((0 == monthDigits) || (monthDigits > 2) || (p != end) || (month > 11))
        return INTERVAL_PARSE_INVALID;
    out_interval.m_year = year;
    out_interval.m_month = month;
    out_interval.m_isSingleField = false;
    out_interval.m_fieldSet = INTERVAL_FIELD_YEAR | INTERVAL_FIELD_MONTH;
    return status;
}

IntervalParseStatus DateTimeTypesConversion::ParseIntervalString(const char* in_text, std::uint32_t in_length,
                                                                 ParsedDayTimeInterval& out_interval,
                                                                 IntervalTypeCode in_kind,
                                                                 LazyIntervalParser* io_parser,
                                                                 std::int16_t in_defaultSecondsPrecision)
{
    IntervalData literal;
    if (!ParseLiteral(in_text, in_length, io_parser, literal))
        return ParseDayTimeIntervalValue(in_text, in_length, out_interval, in_kind,
                                         in_defaultSecondsPrecision);
    if (literal.m_type != in_kind)
        return INTERVAL_PARSE_INVALID;
    const std::int16_t secondsPrecision =
        literal.m_hasFractionalPrecision ? literal.m_fractionalPrecision : in_defaultSecondsPrecision;
    const IntervalParseStatus status = ParseDayTimeIntervalValue(
        literal.m_value->data(), static_cast<std::uint32_t>(literal.m_value->size()), out_interval, in_kind,
        secondsPrecision);
    // The sign before the quotes counts; one inside them does not.
    out_interval.m_isNegative = literal.m_isNegative;
    out_interval.m_literalLeadingPrecision = LiteralLeadingPrecision(literal);
    out_interval.m_hasLiteralLeadingPrecision = literal.m_hasLeadingPrecision;
    out_interval.m_literalSecondsPrecision =
        static_cast<std::uint16_t>(ClampSecondsPrecision(secondsPrecision));
    out_interval.m_hasLiteralSecondsPrecision = literal.m_hasFractionalPrecision;
    // Every field after the leading one must lie within its clock range.
    const std::uint32_t lowerFields = FieldsOf(in_kind) & ~(1U << FirstField(FieldsOf(in_kind)));
    if (((lowerFields & INTERVAL_FIELD_HOUR) && (out_interval.m_hour > 23)) ||
        ((lowerFields & INTERVAL_FIELD_MINUTE) && (out_interval.m_minute > 59)) ||
        ((lowerFields & INTERVAL_FIELD_SECOND) && (out_interval.m_second > 59)))
    {
        return INTERVAL_PARSE_INVALID;
    }
    return CheckLiteral(status, literal.m_type, in_kind, out_interval.m_fieldSet);
}

IntervalParseStatus
DateTimeTypesConversion::ParseYearMonthIntervalString(const char* in_text, std::uint32_t in_length,
                                                      ParsedYearMonthInterval& out_interval,
                                                      IntervalTypeCode in_kind, LazyIntervalParser* io_parser)
{
    IntervalData literal;
    if (!ParseLiteral(in_text, in_length, io_parser, literal))
        return ParseYearMonthIntervalValue(in_text, in_length, out_interval, in_kind);
    if (literal.m_type != in_kind)
        return INTERVAL_PARSE_INVALID;
    const IntervalParseStatus status = ParseYearMonthIntervalValue(
        literal.m_value->data(), static_cast<std::uint32_t>(literal.m_value->size()), out_interval, in_kind);
    out_interval.m_isNegative = literal.m_isNegative;
    out_interval.m_literalLeadingPrecision = LiteralLeadingPrecision(literal);
    out_interval.m_hasLiteralLeadingPrecision = literal.m_hasLeadingPrecision;
    return CheckLiteral(status, literal.m_type, in_kind, out_interval.m_fieldSet);
}

void DateTimeTypesConversion::PostIntervalParseResult(std::int32_t in_status,
                                                      IConversionListener& in_listener)
{
    switch (in_status)
    {
    case INTERVAL_PARSE_INVALID:
        PostInvalidCharValForCast(in_listener);
        break;
    case INTERVAL_PARSE_FRACTION_OVERFLOW:
        PostIntervalFieldOverflow(in_listener, OVERFLOW_UNKNOWN);
        break;
    case INTERVAL_PARSE_LEADING_OVERFLOW_NEGATIVE:
    case INTERVAL_PARSE_DROPPED_NEGATIVE:
        PostIntervalFieldOverflow(in_listener, OVERFLOW_TOO_SMALL);
        break;
    case INTERVAL_PARSE_LEADING_OVERFLOW:
    case INTERVAL_PARSE_DROPPED:
        PostIntervalFieldOverflow(in_listener, OVERFLOW_TOO_LARGE);
        break;
    default:
        break;
    }
}

void DateTimeTypesConversion::PostIntervalConversionStatus(std::int32_t in_status,
                                                           IConversionListener& in_listener)
{
    switch (in_status)
    {
    case INTERVAL_PARSE_DROPPED_NEGATIVE:
        PostFractionalTruncation(in_listener, FRAC_TRUNC_ROUNDED_UP);
        break;
    case INTERVAL_PARSE_DROPPED:
        PostFractionalTruncation(in_listener, FRAC_TRUNC_ROUNDED_DOWN);
        break;
    default:
        PostIntervalParseResult(in_status, in_listener);
        break;
    }
}

namespace
{
// What an interval text gives for a kind: the status to report and, unless the value is lost, the folded
// fields, the fraction at the seconds precision and the sign.
struct IntervalText
{
    IntervalParseStatus m_status = INTERVAL_PARSE_OK;
    // Nothing of the value may be written (a kind with seconds that failed to parse, a leading field beyond
    // its precision or above 999999999).
    bool m_isLost = false;
    IntervalValue m_value;
};

IntervalText ReadIntervalText(const char* in_text, std::uint32_t in_length, IntervalTypeCode in_kind,
                              std::int16_t in_secondsPrecision, std::uint32_t in_leadingPrecision,
                              LazyIntervalParser* io_parser)
{
    IntervalText result;
    const IntervalKindInfo& kind = GetIntervalKind(in_kind);
    const bool hasSeconds = HasSecondsField(in_kind);
    std::uint64_t parsed[4] = {};
    std::uint32_t fraction = 0;
    std::uint32_t fractionDigits = 0;
    bool isNegative = false;
    bool hasLiteralLeading = false;
    std::uint32_t literalLeading = 0;
    bool hasLiteralSeconds = false;
    std::int16_t literalSeconds = 0;
    bool isSingleField = true;
    IntervalParseStatus status;
    if (kind.m_isYearMonth)
    {
        ParsedYearMonthInterval value;
        status = DateTimeTypesConversion::ParseYearMonthIntervalString(in_text, in_length, value, in_kind,
                                                                       io_parser);
        parsed[0] = value.m_year;
        parsed[1] = value.m_month;
        isNegative = value.m_isNegative;
        hasLiteralLeading = value.m_hasLiteralLeadingPrecision;
        literalLeading = value.m_literalLeadingPrecision;
        isSingleField = value.m_isSingleField;
    }
    else
    {
        ParsedDayTimeInterval value;
        status =
            DateTimeTypesConversion::ParseIntervalString(in_text, in_length, value, in_kind, io_parser,
                                                         hasSeconds ? in_secondsPrecision : std::int16_t{0});
        parsed[0] = value.m_day;
        parsed[1] = value.m_hour;
        parsed[2] = value.m_minute;
        parsed[3] = value.m_second;
        fraction = value.m_fraction;
        fractionDigits = value.m_fractionDigits;
        isNegative = value.m_isNegative;
        hasLiteralLeading = value.m_hasLiteralLeadingPrecision;
        literalLeading = value.m_literalLeadingPrecision;
        hasLiteralSeconds = value.m_hasLiteralSecondsPrecision;
        literalSeconds = static_cast<std::int16_t>(value.m_literalSecondsPrecision);
    }

    const auto lost = [&result](IntervalParseStatus in_status)
    {
        result.m_status = in_status;
        result.m_isLost = true;
        return result;
    };
    // A failed parse of a kind with seconds keeps nothing; one without seconds gives the positive zero.
    if ((INTERVAL_PARSE_OK != status) && hasSeconds)
        return lost(status);
    std::uint64_t folded[4] = {};
    if (INTERVAL_PARSE_OK != status)
        isNegative = false;
    else
    {
        bool dropped = false;
        FoldFields(parsed, kind.m_isYearMonth ? YEAR_MONTH_UNITS : DAY_TIME_UNITS, kind.m_fields, folded,
                   dropped);
        if (INTERVAL_TYPE_YEAR == in_kind)
            dropped = !isSingleField;
        if (!hasSeconds && (0 != fraction))
            dropped = true;

        const std::uint64_t leading = folded[FirstField(kind.m_fields)];
        const std::uint32_t leadingDigits = NumberConverter::CountUInt64Digits(leading);
        bool fractionCut = false;
        if (hasLiteralLeading && (leadingDigits > literalLeading))
        {
            if (hasSeconds)
                return lost(LeadingOverflow(isNegative));
            status = LeadingOverflow(isNegative);
        }
        else
        {
            if (hasSeconds && hasLiteralSeconds)
                ReduceFraction(fraction, fractionDigits, literalSeconds, fractionCut);
            if (leadingDigits > in_leadingPrecision)
                return lost(LeadingOverflow(isNegative));
            if (dropped)
                status = isNegative ? INTERVAL_PARSE_DROPPED_NEGATIVE : INTERVAL_PARSE_DROPPED;
        }
        if (leading > TDW_INTERVAL_MAX_LEADING)
            return lost(INTERVAL_PARSE_INVALID);
        if (hasSeconds)
        {
            ReduceFraction(fraction, fractionDigits, in_secondsPrecision, fractionCut);
            if (fractionCut)
                status = isNegative ? INTERVAL_PARSE_DROPPED_NEGATIVE : INTERVAL_PARSE_DROPPED;
        }
    }
    result.m_status = status;
    for (int i = 0; i < 4; ++i)
        result.m_value.m_fields[i] = static_cast<std::uint32_t>(folded[i]);
    result.m_value.m_fraction = fraction;
    result.m_value.m_isNegative = isNegative;
    return result;
}
} // namespace

void DateTimeTypesConversion::ConvertCharToInterval(
    const char* in_text, std::uint32_t in_length, IntervalTypeCode in_kind, void* out_target,
    std::int32_t* io_targetLength, std::int16_t in_secondsPrecision, std::uint32_t in_leadingPrecision,
    IConversionListener& in_listener, LazyIntervalParser* io_parser)
{
    *io_targetLength = static_cast<std::int32_t>(sizeof(SQL_INTERVAL_STRUCT));
    const IntervalText text =
        ReadIntervalText(in_text, in_length, in_kind, in_secondsPrecision, in_leadingPrecision, io_parser);
    PostIntervalConversionStatus(text.m_status, in_listener);
    // A lost value is written as the all-zero structure, its type included.
    SQL_INTERVAL_STRUCT result;
    std::memset(&result, 0, sizeof(result));
    if (!text.m_isLost)
    {
        result = MakeIntervalStruct(in_kind, text.m_value.m_isNegative);
        SetIntervalFields(result, in_kind, text.m_value);
    }
    StoreIntervalStruct(out_target, result);
}

void DateTimeTypesConversion::ConvertCharToSqlInterval(
    const char* in_text, std::uint32_t in_length, IntervalTypeCode in_kind, void* out_target,
    std::int32_t* io_targetLength, std::int16_t in_secondsPrecision, std::uint32_t in_leadingPrecision,
    IConversionListener& in_listener, LazyIntervalParser* io_parser)
{
    *io_targetLength = IntervalImageSize(in_kind);
    const IntervalText text =
        ReadIntervalText(in_text, in_length, in_kind, in_secondsPrecision, in_leadingPrecision, io_parser);
    // A parameter is never sent with a part of its value lost: every status refuses it, nothing written.
    if ((INTERVAL_PARSE_OK != text.m_status) || text.m_isLost)
    {
        PostIntervalParseResult(text.m_status, in_listener);
        return;
    }
    StoreIntervalValue(out_target, in_kind, text.m_value);
}
} // namespace Velmo::Support
