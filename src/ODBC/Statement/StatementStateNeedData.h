#pragma once
// S8 to S10: the data-at-execution dialogue. An execution that returned SQL_NEED_DATA leaves the statement in
// S8; SQLParamData names the parameter whose value comes next (S9), SQLPutData sends it in pieces (S10), and
// the SQLParamData after the last value completes the execution (S4 or S5). Every other function is a
// sequence error. A failure, or SQLCancel, discards the pending execution and returns to the state the
// execution started from.

#include "ODBC/Statement/StatementState.h"

#include <atomic>

namespace Velmo::ODBC
{
class QueryExecutor;

class StatementStateNeedData : public StatementState
{
  public:
    StatementStateNeedData(Statement& io_statement, NeedDataOrigin in_origin);

    bool IsNeedDataState() override;

    // Outside a call: ends the dialogue. During one: the data source is told, and the execution that the
    // final SQLParamData runs is cancelled as SQLExecute's is (HY008).
    Support::AutoPtr<StatementState> SQLCancel(bool in_isCallUnderway) override;
    // HY011 for a cursor attribute of a prepared statement, else HY010.
    void SQLSetStmtAttrW(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength) override;

    // HY010.
    void SQLBindCol(SQLUSMALLINT in_columnNumber, SQLSMALLINT in_targetType, SQLPOINTER in_targetValue,
                    SQLLEN in_bufferLength, SQLLEN* in_strLenOrInd) override;
    void SQLBindParameter(SQLUSMALLINT in_parameterNumber, SQLSMALLINT in_inputOutputType,
                          SQLSMALLINT in_valueType, SQLSMALLINT in_parameterType, SQLULEN in_columnSize,
                          SQLSMALLINT in_decimalDigits, SQLPOINTER in_parameterValue, SQLLEN in_bufferLength,
                          SQLLEN* in_strLenOrInd) override;
    Support::AutoPtr<StatementState> SQLCloseCursor() override;
    StateTransition SQLColAttributeW(SQLUSMALLINT in_columnNumber, SQLUSMALLINT in_fieldIdentifier,
                                     SQLPOINTER out_characterAttribute, SQLSMALLINT in_bufferLength,
                                     SQLSMALLINT* out_stringLength, SQLLEN* out_numericAttribute) override;
    void SQLDescribeColW(SQLUSMALLINT in_columnNumber, SQLWCHAR* out_columnName, SQLSMALLINT in_bufferLength,
                         SQLSMALLINT* out_nameLength, SQLSMALLINT* out_dataType, SQLULEN* out_columnSize,
                         SQLSMALLINT* out_decimalDigits, SQLSMALLINT* out_nullable) override;
    StateTransition EndTransaction(SQLSMALLINT in_completionType, bool in_flag) override;
    StateTransition SQLExecDirectW(SQLWCHAR* in_statementText, SQLINTEGER in_textLength) override;
    StateTransition SQLExecute() override;
    StateTransition SQLFetch() override;
    StateTransition SQLFetchScroll(SQLSMALLINT in_fetchOrientation, SQLLEN in_fetchOffset) override;
    Support::AutoPtr<StatementState> SQLFreeStmt(SQLUSMALLINT in_option) override;
    StateTransition SQLGetData(SQLUSMALLINT in_columnNumber, SQLSMALLINT in_targetType,
                               SQLPOINTER out_targetValue, SQLLEN in_bufferLength,
                               SQLLEN* out_strLenOrInd) override;
    void SQLGetStmtAttrW(SQLINTEGER in_attribute, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                         SQLINTEGER* out_stringLength) override;
    StateTransition SQLMoreResults() override;
    void SQLNumParams(SQLSMALLINT* out_parameterCount) override;
    void SQLNumResultCols(SQLSMALLINT* out_columnCount) override;
    StateTransition SQLPrepareW(SQLWCHAR* in_statementText, SQLINTEGER in_textLength) override;
    void SQLRowCount(SQLLEN* out_rowCount) override;
    void SQLSetCursorNameW(SQLWCHAR* in_cursorName, SQLSMALLINT in_nameLength) override;
    StateTransition SQLSetPos(SQLSETPOSIROW in_rowNumber, SQLUSMALLINT in_operation,
                              SQLUSMALLINT in_lockType) override;
    StateTransition ExecuteCatalogFunction(std::int32_t in_catalogFunctionId,
                                           std::vector<Support::Variant>& io_arguments) override;

  protected:
    // The state the dialogue returns to when it does not complete: S1 after a direct execution; after
    // SQLExecute, S3 when the prepared query describes a result set, else S2.
    Support::AutoPtr<StatementState> MakeNewLeaveNeedDataState();

    // S9 asking for the value of the parameter the executor names next; in_token is its data pointer.
    StateTransition AskForValue(SQLPOINTER in_token, SQLPOINTER* out_value);

    // SQLPutData of S9 (in_isFirstPiece: on to S10) and S10 (stays).
    StateTransition PutPiece(SQLPOINTER in_data, SQLLEN in_strLenOrInd, bool in_isFirstPiece);

    // Only inside a handler: posts the failure, discards the pending execution and leaves the dialogue with
    // SQL_ERROR.
    StateTransition LeaveAfterFailure(const char* in_functionName);

    // Discards the pending execution (no call of the statement is running).
    void DiscardExecution();

    // Runs the execution that the last value completes: from here a cancel of the call reaches it. A cancel
    // noted before it began ends the call before anything is sent.
    SQLRETURN RunCompletion(QueryExecutor& io_executor);

    NeedDataOrigin m_origin;

  private:
    // Set while the final SQLParamData's execution runs; read by a cancel from another thread, under the
    // statement's cancel lock (which the state's replacement takes too).
    std::atomic<bool> m_isCompleting{false};
};

// S8: the execution needs data; SQLParamData names the first parameter.
class StatementState8 : public StatementStateNeedData
{
  public:
    StatementState8(Statement& io_statement, NeedDataOrigin in_origin);

    StateTransition SQLParamData(SQLPOINTER* out_value) override;
};

// S9: a parameter was named; its first piece must follow.
class StatementState9 : public StatementStateNeedData
{
  public:
    StatementState9(Statement& io_statement, NeedDataOrigin in_origin);

    StateTransition SQLPutData(SQLPOINTER in_data, SQLLEN in_strLenOrInd) override;
};

// S10: more pieces of the value may follow, or SQLParamData moves on.
class StatementState10 : public StatementStateNeedData
{
  public:
    StatementState10(Statement& io_statement, NeedDataOrigin in_origin);

    // The next parameter (S9), or the execution completes (S5 for a result set, else S4).
    StateTransition SQLParamData(SQLPOINTER* out_value) override;
    StateTransition SQLPutData(SQLPOINTER in_data, SQLLEN in_strLenOrInd) override;
};
} // namespace Velmo::ODBC
