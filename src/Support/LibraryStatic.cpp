#include "Support/LibraryStatic.h"

#include <mutex>
#include <type_traits>

namespace Velmo::Support
{
namespace
{
// Serialises the making of the objects and the list of filled slots. Never destroyed (trivially
// destructible): an object may still be made while the process exits.
constinit std::recursive_mutex s_makeLock;
static_assert(std::is_trivially_destructible_v<std::recursive_mutex>);

// The slot filled last; each slot links to the one filled before it.
LibraryStaticSlot* s_lastFilled = nullptr;
} // namespace

void* LibraryStaticSlot::GetOrMake(Maker in_make)
{
    std::lock_guard<std::recursive_mutex> lock(s_makeLock);
    void* object = m_object.load(std::memory_order_relaxed);
    if (nullptr == object)
    {
        object = in_make(*this);
        m_previous = s_lastFilled;
        s_lastFilled = this;
        m_object.store(object, std::memory_order_release);
    }
    return object;
}

void LibraryStaticSlot::ReleaseAll()
{
    std::lock_guard<std::recursive_mutex> lock(s_makeLock);
    // A destructor may fill a slot again: its object goes in the next round.
    while (nullptr != s_lastFilled)
    {
        LibraryStaticSlot* slot = s_lastFilled;
        s_lastFilled = nullptr;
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
