#pragma once
// The kernels of the C-to-SQL functors: application C values (parameter buffers) into the SQL values a
// SqlData holds. Every kernel reports a problem by posting a ConversionResult and never throws for bad data.
//
// A parameter is refused rather than sent changed where a column could not keep it whole, by ODBC's rules
// for C-to-SQL conversions: number text that does not fit its column is "StrRightTruncErr" with nothing
// written (as character text already is); an integer or BIT column that drops a fraction stores the cut
// value and posts "StrRightTruncErr" (22001); a NUMERIC or DECIMAL column takes every number through
// AdjustExactNumeric. A C FLOAT or C DOUBLE counts as the shortest decimal text that reads back as the same
// value: the digits the application wrote, not those of its binary form.

#include "Support/PlatformAbstraction/EncodingType.h"
#include "Support/TypedDataWrapper/ConversionFunctors/IntervalKinds.h"
#include "Support/TypedDataWrapper/ConversionFunctors/NumericTypesConversion.h"
#include "Support/TypedDataWrapper/TDWType.h"

#include <cstdint>

namespace Velmo::Support
{
class ConversionResult;
class IConversionListener;
class LazyIntervalParser;
class TDWExactNumericType;

// Byte size of the value of a fixed-size SQL type; 0 for the character and binary types.
constexpr std::uint32_t SqlValueSize(TDWType in_type)
{
    switch (in_type)
    {
    case TDW_SQL_BIT:
    case TDW_SQL_STINYINT:
    case TDW_SQL_UTINYINT:
        return 1;
    case TDW_SQL_SSMALLINT:
    case TDW_SQL_USMALLINT:
        return 2;
    case TDW_SQL_SINTEGER:
    case TDW_SQL_UINTEGER:
    case TDW_SQL_REAL:
        return 4;
    case TDW_SQL_SBIGINT:
    case TDW_SQL_UBIGINT:
    case TDW_SQL_FLOAT:
    case TDW_SQL_DOUBLE:
        return 8;
    case TDW_SQL_NUMERIC:
    case TDW_SQL_DECIMAL:
        return 68;
    case TDW_SQL_TYPE_DATE:
        return 6;
    case TDW_SQL_TYPE_TIME:
        return 12;
    case TDW_SQL_TYPE_TIMESTAMP:
        return 16;
    case TDW_SQL_GUID:
        return 20;
    default:
        break;
    }
    const IntervalTypeCode kind = IntervalKindOfType(in_type);
    return (INTERVAL_TYPE_INVALID == kind) ? 0 : static_cast<std::uint32_t>(IntervalImageSize(kind));
}

// What the functors of a character source hold for a non-character target: the source encoding of wide
// text, the target's precision and scale (fractional-seconds digits of times, timestamps and intervals), and
// an interval's leading precision.
struct TextToSqlState
{
    EncodingType m_sourceEncoding = ENC_INVALID;
    std::int16_t m_precision = 0;
    std::int16_t m_scale = 0;
    std::uint32_t m_leadingPrecision = 0;
};

// What a number source needs beyond its value: the scale it is read with (C NUMERIC, and small integers
// given a scale), the target's precision and scale (NUMERIC, DECIMAL) or leading and seconds precision
// (intervals).
struct NumberToSqlState
{
    std::int16_t m_sourceScale = 0;
    std::int16_t m_sourcePrecision = 0;
    std::int16_t m_targetPrecision = 0;
    std::int16_t m_targetScale = 0;
    std::uint32_t m_leadingPrecision = 0;
};

// Where text goes: the room in bytes, and for a wide column its encoding (one code unit per character).
struct SqlTextTarget
{
    std::uint32_t m_maxTargetSize = 0;
    bool m_isWide = false;
    EncodingType m_encoding = ENC_INVALID;
};

// Number text also follows the connection's two options of number text.
struct NumberTextTarget : SqlTextTarget
{
    bool m_keepLeadingZero = false;
    bool m_truncateZero = false;
};

// A date, time or timestamp as text: the fraction digits a timestamp shows (0 to 9) and whether a zero
// fraction is shown.
struct DateTimeTextState
{
    SqlTextTarget m_text;
    std::int16_t m_precision = 0;
    bool m_keepZeroFraction = false;
};

// An application interval as text: its leading precision (0 to 9), its seconds precision (0 to 9) and
// whether the leading field is zero-padded to the leading precision.
struct CIntervalTextState
{
    SqlTextTarget m_text;
    std::uint32_t m_leadingPrecision = 0;
    std::int16_t m_secondsPrecision = 0;
    bool m_pad = false;
};

// An application interval into an interval column: the seconds precision of each side and the column's
// leading precision.
struct CIntervalToIntervalState
{
    std::int16_t m_sourceSecondsPrecision = 0;
    std::int16_t m_targetSecondsPrecision = 0;
    std::uint32_t m_targetLeadingPrecision = 0;
};

class CToSqlConversion
{
  public:
    // The integer at the source address, of a C integer kind.
    static IntegerValue LoadIntegerValue(const void* in_source, CIntegerKind in_kind) noexcept;

