// The steering of the test DSI driver that the ODBC layer's tests rely on: the call log (in memory and in the
// file a driver switch names), sensitive values (user name and password) kept out of it, and the connection
// keys.

#include "TestDSIDriver/TestDriver.h"

#include "DSI/IConnection.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/ODBCTestSupport.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/PlatformAbstraction/Registry/RegistryTestUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Velmo::ODBC::TestDSIDriverTestFile
{
namespace
{
using namespace Support;
using ODBCTest::DriverScope;
using TestDSIDriver::TestConnection;
using TestDSIDriver::TestDSIDriverControl;

bool HasCall(const std::vector<std::string>& in_calls, const std::string& in_call)
{
    return in_calls.end() != std::find(in_calls.begin(), in_calls.end(), in_call);
}

TEST(TestDSIDriverTest, ConnectLogsTheSettingsWithoutSensitiveValuesAndAppliesTheConnectionKeys)
{
    RegistryTest::TempDirectory directory;
    const std::string callLog = directory.File("calls.log");
    DriverScope scope(std::string(), {{"CallLog", callLog}});
    Environment* environment = scope.AllocEnvironment(SQL_OV_ODBC3);
    SQLHANDLE handle = nullptr;
    ASSERT_EQ(SQL_SUCCESS, environment->SQLAllocHandle(SQL_HANDLE_DBC, environment->GetHandle(), &handle));
    auto* connection =
        dynamic_cast<TestConnection*>(Driver::GetDriverUnlocked()->GetConnection(handle)->GetDSIConnection());
    ASSERT_NE(nullptr, connection);

    DSI::DSIConnSettingRequestMap settings;
    settings[velmo_wstring(u"UID")] = Variant(velmo_wstring(u"ann"));
    settings[velmo_wstring(u"PWD")] = Variant(velmo_wstring(u"secret"));
    connection->Connect(settings);
    connection->Disconnect();

    settings[velmo_wstring(u"FailConnect")] = Variant(velmo_wstring(u"08001:no route"));
    SQLState state;
    std::string text;
    try
    {
        connection->Connect(settings);
        ADD_FAILURE() << "the connect did not fail";
    }
    catch (const ErrorException& e)
    {
        state = e.GetCustomState();
        text = e.GetMessageKeyOrText().GetAsUTF8();
    }
    EXPECT_STREQ("08001", state.GetState());
    EXPECT_EQ("no route", text);

    const std::vector<std::string> calls = TestDSIDriverControl::GetCalls();
    EXPECT_TRUE(HasCall(calls, "TestConnection::Connect PWD=*****;UID=*****"));
    EXPECT_TRUE(HasCall(calls, "TestConnection::Disconnect"));
    const std::string file = RegistryTest::ReadFile(callLog);
    EXPECT_NE(std::string::npos,
              file.find("TestConnection::Connect FailConnect=08001:no route;PWD=*****;UID=*****"));
    EXPECT_EQ(std::string::npos, file.find("secret"));
    EXPECT_EQ(std::string::npos, file.find("ann"));
}
} // namespace
} // namespace Velmo::ODBC::TestDSIDriverTestFile
