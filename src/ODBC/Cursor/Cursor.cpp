#include "ODBC/Cursor/Cursor.h"

#include "DSI/Client/IColumn.h"
#include "DSI/Client/IResult.h"
#include "DSI/DSIStmtProperties.h"
#include "DSI/IConnection.h"
#include "DSI/IStatement.h"
#include "DSI/ODBCSemantics.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/AppDescriptorRecord.h"
#include "ODBC/Descriptor/RowBinding.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "Support/Logging.h"
#include "Support/PlatformAbstraction/CriticalSectionLock.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCDataPool.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <algorithm>
#include <limits>

namespace Velmo::ODBC
{
using Support::AutoPtr;
using Support::ErrorException;
using Support::SqlCData;
using Support::SqlTypeMetadata;

namespace
{
constexpr const char* LOG_NAMESPACE = "Velmo::ODBC";
constexpr const char* LOG_CLASS = "Cursor";

[[noreturn]] void ThrowColumnError(Support::DiagState in_diagState, const char16_t* in_key,
                                   std::uint16_t in_column)
{
    // The column is also the parameter of the keys' texts that name it.
    VELMO_THROW(ErrorException(in_diagState, Support::ODBC_ERROR, velmo_wstring(in_key),
                               NumberParameter(in_column), 0, in_column));
}

// An application's buffer length as an octet length: never negative, clamped to 32 bits.
std::int32_t ToOctetLength(SQLLEN in_bufferLength)
{
    return static_cast<std::int32_t>(
        std::clamp<SQLLEN>(in_bufferLength, 0, std::numeric_limits<std::int32_t>::max()));
}

bool IsPartWiseCType(std::int16_t in_cType)
{
    return (SQL_C_BINARY == in_cType) || (SQL_C_CHAR == in_cType) || (SQL_C_WCHAR == in_cType) ||
           (SQL_C_DEFAULT == in_cType);
}

// Holds the ARD's lock while its records are read, when other statements may share it. The lock is
// either taken (a critical section to leave) or not (none), so no path destroys an unset lock.
class ArdReadLock
{
  public:
    explicit ArdReadLock(AppDescriptor* in_ard)
        : m_section(in_ard->IsExplicit() ? &in_ard->GetLock() : nullptr)
    {
        if (nullptr != m_section)
            m_section->Enter();
    }

    ~ArdReadLock()
    {
        if (nullptr != m_section)
            m_section->Leave();
    }

    ArdReadLock(const ArdReadLock&) = delete;
    ArdReadLock& operator=(const ArdReadLock&) = delete;

  private:
    Support::CriticalSection* const m_section;
};
} // namespace

SQLUSMALLINT RowStatusOf(const DSI::RowOutcome& in_outcome) noexcept
{
    if (in_outcome.HasError())
        return SQL_ROW_ERROR;
    return in_outcome.HasInfo() ? SQL_ROW_SUCCESS_WITH_INFO : SQL_ROW_SUCCESS;
}

DSI::ODBCSemantics* Cursor::GetSemantics()
{
    Driver* driver = Driver::GetDriverUnlocked();
    VELMO_ASSERT(driver);
    return driver->GetSemantics();
}

Cursor::Cursor(DSI::IStatement* in_statement, DSI::IResult* in_result, DiagManager& in_diagManager,
               Support::ILogger* in_log, bool in_hasVariableBookmarks, bool in_isGetDataRestricted)
    : m_statement(in_statement), m_result(in_result), m_diagMgr(in_diagManager), m_log(in_log),
      m_hasVariableBookmarks(in_hasVariableBookmarks), m_isGetDataRestricted(in_isGetDataRestricted),
      m_connection(nullptr), m_typeConversionInfo(nullptr), m_cDataPool(nullptr),
      m_maxLengthProperty(DSI::DSI_STMT_MAX_LENGTH), m_retrieveDataProperty(DSI::DSI_STMT_RETRIEVE_DATA)
{
    VELMO_ASSERT(m_result);
    VELMO_ASSERT(m_statement);
    DSI::IColumns* columns = m_result->GetSelectColumns();
    m_columnCount = (nullptr == columns) ? 0 : columns->GetColumnCount();
    for (std::uint16_t index = 0; index < m_columnCount; ++index)
    {
        SqlTypeMetadata* metadata = columns->GetColumn(index)->GetTypeMetadata();
        m_columns.push_back(
            {metadata, metadata->GetSqlType(), metadata->IsBinaryType() || metadata->IsAnyCharacterType()});
    }
    m_boundColumns.reset(new BoundColumn[m_columnCount + 1]);
    m_getDataColumns.reset(new GetDataColumn[m_columnCount]);
    m_connection = m_statement->GetParentConnection();
    m_typeConversionInfo = m_connection->GetTypeConversionInfo();
    m_cDataPool = m_connection->GetCDataPool();
    if (0 == m_columnCount)
    {
        WARNING_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "Cursor",
                    "Treating the result set as a row count because no columns have been returned.");
    }
}

