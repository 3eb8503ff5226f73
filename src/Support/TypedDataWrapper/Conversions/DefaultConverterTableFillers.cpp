#include "Support/TypedDataWrapper/Conversions/ConverterTables.h"
#include "Support/TypedDataWrapper/Conversions/FillSqlToSqlConverterTable.h"

#include <atomic>

namespace Velmo::Support
{
namespace
{
// Written at start-up and read whenever a factory is built, possibly on another thread.
std::atomic<SqlToCTableFiller> s_sqlToCFiller{nullptr};
std::atomic<SqlToSqlTableFiller> s_sqlToSqlFiller{&FillSqlToSqlConverterTable};
std::atomic<CToSqlTableFiller> s_cToSqlFiller{nullptr};
std::atomic<SqlToCBulkTableFiller> s_sqlToCBulkFiller{nullptr};
} // namespace

ConverterTableFillers GetDefaultConverterTableFillers()
{
    ConverterTableFillers fillers;
    fillers.m_sqlToC = s_sqlToCFiller.load(std::memory_order_acquire);
    fillers.m_sqlToSql = s_sqlToSqlFiller.load(std::memory_order_acquire);
    fillers.m_cToSql = s_cToSqlFiller.load(std::memory_order_acquire);
    fillers.m_sqlToCBulk = s_sqlToCBulkFiller.load(std::memory_order_acquire);
    return fillers;
}

void RegisterDefaultConverterTableFillers(const ConverterTableFillers& in_fillers) noexcept
{
    if (nullptr != in_fillers.m_sqlToC)
        s_sqlToCFiller.store(in_fillers.m_sqlToC, std::memory_order_release);
    if (nullptr != in_fillers.m_sqlToSql)
        s_sqlToSqlFiller.store(in_fillers.m_sqlToSql, std::memory_order_release);
    if (nullptr != in_fillers.m_cToSql)
        s_cToSqlFiller.store(in_fillers.m_cToSql, std::memory_order_release);
    if (nullptr != in_fillers.m_sqlToCBulk)
        s_sqlToCBulkFiller.store(in_fillers.m_sqlToCBulk, std::memory_order_release);
}
} // namespace Velmo::Support
