#pragma once
// The answers of SQLGetFunctions: the functions the driver claims, as the ODBC 3 bitmap
// (SQL_API_ODBC3_ALL_FUNCTIONS, 250 words) and the ODBC 2 array (SQL_API_ALL_FUNCTIONS, 100 entries), and the
// ODBC 3 functions that stand in for ODBC 2 ones. A function is claimed only when it is on the supported list
// and the library exports it (so SQLCancelHandle, SQLDataSources and SQLDrivers are not); SQLSetPos is
// exported but not on the list, since its only answers are errors.

#include "ODBC/ODBCHeaders.h"

#include <array>

namespace Velmo::ODBC
{
inline constexpr std::size_t ODBC2_FUNCTIONS_SIZE = 100;

using ODBC3FunctionBitmap = std::array<SQLUSMALLINT, SQL_API_ODBC3_ALL_FUNCTIONS_SIZE>;
using ODBC2FunctionArray = std::array<SQLUSMALLINT, ODBC2_FUNCTIONS_SIZE>;

class SupportedFunctions
{
  public:
    // Bit (code mod 16) of word (code div 16) set for every claimed function.
    static const ODBC3FunctionBitmap& GetODBC3Bitmap();

    // SQL_TRUE at the code of every claimed function below 100 and of the ODBC 2 functions the Driver
    // Manager maps onto claimed ones.
    static const ODBC2FunctionArray& GetODBC2Array();

    static bool IsClaimed(SQLUSMALLINT in_apiCode);

    // The ODBC 3 function that serves an ODBC 2 code (SQLAllocConnect -> SQLAllocHandle, ...); the code
    // itself when there is none.
    static SQLUSMALLINT GetODBC3Replacement(SQLUSMALLINT in_apiCode);
};
} // namespace Velmo::ODBC
