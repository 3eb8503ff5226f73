// The column-wise cells from WCHAR, WVARCHAR and WLONGVARCHAR.

#include "Support/TypedDataWrapper/Converters/SqlToCBulkConverterCells.h"

namespace Velmo::Support
{
namespace
{
constexpr auto WIDE_CHARACTER_SQL_TO_C_BULK_CELLS =
    JoinCells(CharacterToCharacterBulkCells<TDW_SQL_WCHAR>(),
              BulkCellsFrom<TDW_SQL_WCHAR>(C_TEXT_VALUE_TARGETS_BUT_LONG),
              CharacterToCharacterBulkCells<TDW_SQL_WVARCHAR>(),
              BulkCellsFrom<TDW_SQL_WVARCHAR>(C_TEXT_VALUE_TARGETS_BUT_LONG),
              CharacterToCharacterBulkCells<TDW_SQL_WLONGVARCHAR>(),
              BulkCellsFrom<TDW_SQL_WLONGVARCHAR>(C_TEXT_VALUE_TARGETS_BUT_LONG));
static_assert(WIDE_CHARACTER_SQL_TO_C_BULK_CELLS.size() == 102);
} // namespace

std::span<const SqlToCBulkCell> GetWideCharacterSqlToCBulkCells()
{
    return WIDE_CHARACTER_SQL_TO_C_BULK_CELLS;
}
} // namespace Velmo::Support
