// The cells from WCHAR, WVARCHAR and WLONGVARCHAR: text in the source's encoding, narrowed to one byte a
// code unit before it is read (C BINARY takes the bytes as they are).

#include "Support/TypedDataWrapper/Converters/SqlToCConverterCells.h"

namespace Velmo::Support
{
namespace
{
constexpr auto WIDE_CHARACTER_SQL_TO_C_CELLS = JoinCells(
    CharacterToCharacterCells<TDW_SQL_WCHAR>(), CellsFrom<TDW_SQL_WCHAR>(C_TEXT_VALUE_TARGETS_BUT_LONG),
    CharacterToCharacterCells<TDW_SQL_WVARCHAR>(), CellsFrom<TDW_SQL_WVARCHAR>(C_TEXT_VALUE_TARGETS_BUT_LONG),
    CharacterToCharacterCells<TDW_SQL_WLONGVARCHAR>(),
    CellsFrom<TDW_SQL_WLONGVARCHAR>(C_TEXT_VALUE_TARGETS_BUT_LONG));
static_assert(WIDE_CHARACTER_SQL_TO_C_CELLS.size() == 102);
} // namespace

std::span<const SqlToCCell> GetWideCharacterSqlToCCells()
{
    return WIDE_CHARACTER_SQL_TO_C_CELLS;
}
} // namespace Velmo::Support
