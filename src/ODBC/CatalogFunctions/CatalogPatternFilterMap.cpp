#include "ODBC/CatalogFunctions/CatalogPatternFilterMap.h"

#include "ODBC/CatalogFunctions/CatalogFunctionInfo.h"

#include <initializer_list>
#include <iterator>

namespace Velmo::ODBC
{
namespace
{
constexpr std::uint64_t Arguments(std::initializer_list<std::int32_t> in_codes)
{
    std::uint64_t mask = 0;
    for (std::int32_t code : in_codes)
        mask |= std::uint64_t{1} << code;
    return mask;
}

// The pattern arguments of each catalog function, by id; the functions with none have an empty set.
constexpr std::uint64_t PATTERN_ARGUMENTS[] = {
    Arguments({CATALOG_ARG_SCHEMA, CATALOG_ARG_TABLE}),                         // CF_TABLES
    0,                                                                          // CF_CATALOGS
    Arguments({CATALOG_ARG_SCHEMA}),                                            // CF_SCHEMAS
    0,                                                                          // CF_TABLE_TYPES
    Arguments({CATALOG_ARG_SCHEMA, CATALOG_ARG_TABLE}),                         // CF_TABLE_PRIVILEGES
    Arguments({CATALOG_ARG_SCHEMA, CATALOG_ARG_TABLE, CATALOG_ARG_COLUMN}),     // CF_COLUMNS
    Arguments({CATALOG_ARG_COLUMN}),                                            // CF_COLUMN_PRIVILEGES
    0,                                                                          // CF_FOREIGN_KEYS
    0,                                                                          // CF_PRIMARY_KEYS
    0,                                                                          // CF_SPECIAL_COLUMNS
    0,                                                                          // CF_STATISTICS
    Arguments({CATALOG_ARG_SCHEMA, CATALOG_ARG_PROCEDURE}),                     // CF_PROCEDURES
    Arguments({CATALOG_ARG_SCHEMA, CATALOG_ARG_PROCEDURE, CATALOG_ARG_COLUMN}), // CF_PROCEDURE_COLUMNS
    0};                                                                         // CF_TYPE_INFO
static_assert(std::size(PATTERN_ARGUMENTS) == CF_TYPE_INFO + 1, "one entry per catalog function");
} // namespace

bool CatalogPatternFilterMap::SupportsSearchPattern(std::int32_t in_catalogFunctionId,
                                                    std::int32_t in_argumentCode)
{
    if ((in_catalogFunctionId < CF_TABLES) || (in_catalogFunctionId > CF_TYPE_INFO) ||
        (in_argumentCode < 0) || (in_argumentCode >= 64))
    {
        return false;
    }
    return 0 != (PATTERN_ARGUMENTS[in_catalogFunctionId] & (std::uint64_t{1} << in_argumentCode));
}
} // namespace Velmo::ODBC
