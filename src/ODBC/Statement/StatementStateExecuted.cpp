#include "ODBC/Statement/StatementStateExecuted.h"

#include "ODBC/QueryManager/QueryManager.h"
#include "ODBC/Statement/Statement.h"
#include "ODBC/Statement/StatementStateAllocated.h"

namespace Velmo::ODBC
{
using namespace Support;

StatementState4::StatementState4(Statement& io_statement) : StatementState(io_statement, false) {}

StateTransition StatementState4::SQLColAttributeW(SQLUSMALLINT, SQLUSMALLINT in_fieldIdentifier, SQLPOINTER,
                                                  SQLSMALLINT, SQLSMALLINT* out_stringLength,
                                                  SQLLEN* out_numericAttribute)
{
    if (SQL_DESC_COUNT != in_fieldIdentifier)
        ThrowPreparedWithoutResultSet();
    return DoColAttributeOnlyCount(in_fieldIdentifier, out_stringLength, out_numericAttribute);
}

void StatementState4::SQLDescribeColW(SQLUSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*, SQLSMALLINT*,
                                      SQLULEN*, SQLSMALLINT*, SQLSMALLINT*)
{
    ThrowInvalidCursorState();
}

StateTransition StatementState4::EndTransaction(SQLSMALLINT in_completionType, bool in_flag)
{
    const std::uint16_t behavior = GetCursorBehavior(in_completionType);
    if (SQL_CB_DELETE == behavior)
        return {AutoPtr<StatementState>(new StatementState1(m_statement)), SQL_SUCCESS};
    if ((SQL_CB_CLOSE == behavior) && !in_flag)
    {
        if (m_statement.IsPrepared())
            return {MakeStateOfPreparedQuery(), SQL_SUCCESS};
        return {AutoPtr<StatementState>(new StatementState1(m_statement)), SQL_SUCCESS};
    }
    return {};
}

StateTransition StatementState4::SQLExecDirectW(SQLWCHAR* in_statementText, SQLINTEGER in_textLength)
{
    return ExecDirectOrFallBack(in_statementText, in_textLength);
}

StateTransition StatementState4::SQLExecute()
{
    if (!m_statement.IsPrepared())
        ThrowFunctionSequenceError();
    const SQLRETURN result = InternalExecute(RequireQueryManager());
    if (SQL_NEED_DATA == result)
        return {MakeNeedDataState(NEED_DATA_FROM_EXECUTE), result};
    return {AutoPtr<StatementState>(), result};
}

StateTransition StatementState4::SQLExtendedFetch(SQLUSMALLINT, SQLLEN, SQLULEN*, SQLUSMALLINT*)
{
    ThrowInvalidCursorState();
}

StateTransition StatementState4::SQLFetch()
{
    ThrowInvalidCursorState();
}

StateTransition StatementState4::SQLFetchScroll(SQLSMALLINT, SQLLEN)
{
    ThrowInvalidCursorState();
}

AutoPtr<StatementState> StatementState4::SQLFreeStmt(SQLUSMALLINT in_option)
{
    if (SQL_CLOSE != in_option)
        return StatementState::SQLFreeStmt(in_option);
    QueryManager* queryManager = RequireQueryManager();
    queryManager->NotifyCursorClosed();
    if (m_statement.IsPrepared())
        return MakeStateOfPreparedQuery();
    m_statement.SetQueryManager(AutoPtr<QueryManager>());
    return AutoPtr<StatementState>(new StatementState1(m_statement));
}

StateTransition StatementState4::SQLGetData(SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*)
{
    ThrowInvalidCursorState();
}

StateTransition StatementState4::SQLMoreResults()
{
    return MoveToNextResult();
}

StateTransition StatementState4::SQLPrepareW(SQLWCHAR* in_statementText, SQLINTEGER in_textLength)
{
    return PrepareOrFallBack(in_statementText, in_textLength);
}

void StatementState4::SQLSetCursorNameW(SQLWCHAR*, SQLSMALLINT)
{
    ThrowInvalidCursorState();
}

StateTransition StatementState4::SQLSetPos(SQLSETPOSIROW, SQLUSMALLINT, SQLUSMALLINT)
{
    ThrowInvalidCursorState();
}

void StatementState4::SQLSetStmtAttrW(SQLINTEGER in_attribute, SQLPOINTER in_value,
                                      SQLINTEGER in_stringLength)
{
    if (Statement::IsCursorDefiningAttribute(in_attribute))
        ThrowInvalidCursorState();
    StatementState::SQLSetStmtAttrW(in_attribute, in_value, in_stringLength);
}

StateTransition StatementState4::ExecuteCatalogFunction(std::int32_t in_catalogFunctionId,
                                                        std::vector<Variant>& io_arguments)
{
    return CatalogFunctionOrFallBack(in_catalogFunctionId, io_arguments);
}
} // namespace Velmo::ODBC
