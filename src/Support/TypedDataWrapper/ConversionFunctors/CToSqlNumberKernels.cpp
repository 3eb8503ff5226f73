// Number parameters (C BIT, C NUMERIC, the C integers, C FLOAT and C DOUBLE) into text, number and interval
// values.
#include "Support/TypedDataWrapper/ConversionFunctors/CToSqlConversion.h"

#include "Support/NumberConverter.h"
#include "Support/PlatformAbstraction/EncodingInfo.h"
#include "Support/PlatformAbstraction/WideStringConverter.h"
#include "Support/TypedDataWrapper/ConversionFunctors/CToSqlFunctors.h"
#include "Support/TypedDataWrapper/ConversionFunctors/ConversionHelpers.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWIntervalTypes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string>

namespace Velmo::Support
{
namespace
{
// The interval fields these kernels write: the leading field first, then (INTERVAL SECOND) the fraction; the
// sign byte after them.
constexpr std::size_t LEADING_FIELD_OFFSET = offsetof(TDWSingleFieldInterval, m_value);
constexpr std::size_t FRACTION_FIELD_OFFSET = offsetof(TDWSecondInterval, m_fraction);

std::size_t SignOffset(bool in_isSecond)
{
    return in_isSecond ? offsetof(TDWSecondInterval, m_isNegative)
                       : offsetof(TDWSingleFieldInterval, m_isNegative);
}

void StoreAt(void* out_target, std::size_t in_offset, std::uint32_t in_value)
{
    std::memcpy(static_cast<unsigned char*>(out_target) + in_offset, &in_value, sizeof(in_value));
}

void StoreSign(void* out_target, bool in_isSecond, bool in_isNegative)
{
    static_cast<unsigned char*>(out_target)[SignOffset(in_isSecond)] = in_isNegative ? 1 : 0;
}

// The low bytes of a two's-complement value (the machine is little-endian).
void StoreIntegerBits(void* out_target, CIntegerKind in_kind, std::uint64_t in_bits)
{
    std::memcpy(out_target, &in_bits, static_cast<std::size_t>(SizeOf(in_kind)));
}

bool IsSignedKind(CIntegerKind in_kind)
{
    return 0 == (static_cast<int>(in_kind) % 2);
}

// Decimal digits of the largest magnitude of a kind.
std::uint32_t DigitsOf(CIntegerKind in_kind)
{
    constexpr std::uint32_t DIGITS[] = {3, 3, 5, 5, 10, 10, 19, 20};
    return DIGITS[static_cast<int>(in_kind)];
}

// The longest text of a number of up to in_digits digits read with a scale: sign, digits and the zeros of a
// negative scale, or a point, a leading zero and at least as many digits as a positive scale.
std::uint32_t LongestNumberText(std::uint32_t in_digits, bool in_isSigned, std::int32_t in_scale)
{
    const std::uint32_t sign = in_isSigned ? 1 : 0;
    if (in_scale <= 0)
        return sign + in_digits + static_cast<std::uint32_t>(-in_scale);
    return sign + std::max(in_digits, static_cast<std::uint32_t>(in_scale)) + 2;
}

double ToDouble(IntegerValue in_value)
{
    const double magnitude = static_cast<double>(in_value.m_magnitude);
    return in_value.m_isNegative ? -magnitude : magnitude;
}

TDWExactNumericType MakeExact(IntegerValue in_value, std::int32_t in_scale)
{
    return TDWExactNumericType(in_value.m_magnitude, in_scale, in_value.m_isNegative ? -1 : 1);
}

// NaN and the infinities have no value in these targets.
bool RefuseSpecialValue(double in_value, IConversionListener& in_listener)
{
    if (std::isnan(in_value))
        PostNumericOutOfRange(in_listener, OVERFLOW_UNKNOWN);
    else if (std::isinf(in_value))
        PostNumericOutOfRange(in_listener, OverflowBySign(in_value > 0.0));
    else
        return false;
    return true;
}

// An INTERVAL SECOND from an integer read without a scale: its digits must fit the leading precision and
// its magnitude 999999999; the fraction is not written.
void ConvertIntegerToSqlSecondInterval(IntegerValue in_value, std::uint32_t in_leadingPrecision,
                                       void* out_target, IConversionListener& in_listener)
{
    if ((NumberConverter::CountUInt64Digits(in_value.m_magnitude) > in_leadingPrecision) ||
        (in_value.m_magnitude > TDW_INTERVAL_MAX_LEADING))
    {
        PostIntervalFieldOverflow(in_listener, OverflowBySign(!in_value.m_isNegative));
        return;
    }
    // The whole value, so that a holder used before keeps no fraction of an earlier one.
    StoreAt(out_target, LEADING_FIELD_OFFSET, static_cast<std::uint32_t>(in_value.m_magnitude));
    StoreAt(out_target, FRACTION_FIELD_OFFSET, 0);
    StoreSign(out_target, true, in_value.m_isNegative);
}

void ConvertExactNumericToSqlApprox(const TDWExactNumericType& in_value, bool in_isDouble, void* out_target,
                                    IConversionListener& in_listener)
{
    bool overflow = false;
    if (in_isDouble)
    {
        const double value = in_value.GetDouble(overflow);
        StoreValue(out_target, overflow ? 0.0 : value);
    }
    else
    {
        const float value = in_value.GetFloat(overflow);
        StoreValue(out_target, overflow ? 0.0F : value);
    }
    if (overflow)
        PostNumericOutOfRange(in_listener, OverflowBySign(in_value.IsNonNegative()));
}

// A number into a NUMERIC or DECIMAL column: stored when it fits the column's precision and scale.
void StoreSqlExact(TDWExactNumericType in_value, const NumberToSqlState& in_state, void* out_target,
                   IConversionListener& in_listener)
{
    if (CToSqlConversion::AdjustExactNumeric(in_value, in_state.m_targetPrecision, in_state.m_targetScale,
                                             in_listener))
        StoreValue(out_target, in_value);
}

// The exact value an application means by a finite C FLOAT (in_isReal) or C DOUBLE: the shortest decimal text
// that reads back as the same float or double. Digits beyond that text belong to the binary form, not to the
// application: 0.1 is 0.1, while all three digits of 1.25 are the application's.
TDWExactNumericType ShortestExactValue(double in_value, bool in_isReal)
{
    char text[32];
    const std::to_chars_result written =
        in_isReal ? std::to_chars(text, text + sizeof(text), static_cast<float>(in_value))
                  : std::to_chars(text, text + sizeof(text), in_value);
    return TDWExactNumericType(text, static_cast<std::size_t>(written.ptr - text), false);
}
} // namespace

IntegerValue CToSqlConversion::LoadIntegerValue(const void* in_source, CIntegerKind in_kind) noexcept
{
    switch (in_kind)
    {
    case CIntegerKind::INT8:
        return IntegerValue::Of(LoadValue<std::int8_t>(in_source));
    case CIntegerKind::UINT8:
        return IntegerValue::Of(LoadValue<std::uint8_t>(in_source));
    case CIntegerKind::INT16:
        return IntegerValue::Of(LoadValue<std::int16_t>(in_source));
    case CIntegerKind::UINT16:
        return IntegerValue::Of(LoadValue<std::uint16_t>(in_source));
    case CIntegerKind::INT32:
        return IntegerValue::Of(LoadValue<std::int32_t>(in_source));
    case CIntegerKind::UINT32:
        return IntegerValue::Of(LoadValue<std::uint32_t>(in_source));
    case CIntegerKind::INT64:
        return IntegerValue::Of(LoadValue<std::int64_t>(in_source));
    case CIntegerKind::UINT64:
        break;
    }
    return IntegerValue::Of(LoadValue<std::uint64_t>(in_source));
}

// ---- Functor state.

SqlTextTarget MakeSqlTextTarget(const CToSqlFunctorInputs& in_inputs, std::uint32_t in_longestText)
{
    SqlTextTarget target;
    target.m_isWide = IsWideSqlCharacterType(in_inputs.m_targetType);
    target.m_encoding = in_inputs.m_targetEncoding;
    const std::uint32_t unit = target.m_isWide ? EncodingInfo::GetNumBytesInCodeUnit(target.m_encoding) : 1;
    target.m_maxTargetSize = std::min(in_inputs.m_targetLength, in_longestText) * unit;
    return target;
}

NumberTextTarget MakeNumberTextTarget(const CToSqlFunctorInputs& in_inputs, std::uint32_t in_longestText,
                                      std::uint32_t in_wideExtra)
{
    NumberTextTarget target;
    const bool isWide = IsWideSqlCharacterType(in_inputs.m_targetType);
    static_cast<SqlTextTarget&>(target) =
        MakeSqlTextTarget(in_inputs, in_longestText + (isWide ? in_wideExtra : 0));
    target.m_keepLeadingZero = in_inputs.ReadSetting(&IConversionSettings::IsKeepNumStringLeadingZero);
    target.m_truncateZero = in_inputs.ReadSetting(&IConversionSettings::IsTruncateNumStringZero);
    return target;
}

NumberToSqlState MakeNumberToSqlState(const CToSqlFunctorInputs& in_inputs)
{
    return {in_inputs.m_sourceScale, in_inputs.m_sourcePrecision, in_inputs.m_targetPrecision,
            in_inputs.m_targetScale, in_inputs.m_targetLength};
}

std::uint32_t LongestCNumericText(const CToSqlFunctorInputs& in_inputs)
{
    // A SQL_NUMERIC_STRUCT magnitude has at most 39 digits.
    return std::max<std::uint32_t>(136, LongestNumberText(39, true, in_inputs.m_sourceScale));
}

IntegerToSqlTextFunctor IntegerToSqlTextFunctor::Make(const CToSqlFunctorInputs& in_inputs)
{
    IntegerToSqlTextFunctor functor;
    IntegerKindOfType(in_inputs.m_sourceType, functor.m_sourceKind);
    functor.m_scale = (SizeOf(functor.m_sourceKind) <= 2) ? in_inputs.m_sourceScale : std::int16_t{0};
    functor.m_text =
        MakeNumberTextTarget(in_inputs,
                             LongestNumberText(DigitsOf(functor.m_sourceKind),
                                               IsSignedKind(functor.m_sourceKind), functor.m_scale),
                             1);
    return functor;
}

void IntegerToSqlTextFunctor::operator()(const void* in_source, std::int32_t, void* out_target,
                                         std::int32_t* io_targetLength,
                                         IConversionListener& in_listener) const
{
    CToSqlConversion::WriteExactNumericText(
        MakeExact(CToSqlConversion::LoadIntegerValue(in_source, m_sourceKind), m_scale), m_text, out_target,
        io_targetLength, in_listener);
}

IntegerToSqlValueFunctor IntegerToSqlValueFunctor::Make(const CToSqlFunctorInputs& in_inputs)
{
    IntegerToSqlValueFunctor functor;
    IntegerKindOfType(in_inputs.m_sourceType, functor.m_sourceKind);
    functor.m_target = in_inputs.m_targetType;
    functor.m_isUncheckedByte = (TDW_C_TINYINT == in_inputs.m_sourceType);
    functor.m_state = MakeNumberToSqlState(in_inputs);
    if (SizeOf(functor.m_sourceKind) > 2)
        functor.m_state.m_sourceScale = 0;
    return functor;
}

CNumericToSqlValueFunctor CNumericToSqlValueFunctor::Make(const CToSqlFunctorInputs& in_inputs)
{
    return {in_inputs.m_targetType, MakeNumberToSqlState(in_inputs)};
}

void BitToSqlTextFunctor::operator()(const void* in_source, std::int32_t, void* out_target,
                                     std::int32_t* io_targetLength, IConversionListener& in_listener) const
{
    const char digit = (0 != LoadValue<std::uint8_t>(in_source)) ? '1' : '0';
    const std::uint32_t size = MaxTargetSize(0);
    *io_targetLength = static_cast<std::int32_t>(size);
    if (!m_isWide)
        *static_cast<char*>(out_target) = digit;
    else if (!GetPlatformStringConverter().ConvertFromASCIIString(
                 &digit, 1, out_target, static_cast<std::int32_t>(size), m_targetEncoding, false))
    {
        std::memset(out_target, 0, size);
        PostNumericOutOfRange(in_listener, OVERFLOW_UNKNOWN);
    }
}

// ---- Text.

bool CToSqlConversion::WriteSqlText(const char* in_text, std::int32_t in_length,
                                    const SqlTextTarget& in_target, void* out_target,
                                    std::int32_t* io_targetLength, IConversionListener& in_listener,
                                    const ConversionResult& in_tooLong)
{
    const std::uint32_t unit =
        in_target.m_isWide ? EncodingInfo::GetNumBytesInCodeUnit(in_target.m_encoding) : 1;
    const std::uint64_t needed = static_cast<std::uint64_t>(in_length) * unit;
    *io_targetLength = static_cast<std::int32_t>(std::min<std::uint32_t>(
        in_target.m_maxTargetSize, static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())));
    if (needed > in_target.m_maxTargetSize)
    {
        in_listener.PostResult(in_tooLong);
        return false;
    }
    if (!in_target.m_isWide)
        std::memcpy(out_target, in_text, static_cast<std::size_t>(in_length));
    else if (!GetPlatformStringConverter().ConvertFromASCIIString(in_text, in_length, out_target,
                                                                  static_cast<std::int32_t>(needed),
                                                                  in_target.m_encoding, false))
    {
        in_listener.PostResult(in_tooLong);
        return false;
    }
    *io_targetLength = static_cast<std::int32_t>(needed);
    return true;
}

