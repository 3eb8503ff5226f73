#include "ODBC/Descriptor/ParamSources.h"

#include "DSI/IConnection.h"
#include "ODBC/Descriptor/DescriptorHelper.h"
#include "ODBC/Descriptor/ImplParamDescriptorRecord.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "Support/Exceptions/NumberCast.h"
#include "Support/PlatformAbstraction/EncodingInfo.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Tools/Trace.h"

namespace Velmo::ODBC
{
using namespace Support;
using DSI::BadStateException;
using DSI::CallbackException;

namespace
{
[[noreturn]] void ThrowBadState(const char16_t* in_key)
{
    VELMO_THROW(BadStateException(ODBC_ERROR, in_key));
}

[[noreturn]] void ThrowCallback(const char16_t* in_key, std::int64_t in_value)
{
    VELMO_THROW(CallbackException(ODBC_ERROR, in_key, NumberParameter(in_value), -1, -1));
}

// A record field written as the application would write it.
void WriteRecordField(ImplParamDescriptorRecord& io_record, SQLSMALLINT in_field, std::int64_t in_value)
{
    DescriptorHelper::FieldValue value{};
    switch (DescriptorHelper::GetValueWidth(in_field, *DescriptorFieldTypes::GetFixedFieldType(in_field)))
    {
    case sizeof(SQLSMALLINT):
        value.m_int16 = static_cast<SQLSMALLINT>(in_value);
        break;
    default:
        value.m_int32 = static_cast<SQLINTEGER>(in_value);
        break;
    }
    io_record.SetField(in_field, &value, 0);
}

// A flag field: 0 or 1, anything else "DescFieldNotRecg".
bool ReadFlag(std::int64_t in_value)
{
    if ((SQL_FALSE != in_value) && (SQL_TRUE != in_value))
        ThrowCallback(OdbcErrDescFieldNotRecg, in_value);
    return SQL_TRUE == in_value;
}
} // namespace

ImplParamSource::ImplParamSource(ImplParamDescriptorRecord* in_record, bool in_isOwnCopy)
    : m_descriptorRecord(in_record), m_recordInUse(in_record), m_wasModified(in_record->IsModified())
{
    if (in_isOwnCopy)
    {
        m_ownCopy = AutoPtr<ImplParamDescriptorRecord>(new ImplParamDescriptorRecord(*in_record));
        if (SQL_PARAM_INPUT_OUTPUT != m_ownCopy->GetParameterTypeField())
            m_ownCopy->SetModified(false);
        m_recordInUse = m_ownCopy.Get();
    }
}

ImplParamSource::~ImplParamSource() = default;

std::int32_t ImplParamSource::GetIntervalPrecision()
{
    return VELMO_NUMERIC_CAST(std::int32_t, m_recordInUse->GetTypeMetadata()->GetLengthOrIntervalPrecision());
}

std::uint64_t ImplParamSource::GetLength()
{
    return m_recordInUse->GetTypeMetadata()->GetLengthOrIntervalPrecision();
}

velmo_wstring ImplParamSource::GetName()
{
    return m_recordInUse->GetName();
}

std::int32_t ImplParamSource::GetNumPrecRadix()
{
    return m_recordInUse->GetTypeMetadata()->GetNumPrecRadix();
}

DSI::DSIParameterType ImplParamSource::GetParameterType()
{
    const SQLSMALLINT type = m_recordInUse->GetParameterTypeField();
    if ((SQL_PARAM_INPUT != type) && (SQL_PARAM_INPUT_OUTPUT != type) && (SQL_PARAM_OUTPUT != type))
        ThrowCallback(OdbcErrInvalidParameterType, type);
    return static_cast<DSI::DSIParameterType>(type);
}

std::int16_t ImplParamSource::GetPrecision()
{
    return m_recordInUse->GetTypeMetadata()->GetPrecision();
}

std::int16_t ImplParamSource::GetScale()
{
    return m_recordInUse->GetTypeMetadata()->GetScale();
}

EncodingType ImplParamSource::GetEncoding()
{
    return m_recordInUse->GetTypeMetadata()->GetEncoding();
}

std::int16_t ImplParamSource::GetSQLType()
{
    return m_recordInUse->GetTypeMetadata()->GetSqlType();
}

DSI::DSIParameterNullable ImplParamSource::IsNullable()
{
    const SQLSMALLINT nullable = m_recordInUse->GetNullable();
    if ((nullable < SQL_NO_NULLS) || (nullable > SQL_NULLABLE_UNKNOWN))
        ThrowCallback(OdbcErrDescFieldNotRecg, nullable);
    return static_cast<DSI::DSIParameterNullable>(nullable);
}

bool ImplParamSource::IsUnsigned()
{
    return m_recordInUse->GetTypeMetadata()->IsUnsigned();
}

std::uint16_t ImplParamSource::GetParameterNumber()
{
    return m_recordInUse->GetParameterNumber();
}

bool ImplParamSource::IsCaseSensitive()
{
    return ReadFlag(m_recordInUse->GetCaseSensitive());
}

bool ImplParamSource::IsUnnamed()
{
    return ReadFlag(m_recordInUse->GetUnnamed());
}

SqlTypeMetadata* ImplParamSource::GetTypeMetadata()
{
    return m_recordInUse->GetTypeMetadata();
}

std::uint64_t ImplParamSource::GetOctetLength()
{
    const SqlTypeMetadata& metadata = *m_recordInUse->GetTypeMetadata();
    if (metadata.IsWideCharacterType())
        return GetLength() * 2;
    if (metadata.IsCharacterType() || metadata.IsBinaryType())
        return GetLength();
    return static_cast<std::uint64_t>(metadata.GetOctetLength());
}

std::int16_t ImplParamSource::GetDataSourceType()
{
    return m_recordInUse->GetTypeMetadata()->GetDataSourceType();
}

bool ImplParamSource::WasModified()
{
    return m_wasModified;
}

std::uint32_t ImplParamSource::GetDeclaredSize() const
{
    return GetRecordInUse().GetDeclaredSize();
}

AutoPopulateParamSource::AutoPopulateParamSource(ImplParamDescriptorRecord* in_record)
    : ImplParamSource(in_record, false)
{
    in_record->SetModified(false);
}

void AutoPopulateParamSource::SetCaseSensitive(bool in_isCaseSensitive)
{
    RunParameterCallback(
        [&] { WriteRecordField(GetRecordInUse(), SQL_DESC_CASE_SENSITIVE, in_isCaseSensitive); });
}

void AutoPopulateParamSource::SetIntervalPrecision(std::int32_t in_precision)
{
    RunParameterCallback(
        [&]
        {
            GetRecordInUse().GetTypeMetadata()->SetLengthOrIntervalPrecision(
                static_cast<std::uint32_t>(in_precision));
        });
}

void AutoPopulateParamSource::SetLength(std::uint64_t in_length)
{
    RunParameterCallback(
        [&]
        {
            SqlTypeMetadata& metadata = *GetRecordInUse().GetTypeMetadata();
            const std::uint32_t length = VELMO_NUMERIC_CAST(std::uint32_t, in_length);
            metadata.SetLengthOrIntervalPrecision(length);
            if (metadata.IsBinaryType())
            {
                metadata.SetOctetLength(VELMO_NUMERIC_CAST(std::int32_t, length));
            }
            else if (metadata.IsAnyCharacterType())
            {
                const std::uint64_t octetLength =
                    std::uint64_t{length} * EncodingInfo::GetNumBytesInCodeUnit(metadata.GetEncoding());
                metadata.SetOctetLength(VELMO_NUMERIC_CAST(std::int32_t, octetLength));
            }
        });
}

void AutoPopulateParamSource::SetName(const velmo_wstring& in_name)
{
    GetRecordInUse().SetName(in_name);
}

void AutoPopulateParamSource::SetParameterType(DSI::DSIParameterType in_type)
{
    SQLSMALLINT parameterType = SQL_PARAM_INPUT;
    switch (in_type)
    {
    case DSI::DSI_PARAM_INPUT:
        parameterType = SQL_PARAM_INPUT;
        break;
    case DSI::DSI_PARAM_INPUT_OUTPUT:
        parameterType = SQL_PARAM_INPUT_OUTPUT;
        break;
    case DSI::DSI_PARAM_OUTPUT:
    case DSI::DSI_PARAM_RETURN_VALUE:
        parameterType = SQL_PARAM_OUTPUT;
        break;
    default:
        ThrowCallback(OdbcErrInvalidParameterType, in_type);
    }
    RunParameterCallback([&] { WriteRecordField(GetRecordInUse(), SQL_DESC_PARAMETER_TYPE, parameterType); });
}

void AutoPopulateParamSource::SetPrecision(std::int16_t in_precision)
{
    RunParameterCallback([&] { GetRecordInUse().GetTypeMetadata()->SetPrecision(in_precision); });
}

void AutoPopulateParamSource::SetScale(std::int16_t in_scale)
{
    RunParameterCallback([&] { GetRecordInUse().GetTypeMetadata()->SetScale(in_scale); });
}

void AutoPopulateParamSource::SetEncoding(EncodingType in_encoding)
{
    GetRecordInUse().GetTypeMetadata()->SetEncoding(in_encoding);
}

void AutoPopulateParamSource::SetNullable(DSI::DSIParameterNullable in_nullable)
{
    const SQLSMALLINT nullable =
        ((DSI::DSI_PARAM_NO_NULLS == in_nullable) || (DSI::DSI_PARAM_NULLABLE == in_nullable))
            ? static_cast<SQLSMALLINT>(in_nullable)
            : SQL_NULLABLE_UNKNOWN;
    RunParameterCallback([&] { WriteRecordField(GetRecordInUse(), SQL_DESC_NULLABLE, nullable); });
}

void AutoPopulateParamSource::SetSQLType(std::int16_t in_sqlType)
{
    RunParameterCallback([&] { WriteRecordField(GetRecordInUse(), SQL_DESC_CONCISE_TYPE, in_sqlType); });
}

void AutoPopulateParamSource::SetUnnamed(bool in_isUnnamed)
{
    RunParameterCallback(
        [&]
        { WriteRecordField(GetRecordInUse(), SQL_DESC_UNNAMED, in_isUnnamed ? SQL_UNNAMED : SQL_NAMED); });
}

void AutoPopulateParamSource::SetUnsigned(bool in_isUnsigned)
{
    RunParameterCallback([&] { WriteRecordField(GetRecordInUse(), SQL_DESC_UNSIGNED, in_isUnsigned); });
}

void AutoPopulateParamSource::SetCustomField(std::int16_t in_fieldIdentifier, AutoPtr<AttributeData> in_value)
{
    RunParameterCallback([&] { GetRecordInUse().StoreCustomField(in_fieldIdentifier, in_value.Get()); });
}

SqlData* AutoPopulateParamSource::GetSqlDataForOutput()
{
    ThrowBadState(OdbcErrCannotQueryParmSrcDuringPopulate);
}

bool AutoPopulateParamSource::IsPushedValue()
{
    ThrowBadState(OdbcErrPushValueStatusUnknown);
}

bool AutoPopulateParamSource::IsNull()
{
    ThrowBadState(OdbcErrCannotQueryParmSrcDuringPopulate);
}

bool AutoPopulateParamSource::IsInputDefaultValue()
{
    ThrowBadState(OdbcErrCannotQueryParmSrcDuringPopulate);
}

const void* AutoPopulateParamSource::GetInputData(std::uint32_t&)
{
    ThrowBadState(OdbcErrCannotQueryParmSrcDuringPopulate);
}

SqlData* AutoPopulateParamSource::GetInputSqlData()
{
    ThrowBadState(OdbcErrCannotQueryParmSrcDuringPopulate);
}

AttributeData* AutoPopulateParamSource::GetCustomField(std::int16_t)
{
    ThrowBadState(OdbcErrCannotQueryParmSrcDuringPopulate);
}

DataParamSource::DataParamSource(ImplParamDescriptorRecord* in_record, bool in_isOwnCopy)
    : ImplParamSource(in_record, in_isOwnCopy)
{
    m_value = GetRecordInUse().GetConnection()->GetDataFactory()->CreateNewSqlData(
        GetRecordInUse().GetTypeMetadata());
    m_value->SetNull(true);
}

DataParamSource::~DataParamSource() = default;

void DataParamSource::SetCaseSensitive(bool)
{
    ThrowBadState(OdbcErrCannotSetParmSrcAttrDuringPushData);
}

void DataParamSource::SetIntervalPrecision(std::int32_t)
{
    ThrowBadState(OdbcErrCannotSetParmSrcAttrDuringPushData);
}

void DataParamSource::SetLength(std::uint64_t)
{
    ThrowBadState(OdbcErrCannotSetParmSrcAttrDuringPushData);
}

void DataParamSource::SetName(const velmo_wstring&)
{
    ThrowBadState(OdbcErrCannotSetParmSrcAttrDuringPushData);
}

void DataParamSource::SetParameterType(DSI::DSIParameterType)
{
    ThrowBadState(OdbcErrCannotSetParmSrcAttrDuringPushData);
}

void DataParamSource::SetPrecision(std::int16_t)
{
    ThrowBadState(OdbcErrCannotSetParmSrcAttrDuringPushData);
}

void DataParamSource::SetScale(std::int16_t)
{
    ThrowBadState(OdbcErrCannotSetParmSrcAttrDuringPushData);
}

void DataParamSource::SetEncoding(EncodingType)
{
    ThrowBadState(OdbcErrCannotSetParmSrcAttrDuringPushData);
}

void DataParamSource::SetNullable(DSI::DSIParameterNullable)
{
    ThrowBadState(OdbcErrCannotSetParmSrcAttrDuringPushData);
}

void DataParamSource::SetSQLType(std::int16_t)
{
    ThrowBadState(OdbcErrCannotSetParmSrcAttrDuringPushData);
}

void DataParamSource::SetUnnamed(bool)
{
    ThrowBadState(OdbcErrCannotSetParmSrcAttrDuringPushData);
}

void DataParamSource::SetUnsigned(bool)
{
    ThrowBadState(OdbcErrCannotSetParmSrcAttrDuringPushData);
}

void DataParamSource::SetCustomField(std::int16_t, AutoPtr<AttributeData>)
{
    ThrowBadState(OdbcErrCannotSetParmSrcAttrDuringExecution);
}

bool DataParamSource::IsNull()
{
    return m_value->IsNull();
}

bool DataParamSource::IsInputDefaultValue()
{
    return m_isDefault;
}

AttributeData* DataParamSource::GetCustomField(std::int16_t in_fieldIdentifier)
{
    return GetRecordInUse().GetTypeMetadata()->GetField(in_fieldIdentifier);
}

void DataParamSource::SetNull(bool in_isNull)
{
    m_value->SetNull(in_isNull);
}

const void* DataParamSource::GetValueBytes(std::uint32_t& out_length)
{
    if (m_value->IsNull())
        return nullptr;
    out_length = m_value->GetLength();
    return m_value->GetBuffer();
}

ExecuteParamSource::ExecuteParamSource(ImplParamDescriptorRecord* in_record, bool in_isInput,
                                       bool in_isOwnCopy)
    : DataParamSource(in_record, in_isOwnCopy), m_isInput(in_isInput)
{
    if (!(in_isInput && (SQL_PARAM_INPUT_OUTPUT == in_record->GetParameterTypeField())))
        in_record->SetModified(false);
}

SqlData* ExecuteParamSource::GetSqlDataForOutput()
{
    if (m_isInput)
    {
        if (IsInputDefaultValue())
            VELMO_THROW(DSI::WriteToDefaultParamException(ODBC_ERROR, OdbcErrWriteToDefaultParam));
        VELMO_THROW(DSI::WriteToInputParamException(ODBC_ERROR, OdbcErrWriteToInputParam));
    }
    m_wasWritten = true;
    return GetValue();
}

bool ExecuteParamSource::IsPushedValue()
{
    return m_isPushed;
}

void ExecuteParamSource::CheckReadable()
{
    if (!m_isInput)
        VELMO_THROW(DSI::ReadFromOutputParamException(ODBC_ERROR, OdbcErrCannotReadFromOutputParam));
    if (m_isPushed)
        VELMO_THROW(DSI::NoDataInputParamException(ODBC_ERROR, OdbcErrCannotReadFromPushedParam));
}

const void* ExecuteParamSource::GetInputData(std::uint32_t& out_length)
{
    CheckReadable();
    return GetValueBytes(out_length);
}

SqlData* ExecuteParamSource::GetInputSqlData()
{
    CheckReadable();
    return GetValue();
}

PushParamSource::PushParamSource(ImplParamDescriptorRecord* in_record) : DataParamSource(in_record, false)
{
    in_record->SetModified(false);
}

SqlData* PushParamSource::GetSqlDataForOutput()
{
    ThrowBadState(OdbcErrCannotSetParmSrcAttrDuringPushData);
}

bool PushParamSource::IsPushedValue()
{
    ThrowBadState(OdbcErrPushValueStatusUnknown);
}

const void* PushParamSource::GetInputData(std::uint32_t& out_length)
{
    if (IsInputDefaultValue())
        VELMO_THROW(DSI::NoDataInputParamException(ODBC_ERROR, OdbcErrCannotReadFromDefaultParam));
    return GetValueBytes(out_length);
}

SqlData* PushParamSource::GetInputSqlData()
{
    if (IsInputDefaultValue())
        VELMO_THROW(DSI::NoDataInputParamException(ODBC_ERROR, OdbcErrCannotReadFromDefaultParam));
    return GetValue();
}
} // namespace Velmo::ODBC
