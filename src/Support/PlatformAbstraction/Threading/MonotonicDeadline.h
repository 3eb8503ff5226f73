#pragma once
// Absolute time-outs for the POSIX waits of the synchronisation classes.

#include <cstdint>
#include <ctime>

namespace Velmo::Support
{
// The point in_milliseconds from now on the monotonic clock, which changes of the wall clock do not move.
inline timespec MonotonicDeadlineAfter(std::uint32_t in_milliseconds)
{
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += static_cast<time_t>(in_milliseconds / 1000);
    deadline.tv_nsec += static_cast<long>(in_milliseconds % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L)
    {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    return deadline;
}
} // namespace Velmo::Support
