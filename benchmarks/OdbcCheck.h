// A benchmark's check of an ODBC call: true when it succeeded, otherwise its first record on standard error.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <cstdio>

inline bool Check(SQLRETURN in_code, SQLSMALLINT in_type, SQLHANDLE in_handle, const char* in_what)
{
    if (SQL_SUCCEEDED(in_code))
        return true;
    SQLCHAR state[6] = {0};
    SQLCHAR text[1024] = {0};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    SQLGetDiagRec(in_type, in_handle, 1, state, &native, text, sizeof(text), &length);
    std::fprintf(stderr, "%s failed: %s %s\n", in_what, state, text);
    return false;
}
