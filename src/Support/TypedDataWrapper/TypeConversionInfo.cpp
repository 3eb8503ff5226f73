#include "Support/TypedDataWrapper/TypeConversionInfo.h"

#include "Support/Exceptions/InvalidArgumentException.h"
#include "Support/Exceptions/LocalizableStringVecBuilder.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/NumberConverter.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWTypeTable.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

namespace Velmo::Support
{
namespace
{
constexpr std::u16string_view UNKNOWN_NAME = u"UNKNOWN";

velmo_wstring ToWString(std::u16string_view in_text)
{
    return velmo_wstring(in_text.data(), static_cast<std::int32_t>(in_text.size()));
}

bool IsDriverCType(std::int16_t in_cType)
{
    return in_cType >= SQL_DRIVER_C_TYPE_BASE;
}
} // namespace

constinit TypeConversionInfo TypeConversionInfo::s_defaultTypeConversionInfo(nullptr, nullptr, nullptr);

TDWType TypeConversionInfo::GetCDefaultType(TDWType in_srcTDWType)
{
    const TDWTypeTable::TypeRow* row = TDWTypeTable::FindType(in_srcTDWType);
    if (!row || !IsSqlType(in_srcTDWType) || row->defaultCType == TDW_SQL_NOTYPE)
        VELMO_THROW_INVALID_ARG_PARAM("in_srcTDWType");
    return row->defaultCType;
}

std::int16_t TypeConversionInfo::GetODBCTypeForTDWType(TDWType in_type) noexcept
{
    const TDWTypeTable::TypeRow* row = TDWTypeTable::FindType(in_type);
    return row ? row->odbcType : 0;
}

TDWType TypeConversionInfo::GetTDWTypeForCType(std::int16_t in_cType) const noexcept
{
    return IsInMap(in_cType) ? static_cast<TDWType>(m_cToTDWMap[MapIndex(in_cType)]) : TDW_SQL_NOTYPE;
}

TDWType TypeConversionInfo::GetTDWTypeForSqlType(std::int16_t in_sqlType) const noexcept
{
    return IsInMap(in_sqlType) ? static_cast<TDWType>(m_sqlToTDWMap[MapIndex(in_sqlType)]) : TDW_SQL_NOTYPE;
}

bool TypeConversionInfo::IsSupportedCType(std::int16_t in_cType) const
{
    if (IsDriverCType(in_cType))
        return GetSqlCDataTypeUtilities()->IsSupportedCustomCType(in_cType);
    return GetTDWTypeForCType(in_cType) != TDW_SQL_NOTYPE;
}

bool TypeConversionInfo::IsSupportedSQLType(std::int16_t in_sqlType) const
{
    // Standard SQL types lie in -11 to 113; anything else can only be a driver's own.
    if (in_sqlType >= SQL_DRIVER_C_TYPE_BASE || in_sqlType < SQL_GUID || in_sqlType > TYPE_MAX)
        return GetSqlDataTypeUtilities()->IsSupportedCustomSqlType(in_sqlType);
    return GetTDWTypeForSqlType(in_sqlType) != TDW_SQL_NOTYPE;
}

bool TypeConversionInfo::CanConvert(TDWType in_sourceType, TDWType in_targetType) const
{
    VELMO_ASSERT(in_sourceType >= 0 && in_sourceType < TDW_SQL_NOTYPE);
    VELMO_ASSERT(in_targetType >= 0 && in_targetType < TDW_SQL_NOTYPE);
    const SqlConverterFactory* factory = GetSqlConverterFactory();
    return factory->HasSqlToCBuilder(in_sourceType, in_targetType) ||
           factory->HasCToSqlBuilder(in_sourceType, in_targetType) ||
           factory->HasSqlToSqlBuilder(in_sourceType, in_targetType);
}

void TypeConversionInfo::ThrowSqlTypeNotFound(std::int16_t in_sqlType) const
{
    VELMO_THROW(SupportException(
        VE_ERR_TDW_SQL_TYPE_NOT_FOUND,
        KEL_LOCALIZABLE_STRING_VEC2(GetSqlDataTypeUtilities()->GetStringForSqlType(in_sqlType),
                                    NumberConverter::ConvertInt16ToWString(in_sqlType))));
}

void TypeConversionInfo::ThrowCTypeNotFound(std::int16_t in_cType) const
{
    velmo_wstring name;
    GetSqlCDataTypeUtilities()->GetStringForCType(name, in_cType);
    VELMO_THROW(SupportException(
        VE_ERR_TDW_C_TYPE_NOT_FOUND,
        KEL_LOCALIZABLE_STRING_VEC2(name, NumberConverter::ConvertInt16ToWString(in_cType))));
}

bool TypeConversionInfo::CanConvertCodes(std::int16_t in_sqlType, std::int16_t in_cType, bool in_sqlToC) const
{
    if (!IsInMap(in_sqlType))
        return true;

    const TDWType sqlType = GetTDWTypeForSqlType(in_sqlType);
    if (sqlType == TDW_SQL_NOTYPE)
        ThrowSqlTypeNotFound(in_sqlType);

    const auto canConvertCustom = [&]
    {
        SqlConverterFactory* factory = GetSqlConverterFactory();
        return in_sqlToC ? factory->IsCustomSqlToCConversionSupported(sqlType, in_cType)
                         : factory->IsCustomCToSqlConversionSupported(in_cType, sqlType);
    };
    if (IsDriverCType(in_cType))
        return canConvertCustom();

    // An application can bind any C type code, so a code outside the map is its error, not ours: it gets
    // the same answer as an unmapped code inside the map.
    const TDWType cType = GetTDWTypeForCType(in_cType);
    if (cType == TDW_SQL_NOTYPE)
        ThrowCTypeNotFound(in_cType);
    if (cType == TDW_C_CUSTOM)
        return canConvertCustom();

    return in_sqlToC ? CanConvert(sqlType, cType) : CanConvert(cType, sqlType);
}

bool TypeConversionInfo::CanConvertSqlToC(std::int16_t in_sqlType, std::int16_t in_cType) const
{
    if (in_cType == SQL_C_DEFAULT)
        return true;
    return CanConvertCodes(in_sqlType, in_cType, true);
}

bool TypeConversionInfo::CanConvertCToSql(std::int16_t in_cType, std::int16_t in_sqlType) const
{
    if (in_cType == SQL_C_DEFAULT)
        return true;
    if (in_sqlType == SQL_C_DEFAULT)
        VELMO_THROW(SupportException(VE_ERR_INVALID_PARAM_SQL_TYPE));
    return CanConvertCodes(in_sqlType, in_cType, false);
}

void TypeConversionInfo::GetNameStringForTypeMetadata(velmo_wstring& out_name,
                                                      const TypeMetadata& in_metadata) const
{
    const TDWType type = in_metadata.GetTDWType();
    if (type == TDW_C_CUSTOM)
    {
        if (const auto* cMetadata = dynamic_cast<const SqlCTypeMetadata*>(&in_metadata))
        {
            GetSqlCDataTypeUtilities()->GetStringForCType(out_name, cMetadata->GetCType());
            return;
        }
    }
    else if (type == TDW_SQL_NOTYPE || type == TDW_SQL_CUSTOM)
    {
        if (const auto* sqlMetadata = dynamic_cast<const SqlTypeMetadata*>(&in_metadata))
        {
            if (type == TDW_SQL_CUSTOM)
                out_name = GetSqlDataTypeUtilities()->GetStringForSqlType(sqlMetadata->GetSqlType());
            else if (sqlMetadata->GetCustomTypeId() != 0)
                out_name = sqlMetadata->GetTypeName();
            else
                out_name = ToWString(TDWTypeTable::TYPES[TDW_SQL_NOTYPE].printedName);
            return;
        }
    }
    else if (const TDWTypeTable::TypeRow* row = TDWTypeTable::FindType(type))
    {
        out_name = ToWString(row->printedName);
        return;
    }
    out_name = ToWString(UNKNOWN_NAME);
}

SqlCDataTypeUtilities* TypeConversionInfo::GetSqlCDataTypeUtilities() const
{
    return m_cDataTypeUtilities ? m_cDataTypeUtilities
                                : SingletonWrapperT<SqlCDataTypeUtilities>::GetInstance();
}

SqlDataTypeUtilities* TypeConversionInfo::GetSqlDataTypeUtilities() const
{
    return m_sqlDataTypeUtilities ? m_sqlDataTypeUtilities
                                  : SingletonWrapperT<SqlDataTypeUtilities>::GetInstance();
}

SqlConverterFactory* TypeConversionInfo::GetSqlConverterFactory() const
{
    return m_converterFactory ? m_converterFactory : SingletonWrapperT<SqlConverterFactory>::GetInstance();
}
} // namespace Velmo::Support
