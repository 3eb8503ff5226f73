#include "DSI/SharedSingletonFactory.h"

#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Velmo::DSI
{
using namespace Support;

SharedSingletonFactory::~SharedSingletonFactory() = default;

AutoPtr<SqlConverterFactory> SharedSingletonFactory::CreateConverterFactory()
{
    return AutoPtr<SqlConverterFactory>(new SqlConverterFactory());
}

AutoPtr<SqlDataFactory> SharedSingletonFactory::CreateDataFactory()
{
    return AutoPtr<SqlDataFactory>(new SqlDataFactory());
}

AutoPtr<SqlDataTypeUtilities> SharedSingletonFactory::CreateDataTypeUtilities()
{
    return AutoPtr<SqlDataTypeUtilities>(new SqlDataTypeUtilities());
}

AutoPtr<SqlTypeMetadataFactory>
SharedSingletonFactory::CreateTypeMetadataFactory(EncodingType in_charEncoding, EncodingType in_wcharEncoding)
{
    return AutoPtr<SqlTypeMetadataFactory>(new SqlTypeMetadataFactory(in_charEncoding, in_wcharEncoding));
}

AutoPtr<SqlTypeMetadataFactory> SharedSingletonFactory::CreateTypeMetadataFactory()
{
    return CreateTypeMetadataFactory(velmo_wstring::GetDefaultDatabaseCharEncoding(),
                                     velmo_wstring::GetDefaultDatabaseWCharEncoding());
}

AutoPtr<SqlCDataTypeUtilities> SharedSingletonFactory::CreateCDataTypeUtilities()
{
    return AutoPtr<SqlCDataTypeUtilities>(new SqlCDataTypeUtilities());
}

AutoPtr<SqlCTypeMetadataFactory> SharedSingletonFactory::CreateCTypeMetadataFactory()
{
    return AutoPtr<SqlCTypeMetadataFactory>(new SqlCTypeMetadataFactory());
}
} // namespace Velmo::DSI
