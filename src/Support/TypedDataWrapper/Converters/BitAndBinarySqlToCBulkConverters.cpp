// The column-wise cells from BIT and from BINARY, VARBINARY and LONGVARBINARY.

#include "Support/TypedDataWrapper/Converters/SqlToCBulkConverterCells.h"

namespace Velmo::Support
{
namespace
{
constexpr auto BIT_AND_BINARY_SQL_TO_C_BULK_CELLS =
    JoinCells(BulkCellsFrom<TDW_SQL_BIT>(C_NUMBER_TARGETS), BulkCellsFrom<TDW_SQL_BINARY>(C_TEXT_AND_BINARY),
              BulkCellsFrom<TDW_SQL_VARBINARY>(C_TEXT_AND_BINARY),
              BulkCellsFrom<TDW_SQL_LONGVARBINARY>(C_TEXT_AND_BINARY));
static_assert(BIT_AND_BINARY_SQL_TO_C_BULK_CELLS.size() == 40);
} // namespace

std::span<const SqlToCBulkCell> GetBitAndBinarySqlToCBulkCells()
{
    return BIT_AND_BINARY_SQL_TO_C_BULK_CELLS;
}
} // namespace Velmo::Support
