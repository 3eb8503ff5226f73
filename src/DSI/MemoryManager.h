#pragma once
// The process-wide memory budget that all queries share. A consumer reserves memory in blocks under reserve
// tokens (opaque non-null pointers) grouped by its requester's query, turns reservations into allocations,
// releases what it no longer holds, and waits, up to its query's wait budget, while the budget is exhausted.
// The manager also hands out zero-filled memory-file blocks while the budget is below a low-memory threshold.
//
// Every amount charged counts in GetAllocatedMemorySize, which never exceeds the budget: reservations,
// allocations, and memory-file blocks (each with 16 bytes of bookkeeping).

#include "DSI/IMemoryRequester.h"
#include "DSI/MemoryFileBlock.h"
#include "Support/AutoPtr.h"
#include "Support/Include/ThreadSafeLazy.h"
#include "Support/PlatformAbstraction/Threading/ConditionVariable.h"

#include <cstdint>
#include <map>
#include <set>

namespace Velmo::DSI
{
// Memory strategy codes of the driver setting "MemoryManagerStrategy"; 1 turns swapping and the low-memory
// threshold off.
inline constexpr std::uint16_t MEMORY_STRATEGY_NO_SWAP = 1;
inline constexpr std::uint16_t MEMORY_STRATEGY_DEFAULT = 2;

// The strategy codes the driver accepts: 1, 2 and 3.
constexpr bool IsValidMemoryStrategy(std::uint16_t in_strategy) noexcept
{
    return static_cast<std::uint16_t>(in_strategy - 1) <= 2;
}

class MemoryManager
{
  public:
    // What one query holds: its reservations and allocations, its remaining wait budget (milliseconds, 0 for
    // no limit) and the reserve tokens that reserved or allocated under it.
    class Status
    {
      public:
        std::uint64_t m_memoryUsage = 0;
        std::uint32_t m_waitTimeout = 0;

        std::set<const void*>& Users() noexcept { return m_users; }

        // Takes back memory the query held; taking more than it holds is fatal.
        Status& operator-=(std::uint64_t in_amount);

      private:
        std::set<const void*> m_users;
    };

    // A budget of in_maximumMemorySize bytes; memory-file blocks and immediate charges stop once
    // in_lowMemoryThreshold bytes are charged.
    MemoryManager(std::uint64_t in_maximumMemorySize, std::uint64_t in_lowMemoryThreshold);
    virtual ~MemoryManager();

    MemoryManager(const MemoryManager&) = delete;
    MemoryManager& operator=(const MemoryManager&) = delete;

    // Charges in_size to the token at once when the low-memory threshold is not reached and the budget has
    // room; false otherwise. Never waits.
    virtual bool TryAllocate(const IMemoryRequester& in_requester, const void* in_reserveToken,
                             std::uint64_t in_size);

    // A zero-filled block, charged with its size + 16, or null when the threshold is reached, the budget has
    // no room or the block cannot be allocated. The caller owns it until ReleaseMemoryFileBlock. A size of 0
    // throws InvalidArgumentException.
    virtual MemoryFileBlock* AllocateMemoryFileBlock(std::uint32_t in_blockSize);

    // Grants up to in_blockCount blocks to the token and answers how many (possibly 0); never waits. With
    // in_useReservation the token's reservation is consumed when it covers the request, and given back to
    // the budget first when it does not. A count or block size of 0, and a request whose byte size overflows,
    // throw InvalidArgumentException; using a missing reservation throws the memory error.
    virtual std::uint32_t AllocateBlocks(const IMemoryRequester& in_requester, const void* in_reserveToken,
                                         std::uint32_t in_blockCount, std::uint64_t in_blockSize,
                                         bool in_useReservation);

    // Gives a block's charge back, deletes the block and wakes the waiters. A null block is accepted.
    virtual bool ReleaseMemoryFileBlock(MemoryFileBlock* in_block);

    // Gives in_size of the token's allocation back and wakes the waiters. A token without a record throws the
    // memory error; releasing more than the token holds is fatal.
    virtual void ReleaseBlock(const void* in_reserveToken, std::uint64_t in_size);