    // ---- Character sources.

    // Narrow or wide text into the value of a non-character, non-binary SQL type (io_targetLength becomes its
    // size). A wide text with a character above U+00FF posts "InvalidCharValForCast".
    static void ConvertTextToSqlValue(TDWType in_target, const TextToSqlState& in_state, bool in_isWide,
                                      const void* in_source, std::int32_t in_sourceLength, void* out_target,
                                      std::int32_t* io_targetLength, IConversionListener& in_listener,
                                      LazyIntervalParser* io_parser);

    // Bytes that hexadecimal text of in_sourceLength bytes can encode (two code units of in_codeUnitWidth
    // bytes per byte), lowered to the column limit when it has one (not 0).
    static std::uint32_t GetHexTargetSize(std::int32_t in_sourceLength, std::uint32_t in_codeUnitWidth,
                                          std::uint32_t in_columnLimit);

    // Hexadecimal text ("0x" or "0X" first in a text of three or more characters, digits in either case,
    // trailing blanks ignored) into at most in_maxTargetSize bytes. Any other blank, any other character or
    // an odd number of digits is "InvalidCharValForCast" with nothing stored. More pairs than the room
    // decode the room's worth with "StrRightTrunc" and the negated room as length; otherwise the length is
    // the number of pairs.
    static void ConvertHexTextToBinary(const void* in_source, std::int32_t in_sourceLength, bool in_isWide,
                                       EncodingType in_sourceEncoding, std::uint32_t in_maxTargetSize,
                                       void* out_target, std::int32_t* io_targetLength,
                                       IConversionListener& in_listener);

    // Brings a number for a NUMERIC or DECIMAL column (text, a C NUMERIC, an integer, a bit, or the shortest
    // text of a floating-point value) to the column's scale and checks it against its precision: a scale
    // above the precision, a failed rescale or more digits than the precision (whole digits lost) post
    // "NumericValOutOfRange" (22003, kind by sign) and return false; non-zero fraction digits dropped by the
    // scale post "StrRightTruncErr" (22001) and keep the cut value. A precision of 0 is none given: the
    // value keeps its whole digits, and its scale unless in_scale gives one.
    static bool AdjustExactNumeric(TDWExactNumericType& io_value, std::int16_t in_precision,
                                   std::int16_t in_scale, IConversionListener& in_listener);

    // ---- Text.

    // Text of a known length into the column, whole or not at all: text that does not fit the room posts
    // in_tooLong and writes nothing, the length left at the room. True when the text was written.
    static bool WriteSqlText(const char* in_text, std::int32_t in_length, const SqlTextTarget& in_target,
                             void* out_target, std::int32_t* io_targetLength,
                             IConversionListener& in_listener, const ConversionResult& in_tooLong);

    // ---- Number text.

    // The whole text of the value (the SQL-to-C text with the two flags, no terminator), or nothing: text
    // longer than the room posts "StrRightTruncErr" and leaves the length at the room.
    static void WriteExactNumericText(const TDWExactNumericType& in_value, const NumberTextTarget& in_text,
                                      void* out_target, std::int32_t* io_targetLength,
                                      IConversionListener& in_listener);
    // The same for an approximate number: the shortest text that reads back as the same double, or float
    // when in_isReal (exponents as printf writes them; "NaN", "INFINITY", "-INFINITY").
    static void WriteApproxNumericText(double in_value, bool in_isReal, const NumberTextTarget& in_text,
                                       void* out_target, std::int32_t* io_targetLength,
                                       IConversionListener& in_listener);

