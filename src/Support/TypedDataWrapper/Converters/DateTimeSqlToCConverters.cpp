// The cells from DATE, TIME and TIMESTAMP; the text cells of TIME and TIMESTAMP read a conversion setting.

#include "Support/TypedDataWrapper/Converters/SqlToCConverterCells.h"

namespace Velmo::Support
{
namespace
{
constexpr auto DATE_TIME_SQL_TO_C_CELLS = JoinCells(
    CellsFrom<TDW_SQL_TYPE_DATE>(C_TEXT_AND_BINARY + CTypeList<TDW_C_TYPE_DATE, TDW_C_TYPE_TIMESTAMP>{}),
    CellsFrom<TDW_SQL_TYPE_TIME>(C_TEXT_AND_BINARY + CTypeList<TDW_C_TYPE_TIME, TDW_C_TYPE_TIMESTAMP>{}),
    CellsFrom<TDW_SQL_TYPE_TIMESTAMP>(C_TEXT_AND_BINARY +
                                      CTypeList<TDW_C_TYPE_DATE, TDW_C_TYPE_TIME, TDW_C_TYPE_TIMESTAMP>{}));
static_assert(DATE_TIME_SQL_TO_C_CELLS.size() == 16);
} // namespace

std::span<const SqlToCCell> GetDateTimeSqlToCCells()
{
    return DATE_TIME_SQL_TO_C_CELLS;
}
} // namespace Velmo::Support
