#pragma once
// The functor families of the C-to-SQL conversions: each turns an application C value (a parameter buffer)
// into the value of a SqlData. A family serves every cell whose behaviour is the same code: the state its
// Make copies from CToSqlFunctorInputs names the target type, so that one family covers a source type's
// whole row and the converter template is instantiated a few dozen times, not once per cell.
// CToSqlFunctor<C, S> (CToSqlFunctor.h) names the family of each cell.
//
// Every functor offers:
// - MaxTargetSize(source length): the byte length the converter gives the target before the call (the
//   fixed size of a SQL value, a size the functor holds, or one it computes from the source length and
//   keeps for the call);
// - the call: the source address, its length in bytes, the target buffer (never null), the written length
//   (in: the target's length; out: the bytes produced, or a negated count when the value was cut to it) and
//   the listener that receives the results;
// - static Make(const CToSqlFunctorInputs&).
//
// The encoding-changing text functor keeps a stream converter and the character-to-interval functors an
// interval parser between calls: a converter that owns one serves one statement and one thread at a time.

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/EncodingInfo.h"
#include "Support/PlatformAbstraction/IWideStreamConverter.h"
#include "Support/TypedDataWrapper/ConversionFunctors/CToSqlConversion.h"
#include "Support/TypedDataWrapper/ConversionFunctors/CToSqlFunctorInputs.h"
#include "Support/TypedDataWrapper/ConversionFunctors/ConversionHelpers.h"
#include "Support/TypedDataWrapper/ConversionFunctors/LazyIntervalParser.h"
#include "Support/TypedDataWrapper/IConversionSettings.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

#include <sqltypes.h>

#include <cstdint>
#include <type_traits>

namespace Velmo::Support
{
#define VELMO_C_TO_SQL_CALL                                                                                  \
    const void *in_source, std::int32_t in_sourceLength, void *out_target, std::int32_t *io_targetLength,    \
        IConversionListener &in_listener

// ---- Character sources into character columns.

// Copies text of the column's encoding; text longer than the column limit posts "StrRightTruncErr" and is
// not copied.
void CopySameEncodingText(const void* in_source, std::int32_t in_sourceLength, std::uint32_t in_maxTargetSize,
                          void* out_target, std::int32_t* io_targetLength, IConversionListener& in_listener);

// The bytes a character column of in_length characters holds at most in its encoding (0: no limit).
std::uint32_t GetCharacterColumnLimit(std::uint32_t in_length, EncodingType in_encoding);

// Text whose source and column encodings are equal (N bytes per code unit); N names the type only.
template <int N> struct CToSqlIdentEncodingFunctor
{
    static_assert((1 == N) || (2 == N) || (4 == N));

    std::uint32_t m_columnLimit = 0;
    std::uint32_t m_maxTargetSize = 0;

    // The source length, lowered to the column limit when there is one.
    void UpdateMaxTargetSize(std::int32_t in_size)
    {
        const std::uint32_t size =
            CheckedSignedToUnsignedCast(in_size, __PRETTY_FUNCTION__, __FILE__, __LINE__);
        m_maxTargetSize = ((0 != m_columnLimit) && (m_columnLimit < size)) ? m_columnLimit : size;
    }
    std::uint32_t MaxTargetSize(std::int32_t in_sourceLength)
    {
        UpdateMaxTargetSize(in_sourceLength);
        return m_maxTargetSize;
    }
    void operator()(VELMO_C_TO_SQL_CALL) const
    {
        CopySameEncodingText(in_source, in_sourceLength, m_maxTargetSize, out_target, io_targetLength,
                             in_listener);
    }
    static CToSqlIdentEncodingFunctor Make(const CToSqlFunctorInputs& in_inputs)
    {
        return {GetCharacterColumnLimit(in_inputs.m_targetLength, in_inputs.m_targetEncoding), 0};
    }
};

// Text transcoded into the column's encoding; text that does not fit the column limit posts
// "StrRightTruncErr" and leaves an empty value.
struct CToSqlDiffEncodingFunctor
{
    std::uint32_t m_columnLimit = 0;
    EncodingType m_sourceEncoding = ENC_INVALID;
    EncodingType m_targetEncoding = ENC_INVALID;
    std::uint32_t m_maxTargetSize = 0;
    AutoPtr<IWideStreamConverter> m_streamConverter;

