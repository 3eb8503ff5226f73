#pragma once
// The shell of every exported entry point: the count of the entry points in flight, the driver-state check
// (a call before the first environment or after the exit handler ran writes one line to the standard error
// stream and fails), the floating-point guard around the call, and the call itself. The shell catches
// nothing: every body turns its failures into diagnostics.
//
// The count (DriverState::s_entryPointsInFlight, a slot per thread) is taken before the state check and
// released after the body (its exit trace line included): with the end's store of the not-ready state and its
// reading of the count, the handshake of ThreadShards.h. So a call that read "ready" is seen by the free of
// the last environment, which publishes the not-ready state and then waits for the count to drain, and that
// free destroys the driver under no call.
// SQLAllocHandle and SQLFreeHandle of an environment are not counted: they run under the environment lock,
// which that free holds while it waits.

#include "ODBC/CInterface/FPExceptionDisabler.h"
#include "ODBC/Driver/DriverState.h"
#include "ODBC/ODBCHeaders.h"

namespace Velmo::ODBC
{
// The part of a source path below the project's "src/" folder (all of it when there is none).
constexpr const char* GetProjectSourcePath(const char* in_path)
{
    const char* result = in_path;
    for (const char* p = in_path; *p; ++p)
    {
        if (('/' == p[0]) && ('s' == p[1]) && ('r' == p[2]) && ('c' == p[3]) && ('/' == p[4]))
            result = p + 5;
    }
    return result;
}

// "<source>:<function>:<line>: Driver not yet initialized!" or "... Driver already destroyed!" on the
// standard error stream, flushed; returns SQL_ERROR.
SQLRETURN RefuseForDriverState(std::int32_t in_state, const char* in_sourcePath, const char* in_functionName,
                               int in_line) noexcept;

// An entry point in flight, for its scope (when counted).
class EntryPointCount
{
  public:
    explicit EntryPointCount(bool in_isCounted = true) noexcept
        : m_slot(in_isCounted ? DriverState::s_entryPointsInFlight.Enter() : NOT_COUNTED)
    {
    }
    ~EntryPointCount()
    {
        if (NOT_COUNTED != m_slot)
            DriverState::s_entryPointsInFlight.Leave(m_slot);
    }
    EntryPointCount(const EntryPointCount&) = delete;
    EntryPointCount& operator=(const EntryPointCount&) = delete;

  private:
    static constexpr std::size_t NOT_COUNTED = ~static_cast<std::size_t>(0);
    // The slot the call was counted on, left on the same one whatever the thread does meanwhile.
    const std::size_t m_slot;
};

// The call under the floating-point guard.
template <typename TBody> SQLRETURN RunGuarded(TBody&& in_body)
{
    FPExceptionDisabler guard;
    return in_body();
}

// The shell of an entry point that runs only while the driver is ready.
template <typename TBody>
SQLRETURN RunEntryPoint(const char* in_sourcePath, const char* in_functionName, int in_line, TBody&& in_body)
{
    EntryPointCount count;
    const std::int32_t state = DriverState::s_driverState.load();
    if (DriverState::DRIVER_READY != state)
        return RefuseForDriverState(state, in_sourcePath, in_functionName, in_line);
    return RunGuarded(in_body);
}

// SQLDisconnect and SQLFreeHandle: when the driver is not ready and "RelaxedErrorReportingDuringUnload" was
// set, they succeed at once without a word. in_isCounted: false for the free of an environment.
template <typename TBody>
SQLRETURN RunRelaxedEntryPoint(const char* in_sourcePath, const char* in_functionName, int in_line,
                               bool in_isCounted, TBody&& in_body)
{
    EntryPointCount count(in_isCounted);
    const std::int32_t state = DriverState::s_driverState.load();
    if (DriverState::DRIVER_READY != state)
    {
        if (DriverState::s_fakeCleanupDuringStaticDestruction.load(std::memory_order_relaxed))
            return SQL_SUCCESS;
        return RefuseForDriverState(state, in_sourcePath, in_functionName, in_line);
    }
    return RunGuarded(in_body);
}

// SQLAllocHandle: before the first environment only an environment can be allocated, and none once the
// library's statics are being destroyed.
template <typename TBody>
SQLRETURN RunAllocHandleEntryPoint(SQLSMALLINT in_handleType, const char* in_sourcePath,
                                   const char* in_functionName, int in_line, TBody&& in_body)
{
    EntryPointCount count(SQL_HANDLE_ENV != in_handleType);
    const std::int32_t state = DriverState::s_driverState.load();
    const bool isFirstEnvironment = (SQL_HANDLE_ENV == in_handleType) &&
                                    (DriverState::DRIVER_DESTROYED != state) &&
                                    !DriverState::s_staticDestructionStarted.load(std::memory_order_acquire);
    if ((DriverState::DRIVER_READY != state) && !isFirstEnvironment)
        return RefuseForDriverState(state, in_sourcePath, in_functionName, in_line);
    return RunGuarded(in_body);
}
} // namespace Velmo::ODBC
