// The cells from C NUMERIC (an SQL_NUMERIC_STRUCT read with the descriptor's scale).

#include "Support/TypedDataWrapper/Converters/CToSqlConverterCells.h"

namespace Velmo::Support
{
namespace
{
constexpr auto NUMERIC_C_TO_SQL_CELLS = CellsTo<TDW_C_NUMERIC>(SQL_NUMBER_TARGETS);
static_assert(NUMERIC_C_TO_SQL_CELLS.size() == 26);
} // namespace

std::span<const CToSqlCell> GetNumericCToSqlCells()
{
    return NUMERIC_C_TO_SQL_CELLS;
}
} // namespace Velmo::Support