    // Reserves in_blockCount × in_blockSize bytes for the token, waiting while the budget has no room, up to
    // the query's wait budget (taken from the requester when the query is first seen, and spent by every
    // wait of the query). Throws the memory error when the query would hold more than the whole budget or
    // the wait runs out, OperationCanceledException when the requester is cancelled while waiting, and
    // InvalidArgumentException when the byte size overflows.
    virtual void ReserveBlocks(const IMemoryRequester& in_requester, const void* in_reserveToken,
                               std::uint32_t in_blockCount, std::uint64_t in_blockSize);

    // Adds a third of the free budget to the reservation of a token that has reserved or allocated before,
    // and answers it; the memory error for an unknown token.
    virtual std::uint64_t ReserveMax(const void* in_reserveToken);

    // Whether the threshold is not reached and the budget has room for in_size; 0 throws
    // InvalidArgumentException.
    virtual bool IsMemoryAvailable(std::uint64_t in_size);

    // The process-wide strategy code, and what it means for swapping.
    virtual std::uint16_t GetStrategy();
    // 0 when the strategy is 1 or 3, else in_size.
    virtual std::uint64_t ApplyStrategyToSize(std::uint64_t in_size);
    virtual bool IsSwapEnabled();

    // Wakes every waiting reservation, so that it re-tests the budget and its cancel flag.
    virtual void NotifyWaiters();

    std::uint64_t GetMaximumMemorySize() const noexcept { return m_maximumMemorySize; }
    std::uint64_t GetLowMemoryThreshold() const noexcept { return m_lowMemoryThreshold; }
    std::uint64_t GetAllocatedMemorySize();

  protected:
    // A steady millisecond clock for the wait budgets.
    virtual std::uint64_t GetTickMilliseconds();

    // Sleeps on the manager's condition variable, whose lock the caller holds, until woken (true) or until
    // in_milliseconds have passed (false); 0 waits without limit.
    virtual bool WaitForRelease(std::uint32_t in_milliseconds);

  private:
    struct MemoryRecord
    {
        const void* m_queryID = nullptr;
        std::uint64_t m_usedMemory = 0;
        std::uint64_t m_reservedMemory = 0;
    };

    MemoryRecord& GetOrCreateRecord(const void* in_reserveToken, const IMemoryRequester& in_requester);
    Status& GetStatus(const void* in_queryID) { return m_statusMap[in_queryID]; }
    std::uint64_t GetFreeMemorySize() const noexcept { return m_maximumMemorySize - m_allocatedMemorySize; }
    bool IsBelowThresholdWithRoomFor(std::uint64_t in_size) const noexcept;

    const std::uint64_t m_maximumMemorySize;
    const std::uint64_t m_lowMemoryThreshold;
    std::uint64_t m_allocatedMemorySize = 0;
    std::map<const void*, MemoryRecord> m_memoryUsageMap;
    std::map<const void*, Status> m_statusMap;
    // The manager's only lock; waiting reservations sleep on it.
    Support::ConditionVariable m_condition;
};

// The lazily created process-wide manager. Its size comes from the installed DSI driver's properties (the
// driver-wide "MemoryManager..." settings): strategy (18), budget in megabytes (19; 0 or absent: 1024),
// threshold percent (23; absent: 80; strategy 1: 100) and swap-disk limit in megabytes (31; strategy 1: 0),
// which becomes the process's swap-file limit. The process's holder is Get(); the tests make their own.
class MemoryManagerSingleton final
    : public Support::ThreadSafeLazy<MemoryManager, MemoryManagerSingleton,
                                     Support::AutoPtr_DefaultDeallocator<MemoryManager>>
{
  public:
    MemoryManagerSingleton() = default;
    ~MemoryManagerSingleton() = default;

    // The process's holder, built at load and destroyed at unload.
    static MemoryManagerSingleton& Get();

  protected:
    MemoryManager* DoCreateInstance() override;
};
} // namespace Velmo::DSI