void CToSqlConversion::WriteExactNumericText(const TDWExactNumericType& in_value,
                                             const NumberTextTarget& in_text, void* out_target,
                                             std::int32_t* io_targetLength, IConversionListener& in_listener)
{
    std::int32_t length = 0;
    NumericTypesConversion::ConvertExactNumericToChar(
        in_value, nullptr, &length, in_listener, in_text.m_keepLeadingZero, in_text.m_truncateZero, false);
    // Two characters of slack keep the text kernel from its lone-zero form for a value below 1.
    std::string text(static_cast<std::size_t>(length) + 2, '\0');
    std::int32_t written = length + 2;
    NumericTypesConversion::ConvertExactNumericToChar(in_value, text.data(), &written, in_listener,
                                                      in_text.m_keepLeadingZero, in_text.m_truncateZero,
                                                      false);
    WriteSqlText(text.data(), written, in_text, out_target, io_targetLength, in_listener,
                 *ConversionResult::MAKE_STR_RIGHT_TRUNC_ERR());
}

void CToSqlConversion::WriteApproxNumericText(double in_value, bool in_isReal,
                                              const NumberTextTarget& in_text, void* out_target,
                                              std::int32_t* io_targetLength, IConversionListener& in_listener)
{
    char text[NumberConverter::FLOATING_POINT_BUFFER_SIZE];
    const std::int32_t length =
        NumberConverter::ConvertShortestDoubleToCharArray(in_value, in_isReal, text, sizeof(text));
    WriteSqlText(text, length, in_text, out_target, io_targetLength, in_listener,
                 *ConversionResult::MAKE_STR_RIGHT_TRUNC_ERR());
}

