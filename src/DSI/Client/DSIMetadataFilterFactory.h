#pragma once
// Makes the restriction filters of a catalog function. PopulateDSIMetadataFilterList decides, per metadata
// table and argument, which kind of filter an argument becomes; the connection's factory
// (IConnection::GetMetadataFilterFactory, DSIDefaultMetadataFilterFactory unless a driver supplies its own)
// makes each filter. Every Create operation returns a new filter owned by the caller.

#include "DSI/Client/DSIMetadataFilter.h"
#include "DSI/Client/DSIMetadataTableID.h"
#include "Support/Variant.h"

#include <cstdint>
#include <vector>

namespace Velmo::DSI
{
class DSIMetadataFilterFactory
{
  public:
    virtual ~DSIMetadataFilterFactory();

    // Ordinary argument, pattern value, identifier and value list; in_isWide selects wide value holders.
    virtual AutoPtr<DSIMetadataFilter> CreateOAFilter(const velmo_wstring& in_value,
                                                      const velmo_wstring& in_escapeChar,
                                                      const velmo_wstring& in_identifierQuote,
                                                      DSIMetadataTableID in_tableId, std::int32_t in_columnTag,
                                                      bool in_isWide) = 0;
    virtual AutoPtr<DSIMetadataFilter> CreatePVFilter(const velmo_wstring& in_value,
                                                      const velmo_wstring& in_escapeChar,
                                                      const velmo_wstring& in_identifierQuote,
                                                      DSIMetadataTableID in_tableId, std::int32_t in_columnTag,
                                                      bool in_isWide) = 0;
    virtual AutoPtr<DSIMetadataFilter> CreateIDFilter(const velmo_wstring& in_value,
                                                      const velmo_wstring& in_escapeChar,
                                                      const velmo_wstring& in_identifierQuote,
                                                      DSIMetadataTableID in_tableId, std::int32_t in_columnTag,
                                                      bool in_isWide) = 0;
    virtual AutoPtr<DSIMetadataFilter> CreateVLFilter(const velmo_wstring& in_value,
                                                      const velmo_wstring& in_escapeChar,
                                                      const velmo_wstring& in_identifierQuote,
                                                      DSIMetadataTableID in_tableId, std::int32_t in_columnTag,
                                                      bool in_isWide) = 0;
    virtual AutoPtr<DSIMetadataFilter> CreateSmallIntFilter(DSIMetadataTableID in_tableId,
                                                            std::int32_t in_columnTag, std::int16_t in_value) = 0;
    virtual AutoPtr<DSIMetadataFilter> CreateIntegerSetFilter(DSIMetadataTableID in_tableId,
                                                              std::int32_t in_columnTag,
                                                              const std::vector<std::int32_t>& in_values) = 0;
    // An IsNullOrEmptyMetadataFilter over the connection.
    virtual AutoPtr<DSIMetadataFilter> CreateIsNullOrEmptyFilter(IConnection* in_connection,
                                                                 DSIMetadataTableID in_tableId,
                                                                 std::int32_t in_columnTag, bool in_isWide);

    // Appends the filters of a catalog call to io_filters: the call's arguments in order as restriction
    // values, the search-pattern escape, the identifier quote and whether arguments are identifiers
    // (SQL_ATTR_METADATA_ID). in_isODBC3 is not read. A catalog argument is a pattern for an ODBC 3
    // application of the ODBC client interface, otherwise an ordinary argument. Throws
    // "InvalidMetadataTableID" for a table id outside 0 to 21 and "CatFnTooFewFilters" when the values run
    // out; on failure io_filters is left as it was.
    static void PopulateDSIMetadataFilterList(const std::vector<Support::Variant>& in_restrictions,
                                              DSIMetadataTableID in_tableId, const velmo_wstring& in_escapeChar,
                                              const velmo_wstring& in_identifierQuote, bool in_filterAsIdentifier,
                                              bool in_isODBC3, DSIMetadataFilters& io_filters,
                                              IConnection* in_parentConnection);
};
} // namespace Velmo::DSI
