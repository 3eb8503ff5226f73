#include "ODBC/Descriptor/ImplRowDescriptor.h"

#include "DSI/Client/IColumn.h"
#include "DSI/DSIConnProperties.h"
#include "DSI/IConnection.h"
#include "DSI/ODBCSemantics.h"
#include "ODBC/Attributes/StatementAttributes.h"
#include "ODBC/Descriptor/DescriptorHelper.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "ODBC/Statement/Statement.h"
#include "Support/NumberConverter.h"
#include "Support/PlatformAbstraction/EncodingInfo.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace Velmo::ODBC
{
using namespace Support;

namespace
{
// The fields GetRecordField answers from a column.
constexpr SQLSMALLINT RECORD_FIELDS[] = {SQL_DESC_CONCISE_TYPE,
                                         SQL_DESC_TYPE,
                                         SQL_DESC_DATETIME_INTERVAL_CODE,
                                         SQL_COLUMN_LENGTH,
                                         SQL_DESC_OCTET_LENGTH,
                                         SQL_COLUMN_PRECISION,
                                         SQL_DESC_DATETIME_INTERVAL_PRECISION,
                                         SQL_DESC_LENGTH,
                                         SQL_DESC_PRECISION,
                                         SQL_COLUMN_SCALE,
                                         SQL_DESC_SCALE,
                                         SQL_DESC_DISPLAY_SIZE,
                                         SQL_DESC_UNSIGNED,
                                         SQL_DESC_FIXED_PREC_SCALE,
                                         SQL_DESC_UPDATABLE,
                                         SQL_DESC_AUTO_UNIQUE_VALUE,
                                         SQL_DESC_CASE_SENSITIVE,
                                         SQL_DESC_SEARCHABLE,
                                         SQL_DESC_TYPE_NAME,
                                         SQL_DESC_LITERAL_PREFIX,
                                         SQL_DESC_LITERAL_SUFFIX,
                                         SQL_DESC_LOCAL_TYPE_NAME,
                                         SQL_DESC_TABLE_NAME,
                                         SQL_DESC_SCHEMA_NAME,
                                         SQL_DESC_CATALOG_NAME,
                                         SQL_DESC_LABEL,
                                         SQL_DESC_BASE_COLUMN_NAME,
                                         SQL_DESC_BASE_TABLE_NAME,
                                         SQL_DESC_NUM_PREC_RADIX,
                                         SQL_DESC_NULLABLE,
                                         SQL_DESC_NAME,
                                         SQL_DESC_UNNAMED,
                                         DescriptorFieldTypes::SQL_DESC_DATA_SOURCE_TYPE,
                                         DescriptorFieldTypes::SQL_DESC_ENCODING_TYPE,
                                         DescriptorFieldTypes::SQL_DESC_TYPE_CATEGORY};

// The application-side fields an implementation row descriptor does not have.
constexpr SQLSMALLINT APPLICATION_HEADER_FIELDS[] = {SQL_DESC_ARRAY_SIZE, SQL_DESC_BIND_OFFSET_PTR,
                                                     SQL_DESC_BIND_TYPE};

// A column attribute of an enumerated kind, refused when the column reports a value outside it.
std::int64_t CheckEnumerated(std::int64_t in_value, std::int64_t in_highest, const char16_t* in_fieldName)
{
    if ((in_value < 0) || (in_value > in_highest))
    {
        ThrowODBCInternalException(ODBCInternalException(
            OdbcErrDescFieldValueNotSupported,
            {velmo_wstring(in_fieldName), NumberConverter::ConvertInt64ToWString(in_value)}));
    }
    return in_value;
}

// A length for an application's SQLLEN: SQL_NO_TOTAL when it does not fit.
std::int64_t ToReportedLength(std::uint64_t in_length)
{
    return (in_length > static_cast<std::uint64_t>(std::numeric_limits<SQLLEN>::max()))
               ? SQL_NO_TOTAL
               : static_cast<std::int64_t>(in_length);
}
} // namespace

ImplRowDescriptor::ImplRowDescriptor(SharedPtr<IMessageSource> in_messageSource, ILogger* in_log,
                                     CriticalSection* in_lock, Connection* in_parentConnection,
                                     Statement* in_statement)
    : Descriptor(std::move(in_messageSource), in_log, in_lock, in_parentConnection), m_statement(in_statement)
{
    GetHeader().SetAllocType(SQL_DESC_ALLOC_AUTO);
}

ImplRowDescriptor::~ImplRowDescriptor() = default;

void ImplRowDescriptor::SetColumns(DSI::IColumns* in_columns)
{
    CriticalSectionLock lock(GetLock());
    m_columns = in_columns;
    m_isPopulated = true;
    GetHeader().SetCount(in_columns ? in_columns->GetColumnCount() : 0);
}

void ImplRowDescriptor::ClearColumns()
{
    CriticalSectionLock lock(GetLock());
    m_columns = nullptr;
    m_isPopulated = false;
    GetHeader().SetCount(0);
}

bool ImplRowDescriptor::IsPopulated()
{
    CriticalSectionLock lock(GetLock());
    return m_isPopulated;
}

DSI::IColumn* ImplRowDescriptor::GetColumn(std::uint16_t in_column)
{
    CriticalSectionLock lock(GetLock());
    if ((0 == in_column) || (in_column > GetHeader().GetCount()) || !m_columns)
        VELMO_THROW(NoDataException(OdbcErrDescRecNotFound));
    return m_columns->GetColumn(static_cast<std::uint16_t>(in_column - 1));
}

void ImplRowDescriptor::CheckPopulated()
{
    if (!m_isPopulated)
        VELMO_THROW(ErrorException(DIAG_STMT_NOT_PREPARED, ODBC_ERROR, OdbcErrStmtNotPrep));
}

bool ImplRowDescriptor::AreBookmarksInUse()
{
    if (!m_statement)
        return false;
    const AttributeData* useBookmarks =
        m_statement->GetAttributes()->GetAttributeData(SQL_ATTR_USE_BOOKMARKS);
    return useBookmarks && (SQL_UB_OFF != useBookmarks->GetUIntNativeValue());
}

void ImplRowDescriptor::GetField(IWarningListener* in_diagnostics, SQLSMALLINT in_recNumber,
                                 SQLSMALLINT in_fieldIdentifier, SQLPOINTER out_value,
                                 SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength,
                                 bool in_isLengthInChars)
{
    CriticalSectionLock lock(GetLock());
    if (SQL_DESC_COUNT == in_fieldIdentifier)
    {
        CheckPopulated();
        if (0 == GetHeader().GetCount())
            VELMO_THROW(NoDataException(OdbcErrInvalidDescCount));
        GetHeader().GetField(in_fieldIdentifier, out_value, out_stringLength);
        return;
    }
    if (IsHeaderField(in_fieldIdentifier))
    {
        GetHeader().GetField(in_fieldIdentifier, out_value, out_stringLength);
        return;
    }
    if (DescriptorHelper::IsOneOf(APPLICATION_HEADER_FIELDS, in_fieldIdentifier))
        ThrowInvalidFieldIdent(in_fieldIdentifier);
    const std::uint16_t recNumber = static_cast<std::uint16_t>(in_recNumber);
    if (DescriptorHelper::IsOneOf(RECORD_FIELDS, in_fieldIdentifier))
    {
        CheckPopulated();
        if (0 == recNumber)
        {
            if (AreBookmarksInUse())
                ThrowODBCInternalException(ODBCInternalException(OdbcErrBookmarkColumnNotSupported));
            ThrowBookmarkNotSupported();
        }
        GetRecordField(in_diagnostics, GetColumn(recNumber), in_fieldIdentifier, out_value, in_bufferLength,
                       out_stringLength, in_isLengthInChars);
        return;
    }
    SqlTypeMetadata* metadata = GetColumn(recNumber)->GetTypeMetadata();
    if (0 == metadata->GetFieldSet().count(in_fieldIdentifier))
        ThrowInvalidFieldIdent(in_fieldIdentifier);
    VELMO_ASSERT(!in_isLengthInChars);
    const AttributeData* value = metadata->GetField(in_fieldIdentifier);
    if (!value)
        VELMO_THROW(NoDataException(OdbcErrInvalidDescFieldIdent));
    Attributes::ExtractAttrData(in_diagnostics, value, in_bufferLength, out_value, out_stringLength);
}

void ImplRowDescriptor::GetRecordField(IWarningListener* in_diagnostics, DSI::IColumn* in_column,
                                       SQLSMALLINT in_fieldIdentifier, SQLPOINTER out_value,
                                       SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength,
                                       bool in_isLengthInChars)
{
    VELMO_ASSERT(in_column);
    const SqlTypeMetadata* metadata = in_column->GetTypeMetadata();
    const SQLSMALLINT sqlType = metadata->GetSqlType();
    const std::uint64_t columnSize = in_column->GetColumnSize();
    const bool isLengthKnown = Driver::GetDriverUnlocked()->GetSemantics()->IsLengthReported(metadata);
    const auto writeString = [&](const velmo_wstring& in_text)
    {
        DescriptorHelper::ExtractStringField(in_diagnostics, in_text, in_bufferLength, out_value,
                                             out_stringLength, in_isLengthInChars);
    };
    std::int64_t value = 0;
    switch (in_fieldIdentifier)
    {
    case SQL_DESC_CONCISE_TYPE:
        value = DescriptorHelper::AdaptConciseTypeWithOdbcVersion(sqlType, GetDiagManager().GetODBCVersion());
        break;
    case SQL_DESC_TYPE:
        value = DescriptorHelper::GetVerboseType(sqlType);
        break;
    case SQL_DESC_DATETIME_INTERVAL_CODE:
        value = DescriptorHelper::GetDatetimeIntervalCode(sqlType);
        break;
    case SQL_COLUMN_LENGTH:
    case SQL_DESC_OCTET_LENGTH:
        if (!isLengthKnown)
        {
            value = SQL_NO_TOTAL;
        }
        else if (metadata->IsAnyCharacterType())
        {
            // The bytes the column's values take in the encoding of its default C type.
            const bool isNarrow =
                SQL_C_CHAR == TypeConversionInfo::GetODBCTypeForTDWType(
                                  TypeConversionInfo::GetCDefaultType(metadata->GetTDWType()));
            const EncodingType encoding =
                isNarrow
                    ? static_cast<EncodingType>(
                          GetDSIConnection()->GetProperty(DSI::DSI_CONN_APP_CHAR_ENCODING)->GetInt16Value())
                    : velmo_wstring::GetDriverManagerEncoding();
            const std::uint64_t maxBytes = EncodingInfo::GetMaxBytesInCodePoint(encoding);
            value = (columnSize > static_cast<std::uint64_t>(std::numeric_limits<SQLLEN>::max()) / maxBytes)
                        ? SQL_NO_TOTAL
                        : static_cast<std::int64_t>(columnSize * maxBytes);
        }
        else
        {
            value = metadata->IsBinaryType() ? ToReportedLength(columnSize) : metadata->GetOctetLength();
        }
        break;
    case SQL_COLUMN_PRECISION:
    case SQL_DESC_DATETIME_INTERVAL_PRECISION:
        if (metadata->IsExactNumericType())
            value = metadata->GetPrecision();
        else if (metadata->IsIntervalType())
            value = metadata->GetLengthOrIntervalPrecision();
        else
            value = DescriptorHelper::ClampToInt32(columnSize);
        break;
    case SQL_DESC_LENGTH:
        if (isLengthKnown)
            value = metadata->IsExactNumericType() ? metadata->GetPrecision() : ToReportedLength(columnSize);
        break;
    case SQL_DESC_PRECISION:
        if (metadata->IsApproximateNumericType() || metadata->IsExactNumericType() ||
            metadata->IsIntervalType() || metadata->IsDateTimeType())
            value = metadata->GetPrecision();
        else if (isLengthKnown && (columnSize < 32768))
            value = static_cast<std::int64_t>(columnSize);
        break;
    case SQL_COLUMN_SCALE:
    case SQL_DESC_SCALE:
        value = (metadata->IsIntervalType() ||
                 GetDSIConnection()->GetDataTypeUtilities()->IsTimeOrTimestampType(sqlType))
                    ? metadata->GetPrecision()
                    : metadata->GetScale();
        break;
    case SQL_DESC_DISPLAY_SIZE:
        value = isLengthKnown ? static_cast<std::int64_t>(
                                    metadata->GetDisplaySize(DescriptorHelper::ClampToUInt32(columnSize)))
                              : SQL_NO_TOTAL;
        break;
    case SQL_DESC_UNSIGNED:
        value = metadata->IsUnsigned() ? SQL_TRUE : SQL_FALSE;
        break;
    case SQL_DESC_FIXED_PREC_SCALE:
        value = metadata->IsFixedPrecScale() ? SQL_TRUE : SQL_FALSE;
        break;
    case SQL_DESC_UPDATABLE:
        value = CheckEnumerated(in_column->GetUpdatable(), SQL_ATTR_READWRITE_UNKNOWN, u"SQL_DESC_UPDATABLE");
        break;
    case SQL_DESC_AUTO_UNIQUE_VALUE:
        value = in_column->IsAutoUnique() ? SQL_TRUE : SQL_FALSE;
        break;
    case SQL_DESC_CASE_SENSITIVE:
        value = in_column->IsCaseSensitive() ? SQL_TRUE : SQL_FALSE;
        break;
    case SQL_DESC_SEARCHABLE:
        value = CheckEnumerated(in_column->GetSearchable(), SQL_PRED_SEARCHABLE, u"SQL_DESC_SEARCHABLE");
        break;
    case SQL_DESC_NULLABLE:
        value = CheckEnumerated(in_column->GetNullable(), SQL_NULLABLE_UNKNOWN, u"SQL_DESC_NULLABLE");
        break;
    case SQL_DESC_NUM_PREC_RADIX:
        value = metadata->GetNumPrecRadix();
        break;
    case SQL_DESC_UNNAMED:
        value = in_column->IsUnnamed() ? SQL_UNNAMED : SQL_NAMED;
        break;
    case DescriptorFieldTypes::SQL_DESC_DATA_SOURCE_TYPE:
        value = metadata->GetDataSourceType();
        break;
    case DescriptorFieldTypes::SQL_DESC_ENCODING_TYPE:
        value = metadata->GetEncoding();
        break;
    case DescriptorFieldTypes::SQL_DESC_TYPE_CATEGORY:
        value = metadata->GetTypeCategory();
        break;
    case SQL_DESC_TYPE_NAME:
        writeString(metadata->GetTypeName());
        return;
    case SQL_DESC_LITERAL_PREFIX:
        writeString(metadata->GetLiteralPrefix());
        return;
    case SQL_DESC_LITERAL_SUFFIX:
        writeString(metadata->GetLiteralSuffix());
        return;
    case SQL_DESC_LOCAL_TYPE_NAME:
        writeString(metadata->GetLocalTypeName());
        return;
    case SQL_DESC_TABLE_NAME:
        writeString(in_column->GetTableName());
        return;
    case SQL_DESC_SCHEMA_NAME:
        writeString(in_column->GetSchemaName());
        return;
    case SQL_DESC_CATALOG_NAME:
        writeString(in_column->GetCatalogName());
        return;
    case SQL_DESC_LABEL:
        writeString(in_column->GetLabel());
        return;
    case SQL_DESC_BASE_COLUMN_NAME:
        writeString(in_column->GetBaseColumnName());
        return;
    case SQL_DESC_BASE_TABLE_NAME:
        writeString(in_column->GetBaseTableName());
        return;
    case SQL_DESC_NAME:
        writeString(in_column->IsUnnamed() ? velmo_wstring::GetEmptyString() : in_column->GetName());
        return;
    default:
        ThrowODBCInternalException(
            ODBCInternalException(OdbcErrInvalidDescFieldIdent, NumberParameter(in_fieldIdentifier)));
    }
    DescriptorHelper::WriteFieldValue(in_fieldIdentifier, value, out_value, out_stringLength);
}

void ImplRowDescriptor::SetField(SQLSMALLINT, SQLSMALLINT in_fieldIdentifier, SQLPOINTER in_value, SQLINTEGER)
{
    CriticalSectionLock lock(GetLock());
    if (!IsHeaderField(in_fieldIdentifier))
        ThrowODBCInternalException(
            ODBCInternalException(OdbcErrDescFieldNotSupported, NumberParameter(in_fieldIdentifier)));
    GetHeader().SetField(in_fieldIdentifier, in_value);
}

bool ImplRowDescriptor::HasRecord(SQLSMALLINT in_recNumber)
{
    CriticalSectionLock lock(GetLock());
    return (in_recNumber >= 1) && (in_recNumber <= GetHeader().GetCount());
}

void ImplRowDescriptor::CopyDesc(Descriptor*)
{
    VELMO_THROW(ErrorException(DIAG_CANT_MODIFY_ROW_DSCPTR, ODBC_ERROR, OdbcErrCannotModImpRowDesc));
}

void ImplRowDescriptor::GetRecord(IWarningListener* in_diagnostics, SQLSMALLINT in_recNumber,
                                  SQLWCHAR* out_name, SQLSMALLINT in_bufferLength,
                                  SQLSMALLINT* out_stringLength, SQLSMALLINT* out_type,
                                  SQLSMALLINT* out_subType, SQLLEN* out_length, SQLSMALLINT* out_precision,
                                  SQLSMALLINT* out_scale, SQLSMALLINT* out_nullable)
{
    CriticalSectionLock lock(GetLock());
    if (0 == in_recNumber)
        ThrowBookmarkNotSupported();
    CheckPopulated();
    ReadRecordFields(in_diagnostics, in_recNumber, out_name, in_bufferLength, out_stringLength, out_type,
                     out_subType, out_length, out_precision, out_scale, out_nullable);
}

void ImplRowDescriptor::SetRecord(SQLSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLLEN, SQLSMALLINT, SQLSMALLINT,
                                  SQLPOINTER, SQLLEN*, SQLLEN*)
{
    VELMO_THROW(ErrorException(DIAG_CANT_MODIFY_ROW_DSCPTR, ODBC_ERROR, OdbcErrCannotModImpRowDesc));
}

void ImplRowDescriptor::RejectReadOnlyField(SQLSMALLINT in_fieldIdentifier)
{
    if ((SQL_DESC_ARRAY_STATUS_PTR != in_fieldIdentifier) &&
        (SQL_DESC_ROWS_PROCESSED_PTR != in_fieldIdentifier))
        VELMO_THROW(ErrorException(DIAG_CANT_MODIFY_ROW_DSCPTR, ODBC_ERROR, OdbcErrCannotModImpRowDesc));
}

bool ImplRowDescriptor::IsHeaderField(SQLSMALLINT in_fieldIdentifier)
{
    return DescriptorHelper::IsOneOf(DescriptorHelper::IMPLEMENTATION_HEADER_FIELDS, in_fieldIdentifier);
}

SQLULEN* ImplRowDescriptor::GetRowsProcessedPtr()
{
    CriticalSectionLock lock(GetLock());
    return GetHeader().GetRowsProcessedPtr();
}

SQLUSMALLINT* ImplRowDescriptor::GetArrayStatusPtr()
{
    CriticalSectionLock lock(GetLock());
    return GetHeader().GetArrayStatusPtr();
}

ImplRowDescriptor::FetchCells ImplRowDescriptor::GetFetchCells()
{
    CriticalSectionLock lock(GetLock());
    return {GetHeader().GetArrayStatusPtr(), GetHeader().GetRowsProcessedPtr()};
}
} // namespace Velmo::ODBC
