#include "DSI/Client/FilteredMetadataResult.h"

#include "DSI/DSIException.h"
#include "Support/Logging.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Tools/Abort.h"

namespace Velmo::DSI
{
FilteredMetadataResult::FilteredMetadataResult(AutoPtr<DSIMetadataSource> in_source,
                                               DSIOutputMetadataColumns& io_outputColumns,
                                               DSIMetadataFilters& io_filters, Support::ILogger* in_log,
                                               bool in_filterInResult)
    : m_rawData(std::move(in_source)), m_log(in_log), m_filterInResult(in_filterInResult)
{
    try
    {
        if (m_rawData.IsNull())
            ThrowGeneralError(velmo_wstring(u"MetadataSourceNotFound"));
        if (m_filterInResult)
            m_rawData->NotifyFilters(io_filters);
        m_outputColumns.swap(io_outputColumns);
        m_filters.swap(io_filters);
        m_rawData->GetCustomColumns(m_customColumns);
        m_selectColumns =
            AutoPtr<DSIMetadataColumns>(new DSIMetadataColumns(&m_outputColumns, &m_customColumns));
    }
    catch (...)
    {
        TRACE_LOG(m_log, "Velmo::DSI", "FilteredMetadataResult", "FilteredMetadataResult", "%s",
                  "Rethrowing current exception");
        throw;
    }
}

FilteredMetadataResult::~FilteredMetadataResult()
{
    m_selectColumns = AutoPtr<DSIMetadataColumns>();
    while (!m_filters.empty())
        m_filters.pop_back();
    while (!m_outputColumns.empty())
        m_outputColumns.pop_back();
    m_rawData = AutoPtr<DSIMetadataSource>();
    m_dataNeeded.clear();
    m_customColumns.clear();
}

std::uint64_t FilteredMetadataResult::BulkFetch(std::uint64_t /*in_rowsWanted*/,
                                                const std::vector<SqlToCBulkConverterWrapper*>& /*in_bound*/)
{
    ThrowGeneralError(velmo_wstring(u"FuncNotSupported"));
}

void FilteredMetadataResult::CloseCursor()
{
    m_rawData->CloseCursor();
}

void FilteredMetadataResult::SetDataNeeded(std::uint16_t in_column, bool in_isNeeded)
{
    if (m_dataNeeded.size() <= in_column)
        m_dataNeeded.resize(static_cast<std::size_t>(in_column) + 1, 0);
    m_dataNeeded[in_column] = in_isNeeded ? 1 : 0;
}

bool FilteredMetadataResult::GetDataNeeded(std::uint16_t in_column)
{
    return (in_column < m_dataNeeded.size()) && (0 != m_dataNeeded[in_column]);
}

bool FilteredMetadataResult::RetrieveData(std::uint16_t in_column, Support::SqlData* io_data,
                                          std::int32_t in_offset, std::intptr_t in_maxSize)
{
    VELMO_ASSERT(!m_rawData.IsNull());
    if (in_column < m_outputColumns.size())
    {
        DSIOutputMetadataColumn& column = *m_outputColumns[in_column];
        if (DSI_OUTPUT_COLUMN_FROM_SOURCE == column.GetColumnKind())
            return m_rawData->GetMetadata(column.GetColumnTag(), io_data, in_offset, in_maxSize);
        return GetDerivedMetadata(column.GetColumnKind(), io_data, in_offset, in_maxSize);
    }
    const std::size_t custom = in_column - m_outputColumns.size();
    if (custom < m_customColumns.size())
        return m_rawData->GetCustomMetadata(m_customColumns[custom]->GetColumnTag(), io_data, in_offset,
                                            in_maxSize);
    ThrowBadColumnException(in_column);
}

bool FilteredMetadataResult::GetDerivedMetadata(DSIOutputColumnKind in_kind, Support::SqlData* io_data,
                                                std::int64_t /*in_offset*/, std::intptr_t /*in_maxSize*/)
{
    if (DSI_OUTPUT_COLUMN_DERIVED != in_kind)
        VELMO_FATAL("Invalid enum value %ld", static_cast<long>(in_kind));
    io_data->SetNull(true);
    return false;
}

DSIResultType FilteredMetadataResult::GetResultType()
{
    return RESULT_SET;
}

bool FilteredMetadataResult::HasRowCount()
{
    std::uint64_t scratch = 0;
    return GetRowCount(scratch);
}

bool FilteredMetadataResult::GetRowCount(std::uint64_t& out_rowCount)
{
    if (m_filterInResult && !m_filters.empty())
        return false;
    const std::intptr_t count = m_rawData->GetRowCount();
    if (-1 == count)
        return false;
    out_rowCount = static_cast<std::uint64_t>(count);
    return true;
}

IColumns* FilteredMetadataResult::GetSelectColumns()
{
    return m_selectColumns.Get();
}

void FilteredMetadataResult::SetCursorType(DSICursorType in_cursorType)
{
    if (DSI_FORWARD_ONLY != in_cursorType)
    {
        ThrowGeneralError(velmo_wstring(u"CursorTypeNotSupported"),
                          {Support::NumberConverter::ConvertInt32ToWString(in_cursorType)});
    }
}

bool FilteredMetadataResult::Move(DSIDirection in_direction, std::intptr_t in_offset)
{
    if (!m_filterInResult)
        return m_rawData->Move(in_direction, in_offset);
    while (m_rawData->Move(in_direction, in_offset))
    {
        bool isMatch = true;
        for (auto filter = m_filters.begin(); isMatch && (m_filters.end() != filter); ++filter)
        {
            m_rawData->GetMetadata((*filter)->GetColumnTag(), (*filter)->GetValueHolder(), 0,
                                   RETRIEVE_ALL_DATA);
            isMatch = (*filter)->MatchesCurrentRow();
        }
        if (isMatch)
            return true;
    }
    return false;
}
} // namespace Velmo::DSI
