#include "ODBC/CatalogFunctions/CatalogFunctionInfo.h"
#include "ODBC/CatalogFunctions/CatalogPatternFilterMap.h"

#include "TestUtils/CaptureThrown.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace Velmo::ODBC::CatalogFunctionsTestFile
{
namespace
{
TEST(CatalogFunctionInfoTest, EachCatalogFunctionHasItsNameAndMetadataTable)
{
    EXPECT_EQ(u"SQLTables", CatalogFunctionInfo::GetCatalogFunctionName(CF_TABLES));
    EXPECT_EQ(u"SQLTables (table types)", CatalogFunctionInfo::GetCatalogFunctionName(CF_TABLE_TYPES));
    EXPECT_EQ(u"SQLGetTypeInfo", CatalogFunctionInfo::GetCatalogFunctionName(CF_TYPE_INFO));
    EXPECT_TRUE(CatalogFunctionInfo::GetCatalogFunctionName(14).empty());
    for (std::int32_t id = CF_TABLES; id <= CF_TYPE_INFO; ++id)
        EXPECT_EQ(id, CatalogFunctionInfo::GetDSIMetadataTableIdForCatalogFunctionId(id));
    for (std::int32_t unknown : {-1, 14})
    {
        EXPECT_EQ("MetadataTableIDNotFoundForCatalogFunctionId",
                  TestUtils::Capture(
                      [&] { CatalogFunctionInfo::GetDSIMetadataTableIdForCatalogFunctionId(unknown); })
                      .key);
    }
}

TEST(CatalogPatternFilterMapTest, OnlyTheNameArgumentsThatODBCDefinesAsPatternsArePatterns)
{
    const std::vector<std::pair<std::int32_t, std::vector<std::int32_t>>> patterns = {
        {CF_TABLES, {CATALOG_ARG_SCHEMA, CATALOG_ARG_TABLE}},
        {CF_CATALOGS, {}},
        {CF_SCHEMAS, {CATALOG_ARG_SCHEMA}},
        {CF_TABLE_TYPES, {}},
        {CF_TABLE_PRIVILEGES, {CATALOG_ARG_SCHEMA, CATALOG_ARG_TABLE}},
        {CF_COLUMNS, {CATALOG_ARG_SCHEMA, CATALOG_ARG_TABLE, CATALOG_ARG_COLUMN}},
        {CF_COLUMN_PRIVILEGES, {CATALOG_ARG_COLUMN}},
        {CF_FOREIGN_KEYS, {}},
        {CF_PRIMARY_KEYS, {}},
        {CF_SPECIAL_COLUMNS, {}},
        {CF_STATISTICS, {}},
        {CF_PROCEDURES, {CATALOG_ARG_SCHEMA, CATALOG_ARG_PROCEDURE}},
        {CF_PROCEDURE_COLUMNS, {CATALOG_ARG_SCHEMA, CATALOG_ARG_PROCEDURE, CATALOG_ARG_COLUMN}},
        {CF_TYPE_INFO, {}},
    };
    const std::vector<std::int32_t> arguments = {
        CATALOG_ARG_CATALOG,    CATALOG_ARG_SCHEMA,     CATALOG_ARG_TABLE,     CATALOG_ARG_PROCEDURE,
        CATALOG_ARG_COLUMN,     CATALOG_ARG_PK_CATALOG, CATALOG_ARG_PK_SCHEMA, CATALOG_ARG_PK_TABLE,
        CATALOG_ARG_FK_CATALOG, CATALOG_ARG_FK_SCHEMA,  CATALOG_ARG_FK_TABLE};
    for (const auto& [id, patternArguments] : patterns)
    {
        for (std::int32_t argument : arguments)
        {
            const bool isPattern = patternArguments.end() !=
                                   std::find(patternArguments.begin(), patternArguments.end(), argument);
            EXPECT_EQ(isPattern, CatalogPatternFilterMap::SupportsSearchPattern(id, argument))
                << id << "/" << argument;
        }
    }
    EXPECT_FALSE(CatalogPatternFilterMap::SupportsSearchPattern(99, CATALOG_ARG_SCHEMA));
}
} // namespace
} // namespace Velmo::ODBC::CatalogFunctionsTestFile
