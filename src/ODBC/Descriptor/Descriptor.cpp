#include "ODBC/Descriptor/Descriptor.h"

#include "DSI/IConnection.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/DescriptorHelper.h"
#include "ODBC/Driver/ODBCNameTables.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "ODBC/ODBCDiagnostics/OperationFrame.h"
#include "Support/Logging.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <algorithm>
#include <climits>
#include <functional>

namespace Velmo::ODBC
{
using namespace Support;

namespace
{
constexpr const char LOG_NAMESPACE[] = "Velmo::ODBC";
constexpr const char LOG_CLASS[] = "Descriptor";

// The type fields of a record, in the order a copy writes them.
constexpr SQLSMALLINT RECORD_TYPE_FIELDS[] = {SQL_DESC_CONCISE_TYPE,
                                              SQL_DESC_DATETIME_INTERVAL_CODE,
                                              SQL_DESC_DATETIME_INTERVAL_PRECISION,
                                              SQL_DESC_PRECISION,
                                              SQL_DESC_SCALE,
                                              SQL_DESC_LENGTH,
                                              SQL_DESC_OCTET_LENGTH};

// Runs a body that sets or copies fields: a type a record refuses is reported as HY021 with its key.
template <typename TBody> void RunReportingInvalidTypes(TBody&& in_body)
{
    try
    {
        in_body();
    }
    catch (const InvalidTypeException& e)
    {
        VELMO_THROW(ErrorException(DIAG_INCONSISTENT_DSCPTR_INFO, e.GetComponentId(), e.GetMessageKeyOrText(),
                                   e.GetMessageParams()));
    }
}

// Takes the locks of two descriptors in the order of the ODBC layer's locks (see Statement.h): a statement's
// lock (an implicit descriptor's) before an explicit descriptor's own, two of one kind in address order, so
// that copies in both directions at once cannot deadlock, nor a copy against a statement that uses an
// explicit descriptor; the same lock twice is entered twice (it is re-entrant).
class OrderedLocks
{
  public:
    OrderedLocks(Descriptor& io_first, Descriptor& io_second)
        : m_lower(IsBefore(io_first, io_second) ? io_first.GetLock() : io_second.GetLock()),
          m_upper(IsBefore(io_first, io_second) ? io_second.GetLock() : io_first.GetLock())
    {
    }

  private:
    static bool IsBefore(Descriptor& in_first, Descriptor& in_second)
    {
        const bool isFirstExplicit = in_first.IsExplicit();
        if (isFirstExplicit != in_second.IsExplicit())
            return !isFirstExplicit;
        return std::less<CriticalSection*>()(&in_first.GetLock(), &in_second.GetLock());
    }

