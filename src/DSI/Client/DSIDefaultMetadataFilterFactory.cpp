#include "DSI/Client/DSIDefaultMetadataFilterFactory.h"

#include "DSI/Client/IDMetadataFilter.h"
#include "DSI/Client/IntegerSetMetadataFilter.h"
#include "DSI/Client/OAMetadataFilter.h"
#include "DSI/Client/PVMetadataFilter.h"
#include "DSI/Client/SmallIntMetadataFilter.h"
#include "DSI/Client/VLMetadataFilter.h"
#include "Tools/Abort.h"

namespace Velmo::DSI
{
DSIDefaultMetadataFilterFactory::DSIDefaultMetadataFilterFactory(IConnection* in_connection)
    : m_connection(in_connection)
{
    VELMO_ASSERT(m_connection);
}

DSIDefaultMetadataFilterFactory::~DSIDefaultMetadataFilterFactory() = default;

AutoPtr<DSIMetadataFilter> DSIDefaultMetadataFilterFactory::CreateOAFilter(
    const velmo_wstring& in_value, const velmo_wstring& /*in_escapeChar*/,
    const velmo_wstring& /*in_identifierQuote*/, DSIMetadataTableID /*in_tableId*/, std::int32_t in_columnTag,
    bool in_isWide)
{
    return AutoPtr<DSIMetadataFilter>(new OAMetadataFilter(m_connection, in_value, in_columnTag, in_isWide));
}

AutoPtr<DSIMetadataFilter> DSIDefaultMetadataFilterFactory::CreatePVFilter(
    const velmo_wstring& in_value, const velmo_wstring& in_escapeChar,
    const velmo_wstring& /*in_identifierQuote*/, DSIMetadataTableID /*in_tableId*/, std::int32_t in_columnTag,
    bool in_isWide)
{
    return AutoPtr<DSIMetadataFilter>(
        new PVMetadataFilter(m_connection, in_value, in_escapeChar, in_columnTag, in_isWide));
}

AutoPtr<DSIMetadataFilter> DSIDefaultMetadataFilterFactory::CreateIDFilter(
    const velmo_wstring& in_value, const velmo_wstring& /*in_escapeChar*/,
    const velmo_wstring& in_identifierQuote, DSIMetadataTableID /*in_tableId*/, std::int32_t in_columnTag,
    bool in_isWide)
{
    return AutoPtr<DSIMetadataFilter>(
        new IDMetadataFilter(m_connection, in_value, in_identifierQuote, in_columnTag, in_isWide));
}

AutoPtr<DSIMetadataFilter> DSIDefaultMetadataFilterFactory::CreateVLFilter(
    const velmo_wstring& in_value, const velmo_wstring& /*in_escapeChar*/,
    const velmo_wstring& in_identifierQuote, DSIMetadataTableID /*in_tableId*/, std::int32_t in_columnTag,
    bool in_isWide)
{
    return AutoPtr<DSIMetadataFilter>(
        new VLMetadataFilter(m_connection, in_value, in_identifierQuote, in_columnTag, in_isWide));
}

AutoPtr<DSIMetadataFilter>
DSIDefaultMetadataFilterFactory::CreateSmallIntFilter(DSIMetadataTableID /*in_tableId*/,
                                                      std::int32_t in_columnTag, std::int16_t in_value)
{
    return AutoPtr<DSIMetadataFilter>(new SmallIntMetadataFilter(m_connection, in_columnTag, in_value));
}

AutoPtr<DSIMetadataFilter> DSIDefaultMetadataFilterFactory::CreateIntegerSetFilter(
    DSIMetadataTableID /*in_tableId*/, std::int32_t in_columnTag, const std::vector<std::int32_t>& in_values)
{
    std::vector<std::int32_t> values(in_values);
    return AutoPtr<DSIMetadataFilter>(
        new IntegerSetMetadataFilter(m_connection, in_columnTag, std::move(values)));
}
} // namespace Velmo::DSI