    std::uint32_t MaxTargetSize(std::int32_t in_sourceLength);
    void operator()(VELMO_C_TO_SQL_CALL);
    static CToSqlDiffEncodingFunctor Make(const CToSqlFunctorInputs& in_inputs);
};

// ---- Character sources into every other column.

template <bool IsWide> struct TextToSqlValueFunctor
{
    TDWType m_target = TDW_SQL_NOTYPE;
    TextToSqlState m_state;
    LazyIntervalParser m_parser;

    std::uint32_t MaxTargetSize(std::int32_t) const { return SqlValueSize(m_target); }
    void operator()(VELMO_C_TO_SQL_CALL)
    {
        CToSqlConversion::ConvertTextToSqlValue(m_target, m_state, IsWide, in_source, in_sourceLength,
                                                out_target, io_targetLength, in_listener, &m_parser);
    }
    static TextToSqlValueFunctor Make(const CToSqlFunctorInputs& in_inputs)
    {
        TextToSqlValueFunctor functor;
        functor.m_target = in_inputs.m_targetType;
        functor.m_state = {in_inputs.m_sourceEncoding, in_inputs.m_targetPrecision, in_inputs.m_targetScale,
                           in_inputs.m_targetLength};
        return functor;
    }
};

// Hexadecimal text into the binary columns, sized from the text: two characters a byte.
template <bool IsWide> struct HexTextToSqlBinaryFunctor
{
    std::uint32_t m_columnLimit = 0;
    std::uint32_t m_maxTargetSize = 0;
    EncodingType m_sourceEncoding = ENC_INVALID;

    std::uint32_t MaxTargetSize(std::int32_t in_sourceLength)
    {
        m_maxTargetSize = CToSqlConversion::GetHexTargetSize(
            in_sourceLength, EncodingInfo::GetNumBytesInCodeUnit(m_sourceEncoding), m_columnLimit);
        return m_maxTargetSize;
    }
    void operator()(VELMO_C_TO_SQL_CALL) const
    {
        CToSqlConversion::ConvertHexTextToBinary(in_source, in_sourceLength, IsWide, m_sourceEncoding,
                                                 m_maxTargetSize, out_target, io_targetLength, in_listener);
    }
    static HexTextToSqlBinaryFunctor Make(const CToSqlFunctorInputs& in_inputs)
    {
        return {in_inputs.m_targetLength, 0, in_inputs.m_sourceEncoding};
    }
};

// ---- Number sources. Text targets hold their room and the two options of number text; value targets
// hold the target type and what their conversion needs.

// The room of a text: the column length, at most in_longestText characters, in bytes of the column's
// encoding.
SqlTextTarget MakeSqlTextTarget(const CToSqlFunctorInputs& in_inputs, std::uint32_t in_longestText);
// The room of a number text (in_wideExtra more characters for a wide column) and the two options of number
// text.
NumberTextTarget MakeNumberTextTarget(const CToSqlFunctorInputs& in_inputs, std::uint32_t in_longestText,
                                      std::uint32_t in_wideExtra);
NumberToSqlState MakeNumberToSqlState(const CToSqlFunctorInputs& in_inputs);
// The longest text of a C NUMERIC read with the descriptor's scale: 136 characters, or more for scales
// whose zeros make it longer.
std::uint32_t LongestCNumericText(const CToSqlFunctorInputs& in_inputs);

constexpr bool IsWideSqlCharacterType(TDWType in_type)
{
    return (TDW_SQL_WCHAR == in_type) || (TDW_SQL_WVARCHAR == in_type) || (TDW_SQL_WLONGVARCHAR == in_type);
}

struct BitToSqlTextFunctor
{
    bool m_isWide = false;
    EncodingType m_targetEncoding = ENC_INVALID;

    std::uint32_t MaxTargetSize(std::int32_t) const
    {
        return m_isWide ? EncodingInfo::GetNumBytesInCodeUnit(m_targetEncoding) : 1;
    }
    void operator()(VELMO_C_TO_SQL_CALL) const;
    static BitToSqlTextFunctor Make(const CToSqlFunctorInputs& in_inputs)
    {
        return {IsWideSqlCharacterType(in_inputs.m_targetType), in_inputs.m_targetEncoding};
    }
};

struct BitToSqlValueFunctor
{
    TDWType m_target = TDW_SQL_NOTYPE;
    NumberToSqlState m_state;

