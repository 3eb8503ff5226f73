// Interval parameters (the application's SQL_INTERVAL_STRUCT) into text, number and interval values.
#include "Support/TypedDataWrapper/ConversionFunctors/CToSqlConversion.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/ConversionFunctors/CToSqlFunctors.h"
#include "Support/TypedDataWrapper/ConversionFunctors/ConversionHelpers.h"
#include "Support/TypedDataWrapper/ConversionFunctors/DateTimeTypesConversion.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/TDWDateTimeUtilities.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWIntervalTypes.h"
#include "Tools/Abort.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace Velmo::Support
{
namespace
{
constexpr std::uint32_t MAX_FRACTION = 999999999;

// A code that names no interval kind is a caller's fault: it ends the process where it enters a kernel
// instead of becoming a field index past IntervalValue::m_fields.
void RequireIntervalKind(IntervalTypeCode in_kind)
{
    if ((in_kind < 0) || (static_cast<std::size_t>(in_kind) >= INTERVAL_KINDS.size()))
        VELMO_FATAL("Not an interval kind: %d", static_cast<int>(in_kind));
}

// The kind's field mask, never empty and never past the last field.
std::uint32_t FieldsOf(IntervalTypeCode in_kind)
{
    RequireIntervalKind(in_kind);
    const std::uint32_t fields = GetIntervalKind(in_kind).m_fields;
    if ((0 == fields) || (fields >= (1U << std::extent_v<decltype(IntervalValue::m_fields)>)))
        VELMO_FATAL("Interval kind %d has no field an interval value holds: 0x%x", static_cast<int>(in_kind),
                    fields);
    return fields;
}

int FirstField(IntervalTypeCode in_kind)
{
    return std::countr_zero(FieldsOf(in_kind));
}

int LastField(IntervalTypeCode in_kind)
{
    return 31 - std::countl_zero(FieldsOf(in_kind));
}

// The fields of a well-formed interval: the leading one at most 999999999, the others within their unit
// (month 11, hour 23, minute and second 59) and the fraction at most nine digits.
bool IsInRange(const IntervalValue& in_value, IntervalTypeCode in_kind)
{
    const int first = FirstField(in_kind);
    const IntervalKindInfo& kind = GetIntervalKind(in_kind);
    constexpr std::uint32_t DAY_TIME_BOUNDS[4] = {0, 23, 59, 59};
    if (in_value.m_fields[first] > TDW_INTERVAL_MAX_LEADING)
        return false;
    for (int i = first + 1; i <= LastField(in_kind); ++i)
    {
        if (in_value.m_fields[i] > (kind.m_isYearMonth ? 11U : DAY_TIME_BOUNDS[i]))
            return false;
    }
    return !HasSecondsField(in_kind) || (in_value.m_fraction <= MAX_FRACTION);
}

// A fraction at the source's seconds precision needs more digits than that precision gives (at precision
// 0 every fraction but 0 does).
bool IsFractionTooLong(const IntervalValue& in_value, std::int16_t in_secondsPrecision)
{
    return in_value.m_fraction >= velmo_pow10(ClampSecondsPrecision(in_secondsPrecision));
}
} // namespace

CIntervalToSqlTextFunctor CIntervalToSqlTextFunctor::Make(const CToSqlFunctorInputs& in_inputs)
{
    CIntervalToSqlTextFunctor functor;
    functor.m_kind = IntervalKindOfType(in_inputs.m_sourceType);
    RequireIntervalKind(functor.m_kind);
    // No leading field in range has more than nine digits, so a larger precision would only pad.
    functor.m_state.m_leadingPrecision = std::min<std::uint32_t>(in_inputs.m_sourceLeadingPrecision, 9);
    functor.m_state.m_secondsPrecision = HasSecondsField(functor.m_kind)
                                             ? ClampSecondsPrecision(in_inputs.m_sourcePrecision)
                                             : std::int16_t{0};
    functor.m_state.m_pad = in_inputs.ReadSetting(&IConversionSettings::IsPadLeadingIntervalField);
    // The longest text and one more: sign, leading digits, two digits and a separator for each further
    // field, the point and the fraction digits.
    const std::uint32_t fields =
        static_cast<std::uint32_t>(std::popcount(GetIntervalKind(functor.m_kind).m_fields));
    const std::uint32_t fraction = (functor.m_state.m_secondsPrecision > 0)
                                       ? 1 + static_cast<std::uint32_t>(functor.m_state.m_secondsPrecision)
                                       : 0;
    functor.m_state.m_text =
        MakeSqlTextTarget(in_inputs, 2 + functor.m_state.m_leadingPrecision + 3 * (fields - 1) + fraction);
    return functor;
}

std::uint32_t RescaleIntervalFraction(std::uint32_t in_fraction, std::int16_t in_sourcePrecision,
                                      std::int16_t in_targetPrecision, IConversionListener& in_listener)
{
    std::uint64_t result = in_fraction;
    bool failed = false;
    if ((in_sourcePrecision < 0) || (in_targetPrecision < 0))
        failed = true;
    else if ((0 == in_sourcePrecision) || (0 == in_targetPrecision))
    {
        failed = (0 != in_fraction);
        result = 0;
    }
    else if (in_sourcePrecision > in_targetPrecision)
    {
        const std::uint64_t divisor =
            GetPowerOfTen(static_cast<std::uint32_t>(in_sourcePrecision - in_targetPrecision));
        failed = (0 != in_fraction % divisor);
        result = in_fraction / divisor;
    }
    else if (in_sourcePrecision < in_targetPrecision)
    {
        const std::uint64_t factor =
            GetPowerOfTen(static_cast<std::uint32_t>(in_targetPrecision - in_sourcePrecision));
        result = in_fraction * factor;
        failed = (factor > std::numeric_limits<std::uint32_t>::max()) ||
                 (result > std::numeric_limits<std::uint32_t>::max());
    }
    if (failed)
    {
        PostIntervalFieldOverflow(in_listener, OVERFLOW_UNKNOWN);
        return 0;
    }
    return static_cast<std::uint32_t>(result);
}

void CToSqlConversion::ConvertCIntervalToSqlText(const IntervalValue& in_value, IntervalTypeCode in_kind,
                                                 const CIntervalTextState& in_state, void* out_target,
                                                 std::int32_t* io_targetLength,
                                                 IConversionListener& in_listener)
{
    if (!IsInRange(in_value, in_kind))
    {
        PostIntervalFieldOverflow(in_listener, OVERFLOW_UNKNOWN);
        return;
    }
    if (NumberConverter::CountUInt32Digits(in_value.m_fields[FirstField(in_kind)]) >
        in_state.m_leadingPrecision)
    {
        in_listener.PostResult(*ConversionResult::MAKE_INVALID_LEADING_PRECISION());
        return;
    }
    // A fraction the seconds precision cannot show is written as zeros and reported.
    const bool isFractionTooLong =
        HasSecondsField(in_kind) && IsFractionTooLong(in_value, in_state.m_secondsPrecision);
    char text[DateTimeTypesConversion::INTERVAL_TEXT_CAPACITY];
    std::int32_t pointIndex = 0;
    const std::int32_t length = DateTimeTypesConversion::FormatIntervalText(
        in_value, in_kind, in_state.m_leadingPrecision, in_state.m_secondsPrecision, in_state.m_pad, text,
        pointIndex);
    if (WriteSqlText(text, length, in_state.m_text, out_target, io_targetLength, in_listener,
                     *ConversionResult::MAKE_STR_RIGHT_TRUNC_ERR()) &&
        isFractionTooLong)
    {
        in_listener.PostResult(*ConversionResult::MAKE_INVALID_FRACTIONAL_PRECISION());
    }
}

void CToSqlConversion::ConvertCIntervalToSqlNumber(const IntervalValue& in_value, IntervalTypeCode in_kind,
                                                   TDWType in_target, const NumberToSqlState& in_state,
                                                   void* out_target, std::int32_t* io_targetLength,
                                                   IConversionListener& in_listener)
{
    const std::int32_t size = static_cast<std::int32_t>(SqlValueSize(in_target));
    *io_targetLength = size;
    const std::uint32_t field = in_value.m_fields[FirstField(in_kind)];
    const bool hasFraction = HasSecondsField(in_kind);
    CIntegerKind integerKind;
    if (IntegerKindOfType(in_target, integerKind))
    {
        // The whole seconds; a fraction they cannot keep is reported, as for every number into an integer.
        std::int32_t length = size;
        if (DateTimeTypesConversion::ConvertIntervalToInteger(field, in_value.m_isNegative, integerKind,
                                                              out_target, &length, in_listener) &&
            hasFraction && (0 != in_value.m_fraction))
        {
            in_listener.PostResult(*ConversionResult::MAKE_STR_RIGHT_TRUNC_ERR());
        }
        return;
    }

    // NUMERIC and DECIMAL: the integer digits the column keeps; a zero field always fits.
    const std::int32_t integerDigits = (in_state.m_targetPrecision > in_state.m_targetScale)
                                           ? in_state.m_targetPrecision - in_state.m_targetScale
                                           : 0;
    const std::int16_t secondsPrecision = hasFraction ? ClampSecondsPrecision(in_state.m_sourcePrecision) : 0;
    if (hasFraction && IsFractionTooLong(in_value, secondsPrecision))
    {
        PostIntervalFieldOverflow(in_listener, OVERFLOW_UNKNOWN);
        return;
    }
    if ((0 != field) &&
        (static_cast<std::int32_t>(NumberConverter::CountUInt32Digits(field)) > integerDigits))
    {
        PostNumericOutOfRange(in_listener, OVERFLOW_UNKNOWN);
        return;
    }
    // Below 10^18: the seconds at most 4294967295 times 10^9 plus the fraction.
    TDWExactNumericType value(field * velmo_pow10(secondsPrecision) + in_value.m_fraction,
                              std::int32_t{secondsPrecision},
                              static_cast<std::int16_t>(in_value.m_isNegative ? -1 : 1));
    if (hasFraction && (secondsPrecision != in_state.m_targetScale))
    {
        // The fraction digits the column's scale drops must be zeros.
        bool dropped = true;
        try
        {
            dropped = value.SetScale(in_state.m_targetScale);
        }
        catch (const ErrorException&)
        {
        }
        if (dropped)
        {
            PostNumericOutOfRange(in_listener, OVERFLOW_UNKNOWN);
            return;
        }
    }
    StoreValue(out_target, value);
}

void CToSqlConversion::ConvertCIntervalToSqlInterval(const IntervalValue& in_value,
                                                     IntervalTypeCode in_sourceKind,
                                                     IntervalTypeCode in_targetKind,
                                                     const CIntervalToIntervalState& in_state,
                                                     void* out_target, std::int32_t* io_targetLength,
                                                     IConversionListener& in_listener)
{
    RequireIntervalKind(in_sourceKind);
    RequireIntervalKind(in_targetKind);
    *io_targetLength = IntervalImageSize(in_targetKind);
    const IntervalReexpression reexpressed = ReexpressInterval(in_value, in_sourceKind, in_targetKind);
    if (reexpressed.m_isDropped)
        PostIntervalFieldOverflow(in_listener, OVERFLOW_UNKNOWN);

    IntervalValue result;
    result.m_isNegative = in_value.m_isNegative;
    for (int i = 0; i < 4; ++i)
        result.m_fields[i] = static_cast<std::uint32_t>(reexpressed.m_fields[i]);
    // A leading field counted in a finer unit than the source's must fit the column; any leading field must
    // fit 32 bits.
    const int first = FirstField(in_targetKind);
    const std::uint64_t leading = reexpressed.m_fields[first];
    const bool isComputed = first > FirstField(in_sourceKind);
    if ((leading > std::numeric_limits<std::uint32_t>::max()) ||
        (isComputed && (NumberConverter::CountUInt64Digits(leading) > in_state.m_targetLeadingPrecision)))
    {
        PostIntervalFieldOverflow(in_listener, OVERFLOW_UNKNOWN);
        result.m_fields[first] = 0;
    }
    if (HasSecondsField(in_sourceKind) && HasSecondsField(in_targetKind))
    {
        result.m_fraction = RescaleIntervalFraction(in_value.m_fraction, in_state.m_sourceSecondsPrecision,
                                                    in_state.m_targetSecondsPrecision, in_listener);
    }
    StoreIntervalValue(out_target, in_targetKind, result);
    if (NumberConverter::CountUInt32Digits(result.m_fields[first]) > in_state.m_targetLeadingPrecision)
        PostIntervalFieldOverflow(in_listener, OverflowBySign(!in_value.m_isNegative));
}
} // namespace Velmo::Support
