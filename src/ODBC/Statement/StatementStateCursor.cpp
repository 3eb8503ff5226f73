#include "ODBC/Statement/StatementStateCursor.h"

#include "DSI/Client/IResult.h"
#include "DSI/DSIConnProperties.h"
#include "DSI/IConnection.h"
#include "DSI/IStatement.h"
#include "ODBC/Attributes/StatementAttributes.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/ImplRowDescriptor.h"
#include "ODBC/Descriptor/RowBinding.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "ODBC/QueryManager/QueryManager.h"
#include "ODBC/Statement/Statement.h"
#include "ODBC/Statement/StatementStateAllocated.h"
#include "Support/PlatformAbstraction/CriticalSectionLock.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <optional>

namespace Velmo::ODBC
{
using namespace Support;

namespace
{
void CheckFetchResult(SQLRETURN in_result)
{
    VELMO_ASSERT((SQL_SUCCESS == in_result) || (SQL_SUCCESS_WITH_INFO == in_result) ||
                 (SQL_NO_DATA == in_result) || (SQL_ERROR == in_result));
}

bool Succeeded(SQLRETURN in_result)
{
    return (SQL_SUCCESS == in_result) || (SQL_SUCCESS_WITH_INFO == in_result);
}
} // namespace

StatementStateCursor::StatementStateCursor(Statement& io_statement, bool in_isPositioned)
    : StatementState(io_statement, true), m_isPositioned(in_isPositioned)
{
    m_cursorState = this;
}

SQLRETURN StatementStateCursor::DoFetchScroll(SQLSMALLINT in_fetchOrientation, SQLLEN in_fetchOffset)
{
    m_isPositioned = false;
    QueryManager* queryManager = m_statement.GetQueryManager();
    VELMO_ASSERT(queryManager);
    AppDescriptor* ard = m_statement.GetARD();
    ImplRowDescriptor* ird = m_statement.GetIRD();
    std::optional<CriticalSectionLock> ardLock;
    if (ard->IsExplicit())
        ardLock.emplace(ard->GetLock());
    const ImplRowDescriptor::FetchCells cells = ird->GetFetchCells();
    const SQLRETURN result = queryManager->FetchScroll(
        in_fetchOrientation, in_fetchOffset, ard->GetArraySize(), cells.m_arrayStatus, cells.m_rowsProcessed);
    m_isPositioned = Succeeded(result);
    return result;
}

SQLRETURN StatementStateCursor::DoExtendedFetch(SQLUSMALLINT in_fetchOrientation, SQLLEN in_fetchOffset,
                                                SQLULEN* out_rowCount, SQLUSMALLINT* out_rowStatusArray)
{
    m_isPositioned = false;
    QueryManager* queryManager = RequireQueryManager();
    const SQLULEN rowsetSize =
        m_statement.GetAttributes()->GetAttribute(SQL_ROWSET_SIZE)->GetUIntNativeValue();
    AppDescriptor* ard = m_statement.GetARD();
    CriticalSectionLock ardLock(ard->GetLock());
    SQLULEN rowsFetched = 0;
    const SQLRETURN result =
        queryManager->FetchScroll(static_cast<std::int16_t>(in_fetchOrientation), in_fetchOffset, rowsetSize,
                                  out_rowStatusArray, &rowsFetched);
    StoreCell(out_rowCount, rowsFetched);
    m_isPositioned = Succeeded(result);
    return result;
}

AutoPtr<StatementState> StatementStateCursor::LeaveCursorState()
{
    QueryManager* queryManager = RequireQueryManager();
    queryManager->CloseCursor();
    queryManager->NotifyCursorClosed();
    if (m_statement.IsPrepared())
    {
        m_statement.GetAttributes()->RevertToSavedSettings();
        return MakePreparedState(true);
    }
    m_statement.SetQueryManager(AutoPtr<QueryManager>());
    m_statement.GetAttributes()->RevertToSavedSettings();
    return AutoPtr<StatementState>(new StatementState1(m_statement));
}

void StatementStateCursor::CheckCursorAbandonment()
{
    const DSI::ConnectionValueRef allowed =
        m_statement.GetParentConnection()->GetDSIConnection()->GetProperty(
            DSI::DSI_CONN_ALLOW_CURSOR_ABANDONMENT);
    if ((nullptr == allowed) || (1 != allowed->GetUInt32Value()))
        ThrowInvalidCursorState();
}

AutoPtr<StatementState> StatementStateCursor::SQLCancel(bool in_isCallUnderway)
{
    if (in_isCallUnderway)
    {
        // A task on the cursor (a fetch) stops waiting for the data source and fails with HY008, the query
        // and the cursor left as they stood, so that the next fetch goes on from there: the Driver Manager
        // lets the statement go only once a fetch succeeds.
        QueryManager* queryManager = m_statement.GetQueryManager();
        if ((nullptr != queryManager) && m_statement.GetCanceledCall().value_or(false))
        {
            queryManager->InterruptWait();
            return AutoPtr<StatementState>();
        }
        return StatementState::SQLCancel(true);
    }
    // With no call under way the cancel closes the cursor, as the Driver Manager takes it to (an application
    // of ODBC 2 is told so with a warning), so that both tell the same state.
    if (SQL_OV_ODBC2 == m_statement.GetODBCVersion())
        m_statement.GetDiagManager().OnCancelTreatedAsCloseCursor();
    return LeaveCursorState();
}

AutoPtr<StatementState> StatementStateCursor::SQLCloseCursor()
{
    return LeaveCursorState();
}

StateTransition
StatementStateCursor::SQLColAttributeW(SQLUSMALLINT in_columnNumber, SQLUSMALLINT in_fieldIdentifier,
                                       SQLPOINTER out_characterAttribute, SQLSMALLINT in_bufferLength,
                                       SQLSMALLINT* out_stringLength, SQLLEN* out_numericAttribute)
{
    return DoColAttributeAllFields(in_columnNumber, in_fieldIdentifier, out_characterAttribute,
                                   in_bufferLength, out_stringLength, out_numericAttribute);
}

StateTransition StatementStateCursor::EndTransaction(SQLSMALLINT in_completionType, bool in_flag)
{
    const std::uint16_t behavior = GetCursorBehavior(in_completionType);
    if ((SQL_CB_DELETE != behavior) && (SQL_CB_CLOSE != behavior))
        return {};
    RequireQueryManager()->CloseCursor();
    if (SQL_CB_DELETE == behavior)
        return {AutoPtr<StatementState>(new StatementState1(m_statement)), SQL_SUCCESS};
    if (in_flag)
        return {MakeExecutedState(), SQL_SUCCESS};
    if (m_statement.IsPrepared())
        return {MakePreparedState(true), SQL_SUCCESS};
    return {AutoPtr<StatementState>(new StatementState1(m_statement)), SQL_SUCCESS};
}

StateTransition StatementStateCursor::SQLExecDirectW(SQLWCHAR* in_statementText, SQLINTEGER in_textLength)
{
    CheckCursorAbandonment();
    return ExecDirectOrFallBack(in_statementText, in_textLength);
}

StateTransition StatementStateCursor::SQLExecute()
{
    if (!m_statement.IsPrepared())
        ThrowFunctionSequenceError();
    CheckCursorAbandonment();
    try
    {
        const SQLRETURN result = InternalExecute(m_statement.GetQueryManager());
        switch (result)
        {
        case SQL_SUCCESS:
        case SQL_SUCCESS_WITH_INFO:
            return {MakeResultState(), result};
        case SQL_NO_DATA:
            return {MakeExecutedState(), result};
        case SQL_NEED_DATA:
            return {MakeNeedDataState(NEED_DATA_FROM_EXECUTE), result};
        case SQL_ERROR:
            // The execution posted its diagnostic.
            m_statement.SetQueryManager(AutoPtr<QueryManager>());
            return {AutoPtr<StatementState>(new StatementState1(m_statement)), SQL_ERROR};
        default:
            VELMO_FATAL("Unexpected result %d", static_cast<int>(result));
        }
    }
    catch (...)
    {
        return FallBackToAllocated("SQLExecute");
    }
}

AutoPtr<StatementState> StatementStateCursor::SQLFreeStmt(SQLUSMALLINT in_option)
{
    if (SQL_CLOSE == in_option)
        return LeaveCursorState();
    return StatementState::SQLFreeStmt(in_option);
}

StateTransition StatementStateCursor::SQLGetData(SQLUSMALLINT in_columnNumber, SQLSMALLINT in_targetType,
                                                 SQLPOINTER out_targetValue, SQLLEN in_bufferLength,
                                                 SQLLEN* out_strLenOrInd)
{
    if (!m_isPositioned)
        ThrowInvalidCursorState();
    Cursor* cursor = RequireQueryManager()->GetCursor();
    VELMO_ASSERT(cursor);
    return {AutoPtr<StatementState>(), cursor->GetData(m_statement.GetARD(), in_columnNumber, in_targetType,
                                                       out_targetValue, in_bufferLength, out_strLenOrInd)};
}

void StatementStateCursor::SQLGetStmtAttrW(SQLINTEGER in_attribute, SQLPOINTER out_value,
                                           SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength)
{
    if (SQL_ATTR_ROW_NUMBER != in_attribute)
    {
        StatementState::SQLGetStmtAttrW(in_attribute, out_value, in_bufferLength, out_stringLength);
        return;
    }
    // A 64-bit row number always fits an SQLULEN.
    const std::uint64_t row = RequireQueryManager()->GetCursorRow();
    AutoPtr<AttributeData> value(AttributeData::MakeNewUIntNativeAttrData(static_cast<std::uintptr_t>(row)));
    Attributes::ExtractAttrData(&m_statement.GetDiagManager(), value.Get(), in_bufferLength, out_value,
                                out_stringLength);
}

StateTransition StatementStateCursor::SQLMoreResults()
{
    return MoveToNextResult();
}

StateTransition StatementStateCursor::SQLPrepareW(SQLWCHAR* in_statementText, SQLINTEGER in_textLength)
{
    CheckCursorAbandonment();
    return PrepareOrFallBack(in_statementText, in_textLength);
}

void StatementStateCursor::SQLSetCursorNameW(SQLWCHAR*, SQLSMALLINT)
{
    ThrowInvalidCursorState();
}

StateTransition StatementStateCursor::SQLSetPos(SQLSETPOSIROW, SQLUSMALLINT, SQLUSMALLINT)
{
    if (SQL_CURSOR_FORWARD_ONLY !=
        m_statement.GetAttributes()->GetAttribute(SQL_ATTR_CURSOR_TYPE)->GetUIntNativeValue())
    {
        VELMO_THROW(ODBCInternalException(OdbcErrInvalidCursorType));
    }
    QueryManager* queryManager = RequireQueryManager();
    VELMO_THROW(ErrorException(SQLState("HY109"), ODBC_ERROR,
                               queryManager->IsCursorOnRow() ? OdbcErrInvalidForwardSetPosOper
                                                             : OdbcErrInvalidCursorPos));
}

void StatementStateCursor::SQLSetStmtAttrW(SQLINTEGER in_attribute, SQLPOINTER in_value,
                                           SQLINTEGER in_stringLength)
{
    if (Statement::IsCursorDefiningAttribute(in_attribute))
        ThrowInvalidCursorState();
    StatementState::SQLSetStmtAttrW(in_attribute, in_value, in_stringLength);
}

StateTransition StatementStateCursor::ExecuteCatalogFunction(std::int32_t in_catalogFunctionId,
                                                             std::vector<Variant>& io_arguments)
{
    CheckCursorAbandonment();
    return CatalogFunctionOrFallBack(in_catalogFunctionId, io_arguments);
}

StatementState5::StatementState5(Statement& io_statement) : StatementStateCursor(io_statement, false)
{
    QueryManager* queryManager = m_statement.GetQueryManager();
    if ((nullptr == queryManager) || (nullptr == queryManager->GetCurrentResult()))
        VELMO_THROW(ODBCInternalException(OdbcErrNoAvailableResultSet));
    queryManager->InitializeCursor();
}

StateTransition StatementState5::SQLExtendedFetch(SQLUSMALLINT in_fetchOrientation, SQLLEN in_fetchOffset,
                                                  SQLULEN* out_rowCount, SQLUSMALLINT* out_rowStatusArray)
{
    const SQLRETURN result =
        DoExtendedFetch(in_fetchOrientation, in_fetchOffset, out_rowCount, out_rowStatusArray);
    return {AutoPtr<StatementState>(new StatementState7(m_statement)), result};
}

StateTransition StatementState5::SQLFetch()
{
    return SQLFetchScroll(SQL_FETCH_NEXT, 0);
}

StateTransition StatementState5::SQLFetchScroll(SQLSMALLINT in_fetchOrientation, SQLLEN in_fetchOffset)
{
    const SQLRETURN result = DoFetchScroll(in_fetchOrientation, in_fetchOffset);
    CheckFetchResult(result);
    return {AutoPtr<StatementState>(new StatementState6(m_statement)), result};
}

void StatementState5::SQLGetStmtAttrW(SQLINTEGER in_attribute, SQLPOINTER out_value,
                                      SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength)
{
    // Nothing fetched yet: no row (24000), as before a cursor.
    StatementState::SQLGetStmtAttrW(in_attribute, out_value, in_bufferLength, out_stringLength);
}

StateTransition StatementState5::SQLSetPos(SQLSETPOSIROW, SQLUSMALLINT, SQLUSMALLINT)
{
    ThrowInvalidCursorState();
}

StatementState6::StatementState6(Statement& io_statement) : StatementStateCursor(io_statement, true) {}

StateTransition StatementState6::SQLFetch()
{
    return SQLFetchScroll(SQL_FETCH_NEXT, 0);
}

StateTransition StatementState6::SQLFetchScroll(SQLSMALLINT in_fetchOrientation, SQLLEN in_fetchOffset)
{
    const SQLRETURN result = DoFetchScroll(in_fetchOrientation, in_fetchOffset);
    CheckFetchResult(result);
    return {AutoPtr<StatementState>(), result};
}

StatementState7::StatementState7(Statement& io_statement) : StatementStateCursor(io_statement, true) {}

StateTransition StatementState7::SQLExtendedFetch(SQLUSMALLINT in_fetchOrientation, SQLLEN in_fetchOffset,
                                                  SQLULEN* out_rowCount, SQLUSMALLINT* out_rowStatusArray)
{
    const SQLRETURN result =
        DoExtendedFetch(in_fetchOrientation, in_fetchOffset, out_rowCount, out_rowStatusArray);
    CheckFetchResult(result);
    return {AutoPtr<StatementState>(), result};
}

StateTransition StatementState7::SQLFetch()
{
    ThrowFunctionSequenceError();
}

StateTransition StatementState7::SQLFetchScroll(SQLSMALLINT, SQLLEN)
{
    ThrowFunctionSequenceError();
}
} // namespace Velmo::ODBC
