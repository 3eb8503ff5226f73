#include "Support/Include/ThreadSafeLazy.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace ThreadSafeLazyTestFile
{
using namespace Velmo::Support;

namespace
{
struct Widget
{
    static inline std::atomic<int> destroyed{0};
    Widget() : payload{1, 2, 3, 4, 5, 6, 7, 8} {}
    ~Widget() { ++destroyed; }
    int payload[8];
};

class WidgetHolder : public ThreadSafeLazy<Widget, WidgetHolder, AutoPtr_DefaultDeallocator<Widget>>
{
  public:
    std::atomic<int> creations{0};
    std::atomic<int> failuresLeft{0};

  protected:
    Widget* DoCreateInstance() override
    {
        ++creations;
        // Hold the lock a while so that every first caller arrives before the instance exists.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (failuresLeft > 0)
        {
            --failuresLeft;
            throw std::runtime_error("creation failed");
        }
        return new Widget;
    }
};

struct Factory
{
    int value;
};

struct Made
{
    int value;
};

class MadeHolder : public ThreadSafeLazy<const Made, MadeHolder, NonDeleter<const Made>, Factory>
{
  public:
    Made storage{0};

  protected:
    const Made* DoCreateInstance(const Factory* in_factory) override
    {
        VELMO_ASSERT(in_factory);
        storage.value = in_factory->value;
        return &storage;
    }
};

class NullHolder : public ThreadSafeLazy<Widget, NullHolder, AutoPtr_DefaultDeallocator<Widget>>
{
  protected:
    Widget* DoCreateInstance() override { return nullptr; }
};

class NoHookHolder : public ThreadSafeLazy<Widget, NoHookHolder, AutoPtr_DefaultDeallocator<Widget>, Factory>
{
};

TEST(ThreadSafeLazyTest, ConcurrentFirstCallsCreateOnce)
{
    WidgetHolder holder;
    constexpr int THREADS = 8;
    std::barrier start(THREADS);
    std::vector<Widget*> seen(THREADS);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                start.arrive_and_wait();
                seen[t] = holder.GetInstance();
            });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(1, holder.creations.load());
    for (Widget* w : seen)
        EXPECT_EQ(seen[0], w);
    EXPECT_EQ(seen[0], holder.GetInstanceUnlocked());
}

// Readers that see the pointer through the unlocked first read must see the object's construction
// complete (acquire load paired with the release store). Meaningful under ThreadSanitizer and on weakly
// ordered processors; on x86 it still checks the result.
TEST(ThreadSafeLazyTest, PublishedInstanceIsFullyConstructed)
{
    for (int round = 0; round < 50; ++round)
    {
        struct Holder : ThreadSafeLazy<Widget, Holder, AutoPtr_DefaultDeallocator<Widget>>
        {
            Widget* DoCreateInstance() override { return new Widget; }
        } holder;
        std::atomic<bool> go{false};
        std::atomic<int> bad{0};
        std::vector<std::thread> readers;
        for (int t = 0; t < 4; ++t)
        {
            readers.emplace_back(
                [&]
                {
                    while (!go)
                    {
                    }
                    const Widget* w = holder.GetInstance();
                    for (int i = 0; i < 8; ++i)
                    {
                        if (w->payload[i] != i + 1)
                            ++bad;
                    }
                });
        }
        go = true;
        for (std::thread& t : readers)
            t.join();
        ASSERT_EQ(0, bad.load());
    }
}

TEST(ThreadSafeLazyTest, ThrowingHookLeavesTheHolderEmptyAndRetries)
{
    WidgetHolder holder;
    holder.failuresLeft = 1;
    EXPECT_THROW(holder.GetInstance(), std::runtime_error);
    EXPECT_EQ(1, holder.creations.load());
    // The lock was left: another thread can create now.
    std::thread other([&] { (void)holder.GetInstance(); });
    other.join();
    Widget* created = holder.GetInstance();
    EXPECT_NE(nullptr, created);
    EXPECT_EQ(2, holder.creations.load());
}

TEST(ThreadSafeLazyTest, DestructionAppliesTheDeleter)
{
    Widget::destroyed = 0;
    {
        WidgetHolder holder;
        holder.GetInstance();
    }
    EXPECT_EQ(1, Widget::destroyed.load());
    {
        WidgetHolder unused;
    }
    EXPECT_EQ(1, Widget::destroyed.load());
}

TEST(ThreadSafeLazyTest, TakenInstanceBelongsToTheCallerAndTheNextUseCreatesAgain)
{
    Widget::destroyed = 0;
    {
        WidgetHolder holder;
        EXPECT_FALSE(holder.HasInstance());
        EXPECT_EQ(nullptr, holder.TakeInstance());

        Widget* first = holder.GetInstance();
        EXPECT_TRUE(holder.HasInstance());
        AutoPtr<Widget> taken(holder.TakeInstance());
        EXPECT_EQ(first, taken.Get());
        EXPECT_FALSE(holder.HasInstance());
        EXPECT_EQ(0, Widget::destroyed.load());

        EXPECT_NE(nullptr, holder.GetInstance());
        EXPECT_EQ(2, holder.creations.load());
    }
    // The taken instance and the second one, each deleted once.
    EXPECT_EQ(2, Widget::destroyed.load());
}

TEST(ThreadSafeLazyTest, CreatorIsPassedToTheHook)
{
    MadeHolder holder;
    const Factory factory{42};
    const Made* made = holder.GetInstance(&factory);
    EXPECT_EQ(&holder.storage, made);
    EXPECT_EQ(42, made->value);
    const Factory other{7};
    EXPECT_EQ(made, holder.GetInstance(&other)); // created once
    EXPECT_EQ(42, holder.GetInstance()->value);
}

TEST(ThreadSafeLazyDeathTest, FatalCases)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            NullHolder holder;
            holder.GetInstance();
        },
        "Assertion Failed: result");
    EXPECT_DEATH(
        {
            WidgetHolder holder;
            holder.GetInstanceUnlocked();
        },
        "Assertion Failed: result");
    EXPECT_DEATH(
        {
            NoHookHolder holder;
            holder.GetInstance();
        },
        "Implement DoCreateInstance\\(\\) in your ThreadSafeLazy subclass");
    EXPECT_DEATH(
        {
            NoHookHolder holder;
            const Factory factory{1};
            holder.GetInstance(&factory);
        },
        "Implement DoCreateInstance\\(const TConcreteCreator\\*\\) in your ThreadSafeLazy subclass");
    EXPECT_DEATH(
        {
            MadeHolder holder;
            holder.GetInstance();
        },
        "Implement DoCreateInstance\\(\\) in your ThreadSafeLazy subclass");
}
} // namespace
} // namespace ThreadSafeLazyTestFile