    CriticalSectionLock m_lower;
    CriticalSectionLock m_upper;
};
} // namespace

Descriptor::Descriptor(SharedPtr<IMessageSource> in_messageSource, ILogger* in_log, CriticalSection* in_lock,
                       Connection* in_parentConnection)
    : m_diagMgr(std::move(in_messageSource), velmo_wstring::GetEmptyString(),
                velmo_wstring::GetEmptyString()),
      m_log(in_log), m_lock(in_lock), m_parentConnection(in_parentConnection)
{
    VELMO_ASSERT(in_lock);
    if (in_parentConnection)
    {
        m_diagMgr.SetODBCVersion(in_parentConnection->GetDiagManager().GetODBCVersion());
        m_diagMgr.SetLocale(in_parentConnection->GetDiagManager().GetLocale());
    }
}

Descriptor::~Descriptor() = default;

DSI::IConnection* Descriptor::GetDSIConnection()
{
    VELMO_ASSERT(m_parentConnection);
    return m_parentConnection->GetDSIConnection();
}

template <typename TBody>
SQLRETURN Descriptor::RunOperation(const char* in_functionName, SQLSMALLINT in_recNumber,
                                   std::uint32_t in_frameFlags, TBody&& in_body)
{
    ENTRANCE_LOG_SWALLOW_EXCEPTIONS(m_log, LOG_NAMESPACE, LOG_CLASS, in_functionName);
    return RunODBCOperation(
        m_diagMgr, m_log, LOG_CLASS, in_functionName, FRAME_CLEAR_DIAGNOSTICS | in_frameFlags,
        [&]() -> SQLRETURN
        {
            CriticalSectionLock lock(*m_lock);
            if (in_recNumber < 0)
            {
                VELMO_THROW(ErrorException(DIAG_INVALID_DSCPTR_INDEX, ODBC_ERROR, OdbcErrInvalidDescIndex,
                                           NumberParameter(in_recNumber)));
            }
            in_body();
            return SQL_SUCCESS;
        });
}

SQLRETURN Descriptor::SQLCopyDesc(Descriptor* in_source)
{
    ENTRANCE_LOG_SWALLOW_EXCEPTIONS(m_log, LOG_NAMESPACE, LOG_CLASS, "SQLCopyDesc");
    return RunODBCOperation(m_diagMgr, m_log, LOG_CLASS, "SQLCopyDesc", FRAME_CLEAR_DIAGNOSTICS,
                            [&]() -> SQLRETURN
                            {
                                VELMO_ASSERT(in_source);
                                OrderedLocks locks(*this, *in_source);
                                if (in_source != this)
                                    RunReportingInvalidTypes([&] { CopyDesc(in_source); });
                                return SQL_SUCCESS;
                            });
}

SQLRETURN Descriptor::SQLGetDescFieldW(SQLSMALLINT in_recNumber, SQLSMALLINT in_fieldIdentifier,
                                       SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                                       SQLINTEGER* out_stringLength)
{
    INFO_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "SQLGetDescFieldW", "FieldIdentifier: %s (%d)",
             GetDescFieldName(in_fieldIdentifier), static_cast<int>(in_fieldIdentifier));
    return RunOperation("SQLGetDescFieldW", in_recNumber, FRAME_NO_DATA,
                        [&]
                        {
                            GetField(&m_diagMgr, in_recNumber, in_fieldIdentifier, out_value, in_bufferLength,
                                     out_stringLength, false);
                        });
}

SQLRETURN Descriptor::SQLSetDescFieldW(SQLSMALLINT in_recNumber, SQLSMALLINT in_fieldIdentifier,
                                       SQLPOINTER in_value, SQLINTEGER in_bufferLength)
{
    INFO_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "SQLSetDescFieldW", "FieldIdentifier: %s (%d)",
             GetDescFieldName(in_fieldIdentifier), static_cast<int>(in_fieldIdentifier));
    return RunOperation(
        "SQLSetDescFieldW", in_recNumber, FRAME_NONE,
        [&]
        {
            RunReportingInvalidTypes(
                [&] { SetDescField(in_recNumber, in_fieldIdentifier, in_value, in_bufferLength); });
        });
}

SQLRETURN Descriptor::SQLGetDescRecW(SQLSMALLINT in_recNumber, SQLWCHAR* out_name,
                                     SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength,
                                     SQLSMALLINT* out_type, SQLSMALLINT* out_subType, SQLLEN* out_length,
                                     SQLSMALLINT* out_precision, SQLSMALLINT* out_scale,
                                     SQLSMALLINT* out_nullable)
{
    return RunOperation("SQLGetDescRecW", in_recNumber, FRAME_NO_DATA,
                        [&]
                        {
                            GetRecord(&m_diagMgr, in_recNumber, out_name, in_bufferLength, out_stringLength,
                                      out_type, out_subType, out_length, out_precision, out_scale,
                                      out_nullable);
                        });
}

SQLRETURN Descriptor::SQLSetDescRec(SQLSMALLINT in_recNumber, SQLSMALLINT in_type, SQLSMALLINT in_subType,
                                    SQLLEN in_length, SQLSMALLINT in_precision, SQLSMALLINT in_scale,
                                    SQLPOINTER in_data, SQLLEN* in_stringLength, SQLLEN* in_indicator)
{
    return RunOperation("SQLSetDescRec", in_recNumber, FRAME_NONE,
                        [&]
                        {
                            RunReportingInvalidTypes(
                                [&]
                                {
                                    SetRecord(in_recNumber, in_type, in_subType, in_length, in_precision,
                                              in_scale, in_data, in_stringLength, in_indicator);
                                });
                        });
}

void Descriptor::GetHeaderField(SQLSMALLINT in_fieldIdentifier, SQLPOINTER out_value,
                                SQLINTEGER* out_stringLength)
{
    if (!IsHeaderField(in_fieldIdentifier))
        ThrowODBCInternalException(
            ODBCInternalException(OdbcErrDescFieldNotSupported, NumberParameter(in_fieldIdentifier)));
    GetField(nullptr, 0, in_fieldIdentifier, out_value, 0, out_stringLength, false);
}

