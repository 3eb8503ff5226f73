#pragma once
// An allocator that remembers every block it hands out and frees (and traces as leaked) whatever is left when
// it is destroyed, so that an aborted parse cannot leak.

#include "Support/PlatformAbstraction/CriticalSection.h"

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <vector>

namespace Velmo::Support
{
class TrackedMallocWrapper
{
  public:
    TrackedMallocWrapper() = default;
    ~TrackedMallocWrapper();

    TrackedMallocWrapper(const TrackedMallocWrapper&) = delete;
    TrackedMallocWrapper& operator=(const TrackedMallocWrapper&) = delete;

    // malloc; the block is tracked. Null only for a count of 0; std::bad_alloc when out of memory.
    void* Malloc(size_t in_count);

    // realloc of a tracked block (fatal when in_ptr is not tracked, null included). A count of 0 frees the
    // block and returns null. On failure the old block stays valid and tracked, and std::bad_alloc is thrown.
    void* Realloc(void* in_ptr, size_t in_count);

    // Frees a tracked block; null does nothing; fatal when in_ptr is not tracked.
    void Free(void* in_ptr);

    // Number of blocks currently handed out.
    size_t GetAllocationCount();

  private:
    struct FreeDeleter
    {
        void operator()(void* in_ptr) const noexcept { free(in_ptr); }
    };
    using Block = std::unique_ptr<void, FreeDeleter>;

    // Takes a tracked block out of the list (order of the rest kept); fatal when it is not tracked.
    Block FindAndRemoveAllocation(void* in_ptr);

    CriticalSection m_criticalSection;
    std::vector<Block> m_allocatedBlocks;
};
} // namespace Velmo::Support
