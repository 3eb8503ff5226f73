#include "ODBC/Statement/StatementStateAllocated.h"

#include "ODBC/ODBCDiagnostics/OperationFrame.h"
#include "ODBC/QueryManager/QueryManager.h"
#include "ODBC/Statement/Statement.h"
#include "ODBC/Statement/StatementStateCursor.h"
#include "Support/Exceptions/ExceptionTrace.h"

namespace Velmo::ODBC
{
using namespace Support;

StatementStateAllocated::StatementStateAllocated(Statement& io_statement)
    : StatementState(io_statement, false)
{
    m_statement.SetIsPrepared(false);
    m_statement.SetQueryManager(AutoPtr<QueryManager>());
}

StateTransition StatementStateAllocated::SQLColAttributeW(SQLUSMALLINT, SQLUSMALLINT, SQLPOINTER, SQLSMALLINT,
                                                          SQLSMALLINT*, SQLLEN*)
{
    ThrowFunctionSequenceError();
}

void StatementStateAllocated::SQLDescribeColW(SQLUSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*,
                                              SQLSMALLINT*, SQLULEN*, SQLSMALLINT*, SQLSMALLINT*)
{
    ThrowFunctionSequenceError();
}

StateTransition StatementStateAllocated::EndTransaction(SQLSMALLINT, bool)
{
    return {};
}

StateTransition StatementStateAllocated::SQLExecDirectW(SQLWCHAR* in_statementText, SQLINTEGER in_textLength)
{
    const SQLRETURN result = DoExecDirect(in_statementText, in_textLength);
    if (SQL_ERROR == result)
        return {AutoPtr<StatementState>(), SQL_ERROR};
    try
    {
        if (SQL_NEED_DATA == result)
            return {MakeNeedDataState(NEED_DATA_FROM_EXEC_DIRECT), SQL_NEED_DATA};
        return {MakeResultState(), result};
    }
    catch (...)
    {
        // No query stays behind a failure.
        m_statement.SetQueryManager(AutoPtr<QueryManager>());
        VELMO_RETHROW();
    }
}

StateTransition StatementStateAllocated::SQLExecute()
{
    ThrowFunctionSequenceError();
}

StateTransition StatementStateAllocated::SQLFetch()
{
    ThrowFunctionSequenceError();
}

StateTransition StatementStateAllocated::SQLFetchScroll(SQLSMALLINT, SQLLEN)
{
    ThrowFunctionSequenceError();
}

StateTransition StatementStateAllocated::SQLGetData(SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*)
{
    ThrowFunctionSequenceError();
}

StateTransition StatementStateAllocated::SQLMoreResults()
{
    return {AutoPtr<StatementState>(), SQL_NO_DATA};
}

void StatementStateAllocated::SQLNumParams(SQLSMALLINT*)
{
    ThrowFunctionSequenceError();
}

void StatementStateAllocated::SQLNumResultCols(SQLSMALLINT*)
{
    ThrowFunctionSequenceError();
}

void StatementStateAllocated::SQLRowCount(SQLLEN*)
{
    ThrowFunctionSequenceError();
}

StateTransition StatementStateAllocated::SQLSetPos(SQLSETPOSIROW, SQLUSMALLINT, SQLUSMALLINT)
{
    ThrowFunctionSequenceError();
}

StateTransition StatementStateAllocated::ExecuteCatalogFunction(std::int32_t in_catalogFunctionId,
                                                                std::vector<Variant>& io_arguments)
{
    RunCatalogFunction(in_catalogFunctionId, io_arguments);
    return {AutoPtr<StatementState>(new StatementState5(m_statement)), SQL_SUCCESS};
}

StatementState1::StatementState1(Statement& io_statement) : StatementStateAllocated(io_statement) {}

StateTransition StatementState1::SQLPrepareW(SQLWCHAR* in_statementText, SQLINTEGER in_textLength)
{
    StateTransition prepared = StatementState::SQLPrepareW(in_statementText, in_textLength);
    if (SQL_ERROR == prepared.m_result)
        return prepared;
    return {MakeStateOfPreparedQuery(), SQL_SUCCESS};
}
} // namespace Velmo::ODBC
