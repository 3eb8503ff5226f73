// The cells from REAL, FLOAT and DOUBLE.

#include "Support/TypedDataWrapper/Converters/SqlToCConverterCells.h"

namespace Velmo::Support
{
namespace
{
constexpr auto APPROXIMATE_SQL_TO_C_CELLS =
    JoinCells(CellsFrom<TDW_SQL_REAL>(C_NUMBER_TARGETS), CellsFrom<TDW_SQL_FLOAT>(C_NUMBER_TARGETS),
              CellsFrom<TDW_SQL_DOUBLE>(C_NUMBER_TARGETS));
static_assert(APPROXIMATE_SQL_TO_C_CELLS.size() == 93);
} // namespace

std::span<const SqlToCCell> GetApproximateSqlToCCells()
{
    return APPROXIMATE_SQL_TO_C_CELLS;
}
} // namespace Velmo::Support
