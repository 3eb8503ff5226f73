#include "ODBC/Connection/TransactionGate.h"

namespace Velmo::ODBC
{
void TransactionGate::LockShared()
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_changed.wait(lock, [this] { return !m_isExclusivelyHeld && (0 == m_exclusiveWaiters); });
    ++m_sharedHolders;
}

void TransactionGate::UnlockShared()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if ((0 == --m_sharedHolders) && (0 != m_exclusiveWaiters))
        m_changed.notify_all();
}

void TransactionGate::Lock()
{
    std::unique_lock<std::mutex> lock(m_lock);
    ++m_exclusiveWaiters;
    m_changed.wait(lock, [this] { return !m_isExclusivelyHeld && (0 == m_sharedHolders); });
    --m_exclusiveWaiters;
    m_isExclusivelyHeld = true;
}

void TransactionGate::Unlock()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_isExclusivelyHeld = false;
    m_changed.notify_all();
}
} // namespace Velmo::ODBC
