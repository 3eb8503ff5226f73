#include "ODBC/Environment/Environment.h"

#include "DSI/DSIEnvironment.h"
#include "ODBC/Attributes/EnvironmentAttributes.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/ODBCTestSupport.h"
#include "Support/Security/ICredentials.h"
#include "TestUtils/CaptureThrown.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace Velmo::ODBC::EnvironmentTestFile
{
namespace
{
using namespace Support;
using ODBCTest::DriverScope;
using ODBCTest::ReadDiagnostics;
using ODBCTest::ReadStates;
using ODBCTest::TestDSIDriverControl;

SQLPOINTER Bits(std::uintptr_t in_value)
{
    return reinterpret_cast<SQLPOINTER>(in_value);
}

class EnvironmentTest : public ::testing::Test
{
  protected:
    Environment* NewEnvironment() { return m_scope.GetEnvironment(m_scope.AllocEnvironment()); }

    static SQLHANDLE AllocConnection(Environment* io_environment)
    {
        SQLHANDLE handle = nullptr;
        EXPECT_EQ(SQL_SUCCESS,
                  io_environment->SQLAllocHandle(SQL_HANDLE_DBC, io_environment->GetHandle(), &handle));
        return handle;
    }

    static SQLUINTEGER GetUInt(Environment* io_environment, SQLINTEGER in_attribute,
                               SQLRETURN in_expected = SQL_SUCCESS)
    {
        SQLUINTEGER value = 0xAAAAAAAA;
        EXPECT_EQ(in_expected, io_environment->SQLGetEnvAttr(in_attribute, &value, 0, nullptr));
        return value;
    }

    DriverScope m_scope;
};

TEST_F(EnvironmentTest, NothingButTheVersionBeforeTheVersionIsSet)
{
    Environment* environment = NewEnvironment();
    GetUInt(environment, SQL_ATTR_CONNECTION_POOLING, SQL_ERROR);
    EXPECT_EQ(std::vector<std::string>{"HY010"}, ReadStates(environment->GetDiagManager()));
    EXPECT_EQ(SQL_ERROR, environment->SQLSetEnvAttr(SQL_ATTR_CP_MATCH, Bits(1), 0));
    EXPECT_EQ(std::vector<std::string>{"HY010"}, ReadStates(environment->GetDiagManager()));
    // The version itself comes from the DSI environment.
    EXPECT_EQ(3u, GetUInt(environment, SQL_ATTR_ODBC_VERSION));

    EXPECT_EQ(SQL_SUCCESS, environment->SQLSetEnvAttr(SQL_ATTR_ODBC_VERSION, Bits(SQL_OV_ODBC3), 0));
    EXPECT_EQ(0u, GetUInt(environment, SQL_ATTR_CONNECTION_POOLING));
    EXPECT_EQ(SQL_SUCCESS, environment->SQLSetEnvAttr(SQL_ATTR_ODBC_VERSION, Bits(SQL_OV_ODBC3_80), 0));
    EXPECT_EQ(static_cast<std::int32_t>(SQL_OV_ODBC3_80), environment->GetDiagManager().GetODBCVersion());
    EXPECT_EQ(380u, GetUInt(environment, SQL_ATTR_ODBC_VERSION));
}

TEST_F(EnvironmentTest, ARefusedVersionIsKeptNowhere)
{
    Environment* environment = NewEnvironment();
    EXPECT_EQ(SQL_ERROR, environment->SQLSetEnvAttr(SQL_ATTR_ODBC_VERSION, Bits(4), 0));
    EXPECT_EQ(std::vector<std::string>{"HY024"}, ReadStates(environment->GetDiagManager()));
    EXPECT_EQ(3u, GetUInt(environment, SQL_ATTR_ODBC_VERSION));
    GetUInt(environment, SQL_ATTR_CP_MATCH, SQL_ERROR);
    EXPECT_EQ(std::vector<std::string>{"HY010"}, ReadStates(environment->GetDiagManager()));
}

TEST_F(EnvironmentTest, AttributesAreSetAndReadByTheirRules)
{
    Environment* environment = m_scope.AllocEnvironment(SQL_OV_ODBC3);
    struct Case
    {
        std::string m_name;
        SQLINTEGER m_attribute;
        SQLPOINTER m_value;
        SQLRETURN m_result;
        std::string m_state; // of the failure
    };
    const std::vector<Case> cases = {
        {"pooling", SQL_ATTR_CONNECTION_POOLING, Bits(SQL_CP_ONE_PER_DRIVER), SQL_SUCCESS, ""},
        {"match", SQL_ATTR_CP_MATCH, Bits(1), SQL_SUCCESS, ""},
        {"output NTS true", SQL_ATTR_OUTPUT_NTS, Bits(SQL_TRUE), SQL_SUCCESS, ""},
        {"output NTS false", SQL_ATTR_OUTPUT_NTS, Bits(SQL_FALSE), SQL_ERROR, "HYC00"},
        {"an attribute without a type", 5, Bits(1), SQL_ERROR, "HY000"},
        {"the driver manager encoding is read-only", SQL_ATTR_DRIVER_MANAGER_ENCODING, Bits(2), SQL_ERROR,
         "HY000"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        EXPECT_EQ(c.m_result, environment->SQLSetEnvAttr(c.m_attribute, c.m_value, 0));
        const std::vector<std::string> states = ReadStates(environment->GetDiagManager());
        EXPECT_EQ(c.m_state.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.m_state},
                  states);
    }
    EXPECT_EQ(SQL_CP_ONE_PER_DRIVER, GetUInt(environment, SQL_ATTR_CONNECTION_POOLING));
    EXPECT_EQ(1u, GetUInt(environment, SQL_ATTR_CP_MATCH));
    EXPECT_EQ(1u, GetUInt(environment, SQL_ATTR_OUTPUT_NTS));
    EXPECT_EQ(1u, GetUInt(environment, SQL_ATTR_DRIVER_MANAGER_ENCODING));
    EXPECT_EQ(SQL_NO_DATA, environment->SQLGetEnvAttr(5, nullptr, 0, nullptr));
    EXPECT_TRUE(ReadStates(environment->GetDiagManager()).empty());
}

TEST_F(EnvironmentTest, AStringAttributeIsCutToTheBufferWithAWarning)
{
    Environment* environment = m_scope.AllocEnvironment(SQL_OV_ODBC3);
    const SQLWCHAR key[] = {u'a', u'p', u'p', u'-', u'k', u'e', u'y', 0};
    EXPECT_EQ(SQL_SUCCESS,
              environment->SQLSetEnvAttr(SQL_ATTR_APPLICATION_KEY, const_cast<SQLWCHAR*>(key), SQL_NTS));
    std::array<SQLWCHAR, 8> buffer;
    SQLINTEGER length = 0;
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO,
              environment->SQLGetEnvAttr(SQL_ATTR_APPLICATION_KEY, buffer.data(), 8, &length));
    EXPECT_EQ(14, length);
    EXPECT_EQ("app", ODBCTest::ToUTF8(buffer.data()));
    EXPECT_EQ(std::vector<std::string>{"01004"}, ReadStates(environment->GetDiagManager()));
    EXPECT_EQ(SQL_SUCCESS, environment->SQLGetEnvAttr(SQL_ATTR_APPLICATION_KEY, buffer.data(), 16, &length));
    EXPECT_EQ("app-key", ODBCTest::ToUTF8(buffer.data()));
}

TEST_F(EnvironmentTest, ConnectionsMoveTheEnvironmentBetweenItsStates)
{
    Environment* environment = m_scope.AllocEnvironment(SQL_OV_ODBC2);
    // Freeing and ending transactions need a connection.
    EXPECT_EQ(SQL_ERROR, environment->SQLFreeHandle(SQL_HANDLE_DBC, environment->GetHandle()));
    EXPECT_EQ(std::vector<std::string>{"S1000"}, ReadStates(environment->GetDiagManager()));
    EXPECT_EQ(SQL_ERROR, environment->SQLEndTran(SQL_COMMIT));
    EXPECT_TRUE(ReadStates(environment->GetDiagManager()).empty());

    const SQLHANDLE first = AllocConnection(environment);
    const SQLHANDLE second = AllocConnection(environment);
    Connection* connection = Driver::GetDriverUnlocked()->GetConnection(first);
    ASSERT_NE(nullptr, connection);
    EXPECT_EQ(environment, connection->GetParentEnvironment());
    // The connection follows the environment's version.
    EXPECT_EQ(SQL_OV_ODBC2, connection->GetDiagManager().GetODBCVersion());

    EXPECT_EQ(SQL_ERROR, environment->SQLSetEnvAttr(SQL_ATTR_CP_MATCH, Bits(1), 0));
    EXPECT_EQ(std::vector<std::string>{"S1010"}, ReadStates(environment->GetDiagManager()));
    EXPECT_EQ(SQL_SUCCESS, environment->SQLEndTran(SQL_ROLLBACK));
    EXPECT_EQ(SQL_ERROR, environment->SQLEndTran(2));
    EXPECT_EQ(std::vector<std::string>{"S1012"}, ReadStates(environment->GetDiagManager()));
    EXPECT_EQ(SQL_ERROR, environment->SQLFreeHandle(SQL_HANDLE_DBC, environment->GetHandle()));
    EXPECT_EQ(std::vector<std::string>{"S1000"}, ReadStates(environment->GetDiagManager()));
    EXPECT_EQ(2u, environment->GetConnectionCount());

    EXPECT_EQ(SQL_SUCCESS, environment->SQLFreeHandle(SQL_HANDLE_DBC, first));
    EXPECT_EQ(SQL_SUCCESS, environment->SQLFreeHandle(SQL_HANDLE_DBC, second));
    EXPECT_EQ(SQL_SUCCESS, environment->SQLSetEnvAttr(SQL_ATTR_CP_MATCH, Bits(1), 0));
    EXPECT_FALSE(environment->HasRunningAsyncWork());
}

TEST_F(EnvironmentTest, OnlyConnectionsAreAllocatedOnAnEnvironment)
{
    Environment* environment = m_scope.AllocEnvironment(SQL_OV_ODBC3);
    SQLHANDLE handle = nullptr;
    EXPECT_EQ(SQL_ERROR, environment->SQLAllocHandle(SQL_HANDLE_STMT, environment->GetHandle(), &handle));
    const std::vector<ODBCTest::DiagRecordText> records = ReadDiagnostics(environment->GetDiagManager());
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ("HY000", records[0].m_sqlState);
    EXPECT_NE(std::string::npos, records[0].m_message.find("Only a connection handle can be allocated"))
        << records[0].m_message;
    EXPECT_EQ(0u, environment->GetConnectionCount());
    EXPECT_EQ(nullptr, handle);
}

TEST(EnvironmentCredentialsTest, TheDriverAsksForLocalCredentialsTheConnectionOwnsThem)
{
    struct Case
    {
        std::string m_credentials;
        std::string m_useLocal;
        std::string m_connectionCall;
    };
    const std::vector<Case> cases = {
        {"", "0", "TestConnection::TestConnection without credentials"},
        {"NoSecurityAPI", "1", "TestConnection::TestConnection without credentials"},
        {"Owned", "1", "TestConnection::TestConnection with credentials"},
        // The platform's own credentials are acquired only when used.
        {"", "1", "TestConnection::TestConnection with credentials"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_credentials + "/" + c.m_useLocal);
        DriverScope scope("", {{"TestCredentials", c.m_credentials}, {"DriverProperty.20", c.m_useLocal}});
        Environment* environment = scope.AllocEnvironment(SQL_OV_ODBC3);
        SQLHANDLE connection = nullptr;
        ASSERT_EQ(SQL_SUCCESS,
                  environment->SQLAllocHandle(SQL_HANDLE_DBC, environment->GetHandle(), &connection));
        EXPECT_EQ(SQL_SUCCESS, environment->SQLFreeHandle(SQL_HANDLE_DBC, connection));

        std::vector<std::string> calls = TestDSIDriverControl::GetCalls();
        EXPECT_NE(calls.end(), std::find(calls.begin(), calls.end(), c.m_connectionCall));
        if ("Owned" == c.m_credentials)
        {
            // The credentials outlive the DSI connection that borrowed them.
            auto connectionGone = std::find(calls.begin(), calls.end(), "TestConnection::~TestConnection");
            auto credentialsGone = std::find(calls.begin(), calls.end(), "TestCredentials::~TestCredentials");
            ASSERT_NE(calls.end(), credentialsGone);
            EXPECT_LT(connectionGone, credentialsGone);
        }
    }
}

TEST_F(EnvironmentTest, TransactionsNeedAConnectionThatSupportsThem)
{
    Environment* environment = m_scope.AllocEnvironment(SQL_OV_ODBC3);
    Connection* connection = Driver::GetDriverUnlocked()->GetConnection(AllocConnection(environment));
    EXPECT_EQ("TransNotSupported",
              TestUtils::Capture([&] { environment->BeginTransaction(connection); }).key);
    environment->EndTransaction(connection);
    EXPECT_FALSE(connection->IsInTransaction());
}
} // namespace
} // namespace Velmo::ODBC::EnvironmentTestFile
