#include "Support/TypedDataWrapper/TypedDataWrapperFactory.h"

#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Velmo::Support
{
TypedDataWrapperFactory::~TypedDataWrapperFactory() = default;

AutoPtr<SqlConverterFactory> TypedDataWrapperFactory::CreateSqlConverterFactory()
{
    return AutoPtr<SqlConverterFactory>(new SqlConverterFactory(GetDefaultConverterTableFillers(), nullptr));
}

AutoPtr<SqlDataFactory> TypedDataWrapperFactory::CreateSqlDataFactory()
{
    return AutoPtr<SqlDataFactory>(new SqlDataFactory());
}

AutoPtr<SqlDataTypeUtilities> TypedDataWrapperFactory::CreateSqlDataTypeUtilities()
{
    return AutoPtr<SqlDataTypeUtilities>(new SqlDataTypeUtilities());
}

AutoPtr<SqlTypeMetadataFactory>
TypedDataWrapperFactory::CreateSqlTypeMetadataFactory(EncodingType in_narrowEncoding,
                                                      EncodingType in_wideEncoding)
{
    return AutoPtr<SqlTypeMetadataFactory>(new SqlTypeMetadataFactory(in_narrowEncoding, in_wideEncoding));
}

AutoPtr<SqlTypeMetadataFactory> TypedDataWrapperFactory::CreateSqlTypeMetadataFactory()
{
    return CreateSqlTypeMetadataFactory(velmo_wstring::GetDefaultDatabaseCharEncoding(),
                                        velmo_wstring::GetDefaultDatabaseWCharEncoding());
}

AutoPtr<SqlCDataTypeUtilities> TypedDataWrapperFactory::CreateSqlCDataTypeUtilities()
{
    return AutoPtr<SqlCDataTypeUtilities>(new SqlCDataTypeUtilities());
}

AutoPtr<SqlCTypeMetadataFactory> TypedDataWrapperFactory::CreateSqlCTypeMetadataFactory()
{
    return AutoPtr<SqlCTypeMetadataFactory>(new SqlCTypeMetadataFactory());
}
} // namespace Velmo::Support
