#pragma once
// State that every call of every thread touches, split into slots by thread so that a call writes only a
// cache line of its own thread's: a count whose total only a rare waiter needs (ShardedCount), and a
// reader/writer lock whose readers are many and whose writers are rare (ShardedLock), built on that count.
//
// A thread's slot is fixed for its life (GetThreadSlot): threads take the slots in turn as they first ask, so
// that up to THREAD_SLOT_COUNT threads each have one of their own; beyond that threads share slots, which
// stays correct (every operation on a slot is atomic) and only costs speed. Nothing is registered or
// reclaimed when a thread ends: its slot simply goes on to a later thread. (A hash of pthread_self spreads
// threads worse: the control blocks of threads lie one stack apart.)
//
// The handshake. A thread that counts itself in (ShardedCount::Enter) and then reads a flag, and a waiter
// that stores the flag and then reads every slot (IsZero, Sum), never both miss each other, because all four
// operations are sequentially consistent: they take places in one total order, so either the count comes
// before the waiter's reading of that slot (the waiter sees it) or the flag's store comes before the thread's
// load (the thread sees the flag). Weaken either side and this fails on x86: a release store of the flag, or
// a flag read before the count, may pass the other side's later load, and both go on as if alone.
// ThreadShardsTest's handshake test fails on each of those two weakenings.

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Velmo::Support
{
// Two cache lines: x86 processors fetch lines in adjacent pairs, so that neighbours one line apart still
// interfere.
inline constexpr std::size_t SHARD_ALIGNMENT = 128;
// The slots of every sharded object: each costs SHARD_ALIGNMENT bytes, so that a lock or count is 2 KB.
inline constexpr std::size_t THREAD_SLOT_COUNT = 16;

namespace Impl
{
inline constexpr std::size_t NO_THREAD_SLOT = ~static_cast<std::size_t>(0);

// This thread's slot once it has one. Constant-initialised and trivially destructible: nothing is
// registered for the thread's exit, which keeps the library free to be unloaded while threads that called it
// live on. In the initial-exec model (8 bytes of the static TLS block the C library keeps for the libraries
// it loads later): every call reads it, with one instruction instead of a call into the dynamic loader.
extern thread_local constinit std::size_t t_threadSlot __attribute__((tls_model("initial-exec")));

// Gives the thread the next slot.
std::size_t AssignThreadSlot() noexcept;

// Debug builds: the sharded locks this thread holds shared, to refuse a wait to write beside one of them.
void NoteSharedHold(const void* in_lock, bool in_isTaken) noexcept;
void CheckNoSharedHold(const void* in_lock) noexcept;
} // namespace Impl

// This thread's slot, in [0, THREAD_SLOT_COUNT), the same at every call of the thread.
inline std::size_t GetThreadSlot() noexcept
{
    const std::size_t slot = Impl::t_threadSlot;
    return (Impl::NO_THREAD_SLOT != slot) ? slot : Impl::AssignThreadSlot();
}

// A count of things in progress, each counted in and out on the slot of one thread (the handshake above).
// A slot's value is never negative (a thing leaves the slot it entered, after it entered), so every slot
// reading zero means that nothing that entered before those readings is still in.
class ShardedCount
{
  public:
    constexpr ShardedCount() = default;
    ShardedCount(const ShardedCount&) = delete;
    ShardedCount& operator=(const ShardedCount&) = delete;

    // Counts one in on this thread's slot; the answer goes to Leave.
    std::size_t Enter() noexcept
    {
        const std::size_t slot = GetThreadSlot();
        m_slots[slot].m_count.fetch_add(1);
        return slot;
    }

    // Counts out what Enter counted on in_slot.
    void Leave(std::size_t in_slot) noexcept { m_slots[in_slot].m_count.fetch_sub(1); }

    // The slots added up, read one after the other.
    std::uint64_t Sum() const noexcept
    {
        std::uint64_t sum = 0;
        for (const Slot& slot : m_slots)
            sum += slot.m_count.load();
        return sum;
    }
    bool IsZero() const noexcept
    {
        for (const Slot& slot : m_slots)
        {
            if (0 != slot.m_count.load())
                return false;
        }
        return true;
    }

    // In a child process just forked: the threads counted were the parent's, and none of them is here.
    void ResetInForkedChild() noexcept
    {
        for (Slot& slot : m_slots)
            slot.m_count.store(0, std::memory_order_relaxed);
    }

  private:
    struct alignas(SHARD_ALIGNMENT) Slot
    {
        std::atomic<std::uint64_t> m_count{0};
    };
    Slot m_slots[THREAD_SLOT_COUNT];
};

// One word a thread slot for a call that a thread has under way, taken whole by one call at a time: the one
// locked operation of a cheap call that is counted nowhere else. A call takes its thread's word when it is
// free (TryTake, the value UNSETTLED), finds what it is counted on and writes that there (Settle, an even
// value that names it), and frees the word when it returns (Free); a word that is taken already (by a thread
// that shares the slot, or by a call under way on this thread) leaves the call to be counted another way.
// Settle and Free are plain stores: only the call that took the word writes it until it frees it.
//
// What waits for such calls reads the words after its own flag (Count, WaitForSettled, IsZero): the handshake
// above, with TryTake as the count and the call's reading of the flag after it. A word that is unsettled is
// read again until it settles: a call settles or frees its word within a few loads, waiting for nothing.
class CallSlots
{
  public:
    static constexpr std::uintptr_t FREE = 0;
    static constexpr std::uintptr_t UNSETTLED = 1;

    constexpr CallSlots() = default;
    CallSlots(const CallSlots&) = delete;
    CallSlots& operator=(const CallSlots&) = delete;

    bool TryTake(std::size_t in_slot) noexcept
    {
        std::uintptr_t free = FREE;
        return m_words[in_slot].m_word.compare_exchange_strong(free, UNSETTLED);
    }
    void Settle(std::size_t in_slot, std::uintptr_t in_value) noexcept
    {
        m_words[in_slot].m_word.store(in_value, std::memory_order_release);
    }
    void Free(std::size_t in_slot) noexcept
    {
        m_words[in_slot].m_word.store(FREE, std::memory_order_release);
    }

    // The calls settled on in_value, each word read until it is settled or free.
    std::uint32_t Count(std::uintptr_t in_value) const noexcept;
    // Returns once every word that was unsettled as it was read has settled or been freed.
    void WaitForSettled() const noexcept;
    bool IsZero() const noexcept
    {
        for (const Word& word : m_words)
        {
            if (FREE != word.m_word.load())
                return false;
        }
        return true;
    }

    // In a child process just forked: the calls were the parent's threads'.
    void ResetInForkedChild() noexcept
    {
        for (Word& word : m_words)
            word.m_word.store(FREE, std::memory_order_relaxed);
    }

  private:
    std::uintptr_t ReadSettled(const std::atomic<std::uintptr_t>& in_word) const noexcept;

    struct alignas(SHARD_ALIGNMENT) Word
    {
        std::atomic<std::uintptr_t> m_word{FREE};
    };
    Word m_words[THREAD_SLOT_COUNT];
};

// A reader/writer lock whose readers count themselves in a ShardedCount and then read the writers' word, and
// whose writer sets its bit in that word and then waits for the count to read zero (the handshake above). A
// reader that finds the bit set takes its count back and waits. A reader costs two atomic operations on its
// own thread's line and a load of a line that only writers write.
//
// Neither side starves. A writer's bit keeps new readers out, so the readers inside leave and the writer gets
// in however many readers keep coming. A reader that finds the bit set registers in the word as waiting for
// that writer; no writer sets the bit while a reader is registered, and a registered reader counts itself in
// before it unregisters: so when a writer leaves, the readers that waited for it get in before the next
// writer, which then waits for them like for any reader inside.
//
// Waits spin briefly, then block (futex, through std::atomic::wait). Writers are not re-entrant, and a thread
// that holds the lock shared must not wait to write it (checked in debug builds): nothing would let it in.
class ShardedLock
{
  public:
    ShardedLock() = default;
    ShardedLock(const ShardedLock&) = delete;
    ShardedLock& operator=(const ShardedLock&) = delete;

    // The answer goes to unlock_shared.
    std::size_t lock_shared() noexcept
    {
        std::size_t slot = m_readers.Enter();
        if (0 != (m_state.load() & WRITER))
            slot = WaitForWriter(slot);
#ifndef NDEBUG
        Impl::NoteSharedHold(this, true);
#endif
        return slot;
    }
    void unlock_shared(std::size_t in_slot) noexcept
    {
#ifndef NDEBUG
        Impl::NoteSharedHold(this, false);
#endif
        m_readers.Leave(in_slot);
        // A writer waiting for the readers to leave is woken (the handshake again: it reads the count after
        // setting its bit, this reads the bit after taking the count back).
        if (0 != (m_state.load() & WRITER))
            WakeWriter();
    }

    void lock() noexcept;
    void unlock() noexcept;

    // Whether a writer holds the lock or waits for it to be free of readers. Read by a reader that reads
    // without the lock after a CallSlots::TryTake, beside a writer that waits for the unsettled words after
    // lock() (CallSlots::WaitForSettled): the handshake.
    bool IsWriterIn() const noexcept
    {
        return 0 != (m_state.load() & WRITER);
    }

    // In a child process just forked: the readers counted and the writer were the parent's threads, and none
    // of them is here. What they guard is as consistent as the caller made it before the fork.
    void ResetInForkedChild() noexcept;

  private:
    static constexpr std::uint32_t WRITER = 1;
    static constexpr std::uint32_t WAITING_READER = 2;

    std::size_t WaitForWriter(std::size_t in_slot) noexcept;
    void WakeWriter() noexcept;

    ShardedCount m_readers;
    // WRITER while a writer holds the lock or waits for the readers inside; plus WAITING_READER for each
    // reader registered as waiting for it.
    alignas(SHARD_ALIGNMENT) std::atomic<std::uint32_t> m_state{0};
    // 1 while a writer holds the lock or waits for it to be free: writers one at a time. On a line of its
    // own, so that writers waiting for each other do not take the readers' line away.
    alignas(SHARD_ALIGNMENT) std::atomic<std::uint32_t> m_writer{0};
    // Moved by a reader that leaves while a writer waits for the readers, so that the writer wakes.
    alignas(SHARD_ALIGNMENT) std::atomic<std::uint32_t> m_readersLeft{0};
};

// The shared side of a ShardedLock for a scope.
class ShardedSharedLock
{
  public:
    explicit ShardedSharedLock(ShardedLock& io_lock) noexcept : m_lock(io_lock), m_slot(io_lock.lock_shared())
    {
    }
    ~ShardedSharedLock() { m_lock.unlock_shared(m_slot); }
    ShardedSharedLock(const ShardedSharedLock&) = delete;
    ShardedSharedLock& operator=(const ShardedSharedLock&) = delete;

  private:
    ShardedLock& m_lock;
    const std::size_t m_slot;
};
} // namespace Velmo::Support
