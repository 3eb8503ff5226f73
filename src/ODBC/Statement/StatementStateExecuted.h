#pragma once
// S4: the statement ran and its current result is not a result set (a row count, or nothing).

#include "ODBC/Statement/StatementState.h"

namespace Velmo::ODBC
{
class StatementState4 : public StatementState
{
  public:
    explicit StatementState4(Statement& io_statement);

    // Only SQL_DESC_COUNT; other fields 07005.
    StateTransition SQLColAttributeW(SQLUSMALLINT in_columnNumber, SQLUSMALLINT in_fieldIdentifier,
                                     SQLPOINTER out_characterAttribute, SQLSMALLINT in_bufferLength,
                                     SQLSMALLINT* out_stringLength, SQLLEN* out_numericAttribute) override;
    // 24000: no cursor.
    void SQLDescribeColW(SQLUSMALLINT in_columnNumber, SQLWCHAR* out_columnName, SQLSMALLINT in_bufferLength,
                         SQLSMALLINT* out_nameLength, SQLSMALLINT* out_dataType, SQLULEN* out_columnSize,
                         SQLSMALLINT* out_decimalDigits, SQLSMALLINT* out_nullable) override;
    StateTransition EndTransaction(SQLSMALLINT in_completionType, bool in_flag) override;
    StateTransition SQLExecDirectW(SQLWCHAR* in_statementText, SQLINTEGER in_textLength) override;
    // HY010 unless prepared; every outcome but SQL_NEED_DATA stays in S4.
    StateTransition SQLExecute() override;
    StateTransition SQLExtendedFetch(SQLUSMALLINT in_fetchOrientation, SQLLEN in_fetchOffset,
                                     SQLULEN* out_rowCount, SQLUSMALLINT* out_rowStatusArray) override;
    StateTransition SQLFetch() override;
    StateTransition SQLFetchScroll(SQLSMALLINT in_fetchOrientation, SQLLEN in_fetchOffset) override;
    // SQL_CLOSE: S2 for a prepared statement, else S1 without the query.
    Support::AutoPtr<StatementState> SQLFreeStmt(SQLUSMALLINT in_option) override;
    StateTransition SQLGetData(SQLUSMALLINT in_columnNumber, SQLSMALLINT in_targetType,
                               SQLPOINTER out_targetValue, SQLLEN in_bufferLength,
                               SQLLEN* out_strLenOrInd) override;
    StateTransition SQLMoreResults() override;
    StateTransition SQLPrepareW(SQLWCHAR* in_statementText, SQLINTEGER in_textLength) override;
    void SQLSetCursorNameW(SQLWCHAR* in_cursorName, SQLSMALLINT in_nameLength) override;
    StateTransition SQLSetPos(SQLSETPOSIROW in_rowNumber, SQLUSMALLINT in_operation,
                              SQLUSMALLINT in_lockType) override;
    // The attributes that define the cursor: 24000.
    void SQLSetStmtAttrW(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength) override;
    StateTransition ExecuteCatalogFunction(std::int32_t in_catalogFunctionId,
                                           std::vector<Support::Variant>& io_arguments) override;
};
} // namespace Velmo::ODBC
