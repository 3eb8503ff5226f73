// The connection object in-process: its children and counters, the information values it answers and the
// width in which SQLGetInfo writes them, SQLGetFunctions, the operations each state refuses, and the
// attribute store.

#include "ConnectionTestSupport.h"

#include "DSI/DSIConnProperties.h"
#include "DSI/DSIMessageSource.h"
#include "DSI/IConnection.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Driver/SupportedFunctions.h"
#include "ODBC/Statement/Statement.h"
#include "TestUtils/CaptureThrown.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace Velmo::ODBC::ConnectionTest::ConnectionTestFile
{
namespace ObjectTest
{
using namespace Support;

TEST(ConnectionTest, ChildrenAndCountersKeepTheirBooks)
{
    ConnectionScope scope;
    Connection& c = scope.Get();
    EXPECT_FALSE(c.HasStatements());
    EXPECT_EQ("InvalidStmt",
              TestUtils::Capture([&] { c.DeleteStatement(reinterpret_cast<Statement*>(&c)); }).key);
    EXPECT_EQ(
        "InvalidExplAppDesc",
        TestUtils::Capture([&] { c.DeleteExplicitAppDescriptor(reinterpret_cast<AppDescriptor*>(&c)); }).key);
    c.DeleteAllStatements();
    EXPECT_FALSE(c.HasOpenCursors());
    EXPECT_FALSE(c.HasRunningAsyncWork());

    // While a statement runs asynchronously or waits for data, attributes cannot change.
    for (const auto& [enter, leave] :
         std::vector<std::pair<std::function<void()>, std::function<void()>>>{
             {[&] { c.OnChildStatementStartAsync(); }, [&] { c.OnChildStatementFinishAsync(); }},
             {[&] { c.OnChildStatementEnteringNeedData(); }, [&] { c.OnChildStatementExitingNeedData(); }}})
    {
        enter();
        EXPECT_EQ(SQL_ERROR, scope.SetAttribute(SQL_ATTR_METADATA_ID, SQL_TRUE));
        EXPECT_EQ(std::vector<std::string>{"HY010"}, scope.States());
        leave();
        EXPECT_EQ(SQL_SUCCESS, scope.SetAttribute(SQL_ATTR_METADATA_ID, SQL_TRUE));
    }
}

TEST(ConnectionTest, AnExplicitDescriptorLeavesTheHandleMapBeforeItIsDestroyed)
{
    CriticalSection descriptorLock;
    ConnectionScope scope;
    Connection& c = scope.Get();
    auto* descriptor = new AppDescriptor(c.GetDSIConnection()->GetMessageSource(), c.GetLog(), true,
                                         &descriptorLock, &c);
    c.AddExplicitAppDescriptor(descriptor);
    const SQLHANDLE handle = Driver::GetDriverUnlocked()->RegisterAppDescriptor(descriptor);
    ASSERT_EQ(descriptor, Driver::GetDriverUnlocked()->GetAppDescriptor(handle));
    c.DeleteExplicitAppDescriptor(descriptor);
    EXPECT_EQ(nullptr, Driver::GetDriverUnlocked()->GetAppDescriptor(handle));
}

using ConnectionDeathTest = testing::Test;

TEST_F(ConnectionDeathTest, CountersNeverGoBelowZero)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ConnectionScope scope;
    EXPECT_DEATH(scope.Get().OnChildStatementFinishAsync(), "no m_numChildStatementsInAsync is 0");
    EXPECT_DEATH(scope.Get().OnChildStatementExitingNeedData(), "no m_numChildStatementsInNeedData is 0");
    EXPECT_DEATH(scope.Get().NotifyCursorOpened(), "m_numChildStatements");
}

// The values the ODBC layer answers itself; no DSI source answers these types.
TEST(ConnectionTest, TheConnectionsOwnInformationValues)
{
    struct Row
    {
        SQLUSMALLINT m_infoType;
        std::int64_t m_value;
    };
    const Row rows[] = {{SQL_FETCH_DIRECTION, SQL_FD_FETCH_NEXT},
                        {SQL_ODBC_API_CONFORMANCE, SQL_OAC_LEVEL2},
                        {SQL_ODBC_SAG_CLI_CONFORMANCE, 0},
                        {SQL_SCROLL_CONCURRENCY, SQL_SCCO_READ_ONLY},
                        {SQL_SCROLL_OPTIONS, SQL_SO_FORWARD_ONLY},
                        {SQL_LOCK_TYPES, SQL_LCK_EXCLUSIVE},
                        {SQL_POS_OPERATIONS, 0},
                        {SQL_POSITIONED_STATEMENTS, 0},
                        {SQL_GETDATA_EXTENSIONS, SQL_GD_ANY_COLUMN | SQL_GD_ANY_ORDER | SQL_GD_BOUND},
                        {SQL_STATIC_SENSITIVITY, 3}};
    ConnectionScope scope;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.m_infoType);
        std::int32_t key = 0;
        EXPECT_FALSE(DSI::LookupInfoTypeKey(row.m_infoType, key));
        const DSI::ConnectionValueRef value = scope.Get().GetInfo(row.m_infoType);
        ASSERT_NE(nullptr, value);
        const std::int64_t stored = (ATTR_UINT32 == value->GetAttributeType())
                                        ? static_cast<std::int64_t>(value->GetUInt32Value())
                                        : static_cast<std::int64_t>(value->GetInt32Value());
        EXPECT_EQ(row.m_value, stored);
    }
    EXPECT_EQ("N", scope.Get().GetInfo(SQL_NEED_LONG_DATA_LEN)->GetWStringValue().GetAsUTF8());
}

