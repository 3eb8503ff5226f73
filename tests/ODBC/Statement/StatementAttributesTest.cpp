#include "ODBC/Attributes/StatementAttributes.h"

#include "DSI/DSIMessageSource.h"
#include "DSI/DSIStmtProperties.h"
#include "DSI/IConnection.h"
#include "DSI/IStatement.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/ImplParamDescriptor.h"
#include "ODBC/Descriptor/ImplRowDescriptor.h"
#include "ODBC/StatementTestSupport.h"
#include "ODBC/Statement/Statement.h"
#include "Support/PlatformAbstraction/CriticalSectionLock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace Velmo::ODBC::StatementAttributesTestFile
{
namespace
{
using namespace Support;

constexpr unsigned char FILL = 0xAA;

class StatementAttributesTest : public ODBCTest::StatementFixture
{
  protected:
    SQLRETURN Set(SQLINTEGER in_attribute, std::uintptr_t in_value, Statement* in_statement = nullptr)
    {
        Statement* statement = (nullptr == in_statement) ? m_statement : in_statement;
        return statement->SQLSetStmtAttrW(in_attribute, reinterpret_cast<SQLPOINTER>(in_value), 0);
    }

    // The attribute read into an 8-byte buffer filled with 0xAA; the whole buffer comes back.
    std::uint64_t Get(SQLINTEGER in_attribute, SQLINTEGER* out_length = nullptr)
    {
        std::uint64_t value = 0;
        std::memset(&value, FILL, sizeof(value));
        EXPECT_EQ(SQL_SUCCESS, m_statement->SQLGetStmtAttrW(in_attribute, &value, 0, out_length));
        return value;
    }
};

TEST_F(StatementAttributesTest, DefaultsAreReadInFullWidth)
{
    struct DefaultCase
    {
        SQLINTEGER m_attribute;
        std::uint64_t m_value;
    };
    const DefaultCase cases[] = {
        {SQL_ATTR_CURSOR_TYPE, SQL_CURSOR_FORWARD_ONLY},
        {SQL_ATTR_CONCURRENCY, SQL_CONCUR_READ_ONLY},
        {SQL_ATTR_CURSOR_SCROLLABLE, SQL_NONSCROLLABLE},
        {SQL_ATTR_CURSOR_SENSITIVITY, 0},
        {SQL_ROWSET_SIZE, 1},
        {SQL_ATTR_USE_BOOKMARKS, SQL_UB_OFF},
        {SQL_ATTR_KEYSET_SIZE, 0},
        {SQL_ATTR_SIMULATE_CURSOR, SQL_SC_UNIQUE},
        {SQL_ATTR_METADATA_ID, SQL_FALSE},
        {SQL_ATTR_ASYNC_ENABLE, SQL_ASYNC_ENABLE_OFF},
        {SQL_ATTR_ROW_ARRAY_SIZE, 1},
        {SQL_ATTR_PARAMSET_SIZE, 1},
        {SQL_ATTR_ROW_BIND_TYPE, SQL_BIND_BY_COLUMN},
        {SQL_ATTR_PARAM_BIND_TYPE, SQL_PARAM_BIND_BY_COLUMN},
        {SQL_ATTR_ROW_STATUS_PTR, 0},
        {SQL_ATTR_ROWS_FETCHED_PTR, 0},
        {SQL_ATTR_PARAMS_PROCESSED_PTR, 0},
        {SQL_ATTR_MAX_ROWS, 0},
        {SQL_ATTR_RETRIEVE_DATA, SQL_RD_ON},
    };
    for (const DefaultCase& c : cases)
    {
        SCOPED_TRACE(c.m_attribute);
        SQLINTEGER length = -1;
        EXPECT_EQ(c.m_value, Get(c.m_attribute, &length));
        EXPECT_EQ(8, length);
    }
}

TEST_F(StatementAttributesTest, SettingFollowsTheValueRulesAndWhereEachAttributeLives)
{
    struct SetCase
    {
        const char* m_name;
        SQLINTEGER m_attribute;
        std::uintptr_t m_value;
        SQLRETURN m_result;
        const char* m_sqlState;
        // The value read back afterwards.
        std::uint64_t m_readBack;
    };
    const SetCase cases[] = {
        {"static cursor ignored", SQL_ATTR_CURSOR_TYPE, SQL_CURSOR_STATIC, SQL_SUCCESS_WITH_INFO, "01S02", 0},
        {"locking concurrency", SQL_ATTR_CONCURRENCY, SQL_CONCUR_LOCK, SQL_SUCCESS_WITH_INFO, "01S02",
         SQL_CONCUR_READ_ONLY},
        {"row-version concurrency", SQL_ATTR_CONCURRENCY, SQL_CONCUR_ROWVER, SQL_SUCCESS_WITH_INFO, "01S02",
         SQL_CONCUR_READ_ONLY},
        {"concurrency 0", SQL_ATTR_CONCURRENCY, 0, SQL_ERROR, "HY024", SQL_CONCUR_READ_ONLY},
        {"sensitivity unspecified", SQL_ATTR_CURSOR_SENSITIVITY, SQL_UNSPECIFIED, SQL_SUCCESS, "",
         SQL_UNSPECIFIED},
        {"sensitive", SQL_ATTR_CURSOR_SENSITIVITY, SQL_SENSITIVE, SQL_ERROR, "HYC00", SQL_UNSPECIFIED},
        {"insensitive", SQL_ATTR_CURSOR_SENSITIVITY, SQL_INSENSITIVE, SQL_SUCCESS, "", SQL_INSENSITIVE},
        {"sensitivity 9", SQL_ATTR_CURSOR_SENSITIVITY, 9, SQL_ERROR, "HY024", SQL_INSENSITIVE},
        {"scrollable", SQL_ATTR_CURSOR_SCROLLABLE, SQL_SCROLLABLE, SQL_ERROR, "HYC00", SQL_NONSCROLLABLE},
        {"variable bookmarks", SQL_ATTR_USE_BOOKMARKS, SQL_UB_VARIABLE, SQL_ERROR, "HYC00", SQL_UB_OFF},
        {"keyset size", SQL_ATTR_KEYSET_SIZE, 100, SQL_SUCCESS_WITH_INFO, "01S02", 0},
        {"simulated cursor", SQL_ATTR_SIMULATE_CURSOR, SQL_SC_NON_UNIQUE, SQL_SUCCESS_WITH_INFO, "01S02",
         SQL_SC_UNIQUE},
        {"rowset size", SQL_ROWSET_SIZE, 50, SQL_SUCCESS, "", 50},
        {"metadata id", SQL_ATTR_METADATA_ID, SQL_TRUE, SQL_SUCCESS, "", SQL_TRUE},
        {"metadata id 2", SQL_ATTR_METADATA_ID, 2, SQL_ERROR, "HY024", SQL_TRUE},
        {"query timeout", SQL_ATTR_QUERY_TIMEOUT, 30, SQL_SUCCESS, "", 30},
        {"max rows", SQL_ATTR_MAX_ROWS, 1000, SQL_SUCCESS, "", 1000},
        {"row array size", SQL_ATTR_ROW_ARRAY_SIZE, 20, SQL_SUCCESS, "", 20},
        {"paramset size", SQL_ATTR_PARAMSET_SIZE, 3, SQL_SUCCESS, "", 3},
        {"row bind type", SQL_ATTR_ROW_BIND_TYPE, 24, SQL_SUCCESS, "", 24},
        {"rows fetched ptr", SQL_ATTR_ROWS_FETCHED_PTR, 0x7f1234567890, SQL_SUCCESS, "", 0x7f1234567890},
        {"row number", SQL_ATTR_ROW_NUMBER, 1, SQL_ERROR, "HY092", 0},
    };
    for (const SetCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        EXPECT_EQ(c.m_result, Set(c.m_attribute, c.m_value));
        const std::vector<std::string> expected =
            (0 == *c.m_sqlState) ? std::vector<std::string>{} : std::vector<std::string>{c.m_sqlState};
        EXPECT_EQ(expected, States());
        if (SQL_ATTR_ROW_NUMBER != c.m_attribute)
        {
            EXPECT_EQ(c.m_readBack, Get(c.m_attribute));
        }
    }

    // The header attributes live in the descriptors.
    SQLULEN arraySize = 0;
    {
        AppDescriptor* ard = m_statement->GetARD();
        CriticalSectionLock lock(ard->GetLock());
        ard->GetHeaderField(SQL_DESC_ARRAY_SIZE, &arraySize, nullptr);
    }
    EXPECT_EQ(20u, arraySize);
    SQLULEN* rowsFetched = nullptr;
    {
        ImplRowDescriptor* ird = m_statement->GetIRD();
        CriticalSectionLock lock(ird->GetLock());
        ird->GetHeaderField(SQL_DESC_ROWS_PROCESSED_PTR, &rowsFetched, nullptr);
    }
    EXPECT_EQ(reinterpret_cast<SQLULEN*>(std::uintptr_t{0x7f1234567890}), rowsFetched);

    // The DSI statement holds the query timeout.
    EXPECT_EQ(30u,
              m_statement->GetDSIStatement()->GetProperty(DSI::DSI_STMT_QUERY_TIMEOUT)->GetUIntNativeValue());

    // Unknown and read-only attributes (SQL_ATTR_KEYSET_SIZE, 8, is an ODBC attribute the cursor answers).
    EXPECT_EQ(SQL_ERROR, Set(16384, 1));
    EXPECT_EQ(std::vector<std::string>{"HY092"}, States());
    EXPECT_EQ(SQL_ERROR, Set(SQL_ATTR_IMP_PARAM_DESC, 0));
    EXPECT_EQ(std::vector<std::string>{"HY017"}, States());
    std::uint64_t value = 0;
    EXPECT_EQ(SQL_ERROR, m_statement->SQLGetStmtAttrW(16384, &value, 0, nullptr));
    EXPECT_EQ(std::vector<std::string>{"HY092"}, States());
}

TEST_F(StatementAttributesTest, DescriptorHandlesAreWrittenAsFullHandles)
{
    struct HandleCase
    {
        SQLINTEGER m_attribute;
        Descriptor* m_descriptor;
    };
    const HandleCase cases[] = {
        {SQL_ATTR_APP_ROW_DESC, m_statement->GetARD()},
        {SQL_ATTR_APP_PARAM_DESC, m_statement->GetAPD()},
        {SQL_ATTR_IMP_ROW_DESC, m_statement->GetIRD()},
        {SQL_ATTR_IMP_PARAM_DESC, m_statement->GetIPD()},
    };
    for (const HandleCase& c : cases)
    {
        SCOPED_TRACE(c.m_attribute);
        SQLINTEGER length = -7;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(c.m_descriptor->GetHandle()), Get(c.m_attribute, &length));
        // The length is left alone.
        EXPECT_EQ(-7, length);
    }
}

TEST_F(StatementAttributesTest, ApplicationDescriptorsOfTheSameConnectionOnly)
{
    Statement* other = AllocStatement(m_connection);
    ExplicitAppDescriptor* explicitDescriptor = AllocExplicit(m_connection);
    Connection* otherConnection = AllocConnection(m_connection->GetParentEnvironment());
    ExplicitAppDescriptor* foreign = AllocExplicit(otherConnection);

    struct DescCase
    {
        const char* m_name;
        SQLINTEGER m_attribute;
        SQLHANDLE m_handle;
        const char* m_sqlState;
        AppDescriptor* m_current;
    };
    const DescCase cases[] = {
        {"explicit ARD", SQL_ATTR_APP_ROW_DESC, explicitDescriptor->GetHandle(), "", explicitDescriptor},
        {"explicit APD", SQL_ATTR_APP_PARAM_DESC, explicitDescriptor->GetHandle(), "", explicitDescriptor},
        {"other connection", SQL_ATTR_APP_ROW_DESC, foreign->GetHandle(), "HY024", explicitDescriptor},
        {"no descriptor", SQL_ATTR_APP_ROW_DESC, reinterpret_cast<SQLHANDLE>(std::uintptr_t{0x5eed}), "HY024",
         explicitDescriptor},
        {"another statement's implicit ARD", SQL_ATTR_APP_ROW_DESC, other->GetImplicitARD()->GetHandle(),
         "HY017", explicitDescriptor},
        {"own implicit APD as ARD", SQL_ATTR_APP_ROW_DESC, m_statement->GetImplicitAPD()->GetHandle(),
         "HY017", explicitDescriptor},
        {"own implicit ARD", SQL_ATTR_APP_ROW_DESC, m_statement->GetImplicitARD()->GetHandle(), "",
         m_statement->GetImplicitARD()},
        {"explicit ARD again", SQL_ATTR_APP_ROW_DESC, explicitDescriptor->GetHandle(), "",
         explicitDescriptor},
    };
    for (const DescCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        const bool isError = (0 != *c.m_sqlState);
        EXPECT_EQ(isError ? SQL_ERROR : SQL_SUCCESS,
                  m_statement->SQLSetStmtAttrW(c.m_attribute, c.m_handle, SQL_IS_POINTER));
        EXPECT_EQ(isError ? std::vector<std::string>{c.m_sqlState} : std::vector<std::string>{}, States());
        AppDescriptor* current =
            (SQL_ATTR_APP_ROW_DESC == c.m_attribute) ? m_statement->GetARD() : m_statement->GetAPD();
        EXPECT_EQ(c.m_current, current);
    }

    // Freeing the descriptor in use brings back the implicit ones.
    FreeExplicit(m_connection, explicitDescriptor);
    EXPECT_EQ(m_statement->GetImplicitARD(), m_statement->GetARD());
    EXPECT_EQ(m_statement->GetImplicitAPD(), m_statement->GetAPD());

    // A null handle does the same.
    ExplicitAppDescriptor* second = AllocExplicit(m_connection);
    ASSERT_EQ(SQL_SUCCESS,
              m_statement->SQLSetStmtAttrW(SQL_ATTR_APP_ROW_DESC, second->GetHandle(), SQL_IS_POINTER));
    ASSERT_EQ(SQL_SUCCESS, m_statement->SQLSetStmtAttrW(SQL_ATTR_APP_ROW_DESC, nullptr, SQL_IS_POINTER));
    EXPECT_EQ(m_statement->GetImplicitARD(), m_statement->GetARD());
    FreeExplicit(m_connection, second);
    FreeExplicit(otherConnection, foreign);
}
} // namespace
} // namespace Velmo::ODBC::StatementAttributesTestFile
