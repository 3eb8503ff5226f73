#include "ODBC/Statement/StatementState.h"

#include "DSI/Client/IColumn.h"
#include "DSI/Client/IDataEngine.h"
#include "DSI/Client/IResult.h"
#include "DSI/DSIDriverProperties.h"
#include "DSI/DSIDriverSingleton.h"
#include "DSI/IDriver.h"
#include "DSI/ODBCSemantics.h"
#include "ODBC/CatalogFunctions/CatalogFunctionInfo.h"
#include "ODBC/CatalogFunctions/CatalogFunctionUtilities.h"
#include "ODBC/Descriptor/DescriptorHelper.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/Statement/StatementStateAllocated.h"
#include "ODBC/Statement/StatementStateCursor.h"
#include "ODBC/Statement/StatementStateExecuted.h"
#include "ODBC/Statement/StatementStateNeedData.h"
#include "ODBC/Statement/StatementStatePrepared.h"
#include "Support/Exceptions/NumberCast.h"
#include "DSI/IConnection.h"
#include "DSI/IStatement.h"
#include "ODBC/Attributes/StatementAttributes.h"
#include "ODBC/CInterface/CInterfaceUtilities.h"
#include "ODBC/CInterface/VelmoWStringHelper.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/AppDescriptorRecord.h"
#include "ODBC/Descriptor/ImplParamDescriptor.h"
#include "ODBC/Descriptor/ImplRowDescriptor.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "ODBC/ODBCDiagnostics/OperationFrame.h"
#include "ODBC/QueryManager/QueryExecutor.h"
#include "ODBC/QueryManager/QueryManager.h"
#include "ODBC/Statement/Statement.h"
#include "Support/Logging.h"
#include "Support/NumberConverter.h"
#include "Support/PlatformAbstraction/CriticalSectionLock.h"
#include "Support/PlatformAbstraction/ODBCStringConverter.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeDefaults.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"
#include "ODBC/Descriptor/ImplParamDescriptorRecord.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <limits>

namespace Velmo::ODBC
{
using namespace Support;

namespace
{
constexpr const char LOG_NAMESPACE[] = "Velmo::ODBC";
constexpr const char LOG_CLASS[] = "StatementState";

// SQL_DESC_COUNT 0: every record of the descriptor goes.
void EmptyDescriptor(Descriptor* io_descriptor)
{
    CriticalSectionLock lock(io_descriptor->GetLock());
    SQLSMALLINT count = 0;
    io_descriptor->SetHeaderField(SQL_DESC_COUNT, &count);
}

// A text information value of the connection; empty when the connection has none.
velmo_wstring GetTextInfo(Connection* in_connection, SQLUSMALLINT in_infoType)
{
    const DSI::ConnectionValueRef value = in_connection->GetInfo(in_infoType);
    return (nullptr == value) ? velmo_wstring(u"") : value->GetWStringValue();
}

bool IsArgument(const std::vector<Variant>& in_arguments, std::size_t in_index, std::u16string_view in_text)
{
    const velmo_wstring& value = in_arguments[in_index].GetWStringValue();
    return !value.IsNull() && (std::u16string_view(value.GetConstBuffer(),
                                                   static_cast<std::size_t>(value.GetLength())) == in_text);
}

// The intervals that have a seconds field, whose precision is the fraction's.
bool IsIntervalWithSeconds(SQLSMALLINT in_type)
{
    switch (in_type)
    {
    case SQL_INTERVAL_SECOND:
    case SQL_INTERVAL_DAY_TO_SECOND:
    case SQL_INTERVAL_HOUR_TO_SECOND:
    case SQL_INTERVAL_MINUTE_TO_SECOND:
        return true;
    default:
        return false;
    }
}

bool IsApproximateNumeric(SQLSMALLINT in_type)
{
    return (SQL_FLOAT == in_type) || (SQL_REAL == in_type) || (SQL_DOUBLE == in_type);
}

bool IsTimeOrTimestamp(SQLSMALLINT in_type)
{
    return (SQL_TIME == in_type) || (SQL_TIMESTAMP == in_type) || (SQL_TYPE_TIME == in_type) ||
           (SQL_TYPE_TIMESTAMP == in_type);
}

bool IsApproximateSizePrecision()
{
    const AttributeData* value =
        DSI::DSIDriverSingleton::GetInstance()->GetProperty(DSI::DSI_DRIVER_APPROXIMATE_SIZE_IS_PRECISION);
    return (nullptr != value) && (1 == value->GetUInt32Value());
}

// The size SQLDescribeCol and SQLDescribeParam report: the precision of an approximate numeric type (0 for
// SQL_NO_TOTAL) when the driver counts its size in digits, else the length. in_read reads a field.
template <typename TRead> void ReadDescribedSize(SQLSMALLINT in_type, TRead&& in_read, SQLULEN* out_size)
{
    if (IsApproximateNumeric(in_type) && IsApproximateSizePrecision())
    {
        SQLSMALLINT precision = 0;
        in_read(SQL_DESC_PRECISION, &precision);
        *out_size = (SQL_NO_TOTAL == precision) ? 0 : static_cast<SQLULEN>(precision);
    }
    else
    {
        in_read(SQL_DESC_LENGTH, out_size);
    }
}

// The IRD's column; 07009 "InvalidDescIndex" past the last.
DSI::IColumn* GetDescribedColumn(ImplRowDescriptor* in_ird, SQLUSMALLINT in_columnNumber)
{
    try
    {
        return in_ird->GetColumn(in_columnNumber);
    }
    catch (const NoDataException&)
    {
        VELMO_THROW(ErrorException(DIAG_INVALID_DSCPTR_INDEX, ODBC_ERROR, OdbcErrInvalidDescIndex,
                                   NumberParameter(in_columnNumber)));
    }
}

// The number of result columns the IRD describes; 0 when it describes none (the IRD's own COUNT field
// refuses a count of 0 as "InvalidDescCount").
SQLSMALLINT GetResultColumnCount(ImplRowDescriptor* in_ird)
{
    CriticalSectionLock lock(in_ird->GetLock());
    if (!in_ird->IsPopulated())
        return 0;
    SQLSMALLINT count = 0;
    try
    {
        in_ird->GetHeaderField(SQL_DESC_COUNT, &count, nullptr);
    }
    catch (const NoDataException&)
    {
        return 0;
    }
    return count;
}

// An information value of the connection as an unsigned 16-bit number; 0 when the connection has none.
std::uint16_t GetUInt16Info(Connection* in_connection, SQLUSMALLINT in_infoType)
{
    const DSI::ConnectionValueRef value = in_connection->GetInfo(in_infoType);
    return (nullptr == value) ? 0 : value->GetUInt16Value();
}
} // namespace

StatementState::StatementState(Statement& io_statement, bool in_hasCursor)
    : m_statement(io_statement), m_hasCursor(in_hasCursor)
{
}

StatementState::~StatementState() = default;

bool StatementState::IsNeedDataState()
{
    return false;
}

void StatementState::ThrowFunctionSequenceError()
{
    VELMO_THROW(ErrorException(DIAG_FUNC_SQNCE_ERR, ODBC_ERROR, OdbcErrFuncSeqErr));
}

void StatementState::ThrowNullArgument(const char16_t* in_argument)
{
    VELMO_THROW(ErrorException(DIAG_INVALID_NULL_PTR, ODBC_ERROR, OdbcErrInvalidArgumentValue,
                               std::vector<velmo_wstring>{velmo_wstring(in_argument)}));
}

void StatementState::ThrowInvalidCursorState()
{
    VELMO_THROW(ErrorException(DIAG_INVALID_CURSOR_STATE, ODBC_ERROR, OdbcErrInvalidCursorState));
}

void StatementState::ThrowPreparedWithoutResultSet()
{
    VELMO_THROW(
        ErrorException(DIAG_PREPD_STMT_NOT_CURSOR_SPEC, ODBC_ERROR, OdbcErrPreparedStmtNotCursorSpec));
}

void StatementState::SQLBindCol(SQLUSMALLINT in_columnNumber, SQLSMALLINT in_targetType,
                                SQLPOINTER in_targetValue, SQLLEN in_bufferLength, SQLLEN* in_strLenOrInd)
{
    // A negative buffer length is refused as the Driver Manager would (an application may call directly).
    if (in_bufferLength < 0)
        VELMO_THROW(
            ErrorException(DIAG_INVALID_STR_OR_BUFFER_LENGTH, ODBC_ERROR, OdbcErrInvalidStrOrBuffLen));
    if (0 == in_columnNumber)
        VELMO_THROW(ErrorException(DIAG_OPTL_FEAT_NOT_IMPLD, ODBC_ERROR, OdbcErrBookmarkColumnNotSupported));
    Connection* connection = m_statement.GetParentConnection();
    if ((nullptr != in_targetValue) &&
        !connection->GetDSIConnection()->GetTypeConversionInfo()->IsSupportedCType(in_targetType))
    {
        VELMO_THROW(ErrorException(DIAG_OPTL_FEAT_NOT_IMPLD, ODBC_ERROR, OdbcErrSqlCTypeNotSupported,
                                   NumberParameter(in_targetType)));
    }
    AppDescriptor* ard = m_statement.GetARD();
    VELMO_ASSERT(ard);
    try
    {
        const std::uint16_t maxColumns = GetUInt16Info(connection, SQL_MAX_COLUMNS_IN_SELECT);
        if ((0 != maxColumns) && (maxColumns < in_columnNumber))
            VELMO_THROW(ErrorException(DIAG_INVALID_DSCPTR_INDEX, ODBC_ERROR, OdbcErrInvalidDescIndex,
                                       NumberParameter(in_columnNumber)));
        if (nullptr != in_targetValue)
            ard->BindColumn(in_columnNumber, in_targetType, in_targetValue, in_bufferLength, in_strLenOrInd);
        else
            ard->DropRecord(static_cast<SQLSMALLINT>(in_columnNumber));
    }
    catch (...)
    {
        // No half-made binding stays behind.
        EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_statement.GetLog(), LOG_NAMESPACE, LOG_CLASS, "SQLBindCol");
        ard->DropRecord(static_cast<SQLSMALLINT>(in_columnNumber));
        VELMO_RETHROW();
    }
}