    std::uint32_t MaxTargetSize(std::int32_t) const { return SqlValueSize(m_target); }
    void operator()(VELMO_C_TO_SQL_CALL) const
    {
        CToSqlConversion::ConvertBitToSqlValue(LoadValue<std::uint8_t>(in_source), m_target, m_state,
                                               out_target, io_targetLength, in_listener);
    }
    static BitToSqlValueFunctor Make(const CToSqlFunctorInputs& in_inputs)
    {
        return {in_inputs.m_targetType, MakeNumberToSqlState(in_inputs)};
    }
};

// The 8- and 16-bit C integers are read with the scale an application may give them (0 by default), the
// wider ones as whole numbers.
struct IntegerToSqlTextFunctor
{
    CIntegerKind m_sourceKind = CIntegerKind::INT32;
    std::int16_t m_scale = 0;
    NumberTextTarget m_text;

    std::uint32_t MaxTargetSize(std::int32_t) const { return m_text.m_maxTargetSize; }
    void operator()(VELMO_C_TO_SQL_CALL) const;
    static IntegerToSqlTextFunctor Make(const CToSqlFunctorInputs& in_inputs);
};

struct IntegerToSqlValueFunctor
{
    CIntegerKind m_sourceKind = CIntegerKind::INT32;
    TDWType m_target = TDW_SQL_NOTYPE;
    // C TINYINT: its byte reaches the unsigned integer columns unchecked.
    bool m_isUncheckedByte = false;
    NumberToSqlState m_state;

    std::uint32_t MaxTargetSize(std::int32_t) const { return SqlValueSize(m_target); }
    void operator()(VELMO_C_TO_SQL_CALL) const
    {
        CToSqlConversion::ConvertIntegerToSqlValue(
            CToSqlConversion::LoadIntegerValue(in_source, m_sourceKind), m_target, m_state, m_isUncheckedByte,
            out_target, io_targetLength, in_listener);
    }
    static IntegerToSqlValueFunctor Make(const CToSqlFunctorInputs& in_inputs);
};

// C NUMERIC: the SQL_NUMERIC_STRUCT's sign and magnitude read with the scale of the application's
// descriptor (the structure's own precision and scale are not read).
inline TDWExactNumericType LoadCNumeric(const void* in_source, std::int16_t in_scale)
{
    return TDWExactNumericType(LoadValue<SQL_NUMERIC_STRUCT>(in_source), in_scale);
}

struct CNumericToSqlTextFunctor
{
    std::int16_t m_sourceScale = 0;
    NumberTextTarget m_text;

    std::uint32_t MaxTargetSize(std::int32_t) const { return m_text.m_maxTargetSize; }
    void operator()(VELMO_C_TO_SQL_CALL) const
    {
        CToSqlConversion::WriteExactNumericText(LoadCNumeric(in_source, m_sourceScale), m_text, out_target,
                                                io_targetLength, in_listener);
    }
    static CNumericToSqlTextFunctor Make(const CToSqlFunctorInputs& in_inputs)
    {
        return {in_inputs.m_sourceScale, MakeNumberTextTarget(in_inputs, LongestCNumericText(in_inputs), 1)};
    }
};

struct CNumericToSqlValueFunctor
{
    TDWType m_target = TDW_SQL_NOTYPE;
    NumberToSqlState m_state;

