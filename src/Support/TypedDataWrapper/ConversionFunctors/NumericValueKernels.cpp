// Numbers between the integer, approximate, exact, bit and single-field interval forms.
#include "Support/TypedDataWrapper/ConversionFunctors/NumericTypesConversion.h"

#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/ConversionFunctors/ConversionHelpers.h"
#include "Support/TypedDataWrapper/ConversionFunctors/IntervalKinds.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWIntervalTypes.h"

#include <array>
#include <bit>
#include <cstring>
#include <cfloat>
#include <cmath>

namespace Velmo::Support
{
namespace
{
struct IntegerRange
{
    std::uint64_t m_maxPositive;
    // Magnitude of the most negative value; 0 for the unsigned kinds.
    std::uint64_t m_maxNegative;
    // A double is above the range when it is greater than m_aboveLimit (the largest double that is not,
    // which for the 64-bit kinds lies just below 2^63 or 2^64), and below it when it is less than
    // m_belowLimit.
    double m_aboveLimit;
    double m_belowLimit;
};

// Indexed by CIntegerKind.
constexpr std::array<IntegerRange, 8> INTEGER_RANGES = {{
    {127ULL, 128ULL, 127.0, -128.0},
    {255ULL, 0ULL, 255.0, 0.0},
    {32767ULL, 32768ULL, 32767.0, -32768.0},
    {65535ULL, 0ULL, 65535.0, 0.0},
    {2147483647ULL, 2147483648ULL, 2147483647.0, -2147483648.0},
    {4294967295ULL, 0ULL, 4294967295.0, 0.0},
    {9223372036854775807ULL, 9223372036854775808ULL, 9223372036854774784.0, -9223372036854775808.0},
    {18446744073709551615ULL, 0ULL, 18446744073709549568.0, 0.0},
}};

const IntegerRange& RangeOf(CIntegerKind in_kind)
{
    return INTEGER_RANGES[static_cast<std::size_t>(in_kind)];
}

// The fraction an integer target could not keep: a warning for a column value, an error for a parameter.
void PostDroppedFraction(IConversionListener& in_listener, bool in_isNonNegative, bool in_isError)
{
    if (in_isError)
        in_listener.PostResult(*ConversionResult::MAKE_STR_RIGHT_TRUNC_ERR());
    else
        PostFractionalTruncation(in_listener, TruncationBySign(in_isNonNegative));
}

// Writes the low bytes of a two's-complement value (the machine is little-endian).
void StoreIntegerBits(CIntegerKind in_kind, std::uint64_t in_bits, void* out_target)
{
    if (nullptr != out_target)
        std::memcpy(out_target, &in_bits, static_cast<std::size_t>(SizeOf(in_kind)));
}

std::uint64_t BitsOf(IntegerValue in_value)
{
    return in_value.m_isNegative ? (std::uint64_t{0} - in_value.m_magnitude) : in_value.m_magnitude;
}

// The integral part through the getter of the kind; returns the bits and whether it did not fit.
std::uint64_t GetExactIntegerBits(const TDWExactNumericType& in_value, CIntegerKind in_kind,
                                  bool& out_overflow)
{
    switch (in_kind)
    {
    case CIntegerKind::INT8:
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(in_value.GetInt8(out_overflow)));
    case CIntegerKind::UINT8:
        return in_value.GetUInt8(out_overflow);
    case CIntegerKind::INT16:
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(in_value.GetInt16(out_overflow)));
    case CIntegerKind::UINT16:
        return in_value.GetUInt16(out_overflow);
    case CIntegerKind::INT32:
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(in_value.GetInt32(out_overflow)));
    case CIntegerKind::UINT32:
        return in_value.GetUInt32(out_overflow);
    case CIntegerKind::INT64:
        return static_cast<std::uint64_t>(in_value.GetInt64(out_overflow));
    case CIntegerKind::UINT64:
        break;
    }
    return in_value.GetUInt64(out_overflow);
}

