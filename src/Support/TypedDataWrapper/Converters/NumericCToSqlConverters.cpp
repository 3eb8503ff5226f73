// The cells from C NUMERIC (an SQL_NUMERIC_STRUCT read with the descriptor's scale).

#include "Support/TypedDataWrapper/Converters/CToSqlConverterCells.h"

namespace Velmo::Support
{
namespace
{
constexpr auto CELLS = CellsTo<TDW_C_NUMERIC>(SQL_NUMBER_TARGETS);
static_assert(CELLS.size() == 26);
} // namespace

std::span<const CToSqlCell> GetNumericCToSqlCells()
{
    return CELLS;
}
} // namespace Velmo::Support
