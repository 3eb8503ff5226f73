#include "ODBC/Descriptor/ImplParamDescriptorRecord.h"

#include "DSI/DSIEnvironment.h"
#include "DSI/IConnection.h"
#include "DSI/ODBCSemantics.h"
#include "ODBC/Attributes/Attributes.h"
#include "ODBC/CInterface/CInterfaceUtilities.h"
#include "ODBC/Descriptor/DescriptorHelper.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "Support/Logging.h"
#include "Support/PlatformAbstraction/ODBCStringConverter.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

namespace Velmo::ODBC
{
using namespace Support;

namespace
{
constexpr const char LOG_NAMESPACE[] = "Velmo::ODBC";
constexpr const char LOG_CLASS[] = "ImplParamDescriptorRecord";

bool IsDatetimeOrInterval(SQLSMALLINT in_verboseType)
{
    return (SQL_DATETIME == in_verboseType) || (SQL_INTERVAL == in_verboseType);
}
} // namespace

ImplParamDescriptorRecord::ImplParamDescriptorRecord(DSI::IConnection* in_connection,
                                                     std::uint16_t in_parameterNumber)
    : DescriptorRecord(in_connection),
      m_metadata(in_connection->GetTypeMetadataFactory()->CreateNewSqlTypeMetadata(0)),
      m_name(velmo_wstring::GetEmptyString()), m_parameterNumber(in_parameterNumber),
      m_odbcVersion(
          in_connection->GetParentEnvironment()->GetProperty(DSI::DSI_ENV_ODBC_VERSION)->GetInt32Value())
{
}

ImplParamDescriptorRecord::ImplParamDescriptorRecord(const ImplParamDescriptorRecord& in_other)
    : DescriptorRecord(in_other), m_metadata(in_other.m_metadata->Clone()),
      m_parameterType(in_other.m_parameterType), m_nullable(in_other.m_nullable),
      m_caseSensitive(in_other.m_caseSensitive), m_name(in_other.m_name), m_unnamed(in_other.m_unnamed),
      m_parameterNumber(in_other.m_parameterNumber), m_isModified(in_other.m_isModified),
      m_isSetByApplication(in_other.m_isSetByApplication), m_keptDeclaration(in_other.m_keptDeclaration),
      m_odbcVersion(in_other.m_odbcVersion)
{
}

ImplParamDescriptorRecord::~ImplParamDescriptorRecord() = default;

bool ImplParamDescriptorRecord::IsValidType(SQLSMALLINT in_type)
{
    return GetTypeConversionInfo()->IsSupportedSQLType(in_type);
}

bool ImplParamDescriptorRecord::SetConciseType(SQLSMALLINT in_conciseType)
{
    if (!IsKnownType(in_conciseType))
        VELMO_THROW(InvalidSQLTypeException(in_conciseType));
    const SQLSMALLINT previous = GetConciseType();
    GetConnection()->GetTypeMetadataFactory()->ChangeSqlType(in_conciseType, m_metadata.Get());
    SetTypeFromConcise(in_conciseType);
    return previous != in_conciseType;
}

std::optional<ImplParamDescriptorRecord::SizeDeclaration>
ImplParamDescriptorRecord::GetSizeDeclaration() const
{
    if (!m_isSetByApplication)
        return m_keptDeclaration;
    const bool isBinary = m_metadata->IsBinaryType();
    if (!isBinary && !m_metadata->IsAnyCharacterType())
        return std::nullopt;
    return SizeDeclaration{m_metadata->GetLengthOrIntervalPrecision(), isBinary};
}

std::uint32_t ImplParamDescriptorRecord::GetDeclaredSize() const
{
    const std::optional<SizeDeclaration> declaration = GetSizeDeclaration();
    const bool isBinary = m_metadata->IsBinaryType();
    if (!declaration || (!isBinary && !m_metadata->IsAnyCharacterType()) ||
        (isBinary != declaration->m_isBinary))
        return 0;
    return declaration->m_length;
}

SQLSMALLINT ImplParamDescriptorRecord::GetConciseType() const
{
    return m_metadata->GetSqlType();
}

SQLSMALLINT ImplParamDescriptorRecord::GetParameterType() const
{
    VELMO_ASSERT((SQL_PARAM_INPUT == m_parameterType) || (SQL_PARAM_INPUT_OUTPUT == m_parameterType) ||
                 (SQL_PARAM_OUTPUT == m_parameterType));
    return m_parameterType;
}

void ImplParamDescriptorRecord::SetName(const velmo_wstring& in_name)
{
    m_name = in_name;
}

bool ImplParamDescriptorRecord::IsLengthReported() const
{
    return Driver::GetDriverUnlocked()->GetSemantics()->IsLengthReported(m_metadata.Get());
}

void ImplParamDescriptorRecord::OnChanged()
{
    m_isModified = true;
    ClearConsistent();
}

void ImplParamDescriptorRecord::GetField(IWarningListener* in_diagnostics, SQLSMALLINT in_field,
                                         SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                                         SQLINTEGER* out_stringLength, bool in_isLengthInChars)
{
    const SqlTypeMetadata& metadata = *m_metadata;
    const std::uint32_t length = metadata.GetLengthOrIntervalPrecision();
    std::int64_t value = 0;
    switch (in_field)
    {
    case SQL_DESC_CONCISE_TYPE:
        value = metadata.GetSqlType();
        break;
    case SQL_DESC_TYPE:
        value = GetType();
        break;
    case SQL_DESC_DATETIME_INTERVAL_CODE:
        value = GetDatetimeIntervalCode();
        break;
    case SQL_DESC_UNSIGNED:
        value = metadata.IsUnsigned() ? SQL_TRUE : SQL_FALSE;
        break;
    case SQL_DESC_FIXED_PREC_SCALE:
        value = metadata.IsFixedPrecScale() ? SQL_TRUE : SQL_FALSE;
        break;
    case SQL_DESC_CASE_SENSITIVE:
        value = m_caseSensitive;
        break;
    case SQL_DESC_DATETIME_INTERVAL_PRECISION:
        value = metadata.IsExactNumericType() ? metadata.GetPrecision()
                                              : DescriptorHelper::ClampToInt32(std::uint64_t{length});
        break;
    case SQL_DESC_LENGTH:
        value = IsLengthReported() ? metadata.GetColumnSize(length) : 0;
        break;
    case SQL_DESC_PRECISION:
        if (metadata.IsApproximateNumericType() || metadata.IsExactNumericType() ||
            metadata.IsDateTimeType() || metadata.IsIntervalType())
            value = metadata.GetPrecision();
        else if ((length < 32768) && IsLengthReported())
            value = length;
        break;
    case SQL_DESC_SCALE:
        value = IsDatetimeOrInterval(GetType()) ? metadata.GetPrecision() : metadata.GetScale();
        break;
    case SQL_DESC_OCTET_LENGTH:
        value = IsLengthReported() ? metadata.GetOctetLength() : SQL_NO_TOTAL;
        break;
    case SQL_DESC_NUM_PREC_RADIX:
        value = metadata.GetNumPrecRadix();
        break;
    case SQL_DESC_PARAMETER_TYPE:
        value = m_parameterType;
        break;
    case SQL_DESC_NULLABLE:
        value = m_nullable;
        break;
    case SQL_DESC_UNNAMED:
        value = m_unnamed;
        break;
    case DescriptorFieldTypes::SQL_DESC_DATA_SOURCE_TYPE:
        value = metadata.GetDataSourceType();
        break;
    case DescriptorFieldTypes::SQL_DESC_ENCODING_TYPE:
        value = metadata.GetEncoding();
        break;
    case DescriptorFieldTypes::SQL_DESC_TYPE_CATEGORY:
        value = metadata.GetTypeCategory();
        break;
    case SQL_DESC_TYPE_NAME:
    case SQL_DESC_LOCAL_TYPE_NAME:
    case SQL_DESC_NAME:
        DescriptorHelper::ExtractStringField(in_diagnostics,
                                             (SQL_DESC_NAME == in_field)        ? m_name
                                             : (SQL_DESC_TYPE_NAME == in_field) ? metadata.GetTypeName()
                                                                                : metadata.GetLocalTypeName(),
                                             in_bufferLength, out_value, out_stringLength,
                                             in_isLengthInChars);
        return;
    default:
        ERROR_LOG(GetConnection()->GetLog(), LOG_NAMESPACE, LOG_CLASS, "GetField", "in_fieldIdent=%d",
                  static_cast<int>(in_field));
        ThrowODBCInternalException(
            ODBCInternalException(OdbcErrInvalidDescFieldIdent, NumberParameter(in_field)));
    }
    DescriptorHelper::WriteFieldValue(in_field, value, out_value, out_stringLength);
}

void ImplParamDescriptorRecord::SetField(SQLSMALLINT in_field, SQLPOINTER in_value,
                                         SQLINTEGER in_bufferLength)
{
    SqlTypeMetadata& metadata = *m_metadata;
    // Read only once the field is known to be one of the record's integer fields.
    const auto read = [&] { return DescriptorHelper::ReadFieldValue(in_field, in_value); };
    switch (in_field)
    {
    case SQL_DESC_DATA_PTR:
        CheckConsistency(GetConciseType(), &metadata);
        return;
    case SQL_DESC_CONCISE_TYPE:
        SetConciseType(static_cast<SQLSMALLINT>(read()));
        break;
    case SQL_DESC_TYPE:
    {
        // SQL_DATETIME and SQL_INTERVAL are verbose types here, never the ODBC 2 date and time codes they
        // share their numbers with: they take the concise type from the subcode.
        const SQLSMALLINT type = static_cast<SQLSMALLINT>(read());
        if (!IsDatetimeOrInterval(type) && IsKnownType(type))
            SetConciseType(type);
        else
            SetType(type);
        break;
    }
    case SQL_DESC_UNSIGNED:
        metadata.SetUnsigned(SQL_TRUE == read());
        break;
    case SQL_DESC_CASE_SENSITIVE:
        m_caseSensitive = static_cast<SQLINTEGER>(read());
        break;
    case SQL_DESC_DATETIME_INTERVAL_PRECISION:
        metadata.SetLengthOrIntervalPrecision(static_cast<std::uint32_t>(read()));
        break;
    case SQL_DESC_LENGTH:
    {
        const std::uint64_t length = static_cast<std::uint64_t>(read());
        if (SQL_INTERVAL == GetType())
            metadata.SetColumnSize(DescriptorHelper::ClampToInt32(length));
        else
            metadata.SetLengthOrIntervalPrecision(DescriptorHelper::ClampToUInt32(length));
        break;
    }
    case SQL_DESC_PRECISION:
    {
        const std::int16_t precision = static_cast<std::int16_t>(read());
        if (metadata.IsApproximateNumericType())
            break;
        metadata.SetPrecision(precision);
        if (IsDatetimeOrInterval(GetType()))
            metadata.SetScale(precision);
        else
            metadata.SetLengthOrIntervalPrecision(static_cast<std::uint32_t>(precision));
        break;
    }
    case SQL_DESC_SCALE:
    {
        const std::int16_t scale = static_cast<std::int16_t>(read());
        metadata.SetScale(scale);
        if (IsDatetimeOrInterval(GetType()))
            metadata.SetPrecision(scale);
        break;
    }
    case SQL_DESC_PARAMETER_TYPE:
    {
        const SQLSMALLINT parameterType = static_cast<SQLSMALLINT>(read());
        if ((SQL_PARAM_INPUT != parameterType) && (SQL_PARAM_INPUT_OUTPUT != parameterType) &&
            (SQL_PARAM_OUTPUT != parameterType))
        {
            if (((SQL_PARAM_INPUT_OUTPUT_STREAM == parameterType) ||
                 (SQL_PARAM_OUTPUT_STREAM == parameterType)) &&
                (m_odbcVersion > 379))
            {
                INFO_LOG(GetConnection()->GetLog(), LOG_NAMESPACE, LOG_CLASS, "SetField", "%s",
                         "Stream parameters not supported YET");
            }
            ERROR_LOG(GetConnection()->GetLog(), LOG_NAMESPACE, LOG_CLASS, "SetField",
                      "InvalidParameterType: %d", static_cast<int>(parameterType));
            VELMO_THROW(ErrorException(DIAG_INVALID_PARAM_TYPE, ODBC_ERROR, OdbcErrInvalidParameterType,
                                       NumberParameter(parameterType)));
        }
        m_parameterType = parameterType;
        break;
    }
    case SQL_DESC_DATETIME_INTERVAL_CODE:
        SetDatetimeIntervalCode(static_cast<SQLSMALLINT>(read()));
        break;
    case SQL_DESC_NULLABLE:
        m_nullable = static_cast<SQLSMALLINT>(read());
        break;
    case SQL_DESC_UNNAMED:
        m_unnamed = static_cast<SQLSMALLINT>(read());
        break;
    case SQL_DESC_NAME:
    {
        velmo_wstring name;
        CInterfaceUtilities::GetODBCStringConverter()->ConvertSQLWCHARCharsToWString(
            in_value, in_bufferLength, true, name, false);
        m_name = name;
        m_unnamed = SQL_NAMED;
        break;
    }
    case SQL_DESC_OCTET_LENGTH:
        metadata.SetOctetLength(DescriptorHelper::ClampToInt32(read()));
        break;
    default:
        ERROR_LOG(GetConnection()->GetLog(), LOG_NAMESPACE, LOG_CLASS, "SetField", "in_fieldIdent=%d",
                  static_cast<int>(in_field));
        ThrowODBCInternalException(
            ODBCInternalException(OdbcErrInvalidDescFieldIdent, NumberParameter(in_field)));
    }
    OnChanged();
}

void ImplParamDescriptorRecord::GetCustomField(IWarningListener* in_diagnostics, SQLSMALLINT in_field,
                                               SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                                               SQLINTEGER* out_stringLength, bool in_isLengthInChars)
{
    VELMO_ASSERT(!in_isLengthInChars);
    const AttributeData* value = m_metadata->GetField(in_field);
    if (!value)
        VELMO_THROW(NoDataException(OdbcErrInvalidDescFieldIdent));
    Attributes::ExtractAttrData(in_diagnostics, value, in_bufferLength, out_value, out_stringLength);
}

void ImplParamDescriptorRecord::SetCustomField(SQLSMALLINT in_field, SQLPOINTER in_value,
                                               SQLINTEGER in_bufferLength)
{
    const AttributeType type =
        static_cast<AttributeType>(GetConnection()->GetCustomDescriptorFieldType(in_field));
    const AutoPtr<AttributeData> value = Attributes::MakeNewAttrData(in_value, type, in_bufferLength);
    StoreCustomField(in_field, value.Get());
}

void ImplParamDescriptorRecord::StoreCustomField(SQLSMALLINT in_field, const AttributeData* in_value)
{
    m_metadata->SetField(in_field, in_value);
    OnChanged();
}
} // namespace Velmo::ODBC
