// The cells from C BIT (text, numbers and single-field intervals) and C BINARY (bytes into character and
// binary columns, value images into every other column).

#include "Support/TypedDataWrapper/Converters/CToSqlConverterCells.h"

namespace Velmo::Support
{
namespace
{
constexpr auto BIT_AND_BINARY_C_TO_SQL_CELLS = JoinCells(
    CellsTo<TDW_C_BIT>(SQL_NUMBER_TARGETS), CellsTo<TDW_C_BINARY>(SQL_CHARACTERS + SQL_ALL_BUT_CHARACTERS));
static_assert(BIT_AND_BINARY_C_TO_SQL_CELLS.size() == 66);
} // namespace

std::span<const CToSqlCell> GetBitAndBinaryCToSqlCells()
{
    return BIT_AND_BINARY_C_TO_SQL_CELLS;
}
} // namespace Velmo::Support
