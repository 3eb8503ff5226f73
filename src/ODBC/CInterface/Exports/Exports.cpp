// The library's ODBC interface: the 90 exported functions, each a shell that checks the driver state, masks
// floating-point exceptions for the call and runs the function's body. Nothing else is exported
// (exports.map).

#include "ODBC/CInterface/CInterface.h"
#include "ODBC/CInterface/CInterfaceBody.h"
#include "ODBC/CInterface/EntryPoint.h"

#define VELMO_ODBC_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{
using namespace Velmo::ODBC;

constexpr const char* SOURCE_PATH = GetProjectSourcePath(__FILE__);
} // namespace

// The shell and the body of an entry point with the same name and arguments.
#define VELMO_ENTRY_POINT(name, ...)                                                                         \
    RunEntryPoint(SOURCE_PATH, #name, __LINE__, [&] { return CInterface::name(__VA_ARGS__); })

// A cheap read of a connection: admitted on the thread's call word and run on the connection found
// (CInterface::name##On), or else through the shell and the body of every entry point.
#define VELMO_CONNECTION_READ(name, functionId, handle, ...)                                                 \
    RunConnectionRead(                                                                                       \
        #name, functionId, handle,                                                                           \
        [&](Connection& io_connection) { return CInterface::name##On(io_connection, __VA_ARGS__); },         \
        [&] { return VELMO_ENTRY_POINT(name, handle, __VA_ARGS__); })

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT in_handleType, SQLHANDLE in_inputHandle,
                                                   SQLHANDLE* out_outputHandle)
{
    return RunAllocHandleEntryPoint(
        in_handleType, SOURCE_PATH, "SQLAllocHandle", __LINE__,
        [&] { return CInterface::SQLAllocHandle(in_handleType, in_inputHandle, out_outputHandle); });
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLBindCol(SQLHSTMT in_statementHandle, SQLUSMALLINT in_columnNumber,
                                               SQLSMALLINT in_targetType, SQLPOINTER in_targetValue,
                                               SQLLEN in_bufferLength, SQLLEN* in_strLenOrInd)
{
    return VELMO_ENTRY_POINT(SQLBindCol, in_statementHandle, in_columnNumber, in_targetType, in_targetValue,
                             in_bufferLength, in_strLenOrInd);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLBindParameter(SQLHSTMT in_statementHandle,
                                                     SQLUSMALLINT in_parameterNumber,
                                                     SQLSMALLINT in_inputOutputType, SQLSMALLINT in_valueType,
                                                     SQLSMALLINT in_parameterType, SQLULEN in_columnSize,
                                                     SQLSMALLINT in_decimalDigits,
                                                     SQLPOINTER in_parameterValue, SQLLEN in_bufferLength,
                                                     SQLLEN* in_strLenOrInd)
{
    return VELMO_ENTRY_POINT(SQLBindParameter, in_statementHandle, in_parameterNumber, in_inputOutputType,
                             in_valueType, in_parameterType, in_columnSize, in_decimalDigits,
                             in_parameterValue, in_bufferLength, in_strLenOrInd);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLBrowseConnect(
    SQLHDBC in_connectionHandle, SQLCHAR* in_inConnectionString, SQLSMALLINT in_stringLength1,
    SQLCHAR* out_outConnectionString, SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength2)
{
    return VELMO_ENTRY_POINT(SQLBrowseConnect, in_connectionHandle, in_inConnectionString, in_stringLength1,
                             out_outConnectionString, in_bufferLength, out_stringLength2);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLBrowseConnectW(
    SQLHDBC in_connectionHandle, SQLWCHAR* in_inConnectionString, SQLSMALLINT in_stringLength1,
    SQLWCHAR* out_outConnectionString, SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength2)
{
    return VELMO_ENTRY_POINT(SQLBrowseConnectW, in_connectionHandle, in_inConnectionString, in_stringLength1,
                             out_outConnectionString, in_bufferLength, out_stringLength2);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLCancel(SQLHSTMT in_statementHandle)
{
    return VELMO_ENTRY_POINT(SQLCancel, in_statementHandle);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLCloseCursor(SQLHSTMT in_statementHandle)
{
    return VELMO_ENTRY_POINT(SQLCloseCursor, in_statementHandle);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLColAttribute(SQLHSTMT in_statementHandle, SQLUSMALLINT in_columnNumber,
                                                    SQLUSMALLINT in_fieldIdentifier,
                                                    SQLPOINTER out_characterAttribute,
                                                    SQLSMALLINT in_bufferLength,
                                                    SQLSMALLINT* out_stringLength,
                                                    SQLLEN* out_numericAttribute)
{
    return VELMO_ENTRY_POINT(SQLColAttribute, in_statementHandle, in_columnNumber, in_fieldIdentifier,
                             out_characterAttribute, in_bufferLength, out_stringLength, out_numericAttribute);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API
SQLColAttributeW(SQLHSTMT in_statementHandle, SQLUSMALLINT in_columnNumber, SQLUSMALLINT in_fieldIdentifier,
                 SQLPOINTER out_characterAttribute, SQLSMALLINT in_bufferLength,
                 SQLSMALLINT* out_stringLength, SQLLEN* out_numericAttribute)
{
    return VELMO_ENTRY_POINT(SQLColAttributeW, in_statementHandle, in_columnNumber, in_fieldIdentifier,
                             out_characterAttribute, in_bufferLength, out_stringLength, out_numericAttribute);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLColumnPrivileges(SQLHSTMT in_statementHandle, SQLCHAR* in_catalogName,
                                                        SQLSMALLINT in_nameLength1, SQLCHAR* in_schemaName,
                                                        SQLSMALLINT in_nameLength2, SQLCHAR* in_tableName,
                                                        SQLSMALLINT in_nameLength3, SQLCHAR* in_columnName,
                                                        SQLSMALLINT in_nameLength4)
{
    return VELMO_ENTRY_POINT(SQLColumnPrivileges, in_statementHandle, in_catalogName, in_nameLength1,
                             in_schemaName, in_nameLength2, in_tableName, in_nameLength3, in_columnName,
                             in_nameLength4);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLColumnPrivilegesW(SQLHSTMT in_statementHandle,
                                                         SQLWCHAR* in_catalogName, SQLSMALLINT in_nameLength1,
                                                         SQLWCHAR* in_schemaName, SQLSMALLINT in_nameLength2,
                                                         SQLWCHAR* in_tableName, SQLSMALLINT in_nameLength3,
                                                         SQLWCHAR* in_columnName, SQLSMALLINT in_nameLength4)
{
    return VELMO_ENTRY_POINT(SQLColumnPrivilegesW, in_statementHandle, in_catalogName, in_nameLength1,
                             in_schemaName, in_nameLength2, in_tableName, in_nameLength3, in_columnName,
                             in_nameLength4);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLColumns(SQLHSTMT in_statementHandle, SQLCHAR* in_catalogName,
                                               SQLSMALLINT in_nameLength1, SQLCHAR* in_schemaName,
                                               SQLSMALLINT in_nameLength2, SQLCHAR* in_tableName,
                                               SQLSMALLINT in_nameLength3, SQLCHAR* in_columnName,
                                               SQLSMALLINT in_nameLength4)
{
    return VELMO_ENTRY_POINT(SQLColumns, in_statementHandle, in_catalogName, in_nameLength1, in_schemaName,
                             in_nameLength2, in_tableName, in_nameLength3, in_columnName, in_nameLength4);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLColumnsW(SQLHSTMT in_statementHandle, SQLWCHAR* in_catalogName,
                                                SQLSMALLINT in_nameLength1, SQLWCHAR* in_schemaName,
                                                SQLSMALLINT in_nameLength2, SQLWCHAR* in_tableName,
                                                SQLSMALLINT in_nameLength3, SQLWCHAR* in_columnName,
                                                SQLSMALLINT in_nameLength4)
{
    return VELMO_ENTRY_POINT(SQLColumnsW, in_statementHandle, in_catalogName, in_nameLength1, in_schemaName,
                             in_nameLength2, in_tableName, in_nameLength3, in_columnName, in_nameLength4);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLConnect(SQLHDBC in_connectionHandle, SQLCHAR* in_serverName,
                                               SQLSMALLINT in_nameLength1, SQLCHAR* in_userName,
                                               SQLSMALLINT in_nameLength2, SQLCHAR* in_authentication,
                                               SQLSMALLINT in_nameLength3)
{
    return VELMO_ENTRY_POINT(SQLConnect, in_connectionHandle, in_serverName, in_nameLength1, in_userName,
                             in_nameLength2, in_authentication, in_nameLength3);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLConnectW(SQLHDBC in_connectionHandle, SQLWCHAR* in_serverName,
                                                SQLSMALLINT in_nameLength1, SQLWCHAR* in_userName,
                                                SQLSMALLINT in_nameLength2, SQLWCHAR* in_authentication,
                                                SQLSMALLINT in_nameLength3)
{
    return VELMO_ENTRY_POINT(SQLConnectW, in_connectionHandle, in_serverName, in_nameLength1, in_userName,
                             in_nameLength2, in_authentication, in_nameLength3);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLCopyDesc(SQLHDESC in_sourceDescHandle, SQLHDESC in_targetDescHandle)
{
    return VELMO_ENTRY_POINT(SQLCopyDesc, in_sourceDescHandle, in_targetDescHandle);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLDescribeCol(SQLHSTMT in_statementHandle, SQLUSMALLINT in_columnNumber,
                                                   SQLCHAR* out_columnName, SQLSMALLINT in_bufferLength,
                                                   SQLSMALLINT* out_nameLength, SQLSMALLINT* out_dataType,
                                                   SQLULEN* out_columnSize, SQLSMALLINT* out_decimalDigits,
                                                   SQLSMALLINT* out_nullable)
{
    return VELMO_ENTRY_POINT(SQLDescribeCol, in_statementHandle, in_columnNumber, out_columnName,
                             in_bufferLength, out_nameLength, out_dataType, out_columnSize, out_decimalDigits,
                             out_nullable);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLDescribeColW(SQLHSTMT in_statementHandle, SQLUSMALLINT in_columnNumber,
                                                    SQLWCHAR* out_columnName, SQLSMALLINT in_bufferLength,
                                                    SQLSMALLINT* out_nameLength, SQLSMALLINT* out_dataType,
                                                    SQLULEN* out_columnSize, SQLSMALLINT* out_decimalDigits,
                                                    SQLSMALLINT* out_nullable)
{
    return VELMO_ENTRY_POINT(SQLDescribeColW, in_statementHandle, in_columnNumber, out_columnName,
                             in_bufferLength, out_nameLength, out_dataType, out_columnSize, out_decimalDigits,
                             out_nullable);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLDescribeParam(SQLHSTMT in_statementHandle,
                                                     SQLUSMALLINT in_parameterNumber,
                                                     SQLSMALLINT* out_dataType, SQLULEN* out_parameterSize,
                                                     SQLSMALLINT* out_decimalDigits,
                                                     SQLSMALLINT* out_nullable)
{
    return VELMO_ENTRY_POINT(SQLDescribeParam, in_statementHandle, in_parameterNumber, out_dataType,
                             out_parameterSize, out_decimalDigits, out_nullable);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLDisconnect(SQLHDBC in_connectionHandle)
{
    return RunRelaxedEntryPoint(SOURCE_PATH, "SQLDisconnect", __LINE__, true,
                                [&] { return CInterface::SQLDisconnect(in_connectionHandle); });
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API
SQLDriverConnect(SQLHDBC in_connectionHandle, SQLHWND in_windowHandle, SQLCHAR* in_inConnectionString,
                 SQLSMALLINT in_stringLength1, SQLCHAR* out_outConnectionString, SQLSMALLINT in_bufferLength,
                 SQLSMALLINT* out_stringLength2, SQLUSMALLINT in_driverCompletion)
{
    return VELMO_ENTRY_POINT(SQLDriverConnect, in_connectionHandle, in_windowHandle, in_inConnectionString,
                             in_stringLength1, out_outConnectionString, in_bufferLength, out_stringLength2,
                             in_driverCompletion);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLDriverConnectW(
    SQLHDBC in_connectionHandle, SQLHWND in_windowHandle, SQLWCHAR* in_inConnectionString,
    SQLSMALLINT in_stringLength1, SQLWCHAR* out_outConnectionString, SQLSMALLINT in_bufferLength,
    SQLSMALLINT* out_stringLength2, SQLUSMALLINT in_driverCompletion)
{
    return VELMO_ENTRY_POINT(SQLDriverConnectW, in_connectionHandle, in_windowHandle, in_inConnectionString,
                             in_stringLength1, out_outConnectionString, in_bufferLength, out_stringLength2,
                             in_driverCompletion);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLEndTran(SQLSMALLINT in_handleType, SQLHANDLE in_handle,
                                               SQLSMALLINT in_completionType)
{
    return VELMO_ENTRY_POINT(SQLEndTran, in_handleType, in_handle, in_completionType);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLExecDirect(SQLHSTMT in_statementHandle, SQLCHAR* in_statementText,
                                                  SQLINTEGER in_textLength)
{
    return VELMO_ENTRY_POINT(SQLExecDirect, in_statementHandle, in_statementText, in_textLength);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLExecDirectW(SQLHSTMT in_statementHandle, SQLWCHAR* in_statementText,
                                                   SQLINTEGER in_textLength)
{
    return VELMO_ENTRY_POINT(SQLExecDirectW, in_statementHandle, in_statementText, in_textLength);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLExecute(SQLHSTMT in_statementHandle)
{
    return VELMO_ENTRY_POINT(SQLExecute, in_statementHandle);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLExtendedFetch(SQLHSTMT in_statementHandle,
                                                     SQLUSMALLINT in_fetchOrientation, SQLLEN in_fetchOffset,
                                                     SQLULEN* out_rowCount, SQLUSMALLINT* out_rowStatusArray)
{
    return VELMO_ENTRY_POINT(SQLExtendedFetch, in_statementHandle, in_fetchOrientation, in_fetchOffset,
                             out_rowCount, out_rowStatusArray);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLFetch(SQLHSTMT in_statementHandle)
{
    return VELMO_ENTRY_POINT(SQLFetch, in_statementHandle);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLFetchScroll(SQLHSTMT in_statementHandle,
                                                   SQLSMALLINT in_fetchOrientation, SQLLEN in_fetchOffset)
{
    return VELMO_ENTRY_POINT(SQLFetchScroll, in_statementHandle, in_fetchOrientation, in_fetchOffset);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLForeignKeys(SQLHSTMT in_statementHandle, SQLCHAR* in_pkCatalogName,
                                                   SQLSMALLINT in_nameLength1, SQLCHAR* in_pkSchemaName,
                                                   SQLSMALLINT in_nameLength2, SQLCHAR* in_pkTableName,
                                                   SQLSMALLINT in_nameLength3, SQLCHAR* in_fkCatalogName,
                                                   SQLSMALLINT in_nameLength4, SQLCHAR* in_fkSchemaName,
                                                   SQLSMALLINT in_nameLength5, SQLCHAR* in_fkTableName,
                                                   SQLSMALLINT in_nameLength6)
{
    return VELMO_ENTRY_POINT(SQLForeignKeys, in_statementHandle, in_pkCatalogName, in_nameLength1,
                             in_pkSchemaName, in_nameLength2, in_pkTableName, in_nameLength3,
                             in_fkCatalogName, in_nameLength4, in_fkSchemaName, in_nameLength5,
                             in_fkTableName, in_nameLength6);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLForeignKeysW(SQLHSTMT in_statementHandle, SQLWCHAR* in_pkCatalogName,
                                                    SQLSMALLINT in_nameLength1, SQLWCHAR* in_pkSchemaName,
                                                    SQLSMALLINT in_nameLength2, SQLWCHAR* in_pkTableName,
                                                    SQLSMALLINT in_nameLength3, SQLWCHAR* in_fkCatalogName,
                                                    SQLSMALLINT in_nameLength4, SQLWCHAR* in_fkSchemaName,
                                                    SQLSMALLINT in_nameLength5, SQLWCHAR* in_fkTableName,
                                                    SQLSMALLINT in_nameLength6)
{
    return VELMO_ENTRY_POINT(SQLForeignKeysW, in_statementHandle, in_pkCatalogName, in_nameLength1,
                             in_pkSchemaName, in_nameLength2, in_pkTableName, in_nameLength3,
                             in_fkCatalogName, in_nameLength4, in_fkSchemaName, in_nameLength5,
                             in_fkTableName, in_nameLength6);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT in_handleType, SQLHANDLE in_handle)
{
    return CInterface::SQLFreeHandle_IMPL(in_handleType, in_handle);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLFreeStmt(SQLHSTMT in_statementHandle, SQLUSMALLINT in_option)
{
    if (SQL_DROP == in_option)
        return CInterface::SQLFreeHandle_IMPL(SQL_HANDLE_STMT, in_statementHandle);
    return VELMO_ENTRY_POINT(SQLFreeStmt, in_statementHandle, in_option);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLGetConnectAttr(SQLHDBC in_connectionHandle, SQLINTEGER in_attribute,
                                                      SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                                                      SQLINTEGER* out_stringLength)
{
    return VELMO_CONNECTION_READ(SQLGetConnectAttr, SQL_API_SQLGETCONNECTATTR, in_connectionHandle,
                                 in_attribute, out_value, in_bufferLength, out_stringLength);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLGetConnectAttrW(SQLHDBC in_connectionHandle, SQLINTEGER in_attribute,
                                                       SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                                                       SQLINTEGER* out_stringLength)
{
    return VELMO_CONNECTION_READ(SQLGetConnectAttrW, SQL_API_SQLGETCONNECTATTR, in_connectionHandle,
                                 in_attribute, out_value, in_bufferLength, out_stringLength);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLGetCursorName(SQLHSTMT in_statementHandle, SQLCHAR* out_cursorName,
                                                     SQLSMALLINT in_bufferLength, SQLSMALLINT* out_nameLength)
{
    return VELMO_ENTRY_POINT(SQLGetCursorName, in_statementHandle, out_cursorName, in_bufferLength,
                             out_nameLength);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLGetCursorNameW(SQLHSTMT in_statementHandle, SQLWCHAR* out_cursorName,
                                                      SQLSMALLINT in_bufferLength,
                                                      SQLSMALLINT* out_nameLength)
{
    return VELMO_ENTRY_POINT(SQLGetCursorNameW, in_statementHandle, out_cursorName, in_bufferLength,
                             out_nameLength);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLGetData(SQLHSTMT in_statementHandle, SQLUSMALLINT in_columnNumber,
                                               SQLSMALLINT in_targetType, SQLPOINTER out_targetValue,
                                               SQLLEN in_bufferLength, SQLLEN* out_strLenOrInd)
{
    return VELMO_ENTRY_POINT(SQLGetData, in_statementHandle, in_columnNumber, in_targetType, out_targetValue,
                             in_bufferLength, out_strLenOrInd);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLGetDescField(SQLHDESC in_descriptorHandle, SQLSMALLINT in_recNumber,
                                                    SQLSMALLINT in_fieldIdentifier, SQLPOINTER out_value,
                                                    SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength)
{
    return VELMO_ENTRY_POINT(SQLGetDescField, in_descriptorHandle, in_recNumber, in_fieldIdentifier,
                             out_value, in_bufferLength, out_stringLength);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLGetDescFieldW(SQLHDESC in_descriptorHandle, SQLSMALLINT in_recNumber,
                                                     SQLSMALLINT in_fieldIdentifier, SQLPOINTER out_value,
                                                     SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength)
{
    return VELMO_ENTRY_POINT(SQLGetDescFieldW, in_descriptorHandle, in_recNumber, in_fieldIdentifier,
                             out_value, in_bufferLength, out_stringLength);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLGetDescRec(SQLHDESC in_descriptorHandle, SQLSMALLINT in_recNumber,
                                                  SQLCHAR* out_name, SQLSMALLINT in_bufferLength,
                                                  SQLSMALLINT* out_stringLength, SQLSMALLINT* out_type,
                                                  SQLSMALLINT* out_subType, SQLLEN* out_length,
                                                  SQLSMALLINT* out_precision, SQLSMALLINT* out_scale,
                                                  SQLSMALLINT* out_nullable)
{
    return VELMO_ENTRY_POINT(SQLGetDescRec, in_descriptorHandle, in_recNumber, out_name, in_bufferLength,
                             out_stringLength, out_type, out_subType, out_length, out_precision, out_scale,
                             out_nullable);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLGetDescRecW(SQLHDESC in_descriptorHandle, SQLSMALLINT in_recNumber,
                                                   SQLWCHAR* out_name, SQLSMALLINT in_bufferLength,
                                                   SQLSMALLINT* out_stringLength, SQLSMALLINT* out_type,
                                                   SQLSMALLINT* out_subType, SQLLEN* out_length,
                                                   SQLSMALLINT* out_precision, SQLSMALLINT* out_scale,
                                                   SQLSMALLINT* out_nullable)
{
    return VELMO_ENTRY_POINT(SQLGetDescRecW, in_descriptorHandle, in_recNumber, out_name, in_bufferLength,
                             out_stringLength, out_type, out_subType, out_length, out_precision, out_scale,
                             out_nullable);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLGetDiagField(SQLSMALLINT in_handleType, SQLHANDLE in_handle,
                                                    SQLSMALLINT in_recNumber, SQLSMALLINT in_diagIdentifier,
                                                    SQLPOINTER out_diagInfo, SQLSMALLINT in_bufferLength,
                                                    SQLSMALLINT* out_stringLength)
{
    return VELMO_ENTRY_POINT(SQLGetDiagField, in_handleType, in_handle, in_recNumber, in_diagIdentifier,
                             out_diagInfo, in_bufferLength, out_stringLength);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLGetDiagFieldW(SQLSMALLINT in_handleType, SQLHANDLE in_handle,
                                                     SQLSMALLINT in_recNumber, SQLSMALLINT in_diagIdentifier,
                                                     SQLPOINTER out_diagInfo, SQLSMALLINT in_bufferLength,
                                                     SQLSMALLINT* out_stringLength)
{
    return VELMO_ENTRY_POINT(SQLGetDiagFieldW, in_handleType, in_handle, in_recNumber, in_diagIdentifier,
                             out_diagInfo, in_bufferLength, out_stringLength);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLGetDiagRec(SQLSMALLINT in_handleType, SQLHANDLE in_handle,
                                                  SQLSMALLINT in_recNumber, SQLCHAR* out_sqlState,
                                                  SQLINTEGER* out_nativeError, SQLCHAR* out_messageText,
                                                  SQLSMALLINT in_bufferLength, SQLSMALLINT* out_textLength)
{
    return VELMO_ENTRY_POINT(SQLGetDiagRec, in_handleType, in_handle, in_recNumber, out_sqlState,
                             out_nativeError, out_messageText, in_bufferLength, out_textLength);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLGetDiagRecW(SQLSMALLINT in_handleType, SQLHANDLE in_handle,
                                                   SQLSMALLINT in_recNumber, SQLWCHAR* out_sqlState,
                                                   SQLINTEGER* out_nativeError, SQLWCHAR* out_messageText,
                                                   SQLSMALLINT in_bufferLength, SQLSMALLINT* out_textLength)
{
    return VELMO_ENTRY_POINT(SQLGetDiagRecW, in_handleType, in_handle, in_recNumber, out_sqlState,
                             out_nativeError, out_messageText, in_bufferLength, out_textLength);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLGetEnvAttr(SQLHENV in_environmentHandle, SQLINTEGER in_attribute,
                                                  SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                                                  SQLINTEGER* out_stringLength)
{
    return VELMO_ENTRY_POINT(SQLGetEnvAttr, in_environmentHandle, in_attribute, out_value, in_bufferLength,
                             out_stringLength);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLGetFunctions(SQLHDBC in_connectionHandle, SQLUSMALLINT in_functionId,
                                                    SQLUSMALLINT* out_supported)
{
    return VELMO_ENTRY_POINT(SQLGetFunctions, in_connectionHandle, in_functionId, out_supported);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLGetInfo(SQLHDBC in_connectionHandle, SQLUSMALLINT in_infoType,
                                               SQLPOINTER out_infoValue, SQLSMALLINT in_bufferLength,
                                               SQLSMALLINT* out_stringLength)
{
    return VELMO_CONNECTION_READ(SQLGetInfo, SQL_API_SQLGETINFO, in_connectionHandle, in_infoType,
                                 out_infoValue, in_bufferLength, out_stringLength);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLGetInfoW(SQLHDBC in_connectionHandle, SQLUSMALLINT in_infoType,
                                                SQLPOINTER out_infoValue, SQLSMALLINT in_bufferLength,
                                                SQLSMALLINT* out_stringLength)
{
    return VELMO_CONNECTION_READ(SQLGetInfoW, SQL_API_SQLGETINFO, in_connectionHandle, in_infoType,
                                 out_infoValue, in_bufferLength, out_stringLength);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLGetStmtAttr(SQLHSTMT in_statementHandle, SQLINTEGER in_attribute,
                                                   SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                                                   SQLINTEGER* out_stringLength)
{
    return VELMO_ENTRY_POINT(SQLGetStmtAttr, in_statementHandle, in_attribute, out_value, in_bufferLength,
                             out_stringLength);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLGetStmtAttrW(SQLHSTMT in_statementHandle, SQLINTEGER in_attribute,
                                                    SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                                                    SQLINTEGER* out_stringLength)
{
    return VELMO_ENTRY_POINT(SQLGetStmtAttrW, in_statementHandle, in_attribute, out_value, in_bufferLength,
                             out_stringLength);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLGetTypeInfo(SQLHSTMT in_statementHandle, SQLSMALLINT in_dataType)
{
    return VELMO_ENTRY_POINT(SQLGetTypeInfo, in_statementHandle, in_dataType);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLGetTypeInfoW(SQLHSTMT in_statementHandle, SQLSMALLINT in_dataType)
{
    return VELMO_ENTRY_POINT(SQLGetTypeInfoW, in_statementHandle, in_dataType);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLMoreResults(SQLHSTMT in_statementHandle)
{
    return VELMO_ENTRY_POINT(SQLMoreResults, in_statementHandle);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLNativeSql(SQLHDBC in_connectionHandle, SQLCHAR* in_inStatementText,
                                                 SQLINTEGER in_textLength1, SQLCHAR* out_outStatementText,
                                                 SQLINTEGER in_bufferLength, SQLINTEGER* out_textLength2)
{
    return VELMO_ENTRY_POINT(SQLNativeSql, in_connectionHandle, in_inStatementText, in_textLength1,
                             out_outStatementText, in_bufferLength, out_textLength2);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLNativeSqlW(SQLHDBC in_connectionHandle, SQLWCHAR* in_inStatementText,
                                                  SQLINTEGER in_textLength1, SQLWCHAR* out_outStatementText,
                                                  SQLINTEGER in_bufferLength, SQLINTEGER* out_textLength2)
{
    return VELMO_ENTRY_POINT(SQLNativeSqlW, in_connectionHandle, in_inStatementText, in_textLength1,
                             out_outStatementText, in_bufferLength, out_textLength2);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLNumParams(SQLHSTMT in_statementHandle, SQLSMALLINT* out_parameterCount)
{
    return VELMO_ENTRY_POINT(SQLNumParams, in_statementHandle, out_parameterCount);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLNumResultCols(SQLHSTMT in_statementHandle,
                                                     SQLSMALLINT* out_columnCount)
{
    return VELMO_ENTRY_POINT(SQLNumResultCols, in_statementHandle, out_columnCount);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLParamData(SQLHSTMT in_statementHandle, SQLPOINTER* out_value)
{
    return VELMO_ENTRY_POINT(SQLParamData, in_statementHandle, out_value);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLPrepare(SQLHSTMT in_statementHandle, SQLCHAR* in_statementText,
                                               SQLINTEGER in_textLength)
{
    return VELMO_ENTRY_POINT(SQLPrepare, in_statementHandle, in_statementText, in_textLength);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLPrepareW(SQLHSTMT in_statementHandle, SQLWCHAR* in_statementText,
                                                SQLINTEGER in_textLength)
{
    return VELMO_ENTRY_POINT(SQLPrepareW, in_statementHandle, in_statementText, in_textLength);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLPrimaryKeys(SQLHSTMT in_statementHandle, SQLCHAR* in_catalogName,
                                                   SQLSMALLINT in_nameLength1, SQLCHAR* in_schemaName,
                                                   SQLSMALLINT in_nameLength2, SQLCHAR* in_tableName,
                                                   SQLSMALLINT in_nameLength3)
{
    return VELMO_ENTRY_POINT(SQLPrimaryKeys, in_statementHandle, in_catalogName, in_nameLength1,
                             in_schemaName, in_nameLength2, in_tableName, in_nameLength3);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLPrimaryKeysW(SQLHSTMT in_statementHandle, SQLWCHAR* in_catalogName,
                                                    SQLSMALLINT in_nameLength1, SQLWCHAR* in_schemaName,
                                                    SQLSMALLINT in_nameLength2, SQLWCHAR* in_tableName,
                                                    SQLSMALLINT in_nameLength3)
{
    return VELMO_ENTRY_POINT(SQLPrimaryKeysW, in_statementHandle, in_catalogName, in_nameLength1,
                             in_schemaName, in_nameLength2, in_tableName, in_nameLength3);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLProcedureColumns(SQLHSTMT in_statementHandle, SQLCHAR* in_catalogName,
                                                        SQLSMALLINT in_nameLength1, SQLCHAR* in_schemaName,
                                                        SQLSMALLINT in_nameLength2, SQLCHAR* in_procName,
                                                        SQLSMALLINT in_nameLength3, SQLCHAR* in_columnName,
                                                        SQLSMALLINT in_nameLength4)
{
    return VELMO_ENTRY_POINT(SQLProcedureColumns, in_statementHandle, in_catalogName, in_nameLength1,
                             in_schemaName, in_nameLength2, in_procName, in_nameLength3, in_columnName,
                             in_nameLength4);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLProcedureColumnsW(SQLHSTMT in_statementHandle,
                                                         SQLWCHAR* in_catalogName, SQLSMALLINT in_nameLength1,
                                                         SQLWCHAR* in_schemaName, SQLSMALLINT in_nameLength2,
                                                         SQLWCHAR* in_procName, SQLSMALLINT in_nameLength3,
                                                         SQLWCHAR* in_columnName, SQLSMALLINT in_nameLength4)
{
    return VELMO_ENTRY_POINT(SQLProcedureColumnsW, in_statementHandle, in_catalogName, in_nameLength1,
                             in_schemaName, in_nameLength2, in_procName, in_nameLength3, in_columnName,
                             in_nameLength4);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLProcedures(SQLHSTMT in_statementHandle, SQLCHAR* in_catalogName,
                                                  SQLSMALLINT in_nameLength1, SQLCHAR* in_schemaName,
                                                  SQLSMALLINT in_nameLength2, SQLCHAR* in_procName,
                                                  SQLSMALLINT in_nameLength3)
{
    return VELMO_ENTRY_POINT(SQLProcedures, in_statementHandle, in_catalogName, in_nameLength1, in_schemaName,
                             in_nameLength2, in_procName, in_nameLength3);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLProceduresW(SQLHSTMT in_statementHandle, SQLWCHAR* in_catalogName,
                                                   SQLSMALLINT in_nameLength1, SQLWCHAR* in_schemaName,
                                                   SQLSMALLINT in_nameLength2, SQLWCHAR* in_procName,
                                                   SQLSMALLINT in_nameLength3)
{
    return VELMO_ENTRY_POINT(SQLProceduresW, in_statementHandle, in_catalogName, in_nameLength1,
                             in_schemaName, in_nameLength2, in_procName, in_nameLength3);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLPutData(SQLHSTMT in_statementHandle, SQLPOINTER in_data,
                                               SQLLEN in_strLenOrInd)
{
    return VELMO_ENTRY_POINT(SQLPutData, in_statementHandle, in_data, in_strLenOrInd);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLRowCount(SQLHSTMT in_statementHandle, SQLLEN* out_rowCount)
{
    return VELMO_ENTRY_POINT(SQLRowCount, in_statementHandle, out_rowCount);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLSetConnectAttr(SQLHDBC in_connectionHandle, SQLINTEGER in_attribute,
                                                      SQLPOINTER in_value, SQLINTEGER in_stringLength)
{
    return VELMO_ENTRY_POINT(SQLSetConnectAttr, in_connectionHandle, in_attribute, in_value, in_stringLength);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLSetConnectAttrW(SQLHDBC in_connectionHandle, SQLINTEGER in_attribute,
                                                       SQLPOINTER in_value, SQLINTEGER in_stringLength)
{
    return VELMO_ENTRY_POINT(SQLSetConnectAttrW, in_connectionHandle, in_attribute, in_value,
                             in_stringLength);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLSetCursorName(SQLHSTMT in_statementHandle, SQLCHAR* in_cursorName,
                                                     SQLSMALLINT in_nameLength)
{
    return VELMO_ENTRY_POINT(SQLSetCursorName, in_statementHandle, in_cursorName, in_nameLength);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLSetCursorNameW(SQLHSTMT in_statementHandle, SQLWCHAR* in_cursorName,
                                                      SQLSMALLINT in_nameLength)
{
    return VELMO_ENTRY_POINT(SQLSetCursorNameW, in_statementHandle, in_cursorName, in_nameLength);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLSetDescField(SQLHDESC in_descriptorHandle, SQLSMALLINT in_recNumber,
                                                    SQLSMALLINT in_fieldIdentifier, SQLPOINTER in_value,
                                                    SQLINTEGER in_bufferLength)
{
    return VELMO_ENTRY_POINT(SQLSetDescField, in_descriptorHandle, in_recNumber, in_fieldIdentifier, in_value,
                             in_bufferLength);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLSetDescFieldW(SQLHDESC in_descriptorHandle, SQLSMALLINT in_recNumber,
                                                     SQLSMALLINT in_fieldIdentifier, SQLPOINTER in_value,
                                                     SQLINTEGER in_bufferLength)
{
    return VELMO_ENTRY_POINT(SQLSetDescFieldW, in_descriptorHandle, in_recNumber, in_fieldIdentifier,
                             in_value, in_bufferLength);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLSetDescRec(SQLHDESC in_descriptorHandle, SQLSMALLINT in_recNumber,
                                                  SQLSMALLINT in_type, SQLSMALLINT in_subType,
                                                  SQLLEN in_length, SQLSMALLINT in_precision,
                                                  SQLSMALLINT in_scale, SQLPOINTER in_data,
                                                  SQLLEN* in_stringLength, SQLLEN* in_indicator)
{
    return VELMO_ENTRY_POINT(SQLSetDescRec, in_descriptorHandle, in_recNumber, in_type, in_subType, in_length,
                             in_precision, in_scale, in_data, in_stringLength, in_indicator);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLSetEnvAttr(SQLHENV in_environmentHandle, SQLINTEGER in_attribute,
                                                  SQLPOINTER in_value, SQLINTEGER in_stringLength)
{
    return VELMO_ENTRY_POINT(SQLSetEnvAttr, in_environmentHandle, in_attribute, in_value, in_stringLength);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLSetPos(SQLHSTMT in_statementHandle, SQLSETPOSIROW in_rowNumber,
                                              SQLUSMALLINT in_operation, SQLUSMALLINT in_lockType)
{
    return VELMO_ENTRY_POINT(SQLSetPos, in_statementHandle, in_rowNumber, in_operation, in_lockType);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLSetStmtAttr(SQLHSTMT in_statementHandle, SQLINTEGER in_attribute,
                                                   SQLPOINTER in_value, SQLINTEGER in_stringLength)
{
    return VELMO_ENTRY_POINT(SQLSetStmtAttr, in_statementHandle, in_attribute, in_value, in_stringLength);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLSetStmtAttrW(SQLHSTMT in_statementHandle, SQLINTEGER in_attribute,
                                                    SQLPOINTER in_value, SQLINTEGER in_stringLength)
{
    return VELMO_ENTRY_POINT(SQLSetStmtAttrW, in_statementHandle, in_attribute, in_value, in_stringLength);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLSetStmtOption(SQLHSTMT in_statementHandle, SQLUSMALLINT in_option,
                                                     SQLULEN in_param)
{
    return VELMO_ENTRY_POINT(SQLSetStmtOption, in_statementHandle, in_option, in_param);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLSpecialColumns(SQLHSTMT in_statementHandle,
                                                      SQLUSMALLINT in_identifierType, SQLCHAR* in_catalogName,
                                                      SQLSMALLINT in_nameLength1, SQLCHAR* in_schemaName,
                                                      SQLSMALLINT in_nameLength2, SQLCHAR* in_tableName,
                                                      SQLSMALLINT in_nameLength3, SQLUSMALLINT in_scope,
                                                      SQLUSMALLINT in_nullable)
{
    return VELMO_ENTRY_POINT(SQLSpecialColumns, in_statementHandle, in_identifierType, in_catalogName,
                             in_nameLength1, in_schemaName, in_nameLength2, in_tableName, in_nameLength3,
                             in_scope, in_nullable);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLSpecialColumnsW(SQLHSTMT in_statementHandle,
                                                       SQLUSMALLINT in_identifierType,
                                                       SQLWCHAR* in_catalogName, SQLSMALLINT in_nameLength1,
                                                       SQLWCHAR* in_schemaName, SQLSMALLINT in_nameLength2,
                                                       SQLWCHAR* in_tableName, SQLSMALLINT in_nameLength3,
                                                       SQLUSMALLINT in_scope, SQLUSMALLINT in_nullable)
{
    return VELMO_ENTRY_POINT(SQLSpecialColumnsW, in_statementHandle, in_identifierType, in_catalogName,
                             in_nameLength1, in_schemaName, in_nameLength2, in_tableName, in_nameLength3,
                             in_scope, in_nullable);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLStatistics(SQLHSTMT in_statementHandle, SQLCHAR* in_catalogName,
                                                  SQLSMALLINT in_nameLength1, SQLCHAR* in_schemaName,
                                                  SQLSMALLINT in_nameLength2, SQLCHAR* in_tableName,
                                                  SQLSMALLINT in_nameLength3, SQLUSMALLINT in_unique,
                                                  SQLUSMALLINT in_reserved)
{
    return VELMO_ENTRY_POINT(SQLStatistics, in_statementHandle, in_catalogName, in_nameLength1, in_schemaName,
                             in_nameLength2, in_tableName, in_nameLength3, in_unique, in_reserved);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLStatisticsW(SQLHSTMT in_statementHandle, SQLWCHAR* in_catalogName,
                                                   SQLSMALLINT in_nameLength1, SQLWCHAR* in_schemaName,
                                                   SQLSMALLINT in_nameLength2, SQLWCHAR* in_tableName,
                                                   SQLSMALLINT in_nameLength3, SQLUSMALLINT in_unique,
                                                   SQLUSMALLINT in_reserved)
{
    return VELMO_ENTRY_POINT(SQLStatisticsW, in_statementHandle, in_catalogName, in_nameLength1,
                             in_schemaName, in_nameLength2, in_tableName, in_nameLength3, in_unique,
                             in_reserved);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLTablePrivileges(SQLHSTMT in_statementHandle, SQLCHAR* in_catalogName,
                                                       SQLSMALLINT in_nameLength1, SQLCHAR* in_schemaName,
                                                       SQLSMALLINT in_nameLength2, SQLCHAR* in_tableName,
                                                       SQLSMALLINT in_nameLength3)
{
    return VELMO_ENTRY_POINT(SQLTablePrivileges, in_statementHandle, in_catalogName, in_nameLength1,
                             in_schemaName, in_nameLength2, in_tableName, in_nameLength3);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLTablePrivilegesW(SQLHSTMT in_statementHandle, SQLWCHAR* in_catalogName,
                                                        SQLSMALLINT in_nameLength1, SQLWCHAR* in_schemaName,
                                                        SQLSMALLINT in_nameLength2, SQLWCHAR* in_tableName,
                                                        SQLSMALLINT in_nameLength3)
{
    return VELMO_ENTRY_POINT(SQLTablePrivilegesW, in_statementHandle, in_catalogName, in_nameLength1,
                             in_schemaName, in_nameLength2, in_tableName, in_nameLength3);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLTables(SQLHSTMT in_statementHandle, SQLCHAR* in_catalogName,
                                              SQLSMALLINT in_nameLength1, SQLCHAR* in_schemaName,
                                              SQLSMALLINT in_nameLength2, SQLCHAR* in_tableName,
                                              SQLSMALLINT in_nameLength3, SQLCHAR* in_tableType,
                                              SQLSMALLINT in_nameLength4)
{
    return VELMO_ENTRY_POINT(SQLTables, in_statementHandle, in_catalogName, in_nameLength1, in_schemaName,
                             in_nameLength2, in_tableName, in_nameLength3, in_tableType, in_nameLength4);
}

VELMO_ODBC_EXPORT SQLRETURN SQL_API SQLTablesW(SQLHSTMT in_statementHandle, SQLWCHAR* in_catalogName,
                                               SQLSMALLINT in_nameLength1, SQLWCHAR* in_schemaName,
                                               SQLSMALLINT in_nameLength2, SQLWCHAR* in_tableName,
                                               SQLSMALLINT in_nameLength3, SQLWCHAR* in_tableType,
                                               SQLSMALLINT in_nameLength4)
{
    return VELMO_ENTRY_POINT(SQLTablesW, in_statementHandle, in_catalogName, in_nameLength1, in_schemaName,
                             in_nameLength2, in_tableName, in_nameLength3, in_tableType, in_nameLength4);
}
