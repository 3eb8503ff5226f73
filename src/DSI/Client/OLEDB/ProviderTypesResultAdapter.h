#pragma once
// The type list as the OLE DB provider-types rowset. The whole wrapped result is read into memory when it is
// set, with OLE DB type codes, booleans as bits, searchability counted from 1 and one best match per OLE DB
// type; the rows are kept in ascending order of the OLE DB type, best match first, and the caller's data type
// and best-match restrictions choose which of them the cursor visits.

#include "DSI/Client/OLEDB/SchemaResultAdapter.h"

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace Velmo::DSI
{
class ProviderTypesResultAdapter : public SchemaResultAdapter
{
  public:
    // Column indexes of the OLE DB type list.
    static constexpr std::uint16_t DATA_TYPE_COLUMN = 1;
    static constexpr std::uint16_t NULLABLE_COLUMN = 6;
    static constexpr std::uint16_t SEARCHABLE_COLUMN = 8;
    static constexpr std::uint16_t UNSIGNED_ATTRIBUTE_COLUMN = 9;
    static constexpr std::uint16_t BEST_MATCH_COLUMN = 19;

    // The restrictions: an OLE DB data type and a best-match flag, each when its has-flag is set.
    ProviderTypesResultAdapter(bool in_hasDataType, std::uint16_t in_dataType, bool in_hasBestMatch,
                               bool in_bestMatch);
    ~ProviderTypesResultAdapter() override;

    void CloseCursor() override;
    void SetDataNeeded(std::uint16_t in_column, bool in_isNeeded) override;
    bool GetDataNeeded(std::uint16_t in_column) override;
    using SchemaResultAdapter::RetrieveData;
    // The current row's cell: the whole cell for RETRIEVE_ALL_DATA, else a piece from the offset.
    bool RetrieveData(std::uint16_t in_column, Support::SqlData* io_data, std::int32_t in_offset,
                      std::intptr_t in_maxSize) override;
    DSIResultType GetResultType() override;
    bool HasRowCount() override;
    // The rows of the range.
    bool GetRowCount(std::uint64_t& out_rowCount) override;
    // DSI_FORWARD_ONLY only: rewinds to the first row of the range.
    void SetCursorType(DSICursorType in_cursorType) override;
    void SetFetchRowsetSize(std::uintptr_t in_rowsetSize) override;
    // DSI_DIR_NEXT only; the first call after SetCursorType stays on the first row. Rows whose best-match
    // flag differs from a best-match restriction are skipped.
    bool Move(DSIDirection in_direction, std::intptr_t in_offset) override;

    // Reads every row of the wrapped result and closes its cursor.
    void SetResult(Support::AutoPtr<IResult> in_result) override;

  private:
    // One cell: its bytes, or none for NULL.
    using Cell = std::optional<std::vector<std::uint8_t>>;
    using Row = std::vector<Cell>;
    // (OLE DB type, not the best match): best matches first within a type; equal keys in insertion order.
    using RowKey = std::pair<std::uint16_t, bool>;
    using RowStore = std::multimap<RowKey, Row>;

    // A row of the wrapped result as cells, with what decides its place.
    struct LoadedRow
    {
        Row m_cells;
        std::int16_t m_sqlType = 0;
        std::uint16_t m_oleDbType = 0;
        bool m_isCandidate = false;
    };

    void LoadRows();
    LoadedRow ReadRow(std::vector<Support::AutoPtr<Support::SqlData>>& io_buffers);
    // Decides whether the row is the best match of its OLE DB type, and inserts it.
    void StoreRow(LoadedRow in_row);
    void ChooseRange();
    void SkipOtherBestMatches();

    RowStore m_rows;
    RowStore::iterator m_first;
    RowStore::iterator m_end;
    RowStore::iterator m_current;
    std::vector<bool> m_dataNeeded;
    bool m_isStarted = false;
    bool m_hasDataType;
    std::uint16_t m_dataType;
    bool m_hasBestMatch;
    bool m_bestMatch;
    // While loading, the best SQL type so far of each string family: narrow character, wide character,
    // binary.
    std::optional<std::int16_t> m_familyBest[3];
};
} // namespace Velmo::DSI
