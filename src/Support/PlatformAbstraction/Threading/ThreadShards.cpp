#include "Support/PlatformAbstraction/Threading/ThreadShards.h"

namespace Velmo::Support
{
namespace
{
// The next shard to give out; taken once per thread, so its line is written once per thread, not per call.
alignas(SHARD_ALIGNMENT) std::atomic<std::size_t> s_nextShard{0};
} // namespace

namespace Impl
{
thread_local constinit std::size_t t_threadShard __attribute__((tls_model("initial-exec"))) = NO_THREAD_SHARD;

std::size_t AssignThreadShard() noexcept
{
    const std::size_t shard = s_nextShard.fetch_add(1, std::memory_order_relaxed) % THREAD_SHARD_COUNT;
    t_threadShard = shard;
    return shard;
}
} // namespace Impl
} // namespace Velmo::Support
