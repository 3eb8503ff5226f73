#include "ODBC/Descriptor/AppDescriptor.h"

#include "DSI/IConnection.h"
#include "ODBC/Descriptor/DescriptorHelper.h"
#include "ODBC/Descriptor/RowBinding.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "ODBC/Statement/IDescriptorDeleteListener.h"
#include "Support/Logging.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Tools/Abort.h"
#include "Tools/System.h"
#include "Tools/Trace.h"

#include <algorithm>

namespace Velmo::ODBC
{
using namespace Support;

namespace
{
constexpr SQLSMALLINT HEADER_FIELDS[] = {SQL_DESC_ARRAY_SIZE,      SQL_DESC_ARRAY_STATUS_PTR,
                                         SQL_DESC_BIND_OFFSET_PTR, SQL_DESC_BIND_TYPE,
                                         SQL_DESC_COUNT,           SQL_DESC_ALLOC_TYPE};

constexpr SQLSMALLINT RECORD_FIELDS[] = {SQL_DESC_CONCISE_TYPE,
                                         SQL_DESC_DATETIME_INTERVAL_PRECISION,
                                         SQL_DESC_NUM_PREC_RADIX,
                                         SQL_DESC_TYPE,
                                         SQL_DESC_LENGTH,
                                         SQL_DESC_OCTET_LENGTH_PTR,
                                         SQL_DESC_PRECISION,
                                         SQL_DESC_SCALE,
                                         SQL_DESC_DATETIME_INTERVAL_CODE,
                                         SQL_DESC_INDICATOR_PTR,
                                         SQL_DESC_DATA_PTR,
                                         SQL_DESC_OCTET_LENGTH,
                                         DescriptorFieldTypes::SQL_DESC_ENCODING_TYPE};

// The header fields a copy takes after the count; the first one the source lacks ends the step.
constexpr SQLSMALLINT COPIED_HEADER_FIELDS[] = {SQL_DESC_ARRAY_SIZE, SQL_DESC_BIND_OFFSET_PTR,
                                                SQL_DESC_BIND_TYPE};

// The pointers a copy takes after a record's type; the first one the source lacks ends the record's copy.
constexpr SQLSMALLINT COPIED_POINTER_FIELDS[] = {SQL_DESC_INDICATOR_PTR, SQL_DESC_OCTET_LENGTH_PTR,
                                                 SQL_DESC_DATA_PTR};

// Whether a row's cells mark its parameter as data-at-execution: a length of SQL_DATA_AT_EXEC or of
// SQL_LEN_DATA_AT_EXEC(n), unless the indicator says NULL.
bool IsDataAtExecRow(const AppDescriptorRecord& in_record, SQLLEN in_lengthIndicatorOffset)
{
    const SQLLEN* indicator = OffsetBoundPointer(in_record.GetIndicatorPtr(), in_lengthIndicatorOffset);
    if (indicator && (SQL_NULL_DATA == LoadCell(indicator)))
        return false;
    const SQLLEN length =
        LoadCell(OffsetBoundPointer(in_record.GetOctetLengthPtr(), in_lengthIndicatorOffset));
    return (SQL_DATA_AT_EXEC == length) || (length <= SQL_LEN_DATA_AT_EXEC_OFFSET);
}
} // namespace

AppDescriptor::AppDescriptor(SharedPtr<IMessageSource> in_messageSource, ILogger* in_log,
                             bool in_hasBookmarks, CriticalSection* in_lock, Connection* in_parentConnection)
    : Descriptor(std::move(in_messageSource), in_log, in_lock, in_parentConnection), m_records(1),
      m_defaultRecord(GetDSIConnection(), nullptr, 0), m_hasBookmarks(in_hasBookmarks),
      m_recordChangeCounters(1, 1)
{
    if (in_hasBookmarks)
        m_records[0] = AutoPtr<AppDescriptorRecord>(new AppDescriptorRecord(GetDSIConnection(), this, 0));
    DescriptorHeader& header = GetHeader();
    header.SetArraySize(1);
    header.SetCount(0);
    header.SetAllocType(SQL_DESC_ALLOC_AUTO);
    uuid_generate(m_identity.data());
}

AppDescriptor::~AppDescriptor() = default;

bool AppDescriptor::IsRecordField(SQLSMALLINT in_fieldIdentifier)
{
    return DescriptorHelper::IsOneOf(RECORD_FIELDS, in_fieldIdentifier);
}

bool AppDescriptor::IsHeaderField(SQLSMALLINT in_fieldIdentifier)
{
    return DescriptorHelper::IsOneOf(HEADER_FIELDS, in_fieldIdentifier);
}

void AppDescriptor::RejectReadOnlyField(SQLSMALLINT in_fieldIdentifier)
{
    if ((SQL_DESC_ALLOC_TYPE == in_fieldIdentifier) || (SQL_DESC_NUM_PREC_RADIX == in_fieldIdentifier))
        VELMO_THROW(ErrorException(DIAG_INVALID_DSCPTR_FIELD_IDENT, ODBC_ERROR, OdbcErrReadOnlyDescField,
                                   NumberParameter(in_fieldIdentifier)));
}

void AppDescriptor::CheckBookmarkRecord(SQLSMALLINT in_recNumber)
{
    if ((0 == in_recNumber) && !m_hasBookmarks)
        ThrowBookmarkNotSupported();
}

bool AppDescriptor::HasRecord(SQLSMALLINT in_recNumber)
{
    CriticalSectionLock lock(GetLock());
    return nullptr != FindRecord(m_records, static_cast<std::uint16_t>(in_recNumber));
}

AppDescriptorRecord* AppDescriptor::GetRecord(std::uint16_t in_recNumber)
{
    CriticalSectionLock lock(GetLock());
    return FindRecord(m_records, in_recNumber);
}

AppDescriptorRecord* AppDescriptor::GetRecordOrDefault(std::uint16_t in_recNumber)
{
    CriticalSectionLock lock(GetLock());
    if (in_recNumber >= m_records.size())
        VELMO_THROW(NoDataException(OdbcErrInvalidDescIndex));
    AppDescriptorRecord* record = m_records[in_recNumber].Get();
    return record ? record : &m_defaultRecord;
}

AppDescriptorRecord* AppDescriptor::GetOrCreateRecord(std::uint16_t in_recNumber)
{
    CriticalSectionLock lock(GetLock());
    if (in_recNumber >= m_records.size())
    {
        m_records.resize(in_recNumber + std::size_t{1});
        GetHeader().SetCount(in_recNumber);
    }
    if (m_recordChangeCounters.size() < m_records.size())
        m_recordChangeCounters.resize(m_records.size(), 0);
    AutoPtr<AppDescriptorRecord>& slot = m_records[in_recNumber];
    if (slot.IsNull())
    {
        slot = AutoPtr<AppDescriptorRecord>(new AppDescriptorRecord(GetDSIConnection(), this, in_recNumber));
        OnRecordChanged(in_recNumber);
    }
    return slot.Get();
}

AppDescriptorRecord* AppDescriptor::FindCustomFieldRecord(std::uint16_t in_recNumber,
                                                          SQLSMALLINT in_fieldIdentifier)
{
    CriticalSectionLock lock(GetLock());
    AppDescriptorRecord* record = GetRecord(in_recNumber);
    if (record && GetDSIConnection()->IsCustomDescriptorField(record->GetConciseType(), in_fieldIdentifier))
        return record;
    return nullptr;
}

void AppDescriptor::IncrementRecordCounter(std::uint16_t in_recNumber)
{
    if (m_recordChangeCounters.size() <= in_recNumber)
        m_recordChangeCounters.resize(in_recNumber + std::size_t{1}, 0);
    ++m_recordChangeCounters[in_recNumber];
}

void AppDescriptor::OnRecordChanged(std::uint16_t in_recNumber)
{
    CriticalSectionLock lock(GetLock());
    IncrementRecordCounter(in_recNumber);
    ++m_changeCounter;
}

void AppDescriptor::OnRecordFieldSet()
{
    CriticalSectionLock lock(GetLock());
    ++m_changeCounter;
}

void AppDescriptor::ResizeRecords(std::uint16_t in_count)
{
    for (std::size_t n = in_count + std::size_t{1}; n < m_records.size(); ++n)
        IncrementRecordCounter(static_cast<std::uint16_t>(n));
    m_records.resize(in_count + std::size_t{1});
    if (m_recordChangeCounters.size() < m_records.size())
        m_recordChangeCounters.resize(m_records.size(), 0);
}

void AppDescriptor::GetField(IWarningListener* in_diagnostics, SQLSMALLINT in_recNumber,
                             SQLSMALLINT in_fieldIdentifier, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                             SQLINTEGER* out_stringLength, bool in_isLengthInChars)
{
    CriticalSectionLock lock(GetLock());
    if (IsHeaderField(in_fieldIdentifier))
    {
        GetHeader().GetField(in_fieldIdentifier, out_value, out_stringLength);
        return;
    }
    const std::uint16_t recNumber = static_cast<std::uint16_t>(in_recNumber);
    if (IsRecordField(in_fieldIdentifier))
    {
        CheckBookmarkRecord(in_recNumber);
        GetRecordOrDefault(recNumber)->GetField(in_fieldIdentifier, out_value, out_stringLength);
        return;
    }
    AppDescriptorRecord* record = FindCustomFieldRecord(recNumber, in_fieldIdentifier);
    if (!record)
        ThrowInvalidFieldIdent(in_fieldIdentifier);
    record->GetCustomField(in_diagnostics, in_fieldIdentifier, out_value, in_bufferLength, out_stringLength,
                           in_isLengthInChars);
}

void AppDescriptor::SetField(SQLSMALLINT in_recNumber, SQLSMALLINT in_fieldIdentifier, SQLPOINTER in_value,
                             SQLINTEGER)
{
    CriticalSectionLock lock(GetLock());
    DescriptorHeader& header = GetHeader();
    if (IsHeaderField(in_fieldIdentifier))
    {
        const std::uint16_t previousCount = header.GetCount();
        header.SetField(in_fieldIdentifier, in_value);
        if ((SQL_DESC_COUNT == in_fieldIdentifier) &&
            ((header.GetCount() != previousCount) ||
             (m_records.size() != header.GetCount() + std::size_t{1})))
        {
            ResizeRecords(header.GetCount());
            ++m_changeCounter;
        }
        return;
    }
    if (!IsRecordField(in_fieldIdentifier))
        ThrowInvalidFieldIdent(in_fieldIdentifier);
    // The bookmark record of a descriptor without bookmarks is silently left alone.
    if ((0 == in_recNumber) && !m_hasBookmarks)
        return;
    GetOrCreateRecord(static_cast<std::uint16_t>(in_recNumber))->SetField(in_fieldIdentifier, in_value);
}

void AppDescriptor::SetDescField(SQLSMALLINT in_recNumber, SQLSMALLINT in_fieldIdentifier,
                                 SQLPOINTER in_value, SQLINTEGER in_bufferLength)
{
    CriticalSectionLock lock(GetLock());
    RejectReadOnlyField(in_fieldIdentifier);
    if (IsHeaderField(in_fieldIdentifier) || IsRecordField(in_fieldIdentifier))
    {
        Descriptor::SetDescField(in_recNumber, in_fieldIdentifier, in_value, in_bufferLength);
        return;
    }
    AppDescriptorRecord* record =
        FindCustomFieldRecord(static_cast<std::uint16_t>(in_recNumber), in_fieldIdentifier);
    if (!record)
        ThrowInvalidFieldIdent(in_fieldIdentifier);
    record->SetCustomField(in_fieldIdentifier, in_value, in_bufferLength);
}

void AppDescriptor::DropRecord(SQLSMALLINT in_recNumber)
{
    CriticalSectionLock lock(GetLock());
    if (!HasRecord(in_recNumber))
        return;
    const std::uint16_t recNumber = static_cast<std::uint16_t>(in_recNumber);
    m_records[recNumber].Reset();
    DescriptorHeader& header = GetHeader();
    if ((0 != recNumber) && (header.GetCount() == recNumber))
    {
        const std::uint16_t highest = FindHighestRecord(m_records, recNumber);
        m_records.resize(highest + std::size_t{1});
        header.SetCount(highest);
    }
    OnRecordChanged(recNumber);
}

void AppDescriptor::CopyDesc(Descriptor* in_source)
{
    CriticalSectionLock lock(GetLock());
    CopyHeaderCount(in_source);
    DescriptorHeader& header = GetHeader();
    const std::uint16_t count = header.GetCount();
    for (const SQLSMALLINT field : COPIED_HEADER_FIELDS)
    {
        if (!CopyField(in_source, 0, 0, field))
            break;
    }

    // Every record but the bookmark record goes; the positions up to the copied count come back empty.
    ResizeRecords(0);
    ++m_changeCounter;
    header.SetCount(count);
    ResizeRecords(count);

    for (std::uint16_t recNumber = m_hasBookmarks ? 0 : 1; recNumber <= count; ++recNumber)
    {
        const SQLSMALLINT record = static_cast<SQLSMALLINT>(recNumber);
        if (!in_source->HasRecord(record))
            continue;
        CopyRecordType(in_source, record, record);
        for (const SQLSMALLINT field : COPIED_POINTER_FIELDS)
        {
            if (!CopyField(in_source, record, record, field))
                break;
        }
    }
}

void AppDescriptor::GetRecord(IWarningListener* in_diagnostics, SQLSMALLINT in_recNumber, SQLWCHAR*,
                              SQLSMALLINT, SQLSMALLINT*, SQLSMALLINT* out_type, SQLSMALLINT* out_subType,
                              SQLLEN* out_length, SQLSMALLINT* out_precision, SQLSMALLINT* out_scale,
                              SQLSMALLINT*)
{
    // Application descriptors have no names and no nullability.
    CriticalSectionLock lock(GetLock());
    CheckBookmarkRecord(in_recNumber);
    ReadRecordFields(in_diagnostics, in_recNumber, nullptr, 0, nullptr, out_type, out_subType, out_length,
                     out_precision, out_scale, nullptr);
}

void AppDescriptor::SetRecord(SQLSMALLINT in_recNumber, SQLSMALLINT in_type, SQLSMALLINT in_subType,
                              SQLLEN in_length, SQLSMALLINT in_precision, SQLSMALLINT in_scale,
                              SQLPOINTER in_data, SQLLEN* in_stringLength, SQLLEN* in_indicator)
{
    CriticalSectionLock lock(GetLock());
    CheckBookmarkRecord(in_recNumber);
    WriteRecordFields(in_recNumber, in_type, in_subType, in_length, in_precision, in_scale, in_data,
                      in_stringLength, in_indicator, true);
}

void AppDescriptor::BindColumn(std::uint16_t in_recNumber, std::int16_t in_cType, SQLPOINTER in_targetValue,
                               SQLLEN in_bufferLength, SQLLEN* in_strLenOrInd)
{
    CriticalSectionLock lock(GetLock());
    AppDescriptorRecord* record = GetOrCreateRecord(in_recNumber);
    DescriptorHelper::FieldValue value{};
    value.m_int16 = in_cType;
    record->SetField(SQL_DESC_CONCISE_TYPE, &value);
    value.m_len = in_bufferLength;
    record->SetField(SQL_DESC_OCTET_LENGTH, &value);
    record->SetField(SQL_DESC_DATA_PTR, in_targetValue);
    record->SetField(SQL_DESC_OCTET_LENGTH_PTR, in_strLenOrInd);
    record->SetField(SQL_DESC_INDICATOR_PTR, in_strLenOrInd);
}

void AppDescriptor::CheckRecordsSequential(std::uint16_t in_count)
{
    CriticalSectionLock lock(GetLock());
    if ((in_count > GetHeader().GetCount()) || (GetContiguousRecordCount() < in_count))
        throw ErrorException(DIAG_WRONG_COUNT_FIELD, ODBC_ERROR, OdbcErrDescRecNotSeq);
}

std::uint16_t AppDescriptor::GetContiguousRecordCount()
{
    CriticalSectionLock lock(GetLock());
    std::uint16_t count = 0;
    while ((count + std::size_t{1} < m_records.size()) && !m_records[count + std::size_t{1}].IsNull())
        ++count;
    return count;
}

bool AppDescriptor::LocateDataAtExecRow(std::uint16_t in_recNumber, ParameterSets::Iterator& io_rows)
{
    CriticalSectionLock lock(GetLock());
    AppDescriptorRecord* record = GetRecord(in_recNumber);
    VELMO_ASSERT(record);
    const SQLINTEGER bindType = GetHeader().GetBindType();
    record->SetOffset(bindType, m_executionBindOffset, io_rows.GetCurrentRow() + SQLULEN{1});
    if (!record->GetOctetLengthPtr())
        return false;
    if (IsDataAtExecRow(*record, record->GetLengthIndicatorOffset()))
        return true;
    std::uint32_t row = 0;
    while (io_rows.GetNextParameterSet(row))
    {
        if (IsDataAtExecRow(*record, record->GetBindBaseOffset() + record->GetLengthIndicatorStride() * row))
        {
            record->SetOffset(bindType, m_executionBindOffset, row + SQLULEN{1});
            return true;
        }
    }
    return false;
}

std::uint64_t AppDescriptor::GetChangeCounter()
{
    CriticalSectionLock lock(GetLock());
    return m_changeCounter;
}

std::uint64_t AppDescriptor::GetRecordChangeCounter(std::uint16_t in_recNumber)
{
    CriticalSectionLock lock(GetLock());
    return (in_recNumber < m_recordChangeCounters.size()) ? m_recordChangeCounters[in_recNumber] : 0;
}

const std::array<std::uint8_t, 16>& AppDescriptor::GetIdentity()
{
    return m_identity;
}

SQLLEN AppDescriptor::GetExecutionBindOffset()
{
    CriticalSectionLock lock(GetLock());
    return m_executionBindOffset;
}

void AppDescriptor::SetExecutionBindOffset(SQLLEN in_offset)
{
    CriticalSectionLock lock(GetLock());
    m_executionBindOffset = in_offset;
}

SQLLEN AppDescriptor::GetCurrentBindOffset()
{
    CriticalSectionLock lock(GetLock());
    return ReadBindOffset();
}

SQLLEN AppDescriptor::ReadBindOffset()
{
    const SQLLEN* bindOffset = GetHeader().GetBindOffsetPtr();
    return bindOffset ? LoadCell(bindOffset) : 0;
}

AppDescriptor::RowSetBinding AppDescriptor::StartRowSet()
{
    CriticalSectionLock lock(GetLock());
    m_executionBindOffset = ReadBindOffset();
    return {GetHeader().GetBindType(), m_executionBindOffset};
}

SQLULEN AppDescriptor::GetArraySize()
{
    CriticalSectionLock lock(GetLock());
    return GetHeader().GetArraySize();
}

SQLINTEGER AppDescriptor::GetBindType()
{
    CriticalSectionLock lock(GetLock());
    return GetHeader().GetBindType();
}

SQLLEN* AppDescriptor::GetBindOffsetPtr()
{
    CriticalSectionLock lock(GetLock());
    return GetHeader().GetBindOffsetPtr();
}

SQLUSMALLINT* AppDescriptor::GetArrayStatusPtr()
{
    CriticalSectionLock lock(GetLock());
    return GetHeader().GetArrayStatusPtr();
}

ExplicitAppDescriptor::ExplicitAppDescriptor(SharedPtr<IMessageSource> in_messageSource, ILogger* in_log,
                                             Connection* in_parentConnection)
    : AppDescriptor(std::move(in_messageSource), in_log, true, &m_ownLock, in_parentConnection)
{
    GetHeader().SetAllocType(SQL_DESC_ALLOC_USER);
}

ExplicitAppDescriptor::~ExplicitAppDescriptor()
{
    std::set<IDescriptorDeleteListener*> listeners;
    {
        CriticalSectionLock lock(GetLock());
        listeners = m_listeners;
    }
    // A statement that cannot take its implicit descriptor back must not stop the others from doing so, nor
    // let its exception leave the destructor.
    for (IDescriptorDeleteListener* listener : listeners)
    {
        try
        {
            listener->DropDescriptor(this);
        }
        catch (...)
        {
            EXCEPTION_LOG_SWALLOW_EXCEPTIONS(GetLog(), "Velmo::ODBC", "ExplicitAppDescriptor",
                                             "~ExplicitAppDescriptor");
        }
    }
}

bool ExplicitAppDescriptor::IsExplicit()
{
    return true;
}

void ExplicitAppDescriptor::RegisterListener(IDescriptorDeleteListener* in_listener)
{
    CriticalSectionLock lock(GetLock());
    m_listeners.insert(in_listener);
}

void ExplicitAppDescriptor::UnregisterListener(IDescriptorDeleteListener* in_listener)
{
    CriticalSectionLock lock(GetLock());
    m_listeners.erase(in_listener);
}
} // namespace Velmo::ODBC
