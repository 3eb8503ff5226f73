// The cells from C CHAR and C WCHAR: text into every SQL type.

#include "Support/TypedDataWrapper/Converters/CToSqlConverterCells.h"

namespace Velmo::Support
{
namespace
{
constexpr auto CHARACTER_C_TO_SQL_CELLS = JoinCells(
    CharacterCells<TDW_C_CHAR>(SQL_CHARACTERS), CellsTo<TDW_C_CHAR>(SQL_ALL_BUT_CHARACTERS),
    CharacterCells<TDW_C_WCHAR>(SQL_CHARACTERS), CellsTo<TDW_C_WCHAR>(SQL_ALL_BUT_CHARACTERS));
static_assert(CHARACTER_C_TO_SQL_CELLS.size() == 80);
} // namespace

std::span<const CToSqlCell> GetCharacterCToSqlCells()
{
    return CHARACTER_C_TO_SQL_CELLS;
}
} // namespace Velmo::Support
