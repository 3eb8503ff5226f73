#include "Support/PlatformAbstraction/Threading/ThreadShards.h"

#include "Tools/Abort.h"

#include <thread>

namespace Velmo::Support
{
namespace
{
// The next slot to give out; taken once per thread, so its line is written once per thread, not per call.
alignas(SHARD_ALIGNMENT) std::atomic<std::size_t> s_nextSlot{0};

// How often a wait reads again before it blocks: about a microsecond of pauses, longer than most holds of a
// handle map's lock and shorter than a sleep and a wake.
constexpr int SPINS = 100;

inline void Pause() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

#ifndef NDEBUG
// The sharded locks this thread holds shared; a thread holds few at once (a lookup holds one map's lock).
constexpr std::size_t MAX_SHARED_HOLDS = 8;
thread_local const void* t_sharedHolds[MAX_SHARED_HOLDS] = {};
#endif
} // namespace

namespace Impl
{
thread_local constinit std::size_t t_threadSlot __attribute__((tls_model("initial-exec"))) = NO_THREAD_SLOT;

std::size_t AssignThreadSlot() noexcept
{
    const std::size_t slot = s_nextSlot.fetch_add(1, std::memory_order_relaxed) % THREAD_SLOT_COUNT;
    t_threadSlot = slot;
    return slot;
}

#ifndef NDEBUG
void NoteSharedHold(const void* in_lock, bool in_isTaken) noexcept
{
    const void* const from = in_isTaken ? nullptr : in_lock;
    for (const void*& hold : t_sharedHolds)
    {
        if (from == hold)
        {
            hold = in_isTaken ? in_lock : nullptr;
            return;
        }
    }
    // More holds than the table keeps: the extra ones are not checked.
}

void CheckNoSharedHold(const void* in_lock) noexcept
{
    for (const void* hold : t_sharedHolds)
    {
        if (in_lock == hold)
            VELMO_FATAL("A thread waits to write a sharded lock it holds shared: it would wait for itself.");
    }
}
#else
void NoteSharedHold(const void*, bool) noexcept {}
void CheckNoSharedHold(const void*) noexcept {}
#endif
} // namespace Impl

std::size_t ShardedLock::WaitForWriter(std::size_t in_slot) noexcept
{
    // Registers as waiting for the writer whose bit is set; when the bit went down meanwhile, the count taken
    // before this load stands (the writer that comes next reads it).
    std::uint32_t state = m_state.load();
    while (0 != (state & WRITER))
    {
        if (m_state.compare_exchange_weak(state, state + WAITING_READER))
            break;
    }
    if (0 == (state & WRITER))
        return in_slot;
    // Takes the count back (lock_shared notes the hold only once this returns).
    unlock_shared(in_slot);

    // No writer sets its bit while this reader is registered: once the bit is down it stays down until the
    // reader has counted itself in and unregistered.
    for (int i = 0; (i < SPINS) && (0 != (state & WRITER)); ++i)
    {
        Pause();
        state = m_state.load();
    }
    while (0 != (state & WRITER))
    {
        m_state.wait(state);
        state = m_state.load();
    }
    const std::size_t slot = m_readers.Enter();
    // The last reader to unregister lets the next writer in.
    if (WAITING_READER == m_state.fetch_sub(WAITING_READER))
        m_state.notify_all();
    return slot;
}

void ShardedLock::WakeWriter() noexcept
{
    m_readersLeft.fetch_add(1);
    m_readersLeft.notify_all();
}

void ShardedLock::lock() noexcept
{
    Impl::CheckNoSharedHold(this);
    // One writer at a time.
    int spins = 0;
    while (0 != m_writer.exchange(1))
    {
        if (++spins < SPINS)
            Pause();
        else
            m_writer.wait(1);
    }
    // The readers registered for the last writer count themselves in first. None registers meanwhile (only
    // while the bit is set, and only this writer sets it), so the word stays free until the store below.
    spins = 0;
    for (std::uint32_t state = m_state.load(); 0 != state; state = m_state.load())
    {
        if (++spins < SPINS)
            Pause();
        else
            m_state.wait(state);
    }
    m_state.store(WRITER);
    // The readers inside leave; new ones see the bit and wait.
    spins = 0;
    while (!m_readers.IsZero())
    {
        if (++spins < SPINS)
        {
            Pause();
            continue;
        }
        const std::uint32_t left = m_readersLeft.load();
        if (m_readers.IsZero())
            break;
        m_readersLeft.wait(left);
    }
}

void ShardedLock::unlock() noexcept
{
    // Readers register meanwhile: the bit goes, their registrations stay.
    m_state.fetch_sub(WRITER);
    m_state.notify_all();
    m_writer.store(0);
    m_writer.notify_one();
}

std::uintptr_t CallSlots::ReadSettled(const std::atomic<std::uintptr_t>& in_word) const noexcept
{
    int spins = 0;
    std::uintptr_t value = in_word.load();
    while (UNSETTLED == value)
    {
        if (++spins < SPINS)
            Pause();
        else
            std::this_thread::yield();
        value = in_word.load();
    }
    return value;
}

std::uint32_t CallSlots::Count(std::uintptr_t in_value) const noexcept
{
    std::uint32_t count = 0;
    for (const Word& word : m_words)
    {
        if (in_value == ReadSettled(word.m_word))
            ++count;
    }
    return count;
}

void CallSlots::WaitForSettled() const noexcept
{
    for (const Word& word : m_words)
        ReadSettled(word.m_word);
}

void ShardedLock::ResetInForkedChild() noexcept
{
    m_readers.ResetInForkedChild();
    m_state.store(0, std::memory_order_relaxed);
    m_writer.store(0, std::memory_order_relaxed);
    m_readersLeft.store(0, std::memory_order_relaxed);
}
} // namespace Velmo::Support
