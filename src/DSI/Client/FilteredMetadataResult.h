#pragma once
// The catalog result the ODBC layer gets for a catalog function: a forward-only, read-only result set over a
// driver's metadata source, presenting the catalog's output columns followed by the source's custom columns
// and, when asked to, dropping the source rows that fail the call's filters. No bulk fetch and no other
// cursor type.

#include "DSI/Client/DSIMetadataColumns.h"
#include "DSI/Client/DSIMetadataFilter.h"
#include "DSI/Client/DSIMetadataSource.h"
#include "DSI/Client/IResult.h"

#include <cstdint>
#include <vector>

namespace Velmo::Support
{
class ILogger;
}

namespace Velmo::DSI
{
class FilteredMetadataResult : public IResult
{
  public:
    // Takes the source and the contents of both lists (the caller's lists come back empty). With
    // in_filterInResult the source is first shown the filters (NotifyFilters). A missing source throws
    // "MetadataSourceNotFound"; on any failure the source and the lists' contents are deleted.
    FilteredMetadataResult(AutoPtr<DSIMetadataSource> in_source, DSIOutputMetadataColumns& io_outputColumns,
                           DSIMetadataFilters& io_filters, Support::ILogger* in_log, bool in_filterInResult);
    ~FilteredMetadataResult() override;

    FilteredMetadataResult(const FilteredMetadataResult&) = delete;
    FilteredMetadataResult& operator=(const FilteredMetadataResult&) = delete;

    using IResult::GetRowCount;
    using IResult::RetrieveData;

    // "FuncNotSupported".
    std::uint64_t BulkFetch(std::uint64_t in_rowsWanted,
                            const std::vector<SqlToCBulkConverterWrapper*>& in_boundColumns) override;
    void CloseCursor() override;
    void SetDataNeeded(std::uint16_t in_column, bool in_isNeeded) override;
    bool GetDataNeeded(std::uint16_t in_column) override;
    // Output columns from the source under their tags (derived ones NULL), then custom columns from the
    // source's GetCustomMetadata; another number throws BadColumnException "InvalidColumnNum".
    bool RetrieveData(std::uint16_t in_column, Support::SqlData* io_data, std::int32_t in_offset,
                      std::intptr_t in_maxSize) override;
    DSIResultType GetResultType() override;
    bool HasRowCount() override;
    // Unknown while the result filters with at least one filter; else the source's count.
    bool GetRowCount(std::uint64_t& out_rowCount) override;
    IColumns* GetSelectColumns() override;
    // Forward only; another type throws "CursorTypeNotSupported".
    void SetCursorType(DSICursorType in_cursorType) override;
    // Moves the source on to the next row that passes every filter, each asked in order.
    bool Move(DSIDirection in_direction, std::intptr_t in_offset) override;

    // The value of a derived output column: NULL.
    virtual bool GetDerivedMetadata(DSIOutputColumnKind in_kind, Support::SqlData* io_data,
                                    std::int64_t in_offset, std::intptr_t in_maxSize);

  private:
    AutoPtr<DSIMetadataSource> m_rawData;
    DSIOutputMetadataColumns m_outputColumns;
    DSICustomMetadataColumns m_customColumns;
    DSIMetadataFilters m_filters;
    Support::ILogger* m_log;
    std::vector<std::uint8_t> m_dataNeeded;
    AutoPtr<DSIMetadataColumns> m_selectColumns;
    bool m_filterInResult;
};
} // namespace Velmo::DSI
