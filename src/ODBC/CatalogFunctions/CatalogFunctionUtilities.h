#pragma once
// The checks a catalog function's arguments go through before it runs, and the filter that stands for a
// null catalog name.

#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Support/Variant.h"

#include <cstdint>
#include <vector>

namespace Velmo::ODBC
{
class Statement;

class CatalogFunctionUtilities
{
  public:
    // Refuses null and over-long names and bad patterns, by the statement's SQL_ATTR_METADATA_ID.
    static void ValidateParametersForCatalogFunction(Statement* in_statement,
                                                     std::int32_t in_catalogFunctionId,
                                                     const std::vector<Support::Variant>& in_arguments,
                                                     bool in_isMetadataId);

    // Refuses catalog and schema names the data source does not support.
    static void CheckOptionalFeaturesSupportedForCatalogFunction(
        Statement* in_statement, std::int32_t in_catalogFunctionId,
        const std::vector<Support::Variant>& in_arguments, bool in_isMetadataId);

    // The restriction that stands for a null catalog name.
    static Support::velmo_wstring GetFilterForNullCatalog(std::int32_t in_catalogFunctionId,
                                                          Statement* in_statement, bool in_filterFlag);
};
} // namespace Velmo::ODBC
