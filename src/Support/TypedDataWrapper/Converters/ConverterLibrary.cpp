#include "Support/TypedDataWrapper/Converters/ConverterLibrary.h"

#include "Support/TypedDataWrapper/Conversions/ConverterTables.h"
#include "Support/TypedDataWrapper/Converters/CToSqlConverterTable.h"
#include "Support/TypedDataWrapper/Converters/SqlToCBulkConverterTable.h"
#include "Support/TypedDataWrapper/Converters/SqlToCConverterTable.h"

namespace Velmo::Support
{
void InstallConverterTableFillers() noexcept
{
    ConverterTableFillers fillers;
    fillers.m_sqlToC = &InitializeSqlToCConverterTable;
    fillers.m_cToSql = &FillCToSqlConverterTable;
    fillers.m_sqlToCBulk = &FillSqlToCBulkConverterTable;
    RegisterDefaultConverterTableFillers(fillers);
}
} // namespace Velmo::Support
