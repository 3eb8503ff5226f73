#include "ODBC/Connection/Connection.h"

#include "ODBC/Attributes/ConnectionAttributes.h"
#include "ODBC/Statement/Statement.h"
#include "ODBC/ODBCTestSupport.h"
#include "TestUtils/CaptureThrown.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Velmo::ODBC
{
namespace
{
using namespace Support;
using ODBCTest::DriverScope;
using ODBCTest::ReadDiagnostics;

class ConnectionTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Environment* environment = m_scope.AllocEnvironment(SQL_OV_ODBC3);
        SQLHANDLE handle = nullptr;
        ASSERT_EQ(SQL_SUCCESS,
                  environment->SQLAllocHandle(SQL_HANDLE_DBC, environment->GetHandle(), &handle));
        m_connection = Driver::GetDriverUnlocked()->GetConnection(handle);
    }

    DriverScope m_scope;
    Connection* m_connection = nullptr;
};

// The operations that are not carried out yet fail with a diagnostic; none pretends to succeed.
TEST_F(ConnectionTest, OperationsNotYetBuiltAnswerFuncNotSupported)
{
    SQLHANDLE handle = nullptr;
    SQLWCHAR text[8] = {};
    SQLSMALLINT length = 0;
    SQLINTEGER length32 = 0;
    SQLUSMALLINT supported = 0;
    std::vector<Variant> arguments;
    Connection& c = *m_connection;
    const std::vector<std::pair<std::string, std::function<SQLRETURN()>>> operations = {
        {"SQLAllocHandle", [&] { return c.SQLAllocHandle(SQL_HANDLE_STMT, c.GetHandle(), &handle); }},
        {"SQLBrowseConnectW", [&] { return c.SQLBrowseConnectW(text, 0, text, 8, &length); }},
        {"SQLConnectW", [&] { return c.SQLConnectW(text, 0, text, 0, text, 0); }},
        {"SQLDisconnect", [&] { return c.SQLDisconnect(); }},
        {"SQLDriverConnectW",
         [&] { return c.SQLDriverConnectW(nullptr, text, 0, text, 8, &length, SQL_DRIVER_NOPROMPT); }},
        {"SQLEndTran", [&] { return c.SQLEndTran(SQL_HANDLE_DBC, SQL_COMMIT); }},
        {"SQLExecDirectW", [&] { return c.SQLExecDirectW(nullptr, text, 0); }},
        {"SQLExecute", [&] { return c.SQLExecute(nullptr); }},
        {"SQLFreeHandle", [&] { return c.SQLFreeHandle(SQL_HANDLE_STMT, nullptr); }},
        {"SQLGetConnectAttr",
         [&] { return c.SQLGetConnectAttr(SQL_ATTR_AUTOCOMMIT, &length32, 0, nullptr); }},
        {"SQLGetFunctions", [&] { return c.SQLGetFunctions(SQL_API_ALL_FUNCTIONS, &supported); }},
        {"SQLGetInfoW", [&] { return c.SQLGetInfoW(SQL_DRIVER_NAME, text, 16, &length); }},
        {"SQLNativeSqlW", [&] { return c.SQLNativeSqlW(text, 0, text, 8, &length32); }},
        {"SQLSetConnectAttr", [&] { return c.SQLSetConnectAttr(SQL_ATTR_AUTOCOMMIT, nullptr, 0); }},
        {"ExecuteCatalogFunction", [&] { return c.ExecuteCatalogFunction(nullptr, 0, arguments); }},
    };
    for (const auto& [name, operation] : operations)
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(SQL_ERROR, operation());
        const std::vector<ODBCTest::DiagRecordText> records = ReadDiagnostics(c.GetDiagManager());
        ASSERT_EQ(1u, records.size());
        EXPECT_EQ("HYC00", records[0].m_sqlState);
    }
    EXPECT_EQ(nullptr, handle);
    {
        Statement statement(&c);
        EXPECT_EQ(&c, statement.GetParentConnection());
    }
    EXPECT_EQ("FuncNotSupported",
              TestUtils::Capture([&] { c.GetAttributes()->GetAttribute(SQL_ATTR_AUTOCOMMIT); }).key);
    EXPECT_EQ("InvalidAttrIdent",
              TestUtils::Capture([&] { c.GetAttributes()->GetCustomAttributeType(16384); }).key);
    EXPECT_FALSE(c.GetAttributes()->IsCustomAttribute(16384));
}

TEST_F(ConnectionTest, ChildrenAndCountersKeepTheirBooks)
{
    Connection& c = *m_connection;
    EXPECT_FALSE(c.HasStatements());
    EXPECT_EQ("InvalidStmt",
              TestUtils::Capture([&] { c.DeleteStatement(reinterpret_cast<Statement*>(&c)); }).key);
    EXPECT_EQ(
        "InvalidExplAppDesc",
        TestUtils::Capture([&] { c.DeleteExplicitAppDescriptor(reinterpret_cast<AppDescriptor*>(&c)); }).key);
    c.DeleteAllStatements();

    c.OnChildStatementStartAsync();
    c.OnChildStatementFinishAsync();
    c.OnChildStatementEnteringNeedData();
    c.OnChildStatementExitingNeedData();
    c.NotifyCursorOpened();
    EXPECT_TRUE(c.HasOpenCursors());
    c.NotifyCursorClosed();
    EXPECT_FALSE(c.HasOpenCursors());
    EXPECT_FALSE(c.IsConnected());
    EXPECT_FALSE(c.IsInTransaction());
    EXPECT_FALSE(c.SupportsTransactions());
    EXPECT_FALSE(c.HasRunningAsyncWork());
    EXPECT_EQ(nullptr, c.GetInfo(SQL_DRIVER_NAME));
    c.SetAsyncEnableForStatements(true);
    EXPECT_TRUE(c.GetAsyncEnable());
    {
        CancelableConnectionSection cancelable(c);
        NonCancelableConnectionSection nonCancelable(c);
    }
}

using ConnectionDeathTest = ConnectionTest;

TEST_F(ConnectionDeathTest, CountersNeverGoBelowZero)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(m_connection->OnChildStatementFinishAsync(), "no m_numChildStatementsInAsync is 0");
    EXPECT_DEATH(m_connection->OnChildStatementExitingNeedData(), "no m_numChildStatementsInNeedData is 0");
}
} // namespace
} // namespace Velmo::ODBC