TEST(ConnectionTest, GetDataExtensionsFollowTheDriversUnrestrictedGetData)
{
    ConnectionScope scope(Switches{{"DriverProperty.12", "0"}});
    EXPECT_EQ(0u, scope.Get().GetInfo(SQL_GETDATA_EXTENSIONS)->GetUInt32Value());
}

// SQLGetInfo writes every type at its ODBC width into a buffer that was filled with 0xAA before.
TEST(ConnectionTest, InformationValuesAreWrittenAtTheirWidth)
{
    struct Row
    {
        const char* m_name;
        SQLUSMALLINT m_infoType;
        std::size_t m_width;
        std::uint64_t m_value;
    };
    const Row rows[] = {
        {"16-bit from the DSI connection", SQL_MAX_TABLE_NAME_LEN, 2, 128},
        {"16-bit signed", SQL_ODBC_SQL_CONFORMANCE, 2, SQL_OSC_CORE},
        {"16-bit from the DSI environment", SQL_MAX_DRIVER_CONNECTIONS, 2, 0},
        {"32-bit of the layer", SQL_GETDATA_EXTENSIONS, 4, 11},
        {"32-bit from the DSI driver", SQL_ASYNC_MODE, 4, SQL_AM_STATEMENT},
        {"32-bit stored as a native integer", SQL_CURSOR_SENSITIVITY, 4, SQL_INSENSITIVE},
        {"signed 32-bit of the layer", SQL_FETCH_DIRECTION, 4, SQL_FD_FETCH_NEXT},
        {"answered before any lookup", SQL_DRIVER_AWARE_POOLING_SUPPORTED, 4, 0},
    };
    ConnectionScope scope;
    ASSERT_EQ(SQL_SUCCESS, scope.DriverConnect("DRIVER=x;ConnectionProperty.83=128;ConnectionProperty.39=1"));
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.m_name);
        std::array<unsigned char, 16> buffer;
        buffer.fill(0xAA);
        SQLSMALLINT length = -1;
        ASSERT_EQ(SQL_SUCCESS, scope.Get().SQLGetInfoW(row.m_infoType, buffer.data(), 16, &length));
        EXPECT_EQ(static_cast<SQLSMALLINT>(row.m_width), length);
        std::uint64_t value = 0;
        std::memcpy(&value, buffer.data(), row.m_width);
        EXPECT_EQ(row.m_value, value);
        for (std::size_t i = row.m_width; i < buffer.size(); ++i)
            EXPECT_EQ(0xAA, buffer[i]) << "byte " << i;
    }

    // Text is written in bytes with its terminator, and cut with a warning.
    std::array<SQLWCHAR, 32> text;
    text.fill(0xAAAA);
    SQLSMALLINT length = 0;
    ASSERT_EQ(SQL_SUCCESS, scope.Get().SQLGetInfoW(SQL_DBMS_NAME, text.data(), sizeof(text), &length));
    EXPECT_EQ("Velmo Test DBMS", ODBCTest::ToUTF8(text.data()));
    EXPECT_EQ(30, length);
    EXPECT_EQ(0xAAAA, text[16]);
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, scope.Get().SQLGetInfoW(SQL_DBMS_NAME, text.data(), 8, &length));
    EXPECT_EQ("Vel", ODBCTest::ToUTF8(text.data()));
    EXPECT_EQ(std::vector<std::string>{"01004"}, scope.States());
}

