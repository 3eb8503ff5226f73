#include "DSI/Client/IDMetadataFilter.h"

#include "DSI/Client/DSIMetadataRestrictionGenerator.h"
#include "Tools/Abort.h"

namespace Velmo::DSI
{
IDMetadataFilter::IDMetadataFilter(IConnection* in_connection, const velmo_wstring& in_identifier,
                                   const velmo_wstring& in_identifierQuote, std::int32_t in_columnTag,
                                   bool in_isWide)
    : StringMetadataFilter(in_connection, in_columnTag, in_isWide), m_identifier(in_identifier)
{
    if (m_identifier.IsNull())
        return;
    if (in_identifierQuote.IsEmpty() || !StripQuotes(m_identifier, in_identifierQuote))
        m_identifier.TrimRight();
}

AutoPtr<DSIMetadataFilter> IDMetadataFilter::Clone() const
{
    AutoPtr<IDMetadataFilter> copy(
        new IDMetadataFilter(GetConnection(), velmo_wstring(), velmo_wstring(), GetColumnTag(), IsWide()));
    copy->m_identifier = m_identifier;
    return copy;
}

bool IDMetadataFilter::MatchesCurrentRow()
{
    return m_identifier.IsNull() || m_identifier.IsEqual(GetRowText(), false);
}

void IDMetadataFilter::LogFilter(Support::ILogger* in_log)
{
    LogFilterString(in_log, "IDMetadataFilter", m_identifier);
}

void IDMetadataFilter::Accept(DSIMetadataRestrictionGenerator* in_metadataRestrictionGenerator)
{
    VELMO_ASSERT(in_metadataRestrictionGenerator);
    in_metadataRestrictionGenerator->Visit(this);
}
} // namespace Velmo::DSI
