// The cells from C FLOAT and C DOUBLE.

#include "Support/TypedDataWrapper/Converters/CToSqlConverterCells.h"

namespace Velmo::Support
{
namespace
{
constexpr auto APPROXIMATE_C_TO_SQL_CELLS =
    JoinCells(CellsTo<TDW_C_FLOAT>(SQL_NUMBER_TARGETS), CellsTo<TDW_C_DOUBLE>(SQL_NUMBER_TARGETS));
static_assert(APPROXIMATE_C_TO_SQL_CELLS.size() == 52);
} // namespace

std::span<const CToSqlCell> GetApproximateCToSqlCells()
{
    return APPROXIMATE_C_TO_SQL_CELLS;
}
} // namespace Velmo::Support
