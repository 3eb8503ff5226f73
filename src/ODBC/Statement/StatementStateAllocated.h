#pragma once
// S1: an allocated statement with nothing prepared. Entering it drops the statement's query.

#include "ODBC/Statement/StatementState.h"

namespace Velmo::ODBC
{
class StatementStateAllocated : public StatementState
{
  public:
    // Clears the prepared flag and drops the query manager (and with it the data engine).
    explicit StatementStateAllocated(Statement& io_statement);

    // HY010: nothing describes result columns yet.
    StateTransition SQLColAttributeW(SQLUSMALLINT in_columnNumber, SQLUSMALLINT in_fieldIdentifier,
                                     SQLPOINTER out_characterAttribute, SQLSMALLINT in_bufferLength,
                                     SQLSMALLINT* out_stringLength, SQLLEN* out_numericAttribute) override;
    void SQLDescribeColW(SQLUSMALLINT in_columnNumber, SQLWCHAR* out_columnName, SQLSMALLINT in_bufferLength,
                         SQLSMALLINT* out_nameLength, SQLSMALLINT* out_dataType, SQLULEN* out_columnSize,
                         SQLSMALLINT* out_decimalDigits, SQLSMALLINT* out_nullable) override;
    // Nothing to close or keep.
    StateTransition EndTransaction(SQLSMALLINT in_completionType, bool in_flag) override;
    StateTransition SQLExecDirectW(SQLWCHAR* in_statementText, SQLINTEGER in_textLength) override;
    StateTransition SQLExecute() override;
    StateTransition SQLFetch() override;
    StateTransition SQLFetchScroll(SQLSMALLINT in_fetchOrientation, SQLLEN in_fetchOffset) override;
    StateTransition SQLGetData(SQLUSMALLINT in_columnNumber, SQLSMALLINT in_targetType,
                               SQLPOINTER out_targetValue, SQLLEN in_bufferLength,
                               SQLLEN* out_strLenOrInd) override;
    // SQL_NO_DATA.
    StateTransition SQLMoreResults() override;
    void SQLNumParams(SQLSMALLINT* out_parameterCount) override;
    void SQLNumResultCols(SQLSMALLINT* out_columnCount) override;
    void SQLRowCount(SQLLEN* out_rowCount) override;
    StateTransition SQLSetPos(SQLSETPOSIROW in_rowNumber, SQLUSMALLINT in_operation,
                              SQLUSMALLINT in_lockType) override;
    StateTransition ExecuteCatalogFunction(std::int32_t in_catalogFunctionId,
                                           std::vector<Support::Variant>& io_arguments) override;
};

class StatementState1 : public StatementStateAllocated
{
  public:
    explicit StatementState1(Statement& io_statement);

    // S3 when the prepared query describes a result set, else S2.
    StateTransition SQLPrepareW(SQLWCHAR* in_statementText, SQLINTEGER in_textLength) override;
};
} // namespace Velmo::ODBC
