#pragma once
// The current time as the driver-support library counts it: UTC since 1970-01-01.

#include <cstdint>

namespace Velmo::Support
{
class ILogger;
}

namespace Velmo::DriverSupport
{
class DSConversionUtils
{
  public:
    // Milliseconds since 1970-01-01 UTC.
    using ClockFunction = std::uint64_t (*)();

    // The clock's reading, logged at debug level. The system clock throws ErrorException
    // "DSSystemTimeToFileTimeError" (component 110) with the system's error text when it cannot be read.
    static std::uint64_t GetCurrTimeAsNumMsSinceEpochUTC(Support::ILogger* in_log);

    // Whole seconds since 1970-01-01 UTC: the millisecond count divided by 1000, rounded down.
    static std::uint64_t GetCurrTimeAsUnixTimestamp(Support::ILogger* in_log);

    // Replaces the clock of the whole process (tests); null restores the system clock. Returns the clock
    // that was in place.
    static ClockFunction SetClockFunction(ClockFunction in_clock) noexcept;

    // clock_gettime(CLOCK_REALTIME) in milliseconds.
    static std::uint64_t GetSystemClockMs();
};
} // namespace Velmo::DriverSupport