Cursor::~Cursor()
{
    try
    {
        m_result->CloseCursor();
    }
    catch (...)
    {
        EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_log, LOG_NAMESPACE, LOG_CLASS, "~Cursor");
        try
        {
            m_diagMgr.PostError(Support::DIAG_GENERAL_ERROR, Support::ODBC_ERROR,
                                velmo_wstring(OdbcErrGenErr), -1, -1);
        }
        catch (...)
        {
        }
    }
    for (std::uint16_t index = 0; index < m_columnCount; ++index)
    {
        if (!m_getDataColumns[index].m_cData.IsNull())
            m_cDataPool->Release(m_getDataColumns[index].m_cData);
    }
}

// ---- SQLGetData

void Cursor::CheckForGetDataErrors(std::uint16_t in_column)
{
    if (0 == in_column)
    {
        VELMO_THROW(ErrorException(Support::DIAG_INVALID_DSCPTR_INDEX, Support::ODBC_ERROR,
                                   velmo_wstring(OdbcErrBookmarkColumnNotSupported)));
    }
    if ((in_column > m_columnCount) || (in_column >= m_gettableColumns.size()) ||
        (0 == m_gettableColumns[in_column]))
    {
        ThrowColumnError(Support::DIAG_INVALID_DSCPTR_INDEX, OdbcErrInvalidColNumInResultSet, in_column);
    }
    if (m_isGetDataRestricted && (in_column < m_lastGetDataColumn))
    {
        m_isLastGetDataAccepted = false;
        ThrowColumnError(Support::DIAG_INVALID_DSCPTR_INDEX, OdbcErrNotAllowedToGetSpecifiedColumn,
                         in_column);
    }
    if (ON_ROWSET != m_location)
    {
        VELMO_THROW(ErrorException(Support::DIAG_INVALID_CURSOR_STATE, Support::ODBC_ERROR,
                                   velmo_wstring(OdbcErrInvalidCursorPos)));
    }
}

void Cursor::CheckForIllegalConversion(std::int16_t in_sqlType, std::int16_t in_cType,
                                       std::uint16_t in_column)
{
    // A SQL type left in an application record (SQLCopyDesc from the IRD) is no C type a value can go to.
    const bool isCType = (SQL_C_DEFAULT == in_cType) || m_typeConversionInfo->IsSupportedCType(in_cType);
    if (!isCType || !m_typeConversionInfo->CanConvertSqlToC(in_sqlType, in_cType))
    {
        VELMO_THROW(ErrorException(Support::DIAG_RESTRICTED_DATA_TYPE_ATTR_VIOLATION, Support::ODBC_ERROR,
                                   velmo_wstring(OdbcErrDataConvNotSupported), -1, in_column));
    }
}

bool Cursor::IsPartWise(std::uint16_t in_column, std::int16_t in_cType) const
{
    return m_columns[in_column - 1].m_isPartWise && IsPartWiseCType(in_cType);
}

bool Cursor::TypeGetDataTarget(GetDataColumn& io_state, std::int16_t in_cType, bool in_isFromArd)
{
    if (io_state.m_cData.IsNull())
    {
        io_state.m_cData = m_cDataPool->Acquire(in_cType);
        return true;
    }
    // The record's length, precision and scale copied into the C data stay with the ARD's C type.
    const bool isKept = io_state.m_cType.has_value() && (*io_state.m_cType == in_cType) &&
                        (in_isFromArd || !io_state.m_recordSnapshot.has_value());
    if (isKept)
    {
        if (in_isFromArd)
            io_state.m_cData->SetNull(false);
        return false;
    }
    io_state.m_cType.reset();
    io_state.m_recordSnapshot.reset();
    io_state.m_cData->SetCType(in_cType);
    return true;
}

