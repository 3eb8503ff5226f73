#include "Support/PlatformAbstraction/Threading/ThreadShards.h"

#include "ThreadingTestUtils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace Velmo::Support::ThreadShardsTestFile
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

TEST(ThreadShardsTest, ThreadsAliveTogetherTakeSlotsOfTheirOwnAndKeepThem)
{
    std::mutex mutex;
    std::set<std::size_t> shards;
    std::atomic<std::size_t> arrived{0};
    std::atomic<bool> isStable{true};
    OnThreads(THREAD_SLOT_COUNT,
              [&](std::size_t)
              {
                  const std::size_t shard = GetThreadSlot();
                  ++arrived;
                  while (arrived.load() < THREAD_SLOT_COUNT)
                      std::this_thread::yield();
                  if (shard != GetThreadSlot())
                      isStable = false;
                  std::lock_guard<std::mutex> lock(mutex);
                  shards.insert(shard);
              });
    EXPECT_TRUE(isStable.load());
    EXPECT_EQ(THREAD_SLOT_COUNT, shards.size());
    for (std::size_t shard : shards)
        EXPECT_LT(shard, THREAD_SLOT_COUNT);
}

// More threads than slots, all inside at once: threads share slots, and the count stays exact.
TEST(ThreadShardsTest, CountIsZeroOnlyOnceEveryThreadLeftEvenWhenThreadsShareSlots)
{
    ShardedCount count;
    EXPECT_TRUE(count.IsZero());
    constexpr std::size_t THREADS = THREAD_SLOT_COUNT + 16;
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

// The same handshake on call words, with calls on more threads than there are words: a call that takes its
// word reads the flag and settles on a value when it finds it clear (else frees the word); a call whose word
// is taken is counted instead. The end sets the flag, then counts the words settled on the value (waiting for
// the unsettled ones) and the count; when both read zero, no call is inside until the flag is cleared. Both
// kinds of call get in, and every word is free at the end.
TEST(ThreadShardsTest, AnEndThatCountsTheCallWordsNeverMeetsACallThatSawTheFlagClear)
{
    static CallSlots words;
    constexpr std::uintptr_t VALUE = 2;
    ShardedCount count;
    std::atomic<bool> isEnding{false};
    std::atomic<bool> isEnded{false};
    std::atomic<bool> isOver{false};
    std::atomic<long> insideWhileEnded{0};
    std::atomic<long> onWords{0};
    std::atomic<long> counted{0};
    constexpr std::size_t CALLERS = THREAD_SLOT_COUNT + 4;
    std::thread end(
        [&]
        {
            for (int round = 0; (round < 200) || ((counted.load() < 100) && (round < 20000)); ++round)
            {
                const long before = onWords.load() + counted.load();
                while (onWords.load() + counted.load() < before + 20)
                    std::this_thread::yield();
                isEnding.store(true);
                if ((0 == words.Count(VALUE)) && count.IsZero())
                {
                    isEnded.store(true);
                    for (int i = 0; i < 50; ++i)
                        std::this_thread::yield();
                    isEnded.store(false);
                }
                isEnding.store(false);
            }
            isOver = true;
        });
    OnThreads(CALLERS,
              [&](std::size_t)
              {
                  while (!isOver.load())
                  {
                      const std::size_t slot = GetThreadSlot();
                      if (words.TryTake(slot))
                      {
                          if (!isEnding.load())
                          {
                              words.Settle(slot, VALUE);
                              for (int i = 0; i < 8; ++i)
                              {
                                  if (isEnded.load())
                                      ++insideWhileEnded;
                              }
                              ++onWords;
                          }
                          words.Free(slot);
                      }
                      else
                      {
                          const std::size_t shard = count.Enter();
                          if (!isEnding.load())
                          {
                              for (int i = 0; i < 8; ++i)
                              {
                                  if (isEnded.load())
                                      ++insideWhileEnded;
                              }
                              ++counted;
                          }
                          count.Leave(shard);
                      }
                      std::this_thread::yield();
                  }
              });
    end.join();
    EXPECT_EQ(0, insideWhileEnded.load());
    EXPECT_LT(0, onWords.load());
    EXPECT_LT(0, counted.load());
    EXPECT_TRUE(words.IsZero());
    EXPECT_TRUE(count.IsZero());
}

// A writer holds the lock only while no reader of any slot does, and readers of every slot wait for it;
// readers do not wait for each other; the writer is not starved by readers that keep coming.
TEST(ThreadShardsTest, AWriterExcludesTheReadersOfEverySlotAndReadersShareTheLock)
{
    ShardedLock lock;
    std::atomic<int> readersInside{0};
    std::atomic<bool> isWriterInside{false};
    std::atomic<long> violations{0};
    std::atomic<long> writes{0};
    std::atomic<bool> isOver{false};
    constexpr std::size_t READERS = THREAD_SLOT_COUNT + 4;
    std::thread writer(
        [&]
        {
            for (int i = 0; i < 100; ++i)
            {
                std::unique_lock<ShardedLock> exclusive(lock);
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
                          ShardedSharedLock shared(lock);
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
    EXPECT_EQ(100, writes.load());

    // One thread holds the lock shared; another takes it shared meanwhile, on its own slot or on the same.
    Gate held;
    Gate done;
    std::thread holder(
        [&]
        {
            ShardedSharedLock shared(lock);
            held.Open();
            done.WaitFor(std::chrono::seconds(10));
        });
    held.Wait();
    std::atomic<bool> isTaken{false};
    std::thread other(
        [&]
        {
            ShardedSharedLock shared(lock);
            isTaken = true;
        });
    other.join();
    done.Open();
    holder.join();
    EXPECT_TRUE(isTaken.load());
}

// Spins about in_pauses short pauses.
void Spin(unsigned in_pauses)
{
    for (unsigned i = 0; i < in_pauses; ++i)
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
}

// A wait that spins, and lets other threads run once it has spun a while (the cores may be fewer than the
// threads, or busy).
void YieldAfter(int in_spins)
{
    if (in_spins < 1000)
        Spin(1);
    else
        std::this_thread::yield();
}

// The handshake itself. Round after round, the writer and a reader start at the same moment (each after a
// pause of its own that varies from round to round, so that the two sides meet at every offset): the writer
// sets its bit and reads the count, a reader counts itself in and reads the bit. Whoever gets in stays a
// moment and checks that the other side is not inside (the checks sequentially consistent too, so that two
// holders inside at once are seen by at least one of them). A release store of the writer's bit, or a reader
// that reads the bit before it counts itself, lets a reader in beside the writer within some thousands of
// rounds on two cores; the rounds are bounded by count and by time.
TEST(ThreadShardsTest, TheHandshakeKeepsEveryReaderOutWhileTheWriterHolds)
{
    ShardedLock lock;
    // One reader beside the writer: each side waits for the other's round by spinning, which more threads
    // than cores would turn into waits for the scheduler. The many-threads case is the test above.
    constexpr std::size_t readers = 1;
    constexpr long ROUNDS = 2000000;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    std::atomic<int> readersInside{0};
    std::atomic<bool> isWriterInside{false};
    std::atomic<long> violations{0};
    std::atomic<long> round{0};
    std::atomic<std::size_t> done{0};
    std::atomic<long> readerEntries{0};
    std::atomic<bool> isOver{false};
    long rounds = 0;
    std::thread writer(
        [&]
        {
            unsigned seed = 1;
            for (rounds = 1; (rounds <= ROUNDS) && (0 == violations.load()); ++rounds)
            {
                if ((0 == rounds % 256) && (std::chrono::steady_clock::now() > deadline))
                    break;
                seed = seed * 1103515245u + 12345u;
                round.store(rounds);
                Spin((seed >> 16) % 64);
                lock.lock();
                isWriterInside.store(true);
                Spin(32);
                if (0 != readersInside.load())
                    ++violations;
                isWriterInside.store(false);
                lock.unlock();
                // The readers finish the round before the next begins.
                for (int spins = 0; done.load() < readers * static_cast<std::size_t>(rounds); ++spins)
                    YieldAfter(spins);
            }
            isOver = true;
        });
    OnThreads(readers,
              [&](std::size_t in_index)
              {
                  unsigned seed = 7 + static_cast<unsigned>(in_index);
                  long seen = 0;
                  long entries = 0;
                  for (;;)
                  {
                      long now = round.load();
                      for (int spins = 0; (now == seen) && !isOver.load(std::memory_order_relaxed); ++spins)
                      {
                          YieldAfter(spins);
                          now = round.load();
                      }
                      if (now == seen)
                          break;
                      seen = now;
                      seed = seed * 1103515245u + 12345u;
                      Spin((seed >> 16) % 64);
                      const std::size_t slot = lock.lock_shared();
                      readersInside.fetch_add(1);
                      Spin(32);
                      if (isWriterInside.load())
                          ++violations;
                      readersInside.fetch_sub(1);
                      lock.unlock_shared(slot);
                      ++entries;
                      ++done;
                  }
                  readerEntries += entries;
              });
    writer.join();
    std::printf("[ handshake ] %ld rounds, %zu readers, %ld reader entries\n", rounds - 1, readers,
                readerEntries.load());
    EXPECT_EQ(0, violations.load());
    EXPECT_GT(rounds, 1);
}

// A writer that waits for a reader keeps new readers out; when it leaves, the readers that waited for it get
// in before the next writer, which waits for them in turn.
TEST(ThreadShardsTest, TheReadersThatWaitedForAWriterGoInBeforeTheNextWriter)
{
    ShardedLock lock;
    Gate held;
    Gate releaseHolder;
    std::thread holder(
        [&]
        {
            ShardedSharedLock shared(lock);
            held.Open();
            releaseHolder.WaitFor(std::chrono::seconds(10));
        });
    held.Wait();
    std::atomic<int> order{0};
    std::atomic<int> firstWriterDone{0};
    std::atomic<int> lateReaderIn{0};
    std::atomic<int> secondWriterIn{0};
    Gate releaseFirst;
    std::thread firstWriter(
        [&]
        {
            std::unique_lock<ShardedLock> exclusive(lock);
            releaseFirst.WaitFor(std::chrono::seconds(10));
            firstWriterDone = ++order;
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Gate releaseLate;
    std::thread lateReader(
        [&]
        {
            ShardedSharedLock shared(lock);
            lateReaderIn = ++order;
            releaseLate.WaitFor(std::chrono::seconds(10));
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The late reader waits for the first writer, itself waiting for the holder.
    EXPECT_EQ(0, lateReaderIn.load());
    releaseHolder.Open();
    holder.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(0, lateReaderIn.load());
    // A second writer comes while the first holds: it goes in after the late reader, once that one left.
    std::thread secondWriter(
        [&]
        {
            std::unique_lock<ShardedLock> exclusive(lock);
            secondWriterIn = ++order;
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    releaseFirst.Open();
    firstWriter.join();
    for (int i = 0; (i < 1000) && (0 == lateReaderIn.load()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(0, secondWriterIn.load());
    releaseLate.Open();
    lateReader.join();
    secondWriter.join();
    EXPECT_EQ(1, firstWriterDone.load());
    EXPECT_EQ(2, lateReaderIn.load());
    EXPECT_EQ(3, secondWriterIn.load());
}

#ifndef NDEBUG
// A thread that holds the lock shared and waits to write it would wait for itself: debug builds stop there.
TEST(ThreadShardsDeathTest, AThreadThatHoldsTheLockSharedMustNotWaitToWriteIt)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ShardedLock lock;
    EXPECT_DEATH(
        {
            ShardedSharedLock shared(lock);
            lock.lock();
        },
        "waits to write a sharded lock it holds shared");
}
#endif
} // namespace
} // namespace Velmo::Support::ThreadShardsTestFile