void Descriptor::SetHeaderField(SQLSMALLINT in_fieldIdentifier, SQLPOINTER in_value)
{
    if (!IsHeaderField(in_fieldIdentifier))
        ThrowInvalidFieldIdent(in_fieldIdentifier);
    SetField(0, in_fieldIdentifier, in_value, 0);
}

void Descriptor::GetNonStringField(SQLSMALLINT in_recNumber, SQLSMALLINT in_fieldIdentifier,
                                   SQLPOINTER out_value)
{
    CriticalSectionLock lock(*m_lock);
    if (!out_value)
        ThrowODBCInternalException(ODBCInternalException(OdbcErrInvalidOutputBuff));
    if (DescriptorHelper::IsStringField(in_fieldIdentifier))
        ThrowODBCInternalException(ODBCInternalException(OdbcErrCannotGetStrDescFieldInNonStrMethod,
                                                         NumberParameter(in_fieldIdentifier)));
    GetField(nullptr, in_recNumber, in_fieldIdentifier, out_value, 0, nullptr, false);
}

void Descriptor::CopyHeaderCount(Descriptor* in_source)
{
    SQLSMALLINT count = 0;
    try
    {
        in_source->GetHeaderField(SQL_DESC_COUNT, &count, nullptr);
    }
    catch (const NoDataException&)
    {
        // An implementation row descriptor of a result without columns answers its count with "no data".
        count = 0;
    }
    SQLUSMALLINT* arrayStatusPtr = nullptr;
    in_source->GetHeaderField(SQL_DESC_ARRAY_STATUS_PTR, &arrayStatusPtr, nullptr);
    m_header.SetCount(static_cast<std::uint16_t>(count));
    m_header.SetArrayStatusPtr(arrayStatusPtr);
}

bool Descriptor::CopyField(Descriptor* in_source, SQLSMALLINT in_sourceRecord, SQLSMALLINT in_targetRecord,
                           SQLSMALLINT in_fieldIdentifier)
{
    DescriptorHelper::FieldValue value{};
    try
    {
        in_source->GetNonStringField(in_sourceRecord, in_fieldIdentifier, &value);
    }
    catch (const ErrorException& e)
    {
        if (!IsMissingField(e))
            throw;
        return false;
    }
    const bool isPointer = DESC_FIELD_POINTER == DescriptorFieldTypes::GetFixedFieldType(in_fieldIdentifier);
    SetField(in_targetRecord, in_fieldIdentifier, isPointer ? value.m_pointer : &value, 0);
    return true;
}

void Descriptor::CopyRecordType(Descriptor* in_source, SQLSMALLINT in_sourceRecord,
                                SQLSMALLINT in_targetRecord)
{
    for (const SQLSMALLINT field : RECORD_TYPE_FIELDS)
    {
        DescriptorHelper::FieldValue value{};
        in_source->GetNonStringField(in_sourceRecord, field, &value);
        SetField(in_targetRecord, field, &value, 0);
    }
}

bool Descriptor::IsExplicit()
{
    return false;
}

void Descriptor::RegisterListener(IDescriptorDeleteListener*)
{
    ThrowODBCInternalException(ODBCInternalException(OdbcErrCannotAssocNonExpDescWithDeleteListener));
}

void Descriptor::UnregisterListener(IDescriptorDeleteListener*)
{
    ThrowODBCInternalException(ODBCInternalException(OdbcErrCannotAssocNonExpDescWithDeleteListener));
}

void Descriptor::DropRecord(SQLSMALLINT)
{
    ThrowODBCInternalException(ODBCInternalException(OdbcErrCannotDropRecOfImplRowDesc));
}

void Descriptor::SetDescField(SQLSMALLINT in_recNumber, SQLSMALLINT in_fieldIdentifier, SQLPOINTER in_value,
                              SQLINTEGER in_bufferLength)
{
    RejectReadOnlyField(in_fieldIdentifier);
    const DescFieldType type = DescriptorHelper::MapToDescFieldType(in_fieldIdentifier, GetDSIConnection());
    DescriptorHelper::FieldValue value{};
    SetField(in_recNumber, in_fieldIdentifier,
             DescriptorHelper::ToFieldArgument(in_fieldIdentifier, type, in_value, value), in_bufferLength);
}

