// The life of a handle's object against its calls: what an end's mark refuses and admits, what a refused call
// or a refused end leaves behind, and an end that confirms against a poll admitted after its mark; each in
// both ways of counting (one word, and slots per thread), and calls on many threads against an end.

#include "ODBC/Driver/HandleLife.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <memory>
#include <semaphore>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace Velmo::ODBC::HandleLifeTestFile
{
namespace
{
const auto POLL = []() noexcept { return true; };

// Both ways of counting, with the same calls.
template <class TLife> class HandleLifeTest : public testing::Test
{
};

struct LifeNames
{
    template <class TLife> static std::string GetName(int)
    {
        return std::is_same_v<TLife, OneWordLife> ? "OneWord" : "PerThread";
    }
};
using Lives = testing::Types<OneWordLife, PerThreadLife>;
TYPED_TEST_SUITE(HandleLifeTest, Lives, LifeNames);

TYPED_TEST(HandleLifeTest, AnEndIsMarkedOnlyWithoutCallsAndRefusesNewCallsUntilItFinishes)
{
    TypeParam life;
    ASSERT_TRUE(life.EnterCall());
    // A call under way: the end is refused and leaves no mark.
    EXPECT_FALSE(life.TryBeginEnd());
    EXPECT_TRUE(life.EnterCall());
    life.LeaveCall();
    life.LeaveCall();

    ASSERT_TRUE(life.TryBeginEnd());
    // A second end is refused while the first holds the mark.
    EXPECT_FALSE(life.TryBeginEnd());
    // Refused calls keep no count: once the end finishes, a later end is still marked (and confirmed).
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(life.EnterCall());
    EXPECT_TRUE(life.IsUndisturbed());
    life.FinishEnd();
    EXPECT_TRUE(life.TryBeginEnd());
    EXPECT_TRUE(life.IsUndisturbed());
    life.FinishEnd();
    EXPECT_TRUE(life.EnterCall());
    life.LeaveCall();
}

TYPED_TEST(HandleLifeTest, APollIsAdmittedDuringAnEndWhichThenRefuses)
{
    TypeParam life;
    {
        HandleEnd end(life);
        ASSERT_TRUE(end.IsMarked());
        EXPECT_TRUE(end.IsConfirmed());
        // Asked only during an end, after the count is taken.
        bool isAsked = false;
        EXPECT_TRUE(life.EnterCall(
            [&]() noexcept
            {
                isAsked = true;
                return true;
            }));
        EXPECT_TRUE(isAsked);
        EXPECT_FALSE(end.IsConfirmed());
        // The refused end clears its mark at once: a call that comes during the refusal is taken.
        end.Abandon();
        EXPECT_TRUE(life.EnterCall());
        life.LeaveCall();
        life.LeaveCall();
    }
    // Nothing left behind: a new end is marked and confirmed.
    HandleEnd again(life);
    EXPECT_TRUE(again.IsMarked());
    EXPECT_TRUE(again.IsConfirmed());
    // Outside an end the admission is not asked.
    again.Abandon();
    bool isAsked = false;
    EXPECT_TRUE(life.EnterCall(
        [&]() noexcept
        {
            isAsked = true;
            return false;
        }));
    EXPECT_FALSE(isAsked);
    life.LeaveCall();
}

TYPED_TEST(HandleLifeTest, AFreeToleratesItsOwnCallOnly)
{
    TypeParam life;
    ASSERT_TRUE(life.EnterCall());
    {
        // Another call on the object: the free is refused.
        ASSERT_TRUE(life.EnterCall());
        HandleEnd refused(life, 1);
        EXPECT_FALSE(refused.IsMarked());
        EXPECT_FALSE(refused.IsConfirmed());
        life.LeaveCall();
    }
    {
        HandleEnd free(life, 1);
        ASSERT_TRUE(free.IsMarked());
        EXPECT_TRUE(free.IsConfirmed());
        EXPECT_FALSE(life.EnterCall());
        EXPECT_TRUE(life.EnterCall(POLL));
        EXPECT_FALSE(free.IsConfirmed());
        life.LeaveCall();
        EXPECT_TRUE(free.IsConfirmed());
    }
    // The destructor cleared the mark; the free's own call is still counted.
    EXPECT_FALSE(life.TryBeginEnd());
    life.LeaveCall();
    EXPECT_TRUE(life.TryBeginEnd());
    life.FinishEnd();
}

// Calls and ends on several threads: an end that is confirmed never sees a call under way until it finishes,
// and every mark and count is given back.
TYPED_TEST(HandleLifeTest, AConfirmedEndNeverOverlapsACall)
{
    TypeParam life;
    std::atomic<int> callsInside{0};
    std::atomic<int> overlaps{0};
    std::atomic<bool> isStopped{false};
    std::vector<std::thread> callers;
    for (int t = 0; t < 3; ++t)
    {
        callers.emplace_back(
            [&]
            {
                while (!isStopped.load())
                {
                    if (!life.EnterCall())
                        continue;
                    callsInside.fetch_add(1);
                    callsInside.fetch_sub(1);
                    life.LeaveCall();
                    std::this_thread::yield();
                }
            });
    }
    int confirmed = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (int i = 0; (i < 20000) || ((confirmed < 100) && (std::chrono::steady_clock::now() < deadline)); ++i)
    {
        HandleEnd end(life);
        if (!end.IsConfirmed())
            continue;
        ++confirmed;
        if (0 != callsInside.load())
            overlaps.fetch_add(1);
    }
    isStopped.store(true);
    for (std::thread& caller : callers)
        caller.join();
    EXPECT_EQ(0, overlaps.load());
    EXPECT_LT(0, confirmed);
    EXPECT_TRUE(life.TryBeginEnd());
    EXPECT_TRUE(life.IsUndisturbed());
}

// Calls held on many threads, more than a connection has slots for its threads, so that some share one: an
// end is refused while any one of them is under way (and leaves no mark behind), and marked once the last has
// left on its own thread. During the mark a call on another thread is refused, and a poll on another thread
// is admitted and keeps the end from confirming until it leaves.
TYPED_TEST(HandleLifeTest, AnEndSeesACallUnderWayOnAnyThread)
{
    constexpr int THREADS = 20;
    TypeParam life;
    std::latch entered(THREADS);
    std::atomic<int> admitted{0};
    std::vector<std::unique_ptr<std::binary_semaphore>> mayLeave;
    std::vector<std::unique_ptr<std::binary_semaphore>> hasLeft;
    std::vector<std::thread> callers;
    for (int t = 0; t < THREADS; ++t)
    {
        mayLeave.push_back(std::make_unique<std::binary_semaphore>(0));
        hasLeft.push_back(std::make_unique<std::binary_semaphore>(0));
    }
    for (int t = 0; t < THREADS; ++t)
    {
        callers.emplace_back(
            [&, t]
            {
                const bool isAdmitted = life.EnterCall();
                admitted.fetch_add(isAdmitted ? 1 : 0);
                entered.count_down();
                mayLeave[t]->acquire();
                if (isAdmitted)
                    life.LeaveCall();
                hasLeft[t]->release();
            });
    }
    entered.wait();
    ASSERT_EQ(THREADS, admitted.load());
    for (int t = 0; t < THREADS; ++t)
    {
        EXPECT_FALSE(life.TryBeginEnd()) << t << " calls have left";
        EXPECT_TRUE(life.EnterCall()) << t << " calls have left";
        life.LeaveCall();
        mayLeave[t]->release();
        hasLeft[t]->acquire();
    }
    for (std::thread& caller : callers)
        caller.join();

    HandleEnd end(life);
    ASSERT_TRUE(end.IsMarked());
    EXPECT_TRUE(end.IsConfirmed());
    std::thread([&] { EXPECT_FALSE(life.EnterCall()); }).join();
    EXPECT_TRUE(end.IsConfirmed());
    std::binary_semaphore pollEntered(0);
    std::binary_semaphore pollMayLeave(0);
    std::thread poll(
        [&]
        {
            EXPECT_TRUE(life.EnterCall(POLL));
            pollEntered.release();
            pollMayLeave.acquire();
            life.LeaveCall();
        });
    pollEntered.acquire();
    EXPECT_FALSE(end.IsConfirmed());
    pollMayLeave.release();
    poll.join();
    EXPECT_TRUE(end.IsConfirmed());
}
// Ends tried again and again while a call is under way, each refused: a call that comes meanwhile on another
// thread is never refused for them (an end that is refused changes no other call's answer).
TYPED_TEST(HandleLifeTest, EndsRefusedBesideACallRefuseNoOtherCall)
{
    TypeParam life;
    ASSERT_TRUE(life.EnterCall());
    std::atomic<bool> isOver{false};
    std::atomic<long> endsTried{0};
    std::thread ender(
        [&]
        {
            while (!isOver.load())
            {
                HandleEnd end(life);
                EXPECT_FALSE(end.IsMarked());
                ++endsTried;
            }
        });
    long calls = 0;
    long refused = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto now = start; (now < start + std::chrono::seconds(10)) &&
                           ((now < start + std::chrono::milliseconds(300)) || (endsTried.load() < 1000));
         now = std::chrono::steady_clock::now())
    {
        if (life.EnterCall())
            life.LeaveCall();
        else
            ++refused;
        ++calls;
    }
    isOver = true;
    ender.join();
    EXPECT_EQ(0, refused) << "of " << calls << " calls beside " << endsTried.load() << " refused ends";
    life.LeaveCall();
    EXPECT_TRUE(life.TryBeginEnd());
}

// A life counted per thread against calls admitted on their thread's call word (the cheap reads of a
// connection) beside calls counted in its slots, on more threads than there are words, so that some find
// their word taken and are counted the other way: an end that is confirmed never sees a call of either kind
// under way until it finishes; a call on a word that finds the mark set is refused there and enters as any
// call. Each kind of call is admitted many times, and every word and mark is given back.
TEST(PerThreadLifeTest, AConfirmedEndNeverOverlapsACallOnACallWord)
{
    constexpr int THREADS = static_cast<int>(Support::THREAD_SLOT_COUNT) + 4;
    PerThreadLife life;
    std::atomic<int> callsInside{0};
    std::atomic<int> overlaps{0};
    std::atomic<long> onWords{0};
    std::atomic<long> counted{0};
    std::atomic<bool> isStopped{false};
    std::vector<std::thread> callers;
    for (int t = 0; t < THREADS; ++t)
    {
        callers.emplace_back(
            [&]
            {
                while (!isStopped.load())
                {
                    const std::size_t slot = Support::GetThreadSlot();
                    bool isOnWord = DriverState::s_callSlots.TryTake(slot);
                    if (isOnWord && !life.EnterCallOnWord(slot))
                    {
                        DriverState::s_callSlots.Free(slot);
                        isOnWord = false;
                    }
                    if (!isOnWord && !life.EnterCall())
                        continue;
                    callsInside.fetch_add(1);
                    callsInside.fetch_sub(1);
                    if (isOnWord)
                    {
                        PerThreadLife::LeaveCallOnWord(slot);
                        ++onWords;
                    }
                    else
                    {
                        life.LeaveCall();
                        ++counted;
                    }
                    std::this_thread::yield();
                }
            });
    }
    int confirmed = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int i = 0; (i < 20000) || (((confirmed < 100) || (counted.load() < 100)) &&
                                    (std::chrono::steady_clock::now() < deadline));
         ++i)
    {
        HandleEnd end(life);
        if (!end.IsConfirmed())
            continue;
        ++confirmed;
        if (0 != callsInside.load())
            overlaps.fetch_add(1);
    }
    isStopped.store(true);
    for (std::thread& caller : callers)
        caller.join();
    EXPECT_EQ(0, overlaps.load());
    EXPECT_LT(0, confirmed);
    EXPECT_LT(0, onWords.load());
    EXPECT_LT(0, counted.load());
    EXPECT_TRUE(DriverState::s_callSlots.IsZero());
    EXPECT_TRUE(life.TryBeginEnd());
    EXPECT_TRUE(life.IsUndisturbed());
}