TEST(ConnectionTest, AnInformationValueThatDoesNotFitItsWidthIsAnErrorAndUnknownTypesHaveNone)
{
    ConnectionScope scope;
    ASSERT_EQ(SQL_SUCCESS, scope.DriverConnect("DRIVER=x;ConnectionProperty.39=8589934592"));
    SQLUINTEGER value = 0;
    EXPECT_EQ(SQL_ERROR, scope.Get().SQLGetInfoW(SQL_CURSOR_SENSITIVITY, &value, 4, nullptr));
    EXPECT_EQ(std::vector<std::string>{"HY000"}, scope.States());

    EXPECT_EQ(SQL_ERROR, scope.Get().SQLGetInfoW(9999, &value, 4, nullptr));
    const std::vector<ODBCTest::DiagRecordText> records = scope.Records();
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ("HY096", records[0].m_sqlState);
    EXPECT_NE(std::string::npos, records[0].m_message.find("9999")) << records[0].m_message;
}

TEST(ConnectionTest, SQLGetFunctionsAnswersTheClaimedFunctions)
{
    ConnectionScope scope;
    SQLUSMALLINT supported[SQL_API_ODBC3_ALL_FUNCTIONS_SIZE] = {};
    EXPECT_EQ(SQL_ERROR, scope.Get().SQLGetFunctions(SQL_API_ODBC3_ALL_FUNCTIONS, supported));
    EXPECT_EQ(std::vector<std::string>{"HY010"}, scope.States());

    ASSERT_EQ(SQL_SUCCESS, scope.DriverConnect("DRIVER=x"));
    std::fill(std::begin(supported), std::end(supported), 0xAAAA);
    ASSERT_EQ(SQL_SUCCESS, scope.Get().SQLGetFunctions(SQL_API_ODBC3_ALL_FUNCTIONS, supported));
    EXPECT_TRUE(
        std::equal(std::begin(supported), std::end(supported), SupportedFunctions::GetODBC3Bitmap().begin()));
    SQLUSMALLINT odbc2[100 + 1];
    std::fill(std::begin(odbc2), std::end(odbc2), 0xAAAA);
    ASSERT_EQ(SQL_SUCCESS, scope.Get().SQLGetFunctions(SQL_API_ALL_FUNCTIONS, odbc2));
    EXPECT_TRUE(std::equal(odbc2, odbc2 + 100, SupportedFunctions::GetODBC2Array().begin()));
    EXPECT_EQ(0xAAAA, odbc2[100]);

    struct Row
    {
        SQLUSMALLINT m_function;
        SQLUSMALLINT m_supported;
    };
    for (const Row& row : {Row{SQL_API_SQLALLOCCONNECT, SQL_TRUE}, Row{SQL_API_SQLSETPOS, SQL_FALSE},
                           Row{SQL_API_SQLSETSTMTOPTION, SQL_TRUE}, Row{SQL_API_SQLBROWSECONNECT, SQL_TRUE},
                           Row{SQL_API_SQLDATASOURCES, SQL_FALSE}, Row{SQL_API_SQLBULKOPERATIONS, SQL_FALSE}})
    {
        SCOPED_TRACE(row.m_function);
        SQLUSMALLINT answer = 0xAAAA;
        ASSERT_EQ(SQL_SUCCESS, scope.Get().SQLGetFunctions(row.m_function, &answer));
        EXPECT_EQ(row.m_supported, answer);
    }
}