void StatementState::SQLBindParameter(SQLUSMALLINT in_parameterNumber, SQLSMALLINT in_inputOutputType,
                                      SQLSMALLINT in_valueType, SQLSMALLINT in_parameterType,
                                      SQLULEN in_columnSize, SQLSMALLINT in_decimalDigits,
                                      SQLPOINTER in_parameterValue, SQLLEN in_bufferLength,
                                      SQLLEN* in_strLenOrInd)
{
    // A negative buffer length is refused as the Driver Manager would (an application may call directly).
    if (in_bufferLength < 0)
        VELMO_THROW(
            ErrorException(DIAG_INVALID_STR_OR_BUFFER_LENGTH, ODBC_ERROR, OdbcErrInvalidStrOrBuffLen));
    std::uint16_t number = in_parameterNumber;
    std::int16_t direction = in_inputOutputType;
    std::int16_t cType = in_valueType;
    std::int16_t sqlType = in_parameterType;
    std::uint64_t columnSize = in_columnSize;
    std::int16_t digits = in_decimalDigits;
    void* value = in_parameterValue;
    std::int64_t bufferLength = in_bufferLength;
    std::int64_t* lengthOrIndicator = in_strLenOrInd;
    DSI::ODBCSemantics* semantics = Driver::GetDriverUnlocked()->GetSemantics();
    semantics->AdjustBindParameter(m_statement.GetDSIStatement(), number, direction, cType, sqlType,
                                   columnSize, digits, value, bufferLength, lengthOrIndicator);

    const TypeConversionInfo* types =
        m_statement.GetParentConnection()->GetDSIConnection()->GetTypeConversionInfo();
    if (!types->IsSupportedCType(cType))
        VELMO_THROW(ErrorException(DIAG_INVALID_APP_BUFFER_TYPE, ODBC_ERROR, OdbcErrSqlCTypeNotSupported,
                                   NumberParameter(cType)));
    if (!types->IsSupportedSQLType(sqlType))
        VELMO_THROW(ErrorException(DIAG_INVALID_SQL_DATA_TYPE, ODBC_ERROR, OdbcErrSqlTypeNotSupported,
                                   NumberParameter(sqlType)));
    if (!types->CanConvertCToSql(cType, sqlType))
        VELMO_THROW(ErrorException(DIAG_RESTRICTED_DATA_TYPE_ATTR_VIOLATION, ODBC_ERROR,
                                   OdbcErrDataConvNotSupported));
    // An exact numeric's scale lies between 0 and its precision; a ColumnSize of 0 gives no precision, and
    // the value keeps its own whole digits.
    if (types->GetSqlDataTypeUtilities()->IsExactNumericType(sqlType) &&
        ((digits < 0) || ((0 != columnSize) && (static_cast<std::uint64_t>(digits) > columnSize))))
        VELMO_THROW(
            ErrorException(DIAG_INVALID_PRECISION_OR_SCALE, ODBC_ERROR, OdbcErrScaleAbovePrecision,
                           std::vector<velmo_wstring>{NumberConverter::ConvertInt16ToWString(digits),
                                                      NumberConverter::ConvertUInt64ToWString(columnSize)}));
    if ((SQL_PARAM_OUTPUT == direction) && (nullptr == value) &&
        ((SQL_C_CHAR == cType) || (SQL_C_BINARY == cType)) && (bufferLength > 0))
        ThrowNullArgument(u"ParameterValuePtr");

    AppDescriptor* apd = m_statement.GetAPD();
    ImplParamDescriptor* ipd = m_statement.GetIPD();
    CriticalSectionLock apdLock(apd->GetLock());
    CriticalSectionLock ipdLock(ipd->GetLock());
    const auto count = [](Descriptor* in_descriptor)
    {
        SQLSMALLINT value = 0;
        in_descriptor->GetHeaderField(SQL_DESC_COUNT, &value, nullptr);
        return value;
    };
    const SQLSMALLINT apdCount = count(apd);
    const SQLSMALLINT ipdCount = count(ipd);
    const SQLSMALLINT record = static_cast<SQLSMALLINT>(number);
    try
    {
        DescriptorHelper::FieldValue field{};
        apd->SetField(record, SQL_DESC_OCTET_LENGTH_PTR, lengthOrIndicator, 0);
        apd->SetField(record, SQL_DESC_INDICATOR_PTR, lengthOrIndicator, 0);
        field.m_int16 = cType;
        apd->SetField(record, SQL_DESC_CONCISE_TYPE, &field, 0);
        field.m_len = bufferLength;
        apd->SetField(record, SQL_DESC_OCTET_LENGTH, &field, 0);
        field.m_int16 = sqlType;
        ipd->SetField(record, SQL_DESC_CONCISE_TYPE, &field, 0);
        field.m_int16 = direction;
        ipd->SetField(record, SQL_DESC_PARAMETER_TYPE, &field, 0);

        SqlCTypeMetadata* cMetadata = apd->GetRecord(number)->GetCData()->GetMetadata();
        SqlTypeMetadata* sqlMetadata = ipd->GetRecord(number)->GetTypeMetadata();
        const SqlDataTypeUtilities* sqlTypes = types->GetSqlDataTypeUtilities();
        if (sqlTypes->IsCharacterOrBinaryType(sqlType))
        {
            field.m_ulen = columnSize;
            ipd->SetField(record, SQL_DESC_LENGTH, &field, 0);
        }
        else if (sqlTypes->IsExactNumericType(sqlType))
        {
            field.m_int16 = static_cast<std::int16_t>(columnSize);
            ipd->SetField(record, SQL_DESC_PRECISION, &field, 0);
            field.m_int16 = digits;
            ipd->SetField(record, SQL_DESC_SCALE, &field, 0);
        }
        else if (sqlTypes->IsIntegerType(sqlType))
        {
            // Size and digits mean nothing for an integer; the C type of an input value tells its sign.
            bool isUnsigned = false;
            SqlCDataTypeUtilities* cTypes =
                m_statement.GetParentConnection()->GetDSIConnection()->GetCDataTypeUtilities();
            if ((SQL_PARAM_INPUT == direction) &&
                cTypes->ResolveUnsigned(*cMetadata, *sqlMetadata, isUnsigned))
            {
                field.m_int16 = isUnsigned ? SQL_TRUE : SQL_FALSE;
                ipd->SetField(record, SQL_DESC_UNSIGNED, &field, 0);
            }
        }
        else if (sqlTypes->IsApproximateNumericType(sqlType))
        {
            field.m_int16 = static_cast<std::int16_t>(columnSize);
            ipd->SetField(record, SQL_DESC_PRECISION, &field, 0);
        }
        else if (sqlTypes->IsTimeOrTimestampType(sqlType) || IsIntervalWithSeconds(sqlType))
        {
            field.m_int16 = digits;
            ipd->SetField(record, SQL_DESC_PRECISION, &field, 0);
        }
        if (sqlTypes->IsIntervalType(sqlType))
        {
            // The leading precision from ColumnSize, the length of the interval's literal text (its column
            // size, as SQLDescribeParam tells it), so that a value bound by its described size is taken
            // whole: no size (0) gives the largest, a size with no room for a leading digit the default.
            const std::uint32_t leading =
                (0 == columnSize) ? SqlTypeDefaults::MAX_INTERVAL_PRECISION
                                  : SqlTypeDefaults::LeadingPrecisionOfColumnSize(
                                        sqlMetadata->GetTDWType(), columnSize,
                                        IsIntervalWithSeconds(sqlType) ? digits : std::int16_t{0});
            if (0 != leading)
            {
                field.m_int32 = static_cast<SQLINTEGER>(leading);
                ipd->SetField(record, SQL_DESC_DATETIME_INTERVAL_PRECISION, &field, 0);
            }
        }
        // The data pointer last: setting it checks the record's consistency.
        apd->SetField(record, SQL_DESC_DATA_PTR, value, 0);
        semantics->OnBindParameter(m_statement.GetDSIStatement(), number, direction, cType, sqlType,
                                   columnSize, digits, nullptr == value, bufferLength, sqlMetadata,
                                   cMetadata);
    }
    catch (...)
    {
        // No half-made binding stays behind.
        EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_statement.GetLog(), LOG_NAMESPACE, LOG_CLASS, "SQLBindParameter");
        if (count(apd) != apdCount)
            apd->DropRecord(record);
        if (count(ipd) != ipdCount)
            ipd->DropRecord(record);
        VELMO_RETHROW();
    }
}