// ---- Numbers into values.

void CToSqlConversion::ConvertBitToSqlValue(std::uint8_t in_bit, TDWType in_target,
                                            const NumberToSqlState& in_state, void* out_target,
                                            std::int32_t* io_targetLength, IConversionListener& in_listener)
{
    *io_targetLength = static_cast<std::int32_t>(SqlValueSize(in_target));
    // Only 0 and 1 are bits: the server would read any other byte as false.
    if (in_bit > 1)
    {
        PostNumericOutOfRange(in_listener, OVERFLOW_TOO_LARGE);
        return;
    }
    CIntegerKind kind;
    if (IntegerKindOfType(in_target, kind))
    {
        StoreIntegerBits(out_target, kind, in_bit);
        return;
    }
    switch (in_target)
    {
    case TDW_SQL_BIT:
        StoreValue(out_target, in_bit);
        break;
    case TDW_SQL_REAL:
        StoreValue(out_target, static_cast<float>(in_bit));
        break;
    case TDW_SQL_FLOAT:
    case TDW_SQL_DOUBLE:
        StoreValue(out_target, static_cast<double>(in_bit));
        break;
    case TDW_SQL_NUMERIC:
    case TDW_SQL_DECIMAL:
        StoreSqlExact(TDWExactNumericType(in_bit), in_state, out_target, in_listener);
        break;
    default:
    {
        // The single-field intervals and SECOND, whole: no sign or fraction of an earlier value stays.
        const bool isSecond = (TDW_SQL_INTERVAL_SECOND == in_target);
        StoreAt(out_target, LEADING_FIELD_OFFSET, in_bit);
        if (isSecond)
            StoreAt(out_target, FRACTION_FIELD_OFFSET, 0);
        StoreSign(out_target, isSecond, false);
        break;
    }
    }
}

