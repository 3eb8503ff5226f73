#pragma once
// Values of every SQL and C type written as text, for behaviour tables and data files: EncodeValue makes the
// bytes a value holder (SQL types) or an application buffer (C types) keeps, RenderValue writes such bytes
// back as the same text. The forms, per kind of type:
//   character    the text (UTF-8 in the table; wide types in their encoding), C targets up to their NUL,
//                "!nul" appended when none was written
//   BIT, integers  decimal; BINARY and C BINARY hexadecimal ("01ABFF")
//   NUMERIC      decimal text; C NUMERIC "precision,scale,+digits" (the struct's value, an unsigned integer)
//   REAL, FLOAT, DOUBLE  any strtod text ("-0", "inf", "nan", "0x1p-1074"); rendered shortest round-trip
//   DATE         "2024-02-29" (a negative year "-44-03-15"); TIME "10:11:12" and TIMESTAMP
//                "2024-02-29 10:11:12", with ".fraction" when the nanoseconds are not zero
//   SQL intervals  the fields from the leading one down, fraction units last, "-" before a negative value:
//                DAY "-100", DAY TO SECOND "1 2 3 4 500"
//   C intervals  the SQL_IS name and the struct's fields of that kind: "DAY_TO_SECOND -1 2 3 4 500000";
//                "!extra" appended when a byte outside the kind's fields is not zero
//   GUID         "3D2C1B0A-5F4E-7B6A-8C9D-AEBFC0D1E2F3"
// A target that a conversion left untouched is written "-" by the tests. A value text "hex:0A1B..." gives the
// bytes themselves, for any type.

#include "Support/TypedDataWrapper/Converters/Harness/ConverterTypes.h"

#include "Support/PlatformAbstraction/EncodingType.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