AutoPtr<StatementState> StatementState::SQLCancel(bool in_isCallUnderway)
{
    if (in_isCallUnderway)
    {
        m_statement.GetDSIStatement()->NotifyCancel();
        if (QueryManager* queryManager = m_statement.GetQueryManager())
            queryManager->CancelExecution(true);
    }
    return AutoPtr<StatementState>();
}

AutoPtr<StatementState> StatementState::SQLCloseCursor()
{
    ThrowInvalidCursorState();
}

void StatementState::SQLDescribeColW(SQLUSMALLINT in_columnNumber, SQLWCHAR* out_columnName,
                                     SQLSMALLINT in_bufferLength, SQLSMALLINT* out_nameLength,
                                     SQLSMALLINT* out_dataType, SQLULEN* out_columnSize,
                                     SQLSMALLINT* out_decimalDigits, SQLSMALLINT* out_nullable)
{
    ImplRowDescriptor* ird = m_statement.GetIRD();
    CriticalSectionLock lock(ird->GetLock());
    DSI::IColumn* column = GetDescribedColumn(ird, in_columnNumber);
    DiagManager* diagnostics = &m_statement.GetDiagManager();
    const auto read = [&](SQLSMALLINT in_field, SQLPOINTER out_value)
    { ird->GetRecordField(diagnostics, column, in_field, out_value, 0, nullptr, false); };

    if ((nullptr != out_columnName) || (nullptr != out_nameLength))
    {
        SQLINTEGER length = 0;
        ird->GetRecordField(diagnostics, column, SQL_DESC_NAME, out_columnName, in_bufferLength, &length,
                            true);
        if (nullptr != out_nameLength)
            *out_nameLength = static_cast<SQLSMALLINT>(std::min<SQLINTEGER>(length, INT16_MAX));
    }
    SQLSMALLINT type = 0;
    read(SQL_DESC_CONCISE_TYPE, &type);
    if (nullptr != out_dataType)
        *out_dataType = type;
    if (nullptr != out_columnSize)
        ReadDescribedSize(type, read, out_columnSize);
    if (nullptr != out_decimalDigits)
        read(IsTimeOrTimestamp(type) ? SQL_DESC_PRECISION : SQL_DESC_SCALE, out_decimalDigits);
    if (nullptr != out_nullable)
        read(SQL_DESC_NULLABLE, out_nullable);
}

