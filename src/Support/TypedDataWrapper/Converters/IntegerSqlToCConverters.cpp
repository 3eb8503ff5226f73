// The cells from the 32- and 64-bit integer sources. The signed 32-bit source has no cell for C INTERVAL
// MINUTE TO SECOND.

#include "Support/TypedDataWrapper/Converters/SqlToCConverterCells.h"

namespace Velmo::Support
{
namespace
{
constexpr auto SINTEGER_TARGETS =
    CTypeList<TDW_C_CHAR, TDW_C_BIT, TDW_C_WCHAR, TDW_C_BINARY, TDW_C_NUMERIC>{} + C_INTEGERS +
    CTypeList<TDW_C_FLOAT, TDW_C_DOUBLE, TDW_C_INTERVAL_DAY, TDW_C_INTERVAL_DAY_TO_HOUR,
              TDW_C_INTERVAL_DAY_TO_MINUTE, TDW_C_INTERVAL_DAY_TO_SECOND, TDW_C_INTERVAL_HOUR,
              TDW_C_INTERVAL_HOUR_TO_MINUTE, TDW_C_INTERVAL_HOUR_TO_SECOND, TDW_C_INTERVAL_MINUTE,
              TDW_C_INTERVAL_SECOND>{} +
    C_YEAR_MONTH_INTERVALS;

constexpr auto CELLS =
    JoinCells(CellsFrom<TDW_SQL_SINTEGER>(SINTEGER_TARGETS), CellsFrom<TDW_SQL_UINTEGER>(C_NUMBER_TARGETS),
              CellsFrom<TDW_SQL_SBIGINT>(C_NUMBER_TARGETS), CellsFrom<TDW_SQL_UBIGINT>(C_NUMBER_TARGETS));
static_assert(CELLS.size() == 123);
} // namespace

std::span<const SqlToCCell> GetIntegerSqlToCCells()
{
    return CELLS;
}
} // namespace Velmo::Support
