#include "Support/PlatformAbstraction/Threading/ThreadShards.h"

#include "ThreadingTestUtils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace Velmo::Support
{
namespace
{
using Gate = ::Velmo::Support::Test::Gate;

// Runs in_body on in_count threads and joins them.
template <class TBody> void OnThreads(std::size_t in_count, TBody in_body)
{
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < in_count; ++i)
        threads.emplace_back(in_body, i);
    for (std::thread& thread : threads)
        thread.join();
}

TEST(ThreadShardsTest, ThreadsAliveTogetherTakeShardsOfTheirOwnAndKeepThem)
{
    std::mutex mutex;
    std::set<std::size_t> shards;
    std::atomic<std::size_t> arrived{0};
    std::atomic<bool> isStable{true};
    OnThreads(THREAD_SHARD_COUNT,
              [&](std::size_t)
              {
                  const std::size_t shard = GetThreadShard();
                  ++arrived;
                  while (arrived.load() < THREAD_SHARD_COUNT)
                      std::this_thread::yield();
                  if (shard != GetThreadShard())
                      isStable = false;
                  std::lock_guard<std::mutex> lock(mutex);
                  shards.insert(shard);
              });
    EXPECT_TRUE(isStable.load());
    EXPECT_EQ(THREAD_SHARD_COUNT, shards.size());
    for (std::size_t shard : shards)
        EXPECT_LT(shard, THREAD_SHARD_COUNT);
}

// More threads than shards, all inside at once: threads share shards, and the count stays exact.
TEST(ThreadShardsTest, CountIsZeroOnlyOnceEveryThreadLeftEvenWhenThreadsShareShards)
{
    ShardedCount count;
    EXPECT_TRUE(count.IsZero());
    constexpr std::size_t THREADS = THREAD_SHARD_COUNT + 16;
    std::atomic<std::size_t> inside{0};
    std::atomic<std::size_t> leaving{0};
    std::atomic<bool> isZeroSeenWhileInside{false};
    Gate release;
    std::thread watcher(
        [&]
        {
            // Until the first thread leaves, every check must see a count.
            while (0 == leaving.load())
            {
                const std::size_t before = inside.load();
                if (count.IsZero() && (before > 0) && (0 == leaving.load()))
                    isZeroSeenWhileInside = true;
                std::this_thread::yield();
            }
        });
    std::thread releaser(
        [&]
        {
            while (inside.load() < THREADS)
                std::this_thread::yield();
            release.Open();
        });
    OnThreads(THREADS,
              [&](std::size_t)
              {
                  const std::size_t shard = count.Enter();
                  ++inside;
                  release.Wait();
                  ++leaving;
                  count.Leave(shard);
              });
    releaser.join();
    watcher.join();
    EXPECT_FALSE(isZeroSeenWhileInside.load());
    EXPECT_TRUE(count.IsZero());
}

// The handshake of the driver's last end against the calls: a call counts itself, then reads whether the
// driver is ready, and uses it only then; the end publishes not-ready, waits for the count to read zero, then
// destroys. Rounds of many threads calling while an end comes: no call ever finds the driver destroyed.
TEST(ThreadShardsTest, AnEndThatWaitsForZeroNeverMeetsACallThatSawReady)
{
    ShardedCount count;
    std::atomic<bool> isReady{false};
    std::atomic<bool> isDestroyed{false};
    std::atomic<bool> isOver{false};
    std::atomic<long> usedWhileDestroyed{0};
    std::atomic<long> admitted{0};
    constexpr std::size_t CALLERS = 6;
    std::thread end(
        [&]
        {
            for (int round = 0; round < 100; ++round)
            {
                isDestroyed.store(false);
                isReady.store(true);
                const long before = admitted.load();
                while (admitted.load() < before + 20)
                    std::this_thread::yield();
                isReady.store(false);
                while (!count.IsZero())
                    std::this_thread::yield();
                isDestroyed.store(true);
                // Give a call that slipped through the time to show itself.
                for (int i = 0; i < 50; ++i)
                    std::this_thread::yield();
            }
            isOver = true;
        });
    OnThreads(CALLERS,
              [&](std::size_t)
              {
                  while (!isOver.load())
                  {
                      const std::size_t shard = count.Enter();
                      if (isReady.load())
                      {
                          ++admitted;
                          for (int i = 0; i < 8; ++i)
                          {
                              if (isDestroyed.load())
                                  ++usedWhileDestroyed;
                          }
                      }
                      count.Leave(shard);
                      // A call refused once the end began comes back only later, as an application's would.
                      if (!isReady.load())
                          std::this_thread::yield();
                  }
              });
    end.join();
    EXPECT_EQ(0, usedWhileDestroyed.load());
    EXPECT_TRUE(count.IsZero());
}

// A writer holds the lock only while no reader of any shard does, and readers of every shard wait for it;
// readers do not wait for each other.
TEST(ThreadShardsTest, AWriterExcludesTheReadersOfEveryShardAndReadersShareTheLock)
{
    ShardedSharedMutex mutex;
    std::atomic<int> readersInside{0};
    std::atomic<bool> isWriterInside{false};
    std::atomic<long> violations{0};
    std::atomic<long> writes{0};
    std::atomic<bool> isOver{false};
    constexpr std::size_t READERS = ShardedSharedMutex::LOCK_SHARD_COUNT + 4;
    std::thread writer(
        [&]
        {
            for (int i = 0; i < 100; ++i)
            {
                std::unique_lock<ShardedSharedMutex> lock(mutex);
                isWriterInside = true;
                if (0 != readersInside.load())
                    ++violations;
                std::this_thread::yield();
                if (0 != readersInside.load())
                    ++violations;
                isWriterInside = false;
                ++writes;
            }
            isOver = true;
        });
    OnThreads(READERS,
              [&](std::size_t)
              {
                  while (!isOver.load())
                  {
                      {
                          ShardedSharedLock lock(mutex);
                          ++readersInside;
                          if (isWriterInside.load())
                              ++violations;
                          std::this_thread::yield();
                          if (isWriterInside.load())
                              ++violations;
                          --readersInside;
                      }
                      std::this_thread::yield();
                  }
              });
    writer.join();
    EXPECT_EQ(0, violations.load());
    EXPECT_GT(writes.load(), 0);

    // One thread holds the lock shared; another takes it shared meanwhile, on its own shard or on the same.
    Gate held;
    Gate done;
    std::thread holder(
        [&]
        {
            ShardedSharedLock lock(mutex);
            held.Open();
            done.WaitFor(std::chrono::seconds(10));
        });
    held.Wait();
    std::atomic<bool> isTaken{false};
    std::thread other(
        [&]
        {
            ShardedSharedLock lock(mutex);
            isTaken = true;
        });
    other.join();
    done.Open();
    holder.join();
    EXPECT_TRUE(isTaken.load());
}
} // namespace
} // namespace Velmo::Support
