#include "ODBC/Driver/DriverState.h"

#include "Support/LibraryStatic.h"
#include "Support/PlatformAbstraction/Threading/ThreadPool.h"

#include <chrono>
#include <thread>

namespace Velmo::ODBC
{
bool DriverState::WaitForEntryPointsToDrain(std::uint32_t in_maxWaitMilliseconds)
{
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(in_maxWaitMilliseconds);
    while (!s_entryPointsInFlight.IsZero() || !s_callSlots.IsZero())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

alignas(Support::SHARD_ALIGNMENT) std::atomic<std::int32_t> DriverState::s_driverState{
    DriverState::DRIVER_NOT_INITIALIZED};
constinit Support::ShardedCount DriverState::s_entryPointsInFlight;
constinit Support::CallSlots DriverState::s_callSlots;
alignas(Support::SHARD_ALIGNMENT) std::atomic<bool> DriverState::s_staticDestructionStarted{false};
std::atomic<bool> DriverState::s_fakeCleanupDuringStaticDestruction{false};
alignas(Support::SHARD_ALIGNMENT) std::atomic<bool> DriverState::s_fpExceptionDisablerEnabled{true};
alignas(Support::SHARD_ALIGNMENT) std::atomic<bool> DriverState::s_fpExceptionDisablerLogged{false};

namespace
{
// Built at load before the objects that are registered later, so destroyed after them: its destructor marks
// the start of static destruction.
struct StaticDestructionMarker
{
    ~StaticDestructionMarker() { DriverState::s_staticDestructionStarted.store(true); }
} s_staticDestructionMarker;

// Set when the loader unloads the library while no environment is left. The loader runs the library's ELF
// destructors before the destructors of its static objects when it unloads it (dlclose, or the end of a
// process that was linked with it), but after them at the exit of a process that loaded it and kept it.
std::atomic<bool> s_isUnloadedWithoutEnvironment{false};

[[gnu::destructor]] void NoteUnload()
{
    if (!DriverState::s_staticDestructionStarted.load())
        s_isUnloadedWithoutEnvironment.store(DriverState::DRIVER_READY != DriverState::s_driverState.load());
}

// Made before every other static object of the library, so destroyed after all of them. At an unload with no
// environment and no thread pool left nothing of the library can run again before its code is unmapped: its
// process-wide objects are freed, which a process exit never does.
struct LibraryStaticsRelease
{
    ~LibraryStaticsRelease()
    {
        if (s_isUnloadedWithoutEnvironment.load() && !Support::ThreadPool::IsAnyPoolAlive())
            Support::LibraryStaticSlot::ReleaseAll();
    }
};
[[gnu::init_priority(101)]] LibraryStaticsRelease s_libraryStaticsRelease;
} // namespace

Support::CriticalSection& DriverState::GetEnvironmentLock()
{
    static constinit Support::LibraryStatic<Support::CriticalSection> s_lock;
    return s_lock.Get();
}
} // namespace Velmo::ODBC
