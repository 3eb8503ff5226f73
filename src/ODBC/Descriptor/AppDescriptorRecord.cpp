#include "ODBC/Descriptor/AppDescriptorRecord.h"

#include "DSI/DSIConnProperties.h"
#include "DSI/IConnection.h"
#include "ODBC/Attributes/Attributes.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/DescriptorHelper.h"
#include "ODBC/Descriptor/RowBinding.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "Support/Logging.h"
#include "Support/PlatformAbstraction/EncodingType.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCDataPool.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <tuple>

namespace Velmo::ODBC
{
using namespace Support;

namespace
{
// The highest code of the EncodingType enumeration a descriptor accepts.
constexpr std::uint32_t MAX_ENCODING_CODE = 140;

// Each stores a field of the C type metadata and tells whether its value changed.
bool UpdateLength(SqlCTypeMetadata& io_metadata, std::int32_t in_length)
{
    const bool changed = io_metadata.GetLengthOrIntervalPrecision() != in_length;
    io_metadata.SetLengthOrIntervalPrecision(in_length);
    return changed;
}

bool UpdatePrecision(SqlCTypeMetadata& io_metadata, std::int16_t in_precision)
{
    const bool changed = io_metadata.GetPrecision() != in_precision;
    io_metadata.SetPrecision(in_precision);
    return changed;
}

bool UpdateScale(SqlCTypeMetadata& io_metadata, std::int16_t in_scale)
{
    const bool changed = io_metadata.GetScale() != in_scale;
    io_metadata.SetScale(in_scale);
    return changed;
}

// The fields a converter is built from that setting a type resets to the type's defaults (the octet length is
// kept): setting the same type again is a change when the application had set any of them.
auto TypeDefaultedFields(const SqlCTypeMetadata& in_metadata)
{
    return std::make_tuple(in_metadata.GetCType(), in_metadata.GetPrecision(), in_metadata.GetScale(),
                           in_metadata.GetLengthOrIntervalPrecision(), in_metadata.GetNumPrecRadix(),
                           in_metadata.GetEncoding(), in_metadata.GetFixedSize(),
                           in_metadata.IsFixedLength());
}
} // namespace

AppDescriptorRecord::AppDescriptorRecord(DSI::IConnection* in_connection, AppDescriptor* in_owner,
                                         std::uint16_t in_recNumber)
    : DescriptorRecord(in_connection), m_cData(in_connection->GetCDataPool()->Acquire(SQL_C_DEFAULT)),
      m_owner(in_owner), m_recNumber(in_recNumber), m_cTypes(in_connection->GetCDataTypeUtilities())
{
}

AppDescriptorRecord::~AppDescriptorRecord()
{
    GetConnection()->GetCDataPool()->Release(m_cData);
}

bool AppDescriptorRecord::IsValidType(SQLSMALLINT in_type)
{
    return GetTypeConversionInfo()->IsSupportedCType(in_type);
}

bool AppDescriptorRecord::IsTypeOfData(SQLSMALLINT in_type)
{
    return (SQL_C_DEFAULT == in_type) || IsValidType(in_type);
}

bool AppDescriptorRecord::SetConciseType(SQLSMALLINT in_conciseType)
{
    if (!IsKnownType(in_conciseType))
        VELMO_THROW(InvalidCTypeException(in_conciseType));
    const SQLSMALLINT previous = GetConciseType();
    const auto defaulted = TypeDefaultedFields(*m_cData->GetMetadata());
    if (IsValidType(in_conciseType))
    {
        m_cData->SetCType(in_conciseType);
    }
    else
    {
        m_cData->GetMetadata()->SetCType(in_conciseType);
        m_cData->SetBuffer(nullptr);
    }
    SetTypeFromConcise(in_conciseType);
    return (previous != in_conciseType) || (defaulted != TypeDefaultedFields(*m_cData->GetMetadata()));
}

SQLSMALLINT AppDescriptorRecord::GetConciseType() const
{
    return m_cData->GetMetadata()->GetCType();
}

SQLPOINTER AppDescriptorRecord::GetDataPtr() const
{
    return m_cData->GetBuffer();
}

void AppDescriptorRecord::GetField(SQLSMALLINT in_field, SQLPOINTER out_value, SQLINTEGER* out_stringLength)
{
    const SqlCTypeMetadata* metadata = m_cData->GetMetadata();
    const SQLSMALLINT cType = metadata->GetCType();
    const bool isNumeric = m_cTypes->IsApproximateNumericType(cType) || m_cTypes->IsExactNumericType(cType);
    const bool isDatetimeOrInterval = m_cTypes->IsDateTimeType(cType) || m_cTypes->IsIntervalType(cType);
    std::int64_t value = 0;
    switch (in_field)
    {
    case SQL_DESC_CONCISE_TYPE:
        value = cType;
        break;
    case SQL_DESC_TYPE:
        value = GetType();
        break;
    case SQL_DESC_DATETIME_INTERVAL_CODE:
        value = GetDatetimeIntervalCode();
        break;
    case SQL_DESC_LENGTH:
    case SQL_DESC_DATETIME_INTERVAL_PRECISION:
        value = isNumeric ? metadata->GetPrecision() : metadata->GetLengthOrIntervalPrecision();
        break;
    case SQL_DESC_PRECISION:
        value = (isNumeric || isDatetimeOrInterval)
                    ? metadata->GetPrecision()
                    : static_cast<std::int16_t>(metadata->GetLengthOrIntervalPrecision());
        break;
    case SQL_DESC_SCALE:
        value = isDatetimeOrInterval ? metadata->GetPrecision() : metadata->GetScale();
        break;
    case SQL_DESC_NUM_PREC_RADIX:
        value = metadata->GetNumPrecRadix();
        break;
    case SQL_DESC_OCTET_LENGTH:
        value = metadata->GetOctetLength();
        break;
    case SQL_DESC_OCTET_LENGTH_PTR:
        DescriptorHelper::WritePointerField(m_octetLengthPtr, out_value, out_stringLength);
        return;
    case SQL_DESC_INDICATOR_PTR:
        DescriptorHelper::WritePointerField(m_indicatorPtr, out_value, out_stringLength);
        return;
    case SQL_DESC_DATA_PTR:
        DescriptorHelper::WritePointerField(m_cData->GetBuffer(), out_value, out_stringLength);
        return;
    case DescriptorFieldTypes::SQL_DESC_ENCODING_TYPE:
        value = metadata->GetEncoding();
        break;
    default:
        ERROR_LOG(GetConnection()->GetLog(), "Velmo::ODBC", "AppDescriptorRecord", "GetField",
                  "in_fieldIdent=%d", static_cast<int>(in_field));
        ThrowODBCInternalException(
            ODBCInternalException(OdbcErrInvalidDescFieldIdent, NumberParameter(in_field)));
    }
    DescriptorHelper::WriteFieldValue(in_field, value, out_value, out_stringLength);
}

void AppDescriptorRecord::SetField(SQLSMALLINT in_field, SQLPOINTER in_value)
{
    VELMO_ASSERT(m_owner);
    SqlCTypeMetadata& metadata = *m_cData->GetMetadata();
    const bool isInterval = SQL_INTERVAL == GetType();
    // Read only once the field is known to be one of the record's integer fields.
    const auto read = [&] { return DescriptorHelper::ReadFieldValue(in_field, in_value); };
    bool changed = false;
    switch (in_field)
    {
    case SQL_DESC_OCTET_LENGTH_PTR:
        m_octetLengthPtr = static_cast<SQLLEN*>(in_value);
        break;
    case SQL_DESC_INDICATOR_PTR:
        m_indicatorPtr = static_cast<SQLLEN*>(in_value);
        break;
    case SQL_DESC_DATA_PTR:
        CheckConsistency(GetConciseType(), &metadata);
        m_cData->SetBuffer(in_value);
        break;
    case SQL_DESC_CONCISE_TYPE:
        changed = SetConciseType(static_cast<SQLSMALLINT>(read()));
        break;
    case SQL_DESC_TYPE:
    {
        const SQLSMALLINT type = static_cast<SQLSMALLINT>(read());
        const SQLSMALLINT previous = GetConciseType();
        const auto defaulted = TypeDefaultedFields(*m_cData->GetMetadata());
        SetType(type);
        changed = (previous != type) || (defaulted != TypeDefaultedFields(*m_cData->GetMetadata()));
        break;
    }
    case SQL_DESC_LENGTH:
    {
        const std::int64_t length = read();
        changed = UpdateLength(metadata, DescriptorHelper::ClampToInt32(static_cast<std::uint64_t>(length)));
        if (!isInterval)
            changed |= UpdatePrecision(metadata, static_cast<std::int16_t>(length));
        break;
    }
    case SQL_DESC_DATETIME_INTERVAL_PRECISION:
    {
        const std::int64_t precision = read();
        changed = metadata.IsLengthDefault();
        metadata.SetLengthDefault(false);
        changed |= UpdateLength(metadata, static_cast<std::int32_t>(precision));
        if (!isInterval)
            changed |= UpdatePrecision(metadata, static_cast<std::int16_t>(precision));
        break;
    }
    case SQL_DESC_PRECISION:
    {
        const std::int16_t precision = static_cast<std::int16_t>(read());
        changed = metadata.IsPrecisionDefault();
        metadata.SetPrecisionDefault(false);
        changed |= UpdatePrecision(metadata, precision);
        changed |= isInterval ? UpdateScale(metadata, precision) : UpdateLength(metadata, precision);
        break;
    }
    case SQL_DESC_SCALE:
    {
        const std::int16_t scale = static_cast<std::int16_t>(read());
        changed = UpdateScale(metadata, scale);
        if (isInterval)
            changed |= UpdatePrecision(metadata, scale);
        break;
    }
    case SQL_DESC_DATETIME_INTERVAL_CODE:
    {
        const SQLSMALLINT code = static_cast<SQLSMALLINT>(read());
        changed = GetDatetimeIntervalCode() != code;
        SetDatetimeIntervalCode(code);
        break;
    }
    case SQL_DESC_NUM_PREC_RADIX:
    {
        const std::int64_t radix = read();
        if ((0 != radix) && (2 != radix) && (10 != radix))
            VELMO_THROW(ErrorException(DIAG_INVALID_ATTR_VAL, ODBC_ERROR, OdbcErrInvalidNumPrecRadix));
        changed = metadata.GetNumPrecRadix() != radix;
        metadata.SetNumPrecRadix(static_cast<std::int32_t>(radix));
        break;
    }
    case SQL_DESC_OCTET_LENGTH:
    {
        const std::int32_t octetLength = DescriptorHelper::ClampToInt32(read());
        changed = metadata.GetOctetLength() != octetLength;
        metadata.SetOctetLength(octetLength);
        break;
    }
    case DescriptorFieldTypes::SQL_DESC_ENCODING_TYPE:
    {
        const std::uint32_t code = static_cast<std::uint32_t>(read());
        if (code > MAX_ENCODING_CODE)
            VELMO_THROW(ErrorException(DIAG_INVALID_ATTR_VAL, ODBC_ERROR, OdbcErrInvalidEncodingType,
                                       NumberParameter(code)));
        const EncodingType encoding = static_cast<EncodingType>(code);
        changed = metadata.GetEncoding() != encoding;
        metadata.SetEncoding(encoding);
        break;
    }
    default:
        ERROR_LOG(GetConnection()->GetLog(), "Velmo::ODBC", "AppDescriptorRecord", "SetField",
                  "in_fieldIdent=%d", static_cast<int>(in_field));
        ThrowODBCInternalException(
            ODBCInternalException(OdbcErrInvalidDescFieldIdent, NumberParameter(in_field)));
    }
    if (changed)
        OnChanged();
    else
        m_owner->OnRecordFieldSet();
}

void AppDescriptorRecord::GetCustomField(IWarningListener* in_diagnostics, SQLSMALLINT in_field,
                                         SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                                         SQLINTEGER* out_stringLength, bool in_isLengthInChars)
{
    VELMO_ASSERT(!in_isLengthInChars);
    const AttributeData* value = m_cData->GetMetadata()->GetField(in_field);
    if (!value)
        VELMO_THROW(NoDataException(OdbcErrInvalidDescFieldIdent));
    Attributes::ExtractAttrData(in_diagnostics, value, in_bufferLength, out_value, out_stringLength);
}

void AppDescriptorRecord::SetCustomField(SQLSMALLINT in_field, SQLPOINTER in_value,
                                         SQLINTEGER in_bufferLength)
{
    VELMO_ASSERT(m_owner);
    const AttributeType type =
        static_cast<AttributeType>(GetConnection()->GetCustomDescriptorFieldType(in_field));
    AutoPtr<AttributeData> value = Attributes::MakeNewAttrData(in_value, type, in_bufferLength);
    SqlCTypeMetadata* metadata = m_cData->GetMetadata();
    const AttributeData* current = metadata->GetField(in_field);
    const bool changed = !current || (*current != *value);
    metadata->SetField(in_field, value.Get());
    if (changed)
        OnChanged();
}

void AppDescriptorRecord::SetOffset(SQLINTEGER in_bindType, SQLLEN in_bindOffset, SQLULEN in_row)
{
    VELMO_ASSERT(0 != in_row);
    const RowOffsets offsets = GetRowOffsets(in_bindType, in_bindOffset, in_row, GetColumnDataStride());
    m_bindBaseOffset = in_bindOffset;
    m_lengthIndicatorOffset = offsets.m_lengthIndicatorOffset;
    m_lengthIndicatorStride = offsets.m_lengthIndicatorStride;
    m_dataStride = offsets.m_dataStride;
    m_cData->SetOffset(offsets.m_dataOffset);
}

SQLLEN AppDescriptorRecord::GetColumnDataStride() const
{
    const SqlCTypeMetadata* metadata = m_cData->GetMetadata();
    return metadata->IsFixedLength() ? metadata->GetFixedSize() : metadata->GetOctetLength();
}

SQLPOINTER AppDescriptorRecord::GetRowDataPtr() const
{
    return m_cData->GetBufferAtOffset();
}

void AppDescriptorRecord::SetDefaultEncoding(const SqlTypeMetadata* in_sqlType)
{
    VELMO_ASSERT(in_sqlType);
    const TDWType sqlType = in_sqlType->GetTDWType();
    if ((SQL_C_DEFAULT != GetConciseType()) || !TypeConversionInfo::IsSqlType(sqlType) ||
        (TDW_SQL_NOTYPE <= sqlType))
        return;
    switch (TypeConversionInfo::GetODBCTypeForTDWType(TypeConversionInfo::GetCDefaultType(sqlType)))
    {
    case SQL_C_CHAR:
        m_cData->GetMetadata()->SetEncoding(static_cast<EncodingType>(
            GetConnection()->GetProperty(DSI::DSI_CONN_APP_CHAR_ENCODING)->GetInt16Value()));
        break;
    case SQL_C_WCHAR:
        m_cData->GetMetadata()->SetEncoding(velmo_wstring::GetDriverManagerEncoding());
        break;
    default:
        break;
    }
}

void AppDescriptorRecord::OnChanged()
{
    ClearConsistent();
    m_owner->OnRecordChanged(m_recNumber);
}
} // namespace Velmo::ODBC
