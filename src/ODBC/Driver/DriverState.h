#pragma once
// The process-wide state that guards the exported entry points, read without a lock from any thread. Every
// call reads it, so each value sits on cache lines of its own, and what a call writes (the count of entry
// points in flight) is kept per thread: nothing here is a line that every call writes.

#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/PlatformAbstraction/Threading/ThreadShards.h"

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
    alignas(Support::SHARD_ALIGNMENT) static std::atomic<std::int32_t> s_driverState;

    // The entry points in flight (EntryPoint.h), counted from before their driver-state check to after their
    // body, each on its thread's slot; not SQLAllocHandle and SQLFreeHandle of an environment, which run
    // under the environment lock. The free of the last environment publishes that the driver is not ready,
    // then waits for the count to drain before it destroys the driver (WaitForEntryPointsToDrain).
    static Support::ShardedCount s_entryPointsInFlight;

    // The cheap reads of a connection (SQLGetInfo, SQLGetConnectAttr) counted instead on their thread's word,
    // which stands for the count above, the handle map's lock and the connection's life at once
    // (CInterfaceReporting.h, ConnectionRead): unsettled while the call checks the driver state and finds its
    // connection, then settled on the connection's life. The free of the last environment waits for these
    // too (WaitForEntryPointsToDrain); the connection map's writers wait for the unsettled ones, and the
    // ends of a connection count the ones settled on its life.
    static Support::CallSlots s_callSlots;

    // Waits, sleeping a little between reads, until no entry point is counted in flight; false when a call
    // still is after in_maxWaitMilliseconds (logged by the caller). Once the state is not ready, a call that
    // comes refuses at once, and one under way can only find no handle, so the wait is short.
    static bool WaitForEntryPointsToDrain(std::uint32_t in_maxWaitMilliseconds);

    // Set when the library's static objects are being destroyed.
    alignas(Support::SHARD_ALIGNMENT) static std::atomic<bool> s_staticDestructionStarted;

    // "RelaxedErrorReportingDuringUnload", read when the driver becomes ready.
    static std::atomic<bool> s_fakeCleanupDuringStaticDestruction;

    // Whether the floating-point guard may touch the control word ("SkipFPExceptionDisable" negated), and
    // whether a guard has masked exceptions once in this process.
    alignas(Support::SHARD_ALIGNMENT) static std::atomic<bool> s_fpExceptionDisablerEnabled;
    alignas(Support::SHARD_ALIGNMENT) static std::atomic<bool> s_fpExceptionDisablerLogged;

    // Serialises the allocation and freeing of environment handles. Kept until the library is unloaded, so
    // that it outlives every other static object.
    static Support::CriticalSection& GetEnvironmentLock();
};
} // namespace Velmo::ODBC
