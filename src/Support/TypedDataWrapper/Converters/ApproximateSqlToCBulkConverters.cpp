// The column-wise cells from REAL and FLOAT: every number target.

#include "Support/TypedDataWrapper/Converters/SqlToCBulkConverterCells.h"

namespace Velmo::Support
{
namespace
{
constexpr auto APPROXIMATE_SQL_TO_C_BULK_CELLS =
    JoinCells(BulkCellsFrom<TDW_SQL_REAL>(C_NUMBER_TARGETS), BulkCellsFrom<TDW_SQL_FLOAT>(C_NUMBER_TARGETS));
static_assert(APPROXIMATE_SQL_TO_C_BULK_CELLS.size() == 62);
} // namespace

std::span<const SqlToCBulkCell> GetApproximateSqlToCBulkCells()
{
    return APPROXIMATE_SQL_TO_C_BULK_CELLS;
}
} // namespace Velmo::Support
