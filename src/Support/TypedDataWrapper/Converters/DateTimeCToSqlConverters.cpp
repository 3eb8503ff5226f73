// The cells from C TYPE_DATE, C TYPE_TIME and C TYPE_TIMESTAMP.

#include "Support/TypedDataWrapper/Converters/CToSqlConverterCells.h"

namespace Velmo::Support
{
namespace
{
constexpr auto DATE_TIME_C_TO_SQL_CELLS = JoinCells(
    CellsTo<TDW_C_TYPE_DATE>(SQL_CHARACTERS + SqlTypeList<TDW_SQL_TYPE_DATE, TDW_SQL_TYPE_TIMESTAMP>{}),
    CellsTo<TDW_C_TYPE_TIME>(SQL_CHARACTERS + SqlTypeList<TDW_SQL_TYPE_TIME, TDW_SQL_TYPE_TIMESTAMP>{}),
    CellsTo<TDW_C_TYPE_TIMESTAMP>(SQL_CHARACTERS + SQL_DATE_TIMES));
static_assert(DATE_TIME_C_TO_SQL_CELLS.size() == 25);
} // namespace

std::span<const CToSqlCell> GetDateTimeCToSqlCells()
{
    return DATE_TIME_C_TO_SQL_CELLS;
}
} // namespace Velmo::Support
