#pragma once
// Integers and floating-point numbers to decimal text and back, independent of the process locale, with exact
// range checks. Failures throw NumberConversionInvalidDataException or NumberConversionOutOfRangeException
// (component SUPPORT_ERROR; catch NumberConversionException for both).

#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <cstdint>
#include <string>

namespace Velmo::Support
{
// The native integers of this platform (pointer wide).
using velmo_int_native = std::intptr_t;
using velmo_uint_native = std::uintptr_t;

class NumberConverter
{
  public:
    // Work-buffer sizes of the value-returning forms, terminating zero included: each holds the longest text
    // of its type.
    static constexpr std::size_t INT8_BUFFER_SIZE = 5;
    static constexpr std::size_t INT16_BUFFER_SIZE = 7;
    static constexpr std::size_t UINT16_BUFFER_SIZE = 6;
    static constexpr std::size_t INT32_BUFFER_SIZE = 12;
    static constexpr std::size_t UINT32_BUFFER_SIZE = 11;
    static constexpr std::size_t INT64_BUFFER_SIZE = 21;
    static constexpr std::size_t UINT64_BUFFER_SIZE = 21;
    static constexpr std::size_t INT_NATIVE_BUFFER_SIZE = 21;
    static constexpr std::size_t UINT_NATIVE_BUFFER_SIZE = 21;
    static constexpr std::size_t FLOATING_POINT_BUFFER_SIZE = 25;

    // ---- Text to integer. With in_strict clear, a non-digit ends the number (12ab gives 12, the empty text
    // 0); with it set, such text is invalid data. A text given with length 0 is always invalid data.
    static std::int8_t ConvertStringToInt8(const char* in_strValue, std::int32_t in_length,
                                           bool in_strict = true);
    static std::uint8_t ConvertStringToUInt8(const char* in_strValue, std::int32_t in_length,
                                             bool in_strict = true);
    static std::int16_t ConvertStringToInt16(const char* in_strValue, std::int32_t in_length,
                                             bool in_strict = true);
    static std::uint16_t ConvertStringToUInt16(const char* in_strValue, std::int32_t in_length,
                                               bool in_strict = true);
    static std::int32_t ConvertStringToInt32(const char* in_strValue, bool in_strict = true);
    static std::int32_t ConvertStringToInt32(const std::string& in_strValue, bool in_strict = true);
    static std::int32_t ConvertStringToInt32(const char* in_strValue, std::int32_t in_length,
                                             bool in_strict = true);
    static std::uint16_t ConvertStringToUInt16(const char* in_strValue, bool in_strict = true);
    static std::uint16_t ConvertStringToUInt16(const std::string& in_strValue, bool in_strict = true);
    static std::uint32_t ConvertStringToUInt32(const std::string& in_strValue, bool in_strict = true);
    static std::uint32_t ConvertStringToUInt32(const char* in_strValue, std::int32_t in_length,
                                               bool in_strict = true);
    static std::int64_t ConvertStringToInt64(const char* in_strValue, std::int32_t in_length,
                                             bool in_strict = true);
    static std::uint64_t ConvertStringToUInt64(const char* in_strValue, std::int32_t in_length,
                                               bool in_strict = true);

    // ConvertStringToUInt32 of the text; in_default when the text is empty, fails to convert, or converts to
    // 0. The log-file count of the driver and connection logs reads this way.
    static std::uint32_t ParseUInt32OrDefault(const std::string& in_strValue, std::uint32_t in_default);

    // A null string reads as the empty text.
    static std::int16_t ConvertWStringToInt16(const velmo_wstring& in_strValue, bool in_strict = true);
    static std::int32_t ConvertWStringToInt32(const velmo_wstring& in_strValue, bool in_strict = true);
    static std::int64_t ConvertWStringToInt64(const velmo_wstring& in_strValue, bool in_strict = true);
    static std::uint16_t ConvertWStringToUInt16(const velmo_wstring& in_strValue, bool in_strict = true);
    static std::uint32_t ConvertWStringToUInt32(const velmo_wstring& in_strValue, bool in_strict = true);
    static std::uint64_t ConvertWStringToUInt64(const velmo_wstring& in_strValue, bool in_strict = true);

    // ---- Text to floating point: inf/infinity/-inf and nan (any case) as words, else decimal text that must
    // be consumed whole. A failure throws, or with in_throw clear sets *out_failed (when given) and returns
    // 0.
    static double ConvertStringToFloatingPoint(const char* in_source, std::int32_t in_length,
                                               bool in_throw = true, bool* out_failed = nullptr);

