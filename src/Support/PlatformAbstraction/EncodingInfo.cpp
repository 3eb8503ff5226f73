#include "Support/PlatformAbstraction/EncodingInfo.h"

#include "Support/Exceptions/NumberCast.h"

#include <unicode/ustring.h>

#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>

namespace Velmo::Support
{
namespace
{
constexpr std::size_t NUM_ENCODINGS = ENC_MAX + 1;

struct Range
{
    std::int32_t m_first;
    std::int32_t m_last;
};

template <class T>
constexpr void Fill(std::array<T, NUM_ENCODINGS>& io_table, std::initializer_list<Range> in_ranges,
                    T in_value)
{
    for (const Range& range : in_ranges)
    {
        for (std::int32_t value = range.m_first; value <= range.m_last; ++value)
            io_table[static_cast<std::size_t>(value)] = in_value;
    }
}

constexpr std::array<std::uint8_t, NUM_ENCODINGS> BuildMaxCodeUnits()
{
    std::array<std::uint8_t, NUM_ENCODINGS> table{};
    for (std::uint8_t& entry : table)
        entry = 2;
    Fill<std::uint8_t>(table,
                       {{3, 15},
                        {29, 31},
                        {34, 34},
                        {36, 36},
                        {40, 44},
                        {46, 50},
                        {52, 52},
                        {62, 62},
                        {66, 66},
                        {68, 69},
                        {82, 88},
                        {91, 108}},
                       1);
    Fill<std::uint8_t>(table, {{19, 19}}, 3);
    Fill<std::uint8_t>(table, {{0, 0}, {67, 67}}, 4);
    Fill<std::uint8_t>(table, {{17, 17}, {24, 25}, {140, 140}}, 6);
    Fill<std::uint8_t>(table, {{22, 22}, {27, 28}}, 8);
    return table;
}

constexpr std::array<bool, NUM_ENCODINGS> BuildAsciiSuperset()
{
    std::array<bool, NUM_ENCODINGS> table{};
    Fill<bool>(table,
               {{0, 0},
                {5, 16},
                {20, 20},
                {29, 31},
                {33, 36},
                {40, 40},
                {54, 61},
                {68, 70},
                {82, 83},
                {85, 89},
                {91, 108},
                {140, 140}},
               true);
    return table;
}

constexpr std::array<std::uint8_t, NUM_ENCODINGS> s_maxCodeUnits = BuildMaxCodeUnits();
constexpr std::array<bool, NUM_ENCODINGS> s_asciiSuperset = BuildAsciiSuperset();

constexpr bool InTable(EncodingType in_encoding)
{
    return (0 <= static_cast<std::int32_t>(in_encoding)) && (in_encoding <= ENC_MAX);
}

// Bytes before the first code unit whose bytes are all zero.
std::int32_t ScanForZeroUnit(const unsigned char* in_buffer, std::size_t in_unitSize)
{
    std::size_t length = 0;
    for (;;)
    {
        bool allZero = true;
        for (std::size_t i = 0; i < in_unitSize; ++i)
            allZero = allZero && (0 == in_buffer[length + i]);
        if (allZero)
            break;
        length += in_unitSize;
    }
    return VELMO_NUMERIC_CAST(std::int32_t, length);
}
} // namespace

std::uint8_t EncodingInfo::GetNumBytesInCodeUnit(EncodingType in_encoding) noexcept
{
    switch (in_encoding)
    {
    case ENC_UTF16_LE:
    case ENC_UTF16_BE:
        return 2;
    case ENC_UTF32_LE:
    case ENC_UTF32_BE:
        return 4;
    default:
        return 1;
    }
}

std::uint8_t EncodingInfo::GetMaxCodeUnitsInCodePoint(EncodingType in_encoding) noexcept
{
    return InTable(in_encoding) ? s_maxCodeUnits[static_cast<std::size_t>(in_encoding)] : 2;
}

std::uint8_t EncodingInfo::GetMaxBytesInCodePoint(EncodingType in_encoding) noexcept
{
    return static_cast<std::uint8_t>(GetNumBytesInCodeUnit(in_encoding) *
                                     GetMaxCodeUnitsInCodePoint(in_encoding));
}

std::uint32_t EncodingInfo::GetMaxConvertedByteLength(std::uint32_t in_length, EncodingType in_source,
                                                      EncodingType in_target) noexcept
{
    if (in_source == in_target)
        return in_length;
    const double factor = static_cast<double>(GetMaxBytesInCodePoint(in_target)) /
                          static_cast<double>(GetNumBytesInCodeUnit(in_source));
    if (static_cast<double>(in_length) > (4294967295.0 / factor))
        return UINT32_MAX;
    return static_cast<std::uint32_t>(std::ceil(static_cast<double>(in_length) * factor));
}

std::int32_t EncodingInfo::GetNullTerminatedStringLength(const void* in_buffer, EncodingType in_encoding)
{
    if (nullptr == in_buffer)
        return 0;
    switch (in_encoding)
    {
    case ENC_UTF16_LE:
        return VELMO_NUMERIC_CAST(
            std::int32_t, 2 * static_cast<std::int64_t>(u_strlen(static_cast<const UChar*>(in_buffer))));
    case ENC_UTF16_BE:
    case ENC_UTF32_LE:
    case ENC_UTF32_BE:
        // ICU's measuring conversion stops at the first zero byte for these encodings, so the
        // terminator (a whole zero code unit) is looked for directly.
        return ScanForZeroUnit(static_cast<const unsigned char*>(in_buffer),
                               GetNumBytesInCodeUnit(in_encoding));
    default:
        return VELMO_NUMERIC_CAST(std::int32_t, std::strlen(static_cast<const char*>(in_buffer)));
    }
}

bool EncodingInfo::IsASCIISuperset(EncodingType in_encoding) noexcept
{
    return InTable(in_encoding) && s_asciiSuperset[static_cast<std::size_t>(in_encoding)];
}
} // namespace Velmo::Support
