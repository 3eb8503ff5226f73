#include "Support/TrackedMallocWrapper.h"

#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <algorithm>
#include <new>

namespace Velmo::Support
{
TrackedMallocWrapper::~TrackedMallocWrapper()
{
    if (velmo_trace_level() != 0)
    {
        for (const Block& block : m_allocatedBlocks)
            VELMO_TRACE(1, "%p leaked", block.get());
    }
    // The list frees what is left.
}

void* TrackedMallocWrapper::Malloc(size_t in_count)
{
    Block block(malloc(in_count));
    if (!block)
    {
        if (!in_count)
            return nullptr;
        VELMO_TRACE(1, "malloc(%zu) failed", in_count);
        VELMO_THROW(std::bad_alloc());
    }
    void* result = block.get();
    CriticalSectionLock lock(m_criticalSection);
    // If the list cannot grow, the block is freed on the way out.
    m_allocatedBlocks.push_back(std::move(block));
    return result;
}

void* TrackedMallocWrapper::Realloc(void* in_ptr, size_t in_count)
{
    CriticalSectionLock lock(m_criticalSection);
    Block old = FindAndRemoveAllocation(in_ptr);
    // Room for the entry is made first, so that appending after a successful realloc cannot fail.
    m_allocatedBlocks.reserve(m_allocatedBlocks.size() + 1);
    void* fresh = realloc(old.get(), in_count);
    if (fresh)
    {
        (void)old.release();
        m_allocatedBlocks.emplace_back(fresh);
        return fresh;
    }
    if (!in_count)
    {
        // The C library has freed the old block.
        (void)old.release();
        return nullptr;
    }
    m_allocatedBlocks.push_back(std::move(old));
    VELMO_TRACE(1, "realloc(%p, %zu) failed", in_ptr, in_count);
    VELMO_THROW(std::bad_alloc());
}

void TrackedMallocWrapper::Free(void* in_ptr)
{
    if (!in_ptr)
        return;
    Block block;
    {
        CriticalSectionLock lock(m_criticalSection);
        block = FindAndRemoveAllocation(in_ptr);
    }
    // freed here, outside the lock
}

size_t TrackedMallocWrapper::GetAllocationCount()
{
    CriticalSectionLock lock(m_criticalSection);
    return m_allocatedBlocks.size();
}

TrackedMallocWrapper::Block TrackedMallocWrapper::FindAndRemoveAllocation(void* in_ptr)
{
    auto it = std::find_if(m_allocatedBlocks.begin(), m_allocatedBlocks.end(),
                           [in_ptr](const Block& in_block) { return in_block.get() == in_ptr; });
    VELMO_ASSERT(it != m_allocatedBlocks.end());
    Block block = std::move(*it);
    m_allocatedBlocks.erase(it);
    return block;
}
} // namespace Velmo::Support
