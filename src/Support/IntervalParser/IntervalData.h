#pragma once
// What the interval-literal parser reports about one literal.

#include <cstdint>
#include <optional>
#include <string_view>

namespace Velmo::Support
{
// Interval type codes of IntervalData::m_type.
enum IntervalTypeCode : int32_t
{
    INTERVAL_TYPE_INVALID = -1, // a start and end field pair that names no interval type
    INTERVAL_TYPE_MONTH = 0,
    INTERVAL_TYPE_YEAR = 1,
    INTERVAL_TYPE_YEAR_TO_MONTH = 2,
    INTERVAL_TYPE_DAY = 3,
    INTERVAL_TYPE_HOUR = 4,
    INTERVAL_TYPE_MINUTE = 5,
    INTERVAL_TYPE_SECOND = 6,
    INTERVAL_TYPE_DAY_TO_HOUR = 7,
    INTERVAL_TYPE_DAY_TO_MINUTE = 8,
    INTERVAL_TYPE_DAY_TO_SECOND = 9,
    INTERVAL_TYPE_HOUR_TO_MINUTE = 10,
    INTERVAL_TYPE_HOUR_TO_SECOND = 11,
    INTERVAL_TYPE_MINUTE_TO_SECOND = 12,
};

struct IntervalData
{
    int32_t m_type = INTERVAL_TYPE_INVALID;
    // The text between the quotes (doubled quotes kept doubled), pointing into the caller's input.
    std::optional<std::string_view> m_value;
    bool m_isNegative = false;
    int32_t m_leadingPrecision = 2;
    int16_t m_fractionalPrecision = 6;
    bool m_hasLeadingPrecision = false;
    bool m_hasFractionalPrecision = false;
};
} // namespace Velmo::Support
