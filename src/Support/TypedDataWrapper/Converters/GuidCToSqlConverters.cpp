// The cells from C GUID.

#include "Support/TypedDataWrapper/Converters/CToSqlConverterCells.h"

namespace Velmo::Support
{
namespace
{
constexpr auto GUID_C_TO_SQL_CELLS = CellsTo<TDW_C_GUID>(SQL_CHARACTERS + SqlTypeList<TDW_SQL_GUID>{});
static_assert(GUID_C_TO_SQL_CELLS.size() == 7);
} // namespace

std::span<const CToSqlCell> GetGuidCToSqlCells()
{
    return GUID_C_TO_SQL_CELLS;
}
} // namespace Velmo::Support
