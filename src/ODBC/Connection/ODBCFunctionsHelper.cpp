#include "ODBC/Connection/ODBCFunctionsHelper.h"

#include "ODBC/Driver/SupportedFunctions.h"
#include "Tools/Abort.h"

#include <algorithm>

namespace Velmo::ODBC
{
void ODBCFunctionsHelper::GetFunctionsODBC2(SQLUSMALLINT* out_supported)
{
    VELMO_ASSERT(out_supported);
    const ODBC2FunctionArray& functions = SupportedFunctions::GetODBC2Array();
    std::copy(functions.begin(), functions.end(), out_supported);
}

void ODBCFunctionsHelper::GetFunctionsODBC3(SQLUSMALLINT* out_supported)
{
    VELMO_ASSERT(out_supported);
    const ODBC3FunctionBitmap& bitmap = SupportedFunctions::GetODBC3Bitmap();
    std::copy(bitmap.begin(), bitmap.end(), out_supported);
}

void ODBCFunctionsHelper::IsFunctionSupported(SQLUSMALLINT in_functionId, SQLUSMALLINT* out_supported,
                                              std::int32_t in_odbcVersion)
{
    VELMO_ASSERT(out_supported);
    bool isSupported = SupportedFunctions::IsClaimed(in_functionId);
    // Below 100 the ODBC 2 array marks, besides the claimed functions, exactly the ODBC 2 ones.
    const bool isODBC2Function = !isSupported && (in_functionId < ODBC2_FUNCTIONS_SIZE) &&
                                 (SQL_TRUE == SupportedFunctions::GetODBC2Array()[in_functionId]);
    if (isODBC2Function)
    {
        isSupported = (SQL_OV_ODBC2 == in_odbcVersion) ||
                      SupportedFunctions::IsClaimed(SupportedFunctions::GetODBC3Replacement(in_functionId));
    }
    *out_supported = isSupported ? SQL_TRUE : SQL_FALSE;
}
} // namespace Velmo::ODBC
