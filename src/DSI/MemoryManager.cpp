#include "DSI/MemoryManager.h"

#include "DSI/DSIDriverProperties.h"
#include "DSI/DSIDriverSingleton.h"
#include "DSI/DSIException.h"
#include "Support/Exceptions/InvalidArgumentException.h"
#include "Support/PlatformAbstraction/Files/SwapFile.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <atomic>
#include <chrono>
#include <limits>
#include <new>

namespace Velmo::DSI
{
namespace
{
// Bookkeeping charged with every memory-file block.
constexpr std::uint64_t MEMORY_FILE_BLOCK_OVERHEAD = 16;
constexpr std::uint64_t DEFAULT_MEMORY_LIMIT_MB = 1024;
constexpr std::uint16_t DEFAULT_THRESHOLD_PERCENT = 80;
constexpr std::uint64_t BYTES_PER_MB = 1048576;
constexpr std::uint64_t UINT64_LIMIT = std::numeric_limits<std::uint64_t>::max();

std::atomic<std::uint16_t> s_memoryStrategy{MEMORY_STRATEGY_DEFAULT};

MemoryManagerSingleton s_holder;

[[noreturn]] void ThrowMemoryError()
{
    VELMO_THROW(DSIException(Support::DIAG_GENERAL_ERROR, velmo_wstring(u"DSIMemAllocErr")));
}

// The byte size of a request of blocks; one that does not fit 64 bits is refused.
std::uint64_t RequestSize(std::uint32_t in_blockCount, std::uint64_t in_blockSize)
{
    if ((0 != in_blockSize) && (in_blockCount > UINT64_LIMIT / in_blockSize))
        VELMO_THROW_INVALID_ARG();
    return in_blockCount * in_blockSize;
}

// A driver property, or null when no driver is installed or the driver does not have it.
const AttributeData* FindDriverProperty(std::int32_t in_key)
{
    IDriver* driver = DSIDriverSingleton::GetInstance();
    if (nullptr == driver)
        return nullptr;
    try
    {
        return driver->GetProperty(in_key);
    }
    catch (const Support::ErrorException&)
    {
        return nullptr;
    }
}
} // namespace

MemoryManager::Status& MemoryManager::Status::operator-=(std::uint64_t in_amount)
{
    VELMO_ASSERT(m_memoryUsage >= in_amount);
    m_memoryUsage -= in_amount;
    return *this;
}

MemoryManager::MemoryManager(std::uint64_t in_maximumMemorySize, std::uint64_t in_lowMemoryThreshold)
    : m_maximumMemorySize(in_maximumMemorySize), m_lowMemoryThreshold(in_lowMemoryThreshold)
{
}

MemoryManager::~MemoryManager() = default;

bool MemoryManager::IsBelowThresholdWithRoomFor(std::uint64_t in_size) const noexcept
{
    return (m_allocatedMemorySize < m_lowMemoryThreshold) && (GetFreeMemorySize() >= in_size);
}

MemoryManager::MemoryRecord& MemoryManager::GetOrCreateRecord(const void* in_reserveToken,
                                                              const IMemoryRequester& in_requester)
{
    const void* queryID = in_requester.GetQueryID();
    if (nullptr == in_reserveToken)
    {
        VELMO_TRACE(1, "Received NULL reserve token (Query ID %p)", queryID);
        ThrowMemoryError();
    }
    const auto found = m_memoryUsageMap.find(in_reserveToken);
    if (found != m_memoryUsageMap.end())
    {
        VELMO_ASSERT(found->second.m_queryID);
        if (found->second.m_queryID != queryID)
        {
            VELMO_TRACE(1, "Unexpected query ID for reserve token %p: Expected %p, Got %p", in_reserveToken,
                        found->second.m_queryID, queryID);
            ThrowMemoryError();
        }
        return found->second;
    }
    VELMO_TRACE(2, "Creating record for reserve token %p with query ID %p", in_reserveToken, queryID);
    MemoryRecord& record = m_memoryUsageMap[in_reserveToken];
    record.m_queryID = queryID;
    return record;
}

bool MemoryManager::TryAllocate(const IMemoryRequester& in_requester, const void* in_reserveToken,
                                std::uint64_t in_size)
{
    Support::CriticalSectionLock lock(m_condition);
    if (!IsBelowThresholdWithRoomFor(in_size))
        return false;
    MemoryRecord& record = GetOrCreateRecord(in_reserveToken, in_requester);
    m_allocatedMemorySize += in_size;
    record.m_usedMemory += in_size;
    Status& status = GetStatus(record.m_queryID);
    status.m_memoryUsage += in_size;
    status.Users().insert(in_reserveToken);
    return true;
}

MemoryFileBlock* MemoryManager::AllocateMemoryFileBlock(std::uint32_t in_blockSize)
{
    if (0 == in_blockSize)
        VELMO_THROW_INVALID_ARG();
    const std::uint64_t request = in_blockSize + MEMORY_FILE_BLOCK_OVERHEAD;

    Support::CriticalSectionLock lock(m_condition);
    if (!IsBelowThresholdWithRoomFor(request))
    {
        VELMO_TRACE(
            1,
            "Memory-file block refused: maximum %llu, threshold %llu, allocated %llu bytes, %llu bytes "
            "requested",
            static_cast<unsigned long long>(m_maximumMemorySize),
            static_cast<unsigned long long>(m_lowMemoryThreshold),
            static_cast<unsigned long long>(m_allocatedMemorySize), static_cast<unsigned long long>(request));
        return nullptr;
    }
    MemoryFileBlock* block = nullptr;
    try
    {
        block = new MemoryFileBlock(in_blockSize);
    }
    catch (const std::bad_alloc&)
    {
        VELMO_TRACE(1, "Out of memory creating a memory-file block of %u bytes", in_blockSize);
        return nullptr;
    }
    m_allocatedMemorySize += request;
    return block;
}

bool MemoryManager::ReleaseMemoryFileBlock(MemoryFileBlock* in_block)
{
    if (nullptr == in_block)
        return true;
    AutoPtr<MemoryFileBlock> block(in_block);
    const std::uint64_t charge = block->GetBlockSize() + MEMORY_FILE_BLOCK_OVERHEAD;
    Support::CriticalSectionLock lock(m_condition);
    VELMO_ASSERT(m_allocatedMemorySize >= charge);
    m_allocatedMemorySize -= charge;
    m_condition.NotifyAll();
    return true;
}

std::uint32_t MemoryManager::AllocateBlocks(const IMemoryRequester& in_requester, const void* in_reserveToken,
                                            std::uint32_t in_blockCount, std::uint64_t in_blockSize,
                                            bool in_useReservation)
{
    // The free budget is divided by the block size below.
    if ((0 == in_blockCount) || (0 == in_blockSize))
        VELMO_THROW_INVALID_ARG();
    const std::uint64_t request = RequestSize(in_blockCount, in_blockSize);

    Support::CriticalSectionLock lock(m_condition);
    MemoryRecord& record = GetOrCreateRecord(in_reserveToken, in_requester);
    if (in_useReservation && (0 == record.m_reservedMemory))
    {
        VELMO_TRACE(
            1,
            "Trying to allocate the reserved space twice or to allocate unreserved memory for reserve "
            "token %p",
            in_reserveToken);
        ThrowMemoryError();
    }
    VELMO_TRACE(1,
                "The reserve flag was set to %d so %llu was reserved and %llu is being requested for reserve "
                "token %p",
                in_useReservation ? 1 : 0, static_cast<unsigned long long>(record.m_reservedMemory),
                static_cast<unsigned long long>(request), in_reserveToken);

    if (in_useReservation && (request <= record.m_reservedMemory))
    {
        record.m_reservedMemory -= request;
        record.m_usedMemory += request;
        return in_blockCount;
    }

    Status& status = GetStatus(record.m_queryID);
    std::uint64_t returned = 0;
    if (in_useReservation)
    {
        // Too small a reservation goes back to the budget before the request is served from it.
        returned = record.m_reservedMemory;
        m_allocatedMemorySize -= returned;
        status -= returned;
        record.m_reservedMemory = 0;
    }
    const std::uint64_t fit = GetFreeMemorySize() / in_blockSize;
    const std::uint32_t granted = (fit < in_blockCount) ? static_cast<std::uint32_t>(fit) : in_blockCount;
    const std::uint64_t grant = granted * in_blockSize;
    m_allocatedMemorySize += grant;
    status.m_memoryUsage += grant;
    record.m_usedMemory += grant;
    status.Users().insert(in_reserveToken);
    // Less taken than handed back: waiters may fit in the difference.
    if (grant < returned)
        m_condition.NotifyAll();
    return granted;
}

void MemoryManager::ReleaseBlock(const void* in_reserveToken, std::uint64_t in_size)
{
    Support::CriticalSectionLock lock(m_condition);
    const auto record = m_memoryUsageMap.find(in_reserveToken);
    if (record == m_memoryUsageMap.end())
    {
        VELMO_TRACE(1, "No entry in m_memoryUsageMap for reserve token %p", in_reserveToken);
        ThrowMemoryError();
    }
    VELMO_ASSERT(record->second.m_usedMemory >= in_size);
    VELMO_TRACE(2, "Record shows %llu is is used for token %p, and %llu is being freed.",
                static_cast<unsigned long long>(record->second.m_usedMemory), in_reserveToken,
                static_cast<unsigned long long>(in_size));
    const auto status = m_statusMap.find(record->second.m_queryID);
    VELMO_ASSERT(m_statusMap.end() != status);

    record->second.m_usedMemory -= in_size;
    status->second -= in_size;
    m_allocatedMemorySize -= in_size;
    m_condition.NotifyAll();
}

void MemoryManager::ReserveBlocks(const IMemoryRequester& in_requester, const void* in_reserveToken,
                                  std::uint32_t in_blockCount, std::uint64_t in_blockSize)
{
    VELMO_ASSERT(in_reserveToken);
    const std::uint64_t request = RequestSize(in_blockCount, in_blockSize);

    Support::CriticalSectionLock lock(m_condition);
    const void* queryID = in_requester.GetQueryID();
    auto found = m_statusMap.find(queryID);
    if (found == m_statusMap.end())
    {
        found = m_statusMap.emplace(queryID, Status()).first;
        found->second.m_waitTimeout = in_requester.GetWaitTimeout();
    }
    Status& status = found->second;
    if (request > m_maximumMemorySize - status.m_memoryUsage)
    {
        VELMO_TRACE(1,
                    "Fulfilling request for %llu bytes for requester %p (Query ID %p, already consuming %llu "
                    "bytes), would exceed the memory limit (%llu bytes)",
                    static_cast<unsigned long long>(request), in_reserveToken, queryID,
                    static_cast<unsigned long long>(status.m_memoryUsage),
                    static_cast<unsigned long long>(m_maximumMemorySize));
        ThrowMemoryError();
    }

    status.m_memoryUsage += request;
    try
    {
        // The wait budget is spent by the time each wait took, counted from the previous reduction.
        std::uint64_t lastReduction = GetTickMilliseconds();
        for (;;)
        {
            if (GetFreeMemorySize() >= request)
            {
                MemoryRecord& record = GetOrCreateRecord(in_reserveToken, in_requester);
                status.Users().insert(in_reserveToken);
                m_allocatedMemorySize += request;
                record.m_reservedMemory += request;
                return;
            }
            if (0 != status.m_waitTimeout)
            {
                const std::uint64_t now = GetTickMilliseconds();
                const std::uint64_t elapsed = now - lastReduction;
                lastReduction = now;
                status.m_waitTimeout = (status.m_waitTimeout > elapsed)
                                           ? static_cast<std::uint32_t>(status.m_waitTimeout - elapsed)
                                           : 1;
            }
            VELMO_TRACE(
                1,
                "%llu bytes requested for requester %p (query ID %p), only %llu bytes available, waiting up "
                "to %u milliseconds...",
                static_cast<unsigned long long>(request), in_reserveToken, queryID,
                static_cast<unsigned long long>(GetFreeMemorySize()), status.m_waitTimeout);
            if (!WaitForRelease(status.m_waitTimeout))
            {
                VELMO_TRACE(1, "Wait timed out for allocation of %llu bytes to requester %p (query ID %p)",
                            static_cast<unsigned long long>(request), in_reserveToken, queryID);
                ThrowMemoryError();
            }
            if (in_requester.GetCancelFlag().load())
                VELMO_THROW(
                    OperationCanceledException(Support::ODBC_ERROR, velmo_wstring(u"OperationCanceled")));
        }
    }
    catch (...)
    {
        status -= request;
        throw;
    }
}

std::uint64_t MemoryManager::ReserveMax(const void* in_reserveToken)
{
    VELMO_ASSERT(in_reserveToken);
    Support::CriticalSectionLock lock(m_condition);
    const auto record = m_memoryUsageMap.find(in_reserveToken);
    if (record == m_memoryUsageMap.end())
    {
        VELMO_TRACE(1, "The memory requester %p has not reserved before.", in_reserveToken);
        ThrowMemoryError();
    }
    const std::uint64_t share = GetFreeMemorySize() / 3;
    m_allocatedMemorySize += share;
    record->second.m_reservedMemory += share;
    const auto status = m_statusMap.find(record->second.m_queryID);
    VELMO_ASSERT((m_statusMap.end() != status) && status->second.Users().count(in_reserveToken));
    status->second.m_memoryUsage += share;
    return share;
}

bool MemoryManager::IsMemoryAvailable(std::uint64_t in_size)
{
    if (0 == in_size)
        VELMO_THROW_INVALID_ARG();
    Support::CriticalSectionLock lock(m_condition);
    return IsBelowThresholdWithRoomFor(in_size);
}

std::uint16_t MemoryManager::GetStrategy()
{
    return s_memoryStrategy.load();
}

std::uint64_t MemoryManager::ApplyStrategyToSize(std::uint64_t in_size)
{
    const std::uint16_t strategy = GetStrategy();
    return ((1 == strategy) || (3 == strategy)) ? 0 : in_size;
}

bool MemoryManager::IsSwapEnabled()
{
    return MEMORY_STRATEGY_NO_SWAP != GetStrategy();
}

void MemoryManager::NotifyWaiters()
{
    Support::CriticalSectionLock lock(m_condition);
    m_condition.NotifyAll();
}

std::uint64_t MemoryManager::GetAllocatedMemorySize()
{
    Support::CriticalSectionLock lock(m_condition);
    return m_allocatedMemorySize;
}

std::uint64_t MemoryManager::GetTickMilliseconds()
{
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

bool MemoryManager::WaitForRelease(std::uint32_t in_milliseconds)
{
    const std::uint32_t longest = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());
    return m_condition.Wait(
        static_cast<std::int32_t>((in_milliseconds > longest) ? longest : in_milliseconds));
}

MemoryManagerSingleton& MemoryManagerSingleton::Get()
{
    return s_holder;
}

MemoryManager* MemoryManagerSingleton::DoCreateInstance()
{
    const AttributeData* strategy = FindDriverProperty(DSI_DRIVER_MEMORY_MANAGER_STRATEGY);
    if ((nullptr != strategy) && IsValidMemoryStrategy(strategy->GetUInt16Value()))
        s_memoryStrategy.store(strategy->GetUInt16Value());
    const bool noSwap = (MEMORY_STRATEGY_NO_SWAP == s_memoryStrategy.load());

    // Megabytes to bytes at the platform's width; a limit whose bytes do not fit gives the default.
    const AttributeData* limit = FindDriverProperty(DSI_DRIVER_MEMORY_MANAGER_MEMORY_LIMIT);
    std::uint64_t limitMB = (nullptr == limit) ? 0 : limit->GetUIntNativeValue();
    if ((0 == limitMB) || (limitMB > UINT64_LIMIT / BYTES_PER_MB))
        limitMB = DEFAULT_MEMORY_LIMIT_MB;
    const std::uint64_t budget = limitMB * BYTES_PER_MB;

    const AttributeData* threshold = FindDriverProperty(DSI_DRIVER_MEMORY_MANAGER_THRESHOLD_PERCENT);
    const std::uint64_t percent =
        noSwap ? 100 : ((nullptr == threshold) ? DEFAULT_THRESHOLD_PERCENT : threshold->GetUInt16Value());
    // budget × percent / 100 without overflowing 64 bits.
    const std::uint64_t lowMemoryThreshold =
        (percent < 100) ? ((budget / 100) * percent + ((budget % 100) * percent) / 100) : budget;

    const AttributeData* swapLimit = FindDriverProperty(DSI_DRIVER_MEMORY_MANAGER_SWAP_DISK_LIMIT);
    std::uint64_t swapLimitBytes = 0;
    if (!noSwap && (nullptr != swapLimit))
    {
        const std::uint64_t swapLimitMB = swapLimit->GetUIntNativeValue();
        swapLimitBytes =
            (swapLimitMB > UINT64_LIMIT / BYTES_PER_MB) ? UINT64_LIMIT : swapLimitMB * BYTES_PER_MB;
    }
    Support::SwapFile::SetSwapFileLimit(swapLimitBytes);

    return new MemoryManager(budget, lowMemoryThreshold);
}
} // namespace Velmo::DSI
