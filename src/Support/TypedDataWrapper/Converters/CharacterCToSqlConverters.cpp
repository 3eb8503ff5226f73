// The cells from C CHAR and C WCHAR: text into every SQL type.

#include "Support/TypedDataWrapper/Converters/CToSqlConverterCells.h"

namespace Velmo::Support
{
namespace
{
constexpr auto CELLS = JoinCells(
    CharacterCells<TDW_C_CHAR>(SQL_CHARACTERS), CellsTo<TDW_C_CHAR>(SQL_ALL_BUT_CHARACTERS),
    CharacterCells<TDW_C_WCHAR>(SQL_CHARACTERS), CellsTo<TDW_C_WCHAR>(SQL_ALL_BUT_CHARACTERS));
static_assert(CELLS.size() == 80);
} // namespace

std::span<const CToSqlCell> GetCharacterCToSqlCells()
{
    return CELLS;
}
} // namespace Velmo::Support
