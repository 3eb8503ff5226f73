#pragma once
// The cursor states: S5 (a result set is open, nothing fetched), S6 (positioned by SQLFetch or
// SQLFetchScroll) and S7 (positioned by SQLExtendedFetch). Entering S5 builds the cursor; leaving for any
// other state closes it.

#include "ODBC/Statement/StatementState.h"

namespace Velmo::ODBC
{
class StatementStateCursor : public StatementState
{
  public:
    StatementStateCursor(Statement& io_statement, bool in_isPositioned);

    bool IsPositioned() const { return m_isPositioned; }

    // ODBC 2 applications: a cancel outside a call closes the cursor (01S05).
    Support::AutoPtr<StatementState> SQLCancel(bool in_isCallUnderway) override;
    Support::AutoPtr<StatementState> SQLCloseCursor() override;
    StateTransition SQLColAttributeW(SQLUSMALLINT in_columnNumber, SQLUSMALLINT in_fieldIdentifier,
                                     SQLPOINTER out_characterAttribute, SQLSMALLINT in_bufferLength,
                                     SQLSMALLINT* out_stringLength, SQLLEN* out_numericAttribute) override;
    StateTransition EndTransaction(SQLSMALLINT in_completionType, bool in_flag) override;
    StateTransition SQLExecDirectW(SQLWCHAR* in_statementText, SQLINTEGER in_textLength) override;
    StateTransition SQLExecute() override;
    Support::AutoPtr<StatementState> SQLFreeStmt(SQLUSMALLINT in_option) override;
    StateTransition SQLGetData(SQLUSMALLINT in_columnNumber, SQLSMALLINT in_targetType,
                               SQLPOINTER out_targetValue, SQLLEN in_bufferLength,
                               SQLLEN* out_strLenOrInd) override;
    // SQL_ATTR_ROW_NUMBER: the cursor's row, as a whole SQLULEN.
    void SQLGetStmtAttrW(SQLINTEGER in_attribute, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                         SQLINTEGER* out_stringLength) override;
    StateTransition SQLMoreResults() override;
    StateTransition SQLPrepareW(SQLWCHAR* in_statementText, SQLINTEGER in_textLength) override;
    void SQLSetCursorNameW(SQLWCHAR* in_cursorName, SQLSMALLINT in_nameLength) override;
    StateTransition SQLSetPos(SQLSETPOSIROW in_rowNumber, SQLUSMALLINT in_operation,
                              SQLUSMALLINT in_lockType) override;
    void SQLSetStmtAttrW(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength) override;
    StateTransition ExecuteCatalogFunction(std::int32_t in_catalogFunctionId,
                                           std::vector<Support::Variant>& io_arguments) override;

  protected:
    // SQLFetch and SQLFetchScroll: a row set of SQL_ATTR_ROW_ARRAY_SIZE rows.
    SQLRETURN DoFetchScroll(SQLSMALLINT in_fetchOrientation, SQLLEN in_fetchOffset);
    // SQLExtendedFetch: a row set of SQL_ROWSET_SIZE rows into the application's arrays.
    SQLRETURN DoExtendedFetch(SQLUSMALLINT in_fetchOrientation, SQLLEN in_fetchOffset, SQLULEN* out_rowCount,
                              SQLUSMALLINT* out_rowStatusArray);
    // Closes the cursor: S3 for a prepared statement, else S1.
    Support::AutoPtr<StatementState> LeaveCursorState();

  private:
    // 24000 unless the DSI connection allows abandoning an open cursor for a new query.
    void CheckCursorAbandonment();

    bool m_isPositioned;
};

class StatementState5 : public StatementStateCursor
{
  public:
    // Builds the cursor over the current result ("NoAvailableResultSet" without one).
    explicit StatementState5(Statement& io_statement);

    StateTransition SQLExtendedFetch(SQLUSMALLINT in_fetchOrientation, SQLLEN in_fetchOffset,
                                     SQLULEN* out_rowCount, SQLUSMALLINT* out_rowStatusArray) override;
    StateTransition SQLFetch() override;
    StateTransition SQLFetchScroll(SQLSMALLINT in_fetchOrientation, SQLLEN in_fetchOffset) override;
    void SQLGetStmtAttrW(SQLINTEGER in_attribute, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                         SQLINTEGER* out_stringLength) override;
    StateTransition SQLSetPos(SQLSETPOSIROW in_rowNumber, SQLUSMALLINT in_operation,
                              SQLUSMALLINT in_lockType) override;
};

class StatementState6 : public StatementStateCursor
{
  public:
    explicit StatementState6(Statement& io_statement);

    StateTransition SQLFetch() override;
    StateTransition SQLFetchScroll(SQLSMALLINT in_fetchOrientation, SQLLEN in_fetchOffset) override;
};

class StatementState7 : public StatementStateCursor
{
  public:
    explicit StatementState7(Statement& io_statement);

    StateTransition SQLExtendedFetch(SQLUSMALLINT in_fetchOrientation, SQLLEN in_fetchOffset,
                                     SQLULEN* out_rowCount, SQLUSMALLINT* out_rowStatusArray) override;
    StateTransition SQLFetch() override;
    StateTransition SQLFetchScroll(SQLSMALLINT in_fetchOrientation, SQLLEN in_fetchOffset) override;
};
} // namespace Velmo::ODBC