#include <sqltypes.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace ConverterTest
{
using Velmo::Support::EncodingType;
using Bytes = std::vector<unsigned char>;

namespace ValueTextDetail
{
template <class T> void Append(Bytes& io_bytes, T in_value)
{
    const std::size_t at = io_bytes.size();
    io_bytes.resize(at + sizeof(T));
    std::memcpy(io_bytes.data() + at, &in_value, sizeof(T));
}

template <class T> T Load(const unsigned char* in_bytes, std::size_t in_offset = 0)
{
    T value;
    std::memcpy(&value, in_bytes + in_offset, sizeof(T));
    return value;
}

template <class T> T ParseInteger(std::string_view in_text)
{
    T value{};
    const auto [end, error] = std::from_chars(in_text.data(), in_text.data() + in_text.size(), value);
    if ((std::errc() != error) || (end != in_text.data() + in_text.size()))
        throw std::invalid_argument("not an integer of the type: " + std::string(in_text));
    return value;
}

inline std::vector<std::int64_t> ParseFields(std::string_view in_text, bool& out_negative)
{
    out_negative = !in_text.empty() && ('-' == in_text.front());
    if (out_negative)
        in_text.remove_prefix(1);
    std::vector<std::int64_t> fields;
    for (const std::string& word : SplitWords(in_text))
        fields.push_back(ParseInteger<std::int64_t>(word));
    return fields;
}

// Code points of UTF-8 text (the tables hold only valid UTF-8).
inline std::vector<char32_t> CodePoints(std::string_view in_text)
{
    std::vector<char32_t> points;
    for (std::size_t i = 0; i < in_text.size();)
    {
        const unsigned char lead = static_cast<unsigned char>(in_text[i]);
        const int count = (lead < 0x80) ? 1 : (lead < 0xE0) ? 2 : (lead < 0xF0) ? 3 : 4;
        char32_t point = (1 == count) ? lead : (lead & (0x7F >> count));
        for (int k = 1; k < count; ++k)
            point = (point << 6) | (static_cast<unsigned char>(in_text[i + k]) & 0x3F);
        points.push_back(point);
        i += count;
    }
    return points;
}

inline void AppendUtf8(std::string& io_text, char32_t in_point)
{
    if (in_point < 0x80)
        io_text += static_cast<char>(in_point);
    else if (in_point < 0x800)
    {
        io_text += static_cast<char>(0xC0 | (in_point >> 6));
        io_text += static_cast<char>(0x80 | (in_point & 0x3F));
    }
    else if (in_point < 0x10000)
    {
        io_text += static_cast<char>(0xE0 | (in_point >> 12));
        io_text += static_cast<char>(0x80 | ((in_point >> 6) & 0x3F));
        io_text += static_cast<char>(0x80 | (in_point & 0x3F));
    }
    else
    {
        io_text += static_cast<char>(0xF0 | (in_point >> 18));
        io_text += static_cast<char>(0x80 | ((in_point >> 12) & 0x3F));
        io_text += static_cast<char>(0x80 | ((in_point >> 6) & 0x3F));
        io_text += static_cast<char>(0x80 | (in_point & 0x3F));
    }
}

inline int UnitSize(EncodingType in_encoding)
{
    switch (in_encoding)
    {
    case Velmo::Support::ENC_UTF16_LE:
    case Velmo::Support::ENC_UTF16_BE:
        return 2;
    case Velmo::Support::ENC_UTF32_LE:
    case Velmo::Support::ENC_UTF32_BE:
        return 4;
    default:
        return 1;
    }
}

inline bool IsBigEndian(EncodingType in_encoding)
{
    return (Velmo::Support::ENC_UTF16_BE == in_encoding) || (Velmo::Support::ENC_UTF32_BE == in_encoding);
}

inline void AppendUnit(Bytes& io_bytes, std::uint32_t in_unit, int in_size, bool in_bigEndian)
{
    for (int k = 0; k < in_size; ++k)
    {
        const int shift = 8 * (in_bigEndian ? (in_size - 1 - k) : k);
        io_bytes.push_back(static_cast<unsigned char>(in_unit >> shift));
    }
}

inline std::uint32_t ReadUnit(const unsigned char* in_bytes, int in_size, bool in_bigEndian)
{
    std::uint32_t unit = 0;
    for (int k = 0; k < in_size; ++k)
    {
        const int shift = 8 * (in_bigEndian ? (in_size - 1 - k) : k);
        unit |= static_cast<std::uint32_t>(in_bytes[k]) << shift;
    }
    return unit;
}

// UTF-8 table text in an encoding: UTF-16 and UTF-32 of either byte order, Latin-1 (code points up to
// U+00FF), else the UTF-8 bytes themselves.
inline Bytes EncodeText(std::string_view in_text, EncodingType in_encoding)
{
    const int size = UnitSize(in_encoding);
    if ((1 == size) && (Velmo::Support::ENC_LATIN1 != in_encoding))
        return Bytes(in_text.begin(), in_text.end());
    Bytes bytes;
    for (const char32_t point : CodePoints(in_text))
    {
        if ((2 == size) && (point >= 0x10000))
        {
            AppendUnit(bytes, 0xD800 + ((point - 0x10000) >> 10), 2, IsBigEndian(in_encoding));
            AppendUnit(bytes, 0xDC00 + ((point - 0x10000) & 0x3FF), 2, IsBigEndian(in_encoding));
        }
        else
            AppendUnit(bytes, point, size, IsBigEndian(in_encoding));
    }
    return bytes;
}

// Text of an encoding up to its first zero code unit within the buffer; "!nul" when there is none.
inline std::string DecodeTerminatedText(const unsigned char* in_bytes, std::size_t in_length,
                                        EncodingType in_encoding)
{
    const int size = UnitSize(in_encoding);
    const bool big = IsBigEndian(in_encoding);
    std::string text;
    for (std::size_t at = 0; at + size <= in_length; at += size)
    {
        std::uint32_t unit = ReadUnit(in_bytes + at, size, big);
        if (0 == unit)
            return text;
        if (1 == size)
        {
            if (Velmo::Support::ENC_LATIN1 == in_encoding)
                AppendUtf8(text, unit);
            else
                text += static_cast<char>(unit);
            continue;
        }
        if ((2 == size) && (unit >= 0xD800) && (unit < 0xDC00) && (at + 2 * size <= in_length))
        {
            const std::uint32_t low = ReadUnit(in_bytes + at + size, size, big);
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            at += size;
        }
        AppendUtf8(text, unit);
    }
    return text + "!nul";
}

inline constexpr char HEX_DIGITS[] = "0123456789ABCDEF";

inline std::string Hex(const unsigned char* in_bytes, std::size_t in_count)
{
    // Written through a plain pointer: the sweeps render every 512-byte block of every conversion, and the
    // tests are compiled without optimisation, where each std::string append is several calls.
    std::string text(2 * in_count, '0');
    char* out = text.data();
    for (std::size_t i = 0; i < in_count; ++i)
    {
        out[2 * i] = HEX_DIGITS[in_bytes[i] >> 4];
        out[2 * i + 1] = HEX_DIGITS[in_bytes[i] & 0x0F];
    }
    return text;
}

// Whether the bytes render as the text Hex gives, without rendering them.
inline bool IsHexOf(std::string_view in_hex, const unsigned char* in_bytes, std::size_t in_count)
{
    if (in_hex.size() != 2 * in_count)
        return false;
    const char* text = in_hex.data();
    for (std::size_t i = 0; i < in_count; ++i)
    {
        if ((text[2 * i] != HEX_DIGITS[in_bytes[i] >> 4]) ||
            (text[2 * i + 1] != HEX_DIGITS[in_bytes[i] & 0x0F]))
            return false;
    }
    return true;
}

inline Bytes FromHex(std::string_view in_text)
{
    if (0 != in_text.size() % 2)
        throw std::invalid_argument("odd hexadecimal text " + std::string(in_text));
    Bytes bytes;
    for (std::size_t i = 0; i < in_text.size(); i += 2)
        bytes.push_back(
            static_cast<unsigned char>(std::stoul(std::string(in_text.substr(i, 2)), nullptr, 16)));
    return bytes;
}

template <class T> std::string Shortest(T in_value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), in_value);
    return std::string(buffer, result.ptr);
}

