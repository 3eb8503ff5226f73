#include "ODBC/Statement/StatementStateNeedData.h"

#include "DSI/IStatement.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/ImplParamDescriptor.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "ODBC/ODBCDiagnostics/OperationFrame.h"
#include "ODBC/QueryManager/QueryExecutor.h"
#include "ODBC/QueryManager/QueryManager.h"
#include "ODBC/Statement/Statement.h"
#include "ODBC/Statement/StatementStateAllocated.h"
#include "Support/Logging.h"
#include "Support/PlatformAbstraction/CriticalSectionLock.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

namespace Velmo::ODBC
{
using namespace Support;

namespace
{
constexpr const char LOG_NAMESPACE[] = "Velmo::ODBC";
constexpr const char LOG_CLASS[] = "StatementStateNeedData";
} // namespace

StatementStateNeedData::StatementStateNeedData(Statement& io_statement, NeedDataOrigin in_origin)
    : StatementState(io_statement, false), m_origin(in_origin)
{
}

bool StatementStateNeedData::IsNeedDataState()
{
    return true;
}

AutoPtr<StatementState> StatementStateNeedData::SQLCancel(bool in_isCallUnderway)
{
    // A SQLParamData or SQLPutData under way decides the outcome itself; the execution of the final
    // SQLParamData is cancelled, as an execution of SQLExecute is.
    if (in_isCallUnderway)
    {
        m_statement.GetDSIStatement()->NotifyCancel();
        if (m_isCompleting.load())
            RequireQueryManager()->CancelExecution(true);
        return AutoPtr<StatementState>();
    }
    RequireQueryManager()->CancelExecution(false);
    return MakeNewLeaveNeedDataState();
}

void StatementStateNeedData::SQLSetStmtAttrW(SQLINTEGER in_attribute, SQLPOINTER, SQLINTEGER)
{
    if (Statement::IsCursorDefiningAttribute(in_attribute) && m_statement.IsPrepared())
        VELMO_THROW(ErrorException(DIAG_ATTR_CANT_BE_SET_NOW, ODBC_ERROR, OdbcErrAttrCantBeSetNow,
                                   NumberParameter(in_attribute)));
    ThrowFunctionSequenceError();
}

void StatementStateNeedData::SQLBindCol(SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*)
{
    ThrowFunctionSequenceError();
}

void StatementStateNeedData::SQLBindParameter(SQLUSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLULEN,
                                              SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*)
{
    ThrowFunctionSequenceError();
}

AutoPtr<StatementState> StatementStateNeedData::SQLCloseCursor()
{
    ThrowFunctionSequenceError();
}

StateTransition StatementStateNeedData::SQLColAttributeW(SQLUSMALLINT, SQLUSMALLINT, SQLPOINTER, SQLSMALLINT,
                                                         SQLSMALLINT*, SQLLEN*)
{
    ThrowFunctionSequenceError();
}

void StatementStateNeedData::SQLDescribeColW(SQLUSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*, SQLSMALLINT*,
                                             SQLULEN*, SQLSMALLINT*, SQLSMALLINT*)
{
    ThrowFunctionSequenceError();
}

StateTransition StatementStateNeedData::EndTransaction(SQLSMALLINT, bool)
{
    ThrowFunctionSequenceError();
}

StateTransition StatementStateNeedData::SQLExecDirectW(SQLWCHAR*, SQLINTEGER)
{
    ThrowFunctionSequenceError();
}

StateTransition StatementStateNeedData::SQLExecute()
{
    ThrowFunctionSequenceError();
}

StateTransition StatementStateNeedData::SQLFetch()
{
    ThrowFunctionSequenceError();
}

StateTransition StatementStateNeedData::SQLFetchScroll(SQLSMALLINT, SQLLEN)
{
    ThrowFunctionSequenceError();
}

AutoPtr<StatementState> StatementStateNeedData::SQLFreeStmt(SQLUSMALLINT)
{
    ThrowFunctionSequenceError();
}

StateTransition StatementStateNeedData::SQLGetData(SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*)
{
    ThrowFunctionSequenceError();
}

void StatementStateNeedData::SQLGetStmtAttrW(SQLINTEGER, SQLPOINTER, SQLINTEGER, SQLINTEGER*)
{
    ThrowFunctionSequenceError();
}

StateTransition StatementStateNeedData::SQLMoreResults()
{
    ThrowFunctionSequenceError();
}

void StatementStateNeedData::SQLNumParams(SQLSMALLINT*)
{
    ThrowFunctionSequenceError();
}

void StatementStateNeedData::SQLNumResultCols(SQLSMALLINT*)
{
    ThrowFunctionSequenceError();
}

StateTransition StatementStateNeedData::SQLPrepareW(SQLWCHAR*, SQLINTEGER)
{
    ThrowFunctionSequenceError();
}

void StatementStateNeedData::SQLRowCount(SQLLEN*)
{
    ThrowFunctionSequenceError();
}

void StatementStateNeedData::SQLSetCursorNameW(SQLWCHAR*, SQLSMALLINT)
{
    ThrowFunctionSequenceError();
}

StateTransition StatementStateNeedData::SQLSetPos(SQLSETPOSIROW, SQLUSMALLINT, SQLUSMALLINT)
{
    ThrowFunctionSequenceError();
}

StateTransition StatementStateNeedData::ExecuteCatalogFunction(std::int32_t, std::vector<Variant>&)
{
    ThrowFunctionSequenceError();
}

AutoPtr<StatementState> StatementStateNeedData::MakeNewLeaveNeedDataState()
{
    switch (m_origin)
    {
    case NEED_DATA_FROM_EXEC_DIRECT:
        // S1 drops the query of the direct execution.
        return AutoPtr<StatementState>(new StatementState1(m_statement));
    case NEED_DATA_FROM_EXECUTE:
        return MakeStateOfPreparedQuery();
    }
    VELMO_FATAL("Invalid need data source %d", static_cast<int>(m_origin));
}

StateTransition StatementStateNeedData::AskForValue(SQLPOINTER in_token, SQLPOINTER* out_value)
{
    if (nullptr != out_value)
        *out_value = in_token;
    return {AutoPtr<StatementState>(new StatementState9(m_statement, m_origin)), SQL_NEED_DATA};
}

StateTransition StatementStateNeedData::PutPiece(SQLPOINTER in_data, SQLLEN in_strLenOrInd,
                                                 bool in_isFirstPiece)
{
    try
    {
        RequireQueryManager()->GetQueryExecutor().PutData(in_data, in_strLenOrInd);
        if (in_isFirstPiece)
            return {AutoPtr<StatementState>(new StatementState10(m_statement, m_origin)), SQL_SUCCESS};
        return {};
    }
    catch (...)
    {
        return LeaveAfterFailure("SQLPutData");
    }
}

void StatementStateNeedData::DiscardExecution()
{
    try
    {
        RequireQueryManager()->CancelExecution(false);
    }
    catch (...)
    {
        // The dialogue ends whatever the data source answers; the first failure is the one reported.
        EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_statement.GetLog(), LOG_NAMESPACE, LOG_CLASS, "DiscardExecution");
    }
}

