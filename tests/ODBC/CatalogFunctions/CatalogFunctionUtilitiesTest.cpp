#include "ODBC/CatalogFunctions/CatalogFunctionUtilities.h"

#include "DSI/DSIConnProperties.h"
#include "DSI/DSIPropertyUtilities.h"
#include "ODBC/CInterface/CInterface.h"
#include "ODBC/CatalogFunctions/CatalogFunctionInfo.h"
#include "ODBC/StatementTestSupport.h"
#include "TestUtils/CaptureThrown.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Velmo::ODBC::CatalogFunctionUtilitiesTestFile
{
namespace
{
using namespace Support;

velmo_wstring W(const char* in_text)
{
    return velmo_wstring(std::string(in_text));
}

// Catalog arguments: a name, or null for an application's null pointer.
std::vector<Variant> Names(std::initializer_list<const char*> in_names)
{
    std::vector<Variant> arguments;
    for (const char* name : in_names)
        arguments.emplace_back((nullptr == name) ? velmo_wstring() : W(name));
    return arguments;
}

TEST(CatalogFunctionUtilitiesTest, PatternLengthCountsEscapedPairsOnceAndPercentSignsNot)
{
    struct LengthCase
    {
        const char* m_pattern;
        std::int32_t m_length;
    };
    const LengthCase cases[] = {
        {"ab\\_c%", 4}, {"%", 0}, {"a_b", 3}, {"\\\\", 1}, {"a\\", 2}, {"\\%\\%", 2}, {"\\x", 2}, {"", 0},
    };
    for (const LengthCase& c : cases)
    {
        SCOPED_TRACE(c.m_pattern);
        EXPECT_EQ(c.m_length, CatalogFunctionUtilities::GetPatternLength(W(c.m_pattern), W("\\")));
    }
    for (const char* escape : {"", "ab"})
    {
        SCOPED_TRACE(escape);
        const TestUtils::Thrown thrown =
            TestUtils::Capture([&] { CatalogFunctionUtilities::GetPatternLength(W("a"), W(escape)); });
        EXPECT_EQ("InvalidArgumentValue", thrown.key);
    }
}

TEST(CatalogFunctionUtilitiesTest, EscapingMakesAPatternThatMatchesOnlyTheText)
{
    EXPECT_EQ("c\\_a\\%t\\\\", CatalogFunctionUtilities::EscapeAsPattern(W("c_a%t\\"), W("\\")).GetAsUTF8());
    EXPECT_EQ("plain", CatalogFunctionUtilities::EscapeAsPattern(W("plain"), W("\\")).GetAsUTF8());
    EXPECT_EQ("!!!%", CatalogFunctionUtilities::EscapeAsPattern(W("!%"), W("!")).GetAsUTF8());
}

class CatalogArgumentsTest : public ODBCTest::StatementFixture
{
  protected:
    std::string Validate(std::int32_t in_id, const std::vector<Variant>& in_arguments, bool in_isMetadataId)
    {
        return TestUtils::Capture(
                   [&]
                   {
                       CatalogFunctionUtilities::ValidateParametersForCatalogFunction(
                           m_statement, in_id, in_arguments, in_isMetadataId);
                   })
            .key;
    }

    std::string CheckFeatures(std::int32_t in_id, const std::vector<Variant>& in_arguments,
                              bool in_isMetadataId)
    {
        return TestUtils::Capture(
                   [&]
                   {
                       CatalogFunctionUtilities::CheckOptionalFeaturesSupportedForCatalogFunction(
                           m_statement, in_id, in_arguments, in_isMetadataId);
                   })
            .key;
    }
};

TEST_F(CatalogArgumentsTest, NullNamesAreRefusedWhereTheRulesSay)
{
    DSI::DSIPropertyUtilities::SetSchemaSupport(m_connection->GetDSIConnection(), true);
    struct NullCase
    {
        const char* m_name;
        std::int32_t m_id;
        std::vector<Variant> m_arguments;
        bool m_isMetadataId;
        const char* m_key;
    };
    const NullCase cases[] = {
        {"primary keys, null table", CF_PRIMARY_KEYS, Names({"", "", nullptr}), false,
         "InvalidNullTableName"},
        {"statistics, null table", CF_STATISTICS, Names({"", "", nullptr, "0", "0"}), false,
         "InvalidNullTableName"},
        {"special columns, null table", CF_SPECIAL_COLUMNS, Names({"1", "", "", nullptr, "0", "0"}), false,
         "InvalidNullTableName"},
        {"column privileges, null table", CF_COLUMN_PRIVILEGES, Names({"", "", nullptr, "%"}), false,
         "InvalidNullTableName"},
        {"foreign keys, both tables null", CF_FOREIGN_KEYS, Names({"", "", nullptr, "", "", nullptr}), false,
         "InvalidNullTableName"},
        {"foreign keys, one table null", CF_FOREIGN_KEYS, Names({"", "", "T", "", "", nullptr}), false, ""},
        {"foreign keys, one table null, identifiers", CF_FOREIGN_KEYS, Names({"", "", "T", "", "", nullptr}),
         true, "InvalidNullTableName"},
        {"columns, null column", CF_COLUMNS, Names({"", "", "T", nullptr}), false, ""},
        {"columns, null column, identifiers", CF_COLUMNS, Names({"", "", "T", nullptr}), true,
         "InvalidNullColumnName"},
        {"tables, null table", CF_TABLES, Names({"", "", nullptr, ""}), false, ""},
        {"tables, null table, identifiers", CF_TABLES, Names({"", "", nullptr, ""}), true,
         "InvalidNullTableName"},
        {"tables, null schema, identifiers", CF_TABLES, Names({"", nullptr, "T", ""}), true,
         "InvalidNullSchemaName"},
        // The test data source has catalogs (SQL_CATALOG_NAME "Y"): a null catalog is refused too.
        {"tables, null catalog, identifiers", CF_TABLES, Names({nullptr, "", "T", ""}), true,
         "InvalidNullCatalogName"},
        {"procedures, null procedure, identifiers", CF_PROCEDURES, Names({"", "", nullptr}), true,
         "InvalidNullProcName"},
        {"type info", CF_TYPE_INFO, {Variant(short{SQL_ALL_TYPES})}, true, ""},
    };
    for (const NullCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        EXPECT_EQ(c.m_key, Validate(c.m_id, c.m_arguments, c.m_isMetadataId));
    }

    // Without schemas a null schema name is no error.
    DSI::DSIPropertyUtilities::SetSchemaSupport(m_connection->GetDSIConnection(), false);
    EXPECT_EQ("", Validate(CF_TABLES, Names({"", nullptr, "T", ""}), true));
}

TEST_F(CatalogArgumentsTest, CatalogsAndSchemasTheDataSourceLacksAreRefused)
{
    DSI::DSIPropertyUtilities::SetCatalogSupport(m_connection->GetDSIConnection(), false);
    DSI::DSIPropertyUtilities::SetSchemaSupport(m_connection->GetDSIConnection(), false);
    struct FeatureCase
    {
        const char* m_name;
        std::int32_t m_id;
        std::vector<Variant> m_arguments;
        bool m_isMetadataId;
        const char* m_key;
    };
    const FeatureCase cases[] = {
        {"tables, catalog pattern %", CF_TABLES, Names({"%", "%", "T", ""}), false, ""},
        {"tables, empty names", CF_TABLES, Names({"", "", "T", ""}), false, ""},
        {"tables, catalog named", CF_TABLES, Names({"c", "", "T", ""}), false, "CatalogNameNotSupported"},
        {"tables, schema named", CF_TABLES, Names({"", "s", "T", ""}), false, "SchemaNotSupported"},
        {"tables, catalog % as identifier", CF_TABLES, Names({"%", "", "T", ""}), true,
         "CatalogNameNotSupported"},
        {"columns, catalog % is an identifier", CF_COLUMNS, Names({"%", "", "T", "%"}), false,
         "CatalogNameNotSupported"},
        {"columns, schema % is a pattern", CF_COLUMNS, Names({"", "%", "T", "%"}), false, ""},
        {"primary keys, schema % is an identifier", CF_PRIMARY_KEYS, Names({"", "%", "T"}), false,
         "SchemaNotSupported"},
        {"foreign keys, foreign catalog", CF_FOREIGN_KEYS, Names({"", "", "T", "c", "", "U"}), false,
         "CatalogNameNotSupported"},
        {"special columns, schema", CF_SPECIAL_COLUMNS, Names({"1", "", "s", "T", "0", "0"}), false,
         "SchemaNotSupported"},
        {"catalog list", CF_CATALOGS, Names({"%", "", "", ""}), false, ""},
    };
    for (const FeatureCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        EXPECT_EQ(c.m_key, CheckFeatures(c.m_id, c.m_arguments, c.m_isMetadataId));
    }
}

TEST_F(CatalogArgumentsTest, TheCatalogFunctionsPostTheRefusalOfABadArgument)
{
    const auto name = [](const char* in_name)
    { return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_name)); };
    const auto setProperty = [](Statement* in_statement, std::int32_t in_key, AttributeData* in_value)
    {
        in_statement->GetParentConnection()->GetDSIConnection()->SetProperty(
            in_key, AutoPtr<AttributeData>(in_value));
    };
    const auto tables = [&](SQLHSTMT in_handle, const char* in_table)
    { return CInterface::SQLTables(in_handle, nullptr, 0, nullptr, 0, name(in_table), SQL_NTS, nullptr, 0); };
    // A table name limit of 5 characters.
    const auto tableLimit = [&](Statement* in_statement)
    { setProperty(in_statement, DSI::DSI_CONN_MAX_TABLE_NAME_LEN, AttributeData::MakeNewUInt16AttrData(5)); };
    struct RefusalCase
    {
        const char* m_name;
        std::function<void(Statement*)> m_setUp;
        std::function<SQLRETURN(SQLHSTMT)> m_call;
        // Empty: the call succeeds.
        const char* m_sqlState;
    };
    const RefusalCase cases[] = {
        {"negative name length", nullptr,
         [&](SQLHSTMT h)
         { return CInterface::SQLColumns(h, nullptr, 0, nullptr, 0, name("Orders"), -5, nullptr, 0); },
         "HY090"},
        {"SQLPrimaryKeys without a table", nullptr,
         [&](SQLHSTMT h) { return CInterface::SQLPrimaryKeys(h, nullptr, 0, nullptr, 0, nullptr, 0); },
         "HY009"},
        {"SQLStatistics without a table", nullptr,
         [&](SQLHSTMT h) {
             return CInterface::SQLStatistics(h, nullptr, 0, nullptr, 0, nullptr, 0, SQL_INDEX_ALL,
                                              SQL_QUICK);
         },
         "HY009"},
        {"SQLSpecialColumns without a table", nullptr,
         [&](SQLHSTMT h)
         {
             return CInterface::SQLSpecialColumns(h, SQL_BEST_ROWID, nullptr, 0, nullptr, 0, nullptr, 0,
                                                  SQL_SCOPE_CURROW, SQL_NULLABLE);
         },
         "HY009"},
        {"SQLColumnPrivileges without a table", nullptr,
         [&](SQLHSTMT h) {
             return CInterface::SQLColumnPrivileges(h, nullptr, 0, nullptr, 0, nullptr, 0, name("%"),
                                                    SQL_NTS);
         },
         "HY009"},
        {"SQLForeignKeys without either table", nullptr,
         [&](SQLHSTMT h)
         {
             return CInterface::SQLForeignKeys(h, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0,
                                               nullptr, 0);
         },
         "HY009"},
        {"identifiers: SQLTables without a schema",
         [](Statement* in_statement)
         { in_statement->SQLSetStmtAttrW(SQL_ATTR_METADATA_ID, reinterpret_cast<SQLPOINTER>(SQL_TRUE), 0); },
         [&](SQLHSTMT h) {
             return CInterface::SQLTables(h, name("cat"), SQL_NTS, nullptr, 0, name("Orders"), SQL_NTS,
                                          nullptr, 0);
         },
         "HY009"},
        {"table name above the limit", tableLimit, [&](SQLHSTMT h) { return tables(h, "Orders"); }, "HY090"},
        {"an escaped pair and % count as one and none", tableLimit,
         [&](SQLHSTMT h) { return tables(h, "Or\\_er%"); }, ""},
        {"a search-pattern escape of two characters",
         [&](Statement* in_statement)
         {
             tableLimit(in_statement);
             setProperty(in_statement, DSI::DSI_CONN_SEARCH_PATTERN_ESCAPE,
                         AttributeData::MakeNewWStringAttrData(W("!!")));
         },
         [&](SQLHSTMT h) { return tables(h, "Orders"); }, "22019"},
        {"a catalog the data source lacks",
         [](Statement* in_statement)
         {
             DSI::DSIPropertyUtilities::SetCatalogSupport(
                 in_statement->GetParentConnection()->GetDSIConnection(), false);
         },
         [&](SQLHSTMT h) {
             return CInterface::SQLColumns(h, name("cat"), SQL_NTS, nullptr, 0, name("Orders"), SQL_NTS,
                                           nullptr, 0);
         },
         "HYC00"},
    };
    for (const RefusalCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        // A connected connection and a statement of their own, with the data source's defaults.
        Connection* connection = AllocConnection(m_scope.AllocEnvironment(SQL_OV_ODBC3));
        ConnectToDataSource(connection);
        Statement* statement = AllocStatement(connection);
        if (c.m_setUp)
            c.m_setUp(statement);
        const SQLRETURN result = c.m_call(statement->GetHandle());
        if (std::string(c.m_sqlState).empty())
        {
            EXPECT_EQ(SQL_SUCCESS, result) << ::testing::PrintToString(States(statement));
            continue;
        }
        EXPECT_EQ(SQL_ERROR, result);
        EXPECT_EQ(std::vector<std::string>{c.m_sqlState}, States(statement));
        EXPECT_FALSE(statement->IsCursorOpen());
    }
}

