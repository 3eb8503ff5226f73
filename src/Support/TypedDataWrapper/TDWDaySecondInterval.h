#pragma once
// Value of an SQL INTERVAL DAY TO SECOND column.

#include <cstddef>
#include <cstdint>
#include <string>

namespace Velmo::Support
{
struct TDWDaySecondInterval
{
    uint32_t m_day = 0;
    uint32_t m_hour = 0;
    uint32_t m_minute = 0;
    uint32_t m_second = 0;
    uint32_t m_fraction = 0; // fractional-second units, read from the text as an integer
    bool m_isNegative = false;
    // Zero: the record has no padding (see TDWIntervalTypes.h).
    uint8_t m_spare[3] = {};

    // Written to every field by a non-throwing Set that rejects its text.
    static constexpr uint32_t INVALID_FIELD = 4294967295u;

    // Day, hour, minute and second in range (the fraction is not looked at).
    bool IsValid() const;

    // Parses [+|-]D H:M:S.F. With in_throwOnError a rejected text or a field out of range throws
    // VE_ERR_INVALID_DAYSECOND_INTERVAL_VALUE; without it a rejected text sets every field to INVALID_FIELD
    // and out-of-range fields stay as read.
    void Set(const char* in_value, size_t in_length, bool in_throwOnError);

    // "[-]D HH:MM:SS" and, when in_fractionPrecision > 0 and the fraction is non-zero or
    // in_alwaysShowFraction is set, '.' and the fraction in in_fractionPrecision digits with leading zeros.
    // InvalidOperationException for fields out of range, InvalidArgumentException for a fraction wider than
    // the precision.
    std::string& ToString(std::string& out_string, uint16_t in_fractionPrecision,
                          bool in_alwaysShowFraction) const;

    // As above with the fraction's own digit count as the precision.
    std::string& ToString(std::string& out_string) const;

    bool operator==(const TDWDaySecondInterval&) const = default;
};
} // namespace Velmo::Support