void StatementState::DescribeParameter(SQLUSMALLINT in_parameterNumber, SQLSMALLINT* out_dataType,
                                       SQLULEN* out_parameterSize, SQLSMALLINT* out_decimalDigits,
                                       SQLSMALLINT* out_nullable)
{
    // The data source's description from the prepare, whatever the application bound or set in the IPD
    // since; the IPD record when the prepare described no parameters (automatic IPD off).
    const QueryManager* queryManager = m_statement.GetQueryManager();
    if (const QueryManager::ParameterDescription* described =
            (nullptr == queryManager) ? nullptr : queryManager->GetParameterDescription(in_parameterNumber))
    {
        if (nullptr != out_dataType)
            *out_dataType = described->m_type;
        if (nullptr != out_parameterSize)
            *out_parameterSize = described->m_size;
        if (nullptr != out_decimalDigits)
            *out_decimalDigits = described->m_digits;
        if (nullptr != out_nullable)
            *out_nullable = described->m_nullable;
        return;
    }
    ReadParameterDescription(in_parameterNumber, out_dataType, out_parameterSize, out_decimalDigits,
                             out_nullable);
}

void StatementState::ReadParameterDescription(SQLUSMALLINT in_parameterNumber, SQLSMALLINT* out_dataType,
                                              SQLULEN* out_parameterSize, SQLSMALLINT* out_decimalDigits,
                                              SQLSMALLINT* out_nullable)
{
    ImplParamDescriptor* ipd = m_statement.GetIPD();
    const auto read = [&](SQLSMALLINT in_field, SQLPOINTER out_value)
    {
        ipd->GetField(nullptr, static_cast<SQLSMALLINT>(in_parameterNumber), in_field, out_value, 0, nullptr,
                      false);
    };

    SQLSMALLINT type = 0;
    read(SQL_DESC_CONCISE_TYPE, &type);
    if (nullptr != out_nullable)
        read(SQL_DESC_NULLABLE, out_nullable);
    if (nullptr != out_dataType)
        *out_dataType = type;
    if (nullptr != out_parameterSize)
        ReadDescribedSize(type, read, out_parameterSize);
    if (nullptr != out_decimalDigits)
    {
        if (IsTimeOrTimestamp(type) || IsIntervalWithSeconds(type))
            read(SQL_DESC_PRECISION, out_decimalDigits);
        else if ((SQL_NUMERIC == type) || (SQL_DECIMAL == type))
            read(SQL_DESC_SCALE, out_decimalDigits);
        else
            *out_decimalDigits = 0;
    }
}

