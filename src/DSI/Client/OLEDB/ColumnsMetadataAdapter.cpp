#include "DSI/Client/OLEDB/ColumnsMetadataAdapter.h"

#include "Support/Logging.h"
#include "Tools/Abort.h"

namespace Velmo::DSI
{
ColumnsMetadataAdapter::ColumnsMetadataAdapter(IColumns* in_columns) : m_columns(in_columns)
{
    VELMO_ASSERT(in_columns);
}

ColumnsMetadataAdapter::~ColumnsMetadataAdapter() = default;

IColumn* ColumnsMetadataAdapter::GetColumn(std::uint16_t in_index)
{
    const auto replacement = m_replacements.find(in_index);
    return (replacement == m_replacements.end()) ? m_columns->GetColumn(in_index) : replacement->second.Get();
}

std::uint16_t ColumnsMetadataAdapter::GetColumnCount()
{
    return m_columns->GetColumnCount();
}

void ColumnsMetadataAdapter::LogColumns(Support::ILogger* in_log)
{
    VELMO_ASSERT(in_log);
    ENTRANCE_LOG(in_log, "Velmo::DSI", "ColumnsMetadataAdapter", "LogColumns");
    for (auto& [index, column] : m_replacements)
        column->LogColumn(in_log);
}

void ColumnsMetadataAdapter::SetColumn(std::uint16_t in_index, Support::AutoPtr<DSIColumn> in_column)
{
    VELMO_ASSERT(in_column.Get());
    m_replacements[in_index] = std::move(in_column);
}
} // namespace Velmo::DSI
