#pragma once
// The descriptive attributes of one result column. A null string (the default of the label and of the base
// names) is distinct from an empty one.

#include "DSI/Client/IColumn.h"

#include <cstdint>

namespace Velmo::DSI
{
class DSIColumnMetadata
{
  public:
    // Derived records may answer another type, at most this value.
    static constexpr std::int32_t VELMO_RESERVED_TYPE_UPPER = 1024;

    // Without a factory, the process-wide default collation ("BINARY").
    explicit DSIColumnMetadata(Support::SharedPtr<ICollationFactory> in_collationFactory = nullptr);
    virtual ~DSIColumnMetadata();

    DSIColumnMetadata(const DSIColumnMetadata& in_other) = default;
    DSIColumnMetadata& operator=(const DSIColumnMetadata& in_other) = default;

    // A new record sharing the factory and copying everything else, owned by the caller.
    virtual Support::AutoPtr<DSIColumnMetadata> Clone() const;

    // Same type, equivalent collations, and every string, number and flag equal. A type outside 0 to
    // VELMO_RESERVED_TYPE_UPPER is fatal.
    virtual bool operator==(const DSIColumnMetadata& in_other) const;

    virtual std::int32_t GetType() const;

    Support::SharedPtr<ICollationFactory> m_collationFactory;
    velmo_wstring m_label;
    velmo_wstring m_baseColumnName;
    velmo_wstring m_name;
    velmo_wstring m_baseTableName;
    velmo_wstring m_tableName;
    velmo_wstring m_schemaName;
    velmo_wstring m_catalogName;
    DSINullable m_nullable = DSI_NULLABLE_UNKNOWN;
    DSISearchable m_searchable = DSI_PRED_SEARCHABLE;
    DSIUpdatable m_updatable = DSI_READONLY;
    std::int32_t m_extraCode = 2;
    std::uint64_t m_columnLength = 0;
    bool m_autoUnique = false;
    bool m_caseSensitive = false;
    bool m_unnamed = true;
    bool m_extraFlag = true;
};
} // namespace Velmo::DSI
