// The bodies of the statement functions, catalog functions aside.

#include "ODBC/CInterface/AnsiText.h"
#include "ODBC/CInterface/CInterface.h"
#include "ODBC/CInterface/CInterfaceBody.h"
#include "ODBC/CInterface/DoTask.h"
#include "ODBC/CInterface/StatementTasks.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "Support/Exceptions/LocalizableDiagnostic.h"
#include "Support/Logging.h"

#include <cstdint>
#include <string>

namespace Velmo::ODBC
{
using namespace Support;

namespace
{
bool IsAsyncExecutionDisabled()
{
    return Driver::s_asyncExecutionDisabled.load(std::memory_order_relaxed);
}

// The statement attribute bodies: the attribute's value type decides whether its value is text.
bool IsStringStatementAttribute(Statement& in_statement, SQLINTEGER in_attribute)
{
    return ATTR_WSTRING == GetStatementAttributeType(&in_statement, in_attribute);
}
} // namespace

namespace CInterface
{
SQLLEN GetSetParamValueMaxBufferLength(SQLPOINTER in_parameterValue)
{
    const std::uintptr_t remaining = UINTPTR_MAX - reinterpret_cast<std::uintptr_t>(in_parameterValue);
    return static_cast<SQLLEN>(std::min<std::uintptr_t>(remaining, INT32_MAX));
}

SQLRETURN SQLBindCol(SQLHSTMT in_statementHandle, SQLUSMALLINT in_columnNumber, SQLSMALLINT in_targetType,
                     SQLPOINTER in_targetValue, SQLLEN in_bufferLength, SQLLEN* in_strLenOrInd)
{
    return RunHandleBody<Statement>("SQLBindCol", SQL_API_SQLBINDCOL, in_statementHandle,
                                    [&](Statement& io_statement)
                                    {
                                        return io_statement.SQLBindCol(in_columnNumber, in_targetType,
                                                                       in_targetValue, in_bufferLength,
                                                                       in_strLenOrInd);
                                    });
}

SQLRETURN SQLBindParameter(SQLHSTMT in_statementHandle, SQLUSMALLINT in_parameterNumber,
                           SQLSMALLINT in_inputOutputType, SQLSMALLINT in_valueType,
                           SQLSMALLINT in_parameterType, SQLULEN in_columnSize, SQLSMALLINT in_decimalDigits,
                           SQLPOINTER in_parameterValue, SQLLEN in_bufferLength, SQLLEN* in_strLenOrInd)
{
    return RunHandleBody<Statement>(
        "SQLBindParameter", SQL_API_SQLBINDPARAMETER, in_statementHandle,
        [&](Statement& io_statement)
        {
            SQLLEN bufferLength = in_bufferLength;
            if (SQL_SETPARAM_VALUE_MAX == in_bufferLength)
            {
                INFO_LOG(io_statement.GetLog(), "Velmo::ODBC", "<NAMESPACE SCOPE>", "SQLBindParameter",
                         "BufferLength was SQL_SETPARAM_VALUE_MAX, assuming it covers the entire remaining "
                         "address "
                         "space (up to INT32_MAX bytes).");
                bufferLength = GetSetParamValueMaxBufferLength(in_parameterValue);
            }
            // Any other negative length is refused with HY090 by the statement.
            return io_statement.SQLBindParameter(in_parameterNumber, in_inputOutputType, in_valueType,
                                                 in_parameterType, in_columnSize, in_decimalDigits,
                                                 in_parameterValue, bufferLength, in_strLenOrInd);
        });
}

SQLRETURN SQLCancel(SQLHSTMT in_statementHandle)
{
    return RunHandleBody<Statement>("SQLCancel", SQL_API_SQLCANCEL, in_statementHandle,
                                    [&](Statement& io_statement) { return io_statement.SQLCancel(); });
}

SQLRETURN SQLCloseCursor(SQLHSTMT in_statementHandle)
{
    return RunHandleBody<Statement>("SQLCloseCursor", SQL_API_SQLCLOSECURSOR, in_statementHandle,
                                    [&](Statement& io_statement) { return io_statement.SQLCloseCursor(); });
}

SQLRETURN SQLColAttribute(SQLHSTMT in_statementHandle, SQLUSMALLINT in_columnNumber,
                          SQLUSMALLINT in_fieldIdentifier, SQLPOINTER out_characterAttribute,
                          SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength,
                          SQLLEN* out_numericAttribute)
{
    ColAttributeParameters parameters{in_columnNumber, in_fieldIdentifier, out_characterAttribute,
                                      in_bufferLength, out_stringLength,   out_numericAttribute};
    return DoTask<SQLColAttributeTask<0>>("SQLColAttribute", in_statementHandle, parameters);
}

SQLRETURN SQLColAttributeW(SQLHSTMT in_statementHandle, SQLUSMALLINT in_columnNumber,
                           SQLUSMALLINT in_fieldIdentifier, SQLPOINTER out_characterAttribute,
                           SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength,
                           SQLLEN* out_numericAttribute)
{
    ColAttributeParameters parameters{in_columnNumber, in_fieldIdentifier, out_characterAttribute,
                                      in_bufferLength, out_stringLength,   out_numericAttribute};
    return DoTask<SQLColAttributeTask<1>>("SQLColAttributeW", in_statementHandle, parameters);
}

SQLRETURN SQLDescribeCol(SQLHSTMT in_statementHandle, SQLUSMALLINT in_columnNumber, SQLCHAR* out_columnName,
                         SQLSMALLINT in_bufferLength, SQLSMALLINT* out_nameLength, SQLSMALLINT* out_dataType,
                         SQLULEN* out_columnSize, SQLSMALLINT* out_decimalDigits, SQLSMALLINT* out_nullable)
{
    DescribeColParameters<SQLCHAR> parameters{in_columnNumber,   out_columnName, in_bufferLength,
                                              out_nameLength,    out_dataType,   out_columnSize,
                                              out_decimalDigits, out_nullable};
    return DoTask<SQLDescribeColTask<0>>("SQLDescribeCol", in_statementHandle, parameters);
}

SQLRETURN SQLDescribeColW(SQLHSTMT in_statementHandle, SQLUSMALLINT in_columnNumber, SQLWCHAR* out_columnName,
                          SQLSMALLINT in_bufferLength, SQLSMALLINT* out_nameLength, SQLSMALLINT* out_dataType,
                          SQLULEN* out_columnSize, SQLSMALLINT* out_decimalDigits, SQLSMALLINT* out_nullable)
{
    DescribeColParameters<SQLWCHAR> parameters{in_columnNumber,   out_columnName, in_bufferLength,
                                               out_nameLength,    out_dataType,   out_columnSize,
                                               out_decimalDigits, out_nullable};
    return DoTask<SQLDescribeColTask<1>>("SQLDescribeColW", in_statementHandle, parameters);
}

SQLRETURN SQLDescribeParam(SQLHSTMT in_statementHandle, SQLUSMALLINT in_parameterNumber,
                           SQLSMALLINT* out_dataType, SQLULEN* out_parameterSize,
                           SQLSMALLINT* out_decimalDigits, SQLSMALLINT* out_nullable)
{
    DescribeParamParameters parameters{in_parameterNumber, out_dataType, out_parameterSize, out_decimalDigits,
                                       out_nullable};
    return DoTask<SQLDescribeParamTask>("SQLDescribeParam", in_statementHandle, parameters);
}

SQLRETURN SQLExecDirect(SQLHSTMT in_statementHandle, SQLCHAR* in_statementText, SQLINTEGER in_textLength)
{
    StatementTextParameters<SQLCHAR> parameters{in_statementText, in_textLength};
    return DoTask<SQLExecDirectTask<0>>("SQLExecDirect", in_statementHandle, parameters);
}

SQLRETURN SQLExecDirectW(SQLHSTMT in_statementHandle, SQLWCHAR* in_statementText, SQLINTEGER in_textLength)
{
    StatementTextParameters<SQLWCHAR> parameters{in_statementText, in_textLength};
    return DoTask<SQLExecDirectTask<1>>("SQLExecDirectW", in_statementHandle, parameters);
}

SQLRETURN SQLExecute(SQLHSTMT in_statementHandle)
{
    NoParameters parameters;
    return DoTask<SQLExecuteTask>("SQLExecute", in_statementHandle, parameters);
}

SQLRETURN SQLExtendedFetch(SQLHSTMT in_statementHandle, SQLUSMALLINT in_fetchOrientation,
                           SQLLEN in_fetchOffset, SQLULEN* out_rowCount, SQLUSMALLINT* out_rowStatusArray)
{
    return RunHandleBody<Statement>(
        "SQLExtendedFetch", SQL_API_SQLEXTENDEDFETCH, in_statementHandle,
        [&]
        {
            ResetOutput<SQLULEN>(out_rowCount, 0);
            ResetOutput<SQLUSMALLINT>(out_rowStatusArray, 0);
        },
        [&](Statement& io_statement)
        {
            return io_statement.SQLExtendedFetch(in_fetchOrientation, in_fetchOffset, out_rowCount,
                                                 out_rowStatusArray);
        });
}

SQLRETURN SQLFetch(SQLHSTMT in_statementHandle)
{
    NoParameters parameters;
    return DoTask<SQLFetchTask>("SQLFetch", in_statementHandle, parameters);
}

SQLRETURN SQLFetchScroll(SQLHSTMT in_statementHandle, SQLSMALLINT in_fetchOrientation, SQLLEN in_fetchOffset)
{
    FetchScrollParameters parameters{in_fetchOrientation, in_fetchOffset};
    return DoTask<SQLFetchScrollTask>("SQLFetchScroll", in_statementHandle, parameters);
}

SQLRETURN SQLFreeStmt(SQLHSTMT in_statementHandle, SQLUSMALLINT in_option)
{
    return RunHandleBody<Statement>("SQLFreeStmt", SQL_API_SQLFREESTMT, in_statementHandle,
                                    [&](Statement& io_statement)
                                    { return io_statement.SQLFreeStmt(in_option); });
}

SQLRETURN SQLGetCursorName(SQLHSTMT in_statementHandle, SQLCHAR* out_cursorName, SQLSMALLINT in_bufferLength,
                           SQLSMALLINT* out_nameLength)
{
    return RunHandleBody<Statement>(
        "SQLGetCursorName", SQL_API_SQLGETCURSORNAME, in_statementHandle,
        [&] { ResetOutput<SQLSMALLINT>(out_nameLength, 0); },
        [&](Statement& io_statement)
        {
            return CallWithAnsiOutput(
                io_statement.GetDiagManager(), io_statement.GetParentConnection()->GetAnsiEncoding(),
                out_cursorName, in_bufferLength, out_nameLength, ANSI_CHARS_16,
                [&](SQLWCHAR* out_text, SQLINTEGER in_textBufferLength, auto* io_textLength)
                {
                    return io_statement.SQLGetCursorNameW(
                        out_text, static_cast<SQLSMALLINT>(in_textBufferLength), io_textLength);
                });
        });
}

SQLRETURN SQLGetCursorNameW(SQLHSTMT in_statementHandle, SQLWCHAR* out_cursorName,
                            SQLSMALLINT in_bufferLength, SQLSMALLINT* out_nameLength)
{
    return RunHandleBody<Statement>(
        "SQLGetCursorNameW", SQL_API_SQLGETCURSORNAME, in_statementHandle,
        [&] { ResetOutput<SQLSMALLINT>(out_nameLength, 0); },
        [&](Statement& io_statement)
        { return io_statement.SQLGetCursorNameW(out_cursorName, in_bufferLength, out_nameLength); });
}

SQLRETURN SQLGetData(SQLHSTMT in_statementHandle, SQLUSMALLINT in_columnNumber, SQLSMALLINT in_targetType,
                     SQLPOINTER out_targetValue, SQLLEN in_bufferLength, SQLLEN* out_strLenOrInd)
{
    if (Driver::s_sqlGetDataCancelableOrAsync.load(std::memory_order_relaxed))
    {
        GetDataParameters parameters{in_columnNumber, in_targetType, out_targetValue, in_bufferLength,
                                     out_strLenOrInd};
        return DoTask<SQLGetDataTask>("SQLGetData", in_statementHandle, parameters);
    }
    HandleCall<Statement> call(in_statementHandle, "SQLGetData");
    Statement* statement = call.Get();
    if (nullptr == statement)
        return call.GetFailure();
    try
    {
        // The container lock only for the checks: it comes after the statement lock that the operation takes
        // (see Statement.h).
        if (!IsAsyncExecutionDisabled())
        {
            CriticalSectionLock lock(statement->GetContainerLock());
            // Beside a task of the statement, or another call on it: refused.
            if (nullptr != statement->GetTask())
            {
                VELMO_TRACE(
                    1,
                    "Already have an asynchronous task executing on this statement, DM should detect this!");
                ThrowCallRefused();
            }
            if (statement->IsExecutingSynchronously())
            {
                VELMO_TRACE(
                    1, "Already have a synchronous task executing on this statement, DM should detect this!");
                ThrowCallRefused();
            }
        }
        return statement->SQLGetData(in_columnNumber, in_targetType, out_targetValue, in_bufferLength,
                                     out_strLenOrInd);
    }
    catch (...)
    {
        LogODBCApiException<Statement>(in_statementHandle, "SQLGetData");
        return SQL_ERROR;
    }
}

SQLRETURN SQLGetStmtAttr(SQLHSTMT in_statementHandle, SQLINTEGER in_attribute, SQLPOINTER out_value,
                         SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength)
{
    return RunHandleBody<Statement>(
        "SQLGetStmtAttr", SQL_API_SQLGETSTMTATTR, in_statementHandle,
        [&](Statement& io_statement)
        {
            if (!IsStringStatementAttribute(io_statement, in_attribute))
                return io_statement.SQLGetStmtAttrW(in_attribute, out_value, in_bufferLength,
                                                    out_stringLength);
            return CallWithAnsiOutput(
                io_statement.GetDiagManager(), io_statement.GetParentConnection()->GetAnsiEncoding(),
                out_value, in_bufferLength, out_stringLength, ANSI_BYTES_16,
                [&](SQLWCHAR* out_text, SQLINTEGER in_textBufferLength, auto* io_textLength) {
                    return io_statement.SQLGetStmtAttrW(in_attribute, out_text, in_textBufferLength,
                                                        io_textLength);
                });
        });
}

SQLRETURN SQLGetStmtAttrW(SQLHSTMT in_statementHandle, SQLINTEGER in_attribute, SQLPOINTER out_value,
                          SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength)
{
    return RunHandleBody<Statement>(
        "SQLGetStmtAttrW", SQL_API_SQLGETSTMTATTR, in_statementHandle,
        [&](Statement& io_statement)
        { return io_statement.SQLGetStmtAttrW(in_attribute, out_value, in_bufferLength, out_stringLength); });
}

SQLRETURN SQLMoreResults(SQLHSTMT in_statementHandle)
{
    NoParameters parameters;
    return DoTask<SQLMoreResultsTask>("SQLMoreResults", in_statementHandle, parameters);
}

SQLRETURN SQLNumParams(SQLHSTMT in_statementHandle, SQLSMALLINT* out_parameterCount)
{
    CountParameters parameters{out_parameterCount};
    return DoTask<SQLNumParamsTask>("SQLNumParams", in_statementHandle, parameters);
}

SQLRETURN SQLNumResultCols(SQLHSTMT in_statementHandle, SQLSMALLINT* out_columnCount)
{
    CountParameters parameters{out_columnCount};
    return DoTask<SQLNumResultColsTask>("SQLNumResultCols", in_statementHandle, parameters);
}

SQLRETURN SQLParamData(SQLHSTMT in_statementHandle, SQLPOINTER* out_value)
{
    ParamDataParameters parameters{out_value};
    return DoTask<SQLParamDataTask>("SQLParamData", in_statementHandle, parameters);
}

SQLRETURN SQLPrepare(SQLHSTMT in_statementHandle, SQLCHAR* in_statementText, SQLINTEGER in_textLength)
{
    StatementTextParameters<SQLCHAR> parameters{in_statementText, in_textLength};
    return DoTask<SQLPrepareTask<0>>("SQLPrepare", in_statementHandle, parameters);
}

SQLRETURN SQLPrepareW(SQLHSTMT in_statementHandle, SQLWCHAR* in_statementText, SQLINTEGER in_textLength)
{
    StatementTextParameters<SQLWCHAR> parameters{in_statementText, in_textLength};
    return DoTask<SQLPrepareTask<1>>("SQLPrepareW", in_statementHandle, parameters);
}

SQLRETURN SQLPutData(SQLHSTMT in_statementHandle, SQLPOINTER in_data, SQLLEN in_strLenOrInd)
{
    PutDataParameters parameters{in_data, in_strLenOrInd};
    return DoTask<SQLPutDataTask>("SQLPutData", in_statementHandle, parameters);
}

SQLRETURN SQLRowCount(SQLHSTMT in_statementHandle, SQLLEN* out_rowCount)
{
    return RunHandleBody<Statement>(
        "SQLRowCount", SQL_API_SQLROWCOUNT, in_statementHandle,
        [&] { ResetOutput<SQLLEN>(out_rowCount, -1); },
        [&](Statement& io_statement) { return io_statement.SQLRowCount(out_rowCount); });
}

SQLRETURN SQLSetCursorName(SQLHSTMT in_statementHandle, SQLCHAR* in_cursorName, SQLSMALLINT in_nameLength)
{
    return RunHandleBody<Statement>("SQLSetCursorName", SQL_API_SQLSETCURSORNAME, in_statementHandle,
                                    [&](Statement& io_statement)
                                    {
                                        AnsiInputText name(in_cursorName, in_nameLength, false);
                                        return io_statement.SQLSetCursorNameW(name.Get(),
                                                                              name.GetSmallLength());
                                    });
}

SQLRETURN SQLSetCursorNameW(SQLHSTMT in_statementHandle, SQLWCHAR* in_cursorName, SQLSMALLINT in_nameLength)
{
    return RunHandleBody<Statement>("SQLSetCursorNameW", SQL_API_SQLSETCURSORNAME, in_statementHandle,
                                    [&](Statement& io_statement)
                                    { return io_statement.SQLSetCursorNameW(in_cursorName, in_nameLength); });
}

SQLRETURN SQLSetPos(SQLHSTMT in_statementHandle, SQLSETPOSIROW in_rowNumber, SQLUSMALLINT in_operation,
                    SQLUSMALLINT in_lockType)
{
    SetPosParameters parameters{in_rowNumber, in_operation, in_lockType};
    return DoTask<SQLSetPosTask>("SQLSetPos", in_statementHandle, parameters);
}

SQLRETURN SQLSetStmtAttr(SQLHSTMT in_statementHandle, SQLINTEGER in_attribute, SQLPOINTER in_value,
                         SQLINTEGER in_stringLength)
{
    return RunHandleBody<Statement>(
        "SQLSetStmtAttr", SQL_API_SQLSETSTMTATTR, in_statementHandle,
        [&](Statement& io_statement)
        {
            if ((nullptr == in_value) || !IsStringStatementAttribute(io_statement, in_attribute))
                return io_statement.SQLSetStmtAttrW(in_attribute, in_value, in_stringLength);
            AnsiInputText value(static_cast<const SQLCHAR*>(in_value), in_stringLength, true);
            return io_statement.SQLSetStmtAttrW(in_attribute, value.Get(), value.GetLength());
        });
}

SQLRETURN SQLSetStmtAttrW(SQLHSTMT in_statementHandle, SQLINTEGER in_attribute, SQLPOINTER in_value,
                          SQLINTEGER in_stringLength)
{
    return RunHandleBody<Statement>(
        "SQLSetStmtAttrW", SQL_API_SQLSETSTMTATTR, in_statementHandle,
        [&](Statement& io_statement)
        {
            if (!IsAsyncExecutionDisabled())
            {
                CriticalSectionLock lock(io_statement.GetContainerLock());
                if (io_statement.IsAsyncEnabled() && (nullptr != io_statement.GetTask()))
                {
                    if (Statement::IsCursorDefiningAttribute(in_attribute) && io_statement.IsPrepared())
                        VELMO_THROW(ErrorException(DIAG_ATTR_CANT_BE_SET_NOW, ODBC_ERROR,
                                                   velmo_wstring(OdbcErrAttrCantBeSetNow),
                                                   NumberParameter(in_attribute)));
                    ThrowCallRefused();
                }
            }
            return io_statement.SQLSetStmtAttrW(in_attribute, in_value, in_stringLength);
        });
}

SQLRETURN SQLSetStmtOption(SQLHSTMT in_statementHandle, SQLUSMALLINT in_option, SQLULEN in_param)
{
    return RunHandleBody<Statement>(
        "SQLSetStmtOption", SQL_API_SQLSETSTMTOPTION, in_statementHandle,
        [&](Statement& io_statement)
        {
            const SQLPOINTER param = reinterpret_cast<SQLPOINTER>(in_param);
            if (!IsStringStatementAttribute(io_statement, in_option))
                return io_statement.SQLSetStmtAttrW(in_option, param, 0);
            if (nullptr == param)
                return io_statement.SQLSetStmtAttrW(in_option, param, SQL_NTS);
            AnsiInputText value(static_cast<const SQLCHAR*>(param), SQL_NTS, true);
            return io_statement.SQLSetStmtAttrW(in_option, value.Get(), value.GetLength());
        });
}
} // namespace CInterface
} // namespace Velmo::ODBC
