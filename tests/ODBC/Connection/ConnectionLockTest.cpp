// The two locks that keep new shared holders out while an exclusive holder waits, the connection lock and the
// transaction gate: shared holders run together, an exclusive holder waits for them and keeps them out while
// it runs, a waiting exclusive holder keeps new shared holders out (reads or statements that keep coming
// never starve a change or an end). The connection lock besides: the exclusive holder takes it again in
// either mode, and no shared holder ever sees a change half made. Each wait is bounded.

#include "ODBC/Connection/ConnectionLock.h"
#include "ODBC/Connection/TransactionGate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace ConnectionLockTestFile
{
namespace
{
using Velmo::ODBC::ConnectionLock;
using Velmo::ODBC::ExclusiveConnectionLock;
using Velmo::ODBC::ExclusiveTransactionGateLock;
using Velmo::ODBC::SharedConnectionLock;
using Velmo::ODBC::SharedTransactionGateLock;
using Velmo::ODBC::TransactionGate;
using namespace std::chrono_literals;

// Whether the future is ready within the time.
template <class T> bool IsDoneWithin(std::future<T>& in_future, std::chrono::milliseconds in_time)
{
    return std::future_status::ready == in_future.wait_for(in_time);
}

// Each lock's scopes.
template <class TLock> struct LockScopes;
template <> struct LockScopes<ConnectionLock>
{
    using Shared = SharedConnectionLock;
    using Exclusive = ExclusiveConnectionLock;
};
template <> struct LockScopes<TransactionGate>
{
    using Shared = SharedTransactionGateLock;
    using Exclusive = ExclusiveTransactionGateLock;
};

template <class TLock> class WriterPreferringLockTest : public testing::Test
{
};
struct LockNames
{
    template <class TLock> static std::string GetName(int)
    {
        return std::is_same_v<TLock, ConnectionLock> ? "ConnectionLock" : "TransactionGate";
    }
};
using Locks = testing::Types<ConnectionLock, TransactionGate>;
TYPED_TEST_SUITE(WriterPreferringLockTest, Locks, LockNames);

TYPED_TEST(WriterPreferringLockTest, SharedHoldersRunTogetherAndAnExclusiveHolderWaitsForThemAll)
{
    TypeParam lock;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> inside{0};
    const auto hold = [&]
    {
        typename LockScopes<TypeParam>::Shared shared(lock);
        ++inside;
        released.wait();
        --inside;
    };
    std::future<void> first = std::async(std::launch::async, hold);
    std::future<void> second = std::async(std::launch::async, hold);
    for (int i = 0; (i < 500) && (inside.load() < 2); ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(2, inside.load());

    std::future<int> change = std::async(std::launch::async,
                                         [&]
                                         {
                                             typename LockScopes<TypeParam>::Exclusive exclusive(lock);
                                             return inside.load();
                                         });
    EXPECT_FALSE(IsDoneWithin(change, 200ms));
    release.set_value();
    ASSERT_TRUE(IsDoneWithin(change, 5000ms));
    EXPECT_EQ(0, change.get());
    first.get();
    second.get();
}

TYPED_TEST(WriterPreferringLockTest, AWaitingExclusiveHolderKeepsNewSharedHoldersOutUntilItIsDone)
{
    TypeParam lock;
    std::promise<void> releaseShared;
    std::future<void> sharedReleased = releaseShared.get_future();
    std::promise<void> sharedIn;
    std::future<void> isSharedIn = sharedIn.get_future();
    std::future<void> holder = std::async(std::launch::async,
                                          [&]
                                          {
                                              typename LockScopes<TypeParam>::Shared shared(lock);
                                              sharedIn.set_value();
                                              sharedReleased.wait();
                                          });
    isSharedIn.wait();

    std::atomic<bool> isChangeDone{false};
    std::promise<void> releaseChange;
    std::future<void> changeReleased = releaseChange.get_future();
    std::future<void> change = std::async(std::launch::async,
                                          [&]
                                          {
                                              typename LockScopes<TypeParam>::Exclusive exclusive(lock);
                                              changeReleased.wait();
                                              isChangeDone = true;
                                          });
    std::this_thread::sleep_for(100ms);
    // A read that comes while the change waits enters only after the change.
    std::future<bool> late = std::async(std::launch::async,
                                        [&]
                                        {
                                            typename LockScopes<TypeParam>::Shared shared(lock);
                                            return isChangeDone.load();
                                        });
    EXPECT_FALSE(IsDoneWithin(late, 200ms));
    releaseShared.set_value();
    holder.get();
    EXPECT_FALSE(IsDoneWithin(late, 200ms));
    releaseChange.set_value();
    ASSERT_TRUE(IsDoneWithin(change, 5000ms));
    ASSERT_TRUE(IsDoneWithin(late, 5000ms));
    EXPECT_TRUE(late.get());
}

// A disconnect closes the cursors of its statements, whose closes take the lock again; a read on the thread
// that holds it exclusive deepens that hold. Another thread gets in only once every hold is left.
TEST(ConnectionLockTest, TheExclusiveHolderTakesItAgainInEitherModeAndOthersWaitForItsLastHold)
{
    ConnectionLock lock;
    std::future<bool> other;
    {
        ExclusiveConnectionLock outer(lock);
        {
            ExclusiveConnectionLock again(lock);
            SharedConnectionLock read(lock);
        }
        other = std::async(std::launch::async, [&] { SharedConnectionLock shared(lock); return true; });
        EXPECT_FALSE(IsDoneWithin(other, 200ms));
        {
            SharedConnectionLock read(lock);
        }
        EXPECT_FALSE(IsDoneWithin(other, 100ms));
    }
    ASSERT_TRUE(IsDoneWithin(other, 5000ms));
    EXPECT_TRUE(other.get());
    ExclusiveConnectionLock after(lock);
}

// Readers on four threads check a pair of values that a writer changes one after the other under the lock
// held exclusive: no reader ever sees one changed without the other, and the writer is not starved. The
// writer starts once every reader is reading and goes on until readers got in between its changes, so that
// the check runs however the threads are scheduled.
TEST(ConnectionLockTest, NoSharedHolderSeesAChangeHalfMade)
{
    ConnectionLock lock;
    long first = 0;
    long second = 0;
    std::atomic<bool> isOver{false};
    std::atomic<int> started{0};
    std::atomic<long> reads{0};
    std::atomic<long> torn{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i)
    {
        readers.emplace_back(
            [&]
            {
                ++started;
                while (!isOver.load())
                {
                    SharedConnectionLock shared(lock);
                    if (first != second)
                        ++torn;
                    ++reads;
                }
            });
    }
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while ((started.load() < 4) && (std::chrono::steady_clock::now() < deadline))
        std::this_thread::sleep_for(1ms);
    const long readsBefore = reads.load();
    long change = 0;
    while (((change < 50) || (reads.load() - readsBefore < 200)) && (std::chrono::steady_clock::now() < deadline))
    {
        {
            ExclusiveConnectionLock exclusive(lock);
            ++change;
            first = change;
            std::this_thread::yield();
            second = change;
        }
        std::this_thread::yield();
    }
    const long readsDuring = reads.load() - readsBefore;
    isOver = true;
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(0, torn.load());
    EXPECT_LE(200, readsDuring);
    EXPECT_LE(50, change);
    EXPECT_EQ(change, second);
}
} // namespace
} // namespace ConnectionLockTestFile
