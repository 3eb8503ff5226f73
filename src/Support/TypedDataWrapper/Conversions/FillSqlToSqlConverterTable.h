#pragma once
// The fill function of the SQL-to-SQL table. Only TypeConversionInfo::CanConvert reads that table here, and
// no SQL-to-SQL converter family is linked in, so the table is left empty.

#include "Support/TypedDataWrapper/Conversions/ConverterTables.h"

namespace Velmo::Support
{
void FillSqlToSqlConverterTable(IConversionSettings* in_context, SqlToSqlConverterTable& io_table);
} // namespace Velmo::Support
