#pragma once
// Value of an SQL INTERVAL YEAR TO MONTH column.

#include <cstddef>
#include <cstdint>
#include <string>

namespace Velmo::Support
{
struct TDWYearMonthInterval
{
    uint32_t m_year = 0;
    uint32_t m_month = 0;
    bool m_isNegative = false;
    // Zero: the record has no padding (see TDWIntervalTypes.h).
    uint8_t m_spare[3] = {};

    // Written to both fields by a non-throwing Set that rejects its text.
    static constexpr uint32_t INVALID_FIELD = 4294967295u;

    bool IsValid() const;

    // Parses [+|-]Y-M with leading precision 9.
    void Set(const char* in_value, size_t in_length, bool in_throwOnError);

    // Parses [+|-]Y-M; a year not below 10^in_leadingPrecision throws VE_ERR_LEADING_PRECISION_EXCEEDED.
    // Other rejections throw VE_ERR_INVALID_YEARMONTH_INTERVAL_VALUE; without in_throwOnError a rejected
    // text sets both fields to INVALID_FIELD and out-of-range fields stay as read.
    void Set(const char* in_value, size_t in_length, uint32_t in_leadingPrecision, bool in_throwOnError);

    // "[-]Y-MM"; InvalidOperationException for fields out of range.
    std::string& ToString(std::string& out_string) const;

    bool operator==(const TDWYearMonthInterval&) const = default;
};
} // namespace Velmo::Support
