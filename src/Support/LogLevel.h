#pragma once
// Severity threshold of a logger: a logger at level L accepts the calls whose own level is at most L.

#include <cstdint>

namespace Velmo::Support
{
enum LogLevel : int32_t
{
    LOG_OFF = 0,
    LOG_FATAL = 1,
    LOG_ERROR = 2,
    LOG_WARNING = 3,
    LOG_INFO = 4,
    LOG_DEBUG = 5,
    LOG_TRACE = 6,

    LOG_MIN = LOG_OFF,
    LOG_MAX = LOG_TRACE
};
} // namespace Velmo::Support
