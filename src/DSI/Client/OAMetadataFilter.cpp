#include "DSI/Client/OAMetadataFilter.h"

#include "DSI/Client/DSIMetadataRestrictionGenerator.h"
#include "Tools/Abort.h"

#include <cstring>

namespace Velmo::DSI
{
OAMetadataFilter::OAMetadataFilter(IConnection* in_connection, const velmo_wstring& in_filter,
                                   std::int32_t in_columnTag, bool in_isWide)
    : StringMetadataFilter(in_connection, in_columnTag, in_isWide), m_filter(in_filter),
      m_encodedFilter(ConvertToEncoding(in_filter, GetEncoding(), GetConverter()))
{
}

AutoPtr<DSIMetadataFilter> OAMetadataFilter::Clone() const
{
    return AutoPtr<DSIMetadataFilter>(
        new OAMetadataFilter(GetConnection(), m_filter, GetColumnTag(), IsWide()));
}

bool OAMetadataFilter::MatchesCurrentRow()
{
    if (m_filter.IsNull())
        return true;
    const void* bytes = nullptr;
    const std::uint32_t length = GetRowBytes(bytes);
    return (length == m_encodedFilter.size()) &&
           ((0 == length) || (0 == std::memcmp(bytes, m_encodedFilter.data(), length)));
}

void OAMetadataFilter::LogFilter(Support::ILogger* in_log)
{
    LogFilterString(in_log, "OAMetadataFilter", m_filter);
}

void OAMetadataFilter::Accept(DSIMetadataRestrictionGenerator* in_metadataRestrictionGenerator)
{
    VELMO_ASSERT(in_metadataRestrictionGenerator);
    in_metadataRestrictionGenerator->Visit(this);
}
} // namespace Velmo::DSI
