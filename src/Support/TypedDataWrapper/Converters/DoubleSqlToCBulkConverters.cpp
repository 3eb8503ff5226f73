// The column-wise cells from DOUBLE: every number target.

#include "Support/TypedDataWrapper/Converters/SqlToCBulkConverterCells.h"

namespace Velmo::Support
{
namespace
{
constexpr auto DOUBLE_SQL_TO_C_BULK_CELLS = BulkCellsFrom<TDW_SQL_DOUBLE>(C_NUMBER_TARGETS);
static_assert(DOUBLE_SQL_TO_C_BULK_CELLS.size() == 31);
} // namespace

std::span<const SqlToCBulkCell> GetDoubleSqlToCBulkCells()
{
    return DOUBLE_SQL_TO_C_BULK_CELLS;
}
} // namespace Velmo::Support
