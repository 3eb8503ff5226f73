#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"

#include "Support/TypedDataWrapper/TDWTypeTable.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace Velmo::Support
{
namespace
{
constexpr std::u16string_view UNKNOWN_NAME = u"UNKNOWN";

constexpr bool IsOneOf(std::int16_t in_code, std::initializer_list<std::int16_t> in_codes) noexcept
{
    return std::find(in_codes.begin(), in_codes.end(), in_code) != in_codes.end();
}

constexpr bool IsIntervalCode(std::int16_t in_code) noexcept
{
    return in_code >= SQL_INTERVAL_YEAR && in_code <= SQL_INTERVAL_MINUTE_TO_SECOND;
}

velmo_wstring ToWString(std::u16string_view in_text)
{
    return velmo_wstring(in_text.data(), static_cast<std::int32_t>(in_text.size()));
}

struct ColumnSizeRow
{
    std::int16_t sqlType;
    std::uint32_t size;
    std::uint32_t unsignedSize;
};

// Default column sizes; types without a row have 0.
constexpr std::array<ColumnSizeRow, 23> DEFAULT_COLUMN_SIZES = {{
    {SQL_BIT, 1, 1},
    {SQL_TINYINT, 3, 3},
    {SQL_SMALLINT, 5, 5},
    {SQL_INTEGER, 10, 10},
    {SQL_BIGINT, 19, 20},
    {SQL_REAL, 7, 7},
    {SQL_DOUBLE, 15, 15},
    {SQL_DATE, 10, 10},
    {SQL_TYPE_DATE, 10, 10},
    {SQL_GUID, 36, 36},
    {SQL_INTERVAL_YEAR, 2, 2},
    {SQL_INTERVAL_MONTH, 2, 2},
    {SQL_INTERVAL_DAY, 2, 2},
    {SQL_INTERVAL_HOUR, 2, 2},
    {SQL_INTERVAL_MINUTE, 2, 2},
    {SQL_INTERVAL_SECOND, 9, 9},
    {SQL_INTERVAL_YEAR_TO_MONTH, 5, 5},
    {SQL_INTERVAL_DAY_TO_HOUR, 5, 5},
    {SQL_INTERVAL_HOUR_TO_MINUTE, 5, 5},
    {SQL_INTERVAL_DAY_TO_MINUTE, 8, 8},
    {SQL_INTERVAL_DAY_TO_SECOND, 18, 18},
    {SQL_INTERVAL_HOUR_TO_SECOND, 15, 15},
    {SQL_INTERVAL_MINUTE_TO_SECOND, 12, 12},
}};

struct OleDbRow
{
    std::int16_t sqlType;
    std::int16_t signedType;
    std::int16_t unsignedType;
};

// OLE DB type indicators (DBTYPE_*): STR 129, WSTR 130, NUMERIC 131, DECIMAL 14, I1 16, UI1 17, I2 2,
// UI2 18, I4 3, UI4 19, I8 20, UI8 21, R4 4, R8 5, BOOL 11, BYTES 128, GUID 72, DBDATE 133, DBTIME 134,
// DBTIMESTAMP 135.
constexpr std::array<OleDbRow, 39> OLE_DB_TYPES = {{
    {SQL_CHAR, 129, 129},
    {SQL_VARCHAR, 129, 129},
    {SQL_LONGVARCHAR, 129, 129},
    {SQL_WCHAR, 130, 130},
    {SQL_WVARCHAR, 130, 130},
    {SQL_WLONGVARCHAR, 130, 130},
    {SQL_NUMERIC, 131, 131},
    {SQL_DECIMAL, 14, 14},
    {SQL_INTEGER, 3, 19},
    {SQL_SMALLINT, 2, 18},
    {SQL_TINYINT, 16, 17},
    {SQL_BIGINT, 20, 21},
    {SQL_FLOAT, 4, 4},
    {SQL_REAL, 4, 4},
    {SQL_DOUBLE, 5, 5},
    {SQL_DATE, 133, 133},
    {SQL_TYPE_DATE, 133, 133},
    {SQL_TIME, 134, 134},
    {SQL_TYPE_TIME, 134, 134},
    {SQL_TIMESTAMP, 135, 135},
    {SQL_TYPE_TIMESTAMP, 135, 135},
    {SQL_INTERVAL_YEAR, 3, 3},
    {SQL_INTERVAL_MONTH, 3, 3},
    {SQL_INTERVAL_DAY, 3, 3},
    {SQL_INTERVAL_HOUR, 3, 3},
    {SQL_INTERVAL_MINUTE, 3, 3},
    {SQL_INTERVAL_SECOND, 129, 129},
    {SQL_INTERVAL_YEAR_TO_MONTH, 129, 129},
    {SQL_INTERVAL_DAY_TO_HOUR, 129, 129},
    {SQL_INTERVAL_DAY_TO_MINUTE, 129, 129},
    {SQL_INTERVAL_DAY_TO_SECOND, 129, 129},
    {SQL_INTERVAL_HOUR_TO_MINUTE, 129, 129},
    {SQL_INTERVAL_HOUR_TO_SECOND, 129, 129},
    {SQL_INTERVAL_MINUTE_TO_SECOND, 129, 129},
    {SQL_GUID, 72, 72},
    {SQL_BIT, 11, 11},
    {SQL_BINARY, 128, 128},
    {SQL_VARBINARY, 128, 128},
    {SQL_LONGVARBINARY, 128, 128},
}};
} // namespace

SqlDataTypeUtilities::SqlDataTypeUtilities()
{
    for (const TDWTypeTable::SqlTypeName& entry : TDWTypeTable::SQL_TYPE_NAMES)
        m_nameMap.emplace(entry.name, entry.sqlType);
}

bool SqlDataTypeUtilities::IsAnyCharacterType(std::int16_t in_sqlType) const
{
    return IsCharacterType(in_sqlType) || IsWideCharacterType(in_sqlType);
}

bool SqlDataTypeUtilities::IsApproximateNumericType(std::int16_t in_sqlType) const
{
    return IsOneOf(in_sqlType, {SQL_FLOAT, SQL_REAL, SQL_DOUBLE});
}

bool SqlDataTypeUtilities::IsBinaryType(std::int16_t in_sqlType) const
{
    return IsOneOf(in_sqlType, {SQL_BINARY, SQL_VARBINARY, SQL_LONGVARBINARY});
}

bool SqlDataTypeUtilities::IsCharacterType(std::int16_t in_sqlType) const
{
    return IsOneOf(in_sqlType, {SQL_CHAR, SQL_VARCHAR, SQL_LONGVARCHAR});
}

bool SqlDataTypeUtilities::IsCharacterOrBinaryType(std::int16_t in_sqlType) const
{
    return IsBinaryType(in_sqlType) || IsCharacterType(in_sqlType) || IsWideCharacterType(in_sqlType);
}

bool SqlDataTypeUtilities::IsDateTimeType(std::int16_t in_sqlType) const
{
    return IsOneOf(in_sqlType, {SQL_DATE, SQL_TYPE_DATE}) || IsTimeOrTimestampType(in_sqlType);
}

bool SqlDataTypeUtilities::IsExactNumericType(std::int16_t in_sqlType) const
{
    return IsOneOf(in_sqlType, {SQL_NUMERIC, SQL_DECIMAL});
}

bool SqlDataTypeUtilities::IsIntegerType(std::int16_t in_sqlType) const
{
    return IsOneOf(in_sqlType, {SQL_INTEGER, SQL_SMALLINT, SQL_TINYINT, SQL_BIGINT});
}

bool SqlDataTypeUtilities::IsIntervalType(std::int16_t in_sqlType) const
{
    return IsIntervalCode(in_sqlType);
}

bool SqlDataTypeUtilities::IsLongDataType(std::int16_t in_sqlType) const
{
    return IsOneOf(in_sqlType, {SQL_WLONGVARCHAR, SQL_LONGVARBINARY, SQL_LONGVARCHAR});
}

bool SqlDataTypeUtilities::IsNumericType(std::int16_t in_sqlType) const
{
    return IsApproximateNumericType(in_sqlType) || IsExactNumericType(in_sqlType) ||
           IsIntegerType(in_sqlType);
}

bool SqlDataTypeUtilities::IsSupportedCustomSqlType(std::int16_t) const
{
    return false;
}

bool SqlDataTypeUtilities::IsStandardNonBitType(std::int16_t in_sqlType) const
{
    return IsCharacterOrBinaryType(in_sqlType) || IsNumericType(in_sqlType) || IsDateTimeType(in_sqlType) ||
           IsIntervalType(in_sqlType) || IsGuidType(in_sqlType);
}

bool SqlDataTypeUtilities::IsTimeOrTimestampType(std::int16_t in_sqlType) const
{
    return IsOneOf(in_sqlType, {SQL_TIME, SQL_TIMESTAMP, SQL_TYPE_TIME, SQL_TYPE_TIMESTAMP});
}

bool SqlDataTypeUtilities::IsGuidType(std::int16_t in_sqlType) const
{
    return in_sqlType == SQL_GUID;
}

bool SqlDataTypeUtilities::IsWideCharacterType(std::int16_t in_sqlType) const
{
    return IsOneOf(in_sqlType, {SQL_WCHAR, SQL_WVARCHAR, SQL_WLONGVARCHAR});
}

bool SqlDataTypeUtilities::IsCustomTypePairSupported(std::int16_t, std::int16_t) const
{
    return false;
}

std::int32_t SqlDataTypeUtilities::GetTypeProperty(std::int16_t) const
{
    return 4;
}

std::uint32_t SqlDataTypeUtilities::GetDefaultColumnSize(std::int16_t in_sqlType, bool in_isUnsigned) const
{
    for (const ColumnSizeRow& row : DEFAULT_COLUMN_SIZES)
    {
        if (row.sqlType == in_sqlType)
            return in_isUnsigned ? row.unsignedSize : row.size;
    }
    return 0;
}

velmo_wstring SqlDataTypeUtilities::GetStringForSqlType(std::int16_t in_sqlType) const
{
    const std::u16string_view name = TDWTypeTable::FindSqlTypeName(in_sqlType);
    return ToWString(name.empty() ? UNKNOWN_NAME : name);
}

velmo_wstring SqlDataTypeUtilities::GetStringForTDWType(TDWType in_type) const
{
    const bool named = (in_type >= TDW_SQL_CHAR && in_type <= TDW_SQL_GUID) || in_type == TDW_SQL_CUSTOM;
    return ToWString(TDWTypeTable::TYPES[named ? in_type : TDW_SQL_NOTYPE].enumName);
}

std::int16_t SqlDataTypeUtilities::GetVerboseType(std::int16_t in_sqlType) noexcept
{
    if (IsOneOf(in_sqlType,
                {SQL_DATE, SQL_TIME, SQL_TIMESTAMP, SQL_TYPE_DATE, SQL_TYPE_TIME, SQL_TYPE_TIMESTAMP}))
        return SQL_DATETIME;
    if (IsIntervalCode(in_sqlType))
        return SQL_INTERVAL;
    return in_sqlType;
}

std::int16_t SqlDataTypeUtilities::GetIntervalCode(std::int16_t in_sqlType) noexcept
{
    if (IsOneOf(in_sqlType, {SQL_DATE, SQL_TYPE_DATE, SQL_INTERVAL_YEAR}))
        return SQL_CODE_DATE;
    if (IsOneOf(in_sqlType, {SQL_TIME, SQL_TYPE_TIME, SQL_INTERVAL_MONTH}))
        return SQL_CODE_TIME;
    if (IsOneOf(in_sqlType, {SQL_TIMESTAMP, SQL_TYPE_TIMESTAMP, SQL_INTERVAL_DAY}))
        return SQL_CODE_TIMESTAMP;
    if (in_sqlType >= SQL_INTERVAL_HOUR && in_sqlType <= SQL_INTERVAL_MINUTE_TO_SECOND)
        return static_cast<std::int16_t>(in_sqlType - 100);
    return 0;
}

std::int16_t SqlDataTypeUtilities::GetOleDbType(std::int16_t in_sqlType, bool in_isSigned) noexcept
{
    for (const OleDbRow& row : OLE_DB_TYPES)
    {
        if (row.sqlType == in_sqlType)
            return in_isSigned ? row.signedType : row.unsignedType;
    }
    return 0;
}
} // namespace Velmo::Support
