#pragma once
// The interval records with a single field or without a text form, the hash of every interval record, and
// the free validity checks the converters apply to the fields of an ODBC SQL_INTERVAL_STRUCT.
//
// Every field is an unsigned magnitude; the sign is kept apart (true for a negative interval). The fraction
// counts fractional-second units whose size is the column's fractional-seconds precision. Three spare bytes,
// always zero, follow the sign, so that no record has padding: each byte of a record's image is defined.

#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"

#include <cstdint>
#include <type_traits>

namespace Velmo::Support
{
// Largest magnitude of a leading (or single) interval field.
inline constexpr uint32_t TDW_INTERVAL_MAX_LEADING = 999999999u;

struct TDWSingleFieldInterval
{
    uint32_t m_value = 0;
    bool m_isNegative = false;
    uint8_t m_spare[3] = {};

    bool IsValid() const { return m_value <= TDW_INTERVAL_MAX_LEADING; }
    bool operator==(const TDWSingleFieldInterval&) const = default;
};

struct TDWDayHourInterval
{
    uint32_t m_day = 0;
    uint32_t m_hour = 0;
    bool m_isNegative = false;
    uint8_t m_spare[3] = {};

    bool IsValid() const { return (m_day <= TDW_INTERVAL_MAX_LEADING) && (m_hour <= 23); }
    bool operator==(const TDWDayHourInterval&) const = default;
};

struct TDWHourMinuteInterval
{
    uint32_t m_hour = 0;
    uint32_t m_minute = 0;
    bool m_isNegative = false;
    uint8_t m_spare[3] = {};

    bool IsValid() const { return (m_hour <= TDW_INTERVAL_MAX_LEADING) && (m_minute <= 59); }
    bool operator==(const TDWHourMinuteInterval&) const = default;
};

struct TDWSecondInterval
{
    uint32_t m_second = 0;
    uint32_t m_fraction = 0;
    bool m_isNegative = false;
    uint8_t m_spare[3] = {};

    bool IsValid() const { return m_second <= TDW_INTERVAL_MAX_LEADING; }
    bool operator==(const TDWSecondInterval&) const = default;
};

struct TDWDayMinuteInterval
{
    uint32_t m_day = 0;
    uint32_t m_hour = 0;
    uint32_t m_minute = 0;
    bool m_isNegative = false;
    uint8_t m_spare[3] = {};

    bool IsValid() const { return (m_day <= TDW_INTERVAL_MAX_LEADING) && (m_hour <= 23) && (m_minute <= 59); }
    bool operator==(const TDWDayMinuteInterval&) const = default;
};

struct TDWMinuteSecondInterval
{
    uint32_t m_minute = 0;
    uint32_t m_second = 0;
    uint32_t m_fraction = 0;
    bool m_isNegative = false;
    uint8_t m_spare[3] = {};

    // Same rule as hour-to-minute: leading field and a field below 60.
    bool IsValid() const { return (m_minute <= TDW_INTERVAL_MAX_LEADING) && (m_second <= 59); }
    bool operator==(const TDWMinuteSecondInterval&) const = default;
};

struct TDWHourSecondInterval
{
    uint32_t m_hour = 0;
    uint32_t m_minute = 0;
    uint32_t m_second = 0;
    uint32_t m_fraction = 0;
    bool m_isNegative = false;
    uint8_t m_spare[3] = {};

    bool IsValid() const
    {
        return (m_hour <= TDW_INTERVAL_MAX_LEADING) && (m_minute <= 59) && (m_second <= 59);
    }
    bool operator==(const TDWHourSecondInterval&) const = default;
};

static_assert(std::has_unique_object_representations_v<TDWSingleFieldInterval> &&
              std::has_unique_object_representations_v<TDWDayHourInterval> &&
              std::has_unique_object_representations_v<TDWHourMinuteInterval> &&
              std::has_unique_object_representations_v<TDWSecondInterval> &&
              std::has_unique_object_representations_v<TDWDayMinuteInterval> &&
              std::has_unique_object_representations_v<TDWMinuteSecondInterval> &&
              std::has_unique_object_representations_v<TDWHourSecondInterval> &&
              std::has_unique_object_representations_v<TDWYearMonthInterval> &&
              std::has_unique_object_representations_v<TDWDaySecondInterval>);

// Validity of separate fields (the free forms check the fraction too).
constexpr bool IsValidSingleFieldInterval(uint32_t in_value)
{
    return in_value <= TDW_INTERVAL_MAX_LEADING;
}
constexpr bool IsValidYearMonthInterval(uint32_t in_year, uint32_t in_month)
{
    return (in_year <= TDW_INTERVAL_MAX_LEADING) && (in_month <= 11);
}
constexpr bool IsValidDayHourInterval(uint32_t in_day, uint32_t in_hour)
{
    return (in_day <= TDW_INTERVAL_MAX_LEADING) && (in_hour <= 23);
}
constexpr bool IsValidDayMinuteInterval(uint32_t in_day, uint32_t in_hour, uint32_t in_minute)
{
    return (in_day <= TDW_INTERVAL_MAX_LEADING) && (in_hour <= 23) && (in_minute <= 59);
}
constexpr bool IsValidHourMinuteInterval(uint32_t in_hour, uint32_t in_minute)
{
    return (in_hour <= TDW_INTERVAL_MAX_LEADING) && (in_minute <= 59);
}
constexpr bool IsValidHourSecondInterval(uint32_t in_hour, uint32_t in_minute, uint32_t in_second,
                                         uint32_t in_fraction)
{
    return (in_hour <= TDW_INTERVAL_MAX_LEADING) && (in_minute <= 59) && (in_second <= 59) &&
           (in_fraction <= TDW_INTERVAL_MAX_LEADING);
}
constexpr bool IsValidMinuteSecondInterval(uint32_t in_minute, uint32_t in_second, uint32_t in_fraction)
{
    return (in_minute <= TDW_INTERVAL_MAX_LEADING) && (in_second <= 59) &&
           (in_fraction <= TDW_INTERVAL_MAX_LEADING);
}
constexpr bool IsValidSecondInterval(uint32_t in_second, uint32_t in_fraction)
{
    return (in_second <= TDW_INTERVAL_MAX_LEADING) && (in_fraction <= TDW_INTERVAL_MAX_LEADING);
}
constexpr bool IsValidDaySecondInterval(uint32_t in_day, uint32_t in_hour, uint32_t in_minute,
                                        uint32_t in_second, uint32_t in_fraction)
{
    return (in_day <= TDW_INTERVAL_MAX_LEADING) && (in_hour <= 23) && (in_minute <= 59) &&
           (in_second <= 59) && (in_fraction <= TDW_INTERVAL_MAX_LEADING);
}

// Murmur3Hash64 over each record's image: its fields little-endian, then the sign byte.
uint64_t Hash(const TDWSingleFieldInterval& in_value, uint32_t in_seed);
uint64_t Hash(const TDWYearMonthInterval& in_value, uint32_t in_seed);
uint64_t Hash(const TDWDayHourInterval& in_value, uint32_t in_seed);
uint64_t Hash(const TDWHourMinuteInterval& in_value, uint32_t in_seed);
uint64_t Hash(const TDWSecondInterval& in_value, uint32_t in_seed);
uint64_t Hash(const TDWDayMinuteInterval& in_value, uint32_t in_seed);
uint64_t Hash(const TDWMinuteSecondInterval& in_value, uint32_t in_seed);
uint64_t Hash(const TDWHourSecondInterval& in_value, uint32_t in_seed);
uint64_t Hash(const TDWDaySecondInterval& in_value, uint32_t in_seed);
} // namespace Velmo::Support
