#pragma once
// The slot of the calling thread among the few that an object keeps on cache lines of their own, so that
// threads that use the object side by side each write only their own line (the connection lock's shared
// holders, the calls under way on a connection).

#include "Support/PlatformAbstraction/Threading/ThreadShards.h"

#include <cstddef>

namespace Velmo::ODBC
{
inline constexpr std::size_t THREAD_SLOT_COUNT = 16;

// By the thread's shard, which threads take in turn as they first call the driver (and which every entry
// point reads already): up to THREAD_SLOT_COUNT threads that began one after the other each have a slot of
// their own, and a thread takes the same slot at every call. (A hash of pthread_self spreads them worse: the
// control blocks of threads lie one stack apart, and of 4 threads started together two often met in a slot.)
// Threads that meet in a slot share its line, which costs only speed.
inline std::size_t GetThreadSlot() noexcept
{
    return Support::GetThreadShard() % THREAD_SLOT_COUNT;
}
} // namespace Velmo::ODBC
