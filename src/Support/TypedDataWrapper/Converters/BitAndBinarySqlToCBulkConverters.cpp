// The column-wise cells from BIT and from BINARY, VARBINARY and LONGVARBINARY.

#include "Support/TypedDataWrapper/Converters/SqlToCBulkConverterCells.h"

namespace Velmo::Support
{
namespace
{
constexpr auto CELLS =
    JoinCells(BulkCellsFrom<TDW_SQL_BIT>(C_NUMBER_TARGETS), BulkCellsFrom<TDW_SQL_BINARY>(C_TEXT_AND_BINARY),
              BulkCellsFrom<TDW_SQL_VARBINARY>(C_TEXT_AND_BINARY),
              BulkCellsFrom<TDW_SQL_LONGVARBINARY>(C_TEXT_AND_BINARY));
static_assert(CELLS.size() == 40);
} // namespace

std::span<const SqlToCBulkCell> GetBitAndBinarySqlToCBulkCells()
{
    return CELLS;
}
} // namespace Velmo::Support