TEST(ConnectionTest, AnOdbc2ApplicationIsToldOfTheOdbc2Functions)
{
    ConnectionScope scope(Switches(), SQL_OV_ODBC2);
    ASSERT_EQ(SQL_SUCCESS, scope.DriverConnect("DRIVER=x"));
    SQLUSMALLINT answer = 0;
    ASSERT_EQ(SQL_SUCCESS, scope.Get().SQLGetFunctions(SQL_API_SQLPARAMOPTIONS, &answer));
    EXPECT_EQ(SQL_TRUE, answer);
}

// What each state refuses before a connection is made, and while it is made.
TEST(ConnectionTest, TheStatesRefuseWhatTheirStateDoesNotAllow)
{
    ConnectionScope scope;
    Connection& c = scope.Get();
    SQLHANDLE handle = nullptr;
    SQLUSMALLINT supported = 0;
    SQLWCHAR text[16] = {};
    SQLINTEGER length = 0;
    struct Row
    {
        const char* m_name;
        std::function<SQLRETURN()> m_call;
        SQLRETURN m_result;
        std::vector<std::string> m_states;
    };
    const std::vector<Row> allocated = {
        {"statement",
         [&] { return c.SQLAllocHandle(SQL_HANDLE_STMT, c.GetHandle(), &handle); },
         SQL_ERROR,
         {"08003"}},
        {"descriptor",
         [&] { return c.SQLAllocHandle(SQL_HANDLE_DESC, c.GetHandle(), &handle); },
         SQL_ERROR,
         {"08003"}},
        {"free a statement", [&] { return c.SQLFreeHandle(SQL_HANDLE_STMT, &c); }, SQL_ERROR, {"HY000"}},
        {"disconnect", [&] { return c.SQLDisconnect(); }, SQL_ERROR, {"08003"}},
        {"functions",
         [&] { return c.SQLGetFunctions(SQL_API_SQLCONNECT, &supported); },
         SQL_ERROR,
         {"HY010"}},
        {"native SQL", [&] { return c.SQLNativeSqlW(text, 0, text, 16, &length); }, SQL_ERROR, {"08003"}},
        {"translate library",
         [&] { return scope.SetAttribute(SQL_ATTR_TRANSLATE_OPTION, 1); },
         SQL_ERROR,
         {"08003"}},
        {"execute", [&] { return c.SQLExecute(nullptr); }, SQL_INVALID_HANDLE, {}},
        {"catalog function",
         [&]
         {
             std::vector<Variant> arguments;
             return c.ExecuteCatalogFunction(nullptr, 0, arguments);
         },
         SQL_ERROR,
         {"HY010"}},
        {"end a transaction", [&] { return c.SQLEndTran(SQL_HANDLE_DBC, SQL_COMMIT); }, SQL_SUCCESS, {}},
        {"pooling information",
         [&] { return c.SQLGetInfoW(SQL_ASYNC_NOTIFICATION, &length, 4, nullptr); },
         SQL_SUCCESS,
         {}},
    };
    for (const Row& row : allocated)
    {
        SCOPED_TRACE(row.m_name);
        EXPECT_EQ(row.m_result, row.m_call());
        EXPECT_EQ(row.m_states, scope.States());
        EXPECT_EQ(2, scope.State());
    }
    EXPECT_EQ(nullptr, handle);

    ASSERT_EQ(SQL_NEED_DATA, scope.BrowseConnect("DRIVER=x;Require=UID"));
    const std::vector<Row> browsing = {
        {"functions",
         [&] { return c.SQLGetFunctions(SQL_API_SQLCONNECT, &supported); },
         SQL_ERROR,
         {"HY010"}},
        {"get an attribute",
         [&] { return c.SQLGetConnectAttr(SQL_ATTR_AUTOCOMMIT, &length, 0, nullptr); },
         SQL_ERROR,
         {"HY010"}},
        {"set an attribute",
         [&] { return scope.SetAttribute(SQL_ATTR_AUTOCOMMIT, 1); },
         SQL_ERROR,
         {"HY010"}},
        {"statement",
         [&] { return c.SQLAllocHandle(SQL_HANDLE_STMT, c.GetHandle(), &handle); },
         SQL_ERROR,
         {"08003"}},
        {"connect", [&] { return scope.DriverConnect("DRIVER=x"); }, SQL_ERROR, {"08002"}},
    };
    for (const Row& row : browsing)
    {
        SCOPED_TRACE(row.m_name);
        EXPECT_EQ(row.m_result, row.m_call());
        EXPECT_EQ(row.m_states, scope.States());
        EXPECT_EQ(3, scope.State());
    }
    EXPECT_EQ(SQL_SUCCESS, c.SQLDisconnect());
    EXPECT_EQ(2, scope.State());
}

