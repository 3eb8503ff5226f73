#include "DSI/DSIConnProperties.h"
#include "DSI/DSIStmtProperties.h"
#include "DSI/IStatement.h"
#include "DSI/IConnection.h"
#include "ODBC/CatalogFunctions/CatalogFunctionInfo.h"
#include "ODBC/StatementTestSupport.h"
#include "TestDSIDriver/TestStatement.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace Velmo::ODBC::CatalogCursorTestFile
{
namespace
{
using namespace Support;

constexpr unsigned char FILL = 0xAA;

// SQLTables arguments; null stands for an application's null pointer.
std::vector<Variant> TableArguments(const char* in_catalog, const char* in_schema, const char* in_table,
                                    const char* in_type)
{
    std::vector<Variant> arguments;
    for (const char* name : {in_catalog, in_schema, in_table, in_type})
        arguments.emplace_back((nullptr == name) ? velmo_wstring() : velmo_wstring(std::string(name)));
    return arguments;
}

// A statement reading the test driver's SQLTables result.
class CatalogCursorTest : public ODBCTest::StatementFixture
{
  protected:
    SQLRETURN Tables(const char* in_table = "%")
    {
        std::vector<Variant> arguments = TableArguments(nullptr, "%", in_table, nullptr);
        return m_statement->ExecuteCatalogFunction(CF_TABLES, arguments);
    }

    // The text of a column of the current row, through SQLGetData.
    std::string GetText(SQLUSMALLINT in_column)
    {
        SQLWCHAR text[64] = {};
        SQLLEN length = 0;
        EXPECT_EQ(SQL_SUCCESS, m_statement->SQLGetData(in_column, SQL_C_WCHAR, text, sizeof(text), &length));
        return ODBCTest::ToUTF8(text);
    }
};

TEST_F(CatalogCursorTest, TablesAreReadThroughTheCursorStates)
{
    ASSERT_EQ(SQL_SUCCESS, Tables());
    EXPECT_TRUE(m_statement->IsCursorOpen());
    EXPECT_TRUE(m_connection->HasOpenCursors());
    EXPECT_FALSE(m_statement->IsPrepared());

    SQLSMALLINT count = 0;
    ASSERT_EQ(SQL_SUCCESS, m_statement->SQLNumResultCols(&count));
    EXPECT_EQ(5, count);
    SQLWCHAR name[32] = {};
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT type = 0;
    SQLULEN size = 0;
    SQLSMALLINT nullable = -1;
    ASSERT_EQ(SQL_SUCCESS,
              m_statement->SQLDescribeColW(3, name, 32, &nameLength, &type, &size, nullptr, &nullable));
    EXPECT_EQ("TABLE_NAME", ODBCTest::ToUTF8(name));
    EXPECT_EQ(10, nameLength);

    // Before the first fetch no column can be read, and there is no row number.
    SQLWCHAR text[8] = {};
    SQLLEN length = 0;
    EXPECT_EQ(SQL_ERROR, m_statement->SQLGetData(3, SQL_C_WCHAR, text, sizeof(text), &length));
    EXPECT_EQ(std::vector<std::string>{"24000"}, States());
    SQLULEN rowNumber = 0;
    EXPECT_EQ(SQL_ERROR, m_statement->SQLGetStmtAttrW(SQL_ATTR_ROW_NUMBER, &rowNumber, 0, nullptr));
    EXPECT_EQ(std::vector<std::string>{"24000"}, States());

    std::set<std::string> tables;
    for (SQLULEN row = 1;; ++row)
    {
        const SQLRETURN result = m_statement->SQLFetch();
        if (SQL_NO_DATA == result)
            break;
        ASSERT_EQ(SQL_SUCCESS, result);
        tables.insert(GetText(3));
        std::uint64_t number = 0;
        std::memset(&number, FILL, sizeof(number));
        ASSERT_EQ(SQL_SUCCESS, m_statement->SQLGetStmtAttrW(SQL_ATTR_ROW_NUMBER, &number, 0, nullptr));
        EXPECT_EQ(row, number);
    }
    std::set<std::string> expected;
    for (const auto& table : TestDSIDriver::TEST_TABLES)
        expected.insert(velmo_wstring(table[2]).GetAsUTF8());
    EXPECT_EQ(expected, tables);

    // Past the end nothing can be read; the cursor stays open until it is closed.
    EXPECT_EQ(SQL_NO_DATA, m_statement->SQLFetch());
    EXPECT_EQ(SQL_ERROR, m_statement->SQLGetData(3, SQL_C_WCHAR, text, sizeof(text), &length));
    EXPECT_EQ(std::vector<std::string>{"24000"}, States());
    EXPECT_TRUE(m_statement->IsCursorOpen());

    // Closing returns the statement to S1.
    EXPECT_EQ(SQL_SUCCESS, m_statement->SQLCloseCursor());
    EXPECT_FALSE(m_statement->IsCursorOpen());
    EXPECT_FALSE(m_connection->HasOpenCursors());
    EXPECT_EQ(SQL_ERROR, m_statement->SQLFetch());
    EXPECT_EQ(std::vector<std::string>{"HY010"}, States());
}

TEST_F(CatalogCursorTest, ColumnAttributesAreWholeSQLLENs)
{
    ASSERT_EQ(SQL_SUCCESS, Tables());
    struct AttributeCase
    {
        SQLUSMALLINT m_field;
        SQLLEN m_value;
    };
    const AttributeCase cases[] = {
        {SQL_DESC_COUNT, 5},
        {SQL_DESC_CONCISE_TYPE, SQL_WVARCHAR},
    };
    for (const AttributeCase& c : cases)
    {
        SCOPED_TRACE(c.m_field);
        SQLLEN value = 0;
        std::memset(&value, FILL, sizeof(value));
        ASSERT_EQ(SQL_SUCCESS, m_statement->SQLColAttributeW(3, c.m_field, nullptr, 0, nullptr, &value));
        EXPECT_EQ(c.m_value, value);
    }
    // The display size and octet length are SQLLEN fields already; they come back whole too.
    SQLLEN displaySize = 0;
    std::memset(&displaySize, FILL, sizeof(displaySize));
    ASSERT_EQ(SQL_SUCCESS,
              m_statement->SQLColAttributeW(3, SQL_DESC_DISPLAY_SIZE, nullptr, 0, nullptr, &displaySize));
    EXPECT_LT(0, displaySize);
    EXPECT_GT(100000, displaySize);

    SQLWCHAR name[16];
    std::memset(name, FILL, sizeof(name));
    SQLSMALLINT length = 0;
    ASSERT_EQ(SQL_SUCCESS,
              m_statement->SQLColAttributeW(4, SQL_DESC_NAME, name, sizeof(name), &length, nullptr));
    EXPECT_EQ("TABLE_TYPE", ODBCTest::ToUTF8(name));
    EXPECT_EQ(20, length);

    struct RefusalCase
    {
        SQLUSMALLINT m_column;
        SQLUSMALLINT m_field;
        const char* m_sqlState;
    };
    const RefusalCase refusals[] = {
        {1, SQL_DESC_ARRAY_STATUS_PTR, "HY091"},
        {1, SQL_DESC_DATA_PTR, "HY091"},
        {9, SQL_DESC_NAME, "07009"},
    };
    for (const RefusalCase& c : refusals)
    {
        SCOPED_TRACE(c.m_field);
        SQLLEN value = 0;
        EXPECT_EQ(SQL_ERROR,
                  m_statement->SQLColAttributeW(c.m_column, c.m_field, name, sizeof(name), &length, &value));
        EXPECT_EQ(std::vector<std::string>{c.m_sqlState}, States());
    }
}

TEST_F(CatalogCursorTest, CursorStatesRefuseWhatTheStateMachineRefuses)
{
    ASSERT_EQ(SQL_SUCCESS, Tables());
    SQLULEN rows = 0;
    SQLUSMALLINT status[1] = {};
    char16_t name[] = u"C1";
    struct RefusalCase
    {
        const char* m_name;
        std::function<SQLRETURN()> m_call;
        const char* m_sqlState;
    };
    const std::vector<RefusalCase> inS5 = {
        {"SQLSetPos", [&] { return m_statement->SQLSetPos(1, SQL_POSITION, SQL_LOCK_NO_CHANGE); }, "24000"},
        {"SQLSetCursorNameW",
         [&] { return m_statement->SQLSetCursorNameW(reinterpret_cast<SQLWCHAR*>(name), SQL_NTS); }, "24000"},
        {"SQLSetStmtAttrW(SQL_ATTR_CURSOR_TYPE)",
         [&] { return m_statement->SQLSetStmtAttrW(SQL_ATTR_CURSOR_TYPE, nullptr, 0); }, "24000"},
        {"another catalog function", [&] { return Tables(); }, "24000"},
        {"SQLDescribeParam",
         [&] { return m_statement->SQLDescribeParam(1, nullptr, nullptr, nullptr, nullptr); }, "HY010"},
        {"SQLParamData", [&] { return m_statement->SQLParamData(nullptr); }, "HY010"},
    };
    for (const RefusalCase& c : inS5)
    {
        SCOPED_TRACE(c.m_name);
        EXPECT_EQ(SQL_ERROR, c.m_call());
        EXPECT_EQ(std::vector<std::string>{c.m_sqlState}, States());
        EXPECT_TRUE(m_statement->IsCursorOpen());
    }

    // SQLFetch and SQLExtendedFetch do not mix.
    ASSERT_EQ(SQL_SUCCESS, m_statement->SQLFetch());
    EXPECT_EQ(SQL_ERROR, m_statement->SQLExtendedFetch(SQL_FETCH_NEXT, 0, &rows, status));
    EXPECT_EQ(std::vector<std::string>{"HY010"}, States());
    EXPECT_EQ(SQL_ERROR, m_statement->SQLSetPos(1, SQL_POSITION, SQL_LOCK_NO_CHANGE));
    EXPECT_EQ(std::vector<std::string>{"HY109"}, States());

    // Closing returns to S1, where there is no cursor to close.
    EXPECT_EQ(SQL_SUCCESS, m_statement->SQLCloseCursor());
    EXPECT_FALSE(m_statement->IsCursorOpen());
    EXPECT_EQ(SQL_ERROR, m_statement->SQLCloseCursor());
    EXPECT_EQ(std::vector<std::string>{"24000"}, States());

    // SQLExtendedFetch reads SQL_ROWSET_SIZE rows and leaves SQLFetch out.
    ASSERT_EQ(SQL_SUCCESS, Tables());
    ASSERT_EQ(SQL_SUCCESS, m_statement->SQLExtendedFetch(SQL_FETCH_NEXT, 0, &rows, status));
    EXPECT_EQ(1u, rows);
    EXPECT_EQ(SQL_ROW_SUCCESS, status[0]);
    EXPECT_EQ(SQL_ERROR, m_statement->SQLFetch());
    EXPECT_EQ(std::vector<std::string>{"HY010"}, States());
    EXPECT_EQ(SQL_SUCCESS, m_statement->SQLFreeStmt(SQL_CLOSE));
    EXPECT_FALSE(m_statement->IsCursorOpen());
    EXPECT_FALSE(m_connection->HasOpenCursors());
}

TEST_F(CatalogCursorTest, AnOpenCursorMayBeAbandonedOnlyWhereTheDataSourceAllowsIt)
{
    ASSERT_EQ(SQL_SUCCESS, Tables());
    m_connection->GetDSIConnection()->SetProperty(
        DSI::DSI_CONN_ALLOW_CURSOR_ABANDONMENT,
        AutoPtr<AttributeData>(AttributeData::MakeNewUInt32AttrData(1)));
    ASSERT_EQ(SQL_SUCCESS, m_statement->SQLFetch());
    ASSERT_EQ(SQL_SUCCESS, Tables("Staff"));
    EXPECT_TRUE(m_statement->IsCursorOpen());
    ASSERT_EQ(SQL_SUCCESS, m_statement->SQLFetch());
    EXPECT_EQ("Staff", GetText(3));
    EXPECT_EQ(SQL_NO_DATA, m_statement->SQLFetch());

    // A failing catalog function in a cursor state drops the cursor and returns to S1.
    std::vector<Variant> arguments = TableArguments("", "", "", "");
    arguments[2] = Variant();
    ASSERT_EQ(SQL_SUCCESS,
              m_statement->SQLSetStmtAttrW(SQL_ATTR_METADATA_ID, reinterpret_cast<SQLPOINTER>(SQL_TRUE), 0));
    EXPECT_EQ(SQL_ERROR, m_statement->ExecuteCatalogFunction(CF_TABLES, arguments));
    EXPECT_EQ(std::vector<std::string>{"HY009"}, States());
    EXPECT_FALSE(m_statement->IsCursorOpen());
    EXPECT_FALSE(m_connection->HasOpenCursors());
    EXPECT_EQ(nullptr, m_statement->GetQueryManager());
}

TEST_F(CatalogCursorTest, AReplacedQueryTimeoutComesBackWhenTheCursorCloses)
{
    DSI::IStatement* dsiStatement = m_statement->GetDSIStatement();
    dsiStatement->SetProperty(DSI::DSI_STMT_QUERY_TIMEOUT_MAX_LIMIT,
                              AutoPtr<AttributeData>(AttributeData::MakeNewUIntNativeAttrData(60)));
    const auto timeout = [&]
    { return dsiStatement->GetProperty(DSI::DSI_STMT_QUERY_TIMEOUT)->GetUIntNativeValue(); };
    const auto set = [&](std::uintptr_t in_value) {
        return m_statement->SQLSetStmtAttrW(SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(in_value),
                                            0);
    };

    ASSERT_EQ(SQL_SUCCESS, set(30));
    ASSERT_EQ(SQL_SUCCESS, Tables());
    // Above the limit: the limit is used, with 01S02, until the cursor closes.
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, set(90));
    EXPECT_EQ(std::vector<std::string>{"01S02"}, States());
    EXPECT_EQ(60u, timeout());
    ASSERT_EQ(SQL_SUCCESS, m_statement->SQLCloseCursor());
    EXPECT_EQ(30u, timeout());

    // Replaced twice: the value from before the second change comes back.
    ASSERT_EQ(SQL_SUCCESS, Tables());
    ASSERT_EQ(SQL_SUCCESS_WITH_INFO, set(90));
    ASSERT_EQ(SQL_SUCCESS_WITH_INFO, set(120));
    ASSERT_EQ(SQL_SUCCESS, m_statement->SQLFreeStmt(SQL_CLOSE));
    EXPECT_EQ(60u, timeout());

    // Nothing is left to restore at the next close.
    ASSERT_EQ(SQL_SUCCESS, set(45));
    ASSERT_EQ(SQL_SUCCESS, Tables());
    ASSERT_EQ(SQL_SUCCESS, m_statement->SQLCloseCursor());
    EXPECT_EQ(45u, timeout());
}

class CatalogCursorODBC2Test : public CatalogCursorTest
{
  protected:
    CatalogCursorODBC2Test() { m_odbcVersion = SQL_OV_ODBC2; }
};

TEST_F(CatalogCursorODBC2Test, CancelClosesTheCursorOfAnODBC2Application)
{
    ASSERT_EQ(SQL_SUCCESS, Tables());
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, m_statement->SQLCancel());
    EXPECT_EQ(std::vector<std::string>{"01S05"}, States());
    EXPECT_FALSE(m_statement->IsCursorOpen());
    EXPECT_FALSE(m_connection->HasOpenCursors());
}
} // namespace
} // namespace Velmo::ODBC::CatalogCursorTestFile
