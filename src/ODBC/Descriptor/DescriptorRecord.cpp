#include "ODBC/Descriptor/DescriptorRecord.h"

#include "DSI/IConnection.h"
#include "ODBC/Descriptor/DescriptorHelper.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"
#include "Support/TypedDataWrapper/TypeMetadata.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

namespace Velmo::ODBC
{
using namespace Support;

namespace
{
// HY021 with the code the key's text names.
[[noreturn]] void ThrowInconsistent(const char16_t* in_key, SQLSMALLINT in_code)
{
    VELMO_THROW(ErrorException(DIAG_INCONSISTENT_DSCPTR_INFO, ODBC_ERROR, in_key, NumberParameter(in_code)));
}
} // namespace

DescriptorRecord::DescriptorRecord(DSI::IConnection* in_connection)
    : m_type(SQL_C_DEFAULT), m_connection(in_connection),
      m_typeConversionInfo(in_connection ? in_connection->GetTypeConversionInfo() : nullptr)
{
    VELMO_ASSERT(in_connection);
}

DescriptorRecord::~DescriptorRecord() = default;

bool DescriptorRecord::IsKnownType(SQLSMALLINT in_type)
{
    SqlDataTypeUtilities* sqlTypes = m_connection->GetDataTypeUtilities();
    return IsValidType(in_type) || sqlTypes->IsDateTimeType(in_type) || sqlTypes->IsIntervalType(in_type) ||
           m_typeConversionInfo->IsSupportedSQLType(in_type) ||
           m_typeConversionInfo->IsSupportedCType(in_type);
}

void DescriptorRecord::SetTypeFromConcise(SQLSMALLINT in_conciseType)
{
    m_type = DescriptorHelper::GetVerboseType(in_conciseType);
    m_datetimeIntervalCode = DescriptorHelper::GetDatetimeIntervalCode(in_conciseType);
}

void DescriptorRecord::SetType(SQLSMALLINT in_verboseType)
{
    switch (in_verboseType)
    {
    case SQL_DATETIME:
        if (!DescriptorHelper::IsValidDatetimeCode(m_datetimeIntervalCode))
            ThrowInconsistent(OdbcErrInvalidDatetimeCodeIdent, m_datetimeIntervalCode);
        SetConciseType(DescriptorHelper::GetConciseTypeFromDatetimeSubcode(m_datetimeIntervalCode));
        return;
    case SQL_INTERVAL:
        if (!DescriptorHelper::IsValidIntervalCode(m_datetimeIntervalCode))
            ThrowInconsistent(OdbcErrInvalidIntervalCode, m_datetimeIntervalCode);
        SetConciseType(DescriptorHelper::GetConciseTypeFromIntervalSubcode(m_datetimeIntervalCode));
        return;
    default:
        if (!IsValidType(in_verboseType))
            ThrowInconsistent(OdbcErrIllegalDescType, in_verboseType);
        m_type = in_verboseType;
        SetConciseType(in_verboseType);
        return;
    }
}

void DescriptorRecord::CheckConsistency(SQLSMALLINT in_conciseType, const TypeMetadata* in_metadata)
{
    if (m_isConsistent)
        return;
    SqlDataTypeUtilities* sqlTypes = m_connection->GetDataTypeUtilities();
    const bool isVerboseTypeKnown = IsValidType(m_type) || m_typeConversionInfo->IsSupportedCType(m_type) ||
                                    m_typeConversionInfo->IsSupportedSQLType(m_type) ||
                                    ((SQL_DATETIME == m_type) && sqlTypes->IsDateTimeType(in_conciseType)) ||
                                    ((SQL_INTERVAL == m_type) && sqlTypes->IsIntervalType(in_conciseType));
    if (!isVerboseTypeKnown)
        ThrowInconsistent(OdbcErrIllegalDescType, m_type);
    if (!IsKnownType(in_conciseType) || !IsTypeOfData(in_conciseType))
        ThrowInconsistent(OdbcErrIllegalDescConciseType, in_conciseType);
    if ((SQL_DATETIME == m_type) && !DescriptorHelper::IsValidDatetimeCode(m_datetimeIntervalCode))
        ThrowInconsistent(OdbcErrInvalidDatetimeCodeIdent, m_datetimeIntervalCode);
    if ((SQL_INTERVAL == m_type) && !DescriptorHelper::IsValidIntervalCode(m_datetimeIntervalCode))
        ThrowInconsistent(OdbcErrInvalidIntervalCode, m_datetimeIntervalCode);

    VELMO_ASSERT(in_metadata);
    try
    {
        in_metadata->CheckValidity();
    }
    catch (const BadPrecisionException& e)
    {
        VELMO_THROW(ErrorException(DIAG_INVALID_PRECISION_OR_SCALE, e.GetDiagnostic()));
    }
    catch (const BadScaleException& e)
    {
        VELMO_THROW(ErrorException(DIAG_INVALID_PRECISION_OR_SCALE, e.GetDiagnostic()));
    }
    catch (const BadTypeMetadataException& e)
    {
        VELMO_THROW(ErrorException(DIAG_INCONSISTENT_DSCPTR_INFO, e.GetDiagnostic()));
    }
    m_isConsistent = true;
}
} // namespace Velmo::ODBC