TEST(ConnectionTest, ConnectedStatementsAndExplicitDescriptorsAreMadeAndFreed)
{
    ConnectionScope scope;
    ASSERT_EQ(SQL_SUCCESS, scope.DriverConnect("DRIVER=x"));
    SQLHANDLE statement = nullptr;
    ASSERT_EQ(SQL_SUCCESS, scope.Get().SQLAllocHandle(SQL_HANDLE_STMT, scope.Get().GetHandle(), &statement));
    EXPECT_TRUE(scope.Get().HasStatements());
    SQLHANDLE descriptor = nullptr;
    ASSERT_EQ(SQL_SUCCESS, scope.Get().SQLAllocHandle(SQL_HANDLE_DESC, scope.Get().GetHandle(), &descriptor));
    EXPECT_NE(nullptr, descriptor);
    EXPECT_EQ(SQL_SUCCESS, scope.Get().SQLFreeHandle(SQL_HANDLE_DESC, descriptor));
    EXPECT_EQ(SQL_SUCCESS, scope.Get().SQLFreeHandle(SQL_HANDLE_STMT, statement));
    EXPECT_EQ(4, scope.State());
    EXPECT_FALSE(scope.Get().HasStatements());
}

TEST(ConnectionTest, NativeSqlIsTheDataSourcesTextCutWithAWarning)
{
    ConnectionScope scope;
    ASSERT_EQ(SQL_SUCCESS, scope.DriverConnect("DRIVER=x"));
    std::u16string input = Wide("SELECT 1");
    SQLWCHAR output[6] = {};
    SQLINTEGER length = 0;
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO,
              scope.Get().SQLNativeSqlW(WidePointer(input), SQL_NTS, output, 6, &length));
    EXPECT_EQ("SELEC", ODBCTest::ToUTF8(output));
    EXPECT_EQ(8, length);
    SQLWCHAR whole[16] = {};
    EXPECT_EQ(SQL_SUCCESS, scope.Get().SQLNativeSqlW(WidePointer(input), 6, whole, 16, &length));
    EXPECT_EQ("SELECT", ODBCTest::ToUTF8(whole));
}
} // namespace ObjectTest
} // namespace Velmo::ODBC::ConnectionTest::ConnectionTestFile
