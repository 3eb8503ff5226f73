#pragma once
// Translation between ODBC type codes and TDW codes, default C types, the convertibility queries and the
// printed names of types.

#include "Support/TypedDataWrapper/TDWType.h"

#include <array>
#include <cstdint>

namespace Velmo::Support
{
class SqlCDataTypeUtilities;
class SqlConverterFactory;
class SqlDataTypeUtilities;
class TypeMetadata;
class velmo_wstring;

class TypeConversionInfo
{
  public:
    // Lowest ODBC code the maps cover (SQL_C_UTINYINT); the maps run to 113.
    static constexpr std::int16_t C_TYPE_MIN = -28;
    static constexpr std::int16_t TYPE_MAX = 113;
    static constexpr std::size_t MAP_SIZE = 142;

    // Each pointer is not owned and may be null, which stands for the process-wide instance.
    constexpr TypeConversionInfo(SqlCDataTypeUtilities* in_cDataTypeUtilities,
                                 SqlDataTypeUtilities* in_sqlDataTypeUtilities,
                                 SqlConverterFactory* in_converterFactory) noexcept;

    // The default C type of a TDW SQL code; throws InvalidArgumentException ("in_srcTDWType") for codes
    // without one (C codes, 38, TDW_SQL_NOTYPE).
    static TDWType GetCDefaultType(TDWType in_srcTDWType);

    // The ODBC code a TDW code reports; 0 for the SQL intervals, 36 to 38, 79 and above.
    static std::int16_t GetODBCTypeForTDWType(TDWType in_type) noexcept;

    static bool IsSqlType(TDWType in_type) noexcept { return in_type > TDW_LAST_C_TYPE_CODE; }

    // The TDW code of an ODBC code, TDW_SQL_NOTYPE when unmapped or outside the map.
    TDWType GetTDWTypeForCType(std::int16_t in_cType) const noexcept;
    TDWType GetTDWTypeForSqlType(std::int16_t in_sqlType) const noexcept;

    bool IsSupportedCType(std::int16_t in_cType) const;
    bool IsSupportedSQLType(std::int16_t in_sqlType) const;

    // Whether any converter table of the factory has a builder for the pair; codes above 78 are fatal.
    bool CanConvert(TDWType in_sourceType, TDWType in_targetType) const;

    // Convertibility of ODBC codes; unmapped codes throw SupportException (VE_ERR_TDW_SQL_TYPE_NOT_FOUND,
    // VE_ERR_TDW_C_TYPE_NOT_FOUND, VE_ERR_INVALID_PARAM_SQL_TYPE).
    bool CanConvertSqlToC(std::int16_t in_sqlType, std::int16_t in_cType) const;
    bool CanConvertCToSql(std::int16_t in_cType, std::int16_t in_sqlType) const;

    // The printed name of the metadata's type ("UNKNOWN" for codes without one).
    void GetNameStringForTypeMetadata(velmo_wstring& out_name, const TypeMetadata& in_metadata) const;

    // The instance's objects, or the process-wide ones when it has none.
    SqlCDataTypeUtilities* GetSqlCDataTypeUtilities() const;
    SqlDataTypeUtilities* GetSqlDataTypeUtilities() const;
    SqlConverterFactory* GetSqlConverterFactory() const;

    // Built at load with all three pointers null.
    static TypeConversionInfo s_defaultTypeConversionInfo;

  private:
    static constexpr std::size_t MapIndex(std::int16_t in_code) noexcept
    {
        return static_cast<std::size_t>(in_code - C_TYPE_MIN);
    }
    static constexpr bool IsInMap(std::int16_t in_code) noexcept
    {
        return in_code >= C_TYPE_MIN && in_code <= TYPE_MAX;
    }

    // SupportException VE_ERR_TDW_SQL_TYPE_NOT_FOUND / VE_ERR_TDW_C_TYPE_NOT_FOUND with the name and the
    // code.
    [[noreturn]] void ThrowSqlTypeNotFound(std::int16_t in_sqlType) const;
    [[noreturn]] void ThrowCTypeNotFound(std::int16_t in_cType) const;

    // CanConvertSqlToC / CanConvertCToSql once their own checks of SQL_C_DEFAULT are done.
    bool CanConvertCodes(std::int16_t in_sqlType, std::int16_t in_cType, bool in_sqlToC) const;

    // Indexed by ODBC code - C_TYPE_MIN; TDW_SQL_NOTYPE marks an unmapped code.
    std::array<std::int32_t, MAP_SIZE> m_sqlToTDWMap;
    std::array<std::int32_t, MAP_SIZE> m_cToTDWMap;
    SqlConverterFactory* m_converterFactory;
    SqlCDataTypeUtilities* m_cDataTypeUtilities;
    SqlDataTypeUtilities* m_sqlDataTypeUtilities;
};
} // namespace Velmo::Support

#include "Support/TypedDataWrapper/TypeConversionInfo.inl"
