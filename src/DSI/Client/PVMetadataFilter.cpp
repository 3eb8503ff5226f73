#include "DSI/Client/PVMetadataFilter.h"

#include "DSI/Client/DSIBinaryCollationFactory.h"
#include "DSI/Client/DSIMetadataRestrictionGenerator.h"
#include "Tools/Abort.h"

namespace Velmo::DSI
{
namespace
{
const velmo_wstring PERCENT(u"%");
const velmo_wstring UNDERSCORE(u"_");
} // namespace

PVMetadataFilter::PVMetadataFilter(IConnection* in_connection, const velmo_wstring& in_pattern,
                                   const velmo_wstring& in_escapeChar, std::int32_t in_columnTag,
                                   bool in_isWide)
    : StringMetadataFilter(in_connection, in_columnTag, in_isWide), m_filterValue(in_pattern),
      m_escapeChar(in_escapeChar), m_likeMatcher(CreateLikeMatcher(in_pattern, in_escapeChar, GetEncoding()))
{
    VELMO_ASSERT(m_filterValue.IsNull() == m_likeMatcher.IsNull());
}

AutoPtr<ILikeMatcher> PVMetadataFilter::CreateLikeMatcher(const velmo_wstring& in_pattern,
                                                          const velmo_wstring& in_escapeChar,
                                                          Support::EncodingType in_encoding)
{
    if (in_pattern.IsNull())
        return AutoPtr<ILikeMatcher>();
    Support::IWStringConverter* converter = GetConverter();
    const std::vector<std::uint8_t> pattern = ConvertToEncoding(in_pattern, in_encoding, converter);
    const std::vector<std::uint8_t> escape = ConvertToEncoding(in_escapeChar, in_encoding, converter);
    const Support::SharedPtr<ICollationFactory> collation = DSIBinaryCollationFactory::GetDefault();
    return collation->CreateLikeMatcher(pattern.data(), static_cast<std::uint32_t>(pattern.size()),
                                        escape.data(), static_cast<std::uint32_t>(escape.size()),
                                        in_encoding);
}

AutoPtr<DSIMetadataFilter> PVMetadataFilter::Clone() const
{
    return AutoPtr<DSIMetadataFilter>(
        new PVMetadataFilter(GetConnection(), m_filterValue, m_escapeChar, GetColumnTag(), IsWide()));
}

bool PVMetadataFilter::MatchesCurrentRow()
{
    if (m_likeMatcher.IsNull())
        return true;
    const void* bytes = nullptr;
    const std::uint32_t length = GetRowBytes(bytes);
    return m_likeMatcher->IsMatch(bytes, length);
}

bool PVMetadataFilter::HasWildcards() const
{
    if (m_filterValue.IsNull())
        return false;
    return (0 <= m_filterValue.Find(UNDERSCORE)) || (0 <= m_filterValue.Find(PERCENT)) ||
           (!m_escapeChar.IsEmpty() && (0 <= m_filterValue.Find(m_escapeChar)));
}

void PVMetadataFilter::LogFilter(Support::ILogger* in_log)
{
    LogFilterString(in_log, "PVMetadataFilter", m_filterValue);
}

void PVMetadataFilter::Accept(DSIMetadataRestrictionGenerator* in_metadataRestrictionGenerator)
{
    VELMO_ASSERT(in_metadataRestrictionGenerator);
    in_metadataRestrictionGenerator->Visit(this);
}
} // namespace Velmo::DSI
