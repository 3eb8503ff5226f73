// The cells from the thirteen C interval types.

#include "Support/TypedDataWrapper/Converters/CToSqlConverterCells.h"

namespace Velmo::Support
{
namespace
{
// A single-field interval reaches text, the exact numbers, the integers and the intervals of its family; a
// multi-field one text and the intervals of its family.
constexpr auto SQL_EXACT_AND_INTEGERS = SqlTypeList<TDW_SQL_NUMERIC, TDW_SQL_DECIMAL>{} + SQL_INTEGERS;
constexpr auto DAY_TIME_SINGLE = SQL_CHARACTERS + SQL_EXACT_AND_INTEGERS + SQL_DAY_TIME_INTERVALS;
constexpr auto YEAR_MONTH_SINGLE = SQL_CHARACTERS + SQL_EXACT_AND_INTEGERS + SQL_YEAR_MONTH_INTERVALS;
constexpr auto DAY_TIME_MULTI = SQL_CHARACTERS + SQL_DAY_TIME_INTERVALS;
constexpr auto YEAR_MONTH_MULTI = SQL_CHARACTERS + SQL_YEAR_MONTH_INTERVALS;

constexpr auto INTERVAL_C_TO_SQL_CELLS = JoinCells(
    CellsTo<TDW_C_INTERVAL_DAY>(DAY_TIME_SINGLE), CellsTo<TDW_C_INTERVAL_HOUR>(DAY_TIME_SINGLE),
    CellsTo<TDW_C_INTERVAL_MINUTE>(DAY_TIME_SINGLE), CellsTo<TDW_C_INTERVAL_SECOND>(DAY_TIME_SINGLE),
    CellsTo<TDW_C_INTERVAL_YEAR>(YEAR_MONTH_SINGLE), CellsTo<TDW_C_INTERVAL_MONTH>(YEAR_MONTH_SINGLE),
    CellsTo<TDW_C_INTERVAL_DAY_TO_HOUR>(DAY_TIME_MULTI),
    CellsTo<TDW_C_INTERVAL_DAY_TO_MINUTE>(DAY_TIME_MULTI),
    CellsTo<TDW_C_INTERVAL_DAY_TO_SECOND>(DAY_TIME_MULTI),
    CellsTo<TDW_C_INTERVAL_HOUR_TO_MINUTE>(DAY_TIME_MULTI),
    CellsTo<TDW_C_INTERVAL_HOUR_TO_SECOND>(DAY_TIME_MULTI),
    CellsTo<TDW_C_INTERVAL_MINUTE_TO_SECOND>(DAY_TIME_MULTI),
    CellsTo<TDW_C_INTERVAL_YEAR_TO_MONTH>(YEAR_MONTH_MULTI));
static_assert(INTERVAL_C_TO_SQL_CELLS.size() == 247);
} // namespace

std::span<const CToSqlCell> GetIntervalCToSqlCells()
{
    return INTERVAL_C_TO_SQL_CELLS;
}
} // namespace Velmo::Support
