#include "Support/TypedDataWrapper/Conversions/FillSqlToSqlConverterTable.h"

namespace Velmo::Support
{
void FillSqlToSqlConverterTable(IConversionSettings*, SqlToSqlConverterTable&)
{
    // No SQL-to-SQL converter is built into this driver: every pair stays unsupported.
}
} // namespace Velmo::Support
