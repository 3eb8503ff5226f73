#pragma once
// The ODBC functions the driver library exports, by name, with their SQL_API codes and text form. A function
// with text has an ANSI form and a wide ("W") twin of the same code. The library exports exactly these 90
// names and nothing else; what SQLGetFunctions claims is derived from this table.

#include "ODBC/ODBCHeaders.h"

#include <cstddef>
#include <string_view>

namespace Velmo::ODBC
{
enum class TextForm
{
    NONE,
    ANSI,
    WIDE
};

struct ExportedFunction
{
    const char* m_name;
    SQLUSMALLINT m_apiCode;
    TextForm m_form;
};

#define VELMO_EXPORT_NO_TEXT(name, code) {#name, code, TextForm::NONE},
#define VELMO_EXPORT_WITH_TEXT(name, code) {#name, code, TextForm::ANSI}, {#name "W", code, TextForm::WIDE},

inline constexpr ExportedFunction EXPORTED_FUNCTIONS[] = {
    VELMO_EXPORT_NO_TEXT(SQLAllocHandle, SQL_API_SQLALLOCHANDLE) VELMO_EXPORT_NO_TEXT(
        SQLBindCol,
        SQL_API_SQLBINDCOL) VELMO_EXPORT_NO_TEXT(SQLBindParameter,
                                                 SQL_API_SQLBINDPARAMETER) VELMO_EXPORT_WITH_TEXT(SQLBrowseConnect,
                                                                                                  SQL_API_SQLBROWSECONNECT)
        VELMO_EXPORT_NO_TEXT(SQLCancel, SQL_API_SQLCANCEL) VELMO_EXPORT_NO_TEXT(SQLCloseCursor, SQL_API_SQLCLOSECURSOR) VELMO_EXPORT_WITH_TEXT(
            SQLColAttribute,
            SQL_API_SQLCOLATTRIBUTE) VELMO_EXPORT_WITH_TEXT(SQLColumnPrivileges, SQL_API_SQLCOLUMNPRIVILEGES)
            VELMO_EXPORT_WITH_TEXT(SQLColumns, SQL_API_SQLCOLUMNS) VELMO_EXPORT_WITH_TEXT(
                SQLConnect,
                SQL_API_SQLCONNECT) VELMO_EXPORT_NO_TEXT(SQLCopyDesc, SQL_API_SQLCOPYDESC)
                VELMO_EXPORT_WITH_TEXT(SQLDescribeCol, SQL_API_SQLDESCRIBECOL) VELMO_EXPORT_NO_TEXT(
                    SQLDescribeParam,
                    SQL_API_SQLDESCRIBEPARAM) VELMO_EXPORT_NO_TEXT(SQLDisconnect, SQL_API_SQLDISCONNECT)
                    VELMO_EXPORT_WITH_TEXT(SQLDriverConnect, SQL_API_SQLDRIVERCONNECT) VELMO_EXPORT_NO_TEXT(
                        SQLEndTran,
                        SQL_API_SQLENDTRAN) VELMO_EXPORT_WITH_TEXT(SQLExecDirect, SQL_API_SQLEXECDIRECT) VELMO_EXPORT_NO_TEXT(SQLExecute, SQL_API_SQLEXECUTE)
                        VELMO_EXPORT_NO_TEXT(SQLExtendedFetch, SQL_API_SQLEXTENDEDFETCH) VELMO_EXPORT_NO_TEXT(
                            SQLFetch,
                            SQL_API_SQLFETCH) VELMO_EXPORT_NO_TEXT(SQLFetchScroll, SQL_API_SQLFETCHSCROLL)
                            VELMO_EXPORT_WITH_TEXT(SQLForeignKeys, SQL_API_SQLFOREIGNKEYS) VELMO_EXPORT_NO_TEXT(
                                SQLFreeHandle,
                                SQL_API_SQLFREEHANDLE) VELMO_EXPORT_NO_TEXT(SQLFreeStmt, SQL_API_SQLFREESTMT)
                                VELMO_EXPORT_WITH_TEXT(SQLGetConnectAttr, SQL_API_SQLGETCONNECTATTR) VELMO_EXPORT_WITH_TEXT(
                                    SQLGetCursorName,
                                    SQL_API_SQLGETCURSORNAME) VELMO_EXPORT_NO_TEXT(SQLGetData, SQL_API_SQLGETDATA)
                                    VELMO_EXPORT_WITH_TEXT(SQLGetDescField, SQL_API_SQLGETDESCFIELD) VELMO_EXPORT_WITH_TEXT(
                                        SQLGetDescRec,
                                        SQL_API_SQLGETDESCREC) VELMO_EXPORT_WITH_TEXT(SQLGetDiagField, SQL_API_SQLGETDIAGFIELD)
                                        VELMO_EXPORT_WITH_TEXT(SQLGetDiagRec, SQL_API_SQLGETDIAGREC) VELMO_EXPORT_NO_TEXT(
                                            SQLGetEnvAttr,
                                            SQL_API_SQLGETENVATTR) VELMO_EXPORT_NO_TEXT(SQLGetFunctions, SQL_API_SQLGETFUNCTIONS)
                                            VELMO_EXPORT_WITH_TEXT(SQLGetInfo, SQL_API_SQLGETINFO) VELMO_EXPORT_WITH_TEXT(
                                                SQLGetStmtAttr,
                                                SQL_API_SQLGETSTMTATTR) VELMO_EXPORT_WITH_TEXT(SQLGetTypeInfo, SQL_API_SQLGETTYPEINFO)
                                                VELMO_EXPORT_NO_TEXT(SQLMoreResults, SQL_API_SQLMORERESULTS) VELMO_EXPORT_WITH_TEXT(
                                                    SQLNativeSql,
                                                    SQL_API_SQLNATIVESQL) VELMO_EXPORT_NO_TEXT(SQLNumParams, SQL_API_SQLNUMPARAMS)
                                                    VELMO_EXPORT_NO_TEXT(SQLNumResultCols, SQL_API_SQLNUMRESULTCOLS) VELMO_EXPORT_NO_TEXT(
                                                        SQLParamData,
                                                        SQL_API_SQLPARAMDATA) VELMO_EXPORT_WITH_TEXT(SQLPrepare, SQL_API_SQLPREPARE)
                                                        VELMO_EXPORT_WITH_TEXT(SQLPrimaryKeys, SQL_API_SQLPRIMARYKEYS) VELMO_EXPORT_WITH_TEXT(
                                                            SQLProcedureColumns,
                                                            SQL_API_SQLPROCEDURECOLUMNS)
                                                            VELMO_EXPORT_WITH_TEXT(SQLProcedures, SQL_API_SQLPROCEDURES) VELMO_EXPORT_NO_TEXT(
                                                                SQLPutData,
                                                                SQL_API_SQLPUTDATA) VELMO_EXPORT_NO_TEXT(SQLRowCount, SQL_API_SQLROWCOUNT)
                                                                VELMO_EXPORT_WITH_TEXT(
                                                                    SQLSetConnectAttr,
                                                                    SQL_API_SQLSETCONNECTATTR)
                                                                    VELMO_EXPORT_WITH_TEXT(
                                                                        SQLSetCursorName,
                                                                        SQL_API_SQLSETCURSORNAME)
                                                                        VELMO_EXPORT_WITH_TEXT(
                                                                            SQLSetDescField,
                                                                            SQL_API_SQLSETDESCFIELD)
                                                                            VELMO_EXPORT_NO_TEXT(
                                                                                SQLSetDescRec,
                                                                                SQL_API_SQLSETDESCREC)
                                                                                VELMO_EXPORT_NO_TEXT(
                                                                                    SQLSetEnvAttr,
                                                                                    SQL_API_SQLSETENVATTR)
                                                                                    VELMO_EXPORT_NO_TEXT(
                                                                                        SQLSetPos,
                                                                                        SQL_API_SQLSETPOS)
                                                                                        VELMO_EXPORT_WITH_TEXT(
                                                                                            SQLSetStmtAttr,
                                                                                            SQL_API_SQLSETSTMTATTR)
                                                                                            VELMO_EXPORT_NO_TEXT(
                                                                                                SQLSetStmtOption,
                                                                                                SQL_API_SQLSETSTMTOPTION)
                                                                                                VELMO_EXPORT_WITH_TEXT(
                                                                                                    SQLSpecialColumns,
                                                                                                    SQL_API_SQLSPECIALCOLUMNS)
                                                                                                    VELMO_EXPORT_WITH_TEXT(
                                                                                                        SQLStatistics,
                                                                                                        SQL_API_SQLSTATISTICS)
                                                                                                        VELMO_EXPORT_WITH_TEXT(
                                                                                                            SQLTablePrivileges,
                                                                                                            SQL_API_SQLTABLEPRIVILEGES)
                                                                                                            VELMO_EXPORT_WITH_TEXT(
                                                                                                                SQLTables,
                                                                                                                SQL_API_SQLTABLES)};

#undef VELMO_EXPORT_NO_TEXT
#undef VELMO_EXPORT_WITH_TEXT

// Whether the library exports a function of this SQL_API code.
constexpr bool IsExportedFunction(SQLUSMALLINT in_apiCode)
{
    for (const ExportedFunction& function : EXPORTED_FUNCTIONS)
    {
        if (function.m_apiCode == in_apiCode)
            return true;
    }
    return false;
}

// The exported function of this name, or null.
constexpr const ExportedFunction* FindExportedFunction(std::string_view in_name)
{
    for (const ExportedFunction& function : EXPORTED_FUNCTIONS)
    {
        if (in_name == function.m_name)
            return &function;
    }
    return nullptr;
}
} // namespace Velmo::ODBC
