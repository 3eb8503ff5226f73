// The cells from the 32- and 64-bit integer sources. The signed 32-bit source has no cell for C INTERVAL
// MINUTE TO SECOND.

#include "Support/TypedDataWrapper/Converters/SqlToCConverterCells.h"

namespace Velmo::Support
{
namespace
{
constexpr auto INTEGER_SQL_TO_C_CELLS =
    JoinCells(CellsFrom<TDW_SQL_SINTEGER>(C_SINTEGER_TARGETS), CellsFrom<TDW_SQL_UINTEGER>(C_NUMBER_TARGETS),
              CellsFrom<TDW_SQL_SBIGINT>(C_NUMBER_TARGETS), CellsFrom<TDW_SQL_UBIGINT>(C_NUMBER_TARGETS));
static_assert(INTEGER_SQL_TO_C_CELLS.size() == 123);
} // namespace

std::span<const SqlToCCell> GetIntegerSqlToCCells()
{
    return INTEGER_SQL_TO_C_CELLS;
}
} // namespace Velmo::Support
