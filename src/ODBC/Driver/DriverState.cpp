#include "ODBC/Driver/DriverState.h"

namespace Velmo::ODBC
{
std::atomic<std::int32_t> DriverState::s_driverState{DriverState::DRIVER_NOT_INITIALIZED};
std::atomic<bool> DriverState::s_staticDestructionStarted{false};
std::atomic<bool> DriverState::s_fakeCleanupDuringStaticDestruction{false};
std::atomic<bool> DriverState::s_fpExceptionDisablerEnabled{true};
std::atomic<bool> DriverState::s_fpExceptionDisablerLogged{false};

namespace
{
// Built at load before the objects that are registered later, so destroyed after them: its destructor marks
// the start of static destruction.
struct StaticDestructionMarker
{
    ~StaticDestructionMarker() { DriverState::s_staticDestructionStarted.store(true); }
} s_staticDestructionMarker;
} // namespace

Support::CriticalSection& DriverState::GetEnvironmentLock()
{
    static Support::CriticalSection* const s_lock = new Support::CriticalSection();
    return *s_lock;
}
} // namespace Velmo::ODBC
