// The column-wise cells from the seven multi-field interval sources; the text cells take the owner's
// leading-field padding setting when they are built.

#include "Support/TypedDataWrapper/Converters/SqlToCBulkConverterCells.h"

namespace Velmo::Support
{
namespace
{
constexpr auto DAY_TIME_TARGETS = C_TEXT_AND_BINARY + C_DAY_TIME_INTERVALS;

constexpr auto MULTI_FIELD_INTERVAL_SQL_TO_C_BULK_CELLS =
    JoinCells(BulkCellsFrom<TDW_SQL_INTERVAL_DAY_TO_HOUR>(DAY_TIME_TARGETS),
              BulkCellsFrom<TDW_SQL_INTERVAL_DAY_TO_MINUTE>(DAY_TIME_TARGETS),
              BulkCellsFrom<TDW_SQL_INTERVAL_DAY_TO_SECOND>(DAY_TIME_TARGETS),
              BulkCellsFrom<TDW_SQL_INTERVAL_HOUR_TO_MINUTE>(DAY_TIME_TARGETS),
              BulkCellsFrom<TDW_SQL_INTERVAL_HOUR_TO_SECOND>(DAY_TIME_TARGETS),
              BulkCellsFrom<TDW_SQL_INTERVAL_MINUTE_TO_SECOND>(DAY_TIME_TARGETS),
              BulkCellsFrom<TDW_SQL_INTERVAL_YEAR_TO_MONTH>(C_TEXT_AND_BINARY + C_YEAR_MONTH_INTERVALS));
static_assert(MULTI_FIELD_INTERVAL_SQL_TO_C_BULK_CELLS.size() == 84);
} // namespace

std::span<const SqlToCBulkCell> GetMultiFieldIntervalSqlToCBulkCells()
{
    return MULTI_FIELD_INTERVAL_SQL_TO_C_BULK_CELLS;
}
} // namespace Velmo::Support
