#include "Support/LibraryStatic.h"

namespace Velmo::Support
{
namespace
{
// The slot filled last; each slot links to the one filled before it.
constinit std::atomic<LibraryStaticSlot*> s_lastFilled{nullptr};
} // namespace

void* LibraryStaticSlot::Install(void* in_made)
{
    void* expected = nullptr;
    if (!m_object.compare_exchange_strong(expected, in_made, std::memory_order_acq_rel,
                                          std::memory_order_acquire))
        return expected;
    m_previous = s_lastFilled.load(std::memory_order_relaxed);
    while (!s_lastFilled.compare_exchange_weak(m_previous, this, std::memory_order_release,
                                               std::memory_order_relaxed))
    {
    }
    return in_made;
}

void LibraryStaticSlot::ReleaseAll()
{
    // A destructor may fill a slot again: its object goes in the next round.
    while (LibraryStaticSlot* slot = s_lastFilled.exchange(nullptr, std::memory_order_acquire))
    {
        while (nullptr != slot)
        {
            LibraryStaticSlot* previous = slot->m_previous;
            slot->m_previous = nullptr;
            slot->m_deleter(slot->m_object.exchange(nullptr, std::memory_order_acq_rel));
            slot = previous;
        }
    }
}
} // namespace Velmo::Support
