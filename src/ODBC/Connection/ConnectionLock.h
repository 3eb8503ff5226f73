#pragma once
// The connection lock. The calls that change the connection (its connects and SQLDisconnect, the handles
// allocated and freed on it, SQLSetConnectAttr but for the attributes of the transaction, a statement's
// close and free when the driver does not skip the lock) hold it exclusive, and the thread that holds it may
// take it again; the calls that only read the connection (SQLGetInfo, SQLGetConnectAttr, SQLGetFunctions,
// SQLNativeSql) hold it shared and run side by side, never beside an exclusive holder. A thread that waits
// for it exclusive keeps new shared holders out, so that reads on other threads never starve a change; so a
// thread that holds it shared never takes it again. A thread that holds it exclusive and takes it shared
// deepens its exclusive hold.
//
// Threads that share a connection read it side by side at the speed of one each only when their reads write
// no memory in common: the lock is a Support::ShardedLock (a shared holder counts itself in its thread's slot
// and reads a word that only exclusive holders write; neither side starves), with the exclusive holder's
// thread and depth for its re-entry.

#include "Support/PlatformAbstraction/Threading/ThreadShards.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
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
    bool LockShared()
    {
        if (IsOwnedByCurrentThread())
        {
            ++m_depth;
            return false;
        }
        // A thread's shared hold is always on its own thread's slot, found again on the way out.
        m_lock.lock_shared();
        return true;
    }
    void UnlockShared() noexcept { m_lock.unlock_shared(Support::GetThreadSlot()); }
    void Lock()
    {
        if (IsOwnedByCurrentThread())
        {
            ++m_depth;
            return;
        }
        m_lock.lock();
        m_owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
        m_depth = 1;
    }
    void Unlock() noexcept
    {
        if (0 != --m_depth)
            return;
        m_owner.store(std::thread::id(), std::memory_order_relaxed);
        m_lock.unlock();
    }

  private:
    // Read by every shared holder: only the exclusive holder writes it, and only another thread's value or
    // this thread's own is ever seen by a thread.
    bool IsOwnedByCurrentThread() const noexcept
    {
        return m_owner.load(std::memory_order_relaxed) == std::this_thread::get_id();
    }

    Support::ShardedLock m_lock;
    std::atomic<std::thread::id> m_owner{};
    // The exclusive holder's depth, read and written by that thread only.
    std::uint32_t m_depth = 0;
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
