// The column-wise cells from GUID.

#include "Support/TypedDataWrapper/Converters/SqlToCBulkConverterCells.h"

namespace Velmo::Support
{
namespace
{
constexpr auto GUID_SQL_TO_C_BULK_CELLS = BulkCellsFrom<TDW_SQL_GUID>(C_TEXT_AND_BINARY + CTypeList<TDW_C_GUID>{});
static_assert(GUID_SQL_TO_C_BULK_CELLS.size() == 4);
} // namespace

std::span<const SqlToCBulkCell> GetGuidSqlToCBulkCells()
{
    return GUID_SQL_TO_C_BULK_CELLS;
}
} // namespace Velmo::Support
