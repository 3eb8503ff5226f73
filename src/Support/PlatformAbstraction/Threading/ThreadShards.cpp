#include "Support/PlatformAbstraction/Threading/ThreadShards.h"

namespace Velmo::Support
{
namespace
{
constexpr std::size_t NO_SHARD = ~static_cast<std::size_t>(0);

// The next shard to give out; taken once per thread, so its line is written once per thread, not per call.
alignas(SHARD_ALIGNMENT) std::atomic<std::size_t> s_nextShard{0};

// Constant-initialised and trivially destructible: nothing is registered for the thread's exit, which keeps
// the library free to be unloaded while threads that called it live on.
thread_local std::size_t t_shard = NO_SHARD;
} // namespace

std::size_t GetThreadShard() noexcept
{
    std::size_t shard = t_shard;
    if (NO_SHARD == shard)
    {
        shard = s_nextShard.fetch_add(1, std::memory_order_relaxed) % THREAD_SHARD_COUNT;
        t_shard = shard;
    }
    return shard;
}
} // namespace Velmo::Support
