#pragma once
// The numeric conversion kernels of the SQL-to-C functors, also called by the C-to-SQL and SQL-to-SQL
// converters: numbers to narrow and wide text, text to numbers, and numbers between integer, approximate,
// exact, bit and single-field interval forms. Every kernel reports a problem by posting a ConversionResult
// to its listener and never throws for bad data; text written into a buffer is always terminated when a
// terminator is asked for, and lengths are bytes without the terminator.

#include "Support/PlatformAbstraction/EncodingType.h"
#include "Support/TypedDataWrapper/TDWType.h"

#include <sqltypes.h>

#include <cstdint>
#include <string_view>
#include <type_traits>

namespace Velmo::Support
{
class IConversionListener;
class TDWExactNumericType;
class TDWGuid;
class velmo_wstring;

// The C integer targets, in the order of their ranges.
enum class CIntegerKind : std::uint8_t
{
    INT8,
    UINT8,
    INT16,
    UINT16,
    INT32,
    UINT32,
    INT64,
    UINT64
};

template <class T> constexpr CIntegerKind CIntegerKindOf()
{
    static_assert(std::is_integral_v<T> && (sizeof(T) <= 8));
    constexpr bool isSigned = std::is_signed_v<T>;
    if constexpr (1 == sizeof(T))
        return isSigned ? CIntegerKind::INT8 : CIntegerKind::UINT8;
    else if constexpr (2 == sizeof(T))
        return isSigned ? CIntegerKind::INT16 : CIntegerKind::UINT16;
    else if constexpr (4 == sizeof(T))
        return isSigned ? CIntegerKind::INT32 : CIntegerKind::UINT32;
    else
        return isSigned ? CIntegerKind::INT64 : CIntegerKind::UINT64;
}

// Byte size of a C integer kind.
constexpr std::int32_t SizeOf(CIntegerKind in_kind) noexcept
{
    return std::int32_t{1} << (static_cast<int>(in_kind) / 2);
}

// The integer kind of a SQL integer type or a C integer type (the default-signed C names as their signed
// twins); false for any other type.
constexpr bool IntegerKindOfType(TDWType in_type, CIntegerKind& out_kind) noexcept
{
    switch (in_type)
    {
    case TDW_SQL_STINYINT:
    case TDW_C_STINYINT:
    case TDW_C_TINYINT:
        out_kind = CIntegerKind::INT8;
        return true;
    case TDW_SQL_UTINYINT:
    case TDW_C_UTINYINT:
        out_kind = CIntegerKind::UINT8;
        return true;
    case TDW_SQL_SSMALLINT:
    case TDW_C_SSHORT:
    case TDW_C_SHORT:
        out_kind = CIntegerKind::INT16;
        return true;
    case TDW_SQL_USMALLINT:
    case TDW_C_USHORT:
        out_kind = CIntegerKind::UINT16;
        return true;
    case TDW_SQL_SINTEGER:
    case TDW_C_SLONG:
    case TDW_C_LONG:
        out_kind = CIntegerKind::INT32;
        return true;
    case TDW_SQL_UINTEGER:
    case TDW_C_ULONG:
        out_kind = CIntegerKind::UINT32;
        return true;
    case TDW_SQL_SBIGINT:
    case TDW_C_SBIGINT:
        out_kind = CIntegerKind::INT64;
        return true;
    case TDW_SQL_UBIGINT:
    case TDW_C_UBIGINT:
        out_kind = CIntegerKind::UINT64;
        return true;
    default:
        return false;
    }
}

// Any integer as sign and magnitude, so that one kernel compares values of every width exactly.
struct IntegerValue
{
    std::uint64_t m_magnitude;
    bool m_isNegative;

    template <class T> static constexpr IntegerValue Of(T in_value) noexcept
    {
        static_assert(std::is_integral_v<T>);
        if constexpr (std::is_signed_v<T>)
        {
            const bool isNegative = in_value < 0;
            const std::uint64_t bits = static_cast<std::uint64_t>(static_cast<std::int64_t>(in_value));
            return {isNegative ? (std::uint64_t{0} - bits) : bits, isNegative};
        }
        else
        {
            return {static_cast<std::uint64_t>(in_value), false};
        }
    }
};

class NumericTypesConversion
{
  public:
    // ---- Number text into application buffers.

