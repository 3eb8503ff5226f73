// The bodies of the connection functions.

#include "ODBC/CInterface/AnsiText.h"
#include "ODBC/CInterface/CInterface.h"
#include "ODBC/CInterface/CInterfaceBody.h"
#include "ODBC/CInterface/CInterfaceUtilities.h"
#include "ODBC/CInterface/ConnectionTasks.h"
#include "ODBC/CInterface/DoTask.h"

namespace Velmo::ODBC::CInterface
{
using namespace Support;

SQLRETURN SQLBrowseConnect(SQLHDBC in_connectionHandle, SQLCHAR* in_inConnectionString,
                           SQLSMALLINT in_stringLength1, SQLCHAR* out_outConnectionString,
                           SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength2)
{
    BrowseConnectParameters<SQLCHAR> parameters{in_inConnectionString, in_stringLength1,
                                                out_outConnectionString, in_bufferLength, out_stringLength2};
    return DoTask<SQLBrowseConnectTask<0>>("SQLBrowseConnect", in_connectionHandle, parameters);
}

SQLRETURN SQLBrowseConnectW(SQLHDBC in_connectionHandle, SQLWCHAR* in_inConnectionString,
                            SQLSMALLINT in_stringLength1, SQLWCHAR* out_outConnectionString,
                            SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength2)
{
    BrowseConnectParameters<SQLWCHAR> parameters{in_inConnectionString, in_stringLength1,
                                                 out_outConnectionString, in_bufferLength, out_stringLength2};
    return DoTask<SQLBrowseConnectTask<1>>("SQLBrowseConnectW", in_connectionHandle, parameters);
}

SQLRETURN SQLConnect(SQLHDBC in_connectionHandle, SQLCHAR* in_serverName, SQLSMALLINT in_nameLength1,
                     SQLCHAR* in_userName, SQLSMALLINT in_nameLength2, SQLCHAR* in_authentication,
                     SQLSMALLINT in_nameLength3)
{
    ConnectParameters<SQLCHAR> parameters{in_serverName,  in_nameLength1,    in_userName,
                                          in_nameLength2, in_authentication, in_nameLength3};
    return DoTask<SQLConnectTask<0>>("SQLConnect", in_connectionHandle, parameters);
}

SQLRETURN SQLConnectW(SQLHDBC in_connectionHandle, SQLWCHAR* in_serverName, SQLSMALLINT in_nameLength1,
                      SQLWCHAR* in_userName, SQLSMALLINT in_nameLength2, SQLWCHAR* in_authentication,
                      SQLSMALLINT in_nameLength3)
{
    ConnectParameters<SQLWCHAR> parameters{in_serverName,  in_nameLength1,    in_userName,
                                           in_nameLength2, in_authentication, in_nameLength3};
    return DoTask<SQLConnectTask<1>>("SQLConnectW", in_connectionHandle, parameters);
}

SQLRETURN SQLDisconnect(SQLHDBC in_connectionHandle)
{
    NoParameters parameters;
    return DoTask<SQLDisconnectTask>("SQLDisconnect", in_connectionHandle, parameters);
}

SQLRETURN SQLDriverConnect(SQLHDBC in_connectionHandle, SQLHWND in_windowHandle,
                           SQLCHAR* in_inConnectionString, SQLSMALLINT in_stringLength1,
                           SQLCHAR* out_outConnectionString, SQLSMALLINT in_bufferLength,
                           SQLSMALLINT* out_stringLength2, SQLUSMALLINT in_driverCompletion)
{
    DriverConnectParameters<SQLCHAR> parameters{
        in_windowHandle, in_inConnectionString, in_stringLength1,   out_outConnectionString,
        in_bufferLength, out_stringLength2,     in_driverCompletion};
    return DoTask<SQLDriverConnectTask<0>>("SQLDriverConnect", in_connectionHandle, parameters);
}

SQLRETURN SQLDriverConnectW(SQLHDBC in_connectionHandle, SQLHWND in_windowHandle,
                            SQLWCHAR* in_inConnectionString, SQLSMALLINT in_stringLength1,
                            SQLWCHAR* out_outConnectionString, SQLSMALLINT in_bufferLength,
                            SQLSMALLINT* out_stringLength2, SQLUSMALLINT in_driverCompletion)
{
    DriverConnectParameters<SQLWCHAR> parameters{
        in_windowHandle, in_inConnectionString, in_stringLength1,   out_outConnectionString,
        in_bufferLength, out_stringLength2,     in_driverCompletion};
    return DoTask<SQLDriverConnectTask<1>>("SQLDriverConnectW", in_connectionHandle, parameters);
}

SQLRETURN SQLSetConnectAttr(SQLHDBC in_connectionHandle, SQLINTEGER in_attribute, SQLPOINTER in_value,
                            SQLINTEGER in_stringLength)
{
    SetConnectAttrParameters parameters{in_attribute, in_value, in_stringLength};
    return DoTask<SQLSetConnectAttrTask<0>>("SQLSetConnectAttr", in_connectionHandle, parameters);
}

SQLRETURN SQLSetConnectAttrW(SQLHDBC in_connectionHandle, SQLINTEGER in_attribute, SQLPOINTER in_value,
                             SQLINTEGER in_stringLength)
{
    SetConnectAttrParameters parameters{in_attribute, in_value, in_stringLength};
    return DoTask<SQLSetConnectAttrTask<1>>("SQLSetConnectAttrW", in_connectionHandle, parameters);
}

SQLRETURN SQLGetConnectAttrOn(Connection& io_connection, SQLINTEGER in_attribute, SQLPOINTER out_value,
                              SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength)
{
    if (ATTR_WSTRING != GetConnectionAttributeType(&io_connection, in_attribute))
        return io_connection.SQLGetConnectAttr(in_attribute, out_value, in_bufferLength, out_stringLength);
    return CallWithAnsiOutput(io_connection.GetDiagManager(), io_connection.GetAnsiEncoding(), out_value,
                              in_bufferLength, out_stringLength, ANSI_BYTES_32,
                              [&](SQLWCHAR* out_text, SQLINTEGER in_textBufferLength, auto* io_textLength) {
                                  return io_connection.SQLGetConnectAttr(in_attribute, out_text,
                                                                         in_textBufferLength, io_textLength);
                              });
}

SQLRETURN SQLGetConnectAttrWOn(Connection& io_connection, SQLINTEGER in_attribute, SQLPOINTER out_value,
                               SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength)
{
    return io_connection.SQLGetConnectAttr(in_attribute, out_value, in_bufferLength, out_stringLength);
}

SQLRETURN SQLGetConnectAttr(SQLHDBC in_connectionHandle, SQLINTEGER in_attribute, SQLPOINTER out_value,
                            SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength)
{
    return RunHandleBody<Connection>("SQLGetConnectAttr", SQL_API_SQLGETCONNECTATTR, in_connectionHandle,
                                     [&](Connection& io_connection) {
                                         return SQLGetConnectAttrOn(io_connection, in_attribute, out_value,
                                                                    in_bufferLength, out_stringLength);
                                     });
}

SQLRETURN SQLGetConnectAttrW(SQLHDBC in_connectionHandle, SQLINTEGER in_attribute, SQLPOINTER out_value,
                             SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength)
{
    return RunHandleBody<Connection>("SQLGetConnectAttrW", SQL_API_SQLGETCONNECTATTR, in_connectionHandle,
                                     [&](Connection& io_connection) {
                                         return SQLGetConnectAttrWOn(io_connection, in_attribute, out_value,
                                                                     in_bufferLength, out_stringLength);
                                     });
}

SQLRETURN SQLGetFunctions(SQLHDBC in_connectionHandle, SQLUSMALLINT in_functionId,
                          SQLUSMALLINT* out_supported)
{
    return RunHandleBody<Connection>(
        "SQLGetFunctions", SQL_API_SQLGETFUNCTIONS, in_connectionHandle,
        [&] { ResetOutput<SQLUSMALLINT>(out_supported, 0); },
        [&](Connection& io_connection)
        { return io_connection.SQLGetFunctions(in_functionId, out_supported); });
}

SQLRETURN SQLGetInfoOn(Connection& io_connection, SQLUSMALLINT in_infoType, SQLPOINTER out_infoValue,
                       SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength)
{
    if (ATTR_WSTRING != CInterfaceUtilities::GetInfoSqlType(in_infoType))
        return io_connection.SQLGetInfoW(in_infoType, out_infoValue, in_bufferLength, out_stringLength);
    // ASCII values (nearly all) go straight into the ANSI buffer; any other through a wide buffer.
    bool isDeclined = false;
    const SQLRETURN result = io_connection.SQLGetInfoAscii(in_infoType, out_infoValue, in_bufferLength,
                                                           out_stringLength, isDeclined);
    if (!isDeclined)
        return result;
    return CallWithAnsiOutput(io_connection.GetDiagManager(), io_connection.GetAnsiEncoding(), out_infoValue,
                              in_bufferLength, out_stringLength, ANSI_BYTES_16,
                              [&](SQLWCHAR* out_text, SQLINTEGER in_textBufferLength, auto* io_textLength)
                              {
                                  return io_connection.SQLGetInfoW(
                                      in_infoType, out_text, static_cast<SQLSMALLINT>(in_textBufferLength),
                                      io_textLength);
                              });
}

SQLRETURN SQLGetInfoWOn(Connection& io_connection, SQLUSMALLINT in_infoType, SQLPOINTER out_infoValue,
                        SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength)
{
    return io_connection.SQLGetInfoW(in_infoType, out_infoValue, in_bufferLength, out_stringLength);
}

SQLRETURN SQLGetInfo(SQLHDBC in_connectionHandle, SQLUSMALLINT in_infoType, SQLPOINTER out_infoValue,
                     SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength)
{
    return RunHandleBody<Connection>("SQLGetInfo", SQL_API_SQLGETINFO, in_connectionHandle,
                                     [&](Connection& io_connection) {
                                         return SQLGetInfoOn(io_connection, in_infoType, out_infoValue,
                                                             in_bufferLength, out_stringLength);
                                     });
}

SQLRETURN SQLGetInfoW(SQLHDBC in_connectionHandle, SQLUSMALLINT in_infoType, SQLPOINTER out_infoValue,
                      SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength)
{
    return RunHandleBody<Connection>(
        "SQLGetInfoW", SQL_API_SQLGETINFO, in_connectionHandle,
        [&] { ResetOutput<SQLSMALLINT>(out_stringLength, 0); },
        [&](Connection& io_connection) {
            return SQLGetInfoWOn(io_connection, in_infoType, out_infoValue, in_bufferLength,
                                 out_stringLength);
        });
}

SQLRETURN SQLNativeSql(SQLHDBC in_connectionHandle, SQLCHAR* in_inStatementText, SQLINTEGER in_textLength1,
                       SQLCHAR* out_outStatementText, SQLINTEGER in_bufferLength, SQLINTEGER* out_textLength2)
{
    return RunHandleBody<Connection>(
        "SQLNativeSql", SQL_API_SQLNATIVESQL, in_connectionHandle,
        [&](Connection& io_connection)
        {
            AnsiInputText in(in_inStatementText, in_textLength1, false);
            return CallWithAnsiOutput(
                io_connection.GetDiagManager(), io_connection.GetAnsiEncoding(), out_outStatementText,
                in_bufferLength, out_textLength2, ANSI_CHARS_32,
                [&](SQLWCHAR* out_text, SQLINTEGER in_textBufferLength, auto* io_textLength)
                {
                    return io_connection.SQLNativeSqlW(in.Get(), in.GetLength(), out_text,
                                                       in_textBufferLength, io_textLength);
                });
        });
}

SQLRETURN SQLNativeSqlW(SQLHDBC in_connectionHandle, SQLWCHAR* in_inStatementText, SQLINTEGER in_textLength1,
                        SQLWCHAR* out_outStatementText, SQLINTEGER in_bufferLength,
                        SQLINTEGER* out_textLength2)
{
    return RunHandleBody<Connection>("SQLNativeSqlW", SQL_API_SQLNATIVESQL, in_connectionHandle,
                                     [&](Connection& io_connection)
                                     {
                                         return io_connection.SQLNativeSqlW(
                                             in_inStatementText, in_textLength1, out_outStatementText,
                                             in_bufferLength, out_textLength2);
                                     });
}
} // namespace Velmo::ODBC::CInterface
