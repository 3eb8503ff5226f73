#pragma once
// Type-class questions about ODBC SQL type codes, their default column sizes and their names.

#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Support/TypedDataWrapper/TDWType.h"

#include <cstdint>
#include <map>
#include <string_view>

namespace Velmo::Support
{
class SqlDataTypeUtilities
{
  public:
    // Builds the map from each SQL type name to its ODBC code.
    SqlDataTypeUtilities();

    virtual ~SqlDataTypeUtilities() = default;

    virtual bool IsAnyCharacterType(std::int16_t in_sqlType) const;
    virtual bool IsApproximateNumericType(std::int16_t in_sqlType) const;
    virtual bool IsBinaryType(std::int16_t in_sqlType) const;
    virtual bool IsCharacterType(std::int16_t in_sqlType) const;
    virtual bool IsCharacterOrBinaryType(std::int16_t in_sqlType) const;
    virtual bool IsDateTimeType(std::int16_t in_sqlType) const;
    virtual bool IsExactNumericType(std::int16_t in_sqlType) const;
    virtual bool IsIntegerType(std::int16_t in_sqlType) const;
    virtual bool IsIntervalType(std::int16_t in_sqlType) const;
    virtual bool IsLongDataType(std::int16_t in_sqlType) const;
    virtual bool IsNumericType(std::int16_t in_sqlType) const;

    // Hook for driver-defined SQL types.
    virtual bool IsSupportedCustomSqlType(std::int16_t in_sqlType) const;

    // Every standard type but BIT.
    virtual bool IsStandardNonBitType(std::int16_t in_sqlType) const;
    virtual bool IsTimeOrTimestampType(std::int16_t in_sqlType) const;
    virtual bool IsGuidType(std::int16_t in_sqlType) const;
    virtual bool IsWideCharacterType(std::int16_t in_sqlType) const;

    // Hook for drivers over a pair of SQL type codes; the standard answer is false.
    virtual bool IsCustomTypePairSupported(std::int16_t in_firstType, std::int16_t in_secondType) const;

    // Per-type query for drivers; the standard answer is 4 for every code.
    virtual std::int32_t GetTypeProperty(std::int16_t in_sqlType) const;

    // The default column size of a type; 0 where the size depends on the column.
    virtual std::uint32_t GetDefaultColumnSize(std::int16_t in_sqlType, bool in_isUnsigned) const;

    // "SQL_CHAR" ... for the 39 standard codes, "UNKNOWN" for others.
    virtual velmo_wstring GetStringForSqlType(std::int16_t in_sqlType) const;

    // The enumerator name of a TDW SQL code; "TDW_SQL_NOTYPE" for every other code.
    virtual velmo_wstring GetStringForTDWType(TDWType in_type) const;

    // SQL_DATETIME (9) for the date-time codes, SQL_INTERVAL (10) for the intervals, else the code.
    static std::int16_t GetVerboseType(std::int16_t in_sqlType) noexcept;

    // The ODBC date-time and interval subcode; 0 for other codes.
    static std::int16_t GetIntervalCode(std::int16_t in_sqlType) noexcept;

    // The OLE DB type indicator of a type; 0 for codes without one.
    static std::int16_t GetOleDbType(std::int16_t in_sqlType, bool in_isSigned) noexcept;

    // Name to ODBC code.
    const std::map<std::u16string_view, std::int16_t>& GetSqlTypeNameMap() const noexcept
    {
        return m_nameMap;
    }

    SqlDataTypeUtilities(const SqlDataTypeUtilities&) = delete;
    SqlDataTypeUtilities& operator=(const SqlDataTypeUtilities&) = delete;

  private:
    std::map<std::u16string_view, std::int16_t> m_nameMap;
};
} // namespace Velmo::Support
