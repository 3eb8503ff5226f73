#include "ODBC/Connection/ConnectionLock.h"

namespace Velmo::ODBC
{
ConnectionLock::Slot& ConnectionLock::GetSlot() noexcept
{
    return m_slots[GetThreadSlot()];
}

bool ConnectionLock::AreSlotsEmpty() const noexcept
{
    for (const Slot& slot : m_slots)
    {
        if (0 != slot.m_sharedHolders.load())
            return false;
    }
    return true;
}

// A shared holder counts itself, then reads the flag; an exclusive holder sets the flag, then reads the
// counts (all sequentially consistent): of the two that meet, at least one sees the other.
bool ConnectionLock::LockShared()
{
    Slot& slot = GetSlot();
    for (;;)
    {
        slot.m_sharedHolders.fetch_add(1);
        if (!m_isExclusive.load())
            return true;
        UnlockShared();
        if (IsOwnedByCurrentThread())
        {
            ++m_depth;
            return false;
        }
        std::unique_lock<std::mutex> lock(m_waitLock);
        m_changed.wait(lock, [this] { return !m_isExclusive.load(); });
    }
}

void ConnectionLock::UnlockShared() noexcept
{
    // A shared holder that leaves while an exclusive holder waits wakes it to count again.
    if ((1 == GetSlot().m_sharedHolders.fetch_sub(1)) && m_isExclusive.load())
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
    m_isExclusive.store(true);
    if (!AreSlotsEmpty())
    {
        std::unique_lock<std::mutex> lock(m_waitLock);
        m_changed.wait(lock, [this] { return AreSlotsEmpty(); });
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
        m_isExclusive.store(false);
    }
    m_changed.notify_all();
    m_exclusive.unlock();
}
} // namespace Velmo::ODBC
