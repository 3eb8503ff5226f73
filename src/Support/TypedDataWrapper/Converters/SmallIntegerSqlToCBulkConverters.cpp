// The column-wise cells from the 8- and 16-bit integer sources: every number target.

#include "Support/TypedDataWrapper/Converters/SqlToCBulkConverterCells.h"

namespace Velmo::Support
{
namespace
{
constexpr auto SMALL_INTEGER_SQL_TO_C_BULK_CELLS = JoinCells(
    BulkCellsFrom<TDW_SQL_STINYINT>(C_NUMBER_TARGETS), BulkCellsFrom<TDW_SQL_UTINYINT>(C_NUMBER_TARGETS),
    BulkCellsFrom<TDW_SQL_SSMALLINT>(C_NUMBER_TARGETS), BulkCellsFrom<TDW_SQL_USMALLINT>(C_NUMBER_TARGETS));
static_assert(SMALL_INTEGER_SQL_TO_C_BULK_CELLS.size() == 124);
} // namespace

std::span<const SqlToCBulkCell> GetSmallIntegerSqlToCBulkCells()
{
    return SMALL_INTEGER_SQL_TO_C_BULK_CELLS;
}
} // namespace Velmo::Support
