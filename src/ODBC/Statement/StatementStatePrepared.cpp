#include "ODBC/Statement/StatementStatePrepared.h"

#include "DSI/Client/IResult.h"
#include "DSI/DSIDriverProperties.h"
#include "DSI/DSIDriverSingleton.h"
#include "DSI/IDriver.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "ODBC/QueryManager/QueryManager.h"
#include "ODBC/Statement/Statement.h"
#include "ODBC/Statement/StatementStateAllocated.h"
#include "ODBC/Statement/StatementStateCursor.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

namespace Velmo::ODBC
{
using namespace Support;

namespace
{
// Bit 0 of the DSI driver's execute-state flags: SQLExecute of a prepared statement goes by the current
// result, not by what the prepare described.
bool IsStateFromExecutedResult()
{
    const AttributeData* flags =
        DSI::DSIDriverSingleton::GetInstance()->GetProperty(DSI::DSI_DRIVER_EXECUTE_STATE_FLAGS);
    return (nullptr != flags) && (0 != (flags->GetUInt32Value() & 1U));
}
} // namespace

StatementStatePrepared::StatementStatePrepared(Statement& io_statement) : StatementState(io_statement, false)
{
    m_statement.SetIsPrepared(true);
}

void StatementStatePrepared::SQLDescribeParam(SQLUSMALLINT in_parameterNumber, SQLSMALLINT* out_dataType,
                                              SQLULEN* out_parameterSize, SQLSMALLINT* out_decimalDigits,
                                              SQLSMALLINT* out_nullable)
{
    DescribeParameter(in_parameterNumber, out_dataType, out_parameterSize, out_decimalDigits, out_nullable);
}

StateTransition StatementStatePrepared::EndTransaction(SQLSMALLINT in_completionType, bool)
{
    if (SQL_CB_DELETE == GetCursorBehavior(in_completionType))
        return {AutoPtr<StatementState>(new StatementState1(m_statement)), SQL_SUCCESS};
    return {};
}

StateTransition StatementStatePrepared::SQLExecDirectW(SQLWCHAR* in_statementText, SQLINTEGER in_textLength)
{
    return ExecDirectOrFallBack(in_statementText, in_textLength);
}

StateTransition StatementStatePrepared::SQLFetch()
{
    ThrowFunctionSequenceError();
}

StateTransition StatementStatePrepared::SQLFetchScroll(SQLSMALLINT, SQLLEN)
{
    ThrowFunctionSequenceError();
}

StateTransition StatementStatePrepared::SQLGetData(SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*)
{
    ThrowFunctionSequenceError();
}

StateTransition StatementStatePrepared::SQLMoreResults()
{
    return {AutoPtr<StatementState>(), SQL_NO_DATA};
}

StateTransition StatementStatePrepared::SQLPrepareW(SQLWCHAR* in_statementText, SQLINTEGER in_textLength)
{
    // A bad text is refused before anything changes: the prepared query stays.
    ConvertStatementText(in_statementText, in_textLength);
    return PrepareOrFallBack(in_statementText, in_textLength);
}

void StatementStatePrepared::SQLRowCount(SQLLEN*)
{
    ThrowFunctionSequenceError();
}

StateTransition StatementStatePrepared::SQLSetPos(SQLSETPOSIROW, SQLUSMALLINT, SQLUSMALLINT)
{
    ThrowFunctionSequenceError();
}

void StatementStatePrepared::SQLSetStmtAttrW(SQLINTEGER in_attribute, SQLPOINTER in_value,
                                             SQLINTEGER in_stringLength)
{
    if (Statement::IsCursorDefiningAttribute(in_attribute))
        VELMO_THROW(ErrorException(DIAG_ATTR_CANT_BE_SET_NOW, ODBC_ERROR, OdbcErrAttrCantBeSetNow,
                                   NumberParameter(in_attribute)));
    StatementState::SQLSetStmtAttrW(in_attribute, in_value, in_stringLength);
}

StateTransition StatementStatePrepared::ExecuteCatalogFunction(std::int32_t in_catalogFunctionId,
                                                               std::vector<Variant>& io_arguments)
{
    return CatalogFunctionOrFallBack(in_catalogFunctionId, io_arguments);
}

StateTransition StatementStatePrepared::ExecutePrepared(bool in_returnsRows)
{
    const SQLRETURN result = InternalExecute(RequireQueryManager());
    switch (result)
    {
    case SQL_SUCCESS:
    case SQL_SUCCESS_WITH_INFO:
    {
        const bool hasResultSet = IsStateFromExecutedResult() ? HasResultSet() : in_returnsRows;
        if (hasResultSet)
            return {AutoPtr<StatementState>(new StatementState5(m_statement)), result};
        return {MakeExecutedState(), result};
    }
    case SQL_NO_DATA:
        return {MakeExecutedState(), result};
    case SQL_NEED_DATA:
        return {MakeNeedDataState(NEED_DATA_FROM_EXECUTE), result};
    case SQL_ERROR:
        return {AutoPtr<StatementState>(), result};
    default:
        VELMO_FATAL("Unexpected result %d", static_cast<int>(result));
    }
}

StatementState2::StatementState2(Statement& io_statement) : StatementStatePrepared(io_statement) {}

StateTransition StatementState2::SQLColAttributeW(SQLUSMALLINT, SQLUSMALLINT in_fieldIdentifier, SQLPOINTER,
                                                  SQLSMALLINT, SQLSMALLINT* out_stringLength,
                                                  SQLLEN* out_numericAttribute)
{
    if (SQL_DESC_COUNT != in_fieldIdentifier)
        ThrowPreparedWithoutResultSet();
    return DoColAttributeOnlyCount(in_fieldIdentifier, out_stringLength, out_numericAttribute);
}

void StatementState2::SQLDescribeColW(SQLUSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*, SQLSMALLINT*,
                                      SQLULEN*, SQLSMALLINT*, SQLSMALLINT*)
{
    ThrowPreparedWithoutResultSet();
}

StateTransition StatementState2::SQLExecute()
{
    return ExecutePrepared(false);
}

StatementState3::StatementState3(Statement& io_statement) : StatementStatePrepared(io_statement) {}

StateTransition StatementState3::SQLColAttributeW(SQLUSMALLINT in_columnNumber,
                                                  SQLUSMALLINT in_fieldIdentifier,
                                                  SQLPOINTER out_characterAttribute,
                                                  SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength,
                                                  SQLLEN* out_numericAttribute)
{
    return DoColAttributeAllFields(in_columnNumber, in_fieldIdentifier, out_characterAttribute,
                                   in_bufferLength, out_stringLength, out_numericAttribute);
}

StateTransition StatementState3::SQLExecute()
{
    return ExecutePrepared(true);
}
} // namespace Velmo::ODBC
