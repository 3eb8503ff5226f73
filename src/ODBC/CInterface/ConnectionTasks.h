#pragma once
// The task classes of the connection functions (see DoTask.h), and the value type of a connection attribute
// as the ANSI entry points need it. Variant <0> serves the ANSI entry point and converts its text around the
// wide operation; variant <1> serves the wide one.
//
// The connects (SQLConnect, SQLDriverConnect, SQLBrowseConnect) always complete before they return, also with
// SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE on, as ODBC allows: unixODBC takes any other answer of a connect for a
// failure and releases the driver's connection, so a connect that answered SQL_STILL_EXECUTING would never
// complete there. SQLDisconnect and SQLEndTran run asynchronously when the application asks for it.

#include "ODBC/CInterface/TaskDescription.h"
#include "Support/TypedDataWrapper/AttributeData.h"

namespace Velmo::ODBC
{
class Connection;

// The value type of a standard or driver-specific connection attribute; HY092 "InvalidAttrIdent" with the
// attribute's number for one that neither knows.
Support::AttributeType GetConnectionAttributeType(Connection* in_connection, SQLINTEGER in_attribute);

template <class TChar> struct BrowseConnectParameters
{
    TChar* m_inConnectionString;
    SQLSMALLINT m_stringLength1;
    TChar* m_outConnectionString;
    SQLSMALLINT m_bufferLength;
    SQLSMALLINT* m_stringLength2;
};

template <class TChar> struct ConnectParameters
{
    TChar* m_serverName;
    SQLSMALLINT m_nameLength1;
    TChar* m_userName;
    SQLSMALLINT m_nameLength2;
    TChar* m_authentication;
    SQLSMALLINT m_nameLength3;
};

template <class TChar> struct DriverConnectParameters
{
    SQLHWND m_windowHandle;
    TChar* m_inConnectionString;
    SQLSMALLINT m_stringLength1;
    TChar* m_outConnectionString;
    SQLSMALLINT m_bufferLength;
    SQLSMALLINT* m_stringLength2;
    SQLUSMALLINT m_driverCompletion;
};

struct NoParameters
{
};

struct EndTranParameters
{
    SQLSMALLINT m_completionType;
};

struct SetConnectAttrParameters
{
    SQLINTEGER m_attribute;
    SQLPOINTER m_value;
    SQLINTEGER m_stringLength;
};

template <int N> struct SQLBrowseConnectTask;

template <>
struct SQLBrowseConnectTask<0>
    : TaskDescription<Connection, BrowseConnectParameters<SQLCHAR>, SQL_API_SQLBROWSECONNECT,
                      ASYNC_BROWSE_CONNECT, TextForm::ANSI>
{
    static constexpr const char* NAME = "SQLBrowseConnectTask";
    static constexpr bool NEVER_ASYNC = true;
    static void Check(Connection* in_connection, const Parameters& in_parameters);
    static SQLRETURN DoSynchronously(Connection* in_connection, Parameters& io_parameters);
};

template <>
struct SQLBrowseConnectTask<1>
    : TaskDescription<Connection, BrowseConnectParameters<SQLWCHAR>, SQL_API_SQLBROWSECONNECT,
                      ASYNC_BROWSE_CONNECT, TextForm::WIDE>
{
    static constexpr const char* NAME = "SQLBrowseConnectTask";
    static constexpr bool NEVER_ASYNC = true;
    static void Check(Connection* in_connection, const Parameters& in_parameters);
    static SQLRETURN DoSynchronously(Connection* in_connection, Parameters& io_parameters);
};

template <int N> struct SQLConnectTask;

template <>
struct SQLConnectTask<0> : TaskDescription<Connection, ConnectParameters<SQLCHAR>, SQL_API_SQLCONNECT,
                                           ASYNC_CONNECT, TextForm::ANSI>
{
    static constexpr const char* NAME = "SQLConnectTask";
    static constexpr bool NEVER_ASYNC = true;
    static void Check(Connection* in_connection, const Parameters& in_parameters);
    static SQLRETURN DoSynchronously(Connection* in_connection, Parameters& io_parameters);
};

template <>
struct SQLConnectTask<1> : TaskDescription<Connection, ConnectParameters<SQLWCHAR>, SQL_API_SQLCONNECT,
                                           ASYNC_CONNECT, TextForm::WIDE>
{
    static constexpr const char* NAME = "SQLConnectTask";
    static constexpr bool NEVER_ASYNC = true;
    static void Check(Connection* in_connection, const Parameters& in_parameters);
    static SQLRETURN DoSynchronously(Connection* in_connection, Parameters& io_parameters);
};

// Refused with HY010 while a task of the connection (running, or not yet collected) or of one of its
// statements runs: nothing ends a connection under a task. The end of the connection's life (HandleLife.h):
// not counted on it.
struct SQLDisconnectTask
    : TaskDescription<Connection, NoParameters, SQL_API_SQLDISCONNECT, ASYNC_DISCONNECT, TextForm::NONE>
{
    static constexpr const char* NAME = "SQLDisconnectTask";
    static constexpr bool ENDS_HANDLE = true;
    static void Check(Connection* in_connection, const Parameters& in_parameters);
    static SQLRETURN DoSynchronously(Connection* in_connection, Parameters& io_parameters);
};

template <int N> struct SQLDriverConnectTask;

template <>
struct SQLDriverConnectTask<0>
    : TaskDescription<Connection, DriverConnectParameters<SQLCHAR>, SQL_API_SQLDRIVERCONNECT,
                      ASYNC_DRIVER_CONNECT, TextForm::ANSI>
{
    static constexpr const char* NAME = "SQLDriverConnectTask";
    static constexpr bool NEVER_ASYNC = true;
    static void Check(Connection* in_connection, const Parameters& in_parameters);
    static SQLRETURN DoSynchronously(Connection* in_connection, Parameters& io_parameters);
};

template <>
struct SQLDriverConnectTask<1>
    : TaskDescription<Connection, DriverConnectParameters<SQLWCHAR>, SQL_API_SQLDRIVERCONNECT,
                      ASYNC_DRIVER_CONNECT, TextForm::WIDE>
{
    static constexpr const char* NAME = "SQLDriverConnectTask";
    static constexpr bool NEVER_ASYNC = true;
    static void Check(Connection* in_connection, const Parameters& in_parameters);
    static SQLRETURN DoSynchronously(Connection* in_connection, Parameters& io_parameters);
};

// SQLEndTran on a connection handle.
struct SQLEndTranTask
    : TaskDescription<Connection, EndTranParameters, SQL_API_SQLENDTRAN, ASYNC_END_TRAN, TextForm::NONE>
{
    static constexpr const char* NAME = "SQLEndTranTask";
    static SQLRETURN DoSynchronously(Connection* in_connection, Parameters& io_parameters);
};

// Always synchronous: only its DoSynchronously is used.
template <int N>
struct SQLSetConnectAttrTask
    : TaskDescription<Connection, SetConnectAttrParameters, SQL_API_SQLSETCONNECTATTR, ASYNC_SET_CONNECT_ATTR,
                      TEXT_FORM_OF<N>>
{
    static constexpr const char* NAME = "SQLSetConnectAttrTask";
    static constexpr bool NEVER_ASYNC = true;
    static SQLRETURN DoSynchronously(Connection* in_connection, SetConnectAttrParameters& io_parameters);
};
// The wide form passes the value on; the ANSI form converts a string value first.
template <>
SQLRETURN SQLSetConnectAttrTask<0>::DoSynchronously(Connection* in_connection,
                                                    SetConnectAttrParameters& io_parameters);
template <>
SQLRETURN SQLSetConnectAttrTask<1>::DoSynchronously(Connection* in_connection,
                                                    SetConnectAttrParameters& io_parameters);
} // namespace Velmo::ODBC
