// The column-wise cells from NUMERIC and DECIMAL: the number targets without C LONG.

#include "Support/TypedDataWrapper/Converters/SqlToCBulkConverterCells.h"

namespace Velmo::Support
{
namespace
{
constexpr auto TARGETS = CTypeList<TDW_C_CHAR, TDW_C_BIT, TDW_C_WCHAR, TDW_C_BINARY, TDW_C_NUMERIC>{} +
                         C_INTEGERS_BUT_LONG + CTypeList<TDW_C_FLOAT, TDW_C_DOUBLE>{} + C_INTERVALS;

constexpr auto EXACT_NUMERIC_SQL_TO_C_BULK_CELLS =
    JoinCells(BulkCellsFrom<TDW_SQL_NUMERIC>(TARGETS), BulkCellsFrom<TDW_SQL_DECIMAL>(TARGETS));
static_assert(EXACT_NUMERIC_SQL_TO_C_BULK_CELLS.size() == 60);
} // namespace

std::span<const SqlToCBulkCell> GetExactNumericSqlToCBulkCells()
{
    return EXACT_NUMERIC_SQL_TO_C_BULK_CELLS;
}
} // namespace Velmo::Support
