#pragma once
// Value of an SQL TYPE_TIME column, with a nanosecond fraction.

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

namespace Velmo::Support
{
struct TDWTime
{
    uint16_t m_hour = 0;
    uint16_t m_minute = 0;
    uint16_t m_second = 0;
    // Zero: the value has no padding, so every byte of it is defined whatever storage it was built in.
    uint16_t m_spare = 0;
    uint32_t m_fraction = 0; // nanoseconds, 0..999999999

    // Marker written by a non-throwing Set that rejects its text.
    static constexpr uint16_t INVALID_FIELD = 65535;
    static constexpr uint32_t INVALID_FRACTION = 4294967295u;

    TDWTime() = default;
    TDWTime(uint16_t in_hour, uint16_t in_minute, uint16_t in_second, uint32_t in_fraction = 0)
        : m_hour(in_hour), m_minute(in_minute), m_second(in_second), m_fraction(in_fraction)
    {
    }

    // Parses HH:MM:SS[.f{1,9}] (shape and digits only, no clock check). On a rejected text throws
    // VE_ERR_INVALID_TIME_FORMAT / VE_ERR_INVALID_TIME_VALUE, or stores the invalid marker when not throwing.
    void Set(const char* in_value, size_t in_length, bool in_throwOnError);

    bool IsValid() const;

    // "HH:MM:SS" and, when the precision is not 0 and the fraction is non-zero or in_alwaysShowFraction is
    // set, '.' and the first in_fractionPrecision of the nine fraction digits (truncated, never rounded).
    std::string& ToString(std::string& out_string, uint16_t in_fractionPrecision,
                          bool in_alwaysShowFraction) const;

    bool operator==(const TDWTime&) const = default;
};
static_assert(std::has_unique_object_representations_v<TDWTime>);
// Murmur3Hash64 over the 6-byte little-endian image of hour, minute and second; the fraction takes no part.
uint64_t Hash(const TDWTime& in_value, uint32_t in_seed);
} // namespace Velmo::Support
