#pragma once
// Value of an SQL TYPE_DATE column; same layout as SQL_DATE_STRUCT.

#include <cstddef>
#include <cstdint>
#include <string>

namespace Velmo::Support
{
struct TDWDate
{
    int16_t m_year = 0;
    uint16_t m_month = 0;
    uint16_t m_day = 0;

    // Marker written by a non-throwing Set that rejects its text.
    static constexpr int16_t INVALID_YEAR = 32767;
    static constexpr uint16_t INVALID_MONTH = 65535;
    static constexpr uint16_t INVALID_DAY = 65535;

    TDWDate() = default;
    TDWDate(int16_t in_year, uint16_t in_month, uint16_t in_day)
        : m_year(in_year), m_month(in_month), m_day(in_day)
    {
    }

    // Parses [-]YYYY-MM-DD, or a year of more than four digits with or without a sign ("+10000-01-01", ISO
    // 8601's expanded years, and "10000-01-01" as ToString writes it) (shape and digits only, no calendar
    // check). On a rejected text throws VE_ERR_INVALID_DATE_FORMAT / VE_ERR_INVALID_DATE_VALUE
    // (VE_ERR_DATETIME_FIELD_OVERFLOW for a year beyond 16 bits), or stores the invalid marker when not
    // throwing.
    void Set(const char* in_value, size_t in_length, bool in_throwOnError);

    bool IsValid() const;

    // "YYYY-MM-DD" ("-0001-..." for negative years); InvalidOperationException for an invalid date.
    std::string& ToString(std::string& out_string) const;

    bool operator==(const TDWDate&) const = default;
};

// Murmur3Hash64 over the 6-byte little-endian image (year, month, day).
uint64_t Hash(const TDWDate& in_value, uint32_t in_seed);
} // namespace Velmo::Support