    // Copies the final text of a number and in_terminatorSize zero bytes; the length becomes the text's.
    // Text and terminator that do not fit the capacity (the entry value of io_targetLength) post
    // "NumericValOutOfRange" (kind 2) and write nothing. A null target only sets the length.
    static void CopyNumberTextToBuffer(std::string_view in_text, void* out_target,
                                       std::int32_t* io_targetLength, IConversionListener& in_listener,
                                       std::int32_t in_terminatorSize);

    // The same into a wide target of the encoding (the capacity read as NormalizeConvertedLength does).
    static void CopyNumberTextToWBuffer(const velmo_wstring& in_text, void* out_target,
                                        std::int32_t* io_targetLength, EncodingType in_encoding,
                                        IConversionListener& in_listener, bool in_terminate);

    // Widens ASCII text into a wide target; the length becomes in_count code units. True when it did not fit
    // (the capacity is then zero-filled); false for a null target.
    static bool WriteASCIITextToWBuffer(const char* in_text, std::int32_t in_count, void* out_target,
                                        std::int32_t* io_targetLength, EncodingType in_encoding,
                                        bool in_terminate);

    // Writes the value as a SQL_NUMERIC_STRUCT of the precision and scale (into scratch for a null target):
    // "NumericValOutOfRange" (kind by sign) when it does not fit, else "FractionalTrunc" when digits fall.
    static void ConvertExactNumericToCNumeric(const TDWExactNumericType& in_value, void* out_target,
                                              std::int16_t in_precision, std::int16_t in_scale,
                                              IConversionListener& in_listener);

    // ---- Approximate numbers (a float is passed widened, which is exact).

    // The shortest text that reads back as the same double, or float when in_isReal ("NaN", "INFINITY",
    // "-INFINITY" for the special values; exponents as printf writes them), and a terminator. The integral
    // digits must fit, and so must the whole exponent of a text in exponent form; only fraction digits of the
    // mantissa are cut ("FractionalTrunc"), otherwise "NumericValOutOfRange" (kind 2) and nothing written.
    // The narrow length is the whole text's, the wide one the length written.
    static void ConvertApproxNumericToChar(double in_value, bool in_isReal, void* out_target,
                                           std::int32_t* io_targetLength, IConversionListener& in_listener);
    static void ConvertApproxNumericToWChar(double in_value, bool in_isReal, void* out_target,
                                            std::int32_t* io_targetLength, EncodingType in_encoding,
                                            IConversionListener& in_listener);

    // Range checks on the exact value, then truncation toward zero. NaN posts "NumericValOutOfRange"
    // (kind 2) and writes nothing. A dropped fraction posts "FractionalTrunc", or "StrRightTruncErr" with
    // in_fractionIsError (a parameter value).
    static void ConvertApproxNumericToInteger(double in_value, CIntegerKind in_target, void* out_target,
                                              IConversionListener& in_listener,
                                              bool in_fractionIsError = false);
    // 0 and 1 are stored; a value between them or between 1 and 2 is stored truncated with
    // "FractionalTrunc", or "StrRightTruncErr" with in_fractionIsError (a parameter value); anything else
    // posts "NumericValOutOfRange" and writes nothing. The same holds for the exact and text forms below.
    static void ConvertApproxNumericToBit(double in_value, void* out_target, IConversionListener& in_listener,
                                          bool in_fractionIsError = false);

    // Through an exact value of at most 9 (float) or 17 (double) significant digits. NaN posts
    // "NumericValOutOfRange" (kind 2), an infinity the same with the kind of its sign; nothing is written.
    static void ConvertApproxNumericToCNumeric(float in_value, void* out_target, std::int16_t in_precision,
                                               std::int16_t in_scale, IConversionListener& in_listener);
    static void ConvertApproxNumericToCNumeric(double in_value, void* out_target, std::int16_t in_precision,
                                               std::int16_t in_scale, IConversionListener& in_listener);

    // Rounded to single precision and stored; a value beyond the float range posts "NumericValOutOfRange".
    static void ConvertDoubleToFloat(double in_value, void* out_target, IConversionListener& in_listener);

    // A single-field interval (SQL_IS_YEAR to SQL_IS_SECOND) of the value's whole part; for SECOND the
    // fraction at in_secondsPrecision digits (computed in single precision when in_isReal). NaN posts
    // "NumericValOutOfRange" (kind 2) and writes nothing.
    static void ConvertApproxNumericToInterval(double in_value, bool in_isReal, SQLINTERVAL in_type,
                                               std::uint32_t in_leadingPrecision,
                                               std::int16_t in_secondsPrecision, void* out_target,
                                               IConversionListener& in_listener);

