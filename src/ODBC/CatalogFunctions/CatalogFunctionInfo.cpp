#include "ODBC/CatalogFunctions/CatalogFunctionInfo.h"

#include "DSI/Client/DSIMetadataTableID.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"

namespace Velmo::ODBC
{
namespace
{
constexpr std::u16string_view CATALOG_FUNCTION_NAMES[] = {
    u"SQLTables",           u"SQLTables (catalogs)", u"SQLTables (schemas)", u"SQLTables (table types)",
    u"SQLTablePrivileges",  u"SQLColumns",           u"SQLColumnPrivileges", u"SQLForeignKeys",
    u"SQLPrimaryKeys",      u"SQLSpecialColumns",    u"SQLStatistics",       u"SQLProcedures",
    u"SQLProcedureColumns", u"SQLGetTypeInfo"};

static_assert(std::size(CATALOG_FUNCTION_NAMES) == CF_TYPE_INFO + 1, "one name per catalog function");
static_assert(static_cast<std::int32_t>(DSI::DSI_TABLES_METADATA) == CF_TABLES &&
                  static_cast<std::int32_t>(DSI::DSI_TYPE_INFO_METADATA) == CF_TYPE_INFO,
              "the DSI metadata tables of the catalog functions carry their ids");

bool IsCatalogFunctionId(std::int32_t in_catalogFunctionId)
{
    return (CF_TABLES <= in_catalogFunctionId) && (in_catalogFunctionId <= CF_TYPE_INFO);
}
} // namespace

std::int32_t CatalogFunctionInfo::GetDSIMetadataTableIdForCatalogFunctionId(std::int32_t in_catalogFunctionId)
{
    if (!IsCatalogFunctionId(in_catalogFunctionId))
        ThrowODBCInternalException(ODBCInternalException(OdbcErrMetadataTableIDNotFoundForCatalogFunctionId,
                                                         NumberParameter(in_catalogFunctionId)));
    return in_catalogFunctionId;
}

std::u16string_view CatalogFunctionInfo::GetCatalogFunctionName(std::int32_t in_catalogFunctionId)
{
    return IsCatalogFunctionId(in_catalogFunctionId) ? CATALOG_FUNCTION_NAMES[in_catalogFunctionId]
                                                     : std::u16string_view();
}
} // namespace Velmo::ODBC
