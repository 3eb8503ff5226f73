#pragma once
// The select columns of a catalog result: its output columns, then the metadata source's custom columns. Both
// lists belong to the result, which outlives this object.

#include "DSI/Client/DSIOutputMetadataColumn.h"
#include "DSI/Client/IColumn.h"

namespace Velmo::DSI
{
class DSIMetadataColumns : public IColumns
{
  public:
    DSIMetadataColumns(DSIOutputMetadataColumns* in_outputColumns,
                       DSICustomMetadataColumns* in_customColumns);
    ~DSIMetadataColumns() override;

    // Numbers below the output-column count are output columns, the next ones custom columns; any other
    // number throws BadColumnException "InvalidColumnNum".
    IColumn* GetColumn(std::uint16_t in_index) override;
    std::uint16_t GetColumnCount() override;
    void LogColumns(Support::ILogger* in_log) override;

  private:
    DSIOutputMetadataColumns* m_outputColumns;
    DSICustomMetadataColumns* m_customColumns;
};
} // namespace Velmo::DSI
