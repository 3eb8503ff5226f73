#pragma once
// Turns the filters of a catalog call into a map from output column tag to restriction text that a driver's
// metadata source can push down into its own query. While the catalog result applies the filters to its
// rows itself (in_filterInResult), value lists and patterns with wildcards are left to it.

#include "DSI/Client/DSIMetadataFilter.h"
#include "DSI/Client/DSIMetadataTableID.h"
#include "Support/Variant.h"

#include <vector>

namespace Velmo::DSI
{
class IDMetadataFilter;
class IntegerSetMetadataFilter;
class IsNullOrEmptyMetadataFilter;
class OAMetadataFilter;
class PVMetadataFilter;
class SmallIntMetadataFilter;
class VLMetadataFilter;

class DSIMetadataRestrictionGenerator
{
  public:
    // The map is the caller's and outlives the generator.
    DSIMetadataRestrictionGenerator(DSIMetadataRestrictions& io_restrictions, bool in_filterInResult);

    // Writes the entry of each filter, in order (a later one replaces an earlier one under the same tag),
    // then the arguments no filter carries: the SQLSpecialColumns identifier type and nullable arguments
    // (tags 67 and 68), the SQLStatistics unique and reserved arguments (69 and 70) and the catalog of a
    // schema enumeration (tag 0).
    void GenerateRestrictions(DSIMetadataTableID in_tableId, const std::vector<Support::Variant>& in_values,
                              const DSIMetadataFilters& in_filters);

    // Called back by each filter's Accept; a null filter throws
    // "InvalidFilterInMetadataRestrictionGenerator".
    void Visit(IDMetadataFilter* in_filter);
    void Visit(OAMetadataFilter* in_filter);
    void Visit(PVMetadataFilter* in_filter);
    void Visit(VLMetadataFilter* in_filter);
    void Visit(IsNullOrEmptyMetadataFilter* in_filter);
    void Visit(SmallIntMetadataFilter* in_filter);
    void Visit(IntegerSetMetadataFilter* in_filter);

  private:
    void Put(std::int32_t in_tag, const velmo_wstring& in_value);
    // The entry of a filter whose value text is null only when it restricts nothing.
    template <class TFilter> void PutFilterValue(TFilter* in_filter);

    DSIMetadataRestrictions* m_restrictions;
    bool m_filterInResult;
};
} // namespace Velmo::DSI
