// The cells from GUID.

#include "Support/TypedDataWrapper/Converters/SqlToCConverterCells.h"

namespace Velmo::Support
{
namespace
{
constexpr auto GUID_SQL_TO_C_CELLS = CellsFrom<TDW_SQL_GUID>(C_TEXT_AND_BINARY + CTypeList<TDW_C_GUID>{});
static_assert(GUID_SQL_TO_C_CELLS.size() == 4);
} // namespace

std::span<const SqlToCCell> GetGuidSqlToCCells()
{
    return GUID_SQL_TO_C_CELLS;
}
} // namespace Velmo::Support
