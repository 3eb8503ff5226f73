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

    // The length of a search pattern as the data source counts it: an escaped pair counts once, an
    // unescaped "%" not at all. 22019 "InvalidArgumentValue" unless the escape is one character.
    static std::int32_t GetPatternLength(const Support::velmo_wstring& in_pattern,
                                         const Support::velmo_wstring& in_escape);

    // The text as a search pattern that matches only itself: the escape doubled, then "%" and "_" escaped.
    static Support::velmo_wstring EscapeAsPattern(const Support::velmo_wstring& in_text,
                                                  const Support::velmo_wstring& in_escape);
};
} // namespace Velmo::ODBC
