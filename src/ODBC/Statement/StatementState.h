#pragma once
// The state machine of a statement (S1 to S10): one state object is the statement's current state. Every
// statement function is handed to it; it decides whether the call is allowed in this state, does the work
// (here, or through the shared steps below) and names the state that follows. A refusal is an ErrorException
// with the ODBC SQLSTATE ("FuncSeqErr" HY010, "InvalidCursorState" 24000, ...); the state then stays.

#include "ODBC/ODBCHeaders.h"
#include "Support/AutoPtr.h"
#include "Support/Variant.h"

#include <cstdint>
#include <vector>

namespace Velmo::ODBC
{
class QueryManager;
class Statement;
class StatementState;
class StatementStateCursor;

// What most state operations return: the state to install (null keeps the current one) and the code.
struct StateTransition
{
    Support::AutoPtr<StatementState> m_nextState;
    SQLRETURN m_result = SQL_SUCCESS;
};

class StatementState
{
  public:
    // HY009 "InvalidArgumentValue" naming the argument that is a null pointer.
    [[noreturn]] static void ThrowNullArgument(const char16_t* in_argument);

    // in_hasCursor: an open cursor belongs to this state (S5 to S7).
    StatementState(Statement& io_statement, bool in_hasCursor);
    virtual ~StatementState();

    StatementState(const StatementState&) = delete;
    StatementState& operator=(const StatementState&) = delete;

    bool HasCursor() const { return m_hasCursor; }
    // The state as a cursor state (S5 to S7), or null: the type known without a run-time cast, for the calls
    // made once per cell.
    StatementStateCursor* GetCursorState() const { return m_cursorState; }

    virtual bool IsNeedDataState();

