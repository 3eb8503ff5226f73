#include "DSI/Client/DSIColumn.h"

#include "DSI/Client/DSIBinaryHasher.h"
#include "DSI/Client/ICollationFactory.h"
#include "Support/Exceptions/InvalidArgumentException.h"
#include "Support/ILogger.h"
#include "Support/Logging.h"
#include "Tools/Abort.h"

namespace Velmo::DSI
{
using Support::AutoPtr;
using Support::SharedPtr;

DSIColumn::DSIColumn(AutoPtr<Support::SqlTypeMetadata> in_metadata,
                     AutoPtr<DSIColumnMetadata> in_columnMetadata)
    : m_metadata(std::move(in_metadata)), m_dsiColumnMetadata(std::move(in_columnMetadata))
{
    VELMO_ASSERT(!m_metadata.IsNull() && !m_dsiColumnMetadata.IsNull());
    if (m_dsiColumnMetadata->m_collationFactory.IsNull())
        VELMO_THROW_INVALID_ARG();
}

DSIColumn::~DSIColumn() = default;

std::uint64_t DSIColumn::GetColumnSize()
{
    return m_metadata->GetColumnSize(m_dsiColumnMetadata->m_columnLength);
}

DSISearchable DSIColumn::GetSearchable()
{
    return m_dsiColumnMetadata->m_searchable;
}

velmo_wstring DSIColumn::GetLabel()
{
    return m_dsiColumnMetadata->m_label;
}

velmo_wstring DSIColumn::GetBaseColumnName()
{
    return m_dsiColumnMetadata->m_baseColumnName.IsNull() ? m_dsiColumnMetadata->m_name
                                                          : m_dsiColumnMetadata->m_baseColumnName;
}

velmo_wstring DSIColumn::GetName()
{
    return m_dsiColumnMetadata->m_name;
}

velmo_wstring DSIColumn::GetBaseTableName()
{
    return m_dsiColumnMetadata->m_baseTableName.IsNull() ? m_dsiColumnMetadata->m_tableName
                                                         : m_dsiColumnMetadata->m_baseTableName;
}

velmo_wstring DSIColumn::GetTableName()
{
    return m_dsiColumnMetadata->m_tableName;
}

velmo_wstring DSIColumn::GetCatalogName()
{
    return m_dsiColumnMetadata->m_catalogName;
}

velmo_wstring DSIColumn::GetSchemaName()
{
    return m_dsiColumnMetadata->m_schemaName;
}

Support::SqlTypeMetadata* DSIColumn::GetTypeMetadata()
{
    return m_metadata.Get();
}

DSIColumnMetadata* DSIColumn::GetColumnMetadata()
{
    return m_dsiColumnMetadata.Get();
}

DSIUpdatable DSIColumn::GetUpdatable()
{
    return m_dsiColumnMetadata->m_updatable;
}

void DSIColumn::LogColumn(Support::ILogger* in_log)
{
    VELMO_ASSERT(in_log);
    ENTRANCE_LOG(in_log, "Velmo::DSI", "DSIColumn", "LogColumn");
    TRACE_LOG(in_log, "Velmo::DSI", "DSIColumn", "LogColumn", "%s",
              ("\tName: " + m_dsiColumnMetadata->m_name.GetAsAnsiString()).c_str());
    TRACE_LOG(in_log, "Velmo::DSI", "DSIColumn", "LogColumn", "%s",
              ("\tType: " + m_metadata->GetTypeName().GetAsAnsiString()).c_str());
}

bool DSIColumn::IsAutoUnique()
{
    return m_dsiColumnMetadata->m_autoUnique;
}

bool DSIColumn::IsCaseSensitive()
{
    return m_dsiColumnMetadata->m_caseSensitive;
}

DSINullable DSIColumn::GetNullable()
{
    return m_dsiColumnMetadata->m_nullable;
}

bool DSIColumn::IsUnnamed()
{
    return m_dsiColumnMetadata->m_unnamed;
}

bool DSIColumn::GetExtraFlag()
{
    return m_dsiColumnMetadata->m_extraFlag;
}

std::int32_t DSIColumn::GetExtraCode()
{
    return m_dsiColumnMetadata->m_extraCode;
}

SharedPtr<ICollationFactory> DSIColumn::GetCollationFactory()
{
    return m_dsiColumnMetadata->m_collationFactory;
}

AutoPtr<IHasher> DSIColumn::CreateHasher(std::uint32_t in_seed)
{
    return DSIHasherFactory(*this, in_seed);
}
} // namespace Velmo::DSI
