/* The cheap pair of the scaling benchmark on one thread, for an instruction count: connects, then runs N
 * times SQLGetInfo(SQL_DRIVER_NAME) into an ANSI buffer (the A entry point) and
 * SQLGetConnectAttr(SQL_ATTR_AUTOCOMMIT), then disconnects. Run under callgrind with N and with 0, the
 * difference over N is what one pair costs through the Driver Manager and the driver
 * (benchmarks/scaling/pair_instructions.sh). Exits 1 when a call fails, after printing its first record.
 * Usage: bench_pair_instructions CONNECTION-STRING N */

#include <sql.h>
#include <sqlext.h>

#include <stdio.h>
#include <stdlib.h>

/* The first record of a failed call on standard error (kept out of the loop: its buffers are not set up on the
 * way of a call that succeeded). */
__attribute__((noinline)) static void Report(SQLSMALLINT in_type, SQLHANDLE in_handle, const char* in_what)
{
    SQLCHAR state[6] = {0};
    SQLCHAR text[1024] = {0};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    SQLGetDiagRec(in_type, in_handle, 1, state, &native, text, sizeof(text), &length);
    fprintf(stderr, "%s failed: %s %s\n", in_what, (const char*)state, (const char*)text);
}

static int Check(SQLRETURN in_code, SQLSMALLINT in_type, SQLHANDLE in_handle, const char* in_what)
{
    if (SQL_SUCCEEDED(in_code))
        return 1;
    Report(in_type, in_handle, in_what);
    return 0;
}

int main(int argc, char** argv)
{
    SQLHENV environment = SQL_NULL_HENV;
    SQLHDBC connection = SQL_NULL_HDBC;
    long pairs, i;
    SQLCHAR name[128];
    SQLSMALLINT nameLength = 0;
    SQLUINTEGER autocommit = 0;
    if (argc != 3)
    {
        fprintf(stderr, "usage: %s CONNECTION-STRING N\n", argv[0]);
        return 2;
    }
    pairs = strtol(argv[2], NULL, 10);
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment);
    SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
    SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection);
    if (!Check(SQLDriverConnect(connection, NULL, (SQLCHAR*)argv[1], SQL_NTS, NULL, 0, NULL,
                                SQL_DRIVER_NOPROMPT),
               SQL_HANDLE_DBC, connection, "SQLDriverConnect"))
        return 1;
    for (i = 0; i < pairs; ++i)
    {
        if (!Check(SQLGetInfo(connection, SQL_DRIVER_NAME, name, sizeof(name), &nameLength), SQL_HANDLE_DBC,
                   connection, "SQLGetInfo(SQL_DRIVER_NAME)"))
            return 1;
        if (!Check(SQLGetConnectAttr(connection, SQL_ATTR_AUTOCOMMIT, &autocommit, sizeof(autocommit), NULL),
                   SQL_HANDLE_DBC, connection, "SQLGetConnectAttr(SQL_ATTR_AUTOCOMMIT)"))
            return 1;
    }
    printf("pairs=%ld\n", pairs);
    SQLDisconnect(connection);
    SQLFreeHandle(SQL_HANDLE_DBC, connection);
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    return 0;
}
