#pragma once
// Eight ASCII digits at a time (SWAR on a little-endian 64-bit load), for the decimal parsers of exact
// numerics.

#include <cstdint>
#include <cstring>

namespace Velmo::Support::DecimalDigits
{
inline std::uint64_t LoadEight(const char* in_chars)
{
    std::uint64_t chunk;
    std::memcpy(&chunk, in_chars, sizeof chunk);
    return chunk;
}

// True when all eight bytes are '0' to '9'.
inline bool IsEightDigits(std::uint64_t in_chunk)
{
    return ((in_chunk & 0xF0F0F0F0F0F0F0F0ULL) |
            (((in_chunk + 0x0606060606060606ULL) & 0xF0F0F0F0F0F0F0F0ULL) >> 4)) == 0x3333333333333333ULL;
}

// The value of eight digits, the first character the most significant.
inline std::uint32_t EightDigitsValue(std::uint64_t in_chunk)
{
    in_chunk -= 0x3030303030303030ULL;
    in_chunk = (in_chunk * 10) + (in_chunk >> 8);
    in_chunk = (((in_chunk & 0x000000FF000000FFULL) * 0x000F424000000064ULL) +
                (((in_chunk >> 16) & 0x000000FF000000FFULL) * 0x0000271000000001ULL)) >>
               32;
    return static_cast<std::uint32_t>(in_chunk);
}
} // namespace Velmo::Support::DecimalDigits
