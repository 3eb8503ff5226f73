#include "Support/NumberConverter.h"

#include "Support/DecimalTables.h"
#include "Support/DecimalText.h"
#include "Support/Exceptions/DiagState.h"
#include "Support/Exceptions/LocalizableDiagnostic.h"
#include "Support/Exceptions/NumberCast.h"
#include "Support/Exceptions/NumberConversionException.h"
#include "Support/LibraryStatic.h"
#include "Tools/Abort.h"
#include "Tools/Memory.h"
#include "Tools/Trace.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>

namespace Velmo::Support
{
const char* const NumberConverter::NAN_STRING = "NaN";
const char* const NumberConverter::POS_INF_STRING = "INFINITY";
const char* const NumberConverter::NEG_INF_STRING = "-INFINITY";

namespace
{
using DecimalTables::DIGIT_PAIRS;
using DecimalTables::POWERS_OF_TEN_U64;

constexpr const char* INT32_MIN_TEXT = "-2147483648";
constexpr const char* INT64_MIN_TEXT = "-9223372036854775808";

// The caller's text as a parameter: the whole input, read in the application encoding.
velmo_wstring InputText(const char* in_text, std::int32_t in_length)
{
    return velmo_wstring(in_text, in_length, velmo_wstring::GetAppCharEncoding());
}

[[noreturn]] void ThrowInvalidData(const char* in_text, std::int32_t in_length)
{
    VELMO_THROW(NumberConversionInvalidDataException(
        KEL_LOCALIZABLE_DIAG1(SUPPORT_ERROR, u"StrToNumConvFailed", InputText(in_text, in_length))));
}

[[noreturn]] void ThrowOutOfRange(const char16_t* in_key, const char* in_text, std::int32_t in_length)
{
    VELMO_THROW(NumberConversionOutOfRangeException(
        KEL_LOCALIZABLE_DIAG1(SUPPORT_ERROR, in_key, InputText(in_text, in_length))));
}

[[noreturn]] void ThrowNumToStrFailed()
{
    VELMO_THROW(NumberConversionInvalidDataException(velmo_wstring(u"NumToStrConvFailed")));
}

// Decimal text to an integer of type T; in_length < 0 means the text ends at its zero byte.
template <class T> T StringToInteger(const char* in_strValue, std::int32_t in_length, bool in_strict)
{
    VELMO_ASSERT(in_strValue);
    if (0 == in_length)
    {
        ThrowInvalidData(in_strValue, 0);
    }

    const bool hasLength = (in_length > 0);
    const std::int32_t textLength =
        hasLength ? in_length : VELMO_NUMERIC_CAST(std::int32_t, std::strlen(in_strValue));
    const auto atEnd = [&](std::int32_t in_index)
    { return hasLength ? (in_index >= in_length) : ('\0' == in_strValue[in_index]); };

    std::int32_t index = 0;
    bool negative = false;
    if (!atEnd(0))
    {
        if ('-' == in_strValue[0])
        {
            negative = true;
            ++index;
        }
        else if ('+' == in_strValue[0])
        {
            ++index;
        }
    }

    if constexpr (!std::is_signed_v<T>)
    {
        if (negative)
        {
            ThrowOutOfRange(u"StrToNumConvFailedUnsigned", in_strValue, textLength);
        }
    }

    if (in_strict && atEnd(index))
    {
        ThrowInvalidData(in_strValue, textLength);
    }

    constexpr T maxValue = std::numeric_limits<T>::max();
    constexpr T minValue = std::numeric_limits<T>::min();
    T value = 0;
    bool overflow = false;
    bool underflow = false;
    for (; !atEnd(index); ++index)
    {
        const char c = in_strValue[index];
        if ((c < '0') || (c > '9'))
        {
            if (in_strict)
            {
                ThrowInvalidData(in_strValue, textLength);
            }
            break;
        }
        // Once out of range the value is meaningless; it is no longer updated, but the text is still checked.
        if (overflow || underflow)
        {
            continue;
        }
        const T digit = static_cast<T>(c - '0');
        if (!negative)
        {
            if ((value > maxValue / 10) || (static_cast<T>(value * 10) > maxValue - digit))
            {
                overflow = true;
                continue;
            }
            value = static_cast<T>(value * 10 + digit);
        }
        else
        {
            if constexpr (std::is_signed_v<T>)
            {
                if ((value < minValue / 10) || (static_cast<T>(value * 10) < minValue + digit))
                {
                    underflow = true;
                    continue;
                }
                // Built downwards, so the most negative value is reached without overflow.
                value = static_cast<T>(value * 10 - digit);
            }
        }
    }

    if (overflow)
    {
        ThrowOutOfRange(u"StrToNumConvFailedOverflow", in_strValue, textLength);
    }
    if (underflow)
    {
        ThrowOutOfRange(u"StrToNumConvFailedUnderflow", in_strValue, textLength);
    }
    return value;
}

template <class T> T WStringToInteger(const velmo_wstring& in_strValue, bool in_strict)
{
    const std::string text = in_strValue.GetAsUTF8();
    return StringToInteger<T>(text.c_str(), -1, in_strict);
}

template <class U> std::uint8_t CountUnsignedDigits(U in_value)
{
    // bit_width * log10(2) (as 1233 / 4096) is the digit count or one less; one comparison settles it.
    const std::uint64_t v = in_value;
    if (v < 10)
        return 1;
    const unsigned t = (static_cast<unsigned>(std::bit_width(v)) * 1233U) >> 12;
    return static_cast<std::uint8_t>(t + (v >= POWERS_OF_TEN_U64[t] ? 1U : 0U));
}

// The magnitude of a value as its unsigned counterpart (defined for the most negative value too).
template <class T> std::make_unsigned_t<T> Magnitude(T in_value)
{
    using U = std::make_unsigned_t<T>;
    if constexpr (std::is_signed_v<T>)
    {
        if (in_value < 0)
            return static_cast<U>(U(0) - static_cast<U>(in_value));
    }
    return static_cast<U>(in_value);
}

// Writes the text of a value into [io_buffer, io_buffer + in_bufferLength) from the end and returns its first
// character; nothing is written when it does not fit.
template <class T>
char* IntegerToString(T in_value, std::size_t in_bufferLength, char* io_buffer, bool in_terminate)
{
    VELMO_ASSERT(io_buffer);
    if ((0 == in_bufferLength) || (in_terminate && (1 == in_bufferLength)))
    {
        ThrowNumToStrFailed();
    }

    char* position = io_buffer + in_bufferLength;
    const std::size_t room = in_bufferLength - (in_terminate ? 1 : 0);

    if constexpr (std::is_signed_v<T> && (sizeof(T) >= 4))
    {
        if (std::numeric_limits<T>::min() == in_value)
        {
            const char* fixedText = (sizeof(T) == 4) ? INT32_MIN_TEXT : INT64_MIN_TEXT;
            const std::size_t fixedLength = std::strlen(fixedText);
            if (fixedLength > room)
            {
                VELMO_THROW(NumberConversionInvalidDataException(
                    KEL_LOCALIZABLE_DIAG1(SUPPORT_ERROR, u"StrToNumConvFailed", fixedText)));
            }
            if (in_terminate)
                *--position = '\0';
            position -= fixedLength;
            std::memcpy(position, fixedText, fixedLength);
            return position;
        }
    }

    const bool negative = in_value < 0;
    auto magnitude = Magnitude(in_value);
    const std::size_t needed = CountUnsignedDigits(magnitude) + (negative ? 1 : 0);
    if (needed > room)
    {
        ThrowNumToStrFailed();
    }

    if (in_terminate)
        *--position = '\0';
    if (0 == magnitude)
    {
        *--position = '0';
        return position;
    }
    while (magnitude > 9)
    {
        position -= 2;
        std::memcpy(position, DIGIT_PAIRS + 2 * static_cast<std::size_t>(magnitude % 100), 2);
        magnitude /= 100;
    }
    if (0 != magnitude)
    {
        *--position = static_cast<char>('0' + magnitude);
    }
    if (negative)
    {
        *--position = '-';
    }
    return position;
}

velmo_wstring AsciiToWString(const char* in_text, std::size_t in_length)
{
    char16_t wide[32];
    VELMO_ASSERT(in_length <= sizeof(wide) / sizeof(wide[0]));
    for (std::size_t i = 0; i < in_length; ++i)
    {
        wide[i] = static_cast<char16_t>(static_cast<unsigned char>(in_text[i]));
    }
    return velmo_wstring(wide, static_cast<std::int32_t>(in_length));
}

template <std::size_t BufferSize, class T> velmo_wstring IntegerToWString(T in_value)
{
    char buffer[BufferSize];
    const char* start = IntegerToString(in_value, BufferSize, buffer, true);
    return AsciiToWString(start, static_cast<std::size_t>(buffer + BufferSize - 1 - start));
}

template <std::size_t BufferSize, class T> std::string IntegerToStdString(T in_value)
{
    char buffer[BufferSize];
    const char* start = IntegerToString(in_value, BufferSize, buffer, true);
    return std::string(start, static_cast<std::size_t>(buffer + BufferSize - 1 - start));
}

// Whether the first in_length characters of the text equal those of the word, ignoring letter case.
bool MatchesWordPrefix(const char* in_text, std::int32_t in_length, const char* in_word)
{
    if (static_cast<std::size_t>(in_length) > std::strlen(in_word))
        return false;
    for (std::int32_t i = 0; i < in_length; ++i)
    {
        char c = in_text[i];
        if ((c >= 'a') && (c <= 'z'))
            c = static_cast<char>(c - 'a' + 'A');
        char w = in_word[i];
        if ((w >= 'a') && (w <= 'z'))
            w = static_cast<char>(w - 'a' + 'A');
        if (c != w)
            return false;
    }
    return true;
}

// The word of not-a-number or an infinity, terminated, into the buffer: true, with its length, for those.
bool WriteSpecialWord(double in_value, char* out_buffer, std::int32_t& out_length)
{
    const char* special = nullptr;
    if (NumberConverter::IsNaN(in_value))
        special = NumberConverter::NAN_STRING;
    else if (in_value == std::numeric_limits<double>::infinity())
        special = NumberConverter::POS_INF_STRING;
    else if (in_value == -std::numeric_limits<double>::infinity())
        special = NumberConverter::NEG_INF_STRING;
    if (nullptr == special)
        return false;
    const std::size_t length = std::strlen(special);
    std::memcpy(out_buffer, special, length + 1);
    out_length = static_cast<std::int32_t>(length);
    return true;
}

std::int32_t DoubleToCharArrayHelper(double in_value, std::uint16_t in_precision, char* out_buffer,
                                     std::size_t in_bufferLength)
{
    VELMO_ASSERT(out_buffer);
    if (in_bufferLength < NumberConverter::FLOATING_POINT_BUFFER_SIZE)
    {
        ThrowNumToStrFailed();
    }

    std::int32_t special = 0;
    if (WriteSpecialWord(in_value, out_buffer, special))
        return special;

    std::int32_t numCharacters = velmo_dtoa(in_value, out_buffer, in_precision);
    VELMO_ASSERT(numCharacters <= 25);
    std::size_t n = static_cast<std::size_t>(numCharacters);

    // Exponents always get three digits: 1e+20 becomes 1e+020.
    if ((n >= 5) && ('e' == out_buffer[n - 4]) && (n + 2 <= in_bufferLength))
    {
        velmo_memmove(out_buffer + n - 1, in_bufferLength - (n - 1), out_buffer + n - 2, 3);
        out_buffer[n - 2] = '0';
        ++n;
    }

    // No point without digits after it: 1. becomes 1, 1.e+020 becomes 1e+020.
    if ((n >= 1) && ('.' == out_buffer[n - 1]))
    {
        out_buffer[--n] = '\0';
    }
    else if ((n >= 6) && ('e' == out_buffer[n - 5]) && ('.' == out_buffer[n - 6]))
    {
        velmo_memmove(out_buffer + n - 6, in_bufferLength - (n - 6), out_buffer + n - 5, 6);
        --n;
    }
    return static_cast<std::int32_t>(n);
}

velmo_wstring DoubleToWString(double in_value, std::uint16_t in_precision)
{
    char buffer[NumberConverter::FLOATING_POINT_BUFFER_SIZE];
    const std::int32_t length = DoubleToCharArrayHelper(in_value, in_precision, buffer, sizeof(buffer));
    return AsciiToWString(buffer, static_cast<std::size_t>(length));
}
} // namespace

// ---- Text to integer

std::int8_t NumberConverter::ConvertStringToInt8(const char* in_strValue, std::int32_t in_length,
                                                 bool in_strict)
{
    return StringToInteger<std::int8_t>(in_strValue, in_length, in_strict);
}

std::uint8_t NumberConverter::ConvertStringToUInt8(const char* in_strValue, std::int32_t in_length,
                                                   bool in_strict)
{
    return StringToInteger<std::uint8_t>(in_strValue, in_length, in_strict);
}

std::int16_t NumberConverter::ConvertStringToInt16(const char* in_strValue, std::int32_t in_length,
                                                   bool in_strict)
{
    return StringToInteger<std::int16_t>(in_strValue, in_length, in_strict);
}

std::uint16_t NumberConverter::ConvertStringToUInt16(const char* in_strValue, std::int32_t in_length,
                                                     bool in_strict)
{
    return StringToInteger<std::uint16_t>(in_strValue, in_length, in_strict);
}

std::int32_t NumberConverter::ConvertStringToInt32(const char* in_strValue, bool in_strict)
{
    return StringToInteger<std::int32_t>(in_strValue, -1, in_strict);
}

std::int32_t NumberConverter::ConvertStringToInt32(const std::string& in_strValue, bool in_strict)
{
    return StringToInteger<std::int32_t>(in_strValue.c_str(), -1, in_strict);
}

std::int32_t NumberConverter::ConvertStringToInt32(const char* in_strValue, std::int32_t in_length,
                                                   bool in_strict)
{
    return StringToInteger<std::int32_t>(in_strValue, in_length, in_strict);
}

std::uint16_t NumberConverter::ConvertStringToUInt16(const char* in_strValue, bool in_strict)
{
    return StringToInteger<std::uint16_t>(in_strValue, -1, in_strict);
}

std::uint16_t NumberConverter::ConvertStringToUInt16(const std::string& in_strValue, bool in_strict)
{
    return StringToInteger<std::uint16_t>(in_strValue.c_str(), -1, in_strict);
}

std::uint32_t NumberConverter::ConvertStringToUInt32(const std::string& in_strValue, bool in_strict)
{
    return StringToInteger<std::uint32_t>(in_strValue.c_str(), -1, in_strict);
}

std::uint32_t NumberConverter::ConvertStringToUInt32(const char* in_strValue, std::int32_t in_length,
                                                     bool in_strict)
{
    return StringToInteger<std::uint32_t>(in_strValue, in_length, in_strict);
}

std::uint32_t NumberConverter::ParseUInt32OrDefault(const std::string& in_strValue, std::uint32_t in_default)
{
    if (in_strValue.empty())
        return in_default;
    try
    {
        const std::uint32_t value = ConvertStringToUInt32(in_strValue);
        return (0 == value) ? in_default : value;
    }
    catch (const ErrorException&)
    {
        return in_default;
    }
}

std::int64_t NumberConverter::ConvertStringToInt64(const char* in_strValue, std::int32_t in_length,
                                                   bool in_strict)
{
    return StringToInteger<std::int64_t>(in_strValue, in_length, in_strict);
}

std::uint64_t NumberConverter::ConvertStringToUInt64(const char* in_strValue, std::int32_t in_length,
                                                     bool in_strict)
{
    return StringToInteger<std::uint64_t>(in_strValue, in_length, in_strict);
}

std::int16_t NumberConverter::ConvertWStringToInt16(const velmo_wstring& in_strValue, bool in_strict)
{
    return WStringToInteger<std::int16_t>(in_strValue, in_strict);
}

std::int32_t NumberConverter::ConvertWStringToInt32(const velmo_wstring& in_strValue, bool in_strict)
{
    return WStringToInteger<std::int32_t>(in_strValue, in_strict);
}

std::int64_t NumberConverter::ConvertWStringToInt64(const velmo_wstring& in_strValue, bool in_strict)
{
    return WStringToInteger<std::int64_t>(in_strValue, in_strict);
}

std::uint16_t NumberConverter::ConvertWStringToUInt16(const velmo_wstring& in_strValue, bool in_strict)
{
    return WStringToInteger<std::uint16_t>(in_strValue, in_strict);
}

std::uint32_t NumberConverter::ConvertWStringToUInt32(const velmo_wstring& in_strValue, bool in_strict)
{
    return WStringToInteger<std::uint32_t>(in_strValue, in_strict);
}

std::uint64_t NumberConverter::ConvertWStringToUInt64(const velmo_wstring& in_strValue, bool in_strict)
{
    return WStringToInteger<std::uint64_t>(in_strValue, in_strict);
}

// ---- Text to floating point

double NumberConverter::ConvertStringToFloatingPoint(const char* in_source, std::int32_t in_length,
                                                     bool in_throw, bool* out_failed)
{
    VELMO_ASSERT(in_source);
    if (nullptr != out_failed)
        *out_failed = false;
    if (VELMO_NTS == in_length)
        in_length = VELMO_NUMERIC_CAST(std::int32_t, std::strlen(in_source));

    // The words of the special values: any prefix of INFINITY of three letters or more, -INFINITY, NaN.
    if ((in_length >= 3) && (in_length <= 9))
    {
        const char first = ('-' == in_source[0]) ? in_source[1] : in_source[0];
        if (('i' == first) || ('I' == first) || ('n' == first) || ('N' == first))
        {
            if (MatchesWordPrefix(in_source, in_length, POS_INF_STRING))
                return std::numeric_limits<double>::infinity();
            if ((in_length > 3) && MatchesWordPrefix(in_source, in_length, NEG_INF_STRING))
                return -std::numeric_limits<double>::infinity();
            if ((3 == in_length) && MatchesWordPrefix(in_source, in_length, NAN_STRING))
                return std::bit_cast<double>(0x7FF8000000000000ULL);
        }
    }

    const char* end = in_source;
    errno = 0;
    const double value = velmo_strtod(in_source, in_source + (in_length > 0 ? in_length : 0), &end);
    const int error = errno;
    if ((0.0 == value) && (ENOMEM == error))
    {
        VELMO_THROW(std::bad_alloc());
    }
    if (((0 == error) || (ERANGE == error)) && (in_length > 0) && (end == in_source + in_length))
    {
        return value;
    }

    if (velmo_trace_maybe_on())
    {
        velmo_trace(1, __PRETTY_FUNCTION__, __FILE__, __LINE__, "Failed to convert \"%.*s\"",
                    (in_length > 0) ? static_cast<int>(in_length) : 0, in_source);
    }
    if (in_throw)
    {
        ThrowInvalidData(in_source, (in_length > 0) ? in_length : 0);
    }
    if (nullptr != out_failed)
        *out_failed = true;
    return 0.0;
}

// ---- Integer to text

velmo_wstring NumberConverter::ConvertToWString(std::int8_t in_value)
{
    return IntegerToWString<INT8_BUFFER_SIZE>(in_value);
}

velmo_wstring NumberConverter::ConvertToWString(std::int16_t in_value)
{
    return IntegerToWString<INT16_BUFFER_SIZE>(in_value);
}

velmo_wstring NumberConverter::ConvertToWString(std::int32_t in_value)
{
    return IntegerToWString<INT32_BUFFER_SIZE>(in_value);
}

velmo_wstring NumberConverter::ConvertToWString(std::uint32_t in_value)
{
    return IntegerToWString<UINT32_BUFFER_SIZE>(in_value);
}

velmo_wstring NumberConverter::ConvertInt8ToWString(std::int8_t in_value)
{
    return IntegerToWString<INT8_BUFFER_SIZE>(in_value);
}

velmo_wstring NumberConverter::ConvertInt16ToWString(std::int16_t in_value)
{
    return IntegerToWString<INT16_BUFFER_SIZE>(in_value);
}

velmo_wstring NumberConverter::ConvertInt32ToWString(std::int32_t in_value)
{
    return IntegerToWString<INT32_BUFFER_SIZE>(in_value);
}

velmo_wstring NumberConverter::ConvertInt64ToWString(std::int64_t in_value)
{
    return IntegerToWString<INT64_BUFFER_SIZE>(in_value);
}

velmo_wstring NumberConverter::ConvertUInt16ToWString(std::uint16_t in_value)
{
    return IntegerToWString<UINT16_BUFFER_SIZE>(in_value);
}

velmo_wstring NumberConverter::ConvertUInt32ToWString(std::uint32_t in_value)
{
    return IntegerToWString<UINT32_BUFFER_SIZE>(in_value);
}

velmo_wstring NumberConverter::ConvertUInt64ToWString(std::uint64_t in_value)
{
    return IntegerToWString<UINT64_BUFFER_SIZE>(in_value);
}

velmo_wstring NumberConverter::ConvertIntNativeToWString(velmo_int_native in_value)
{
    return IntegerToWString<INT_NATIVE_BUFFER_SIZE>(in_value);
}

velmo_wstring NumberConverter::ConvertUIntNativeToWString(velmo_uint_native in_value)
{
    return IntegerToWString<UINT_NATIVE_BUFFER_SIZE>(in_value);
}

std::string NumberConverter::ConvertInt32ToString(std::int32_t in_value)
{
    return IntegerToStdString<INT32_BUFFER_SIZE>(in_value);
}

std::string NumberConverter::ConvertInt64ToString(std::int64_t in_value)
{
    return IntegerToStdString<INT64_BUFFER_SIZE>(in_value);
}

std::string NumberConverter::ConvertUInt16ToString(std::uint16_t in_value)
{
    return IntegerToStdString<UINT16_BUFFER_SIZE>(in_value);
}

std::string NumberConverter::ConvertUInt32ToString(std::uint32_t in_value)
{
    return IntegerToStdString<UINT32_BUFFER_SIZE>(in_value);
}

std::string NumberConverter::ConvertUInt64ToString(std::uint64_t in_value)
{
    return IntegerToStdString<UINT64_BUFFER_SIZE>(in_value);
}

char* NumberConverter::ConvertToString(std::int16_t in_value, std::size_t in_bufferLength, char* io_buffer,
                                       bool in_terminate)
{
    return IntegerToString(in_value, in_bufferLength, io_buffer, in_terminate);
}

char* NumberConverter::ConvertToString(std::uint16_t in_value, std::size_t in_bufferLength, char* io_buffer,
                                       bool in_terminate)
{
    return IntegerToString(in_value, in_bufferLength, io_buffer, in_terminate);
}

char* NumberConverter::ConvertToString(std::int32_t in_value, std::size_t in_bufferLength, char* io_buffer,
                                       bool in_terminate)
{
    return IntegerToString(in_value, in_bufferLength, io_buffer, in_terminate);
}

char* NumberConverter::ConvertToString(std::uint32_t in_value, std::size_t in_bufferLength, char* io_buffer,
                                       bool in_terminate)
{
    return IntegerToString(in_value, in_bufferLength, io_buffer, in_terminate);
}

char* NumberConverter::ConvertToString(std::int64_t in_value, std::size_t in_bufferLength, char* io_buffer,
                                       bool in_terminate)
{
    return IntegerToString(in_value, in_bufferLength, io_buffer, in_terminate);
}

char* NumberConverter::ConvertToString(std::uint64_t in_value, std::size_t in_bufferLength, char* io_buffer,
                                       bool in_terminate)
{
    return IntegerToString(in_value, in_bufferLength, io_buffer, in_terminate);
}

char* NumberConverter::ConvertUInt32ToString(std::uint32_t in_value, std::size_t in_bufferLength,
                                             char* io_buffer)
{
    return IntegerToString(in_value, in_bufferLength, io_buffer, true);
}

// ---- Floating point to text

velmo_wstring NumberConverter::ConvertFloatToWString(float in_value)
{
    return DoubleToWString(static_cast<double>(in_value), 9);
}

velmo_wstring NumberConverter::ConvertDoubleToWString(double in_value)
{
    return DoubleToWString(in_value, 17);
}

std::int32_t NumberConverter::ConvertDoubleToCharArray(double in_value, std::uint16_t in_precision,
                                                       char* out_buffer, std::size_t in_bufferLength)
{
    return DoubleToCharArrayHelper(in_value, in_precision, out_buffer, in_bufferLength);
}

std::int32_t NumberConverter::ConvertShortestDoubleToCharArray(double in_value, bool in_isReal,
                                                               char* out_buffer, std::size_t in_bufferLength)
{
    VELMO_ASSERT(out_buffer);
    if (in_bufferLength < FLOATING_POINT_BUFFER_SIZE)
        ThrowNumToStrFailed();
    std::int32_t length = 0;
    if (WriteSpecialWord(in_value, out_buffer, length))
        return length;
    return velmo_shortest_dtoa(in_value, in_isReal, out_buffer);
}

// ---- Digit counts

std::uint8_t NumberConverter::CountInt8Digits(std::int8_t in_value)
{
    return CountUnsignedDigits(Magnitude(in_value));
}

std::uint8_t NumberConverter::CountUInt8Digits(std::uint8_t in_value)
{
    return CountUnsignedDigits(in_value);
}

std::uint8_t NumberConverter::CountInt16Digits(std::int16_t in_value)
{
    return CountUnsignedDigits(Magnitude(in_value));
}

std::uint8_t NumberConverter::CountUInt16Digits(std::uint16_t in_value)
{
    return CountUnsignedDigits(in_value);
}

std::uint8_t NumberConverter::CountInt32Digits(std::int32_t in_value)
{
    return CountUnsignedDigits(Magnitude(in_value));
}

std::uint8_t NumberConverter::CountUInt32Digits(std::uint32_t in_value)
{
    return CountUnsignedDigits(in_value);
}

std::uint8_t NumberConverter::CountInt64Digits(std::int64_t in_value)
{
    return CountUnsignedDigits(Magnitude(in_value));
}

std::uint8_t NumberConverter::CountUInt64Digits(std::uint64_t in_value)
{
    return CountUnsignedDigits(in_value);
}

// ---- Special values

bool NumberConverter::IsNaN(float in_value)
{
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(in_value);
    return ((bits & 0x7F800000U) == 0x7F800000U) && (0 != (bits & 0x007FFFFFU));
}

bool NumberConverter::IsNaN(double in_value)
{
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(in_value);
    return ((bits & 0x7FF0000000000000ULL) == 0x7FF0000000000000ULL) && (0 != (bits & 0x000FFFFFFFFFFFFFULL));
}

const velmo_wstring& NumberConverter::GetNaNWString()
{
    // Kept until the unload, as the two below: a pool task may still use it while the process ends.
    static constinit LibraryStatic<velmo_wstring> s_text([] { return new velmo_wstring(u"NaN"); });
    return s_text.Get();
}

const velmo_wstring& NumberConverter::GetPosInfWString()
{
    static constinit LibraryStatic<velmo_wstring> s_text([] { return new velmo_wstring(u"INFINITY"); });
    return s_text.Get();
}

const velmo_wstring& NumberConverter::GetNegInfWString()
{
    static constinit LibraryStatic<velmo_wstring> s_text([] { return new velmo_wstring(u"-INFINITY"); });
    return s_text.Get();
}
} // namespace Velmo::Support