    // ---- Numbers into number and interval values. in_target is the SQL type; io_targetLength is set to
    // its size.

    // A C BIT byte: 0 and 1 convert, anything else posts "NumericValOutOfRange" (kind 0) and writes nothing.
    // An interval receives it as its leading field, positive, without a fraction.
    static void ConvertBitToSqlValue(std::uint8_t in_bit, TDWType in_target, const NumberToSqlState& in_state,
                                     void* out_target, std::int32_t* io_targetLength,
                                     IConversionListener& in_listener);

    // An integer read with a scale (text and single-field intervals only; the others take the integer
    // itself, NUMERIC and DECIMAL at the column's scale). With in_isUncheckedByte (C TINYINT) the unsigned
    // integer targets take the two's-complement bits without a range test.
    static void ConvertIntegerToSqlValue(IntegerValue in_value, TDWType in_target,
                                         const NumberToSqlState& in_state, bool in_isUncheckedByte,
                                         void* out_target, std::int32_t* io_targetLength,
                                         IConversionListener& in_listener);

    // A C NUMERIC value (already read with its scale).
    static void ConvertExactNumericToSqlValue(const TDWExactNumericType& in_value, TDWType in_target,
                                              const NumberToSqlState& in_state, void* out_target,
                                              std::int32_t* io_targetLength,
                                              IConversionListener& in_listener);

    // A C FLOAT (in_isReal, widened) or C DOUBLE. NaN and the infinities post "NumericValOutOfRange" into
    // BIT, the integers, NUMERIC, DECIMAL and the intervals, and write nothing.
    static void ConvertApproxNumericToSqlValue(double in_value, bool in_isReal, TDWType in_target,
                                               const NumberToSqlState& in_state, void* out_target,
                                               std::int32_t* io_targetLength,
                                               IConversionListener& in_listener);

    // INTERVAL SECOND from an exact value: the sign, the integral part as seconds (at most 999999999 and
    // in_leadingPrecision digits, else "IntervalFieldOverflow" kind 0 with seconds and fraction unwritten)
    // and the fraction cut to in_secondsPrecision digits ("FractionalTrunc" when non-zero digits fall, kind
    // 1, or by sign with in_truncationBySign).
    static void ConvertExactNumericToSqlSecondInterval(const TDWExactNumericType& in_value,
                                                       std::uint32_t in_leadingPrecision,
                                                       std::int16_t in_secondsPrecision,
                                                       bool in_truncationBySign, void* out_target,
                                                       IConversionListener& in_listener);

    // ---- Date, time and timestamp sources (the ODBC structures at the source address).

    // "[-]YYYY-MM-DD", "hh:mm:ss", or the date, a blank, the time and the fraction the state asks for. An
    // invalid value posts "DatetimeFieldOverflow"; text that does not fit posts "NumericValOutOfRange" (kind
    // 2), for a timestamp in a narrow column "StrRightTruncErr"; either writes nothing. A timestamp
    // fraction with more digits than shown is written as zeros with "InvalidFractionalPrecision".
    static void ConvertDateTimeToSqlText(TDWType in_sourceType, const DateTimeTextState& in_state,
                                         const void* in_source, void* out_target,
                                         std::int32_t* io_targetLength, IConversionListener& in_listener);

    // Into DATE, TIME and TIMESTAMP columns (io_targetLength becomes the value's size). An invalid value
    // posts "InvalidDatetimeFormat"; a time of day that a DATE would lose, or a fraction finer than the
    // column's precision, "DatetimeFieldOverflow" (a TIMESTAMP column keeps the value it was given). A time
    // takes today's local date (DateTimeTypesConversion::GetLocalDate) into a TIMESTAMP.
    static void ConvertDateTimeToSqlValue(TDWType in_sourceType, TDWType in_target,
                                          std::int16_t in_targetPrecision, const void* in_source,
                                          void* out_target, std::int32_t* io_targetLength,
                                          IConversionListener& in_listener);

    // ---- Interval sources (their fields read by LoadIntervalStruct).

