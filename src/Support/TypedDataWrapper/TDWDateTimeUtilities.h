#pragma once
// Shared helpers of the date, time, timestamp and interval values: digit parsing, powers of ten and the
// calendar and clock validity rules.

#include <cstddef>
#include <cstdint>

namespace Velmo::Support
{
// True when both characters are '0'..'9'; the field receives 10 * first + second - 528 (the two-digit
// number when both are digits).
inline bool ParseTwoDigits(const char* in_digits, uint16_t& out_field)
{
    out_field = static_cast<uint16_t>(10 * in_digits[0] + in_digits[1] - 528);
    return (in_digits[0] >= '0') && (in_digits[0] <= '9') && (in_digits[1] >= '0') && (in_digits[1] <= '9');
}

// 10^n; n above 19 gives 10^19, the largest power of ten of 64 bits.
constexpr uint64_t GetPowerOfTen(uint32_t in_exponent)
{
    uint64_t result = 1;
    for (uint32_t i = 0; (i < in_exponent) && (i < 19); ++i)
    {
        result *= 10;
    }
    return result;
}

// The proleptic Gregorian calendar of ISO 8601, which has a year 0 (1 BC) and counts on below it: year 0 is
// leap, and a negative year is leap by the same rule (-4 and -400 are, -1 and -100 are not).
constexpr bool IsLeapYear(int32_t in_year)
{
    return ((0 == in_year % 4) && (0 != in_year % 100)) || (0 == in_year % 400);
}

// The digits of the year that starts a date text at in_text (after its sign, if any): four followed by '-',
// or five or more followed by '-', after a sign as ISO 8601's expanded years (a server writes the years
// beyond 9999 as "+10000-01-01") or without one as the driver writes them ("10000-01-01"). 0 when the text
// starts with neither.
constexpr size_t CountYearDigits(const char* in_text, size_t in_length)
{
    if ((in_length > 4) && ('-' == in_text[4]))
    {
        return 4;
    }
    size_t digits = 0;
    while ((digits < in_length) && (in_text[digits] >= '0') && (in_text[digits] <= '9'))
    {
        ++digits;
    }
    return ((digits >= 5) && (digits < in_length) && ('-' == in_text[digits])) ? digits : 0;
}

// Any year a date structure holds (year 0 and negative years too, and years beyond 9999), month 1..12, day
// within the month of the year.
constexpr bool IsValidDate(int16_t in_year, uint16_t in_month, uint16_t in_day)
{
    constexpr uint16_t DAYS_IN_MONTH[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if ((in_month < 1) || (in_month > 12) || (in_day < 1))
    {
        return false;
    }
    const uint16_t length =
        ((2 == in_month) && IsLeapYear(in_year)) ? uint16_t{29} : DAYS_IN_MONTH[in_month - 1];
    return in_day <= length;
}

// Hour 0..23, minute 0..59, second 0..61 (two leap seconds), fraction 0..999999999 ns.
constexpr bool IsValidTime(uint16_t in_hour, uint16_t in_minute, uint16_t in_second, uint32_t in_fraction)
{
    return (in_hour <= 23) && (in_minute <= 59) && (in_second <= 61) && (in_fraction <= 999999999);
}

constexpr bool IsValidTimestamp(int16_t in_year, uint16_t in_month, uint16_t in_day, uint16_t in_hour,
                                uint16_t in_minute, uint16_t in_second, uint32_t in_fraction)
{
    return IsValidDate(in_year, in_month, in_day) && IsValidTime(in_hour, in_minute, in_second, in_fraction);
}
} // namespace Velmo::Support
