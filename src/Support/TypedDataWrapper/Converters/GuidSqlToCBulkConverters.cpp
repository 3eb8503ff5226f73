// The column-wise cells from GUID.

#include "Support/TypedDataWrapper/Converters/SqlToCBulkConverterCells.h"

namespace Velmo::Support
{
namespace
{
constexpr auto CELLS = BulkCellsFrom<TDW_SQL_GUID>(C_TEXT_AND_BINARY + CTypeList<TDW_C_GUID>{});
static_assert(CELLS.size() == 4);
} // namespace

std::span<const SqlToCBulkCell> GetGuidSqlToCBulkCells()
{
    return CELLS;
}
} // namespace Velmo::Support
