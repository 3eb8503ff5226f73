#pragma once
// Value of an SQL TYPE_TIMESTAMP column, with a nanosecond fraction; same layout as SQL_TIMESTAMP_STRUCT.

#include <cstddef>
#include <cstdint>
#include <string>

namespace Velmo::Support
{
struct TDWTimestamp
{
    int16_t m_year = 0;
    uint16_t m_month = 0;
    uint16_t m_day = 0;
    uint16_t m_hour = 0;
    uint16_t m_minute = 0;
    uint16_t m_second = 0;
    uint32_t m_fraction = 0; // nanoseconds, 0..999999999

    // Characters ToCharArray writes at most besides the fraction digits ("-YYYYY-MM-DD HH:MM:SS." and NUL).
    static constexpr size_t BASE_TEXT_LENGTH = 23;

    TDWTimestamp() = default;
    TDWTimestamp(int16_t in_year, uint16_t in_month, uint16_t in_day, uint16_t in_hour, uint16_t in_minute,
                 uint16_t in_second, uint32_t in_fraction)
        : m_year(in_year), m_month(in_month), m_day(in_day), m_hour(in_hour), m_minute(in_minute),
          m_second(in_second), m_fraction(in_fraction)
    {
    }

    // Starts from 1900-01-01 00:00:00, then Set; with in_throwOnError a value that fails IsValid throws
    // VE_ERR_INVALID_TIMESTAMP_VALUE.
    TDWTimestamp(const char* in_value, size_t in_length, bool in_throwOnError);

    // Parses a date, a date and one blank, a date, a blank and a time, or a time alone (today's local date);
    // the date as TDWDate::Set reads it. Only shape and digits are checked. On a rejected text throws
    // VE_ERR_INVALID_TIMESTAMP_FORMAT / VE_ERR_INVALID_TIMESTAMP_VALUE, or stores the invalid marker in every
    // field when not throwing.
    void Set(const char* in_value, size_t in_length, bool in_throwOnError);

    bool IsValid() const;

    // Writes "YYYY-MM-DD HH:MM:SS[.fff]" and a NUL into io_buffer, which must hold
    // min(in_fractionPrecision, 9) + BASE_TEXT_LENGTH characters.
    void ToCharArray(char* io_buffer, uint16_t in_fractionPrecision, bool in_alwaysShowFraction) const;

    std::string ToString(uint16_t in_fractionPrecision, bool in_alwaysShowFraction) const;

    bool operator==(const TDWTimestamp&) const = default;
};

// Murmur3Hash64 over the 16-byte little-endian image of the seven fields.
uint64_t Hash(const TDWTimestamp& in_value, uint32_t in_seed);
} // namespace Velmo::Support