StateTransition
StatementState::DoColAttributeAllFields(SQLUSMALLINT in_columnNumber, SQLUSMALLINT in_fieldIdentifier,
                                        SQLPOINTER out_characterAttribute, SQLSMALLINT in_bufferLength,
                                        SQLSMALLINT* out_stringLength, SQLLEN* out_numericAttribute)
{
    // The count is the IRD header's, whatever the column.
    if (SQL_DESC_COUNT == in_fieldIdentifier)
        return DoColAttributeOnlyCount(in_fieldIdentifier, out_stringLength, out_numericAttribute);
    ImplRowDescriptor* ird = m_statement.GetIRD();
    CriticalSectionLock lock(ird->GetLock());
    SQLSMALLINT field = static_cast<SQLSMALLINT>(in_fieldIdentifier);
    switch (field)
    {
    case SQL_DESC_DATETIME_INTERVAL_CODE:
    case SQL_DESC_DATETIME_INTERVAL_PRECISION:
    case SQL_DESC_ALLOC_TYPE:
    case SQL_DESC_ARRAY_STATUS_PTR:
    case SQL_DESC_ROWS_PROCESSED_PTR:
        VELMO_THROW(ErrorException(DIAG_INVALID_DSCPTR_FIELD_IDENT, ODBC_ERROR,
                                   OdbcErrInvalidColAttrFieldIdent, NumberParameter(in_fieldIdentifier)));
    default:
        break;
    }
    DSI::IColumn* column = GetDescribedColumn(ird, in_columnNumber);
    DiagManager* diagnostics = &m_statement.GetDiagManager();
    if ((nullptr != out_numericAttribute) && ((SQL_DESC_LENGTH == field) || (SQL_DESC_OCTET_LENGTH == field)))
    {
        SQLSMALLINT type = 0;
        ird->GetRecordField(diagnostics, column, SQL_DESC_CONCISE_TYPE, &type, 0, nullptr, false);
        if ((SQL_DESC_LENGTH == field) && IsApproximateNumeric(type))
            field = SQL_DESC_PRECISION;
        else if ((SQL_DESC_OCTET_LENGTH == field) && ((SQL_NUMERIC == type) || (SQL_DECIMAL == type)))
            field = SQL_DESC_DISPLAY_SIZE;
    }
    const DescFieldType kind =
        DescriptorHelper::MapToDescFieldType(field, m_statement.GetParentConnection()->GetDSIConnection());
    if (DESC_FIELD_POINTER == kind)
        VELMO_THROW(ErrorException(DIAG_INVALID_DSCPTR_FIELD_IDENT, ODBC_ERROR, OdbcErrInvalidDescFieldIdent,
                                   NumberParameter(in_fieldIdentifier)));

    SQLINTEGER length = 4;
    if (DESC_FIELD_STRING == kind)
    {
        ird->GetRecordField(diagnostics, column, field, out_characterAttribute, in_bufferLength, &length,
                            false);
    }
    else if (nullptr != out_numericAttribute)
    {
        // Each class is read in its own width, then widened: applications read an SQLLEN.
        DescriptorHelper::FieldValue value{};
        ird->GetRecordField(diagnostics, column, field, &value, 0, nullptr, false);
        SQLLEN wide = 0;
        switch (kind)
        {
        case DESC_FIELD_INT16:
            wide = value.m_int16;
            break;
        case DESC_FIELD_UINT16:
            wide = value.m_uint16;
            break;
        case DESC_FIELD_INT32:
            wide = value.m_int32;
            break;
        case DESC_FIELD_UINT32:
            wide = VELMO_NUMERIC_CAST(SQLLEN, value.m_uint32);
            break;
        case DESC_FIELD_LEN:
            wide = value.m_len;
            break;
        default:
            wide = static_cast<SQLLEN>(value.m_ulen);
            break;
        }
        std::intptr_t adjusted = wide;
        Driver::GetDriverUnlocked()->GetSemantics()->AdjustNumericColumnAttribute(
            m_statement.GetDSIStatement(), in_columnNumber, static_cast<std::uint16_t>(field), adjusted);
        *out_numericAttribute = adjusted;
    }
    if (nullptr != out_stringLength)
    {
        if (length > INT16_MAX)
        {
            WARNING_LOG(m_statement.GetLog(), LOG_NAMESPACE, LOG_CLASS, "DoColAttributeAllFields",
                        "Output string length truncated from %d to %d", length, INT16_MAX);
            length = INT16_MAX;
        }
        *out_stringLength = static_cast<SQLSMALLINT>(length);
    }
    return {};
}

StateTransition StatementState::DoColAttributeOnlyCount(SQLUSMALLINT in_fieldIdentifier,
                                                        SQLSMALLINT* out_stringLength,
                                                        SQLLEN* out_numericAttribute)
{
    if (SQL_DESC_COUNT != in_fieldIdentifier)
        VELMO_THROW(ErrorException(DIAG_INVALID_DSCPTR_FIELD_IDENT, ODBC_ERROR, OdbcErrInvalidDescFieldIdent,
                                   NumberParameter(in_fieldIdentifier)));
    if (nullptr != out_stringLength)
        *out_stringLength = 4;
    if (nullptr != out_numericAttribute)
        *out_numericAttribute = GetResultColumnCount(m_statement.GetIRD());
    return {};
}

void StatementState::RunCatalogFunction(std::int32_t in_catalogFunctionId, std::vector<Variant>& io_arguments)
{
    const bool isMetadataId =
        (SQL_TRUE == m_statement.GetAttributes()->GetAttribute(SQL_ATTR_METADATA_ID)->GetUIntNativeValue());
    std::int32_t id = in_catalogFunctionId;
    // The three special forms of SQLTables.
    if ((CF_TABLES == id) && !isMetadataId && (io_arguments.size() >= 4))
    {
        if (IsArgument(io_arguments, 0, u"%") && IsArgument(io_arguments, 1, u"") &&
            IsArgument(io_arguments, 2, u""))
            id = CF_CATALOGS;
        else if (IsArgument(io_arguments, 0, u"") && IsArgument(io_arguments, 1, u"%") &&
                 IsArgument(io_arguments, 2, u""))
            id = CF_SCHEMAS;
        else if (IsArgument(io_arguments, 0, u"") && IsArgument(io_arguments, 1, u"") &&
                 IsArgument(io_arguments, 2, u"") && IsArgument(io_arguments, 3, u"%"))
            id = CF_TABLE_TYPES;
    }
    CatalogFunctionUtilities::ValidateParametersForCatalogFunction(&m_statement, id, io_arguments,
                                                                   isMetadataId);
    CatalogFunctionUtilities::CheckOptionalFeaturesSupportedForCatalogFunction(&m_statement, id, io_arguments,
                                                                               isMetadataId);
    const auto tableId = static_cast<DSI::DSIMetadataTableID>(
        CatalogFunctionInfo::GetDSIMetadataTableIdForCatalogFunctionId(id));

    m_statement.SetQueryManager(AutoPtr<QueryManager>());
    DSI::IDataEngine* engine = m_statement.GetDataEngine();
    Connection* connection = m_statement.GetParentConnection();
    const velmo_wstring escape = GetTextInfo(connection, SQL_SEARCH_PATTERN_ESCAPE);
    const velmo_wstring quote = GetTextInfo(connection, SQL_IDENTIFIER_QUOTE_CHAR);
    m_statement.CheckAndThrowCanceledOperation();

    AutoPtr<DSI::IResult> result;
    if (DSI::DSI_SCHEMAONLY_METADATA == tableId)
    {
        // The schema list is restricted to the current catalog.
        std::vector<Variant> arguments(io_arguments);
        arguments[0] = CatalogFunctionUtilities::GetFilterForNullCatalog(tableId, &m_statement, false);
        result = engine->MakeNewMetadataResult(tableId, arguments, escape, quote, isMetadataId);
    }
    else
    {
        result = engine->MakeNewMetadataResult(tableId, io_arguments, escape, quote, isMetadataId);
    }
    m_statement.GetIRD()->SetColumns(result->GetSelectColumns());
    m_statement.SetQueryManager(
        AutoPtr<QueryManager>(new CatalogQueryManager(std::move(result), &m_statement)));
    m_statement.SetIsPrepared(false);
}