StateTransition StatementStateNeedData::LeaveAfterFailure(const char* in_functionName)
{
    const SQLRETURN result = HandleOperationException(m_statement.GetDiagManager(), m_statement.GetLog(),
                                                      LOG_CLASS, in_functionName, FRAME_NONE);
    DiscardExecution();
    return {MakeNewLeaveNeedDataState(), result};
}

SQLRETURN StatementStateNeedData::RunCompletion(QueryExecutor& io_executor)
{
    // Either the cancel sees the flag and cancels the execution, or the check below sees the cancel.
    m_isCompleting.store(true);
    try
    {
        m_statement.CheckAndThrowCanceledOperation();
        const SQLRETURN result = io_executor.CompleteExecution();
        m_isCompleting.store(false);
        return result;
    }
    catch (...)
    {
        m_isCompleting.store(false);
        throw;
    }
}

StatementState8::StatementState8(Statement& io_statement, NeedDataOrigin in_origin)
    : StatementStateNeedData(io_statement, in_origin)
{
}

StateTransition StatementState8::SQLParamData(SQLPOINTER* out_value)
{
    try
    {
        bool needMoreData = false;
        const SQLPOINTER token = RequireQueryManager()->GetQueryExecutor().GetNextNeedDataPtr(needMoreData);
        VELMO_ASSERT(needMoreData);
        return AskForValue(token, out_value);
    }
    catch (...)
    {
        return LeaveAfterFailure("SQLParamData");
    }
}

StatementState9::StatementState9(Statement& io_statement, NeedDataOrigin in_origin)
    : StatementStateNeedData(io_statement, in_origin)
{
}

StateTransition StatementState9::SQLPutData(SQLPOINTER in_data, SQLLEN in_strLenOrInd)
{
    return PutPiece(in_data, in_strLenOrInd, true);
}

StatementState10::StatementState10(Statement& io_statement, NeedDataOrigin in_origin)
    : StatementStateNeedData(io_statement, in_origin)
{
}

StateTransition StatementState10::SQLParamData(SQLPOINTER* out_value)
{
    try
    {
        QueryManager* queryManager = RequireQueryManager();
        {
            CriticalSectionLock apdLock(m_statement.GetAPD()->GetLock());
            CriticalSectionLock ipdLock(m_statement.GetIPD()->GetLock());
            QueryExecutor& executor = queryManager->GetQueryExecutor();
            bool needMoreData = false;
            const SQLPOINTER token = executor.GetNextNeedDataPtr(needMoreData);
            if (needMoreData)
                return AskForValue(token, out_value);
            // Only the completion's own diagnostics describe the execution.
            ClearDiagnostics(m_statement.GetDiagManager());
            const SQLRETURN result = RunCompletion(executor);
            if (SQL_ERROR != result)
            {
                CompleteExecution(queryManager, result);
                return {MakeResultState(), result};
            }
        }
        // The completion posted its diagnostics; the execution goes.
        DiscardExecution();
        return {MakeNewLeaveNeedDataState(), SQL_ERROR};
    }
    catch (...)
    {
        return LeaveAfterFailure("SQLParamData");
    }
}

StateTransition StatementState10::SQLPutData(SQLPOINTER in_data, SQLLEN in_strLenOrInd)
{
    return PutPiece(in_data, in_strLenOrInd, false);
}
} // namespace Velmo::ODBC
