// The column-wise cells from DATE, TIME and TIMESTAMP; the text cells of TIME and TIMESTAMP take the
// owner's keep-zero-fraction setting when they are built.

#include "Support/TypedDataWrapper/Converters/SqlToCBulkConverterCells.h"

namespace Velmo::Support
{
namespace
{
constexpr auto DATE_TIME_SQL_TO_C_BULK_CELLS = JoinCells(
    BulkCellsFrom<TDW_SQL_TYPE_DATE>(C_TEXT_AND_BINARY + CTypeList<TDW_C_TYPE_DATE, TDW_C_TYPE_TIMESTAMP>{}),
    BulkCellsFrom<TDW_SQL_TYPE_TIME>(C_TEXT_AND_BINARY + CTypeList<TDW_C_TYPE_TIME, TDW_C_TYPE_TIMESTAMP>{}),
    BulkCellsFrom<TDW_SQL_TYPE_TIMESTAMP>(
        C_TEXT_AND_BINARY + CTypeList<TDW_C_TYPE_DATE, TDW_C_TYPE_TIME, TDW_C_TYPE_TIMESTAMP>{}));
static_assert(DATE_TIME_SQL_TO_C_BULK_CELLS.size() == 16);
} // namespace

std::span<const SqlToCBulkCell> GetDateTimeSqlToCBulkCells()
{
    return DATE_TIME_SQL_TO_C_BULK_CELLS;
}
} // namespace Velmo::Support