// A call settled on its word keeps every end of the life refused, without a mark left behind, and a call of
// another thread admitted; once it left, the end is marked, and a call on a word is then refused.
TEST(PerThreadLifeTest, AnEndIsRefusedWhileACallIsSettledOnItsWord)
{
    PerThreadLife life;
    std::binary_semaphore entered(0);
    std::binary_semaphore mayLeave(0);
    std::thread caller(
        [&]
        {
            const std::size_t slot = Support::GetThreadSlot();
            ASSERT_TRUE(DriverState::s_callSlots.TryTake(slot));
            EXPECT_TRUE(life.EnterCallOnWord(slot));
            entered.release();
            mayLeave.acquire();
            PerThreadLife::LeaveCallOnWord(slot);
        });
    entered.acquire();
    for (int i = 0; i < 3; ++i)
    {
        HandleEnd end(life);
        EXPECT_FALSE(end.IsMarked());
        EXPECT_TRUE(life.EnterCall());
        life.LeaveCall();
    }
    mayLeave.release();
    caller.join();
    HandleEnd end(life);
    ASSERT_TRUE(end.IsConfirmed());
    std::thread(
        [&]
        {
            const std::size_t slot = Support::GetThreadSlot();
            ASSERT_TRUE(DriverState::s_callSlots.TryTake(slot));
            EXPECT_FALSE(life.EnterCallOnWord(slot));
            DriverState::s_callSlots.Free(slot);
        })
        .join();
    EXPECT_TRUE(end.IsConfirmed());
}
} // namespace
} // namespace Velmo::ODBC::HandleLifeTestFile
