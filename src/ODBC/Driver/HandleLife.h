#pragma once
// The life of a handle's object against the calls that use it. Every call that reaches a driver object
// through a handle is counted, for as long as it runs in the driver, on the life of each object whose end
// could destroy what it uses: a call on a connection on the connection's; on a statement on the statement's
// and its connection's; on a descriptor on its own (an explicit one's) or its statement's (an implicit one's)
// and its connection's; on an environment on the environment's. It enters when its handle is looked up,
// under the lock of the driver's handle map (so that the object it found cannot have been destroyed yet),
// and leaves when the call returns, on the thread it entered on.
//
// What ends the object or destroys what hangs on it (SQLDisconnect; SQLFreeHandle of the environment, of the
// connection, of the statement or of an explicit descriptor) first marks the life ending, which succeeds only
// while no call is counted but its own (a free is itself a call on the object it frees): otherwise it
// refuses at once (HY010, as for a statement still executing) and changes nothing. A call that comes while
// the mark is held is refused in turn (HY010 on its own handle, posted while the handle map still holds it),
// but for a poll: a call on a handle that holds an asynchronous task of the same function enters no new work,
// and is admitted (and counted) whatever the mark. So every end, after its own checks, confirms that nothing
// was admitted since its mark (IsUndisturbed) and refuses otherwise. A refused end clears its mark before it
// says anything, so that no call that comes during a refusal is refused. The mark is cleared when the end
// returns, or goes with the object.
//
// Refusing rather than waiting for the calls under way: unixODBC, without its own serialisation, frees its
// handles as soon as the driver's end succeeds, while the thread of such a call may still be on its way out
// of the Driver Manager.
//
// Two ways of counting, two types with the same calls, chosen by the kind of object:
// - OneWordLife: one atomic word holds the count of the calls under way and the ending mark. A call's entry
//   and exit are one atomic operation each (two for a call refused or admitted during an end); an end marks
//   only while the count is its own, in one operation. For the objects that come many to a connection
//   (statements, descriptors) and for the environment: a few bytes each.
// - PerThreadLife: threads that share the object count their calls in a Support::ShardedCount and read the
//   mark, which only ends write: calls on several threads write no line in common. A call counts itself,
//   then reads the mark; an end sets the mark, then sums the count (the handshake of ThreadShards.h). While
//   the end sums, its mark is tentative: a call that finds it so waits the few slot reads until the end has
//   decided, so that, as with OneWordLife, an end that finds a call under way refuses without any call being
//   refused for it. For the connection, whose calls come from every thread that shares it: about 2 KB, on
//   the heap. Its cheap reads are counted instead on their thread's call word (DriverState::s_callSlots),
//   which they settle on the life once they found the mark clear after taking the word (EnterCallOnWord);
//   an end counts those words as calls, after setting its mark (the same handshake), and a read that finds
//   the mark set frees its word and enters as any call.

#include "ODBC/Driver/DriverState.h"
#include "Support/PlatformAbstraction/Threading/ThreadShards.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

namespace Velmo::ODBC
{
// The calls of both types:
// - EnterCall(isAdmittedWhileEnding): a call enters: true and counted unless an end holds the mark. While one
//   does, the call is admitted only when in_isAdmittedWhileEnding() says so (a poll), asked after the count
//   is taken, so that an end that confirmed before the count was taken has already seen what the call would
//   find; otherwise false, and nothing stays counted.
// - LeaveCall(): a call that entered returns, on the thread it entered on.
// - TryBeginEnd(ownCalls): marks the life ending when no call but the end's own (in_ownCalls) is under way,
//   nor another end; false otherwise.
// - IsUndisturbed(ownCalls): asked by an end that holds the mark, after its own checks: whether no call was
//   admitted since.
// - FinishEnd(): the end returned (succeeded or failed): calls are taken again.
class OneWordLife
{
  public:
    OneWordLife() = default;
    OneWordLife(const OneWordLife&) = delete;
    OneWordLife& operator=(const OneWordLife&) = delete;

    template <class TIsAdmitted> bool EnterCall(TIsAdmitted&& in_isAdmittedWhileEnding) noexcept
    {
        if (0 == (m_word.fetch_add(1) & ENDING))
            return true;
        if (in_isAdmittedWhileEnding())
            return true;
        m_word.fetch_sub(1);
        return false;
    }
    bool EnterCall() noexcept
    {
        return EnterCall([]() noexcept { return false; });
    }
    void LeaveCall() noexcept { m_word.fetch_sub(1); }

    bool TryBeginEnd(std::uint32_t in_ownCalls = 0) noexcept
    {
        std::uint32_t idle = in_ownCalls;
        return m_word.compare_exchange_strong(idle, in_ownCalls | ENDING);
    }
    bool IsUndisturbed(std::uint32_t in_ownCalls = 0) const noexcept
    {
        return (in_ownCalls | ENDING) == m_word.load();
    }
    void FinishEnd() noexcept { m_word.fetch_and(~ENDING); }

  private:
    static constexpr std::uint32_t ENDING = 0x80000000u;