    virtual void SQLBindCol(SQLUSMALLINT in_columnNumber, SQLSMALLINT in_targetType,
                            SQLPOINTER in_targetValue, SQLLEN in_bufferLength, SQLLEN* in_strLenOrInd);
    virtual void SQLBindParameter(SQLUSMALLINT in_parameterNumber, SQLSMALLINT in_inputOutputType,
                                  SQLSMALLINT in_valueType, SQLSMALLINT in_parameterType,
                                  SQLULEN in_columnSize, SQLSMALLINT in_decimalDigits,
                                  SQLPOINTER in_parameterValue, SQLLEN in_bufferLength,
                                  SQLLEN* in_strLenOrInd);
    // in_isCallUnderway: a call of the application is under way, which the cancel belongs to. Forwards the
    // cancel to it; no state change.
    virtual Support::AutoPtr<StatementState> SQLCancel(bool in_isCallUnderway);
    // 24000 "InvalidCursorState".
    virtual Support::AutoPtr<StatementState> SQLCloseCursor();
    virtual StateTransition SQLColAttributeW(SQLUSMALLINT in_columnNumber, SQLUSMALLINT in_fieldIdentifier,
                                             SQLPOINTER out_characterAttribute, SQLSMALLINT in_bufferLength,
                                             SQLSMALLINT* out_stringLength, SQLLEN* out_numericAttribute) = 0;
    // Describes the IRD record of the column.
    virtual void SQLDescribeColW(SQLUSMALLINT in_columnNumber, SQLWCHAR* out_columnName,
                                 SQLSMALLINT in_bufferLength, SQLSMALLINT* out_nameLength,
                                 SQLSMALLINT* out_dataType, SQLULEN* out_columnSize,
                                 SQLSMALLINT* out_decimalDigits, SQLSMALLINT* out_nullable);
    // HY010.
    virtual void SQLDescribeParam(SQLUSMALLINT in_parameterNumber, SQLSMALLINT* out_dataType,
                                  SQLULEN* out_parameterSize, SQLSMALLINT* out_decimalDigits,
                                  SQLSMALLINT* out_nullable);
    // A transaction of the connection ended (in_completionType SQL_COMMIT or SQL_ROLLBACK).
    virtual StateTransition EndTransaction(SQLSMALLINT in_completionType, bool in_flag) = 0;
    virtual StateTransition SQLExecDirectW(SQLWCHAR* in_statementText, SQLINTEGER in_textLength) = 0;
    virtual StateTransition SQLExecute() = 0;
    // HY010.
    virtual StateTransition SQLExtendedFetch(SQLUSMALLINT in_fetchOrientation, SQLLEN in_fetchOffset,
                                             SQLULEN* out_rowCount, SQLUSMALLINT* out_rowStatusArray);
    virtual StateTransition SQLFetch() = 0;
    virtual StateTransition SQLFetchScroll(SQLSMALLINT in_fetchOrientation, SQLLEN in_fetchOffset) = 0;
    // SQL_CLOSE does nothing here; SQL_UNBIND and SQL_RESET_PARAMS empty the ARD and APD.
    virtual Support::AutoPtr<StatementState> SQLFreeStmt(SQLUSMALLINT in_option);
    virtual void SQLGetCursorNameW(SQLWCHAR* out_cursorName, SQLSMALLINT in_bufferLength,
                                   SQLSMALLINT* out_nameLength);
    virtual StateTransition SQLGetData(SQLUSMALLINT in_columnNumber, SQLSMALLINT in_targetType,
                                       SQLPOINTER out_targetValue, SQLLEN in_bufferLength,
                                       SQLLEN* out_strLenOrInd) = 0;
    // SQL_ATTR_ROW_NUMBER: 24000 (only the cursor states have a row).
    virtual void SQLGetStmtAttrW(SQLINTEGER in_attribute, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                                 SQLINTEGER* out_stringLength);
    virtual StateTransition SQLMoreResults() = 0;
    virtual void SQLNumParams(SQLSMALLINT* out_parameterCount);
    virtual void SQLNumResultCols(SQLSMALLINT* out_columnCount);
    // HY010.
    virtual StateTransition SQLParamData(SQLPOINTER* out_value);
    // Prepares the text; never changes the state itself.
    virtual StateTransition SQLPrepareW(SQLWCHAR* in_statementText, SQLINTEGER in_textLength);
    // HY010.
    virtual StateTransition SQLPutData(SQLPOINTER in_data, SQLLEN in_strLenOrInd);
    virtual void SQLRowCount(SQLLEN* out_rowCount);
    virtual void SQLSetCursorNameW(SQLWCHAR* in_cursorName, SQLSMALLINT in_nameLength);
    virtual StateTransition SQLSetPos(SQLSETPOSIROW in_rowNumber, SQLUSMALLINT in_operation,
                                      SQLUSMALLINT in_lockType) = 0;
    virtual void SQLSetStmtAttrW(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength);
    virtual StateTransition ExecuteCatalogFunction(std::int32_t in_catalogFunctionId,
                                                   std::vector<Support::Variant>& io_arguments) = 0;

  protected:
    // Where a data-at-execution dialogue started.
    enum NeedDataOrigin : std::int32_t
    {
        NEED_DATA_FROM_EXEC_DIRECT = 0,
        NEED_DATA_FROM_EXECUTE = 1
    };

    // The states a prepared or executed query leads to: S3 for a query that returns rows, else S2; S4; S8
    // (the start of the data-at-execution dialogue).
    Support::AutoPtr<StatementState> MakePreparedState(bool in_returnsRows);
    Support::AutoPtr<StatementState> MakeExecutedState();
    Support::AutoPtr<StatementState> MakeNeedDataState(NeedDataOrigin in_origin);
    // The prepared state of the statement's query: S3 when it describes a result set, else S2.
    Support::AutoPtr<StatementState> MakeStateOfPreparedQuery();
    // The state of the new current result: S5 for a result set, else S4.
    Support::AutoPtr<StatementState> MakeResultState();

    // The transitions shared by the states that hold a query (S2 to S7). A failure of the new query
    // drops it and falls back to S1.
    StateTransition ExecDirectOrFallBack(SQLWCHAR* in_statementText, SQLINTEGER in_textLength);
    StateTransition PrepareOrFallBack(SQLWCHAR* in_statementText, SQLINTEGER in_textLength);
    StateTransition CatalogFunctionOrFallBack(std::int32_t in_catalogFunctionId,
                                              std::vector<Support::Variant>& io_arguments);
    // SQLMoreResults of an executed statement: S5 or S4 for the next result; without one SQL_NO_DATA and
    // S2/S3 for a prepared statement, else S1.
    StateTransition MoveToNextResult();