void Cursor::OnArdExchanged(AppDescriptor* in_ard, std::uint16_t in_keptColumn)
{
    for (std::uint16_t index = 0; index < m_columnCount; ++index)
    {
        if (index + 1 == in_keptColumn)
            continue;
        m_getDataColumns[index].m_cType.reset();
        m_getDataColumns[index].m_recordSnapshot.reset();
    }
    for (std::uint16_t column = 0; column <= m_columnCount; ++column)
    {
        BoundColumn& state = m_boundColumns[column];
        state.m_record = nullptr;
        state.m_cData = nullptr;
        state.m_counterSnapshot.reset();
        state.m_isChanged = false;
    }
    m_ardIdentity = in_ard->GetIdentity();
}

bool Cursor::SettleGetDataTarget(AppDescriptor* in_ard, std::uint16_t in_column, std::int16_t in_cType)
{
    GetDataColumn& state = m_getDataColumns[in_column - 1];
    if ((SQL_ARD_TYPE != in_cType) && (SQL_C_DEFAULT != in_cType))
        return TypeGetDataTarget(state, in_cType, false);

    // The type (or the defaults) come from the ARD.
    ArdReadLock lock(in_ard);
    AppDescriptorRecord* record = in_ard->GetRecord(in_column);
    if ((SQL_ARD_TYPE == in_cType) && (nullptr == record))
        ThrowColumnError(Support::DIAG_INVALID_DSCPTR_INDEX, OdbcErrInvalidDescIndex, in_column);
    const std::int16_t effectiveType = (SQL_ARD_TYPE == in_cType) ? record->GetConciseType() : SQL_C_DEFAULT;
    bool isChanged = TypeGetDataTarget(state, effectiveType, true);

    const bool isExchanged = !m_ardIdentity.has_value() || (*m_ardIdentity != in_ard->GetIdentity());
    if (nullptr != record)
    {
        const std::uint64_t counter = in_ard->GetRecordChangeCounter(in_column);
        if (isExchanged || !state.m_recordSnapshot.has_value() || (*state.m_recordSnapshot != counter))
        {
            const Support::SqlCTypeMetadata* source = record->GetCData()->GetMetadata();
            Support::SqlCTypeMetadata* target = state.m_cData->GetMetadata();
            target->SetLengthOrIntervalPrecision(source->GetLengthOrIntervalPrecision());
            target->SetPrecision(source->GetPrecision());
            target->SetScale(source->GetScale());
            state.m_recordSnapshot = counter;
            isChanged = true;
        }
    }
    else if (state.m_recordSnapshot.has_value())
    {
        state.m_cData->SetCType(effectiveType);
        state.m_recordSnapshot.reset();
        isChanged = true;
    }

    if (isExchanged)
        OnArdExchanged(in_ard, in_column);
    if (isExchanged || (in_ard->GetChangeCounter() != m_ardChangeSnapshot))
    {
        m_ardChangeSnapshot = in_ard->GetChangeCounter();
        m_areBindingsSynchronised = false;
        m_addressing.reset();
    }
    return isChanged;
}

