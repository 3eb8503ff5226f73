#pragma once
// A list of 32-bit numbers (the data types of a user-defined-type listing): the row's value must be one of
// them. An empty set passes every row, a NULL value fails a non-empty one.

#include "DSI/Client/DSIMetadataFilter.h"

#include <vector>

namespace Velmo::DSI
{
class IntegerSetMetadataFilter : public DSIMetadataFilter
{
  public:
    IntegerSetMetadataFilter(IConnection* in_connection, std::int32_t in_columnTag,
                             std::vector<std::int32_t>&& in_values);

    AutoPtr<DSIMetadataFilter> Clone() const override;
    bool MatchesCurrentRow() override;
    Support::SqlData* GetValueHolder() override;
    void LogFilter(Support::ILogger* in_log) override;
    void Accept(DSIMetadataRestrictionGenerator* in_metadataRestrictionGenerator) override;

    // The values in decimal joined by "," without blanks.
    void GetFilterValueList(velmo_wstring& out_values) const { out_values = m_valuesText; }

  private:
    std::vector<std::int32_t> m_values;
    velmo_wstring m_valuesText;
    DSIMetadataFilterValue m_holder;
};
} // namespace Velmo::DSI
