// The transaction gate of a connection: holders of the shared side run together, the exclusive side waits
// for them and keeps them out while it runs, and a waiting exclusive holder keeps new shared holders out, so
// that an end is not starved by statements that keep coming. Each wait is bounded.

#include "ODBC/Connection/TransactionGate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace
{
using Velmo::ODBC::ExclusiveTransactionGateLock;
using Velmo::ODBC::SharedTransactionGateLock;
using Velmo::ODBC::TransactionGate;
using namespace std::chrono_literals;

// Whether the future is ready within the time.
template <class T> bool IsDoneWithin(std::future<T>& in_future, std::chrono::milliseconds in_time)
{
    return std::future_status::ready == in_future.wait_for(in_time);
}

TEST(TransactionGateTest, SharedHoldersRunTogetherAndAnExclusiveHolderWaitsForThemAll)
{
    TransactionGate gate;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> inside{0};
    const auto hold = [&]
    {
        SharedTransactionGateLock lock(gate);
        ++inside;
        released.wait();
        --inside;
    };
    std::future<void> first = std::async(std::launch::async, hold);
    std::future<void> second = std::async(std::launch::async, hold);
    for (int i = 0; (i < 500) && (inside.load() < 2); ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(2, inside.load());

    std::future<int> end = std::async(std::launch::async,
                                      [&]
                                      {
                                          ExclusiveTransactionGateLock lock(gate);
                                          return inside.load();
                                      });
    EXPECT_FALSE(IsDoneWithin(end, 200ms));
    release.set_value();
    ASSERT_TRUE(IsDoneWithin(end, 5000ms));
    EXPECT_EQ(0, end.get());
    first.get();
    second.get();
}

TEST(TransactionGateTest, AWaitingExclusiveHolderKeepsNewSharedHoldersOutUntilItIsDone)
{
    TransactionGate gate;
    std::promise<void> releaseShared;
    std::future<void> sharedReleased = releaseShared.get_future();
    std::promise<void> sharedIn;
    std::future<void> isSharedIn = sharedIn.get_future();
    std::future<void> holder = std::async(std::launch::async,
                                          [&]
                                          {
                                              SharedTransactionGateLock lock(gate);
                                              sharedIn.set_value();
                                              sharedReleased.wait();
                                          });
    isSharedIn.wait();

    std::atomic<bool> isEndDone{false};
    std::promise<void> releaseEnd;
    std::future<void> endReleased = releaseEnd.get_future();
    std::future<void> end = std::async(std::launch::async,
                                       [&]
                                       {
                                           ExclusiveTransactionGateLock lock(gate);
                                           endReleased.wait();
                                           isEndDone = true;
                                       });
    std::this_thread::sleep_for(100ms);
    // A statement that comes while the end waits enters only after the end.
    std::future<bool> late = std::async(std::launch::async,
                                        [&]
                                        {
                                            SharedTransactionGateLock lock(gate);
                                            return isEndDone.load();
                                        });
    EXPECT_FALSE(IsDoneWithin(late, 200ms));
    releaseShared.set_value();
    holder.get();
    EXPECT_FALSE(IsDoneWithin(late, 200ms));
    releaseEnd.set_value();
    ASSERT_TRUE(IsDoneWithin(end, 5000ms));
    ASSERT_TRUE(IsDoneWithin(late, 5000ms));
    EXPECT_TRUE(late.get());
}
} // namespace
