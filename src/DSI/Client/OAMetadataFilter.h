#pragma once
// An ordinary argument: the row's value must equal the filter value exactly (byte for byte in the holder's
// encoding, so case-sensitive). A null value passes every row.

#include "DSI/Client/StringMetadataFilter.h"

#include <vector>

namespace Velmo::DSI
{
class OAMetadataFilter : public StringMetadataFilter
{
  public:
    OAMetadataFilter(IConnection* in_connection, const velmo_wstring& in_filter, std::int32_t in_columnTag,
                     bool in_isWide);

    AutoPtr<DSIMetadataFilter> Clone() const override;
    bool MatchesCurrentRow() override;
    void LogFilter(Support::ILogger* in_log) override;
    void Accept(DSIMetadataRestrictionGenerator* in_metadataRestrictionGenerator) override;

    void GetFilterValue(velmo_wstring& out_value) const { out_value = m_filter; }

  private:
    velmo_wstring m_filter;
    std::vector<std::uint8_t> m_encodedFilter;
};
} // namespace Velmo::DSI