void CToSqlConversion::ConvertIntegerToSqlValue(IntegerValue in_value, TDWType in_target,
                                                const NumberToSqlState& in_state, bool in_isUncheckedByte,
                                                void* out_target, std::int32_t* io_targetLength,
                                                IConversionListener& in_listener)
{
    *io_targetLength = static_cast<std::int32_t>(SqlValueSize(in_target));
    CIntegerKind kind;
    if (IntegerKindOfType(in_target, kind))
    {
        if (in_isUncheckedByte && !IsSignedKind(kind))
        {
            const std::uint64_t bits =
                in_value.m_isNegative ? (std::uint64_t{0} - in_value.m_magnitude) : in_value.m_magnitude;
            StoreIntegerBits(out_target, kind, bits);
        }
        else
        {
            NumericTypesConversion::ConvertIntegerToInteger(in_value, kind, out_target, in_listener);
        }
        return;
    }
    switch (in_target)
    {
    case TDW_SQL_BIT:
        NumericTypesConversion::ConvertIntegerToBit(in_value, out_target, in_listener);
        break;
    case TDW_SQL_NUMERIC:
    case TDW_SQL_DECIMAL:
        // The integer itself (no C scale), at the column's scale.
        StoreSqlExact(MakeExact(in_value, 0), in_state, out_target, in_listener);
        break;
    case TDW_SQL_REAL:
        // Through the nearest double, as for every integer width.
        StoreValue(out_target, static_cast<float>(ToDouble(in_value)));
        break;
    case TDW_SQL_FLOAT:
    case TDW_SQL_DOUBLE:
        StoreValue(out_target, ToDouble(in_value));
        break;
    case TDW_SQL_INTERVAL_SECOND:
        ConvertIntegerToSqlSecondInterval(in_value, in_state.m_leadingPrecision, out_target, in_listener);
        break;
    default:
        ConvertExactNumericToSingleFieldInterval(MakeExact(in_value, in_state.m_sourceScale), out_target,
                                                 io_targetLength, in_state.m_leadingPrecision, in_listener);
        break;
    }
}

