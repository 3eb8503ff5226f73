#include "Support/TypedDataWrapper/Conversions/ConverterTables.h"
#include "Support/TypedDataWrapper/Conversions/FillSqlToSqlConverterTable.h"

namespace Velmo::Support
{
ConverterTableFillers GetDefaultConverterTableFillers()
{
    ConverterTableFillers fillers;
    // The SQL-to-C and C-to-SQL converter families plug their fill functions in here when they are linked in.
    fillers.m_sqlToC = nullptr;
    fillers.m_sqlToSql = &FillSqlToSqlConverterTable;
    fillers.m_cToSql = nullptr;
    return fillers;
}
} // namespace Velmo::Support