    std::uint32_t MaxTargetSize(std::int32_t) const { return SqlValueSize(m_target); }
    void operator()(VELMO_C_TO_SQL_CALL) const
    {
        CToSqlConversion::ConvertExactNumericToSqlValue(LoadCNumeric(in_source, m_state.m_sourceScale),
                                                        m_target, m_state, out_target, io_targetLength,
                                                        in_listener);
    }
    static CNumericToSqlValueFunctor Make(const CToSqlFunctorInputs& in_inputs);
};

// C FLOAT and C DOUBLE as the shortest text that reads back as the same float or double.
template <class TFloat> struct ApproxToSqlTextFunctor
{
    static constexpr bool IS_REAL = std::is_same_v<TFloat, float>;
    NumberTextTarget m_text;

    std::uint32_t MaxTargetSize(std::int32_t) const { return m_text.m_maxTargetSize; }
    void operator()(VELMO_C_TO_SQL_CALL) const
    {
        CToSqlConversion::WriteApproxNumericText(LoadValue<TFloat>(in_source), IS_REAL, m_text, out_target,
                                                 io_targetLength, in_listener);
    }
    static ApproxToSqlTextFunctor Make(const CToSqlFunctorInputs& in_inputs)
    {
        // The longest text: sign, all 9 or 17 digits, point and exponent ("-1.17549435e-38",
        // "-2.2250738585072014e-308"), or the same digits after "0.000" ("-0.000123456789").
        return {MakeNumberTextTarget(in_inputs, IS_REAL ? 15 : 24, 0)};
    }
};

template <class TFloat> struct ApproxToSqlValueFunctor
{
    TDWType m_target = TDW_SQL_NOTYPE;
    NumberToSqlState m_state;

    std::uint32_t MaxTargetSize(std::int32_t) const { return SqlValueSize(m_target); }
    void operator()(VELMO_C_TO_SQL_CALL) const
    {
        CToSqlConversion::ConvertApproxNumericToSqlValue(LoadValue<TFloat>(in_source), sizeof(TFloat) == 4,
                                                         m_target, m_state, out_target, io_targetLength,
                                                         in_listener);
    }
    static ApproxToSqlValueFunctor Make(const CToSqlFunctorInputs& in_inputs)
    {
        ApproxToSqlValueFunctor functor;
        functor.m_target = in_inputs.m_targetType;
        functor.m_state = MakeNumberToSqlState(in_inputs);
        return functor;
    }
};

// ---- Binary sources.

// The bytes into a character or binary column, sized from the source length: a source longer than the
// column limit posts "StrRightTruncErr" and is not copied.
struct BytesToSqlFunctor
{
    std::uint32_t m_columnLimit = 0;
    std::uint32_t m_maxTargetSize = 0;

    std::uint32_t MaxTargetSize(std::int32_t in_sourceLength);
    void operator()(VELMO_C_TO_SQL_CALL) const
    {
        CopySameEncodingText(in_source, in_sourceLength, m_maxTargetSize, out_target, io_targetLength,
                             in_listener);
    }
    static BytesToSqlFunctor Make(const CToSqlFunctorInputs& in_inputs);
};

// The bytes as the image of a fixed-size SQL value.
struct ValueImageToSqlFunctor
{
    TDWType m_target = TDW_SQL_NOTYPE;

    std::uint32_t MaxTargetSize(std::int32_t) const { return SqlValueSize(m_target); }
    void operator()(VELMO_C_TO_SQL_CALL) const
    {
        *io_targetLength = static_cast<std::int32_t>(SqlValueSize(m_target));
        CToSqlConversion::CopyValueImageToSql(in_source, in_sourceLength, m_target, out_target, in_listener);
    }
    static ValueImageToSqlFunctor Make(const CToSqlFunctorInputs& in_inputs)
    {
        return {in_inputs.m_targetType};
    }
};

// ---- Date, time and timestamp sources.

struct DateTimeToSqlTextFunctor
{
    TDWType m_source = TDW_C_TYPE_DATE;
    DateTimeTextState m_state;

    std::uint32_t MaxTargetSize(std::int32_t) const { return m_state.m_text.m_maxTargetSize; }
    void operator()(VELMO_C_TO_SQL_CALL) const
    {
        CToSqlConversion::ConvertDateTimeToSqlText(m_source, m_state, in_source, out_target, io_targetLength,
                                                   in_listener);
    }
    static DateTimeToSqlTextFunctor Make(const CToSqlFunctorInputs& in_inputs);
};

struct DateTimeToSqlValueFunctor
{
    TDWType m_source = TDW_C_TYPE_DATE;
    TDWType m_target = TDW_SQL_NOTYPE;
    std::int16_t m_targetPrecision = 0;

