#include "Support/SharedPtr.h"
#include "Support/ThreadSafeSharedObject.h"
#include "Support/UnsafeSharedObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <thread>
#include <vector>

namespace SharedObjectsTestFile
{
using namespace Velmo::Support;

namespace
{
// Counts its destructions; exposes the counter for the wrap test.
class Counted : public ThreadSafeSharedObject
{
  public:
    explicit Counted(std::atomic<int>* io_destroyed = nullptr) : m_destroyed(io_destroyed) {}
    ~Counted() override
    {
        if (m_destroyed)
            ++*m_destroyed;
    }
    void SetCount(std::uint32_t in_count) { m_refCount.store(in_count); }
    std::uint32_t Count() const { return m_refCount.load(); }

  private:
    std::atomic<int>* m_destroyed;
};

// Records OnFinalRelease calls instead of deleting.
class FinalReleaseProbe : public ThreadSafeSharedObject
{
  public:
    std::atomic<int> finalReleases{0};

  protected:
    void OnFinalRelease() override { ++finalReleases; }
};

class File : public UnsafeSharedObject
{
  public:
    explicit File(int* io_destroyed) : m_destroyed(io_destroyed) {}
    ~File() override { ++*m_destroyed; }
    std::uint32_t Count() const { return m_refCount; }

  private:
    int* m_destroyed;
};

TEST(ThreadSafeSharedObjectTest, LastReleaseDeletes)
{
    std::atomic<int> destroyed{0};
    auto* object = new Counted(&destroyed);
    EXPECT_EQ(0u, object->Count());
    EXPECT_EQ(1u, object->Retain());
    EXPECT_EQ(2u, object->Retain());
    EXPECT_EQ(1u, object->Release());
    EXPECT_EQ(0, destroyed.load());
    EXPECT_EQ(0u, object->Release());
    EXPECT_EQ(1, destroyed.load());
}

TEST(ThreadSafeSharedObjectTest, NeverSharedObjectMayBeDeletedDirectly)
{
    std::atomic<int> destroyed{0};
    delete new Counted(&destroyed);
    EXPECT_EQ(1, destroyed.load());
}

TEST(ThreadSafeSharedObjectTest, ConcurrentLastReleasesCallFinalReleaseOnce)
{
    // Two threads drop the last two references at the same moment, many times over.
    constexpr int ROUNDS = 5000;
    FinalReleaseProbe probes[ROUNDS];
    for (FinalReleaseProbe& probe : probes)
    {
        probe.Retain();
        probe.Retain();
    }
    std::barrier sync(2);
    auto release = [&]
    {
        for (FinalReleaseProbe& probe : probes)
        {
            sync.arrive_and_wait();
            probe.Release();
        }
    };
    std::thread a(release), b(release);
    a.join();
    b.join();
    for (int round = 0; round < ROUNDS; ++round)
        ASSERT_EQ(1, probes[round].finalReleases.load()) << "round " << round;
}

TEST(ThreadSafeSharedObjectTest, ManyThreadsRetainAndRelease)
{
    std::atomic<int> destroyed{0};
    SharedPtr<Counted> shared(new Counted(&destroyed));
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
    {
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < 10000; ++i)
                {
                    SharedPtr<Counted> copy(shared);
                    SharedPtr<Counted> other = copy;
                }
            });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(1u, shared->Count());
    EXPECT_EQ(0, destroyed.load());
    shared = nullptr;
    EXPECT_EQ(1, destroyed.load());
}

TEST(ThreadSafeSharedObjectDeathTest, RetainThatWrapsIsFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            Counted object;
            object.SetCount(4294967295u);
            object.Retain();
        },
        "Assertion Failed: m_refCount\\.fetch_add\\(1u, std::memory_order_relaxed\\) \\+ 1 != 0");
}

TEST(ThreadSafeSharedObjectDeathTest, DeletingWhileReferencedIsFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            auto* object = new Counted();
            object->Retain();
            delete object;
        },
        "Assertion Failed: !m_refCount\\.load\\(std::memory_order_relaxed\\)");
}

TEST(UnsafeSharedObjectTest, CountsAndDeletes)
{
    int destroyed = 0;
    {
        SharedPtr<File> a(new File(&destroyed));
        SharedPtr<File> b = a;
        EXPECT_EQ(2u, a->Count());
        b = nullptr;
        EXPECT_EQ(1u, a->Count());
        EXPECT_EQ(0, destroyed);
    }
    EXPECT_EQ(1, destroyed);
}

TEST(UnsafeSharedObjectDeathTest, DeletingWhileReferencedIsFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            int destroyed = 0;
            auto* object = new File(&destroyed);
            object->Retain();
            delete object;
        },
        "Assertion Failed: !m_refCount");
}

TEST(SharedPtrTest, NullRetainsAndReleasesNothing)
{
    SharedPtr<Counted> empty;
    SharedPtr<Counted> copy(empty);
    SharedPtr<Counted> fromNull(static_cast<Counted*>(nullptr));
    copy = fromNull;
    EXPECT_TRUE(copy.IsNull());
    EXPECT_EQ(nullptr, copy.Get());
    EXPECT_FALSE(copy);
}

TEST(SharedPtrTest, CopyMoveAndReplace)
{
    std::atomic<int> destroyed{0};
    auto* first = new Counted(&destroyed);
    auto* second = new Counted(&destroyed);
    SharedPtr<Counted> a(first);
    SharedPtr<Counted> b(a);
    EXPECT_EQ(2u, first->Count());
    EXPECT_EQ(a, b);

    SharedPtr<Counted> c(std::move(b));
    EXPECT_TRUE(b.IsNull());
    EXPECT_EQ(2u, first->Count());

    a = a; // self-assignment keeps the reference
    EXPECT_EQ(2u, first->Count());
    a = second;
    EXPECT_EQ(1u, first->Count());
    EXPECT_EQ(1u, second->Count());

    c = std::move(a); // c releases first, takes second without a count change
    EXPECT_EQ(1, destroyed.load());
    EXPECT_EQ(1u, second->Count());
    EXPECT_EQ(second, c.Get());
    EXPECT_EQ(second, c.operator->());
    c.Reset();
    EXPECT_EQ(2, destroyed.load());
}

TEST(SharedPtrTest, ResetToTheHeldObjectKeepsItAlive)
{
    std::atomic<int> destroyed{0};
    auto* object = new Counted(&destroyed);
    SharedPtr<Counted> p(object);
    p.Reset(object);
    p = object;
    EXPECT_EQ(0, destroyed.load());
    EXPECT_EQ(1u, object->Count());
}
} // namespace
} // namespace SharedObjectsTestFile
