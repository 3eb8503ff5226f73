#pragma once
// The answers of SQLGetFunctions on a connection, from the driver's table of the functions it claims
// (SupportedFunctions): the ODBC 3 bitmap, the ODBC 2 array, or one function.

#include "ODBC/ODBCHeaders.h"

#include <cstdint>

namespace Velmo::ODBC
{
class ODBCFunctionsHelper
{
  public:
    // SQL_API_ALL_FUNCTIONS: 100 entries.
    static void GetFunctionsODBC2(SQLUSMALLINT* out_supported);
    // SQL_API_ODBC3_ALL_FUNCTIONS: SQL_API_ODBC3_ALL_FUNCTIONS_SIZE (250) words.
    static void GetFunctionsODBC3(SQLUSMALLINT* out_supported);

    // SQL_TRUE for a claimed function; for an ODBC 2 function, SQL_TRUE when the application declared ODBC 2
    // or the ODBC 3 function that replaces it is claimed; SQL_FALSE otherwise.
    static void IsFunctionSupported(SQLUSMALLINT in_functionId, SQLUSMALLINT* out_supported,
                                    std::int32_t in_odbcVersion);
};
} // namespace Velmo::ODBC
