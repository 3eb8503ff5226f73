#pragma once
// A 16-bit number argument: the DATA_TYPE of SQLGetTypeInfo must equal it; the SCOPE of SQLSpecialColumns
// (tag 65) must be NULL or at least it.

#include "DSI/Client/DSIMetadataFilter.h"

namespace Velmo::DSI
{
class SmallIntMetadataFilter : public DSIMetadataFilter
{
  public:
    SmallIntMetadataFilter(IConnection* in_connection, std::int32_t in_columnTag, std::int16_t in_value);

    AutoPtr<DSIMetadataFilter> Clone() const override;
    // A NULL value never equals the number (the holder keeps the last non-NULL value).
    bool MatchesCurrentRow() override;
    Support::SqlData* GetValueHolder() override;
    void LogFilter(Support::ILogger* in_log) override;
    void Accept(DSIMetadataRestrictionGenerator* in_metadataRestrictionGenerator) override;

    std::int16_t GetFilterValue() const noexcept { return m_value; }

  private:
    std::int16_t m_value;
    DSIMetadataFilterValue m_holder;
};
} // namespace Velmo::DSI
