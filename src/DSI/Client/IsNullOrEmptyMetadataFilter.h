#pragma once
// An empty catalog or schema name: passes the rows whose value is NULL or empty.

#include "DSI/Client/StringMetadataFilter.h"

namespace Velmo::DSI
{
class IsNullOrEmptyMetadataFilter : public StringMetadataFilter
{
  public:
    IsNullOrEmptyMetadataFilter(IConnection* in_connection, std::int32_t in_columnTag, bool in_isWide);

    AutoPtr<DSIMetadataFilter> Clone() const override;
    bool MatchesCurrentRow() override;
    void LogFilter(Support::ILogger* in_log) override;
    void Accept(DSIMetadataRestrictionGenerator* in_metadataRestrictionGenerator) override;
};
} // namespace Velmo::DSI
