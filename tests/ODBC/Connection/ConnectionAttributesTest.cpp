// SQLSetConnectAttr and SQLGetConnectAttr on a connection of the test DSI driver: the attributes the layer
// keeps, those of the DSI connection, statement attributes set on the connection, and the autocommit setting
// against data sources with and without transactions.

#include "ConnectionTestSupport.h"

#include "ODBC/Connection/ConnectionTransactionManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace Velmo::ODBC::ConnectionTest::ConnectionAttributesTestFile
{
namespace AttributesTest
{
using namespace Support;

struct AttributeRow
{
    const char* m_name;
    SQLINTEGER m_attribute;
    SQLULEN m_value;
    SQLRETURN m_result;
    std::vector<std::string> m_states;
};

void SetEach(ConnectionScope& io_scope, const std::vector<AttributeRow>& in_rows)
{
    for (const AttributeRow& row : in_rows)
    {
        SCOPED_TRACE(row.m_name);
        EXPECT_EQ(row.m_result, io_scope.SetAttribute(row.m_attribute, row.m_value));
        EXPECT_EQ(row.m_states, io_scope.States());
    }
}

TEST(ConnectionAttributesTest, SettingAttributesOnAConnectedConnection)
{
    ConnectionScope scope;
    ASSERT_EQ(SQL_SUCCESS, scope.DriverConnect("DRIVER=x"));
    SetEach(scope,
            {
                {"asynchronous statements on", SQL_ATTR_ASYNC_ENABLE, SQL_ASYNC_ENABLE_ON, SQL_SUCCESS, {}},
                {"asynchronous statements 2", SQL_ATTR_ASYNC_ENABLE, 2, SQL_ERROR, {"HY024"}},
                {"metadata id 2", SQL_ATTR_METADATA_ID, 2, SQL_ERROR, {"HY024"}},
                {"metadata id on", SQL_ATTR_METADATA_ID, SQL_TRUE, SQL_SUCCESS, {}},
                {"read-only", SQL_ATTR_AUTO_IPD, SQL_TRUE, SQL_ERROR, {"HY092"}},
                {"read-only statement attribute", SQL_ATTR_ROW_NUMBER, 1, SQL_ERROR, {"HY092"}},
                {"a cursor type there is not",
                 SQL_ATTR_CURSOR_TYPE,
                 SQL_CURSOR_STATIC,
                 SQL_SUCCESS_WITH_INFO,
                 {"01S02"}},
                {"a concurrency there is not",
                 SQL_ATTR_CONCURRENCY,
                 SQL_CONCUR_LOCK,
                 SQL_SUCCESS_WITH_INFO,
                 {"01S02"}},
                {"a concurrency ODBC does not define", SQL_ATTR_CONCURRENCY, 9, SQL_ERROR, {"HY024"}},
                {"a statement attribute", SQL_ATTR_QUERY_TIMEOUT, 5, SQL_SUCCESS, {}},
                {"descriptor of an ODBC 3 application", SQL_ATTR_APP_ROW_DESC, 0, SQL_ERROR, {"HY092"}},
                {"translation refused by the driver", SQL_ATTR_TRANSLATE_OPTION, 1, SQL_ERROR, {"HY092"}},
                {"packet size while connected", SQL_ATTR_PACKET_SIZE, 512, SQL_ERROR, {"HY011"}},
                {"an attribute nobody knows", 16384, 1, SQL_ERROR, {"HY092"}},
                {"reset 2", SQL_ATTR_RESET_CONNECTION, 2, SQL_ERROR, {"HY024"}},
                {"access mode read-only", SQL_ATTR_ACCESS_MODE, SQL_MODE_READ_ONLY, SQL_SUCCESS, {}},
                {"access mode 7", SQL_ATTR_ACCESS_MODE, 7, SQL_ERROR, {"HY024"}},
            });
    EXPECT_EQ(SQL_ASYNC_ENABLE_ON, scope.Get().GetAsyncEnable() ? SQL_ASYNC_ENABLE_ON : SQL_ASYNC_ENABLE_OFF);
    EXPECT_EQ(5u, scope.GetIntegerAttribute(SQL_ATTR_QUERY_TIMEOUT));
    EXPECT_EQ(static_cast<SQLUINTEGER>(SQL_MODE_READ_ONLY), scope.GetIntegerAttribute(SQL_ATTR_ACCESS_MODE));
    SQLRETURN result = SQL_SUCCESS;
    scope.GetIntegerAttribute(SQL_ATTR_CURSOR_TYPE, &result);
    EXPECT_EQ(SQL_ERROR, result);

    // SQL_ATTR_ASYNC_ENABLE is a native unsigned value: 8 bytes.
    unsigned char buffer[16];
    std::fill(std::begin(buffer), std::end(buffer), 0xAA);
    SQLINTEGER length = 0;
    ASSERT_EQ(SQL_SUCCESS, scope.Get().SQLGetConnectAttr(SQL_ATTR_ASYNC_ENABLE, buffer, 0, &length));
    EXPECT_EQ(8, length);
    EXPECT_EQ(0xAA, buffer[8]);
    SQLULEN asyncEnable = 0;
    std::memcpy(&asyncEnable, buffer, sizeof(asyncEnable));
    EXPECT_EQ(static_cast<SQLULEN>(SQL_ASYNC_ENABLE_ON), asyncEnable);

    for (SQLINTEGER attribute : {SQL_ATTR_RESET_CONNECTION, SQL_ATTR_ANSI_APP, 16384})
    {
        SCOPED_TRACE(attribute);
        scope.GetIntegerAttribute(attribute, &result);
        EXPECT_EQ(SQL_ERROR, result);
        EXPECT_EQ(std::vector<std::string>{"HY092"}, scope.States());
    }
}

TEST(ConnectionAttributesTest, AValueTheDataSourceReplacesIsStoredWithAWarning)
{
    ConnectionScope scope;
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, scope.SetAttribute(SQL_ATTR_PACKET_SIZE, 5000));
    EXPECT_EQ(std::vector<std::string>{"01S02"}, scope.States());
    EXPECT_EQ(1000u, scope.GetIntegerAttribute(SQL_ATTR_PACKET_SIZE));
    EXPECT_EQ(SQL_SUCCESS, scope.SetAttribute(SQL_ATTR_PACKET_SIZE, 800));
    EXPECT_EQ(800u, scope.GetIntegerAttribute(SQL_ATTR_PACKET_SIZE));
}

TEST(ConnectionAttributesTest, ResetPutsTheLayersAttributesBack)
{
    ConnectionScope scope;
    ASSERT_EQ(SQL_SUCCESS, scope.DriverConnect("DRIVER=x"));
    ASSERT_EQ(SQL_SUCCESS, scope.SetAttribute(SQL_ATTR_METADATA_ID, SQL_TRUE));
    ASSERT_EQ(SQL_SUCCESS, scope.SetAttribute(SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE, SQL_ASYNC_DBC_ENABLE_ON));
    EXPECT_TRUE(scope.Get().IsAsyncEnabled());
    ASSERT_EQ(SQL_SUCCESS, scope.SetAttribute(SQL_ATTR_RESET_CONNECTION, SQL_RESET_CONNECTION_YES));
    EXPECT_TRUE(HasCallStartingWith("TestConnection::DoReset"));
    EXPECT_EQ(0u, scope.GetIntegerAttribute(SQL_ATTR_METADATA_ID));
    EXPECT_EQ(0u, scope.GetIntegerAttribute(SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE));
}

TEST(ConnectionAttributesTest, AsynchronousModesNeedTheirCapability)
{
    struct Row
    {
        const char* m_name;
        std::map<std::string, std::string> m_switches;
        std::string m_iniLines;
        SQLINTEGER m_odbcVersion;
        SQLINTEGER m_attribute;
        SQLRETURN m_result;
        std::vector<std::string> m_states;
    };
    const Row rows[] = {
        {"statements, driver without asynchronous mode",
         {{"DriverProperty.2", "0"}},
         "",
         SQL_OV_ODBC3_80,
         SQL_ATTR_ASYNC_ENABLE,
         SQL_ERROR,
         {"HYC00"}},
        {"statements, asynchronous execution disabled driver-wide",
         {},
         "DisableOdbcAsyncExecution=1\n",
         SQL_OV_ODBC3_80,
         SQL_ATTR_ASYNC_ENABLE,
         SQL_ERROR,
         {"HYC00"}},
        {"statements", {}, "", SQL_OV_ODBC3_80, SQL_ATTR_ASYNC_ENABLE, SQL_SUCCESS, {}},
        {"connection, driver without it",
         {{"DriverProperty.28", "0"}},
         "",
         SQL_OV_ODBC3_80,
         SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE,
         SQL_ERROR,
         {"HYC00"}},
        {"connection, an ODBC 3.0 application",
         {},
         "",
         SQL_OV_ODBC3,
         SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE,
         SQL_ERROR,
         {"HY092"}},
        {"connection", {}, "", SQL_OV_ODBC3_80, SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE, SQL_SUCCESS, {}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.m_name);
        ConnectionScope scope(row.m_switches, row.m_odbcVersion, row.m_iniLines);
        EXPECT_EQ(row.m_result, scope.SetAttribute(row.m_attribute, 1));
        EXPECT_EQ(row.m_states, scope.States());
        EXPECT_EQ((SQL_SUCCESS == row.m_result) ? 1u : 0u, scope.GetIntegerAttribute(row.m_attribute));
    }
}

TEST(ConnectionAttributesTest, AnOdbc2ApplicationSetsDescriptorAttributesOnTheConnection)
{
    ConnectionScope scope(Switches(), SQL_OV_ODBC2);
    EXPECT_EQ(SQL_SUCCESS, scope.SetAttribute(SQL_ATTR_APP_ROW_DESC, 0));
}

TEST(ConnectionAttributesTest, TranslationAttributesWhenTheDriverAcceptsThem)
{
    ConnectionScope scope(Switches{{"DriverProperty.37", "1"}});
    ASSERT_EQ(SQL_SUCCESS, scope.DriverConnect("DRIVER=x"));
    std::u16string empty;
    std::u16string library = Wide("/usr/lib/translate.so");
    EXPECT_EQ(SQL_ERROR, scope.Get().SQLSetConnectAttr(SQL_ATTR_TRANSLATE_LIB, WidePointer(library), 0));
    EXPECT_EQ(std::vector<std::string>{"HY024"}, scope.States());
    EXPECT_EQ(SQL_ERROR, scope.Get().SQLSetConnectAttr(SQL_ATTR_TRANSLATE_LIB, WidePointer(empty), SQL_NTS));
    EXPECT_EQ(std::vector<std::string>{"HY024"}, scope.States());
    EXPECT_EQ(SQL_SUCCESS,
              scope.Get().SQLSetConnectAttr(SQL_ATTR_TRANSLATE_LIB, WidePointer(library), SQL_NTS));
    SQLWCHAR text[64] = {};
    SQLINTEGER length = 0;
    ASSERT_EQ(SQL_SUCCESS,
              scope.Get().SQLGetConnectAttr(SQL_ATTR_TRANSLATE_LIB, text, sizeof(text), &length));
    EXPECT_EQ("/usr/lib/translate.so", ODBCTest::ToUTF8(text));
    EXPECT_EQ(42, length);
}

// Autocommit off against a data source without transactions: refused, unless it is read-only (as a DSI
// connection is unless it says otherwise), and remembered when asked before the connect.
TEST(ConnectionAttributesTest, AutocommitOffNeedsTransactions)
{
    struct Row
    {
        const char* m_name;
        std::map<std::string, std::string> m_switches;
        bool m_isSetBeforeConnect;
        std::string m_connectionString;
        SQLRETURN m_result;
        SQLUINTEGER m_autocommitAfterConnect;
    };
    const Row rows[] = {
        {"connected, no transactions",
         {},
         false,
         "DRIVER=x;ConnectionProperty.40=N",
         SQL_ERROR,
         SQL_AUTOCOMMIT_ON},
        {"connected, read-only data source",
         {},
         false,
         "DRIVER=x;ConnectionProperty.40=Y",
         SQL_SUCCESS,
         SQL_AUTOCOMMIT_ON},
        {"connected, transactions",
         {},
         false,
         "DRIVER=x;ConnectionProperty.136=2",
         SQL_SUCCESS,
         SQL_AUTOCOMMIT_OFF},
        {"before connecting, then transactions",
         {},
         true,
         "DRIVER=x;ConnectionProperty.136=2",
         SQL_ERROR,
         SQL_AUTOCOMMIT_OFF},
        {"before connecting, then none", {}, true, "DRIVER=x", SQL_ERROR, SQL_AUTOCOMMIT_ON},
        {"before connecting, forgotten by the driver",
         {{"DriverProperty.35", "1"}},
         true,
         "DRIVER=x;ConnectionProperty.136=2",
         SQL_ERROR,
         SQL_AUTOCOMMIT_ON},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.m_name);
        ConnectionScope scope(row.m_switches);
        if (row.m_isSetBeforeConnect)
        {
            EXPECT_EQ(row.m_result, scope.SetAttribute(SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_OFF));
            EXPECT_EQ(std::vector<std::string>{"HYC00"}, scope.States());
        }
        ASSERT_EQ(SQL_SUCCESS, scope.DriverConnect(row.m_connectionString));
        if (!row.m_isSetBeforeConnect)
        {
            EXPECT_EQ(row.m_result, scope.SetAttribute(SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_OFF));
        }
        EXPECT_EQ(row.m_autocommitAfterConnect, scope.GetIntegerAttribute(SQL_ATTR_AUTOCOMMIT));
        EXPECT_EQ(SQL_AUTOCOMMIT_ON == row.m_autocommitAfterConnect,
                  scope.Get().GetTransactionManager().IsAutoCommit());
    }
}
} // namespace AttributesTest
} // namespace Velmo::ODBC::ConnectionTest::ConnectionAttributesTestFile