AutoPtr<StatementState> StatementState::MakePreparedState(bool in_returnsRows)
{
    if (in_returnsRows)
    {
        // S3 describes the prepared result from the IRD, which a closed cursor or a passed result cleared.
        m_statement.GetIRD()->SetColumns(RequireQueryManager()->GetPrepareMetadata());
        return AutoPtr<StatementState>(new StatementState3(m_statement));
    }
    return AutoPtr<StatementState>(new StatementState2(m_statement));
}

AutoPtr<StatementState> StatementState::MakeExecutedState()
{
    return AutoPtr<StatementState>(new StatementState4(m_statement));
}

AutoPtr<StatementState> StatementState::MakeNeedDataState(NeedDataOrigin in_origin)
{
    return AutoPtr<StatementState>(new StatementState8(m_statement, in_origin));
}

AutoPtr<StatementState> StatementState::MakeStateOfPreparedQuery()
{
    return MakePreparedState(nullptr != RequireQueryManager()->GetPrepareMetadata());
}

AutoPtr<StatementState> StatementState::MakeResultState()
{
    if (HasResultSet())
        return AutoPtr<StatementState>(new StatementState5(m_statement));
    return MakeExecutedState();
}

QueryManager* StatementState::RequireQueryManager()
{
    QueryManager* queryManager = m_statement.GetQueryManager();
    if (nullptr == queryManager)
        VELMO_THROW(ODBCInternalException(OdbcErrInvalidQueryMgr));
    return queryManager;
}

StateTransition StatementState::ExecDirectOrFallBack(SQLWCHAR* in_statementText, SQLINTEGER in_textLength)
{
    SQLRETURN result = SQL_ERROR;
    try
    {
        result = DoExecDirect(in_statementText, in_textLength);
    }
    catch (...)
    {
        return FallBackToAllocated("SQLExecDirectW");
    }
    if (SQL_ERROR == result)
        return {AutoPtr<StatementState>(new StatementState1(m_statement)), SQL_ERROR};
    try
    {
        if (SQL_NEED_DATA == result)
            return {MakeNeedDataState(NEED_DATA_FROM_EXEC_DIRECT), SQL_NEED_DATA};
        return {MakeResultState(), result};
    }
    catch (...)
    {
        EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_statement.GetLog(), LOG_NAMESPACE, LOG_CLASS, "SQLExecDirectW");
        m_statement.SetQueryManager(AutoPtr<QueryManager>());
        VELMO_RETHROW();
    }
}

StateTransition StatementState::PrepareOrFallBack(SQLWCHAR* in_statementText, SQLINTEGER in_textLength)
{
    try
    {
        StateTransition prepared = StatementState::SQLPrepareW(in_statementText, in_textLength);
        if (SQL_ERROR == prepared.m_result)
            return {AutoPtr<StatementState>(new StatementState1(m_statement)), SQL_ERROR};
        return {MakeStateOfPreparedQuery(), SQL_SUCCESS};
    }
    catch (...)
    {
        return FallBackToAllocated("SQLPrepareW");
    }
}

StateTransition StatementState::CatalogFunctionOrFallBack(std::int32_t in_catalogFunctionId,
                                                          std::vector<Variant>& io_arguments)
{
    try
    {
        RunCatalogFunction(in_catalogFunctionId, io_arguments);
        return {AutoPtr<StatementState>(new StatementState5(m_statement)), SQL_SUCCESS};
    }
    catch (...)
    {
        return FallBackToAllocated("ExecuteCatalogFunction");
    }
}

StateTransition StatementState::MoveToNextResult()
{
    QueryManager* queryManager = RequireQueryManager();
    if (!queryManager->MoveToNextResult())
    {
        m_statement.GetDiagManager().ClearHeaderFields();
        AutoPtr<StatementState> next = m_statement.IsPrepared()
                                           ? MakeStateOfPreparedQuery()
                                           : AutoPtr<StatementState>(new StatementState1(m_statement));
        return {std::move(next), SQL_NO_DATA};
    }
    DSI::IResult* result = queryManager->GetCurrentResult();
    if (nullptr == result)
        VELMO_THROW(ODBCInternalException(OdbcErrInvalidStmtResultType));
    m_statement.GetIRD()->SetColumns(result->GetSelectColumns());
    m_statement.GetDiagManager().OnNewResult(result);
    switch (result->GetResultType())
    {
    case DSI::RESULT_SET:
        return {AutoPtr<StatementState>(new StatementState5(m_statement)), SQL_SUCCESS};
    case DSI::ROW_COUNT:
        return {MakeExecutedState(), SQL_SUCCESS};
    }
    VELMO_THROW(ODBCInternalException(OdbcErrInvalidStmtResultType));
}