// The whole part and fraction of an approximate magnitude for a single-field interval. False after the
// overflow result (fields left 0).
bool FillApproxInterval(double in_magnitude, bool in_isReal, SQL_INTERVAL_STRUCT& io_struct,
                        std::uint32_t in_leadingPrecision, std::int16_t in_secondsPrecision,
                        IConversionListener& in_listener)
{
    if (!(in_magnitude <= TDW_INTERVAL_MAX_LEADING))
    {
        PostIntervalFieldOverflow(in_listener, OVERFLOW_TOO_LARGE);
        return false;
    }
    const std::uint32_t whole = static_cast<std::uint32_t>(in_magnitude);
    if (NumberConverter::CountUInt32Digits(whole) > in_leadingPrecision)
    {
        PostIntervalFieldOverflow(in_listener, OVERFLOW_TOO_LARGE);
        return false;
    }
    SetSingleIntervalField(io_struct, io_struct.interval_type, whole);
    if (SQL_IS_SECOND != io_struct.interval_type)
    {
        if (in_magnitude != std::floor(in_magnitude))
            PostFractionalTruncation(in_listener, FRAC_TRUNC_ROUNDED_DOWN);
        return true;
    }
    // The fraction at the seconds precision, truncated; a REAL computes it in single precision.
    const std::int16_t precision = ClampSecondsPrecision(in_secondsPrecision);
    double scaled;
    if (in_isReal)
    {
        const float magnitude = static_cast<float>(in_magnitude);
        scaled = static_cast<float>((magnitude - std::floor(magnitude)) *
                                    static_cast<float>(static_cast<double>(velmo_pow10(precision))));
    }
    else
    {
        scaled = (in_magnitude - std::floor(in_magnitude)) * static_cast<double>(velmo_pow10(precision));
    }
    io_struct.intval.day_second.fraction = static_cast<std::uint32_t>(scaled);
    if (scaled != std::floor(scaled))
        PostFractionalTruncation(in_listener, FRAC_TRUNC_ROUNDED_DOWN);
    return true;
}
} // namespace

// ---- Approximate sources

void NumericTypesConversion::ConvertApproxNumericToInteger(double in_value, CIntegerKind in_target,
                                                           void* out_target, IConversionListener& in_listener,
                                                           bool in_fractionIsError)
{
    const IntegerRange& range = RangeOf(in_target);
    if (std::isnan(in_value))
    {
        PostNumericOutOfRange(in_listener, OVERFLOW_UNKNOWN);
        return;
    }
    if (in_value > range.m_aboveLimit)
    {
        PostNumericOutOfRange(in_listener, OVERFLOW_TOO_LARGE);
        return;
    }
    if (in_value < range.m_belowLimit)
    {
        PostNumericOutOfRange(in_listener, OVERFLOW_TOO_SMALL);
        return;
    }
    const std::uint64_t bits = (in_value >= 0.0)
                                   ? static_cast<std::uint64_t>(in_value)
                                   : static_cast<std::uint64_t>(static_cast<std::int64_t>(in_value));
    StoreIntegerBits(in_target, bits, out_target);
    if (in_value != std::floor(in_value))
        PostDroppedFraction(in_listener, in_value >= 0.0, in_fractionIsError);
}

void NumericTypesConversion::ConvertApproxNumericToBit(double in_value, void* out_target,
                                                       IConversionListener& in_listener,
                                                       bool in_fractionIsError)
{
    if (std::isnan(in_value))
    {
        PostNumericOutOfRange(in_listener, OVERFLOW_UNKNOWN);
        return;
    }
    if (in_value >= 2.0)
    {
        PostNumericOutOfRange(in_listener, OVERFLOW_TOO_LARGE);
        return;
    }
    if (in_value < 0.0)
    {
        PostNumericOutOfRange(in_listener, OVERFLOW_TOO_SMALL);
        return;
    }
    const std::uint8_t bit = (in_value < 1.0) ? 0 : 1;
    StoreValue(out_target, bit);
    if ((0.0 == in_value) || (1.0 == in_value))
        return;
    if (in_fractionIsError)
        in_listener.PostResult(*ConversionResult::MAKE_STR_RIGHT_TRUNC_ERR());
    else
        PostFractionalTruncation(in_listener, FRAC_TRUNC_ROUNDED_DOWN);
}

namespace
{
template <class TFloat>
void ApproxToCNumeric(TFloat in_value, void* out_target, std::int16_t in_precision, std::int16_t in_scale,
                      IConversionListener& in_listener)
{
    if (std::isnan(in_value))
    {
        PostNumericOutOfRange(in_listener, OVERFLOW_UNKNOWN);
        return;
    }
    if (std::isinf(in_value))
    {
        PostNumericOutOfRange(in_listener, OverflowBySign(in_value > 0));
        return;
    }
    NumericTypesConversion::ConvertExactNumericToCNumeric(TDWExactNumericType(in_value), out_target,
                                                          in_precision, in_scale, in_listener);
}
} // namespace

void NumericTypesConversion::ConvertApproxNumericToCNumeric(float in_value, void* out_target,
                                                            std::int16_t in_precision, std::int16_t in_scale,
                                                            IConversionListener& in_listener)
{
    ApproxToCNumeric(in_value, out_target, in_precision, in_scale, in_listener);
}

