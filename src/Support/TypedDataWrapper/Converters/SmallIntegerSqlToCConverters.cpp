// The cells from the 8- and 16-bit integer sources.

#include "Support/TypedDataWrapper/Converters/SqlToCConverterCells.h"

namespace Velmo::Support
{
namespace
{
constexpr auto SMALL_INTEGER_SQL_TO_C_CELLS =
    JoinCells(CellsFrom<TDW_SQL_STINYINT>(C_NUMBER_TARGETS), CellsFrom<TDW_SQL_UTINYINT>(C_NUMBER_TARGETS),
              CellsFrom<TDW_SQL_SSMALLINT>(C_NUMBER_TARGETS), CellsFrom<TDW_SQL_USMALLINT>(C_NUMBER_TARGETS));
static_assert(SMALL_INTEGER_SQL_TO_C_CELLS.size() == 124);
} // namespace

std::span<const SqlToCCell> GetSmallIntegerSqlToCCells()
{
    return SMALL_INTEGER_SQL_TO_C_CELLS;
}
} // namespace Velmo::Support
