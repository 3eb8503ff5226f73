#pragma once
// The filter factory a DSIConnection hands out unless a driver supplies its own: the standard filter classes
// over the connection's type-metadata and data factories. The table id is not consulted.

#include "DSI/Client/DSIMetadataFilterFactory.h"

namespace Velmo::DSI
{
class DSIDefaultMetadataFilterFactory : public DSIMetadataFilterFactory
{
  public:
    // The connection is not owned and must not be null.
    explicit DSIDefaultMetadataFilterFactory(IConnection* in_connection);
    ~DSIDefaultMetadataFilterFactory() override;

    AutoPtr<DSIMetadataFilter> CreateOAFilter(const velmo_wstring& in_value,
                                              const velmo_wstring& in_escapeChar,
                                              const velmo_wstring& in_identifierQuote,
                                              DSIMetadataTableID in_tableId, std::int32_t in_columnTag,
                                              bool in_isWide) override;
    AutoPtr<DSIMetadataFilter> CreatePVFilter(const velmo_wstring& in_value,
                                              const velmo_wstring& in_escapeChar,
                                              const velmo_wstring& in_identifierQuote,
                                              DSIMetadataTableID in_tableId, std::int32_t in_columnTag,
                                              bool in_isWide) override;
    AutoPtr<DSIMetadataFilter> CreateIDFilter(const velmo_wstring& in_value,
                                              const velmo_wstring& in_escapeChar,
                                              const velmo_wstring& in_identifierQuote,
                                              DSIMetadataTableID in_tableId, std::int32_t in_columnTag,
                                              bool in_isWide) override;
    AutoPtr<DSIMetadataFilter> CreateVLFilter(const velmo_wstring& in_value,
                                              const velmo_wstring& in_escapeChar,
                                              const velmo_wstring& in_identifierQuote,
                                              DSIMetadataTableID in_tableId, std::int32_t in_columnTag,
                                              bool in_isWide) override;
    AutoPtr<DSIMetadataFilter> CreateSmallIntFilter(DSIMetadataTableID in_tableId, std::int32_t in_columnTag,
                                                    std::int16_t in_value) override;
    AutoPtr<DSIMetadataFilter> CreateIntegerSetFilter(DSIMetadataTableID in_tableId,
                                                      std::int32_t in_columnTag,
                                                      const std::vector<std::int32_t>& in_values) override;

  private:
    IConnection* m_connection;
};
} // namespace Velmo::DSI
