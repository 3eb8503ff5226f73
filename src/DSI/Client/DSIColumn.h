#pragma once
// A result column made of its SQL type metadata and its DSIColumnMetadata record, both owned.
// DSISimpleColumn is the class drivers instantiate.

#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Client/IColumn.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Velmo::DSI
{
class DSIColumn : public IColumn
{
  public:
    // Takes both; a record without a collation factory throws InvalidArgumentException.
    DSIColumn(Support::AutoPtr<Support::SqlTypeMetadata> in_metadata,
              Support::AutoPtr<DSIColumnMetadata> in_columnMetadata);
    ~DSIColumn() override;

    std::uint64_t GetColumnSize() override;
    DSISearchable GetSearchable() override;
    velmo_wstring GetLabel() override;
    velmo_wstring GetBaseColumnName() override;
    velmo_wstring GetName() override;
    velmo_wstring GetBaseTableName() override;
    velmo_wstring GetTableName() override;
    velmo_wstring GetCatalogName() override;
    velmo_wstring GetSchemaName() override;
    Support::SqlTypeMetadata* GetTypeMetadata() override;
    DSIColumnMetadata* GetColumnMetadata() override;
    DSIUpdatable GetUpdatable() override;
    void LogColumn(Support::ILogger* in_log) override;
    bool IsAutoUnique() override;
    bool IsCaseSensitive() override;
    DSINullable GetNullable() override;
    bool IsUnnamed() override;
    bool GetExtraFlag() override;
    std::int32_t GetExtraCode() override;
    Support::SharedPtr<ICollationFactory> GetCollationFactory() override;
    Support::AutoPtr<IHasher> CreateHasher(std::uint32_t in_seed) override;

  protected:
    // Both always set; a derived column may replace them.
    Support::AutoPtr<Support::SqlTypeMetadata> m_metadata;
    Support::AutoPtr<DSIColumnMetadata> m_dsiColumnMetadata;
};

class DSISimpleColumn : public DSIColumn
{
  public:
    using DSIColumn::DSIColumn;
};
} // namespace Velmo::DSI