inline std::string TwoDigits(unsigned in_value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "%02u", in_value);
    return buffer;
}

// ".5" for 500,000,000 ns; empty for zero.
inline std::string FractionText(std::uint32_t in_nanoseconds)
{
    if (0 == in_nanoseconds)
        return "";
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "%09u", in_nanoseconds);
    std::string digits(buffer);
    digits.erase(digits.find_last_not_of('0') + 1);
    return "." + digits;
}

inline std::uint32_t ParseNanoseconds(std::string_view in_digits)
{
    std::string padded(in_digits);
    padded.resize(9, '0');
    return ParseInteger<std::uint32_t>(padded);
}

struct Clock
{
    std::uint16_t m_hour = 0;
    std::uint16_t m_minute = 0;
    std::uint16_t m_second = 0;
    std::uint32_t m_fraction = 0;
};

inline Clock ParseClock(std::string_view in_text)
{
    Clock clock;
    const std::size_t point = in_text.find('.');
    const std::string_view whole = in_text.substr(0, point);
    const std::size_t first = whole.find(':');
    const std::size_t second = whole.find(':', first + 1);
    clock.m_hour = ParseInteger<std::uint16_t>(whole.substr(0, first));
    clock.m_minute = ParseInteger<std::uint16_t>(whole.substr(first + 1, second - first - 1));
    clock.m_second = ParseInteger<std::uint16_t>(whole.substr(second + 1));
    if (std::string_view::npos != point)
        clock.m_fraction = ParseNanoseconds(in_text.substr(point + 1));
    return clock;
}

struct Day
{
    std::int16_t m_year = 0;
    std::uint16_t m_month = 0;
    std::uint16_t m_day = 0;
};

inline Day ParseDay(std::string_view in_text)
{
    const std::size_t second = in_text.rfind('-');
    const std::size_t first = in_text.rfind('-', second - 1);
    return Day{ParseInteger<std::int16_t>(in_text.substr(0, first)),
               ParseInteger<std::uint16_t>(in_text.substr(first + 1, second - first - 1)),
               ParseInteger<std::uint16_t>(in_text.substr(second + 1))};
}

inline std::string DayText(std::int16_t in_year, std::uint16_t in_month, std::uint16_t in_day)
{
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%04d-%02u-%02u", in_year, in_month, in_day);
    return buffer;
}

inline std::string ClockText(std::uint16_t in_hour, std::uint16_t in_minute, std::uint16_t in_second)
{
    return TwoDigits(in_hour) + ":" + TwoDigits(in_minute) + ":" + TwoDigits(in_second);
}

// The SQL_IS code and field count of each C interval type, and whether it carries a fraction.
struct IntervalShape
{
    TDWType m_cType;
    TDWType m_sqlType;
    std::string_view m_name;
    SQLINTERVAL m_code;
    int m_fields;
    bool m_hasFraction;
    bool m_isYearMonth;
};