    // ---- Bits.

    // The source byte as C BIT's neighbours: BINARY and the integers (the byte, widened), FLOAT, DOUBLE,
    // NUMERIC (precision 1, scale 0) and CHAR ("1" for a non-zero byte, else "0"). A buffer length below the
    // form's size posts "NumericValOutOfRange" (kind 2) and writes nothing; the length is the form's size
    // (1 for CHAR).
    static void ConvertBitToFixed(std::uint8_t in_bit, TDWType in_target, std::int32_t in_bufferLength,
                                  void* out_target, std::int32_t* io_targetLength,
                                  IConversionListener& in_listener);
    // "1" or "0" and a terminator in the encoding.
    static void ConvertBitToWChar(std::uint8_t in_bit, EncodingType in_encoding, std::int32_t in_bufferLength,
                                  void* out_target, std::int32_t* io_targetLength,
                                  IConversionListener& in_listener);

    // ---- Integers.

    // Decimal text and a terminator into a buffer of in_capacity bytes; true when both were written. False
    // after posting "NumericValOutOfRange" (kind 2): out_count then holds the characters that were produced
    // (untouched for a capacity of 0 or a null buffer).
    static bool ConvertIntegerToChar(IntegerValue in_value, char* out_buffer, std::int32_t in_capacity,
                                     std::int32_t& out_count, IConversionListener& in_listener);
    template <class T>
    static bool ConvertIntegerToChar(T in_value, char* out_buffer, std::int32_t in_capacity,
                                     std::int32_t& out_count, IConversionListener& in_listener)
    {
        return ConvertIntegerToChar(IntegerValue::Of(in_value), out_buffer, in_capacity, out_count,
                                    in_listener);
    }

    // The integer-source functors' bodies for C CHAR and C WCHAR, with the buffer length held by the functor.
    static void ConvertIntegerToCharTarget(IntegerValue in_value, std::int32_t in_bufferLength,
                                           void* out_target, std::int32_t* io_targetLength,
                                           IConversionListener& in_listener);
    static void ConvertIntegerToWCharTarget(IntegerValue in_value, std::int32_t in_bufferLength,
                                            EncodingType in_encoding, void* out_target,
                                            std::int32_t* io_targetLength, IConversionListener& in_listener);

    // 0 and 1 are stored; anything else posts "NumericValOutOfRange" and writes nothing.
    static void ConvertIntegerToBit(IntegerValue in_value, void* out_target,
                                    IConversionListener& in_listener);

    // Stores the value when the target kind holds it (true), else posts "NumericValOutOfRange" (kind 0 above,
    // 1 below) and writes nothing.
    static bool ConvertIntegerToInteger(IntegerValue in_value, CIntegerKind in_target, void* out_target,
                                        IConversionListener& in_listener);

    // A single-field interval of the value (SQL_IS_YEAR to SQL_IS_SECOND); a value wider than the leading
    // precision or above 999999999 posts "IntervalFieldOverflow" and leaves the fields 0. in_zeroIsBelow
    // selects kind 1 for an overflowing zero (integer sources) rather than kind 0 (bit sources).
    static void ConvertIntegerToInterval(IntegerValue in_value, SQLINTERVAL in_type,
                                         std::uint32_t in_leadingPrecision, bool in_zeroIsBelow,
                                         void* out_target, IConversionListener& in_listener);

    // ---- Text to numbers. Text is not terminated; only the space counts as a blank.

    // Into any integer kind (the converted bits are stored even on overflow; a null target takes scratch).
    // in_fractionIsError turns a dropped fraction into "StrRightTruncErr".
    static void ConvertCharToInteger(const char* in_text, std::uint32_t in_length, bool in_fractionIsError,
                                     CIntegerKind in_target, void* out_target,
                                     IConversionListener& in_listener);

    // True when the value was parsed; out_first and out_last then give the trimmed text's first and last
    // character.
    static bool ConvertCharToExactNumeric(const char* in_text, std::uint32_t in_length,
                                          TDWExactNumericType& out_value, IConversionListener& in_listener,
                                          std::uint32_t& out_first, std::uint32_t& out_last);

