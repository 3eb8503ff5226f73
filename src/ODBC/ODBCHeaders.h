#pragma once
// The ODBC C API types and constants as unixODBC declares them (SQLWCHAR is 2 bytes, SQLLEN and SQLULEN are
// 8), plus the few standard values its headers lack.

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#ifndef SQL_ATTR_APPLICATION_KEY
#define SQL_ATTR_APPLICATION_KEY 203
#endif
#ifndef SQL_ATTR_PRIVATE_DRIVER_LOCATION
#define SQL_ATTR_PRIVATE_DRIVER_LOCATION 204
#endif

static_assert(sizeof(SQLWCHAR) == 2, "SQLWCHAR is a UTF-16 code unit");
static_assert(sizeof(SQLLEN) == sizeof(void*), "SQLLEN is pointer-wide");
