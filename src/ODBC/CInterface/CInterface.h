#pragma once
// The bodies of the 90 exported ODBC functions, one per entry point with its signature; each exported
// function runs its body inside the entry-point shell (EntryPoint.h). A task-capable function's body is the
// dispatch of DoTask.h; the others find their handle object, announce the call to the data-source driver's
// event handler, convert an ANSI entry point's text, call the handle object's wide operation and turn any
// failure into a diagnostic record on the handle. No exception leaves a body.

#include "ODBC/ODBCHeaders.h"

namespace Velmo::Support
{
class ILogger;
}

namespace Velmo::ODBC
{
class Connection;
}

namespace Velmo::ODBC::CInterface
{
// SQLFreeHandle with its shell (the driver-state check and the floating-point guard); SQLFreeStmt(SQL_DROP)
// comes here too.
SQLRETURN SQLFreeHandle_IMPL(SQLSMALLINT in_handleType, SQLHANDLE in_handle);
// Frees one handle: SQL_INVALID_HANDLE for an unknown one, HY010 while an asynchronous task of the handle (or
// of a child) runs. Freeing the last environment destroys the driver and sets the driver state back to 0.
SQLRETURN DoSQLFreeHandle(SQLSMALLINT in_handleType, SQLHANDLE in_handle);
// Reads "RelaxedErrorReportingDuringUnload"; true when that failed.
bool SetFakeCleanupDuringStaticDestruction(Support::ILogger* in_log);
// The buffer length SQLBindParameter assumes for SQL_SETPARAM_VALUE_MAX: the address space left above the
// value, at most INT32_MAX.
SQLLEN GetSetParamValueMaxBufferLength(SQLPOINTER in_parameterValue);

SQLRETURN SQLAllocHandle(SQLSMALLINT in_handleType, SQLHANDLE in_inputHandle, SQLHANDLE* out_outputHandle);
SQLRETURN SQLBindCol(SQLHSTMT in_statementHandle, SQLUSMALLINT in_columnNumber, SQLSMALLINT in_targetType,
                     SQLPOINTER in_targetValue, SQLLEN in_bufferLength, SQLLEN* in_strLenOrInd);
SQLRETURN SQLBindParameter(SQLHSTMT in_statementHandle, SQLUSMALLINT in_parameterNumber,
                           SQLSMALLINT in_inputOutputType, SQLSMALLINT in_valueType,
                           SQLSMALLINT in_parameterType, SQLULEN in_columnSize, SQLSMALLINT in_decimalDigits,
                           SQLPOINTER in_parameterValue, SQLLEN in_bufferLength, SQLLEN* in_strLenOrInd);
SQLRETURN SQLBrowseConnect(SQLHDBC in_connectionHandle, SQLCHAR* in_inConnectionString,
                           SQLSMALLINT in_stringLength1, SQLCHAR* out_outConnectionString,
                           SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength2);
SQLRETURN SQLBrowseConnectW(SQLHDBC in_connectionHandle, SQLWCHAR* in_inConnectionString,
                            SQLSMALLINT in_stringLength1, SQLWCHAR* out_outConnectionString,
                            SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength2);
SQLRETURN SQLCancel(SQLHSTMT in_statementHandle);
SQLRETURN SQLCloseCursor(SQLHSTMT in_statementHandle);
SQLRETURN SQLColAttribute(SQLHSTMT in_statementHandle, SQLUSMALLINT in_columnNumber,
                          SQLUSMALLINT in_fieldIdentifier, SQLPOINTER out_characterAttribute,
                          SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength,
                          SQLLEN* out_numericAttribute);
SQLRETURN SQLColAttributeW(SQLHSTMT in_statementHandle, SQLUSMALLINT in_columnNumber,
                           SQLUSMALLINT in_fieldIdentifier, SQLPOINTER out_characterAttribute,
                           SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength,
                           SQLLEN* out_numericAttribute);
SQLRETURN SQLColumnPrivileges(SQLHSTMT in_statementHandle, SQLCHAR* in_catalogName,
                              SQLSMALLINT in_nameLength1, SQLCHAR* in_schemaName, SQLSMALLINT in_nameLength2,
                              SQLCHAR* in_tableName, SQLSMALLINT in_nameLength3, SQLCHAR* in_columnName,
                              SQLSMALLINT in_nameLength4);
SQLRETURN SQLColumnPrivilegesW(SQLHSTMT in_statementHandle, SQLWCHAR* in_catalogName,
                               SQLSMALLINT in_nameLength1, SQLWCHAR* in_schemaName,
                               SQLSMALLINT in_nameLength2, SQLWCHAR* in_tableName, SQLSMALLINT in_nameLength3,
                               SQLWCHAR* in_columnName, SQLSMALLINT in_nameLength4);
SQLRETURN SQLColumns(SQLHSTMT in_statementHandle, SQLCHAR* in_catalogName, SQLSMALLINT in_nameLength1,
                     SQLCHAR* in_schemaName, SQLSMALLINT in_nameLength2, SQLCHAR* in_tableName,
                     SQLSMALLINT in_nameLength3, SQLCHAR* in_columnName, SQLSMALLINT in_nameLength4);
SQLRETURN SQLColumnsW(SQLHSTMT in_statementHandle, SQLWCHAR* in_catalogName, SQLSMALLINT in_nameLength1,
                      SQLWCHAR* in_schemaName, SQLSMALLINT in_nameLength2, SQLWCHAR* in_tableName,
                      SQLSMALLINT in_nameLength3, SQLWCHAR* in_columnName, SQLSMALLINT in_nameLength4);
SQLRETURN SQLConnect(SQLHDBC in_connectionHandle, SQLCHAR* in_serverName, SQLSMALLINT in_nameLength1,
                     SQLCHAR* in_userName, SQLSMALLINT in_nameLength2, SQLCHAR* in_authentication,
                     SQLSMALLINT in_nameLength3);
SQLRETURN SQLConnectW(SQLHDBC in_connectionHandle, SQLWCHAR* in_serverName, SQLSMALLINT in_nameLength1,
                      SQLWCHAR* in_userName, SQLSMALLINT in_nameLength2, SQLWCHAR* in_authentication,
                      SQLSMALLINT in_nameLength3);
SQLRETURN SQLCopyDesc(SQLHDESC in_sourceDescHandle, SQLHDESC in_targetDescHandle);
SQLRETURN SQLDescribeCol(SQLHSTMT in_statementHandle, SQLUSMALLINT in_columnNumber, SQLCHAR* out_columnName,
                         SQLSMALLINT in_bufferLength, SQLSMALLINT* out_nameLength, SQLSMALLINT* out_dataType,
                         SQLULEN* out_columnSize, SQLSMALLINT* out_decimalDigits, SQLSMALLINT* out_nullable);
SQLRETURN SQLDescribeColW(SQLHSTMT in_statementHandle, SQLUSMALLINT in_columnNumber, SQLWCHAR* out_columnName,
                          SQLSMALLINT in_bufferLength, SQLSMALLINT* out_nameLength, SQLSMALLINT* out_dataType,
                          SQLULEN* out_columnSize, SQLSMALLINT* out_decimalDigits, SQLSMALLINT* out_nullable);
SQLRETURN SQLDescribeParam(SQLHSTMT in_statementHandle, SQLUSMALLINT in_parameterNumber,
                           SQLSMALLINT* out_dataType, SQLULEN* out_parameterSize,
                           SQLSMALLINT* out_decimalDigits, SQLSMALLINT* out_nullable);
SQLRETURN SQLDisconnect(SQLHDBC in_connectionHandle);
SQLRETURN SQLDriverConnect(SQLHDBC in_connectionHandle, SQLHWND in_windowHandle,
                           SQLCHAR* in_inConnectionString, SQLSMALLINT in_stringLength1,
                           SQLCHAR* out_outConnectionString, SQLSMALLINT in_bufferLength,
                           SQLSMALLINT* out_stringLength2, SQLUSMALLINT in_driverCompletion);
SQLRETURN SQLDriverConnectW(SQLHDBC in_connectionHandle, SQLHWND in_windowHandle,
                            SQLWCHAR* in_inConnectionString, SQLSMALLINT in_stringLength1,
                            SQLWCHAR* out_outConnectionString, SQLSMALLINT in_bufferLength,
                            SQLSMALLINT* out_stringLength2, SQLUSMALLINT in_driverCompletion);
SQLRETURN SQLEndTran(SQLSMALLINT in_handleType, SQLHANDLE in_handle, SQLSMALLINT in_completionType);
SQLRETURN SQLExecDirect(SQLHSTMT in_statementHandle, SQLCHAR* in_statementText, SQLINTEGER in_textLength);
SQLRETURN SQLExecDirectW(SQLHSTMT in_statementHandle, SQLWCHAR* in_statementText, SQLINTEGER in_textLength);
SQLRETURN SQLExecute(SQLHSTMT in_statementHandle);
SQLRETURN SQLExtendedFetch(SQLHSTMT in_statementHandle, SQLUSMALLINT in_fetchOrientation,
                           SQLLEN in_fetchOffset, SQLULEN* out_rowCount, SQLUSMALLINT* out_rowStatusArray);
SQLRETURN SQLFetch(SQLHSTMT in_statementHandle);
SQLRETURN SQLFetchScroll(SQLHSTMT in_statementHandle, SQLSMALLINT in_fetchOrientation, SQLLEN in_fetchOffset);
SQLRETURN SQLForeignKeys(SQLHSTMT in_statementHandle, SQLCHAR* in_pkCatalogName, SQLSMALLINT in_nameLength1,
                         SQLCHAR* in_pkSchemaName, SQLSMALLINT in_nameLength2, SQLCHAR* in_pkTableName,
                         SQLSMALLINT in_nameLength3, SQLCHAR* in_fkCatalogName, SQLSMALLINT in_nameLength4,
                         SQLCHAR* in_fkSchemaName, SQLSMALLINT in_nameLength5, SQLCHAR* in_fkTableName,
                         SQLSMALLINT in_nameLength6);
SQLRETURN SQLForeignKeysW(SQLHSTMT in_statementHandle, SQLWCHAR* in_pkCatalogName, SQLSMALLINT in_nameLength1,
                          SQLWCHAR* in_pkSchemaName, SQLSMALLINT in_nameLength2, SQLWCHAR* in_pkTableName,
                          SQLSMALLINT in_nameLength3, SQLWCHAR* in_fkCatalogName, SQLSMALLINT in_nameLength4,
                          SQLWCHAR* in_fkSchemaName, SQLSMALLINT in_nameLength5, SQLWCHAR* in_fkTableName,
                          SQLSMALLINT in_nameLength6);
SQLRETURN SQLFreeStmt(SQLHSTMT in_statementHandle, SQLUSMALLINT in_option);
// The bodies of the cheap reads of a connection on the connection found (Exports.cpp admits them on the
// thread's call word, RunConnectionRead).
SQLRETURN SQLGetConnectAttrOn(Connection& io_connection, SQLINTEGER in_attribute, SQLPOINTER out_value,
                              SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength);
SQLRETURN SQLGetConnectAttrWOn(Connection& io_connection, SQLINTEGER in_attribute, SQLPOINTER out_value,
                               SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength);
SQLRETURN SQLGetInfoOn(Connection& io_connection, SQLUSMALLINT in_infoType, SQLPOINTER out_infoValue,
                       SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength);
SQLRETURN SQLGetInfoWOn(Connection& io_connection, SQLUSMALLINT in_infoType, SQLPOINTER out_infoValue,
                        SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength);
SQLRETURN SQLGetConnectAttr(SQLHDBC in_connectionHandle, SQLINTEGER in_attribute, SQLPOINTER out_value,
                            SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength);
SQLRETURN SQLGetConnectAttrW(SQLHDBC in_connectionHandle, SQLINTEGER in_attribute, SQLPOINTER out_value,
                             SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength);
SQLRETURN SQLGetCursorName(SQLHSTMT in_statementHandle, SQLCHAR* out_cursorName, SQLSMALLINT in_bufferLength,
                           SQLSMALLINT* out_nameLength);
SQLRETURN SQLGetCursorNameW(SQLHSTMT in_statementHandle, SQLWCHAR* out_cursorName,
                            SQLSMALLINT in_bufferLength, SQLSMALLINT* out_nameLength);
SQLRETURN SQLGetData(SQLHSTMT in_statementHandle, SQLUSMALLINT in_columnNumber, SQLSMALLINT in_targetType,
                     SQLPOINTER out_targetValue, SQLLEN in_bufferLength, SQLLEN* out_strLenOrInd);
SQLRETURN SQLGetDescField(SQLHDESC in_descriptorHandle, SQLSMALLINT in_recNumber,
                          SQLSMALLINT in_fieldIdentifier, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                          SQLINTEGER* out_stringLength);
SQLRETURN SQLGetDescFieldW(SQLHDESC in_descriptorHandle, SQLSMALLINT in_recNumber,
                           SQLSMALLINT in_fieldIdentifier, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                           SQLINTEGER* out_stringLength);
SQLRETURN SQLGetDescRec(SQLHDESC in_descriptorHandle, SQLSMALLINT in_recNumber, SQLCHAR* out_name,
                        SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength, SQLSMALLINT* out_type,
                        SQLSMALLINT* out_subType, SQLLEN* out_length, SQLSMALLINT* out_precision,
                        SQLSMALLINT* out_scale, SQLSMALLINT* out_nullable);
SQLRETURN SQLGetDescRecW(SQLHDESC in_descriptorHandle, SQLSMALLINT in_recNumber, SQLWCHAR* out_name,
                         SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength, SQLSMALLINT* out_type,
                         SQLSMALLINT* out_subType, SQLLEN* out_length, SQLSMALLINT* out_precision,
                         SQLSMALLINT* out_scale, SQLSMALLINT* out_nullable);
SQLRETURN SQLGetDiagField(SQLSMALLINT in_handleType, SQLHANDLE in_handle, SQLSMALLINT in_recNumber,
                          SQLSMALLINT in_diagIdentifier, SQLPOINTER out_diagInfo, SQLSMALLINT in_bufferLength,
                          SQLSMALLINT* out_stringLength);
SQLRETURN SQLGetDiagFieldW(SQLSMALLINT in_handleType, SQLHANDLE in_handle, SQLSMALLINT in_recNumber,
                           SQLSMALLINT in_diagIdentifier, SQLPOINTER out_diagInfo,
                           SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength);
SQLRETURN SQLGetDiagRec(SQLSMALLINT in_handleType, SQLHANDLE in_handle, SQLSMALLINT in_recNumber,
                        SQLCHAR* out_sqlState, SQLINTEGER* out_nativeError, SQLCHAR* out_messageText,
                        SQLSMALLINT in_bufferLength, SQLSMALLINT* out_textLength);
SQLRETURN SQLGetDiagRecW(SQLSMALLINT in_handleType, SQLHANDLE in_handle, SQLSMALLINT in_recNumber,
                         SQLWCHAR* out_sqlState, SQLINTEGER* out_nativeError, SQLWCHAR* out_messageText,
                         SQLSMALLINT in_bufferLength, SQLSMALLINT* out_textLength);
SQLRETURN SQLGetEnvAttr(SQLHENV in_environmentHandle, SQLINTEGER in_attribute, SQLPOINTER out_value,
                        SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength);
SQLRETURN SQLGetFunctions(SQLHDBC in_connectionHandle, SQLUSMALLINT in_functionId,
                          SQLUSMALLINT* out_supported);
SQLRETURN SQLGetInfo(SQLHDBC in_connectionHandle, SQLUSMALLINT in_infoType, SQLPOINTER out_infoValue,
                     SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength);
SQLRETURN SQLGetInfoW(SQLHDBC in_connectionHandle, SQLUSMALLINT in_infoType, SQLPOINTER out_infoValue,
                      SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength);
SQLRETURN SQLGetStmtAttr(SQLHSTMT in_statementHandle, SQLINTEGER in_attribute, SQLPOINTER out_value,
                         SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength);
SQLRETURN SQLGetStmtAttrW(SQLHSTMT in_statementHandle, SQLINTEGER in_attribute, SQLPOINTER out_value,
                          SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength);
SQLRETURN SQLGetTypeInfo(SQLHSTMT in_statementHandle, SQLSMALLINT in_dataType);
SQLRETURN SQLGetTypeInfoW(SQLHSTMT in_statementHandle, SQLSMALLINT in_dataType);
SQLRETURN SQLMoreResults(SQLHSTMT in_statementHandle);
SQLRETURN SQLNativeSql(SQLHDBC in_connectionHandle, SQLCHAR* in_inStatementText, SQLINTEGER in_textLength1,
                       SQLCHAR* out_outStatementText, SQLINTEGER in_bufferLength,
                       SQLINTEGER* out_textLength2);
SQLRETURN SQLNativeSqlW(SQLHDBC in_connectionHandle, SQLWCHAR* in_inStatementText, SQLINTEGER in_textLength1,
                        SQLWCHAR* out_outStatementText, SQLINTEGER in_bufferLength,
                        SQLINTEGER* out_textLength2);
SQLRETURN SQLNumParams(SQLHSTMT in_statementHandle, SQLSMALLINT* out_parameterCount);
SQLRETURN SQLNumResultCols(SQLHSTMT in_statementHandle, SQLSMALLINT* out_columnCount);
SQLRETURN SQLParamData(SQLHSTMT in_statementHandle, SQLPOINTER* out_value);
SQLRETURN SQLPrepare(SQLHSTMT in_statementHandle, SQLCHAR* in_statementText, SQLINTEGER in_textLength);
SQLRETURN SQLPrepareW(SQLHSTMT in_statementHandle, SQLWCHAR* in_statementText, SQLINTEGER in_textLength);
SQLRETURN SQLPrimaryKeys(SQLHSTMT in_statementHandle, SQLCHAR* in_catalogName, SQLSMALLINT in_nameLength1,
                         SQLCHAR* in_schemaName, SQLSMALLINT in_nameLength2, SQLCHAR* in_tableName,
                         SQLSMALLINT in_nameLength3);
SQLRETURN SQLPrimaryKeysW(SQLHSTMT in_statementHandle, SQLWCHAR* in_catalogName, SQLSMALLINT in_nameLength1,
                          SQLWCHAR* in_schemaName, SQLSMALLINT in_nameLength2, SQLWCHAR* in_tableName,
                          SQLSMALLINT in_nameLength3);
SQLRETURN SQLProcedureColumns(SQLHSTMT in_statementHandle, SQLCHAR* in_catalogName,
                              SQLSMALLINT in_nameLength1, SQLCHAR* in_schemaName, SQLSMALLINT in_nameLength2,
                              SQLCHAR* in_procName, SQLSMALLINT in_nameLength3, SQLCHAR* in_columnName,
                              SQLSMALLINT in_nameLength4);
SQLRETURN SQLProcedureColumnsW(SQLHSTMT in_statementHandle, SQLWCHAR* in_catalogName,
                               SQLSMALLINT in_nameLength1, SQLWCHAR* in_schemaName,
                               SQLSMALLINT in_nameLength2, SQLWCHAR* in_procName, SQLSMALLINT in_nameLength3,
                               SQLWCHAR* in_columnName, SQLSMALLINT in_nameLength4);
SQLRETURN SQLProcedures(SQLHSTMT in_statementHandle, SQLCHAR* in_catalogName, SQLSMALLINT in_nameLength1,
                        SQLCHAR* in_schemaName, SQLSMALLINT in_nameLength2, SQLCHAR* in_procName,
                        SQLSMALLINT in_nameLength3);
SQLRETURN SQLProceduresW(SQLHSTMT in_statementHandle, SQLWCHAR* in_catalogName, SQLSMALLINT in_nameLength1,
                         SQLWCHAR* in_schemaName, SQLSMALLINT in_nameLength2, SQLWCHAR* in_procName,
                         SQLSMALLINT in_nameLength3);
SQLRETURN SQLPutData(SQLHSTMT in_statementHandle, SQLPOINTER in_data, SQLLEN in_strLenOrInd);
SQLRETURN SQLRowCount(SQLHSTMT in_statementHandle, SQLLEN* out_rowCount);
SQLRETURN SQLSetConnectAttr(SQLHDBC in_connectionHandle, SQLINTEGER in_attribute, SQLPOINTER in_value,
                            SQLINTEGER in_stringLength);
SQLRETURN SQLSetConnectAttrW(SQLHDBC in_connectionHandle, SQLINTEGER in_attribute, SQLPOINTER in_value,
                             SQLINTEGER in_stringLength);
SQLRETURN SQLSetCursorName(SQLHSTMT in_statementHandle, SQLCHAR* in_cursorName, SQLSMALLINT in_nameLength);
SQLRETURN SQLSetCursorNameW(SQLHSTMT in_statementHandle, SQLWCHAR* in_cursorName, SQLSMALLINT in_nameLength);
SQLRETURN SQLSetDescField(SQLHDESC in_descriptorHandle, SQLSMALLINT in_recNumber,
                          SQLSMALLINT in_fieldIdentifier, SQLPOINTER in_value, SQLINTEGER in_bufferLength);
SQLRETURN SQLSetDescFieldW(SQLHDESC in_descriptorHandle, SQLSMALLINT in_recNumber,
                           SQLSMALLINT in_fieldIdentifier, SQLPOINTER in_value, SQLINTEGER in_bufferLength);
SQLRETURN SQLSetDescRec(SQLHDESC in_descriptorHandle, SQLSMALLINT in_recNumber, SQLSMALLINT in_type,
                        SQLSMALLINT in_subType, SQLLEN in_length, SQLSMALLINT in_precision,
                        SQLSMALLINT in_scale, SQLPOINTER in_data, SQLLEN* in_stringLength,
                        SQLLEN* in_indicator);
SQLRETURN SQLSetEnvAttr(SQLHENV in_environmentHandle, SQLINTEGER in_attribute, SQLPOINTER in_value,
                        SQLINTEGER in_stringLength);
SQLRETURN SQLSetPos(SQLHSTMT in_statementHandle, SQLSETPOSIROW in_rowNumber, SQLUSMALLINT in_operation,
                    SQLUSMALLINT in_lockType);
SQLRETURN SQLSetStmtAttr(SQLHSTMT in_statementHandle, SQLINTEGER in_attribute, SQLPOINTER in_value,
                         SQLINTEGER in_stringLength);
SQLRETURN SQLSetStmtAttrW(SQLHSTMT in_statementHandle, SQLINTEGER in_attribute, SQLPOINTER in_value,
                          SQLINTEGER in_stringLength);
SQLRETURN SQLSetStmtOption(SQLHSTMT in_statementHandle, SQLUSMALLINT in_option, SQLULEN in_param);
SQLRETURN SQLSpecialColumns(SQLHSTMT in_statementHandle, SQLUSMALLINT in_identifierType,
                            SQLCHAR* in_catalogName, SQLSMALLINT in_nameLength1, SQLCHAR* in_schemaName,
                            SQLSMALLINT in_nameLength2, SQLCHAR* in_tableName, SQLSMALLINT in_nameLength3,
                            SQLUSMALLINT in_scope, SQLUSMALLINT in_nullable);
SQLRETURN SQLSpecialColumnsW(SQLHSTMT in_statementHandle, SQLUSMALLINT in_identifierType,
                             SQLWCHAR* in_catalogName, SQLSMALLINT in_nameLength1, SQLWCHAR* in_schemaName,
                             SQLSMALLINT in_nameLength2, SQLWCHAR* in_tableName, SQLSMALLINT in_nameLength3,
                             SQLUSMALLINT in_scope, SQLUSMALLINT in_nullable);
SQLRETURN SQLStatistics(SQLHSTMT in_statementHandle, SQLCHAR* in_catalogName, SQLSMALLINT in_nameLength1,
                        SQLCHAR* in_schemaName, SQLSMALLINT in_nameLength2, SQLCHAR* in_tableName,
                        SQLSMALLINT in_nameLength3, SQLUSMALLINT in_unique, SQLUSMALLINT in_reserved);
SQLRETURN SQLStatisticsW(SQLHSTMT in_statementHandle, SQLWCHAR* in_catalogName, SQLSMALLINT in_nameLength1,
                         SQLWCHAR* in_schemaName, SQLSMALLINT in_nameLength2, SQLWCHAR* in_tableName,
                         SQLSMALLINT in_nameLength3, SQLUSMALLINT in_unique, SQLUSMALLINT in_reserved);
SQLRETURN SQLTablePrivileges(SQLHSTMT in_statementHandle, SQLCHAR* in_catalogName, SQLSMALLINT in_nameLength1,
                             SQLCHAR* in_schemaName, SQLSMALLINT in_nameLength2, SQLCHAR* in_tableName,
                             SQLSMALLINT in_nameLength3);
SQLRETURN SQLTablePrivilegesW(SQLHSTMT in_statementHandle, SQLWCHAR* in_catalogName,
                              SQLSMALLINT in_nameLength1, SQLWCHAR* in_schemaName, SQLSMALLINT in_nameLength2,
                              SQLWCHAR* in_tableName, SQLSMALLINT in_nameLength3);
SQLRETURN SQLTables(SQLHSTMT in_statementHandle, SQLCHAR* in_catalogName, SQLSMALLINT in_nameLength1,
                    SQLCHAR* in_schemaName, SQLSMALLINT in_nameLength2, SQLCHAR* in_tableName,
                    SQLSMALLINT in_nameLength3, SQLCHAR* in_tableType, SQLSMALLINT in_nameLength4);
SQLRETURN SQLTablesW(SQLHSTMT in_statementHandle, SQLWCHAR* in_catalogName, SQLSMALLINT in_nameLength1,
                     SQLWCHAR* in_schemaName, SQLSMALLINT in_nameLength2, SQLWCHAR* in_tableName,
                     SQLSMALLINT in_nameLength3, SQLWCHAR* in_tableType, SQLSMALLINT in_nameLength4);
} // namespace Velmo::ODBC::CInterface
