#include "ODBC/Driver/AsyncConfig.h"
#include "ODBC/Driver/ODBCNameTables.h"
#include "ODBC/Driver/RoutingMaps.h"
#include "ODBC/Driver/SupportedFunctions.h"

#include <gtest/gtest.h>

#include <string>

namespace Velmo::ODBC::DriverTablesTestFile
{
namespace
{
bool IsBitSet(const ODBC3FunctionBitmap& in_bitmap, SQLUSMALLINT in_code)
{
    return 0 != (in_bitmap[in_code >> 4] & (1u << (in_code & 0x0F)));
}

TEST(SupportedFunctionsTest, OnlyExportedSupportedFunctionsAreClaimed)
{
    const ODBC3FunctionBitmap& bitmap = SupportedFunctions::GetODBC3Bitmap();
    struct Case
    {
        SQLUSMALLINT m_code;
        bool m_isClaimed;
    };
    for (const Case& c : {Case{SQL_API_SQLALLOCHANDLE, true}, Case{SQL_API_SQLEXECDIRECT, true},
                          Case{SQL_API_SQLTABLES, true}, Case{SQL_API_SQLFETCHSCROLL, true},
                          Case{SQL_API_SQLGETFUNCTIONS, true}, Case{1550, false} /* SQLCancelHandle */,
                          Case{SQL_API_SQLDATASOURCES, false}, Case{SQL_API_SQLDRIVERS, false},
                          Case{SQL_API_SQLSETPOS, false}, Case{SQL_API_SQLSETSTMTOPTION, false},
                          Case{SQL_API_SQLALLOCENV, false}, Case{SQL_API_SQLBULKOPERATIONS, false}})
    {
        EXPECT_EQ(c.m_isClaimed, IsBitSet(bitmap, c.m_code)) << c.m_code;
        EXPECT_EQ(c.m_isClaimed, SupportedFunctions::IsClaimed(c.m_code)) << c.m_code;
    }
    for (std::size_t word = 125; word < bitmap.size(); ++word)
        EXPECT_EQ(0, bitmap[word]) << word;

    const ODBC2FunctionArray& odbc2 = SupportedFunctions::GetODBC2Array();
    struct Entry
    {
        SQLUSMALLINT m_code;
        SQLUSMALLINT m_value;
    };
    for (const Entry& e : {Entry{SQL_API_SQLALLOCCONNECT, SQL_TRUE}, Entry{SQL_API_SQLSETPARAM, SQL_TRUE},
                           Entry{SQL_API_SQLEXECDIRECT, SQL_TRUE}, Entry{SQL_API_SQLDATASOURCES, SQL_FALSE},
                           Entry{SQL_API_SQLDRIVERS, SQL_FALSE}, Entry{SQL_API_SQLBULKOPERATIONS, SQL_FALSE},
                           Entry{SQL_API_SQLSETPOS, SQL_FALSE}, Entry{0, SQL_FALSE}})
    {
        EXPECT_EQ(e.m_value, odbc2[e.m_code]) << e.m_code;
    }

    EXPECT_EQ(SQL_API_SQLALLOCHANDLE, SupportedFunctions::GetODBC3Replacement(SQL_API_SQLALLOCSTMT));
    EXPECT_EQ(SQL_API_SQLGETDIAGREC, SupportedFunctions::GetODBC3Replacement(SQL_API_SQLERROR));
    EXPECT_EQ(SQL_API_SQLSETSTMTATTR, SupportedFunctions::GetODBC3Replacement(SQL_API_SQLPARAMOPTIONS));
    EXPECT_EQ(SQL_API_SQLFETCH, SupportedFunctions::GetODBC3Replacement(SQL_API_SQLFETCH));
}

TEST(AsyncConfigTest, NumParamsAndNumResultColsAlwaysRunSynchronously)
{
    for (std::uint32_t id = AsyncConfig::MIN_ID; id <= AsyncConfig::MAX_ID; ++id)
    {
        const bool isSynchronousOnly = (ASYNC_NUM_PARAMS == id) || (ASYNC_NUM_RESULT_COLS == id);
        EXPECT_EQ(!isSynchronousOnly, AsyncConfig::IsAsyncAllowed(id)) << id;
    }
    AsyncConfig::AllowAsync(ASYNC_TABLES, false);
    EXPECT_FALSE(AsyncConfig::IsAsyncAllowed(ASYNC_TABLES));
    AsyncConfig::AllowAsync(ASYNC_TABLES, true);
    EXPECT_TRUE(AsyncConfig::IsAsyncAllowed(ASYNC_TABLES));
}

TEST(AsyncConfigDeathTest, AnIdOutsideTheTableIsFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(AsyncConfig::IsAsyncAllowed(32),
                 "\\(MIN_ID <= in_functionID\\) && \\(in_functionID <= MAX_ID\\)");
    EXPECT_DEATH(AsyncConfig::AllowAsync(99, true), "in_functionID <= MAX_ID");
}

TEST(NameTablesTest, NumbersAreNamedForTheLog)
{
    EXPECT_STREQ("SQL_ATTR_OUTPUT_NTS", GetEnvironmentAttributeName(10001));
    EXPECT_STREQ("SQL_MAX_DRIVER_CONNECTIONS", GetEnvironmentAttributeName(0));
    EXPECT_STREQ("Unknown Attribute", GetEnvironmentAttributeName(5));
    EXPECT_STREQ("SQL_ATTR_ENLIST_IN_DTC", GetConnectionAttributeName(1207));
    EXPECT_STREQ("Unknown Attribute", GetConnectionAttributeName(1041));
    EXPECT_STREQ("SQL_ATTR_CURSOR_SENSITIVITY", GetStatementAttributeName(-2));
    EXPECT_STREQ("SQL_ROWSET_SIZE", GetStatementAttributeName(9));
    EXPECT_STREQ("Unknown Attribute", GetStatementAttributeName(10));
    EXPECT_STREQ("SQL_DRIVER_AWARE_POOLING_SUPPORTED", GetInfoTypeName(10024));
    EXPECT_STREQ("SQL_MAX_SCHEMA_NAME_LEN", GetInfoTypeName(32));
    EXPECT_STREQ("SQL_OWNER_TERM", GetInfoTypeName(39));
    EXPECT_STREQ("SQL_ACTIVE_CONNECTIONS", GetInfoTypeName(0));
    EXPECT_STREQ("SQL_CONVERT_GUID", GetInfoTypeName(173));
    EXPECT_STREQ("Unknown InfoType", GetInfoTypeName(9999));
    EXPECT_STREQ("Unknown InfoType", GetInfoTypeName(174));
    EXPECT_STREQ("SQL_DESC_DATA_SOURCE_TYPE", GetDescFieldName(16385));
    EXPECT_STREQ("SQL_COLUMN_LENGTH", GetDescFieldName(3));
    EXPECT_STREQ("SQL_DESC_MAXIMUM_SCALE", GetDescFieldName(30));
    EXPECT_STREQ("Unknown FieldIdentifier", GetColumnAttributeName(30));
    EXPECT_STREQ("SQL_DESC_NAME", GetColumnAttributeName(1011));
    EXPECT_STREQ("Unknown FieldIdentifier", GetDescFieldName(7));
}

TEST(RoutingMapsTest, SomeValuesComeFromDSIProperties)
{
    EXPECT_EQ(DSI::DSI_ENV_ODBC_VERSION, FindDSIKey(ENVIRONMENT_ATTRIBUTE_MAP, SQL_ATTR_ODBC_VERSION));
    EXPECT_EQ(DSI::DSI_ENV_OUTPUT_NTS, FindDSIKey(ENVIRONMENT_ATTRIBUTE_MAP, SQL_ATTR_OUTPUT_NTS));
    EXPECT_FALSE(FindDSIKey(ENVIRONMENT_ATTRIBUTE_MAP, SQL_ATTR_CP_MATCH));
    EXPECT_EQ(DSI::DSI_ENV_MAX_DRIVER_CONNECTIONS,
              FindDSIKey(ENVIRONMENT_INFO_MAP, SQL_MAX_DRIVER_CONNECTIONS));
    EXPECT_EQ(DSI::DSI_DRIVER_ODBC_VER, FindDSIKey(DRIVER_INFO_MAP, SQL_DRIVER_ODBC_VER));
    EXPECT_EQ(DSI::DSI_DRIVER_ASYNC_DBC_FUNCTIONS, FindDSIKey(DRIVER_INFO_MAP, SQL_ASYNC_DBC_FUNCTIONS));
    EXPECT_FALSE(FindDSIKey(DRIVER_INFO_MAP, SQL_SCROLL_OPTIONS));
}
} // namespace
} // namespace Velmo::ODBC::DriverTablesTestFile
