#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"

#include "Support/Exceptions/InvalidArgumentException.h"
#include "Support/Exceptions/InvalidOperationException.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlCTypeDefaults.h"
#include "Tools/Abort.h"

namespace Velmo::Support
{
SqlCTypeMetadataFactory::SqlCTypeMetadataFactory(SqlCDataTypeUtilities* in_cDataTypeUtilities)
    : m_appCharEncoding(velmo_wstring::GetAppCharEncoding()), m_cDataTypeUtilities(in_cDataTypeUtilities)
{
}

bool SqlCTypeMetadataFactory::IsCustomCType(std::int16_t in_cType)
{
    if (in_cType < SQL_DRIVER_C_TYPE_BASE)
        return false;
    SqlCDataTypeUtilities* utilities =
        m_cDataTypeUtilities ? m_cDataTypeUtilities : SingletonWrapperT<SqlCDataTypeUtilities>::GetInstance();
    return utilities->IsSupportedCustomCType(in_cType);
}

bool SqlCTypeMetadataFactory::SetupCustomTypeDefaults(SqlCTypeMetadata*)
{
    return false;
}

void SqlCTypeMetadataFactory::CreateNewCustomSqlCTypeMetadata(AutoPtr<SqlCTypeMetadata>&, std::int16_t)
{
    VELMO_THROW_INVALID_OPR("SqlCTypeMetadataFactory::CreateNewCustomSqlCTypeMetadata");
}

AutoPtr<SqlCTypeMetadata> SqlCTypeMetadataFactory::CreateNewSqlCTypeMetadata(std::int16_t in_cType)
{
    AutoPtr<SqlCTypeMetadata> metadata;
    if (IsCustomCType(in_cType))
    {
        CreateNewCustomSqlCTypeMetadata(metadata, in_cType);
        return metadata;
    }
    metadata.Attach(new SqlCTypeMetadata(in_cType));
    if (!SetupCustomTypeDefaults(metadata.Get()))
        SetupStandardTypeDefaults(metadata.Get());
    return metadata;
}

void SqlCTypeMetadataFactory::ResetTypeMetadata(SqlCTypeMetadata* io_metadata)
{
    VELMO_ASSERT(io_metadata);
    io_metadata->ClearTypeFlags();
    // The values become the defaults again, so the descriptor's record of what the application set goes too.
    io_metadata->SetLengthDefault(true);
    io_metadata->SetPrecisionDefault(true);
    if (!SetupCustomTypeDefaults(io_metadata))
        SetupStandardTypeDefaults(io_metadata);
}

void SqlCTypeMetadataFactory::SetupStandardTypeDefaults(SqlCTypeMetadata* io_metadata)
{
    VELMO_ASSERT(io_metadata);
    const std::int16_t cType = io_metadata->GetCType();
    // Narrow character data is the application's; every other kind follows the driver manager as it is now.
    io_metadata->SetEncoding(cType == SQL_C_CHAR ? m_appCharEncoding
                                                 : velmo_wstring::GetDriverManagerEncoding());

    const SqlCTypeDefaults::Row* row = SqlCTypeDefaults::Find(cType);
    if (!row)
        VELMO_THROW_INVALID_ARG_PARAM("io_typeMetadata");

    io_metadata->SetTDWType(row->tdwType);
    io_metadata->SetFixedLength(row->isFixedLength);
    io_metadata->SetFixedSize(row->fixedSize);
    io_metadata->SetLengthOrIntervalPrecision(row->length);
    io_metadata->SetPrecision(row->precision);
    io_metadata->SetScale(row->scale);
    io_metadata->SetNumPrecRadix(row->radix);
    io_metadata->SetTypeFlags(row->flags);
}
} // namespace Velmo::Support
