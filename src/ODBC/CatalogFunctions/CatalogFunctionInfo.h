#pragma once
// The catalog functions by id: the key by which the connection, the statement, the argument checks and the
// DSI metadata tables name them.

#include <cstdint>
#include <string_view>

namespace Velmo::ODBC
{
enum CatalogFunctionId : std::int32_t
{
    CF_TABLES = 0,
    CF_CATALOGS = 1,
    CF_SCHEMAS = 2,
    CF_TABLE_TYPES = 3,
    CF_TABLE_PRIVILEGES = 4,
    CF_COLUMNS = 5,
    CF_COLUMN_PRIVILEGES = 6,
    CF_FOREIGN_KEYS = 7,
    CF_PRIMARY_KEYS = 8,
    CF_SPECIAL_COLUMNS = 9,
    CF_STATISTICS = 10,
    CF_PROCEDURES = 11,
    CF_PROCEDURE_COLUMNS = 12,
    CF_TYPE_INFO = 13
};

class CatalogFunctionInfo
{
  public:
    // The DSI metadata table of a catalog function (the same number); another id throws HY000
    // "MetadataTableIDNotFoundForCatalogFunctionId".
    static std::int32_t GetDSIMetadataTableIdForCatalogFunctionId(std::int32_t in_catalogFunctionId);

    // "SQLTables", "SQLTables (catalogs)", ...; empty for an unknown id.
    static std::u16string_view GetCatalogFunctionName(std::int32_t in_catalogFunctionId);
};
} // namespace Velmo::ODBC
