/* A driver that does nothing: the calls that bench_scaling's shared-connection pair makes through unixODBC,
 * and the few unixODBC makes to connect, each answering SQL_SUCCESS with the least work. Registered with
 * unixODBC as the real driver is, it gives what the Driver Manager alone costs on a connection handle that
 * threads share: the yardstick of bench_scaling's "this / nothing" share. A handle is a small block of its
 * own; no call keeps a state, takes a lock or writes memory another thread reads. */

#include <sql.h>
#include <sqlext.h>

#include <stdlib.h>
#include <string.h>

#define EXPORT __attribute__((visibility("default")))

/* A text answer into an ANSI buffer, cut to fit. */
static SQLRETURN Answer(const char* in_text, SQLPOINTER out_value, SQLSMALLINT in_length,
                        SQLSMALLINT* out_length)
{
    const size_t length = strlen(in_text);
    if (out_length)
        *out_length = (SQLSMALLINT)length;
    if (out_value && (in_length > 0))
    {
        const size_t copied = (length < (size_t)in_length) ? length : (size_t)in_length - 1;
        memcpy(out_value, in_text, copied);
        ((char*)out_value)[copied] = '\0';
    }
    return SQL_SUCCESS;
}

EXPORT SQLRETURN SQLAllocHandle(SQLSMALLINT in_type, SQLHANDLE in_parent, SQLHANDLE* out_handle)
{
    *out_handle = calloc(1, 64);
    return (*out_handle) ? SQL_SUCCESS : SQL_ERROR;
}

EXPORT SQLRETURN SQLFreeHandle(SQLSMALLINT in_type, SQLHANDLE in_handle)
{
    free(in_handle);
    return SQL_SUCCESS;
}

EXPORT SQLRETURN SQLSetEnvAttr(SQLHENV in_environment, SQLINTEGER in_attribute, SQLPOINTER in_value,
                               SQLINTEGER in_length)
{
    return SQL_SUCCESS;
}

EXPORT SQLRETURN SQLSetConnectAttr(SQLHDBC in_connection, SQLINTEGER in_attribute, SQLPOINTER in_value,
                                   SQLINTEGER in_length)
{
    return SQL_SUCCESS;
}

EXPORT SQLRETURN SQLDriverConnect(SQLHDBC in_connection, SQLHWND in_window, SQLCHAR* in_text,
                                  SQLSMALLINT in_length, SQLCHAR* out_text, SQLSMALLINT in_bufferLength,
                                  SQLSMALLINT* out_length, SQLUSMALLINT in_completion)
{
    return Answer("", out_text, in_bufferLength, out_length);
}

EXPORT SQLRETURN SQLDisconnect(SQLHDBC in_connection)
{
    return SQL_SUCCESS;
}

/* The ODBC version, asked by unixODBC when it connects, and a name; other information types are left
 * unwritten. */
EXPORT SQLRETURN SQLGetInfo(SQLHDBC in_connection, SQLUSMALLINT in_type, SQLPOINTER out_value,
                            SQLSMALLINT in_length, SQLSMALLINT* out_length)
{
    if (SQL_DRIVER_ODBC_VER == in_type)
        return Answer("03.80", out_value, in_length, out_length);
    if (SQL_DRIVER_NAME == in_type)
        return Answer("nothing", out_value, in_length, out_length);
    return SQL_SUCCESS;
}

EXPORT SQLRETURN SQLGetConnectAttr(SQLHDBC in_connection, SQLINTEGER in_attribute, SQLPOINTER out_value,
                                   SQLINTEGER in_length, SQLINTEGER* out_length)
{
    if ((SQL_ATTR_AUTOCOMMIT == in_attribute) && out_value)
        *(SQLUINTEGER*)out_value = SQL_AUTOCOMMIT_ON;
    if (out_length)
        *out_length = sizeof(SQLUINTEGER);
    return SQL_SUCCESS;
}

EXPORT SQLRETURN SQLGetDiagRec(SQLSMALLINT in_type, SQLHANDLE in_handle, SQLSMALLINT in_record,
                               SQLCHAR* out_state, SQLINTEGER* out_native, SQLCHAR* out_text,
                               SQLSMALLINT in_length, SQLSMALLINT* out_length)
{
    return SQL_NO_DATA;
}