void CToSqlConversion::ConvertExactNumericToSqlValue(const TDWExactNumericType& in_value, TDWType in_target,
                                                     const NumberToSqlState& in_state, void* out_target,
                                                     std::int32_t* io_targetLength,
                                                     IConversionListener& in_listener)
{
    *io_targetLength = static_cast<std::int32_t>(SqlValueSize(in_target));
    CIntegerKind kind;
    if (IntegerKindOfType(in_target, kind))
    {
        NumericTypesConversion::ConvertExactNumericToInteger(in_value, kind, out_target, in_listener, true);
        return;
    }
    switch (in_target)
    {
    case TDW_SQL_BIT:
        NumericTypesConversion::ConvertExactNumericToBit(in_value, out_target, in_listener, true);
        break;
    case TDW_SQL_NUMERIC:
    case TDW_SQL_DECIMAL:
        StoreSqlExact(in_value, in_state, out_target, in_listener);
        break;
    case TDW_SQL_REAL:
    case TDW_SQL_FLOAT:
    case TDW_SQL_DOUBLE:
        ConvertExactNumericToSqlApprox(in_value, TDW_SQL_REAL != in_target, out_target, in_listener);
        break;
    case TDW_SQL_INTERVAL_SECOND:
        ConvertExactNumericToSqlSecondInterval(in_value, in_state.m_leadingPrecision,
                                               in_state.m_targetPrecision, false, out_target, in_listener);
        break;
    default:
        ConvertExactNumericToSingleFieldInterval(in_value, out_target, io_targetLength,
                                                 in_state.m_leadingPrecision, in_listener);
        break;
    }
}

