#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"

#include "Support/NumberConverter.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <sql.h>
#include <sqlext.h>

#include <array>

namespace Velmo::Support
{
namespace
{
struct CTypeName
{
    std::int16_t m_cType;
    const char16_t* m_name;
};

constexpr std::array<CTypeName, 37> C_TYPE_NAMES = {{
    {SQL_C_CHAR, u"SQL_C_CHAR"},
    {SQL_C_NUMERIC, u"SQL_C_NUMERIC"},
    {SQL_C_LONG, u"SQL_C_LONG"},
    {SQL_C_SHORT, u"SQL_C_SHORT"},
    {SQL_C_FLOAT, u"SQL_C_FLOAT"},
    {SQL_C_DOUBLE, u"SQL_C_DOUBLE"},
    {SQL_C_DATE, u"SQL_C_DATE"},
    {SQL_C_TIME, u"SQL_C_TIME"},
    {SQL_C_TIMESTAMP, u"SQL_C_TIMESTAMP"},
    {SQL_C_TYPE_DATE, u"SQL_C_TYPE_DATE"},
    {SQL_C_TYPE_TIME, u"SQL_C_TYPE_TIME"},
    {SQL_C_TYPE_TIMESTAMP, u"SQL_C_TYPE_TIMESTAMP"},
    {SQL_C_INTERVAL_YEAR, u"SQL_C_INTERVAL_YEAR"},
    {SQL_C_INTERVAL_MONTH, u"SQL_C_INTERVAL_MONTH"},
    {SQL_C_INTERVAL_DAY, u"SQL_C_INTERVAL_DAY"},
    {SQL_C_INTERVAL_HOUR, u"SQL_C_INTERVAL_HOUR"},
    {SQL_C_INTERVAL_MINUTE, u"SQL_C_INTERVAL_MINUTE"},
    {SQL_C_INTERVAL_SECOND, u"SQL_C_INTERVAL_SECOND"},
    {SQL_C_INTERVAL_YEAR_TO_MONTH, u"SQL_C_INTERVAL_YEAR_TO_MONTH"},
    {SQL_C_INTERVAL_DAY_TO_HOUR, u"SQL_C_INTERVAL_DAY_TO_HOUR"},
    {SQL_C_INTERVAL_DAY_TO_MINUTE, u"SQL_C_INTERVAL_DAY_TO_MINUTE"},
    {SQL_C_INTERVAL_DAY_TO_SECOND, u"SQL_C_INTERVAL_DAY_TO_SECOND"},
    {SQL_C_INTERVAL_HOUR_TO_MINUTE, u"SQL_C_INTERVAL_HOUR_TO_MINUTE"},
    {SQL_C_INTERVAL_HOUR_TO_SECOND, u"SQL_C_INTERVAL_HOUR_TO_SECOND"},
    {SQL_C_INTERVAL_MINUTE_TO_SECOND, u"SQL_C_INTERVAL_MINUTE_TO_SECOND"},
    {SQL_C_UTINYINT, u"SQL_C_UTINYINT"},
    {SQL_C_UBIGINT, u"SQL_C_UBIGINT"},
    {SQL_C_STINYINT, u"SQL_C_STINYINT"},
    {SQL_C_SBIGINT, u"SQL_C_SBIGINT"},
    {SQL_C_ULONG, u"SQL_C_ULONG"},
    {SQL_C_USHORT, u"SQL_C_USHORT"},
    {SQL_C_SLONG, u"SQL_C_SLONG"},
    {SQL_C_SSHORT, u"SQL_C_SSHORT"},
    {SQL_C_WCHAR, u"SQL_C_WCHAR"},
    {SQL_C_BIT, u"SQL_C_BIT"},
    {SQL_C_TINYINT, u"SQL_C_TINYINT"},
    {SQL_C_BINARY, u"SQL_C_BINARY"},
}};

constexpr bool IsOneOf(std::int16_t in_code, std::initializer_list<std::int16_t> in_codes)
{
    for (std::int16_t code : in_codes)
    {
        if (code == in_code)
            return true;
    }
    return false;
}
} // namespace

SqlCDataTypeUtilities::~SqlCDataTypeUtilities() = default;

bool SqlCDataTypeUtilities::IsCharacterOrBinaryType(std::int16_t in_cType)
{
    return IsOneOf(in_cType, {SQL_C_CHAR, SQL_C_WCHAR, SQL_C_BINARY});
}

bool SqlCDataTypeUtilities::IsApproximateNumericType(std::int16_t in_cType)
{
    return IsOneOf(in_cType, {SQL_C_FLOAT, SQL_C_DOUBLE});
}

bool SqlCDataTypeUtilities::IsExactNumericType(std::int16_t in_cType)
{
    return SQL_C_NUMERIC == in_cType;
}

bool SqlCDataTypeUtilities::IsDateTimeType(std::int16_t in_cType)
{
    return IsOneOf(in_cType, {SQL_C_DATE, SQL_C_TYPE_DATE}) || IsTimeOrTimestampType(in_cType);
}

bool SqlCDataTypeUtilities::IsIntegerType(std::int16_t in_cType)
{
    return IsOneOf(in_cType,
                   {SQL_C_LONG, SQL_C_SHORT, SQL_C_TINYINT, SQL_C_UTINYINT, SQL_C_UBIGINT, SQL_C_STINYINT,
                    SQL_C_SBIGINT, SQL_C_ULONG, SQL_C_USHORT, SQL_C_SLONG, SQL_C_SSHORT});
}

bool SqlCDataTypeUtilities::IsIntervalType(std::int16_t in_cType)
{
    return (in_cType >= SQL_C_INTERVAL_YEAR) && (in_cType <= SQL_C_INTERVAL_MINUTE_TO_SECOND);
}

bool SqlCDataTypeUtilities::IsSupportedCustomCType(std::int16_t)
{
    return false;
}

bool SqlCDataTypeUtilities::IsSupportedCustomConversion(std::int16_t, std::int16_t)
{
    return false;
}

std::int32_t SqlCDataTypeUtilities::GetCTypeAlignment(std::int16_t)
{
    return 4;
}

bool SqlCDataTypeUtilities::IsTimeOrTimestampType(std::int16_t in_cType)
{
    return IsOneOf(in_cType, {SQL_C_TIME, SQL_C_TIMESTAMP, SQL_C_TYPE_TIME, SQL_C_TYPE_TIMESTAMP});
}

void SqlCDataTypeUtilities::GetStringForCType(velmo_wstring& out_string, std::int16_t in_cType)
{
    for (const CTypeName& entry : C_TYPE_NAMES)
    {
        if (entry.m_cType == in_cType)
        {
            out_string = velmo_wstring(entry.m_name);
            return;
        }
    }
    out_string = NumberConverter::ConvertInt16ToWString(in_cType);
}

bool SqlCDataTypeUtilities::HasTypeSpecificAttributes(std::int16_t in_cType)
{
    if ((in_cType >= SQL_C_UTINYINT) && (in_cType <= SQL_C_SBIGINT))
        return false;
    if ((in_cType >= SQL_C_ULONG) && (in_cType <= SQL_C_SSHORT))
        return false;
    return !IsOneOf(in_cType, {SQL_C_CHAR, SQL_C_LONG, SQL_C_SHORT, SQL_C_DATE, SQL_C_TYPE_DATE,
                               SQL_C_DEFAULT, SQL_C_WCHAR, SQL_C_TINYINT, SQL_C_BINARY});
}

bool SqlCDataTypeUtilities::IsUnsignedType(std::int16_t in_cType)
{
    return IsOneOf(in_cType, {SQL_C_UTINYINT, SQL_C_UBIGINT, SQL_C_ULONG, SQL_C_USHORT});
}

bool SqlCDataTypeUtilities::ResolveUnsigned(const SqlCTypeMetadata& in_cMetadata,
                                            const SqlTypeMetadata& in_sqlMetadata, bool& out_isUnsigned)
{
    const std::int16_t cType = in_cMetadata.GetCType();
    const std::int16_t sqlType = in_sqlMetadata.GetSqlType();

    switch (cType)
    {
    case SQL_C_UTINYINT:
    case SQL_C_UBIGINT:
    case SQL_C_ULONG:
    case SQL_C_USHORT:
        out_isUnsigned = true;
        return true;

    case SQL_C_STINYINT:
        out_isUnsigned = false;
        return true;

    case SQL_C_SSHORT:
        if (SQL_TINYINT == sqlType)
            return false;
        out_isUnsigned = false;
        return true;

    case SQL_C_SLONG:
        if ((SQL_INTEGER == sqlType) || (SQL_BIGINT == sqlType))
        {
            out_isUnsigned = false;
            return true;
        }
        return false;

    case SQL_C_SBIGINT:
        if (SQL_BIGINT == sqlType)
        {
            out_isUnsigned = false;
            return true;
        }
        return false;

    case SQL_C_TINYINT:
        out_isUnsigned = IsUnsignedType(cType);
        return true;

    case SQL_C_SHORT:
        out_isUnsigned = IsUnsignedType(cType);
        return out_isUnsigned || (SQL_TINYINT != sqlType);

    case SQL_C_LONG:
        out_isUnsigned = IsUnsignedType(cType);
        return out_isUnsigned || (SQL_INTEGER == sqlType) || (SQL_BIGINT == sqlType);

    default:
        return false;
    }
}
} // namespace Velmo::Support