    // Float (in_isDouble false) or double, reading the same texts with the same results; the keywords give
    // the IEEE special values, and white space of every kind in front of the number is skipped. A null
    // target only posts.
    static void ConvertCharToApproxNum(const char* in_text, std::uint32_t in_length, void* out_target,
                                       IConversionListener& in_listener, bool in_isDouble);

    static void ConvertCharToBit(const char* in_text, std::uint32_t in_length, void* out_target,
                                 IConversionListener& in_listener, bool in_fractionIsError = false);

    // The SQLGUID of the text; io_targetLength becomes 16.
    static void ConvertCharToCGuid(const char* in_text, std::uint32_t in_length, void* out_target,
                                   std::int32_t* io_targetLength, IConversionListener& in_listener);
    // The GUID value of the text; out_length becomes 20 on success. Text that is no GUID posts
    // "InvalidCharValForCast" (22018).
    static void ConvertCharToGuid(const char* in_text, std::uint32_t in_length, TDWGuid& out_value,
                                  std::int32_t& out_length, IConversionListener& in_listener);

    // ---- Exact numbers.

    static void ConvertExactNumericToBit(const TDWExactNumericType& in_value, void* out_target,
                                         IConversionListener& in_listener, bool in_fractionIsError = false);

    // The integral part, stored (scratch for a null target); overflow posts "NumericValOutOfRange",
    // otherwise a dropped fraction "FractionalTrunc" (or "StrRightTruncErr" with in_fractionIsError).
    static void ConvertExactNumericToInteger(const TDWExactNumericType& in_value, CIntegerKind in_target,
                                             void* out_target, IConversionListener& in_listener,
                                             bool in_fractionIsError = false);

    // The same without the fraction check: true when the value fits (and was stored into out_target).
    static bool TryConvertExactNumericToInteger(const TDWExactNumericType& in_value, CIntegerKind in_target,
                                                void* out_target, IConversionListener& in_listener);

    // GetFloat / GetDouble, stored (scratch for a null target); out of range posts "NumericValOutOfRange".
    static void ConvertExactNumericToApprox(const TDWExactNumericType& in_value, bool in_isDouble,
                                            void* out_target, IConversionListener& in_listener);

    // The decimal text of the value into a buffer of *io_targetLength characters (terminator included when
    // in_terminate). True when it wrote a text (or measured one for a null target: the whole text's length),
    // false after posting "NumericValOutOfRange" (kind 2) with the length unchanged.
    static bool ConvertExactNumericToChar(const TDWExactNumericType& in_value, void* out_target,
                                          std::int32_t* io_targetLength, IConversionListener& in_listener,
                                          bool in_keepLeadingZero, bool in_truncateZero, bool in_terminate);
    // A data source's text of an exact number, copied with its terminator when it is already the text
    // ConvertExactNumericToChar writes for that value and fits in_capacity bytes whole: an optional '-', the
    // integral digits without leading zeros (a lone "0" before the point of a value below one, dropped unless
    // in_keepLeadingZero), and the fraction digits, 38 digits at most, the value not zero. Returns the
    // length, or -1 with nothing written: the caller then converts the value.
    static std::int32_t CopyExactText(std::string_view in_text, bool in_keepLeadingZero, char* out_buffer,
                                      std::int64_t in_capacity);
    static void ConvertExactNumericToWChar(const TDWExactNumericType& in_value, void* out_target,
                                           std::int32_t* io_targetLength, EncodingType in_encoding,
                                           IConversionListener& in_listener, bool in_keepLeadingZero,
                                           bool in_truncateZero, bool in_terminate);

    // The magnitude of the value's integral part as the leading field of an interval: false when it does
    // not fit 32 bits, exceeds 999999999 or has more digits than the leading precision.
    static bool GetIntervalLeadingField(const TDWExactNumericType& in_value,
                                        std::uint32_t in_leadingPrecision, std::uint32_t& out_field);

    // A single-field interval (SQL_IS_YEAR to SQL_IS_SECOND) of the value's integral part; the SECOND
    // fraction at in_secondsPrecision digits.
    static void ConvertExactNumericToInterval(const TDWExactNumericType& in_value, SQLINTERVAL in_type,
                                              std::int16_t in_secondsPrecision,
                                              std::uint32_t in_leadingPrecision, void* out_target,
                                              IConversionListener& in_listener);
};
} // namespace Velmo::Support
