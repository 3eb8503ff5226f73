#include "ODBC/Cursor/ForwardOnlyCursor.h"

#include "DSI/Client/IResult.h"
#include "DSI/Client/SqlToCBulkConverterWrapper.h"
#include "DSI/DSIException.h"
#include "DSI/DSIStmtProperties.h"
#include "DSI/IConnection.h"
#include "DSI/IStatement.h"
#include "DSI/ODBCSemantics.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/AppDescriptorRecord.h"
#include "ODBC/Descriptor/RowBinding.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "Support/Logging.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <algorithm>
#include <utility>

namespace Velmo::ODBC
{
using Support::AutoPtr;
using Support::ErrorException;

namespace
{
constexpr const char* LOG_NAMESPACE = "Velmo::ODBC";
constexpr const char* LOG_CLASS = "ForwardOnlyCursor";

[[noreturn]] void ThrowFetchTypeNotSupported(std::int16_t in_orientation)
{
    VELMO_THROW(ErrorException(Support::DIAG_FETCH_TYPE_OUT_OF_RANGE, Support::ODBC_ERROR,
                               velmo_wstring(OdbcErrFetchTypeNotSupported), NumberParameter(in_orientation)));
}

// The status entries from in_first up to in_end, when there is an array.
void FillStatus(SQLUSMALLINT* out_rowStatus, SQLULEN in_first, SQLULEN in_end, SQLUSMALLINT in_status)
{
    if (nullptr == out_rowStatus)
        return;
    for (SQLULEN index = in_first; index < in_end; ++index)
        StoreCell(out_rowStatus + index, in_status);
}

// A fetch that ends without rows: none fetched, every status SQL_ROW_NOROW.
void ReportNoRows(SQLULEN* out_rowsFetched, SQLUSMALLINT* out_rowStatus, SQLULEN in_rowsetSize)
{
    StoreCell(out_rowsFetched, 0);
    FillStatus(out_rowStatus, 0, in_rowsetSize, SQL_ROW_NOROW);
}

// Inside a catch block: whether the exception being handled is a cancel.
bool IsCancelInFlight() noexcept
{
    try
    {
        throw;
    }
    catch (const DSI::OperationCanceledException&)
    {
        return true;
    }
    catch (...)
    {
        return false;
    }
}

// The length a bulk converter presets in every row's length cell.
std::int64_t GetTargetLength(const Support::SqlCData& in_data)
{
    const Support::SqlCTypeMetadata* metadata = in_data.GetMetadata();
    return metadata->IsFixedLength() ? metadata->GetFixedSize() : metadata->GetOctetLength();
}
} // namespace

ForwardOnlyCursor::ForwardOnlyCursor(DSI::IStatement* in_statement, DSI::IResult* in_result,
                                     DiagManager& in_diagManager, Support::ILogger* in_log,
                                     bool in_hasVariableBookmarks, bool in_isGetDataRestricted)
    : Cursor(in_statement, in_result, in_diagManager, in_log, in_hasVariableBookmarks, in_isGetDataRestricted)
{
    in_result->SetCursorType(DSI::DSI_FORWARD_ONLY);
    DSI::ODBCSemantics* semantics = GetSemantics();
    m_areFetchTypesRefused = semantics->IsFetchNextOnly(GetConnection());
    const std::uint64_t maxRows = in_statement->GetProperty(DSI::DSI_STMT_MAX_ROWS)->GetUIntNativeValue();
    const std::uint64_t driverLimit = semantics->GetRowLimit(in_statement);
    m_isLimitFromDriver = (0 != driverLimit) && ((0 == maxRows) || (driverLimit < maxRows));
    m_rowLimit = m_isLimitFromDriver ? driverLimit : maxRows;
}

ForwardOnlyCursor::~ForwardOnlyCursor()
{
    m_bulkWrappers.clear();
}

std::uint64_t ForwardOnlyCursor::GetCursorRow()
{
    if (!IsOnRowSet())
    {
        VELMO_THROW(ErrorException(Support::DIAG_INVALID_CURSOR_STATE, Support::ODBC_ERROR,
                                   velmo_wstring(OdbcErrInvalidCursorPos)));
    }
    return m_firstRowOfRowset;
}

void ForwardOnlyCursor::CheckForGetDataErrors(std::uint16_t in_column)
{
    if (m_rowsInRowset >= 2)
    {
        VELMO_THROW(ErrorException(Support::DIAG_INVALID_CURSOR_POS, Support::ODBC_ERROR,
                                   velmo_wstring(OdbcErrInvalidCursorPos), -1, in_column));
    }
    Cursor::CheckForGetDataErrors(in_column);
}

bool ForwardOnlyCursor::IsFetchReady(std::int16_t in_orientation, SQLULEN in_rowsetSize)
{
    // The failure held back for this fetch answers at once.
    if (m_pendingFailure)
        return true;
    if (SQL_FETCH_NEXT != in_orientation)
        return false;
    if (AFTER_RESULT_SET == m_location)
        return true;
    std::uint64_t rows = in_rowsetSize;
    if (0 != m_rowLimit)
    {
        const std::uint64_t lastDelivered = m_firstRowOfRowset + m_rowsInRowset - 1;
        if (m_rowLimit <= lastDelivered)
            return true;
        rows = std::min<std::uint64_t>(rows, m_rowLimit - lastDelivered);
    }
    return GetResult()->IsMoveReady(rows);
}

void ForwardOnlyCursor::HoldFailure(bool in_hasRows, SQLULEN* out_rowsFetched, SQLUSMALLINT* out_rowStatus,
                                    SQLULEN in_rowsetSize)
{
    const bool isCanceled = IsCancelInFlight();
    if (!in_hasRows || isCanceled)
    {
        // The rows a cancelled row set moved over are taken again by the next fetch.
        if (isCanceled)
            GetResult()->RewindRowSet();
        ReportNoRows(out_rowsFetched, out_rowStatus, in_rowsetSize);
        throw;
    }
    m_pendingFailure = std::current_exception();
}

void ForwardOnlyCursor::AddTruncatedCell(std::uint32_t in_row, std::uint16_t in_column)
{
    if (TRUNCATED_CELL_CAPACITY == m_truncatedCount)
        FlushTruncatedCells();
    m_truncatedCells[m_truncatedCount++] = {static_cast<Support::velmo_row_t>(in_row), in_column};
}

void ForwardOnlyCursor::FlushTruncatedCells()
{
    if (0 == m_truncatedCount)
        return;
    GetDiagManager().PostTruncationWarnings(m_truncatedCells.data(), m_truncatedCount);
    m_truncatedCount = 0;
}

void ForwardOnlyCursor::Skip(std::int16_t in_orientation, SQLLEN in_offset)
{
    const std::uint64_t lastDelivered = m_firstRowOfRowset + m_rowsInRowset - 1;
    std::uint64_t skipped = 0;
    if ((SQL_FETCH_RELATIVE == in_orientation) && (in_offset >= 0) &&
        (static_cast<SQLULEN>(in_offset) >= m_rowsInRowset))
    {
        skipped = static_cast<std::uint64_t>(in_offset) - m_rowsInRowset;
    }
    else if ((SQL_FETCH_ABSOLUTE == in_orientation) && (in_offset > 0) &&
             (static_cast<std::uint64_t>(in_offset) > lastDelivered))
    {
        skipped = static_cast<std::uint64_t>(in_offset) - lastDelivered - 1;
    }
    else
        ThrowFetchTypeNotSupported(in_orientation);

    if ((0 == skipped) || (AFTER_RESULT_SET == m_location))
        return;
    // The cursor ends on the last skipped row, as on a row set of one row.
    m_firstRowOfRowset += m_rowsInRowset;
    m_rowsInRowset = 1;
    if (!GetResult()->Move(DSI::DSI_DIR_NEXT, 0))
    {
        m_location = AFTER_RESULT_SET;
        return;
    }
    m_location = ON_ROWSET;
    for (std::uint64_t moved = 1; moved < skipped; ++moved)
    {
        if (!GetResult()->Move(DSI::DSI_DIR_NEXT, 0))
        {
            m_location = AFTER_RESULT_SET;
            return;
        }
        ++m_firstRowOfRowset;
    }
}

SQLRETURN ForwardOnlyCursor::DoFetchRowset(std::int16_t in_orientation, SQLLEN in_offset,
                                           SQLULEN in_rowsetSize, AppDescriptor* in_ard,
                                           SQLUSMALLINT* out_rowStatus, SQLULEN* out_rowsFetched)
{
    if (m_pendingFailure)
    {
        // The failure that ended the previous row set early; this fetch delivers no rows.
        const std::exception_ptr failure = std::exchange(m_pendingFailure, nullptr);
        m_isLastRowSetDelivered = false;
        ReportNoRows(out_rowsFetched, out_rowStatus, in_rowsetSize);
        std::rethrow_exception(failure);
    }
    if (SQL_FETCH_NEXT != in_orientation)
    {
        if (m_areFetchTypesRefused)
            ThrowFetchTypeNotSupported(in_orientation);
        Skip(in_orientation, in_offset);
    }

    m_isLastRowSetDelivered = false;
    if (AFTER_RESULT_SET == m_location)
    {
        ReportNoRows(out_rowsFetched, out_rowStatus, in_rowsetSize);
        return SQL_NO_DATA;
    }

    const bool areBindingsChanged = UpdateBindings(in_ard);
    if (areBindingsChanged)
    {
        m_areBulkBindingsDirty = true;
        m_areRowBindingsDirty = true;
    }

    SQLULEN rowCount = in_rowsetSize;
    if (0 != m_rowLimit)
    {
        if (BEFORE_RESULT_SET == m_location)
            rowCount = std::min<std::uint64_t>(in_rowsetSize, m_rowLimit);
        else
        {
            const std::uint64_t lastDelivered = m_firstRowOfRowset + m_rowsInRowset - 1;
            if (m_rowLimit <= lastDelivered)
            {
                m_location = AFTER_RESULT_SET;
                if (m_isLimitFromDriver)
                    GetSemantics()->OnRowLimitReached(GetStatement());
                return SQL_NO_DATA;
            }
            rowCount = std::min<std::uint64_t>(in_rowsetSize, m_rowLimit - lastDelivered);
        }
    }
    if (rowCount != m_rowsInRowset)
        GetResult()->SetFetchRowsetSize(rowCount);

    // A row set that a cancel can interrupt keeps its rows until it ends, so that a cancelled fetch has
    // fetched nothing.
    struct RowSetScope
    {
        DSI::IResult* m_result;
        ~RowSetScope() { m_result->EndRowSet(); }
    } rowSetScope{GetResult()};
    GetResult()->BeginRowSet(m_isRowSetRewindable);

    // Every bound record addresses the first row of the application's arrays.
    const AppDescriptor::RowSetBinding binding = in_ard->StartRowSet();
    const SQLINTEGER bindType = binding.m_bindType;
    const SQLLEN bindOffset = binding.m_bindOffset;
    AddressRow(bindType, bindOffset, 1);

    // With SQL_RD_OFF a fetch only positions the cursor: the rows are moved over, nothing is converted.
    const bool isRetrieving = IsRetrievingData();
    SQLRETURN result = SQL_SUCCESS;
    // The column-wise converters deliver values whole: a statement with SQL_ATTR_MAX_LENGTH goes row by row.
    // FetchBulk turns down a row set of one row at once, changing nothing unless the bulk path was active.
    if (isRetrieving && (0 == GetMaxLength()) && ((rowCount >= 2) || m_isBulkActive) &&
        FetchBulk(rowCount, out_rowStatus, out_rowsFetched, result))
        return result;

    // A change the column-wise path served still has to reach the row path's converters.
    if (isRetrieving && m_areRowBindingsDirty)
    {
        RebuildColumnConverters();
        m_areRowBindingsDirty = false;
    }
    SQLULEN errorCount = 0;
    SQLULEN noRowCount = 0;
    bool hasInfo = false;
    m_truncatedCount = 0;
    for (SQLULEN row = 1; row <= rowCount; ++row)
    {
        VELMO_ASSERT(AFTER_RESULT_SET != m_location);
        bool isMoved = false;
        try
        {
            isMoved = GetResult()->Move(DSI::DSI_DIR_NEXT, 0);
        }
        catch (...)
        {
            HoldFailure(row > 1, out_rowsFetched, out_rowStatus, rowCount);
        }
        if (!isMoved)
        {
            if (!m_pendingFailure)
                m_location = AFTER_RESULT_SET;
            noRowCount = rowCount - row + 1;
            break;
        }
        SQLUSMALLINT status = SQL_ROW_SUCCESS;
        if (isRetrieving)
        {
            // The first row was addressed above.
            if (1 != row)
                AddressRow(bindType, bindOffset, row);
            status = FetchRow(row);
        }
        switch (status)
        {
        case SQL_ROW_SUCCESS:
            break;
        case SQL_ROW_ERROR:
            ++errorCount;
            break;
        case SQL_ROW_SUCCESS_WITH_INFO:
            hasInfo = true;
            break;
        default:
            ThrowODBCInternalException(ODBCInternalException(velmo_wstring(OdbcErrInvalidRowStatus)));
        }
        if (nullptr != out_rowStatus)
            StoreCell(out_rowStatus + (row - 1), status);
    }
    FlushTruncatedCells();
    return FinishRowSet(rowCount - noRowCount, rowCount, errorCount, hasInfo, out_rowStatus, out_rowsFetched);
}

SQLRETURN ForwardOnlyCursor::FinishRowSet(SQLULEN in_delivered, SQLULEN in_rowsetSize, SQLULEN in_errorCount,
                                          bool in_hasInfo, SQLUSMALLINT* out_rowStatus,
                                          SQLULEN* out_rowsFetched)
{
    VELMO_ASSERT(in_delivered <= in_rowsetSize);
    StoreCell(out_rowsFetched, in_delivered);
    if (0 == in_delivered)
    {
        // The end of the result: nothing of the row set was touched, its statuses included.
        if (!m_pendingFailure)
            m_location = AFTER_RESULT_SET;
        return SQL_NO_DATA;
    }
    FillStatus(out_rowStatus, in_delivered, in_rowsetSize, SQL_ROW_NOROW);
    if (AFTER_RESULT_SET != m_location)
        m_location = ON_ROWSET;
    m_firstRowOfRowset += m_rowsInRowset;
    m_rowsInRowset = in_delivered;
    m_isLastRowSetDelivered = true;
    if (0 == in_errorCount)
        return in_hasInfo ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
    return (in_errorCount == in_delivered) ? SQL_ERROR : SQL_SUCCESS_WITH_INFO;
}

bool ForwardOnlyCursor::BuildBulkWrappers()
{
    m_bulkWrappers.clear();
    try
    {
        for (const std::uint16_t index : GetBoundColumnIndexes())
        {
            AppDescriptorRecord* record = GetBoundRecord(static_cast<std::uint16_t>(index + 1));
            Support::SqlTypeMetadata* column = GetColumnMetadata(static_cast<std::uint16_t>(index + 1));
            // A column bound as C DEFAULT converts as its default C type, in that type's encoding (the
            // application's for C CHAR): the converters read the encoding from the target as bound.
            record->SetDefaultEncoding(column);
            Support::SqlCData* cData = record->GetCData();
            m_bulkWrappers.emplace_back(new DSI::SqlToCBulkConverterWrapper(
                index, column, cData->GetMetadata(), record->GetRowDataPtr(), GetTargetLength(*cData),
                record->GetDataStride(), record->GetRowOctetLengthPtr(), record->GetRowIndicatorPtr(),
                record->GetLengthIndicatorStride(), &GetDiagManager(),
                GetConnection()->GetTypeConversionInfo(), GetConnection()->GetBulkConverterFactory()));
            // The row path takes a value's text as it stands for the columns it converts whole.
            m_bulkWrappers.back()->AllowText(!IsTruncationHeld(static_cast<std::uint16_t>(index + 1)));
        }
    }
    catch (...)
    {
        EXCEPTION_LOG_SWALLOW_EXCEPTIONS(GetLog(), LOG_NAMESPACE, LOG_CLASS, "FetchBulk");
        m_bulkWrappers.clear();
        return false;
    }
    return true;
}

void ForwardOnlyCursor::RebindBulkWrappers()
{
    for (AutoPtr<DSI::SqlToCBulkConverterWrapper>& wrapper : m_bulkWrappers)
    {
        AppDescriptorRecord* record =
            GetBoundRecord(static_cast<std::uint16_t>(wrapper->GetColumnIndex() + 1));
        wrapper->Rebind(record->GetRowDataPtr(), GetTargetLength(*record->GetCData()),
                        record->GetDataStride(), record->GetRowOctetLengthPtr(), record->GetRowIndicatorPtr(),
                        record->GetLengthIndicatorStride());
    }
}

void ForwardOnlyCursor::PostHeldWarnings(SQLULEN in_rows)
{
    if (std::all_of(m_bulkWrappers.begin(), m_bulkWrappers.end(),
                    [](const AutoPtr<DSI::SqlToCBulkConverterWrapper>& in_wrapper)
                    { return in_wrapper->GetHeldWarnings().empty(); }))
        return;
    // Each wrapper's warnings are in row order; the wrappers are in column order.
    std::vector<std::size_t> next(m_bulkWrappers.size(), 0);
    std::vector<bool> isTruncationHeld;
    for (AutoPtr<DSI::SqlToCBulkConverterWrapper>& wrapper : m_bulkWrappers)
        isTruncationHeld.push_back(
            IsTruncationHeld(static_cast<std::uint16_t>(wrapper->GetColumnIndex() + 1)));
    for (std::uint32_t row = 1; row <= in_rows; ++row)
    {
        for (std::size_t column = 0; column < m_bulkWrappers.size(); ++column)
        {
            const DSI::SqlToCBulkConverterWrapper& wrapper = *m_bulkWrappers[column];
            const auto& warnings = wrapper.GetHeldWarnings();
            for (; (next[column] < warnings.size()) && (row == warnings[next[column]].m_row); ++next[column])
            {
                const auto& warning = warnings[next[column]];
                if (isTruncationHeld[column] &&
                    (Support::CONV_STR_RIGHT_TRUNC == warning.m_result->GetConversionState()))
                    AddTruncatedCell(row, static_cast<std::uint16_t>(wrapper.GetColumnIndex() + 1));
                else
                    wrapper.PostHeldWarning(warning);
            }
        }
    }
    FlushTruncatedCells();
}

bool ForwardOnlyCursor::FetchBulk(SQLULEN in_rowsetSize, SQLUSMALLINT* out_rowStatus,
                                  SQLULEN* out_rowsFetched, SQLRETURN& out_result)
{
    // Rows of a row set are numbered by the converters' 32-bit counter from 1: a row set too large for it
    // is fetched row by row.
    if ((in_rowsetSize < 2) || (in_rowsetSize >= UINT32_MAX))
    {
        if (m_isBulkActive)
        {
            m_isBulkActive = false;
            m_areBulkBindingsDirty = true;
        }
        return false;
    }
    if (!m_isBulkActive && !m_areBulkBindingsDirty)
        return false;
    if (m_areBulkBindingsDirty)
    {
        const std::vector<std::uint16_t> indexes = GetBoundColumnIndexes();
        if (indexes.empty() || !GetResult()->SupportsBulkFetch(indexes) || !BuildBulkWrappers())
        {
            m_isBulkActive = false;
            m_areBulkBindingsDirty = true;
            return false;
        }
        m_isBulkActive = true;
        m_areBulkBindingsDirty = false;
    }
    else
        RebindBulkWrappers();

    std::vector<DSI::SqlToCBulkConverterWrapper*> wrappers;
    for (AutoPtr<DSI::SqlToCBulkConverterWrapper>& wrapper : m_bulkWrappers)
        wrappers.push_back(wrapper.Get());
    SQLULEN delivered = 0;
    while (delivered < in_rowsetSize)
    {
        std::uint64_t rows = 0;
        try
        {
            rows = GetResult()->BulkFetch(in_rowsetSize - delivered, wrappers);
        }
        catch (...)
        {
            HoldFailure(delivered > 0, out_rowsFetched, out_rowStatus, in_rowsetSize);
        }
        if (0 == rows)
            break;
        delivered += rows;
    }
    VELMO_ASSERT(delivered <= in_rowsetSize);

    // A row set that ends short of its size ends the result, unless a failure ended it, which the next fetch
    // reports.
    if ((delivered < in_rowsetSize) && !m_pendingFailure)
        m_location = AFTER_RESULT_SET;
    // Each row's status from the outcomes of its cells in every column, as the row path gives it.
    std::vector<DSI::RowOutcome> outcomes(delivered);
    for (AutoPtr<DSI::SqlToCBulkConverterWrapper>& wrapper : m_bulkWrappers)
    {
        for (const std::uint32_t row : wrapper->GetErrorRows())
        {
            VELMO_ASSERT(row >= 1 && row <= delivered);
            outcomes[row - 1].AddError();
        }
        for (const std::uint32_t row : wrapper->GetWarningRows())
        {
            VELMO_ASSERT(row >= 1 && row <= delivered);
            outcomes[row - 1].Add(DSI::CELL_CONVERTED_WITH_INFO);
        }
    }
    SQLULEN errorCount = 0;
    bool hasInfo = false;
    for (SQLULEN row = 0; row < delivered; ++row)
    {
        const SQLUSMALLINT status = RowStatusOf(outcomes[row]);
        errorCount += (SQL_ROW_ERROR == status) ? 1 : 0;
        hasInfo = hasInfo || (SQL_ROW_SUCCESS_WITH_INFO == status);
        if (nullptr != out_rowStatus)
            StoreCell(out_rowStatus + row, status);
    }
    m_truncatedCount = 0;
    PostHeldWarnings(delivered);
    out_result = FinishRowSet(delivered, in_rowsetSize, errorCount, hasInfo, out_rowStatus, out_rowsFetched);
    return true;
}
} // namespace Velmo::ODBC
