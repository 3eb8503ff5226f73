// The cells from C GUID.

#include "Support/TypedDataWrapper/Converters/CToSqlConverterCells.h"

namespace Velmo::Support
{
namespace
{
constexpr auto CELLS = CellsTo<TDW_C_GUID>(SQL_CHARACTERS + SqlTypeList<TDW_SQL_GUID>{});
static_assert(CELLS.size() == 7);
} // namespace

std::span<const CToSqlCell> GetGuidCToSqlCells()
{
    return CELLS;
}
} // namespace Velmo::Support