// clang-format off
inline constexpr std::array<IntervalShape, 13> INTERVAL_SHAPES = {{
    {Velmo::Support::TDW_C_INTERVAL_YEAR, Velmo::Support::TDW_SQL_INTERVAL_YEAR, "YEAR", SQL_IS_YEAR, 1, false, true},
    {Velmo::Support::TDW_C_INTERVAL_MONTH, Velmo::Support::TDW_SQL_INTERVAL_MONTH, "MONTH", SQL_IS_MONTH, 1, false, true},
    {Velmo::Support::TDW_C_INTERVAL_YEAR_TO_MONTH, Velmo::Support::TDW_SQL_INTERVAL_YEAR_TO_MONTH, "YEAR_TO_MONTH", SQL_IS_YEAR_TO_MONTH, 2, false, true},
    {Velmo::Support::TDW_C_INTERVAL_DAY, Velmo::Support::TDW_SQL_INTERVAL_DAY, "DAY", SQL_IS_DAY, 1, false, false},
    {Velmo::Support::TDW_C_INTERVAL_HOUR, Velmo::Support::TDW_SQL_INTERVAL_HOUR, "HOUR", SQL_IS_HOUR, 1, false, false},
    {Velmo::Support::TDW_C_INTERVAL_MINUTE, Velmo::Support::TDW_SQL_INTERVAL_MINUTE, "MINUTE", SQL_IS_MINUTE, 1, false, false},
    {Velmo::Support::TDW_C_INTERVAL_SECOND, Velmo::Support::TDW_SQL_INTERVAL_SECOND, "SECOND", SQL_IS_SECOND, 2, true, false},
    {Velmo::Support::TDW_C_INTERVAL_DAY_TO_HOUR, Velmo::Support::TDW_SQL_INTERVAL_DAY_TO_HOUR, "DAY_TO_HOUR", SQL_IS_DAY_TO_HOUR, 2, false, false},
    {Velmo::Support::TDW_C_INTERVAL_DAY_TO_MINUTE, Velmo::Support::TDW_SQL_INTERVAL_DAY_TO_MINUTE, "DAY_TO_MINUTE", SQL_IS_DAY_TO_MINUTE, 3, false, false},
    {Velmo::Support::TDW_C_INTERVAL_DAY_TO_SECOND, Velmo::Support::TDW_SQL_INTERVAL_DAY_TO_SECOND, "DAY_TO_SECOND", SQL_IS_DAY_TO_SECOND, 5, true, false},
    {Velmo::Support::TDW_C_INTERVAL_HOUR_TO_MINUTE, Velmo::Support::TDW_SQL_INTERVAL_HOUR_TO_MINUTE, "HOUR_TO_MINUTE", SQL_IS_HOUR_TO_MINUTE, 2, false, false},
    {Velmo::Support::TDW_C_INTERVAL_HOUR_TO_SECOND, Velmo::Support::TDW_SQL_INTERVAL_HOUR_TO_SECOND, "HOUR_TO_SECOND", SQL_IS_HOUR_TO_SECOND, 4, true, false},
    {Velmo::Support::TDW_C_INTERVAL_MINUTE_TO_SECOND, Velmo::Support::TDW_SQL_INTERVAL_MINUTE_TO_SECOND, "MINUTE_TO_SECOND", SQL_IS_MINUTE_TO_SECOND, 3, true, false},
}};
// clang-format on

inline const IntervalShape* IntervalShapeOf(TDWType in_type)
{
    for (const IntervalShape& shape : INTERVAL_SHAPES)
    {
        if ((shape.m_cType == in_type) || (shape.m_sqlType == in_type))
            return &shape;
    }
    return nullptr;
}

inline const IntervalShape* IntervalShapeOfCode(std::int32_t in_code)
{
    for (const IntervalShape& shape : INTERVAL_SHAPES)
    {
        if (static_cast<std::int32_t>(shape.m_code) == in_code)
            return &shape;
    }
    return nullptr;
}

// The fields of a day-time struct from the first that a kind holds: DAY, HOUR, MINUTE, SECOND, FRACTION.
inline int FirstDayTimeField(SQLINTERVAL in_code)
{
    switch (in_code)
    {
    case SQL_IS_HOUR:
    case SQL_IS_HOUR_TO_MINUTE:
    case SQL_IS_HOUR_TO_SECOND:
        return 1;
    case SQL_IS_MINUTE:
    case SQL_IS_MINUTE_TO_SECOND:
        return 2;
    case SQL_IS_SECOND:
        return 3;
    default:
        return 0;
    }
}