SQLRETURN Cursor::GetData(AppDescriptor* in_ard, std::uint16_t in_column, std::int16_t in_cType,
                          SQLPOINTER out_target, SQLLEN in_bufferLength, SQLLEN* out_lengthOrIndicator)
{
    ENTRANCE_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "GetData");
    CheckForGetDataErrors(in_column);
    if ((SQL_ARD_TYPE != in_cType) && (SQL_C_DEFAULT != in_cType) &&
        !m_typeConversionInfo->IsSupportedCType(in_cType))
    {
        VELMO_THROW(ErrorException(Support::DIAG_INVALID_APP_BUFFER_TYPE, Support::ODBC_ERROR,
                                   velmo_wstring(OdbcErrSqlCTypeNotSupported), NumberParameter(in_cType), -1,
                                   in_column));
    }
    GetDataColumn& state = m_getDataColumns[in_column - 1];
    const ColumnDescription& column = m_columns[in_column - 1];

    const bool isChanged = SettleGetDataTarget(in_ard, in_column, in_cType);
    SqlCData* target = state.m_cData.Get();
    const std::int16_t cType = target->GetMetadata()->GetCType();
    state.m_cType = cType;
    // The buffer and its length are those of this call, whatever the converter was made for.
    target->SetBuffer(out_target);
    target->SetOffset(0);
    target->GetMetadata()->SetOctetLength(ToOctetLength(in_bufferLength));
    if ((SQL_ARD_TYPE != in_cType) && (SQL_C_DEFAULT != in_cType) &&
        target->GetMetadata()->IsAnyCharacterType())
        target->GetMetadata()->SetLengthOrIntervalPrecision(ToOctetLength(in_bufferLength));

    GetSemantics()->OnBeforeGetData(m_statement, in_column, column.m_metadata, target);

    // A buffer of no bytes for a value read in parts asks whether the column can be read and how long the
    // value is, and starts nothing unless the value is whole in it (empty or NULL). A fixed-length type
    // ignores the buffer's length: its value is read.
    const bool isProbe =
        (0 == in_bufferLength) && state.m_variableWidthConverter.IsNull() && IsPartWise(in_column, cType);
    if (isProbe)
    {
        CheckForIllegalConversion(column.m_sqlType, cType, in_column);
        StoreCell(out_lengthOrIndicator, SQL_NO_TOTAL);
    }

    CellConversionResult result = CELL_CONVERTED;
    bool isReadInParts = true;
    const bool isContinued = m_isReadingInParts && (m_lastGetDataColumn == in_column);
    if (isContinued)
    {
        // The next part of the value the last call began.
        if (state.m_variableWidthConverter.IsNull() ||
            !state.m_variableWidthConverter->GetStrategy()->HasMore())
        {
            if (!m_isLastGetDataAccepted)
                ThrowColumnError(Support::DIAG_INVALID_DSCPTR_INDEX, OdbcErrNotAllowedToGetSpecifiedColumn,
                                 in_column);
            WARNING_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "GetData",
                        "Tried to fetch past the end of a column?");
            return SQL_NO_DATA;
        }
        const std::int16_t resolved = (SQL_C_DEFAULT == cType) ? GetDefaultCType(*column.m_metadata) : cType;
        if (resolved != state.m_variableWidthConverter->GetStrategy()->GetCType())
        {
            ThrowColumnError(Support::DIAG_GENERAL_ERROR, OdbcErrChangeTypesInMultipartSQLGetDataNotSupported,
                             in_column);
        }
        if (isChanged)
            state.m_variableWidthConverter->SetTarget(target);
    }
    else if (!IsPartWise(in_column, cType))
    {
        isReadInParts = false;
        if (!state.m_fixedWidthConverter.has_value())
        {
            state.m_variableWidthConverter.Reset();
            CheckForIllegalConversion(column.m_sqlType, cType, in_column);
            state.m_fixedWidthConverter.emplace(m_connection, m_result, &m_diagMgr, in_column);
            state.m_fixedWidthConverter->SetTarget(target);
        }
        else if (isChanged)
            state.m_fixedWidthConverter->SetTarget(target);
        result = state.m_fixedWidthConverter->ConvertFixedWidthType(out_lengthOrIndicator,
                                                                    out_lengthOrIndicator, 1);
    }
    else
    {
        bool isNew = false;
        if (state.m_variableWidthConverter.IsNull())
        {
            state.m_fixedWidthConverter.reset();
            CheckForIllegalConversion(column.m_sqlType, cType, in_column);
            state.m_variableWidthConverter = VariableWidthCellConverter::ForResultColumn(
                m_connection, &m_diagMgr, in_column, m_result, false);
            isNew = true;
        }
        else
            state.m_variableWidthConverter->ResetForNewValue();
        if (isNew || isChanged)
            state.m_variableWidthConverter->SetTarget(target);
    }

    if (isReadInParts)
    {
        // SQLGetData counts the whole length of a value it cuts only when it begins the value with a text
        // buffer that takes nothing of it besides the terminator: nothing of the value can be delivered, the
        // application asks for its length, and the next call begins the value again.
        VariableWidthCellConverter& converter = *state.m_variableWidthConverter;
        OutputDataStrategy& strategy = *converter.GetStrategy();
        converter.SetRowNumber(1);
        const bool isFullLength = strategy.IsFullLength();
        const bool isMeasured = !isContinued && strategy.TakesNothingOfAValue();
        strategy.SetFullLength(isMeasured);
        try
        {
            strategy.SetMaxLength(ReadMaxLength());
            result = strategy.ConvertWithinMaxLength(out_lengthOrIndicator, out_lengthOrIndicator);
        }
        catch (...)
        {
            strategy.SetFullLength(isFullLength);
            throw;
        }
        strategy.SetFullLength(isFullLength);
        if (isMeasured && (CELL_TRUNCATED == result))
            converter.ResetForNewValue();
    }

    if (isProbe && (CELL_CONVERTED != result) && (CELL_CONVERTED_WITH_INFO != result))
        state.m_variableWidthConverter.Reset();
    else
    {
        m_lastGetDataColumn = in_column;
        m_isReadingInParts = true;
        m_isLastGetDataAccepted = true;
    }
    return FinishGetData(result, in_column);
}

