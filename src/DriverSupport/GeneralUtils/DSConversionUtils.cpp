#include "DriverSupport/GeneralUtils/DSConversionUtils.h"

#include "DriverSupport/Core/DSErrors.h"
#include "Support/Logging.h"
#include "Support/PlatformAbstraction/ProcessFacts.h"
#include "Tools/Trace.h"

#include <atomic>
#include <cerrno>
#include <ctime>

namespace Velmo::DriverSupport
{
using namespace Velmo::Support;

namespace
{
constexpr const char* NS = "Velmo::DriverSupport";
constexpr const char* CLS = "DSConversionUtils";

std::atomic<DSConversionUtils::ClockFunction> s_clock{&DSConversionUtils::GetSystemClockMs};
} // namespace

std::uint64_t DSConversionUtils::GetSystemClockMs()
{
    struct timespec now
    {
    };
    if (0 != ::clock_gettime(CLOCK_REALTIME, &now))
    {
        const velmo_wstring errorText = velmo_wstring(velmo_strerror(errno));
        VELMO_THROW(DSError("DSSystemTimeToFileTimeError", {errorText}));
    }
    // The realtime clock never reads before 1970 on a sane system; an earlier reading counts as 1970.
    if (now.tv_sec < 0)
        return 0;
    return static_cast<std::uint64_t>(now.tv_sec) * 1000u +
           static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

std::uint64_t DSConversionUtils::GetCurrTimeAsNumMsSinceEpochUTC(ILogger* in_log)
{
    const std::uint64_t result = s_clock.load(std::memory_order_acquire)();
    DEBUG_LOG(in_log, NS, CLS, "GetCurrTimeAsNumMsSinceEpochUTC",
              "The current time in number of milliseconds since Jan 1, 1970 (UTC) is: %llu",
              static_cast<unsigned long long>(result));
    return result;
}

std::uint64_t DSConversionUtils::GetCurrTimeAsUnixTimestamp(ILogger* in_log)
{
    return GetCurrTimeAsNumMsSinceEpochUTC(in_log) / 1000u;
}

DSConversionUtils::ClockFunction DSConversionUtils::SetClockFunction(ClockFunction in_clock) noexcept
{
    return s_clock.exchange(in_clock ? in_clock : &GetSystemClockMs, std::memory_order_acq_rel);
}
} // namespace Velmo::DriverSupport
