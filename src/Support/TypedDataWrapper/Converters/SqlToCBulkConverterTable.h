#pragma once
// The filler of the column-wise SQL-to-C table (SqlToCBulkConverterCells.h), registered at start-up with the
// single-value fillers (InstallConverterTableFillers).

#include "Support/TypedDataWrapper/Conversions/ConverterTables.h"

namespace Velmo::Support
{
// Stores the builder of every column-wise cell whose source lies in in_first to in_last; reads nothing,
// allocates nothing, cannot fail.
void FillSqlToCBulkConverterTable(TDWType in_first, TDWType in_last, SqlToCBulkBuilderFunc* io_rows);
} // namespace Velmo::Support
