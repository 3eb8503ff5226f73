// The column-wise cells from the six single-field interval sources; the text cells take the owner's
// leading-field padding setting when they are built. INTERVAL MINUTE has no cell for C TINYINT.

#include "Support/TypedDataWrapper/Converters/SqlToCBulkConverterCells.h"

namespace Velmo::Support
{
namespace
{
constexpr auto NUMBERS = C_TEXT_AND_BINARY + CTypeList<TDW_C_NUMERIC>{} + C_INTEGERS;
constexpr auto DAY_TIME_TARGETS = NUMBERS + C_DAY_TIME_INTERVALS;
constexpr auto MINUTE_TARGETS =
    C_TEXT_AND_BINARY +
    CTypeList<TDW_C_NUMERIC, TDW_C_STINYINT, TDW_C_UTINYINT, TDW_C_SBIGINT, TDW_C_UBIGINT, TDW_C_SSHORT,
              TDW_C_USHORT, TDW_C_SHORT, TDW_C_SLONG, TDW_C_ULONG, TDW_C_LONG>{} +
    C_DAY_TIME_INTERVALS;
constexpr auto YEAR_MONTH_TARGETS = NUMBERS + C_YEAR_MONTH_INTERVALS;

constexpr auto SINGLE_FIELD_INTERVAL_SQL_TO_C_BULK_CELLS =
    JoinCells(BulkCellsFrom<TDW_SQL_INTERVAL_DAY>(DAY_TIME_TARGETS),
              BulkCellsFrom<TDW_SQL_INTERVAL_HOUR>(DAY_TIME_TARGETS),
              BulkCellsFrom<TDW_SQL_INTERVAL_MINUTE>(MINUTE_TARGETS),
              BulkCellsFrom<TDW_SQL_INTERVAL_SECOND>(DAY_TIME_TARGETS),
              BulkCellsFrom<TDW_SQL_INTERVAL_MONTH>(YEAR_MONTH_TARGETS),
              BulkCellsFrom<TDW_SQL_INTERVAL_YEAR>(YEAR_MONTH_TARGETS));
static_assert(SINGLE_FIELD_INTERVAL_SQL_TO_C_BULK_CELLS.size() == 135);
} // namespace

std::span<const SqlToCBulkCell> GetSingleFieldIntervalSqlToCBulkCells()
{
    return SINGLE_FIELD_INTERVAL_SQL_TO_C_BULK_CELLS;
}
} // namespace Velmo::Support