void Descriptor::ReadRecordFields(IWarningListener* in_diagnostics, SQLSMALLINT in_recNumber,
                                  SQLWCHAR* out_name, SQLSMALLINT in_bufferLength,
                                  SQLSMALLINT* out_stringLength, SQLSMALLINT* out_type,
                                  SQLSMALLINT* out_subType, SQLLEN* out_length, SQLSMALLINT* out_precision,
                                  SQLSMALLINT* out_scale, SQLSMALLINT* out_nullable)
{
    if (out_name || out_stringLength)
    {
        SQLINTEGER nameLength = 0;
        GetField(in_diagnostics, in_recNumber, SQL_DESC_NAME, out_name, in_bufferLength, &nameLength, true);
        if (out_stringLength)
            *out_stringLength = static_cast<SQLSMALLINT>(std::min<SQLINTEGER>(nameLength, SHRT_MAX));
    }
    const struct
    {
        SQLSMALLINT m_field;
        SQLPOINTER m_output;
    } outputs[] = {{SQL_DESC_TYPE, out_type},           {SQL_DESC_DATETIME_INTERVAL_CODE, out_subType},
                   {SQL_DESC_OCTET_LENGTH, out_length}, {SQL_DESC_PRECISION, out_precision},
                   {SQL_DESC_SCALE, out_scale},         {SQL_DESC_NULLABLE, out_nullable}};
    for (const auto& output : outputs)
    {
        if (output.m_output)
            GetField(in_diagnostics, in_recNumber, output.m_field, output.m_output, 0, nullptr, false);
    }
}

void Descriptor::WriteRecordFields(SQLSMALLINT in_recNumber, SQLSMALLINT in_type, SQLSMALLINT in_subType,
                                   SQLLEN in_length, SQLSMALLINT in_precision, SQLSMALLINT in_scale,
                                   SQLPOINTER in_data, SQLLEN* in_stringLength, SQLLEN* in_indicator,
                                   bool in_hasLengthPointers)
{
    DescriptorHelper::FieldValue value{};
    switch (in_type)
    {
    case SQL_DATETIME:
        value.m_int16 = DescriptorHelper::GetConciseTypeFromDatetimeSubcode(in_subType);
        SetField(in_recNumber, SQL_DESC_CONCISE_TYPE, &value, 0);
        break;
    case SQL_INTERVAL:
        value.m_int16 = DescriptorHelper::GetConciseTypeFromIntervalSubcode(in_subType);
        SetField(in_recNumber, SQL_DESC_CONCISE_TYPE, &value, 0);
        break;
    default:
        value.m_int16 = in_type;
        SetField(in_recNumber, SQL_DESC_TYPE, &value, 0);
        break;
    }
    value.m_len = in_length;
    SetField(in_recNumber, SQL_DESC_OCTET_LENGTH, &value, 0);
    value.m_int16 = in_precision;
    SetField(in_recNumber, SQL_DESC_PRECISION, &value, 0);
    value.m_int16 = in_scale;
    SetField(in_recNumber, SQL_DESC_SCALE, &value, 0);
    if (in_hasLengthPointers)
    {
        SetField(in_recNumber, SQL_DESC_OCTET_LENGTH_PTR, in_stringLength, 0);
        SetField(in_recNumber, SQL_DESC_INDICATOR_PTR, in_indicator, 0);
    }
    SetField(in_recNumber, SQL_DESC_DATA_PTR, in_data, 0);
}

void Descriptor::ThrowBookmarkNotSupported()
{
    VELMO_THROW(ErrorException(DIAG_INVALID_DSCPTR_INDEX, ODBC_ERROR, OdbcErrBookmarkColumnNotSupported));
}

void Descriptor::ThrowInvalidFieldIdent(SQLSMALLINT in_fieldIdentifier)
{
    VELMO_THROW(ErrorException(DIAG_INVALID_DSCPTR_FIELD_IDENT, ODBC_ERROR, OdbcErrInvalidDescFieldIdent,
                               NumberParameter(in_fieldIdentifier)));
}

bool Descriptor::IsMissingField(const ErrorException& in_exception)
{
    return DIAG_INVALID_DSCPTR_FIELD_IDENT == in_exception.GetDiagState();
}
} // namespace Velmo::ODBC