class CatalogArgumentsODBC2Test : public CatalogArgumentsTest
{
  protected:
    CatalogArgumentsODBC2Test() { m_odbcVersion = SQL_OV_ODBC2; }
};

TEST_F(CatalogArgumentsODBC2Test, AnODBC2ApplicationNamesTheCatalogOfSQLTables)
{
    DSI::DSIPropertyUtilities::SetCatalogSupport(m_connection->GetDSIConnection(), false);
    EXPECT_EQ("CatalogNameNotSupported", CheckFeatures(CF_TABLES, Names({"%", "", "T", ""}), false));
    EXPECT_EQ("", CheckFeatures(CF_TABLES, Names({"", "", "T", ""}), false));
}

TEST_F(CatalogArgumentsTest, ANullCatalogStandsForTheCurrentCatalogUnescapedWithoutPatterns)
{
    EXPECT_EQ("",
              CatalogFunctionUtilities::GetFilterForNullCatalog(CF_TABLES, m_statement, true).GetAsUTF8());
    m_connection->GetDSIConnection()->SetProperty(
        DSI::DSI_CONN_CURRENT_CATALOG,
        AutoPtr<AttributeData>(AttributeData::MakeNewWStringAttrData(W("c_a%t"))));
    EXPECT_EQ("c_a%t",
              CatalogFunctionUtilities::GetFilterForNullCatalog(CF_SCHEMAS, m_statement, false).GetAsUTF8());
}
} // namespace
} // namespace Velmo::ODBC::CatalogFunctionUtilitiesTestFile