    // SQLDescribeParam of a prepared statement: the parameter as the prepare described it, else the IPD
    // record of the parameter (07009 past the records).
    void DescribeParameter(SQLUSMALLINT in_parameterNumber, SQLSMALLINT* out_dataType,
                           SQLULEN* out_parameterSize, SQLSMALLINT* out_decimalDigits,
                           SQLSMALLINT* out_nullable);
    // The description the IPD record of the parameter holds now (07009 past the records).
    void ReadParameterDescription(SQLUSMALLINT in_parameterNumber, SQLSMALLINT* out_dataType,
                                  SQLULEN* out_parameterSize, SQLSMALLINT* out_decimalDigits,
                                  SQLSMALLINT* out_nullable);

    // The refusals every state uses.
    [[noreturn]] static void ThrowFunctionSequenceError();
    [[noreturn]] static void ThrowInvalidCursorState();
    // 07005 "PreparedStmtNotCursorSpec".
    [[noreturn]] static void ThrowPreparedWithoutResultSet();

    // The SQL text of a prepare or a direct execution, checked before anything of the statement changes:
    // HY009 for a null text, HY090 for a length that is neither positive nor SQL_NTS.
    static Support::velmo_wstring ConvertStatementText(const SQLWCHAR* in_statementText,
                                                       SQLINTEGER in_textLength);

    // The shared prepare: a new query manager for the text (owned by the caller).
    Support::AutoPtr<QueryManager> InternalPrepare(const Support::velmo_wstring& in_text,
                                                   bool in_isExecDirect);

    // Direct execution: the text replaces the statement's query and runs; after SQL_ERROR or an exception
    // no query stays.
    SQLRETURN DoExecDirect(SQLWCHAR* in_statementText, SQLINTEGER in_textLength);
    // Runs the query manager's query under the APD's then the IPD's lock, then completes the execution.
    SQLRETURN InternalExecute(QueryManager* in_queryManager);
    // After a successful execution the diagnostics and the IRD describe the current result (or none).
    void CompleteExecution(QueryManager* in_queryManager, SQLRETURN in_result);

    // The statement's query manager; "InvalidQueryMgr" without one.
    QueryManager* RequireQueryManager();

    // The cursor behaviour of the connection after a commit (SQL_CURSOR_COMMIT_BEHAVIOR) or a rollback
    // (SQL_CURSOR_ROLLBACK_BEHAVIOR); HY000 "InvalidTransType" for another completion. Unknown: preserve.
    std::uint16_t GetCursorBehavior(SQLSMALLINT in_completionType);

    // Whether the query manager's current result is a result set.
    bool HasResultSet();

    // The shared catalog step: the arguments checked, the metadata result built and described by the IRD,
    // and a catalog query manager installed over it; the calling state builds the transition.
    void RunCatalogFunction(std::int32_t in_catalogFunctionId, std::vector<Support::Variant>& io_arguments);

    // SQLColAttributeW of the states that have result columns, and of those that only know their count.
    // Every integer is written to out_numericAttribute as a whole SQLLEN.
    StateTransition DoColAttributeAllFields(SQLUSMALLINT in_columnNumber, SQLUSMALLINT in_fieldIdentifier,
                                            SQLPOINTER out_characterAttribute, SQLSMALLINT in_bufferLength,
                                            SQLSMALLINT* out_stringLength, SQLLEN* out_numericAttribute);
    StateTransition DoColAttributeOnlyCount(SQLUSMALLINT in_fieldIdentifier, SQLSMALLINT* out_stringLength,
                                            SQLLEN* out_numericAttribute);

    // Only inside a handler: the failure of a new query in a state that had one. The query goes, the failure
    // is posted on the statement (as the operation frame would) and the statement returns to S1 with
    // SQL_ERROR.
    StateTransition FallBackToAllocated(const char* in_functionName);

    Statement& m_statement;

    // Set by the cursor states' constructor.
    StatementStateCursor* m_cursorState = nullptr;

  private:
    bool m_hasCursor;
};
} // namespace Velmo::ODBC
