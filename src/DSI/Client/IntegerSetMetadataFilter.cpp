#include "DSI/Client/IntegerSetMetadataFilter.h"

#include "DSI/Client/DSIMetadataRestrictionGenerator.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Tools/Abort.h"

#include <sqlext.h>

#include <algorithm>
#include <string>

namespace Velmo::DSI
{
namespace
{
velmo_wstring JoinValues(const std::vector<std::int32_t>& in_values)
{
    std::string text;
    for (const std::int32_t value : in_values)
    {
        if (!text.empty())
            text += ',';
        text += std::to_string(value);
    }
    return velmo_wstring::FromUTF8(text.c_str());
}
} // namespace

IntegerSetMetadataFilter::IntegerSetMetadataFilter(IConnection* in_connection, std::int32_t in_columnTag,
                                                   std::vector<std::int32_t>&& in_values)
    : DSIMetadataFilter(in_columnTag), m_values(std::move(in_values)), m_valuesText(JoinValues(m_values)),
      m_holder(in_connection, SQL_INTEGER)
{
}

AutoPtr<DSIMetadataFilter> IntegerSetMetadataFilter::Clone() const
{
    std::vector<std::int32_t> values(m_values);
    return AutoPtr<DSIMetadataFilter>(
        new IntegerSetMetadataFilter(m_holder.GetConnection(), GetColumnTag(), std::move(values)));
}

bool IntegerSetMetadataFilter::MatchesCurrentRow()
{
    if (m_values.empty())
        return true;
    if (m_holder.GetData()->IsNull())
        return false;
    return m_values.end() != std::find(m_values.begin(), m_values.end(), m_holder.ReadInt32());
}

Support::SqlData* IntegerSetMetadataFilter::GetValueHolder()
{
    return m_holder.GetData();
}

void IntegerSetMetadataFilter::LogFilter(Support::ILogger* in_log)
{
    LogFilterLine(in_log, "IntegerListMetadataFilter", "Filter value is %s",
                  [this] { return m_valuesText.GetAsUTF8(); });
}

void IntegerSetMetadataFilter::Accept(DSIMetadataRestrictionGenerator* in_metadataRestrictionGenerator)
{
    VELMO_ASSERT(in_metadataRestrictionGenerator);
    in_metadataRestrictionGenerator->Visit(this);
}
} // namespace Velmo::DSI