// The struct with the fields of the text; a text whose first word is not an interval name writes the
// given numbers into the fields of the C type's own kind.
inline Bytes EncodeIntervalStruct(const IntervalShape& in_shape, std::string_view in_text)
{
    SQL_INTERVAL_STRUCT value{};
    std::vector<std::string> words = SplitWords(in_text);
    if (!words.empty() && (words[0] == in_shape.m_name))
        words.erase(words.begin());
    std::string rest;
    for (const std::string& word : words)
        rest += word + " ";
    bool negative = false;
    const std::vector<std::int64_t> fields = ParseFields(rest, negative);
    value.interval_type = static_cast<SQLINTERVAL>(in_shape.m_code);
    value.interval_sign = negative ? SQL_TRUE : SQL_FALSE;
    if (in_shape.m_isYearMonth)
    {
        std::uint32_t* slots[2] = {&value.intval.year_month.year, &value.intval.year_month.month};
        const int first = (SQL_IS_MONTH == in_shape.m_code) ? 1 : 0;
        for (std::size_t i = 0; i < fields.size(); ++i)
            *slots[first + i] = static_cast<std::uint32_t>(fields[i]);
    }
    else
    {
        std::uint32_t* slots[5] = {&value.intval.day_second.day, &value.intval.day_second.hour,
                                   &value.intval.day_second.minute, &value.intval.day_second.second,
                                   &value.intval.day_second.fraction};
        const int first = FirstDayTimeField(in_shape.m_code);
        for (std::size_t i = 0; i < fields.size(); ++i)
            *slots[first + i] = static_cast<std::uint32_t>(fields[i]);
    }
    Bytes bytes(sizeof(value));
    std::memcpy(bytes.data(), &value, sizeof(value));
    return bytes;
}

inline std::string RenderIntervalStruct(const unsigned char* in_bytes)
{
    // The fields are read as plain integers: an untouched or damaged struct need not hold a valid enumerator.
    const std::int32_t code = Load<std::int32_t>(in_bytes, offsetof(SQL_INTERVAL_STRUCT, interval_type));
    const std::int16_t sign = Load<std::int16_t>(in_bytes, offsetof(SQL_INTERVAL_STRUCT, interval_sign));
    const std::size_t values = offsetof(SQL_INTERVAL_STRUCT, intval);
    const IntervalShape* shape = IntervalShapeOfCode(code);
    std::string text = (nullptr != shape) ? std::string(shape->m_name) : "type" + std::to_string(code);
    text += " ";
    if (SQL_TRUE == sign)
        text += "-";
    else if (SQL_FALSE != sign)
        text += "sign" + std::to_string(sign) + " ";
    // The slots the kind uses: year and month, or day, hour, minute, second and fraction.
    const bool isYearMonth = (nullptr != shape) && shape->m_isYearMonth;
    int first = isYearMonth ? ((SQL_IS_MONTH == shape->m_code) ? 1 : 0) : 0;
    int count = (nullptr != shape) ? shape->m_fields : 5;
    if ((nullptr != shape) && !isYearMonth)
        first = FirstDayTimeField(shape->m_code);
    Bytes shown(in_bytes, in_bytes + sizeof(SQL_INTERVAL_STRUCT));
    std::fill(shown.begin() + values, shown.end(), 0);
    for (int i = first; i < first + count; ++i)
    {
        const std::size_t at = values + 4 * static_cast<std::size_t>(i);
        text += (first == i ? "" : " ") + std::to_string(Load<std::uint32_t>(in_bytes, at));
        std::memcpy(shown.data() + at, in_bytes + at, 4);
    }
    // Padding and the slots of other kinds must be zero: the struct is cleared before it is filled.
    std::fill(shown.begin() + offsetof(SQL_INTERVAL_STRUCT, interval_sign) + 2, shown.begin() + values, 0);
    if ((0 != std::memcmp(shown.data(), in_bytes, shown.size())))
        text += " !extra";
    return text;
}

inline Bytes EncodeGuid(std::string_view in_text, bool in_withFlag)
{
    // Data1, Data2 and Data3 are numbers stored little-endian; Data4's eight bytes are stored as written.
    std::string digits;
    for (const char c : in_text)
    {
        if ('-' != c)
            digits += c;
    }
    const Bytes bigEndian = FromHex(digits);
    if (16 != bigEndian.size())
        throw std::invalid_argument("not a GUID: " + std::string(in_text));
    // Sized once: growing the vector by inserts draws a false array-bounds warning from GCC 12 at -O2.
    Bytes bytes(in_withFlag ? 20 : 16, 0);
    const std::size_t order[8] = {3, 2, 1, 0, 5, 4, 7, 6};
    for (std::size_t i = 0; i < 8; ++i)
        bytes[i] = bigEndian[order[i]];
    std::copy(bigEndian.begin() + 8, bigEndian.end(), bytes.begin() + 8);
    if (in_withFlag)
        bytes[16] = 1;
    return bytes;
}

