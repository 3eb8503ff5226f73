#pragma once
// The filler of the SQL-to-C table: the 887 cells of the source families (SqlToCConverterCells.h).

#include "Support/TypedDataWrapper/Conversions/ConverterTables.h"

namespace Velmo::Support
{
// Stores the builder of every cell of every source family; reads nothing, allocates nothing, cannot fail.
void InitializeSqlToCConverterTable(IConversionSettings* in_context, SqlToCConverterTable& io_table);
} // namespace Velmo::Support
