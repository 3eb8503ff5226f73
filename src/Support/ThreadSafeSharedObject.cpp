#include "Support/ThreadSafeSharedObject.h"

#include "Tools/Abort.h"

namespace Velmo::Support
{
ThreadSafeSharedObject::~ThreadSafeSharedObject()
{
    VELMO_ASSERT(!m_refCount.load(std::memory_order_relaxed));
}

std::uint32_t ThreadSafeSharedObject::Retain()
{
    const std::uint32_t count = m_refCount.fetch_add(1u) + 1u;
    if (count == 0)
    {
        Velmo::velmo_abort(__PRETTY_FUNCTION__, __FILE__, __LINE__, "Assertion Failed: %s",
                           "m_refCount.fetch_add(1u, std::memory_order_relaxed) + 1 != 0");
    }
    return count;
}

std::uint32_t ThreadSafeSharedObject::Release()
{
    // Sequentially consistent: the releasing thread's writes happen before the final release's delete.
    const std::uint32_t previous = m_refCount.fetch_sub(1u);
    if (previous == 1u)
        OnFinalRelease();
    return previous - 1u;
}

void ThreadSafeSharedObject::OnFinalRelease()
{
    delete this;
}
} // namespace Velmo::Support