    // The count and the mark.
    std::atomic<std::uint32_t> m_word{0};
};

class PerThreadLife
{
  public:
    PerThreadLife() : m_counts(std::make_unique<Counts>()) {}
    PerThreadLife(const PerThreadLife&) = delete;
    PerThreadLife& operator=(const PerThreadLife&) = delete;

    template <class TIsAdmitted> bool EnterCall(TIsAdmitted&& in_isAdmittedWhileEnding) noexcept
    {
        const std::size_t slot = m_counts->m_calls.Enter();
        std::uint8_t ending = m_counts->m_ending.load();
        if (NOT_ENDING == ending)
            return true;
        // An end still summing has counted this call or will decide without it: wait for its decision.
        while (TRYING == ending)
        {
            std::this_thread::yield();
            ending = m_counts->m_ending.load();
        }
        if (NOT_ENDING == ending)
            return true;
        if (in_isAdmittedWhileEnding())
            return true;
        m_counts->m_calls.Leave(slot);
        return false;
    }
    bool EnterCall() noexcept
    {
        return EnterCall([]() noexcept { return false; });
    }
    // Left on this thread's slot, where the call entered.
    void LeaveCall() noexcept { m_counts->m_calls.Leave(Support::GetThreadSlot()); }

    // A call that took its thread's call word (Support::CallSlots::TryTake on DriverState::s_callSlots,
    // in_slot) enters: true, the word settled on this life, when no end holds or tries the mark; false
    // otherwise, the word left to the caller, which frees it and enters as any call (EnterCall).
    bool EnterCallOnWord(std::size_t in_slot) noexcept
    {
        if (NOT_ENDING != m_counts->m_ending.load())
            return false;
        DriverState::s_callSlots.Settle(in_slot, GetCallWordValue());
        return true;
    }
    // The call that entered on its word returns.
    static void LeaveCallOnWord(std::size_t in_slot) noexcept { DriverState::s_callSlots.Free(in_slot); }

    bool TryBeginEnd(std::uint32_t in_ownCalls = 0) noexcept
    {
        std::uint8_t idle = NOT_ENDING;
        if (!m_counts->m_ending.compare_exchange_strong(idle, TRYING))
            return false;
        if (in_ownCalls == CountCalls())
        {
            m_counts->m_ending.store(MARKED);
            return true;
        }
        m_counts->m_ending.store(NOT_ENDING);
        return false;
    }
    bool IsUndisturbed(std::uint32_t in_ownCalls = 0) const noexcept
    {
        return (MARKED == m_counts->m_ending.load()) && (in_ownCalls == CountCalls());
    }
    void FinishEnd() noexcept { m_counts->m_ending.store(NOT_ENDING); }

  private:
    // The mark: none; set while the end sums the count; held.
    static constexpr std::uint8_t NOT_ENDING = 0;
    static constexpr std::uint8_t TRYING = 1;
    static constexpr std::uint8_t MARKED = 2;

    // What a call on a thread's call word settles on: an even value, the life's own while it lasts.
    std::uintptr_t GetCallWordValue() const noexcept
    {
        return reinterpret_cast<std::uintptr_t>(m_counts.get());
    }
    // The calls counted, and those on call words.
    std::uint64_t CountCalls() const noexcept
    {
        return m_counts->m_calls.Sum() + DriverState::s_callSlots.Count(GetCallWordValue());
    }

    struct Counts
    {
        Support::ShardedCount m_calls;
        alignas(Support::SHARD_ALIGNMENT) std::atomic<std::uint8_t> m_ending{NOT_ENDING};
    };
    const std::unique_ptr<Counts> m_counts;
};

// The ending mark for a scope: tried by the constructor, cleared by the destructor unless it was given up
// (Abandon) or the object was destroyed meanwhile (Release).
template <class TLife> class HandleEnd
{
  public:
    // in_ownCalls: the calls on the object that the end itself holds (1 for a free, counted on the object it
    // frees).
    explicit HandleEnd(TLife& io_life, std::uint32_t in_ownCalls = 0) noexcept
        : m_life(&io_life), m_ownCalls(in_ownCalls), m_isMarked(io_life.TryBeginEnd(in_ownCalls))
    {
    }
    ~HandleEnd() { Abandon(); }
    HandleEnd(const HandleEnd&) = delete;
    HandleEnd& operator=(const HandleEnd&) = delete;

    // Whether no call was under way as the end began: it may go on to its own checks.
    bool IsMarked() const noexcept { return m_isMarked; }
    // After its own checks: whether the end holds the mark and no call was admitted since.
    bool IsConfirmed() const noexcept { return m_isMarked && m_life->IsUndisturbed(m_ownCalls); }
    // The end is refused: its mark is cleared now, before the refusal is told.
    void Abandon() noexcept
    {
        if (m_isMarked && (nullptr != m_life))
            m_life->FinishEnd();
        m_isMarked = false;
    }
    // The object is gone with its mark.
    void Release() noexcept { m_life = nullptr; }

  private:
    TLife* m_life;
    const std::uint32_t m_ownCalls;
    bool m_isMarked;
};
} // namespace Velmo::ODBC
