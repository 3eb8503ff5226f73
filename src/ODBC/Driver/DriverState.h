#pragma once
// The process-wide state that guards the exported entry points, read without a lock from any thread.

#include "Support/PlatformAbstraction/CriticalSection.h"

#include <atomic>
#include <cstdint>

namespace Velmo::ODBC
{
class DriverState
{
  public:
    enum : std::int32_t
    {
        DRIVER_NOT_INITIALIZED = 0,
        DRIVER_READY = 1,
        DRIVER_DESTROYED = 2
    };

    // 0 until the first environment exists, 1 while the driver is ready, 0 again after the last environment
    // is freed, 2 once the process exits or the library unloads.
    static std::atomic<std::int32_t> s_driverState;

    // Set when the library's static objects are being destroyed.
    static std::atomic<bool> s_staticDestructionStarted;

    // "RelaxedErrorReportingDuringUnload", read when the driver becomes ready.
    static std::atomic<bool> s_fakeCleanupDuringStaticDestruction;

    // Whether the floating-point guard may touch the control word ("SkipFPExceptionDisable" negated), and
    // whether a guard has masked exceptions once in this process.
    static std::atomic<bool> s_fpExceptionDisablerEnabled;
    static std::atomic<bool> s_fpExceptionDisablerLogged;

    // Serialises the allocation and freeing of environment handles. Kept until the library is unloaded, so
    // that it outlives every other static object.
    static Support::CriticalSection& GetEnvironmentLock();
};
} // namespace Velmo::ODBC