    std::uint32_t MaxTargetSize(std::int32_t) const { return SqlValueSize(m_target); }
    void operator()(VELMO_C_TO_SQL_CALL) const
    {
        CToSqlConversion::ConvertDateTimeToSqlValue(m_source, m_target, m_targetPrecision, in_source,
                                                    out_target, io_targetLength, in_listener);
    }
    static DateTimeToSqlValueFunctor Make(const CToSqlFunctorInputs& in_inputs)
    {
        return {in_inputs.m_sourceType, in_inputs.m_targetType, in_inputs.m_targetPrecision};
    }
};

// ---- Interval sources: the application's SQL_INTERVAL_STRUCT, read as the kind of its C type.

struct CIntervalToSqlTextFunctor
{
    IntervalTypeCode m_kind = INTERVAL_TYPE_DAY;
    CIntervalTextState m_state;

    std::uint32_t MaxTargetSize(std::int32_t) const { return m_state.m_text.m_maxTargetSize; }
    void operator()(VELMO_C_TO_SQL_CALL) const
    {
        CToSqlConversion::ConvertCIntervalToSqlText(LoadIntervalStruct(in_source, m_kind), m_kind, m_state,
                                                    out_target, io_targetLength, in_listener);
    }
    static CIntervalToSqlTextFunctor Make(const CToSqlFunctorInputs& in_inputs);
};

// The single-field kinds into NUMERIC, DECIMAL and the integers.
struct CIntervalToSqlNumberFunctor
{
    IntervalTypeCode m_kind = INTERVAL_TYPE_DAY;
    TDWType m_target = TDW_SQL_NOTYPE;
    NumberToSqlState m_state;

    std::uint32_t MaxTargetSize(std::int32_t) const { return SqlValueSize(m_target); }
    void operator()(VELMO_C_TO_SQL_CALL) const
    {
        CToSqlConversion::ConvertCIntervalToSqlNumber(LoadIntervalStruct(in_source, m_kind), m_kind, m_target,
                                                      m_state, out_target, io_targetLength, in_listener);
    }
    static CIntervalToSqlNumberFunctor Make(const CToSqlFunctorInputs& in_inputs)
    {
        return {IntervalKindOfType(in_inputs.m_sourceType), in_inputs.m_targetType,
                MakeNumberToSqlState(in_inputs)};
    }
};

// Into the interval columns of the kind's family.
struct CIntervalToSqlIntervalFunctor
{
    IntervalTypeCode m_sourceKind = INTERVAL_TYPE_DAY;
    IntervalTypeCode m_targetKind = INTERVAL_TYPE_DAY;
    CIntervalToIntervalState m_state;

    std::uint32_t MaxTargetSize(std::int32_t) const
    {
        return static_cast<std::uint32_t>(IntervalImageSize(m_targetKind));
    }
    void operator()(VELMO_C_TO_SQL_CALL) const
    {
        CToSqlConversion::ConvertCIntervalToSqlInterval(LoadIntervalStruct(in_source, m_sourceKind),
                                                        m_sourceKind, m_targetKind, m_state, out_target,
                                                        io_targetLength, in_listener);
    }
    static CIntervalToSqlIntervalFunctor Make(const CToSqlFunctorInputs& in_inputs)
    {
        return {IntervalKindOfType(in_inputs.m_sourceType),
                IntervalKindOfType(in_inputs.m_targetType),
                {in_inputs.m_sourcePrecision, in_inputs.m_targetPrecision, in_inputs.m_targetLength}};
    }
};

// ---- GUID sources.

struct GuidToSqlFunctor
{
    TDWType m_target = TDW_SQL_NOTYPE;
    SqlTextTarget m_text;

    std::uint32_t MaxTargetSize(std::int32_t) const
    {
        return (TDW_SQL_GUID == m_target) ? SqlValueSize(m_target) : m_text.m_maxTargetSize;
    }
    void operator()(VELMO_C_TO_SQL_CALL) const
    {
        CToSqlConversion::ConvertGuidToSql(in_source, m_target, m_text, out_target, io_targetLength,
                                           in_listener);
    }
    static GuidToSqlFunctor Make(const CToSqlFunctorInputs& in_inputs);
};

#undef VELMO_C_TO_SQL_CALL
} // namespace Velmo::Support