SQLRETURN StatementState::DoExecDirect(SQLWCHAR* in_statementText, SQLINTEGER in_textLength)
{
    // A cancel issued since the call began ends it before anything is prepared or sent.
    m_statement.CheckAndThrowCanceledOperation();
    const velmo_wstring text = ConvertStatementText(in_statementText, in_textLength);
    m_statement.SetIsPrepared(false);
    m_statement.SetQueryManager(AutoPtr<QueryManager>());
    m_statement.SetQueryManager(InternalPrepare(text, true));
    try
    {
        const SQLRETURN result = InternalExecute(m_statement.GetQueryManager());
        if (SQL_ERROR == result)
            m_statement.SetQueryManager(AutoPtr<QueryManager>());
        return result;
    }
    catch (...)
    {
        // A failed direct execution leaves no query behind.
        EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_statement.GetLog(), LOG_NAMESPACE, LOG_CLASS, "DoExecDirect");
        m_statement.SetQueryManager(AutoPtr<QueryManager>());
        VELMO_RETHROW();
    }
}

SQLRETURN StatementState::InternalExecute(QueryManager* in_queryManager)
{
    AppDescriptor* apd = m_statement.GetAPD();
    CriticalSectionLock apdLock(apd->GetLock());
    CriticalSectionLock ipdLock(m_statement.GetIPD()->GetLock());
    QueryExecutor& executor = in_queryManager->GetQueryExecutor();
    executor.ResetExecution();
    apd->SetExecutionBindOffset(apd->GetCurrentBindOffset());
    m_statement.CheckAndThrowCanceledOperation();
    const SQLRETURN result = executor.Execute();
    CompleteExecution(in_queryManager, result);
    return result;
}

void StatementState::CompleteExecution(QueryManager* in_queryManager, SQLRETURN in_result)
{
    switch (in_result)
    {
    case SQL_SUCCESS:
    case SQL_SUCCESS_WITH_INFO:
    case SQL_NO_DATA:
        if (DSI::IResult* result = in_queryManager->GetCurrentResult())
        {
            m_statement.GetDiagManager().OnNewResult(result);
            m_statement.GetIRD()->SetColumns(result->GetSelectColumns());
        }
        else
        {
            m_statement.GetDiagManager().ClearHeaderFields();
            m_statement.GetIRD()->ClearColumns();
        }
        break;
    case SQL_NEED_DATA:
    case SQL_ERROR:
        break;
    default:
        VELMO_FATAL("Unexpected return value %d", static_cast<int>(in_result));
    }
}

std::uint16_t StatementState::GetCursorBehavior(SQLSMALLINT in_completionType)
{
    SQLUSMALLINT infoType = 0;
    if (SQL_COMMIT == in_completionType)
        infoType = SQL_CURSOR_COMMIT_BEHAVIOR;
    else if (SQL_ROLLBACK == in_completionType)
        infoType = SQL_CURSOR_ROLLBACK_BEHAVIOR;
    else
        VELMO_THROW(ErrorException(DIAG_INVALID_TRANSACTION_OPCODE, ODBC_ERROR, OdbcErrInvalidTransType,
                                   NumberParameter(in_completionType)));
    const DSI::ConnectionValueRef behavior = m_statement.GetParentConnection()->GetInfo(infoType);
    return (nullptr == behavior) ? SQL_CB_PRESERVE : behavior->GetUInt16Value();
}

bool StatementState::HasResultSet()
{
    QueryManager* queryManager = m_statement.GetQueryManager();
    DSI::IResult* result = (nullptr == queryManager) ? nullptr : queryManager->GetCurrentResult();
    return (nullptr != result) && (DSI::RESULT_SET == result->GetResultType());
}

StateTransition StatementState::FallBackToAllocated(const char* in_functionName)
{
    m_statement.SetQueryManager(AutoPtr<QueryManager>());
    const SQLRETURN result = HandleOperationException(m_statement.GetDiagManager(), m_statement.GetLog(),
                                                      LOG_CLASS, in_functionName, FRAME_NONE);
    return {AutoPtr<StatementState>(new StatementState1(m_statement)), result};
}

void StatementState::SQLDescribeParam(SQLUSMALLINT, SQLSMALLINT*, SQLULEN*, SQLSMALLINT*, SQLSMALLINT*)
{
    ThrowFunctionSequenceError();
}

StateTransition StatementState::SQLExtendedFetch(SQLUSMALLINT, SQLLEN, SQLULEN*, SQLUSMALLINT*)
{
    ThrowFunctionSequenceError();
}

AutoPtr<StatementState> StatementState::SQLFreeStmt(SQLUSMALLINT in_option)
{
    switch (in_option)
    {
    case SQL_CLOSE:
        break;
    case SQL_UNBIND:
        EmptyDescriptor(m_statement.GetARD());
        break;
    case SQL_RESET_PARAMS:
        EmptyDescriptor(m_statement.GetAPD());
        break;
    case SQL_DROP:
        VELMO_FATAL("Assertion Failed: %s", "SQL_DROP never reaches a statement state.");
    default:
        VELMO_THROW(ErrorException(SQLState("HY092"), ODBC_ERROR, OdbcErrInvalidFreeStmtOptionIdent,
                                   NumberParameter(in_option)));
    }
    return AutoPtr<StatementState>();
}

void StatementState::SQLGetCursorNameW(SQLWCHAR* out_cursorName, SQLSMALLINT in_bufferLength,
                                       SQLSMALLINT* out_nameLength)
{
    VelmoWStringHelper::DoExtract(m_statement.GetCursorName(), true, out_cursorName, in_bufferLength,
                                  out_nameLength, &m_statement.GetDiagManager(), nullptr);
}

void StatementState::SQLGetStmtAttrW(SQLINTEGER in_attribute, SQLPOINTER out_value,
                                     SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength)
{
    // Only a cursor state has a current row.
    if (SQL_ATTR_ROW_NUMBER == in_attribute)
        ThrowInvalidCursorState();
    m_statement.GetAttributes()->GetAttribute(in_attribute, out_value, in_bufferLength, out_stringLength);
}

void StatementState::SQLNumParams(SQLSMALLINT* out_parameterCount)
{
    if (nullptr == out_parameterCount)
        return;
    QueryManager* queryManager = m_statement.GetQueryManager();
    if (nullptr == queryManager)
        VELMO_THROW(ODBCInternalException(OdbcErrInvalidQueryMgr));
    *out_parameterCount = static_cast<SQLSMALLINT>(queryManager->GetNumParams());
}