SQLRETURN Cursor::FinishGetData(CellConversionResult in_result, std::uint16_t in_column)
{
    switch (in_result)
    {
    case CELL_CONVERTED:
        return SQL_SUCCESS;
    case CELL_CONVERTED_WITH_INFO:
        return SQL_SUCCESS_WITH_INFO;
    case CELL_NULL_WITHOUT_INDICATOR:
        DSI::PostNullWithoutIndicator(m_diagMgr, 1, in_column);
        return SQL_ERROR;
    case CELL_TRUNCATED:
    {
        const TruncatedCell cell = {1, in_column};
        m_diagMgr.PostTruncationWarnings(&cell, 1);
        return SQL_SUCCESS_WITH_INFO;
    }
    default:
        VELMO_FATAL("Invalid enum value %ld", static_cast<long>(in_result));
    }
}

// ---- Row sets

std::uint64_t Cursor::ReadProperty(StatementProperty& io_property)
{
    const std::uint64_t version = m_statement->GetPropertyVersion();
    if (io_property.m_version != version)
    {
        const Support::AttributeData* value = m_statement->GetProperty(io_property.m_key);
        io_property.m_value = (nullptr == value) ? 0 : value->GetUIntNativeValue();
        io_property.m_version = version;
    }
    return io_property.m_value;
}

std::uint64_t Cursor::ReadMaxLength()
{
    return ReadProperty(m_maxLengthProperty);
}

bool Cursor::IsRetrievingData()
{
    return SQL_RD_OFF != ReadProperty(m_retrieveDataProperty);
}

bool Cursor::IsFetchReady(std::int16_t /*in_orientation*/, SQLULEN /*in_rowsetSize*/)
{
    return false;
}

void Cursor::AwaitNextMove()
{
    if (ON_ROWSET == m_location)
        m_result->AwaitNextMove();
}

SQLRETURN Cursor::FetchScroll(std::int16_t in_orientation, SQLLEN in_offset, SQLULEN in_rowsetSize,
                              AppDescriptor* in_ard, SQLUSMALLINT* out_rowStatus, SQLULEN* out_rowsFetched,
                              bool in_isRewindable)
{
    ENTRANCE_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "FetchScroll");
    m_maxLength = ReadMaxLength();
    m_isRowSetRewindable = in_isRewindable;
    const SQLRETURN result =
        DoFetchRowset(in_orientation, in_offset, in_rowsetSize, in_ard, out_rowStatus, out_rowsFetched);
    m_isReadingInParts = false;
    m_lastGetDataColumn = 0;
    if (1 != in_rowsetSize)
        m_gettableColumns.clear();
    else if (m_gettableColumns.empty())
    {
        // A row set of one row after a larger one: the unchanged bindings leave the columns as they were
        // gettable before the larger row set.
        FillGettableColumns(false);
    }
    return result;
}