inline std::string RenderGuid(const unsigned char* in_bytes)
{
    const unsigned char order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    std::string text;
    for (int i = 0; i < 16; ++i)
    {
        if ((4 == i) || (6 == i) || (8 == i) || (10 == i))
            text += "-";
        text += Hex(in_bytes + order[i], 1);
    }
    return text;
}

// "5,2,+12345": the struct's precision, scale, sign and value as an unsigned decimal integer.
inline std::string RenderNumericStruct(const unsigned char* in_bytes)
{
    SQL_NUMERIC_STRUCT value;
    std::memcpy(&value, in_bytes, sizeof(value));
    unsigned __int128 magnitude = 0;
    for (int i = SQL_MAX_NUMERIC_LEN - 1; i >= 0; --i)
        magnitude = (magnitude << 8) | value.val[i];
    std::string digits;
    do
    {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (0 != magnitude);
    const char* sign = (1 == value.sign) ? "+" : (0 == value.sign) ? "-" : "?";
    return std::to_string(value.precision) + "," + std::to_string(static_cast<int>(value.scale)) + "," +
           sign + digits;
}

inline Bytes EncodeNumericStruct(std::string_view in_text)
{
    const std::size_t first = in_text.find(',');
    const std::size_t second = in_text.find(',', first + 1);
    SQL_NUMERIC_STRUCT value{};
    value.precision = ParseInteger<std::uint8_t>(in_text.substr(0, first));
    value.scale = ParseInteger<std::int8_t>(in_text.substr(first + 1, second - first - 1));
    const std::string_view signed_digits = in_text.substr(second + 1);
    value.sign = ('-' == signed_digits.front()) ? 0 : 1;
    unsigned __int128 magnitude = 0;
    for (const char c : signed_digits.substr(1))
        magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
    for (int i = 0; i < SQL_MAX_NUMERIC_LEN; ++i, magnitude >>= 8)
        value.val[i] = static_cast<SQLCHAR>(magnitude & 0xFF);
    Bytes bytes(sizeof(value));
    std::memcpy(bytes.data(), &value, sizeof(value));
    return bytes;
}
} // namespace ValueTextDetail

namespace ValueTextDetail
{
template <class T> struct Tag
{
    using type = T;
};

// Calls in_visit with the Tag of the C++ type that holds a bit, integer or floating-point value of the
// type; false for every other type.
template <class F> bool VisitPlainNumber(TDWType in_type, F&& in_visit)
{
    using namespace Velmo::Support;
    switch (in_type)
    {
    case TDW_SQL_BIT:
    case TDW_C_BIT:
    case TDW_SQL_UTINYINT:
    case TDW_C_UTINYINT:
        in_visit(Tag<std::uint8_t>{});
        return true;
    case TDW_SQL_STINYINT:
    case TDW_C_STINYINT:
    case TDW_C_TINYINT:
        in_visit(Tag<std::int8_t>{});
        return true;
    case TDW_SQL_SSMALLINT:
    case TDW_C_SSHORT:
    case TDW_C_SHORT:
        in_visit(Tag<std::int16_t>{});
        return true;
    case TDW_SQL_USMALLINT:
    case TDW_C_USHORT:
        in_visit(Tag<std::uint16_t>{});
        return true;
    case TDW_SQL_SINTEGER:
    case TDW_C_SLONG:
    case TDW_C_LONG:
        in_visit(Tag<std::int32_t>{});
        return true;
    case TDW_SQL_UINTEGER:
    case TDW_C_ULONG:
        in_visit(Tag<std::uint32_t>{});
        return true;
    case TDW_SQL_SBIGINT:
    case TDW_C_SBIGINT:
        in_visit(Tag<std::int64_t>{});
        return true;
    case TDW_SQL_UBIGINT:
    case TDW_C_UBIGINT:
        in_visit(Tag<std::uint64_t>{});
        return true;
    case TDW_SQL_REAL:
    case TDW_C_FLOAT:
        in_visit(Tag<float>{});
        return true;
    case TDW_SQL_FLOAT:
    case TDW_SQL_DOUBLE:
    case TDW_C_DOUBLE:
        in_visit(Tag<double>{});
        return true;
    default:
        return false;
    }
}

template <class T> T ParseNumber(std::string_view in_text)
{
    if constexpr (std::is_same_v<T, float>)
        return std::strtof(std::string(in_text).c_str(), nullptr);
    else if constexpr (std::is_same_v<T, double>)
        return std::strtod(std::string(in_text).c_str(), nullptr);
    else
        return ParseInteger<T>(in_text);
}

template <class T> std::string NumberText(T in_value)
{
    if constexpr (std::is_floating_point_v<T>)
        return Shortest(in_value);
    else
        return std::to_string(in_value);
}
} // namespace ValueTextDetail

