#pragma once
// The functor families of the SQL-to-C conversions. Each family is a small aggregate: the state that its
// Make copies once from SqlToCFunctorInputs, and a call operator that forwards to an out-of-line kernel, so
// that a converter instantiated over a functor adds almost no code of its own. SqlToCFunctor<S, C>
// (SqlToCFunctor.h) names the family member that serves each cell.
//
// Every call operator takes the source value, its length in bytes, the target buffer (or null to ask for
// the length only), the length (in: the target's buffer length; out: the converted length) and the
// listener that receives the results. A family that takes its capacity from its own state ignores the
// length passed in.

#include "Support/TypedDataWrapper/ConversionFunctors/BinaryConversion.h"
#include "Support/TypedDataWrapper/ConversionFunctors/CharacterConversion.h"
#include "Support/TypedDataWrapper/ConversionFunctors/ConversionHelpers.h"
#include "Support/TypedDataWrapper/ConversionFunctors/DateTimeTypesConversion.h"
#include "Support/TypedDataWrapper/ConversionFunctors/IntervalKinds.h"
#include "Support/TypedDataWrapper/ConversionFunctors/LazyIntervalParser.h"
#include "Support/TypedDataWrapper/ConversionFunctors/NumericTypesConversion.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlToCFunctorInputs.h"
#include "Support/TypedDataWrapper/IConversionSettings.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWIntervalTypes.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Velmo::Support
{
// The shared call signature, spelled once.
#define VELMO_SQL_TO_C_CALL                                                                                  \
    const void *in_source, std::int32_t in_sourceLength, void *out_target, std::int32_t *io_targetLength,    \
        IConversionListener &in_listener

// ---- Bodies shared across source families.

// Copies N bytes unchanged (same-type copies: BIT, the integers, REAL, FLOAT, DOUBLE, DATE, GUID).
template <int N> struct FixedCopyFunctor
{
    // The value's N bytes as they stand, nothing posted (KelSqlToCConverter copies them without a frame).
    static constexpr std::int32_t PLAIN_COPY_SIZE = N;
    void operator()(VELMO_SQL_TO_C_CALL) const
    {
        *io_targetLength = N;
        if (nullptr != out_target)
            std::memcpy(out_target, in_source, N);
    }
    static FixedCopyFunctor Make(const SqlToCFunctorInputs&) { return {}; }
};

// Number and bit sources into a multi-field interval: refused, nothing written, the length as preset.
struct RefusedIntervalFunctor
{
    void operator()(VELMO_SQL_TO_C_CALL) const { PostIntervalFieldOverflow(in_listener, OVERFLOW_UNKNOWN); }
    static RefusedIntervalFunctor Make(const SqlToCFunctorInputs&) { return {}; }
};

// Character and binary sources into C BINARY.
struct ByteCopyFunctor
{
    std::int32_t m_targetLength = 0;
    void operator()(VELMO_SQL_TO_C_CALL) const
    {
        BinaryConversion::CopyBytesToBinary(in_source, in_sourceLength, out_target, io_targetLength,
                                            m_targetLength, in_listener);
    }
    static ByteCopyFunctor Make(const SqlToCFunctorInputs& in_inputs) { return {in_inputs.m_targetLength}; }
};

// Binary sources as hexadecimal text.
struct HexTextFunctor
{
    std::int32_t m_targetLength = 0;
    void operator()(VELMO_SQL_TO_C_CALL) const
    {
        BinaryConversion::ConvertBinaryToHexText(in_source, in_sourceLength, out_target, io_targetLength,
                                                 m_targetLength, in_listener);
    }
    static HexTextFunctor Make(const SqlToCFunctorInputs& in_inputs) { return {in_inputs.m_targetLength}; }
};

struct HexWTextFunctor
{
    EncodingType m_targetEncoding = ENC_INVALID;
    std::int32_t m_targetLength = 0;
    void operator()(VELMO_SQL_TO_C_CALL) const
    {
        BinaryConversion::ConvertBinaryToHexWText(in_source, in_sourceLength, m_targetEncoding, out_target,
                                                  io_targetLength, m_targetLength, in_listener);
    }
    static HexWTextFunctor Make(const SqlToCFunctorInputs& in_inputs)
    {
        return {in_inputs.m_targetEncoding, in_inputs.m_targetLength};
    }
};

// The in-memory image of a fixed-size value as C BINARY.
template <int Size> struct ValueImageFunctor
{
    std::int32_t m_targetLength = 0;
    void operator()(VELMO_SQL_TO_C_CALL) const
    {
        BinaryConversion::CopyValueImage(in_source, Size, out_target, io_targetLength, m_targetLength,
                                         in_listener);
    }
    static ValueImageFunctor Make(const SqlToCFunctorInputs& in_inputs) { return {in_inputs.m_targetLength}; }
};

// TYPE_TIME as C BINARY: the image without the value's padding.
struct TimeImageFunctor
{
    std::int32_t m_targetLength = 0;
    void operator()(VELMO_SQL_TO_C_CALL) const
    {
        BinaryConversion::CopyTimeImage(LoadValue<TDWTime>(in_source), out_target, io_targetLength,
                                        m_targetLength, in_listener);
    }
    static TimeImageFunctor Make(const SqlToCFunctorInputs& in_inputs) { return {in_inputs.m_targetLength}; }
};

// ---- Character sources (other than into C CHAR, C WCHAR and C BINARY).

template <TDWType C, bool IsWide> struct TextToValueFunctor
{
    static constexpr bool HAS_PARSER = (INTERVAL_TYPE_INVALID != IntervalKindOfType(C));
    struct NoParser
    {
    };

    TextToValueState m_state;
    // Only the interval targets keep a parser between calls.
    [[no_unique_address]] std::conditional_t<HAS_PARSER, LazyIntervalParser, NoParser> m_parser;

    void operator()(VELMO_SQL_TO_C_CALL)
    {
        LazyIntervalParser* parser = nullptr;
        if constexpr (HAS_PARSER)
            parser = &m_parser;
        ConvertTextToValue(C, m_state, IsWide, in_source, in_sourceLength, out_target, io_targetLength,
                           in_listener, parser);
    }
    static TextToValueFunctor Make(const SqlToCFunctorInputs& in_inputs)
    {
        TextToValueFunctor functor;
        functor.m_state = TextToValueState::Make(in_inputs);
        return functor;
    }
};

// ---- BIT sources.

template <TDWType C> struct BitToFixedFunctor
{
    std::int32_t m_targetLength = 0;
    void operator()(VELMO_SQL_TO_C_CALL) const
    {
        NumericTypesConversion::ConvertBitToFixed(LoadValue<std::uint8_t>(in_source), C, m_targetLength,
                                                  out_target, io_targetLength, in_listener);
    }
    static BitToFixedFunctor Make(const SqlToCFunctorInputs& in_inputs) { return {in_inputs.m_targetLength}; }
};

struct BitToWCharFunctor
{
    EncodingType m_targetEncoding = ENC_INVALID;
    std::int32_t m_targetLength = 0;
    void operator()(VELMO_SQL_TO_C_CALL) const
    {
        NumericTypesConversion::ConvertBitToWChar(LoadValue<std::uint8_t>(in_source), m_targetEncoding,
                                                  m_targetLength, out_target, io_targetLength, in_listener);
    }
    static BitToWCharFunctor Make(const SqlToCFunctorInputs& in_inputs)
    {
        return {in_inputs.m_targetEncoding, in_inputs.m_targetLength};
    }
};

// ---- Integer sources (and BIT into the single-field intervals).

template <class TSource> struct IntegerToCharFunctor
{
    std::int32_t m_targetLength = 0;
    void operator()(VELMO_SQL_TO_C_CALL) const
    {
        NumericTypesConversion::ConvertIntegerToCharTarget(IntegerValue::Of(LoadValue<TSource>(in_source)),
                                                           m_targetLength, out_target, io_targetLength,
                                                           in_listener);
    }
    static IntegerToCharFunctor Make(const SqlToCFunctorInputs& in_inputs)
    {
        return {in_inputs.m_targetLength};
    }
};

template <class TSource> struct IntegerToWCharFunctor
{
    std::int32_t m_targetLength = 0;
    EncodingType m_targetEncoding = ENC_INVALID;
    void operator()(VELMO_SQL_TO_C_CALL) const
    {
        NumericTypesConversion::ConvertIntegerToWCharTarget(IntegerValue::Of(LoadValue<TSource>(in_source)),
                                                            m_targetLength, m_targetEncoding, out_target,
                                                            io_targetLength, in_listener);
    }
    static IntegerToWCharFunctor Make(const SqlToCFunctorInputs& in_inputs)
    {
        return {in_inputs.m_targetLength, in_inputs.m_targetEncoding};
    }
};

template <class TSource> struct IntegerToBitFunctor
{
    void operator()(VELMO_SQL_TO_C_CALL) const
    {
        *io_targetLength = 1;
        NumericTypesConversion::ConvertIntegerToBit(IntegerValue::Of(LoadValue<TSource>(in_source)),
                                                    out_target, in_listener);
    }
    static IntegerToBitFunctor Make(const SqlToCFunctorInputs&) { return {}; }
};

template <class TSource> struct IntegerToNumericFunctor
{
    std::int16_t m_precision = 0;
    std::int16_t m_scale = 0;
    void operator()(VELMO_SQL_TO_C_CALL) const
    {
        *io_targetLength = static_cast<std::int32_t>(sizeof(SQL_NUMERIC_STRUCT));
        NumericTypesConversion::ConvertExactNumericToCNumeric(
            TDWExactNumericType(LoadValue<TSource>(in_source)), out_target, m_precision, m_scale,
            in_listener);
    }
    static IntegerToNumericFunctor Make(const SqlToCFunctorInputs& in_inputs)
    {
        return {in_inputs.m_targetPrecision, in_inputs.m_targetScale};
    }
};

// Between integer types: a store when every source value fits the target, else the range-checked kernel.
template <class TSource, class TTarget> struct IntegerToIntegerFunctor
{
    static constexpr bool ALWAYS_FITS =
        (sizeof(TTarget) > sizeof(TSource) && (std::is_signed_v<TTarget> || !std::is_signed_v<TSource>)) ||
        std::is_same_v<TSource, TTarget>;
    // Into the same type: the value's bytes as they stand, nothing posted.
    static constexpr std::int32_t PLAIN_COPY_SIZE =
        std::is_same_v<TSource, TTarget> ? static_cast<std::int32_t>(sizeof(TTarget)) : 0;

    void operator()(VELMO_SQL_TO_C_CALL) const
    {
        *io_targetLength = static_cast<std::int32_t>(sizeof(TTarget));
        const TSource value = LoadValue<TSource>(in_source);
        if constexpr (ALWAYS_FITS)
            StoreValue(out_target, static_cast<TTarget>(value));
        else
            NumericTypesConversion::ConvertIntegerToInteger(
                IntegerValue::Of(value), CIntegerKindOf<TTarget>(), out_target, in_listener);
    }
    static IntegerToIntegerFunctor Make(const SqlToCFunctorInputs&) { return {}; }
};

template <class TSource, class TFloat> struct IntegerToApproxFunctor
{
    void operator()(VELMO_SQL_TO_C_CALL) const
    {
        *io_targetLength = static_cast<std::int32_t>(sizeof(TFloat));
        // Through the nearest double, then (for FLOAT) the nearest float.
        StoreValue(out_target, static_cast<TFloat>(static_cast<double>(LoadValue<TSource>(in_source))));
    }
    static IntegerToApproxFunctor Make(const SqlToCFunctorInputs&) { return {}; }
};

// Integer sources, and BIT sources as an unsigned byte whose overflowing zero counts as above the range.
template <class TSource, SQLINTERVAL Type, bool ZeroIsBelow> struct IntegerToIntervalFunctor
{
    std::uint32_t m_leadingPrecision = 0;
    void operator()(VELMO_SQL_TO_C_CALL) const
    {
        *io_targetLength = static_cast<std::int32_t>(sizeof(SQL_INTERVAL_STRUCT));
        NumericTypesConversion::ConvertIntegerToInterval(IntegerValue::Of(LoadValue<TSource>(in_source)),
                                                         Type, m_leadingPrecision, ZeroIsBelow, out_target,
                                                         in_listener);
    }
    static IntegerToIntervalFunctor Make(const SqlToCFunctorInputs& in_inputs)
    {
        return {in_inputs.m_targetLeadingPrecision};
    }
};

// ---- Approximate sources (REAL: float, FLOAT and DOUBLE: double).

template <class TFloat> struct ApproxToCharFunctor
{
    void operator()(VELMO_SQL_TO_C_CALL) const
    {
        NumericTypesConversion::ConvertApproxNumericToChar(LoadValue<TFloat>(in_source),
                                                           std::is_same_v<TFloat, float>, out_target,
                                                           io_targetLength, in_listener);
    }
    static ApproxToCharFunctor Make(const SqlToCFunctorInputs&) { return {}; }
};

template <class TFloat> struct ApproxToWCharFunctor
{
    EncodingType m_targetEncoding = ENC_INVALID;
    void operator()(VELMO_SQL_TO_C_CALL) const
    {
        NumericTypesConversion::ConvertApproxNumericToWChar(LoadValue<TFloat>(in_source),
                                                            std::is_same_v<TFloat, float>, out_target,
                                                            io_targetLength, m_targetEncoding, in_listener);
    }
    static ApproxToWCharFunctor Make(const SqlToCFunctorInputs& in_inputs)
    {
        return {in_inputs.m_targetEncoding};
    }
};

template <class TFloat> struct ApproxToBitFunctor
{
    void operator()(VELMO_SQL_TO_C_CALL) const
    {
        *io_targetLength = 1;
        NumericTypesConversion::ConvertApproxNumericToBit(LoadValue<TFloat>(in_source), out_target,
                                                          in_listener);
    }
    static ApproxToBitFunctor Make(const SqlToCFunctorInputs&) { return {}; }
};

template <class TFloat, class TTarget> struct ApproxToIntegerFunctor
{
    void operator()(VELMO_SQL_TO_C_CALL) const
    {
        *io_targetLength = static_cast<std::int32_t>(sizeof(TTarget));
        NumericTypesConversion::ConvertApproxNumericToInteger(
            LoadValue<TFloat>(in_source), CIntegerKindOf<TTarget>(), out_target, in_listener);
    }
    static ApproxToIntegerFunctor Make(const SqlToCFunctorInputs&) { return {}; }
};

template <class TFloat> struct ApproxToNumericFunctor
{
    std::int16_t m_precision = 0;
    std::int16_t m_scale = 0;
    void operator()(VELMO_SQL_TO_C_CALL) const
    {
        *io_targetLength = static_cast<std::int32_t>(sizeof(SQL_NUMERIC_STRUCT));
        NumericTypesConversion::ConvertApproxNumericToCNumeric(LoadValue<TFloat>(in_source), out_target,
                                                               m_precision, m_scale, in_listener);
    }
    static ApproxToNumericFunctor Make(const SqlToCFunctorInputs& in_inputs)
    {
        return {in_inputs.m_targetPrecision, in_inputs.m_targetScale};
    }
};

struct DoubleToFloatFunctor
{
    void operator()(VELMO_SQL_TO_C_CALL) const
    {
        *io_targetLength = static_cast<std::int32_t>(sizeof(float));
        NumericTypesConversion::ConvertDoubleToFloat(LoadValue<double>(in_source), out_target, in_listener);
    }
    static DoubleToFloatFunctor Make(const SqlToCFunctorInputs&) { return {}; }
};

struct RealToDoubleFunctor
{
    void operator()(VELMO_SQL_TO_C_CALL) const
    {
        *io_targetLength = static_cast<std::int32_t>(sizeof(double));
        StoreValue(out_target, static_cast<double>(LoadValue<float>(in_source)));
    }
    static RealToDoubleFunctor Make(const SqlToCFunctorInputs&) { return {}; }
};

template <class TFloat, SQLINTERVAL Type> struct ApproxToIntervalFunctor
{
    std::uint32_t m_leadingPrecision = 0;
    std::int16_t m_secondsPrecision = 0;
    void operator()(VELMO_SQL_TO_C_CALL) const
    {
        *io_targetLength = static_cast<std::int32_t>(sizeof(SQL_INTERVAL_STRUCT));
        NumericTypesConversion::ConvertApproxNumericToInterval(
            LoadValue<TFloat>(in_source), std::is_same_v<TFloat, float>, Type, m_leadingPrecision,
            m_secondsPrecision, out_target, in_listener);
    }
    static ApproxToIntervalFunctor Make(const SqlToCFunctorInputs& in_inputs)
    {
        return {in_inputs.m_targetLeadingPrecision, ClampSecondsPrecision(in_inputs.m_targetPrecision)};
    }
};

// ---- Exact numeric sources (NUMERIC, DECIMAL).

inline const TDWExactNumericType& ExactValue(const void* in_source)
{
    return *static_cast<const TDWExactNumericType*>(in_source);
}

struct ExactToBitFunctor
{
    void operator()(VELMO_SQL_TO_C_CALL) const
    {
        *io_targetLength = 1;
        NumericTypesConversion::ConvertExactNumericToBit(ExactValue(in_source), out_target, in_listener);
    }
    static ExactToBitFunctor Make(const SqlToCFunctorInputs&) { return {}; }
};

template <class TTarget> struct ExactToIntegerFunctor
{
    void operator()(VELMO_SQL_TO_C_CALL) const
    {
        *io_targetLength = static_cast<std::int32_t>(sizeof(TTarget));
        NumericTypesConversion::ConvertExactNumericToInteger(ExactValue(in_source), CIntegerKindOf<TTarget>(),
                                                             out_target, in_listener);
    }
    static ExactToIntegerFunctor Make(const SqlToCFunctorInputs&) { return {}; }
};

struct ExactToCharFunctor
{
    bool m_keepLeadingZero = false;
    bool m_truncateZero = false;
    void operator()(VELMO_SQL_TO_C_CALL) const
    {
        NumericTypesConversion::ConvertExactNumericToChar(ExactValue(in_source), out_target, io_targetLength,
                                                          in_listener, m_keepLeadingZero, m_truncateZero,
                                                          true);
    }
    std::int32_t FromText(std::string_view in_text, char* out_target, std::int64_t in_capacity) const
    {
        return NumericTypesConversion::CopyExactText(in_text, m_keepLeadingZero, out_target, in_capacity);
    }
    static ExactToCharFunctor Make(const SqlToCFunctorInputs& in_inputs)
    {
        return {in_inputs.ReadSetting(&IConversionSettings::IsKeepNumStringLeadingZero),
                in_inputs.ReadSetting(&IConversionSettings::IsTruncateNumStringZero)};
    }
};

struct ExactToWCharFunctor
{
    EncodingType m_targetEncoding = ENC_INVALID;
    bool m_keepLeadingZero = false;
    bool m_truncateZero = false;
    void operator()(VELMO_SQL_TO_C_CALL) const
    {
        NumericTypesConversion::ConvertExactNumericToWChar(ExactValue(in_source), out_target, io_targetLength,
                                                           m_targetEncoding, in_listener, m_keepLeadingZero,
                                                           m_truncateZero, true);
    }
    static ExactToWCharFunctor Make(const SqlToCFunctorInputs& in_inputs)
    {
        return {in_inputs.m_targetEncoding,
                in_inputs.ReadSetting(&IConversionSettings::IsKeepNumStringLeadingZero),
                in_inputs.ReadSetting(&IConversionSettings::IsTruncateNumStringZero)};
    }
};

struct ExactToNumericFunctor
{
    std::int16_t m_precision = 0;
    std::int16_t m_scale = 0;
    void operator()(VELMO_SQL_TO_C_CALL) const
    {
        *io_targetLength = static_cast<std::int32_t>(sizeof(SQL_NUMERIC_STRUCT));
        NumericTypesConversion::ConvertExactNumericToCNumeric(ExactValue(in_source), out_target, m_precision,
                                                              m_scale, in_listener);
    }
    static ExactToNumericFunctor Make(const SqlToCFunctorInputs& in_inputs)
    {
        return {in_inputs.m_targetPrecision, in_inputs.m_targetScale};
    }
};

template <class TFloat> struct ExactToApproxFunctor
{
    void operator()(VELMO_SQL_TO_C_CALL) const
    {
        *io_targetLength = static_cast<std::int32_t>(sizeof(TFloat));
        NumericTypesConversion::ConvertExactNumericToApprox(
            ExactValue(in_source), std::is_same_v<TFloat, double>, out_target, in_listener);
    }
    static ExactToApproxFunctor Make(const SqlToCFunctorInputs&) { return {}; }
};

template <SQLINTERVAL Type> struct ExactToIntervalFunctor
{
    std::uint32_t m_leadingPrecision = 0;
    std::int16_t m_secondsPrecision = 0;
    void operator()(VELMO_SQL_TO_C_CALL) const
    {
        *io_targetLength = static_cast<std::int32_t>(sizeof(SQL_INTERVAL_STRUCT));
        NumericTypesConversion::ConvertExactNumericToInterval(ExactValue(in_source), Type, m_secondsPrecision,
                                                              m_leadingPrecision, out_target, in_listener);
    }
    static ExactToIntervalFunctor Make(const SqlToCFunctorInputs& in_inputs)
    {
        return {in_inputs.m_targetLeadingPrecision, ClampSecondsPrecision(in_inputs.m_targetPrecision)};
    }
};

// ---- Date, time and timestamp sources. The text kernels take their capacity from the length passed in.

struct DateToCharFunctor
{
    void operator()(VELMO_SQL_TO_C_CALL) const
    {
        const TDWDate date = LoadValue<TDWDate>(in_source);
        DateTimeTypesConversion::ConvertDateToChar(date.m_year, date.m_month, date.m_day,
                                                   static_cast<char*>(out_target), io_targetLength,
                                                   in_listener, true);
    }
    std::int32_t FromText(std::string_view in_text, char* out_target, std::int64_t in_capacity) const
    {
        return DateTimeTypesConversion::CopyDateText(in_text, out_target, in_capacity);
    }
    static DateToCharFunctor Make(const SqlToCFunctorInputs&) { return {}; }
};

struct DateToWCharFunctor
{
    EncodingType m_targetEncoding = ENC_INVALID;
    void operator()(VELMO_SQL_TO_C_CALL) const
    {
        const TDWDate date = LoadValue<TDWDate>(in_source);
        DateTimeTypesConversion::ConvertDateToWChar(date.m_year, date.m_month, date.m_day, out_target,
                                                    io_targetLength, m_targetEncoding, in_listener, true);
    }
    static DateToWCharFunctor Make(const SqlToCFunctorInputs& in_inputs)
    {
        return {in_inputs.m_targetEncoding};
    }
};

struct DateToTimestampFunctor
{
    void operator()(VELMO_SQL_TO_C_CALL) const
    {
        *io_targetLength = static_cast<std::int32_t>(sizeof(SQL_TIMESTAMP_STRUCT));
        DateTimeTypesConversion::ConvertDateToCTimestamp(LoadValue<TDWDate>(in_source), out_target);
    }
    static DateToTimestampFunctor Make(const SqlToCFunctorInputs&) { return {}; }
};

struct TimeToCharFunctor
{
    std::int16_t m_precision = 0;
    bool m_keepZeroFraction = false;
    void operator()(VELMO_SQL_TO_C_CALL) const
    {
        DateTimeTypesConversion::ConvertTimeToChar(LoadValue<TDWTime>(in_source), m_precision,
                                                   static_cast<char*>(out_target), io_targetLength,
                                                   in_listener, m_keepZeroFraction);
    }
    static TimeToCharFunctor Make(const SqlToCFunctorInputs& in_inputs)
    {
        return {ClampSecondsPrecision(in_inputs.m_sourcePrecision),
                in_inputs.ReadSetting(&IConversionSettings::IsKeepTimeStringFractionZero)};
    }
};

struct TimeToWCharFunctor
{
    std::int16_t m_precision = 0;
    EncodingType m_targetEncoding = ENC_INVALID;
    bool m_keepZeroFraction = false;
    void operator()(VELMO_SQL_TO_C_CALL) const
    {
        DateTimeTypesConversion::ConvertTimeToWChar(LoadValue<TDWTime>(in_source), m_precision,
                                                    m_keepZeroFraction, out_target, io_targetLength,
                                                    m_targetEncoding, in_listener);
    }
    static TimeToWCharFunctor Make(const SqlToCFunctorInputs& in_inputs)
    {
        return {ClampSecondsPrecision(in_inputs.m_sourcePrecision), in_inputs.m_targetEncoding,
                in_inputs.ReadSetting(&IConversionSettings::IsKeepTimeStringFractionZero)};
    }
};

struct TimeToTimeFunctor
{
    void operator()(VELMO_SQL_TO_C_CALL) const
    {
        DateTimeTypesConversion::ConvertTimeToCTime(LoadValue<TDWTime>(in_source), out_target,
                                                    io_targetLength, in_listener);
    }
    static TimeToTimeFunctor Make(const SqlToCFunctorInputs&) { return {}; }
};

struct TimeToTimestampFunctor
{
    std::int16_t m_targetPrecision = 0;
    void operator()(VELMO_SQL_TO_C_CALL) const
    {
        *io_targetLength = static_cast<std::int32_t>(sizeof(SQL_TIMESTAMP_STRUCT));
        DateTimeTypesConversion::ConvertTimeToCTimestamp(LoadValue<TDWTime>(in_source), m_targetPrecision,
                                                         out_target, in_listener);
    }
    static TimeToTimestampFunctor Make(const SqlToCFunctorInputs& in_inputs)
    {
        return {ClampSecondsPrecision(in_inputs.m_targetPrecision)};
    }
};

struct TimestampToCharFunctor
{
    std::int16_t m_precision = 0;
    bool m_keepZeroFraction = false;
    void operator()(VELMO_SQL_TO_C_CALL) const
    {
        DateTimeTypesConversion::ConvertTimestampToChar(LoadValue<TDWTimestamp>(in_source), m_precision,
                                                        static_cast<char*>(out_target), io_targetLength,
                                                        in_listener, m_keepZeroFraction);
    }
    std::int32_t FromText(std::string_view in_text, char* out_target, std::int64_t in_capacity) const
    {
        return DateTimeTypesConversion::CopyTimestampText(in_text, m_precision, m_keepZeroFraction,
                                                          out_target, in_capacity);
    }
    static TimestampToCharFunctor Make(const SqlToCFunctorInputs& in_inputs)
    {
        return {ClampSecondsPrecision(in_inputs.m_sourcePrecision),
                in_inputs.ReadSetting(&IConversionSettings::IsKeepTimestampStringFractionZero)};
    }
};

struct TimestampToWCharFunctor
{
    std::int16_t m_precision = 0;
    EncodingType m_targetEncoding = ENC_INVALID;
    bool m_keepZeroFraction = false;
    void operator()(VELMO_SQL_TO_C_CALL) const
    {
        DateTimeTypesConversion::ConvertTimestampToWChar(LoadValue<TDWTimestamp>(in_source), m_precision,
                                                         m_keepZeroFraction, out_target, io_targetLength,
                                                         m_targetEncoding, in_listener);
    }
    static TimestampToWCharFunctor Make(const SqlToCFunctorInputs& in_inputs)
    {
        return {ClampSecondsPrecision(in_inputs.m_sourcePrecision), in_inputs.m_targetEncoding,
                in_inputs.ReadSetting(&IConversionSettings::IsKeepTimestampStringFractionZero)};
    }
};

struct TimestampToDateFunctor
{
    void operator()(VELMO_SQL_TO_C_CALL) const
    {
        *io_targetLength = static_cast<std::int32_t>(sizeof(SQL_DATE_STRUCT));
        DateTimeTypesConversion::ConvertTimestampToCDate(LoadValue<TDWTimestamp>(in_source), out_target,
                                                         in_listener);
    }
    static TimestampToDateFunctor Make(const SqlToCFunctorInputs&) { return {}; }
};

struct TimestampToTimeFunctor
{
    void operator()(VELMO_SQL_TO_C_CALL) const
    {
        *io_targetLength = static_cast<std::int32_t>(sizeof(SQL_TIME_STRUCT));
        DateTimeTypesConversion::ConvertTimestampToCTime(LoadValue<TDWTimestamp>(in_source), out_target,
                                                         in_listener);
    }
    static TimestampToTimeFunctor Make(const SqlToCFunctorInputs&) { return {}; }
};

struct TimestampToTimestampFunctor
{
    std::int16_t m_sourcePrecision = 0;
    void operator()(VELMO_SQL_TO_C_CALL) const
    {
        *io_targetLength = static_cast<std::int32_t>(sizeof(SQL_TIMESTAMP_STRUCT));
        DateTimeTypesConversion::ConvertTimestampToCTimestamp(LoadValue<TDWTimestamp>(in_source),
                                                              m_sourcePrecision, out_target, in_listener);
    }
    static TimestampToTimestampFunctor Make(const SqlToCFunctorInputs& in_inputs)
    {
        return {ClampSecondsPrecision(in_inputs.m_sourcePrecision)};
    }
};

// ---- Interval sources. The text functors hold the leading-field padding flag themselves, so that every
// functor has the same call.

template <IntervalTypeCode Kind> struct IntervalToCharFunctor
{
    std::uint32_t m_leadingPrecision = 0;
    std::int16_t m_secondsPrecision = 0;
    std::int32_t m_targetLength = 0;
    bool m_padLeadingField = false;
    void operator()(VELMO_SQL_TO_C_CALL) const
    {
        DateTimeTypesConversion::ConvertIntervalToChar(in_source, Kind, m_leadingPrecision,
                                                       m_secondsPrecision, m_padLeadingField, m_targetLength,
                                                       out_target, io_targetLength, in_listener);
    }
    static IntervalToCharFunctor Make(const SqlToCFunctorInputs& in_inputs)
    {
        return {in_inputs.m_sourceLeadingPrecision, ClampSecondsPrecision(in_inputs.m_sourcePrecision),
                in_inputs.m_targetLength,
                in_inputs.ReadSetting(&IConversionSettings::IsPadLeadingIntervalField)};
    }
};

template <IntervalTypeCode Kind> struct IntervalToWCharFunctor
{
    std::uint32_t m_leadingPrecision = 0;
    std::int16_t m_secondsPrecision = 0;
    std::int32_t m_targetLength = 0;
    EncodingType m_targetEncoding = ENC_INVALID;
    bool m_padLeadingField = false;
    void operator()(VELMO_SQL_TO_C_CALL) const
    {
        DateTimeTypesConversion::ConvertIntervalToWChar(
            in_source, Kind, m_leadingPrecision, m_secondsPrecision, m_padLeadingField, m_targetLength,
            m_targetEncoding, out_target, io_targetLength, in_listener);
    }
    static IntervalToWCharFunctor Make(const SqlToCFunctorInputs& in_inputs)
    {
        return {in_inputs.m_sourceLeadingPrecision, ClampSecondsPrecision(in_inputs.m_sourcePrecision),
                in_inputs.m_targetLength, in_inputs.m_targetEncoding,
                in_inputs.ReadSetting(&IConversionSettings::IsPadLeadingIntervalField)};
    }
};

template <IntervalTypeCode Kind, CIntegerKind Target> struct IntervalToIntegerFunctor
{
    std::int32_t m_targetLength = 0;
    void operator()(VELMO_SQL_TO_C_CALL) const
    {
        DateTimeTypesConversion::ConvertIntervalToIntegerTarget(in_source, Kind, Target, m_targetLength,
                                                                out_target, io_targetLength, in_listener);
    }
    static IntervalToIntegerFunctor Make(const SqlToCFunctorInputs& in_inputs)
    {
        return {in_inputs.m_targetLength};
    }
};

struct SingleIntervalToNumericFunctor
{
    std::int16_t m_scale = 0;
    std::int16_t m_precision = 0;
    std::uint32_t m_leadingPrecision = 0;
    void operator()(VELMO_SQL_TO_C_CALL) const
    {
        DateTimeTypesConversion::ConvertSingleFieldIntervalToCNumeric(
            LoadValue<TDWSingleFieldInterval>(in_source), m_precision, m_scale, m_leadingPrecision,
            out_target, io_targetLength, in_listener);
    }
    static SingleIntervalToNumericFunctor Make(const SqlToCFunctorInputs& in_inputs)
    {
        return {in_inputs.m_targetScale, in_inputs.m_targetPrecision, in_inputs.m_sourceLeadingPrecision};
    }
};

struct SecondIntervalToNumericFunctor
{
    std::int16_t m_secondsPrecision = 0;
    std::int16_t m_scale = 0;
    std::int16_t m_precision = 0;
    void operator()(VELMO_SQL_TO_C_CALL) const
    {
        DateTimeTypesConversion::ConvertSecondIntervalToCNumeric(LoadValue<TDWSecondInterval>(in_source),
                                                                 m_secondsPrecision, m_precision, m_scale,
                                                                 out_target, io_targetLength, in_listener);
    }
    static SecondIntervalToNumericFunctor Make(const SqlToCFunctorInputs& in_inputs)
    {
        return {ClampSecondsPrecision(in_inputs.m_sourcePrecision), in_inputs.m_targetScale,
                in_inputs.m_targetPrecision};
    }
};

template <IntervalTypeCode SourceKind, IntervalTypeCode TargetKind> struct IntervalToIntervalFunctor
{
    std::uint32_t m_targetLeadingPrecision = 0;
    std::int16_t m_sourceSecondsPrecision = 0;
    std::int16_t m_targetSecondsPrecision = 0;
    void operator()(VELMO_SQL_TO_C_CALL) const
    {
        *io_targetLength = static_cast<std::int32_t>(sizeof(SQL_INTERVAL_STRUCT));
        DateTimeTypesConversion::ConvertIntervalToInterval(in_source, SourceKind, TargetKind,
                                                           m_targetLeadingPrecision, m_sourceSecondsPrecision,
                                                           m_targetSecondsPrecision, out_target, in_listener);
    }
    static IntervalToIntervalFunctor Make(const SqlToCFunctorInputs& in_inputs)
    {
        return {in_inputs.m_targetLeadingPrecision, ClampSecondsPrecision(in_inputs.m_sourcePrecision),
                ClampSecondsPrecision(in_inputs.m_targetPrecision)};
    }
};

// ---- GUID sources.

struct GuidToCharFunctor
{
    std::int32_t m_targetLength = 0;
    void operator()(VELMO_SQL_TO_C_CALL) const
    {
        *io_targetLength = m_targetLength;
        if (m_targetLength <= static_cast<std::int32_t>(TDW_GUID_TEXT_LENGTH))
        {
            PostNumericOutOfRange(in_listener, OVERFLOW_UNKNOWN);
            return;
        }
        *io_targetLength = static_cast<std::int32_t>(TDW_GUID_TEXT_LENGTH);
        if (nullptr != out_target)
            LoadValue<TDWGuid>(in_source).ToCharArray(static_cast<char*>(out_target), true);
    }
    static GuidToCharFunctor Make(const SqlToCFunctorInputs& in_inputs) { return {in_inputs.m_targetLength}; }
};

struct GuidToWCharFunctor
{
    EncodingType m_targetEncoding = ENC_INVALID;
    std::int32_t m_targetLength = 0;
    void operator()(VELMO_SQL_TO_C_CALL) const;
    static GuidToWCharFunctor Make(const SqlToCFunctorInputs& in_inputs)
    {
        return {in_inputs.m_targetEncoding, in_inputs.m_targetLength};
    }
};

#undef VELMO_SQL_TO_C_CALL
} // namespace Velmo::Support
