// The column-wise cells from DOUBLE: every number target.

#include "Support/TypedDataWrapper/Converters/SqlToCBulkConverterCells.h"

namespace Velmo::Support
{
namespace
{
constexpr auto CELLS = BulkCellsFrom<TDW_SQL_DOUBLE>(C_NUMBER_TARGETS);
static_assert(CELLS.size() == 31);
} // namespace

std::span<const SqlToCBulkCell> GetDoubleSqlToCBulkCells()
{
    return CELLS;
}
} // namespace Velmo::Support
