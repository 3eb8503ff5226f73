// The maps from handle values to objects: generated values and addresses, the inline lookup, the maps' lock,
// and the handle an object keeps.

#include "ODBC/Driver/HandleMap.h"
#include "ODBC/Driver/ObjectWithHandle.h"
#include "TestUtils/CaptureThrown.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace Velmo::ODBC::HandleMapTestFile
{
namespace
{
using namespace Support;

struct Object : ObjectWithHandle
{
    int m_handleSets = 0;
    void OnHandleSet() override { ++m_handleSets; }
};

TEST(HandleMapTest, AnExhaustedGeneratorRefusesAndGivenBackValuesComeAgain)
{
    HandleGenerator<void*> generator(2);
    GeneratedHandleMap<Object> map(&generator);
    Object a, b, c;
    const SQLHANDLE first = map.DoGenerateHandle(&a);
    const SQLHANDLE second = map.DoGenerateHandle(&b);
    EXPECT_EQ("TooManyHandles", TestUtils::Capture([&] { map.DoGenerateHandle(&c); }).key);
    EXPECT_EQ(&b, map.HandleToObject(second));
    map.RemoveHandle(first);
    EXPECT_EQ(nullptr, map.HandleToObject(first));
    EXPECT_EQ(first, map.DoGenerateHandle(&c));
    EXPECT_EQ(&c, map.HandleToObject(first));

    PointerHandleMap<Object> pointers;
    EXPECT_EQ(static_cast<SQLHANDLE>(&a), pointers.DoGenerateHandle(&a));
    EXPECT_EQ(&a, pointers.HandleToObject(&a));
    EXPECT_EQ(nullptr, pointers.HandleToObject(&b));

    // The inline lookup through the base, on both kinds: the function runs on the object found, and only
    // then.
    const auto findInline = [](HandleMap<Object>& io_map, SQLHANDLE in_handle, Object* in_expected)
    {
        std::vector<Object*> seen;
        EXPECT_EQ(in_expected,
                  io_map.FindInline(in_handle, [&](Object& io_object) { seen.push_back(&io_object); }));
        EXPECT_EQ((nullptr == in_expected) ? std::vector<Object*>{} : std::vector<Object*>{in_expected},
                  seen);
    };
    findInline(map, first, &c);
    findInline(map, second, &b);
    findInline(map, reinterpret_cast<SQLHANDLE>(3), nullptr);
    findInline(map, nullptr, nullptr);
    findInline(pointers, &a, &a);
    findInline(pointers, &b, nullptr);

    pointers.RemoveHandle(&a);
    EXPECT_EQ(nullptr, pointers.HandleToObject(&a));
    findInline(pointers, &a, nullptr);
}

// A writer holds a map's lock only while no reader of any slot does, and the readers of every slot wait for
// it; readers do not wait for each other, but a waiting writer keeps new readers out (no code looks a handle
// up while it holds a lookup).
TEST(HandleMapTest, AWriterExcludesEveryReaderAndAWaitingWriterKeepsNewReadersOut)
{
    PointerHandleMap<Object> map;
    Support::ShardedLock& lock = map.GetLock();
    std::atomic<int> readersInside{0};
    std::atomic<bool> isWriterInside{false};
    std::atomic<long> violations{0};
    std::atomic<long> writes{0};
    std::atomic<bool> isOver{false};
    std::thread writer(
        [&]
        {
            for (int i = 0; i < 100; ++i)
            {
                std::unique_lock<Support::ShardedLock> exclusive(lock);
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
    std::vector<std::thread> readers;
    for (std::size_t i = 0; i < Support::THREAD_SLOT_COUNT + 4; ++i)
    {
        readers.emplace_back(
            [&]
            {
                while (!isOver.load())
                {
                    {
                        Support::ShardedSharedLock shared(lock);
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
    }
    writer.join();
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(0, violations.load());
    EXPECT_EQ(100, writes.load());

    // One thread holds the lock shared and a writer waits for it: a new reader waits for the writer, which
    // gets in once the holder has left; then the reader.
    std::promise<void> held;
    std::promise<void> release;
    std::thread holder(
        [&]
        {
            Support::ShardedSharedLock shared(lock);
            held.set_value();
            release.get_future().wait_for(std::chrono::seconds(10));
        });
    held.get_future().wait();
    std::atomic<bool> isWriterDone{false};
    std::thread waitingWriter(
        [&]
        {
            std::unique_lock<Support::ShardedLock> exclusive(lock);
            isWriterDone = true;
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    auto otherReader = std::async(std::launch::async,
                                  [&]
                                  {
                                      Support::ShardedSharedLock shared(lock);
                                      return isWriterDone.load();
                                  });
    EXPECT_EQ(std::future_status::timeout, otherReader.wait_for(std::chrono::milliseconds(100)));
    EXPECT_FALSE(isWriterDone.load());
    release.set_value();
    holder.join();
    waitingWriter.join();
    EXPECT_TRUE(isWriterDone.load());
    ASSERT_EQ(std::future_status::ready, otherReader.wait_for(std::chrono::seconds(5)));
    EXPECT_TRUE(otherReader.get());
}

TEST(HandleMapDeathTest, ASetHandleMustBeOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Object object;
    EXPECT_DEATH(object.SetHandle(GetUnsetHandle()), "Can't set SQL_INVALID_HANDLE as handle value.");
    object.SetHandle(reinterpret_cast<SQLHANDLE>(5));
    EXPECT_EQ(1, object.m_handleSets);
}
} // namespace
} // namespace Velmo::ODBC::HandleMapTestFile
