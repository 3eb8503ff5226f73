#pragma once
// Creates the value holder that fits a SQL type metadata: fixed-size types keep the value inside the holder,
// character and binary types get an owned or an attached byte buffer as the metadata's buffer ownership says.

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/TDWType.h"

#include <cstdint>

namespace Velmo::Support
{
class SqlTypeMetadata;

class SqlDataFactory
{
  public:
    SqlDataFactory() = default;
    virtual ~SqlDataFactory();

    SqlDataFactory(const SqlDataFactory&) = delete;
    SqlDataFactory& operator=(const SqlDataFactory&) = delete;

    // A hook for drivers, asked first; the standard factory returns null.
    virtual AutoPtr<SqlData> CreateCustomSqlData(SqlTypeMetadata* in_metadata);

    // A new holder owned by the caller, never null. Null metadata, a code outside 39 to 80 and an unknown
    // buffer ownership are fatal; TDW_SQL_NOTYPE and TDW_SQL_CUSTOM throw VE_ERR_INVALID_SQL_TDW_TYPE.
    AutoPtr<SqlData> CreateNewSqlData(SqlTypeMetadata* in_metadata);

    // The value length of a fixed-size holder of a SQL code; 0 for the variable-length codes and for
    // codes that have no holder.
    static std::uint32_t GetFixedValueLength(TDWType in_sqlType) noexcept;
};
} // namespace Velmo::Support