void Cursor::FillGettableColumns(bool in_isReported)
{
    if (m_isGetDataRestricted)
    {
        m_gettableColumns.resize(m_columnCount + 1, 0);
        if (m_hasVariableBookmarks && (0 == m_highestBoundRecord))
            m_gettableColumns[0] = 1;
        for (std::uint16_t column = m_highestBoundRecord + 1; column <= m_columnCount; ++column)
            m_gettableColumns[column] = 1;
        if (in_isReported)
        {
            for (std::uint16_t column = 1; column <= m_columnCount; ++column)
            {
                m_result->SetDataNeeded(static_cast<std::uint16_t>(column - 1),
                                        (1 == m_gettableColumns[column]) ||
                                            (nullptr != m_boundColumns[column].m_record));
            }
        }
        return;
    }
    m_gettableColumns.resize(m_columnCount + 1, 1);
    m_gettableColumns[0] = m_hasVariableBookmarks ? 1 : 0;
}

bool Cursor::UpdateBindings(AppDescriptor* in_ard)
{
    ArdReadLock lock(in_ard);
    const bool isExchanged = !m_ardIdentity.has_value() || (*m_ardIdentity != in_ard->GetIdentity());
    if (m_areBindingsSynchronised && !isExchanged && (in_ard->GetChangeCounter() == m_ardChangeSnapshot))
        return false;

    m_areBindingsSynchronised = false;
    m_addressing.reset();
    m_isArdImplicit = !in_ard->IsExplicit();
    bool isAnyChanged = false;
    std::uint16_t highest = 0;
    for (std::uint16_t column = 1; column <= m_columnCount; ++column)
    {
        BoundColumn& state = m_boundColumns[column];
        if (isExchanged)
        {
            state.m_isChanged = (nullptr != state.m_record);
            state.m_record = nullptr;
            state.m_cData = nullptr;
            state.m_counterSnapshot.reset();
        }
        AppDescriptorRecord* record = in_ard->GetRecord(column);
        if ((nullptr != record) && (nullptr != record->GetDataPtr()))
        {
            const std::uint64_t counter = in_ard->GetRecordChangeCounter(column);
            if ((record != state.m_record) || !state.m_counterSnapshot.has_value() ||
                (*state.m_counterSnapshot != counter))
            {
                CheckForIllegalConversion(m_columns[column - 1].m_sqlType, record->GetConciseType(), column);
                state.m_isChanged = true;
                state.m_counterSnapshot = counter;
                state.m_record = record;
                state.m_cData = record->GetCData();
            }
            highest = column;
        }
        else if (nullptr != state.m_record)
        {
            state.m_isChanged = true;
            state.m_record = nullptr;
            state.m_cData = nullptr;
            state.m_counterSnapshot.reset();
        }
        isAnyChanged = isAnyChanged || state.m_isChanged;
        if (!m_isGetDataRestricted)
            m_result->SetDataNeeded(static_cast<std::uint16_t>(column - 1), true);
    }
    m_highestBoundRecord = highest;
    FillGettableColumns(true);
    if (isExchanged)
    {
        m_ardIdentity = in_ard->GetIdentity();
        for (std::uint16_t index = 0; index < m_columnCount; ++index)
        {
            m_getDataColumns[index].m_cType.reset();
            m_getDataColumns[index].m_recordSnapshot.reset();
        }
    }
    m_ardChangeSnapshot = in_ard->GetChangeCounter();
    m_areBindingsSynchronised = true;
    return isAnyChanged;
}

void Cursor::RebuildColumnConverters()
{
    for (std::uint16_t column = 1; column <= m_columnCount; ++column)
    {
        BoundColumn& state = m_boundColumns[column];
        if (nullptr == state.m_cData)
        {
            state.m_variableWidthConverter.Reset();
            state.m_fixedWidthConverter.reset();
            continue;
        }
        if (IsPartWise(column, state.m_record->GetConciseType()))
        {
            if (state.m_variableWidthConverter.IsNull())
            {
                state.m_variableWidthConverter = VariableWidthCellConverter::ForResultColumn(
                    m_connection, &m_diagMgr, column, m_result, true);
                state.m_fixedWidthConverter.reset();
            }
            else if (!state.m_isChanged)
                continue;
            state.m_variableWidthConverter->SetTarget(state.m_cData);
        }
        else
        {
            if (!state.m_fixedWidthConverter.has_value())
            {
                state.m_fixedWidthConverter.emplace(m_connection, m_result, &m_diagMgr, column);
                state.m_variableWidthConverter.Reset();
            }
            else if (!state.m_isChanged)
                continue;
            state.m_fixedWidthConverter->SetTarget(state.m_cData);
        }
        state.m_isChanged = false;
    }
}