void NumericTypesConversion::ConvertApproxNumericToCNumeric(double in_value, void* out_target,
                                                            std::int16_t in_precision, std::int16_t in_scale,
                                                            IConversionListener& in_listener)
{
    ApproxToCNumeric(in_value, out_target, in_precision, in_scale, in_listener);
}

void NumericTypesConversion::ConvertDoubleToFloat(double in_value, void* out_target,
                                                  IConversionListener& in_listener)
{
    // Half a unit in the last place above the largest float: a double from there up rounds to infinity.
    constexpr double FLOAT_ROUNDING_LIMIT = static_cast<double>(FLT_MAX) + 0x1p103;
    float result;
    if (in_value > FLT_MAX)
        result = (in_value < FLOAT_ROUNDING_LIMIT) ? FLT_MAX : HUGE_VALF;
    else if (in_value < -FLT_MAX)
        result = (in_value > -FLOAT_ROUNDING_LIMIT) ? -FLT_MAX : -HUGE_VALF;
    else
        result = static_cast<float>(in_value);
    StoreValue(out_target, result);
    if (in_value > FLT_MAX)
        PostNumericOutOfRange(in_listener, OVERFLOW_TOO_LARGE);
    else if (in_value < -FLT_MAX)
        PostNumericOutOfRange(in_listener, OVERFLOW_TOO_SMALL);
}

void NumericTypesConversion::ConvertApproxNumericToInterval(
    double in_value, bool in_isReal, SQLINTERVAL in_type, std::uint32_t in_leadingPrecision,
    std::int16_t in_secondsPrecision, void* out_target, IConversionListener& in_listener)
{
    if (std::isnan(in_value))
    {
        PostNumericOutOfRange(in_listener, OVERFLOW_UNKNOWN);
        return;
    }
    SQL_INTERVAL_STRUCT result = MakeIntervalStruct(in_type, in_value < 0.0);
    FillApproxInterval(std::fabs(in_value), in_isReal, result, in_leadingPrecision, in_secondsPrecision,
                       in_listener);
    StoreIntervalStruct(out_target, result);
}

// ---- Bit sources

void NumericTypesConversion::ConvertBitToFixed(std::uint8_t in_bit, TDWType in_target,
                                               std::int32_t in_bufferLength, void* out_target,
                                               std::int32_t* io_targetLength,
                                               IConversionListener& in_listener)
{
    // Bytes the buffer must hold, and the length reported.
    std::int32_t needed = 1;
    switch (in_target)
    {
    case TDW_C_CHAR:
        needed = 2;
        break;
    case TDW_C_SSHORT:
    case TDW_C_USHORT:
    case TDW_C_SHORT:
        needed = 2;
        break;
    case TDW_C_SLONG:
    case TDW_C_ULONG:
    case TDW_C_LONG:
    case TDW_C_FLOAT:
        needed = 4;
        break;
    case TDW_C_SBIGINT:
    case TDW_C_UBIGINT:
    case TDW_C_DOUBLE:
        needed = 8;
        break;
    case TDW_C_NUMERIC:
        needed = static_cast<std::int32_t>(sizeof(SQL_NUMERIC_STRUCT));
        break;
    default:
        break;
    }
    *io_targetLength = (TDW_C_CHAR == in_target) ? 1 : needed;
    if (in_bufferLength < needed)
    {
        PostNumericOutOfRange(in_listener, OVERFLOW_UNKNOWN);
        return;
    }
    if (nullptr == out_target)
        return;
    switch (in_target)
    {
    case TDW_C_CHAR:
    {
        const char text[2] = {(0 != in_bit) ? '1' : '0', '\0'};
        std::memcpy(out_target, text, sizeof(text));
        break;
    }
    case TDW_C_FLOAT:
        StoreValue(out_target, static_cast<float>(in_bit));
        break;
    case TDW_C_DOUBLE:
        StoreValue(out_target, static_cast<double>(in_bit));
        break;
    case TDW_C_NUMERIC:
    {
        SQL_NUMERIC_STRUCT numeric;
        std::memset(&numeric, 0, sizeof(numeric));
        numeric.precision = 1;
        numeric.sign = 1;
        numeric.val[0] = in_bit;
        StoreValue(out_target, numeric);
        break;
    }
    default:
        // The byte zero-extended to the integer's width (little-endian).
        StoreIntegerBits(static_cast<CIntegerKind>(2 * std::countr_zero(static_cast<unsigned>(needed)) + 1),
                         in_bit, out_target);
        break;
    }
}

