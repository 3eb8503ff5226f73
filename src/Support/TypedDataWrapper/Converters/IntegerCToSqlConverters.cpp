// The cells from the eleven C integer types.

#include "Support/TypedDataWrapper/Converters/CToSqlConverterCells.h"

namespace Velmo::Support
{
namespace
{
constexpr auto INTEGER_C_TO_SQL_CELLS =
    JoinCells(CellsTo<TDW_C_STINYINT>(SQL_NUMBER_TARGETS), CellsTo<TDW_C_UTINYINT>(SQL_NUMBER_TARGETS),
                    CellsTo<TDW_C_TINYINT>(SQL_NUMBER_TARGETS), CellsTo<TDW_C_SBIGINT>(SQL_NUMBER_TARGETS),
                    CellsTo<TDW_C_UBIGINT>(SQL_NUMBER_TARGETS), CellsTo<TDW_C_SSHORT>(SQL_NUMBER_TARGETS),
                    CellsTo<TDW_C_USHORT>(SQL_NUMBER_TARGETS), CellsTo<TDW_C_SHORT>(SQL_NUMBER_TARGETS),
                    CellsTo<TDW_C_SLONG>(SQL_NUMBER_TARGETS), CellsTo<TDW_C_ULONG>(SQL_NUMBER_TARGETS),
                    CellsTo<TDW_C_LONG>(SQL_NUMBER_TARGETS));
static_assert(INTEGER_C_TO_SQL_CELLS.size() == 286);
} // namespace

std::span<const CToSqlCell> GetIntegerCToSqlCells()
{
    return INTEGER_C_TO_SQL_CELLS;
}
} // namespace Velmo::Support
