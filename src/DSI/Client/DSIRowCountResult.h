#pragma once
// Results that carry a row count: every cursor and data operation is refused.

#include "DSI/Client/IResult.h"

namespace Velmo::DSI
{
class DSIRowCountResult : public IResult
{
  public:
    ~DSIRowCountResult() override;

    using IResult::GetRowCount;

    // "FuncNotSupported".
    std::uint64_t BulkFetch(std::uint64_t in_rowsWanted,
                            const std::vector<SqlToCBulkConverterWrapper*>& in_boundColumns) override;
    // These throw "CannotPerformCursorOrDataRetrievalOperationOnRowCountResult".
    void CloseCursor() override;
    void SetDataNeeded(std::uint16_t in_column, bool in_isNeeded) override;
    bool GetDataNeeded(std::uint16_t in_column) override;
    std::int64_t RetrieveData(std::uint16_t in_column, Support::SqlData* io_data, std::int64_t in_offset,
                              std::intptr_t in_maxSize) override;
    bool RetrieveData(std::uint16_t in_column, Support::SqlData* io_data, std::int32_t in_offset,
                      std::intptr_t in_maxSize) override;
    void SetCursorType(DSICursorType in_cursorType) override;
    void SetFetchRowsetSize(std::uintptr_t in_rowsetSize) override;
    bool Move(DSIDirection in_direction, std::intptr_t in_offset) override;

    DSIResultType GetResultType() override;
    IColumns* GetSelectColumns() override;
    bool SupportsBulkFetch(const std::vector<std::uint16_t>& in_boundColumns) override;
};

// A row count given at construction or set later; -1 means unknown.
class DSISimpleRowCountResult : public DSIRowCountResult
{
  public:
    explicit DSISimpleRowCountResult(std::intptr_t in_rowCount);

    using DSIRowCountResult::GetRowCount;

    bool HasRowCount() override;
    bool GetRowCount(std::uint64_t& out_rowCount) override;
    std::intptr_t GetRowCount() override;

    virtual void SetRowCount(std::uint64_t in_rowCount, bool in_hasRowCount);
    virtual void SetRowCount(std::intptr_t in_rowCount);

  private:
    std::uint64_t m_rowCount = 0;
    bool m_hasRowCount = false;
};
} // namespace Velmo::DSI