void NumericTypesConversion::ConvertBitToWChar(std::uint8_t in_bit, EncodingType in_encoding,
                                               std::int32_t in_bufferLength, void* out_target,
                                               std::int32_t* io_targetLength,
                                               IConversionListener& in_listener)
{
    const char text = (0 != in_bit) ? '1' : '0';
    *io_targetLength = in_bufferLength;
    if (WriteASCIITextToWBuffer(&text, 1, out_target, io_targetLength, in_encoding, true))
        PostNumericOutOfRange(in_listener, OVERFLOW_UNKNOWN);
}

// ---- Integer sources

void NumericTypesConversion::ConvertIntegerToBit(IntegerValue in_value, void* out_target,
                                                 IConversionListener& in_listener)
{
    if (in_value.m_isNegative)
    {
        PostNumericOutOfRange(in_listener, OVERFLOW_TOO_SMALL);
        return;
    }
    if (in_value.m_magnitude > 1)
    {
        PostNumericOutOfRange(in_listener, OVERFLOW_TOO_LARGE);
        return;
    }
    StoreValue(out_target, static_cast<std::uint8_t>(in_value.m_magnitude));
}

bool NumericTypesConversion::ConvertIntegerToInteger(IntegerValue in_value, CIntegerKind in_target,
                                                     void* out_target, IConversionListener& in_listener)
{
    const IntegerRange& range = RangeOf(in_target);
    if (!in_value.m_isNegative && (in_value.m_magnitude > range.m_maxPositive))
    {
        PostNumericOutOfRange(in_listener, OVERFLOW_TOO_LARGE);
        return false;
    }
    if (in_value.m_isNegative && (in_value.m_magnitude > range.m_maxNegative))
    {
        PostNumericOutOfRange(in_listener, OVERFLOW_TOO_SMALL);
        return false;
    }
    StoreIntegerBits(in_target, BitsOf(in_value), out_target);
    return true;
}

void NumericTypesConversion::ConvertIntegerToInterval(IntegerValue in_value, SQLINTERVAL in_type,
                                                      std::uint32_t in_leadingPrecision, bool in_zeroIsBelow,
                                                      void* out_target, IConversionListener& in_listener)
{
    SQL_INTERVAL_STRUCT result = MakeIntervalStruct(in_type, in_value.m_isNegative);
    if (NumberConverter::CountUInt64Digits(in_value.m_magnitude) > in_leadingPrecision)
    {
        PostIntervalFieldOverflow(in_listener, (in_zeroIsBelow && (0 == in_value.m_magnitude))
                                                   ? OVERFLOW_TOO_SMALL
                                                   : OVERFLOW_TOO_LARGE);
    }
    else if (in_value.m_magnitude > TDW_INTERVAL_MAX_LEADING)
    {
        // Only a leading precision of ten or more lets such a value through the digit count.
        PostIntervalFieldOverflow(in_listener, OverflowBySign(!in_value.m_isNegative));
    }
    else
    {
        SetSingleIntervalField(result, in_type, static_cast<std::uint32_t>(in_value.m_magnitude));
    }
    StoreIntervalStruct(out_target, result);
}

// ---- Exact sources

void NumericTypesConversion::ConvertExactNumericToCNumeric(const TDWExactNumericType& in_value,
                                                           void* out_target, std::int16_t in_precision,
                                                           std::int16_t in_scale,
                                                           IConversionListener& in_listener)
{
    const bool isNonNegative = in_value.IsNonNegative();
    SQL_NUMERIC_STRUCT scratch;
    SQL_NUMERIC_STRUCT* const target =
        (nullptr != out_target) ? static_cast<SQL_NUMERIC_STRUCT*>(out_target) : &scratch;
    bool overflow = false;
    bool truncated = false;
    in_value.ToSqlNumericStruct(*target, in_precision, in_scale, overflow, truncated);
    if (overflow)
        PostNumericOutOfRange(in_listener, OverflowBySign(isNonNegative));
    else if (truncated)
        PostFractionalTruncation(in_listener, TruncationBySign(isNonNegative));
}

