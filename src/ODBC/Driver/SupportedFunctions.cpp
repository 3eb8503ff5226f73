#include "ODBC/Driver/SupportedFunctions.h"

#include "ODBC/CInterface/ExportedFunctions.h"

namespace Velmo::ODBC
{
namespace
{
// SQLCancelHandle; unixODBC's header gives it another number.
constexpr SQLUSMALLINT API_SQLCANCELHANDLE = 1550;

// The supported-function list.
constexpr SQLUSMALLINT SUPPORTED_FUNCTIONS[] = {SQL_API_SQLALLOCHANDLE,
                                                SQL_API_SQLBINDCOL,
                                                SQL_API_SQLBINDPARAMETER,
                                                SQL_API_SQLBROWSECONNECT,
                                                SQL_API_SQLCANCEL,
                                                API_SQLCANCELHANDLE,
                                                SQL_API_SQLCLOSECURSOR,
                                                SQL_API_SQLCOLATTRIBUTE,
                                                SQL_API_SQLCOLUMNPRIVILEGES,
                                                SQL_API_SQLCOLUMNS,
                                                SQL_API_SQLCONNECT,
                                                SQL_API_SQLCOPYDESC,
                                                SQL_API_SQLDATASOURCES,
                                                SQL_API_SQLDESCRIBECOL,
                                                SQL_API_SQLDESCRIBEPARAM,
                                                SQL_API_SQLDISCONNECT,
                                                SQL_API_SQLDRIVERCONNECT,
                                                SQL_API_SQLDRIVERS,
                                                SQL_API_SQLENDTRAN,
                                                SQL_API_SQLEXECDIRECT,
                                                SQL_API_SQLEXECUTE,
                                                SQL_API_SQLEXTENDEDFETCH,
                                                SQL_API_SQLFETCH,
                                                SQL_API_SQLFETCHSCROLL,
                                                SQL_API_SQLFOREIGNKEYS,
                                                SQL_API_SQLFREEHANDLE,
                                                SQL_API_SQLFREESTMT,
                                                SQL_API_SQLGETCONNECTATTR,
                                                SQL_API_SQLGETCURSORNAME,
                                                SQL_API_SQLGETDATA,
                                                SQL_API_SQLGETDESCFIELD,
                                                SQL_API_SQLGETDESCREC,
                                                SQL_API_SQLGETDIAGFIELD,
                                                SQL_API_SQLGETDIAGREC,
                                                SQL_API_SQLGETENVATTR,
                                                SQL_API_SQLGETFUNCTIONS,
                                                SQL_API_SQLGETINFO,
                                                SQL_API_SQLGETSTMTATTR,
                                                SQL_API_SQLGETTYPEINFO,
                                                SQL_API_SQLMORERESULTS,
                                                SQL_API_SQLNATIVESQL,
                                                SQL_API_SQLNUMPARAMS,
                                                SQL_API_SQLNUMRESULTCOLS,
                                                SQL_API_SQLPARAMDATA,
                                                SQL_API_SQLPREPARE,
                                                SQL_API_SQLPRIMARYKEYS,
                                                SQL_API_SQLPROCEDURECOLUMNS,
                                                SQL_API_SQLPROCEDURES,
                                                SQL_API_SQLPUTDATA,
                                                SQL_API_SQLROWCOUNT,
                                                SQL_API_SQLSETCONNECTATTR,
                                                SQL_API_SQLSETCURSORNAME,
                                                SQL_API_SQLSETDESCFIELD,
                                                SQL_API_SQLSETDESCREC,
                                                SQL_API_SQLSETENVATTR,
                                                SQL_API_SQLSETSTMTATTR,
                                                SQL_API_SQLSPECIALCOLUMNS,
                                                SQL_API_SQLSTATISTICS,
                                                SQL_API_SQLTABLEPRIVILEGES,
                                                SQL_API_SQLTABLES};

// ODBC 2 functions the Driver Manager maps onto ODBC 3 ones (SQLBindParameter and SQLFreeStmt are both).
constexpr SQLUSMALLINT ODBC2_FUNCTIONS[] = {
    SQL_API_SQLALLOCCONNECT,  SQL_API_SQLALLOCENV,         SQL_API_SQLALLOCSTMT,
    SQL_API_SQLBINDPARAMETER, SQL_API_SQLCOLATTRIBUTES,    SQL_API_SQLERROR,
    SQL_API_SQLFREECONNECT,   SQL_API_SQLFREEENV,          SQL_API_SQLFREESTMT,
    SQL_API_SQLSETPARAM,      SQL_API_SQLTRANSACT,         SQL_API_SQLGETCONNECTOPTION,
    SQL_API_SQLGETSTMTOPTION, SQL_API_SQLSETCONNECTOPTION, SQL_API_SQLSETSTMTOPTION,
    SQL_API_SQLPARAMOPTIONS};

struct Replacement
{
    SQLUSMALLINT m_odbc2;
    SQLUSMALLINT m_odbc3;
};
constexpr Replacement ODBC3_REPLACEMENTS[] = {{SQL_API_SQLALLOCCONNECT, SQL_API_SQLALLOCHANDLE},
                                              {SQL_API_SQLALLOCENV, SQL_API_SQLALLOCHANDLE},
                                              {SQL_API_SQLALLOCSTMT, SQL_API_SQLALLOCHANDLE},
                                              {SQL_API_SQLCOLATTRIBUTES, SQL_API_SQLCOLATTRIBUTE},
                                              {SQL_API_SQLERROR, SQL_API_SQLGETDIAGREC},
                                              {SQL_API_SQLFREECONNECT, SQL_API_SQLFREEHANDLE},
                                              {SQL_API_SQLFREEENV, SQL_API_SQLFREEHANDLE},
                                              {SQL_API_SQLFREESTMT, SQL_API_SQLFREEHANDLE},
                                              {SQL_API_SQLSETPARAM, SQL_API_SQLBINDPARAMETER},
                                              {SQL_API_SQLTRANSACT, SQL_API_SQLENDTRAN},
                                              {SQL_API_SQLGETCONNECTOPTION, SQL_API_SQLGETCONNECTATTR},
                                              {SQL_API_SQLGETSTMTOPTION, SQL_API_SQLGETSTMTATTR},
                                              {SQL_API_SQLSETCONNECTOPTION, SQL_API_SQLSETCONNECTATTR},
                                              {SQL_API_SQLSETSTMTOPTION, SQL_API_SQLSETSTMTATTR},
                                              {SQL_API_SQLPARAMOPTIONS, SQL_API_SQLSETSTMTATTR}};

constexpr bool IsOnSupportedList(SQLUSMALLINT in_apiCode)
{
    for (SQLUSMALLINT code : SUPPORTED_FUNCTIONS)
    {
        if (code == in_apiCode)
            return true;
    }
    return false;
}

constexpr bool IsClaimedCode(SQLUSMALLINT in_apiCode)
{
    return IsOnSupportedList(in_apiCode) && IsExportedFunction(in_apiCode);
}

constexpr ODBC3FunctionBitmap MakeODBC3Bitmap()
{
    ODBC3FunctionBitmap bitmap{};
    for (SQLUSMALLINT code : SUPPORTED_FUNCTIONS)
    {
        if (IsClaimedCode(code))
            bitmap[code >> 4] = static_cast<SQLUSMALLINT>(bitmap[code >> 4] | (1u << (code & 0x000F)));
    }
    return bitmap;
}

constexpr ODBC2FunctionArray MakeODBC2Array()
{
    ODBC2FunctionArray functions{};
    for (SQLUSMALLINT code : SUPPORTED_FUNCTIONS)
    {
        if ((code < ODBC2_FUNCTIONS_SIZE) && IsClaimedCode(code))
            functions[code] = SQL_TRUE;
    }
    for (SQLUSMALLINT code : ODBC2_FUNCTIONS)
        functions[code] = SQL_TRUE;
    return functions;
}

constexpr ODBC3FunctionBitmap ODBC3_BITMAP = MakeODBC3Bitmap();
constexpr ODBC2FunctionArray ODBC2_ARRAY = MakeODBC2Array();

// Every claimed function is exported, and the bitmap claims exactly the supported functions that are.
constexpr bool EveryClaimedFunctionIsExported()
{
    for (std::size_t code = 0; code < ODBC3_BITMAP.size() * 16; ++code)
    {
        const bool isClaimed = 0 != (ODBC3_BITMAP[code >> 4] & (1u << (code & 0x000F)));
        if (isClaimed && !IsExportedFunction(static_cast<SQLUSMALLINT>(code)))
            return false;
    }
    return true;
}
static_assert(EveryClaimedFunctionIsExported(), "a claimed function is not exported");
static_assert(!IsClaimedCode(API_SQLCANCELHANDLE) && !IsClaimedCode(SQL_API_SQLDATASOURCES) &&
                  !IsClaimedCode(SQL_API_SQLDRIVERS),
              "only exported functions are claimed");
static_assert(IsExportedFunction(SQL_API_SQLSETPOS) && !IsClaimedCode(SQL_API_SQLSETPOS),
              "SQLSetPos is exported but not claimed");
} // namespace

const ODBC3FunctionBitmap& SupportedFunctions::GetODBC3Bitmap()
{
    return ODBC3_BITMAP;
}

const ODBC2FunctionArray& SupportedFunctions::GetODBC2Array()
{
    return ODBC2_ARRAY;
}

bool SupportedFunctions::IsClaimed(SQLUSMALLINT in_apiCode)
{
    return IsClaimedCode(in_apiCode);
}

SQLUSMALLINT SupportedFunctions::GetODBC3Replacement(SQLUSMALLINT in_apiCode)
{
    for (const Replacement& replacement : ODBC3_REPLACEMENTS)
    {
        if (replacement.m_odbc2 == in_apiCode)
            return replacement.m_odbc3;
    }
    return in_apiCode;
}
} // namespace Velmo::ODBC
