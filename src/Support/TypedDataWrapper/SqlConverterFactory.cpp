#include "Support/TypedDataWrapper/SqlConverterFactory.h"

#include "Support/Exceptions/SupportException.h"
#include "Support/Exceptions/LocalizableStringVecBuilder.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

namespace Velmo::Support
{
namespace
{
// The cell of a pair. Codes come from metadata objects, so a corrupt code is stopped here instead of reading
// outside the table.
std::size_t CheckedCell(TDWType in_sourceType, TDWType in_targetType)
{
    VELMO_ASSERT(IsValidTDWType(in_sourceType));
    VELMO_ASSERT(IsValidTDWType(in_targetType));
    return GetConverterTableCell(in_sourceType, in_targetType);
}
} // namespace

SqlConverterFactory::SqlConverterFactory(const ConverterTableFillers& in_fillers,
                                         IConversionSettings* in_context)
    : m_context(in_context)
{
    // The tables start all null (value-initialised members); each family fills its own.
    if (nullptr != in_fillers.m_sqlToC)
        in_fillers.m_sqlToC(m_context, m_sqlToCTable);
    if (nullptr != in_fillers.m_sqlToSql)
        in_fillers.m_sqlToSql(m_context, m_sqlToSqlTable);
    if (nullptr != in_fillers.m_cToSql)
        in_fillers.m_cToSql(m_context, m_cToSqlTable);
}

SqlConverterFactory::~SqlConverterFactory() = default;

bool SqlConverterFactory::IsCustomCToSqlConversionSupported(std::int16_t, TDWType)
{
    return false;
}

bool SqlConverterFactory::IsCustomSqlToCConversionSupported(TDWType, std::int16_t)
{
    return false;
}

AutoPtr<ISqlToCConverter> SqlConverterFactory::CreateCustomSqlToCConverter(SqlData&, SqlCData&,
                                                                           IWarningListener*)
{
    return AutoPtr<ISqlToCConverter>();
}

AutoPtr<ICToSqlConverter> SqlConverterFactory::CreateCustomCToSqlConverter(SqlCData&, SqlData&,
                                                                           IWarningListener*)
{
    return AutoPtr<ICToSqlConverter>();
}

AutoPtr<ISqlToSqlConverter> SqlConverterFactory::CreateCustomSqlToSqlConverter(SqlData&, SqlData&,
                                                                               IWarningListener*)
{
    return AutoPtr<ISqlToSqlConverter>();
}

TypeConversionInfo* SqlConverterFactory::GetTypeConversionInfo() const noexcept
{
    return (nullptr != m_typeConversionInfo) ? m_typeConversionInfo
                                             : &TypeConversionInfo::s_defaultTypeConversionInfo;
}

AutoPtr<ISqlToCConverter> SqlConverterFactory::CreateNewSqlToCConverter(SqlData& in_source,
                                                                        SqlCData& in_target,
                                                                        IWarningListener* in_warningListener)
{
    VELMO_ASSERT(in_warningListener);

    AutoPtr<ISqlToCConverter> converter =
        CreateCustomSqlToCConverter(in_source, in_target, in_warningListener);
    if (!converter.IsNull())
        return converter;

    SqlTypeMetadata* sourceMeta = in_source.GetMetadata();
    VELMO_ASSERT(sourceMeta);
    SqlCTypeMetadata* targetMeta = in_target.GetMetadata();
    VELMO_ASSERT(targetMeta);

    const TDWType sourceType = sourceMeta->GetTDWType();
    TDWType targetType = targetMeta->GetTDWType();
    if (TDW_C_DEFAULT == targetType)
        targetType = TypeConversionInfo::GetCDefaultType(sourceType);

    const SqlToCConverterBuilder builder = m_sqlToCTable[CheckedCell(sourceType, targetType)];
    if (nullptr == builder)
        ThrowUnsupportedConversionException(*sourceMeta, *targetMeta);
    return builder(sourceMeta, targetMeta, m_context);
}

AutoPtr<ICToSqlConverter> SqlConverterFactory::CreateNewCToSqlConverter(SqlCData& in_source,
                                                                        SqlData& in_target,
                                                                        IWarningListener* in_warningListener)
{
    VELMO_ASSERT(in_warningListener);

    AutoPtr<ICToSqlConverter> converter =
        CreateCustomCToSqlConverter(in_source, in_target, in_warningListener);
    if (!converter.IsNull())
        return converter;

    SqlCTypeMetadata* sourceMeta = in_source.GetMetadata();
    VELMO_ASSERT(sourceMeta);
    SqlTypeMetadata* targetMeta = in_target.GetMetadata();
    VELMO_ASSERT(targetMeta);

    TDWType sourceType = sourceMeta->GetTDWType();
    const TDWType targetType = targetMeta->GetTDWType();
    if (TDW_C_DEFAULT == sourceType)
        sourceType = TypeConversionInfo::GetCDefaultType(targetType);

    const CToSqlConverterBuilder builder = m_cToSqlTable[CheckedCell(sourceType, targetType)];
    if (nullptr == builder)
        ThrowUnsupportedConversionException(*sourceMeta, *targetMeta);
    return builder(sourceMeta, targetMeta, m_context);
}

void SqlConverterFactory::ThrowUnsupportedConversionException(const TypeMetadata& in_sourceMetadata,
                                                              const TypeMetadata& in_targetMetadata) const
{
    const TypeConversionInfo* info = GetTypeConversionInfo();
    velmo_wstring sourceName;
    info->GetNameStringForTypeMetadata(sourceName, in_sourceMetadata);
    velmo_wstring targetName;
    info->GetNameStringForTypeMetadata(targetName, in_targetMetadata);
    VELMO_THROW(InvalidTypeConversionException(VE_ERR_DATA_CONV_ALG_NOT_SUPPORTED,
                                               KEL_LOCALIZABLE_STRING_VEC2(sourceName, targetName)));
}

bool SqlConverterFactory::HasSqlToCBuilder(TDWType in_sourceType, TDWType in_targetType) const
{
    return nullptr != m_sqlToCTable[CheckedCell(in_sourceType, in_targetType)];
}

bool SqlConverterFactory::HasCToSqlBuilder(TDWType in_sourceType, TDWType in_targetType) const
{
    return nullptr != m_cToSqlTable[CheckedCell(in_sourceType, in_targetType)];
}

bool SqlConverterFactory::HasSqlToSqlBuilder(TDWType in_sourceType, TDWType in_targetType) const
{
    return nullptr != m_sqlToSqlTable[CheckedCell(in_sourceType, in_targetType)];
}
} // namespace Velmo::Support
