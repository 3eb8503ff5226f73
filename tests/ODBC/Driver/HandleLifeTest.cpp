// The life of a handle's object against its calls: what an end's mark refuses and admits, what a refused call
// or a refused end leaves behind, and an end that confirms against a poll admitted after its mark.

#include "ODBC/Driver/HandleLife.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace Velmo::ODBC
{
namespace
{
const auto POLL = []() noexcept { return true; };

TEST(HandleLifeTest, AnEndIsMarkedOnlyWithoutCallsAndRefusesNewCallsUntilItFinishes)
{
    HandleLife life;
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

TEST(HandleLifeTest, APollIsAdmittedDuringAnEndWhichThenRefuses)
{
    HandleLife life;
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

TEST(HandleLifeTest, AFreeToleratesItsOwnCallOnly)
{
    HandleLife life;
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
TEST(HandleLifeTest, AConfirmedEndNeverOverlapsACall)
{
    HandleLife life;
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
                }
            });
    }
    int confirmed = 0;
    for (int i = 0; i < 20000; ++i)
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
} // namespace
} // namespace Velmo::ODBC
