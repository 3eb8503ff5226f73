#include "DSI/Client/DSIMetadataColumns.h"

#include "DSI/DSIException.h"
#include "Support/Logging.h"
#include "Support/Exceptions/NumberCast.h"
#include "Tools/Abort.h"

namespace Velmo::DSI
{
DSIMetadataColumns::DSIMetadataColumns(DSIOutputMetadataColumns* in_outputColumns,
                                       DSICustomMetadataColumns* in_customColumns)
    : m_outputColumns(in_outputColumns), m_customColumns(in_customColumns)
{
    VELMO_ASSERT(m_outputColumns && m_customColumns);
}

DSIMetadataColumns::~DSIMetadataColumns() = default;

IColumn* DSIMetadataColumns::GetColumn(std::uint16_t in_index)
{
    const std::size_t outputCount = m_outputColumns->size();
    if (in_index < outputCount)
        return (*m_outputColumns)[in_index].Get();
    if (in_index - outputCount < m_customColumns->size())
        return (*m_customColumns)[in_index - outputCount].Get();
    ThrowBadColumnException(in_index);
}

std::uint16_t DSIMetadataColumns::GetColumnCount()
{
    return VELMO_NUMERIC_CAST(std::uint16_t, m_outputColumns->size() + m_customColumns->size());
}

void DSIMetadataColumns::LogColumns(Support::ILogger* in_log)
{
    VELMO_ASSERT(in_log);
    ENTRANCE_LOG(in_log, "Velmo::DSI", "DSIMetadataColumns", "LogColumns");
    for (const auto& column : *m_outputColumns)
        column->LogColumn(in_log);
    for (const auto& column : *m_customColumns)
        column->LogColumn(in_log);
}
} // namespace Velmo::DSI
