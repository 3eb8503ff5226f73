#pragma once
// One column of a result: its SQL type metadata and the descriptive attributes that the ODBC implementation
// row descriptor reports (names, nullability, searchability, updatability, flags).

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Support/SharedPtr.h"

#include <cstdint>

namespace Velmo::Support
{
class ILogger;
class SqlTypeMetadata;
} // namespace Velmo::Support

namespace Velmo::DSI
{
using Support::velmo_wstring;

class DSIColumnMetadata;
class ICollationFactory;
class IHasher;

// SQL_DESC_NULLABLE values.
enum DSINullable : std::int32_t
{
    DSI_NO_NULLS = 0,
    DSI_NULLABLE = 1,
    DSI_NULLABLE_UNKNOWN = 2
};

// SQL_DESC_SEARCHABLE values.
enum DSISearchable : std::int32_t
{
    DSI_PRED_NONE = 0,
    DSI_PRED_CHAR = 1,
    DSI_PRED_BASIC = 2,
    DSI_PRED_SEARCHABLE = 3
};

// SQL_DESC_UPDATABLE values.
enum DSIUpdatable : std::int32_t
{
    DSI_READONLY = 0,
    DSI_WRITE = 1,
    DSI_READWRITE_UNKNOWN = 2
};

class IColumn
{
  public:
    virtual ~IColumn() = default;

    // The type's column size for the column's length.
    virtual std::uint64_t GetColumnSize() = 0;
    virtual DSISearchable GetSearchable() = 0;
    virtual velmo_wstring GetLabel() = 0;
    // The base column name, or the name when it is null.
    virtual velmo_wstring GetBaseColumnName() = 0;
    virtual velmo_wstring GetName() = 0;
    // The base table name, or the table name when it is null.
    virtual velmo_wstring GetBaseTableName() = 0;
    virtual velmo_wstring GetTableName() = 0;
    virtual velmo_wstring GetCatalogName() = 0;
    virtual velmo_wstring GetSchemaName() = 0;
    // Owned by the column.
    virtual Support::SqlTypeMetadata* GetTypeMetadata() = 0;
    virtual DSIColumnMetadata* GetColumnMetadata() = 0;
    virtual DSIUpdatable GetUpdatable() = 0;
    // Trace lines with the column's name and type; a null log is fatal.
    virtual void LogColumn(Support::ILogger* in_log) = 0;
    virtual bool IsAutoUnique() = 0;
    virtual bool IsCaseSensitive() = 0;
    virtual DSINullable GetNullable() = 0;
    // While true the ODBC layer reports an empty SQL_DESC_NAME.
    virtual bool IsUnnamed() = 0;
    virtual bool GetExtraFlag() = 0;
    virtual std::int32_t GetExtraCode() = 0;
    virtual Support::SharedPtr<ICollationFactory> GetCollationFactory() = 0;
    // A hasher of the column's values, or null when the type has none.
    virtual Support::AutoPtr<IHasher> CreateHasher(std::uint32_t in_seed) = 0;
};

class IColumns
{
  public:
    virtual ~IColumns() = default;

    // The column at a zero-based index; an index at or past the count throws BadColumnException
    // "InvalidColumnNum".
    virtual IColumn* GetColumn(std::uint16_t in_index) = 0;
    virtual std::uint16_t GetColumnCount() = 0;
    // LogColumn of every column; a null log is fatal.
    virtual void LogColumns(Support::ILogger* in_log) = 0;
};
} // namespace Velmo::DSI
