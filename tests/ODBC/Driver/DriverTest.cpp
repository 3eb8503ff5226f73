#include "ODBC/Driver/Driver.h"

#include "DSI/DSIEnvironment.h"
#include "DSI/DSIMessageSource.h"
#include "DSI/IConnection.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Driver/HandleMap.h"
#include "ODBC/ODBCTestSupport.h"
#include "Support/SingletonWrapperT.h"
#include "TestUtils/CaptureThrown.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace Velmo::ODBC
{
namespace
{
using namespace Support;
using ODBCTest::DriverScope;

std::uintptr_t Value(SQLHANDLE in_handle)
{
    return reinterpret_cast<std::uintptr_t>(in_handle);
}

SQLHANDLE AllocConnection(Environment* io_environment)
{
    SQLHANDLE handle = nullptr;
    EXPECT_EQ(SQL_SUCCESS,
              io_environment->SQLAllocHandle(SQL_HANDLE_DBC, io_environment->GetHandle(), &handle));
    return handle;
}

TEST(DriverTest, ValidatedHandlesAreSmallNumbersSharedByAllKinds)
{
    DriverScope scope("EnableODBCHandleValidation=1\n");
    Environment* environment = scope.AllocEnvironment(SQL_OV_ODBC3);
    Driver* driver = Driver::GetDriverUnlocked();
    EXPECT_EQ(1u, Value(environment->GetHandle()));
    const SQLHANDLE second = AllocConnection(environment);
    const SQLHANDLE third = AllocConnection(environment);
    const SQLHANDLE fourth = AllocConnection(environment);
    EXPECT_EQ((std::vector<std::uintptr_t>{2, 3, 4}),
              (std::vector<std::uintptr_t>{Value(second), Value(third), Value(fourth)}));

    // Wrong kind, never handed out, null.
    EXPECT_EQ(nullptr, driver->GetStatement(second));
    EXPECT_EQ(nullptr, driver->GetEnvironment(second));
    EXPECT_EQ(nullptr, driver->GetDescriptor(second));
    EXPECT_EQ(nullptr, driver->GetConnection(reinterpret_cast<SQLHANDLE>(1000)));
    EXPECT_EQ(nullptr, driver->GetConnection(nullptr));
    ASSERT_NE(nullptr, driver->GetConnection(third));
    EXPECT_EQ(third, driver->GetConnection(third)->GetHandle());

    // A freed handle is found no more; freed values come back oldest first.
    EXPECT_EQ(SQL_SUCCESS, environment->SQLFreeHandle(SQL_HANDLE_DBC, third));
    EXPECT_EQ(nullptr, driver->GetConnection(third));
    EXPECT_EQ(SQL_SUCCESS, environment->SQLFreeHandle(SQL_HANDLE_DBC, second));
    EXPECT_EQ(third, AllocConnection(environment));
    EXPECT_EQ(second, AllocConnection(environment));
}

TEST(DriverTest, AddressHandlesOfObjectsThatAreGoneAreRefused)
{
    DriverScope scope;
    Environment* environment = scope.AllocEnvironment(SQL_OV_ODBC3);
    Driver* driver = Driver::GetDriverUnlocked();
    EXPECT_EQ(static_cast<SQLHANDLE>(environment), environment->GetHandle());
    const SQLHANDLE connection = AllocConnection(environment);
    EXPECT_EQ(static_cast<SQLHANDLE>(driver->GetConnection(connection)), connection);

    int foreign = 0;
    EXPECT_EQ(nullptr, driver->GetConnection(&foreign));
    EXPECT_EQ(nullptr, driver->GetEnvironment(connection));
    EXPECT_EQ(SQL_SUCCESS, environment->SQLFreeHandle(SQL_HANDLE_DBC, connection));
    EXPECT_EQ(nullptr, driver->GetConnection(connection));
}

TEST(DriverTest, AnEnvironmentTakesTheHandlesOfItsConnectionsAlong)
{
    for (const char* validation : {"EnableODBCHandleValidation=1\n", "EnableODBCHandleValidation=0\n"})
    {
        SCOPED_TRACE(validation);
        // The descriptors' lock, which outlives them.
        CriticalSection descriptorLock;
        DriverScope scope(validation);
        const SQLHANDLE kept = scope.AllocEnvironment();
        Environment* environment = scope.AllocEnvironment(SQL_OV_ODBC3);
        const std::vector<SQLHANDLE> connections = {AllocConnection(environment),
                                                    AllocConnection(environment)};
        // Each connection holds an explicit application descriptor, destroyed along with it.
        std::vector<SQLHANDLE> descriptors;
        for (SQLHANDLE handle : connections)
        {
            Connection* connection = Driver::GetDriverUnlocked()->GetConnection(handle);
            AppDescriptor* descriptor = new AppDescriptor(
                SharedPtr<IMessageSource>(connection->GetDSIConnection()->GetMessageSource()),
                connection->GetLog(), false, &descriptorLock, connection);
            connection->AddExplicitAppDescriptor(descriptor);
            descriptors.push_back(Driver::GetDriverUnlocked()->RegisterAppDescriptor(descriptor));
            EXPECT_EQ(descriptor, Driver::GetDriverUnlocked()->GetAppDescriptor(descriptors.back()));
        }
        const SQLHANDLE freed = environment->GetHandle();
        EXPECT_EQ(SQL_SUCCESS, scope.FreeEnvironment(freed));
        for (SQLHANDLE connection : connections)
            EXPECT_EQ(nullptr, Driver::GetDriverUnlocked()->GetConnection(connection));
        for (SQLHANDLE descriptor : descriptors)
            EXPECT_EQ(nullptr, Driver::GetDriverUnlocked()->GetAppDescriptor(descriptor));
        EXPECT_NE(nullptr, Driver::GetDriverUnlocked()->GetEnvironment(kept));
        AutoPtr<Driver> unused;
        EXPECT_EQ(SQL_INVALID_HANDLE, Driver::GetDriverUnlocked()->FreeEnvironment(freed, unused));
    }
}

TEST(DriverTest, TheLastEnvironmentTakesTheDriverAlongAndTheNextStartsAfresh)
{
    DriverScope scope("EnableODBCHandleValidation=1\n");
    const SQLHANDLE first = scope.AllocEnvironment();
    const SQLHANDLE second = scope.AllocEnvironment();
    EXPECT_EQ(2u, Value(second));
    EXPECT_EQ(SQL_SUCCESS, scope.FreeEnvironment(first));
    EXPECT_TRUE(Driver::HasDriver());
    EXPECT_EQ(SQL_SUCCESS, scope.FreeEnvironment(second));
    EXPECT_FALSE(Driver::HasDriver());
    EXPECT_FALSE(Support::SingletonWrapperT<ConnectionState2>::HasInstance());
    EXPECT_EQ(1u, Value(scope.AllocEnvironment()));
}

TEST(DriverTest, TheDriverTellsTheDSIEnvironmentItsClientAndReadsItsSwitches)
{
    DriverScope scope("DisableOdbcAsyncExecution=1\nSqlGetDataCanBeCancelledOrRunAsynchronously=yes\n",
                      {{"DriverProperty.29", "0"}});
    Environment* environment = scope.GetEnvironment(scope.AllocEnvironment());
    const AttributeData* client =
        environment->GetDSIEnvironment()->GetProperty(DSI::DSI_ENV_CLIENT_INTERFACE);
    EXPECT_EQ(ATTR_UINT16, client->GetAttributeType());
    EXPECT_EQ(DSI::DSI_CLIENT_ODBC, client->GetUInt16Value());
    EXPECT_TRUE(Driver::s_asyncExecutionDisabled.load());
    EXPECT_TRUE(Driver::s_sqlGetDataCancelableOrAsync.load());
    EXPECT_FALSE(Driver::s_skipConnectionLock.load());
    EXPECT_NE(nullptr, Driver::GetDriverUnlocked()->GetSemantics());
    EXPECT_NE(nullptr, Driver::GetDriverUnlocked()->GetLog());
}

TEST(DriverTest, TheSwitchesHaveTheirDefaults)
{
    DriverScope scope;
    scope.AllocEnvironment();
    EXPECT_FALSE(Driver::s_asyncExecutionDisabled.load());
    EXPECT_FALSE(Driver::s_sqlGetDataCancelableOrAsync.load());
    EXPECT_TRUE(Driver::s_skipConnectionLock.load());
}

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

// A writer holds a map's lock only while no reader of any shard does, and the readers of every shard wait
// for it; readers never wait for each other, not even while a writer waits for one of them.
TEST(HandleMapTest, AWriterExcludesEveryReaderAndAWaitingWriterKeepsNoReaderOut)
{
    HandleMapLock lock;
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
                std::unique_lock<HandleMapLock> exclusive(lock);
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
    for (std::size_t i = 0; i < HandleMapLock::SHARD_COUNT + 4; ++i)
    {
        readers.emplace_back(
            [&]
            {
                while (!isOver.load())
                {
                    {
                        HandleMapReadLock shared(lock);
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

    // One thread holds the lock shared and a writer waits for it: another reader still gets in, and the
    // writer once the holder has left.
    std::promise<void> held;
    std::promise<void> release;
    std::thread holder(
        [&]
        {
            HandleMapReadLock shared(lock);
            held.set_value();
            release.get_future().wait_for(std::chrono::seconds(10));
        });
    held.get_future().wait();
    std::atomic<bool> isWriterDone{false};
    std::thread waitingWriter(
        [&]
        {
            std::unique_lock<HandleMapLock> exclusive(lock);
            isWriterDone = true;
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    auto otherReader = std::async(std::launch::async, [&] { HandleMapReadLock shared(lock); });
    EXPECT_EQ(std::future_status::ready, otherReader.wait_for(std::chrono::seconds(5)));
    EXPECT_FALSE(isWriterDone.load());
    release.set_value();
    holder.join();
    waitingWriter.join();
    EXPECT_TRUE(isWriterDone.load());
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
} // namespace Velmo::ODBC
