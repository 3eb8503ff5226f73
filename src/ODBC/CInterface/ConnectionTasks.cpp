#include "ODBC/CInterface/ConnectionTasks.h"

#include "ODBC/Attributes/ConnectionAttributes.h"
#include "ODBC/Attributes/ConnectionAttributesInfo.h"
#include "ODBC/CInterface/AnsiText.h"
#include "ODBC/CInterface/CInterfaceUtilities.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "Support/Exceptions/ErrorException.h"
#include "Tools/Trace.h"
#include "Support/NumberConverter.h"

namespace Velmo::ODBC
{
using namespace Support;

namespace
{
// The lengths of a connect string in and out.
template <class P> void CheckConnectStringLengths(const P& in_parameters)
{
    CInterfaceUtilities::CheckInputLength(in_parameters.m_stringLength1);
    if (nullptr != in_parameters.m_outConnectionString)
        CInterfaceUtilities::CheckOutputLength(in_parameters.m_bufferLength);
}

// The ANSI form of SQLBrowseConnect and SQLDriverConnect: the connect string in, the wide operation, the
// connect string out (also on SQL_NEED_DATA when the operation browses).
template <class P, class TCall>
SQLRETURN ConnectStringInOut(Connection* in_connection, P& io_parameters, bool in_deliversOnNeedData,
                             TCall&& in_call)
{
    AnsiInputText in(io_parameters.m_inConnectionString, io_parameters.m_stringLength1, false);
    AnsiOutputForm form = ANSI_CHARS_16;
    form.m_deliversOnNeedData = in_deliversOnNeedData;
    form.m_isWholeAtOnce = true;
    return CallWithAnsiOutput(in_connection->GetDiagManager(), in_connection->GetAnsiEncoding(),
                              io_parameters.m_outConnectionString, io_parameters.m_bufferLength,
                              io_parameters.m_stringLength2, form,
                              [&](SQLWCHAR* out_text, SQLINTEGER in_bufferLength, SQLSMALLINT* io_textLength)
                              {
                                  return in_call(in.Get(), in.GetSmallLength(), out_text,
                                                 static_cast<SQLSMALLINT>(in_bufferLength), io_textLength);
                              });
}

template <class P> void CheckConnectLengths(const P& in_parameters)
{
    CInterfaceUtilities::CheckInputLength(in_parameters.m_nameLength1);
    CInterfaceUtilities::CheckInputLength(in_parameters.m_nameLength2);
    CInterfaceUtilities::CheckInputLength(in_parameters.m_nameLength3);
}
} // namespace

AttributeType GetConnectionAttributeType(Connection* in_connection, SQLINTEGER in_attribute)
{
    AttributeType type = ATTR_WSTRING;
    if (ConnectionAttributesInfo::FindAttributeType(in_attribute, type))
        return type;
    ConnectionAttributes* attributes = in_connection->GetAttributes();
    if (attributes->IsCustomAttribute(in_attribute))
        return attributes->GetCustomAttributeType(in_attribute);
    VELMO_THROW(
        ErrorException(DIAG_INVALID_ATTR_OPT_IDENT, ODBC_ERROR, velmo_wstring(OdbcErrInvalidAttrIdent),
                       std::vector<velmo_wstring>{NumberConverter::ConvertInt32ToWString(in_attribute)}));
}

void SQLBrowseConnectTask<0>::Check(Connection*, const Parameters& in_parameters)
{
    CheckConnectStringLengths(in_parameters);
}

SQLRETURN SQLBrowseConnectTask<0>::DoSynchronously(Connection* in_connection, Parameters& io_parameters)
{
    return ConnectStringInOut(in_connection, io_parameters, true,
                              [&](SQLWCHAR* in_text, SQLSMALLINT in_length, SQLWCHAR* out_text,
                                  SQLSMALLINT in_bufferLength, SQLSMALLINT* io_textLength) {
                                  return in_connection->SQLBrowseConnectW(in_text, in_length, out_text,
                                                                          in_bufferLength, io_textLength);
                              });
}

void SQLBrowseConnectTask<1>::Check(Connection*, const Parameters& in_parameters)
{
    CheckConnectStringLengths(in_parameters);
}

SQLRETURN SQLBrowseConnectTask<1>::DoSynchronously(Connection* in_connection, Parameters& io_parameters)
{
    return in_connection->SQLBrowseConnectW(io_parameters.m_inConnectionString, io_parameters.m_stringLength1,
                                            io_parameters.m_outConnectionString, io_parameters.m_bufferLength,
                                            io_parameters.m_stringLength2);
}

void SQLConnectTask<0>::Check(Connection*, const Parameters& in_parameters)
{
    CheckConnectLengths(in_parameters);
}

SQLRETURN SQLConnectTask<0>::DoSynchronously(Connection* in_connection, Parameters& io_parameters)
{
    AnsiInputText serverName(io_parameters.m_serverName, io_parameters.m_nameLength1, false);
    AnsiInputText userName(io_parameters.m_userName, io_parameters.m_nameLength2, false);
    AnsiInputText authentication(io_parameters.m_authentication, io_parameters.m_nameLength3, false);
    return in_connection->SQLConnectW(serverName.Get(), serverName.GetSmallLength(), userName.Get(),
                                      userName.GetSmallLength(), authentication.Get(),
                                      authentication.GetSmallLength());
}

void SQLConnectTask<1>::Check(Connection*, const Parameters& in_parameters)
{
    CheckConnectLengths(in_parameters);
}

SQLRETURN SQLConnectTask<1>::DoSynchronously(Connection* in_connection, Parameters& io_parameters)
{
    return in_connection->SQLConnectW(io_parameters.m_serverName, io_parameters.m_nameLength1,
                                      io_parameters.m_userName, io_parameters.m_nameLength2,
                                      io_parameters.m_authentication, io_parameters.m_nameLength3);
}

void SQLDisconnectTask::Check(Connection* in_connection, const Parameters&)
{
    if (in_connection->HasRunningAsyncWork())
        ThrowCallRefused();
}

SQLRETURN SQLDisconnectTask::DoSynchronously(Connection* in_connection, Parameters&)
{
    return in_connection->SQLDisconnect();
}

void SQLDriverConnectTask<0>::Check(Connection*, const Parameters& in_parameters)
{
    CheckConnectStringLengths(in_parameters);
}

SQLRETURN SQLDriverConnectTask<0>::DoSynchronously(Connection* in_connection, Parameters& io_parameters)
{
    return ConnectStringInOut(in_connection, io_parameters, false,
                              [&](SQLWCHAR* in_text, SQLSMALLINT in_length, SQLWCHAR* out_text,
                                  SQLSMALLINT in_bufferLength, SQLSMALLINT* io_textLength)
                              {
                                  return in_connection->SQLDriverConnectW(
                                      io_parameters.m_windowHandle, in_text, in_length, out_text,
                                      in_bufferLength, io_textLength, io_parameters.m_driverCompletion);
                              });
}

void SQLDriverConnectTask<1>::Check(Connection*, const Parameters& in_parameters)
{
    CheckConnectStringLengths(in_parameters);
}

SQLRETURN SQLDriverConnectTask<1>::DoSynchronously(Connection* in_connection, Parameters& io_parameters)
{
    return in_connection->SQLDriverConnectW(io_parameters.m_windowHandle, io_parameters.m_inConnectionString,
                                            io_parameters.m_stringLength1,
                                            io_parameters.m_outConnectionString, io_parameters.m_bufferLength,
                                            io_parameters.m_stringLength2, io_parameters.m_driverCompletion);
}

SQLRETURN SQLEndTranTask::DoSynchronously(Connection* in_connection, Parameters& io_parameters)
{
    return in_connection->SQLEndTran(SQL_HANDLE_DBC, io_parameters.m_completionType);
}

template <>
SQLRETURN SQLSetConnectAttrTask<1>::DoSynchronously(Connection* in_connection,
                                                    SetConnectAttrParameters& io_parameters)
{
    return in_connection->SQLSetConnectAttr(io_parameters.m_attribute, io_parameters.m_value,
                                            io_parameters.m_stringLength);
}

template <>
SQLRETURN SQLSetConnectAttrTask<0>::DoSynchronously(Connection* in_connection,
                                                    SetConnectAttrParameters& io_parameters)
{
    if (ATTR_WSTRING != GetConnectionAttributeType(in_connection, io_parameters.m_attribute))
        return SQLSetConnectAttrTask<1>::DoSynchronously(in_connection, io_parameters);
    AnsiInputText value(static_cast<const SQLCHAR*>(io_parameters.m_value), io_parameters.m_stringLength,
                        true);
    return in_connection->SQLSetConnectAttr(io_parameters.m_attribute,
                                            (nullptr == value.Get()) ? io_parameters.m_value : value.Get(),
                                            value.GetLength());
}
} // namespace Velmo::ODBC
