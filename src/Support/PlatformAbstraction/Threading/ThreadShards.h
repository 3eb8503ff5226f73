#pragma once
// Process-wide state that every call of every thread touches, split into shards by thread so that a call
// writes only a cache line of its own thread's: a count whose total only a rare waiter needs (ShardedCount),
// and a reader/writer lock whose readers are many and whose writers are rare (ShardedSharedMutex).
//
// A thread's shard is fixed for its life (GetThreadShard): threads take the shards in turn as they first ask,
// so that up to THREAD_SHARD_COUNT threads each have one of their own; beyond that threads share shards,
// which stays correct (every operation on a shard is atomic or under the shard's lock) and only costs speed.
// Nothing is registered or reclaimed when a thread ends: its shard simply goes on to a later thread.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <shared_mutex>

namespace Velmo::Support
{
// Two cache lines: x86 processors fetch lines in adjacent pairs, so that neighbours one line apart still
// interfere.
inline constexpr std::size_t SHARD_ALIGNMENT = 128;
inline constexpr std::size_t THREAD_SHARD_COUNT = 64;

namespace Impl
{
inline constexpr std::size_t NO_THREAD_SHARD = ~static_cast<std::size_t>(0);

// This thread's shard once it has one. Constant-initialised and trivially destructible: nothing is
// registered for the thread's exit, which keeps the library free to be unloaded while threads that called it
// live on. In the initial-exec model (8 bytes of the static TLS block the C library keeps for the libraries
// it loads later): every call reads it, with one instruction instead of a call into the dynamic loader.
extern thread_local constinit std::size_t t_threadShard __attribute__((tls_model("initial-exec")));

// Gives the thread the next shard.
std::size_t AssignThreadShard() noexcept;
} // namespace Impl

// This thread's shard, in [0, THREAD_SHARD_COUNT), the same at every call of the thread.
inline std::size_t GetThreadShard() noexcept
{
    const std::size_t shard = Impl::t_threadShard;
    return (Impl::NO_THREAD_SHARD != shard) ? shard : Impl::AssignThreadShard();
}

// A count of things in progress, each counted and uncounted on the shard of one thread. Not a value anyone
// reads on the way of a call: only IsZero, which reads every shard.
//
// Every operation is sequentially consistent, so that the count can take part in a Dekker-style handshake: a
// thread that increments (Enter) and then reads a flag, and a waiter that stores the flag and then asks
// IsZero, never both miss each other. A shard's value is never negative (a thing leaves the shard it entered,
// after it entered), so every shard reading zero means that nothing that entered before those readings is
// still in.
class ShardedCount
{
  public:
    constexpr ShardedCount() = default;
    ShardedCount(const ShardedCount&) = delete;
    ShardedCount& operator=(const ShardedCount&) = delete;

    // Counts one in on this thread's shard; the answer goes to Leave.
    std::size_t Enter() noexcept
    {
        const std::size_t shard = GetThreadShard();
        m_shards[shard].m_count.fetch_add(1);
        return shard;
    }

    // Counts out what Enter counted on in_shard.
    void Leave(std::size_t in_shard) noexcept { m_shards[in_shard].m_count.fetch_sub(1); }

    // Whether every shard reads zero, read one after the other.
    bool IsZero() const noexcept
    {
        for (const Shard& shard : m_shards)
        {
            if (0 != shard.m_count.load())
                return false;
        }
        return true;
    }

  private:
    struct alignas(SHARD_ALIGNMENT) Shard
    {
        std::atomic<std::int64_t> m_count{0};
    };
    Shard m_shards[THREAD_SHARD_COUNT];
};

// A reader/writer lock whose readers take the shared side of their own thread's shard only, and whose
// writers take every shard exclusively, in index order (so two writers cannot deadlock, and a writer holds
// the lock only once no reader of any shard does). Readers of different shards never write a common line;
// a writer costs two lock operations per shard, for the rare changes. Fewer shards than threads' shards
// (LOCK_SHARD_COUNT): a writer stays cheap, and up to that many threads still read apart.
//
// Each shard is a std::shared_mutex, with its rules: a thread that holds the lock shared must not take it
// exclusively.
class ShardedSharedMutex
{
  public:
    static constexpr std::size_t LOCK_SHARD_COUNT = 16;

    ShardedSharedMutex() = default;
    ShardedSharedMutex(const ShardedSharedMutex&) = delete;
    ShardedSharedMutex& operator=(const ShardedSharedMutex&) = delete;

    // The shared side of this thread's shard; the answer goes to unlock_shared.
    std::size_t lock_shared()
    {
        const std::size_t shard = GetThreadShard() % LOCK_SHARD_COUNT;
        m_shards[shard].m_mutex.lock_shared();
        return shard;
    }
    void unlock_shared(std::size_t in_shard) { m_shards[in_shard].m_mutex.unlock_shared(); }

    // Every shard, exclusively, in index order; released in the reverse order.
    void lock()
    {
        for (Shard& shard : m_shards)
            shard.m_mutex.lock();
    }
    void unlock()
    {
        for (std::size_t i = LOCK_SHARD_COUNT; i > 0; --i)
            m_shards[i - 1].m_mutex.unlock();
    }

  private:
    struct alignas(SHARD_ALIGNMENT) Shard
    {
        std::shared_mutex m_mutex;
    };
    Shard m_shards[LOCK_SHARD_COUNT];
};

// The shared side of a ShardedSharedMutex for a scope.
class ShardedSharedLock
{
  public:
    explicit ShardedSharedLock(ShardedSharedMutex& io_mutex) : m_mutex(io_mutex), m_shard(io_mutex.lock_shared())
    {
    }
    ~ShardedSharedLock() { m_mutex.unlock_shared(m_shard); }
    ShardedSharedLock(const ShardedSharedLock&) = delete;
    ShardedSharedLock& operator=(const ShardedSharedLock&) = delete;

  private:
    ShardedSharedMutex& m_mutex;
    const std::size_t m_shard;
};
} // namespace Velmo::Support
