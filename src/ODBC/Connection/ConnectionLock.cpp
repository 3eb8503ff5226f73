#include "ODBC/Connection/ConnectionLock.h"

namespace Velmo::ODBC
{
bool ConnectionLock::LockShared()
{
    for (;;)
    {
        std::uint32_t word = m_word.load(std::memory_order_relaxed);
        while (0 == (word & EXCLUSIVE))
        {
            if (m_word.compare_exchange_weak(word, word + 1, std::memory_order_acquire,
                                             std::memory_order_relaxed))
                return true;
        }
        if (IsOwnedByCurrentThread())
        {
            ++m_depth;
            return false;
        }
        std::unique_lock<std::mutex> lock(m_waitLock);
        m_changed.wait(lock, [this] { return 0 == (m_word.load(std::memory_order_relaxed) & EXCLUSIVE); });
    }
}

void ConnectionLock::UnlockShared() noexcept
{
    // The last shared holder to leave while an exclusive holder waits wakes it.
    if ((EXCLUSIVE | 1u) == m_word.fetch_sub(1, std::memory_order_release))
    {
        std::lock_guard<std::mutex> lock(m_waitLock);
        m_changed.notify_all();
    }
}

void ConnectionLock::Lock()
{
    if (IsOwnedByCurrentThread())
    {
        ++m_depth;
        return;
    }
    m_exclusive.lock();
    if (EXCLUSIVE != (m_word.fetch_or(EXCLUSIVE, std::memory_order_acquire) | EXCLUSIVE))
    {
        std::unique_lock<std::mutex> lock(m_waitLock);
        m_changed.wait(lock, [this] { return EXCLUSIVE == m_word.load(std::memory_order_acquire); });
    }
    m_owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    m_depth = 1;
}

void ConnectionLock::Unlock() noexcept
{
    if (0 != --m_depth)
        return;
    m_owner.store(std::thread::id(), std::memory_order_relaxed);
    {
        std::lock_guard<std::mutex> lock(m_waitLock);
        m_word.fetch_and(~EXCLUSIVE, std::memory_order_release);
    }
    m_changed.notify_all();
    m_exclusive.unlock();
}
} // namespace Velmo::ODBC
