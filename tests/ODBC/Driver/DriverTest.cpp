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

namespace Velmo::ODBC::DriverTestFile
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
} // namespace
} // namespace Velmo::ODBC::DriverTestFile
