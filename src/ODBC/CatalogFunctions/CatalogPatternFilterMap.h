#pragma once
// Which arguments of each catalog function accept search patterns.

#include <cstdint>

namespace Velmo::ODBC
{
// Argument codes of the catalog functions' name arguments.
enum CatalogArgumentCode : std::int32_t
{
    CATALOG_ARG_CATALOG = 0,
    CATALOG_ARG_SCHEMA = 1,
    CATALOG_ARG_TABLE = 2,
    CATALOG_ARG_PROCEDURE = 5,
    CATALOG_ARG_COLUMN = 10,
    CATALOG_ARG_PK_CATALOG = 29,
    CATALOG_ARG_PK_SCHEMA = 30,
    CATALOG_ARG_PK_TABLE = 31,
    CATALOG_ARG_FK_CATALOG = 34,
    CATALOG_ARG_FK_SCHEMA = 35,
    CATALOG_ARG_FK_TABLE = 36
};

class CatalogPatternFilterMap
{
  public:
    // Whether the argument of the catalog function is a search pattern; false for an unknown function.
    static bool SupportsSearchPattern(std::int32_t in_catalogFunctionId, std::int32_t in_argumentCode);
};
} // namespace Velmo::ODBC