    // The interval as text. A field out of range (leading above 999999999, hour above 23, minute or second
    // above 59 after the leading field, month above 11, fraction above 999999999) posts
    // "IntervalFieldOverflow" (kind 2) and a leading field longer than the leading precision
    // "InvalidLeadingPrecision", writing nothing; text that does not fit posts "StrRightTruncErr". A
    // fraction with more digits than the seconds precision is written as zeros with
    // "InvalidFractionalPrecision".
    static void ConvertCIntervalToSqlText(const IntervalValue& in_value, IntervalTypeCode in_kind,
                                          const CIntervalTextState& in_state, void* out_target,
                                          std::int32_t* io_targetLength, IConversionListener& in_listener);

    // A single-field interval into NUMERIC, DECIMAL and the integers: the field with its sign (a SECOND
    // with its fraction at the source's seconds precision, brought to the column's scale for an exact
    // column). Too many integer digits or dropped fraction digits in an exact column post
    // "NumericValOutOfRange" (kind 2) and a fraction beyond the source's seconds precision
    // "IntervalFieldOverflow" (kind 2), writing nothing; an integer column stores the seconds of a SECOND and
    // posts "StrRightTruncErr" when its fraction is not zero.
    static void ConvertCIntervalToSqlNumber(const IntervalValue& in_value, IntervalTypeCode in_kind,
                                            TDWType in_target, const NumberToSqlState& in_state,
                                            void* out_target, std::int32_t* io_targetLength,
                                            IConversionListener& in_listener);

    // An interval into an interval column of its family (ReexpressInterval). A dropped remainder or
    // fraction, a fraction that cannot be rescaled (written as 0) and a leading field moved to a finer unit
    // that needs more digits than the column's leading precision or more than 32 bits (written as 0) post
    // "IntervalFieldOverflow" kind 2; last, a leading field longer than the leading precision posts it with
    // the kind of the sign, the value written all the same.
    static void ConvertCIntervalToSqlInterval(const IntervalValue& in_value, IntervalTypeCode in_sourceKind,
                                              IntervalTypeCode in_targetKind,
                                              const CIntervalToIntervalState& in_state, void* out_target,
                                              std::int32_t* io_targetLength,
                                              IConversionListener& in_listener);

    // ---- GUID sources.

    // The 36-character text of the GUID at the source address into a narrow column of at least 36
    // characters (else "NumericValOutOfRange", kind 2, nothing written), or into a wide column whatever its
    // length; or the GUID value itself.
    static void ConvertGuidToSql(const void* in_source, TDWType in_target, const SqlTextTarget& in_text,
                                 void* out_target, std::int32_t* io_targetLength,
                                 IConversionListener& in_listener);

    // ---- Binary sources.

    // The bytes of a SQL value as the application sent them: copied when the length is the value's image
    // size (10 for TYPE_TIME, whose 12-byte value has two padding bytes), else "NumericValOutOfRange"
    // (kind 2). Images that would hold an unusable value are refused with nothing stored: a BIT byte other
    // than 0 and 1 ("NumericValOutOfRange" kind 0), an exact numeric that TDWExactNumericType::IsValidImage
    // refuses and an interval sign byte other than 0 and 1 ("InvalidCharValForCast").
    static void CopyValueImageToSql(const void* in_source, std::int32_t in_sourceLength, TDWType in_target,
                                    void* out_target, IConversionListener& in_listener);
};

// A single-field interval (8 bytes) from an exact value: the negative flag written first, then the integral
// part of the magnitude as the leading field unless it does not fit 32 bits, exceeds 999999999 or has more
// integer digits than the leading precision ("IntervalFieldOverflow" kind 0, the field left as it was); a
// dropped fraction then posts "FractionalTrunc" kind 1. The length becomes 8.
void ConvertExactNumericToSingleFieldInterval(const TDWExactNumericType& in_value, void* out_target,
                                              std::int32_t* io_targetLength,
                                              std::uint32_t in_leadingPrecision,
                                              IConversionListener& in_listener);

// A fraction of in_sourcePrecision digits at in_targetPrecision digits: unchanged at equal precisions,
// divided when it has fewer digits and its dropped digits are zero, multiplied when it has more and the
// product fits 32 bits. Anything else (a negative precision, a fraction at precision 0 or into precision 0
// that is not zero, dropped digits, an overflow) posts "IntervalFieldOverflow" (kind 2) and gives 0.
std::uint32_t RescaleIntervalFraction(std::uint32_t in_fraction, std::int16_t in_sourcePrecision,
                                      std::int16_t in_targetPrecision, IConversionListener& in_listener);
} // namespace Velmo::Support
