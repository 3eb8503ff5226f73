// The column-wise cells from CHAR, VARCHAR and LONGVARCHAR; only LONGVARCHAR offers C LONG.

#include "Support/TypedDataWrapper/Converters/SqlToCBulkConverterCells.h"

namespace Velmo::Support
{
namespace
{
constexpr auto NARROW_CHARACTER_SQL_TO_C_BULK_CELLS = JoinCells(
    CharacterToCharacterBulkCells<TDW_SQL_CHAR>(), BulkCellsFrom<TDW_SQL_CHAR>(C_TEXT_VALUE_TARGETS_BUT_LONG),
    CharacterToCharacterBulkCells<TDW_SQL_VARCHAR>(),
    BulkCellsFrom<TDW_SQL_VARCHAR>(C_TEXT_VALUE_TARGETS_BUT_LONG),
    CharacterToCharacterBulkCells<TDW_SQL_LONGVARCHAR>(),
    BulkCellsFrom<TDW_SQL_LONGVARCHAR>(C_TEXT_VALUE_TARGETS_BUT_LONG + CTypeList<TDW_C_LONG>{}));
static_assert(NARROW_CHARACTER_SQL_TO_C_BULK_CELLS.size() == 103);
} // namespace

std::span<const SqlToCBulkCell> GetNarrowCharacterSqlToCBulkCells()
{
    return NARROW_CHARACTER_SQL_TO_C_BULK_CELLS;
}
} // namespace Velmo::Support
