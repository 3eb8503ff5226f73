#include "DSI/Client/SmallIntMetadataFilter.h"

#include "DSI/Client/DSIMetadataRestrictionGenerator.h"
#include "DSI/Client/DSIOutputColumnTags.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Tools/Abort.h"

#include <sqlext.h>

#include <string>

namespace Velmo::DSI
{
SmallIntMetadataFilter::SmallIntMetadataFilter(IConnection* in_connection, std::int32_t in_columnTag,
                                               std::int16_t in_value)
    : DSIMetadataFilter(in_columnTag), m_value(in_value), m_holder(in_connection, SQL_SMALLINT)
{
}

AutoPtr<DSIMetadataFilter> SmallIntMetadataFilter::Clone() const
{
    return AutoPtr<DSIMetadataFilter>(
        new SmallIntMetadataFilter(m_holder.GetConnection(), GetColumnTag(), m_value));
}

bool SmallIntMetadataFilter::MatchesCurrentRow()
{
    const bool isNull = m_holder.GetData()->IsNull();
    if (DSI_TAG_SCOPE == GetColumnTag())
        return isNull || (m_holder.ReadInt16() >= m_value);
    return !isNull && (m_holder.ReadInt16() == m_value);
}

Support::SqlData* SmallIntMetadataFilter::GetValueHolder()
{
    return m_holder.GetData();
}

void SmallIntMetadataFilter::LogFilter(Support::ILogger* in_log)
{
    LogFilterLine(in_log, "SmallIntMetadataFilter", "Filter value is %s",
                  [this] { return std::to_string(m_value); });
}

void SmallIntMetadataFilter::Accept(DSIMetadataRestrictionGenerator* in_metadataRestrictionGenerator)
{
    VELMO_ASSERT(in_metadataRestrictionGenerator);
    in_metadataRestrictionGenerator->Visit(this);
}
} // namespace Velmo::DSI
