#pragma once
// What the memory manager asks of a consumer that reserves memory: the query its reserve tokens belong to,
// how long the query may wait for memory, and whether its operation was cancelled.

#include <atomic>
#include <cstdint>

namespace Velmo::DSI
{
class IMemoryRequester
{
  public:
    virtual ~IMemoryRequester() = default;

    // Set (by any thread) when the operation is cancelled. A waiting reservation notices it at its next
    // wake-up, so whoever sets it calls MemoryManager::NotifyWaiters afterwards.
    virtual const std::atomic<bool>& GetCancelFlag() const = 0;

    // The opaque identity that groups reserve tokens into one query; never null.
    virtual const void* GetQueryID() const = 0;

    // Milliseconds the query may wait for memory in all; 0 waits without limit.
    virtual std::uint32_t GetWaitTimeout() const = 0;
};
} // namespace Velmo::DSI
