// The cells from BIT and from BINARY, VARBINARY and LONGVARBINARY.

#include "Support/TypedDataWrapper/Converters/SqlToCConverterCells.h"

namespace Velmo::Support
{
namespace
{
constexpr auto BIT_AND_BINARY_SQL_TO_C_CELLS = JoinCells(
    CellsFrom<TDW_SQL_BIT>(C_NUMBER_TARGETS), CellsFrom<TDW_SQL_BINARY>(C_TEXT_AND_BINARY),
    CellsFrom<TDW_SQL_VARBINARY>(C_TEXT_AND_BINARY), CellsFrom<TDW_SQL_LONGVARBINARY>(C_TEXT_AND_BINARY));
static_assert(BIT_AND_BINARY_SQL_TO_C_CELLS.size() == 40);
} // namespace

std::span<const SqlToCCell> GetBitAndBinarySqlToCCells()
{
    return BIT_AND_BINARY_SQL_TO_C_CELLS;
}
} // namespace Velmo::Support