void NumericTypesConversion::ConvertExactNumericToBit(const TDWExactNumericType& in_value, void* out_target,
                                                      IConversionListener& in_listener,
                                                      bool in_fractionIsError)
{
    if (in_value == 0)
    {
        StoreValue(out_target, std::uint8_t{0});
        return;
    }
    if (in_value == 1)
    {
        StoreValue(out_target, std::uint8_t{1});
        return;
    }
    if (in_value < 0)
    {
        PostNumericOutOfRange(in_listener, OVERFLOW_TOO_SMALL);
        return;
    }
    if (in_value >= 2)
    {
        PostNumericOutOfRange(in_listener, OVERFLOW_TOO_LARGE);
        return;
    }
    const bool isBelowOne = in_value < 1;
    StoreValue(out_target, static_cast<std::uint8_t>(isBelowOne ? 0 : 1));
    if (in_fractionIsError)
        in_listener.PostResult(*ConversionResult::MAKE_STR_RIGHT_TRUNC_ERR());
    else
        PostFractionalTruncation(in_listener, isBelowOne ? FRAC_TRUNC_ROUNDED_UP : FRAC_TRUNC_ROUNDED_DOWN);
}

void NumericTypesConversion::ConvertExactNumericToInteger(const TDWExactNumericType& in_value,
                                                          CIntegerKind in_target, void* out_target,
                                                          IConversionListener& in_listener,
                                                          bool in_fractionIsError)
{
    if (TryConvertExactNumericToInteger(in_value, in_target, out_target, in_listener) &&
        in_value.HasFractionalPart())
    {
        PostDroppedFraction(in_listener, in_value.IsNonNegative(), in_fractionIsError);
    }
}

bool NumericTypesConversion::TryConvertExactNumericToInteger(const TDWExactNumericType& in_value,
                                                             CIntegerKind in_target, void* out_target,
                                                             IConversionListener& in_listener)
{
    bool overflow = false;
    const std::uint64_t bits = GetExactIntegerBits(in_value, in_target, overflow);
    if (overflow)
    {
        PostNumericOutOfRange(in_listener, OverflowBySign(in_value.IsNonNegative()));
        return false;
    }
    StoreIntegerBits(in_target, bits, out_target);
    return true;
}

void NumericTypesConversion::ConvertExactNumericToApprox(const TDWExactNumericType& in_value,
                                                         bool in_isDouble, void* out_target,
                                                         IConversionListener& in_listener)
{
    bool overflow = false;
    if (in_isDouble)
        StoreValue(out_target, in_value.GetDouble(overflow));
    else
        StoreValue(out_target, in_value.GetFloat(overflow));
    if (overflow)
        PostNumericOutOfRange(in_listener, OverflowBySign(in_value.IsNonNegative()));
}

bool NumericTypesConversion::GetIntervalLeadingField(const TDWExactNumericType& in_value,
                                                     std::uint32_t in_leadingPrecision,
                                                     std::uint32_t& out_field)
{
    bool overflow = false;
    const std::int32_t integral = in_value.GetInt32(overflow);
    out_field =
        (integral < 0) ? (0U - static_cast<std::uint32_t>(integral)) : static_cast<std::uint32_t>(integral);
    return !overflow && (out_field <= TDW_INTERVAL_MAX_LEADING) &&
           (NumberConverter::CountUInt32Digits(out_field) <= in_leadingPrecision);
}

void NumericTypesConversion::ConvertExactNumericToInterval(const TDWExactNumericType& in_value,
                                                           SQLINTERVAL in_type,
                                                           std::int16_t in_secondsPrecision,
                                                           std::uint32_t in_leadingPrecision,
                                                           void* out_target, IConversionListener& in_listener)
{
    const bool isNonNegative = in_value.IsNonNegative();
    SQL_INTERVAL_STRUCT result;
    std::memset(&result, 0, sizeof(result));
    std::uint32_t magnitude = 0;
    if (!GetIntervalLeadingField(in_value, in_leadingPrecision, magnitude))
    {
        // The structure stays all zero, its type included.
        PostIntervalFieldOverflow(in_listener, OverflowBySign(isNonNegative));
        StoreIntervalStruct(out_target, result);
        return;
    }
    result = MakeIntervalStruct(in_type, !isNonNegative);
    SetSingleIntervalField(result, in_type, magnitude);
    if (SQL_IS_SECOND != in_type)
    {
        if (in_value.HasFractionalPart())
            PostFractionalTruncation(in_listener, TruncationBySign(isNonNegative));
    }
    else if (in_value.GetScale() > 0)
    {
        bool truncated = false;
        bool fractionOverflow = false;
        result.intval.day_second.fraction =
            in_value.GetFraction(truncated, fractionOverflow, ClampSecondsPrecision(in_secondsPrecision));
        if (truncated)
            PostFractionalTruncation(in_listener, FRAC_TRUNC_ROUNDED_DOWN);
    }
    StoreIntervalStruct(out_target, result);
}
} // namespace Velmo::Support
