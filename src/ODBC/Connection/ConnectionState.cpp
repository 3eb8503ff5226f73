#include "ODBC/Connection/ConnectionState.h"

#include "ODBC/ODBCDiagnostics/OperationFrame.h"

namespace Velmo::ODBC
{
ConnectionState::~ConnectionState() = default;

SQLRETURN ConnectionState::SQLAllocHandle(Connection&, SQLSMALLINT, SQLHANDLE, SQLHANDLE*)
{
    ThrowFuncNotSupported();
}

SQLRETURN ConnectionState::SQLBrowseConnectW(Connection&, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT,
                                             SQLSMALLINT*)
{
    ThrowFuncNotSupported();
}

SQLRETURN ConnectionState::SQLCancelHandle(Connection&)
{
    ThrowFuncNotSupported();
}

SQLRETURN ConnectionState::SQLConnectW(Connection&, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*,
                                       SQLSMALLINT)
{
    ThrowFuncNotSupported();
}

SQLRETURN ConnectionState::SQLDisconnect(Connection&)
{
    ThrowFuncNotSupported();
}

SQLRETURN ConnectionState::SQLDriverConnectW(Connection&, SQLHWND, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*,
                                             SQLSMALLINT, SQLSMALLINT*, SQLUSMALLINT)
{
    ThrowFuncNotSupported();
}

SQLRETURN ConnectionState::SQLEndTran(Connection&, SQLSMALLINT, SQLSMALLINT)
{
    ThrowFuncNotSupported();
}

SQLRETURN ConnectionState::SQLExecute(Connection&, Statement*)
{
    ThrowFuncNotSupported();
}

SQLRETURN ConnectionState::SQLExecDirectW(Connection&, Statement*, SQLWCHAR*, SQLINTEGER)
{
    ThrowFuncNotSupported();
}

void ConnectionState::SQLFreeHandle(Connection&, SQLSMALLINT, SQLHANDLE)
{
    ThrowFuncNotSupported();
}

SQLRETURN ConnectionState::SQLGetFunctions(Connection&, SQLUSMALLINT, SQLUSMALLINT*)
{
    ThrowFuncNotSupported();
}

SQLRETURN ConnectionState::SQLGetInfoW(Connection&, SQLUSMALLINT, SQLPOINTER, SQLSMALLINT, SQLSMALLINT*)
{
    ThrowFuncNotSupported();
}

void ConnectionState::SQLNativeSqlW(Connection&, SQLWCHAR*, SQLINTEGER, SQLWCHAR*, SQLINTEGER, SQLINTEGER*)
{
    ThrowFuncNotSupported();
}

void ConnectionState::SQLGetConnectAttr(Connection&, SQLINTEGER, SQLPOINTER, SQLINTEGER, SQLINTEGER*)
{
    ThrowFuncNotSupported();
}

void ConnectionState::SQLSetConnectAttr(Connection&, SQLINTEGER, SQLPOINTER, SQLINTEGER)
{
    ThrowFuncNotSupported();
}

SQLRETURN ConnectionState::ExecuteCatalogFunction(Connection&, Statement*, std::int32_t,
                                                  std::vector<Support::Variant>&)
{
    ThrowFuncNotSupported();
}
} // namespace Velmo::ODBC