void Cursor::AddressRow(SQLINTEGER in_bindType, SQLLEN in_bindOffset, SQLULEN in_row)
{
    if (m_addressing.has_value() && (m_addressing->m_bindType == in_bindType) &&
        (m_addressing->m_bindOffset == in_bindOffset) && (m_addressing->m_row == in_row))
    {
        return;
    }
    m_addressing.reset();
    for (std::uint16_t column = 1; column <= m_highestBoundRecord; ++column)
    {
        if (nullptr != m_boundColumns[column].m_record)
            m_boundColumns[column].m_record->SetOffset(in_bindType, in_bindOffset, in_row);
    }
    if (m_isArdImplicit && m_areBindingsSynchronised)
        m_addressing = Addressing{in_bindType, in_bindOffset, in_row};
}

SQLUSMALLINT Cursor::FetchRow(SQLULEN in_rowInRowset)
{
    VELMO_ASSERT(static_cast<SQLULEN>(std::numeric_limits<SQLLEN>::max()) >= in_rowInRowset);
    VELMO_ASSERT(m_highestBoundRecord <= m_columnCount);
    const Support::velmo_row_t row = static_cast<Support::velmo_row_t>(in_rowInRowset);
    DSI::RowOutcome outcome;
    for (std::uint16_t column = 1; column <= m_highestBoundRecord; ++column)
    {
        BoundColumn& state = m_boundColumns[column];
        if (nullptr == state.m_record)
            continue;
        try
        {
            SQLLEN* indicator = state.m_record->GetRowIndicatorPtr();
            SQLLEN* length = state.m_record->GetRowOctetLengthPtr();
            CellConversionResult result = CELL_CONVERTED;
            if (!state.m_variableWidthConverter.IsNull())
            {
                state.m_variableWidthConverter->ResetForNewValue();
                state.m_variableWidthConverter->SetRowNumber(row);
                OutputDataStrategy* strategy = state.m_variableWidthConverter->GetStrategy();
                strategy->SetMaxLength(m_maxLength);
                result = strategy->ConvertWithinMaxLength(length, indicator);
            }
            else
                result = state.m_fixedWidthConverter->ConvertFixedWidthType(length, indicator, row);
            switch (result)
            {
            case CELL_CONVERTED:
            case CELL_CONVERTED_WITH_INFO:
                break;
            case CELL_NULL_WITHOUT_INDICATOR:
                DSI::PostNullWithoutIndicator(m_diagMgr, row, column);
                break;
            case CELL_TRUNCATED:
                AddTruncatedCell(static_cast<std::uint32_t>(in_rowInRowset), column);
                break;
            default:
                VELMO_FATAL("Invalid enum value %ld", static_cast<long>(result));
            }
            outcome.Add(result);
        }
        catch (...)
        {
            EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_log, LOG_NAMESPACE, LOG_CLASS, "FetchRow");
            ErrorException error = GetCurrentExceptionAsDiagnostic();
            error.SetColumnNumber(column);
            error.SetRowNumber(row);
            m_diagMgr.PostError(error);
            outcome.AddError();
        }
    }
    return RowStatusOf(outcome);
}

std::vector<std::uint16_t> Cursor::GetBoundColumnIndexes() const
{
    std::vector<std::uint16_t> indexes;
    for (std::uint16_t column = 1; column <= m_columnCount; ++column)
    {
        if (nullptr != m_boundColumns[column].m_cData)
            indexes.push_back(static_cast<std::uint16_t>(column - 1));
    }
    return indexes;
}

bool Cursor::IsTruncationHeld(std::uint16_t in_column) const
{
    VELMO_ASSERT((in_column >= 1) && (in_column <= m_columnCount));
    const AppDescriptorRecord* record = m_boundColumns[in_column].m_record;
    return (nullptr != record) && IsPartWise(in_column, record->GetConciseType());
}

AppDescriptorRecord* Cursor::GetBoundRecord(std::uint16_t in_column) const
{
    return m_boundColumns[in_column].m_record;
}

SqlTypeMetadata* Cursor::GetColumnMetadata(std::uint16_t in_column) const
{
    return m_columns[in_column - 1].m_metadata;
}
} // namespace Velmo::ODBC
