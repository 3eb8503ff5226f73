#pragma once
// The connection lock. The calls that change the connection (its connects and SQLDisconnect, the handles
// allocated and freed on it, SQLSetConnectAttr but for the attributes of the transaction, a statement's
// close and free when the driver does not skip the lock) hold it exclusive, and the thread that holds it may
// take it again; the calls that only read the connection (SQLGetInfo, SQLGetConnectAttr, SQLGetFunctions)
// hold it shared and run side by side, never beside an exclusive holder. A thread that waits for it exclusive
// keeps new shared holders out, so that reads on other threads never starve a change; so a thread that holds
// it shared never takes it again. A thread that holds it exclusive and takes it shared deepens its exclusive
// hold.
//
// A shared holder takes and leaves it with one atomic operation each on the lock's word and takes no mutex
// while no exclusive holder is there; the mutex and condition variable are for the waits only.

#include <atomic>
#include <condition_variable>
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
    // Set while an exclusive holder holds the lock or waits for the shared holders to leave; the other bits
    // count the shared holders.
    static constexpr std::uint32_t EXCLUSIVE = 0x80000000u;

    bool IsOwnedByCurrentThread() const noexcept
    {
        return m_owner.load(std::memory_order_relaxed) == std::this_thread::get_id();
    }

    std::atomic<std::uint32_t> m_word{0};
    std::atomic<std::thread::id> m_owner{};
    // The exclusive holder's depth, read and written by that thread only.
    std::uint32_t m_depth = 0;
    // Exclusive holders one at a time.
    std::mutex m_exclusive;
    // The word's changes that a waiter waits for are made or told under this lock.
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
