#pragma once
// The states of a connection (C2 to C6 of ODBC's connection transitions). The states hold no data; each is a
// process-wide singleton installed by the Driver, and the connection's state manager computes which one
// serves each call. Every operation receives the connection first, then the ODBC arguments (wide forms);
// refusals are thrown and posted by the connection's frame.
//
// The base holds the operations of the connected states; C2 connects (SQLConnect, SQLDriverConnect, the first
// SQLBrowseConnect) and C3 continues a browse connect.

#include "DSI/DSIPropertyMap.h"
#include "ODBC/ODBCHeaders.h"
#include "Support/Variant.h"

#include <cstdint>
#include <vector>

namespace Velmo::ODBC
{
class Connection;
class Statement;

class ConnectionState
{
  public:
    ConnectionState() = default;
    virtual ~ConnectionState();

    ConnectionState(const ConnectionState&) = delete;
    ConnectionState& operator=(const ConnectionState&) = delete;

    virtual SQLRETURN SQLAllocHandle(Connection& io_connection, SQLSMALLINT in_handleType,
                                     SQLHANDLE in_inputHandle, SQLHANDLE* out_handle);
    virtual SQLRETURN SQLBrowseConnectW(Connection& io_connection, SQLWCHAR* in_connectionString,
                                        SQLSMALLINT in_stringLength, SQLWCHAR* out_connectionString,
                                        SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength);
    virtual SQLRETURN SQLCancelHandle(Connection& io_connection);
    virtual SQLRETURN SQLConnectW(Connection& io_connection, SQLWCHAR* in_serverName,
                                  SQLSMALLINT in_serverNameLength, SQLWCHAR* in_userName,
                                  SQLSMALLINT in_userNameLength, SQLWCHAR* in_authentication,
                                  SQLSMALLINT in_authenticationLength);
    virtual SQLRETURN SQLDisconnect(Connection& io_connection);
    virtual SQLRETURN SQLDriverConnectW(Connection& io_connection, SQLHWND in_windowHandle,
                                        SQLWCHAR* in_connectionString, SQLSMALLINT in_stringLength,
                                        SQLWCHAR* out_connectionString, SQLSMALLINT in_bufferLength,
                                        SQLSMALLINT* out_stringLength, SQLUSMALLINT in_driverCompletion);
    // in_originHandleType: SQL_HANDLE_ENV or SQL_HANDLE_DBC.
    virtual SQLRETURN SQLEndTran(Connection& io_connection, SQLSMALLINT in_originHandleType,
                                 SQLSMALLINT in_completionType);
    virtual SQLRETURN SQLExecute(Connection& io_connection, Statement* in_statement);
    virtual SQLRETURN SQLExecDirectW(Connection& io_connection, Statement* in_statement,
                                     SQLWCHAR* in_statementText, SQLINTEGER in_textLength);
    virtual void SQLFreeHandle(Connection& io_connection, SQLSMALLINT in_handleType, SQLHANDLE in_handle);
    virtual SQLRETURN SQLGetFunctions(Connection& io_connection, SQLUSMALLINT in_functionId,
                                      SQLUSMALLINT* out_supported);
    // The same in every state, connected or not: the connection answers it without computing its state.
    static SQLRETURN SQLGetInfoW(Connection& io_connection, SQLUSMALLINT in_infoType,
                                 SQLPOINTER out_infoValue, SQLSMALLINT in_bufferLength,
                                 SQLSMALLINT* out_stringLength);
    // SQLGetInfo of a character-string type into an application's ANSI buffer, when the value is ASCII text
    // without a NUL, of at most MAX_ASCII_INFO_LENGTH characters, and the ANSI encoding keeps ASCII one byte
    // each: written straight into the buffer, with what the wide path gives it (cut to fit with a NUL, its
    // whole length in bytes, 01004 when cut). False, with nothing written or posted, for any other value, a
    // negative buffer length or another encoding: the caller then takes the wide path.
    static constexpr std::int32_t MAX_ASCII_INFO_LENGTH = 4096;
    // in_value: the information type's value (Connection::GetInfo).
    static bool SQLGetInfoAscii(Connection& io_connection, const DSI::ConnectionValueRef& in_value,
                                SQLPOINTER out_infoValue, SQLSMALLINT in_bufferLength,
                                SQLSMALLINT* out_stringLength);
    virtual void SQLNativeSqlW(Connection& io_connection, SQLWCHAR* in_statementText,
                               SQLINTEGER in_textLength, SQLWCHAR* out_statementText,
                               SQLINTEGER in_bufferLength, SQLINTEGER* out_textLength);
    virtual void SQLGetConnectAttr(Connection& io_connection, SQLINTEGER in_attribute, SQLPOINTER out_value,
                                   SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength);
    virtual void SQLSetConnectAttr(Connection& io_connection, SQLINTEGER in_attribute, SQLPOINTER in_value,
                                   SQLINTEGER in_stringLength);
    virtual SQLRETURN ExecuteCatalogFunction(Connection& io_connection, Statement* in_statement,
                                             std::int32_t in_catalogFunctionId,
                                             std::vector<Support::Variant>& io_arguments);
};

// The slot declarations of a state class that replaces some of the base operations.
#define VELMO_CONNECTION_STATE_ALLOC_HANDLE                                                                  \
    SQLRETURN SQLAllocHandle(Connection& io_connection, SQLSMALLINT in_handleType, SQLHANDLE in_inputHandle, \
                             SQLHANDLE* out_handle) override
#define VELMO_CONNECTION_STATE_BROWSE_CONNECT                                                                \
    SQLRETURN SQLBrowseConnectW(Connection& io_connection, SQLWCHAR* in_connectionString,                    \
                                SQLSMALLINT in_stringLength, SQLWCHAR* out_connectionString,                 \
                                SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength) override
#define VELMO_CONNECTION_STATE_CONNECT                                                                       \
    SQLRETURN SQLConnectW(Connection& io_connection, SQLWCHAR* in_serverName,                                \
                          SQLSMALLINT in_serverNameLength, SQLWCHAR* in_userName,                            \
                          SQLSMALLINT in_userNameLength, SQLWCHAR* in_authentication,                        \
                          SQLSMALLINT in_authenticationLength) override
#define VELMO_CONNECTION_STATE_DRIVER_CONNECT                                                                \
    SQLRETURN SQLDriverConnectW(Connection& io_connection, SQLHWND in_windowHandle,                          \
                                SQLWCHAR* in_connectionString, SQLSMALLINT in_stringLength,                  \
                                SQLWCHAR* out_connectionString, SQLSMALLINT in_bufferLength,                 \
                                SQLSMALLINT* out_stringLength, SQLUSMALLINT in_driverCompletion) override
#define VELMO_CONNECTION_STATE_DISCONNECT SQLRETURN SQLDisconnect(Connection& io_connection) override
#define VELMO_CONNECTION_STATE_END_TRAN                                                                      \
    SQLRETURN SQLEndTran(Connection& io_connection, SQLSMALLINT in_originHandleType,                         \
                         SQLSMALLINT in_completionType) override
#define VELMO_CONNECTION_STATE_EXECUTE                                                                       \
    SQLRETURN SQLExecute(Connection& io_connection, Statement* in_statement) override;                       \
    SQLRETURN SQLExecDirectW(Connection& io_connection, Statement* in_statement, SQLWCHAR* in_statementText, \
                             SQLINTEGER in_textLength) override
#define VELMO_CONNECTION_STATE_FREE_HANDLE                                                                   \
    void SQLFreeHandle(Connection& io_connection, SQLSMALLINT in_handleType, SQLHANDLE in_handle) override
#define VELMO_CONNECTION_STATE_GET_FUNCTIONS                                                                 \
    SQLRETURN SQLGetFunctions(Connection& io_connection, SQLUSMALLINT in_functionId,                         \
                              SQLUSMALLINT* out_supported) override
#define VELMO_CONNECTION_STATE_NATIVE_SQL                                                                    \
    void SQLNativeSqlW(Connection& io_connection, SQLWCHAR* in_statementText, SQLINTEGER in_textLength,      \
                       SQLWCHAR* out_statementText, SQLINTEGER in_bufferLength, SQLINTEGER* out_textLength)  \
        override
#define VELMO_CONNECTION_STATE_GET_CONNECT_ATTR                                                              \
    void SQLGetConnectAttr(Connection& io_connection, SQLINTEGER in_attribute, SQLPOINTER out_value,         \
                           SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength) override
#define VELMO_CONNECTION_STATE_SET_CONNECT_ATTR                                                              \
    void SQLSetConnectAttr(Connection& io_connection, SQLINTEGER in_attribute, SQLPOINTER in_value,          \
                           SQLINTEGER in_stringLength) override
#define VELMO_CONNECTION_STATE_CATALOG_FUNCTION                                                              \
    SQLRETURN ExecuteCatalogFunction(Connection& io_connection, Statement* in_statement,                     \
                                     std::int32_t in_catalogFunctionId,                                      \
                                     std::vector<Support::Variant>& io_arguments) override

// An allocated connection that is not connected: no children, no disconnect.
class ConnectionStateAllocated : public ConnectionState
{
  public:
    VELMO_CONNECTION_STATE_ALLOC_HANDLE;
    VELMO_CONNECTION_STATE_DISCONNECT;
};

// The states in which connecting again is refused as already connected (08002).
class ConnectionStateConnected : public ConnectionState
{
  public:
    VELMO_CONNECTION_STATE_BROWSE_CONNECT;
    VELMO_CONNECTION_STATE_CONNECT;
    VELMO_CONNECTION_STATE_DRIVER_CONNECT;
};

// The states with statements: executions and catalog functions begin a transaction when one is needed.
class ConnectionStateStatement : public ConnectionStateConnected
{
  public:
    VELMO_CONNECTION_STATE_EXECUTE;
    VELMO_CONNECTION_STATE_CATALOG_FUNCTION;
};

// C2: allocated, not connected.
class ConnectionState2 : public ConnectionStateAllocated
{
  public:
    VELMO_CONNECTION_STATE_BROWSE_CONNECT;
    VELMO_CONNECTION_STATE_CONNECT;
    VELMO_CONNECTION_STATE_DRIVER_CONNECT;
    VELMO_CONNECTION_STATE_FREE_HANDLE;
    VELMO_CONNECTION_STATE_GET_FUNCTIONS;
    VELMO_CONNECTION_STATE_NATIVE_SQL;
    VELMO_CONNECTION_STATE_GET_CONNECT_ATTR;
    VELMO_CONNECTION_STATE_SET_CONNECT_ATTR;
};

// C3: a browse connect needs more data.
class ConnectionState3 : public ConnectionStateConnected
{
  public:
    VELMO_CONNECTION_STATE_ALLOC_HANDLE;
    VELMO_CONNECTION_STATE_BROWSE_CONNECT;
    VELMO_CONNECTION_STATE_FREE_HANDLE;
    VELMO_CONNECTION_STATE_GET_FUNCTIONS;
    VELMO_CONNECTION_STATE_NATIVE_SQL;
    VELMO_CONNECTION_STATE_GET_CONNECT_ATTR;
    VELMO_CONNECTION_STATE_SET_CONNECT_ATTR;
};

// C4: connected, no statements (a transaction the data source lost may still be the application's to end).
class ConnectionState4 : public ConnectionStateConnected
{
  public:
    VELMO_CONNECTION_STATE_ALLOC_HANDLE;
    VELMO_CONNECTION_STATE_END_TRAN;
    VELMO_CONNECTION_STATE_FREE_HANDLE;
    VELMO_CONNECTION_STATE_SET_CONNECT_ATTR;
};

// C5: connected, statements, no transaction in progress.
class ConnectionState5 : public ConnectionStateStatement
{
  public:
    VELMO_CONNECTION_STATE_DISCONNECT;
    VELMO_CONNECTION_STATE_END_TRAN;
    VELMO_CONNECTION_STATE_SET_CONNECT_ATTR;
    VELMO_CONNECTION_STATE_CATALOG_FUNCTION;
};

// C6: connected, transaction in progress (or, with autocommit, a cursor open).
class ConnectionState6 : public ConnectionStateStatement
{
  public:
    VELMO_CONNECTION_STATE_DISCONNECT;
    VELMO_CONNECTION_STATE_END_TRAN;
    VELMO_CONNECTION_STATE_SET_CONNECT_ATTR;
};
} // namespace Velmo::ODBC
