// The cells from NUMERIC and DECIMAL; the text cells read two conversion settings.

#include "Support/TypedDataWrapper/Converters/SqlToCConverterCells.h"

namespace Velmo::Support
{
namespace
{
constexpr auto EXACT_NUMERIC_SQL_TO_C_CELLS =
    JoinCells(CellsFrom<TDW_SQL_NUMERIC>(C_NUMBER_TARGETS), CellsFrom<TDW_SQL_DECIMAL>(C_NUMBER_TARGETS));
static_assert(EXACT_NUMERIC_SQL_TO_C_CELLS.size() == 62);
} // namespace

std::span<const SqlToCCell> GetExactNumericSqlToCCells()
{
    return EXACT_NUMERIC_SQL_TO_C_CELLS;
}
} // namespace Velmo::Support
