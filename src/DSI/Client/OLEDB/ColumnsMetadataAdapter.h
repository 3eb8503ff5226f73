#pragma once
// The columns of a schema rowset adapter: the wrapped result's columns, some of them replaced by columns of
// the adapter's own.

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/IColumn.h"

#include <cstdint>
#include <map>

namespace Velmo::DSI
{
class ColumnsMetadataAdapter : public IColumns
{
  public:
    // Over the wrapped columns, which stay their owner's.
    explicit ColumnsMetadataAdapter(IColumns* in_columns);
    ~ColumnsMetadataAdapter() override;

    ColumnsMetadataAdapter(const ColumnsMetadataAdapter&) = delete;
    ColumnsMetadataAdapter& operator=(const ColumnsMetadataAdapter&) = delete;

    // The replacement of the index, else the wrapped column.
    IColumn* GetColumn(std::uint16_t in_index) override;
    std::uint16_t GetColumnCount() override;
    // Logs the replacements only, in index order; a null log is fatal.
    void LogColumns(Support::ILogger* in_log) override;

    // Installs the replacement of an index, deleting one installed before.
    void SetColumn(std::uint16_t in_index, Support::AutoPtr<DSIColumn> in_column);

  private:
    IColumns* m_columns;
    std::map<std::uint16_t, Support::AutoPtr<DSIColumn>> m_replacements;
};
} // namespace Velmo::DSI