void CToSqlConversion::ConvertApproxNumericToSqlValue(double in_value, bool in_isReal, TDWType in_target,
                                                      const NumberToSqlState& in_state, void* out_target,
                                                      std::int32_t* io_targetLength,
                                                      IConversionListener& in_listener)
{
    *io_targetLength = static_cast<std::int32_t>(SqlValueSize(in_target));
    switch (in_target)
    {
    case TDW_SQL_REAL:
        if (in_isReal)
            StoreValue(out_target, static_cast<float>(in_value));
        else
            NumericTypesConversion::ConvertDoubleToFloat(in_value, out_target, in_listener);
        return;
    case TDW_SQL_FLOAT:
    case TDW_SQL_DOUBLE:
        StoreValue(out_target, in_value);
        return;
    default:
        break;
    }
    if (RefuseSpecialValue(in_value, in_listener))
        return;
    CIntegerKind kind;
    if (IntegerKindOfType(in_target, kind))
    {
        NumericTypesConversion::ConvertApproxNumericToInteger(in_value, kind, out_target, in_listener, true);
        return;
    }
    switch (in_target)
    {
    case TDW_SQL_BIT:
        NumericTypesConversion::ConvertApproxNumericToBit(in_value, out_target, in_listener, true);
        break;
    case TDW_SQL_NUMERIC:
    case TDW_SQL_DECIMAL:
        StoreSqlExact(ShortestExactValue(in_value, in_isReal), in_state, out_target, in_listener);
        break;
    default:
    {
        // Intervals take the value as its text shows it (7 or 15 significant digits), so that 12.345 keeps
        // the three fraction digits it was written with.
        char text[NumberConverter::FLOATING_POINT_BUFFER_SIZE + 8];
        const std::int32_t length =
            NumberConverter::ConvertDoubleToCharArray(in_value, in_isReal ? 7 : 15, text, sizeof(text));
        const TDWExactNumericType value(text, static_cast<std::size_t>(length), false);
        if (TDW_SQL_INTERVAL_SECOND == in_target)
            ConvertExactNumericToSqlSecondInterval(value, in_state.m_leadingPrecision,
                                                   in_state.m_targetPrecision, true, out_target, in_listener);
        else
            ConvertExactNumericToSingleFieldInterval(value, out_target, io_targetLength,
                                                     in_state.m_leadingPrecision, in_listener);
        break;
    }
    }
}

void CToSqlConversion::ConvertExactNumericToSqlSecondInterval(const TDWExactNumericType& in_value,
                                                              std::uint32_t in_leadingPrecision,
                                                              std::int16_t in_secondsPrecision,
                                                              bool in_truncationBySign, void* out_target,
                                                              IConversionListener& in_listener)
{
    const bool isNonNegative = in_value.IsNonNegative();
    StoreSign(out_target, true, !isNonNegative);
    std::uint32_t magnitude = 0;
    if (!NumericTypesConversion::GetIntervalLeadingField(in_value, in_leadingPrecision, magnitude))
    {
        PostIntervalFieldOverflow(in_listener, OVERFLOW_TOO_LARGE);
        return;
    }
    StoreAt(out_target, LEADING_FIELD_OFFSET, magnitude);
    bool truncated = false;
    std::uint32_t fraction = 0;
    if (in_value.GetScale() > 0)
    {
        bool fractionOverflow = false;
        fraction =
            in_value.GetFraction(truncated, fractionOverflow, ClampSecondsPrecision(in_secondsPrecision));
    }
    StoreAt(out_target, FRACTION_FIELD_OFFSET, fraction);
    if (truncated)
        PostFractionalTruncation(in_listener, in_truncationBySign ? TruncationBySign(isNonNegative)
                                                                  : FRAC_TRUNC_ROUNDED_DOWN);
}

void ConvertExactNumericToSingleFieldInterval(const TDWExactNumericType& in_value, void* out_target,
                                              std::int32_t* io_targetLength,
                                              std::uint32_t in_leadingPrecision,
                                              IConversionListener& in_listener)
{
    *io_targetLength = static_cast<std::int32_t>(sizeof(TDWSingleFieldInterval));
    StoreSign(out_target, false, !in_value.IsNonNegative());
    // Only integer digits count against the leading precision: 12.5 has two.
    std::uint32_t magnitude = 0;
    if (!NumericTypesConversion::GetIntervalLeadingField(in_value, in_leadingPrecision, magnitude))
    {
        PostIntervalFieldOverflow(in_listener, OVERFLOW_TOO_LARGE);
        return;
    }
    StoreAt(out_target, LEADING_FIELD_OFFSET, magnitude);
    if (in_value.HasFractionalPart())
        PostFractionalTruncation(in_listener, FRAC_TRUNC_ROUNDED_DOWN);
}
} // namespace Velmo::Support
