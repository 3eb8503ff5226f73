#pragma once
// The connection lock. The calls that change the connection (its connects and SQLDisconnect, the handles
// allocated and freed on it, SQLSetConnectAttr but for the attributes of the transaction, a statement's
// close and free when the driver does not skip the lock) hold it exclusive, and the thread that holds it may
// take it again; the calls that only read the connection (SQLGetInfo, SQLGetConnectAttr, SQLGetFunctions,
// SQLNativeSql) hold it shared and run side by side, never beside an exclusive holder. A thread that waits for
// it exclusive keeps new shared holders out, so that reads on other threads never starve a change; so a thread
// that holds it shared never takes it again. A thread that holds it exclusive and takes it shared deepens its
// exclusive hold.
//
// Threads that share a connection read it side by side at the speed of one each only when their reads write
// no memory in common: a shared holder counts itself in the slot of its thread (GetSlot), on cache lines of
// its own, and reads the exclusive flag, which only exclusive holders write. An
// exclusive holder sets the flag, then waits until every slot is empty; a shared holder that finds the flag
// set after counting itself steps back and waits. The mutex and condition variable are for the waits only.

#include "ODBC/Driver/ThreadSlot.h"
#include "Support/PlatformAbstraction/Threading/ThreadShards.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

namespace Velmo::ODBC
{
class ConnectionLock
{
  public:
    ConnectionLock() = default;
    ConnectionLock(const ConnectionLock&) = delete;
    ConnectionLock& operator=(const ConnectionLock&) = delete;

    // True when the hold is shared (UnlockShared leaves it); false when the calling thread holds the lock
    // exclusive and deepened that hold (Unlock leaves it).
    bool LockShared();
    void UnlockShared() noexcept;
    void Lock();
    void Unlock() noexcept;

  private:
    // Fewer slots than threads' shards: a connection stays small, and up to that many threads still read apart.
    static constexpr std::size_t SLOTS = THREAD_SLOT_COUNT;
    static constexpr std::size_t LINE = Support::SHARD_ALIGNMENT;

    struct alignas(LINE) Slot
    {
        std::atomic<std::uint32_t> m_sharedHolders{0};
    };

    // The calling thread's slot (GetThreadSlot).
    Slot& GetSlot() noexcept;
    bool IsOwnedByCurrentThread() const noexcept
    {
        return m_owner.load(std::memory_order_relaxed) == std::this_thread::get_id();
    }
    bool AreSlotsEmpty() const noexcept;

    Slot m_slots[SLOTS];
    // Set while an exclusive holder holds the lock or waits for the shared holders to leave.
    alignas(LINE) std::atomic<bool> m_isExclusive{false};
    std::atomic<std::thread::id> m_owner{};
    // The exclusive holder's depth, read and written by that thread only.
    std::uint32_t m_depth = 0;
    // Exclusive holders one at a time.
    std::mutex m_exclusive;
    // The changes that a waiter waits for are made or told under this lock.
    std::mutex m_waitLock;
    std::condition_variable m_changed;
};

// The connection lock held shared for the scope (deepening an exclusive hold of the same thread).
class SharedConnectionLock
{
  public:
    explicit SharedConnectionLock(ConnectionLock& io_lock) : m_lock(io_lock), m_isShared(io_lock.LockShared()) {}
    ~SharedConnectionLock()
    {
        if (m_isShared)
            m_lock.UnlockShared();
        else
            m_lock.Unlock();
    }
    SharedConnectionLock(const SharedConnectionLock&) = delete;
    SharedConnectionLock& operator=(const SharedConnectionLock&) = delete;

  private:
    ConnectionLock& m_lock;
    const bool m_isShared;
};

// The connection lock held exclusive for the scope.
class ExclusiveConnectionLock
{
  public:
    explicit ExclusiveConnectionLock(ConnectionLock& io_lock) : m_lock(io_lock) { m_lock.Lock(); }
    ~ExclusiveConnectionLock() { m_lock.Unlock(); }
    ExclusiveConnectionLock(const ExclusiveConnectionLock&) = delete;
    ExclusiveConnectionLock& operator=(const ExclusiveConnectionLock&) = delete;

  private:
    ConnectionLock& m_lock;
};
} // namespace Velmo::ODBC