void StatementState::SQLNumResultCols(SQLSMALLINT* out_columnCount)
{
    if (nullptr != out_columnCount)
        *out_columnCount = GetResultColumnCount(m_statement.GetIRD());
}

StateTransition StatementState::SQLParamData(SQLPOINTER*)
{
    ThrowFunctionSequenceError();
}

velmo_wstring StatementState::ConvertStatementText(const SQLWCHAR* in_statementText, SQLINTEGER in_textLength)
{
    if (nullptr == in_statementText)
        ThrowNullArgument(u"StatementText");
    CInterfaceUtilities::CheckInputLength(in_textLength);
    velmo_wstring text;
    CInterfaceUtilities::GetODBCStringConverter()->ConvertSQLWCHARCharsToWString(
        in_statementText, in_textLength, false, text, false);
    return text;
}

AutoPtr<QueryManager> StatementState::InternalPrepare(const velmo_wstring& in_text, bool in_isExecDirect)
{
    DSI::IDriver* dsiDriver = DSI::DSIDriverSingleton::GetInstance();
    const AttributeData* logLevel = dsiDriver->GetProperty(DSI::DSI_DRIVER_QUERY_LOG_LEVEL);
    if ((nullptr == logLevel) || (4 == logLevel->GetInt32Value()))
    {
        INFO_LOG(m_statement.GetLog(), LOG_NAMESPACE, LOG_CLASS, "InternalPrepare", "Preparing query: %s",
                 in_text.GetAsAnsiString().c_str());
    }
    velmo_wstring text = in_text;
    const AttributeData* translate = dsiDriver->GetProperty(DSI::DSI_DRIVER_TRANSLATE_TO_NATIVE_SQL);
    if ((nullptr != translate) && (1 == translate->GetInt32Value()) &&
        m_statement.GetDSIStatement()->IsEscapeScanOn())
    {
        velmo_wstring native;
        m_statement.GetDSIStatement()->GetParentConnection()->ToNativeSQL(in_text, native);
        text = native;
    }
    try
    {
        DSI::IDataEngine* engine = m_statement.GetDataEngine();
        int mode = QueryExecutor::MODE_DIRECT;
        if (!in_isExecDirect)
        {
            const bool isAutoIpd =
                (SQL_TRUE ==
                 m_statement.GetAttributes()->GetAttribute(SQL_ATTR_ENABLE_AUTO_IPD)->GetUIntNativeValue());
            mode = isAutoIpd ? QueryExecutor::MODE_PREPARE_AUTO_IPD : QueryExecutor::MODE_PREPARE;
        }
        AutoPtr<QueryManager> queryManager(new ExecutorQueryManager(mode, engine, text, &m_statement));
        if (QueryExecutor::MODE_PREPARE_AUTO_IPD == mode)
        {
            // The IPD as the data source just described it, kept for SQLDescribeParam.
            std::vector<QueryManager::ParameterDescription> described(queryManager->GetNumParams());
            for (std::size_t i = 0; i < described.size(); ++i)
            {
                QueryManager::ParameterDescription& parameter = described[i];
                ReadParameterDescription(static_cast<SQLUSMALLINT>(i + 1), &parameter.m_type,
                                         &parameter.m_size, &parameter.m_digits, &parameter.m_nullable);
            }
            queryManager->KeepParameterDescriptions(std::move(described));
        }
        return queryManager;
    }
    catch (const std::bad_alloc&)
    {
        VELMO_THROW(ErrorException(DIAG_GENERAL_ERROR, ODBC_ERROR, OdbcErrMemAllocErr));
    }
}

StateTransition StatementState::SQLPrepareW(SQLWCHAR* in_statementText, SQLINTEGER in_textLength)
{
    // The text is checked before the old query goes, so a bad argument leaves a prepared statement intact.
    const velmo_wstring text = ConvertStatementText(in_statementText, in_textLength);
    if (!m_statement.GetParentConnection()->BeginTransaction(&m_statement))
        return {AutoPtr<StatementState>(), SQL_ERROR};
    m_statement.SetQueryManager(AutoPtr<QueryManager>());
    m_statement.SetQueryManager(InternalPrepare(text, false));
    m_statement.SetIsPrepared(true);
    return {AutoPtr<StatementState>(), SQL_SUCCESS};
}

StateTransition StatementState::SQLPutData(SQLPOINTER, SQLLEN)
{
    ThrowFunctionSequenceError();
}

void StatementState::SQLRowCount(SQLLEN* out_rowCount)
{
    if (nullptr == out_rowCount)
        return;
    QueryManager* queryManager = m_statement.GetQueryManager();
    if (nullptr == queryManager)
        VELMO_THROW(ODBCInternalException(OdbcErrInvalidQueryMgr));
    DSI::IResult* result = queryManager->GetCurrentResult();
    if (nullptr == result)
        VELMO_THROW(ODBCInternalException(OdbcErrInvalidExecResults));
    std::uint64_t count = 0;
    if (!result->GetRowCount(count))
    {
        *out_rowCount = -1;
        return;
    }
    // SQLLEN is 64 bits wide: only a count beyond its range is unknown to the application.
    if (count > static_cast<std::uint64_t>(std::numeric_limits<SQLLEN>::max()))
    {
        const velmo_wstring countText = NumberConverter::ConvertUInt64ToWString(count);
        m_statement.GetDiagManager().PostWarning(SQLState("01000"), ODBC_ERROR, OdbcErrSQLRowcountTruncation,
                                                 std::vector<velmo_wstring>{countText}, -1, -1);
        *out_rowCount = -1;
        return;
    }
    *out_rowCount = static_cast<SQLLEN>(count);
}

void StatementState::SQLSetCursorNameW(SQLWCHAR* in_cursorName, SQLSMALLINT in_nameLength)
{
    velmo_wstring name;
    CInterfaceUtilities::GetODBCStringConverter()->ConvertSQLWCHARCharsToWString(in_cursorName, in_nameLength,
                                                                                 false, name, false);
    m_statement.GetParentConnection()->SetCursorNameForStatement(name, &m_statement);
}

void StatementState::SQLSetStmtAttrW(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength)
{
    m_statement.GetAttributes()->SetAttribute(in_attribute, in_value, in_stringLength);
}
} // namespace Velmo::ODBC
