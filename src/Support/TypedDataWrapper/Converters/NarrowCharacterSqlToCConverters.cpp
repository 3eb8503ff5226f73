// The cells from CHAR, VARCHAR and LONGVARCHAR: text read as a run of 8-bit characters.

#include "Support/TypedDataWrapper/Converters/SqlToCConverterCells.h"

namespace Velmo::Support
{
namespace
{
constexpr auto WITH_LONG = C_TEXT_VALUE_TARGETS_BUT_LONG + CTypeList<TDW_C_LONG>{};

constexpr auto NARROW_CHARACTER_SQL_TO_C_CELLS = JoinCells(
    CharacterToCharacterCells<TDW_SQL_CHAR>(), CellsFrom<TDW_SQL_CHAR>(WITH_LONG),
    CharacterToCharacterCells<TDW_SQL_VARCHAR>(), CellsFrom<TDW_SQL_VARCHAR>(C_TEXT_VALUE_TARGETS_BUT_LONG),
    CharacterToCharacterCells<TDW_SQL_LONGVARCHAR>(), CellsFrom<TDW_SQL_LONGVARCHAR>(WITH_LONG));
static_assert(NARROW_CHARACTER_SQL_TO_C_CELLS.size() == 104);
} // namespace

std::span<const SqlToCCell> GetNarrowCharacterSqlToCCells()
{
    return NARROW_CHARACTER_SQL_TO_C_CELLS;
}
} // namespace Velmo::Support
