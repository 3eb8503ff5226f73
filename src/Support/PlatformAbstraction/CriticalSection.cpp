#include "Support/PlatformAbstraction/CriticalSection.h"

#include "Tools/Abort.h"

namespace Velmo::Support
{
CriticalSection::~CriticalSection() = default;

bool CriticalSection::TryEnter()
{
    if (IsHeldByCurrentThread())
    {
        ++m_depth;
        return true;
    }
    if (!m_mutex.try_lock())
        return false;
    m_owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    m_depth = 1;
    return true;
}

std::uint32_t CriticalSection::LeaveAll()
{
    const std::uint32_t depth = SuspendOwnership();
    m_mutex.unlock();
    return depth;
}

void CriticalSection::EnterToDepth(std::uint32_t in_depth)
{
    VELMO_ASSERT(in_depth >= 1);
    VELMO_ASSERT(!IsHeldByCurrentThread());
    m_mutex.lock();
    ResumeOwnership(in_depth);
}

std::uint32_t CriticalSection::SuspendOwnership()
{
    VELMO_ASSERT(IsHeldByCurrentThread());
    const std::uint32_t depth = m_depth;
    m_depth = 0;
    m_owner.store(std::thread::id(), std::memory_order_relaxed);
    return depth;
}

void CriticalSection::ResumeOwnership(std::uint32_t in_depth)
{
    VELMO_ASSERT(in_depth >= 1);
    m_owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    m_depth = in_depth;
}
} // namespace Velmo::Support
