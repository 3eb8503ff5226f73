#pragma once
// The filler of the C-to-SQL table: the cells of the source families (CToSqlConverterCells.h).

#include "Support/TypedDataWrapper/Conversions/ConverterTables.h"

namespace Velmo::Support
{
// Stores the builder of every cell of every source family; reads nothing, allocates nothing, cannot fail.
void FillCToSqlConverterTable(IConversionSettings* in_context, CToSqlConverterTable& io_table);
} // namespace Velmo::Support