    // ---- Integer to text (no sign for non-negative values, no leading zeros).
    static velmo_wstring ConvertToWString(std::int8_t in_value);
    static velmo_wstring ConvertToWString(std::int16_t in_value);
    static velmo_wstring ConvertToWString(std::int32_t in_value);
    static velmo_wstring ConvertToWString(std::uint32_t in_value);
    static velmo_wstring ConvertInt8ToWString(std::int8_t in_value);
    static velmo_wstring ConvertInt16ToWString(std::int16_t in_value);
    static velmo_wstring ConvertInt32ToWString(std::int32_t in_value);
    static velmo_wstring ConvertInt64ToWString(std::int64_t in_value);
    static velmo_wstring ConvertUInt16ToWString(std::uint16_t in_value);
    static velmo_wstring ConvertUInt32ToWString(std::uint32_t in_value);
    static velmo_wstring ConvertUInt64ToWString(std::uint64_t in_value);
    static velmo_wstring ConvertIntNativeToWString(velmo_int_native in_value);
    static velmo_wstring ConvertUIntNativeToWString(velmo_uint_native in_value);
    static std::string ConvertInt32ToString(std::int32_t in_value);
    static std::string ConvertInt64ToString(std::int64_t in_value);
    static std::string ConvertUInt16ToString(std::uint16_t in_value);
    static std::string ConvertUInt32ToString(std::uint32_t in_value);
    static std::string ConvertUInt64ToString(std::uint64_t in_value);

    // Into a caller buffer, built from its end (the last character is the terminating zero when in_terminate
    // is set). Returns the first character of the text; characters before it are left as they were. Size the
    // buffer with a Count...Digits call (plus sign and zero) for the text to fill it exactly.
    static char* ConvertToString(std::int16_t in_value, std::size_t in_bufferLength, char* io_buffer,
                                 bool in_terminate = true);
    static char* ConvertToString(std::uint16_t in_value, std::size_t in_bufferLength, char* io_buffer,
                                 bool in_terminate = true);
    static char* ConvertToString(std::int32_t in_value, std::size_t in_bufferLength, char* io_buffer,
                                 bool in_terminate = true);
    static char* ConvertToString(std::uint32_t in_value, std::size_t in_bufferLength, char* io_buffer,
                                 bool in_terminate = true);
    static char* ConvertToString(std::int64_t in_value, std::size_t in_bufferLength, char* io_buffer,
                                 bool in_terminate = true);
    static char* ConvertToString(std::uint64_t in_value, std::size_t in_bufferLength, char* io_buffer,
                                 bool in_terminate = true);
    // Always terminated.
    static char* ConvertUInt32ToString(std::uint32_t in_value, std::size_t in_bufferLength, char* io_buffer);

    // ---- Floating point to text: 9 significant digits for a float, 17 for a double; three-digit exponents;
    // "NaN", "INFINITY" and "-INFINITY" for the special values.
    static velmo_wstring ConvertFloatToWString(float in_value);
    static velmo_wstring ConvertDoubleToWString(double in_value);
    // The same into a caller buffer of at least FLOATING_POINT_BUFFER_SIZE characters; returns the length.
    static std::int32_t ConvertDoubleToCharArray(double in_value, std::uint16_t in_precision,
                                                 char* out_buffer, std::size_t in_bufferLength);
    // The shortest text that reads back as the same double, or float when in_isReal (velmo_shortest_dtoa),
    // or the word of a special value, into a caller buffer of at least FLOATING_POINT_BUFFER_SIZE
    // characters; returns the length.
    static std::int32_t ConvertShortestDoubleToCharArray(double in_value, bool in_isReal, char* out_buffer,
                                                         std::size_t in_bufferLength);

    // ---- Decimal digits of the magnitude, the sign not counted (1 for zero).
    static std::uint8_t CountInt8Digits(std::int8_t in_value);
    static std::uint8_t CountUInt8Digits(std::uint8_t in_value);
    static std::uint8_t CountInt16Digits(std::int16_t in_value);
    static std::uint8_t CountUInt16Digits(std::uint16_t in_value);
    static std::uint8_t CountInt32Digits(std::int32_t in_value);
    static std::uint8_t CountUInt32Digits(std::uint32_t in_value);
    static std::uint8_t CountInt64Digits(std::int64_t in_value);
    static std::uint8_t CountUInt64Digits(std::uint64_t in_value);

    // Exponent bits all ones and a non-zero fraction.
    static bool IsNaN(float in_value);
    static bool IsNaN(double in_value);

    // The words of the special floating-point values, narrow and wide.
    static const char* const NAN_STRING;     // "NaN"
    static const char* const POS_INF_STRING; // "INFINITY"
    static const char* const NEG_INF_STRING; // "-INFINITY"
    static const velmo_wstring& GetNaNWString();
    static const velmo_wstring& GetPosInfWString();
    static const velmo_wstring& GetNegInfWString();
};
} // namespace Velmo::Support