// The bytes of a value of the type. Character types take the encoding their metadata names.
inline Bytes EncodeValue(TDWType in_type, std::string_view in_text,
                         EncodingType in_encoding = Velmo::Support::ENC_UTF16_LE)
{
    using namespace Velmo::Support;
    using namespace ValueTextDetail;
    if (0 == in_text.rfind("hex:", 0))
        return FromHex(in_text.substr(4));
    Bytes bytes;
    if (VisitPlainNumber(in_type, [&](auto in_tag)
                         { Append(bytes, ParseNumber<typename decltype(in_tag)::type>(in_text)); }))
    {
        return bytes;
    }
    switch (in_type)
    {
    case TDW_SQL_CHAR:
    case TDW_SQL_VARCHAR:
    case TDW_SQL_LONGVARCHAR:
    case TDW_C_CHAR:
    case TDW_SQL_WCHAR:
    case TDW_SQL_WVARCHAR:
    case TDW_SQL_WLONGVARCHAR:
    case TDW_C_WCHAR:
        return EncodeText(in_text, in_encoding);
    case TDW_SQL_BINARY:
    case TDW_SQL_VARBINARY:
    case TDW_SQL_LONGVARBINARY:
    case TDW_C_BINARY:
        return FromHex(in_text);
    case TDW_SQL_NUMERIC:
    case TDW_SQL_DECIMAL:
    {
        const TDWExactNumericType value(in_text.data(), in_text.size(), true);
        Append(bytes, value);
        return bytes;
    }
    case TDW_C_NUMERIC:
        return EncodeNumericStruct(in_text);
    case TDW_SQL_TYPE_DATE:
    case TDW_C_TYPE_DATE:
    {
        const Day day = ParseDay(in_text);
        Append(bytes, day.m_year);
        Append(bytes, day.m_month);
        Append(bytes, day.m_day);
        return bytes;
    }
    case TDW_SQL_TYPE_TIME:
    case TDW_C_TYPE_TIME:
    {
        const Clock clock = ParseClock(in_text);
        Append(bytes, clock.m_hour);
        Append(bytes, clock.m_minute);
        Append(bytes, clock.m_second);
        if (TDW_SQL_TYPE_TIME == in_type)
        {
            Append(bytes, std::uint16_t{0});
            Append(bytes, clock.m_fraction);
        }
        return bytes;
    }
    case TDW_SQL_TYPE_TIMESTAMP:
    case TDW_C_TYPE_TIMESTAMP:
    {
        const std::size_t space = in_text.find(' ');
        const Day day = ParseDay(in_text.substr(0, space));
        const Clock clock = ParseClock(in_text.substr(space + 1));
        Append(bytes, day.m_year);
        Append(bytes, day.m_month);
        Append(bytes, day.m_day);
        Append(bytes, clock.m_hour);
        Append(bytes, clock.m_minute);
        Append(bytes, clock.m_second);
        Append(bytes, clock.m_fraction);
        return bytes;
    }
    case TDW_SQL_GUID:
        return EncodeGuid(in_text, true);
    case TDW_C_GUID:
        return EncodeGuid(in_text, false);
    default:
        break;
    }
    const IntervalShape* shape = IntervalShapeOf(in_type);
    if (nullptr == shape)
        throw std::invalid_argument("no value text for " + NameOf(in_type));
    if (!IsSqlType(in_type))
        return EncodeIntervalStruct(*shape, in_text);
    // A TDW interval: its fields as 32-bit words, then the sign flag, padded to four bytes.
    bool negative = false;
    const std::vector<std::int64_t> fields = ParseFields(in_text, negative);
    if (static_cast<int>(fields.size()) != shape->m_fields)
        throw std::invalid_argument("wrong field count for " + NameOf(in_type) + ": " + std::string(in_text));
    for (const std::int64_t field : fields)
        Append(bytes, static_cast<std::uint32_t>(field));
    bytes.insert(bytes.end(), {static_cast<unsigned char>(negative ? 1 : 0), 0, 0, 0});
    return bytes;
}

