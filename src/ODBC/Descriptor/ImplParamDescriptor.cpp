#include "ODBC/Descriptor/ImplParamDescriptor.h"

#include "DSI/Client/IQueryExecutor.h"
#include "DSI/IConnection.h"
#include "ODBC/Descriptor/DescriptorHelper.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "Support/Exceptions/ExceptionTrace.h"
#include "Support/NumberConverter.h"
#include "Support/PlatformAbstraction/EncodingInfo.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <vector>

namespace Velmo::ODBC
{
using namespace Support;

namespace
{
// The standard record fields, read and written alike.
constexpr SQLSMALLINT RECORD_FIELDS[] = {SQL_DESC_CONCISE_TYPE,
                                         SQL_DESC_UNSIGNED,
                                         SQL_DESC_FIXED_PREC_SCALE,
                                         SQL_DESC_CASE_SENSITIVE,
                                         SQL_DESC_TYPE_NAME,
                                         SQL_DESC_DATETIME_INTERVAL_PRECISION,
                                         SQL_DESC_LOCAL_TYPE_NAME,
                                         SQL_DESC_NUM_PREC_RADIX,
                                         SQL_DESC_PARAMETER_TYPE,
                                         SQL_DESC_TYPE,
                                         SQL_DESC_LENGTH,
                                         SQL_DESC_PRECISION,
                                         SQL_DESC_SCALE,
                                         SQL_DESC_DATETIME_INTERVAL_CODE,
                                         SQL_DESC_NULLABLE,
                                         SQL_DESC_NAME,
                                         SQL_DESC_UNNAMED,
                                         SQL_DESC_OCTET_LENGTH};

// Also readable: the encoding and the type metadata's third driver field. The driver's 16385 is not among
// them and takes the way of a custom field.
bool IsReadField(SQLSMALLINT in_field)
{
    return DescriptorHelper::IsOneOf(RECORD_FIELDS, in_field) ||
           (DescriptorFieldTypes::SQL_DESC_ENCODING_TYPE == in_field) ||
           (DescriptorFieldTypes::SQL_DESC_TYPE_CATEGORY == in_field);
}

// Also writable: the data pointer, which only runs the consistency check.
bool IsWriteField(SQLSMALLINT in_field)
{
    return DescriptorHelper::IsOneOf(RECORD_FIELDS, in_field) || (SQL_DESC_DATA_PTR == in_field);
}

constexpr SQLSMALLINT READ_ONLY_FIELDS[] = {
    SQL_DESC_UNSIGNED,        SQL_DESC_FIXED_PREC_SCALE, SQL_DESC_CASE_SENSITIVE, SQL_DESC_TYPE_NAME,
    SQL_DESC_LOCAL_TYPE_NAME, SQL_DESC_NUM_PREC_RADIX,   SQL_DESC_NULLABLE,       SQL_DESC_ALLOC_TYPE};

// The fields a copy takes from a source that has them, after the type fields.
constexpr SQLSMALLINT OPTIONAL_COPIED_FIELDS[] = {SQL_DESC_PARAMETER_TYPE, SQL_DESC_CASE_SENSITIVE,
                                                  SQL_DESC_UNNAMED};
} // namespace

ImplParamDescriptor::ImplParamDescriptor(SharedPtr<IMessageSource> in_messageSource, ILogger* in_log,
                                         CriticalSection* in_lock, Connection* in_parentConnection,
                                         Statement* in_statement)
    : Descriptor(std::move(in_messageSource), in_log, in_lock, in_parentConnection), m_records(1),
      m_defaultRecord(GetDSIConnection(), 0), m_statement(in_statement)
{
    GetHeader().SetAllocType(SQL_DESC_ALLOC_AUTO);
}

ImplParamDescriptor::~ImplParamDescriptor() = default;

bool ImplParamDescriptor::IsHeaderField(SQLSMALLINT in_fieldIdentifier)
{
    return DescriptorHelper::IsOneOf(DescriptorHelper::IMPLEMENTATION_HEADER_FIELDS, in_fieldIdentifier);
}

void ImplParamDescriptor::RejectReadOnlyField(SQLSMALLINT in_fieldIdentifier)
{
    if (DescriptorHelper::IsOneOf(READ_ONLY_FIELDS, in_fieldIdentifier))
        VELMO_THROW(ErrorException(DIAG_INVALID_DSCPTR_FIELD_IDENT, ODBC_ERROR, OdbcErrReadOnlyDescField,
                                   NumberParameter(in_fieldIdentifier)));
}

bool ImplParamDescriptor::HasRecord(SQLSMALLINT in_recNumber)
{
    CriticalSectionLock lock(GetLock());
    return nullptr != FindRecord(m_records, static_cast<std::uint16_t>(in_recNumber));
}

ImplParamDescriptorRecord* ImplParamDescriptor::GetRecord(std::uint16_t in_recNumber)
{
    CriticalSectionLock lock(GetLock());
    return FindRecord(m_records, in_recNumber);
}

ImplParamDescriptorRecord* ImplParamDescriptor::GetRecordOrDefault(std::uint16_t in_recNumber)
{
    if (in_recNumber >= m_records.size())
        VELMO_THROW(ErrorException(DIAG_INVALID_DSCPTR_INDEX, ODBC_ERROR, OdbcErrInvalidDescIndex,
                                   NumberParameter(in_recNumber)));
    ImplParamDescriptorRecord* record = m_records[in_recNumber].Get();
    return record ? record : &m_defaultRecord;
}

ImplParamDescriptorRecord* ImplParamDescriptor::GetOrCreateRecord(std::uint16_t in_recNumber)
{
    VELMO_ASSERT(0 != in_recNumber);
    if (in_recNumber >= m_records.size())
    {
        m_records.resize(in_recNumber + std::size_t{1});
        GetHeader().SetCount(in_recNumber);
    }
    AutoPtr<ImplParamDescriptorRecord>& slot = m_records[in_recNumber];
    if (slot.IsNull())
        slot = AutoPtr<ImplParamDescriptorRecord>(
            new ImplParamDescriptorRecord(GetDSIConnection(), in_recNumber));
    return slot.Get();
}

ImplParamDescriptorRecord* ImplParamDescriptor::FindCustomFieldRecord(std::uint16_t in_recNumber,
                                                                      SQLSMALLINT in_fieldIdentifier)
{
    ImplParamDescriptorRecord* record = GetRecord(in_recNumber);
    if (record && GetDSIConnection()->IsCustomDescriptorField(record->GetConciseType(), in_fieldIdentifier))
        return record;
    return nullptr;
}

void ImplParamDescriptor::ResizeRecords(std::uint16_t in_count)
{
    m_records.resize(in_count + std::size_t{1});
}

void ImplParamDescriptor::GetField(IWarningListener* in_diagnostics, SQLSMALLINT in_recNumber,
                                   SQLSMALLINT in_fieldIdentifier, SQLPOINTER out_value,
                                   SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength,
                                   bool in_isLengthInChars)
{
    CriticalSectionLock lock(GetLock());
    if (IsHeaderField(in_fieldIdentifier))
    {
        GetHeader().GetField(in_fieldIdentifier, out_value, out_stringLength);
        return;
    }
    const std::uint16_t recNumber = static_cast<std::uint16_t>(in_recNumber);
    if (IsReadField(in_fieldIdentifier))
    {
        if (0 == recNumber)
            ThrowBookmarkNotSupported();
        ImplParamDescriptorRecord* record = GetRecordOrDefault(recNumber);
        if (SQL_DESC_CONCISE_TYPE == in_fieldIdentifier)
        {
            // An ODBC 2 application sees the ODBC 2 date and time codes.
            DescriptorHelper::WriteFieldValue(
                in_fieldIdentifier,
                DescriptorHelper::AdaptConciseTypeWithOdbcVersion(record->GetConciseType(),
                                                                  GetDiagManager().GetODBCVersion()),
                out_value, out_stringLength);
            return;
        }
        record->GetField(in_diagnostics, in_fieldIdentifier, out_value, in_bufferLength, out_stringLength,
                         in_isLengthInChars);
        return;
    }
    ImplParamDescriptorRecord* record = FindCustomFieldRecord(recNumber, in_fieldIdentifier);
    if (!record)
        ThrowInvalidFieldIdent(in_fieldIdentifier);
    record->GetCustomField(in_diagnostics, in_fieldIdentifier, out_value, in_bufferLength, out_stringLength,
                           in_isLengthInChars);
}

void ImplParamDescriptor::SetField(SQLSMALLINT in_recNumber, SQLSMALLINT in_fieldIdentifier,
                                   SQLPOINTER in_value, SQLINTEGER in_bufferLength)
{
    CriticalSectionLock lock(GetLock());
    if (IsHeaderField(in_fieldIdentifier))
    {
        GetHeader().SetField(in_fieldIdentifier, in_value);
        if (SQL_DESC_COUNT == in_fieldIdentifier)
            ResizeRecords(GetHeader().GetCount());
        return;
    }
    if (!IsWriteField(in_fieldIdentifier))
        ThrowInvalidFieldIdent(in_fieldIdentifier);
    if (0 == in_recNumber)
        ThrowBookmarkNotSupported();
    ImplParamDescriptorRecord* record = GetOrCreateRecord(static_cast<std::uint16_t>(in_recNumber));
    record->SetField(in_fieldIdentifier, in_value, in_bufferLength);
    record->SetSetByApplication();
}

void ImplParamDescriptor::SetDescField(SQLSMALLINT in_recNumber, SQLSMALLINT in_fieldIdentifier,
                                       SQLPOINTER in_value, SQLINTEGER in_bufferLength)
{
    CriticalSectionLock lock(GetLock());
    if (SQL_DESC_UNNAMED == in_fieldIdentifier)
    {
        if (0 == in_recNumber)
            ThrowBookmarkNotSupported();
        if (SQL_NAMED == static_cast<SQLSMALLINT>(reinterpret_cast<std::uintptr_t>(in_value)))
        {
            VELMO_THROW(
                ErrorException(DIAG_INVALID_ATTR_OPT_IDENT, ODBC_ERROR, OdbcErrDescUnnamedNotAllowed));
        }
    }
    if (!IsHeaderField(in_fieldIdentifier) && !IsWriteField(in_fieldIdentifier))
    {
        if (ImplParamDescriptorRecord* record =
                FindCustomFieldRecord(static_cast<std::uint16_t>(in_recNumber), in_fieldIdentifier))
        {
            record->SetCustomField(in_fieldIdentifier, in_value, in_bufferLength);
            record->SetSetByApplication();
            return;
        }
    }
    Descriptor::SetDescField(in_recNumber, in_fieldIdentifier, in_value, in_bufferLength);
}

void ImplParamDescriptor::DropRecord(SQLSMALLINT in_recNumber)
{
    CriticalSectionLock lock(GetLock());
    if (!HasRecord(in_recNumber))
        return;
    const std::uint16_t recNumber = static_cast<std::uint16_t>(in_recNumber);
    m_records[recNumber].Reset();
    if (GetHeader().GetCount() == recNumber)
    {
        const std::uint16_t highest = FindHighestRecord(m_records, recNumber);
        ResizeRecords(highest);
        GetHeader().SetCount(highest);
    }
}

void ImplParamDescriptor::CopyDesc(Descriptor* in_source)
{
    CriticalSectionLock lock(GetLock());
    CopyHeaderCount(in_source);
    const std::uint16_t count = GetHeader().GetCount();
    ResizeRecords(0);
    ResizeRecords(count);
    CopyField(in_source, 0, 0, SQL_DESC_ROWS_PROCESSED_PTR);

    for (std::uint16_t recNumber = 1; recNumber <= count; ++recNumber)
    {
        const SQLSMALLINT record = static_cast<SQLSMALLINT>(recNumber);
        if (!in_source->HasRecord(record))
            continue;
        CopyRecordType(in_source, record, record);
        if (!CopyField(in_source, record, record, SQL_DESC_UNSIGNED))
            ThrowInvalidFieldIdent(SQL_DESC_UNSIGNED);
        for (const SQLSMALLINT field : OPTIONAL_COPIED_FIELDS)
            CopyField(in_source, record, record, field);

        // The name: its length first, then the text into a buffer with room for a terminator.
        SQLINTEGER nameLength = 0;
        try
        {
            in_source->GetField(&GetDiagManager(), record, SQL_DESC_NAME, nullptr, 0, &nameLength, false);
        }
        catch (const ErrorException& e)
        {
            if (!IsMissingField(e))
                throw;
            continue;
        }
        const std::size_t terminatorLength =
            EncodingInfo::GetNumBytesInCodeUnit(velmo_wstring::GetDriverManagerEncoding());
        std::vector<char> name(static_cast<std::size_t>(nameLength) + terminatorLength);
        in_source->GetField(&GetDiagManager(), record, SQL_DESC_NAME, name.data(),
                            static_cast<SQLINTEGER>(name.size()), &nameLength, false);
        VELMO_ASSERT(!GetDiagManager().HasWarning());
        SetField(record, SQL_DESC_NAME, name.data(), nameLength);
    }
}

void ImplParamDescriptor::GetRecord(IWarningListener* in_diagnostics, SQLSMALLINT in_recNumber,
                                    SQLWCHAR* out_name, SQLSMALLINT in_bufferLength,
                                    SQLSMALLINT* out_stringLength, SQLSMALLINT* out_type,
                                    SQLSMALLINT* out_subType, SQLLEN* out_length, SQLSMALLINT* out_precision,
                                    SQLSMALLINT* out_scale, SQLSMALLINT* out_nullable)
{
    CriticalSectionLock lock(GetLock());
    if (0 == in_recNumber)
        ThrowBookmarkNotSupported();
    ReadRecordFields(in_diagnostics, in_recNumber, out_name, in_bufferLength, out_stringLength, out_type,
                     out_subType, out_length, out_precision, out_scale, out_nullable);
}

void ImplParamDescriptor::SetRecord(SQLSMALLINT in_recNumber, SQLSMALLINT in_type, SQLSMALLINT in_subType,
                                    SQLLEN in_length, SQLSMALLINT in_precision, SQLSMALLINT in_scale,
                                    SQLPOINTER in_data, SQLLEN* in_stringLength, SQLLEN* in_indicator)
{
    CriticalSectionLock lock(GetLock());
    if (0 == in_recNumber)
        ThrowBookmarkNotSupported();
    WriteRecordFields(in_recNumber, in_type, in_subType, in_length, in_precision, in_scale, in_data,
                      in_stringLength, in_indicator, false);
}

void ImplParamDescriptor::ResetRecords()
{
    CriticalSectionLock lock(GetLock());
    m_keptDeclarations.assign(m_records.size(), std::nullopt);
    for (std::size_t recNumber = 1; recNumber < m_records.size(); ++recNumber)
    {
        if (!m_records[recNumber].IsNull())
            m_keptDeclarations[recNumber] = m_records[recNumber]->GetSizeDeclaration();
    }
    ResizeRecords(0);
    GetHeader().SetCount(0);
    GetHeader().SetAllocType(SQL_DESC_ALLOC_AUTO);
}

void ImplParamDescriptor::CheckRecordsSequential(std::uint16_t in_count)
{
    CriticalSectionLock lock(GetLock());
    if (in_count > GetHeader().GetCount())
        throw ErrorException(DIAG_WRONG_COUNT_FIELD, ODBC_ERROR, OdbcErrDescRecNotSeq);
    for (std::uint16_t recNumber = 1; recNumber <= in_count; ++recNumber)
    {
        if (!GetRecord(recNumber))
            throw ErrorException(DIAG_WRONG_COUNT_FIELD, ODBC_ERROR, OdbcErrDescRecNotSeq);
    }
    for (std::uint16_t recNumber = 1; recNumber <= in_count; ++recNumber)
    {
        ImplParamDescriptorRecord* record = m_records[recNumber].Get();
        record->CheckConsistency(record->GetConciseType(), record->GetTypeMetadata());
    }
}

AutoPtr<ExecuteParamSource> ImplParamDescriptor::MakeNewExecuteParamSource(std::uint16_t in_parameterNumber,
                                                                           bool in_isInput)
{
    CriticalSectionLock lock(GetLock());
    ImplParamDescriptorRecord* record = GetRecord(in_parameterNumber);
    VELMO_ASSERT(record);
    return AutoPtr<ExecuteParamSource>(new ExecuteParamSource(record, in_isInput, false));
}

template <typename TBody>
void ImplParamDescriptor::RunPopulation(PopulationState in_state, std::uint16_t in_count, TBody&& in_body)
{
    VELMO_ASSERT(PopulationState::IDLE == m_state);
    m_state = in_state;
    m_parameterCount = in_count;
    m_sources.clear();
    m_sources.resize(in_count);
    const auto backToIdle = [this]
    {
        m_state = PopulationState::IDLE;
        m_sources.clear();
    };
    try
    {
        in_body();
    }
    catch (...)
    {
        backToIdle();
        VELMO_RETHROW();
    }
    backToIdle();
}

void ImplParamDescriptor::PopulateParameters(DSI::IQueryExecutor* in_executor)
{
    CriticalSectionLock lock(GetLock());
    RunPopulation(
        PopulationState::REGISTERING, in_executor->GetNumParams(),
        [&]
        {
            in_executor->PopulateParameters(this);
            for (std::size_t index = 0; index < m_sources.size(); ++index)
            {
                if (m_sources[index].IsNull())
                {
                    VELMO_THROW(DSI::CallbackException(
                        ODBC_ERROR, OdbcErrNotAllParamsPopulated,
                        {NumberConverter::ConvertUInt16ToWString(static_cast<std::uint16_t>(index + 1)),
                         NumberConverter::ConvertUInt16ToWString(m_parameterCount)},
                        -1, -1));
                }
            }
            for (std::uint16_t recNumber = 1; recNumber <= m_parameterCount; ++recNumber)
            {
                ImplParamDescriptorRecord* record = m_records[recNumber].Get();
                VELMO_ASSERT(record);
                record->CheckConsistency(record->GetConciseType(), record->GetTypeMetadata());
                if (recNumber < m_keptDeclarations.size())
                    record->KeepSizeDeclaration(m_keptDeclarations[recNumber]);
            }
        });
}

void ImplParamDescriptor::UpdateParameters(DSI::IQueryExecutor* in_executor, std::uint16_t in_count)
{
    CriticalSectionLock lock(GetLock());
    VELMO_ASSERT(PopulationState::IDLE == m_state);
    VELMO_ASSERT(in_count < m_records.size());
    bool isAnyModified = false;
    for (std::uint16_t recNumber = 1; recNumber <= in_count; ++recNumber)
    {
        VELMO_ASSERT(!m_records[recNumber].IsNull());
        isAnyModified |= m_records[recNumber]->IsModified();
    }
    if (!isAnyModified)
        return;
    RunPopulation(PopulationState::UPDATING, in_count,
                  [&]
                  {
                      in_executor->UpdateParameters(this);
                      for (std::size_t index = 0; index < m_sources.size(); ++index)
                      {
                          if (m_sources[index].IsNull())
                              continue;
                          ImplParamDescriptorRecord* record = m_records[index + 1].Get();
                          record->CheckConsistency(record->GetConciseType(), record->GetTypeMetadata());
                      }
                  });
}

DSI::IParameterSource* ImplParamDescriptor::GetOrMakeSource(std::uint16_t in_parameterNumber)
{
    AutoPtr<AutoPopulateParamSource>& slot = m_sources[in_parameterNumber - std::size_t{1}];
    if (slot.IsNull())
        slot = AutoPtr<AutoPopulateParamSource>(
            new AutoPopulateParamSource(GetOrCreateRecord(in_parameterNumber)));
    return slot.Get();
}

DSI::IParameterSource* ImplParamDescriptor::RegisterParameter(std::uint16_t in_parameterNumber)
{
    CriticalSectionLock lock(GetLock());
    return RunParameterCallback(
        [&]() -> DSI::IParameterSource*
        {
            if (PopulationState::REGISTERING != m_state)
                VELMO_THROW(DSI::BadStateException(ODBC_ERROR, OdbcErrParamRegistNotPermit));
            if ((0 == in_parameterNumber) || (in_parameterNumber > m_parameterCount))
                VELMO_THROW(DSI::CallbackException(ODBC_ERROR, OdbcErrInvalidParamRegistIndex,
                                                   NumberParameter(in_parameterNumber), -1, -1));
            return GetOrMakeSource(in_parameterNumber);
        });
}

DSI::IParameterSource* ImplParamDescriptor::GetParameter(std::uint16_t in_parameterNumber)
{
    CriticalSectionLock lock(GetLock());
    return RunParameterCallback(
        [&]() -> DSI::IParameterSource*
        {
            if (PopulationState::UPDATING != m_state)
                VELMO_THROW(DSI::BadStateException(ODBC_ERROR, OdbcErrParamUpdatingNotPermit));
            if (0 == in_parameterNumber)
                VELMO_THROW(DSI::CallbackException(ODBC_ERROR, OdbcErrInvalidParamUpdateIndex));
            if (in_parameterNumber > m_parameterCount)
                return nullptr;
            VELMO_ASSERT(!m_records[in_parameterNumber].IsNull());
            return GetOrMakeSource(in_parameterNumber);
        });
}

SQLULEN* ImplParamDescriptor::GetRowsProcessedPtr()
{
    CriticalSectionLock lock(GetLock());
    return GetHeader().GetRowsProcessedPtr();
}

SQLUSMALLINT* ImplParamDescriptor::GetArrayStatusPtr()
{
    CriticalSectionLock lock(GetLock());
    return GetHeader().GetArrayStatusPtr();
}
} // namespace Velmo::ODBC
