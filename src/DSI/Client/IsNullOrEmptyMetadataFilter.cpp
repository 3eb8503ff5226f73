#include "DSI/Client/IsNullOrEmptyMetadataFilter.h"

#include "DSI/Client/DSIMetadataRestrictionGenerator.h"
#include "Tools/Abort.h"

namespace Velmo::DSI
{
IsNullOrEmptyMetadataFilter::IsNullOrEmptyMetadataFilter(IConnection* in_connection,
                                                         std::int32_t in_columnTag, bool in_isWide)
    : StringMetadataFilter(in_connection, in_columnTag, in_isWide)
{
}

AutoPtr<DSIMetadataFilter> IsNullOrEmptyMetadataFilter::Clone() const
{
    return AutoPtr<DSIMetadataFilter>(
        new IsNullOrEmptyMetadataFilter(GetConnection(), GetColumnTag(), IsWide()));
}

bool IsNullOrEmptyMetadataFilter::MatchesCurrentRow()
{
    const void* bytes = nullptr;
    return 0 == GetRowBytes(bytes);
}

void IsNullOrEmptyMetadataFilter::LogFilter(Support::ILogger* in_log)
{
    LogFilterLine(in_log, "IsNullOrEmptyMetadataFilter", nullptr, {});
}

void IsNullOrEmptyMetadataFilter::Accept(DSIMetadataRestrictionGenerator* in_metadataRestrictionGenerator)
{
    VELMO_ASSERT(in_metadataRestrictionGenerator);
    in_metadataRestrictionGenerator->Visit(this);
}
} // namespace Velmo::DSI