// The text of a value of the type held in in_length bytes (character and binary types: up to their end or
// terminator; fixed-size types need their whole size).
inline std::string RenderValue(TDWType in_type, const unsigned char* in_bytes, std::size_t in_length,
                               EncodingType in_encoding = Velmo::Support::ENC_UTF16_LE)
{
    using namespace Velmo::Support;
    using namespace ValueTextDetail;
    std::string text;
    if (VisitPlainNumber(in_type, [&](auto in_tag)
                         { text = NumberText(Load<typename decltype(in_tag)::type>(in_bytes)); }))
    {
        return text;
    }
    switch (in_type)
    {
    case TDW_C_CHAR:
    case TDW_C_WCHAR:
        return DecodeTerminatedText(in_bytes, in_length, in_encoding);
    case TDW_SQL_CHAR:
    case TDW_SQL_VARCHAR:
    case TDW_SQL_LONGVARCHAR:
    case TDW_SQL_WCHAR:
    case TDW_SQL_WVARCHAR:
    case TDW_SQL_WLONGVARCHAR:
    {
        Bytes terminated(in_bytes, in_bytes + in_length);
        terminated.resize(in_length + 4, 0);
        const std::string text = DecodeTerminatedText(terminated.data(), terminated.size(), in_encoding);
        return text;
    }
    case TDW_SQL_BINARY:
    case TDW_SQL_VARBINARY:
    case TDW_SQL_LONGVARBINARY:
    case TDW_C_BINARY:
        return Hex(in_bytes, in_length);
    case TDW_SQL_NUMERIC:
    case TDW_SQL_DECIMAL:
    {
        alignas(TDWExactNumericType) unsigned char image[sizeof(TDWExactNumericType)];
        std::memcpy(image, in_bytes, sizeof(image));
        const TDWExactNumericType& value = *reinterpret_cast<const TDWExactNumericType*>(image);
        std::vector<char> text(value.GetCharArraySize(true) + 1, '\0');
        value.ToCharArray(text.data(), text.size(), true);
        return text.data();
    }
    case TDW_C_NUMERIC:
        return RenderNumericStruct(in_bytes);
    case TDW_SQL_TYPE_DATE:
    case TDW_C_TYPE_DATE:
        return DayText(Load<std::int16_t>(in_bytes), Load<std::uint16_t>(in_bytes, 2),
                       Load<std::uint16_t>(in_bytes, 4));
    case TDW_SQL_TYPE_TIME:
        return ClockText(Load<std::uint16_t>(in_bytes), Load<std::uint16_t>(in_bytes, 2),
                         Load<std::uint16_t>(in_bytes, 4)) +
               FractionText(Load<std::uint32_t>(in_bytes, 8));
    case TDW_C_TYPE_TIME:
        return ClockText(Load<std::uint16_t>(in_bytes), Load<std::uint16_t>(in_bytes, 2),
                         Load<std::uint16_t>(in_bytes, 4));
    case TDW_SQL_TYPE_TIMESTAMP:
    case TDW_C_TYPE_TIMESTAMP:
        return DayText(Load<std::int16_t>(in_bytes), Load<std::uint16_t>(in_bytes, 2),
                       Load<std::uint16_t>(in_bytes, 4)) +
               " " +
               ClockText(Load<std::uint16_t>(in_bytes, 6), Load<std::uint16_t>(in_bytes, 8),
                         Load<std::uint16_t>(in_bytes, 10)) +
               FractionText(Load<std::uint32_t>(in_bytes, 12));
    case TDW_SQL_GUID:
    case TDW_C_GUID:
        return RenderGuid(in_bytes);
    default:
        break;
    }
    const IntervalShape* shape = IntervalShapeOf(in_type);
    if (nullptr == shape)
        throw std::invalid_argument("no value text for " + NameOf(in_type));
    if (!IsSqlType(in_type))
        return RenderIntervalStruct(in_bytes);
    text = (0 != in_bytes[4 * shape->m_fields]) ? "-" : "";
    for (int i = 0; i < shape->m_fields; ++i)
        text += (0 == i ? "" : " ") + std::to_string(Load<std::uint32_t>(in_bytes, 4 * i));
    return text;
}
} // namespace ConverterTest
