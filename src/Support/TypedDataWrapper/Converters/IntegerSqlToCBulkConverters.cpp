// The column-wise cells from the 32- and 64-bit integer sources: every number target, but none from the
// signed 32-bit source to C INTERVAL MINUTE TO SECOND.

#include "Support/TypedDataWrapper/Converters/SqlToCBulkConverterCells.h"

namespace Velmo::Support
{
namespace
{
constexpr auto INTEGER_SQL_TO_C_BULK_CELLS = JoinCells(
    BulkCellsFrom<TDW_SQL_SINTEGER>(C_SINTEGER_TARGETS), BulkCellsFrom<TDW_SQL_UINTEGER>(C_NUMBER_TARGETS),
    BulkCellsFrom<TDW_SQL_SBIGINT>(C_NUMBER_TARGETS), BulkCellsFrom<TDW_SQL_UBIGINT>(C_NUMBER_TARGETS));
static_assert(INTEGER_SQL_TO_C_BULK_CELLS.size() == 123);
} // namespace

std::span<const SqlToCBulkCell> GetIntegerSqlToCBulkCells()
{
    return INTEGER_SQL_TO_C_BULK_CELLS;
}
} // namespace Velmo::Support
