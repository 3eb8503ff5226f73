#pragma once
// Re-entrant lock of the whole Support layer, and its scope guard.

#include "Tools/Abort.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

namespace Velmo::Support
{
// A re-entrant mutex: the owning thread may enter again and must leave as many times.
//
// Built on a plain std::mutex plus an owner id and a depth, so that a condition variable can wait
// on the native mutex while giving up every recursion level at once (see SuspendOwnership).
class CriticalSection
{
  public:
    CriticalSection() = default;
    virtual ~CriticalSection();

    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    // Takes the lock, or deepens the hold when the calling thread already owns it. Inline: most calls deepen
    // or take a free lock, on paths that run once per fetched row set.
    void Enter()
    {
        const std::thread::id self = std::this_thread::get_id();
        if (m_owner.load(std::memory_order_relaxed) == self)
        {
            ++m_depth;
            return;
        }
        m_mutex.lock();
        m_owner.store(self, std::memory_order_relaxed);
        m_depth = 1;
    }

    // Takes the lock only when it is free or already ours; true when taken.
    bool TryEnter();

    // Undoes one Enter; the lock is released when the depth reaches zero. Fatal when the caller does not own
    // it.
    void Leave()
    {
        VELMO_ASSERT(IsHeldByCurrentThread());
        if (--m_depth == 0)
        {
            m_owner.store(std::thread::id(), std::memory_order_relaxed);
            m_mutex.unlock();
        }
    }

    // True when the calling thread holds the lock.
    bool IsHeldByCurrentThread() const noexcept
    {
        return m_owner.load(std::memory_order_relaxed) == std::this_thread::get_id();
    }

    // Recursion depth of the holder (meaningful only to the holding thread).
    std::uint32_t GetDepth() const noexcept { return m_depth; }

    // Releases every recursion level at once and returns the depth, to be restored by EnterToDepth.
    std::uint32_t LeaveAll();

    // Takes the lock again and restores a depth saved by LeaveAll (depth >= 1).
    void EnterToDepth(std::uint32_t in_depth);

    // For condition variables waiting on the native mutex. The caller holds the lock:
    // SuspendOwnership clears owner and depth but keeps the native mutex locked, and returns the depth;
    // the caller then waits on GetNativeMutex() (which unlocks and relocks it) and calls
    // ResumeOwnership with the saved depth once the native mutex is held again.
    std::uint32_t SuspendOwnership();
    void ResumeOwnership(std::uint32_t in_depth);
    std::mutex& GetNativeMutex() noexcept { return m_mutex; }

  private:
    std::mutex m_mutex;
    // Compared only against the calling thread's own id, so relaxed accesses suffice: a thread can see
    // its own id here only if it stored it itself.
    std::atomic<std::thread::id> m_owner{};
    // Written and read only by the holder.
    std::uint32_t m_depth = 0;
};

// Enters a CriticalSection for the lifetime of the scope; leaves it on every exit path.
class CriticalSectionLock
{
  public:
    explicit CriticalSectionLock(CriticalSection& in_criticalSection) : m_criticalSection(&in_criticalSection)
    {
        m_criticalSection->Enter();
    }

    ~CriticalSectionLock() { m_criticalSection->Leave(); }

    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

  private:
    CriticalSection* m_criticalSection;
};
} // namespace Velmo::Support
