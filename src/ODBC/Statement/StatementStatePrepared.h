#pragma once
// S2 and S3: a prepared statement that has not run yet; S3 when the query describes a result set.

#include "ODBC/Statement/StatementState.h"

namespace Velmo::ODBC
{
class StatementStatePrepared : public StatementState
{
  public:
    // Sets the prepared flag.
    explicit StatementStatePrepared(Statement& io_statement);

    // Describes the parameter from its IPD record.
    void SQLDescribeParam(SQLUSMALLINT in_parameterNumber, SQLSMALLINT* out_dataType,
                          SQLULEN* out_parameterSize, SQLSMALLINT* out_decimalDigits,
                          SQLSMALLINT* out_nullable) override;
    // SQL_CB_DELETE drops the prepared query (S1); otherwise the state stays.
    StateTransition EndTransaction(SQLSMALLINT in_completionType, bool in_flag) override;
    StateTransition SQLExecDirectW(SQLWCHAR* in_statementText, SQLINTEGER in_textLength) override;
    StateTransition SQLFetch() override;
    StateTransition SQLFetchScroll(SQLSMALLINT in_fetchOrientation, SQLLEN in_fetchOffset) override;
    StateTransition SQLGetData(SQLUSMALLINT in_columnNumber, SQLSMALLINT in_targetType,
                               SQLPOINTER out_targetValue, SQLLEN in_bufferLength,
                               SQLLEN* out_strLenOrInd) override;
    // SQL_NO_DATA.
    StateTransition SQLMoreResults() override;
    // A bad text (HY009, HY090) leaves the prepared statement as it was; any other failure falls back to S1.
    StateTransition SQLPrepareW(SQLWCHAR* in_statementText, SQLINTEGER in_textLength) override;
    void SQLRowCount(SQLLEN* out_rowCount) override;
    StateTransition SQLSetPos(SQLSETPOSIROW in_rowNumber, SQLUSMALLINT in_operation,
                              SQLUSMALLINT in_lockType) override;
    // The attributes that define the cursor: HY011.
    void SQLSetStmtAttrW(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength) override;
    StateTransition ExecuteCatalogFunction(std::int32_t in_catalogFunctionId,
                                           std::vector<Support::Variant>& io_arguments) override;

  protected:
    // SQLExecute of S2 and S3: in_returnsRows tells which.
    StateTransition ExecutePrepared(bool in_returnsRows);
};

class StatementState2 : public StatementStatePrepared
{
  public:
    explicit StatementState2(Statement& io_statement);

    // Only SQL_DESC_COUNT; other fields 07005.
    StateTransition SQLColAttributeW(SQLUSMALLINT in_columnNumber, SQLUSMALLINT in_fieldIdentifier,
                                     SQLPOINTER out_characterAttribute, SQLSMALLINT in_bufferLength,
                                     SQLSMALLINT* out_stringLength, SQLLEN* out_numericAttribute) override;
    // 07005.
    void SQLDescribeColW(SQLUSMALLINT in_columnNumber, SQLWCHAR* out_columnName, SQLSMALLINT in_bufferLength,
                         SQLSMALLINT* out_nameLength, SQLSMALLINT* out_dataType, SQLULEN* out_columnSize,
                         SQLSMALLINT* out_decimalDigits, SQLSMALLINT* out_nullable) override;
    StateTransition SQLExecute() override;
};

class StatementState3 : public StatementStatePrepared
{
  public:
    explicit StatementState3(Statement& io_statement);

    StateTransition SQLColAttributeW(SQLUSMALLINT in_columnNumber, SQLUSMALLINT in_fieldIdentifier,
                                     SQLPOINTER out_characterAttribute, SQLSMALLINT in_bufferLength,
                                     SQLSMALLINT* out_stringLength, SQLLEN* out_numericAttribute) override;
    StateTransition SQLExecute() override;
};
} // namespace Velmo::ODBC
