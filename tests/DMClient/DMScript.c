/* The script of commands on one connection, the steps of a connection, and the sessions of several
 * connections of one environment. */
#include "DMClient.h"

/* Every row of the statement's result, each column read as text ("row a|b|NULL"). */
static void PrintRows(SQLHSTMT statement)
{
    SQLSMALLINT columns = 0;
    SQLNumResultCols(statement, &columns);
    SQLRETURN rc;
    while (SQL_SUCCEEDED(rc = SQLFetch(statement)))
    {
        printf("row ");
        for (SQLSMALLINT column = 1; column <= columns; ++column)
        {
            char text[512] = {0};
            SQLLEN length = 0;
            SQLGetData(statement, (SQLUSMALLINT)column, SQL_C_CHAR, text, sizeof text, &length);
            printf("%s%s", (1 == column) ? "" : "|", (SQL_NULL_DATA == length) ? "NULL" : text);
        }
        printf("\n");
    }
    printf("fetch rc=%d\n", (int)rc);
}

/* Parameter values bound by "bindparam": each parameter's bytes and length, kept until it is bound again. */
static struct
{
    union
    {
        SQLINTEGER integer;
        SQLBIGINT bigint;
        SQLUBIGINT ubigint;
        char text[256];
    } value;
    SQLLEN length;
} boundValues[8];

/* "bindparam <n> <slong|sbigint|ubigint|char> <SQL type code> <value>": binds parameter n (1 to 8) to the
 * value; a char value may hold \0 for a NUL. */
static void BindValue(SQLHSTMT statement, const char* arguments)
{
    unsigned number = 0;
    char kind[16] = {0};
    int sqlType = 0;
    int used = 0;
    if ((3 != sscanf(arguments, "%u %15s %d %n", &number, kind, &sqlType, &used)) || (number < 1) ||
        (number > 8))
    {
        printf("bindparam bad arguments\n");
        return;
    }
    const char* text = arguments + used;
    SQLSMALLINT cType = SQL_C_CHAR;
    memset(&boundValues[number - 1], 0, sizeof boundValues[0]);
    SQLLEN* length = NULL;
    if (0 == strcmp(kind, "slong"))
    {
        cType = SQL_C_SLONG;
        boundValues[number - 1].value.integer = (SQLINTEGER)strtol(text, NULL, 10);
    }
    else if (0 == strcmp(kind, "sbigint"))
    {
        cType = SQL_C_SBIGINT;
        boundValues[number - 1].value.bigint = strtoll(text, NULL, 10);
    }
    else if (0 == strcmp(kind, "ubigint"))
    {
        cType = SQL_C_UBIGINT;
        boundValues[number - 1].value.ubigint = strtoull(text, NULL, 10);
    }
    else
    {
        size_t out = 0;
        for (size_t i = 0; ('\0' != text[i]) && (out + 1 < sizeof boundValues[0].value.text); ++i)
        {
            const int isNul = ('\\' == text[i]) && ('0' == text[i + 1]);
            boundValues[number - 1].value.text[out++] = isNul ? '\0' : text[i];
            i += isNul ? 1 : 0;
        }
        boundValues[number - 1].length = (SQLLEN)out;
        length = &boundValues[number - 1].length;
    }
    const SQLRETURN rc =
        SQLBindParameter(statement, (SQLUSMALLINT)number, SQL_PARAM_INPUT, cType, (SQLSMALLINT)sqlType, 200,
                         0, &boundValues[number - 1].value, sizeof boundValues[0].value, length);
    printf("bindparam rc=%d\n", (int)rc);
    PrintDiagnostics(SQL_HANDLE_STMT, statement);
}

/* Runs the commands of standard input, one a line, on one connection:
 *   exec <sql>            SQLExecDirect: "exec rc=<SQLRETURN>" and the diagnostics
 *   prepare <sql>         SQLPrepare: "prepare rc=<SQLRETURN>" and the diagnostics
 *   execute               SQLExecute: "execute rc=<SQLRETURN>" and the diagnostics
 *   columns               PrintColumns
 *   rows                  the rows of the result (PrintRows)
 *   rowcount              "rowcount <SQLRowCount>"
 *   more                  "more rc=<SQLMoreResults>"
 *   close                 SQLFreeStmt(SQL_CLOSE)
 *   bindparam <n> <kind> <SQL type> <value>     BindValue
 *   unbindparams          SQLFreeStmt(SQL_RESET_PARAMS)
 *   native <sql>          "native <SQLNativeSql's text>"
 *   dbmsver               "dbmsver <SQLGetInfo(SQL_DBMS_VER)>"
 *   arrays <rows|columns> <row set size> <sql>     VolumeArrays
 *   rowsetchanges <sql>                            RowSetChanges
 *   longtext <length> <chunk>                      LongText
 *   paramarray <count> <sql>                       ParameterArray
 *   asynccancel <sql>                              AsyncCancel
 *   setattr <attribute> <value>                    SQLSetStmtAttr of an integer: "setattr rc=" and
 *                                                  diagnostics
 *   getattr <attribute>                            "getattr rc=<SQLRETURN> value=<SQLGetStmtAttr's integer>"
 *   setoption <option> <value>                     SQLSetStmtOption: "setoption rc=" and diagnostics
 *   info <type>                                    "info rc=<SQLRETURN> value=<SQLGetInfo's 32-bit integer>"
 *   scrolloptions <concurrency> <keyset> <rows>    SQLSetScrollOptions: "scrolloptions rc=" and diagnostics
 *   extfetch <row set size>                        ExtendedFetch
 *   fetch                                          "fetch rc=<SQLFetch's SQLRETURN>" and diagnostics
 *   getdata <column> <C type> <length>             GetDataHex
 *   bindcol <column> <C type> <length>             SQLBindCol into the one bound buffer
 *   fetchbound <length>                            FetchBound
 *   describe <column> <length>                     DescribeHex
 *   asyncfetch <sql>                               AsyncFetch
 *   asyncdisconnect <sql>                          AsyncDisconnect
 *   twoends <close|cancel> <stay|disconnect> <sql A>|<sql B>             TwoEnds
 *   cancelloop <exec|fetch|tables|columns> <rounds> <sql or catalog>     CancelLoop
 *   cancelloop execsent <rounds> <request log> <sql>                     CancelLoop
 *   asyncblocks <row array size> <now|waiting> <page delay ms> <sql>     AsyncBlocks
 *   threadcancel <request log> <fetch|tables|columns> <sql or catalog>   ThreadCancel
 *   threadcancel <request log> <prepare|execdirect|execute> <request text> <sql>   ThreadCancel
 *   heldcancel <request log> <fetch|idle|idlethread> <sql>                 HeldCancel
 *   stepcancel <step> <prepare|execdirect> <sql>                            StepCancel
 *   cancel [thread]       SQLCancel with no call under way, on this thread or on a second one (joined before
 *                         the next command): "cancel rc=<SQLRETURN>" and the diagnostics
 *   getdatacancel <latch file> <sql>               GetDataCancel
 *   heldfree <fetch|getdata> <latch file> <sql>    HeldFree (the script's statement is gone after it)
 *   closecursor                                    "closecursor rc=<SQLCloseCursor's SQLRETURN>" and
 * diagnostics rowsets <row set size> <sql>                   RowSets With "script2" the application declares
 * ODBC 2 and reads its statement errors with SQLError. */
int Script(const char* connectionString)
{
    SQLHENV environment = SQL_NULL_HENV;
    SQLHDBC connection = SQL_NULL_HDBC;
    SQLHSTMT statement = ConnectOrReport(connectionString, &environment, &connection);
    if (SQL_NULL_HSTMT == statement)
        return 1;
    static char line[1 << 16];
    while (NULL != fgets(line, sizeof line, stdin))
    {
        line[strcspn(line, "\n")] = '\0';
        char* rest = strchr(line, ' ');
        if (NULL != rest)
            *rest++ = '\0';
        else
            rest = line + strlen(line);
        if (0 == strcmp(line, "exec"))
        {
            const SQLRETURN rc = SQLExecDirect(statement, (SQLCHAR*)rest, SQL_NTS);
            printf("exec rc=%d\n", (int)rc);
            PrintDiagnostics(SQL_HANDLE_STMT, statement);
        }
        else if (0 == strcmp(line, "prepare"))
        {
            const SQLRETURN rc = SQLPrepare(statement, (SQLCHAR*)rest, SQL_NTS);
            printf("prepare rc=%d\n", (int)rc);
            PrintDiagnostics(SQL_HANDLE_STMT, statement);
        }
        else if (0 == strcmp(line, "execute"))
        {
            const SQLRETURN rc = SQLExecute(statement);
            printf("execute rc=%d\n", (int)rc);
            PrintDiagnostics(SQL_HANDLE_STMT, statement);
        }
        else if (0 == strcmp(line, "columns"))
            PrintColumns(statement);
        else if (0 == strcmp(line, "rows"))
            PrintRows(statement);
        else if (0 == strcmp(line, "rowcount"))
        {
            SQLLEN rows = 0;
            const SQLRETURN rc = SQLRowCount(statement, &rows);
            printf("rowcount %ld rc=%d\n", (long)rows, (int)rc);
        }
        else if (0 == strcmp(line, "more"))
            printf("more rc=%d\n", (int)SQLMoreResults(statement));
        else if (0 == strcmp(line, "close"))
            SQLFreeStmt(statement, SQL_CLOSE);
        else if (0 == strcmp(line, "closecursor"))
        {
            printf("closecursor rc=%d\n", (int)SQLCloseCursor(statement));
            PrintDiagnostics(SQL_HANDLE_STMT, statement);
        }
        else if (0 == strcmp(line, "bindparam"))
            BindValue(statement, rest);
        else if (0 == strcmp(line, "unbindparams"))
            SQLFreeStmt(statement, SQL_RESET_PARAMS);
        else if (0 == strcmp(line, "native"))
        {
            SQLCHAR text[4096] = {0};
            SQLINTEGER length = 0;
            const SQLRETURN rc =
                SQLNativeSql(connection, (SQLCHAR*)rest, SQL_NTS, text, sizeof text, &length);
            printf("native rc=%d length=%d %s\n", (int)rc, (int)length, (const char*)text);
        }
        else if (0 == strcmp(line, "dbmsver"))
        {
            SQLCHAR text[128] = {0};
            SQLSMALLINT length = 0;
            const SQLRETURN rc = SQLGetInfo(connection, SQL_DBMS_VER, text, sizeof text, &length);
            printf("dbmsver rc=%d %s\n", (int)rc, (const char*)text);
        }
        else if (0 == strcmp(line, "arrays"))
        {
            char kind[16] = {0};
            unsigned long size = 0;
            int used = 0;
            if (2 == sscanf(rest, "%15s %lu %n", kind, &size, &used))
                VolumeArrays(statement, 0 == strcmp(kind, "rows"), (SQLULEN)size, rest + used);
        }
        else if (0 == strcmp(line, "rowsetchanges"))
            RowSetChanges(connection, statement, rest);
        else if (0 == strcmp(line, "longtext"))
        {
            unsigned long length = 0;
            long chunk = 0;
            if (2 == sscanf(rest, "%lu %ld", &length, &chunk))
                LongText(statement, (size_t)length, (SQLLEN)chunk);
        }
        else if (0 == strcmp(line, "paramarray"))
        {
            unsigned long count = 0;
            int used = 0;
            if (1 == sscanf(rest, "%lu %n", &count, &used))
                ParameterArray(statement, (SQLULEN)count, rest + used);
        }
        else if (0 == strcmp(line, "asynccancel"))
            AsyncCancel(statement, rest);
        else if ((0 == strcmp(line, "setattr")) || (0 == strcmp(line, "setoption")))
        {
            long attribute = 0;
            unsigned long value = 0;
            if (2 != sscanf(rest, "%ld %lu", &attribute, &value))
                continue;
            const SQLRETURN rc = ('a' == line[3])
                                     ? SQLSetStmtAttr(statement, (SQLINTEGER)attribute, (SQLPOINTER)value, 0)
                                     : SQLSetStmtOption(statement, (SQLUSMALLINT)attribute, (SQLULEN)value);
            printf("%s rc=%d\n", line, (int)rc);
            PrintDiagnostics(SQL_HANDLE_STMT, statement);
        }
        else if (0 == strcmp(line, "getattr"))
        {
            SQLULEN value = 0;
            const SQLRETURN rc =
                SQLGetStmtAttr(statement, (SQLINTEGER)strtol(rest, NULL, 10), &value, 0, NULL);
            printf("getattr rc=%d value=%lu\n", (int)rc, (unsigned long)value);
            PrintDiagnostics(SQL_HANDLE_STMT, statement);
        }
        else if (0 == strcmp(line, "info"))
        {
            SQLUINTEGER value = 0;
            const SQLRETURN rc =
                SQLGetInfo(connection, (SQLUSMALLINT)strtol(rest, NULL, 10), &value, sizeof value, NULL);
            printf("info rc=%d value=%lu\n", (int)rc, (unsigned long)value);
        }
        else if (0 == strcmp(line, "scrolloptions"))
        {
            unsigned concurrency = 0;
            long keyset = 0;
            unsigned rows = 0;
            if (3 != sscanf(rest, "%u %ld %u", &concurrency, &keyset, &rows))
                continue;
            const SQLRETURN rc =
                SQLSetScrollOptions(statement, (SQLUSMALLINT)concurrency, (SQLLEN)keyset, (SQLUSMALLINT)rows);
            printf("scrolloptions rc=%d\n", (int)rc);
            PrintDiagnostics(SQL_HANDLE_STMT, statement);
        }
        else if (0 == strcmp(line, "extfetch"))
            ExtendedFetch(statement, (SQLULEN)strtoul(rest, NULL, 10));
        else if (0 == strcmp(line, "fetch"))
        {
            printf("fetch rc=%d\n", (int)SQLFetch(statement));
            PrintDiagnostics(SQL_HANDLE_STMT, statement);
        }
        else if ((0 == strcmp(line, "getdata")) || (0 == strcmp(line, "bindcol")))
        {
            unsigned column = 0;
            int cType = 0;
            long length = 0;
            if (3 != sscanf(rest, "%u %d %ld", &column, &cType, &length))
                continue;
            if ('g' == line[0])
                GetDataHex(statement, (SQLUSMALLINT)column, (SQLSMALLINT)cType, (SQLLEN)length);
            else
                SQLBindCol(statement, (SQLUSMALLINT)column, (SQLSMALLINT)cType, s_bound, (SQLLEN)length,
                           &s_boundIndicator);
        }
        else if (0 == strcmp(line, "fetchbound"))
            FetchBound(statement, (SQLLEN)strtol(rest, NULL, 10));
        else if (0 == strcmp(line, "describe"))
        {
            unsigned column = 0;
            int length = 0;
            if (2 == sscanf(rest, "%u %d", &column, &length))
                DescribeHex(statement, (SQLUSMALLINT)column, (SQLSMALLINT)length);
        }
        else if (0 == strcmp(line, "asyncfetch"))
            AsyncFetch(connection, rest);
        else if (0 == strcmp(line, "asyncdisconnect"))
            AsyncDisconnect(connection, rest);
        else if (0 == strcmp(line, "twoends"))
        {
            if (TwoEnds(connection, rest))
                statement = SQL_NULL_HSTMT;
        }
        else if (0 == strcmp(line, "cancelloop"))
            CancelLoop(connection, rest);
        else if (0 == strcmp(line, "asyncblocks"))
            AsyncBlocks(connection, rest);
        else if (0 == strcmp(line, "threadcancel"))
            ThreadCancel(statement, rest);
        else if (0 == strcmp(line, "heldcancel"))
            HeldCancel(statement, rest);
        else if (0 == strcmp(line, "stepcancel"))
            StepCancel(statement, rest);
        else if (0 == strcmp(line, "cancel"))
        {
            printf("cancel rc=%d\n", (int)IdleCancel(statement, 0 == strcmp(rest, "thread")));
            PrintDiagnostics(SQL_HANDLE_STMT, statement);
        }
        else if (0 == strcmp(line, "getdatacancel"))
            GetDataCancel(statement, rest);
        else if (0 == strcmp(line, "heldfree"))
        {
            if (HeldFree(connection, statement, rest))
                statement = SQL_NULL_HSTMT;
        }
        else if (0 == strcmp(line, "rowsets"))
            RowSets(statement, rest);
        else if ('\0' != line[0])
            printf("unknown %s\n", line);
    }
    Disconnect(environment, connection, statement);
    return 0;
}

/* The connection's attributes and SQLGetInfo answers that follow its state, one line each. */
static void PrintAnswers(SQLHDBC connection)
{
    static const struct
    {
        SQLUSMALLINT type;
        const char* name;
        int kind; /* 0 text, 2 16-bit, 4 32-bit */
    } INFO[] = {
        {SQL_DBMS_NAME, "SQL_DBMS_NAME", 0},
        {SQL_DBMS_VER, "SQL_DBMS_VER", 0},
        {SQL_DATA_SOURCE_READ_ONLY, "SQL_DATA_SOURCE_READ_ONLY", 0},
        {SQL_USER_NAME, "SQL_USER_NAME", 0},
        {SQL_CATALOG_NAME, "SQL_CATALOG_NAME", 0},
        {SQL_CATALOG_TERM, "SQL_CATALOG_TERM", 0},
        {SQL_SCHEMA_TERM, "SQL_SCHEMA_TERM", 0},
        {SQL_MULTIPLE_ACTIVE_TXN, "SQL_MULTIPLE_ACTIVE_TXN", 0},
        {SQL_TXN_CAPABLE, "SQL_TXN_CAPABLE", 2},
        {SQL_CURSOR_COMMIT_BEHAVIOR, "SQL_CURSOR_COMMIT_BEHAVIOR", 2},
        {SQL_CURSOR_ROLLBACK_BEHAVIOR, "SQL_CURSOR_ROLLBACK_BEHAVIOR", 2},
        {SQL_MAX_SCHEMA_NAME_LEN, "SQL_MAX_SCHEMA_NAME_LEN", 2},
        {SQL_CATALOG_USAGE, "SQL_CATALOG_USAGE", 4},
        {SQL_SCHEMA_USAGE, "SQL_SCHEMA_USAGE", 4},
        {SQL_DEFAULT_TXN_ISOLATION, "SQL_DEFAULT_TXN_ISOLATION", 4},
        {SQL_TXN_ISOLATION_OPTION, "SQL_TXN_ISOLATION_OPTION", 4},
        {SQL_CONVERT_FUNCTIONS, "SQL_CONVERT_FUNCTIONS", 4},
        {SQL_NUMERIC_FUNCTIONS, "SQL_NUMERIC_FUNCTIONS", 4},
        {SQL_STRING_FUNCTIONS, "SQL_STRING_FUNCTIONS", 4},
        {SQL_TIMEDATE_FUNCTIONS, "SQL_TIMEDATE_FUNCTIONS", 4},
        {SQL_CONVERT_BIT, "SQL_CONVERT_BIT", 4},
        {SQL_CONVERT_TINYINT, "SQL_CONVERT_TINYINT", 4},
        {SQL_CONVERT_SMALLINT, "SQL_CONVERT_SMALLINT", 4},
        {SQL_CONVERT_INTEGER, "SQL_CONVERT_INTEGER", 4},
        {SQL_CONVERT_BIGINT, "SQL_CONVERT_BIGINT", 4},
        {SQL_CONVERT_REAL, "SQL_CONVERT_REAL", 4},
        {SQL_CONVERT_DOUBLE, "SQL_CONVERT_DOUBLE", 4},
        {SQL_CONVERT_DECIMAL, "SQL_CONVERT_DECIMAL", 4},
        {SQL_CONVERT_WVARCHAR, "SQL_CONVERT_WVARCHAR", 4},
        {SQL_CONVERT_WCHAR, "SQL_CONVERT_WCHAR", 4},
        {SQL_CONVERT_VARBINARY, "SQL_CONVERT_VARBINARY", 4},
        {SQL_CONVERT_DATE, "SQL_CONVERT_DATE", 4},
        {SQL_CONVERT_TIME, "SQL_CONVERT_TIME", 4},
        {SQL_CONVERT_TIMESTAMP, "SQL_CONVERT_TIMESTAMP", 4},
        {SQL_CONVERT_INTERVAL_YEAR_MONTH, "SQL_CONVERT_INTERVAL_YEAR_MONTH", 4},
        {SQL_CONVERT_INTERVAL_DAY_TIME, "SQL_CONVERT_INTERVAL_DAY_TIME", 4},
        {SQL_CONVERT_VARCHAR, "SQL_CONVERT_VARCHAR", 4},
        {SQL_CONVERT_CHAR, "SQL_CONVERT_CHAR", 4},
        {SQL_CONVERT_LONGVARCHAR, "SQL_CONVERT_LONGVARCHAR", 4},
    };
    static const struct
    {
        SQLINTEGER attribute;
        const char* name;
    } ATTRIBUTES[] = {
        {SQL_ATTR_AUTOCOMMIT, "SQL_ATTR_AUTOCOMMIT"},
        {SQL_ATTR_TXN_ISOLATION, "SQL_ATTR_TXN_ISOLATION"},
        {SQL_ATTR_ACCESS_MODE, "SQL_ATTR_ACCESS_MODE"},
        {SQL_ATTR_AUTO_IPD, "SQL_ATTR_AUTO_IPD"},
    };
    char text[512];
    SQLSMALLINT textLength = 0;
    SQLINTEGER attributeLength = 0;
    SQLRETURN rc =
        SQLGetConnectAttr(connection, SQL_ATTR_CURRENT_CATALOG, text, sizeof(text), &attributeLength);
    if (SQL_SUCCEEDED(rc))
        printf("SQL_ATTR_CURRENT_CATALOG=%s\n", text);
    else
        printf("SQL_ATTR_CURRENT_CATALOG rc=%d\n", (int)rc);
    for (size_t i = 0; i < sizeof(ATTRIBUTES) / sizeof(ATTRIBUTES[0]); ++i)
    {
        SQLUINTEGER value = 0;
        rc = SQLGetConnectAttr(connection, ATTRIBUTES[i].attribute, &value, 0, NULL);
        if (SQL_SUCCEEDED(rc))
            printf("%s=%lu\n", ATTRIBUTES[i].name, (unsigned long)value);
        else
            printf("%s rc=%d\n", ATTRIBUTES[i].name, (int)rc);
    }
    for (size_t i = 0; i < sizeof(INFO) / sizeof(INFO[0]); ++i)
    {
        SQLUINTEGER number = 0;
        SQLUSMALLINT shortNumber = 0;
        if (0 == INFO[i].kind)
            rc = SQLGetInfo(connection, INFO[i].type, text, sizeof(text), &textLength);
        else if (2 == INFO[i].kind)
            rc = SQLGetInfo(connection, INFO[i].type, &shortNumber, sizeof(shortNumber), NULL);
        else
            rc = SQLGetInfo(connection, INFO[i].type, &number, sizeof(number), NULL);
        if (!SQL_SUCCEEDED(rc))
            printf("%s rc=%d\n", INFO[i].name, (int)rc);
        else if (0 == INFO[i].kind)
            printf("%s=%s\n", INFO[i].name, text);
        else
            printf("%s=%lu\n", INFO[i].name, (unsigned long)((2 == INFO[i].kind) ? shortNumber : number));
    }
}

int Steps(const char* connectionString, int count, char** steps)
{
    SQLHENV environment = SQL_NULL_HENV;
    SQLHDBC connection = SQL_NULL_HDBC;
    SQLHSTMT statement = ConnectOrReport(connectionString, &environment, &connection);
    if (SQL_NULL_HSTMT == statement)
        return 1;
    /* The reset refuses a connection with statements: each query gets a statement of its own. */
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    int failed = 0;
    for (int i = 0; i < count; ++i)
    {
        const char* step = steps[i];
        SQLRETURN rc = SQL_SUCCESS;
        printf("step %s\n", step);
        if (0 == strcmp(step, "answers"))
        {
            PrintAnswers(connection);
            continue;
        }
        if (0 == strcmp(step, "reset"))
            rc = SQLSetConnectAttr(connection, SQL_ATTR_RESET_CONNECTION,
                                   (SQLPOINTER)SQL_RESET_CONNECTION_YES, SQL_IS_UINTEGER);
        else if (0 == strncmp(step, "catalog:", 8))
            rc = SQLSetConnectAttr(connection, SQL_ATTR_CURRENT_CATALOG, (SQLPOINTER)(step + 8), SQL_NTS);
        else if (0 == strncmp(step, "attr:", 5))
        {
            char* end = NULL;
            const long attribute = strtol(step + 5, &end, 10);
            const unsigned long value = strtoul(end + 1, NULL, 10);
            rc = SQLSetConnectAttr(connection, (SQLINTEGER)attribute, (SQLPOINTER)(size_t)value,
                                   SQL_IS_UINTEGER);
        }
        else if (0 == strncmp(step, "sql:", 4))
        {
            SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement);
            rc = SQLExecDirect(statement, (SQLCHAR*)(step + 4), SQL_NTS);
            while (SQL_SUCCEEDED(rc) && SQL_SUCCEEDED(SQLFetch(statement)))
            {
            }
            if (!SQL_SUCCEEDED(rc))
                PrintDiagnostics(SQL_HANDLE_STMT, statement);
            SQLFreeHandle(SQL_HANDLE_STMT, statement);
        }
        else
        {
            fprintf(stderr, "unknown step %s\n", step);
            rc = SQL_ERROR;
        }
        printf("rc=%d\n", (int)rc);
        if (!SQL_SUCCEEDED(rc))
        {
            PrintDiagnostics(SQL_HANDLE_DBC, connection);
            failed = 1;
        }
    }
    SQLDisconnect(connection);
    SQLFreeHandle(SQL_HANDLE_DBC, connection);
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    return failed;
}

#define SESSION_COUNT 16

/* The connections of "sessions", each with one statement while it is connected. */
static struct
{
    SQLHDBC connection;
    SQLHSTMT statement;
} s_sessions[SESSION_COUNT];

/* "cancelexec": an execution on a thread of its own, cancelled from the session's thread. */
struct CancelledExecution
{
    SQLHSTMT statement;
    const char* text;
    SQLRETURN rc;
};

/* The text's SQLExecDirect; without a text, SQLExecute of the prepared statement; with the text "tables",
 * SQLTables of every table. */
static void* RunCancelledExecution(void* argument)
{
    struct CancelledExecution* execution = argument;
    if (NULL == execution->text)
        execution->rc = SQLExecute(execution->statement);
    else if (0 == strcmp(execution->text, "tables"))
        execution->rc = SQLTables(execution->statement, NULL, 0, NULL, 0, NULL, 0, NULL, 0);
    else
        execution->rc = SQLExecDirect(execution->statement, (SQLCHAR*)execution->text, SQL_NTS);
    return NULL;
}

/* Runs the commands of standard input, one a line, on up to 16 connections of one environment (ODBC 3.80);
 * each command but "threads" starts with the number of its connection:
 *   <n> connect               SQLDriverConnect with the connection string, and a statement
 *   <n> asyncconnect          SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE on, then SQLDriverConnect called until it
 * no longer answers SQL_STILL_EXECUTING, 300 calls at most ("calls=<count>" after the rc), and a statement
 *   <n> autocommit <0|1>      SQL_ATTR_AUTOCOMMIT
 *   <n> setattr <attr> <v>    SQLSetConnectAttr of an integer
 *   <n> getattr <attr>        "value=<SQLGetConnectAttr's integer>" after the rc
 *   <n> exec <sql>            SQLExecDirect, then PrintRows of a result
 *   <n> cancelexec <ms> <sql> SQLExecDirect on another thread, SQLCancel from this one <ms> after it began
 *   <n> cancelexecute <ms>    the same with SQLExecute of the prepared statement
 *   <n> canceltables <ms>     the same with SQLTables of every table
 *   <n> execute               SQLExecute of the prepared statement, then PrintRows of a result
 *   <n> envcommit | envrollback  SQLEndTran on the environment (the diagnostics: those of connection <n>)
 *   time <command>            the command, "ms=<its call's milliseconds>" after its rc
 *   <n> stmtattr <attr> <v>   SQLSetStmtAttr of an integer on the statement
 *   <n> prepare <sql>         SQLPrepare on the statement, which keeps it
 *   <n> tables                SQLTables of every table (its rows not read)
 *   <n> sleep <ms>            nothing for <ms> (the rc is 0)
 *   <n> commit | rollback     SQLEndTran on the connection
 *   <n> commitbeside <call>   SQLEndTran(SQL_COMMIT), then, before the connection's diagnostics are read, one
 * call another thread might make: "free" (SQLFreeHandle of a statement allocated before the commit), "alloc"
 * (SQLAllocHandle of a statement, then its free) or "getinfo" (SQLGetInfo); "<call>=<its SQLRETURN>" after
 * the rc <n> reset                 the statement freed, SQL_ATTR_RESET_CONNECTION, a new statement <n>
 * disconnect            the statement freed, SQLDisconnect, the connection freed when it succeeded threads
 * "threads=<the process's threads>" Each prints "<n> <command> rc=<SQLRETURN>" and the handle's diagnostics;
 * the connection calls are repeated while they answer SQL_STILL_EXECUTING. */
int Sessions(const char* connectionString)
{
    SQLHENV environment = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment)))
        return 1;
    SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3_80, 0);
    static char line[1 << 16];
    while (NULL != fgets(line, sizeof line, stdin))
    {
        line[strcspn(line, "\n")] = '\0';
        const int isTimed = (0 == strncmp(line, "time ", 5));
        if (isTimed)
            memmove(line, line + 5, strlen(line + 5) + 1);
        const long started = NowMs();
        if (0 == strcmp(line, "threads"))
        {
            printf("threads=%d\n", CountThreads());
            continue;
        }
        int number = 0;
        char command[32] = {0};
        int used = 0;
        if ((2 != sscanf(line, "%d %31s %n", &number, command, &used)) || (number < 0) ||
            (number >= SESSION_COUNT))
        {
            fprintf(stderr, "bad command %s\n", line);
            return 2;
        }
        const char* rest = line + used;
        SQLHDBC* connection = &s_sessions[number].connection;
        SQLHSTMT* statement = &s_sessions[number].statement;
        SQLRETURN rc = SQL_SUCCESS;
        SQLSMALLINT handleType = SQL_HANDLE_DBC;
        SQLHANDLE handle = *connection;
        char extra[64] = {0};
        if ((0 == strcmp(command, "connect")) || (0 == strcmp(command, "asyncconnect")))
        {
            SQLAllocHandle(SQL_HANDLE_DBC, environment, connection);
            handle = *connection;
            if ('a' == command[0])
                SQLSetConnectAttr(*connection, SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE,
                                  (SQLPOINTER)SQL_ASYNC_DBC_ENABLE_ON, SQL_IS_UINTEGER);
            int calls = 0;
            do
            {
                ++calls;
                rc = SQLDriverConnect(*connection, NULL, (SQLCHAR*)connectionString, SQL_NTS, NULL, 0, NULL,
                                      SQL_DRIVER_NOPROMPT);
            } while ((SQL_STILL_EXECUTING == rc) && (calls < 300));
            if ('a' == command[0])
                snprintf(extra, sizeof extra, " calls=%d", calls);
            if (SQL_SUCCEEDED(rc))
                SQLAllocHandle(SQL_HANDLE_STMT, *connection, statement);
        }
        else if (0 == strcmp(command, "autocommit"))
            rc = SQLSetConnectAttr(*connection, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)strtoul(rest, NULL, 10),
                                   SQL_IS_UINTEGER);
        else if (0 == strcmp(command, "setattr"))
        {
            char* end = NULL;
            const long attribute = strtol(rest, &end, 10);
            rc = SQLSetConnectAttr(*connection, (SQLINTEGER)attribute, (SQLPOINTER)strtoul(end, NULL, 10),
                                   SQL_IS_UINTEGER);
        }
        else if (0 == strcmp(command, "getattr"))
        {
            SQLULEN value = 0;
            rc = SQLGetConnectAttr(*connection, (SQLINTEGER)strtol(rest, NULL, 10), &value, sizeof value,
                                   NULL);
            snprintf(extra, sizeof extra, " value=%lu", (unsigned long)value);
        }
        else if ((0 == strcmp(command, "commit")) || (0 == strcmp(command, "rollback")))
            POLL(rc,
                 SQLEndTran(SQL_HANDLE_DBC, *connection, ('c' == command[0]) ? SQL_COMMIT : SQL_ROLLBACK));
        else if (0 == strcmp(command, "commitbeside"))
        {
            /* What another thread of the application may call between a commit and the reading of its
             * records, made here in between: a statement freed, one allocated, a function on the connection. */
            SQLHSTMT other = SQL_NULL_HSTMT;
            SQLAllocHandle(SQL_HANDLE_STMT, *connection, &other);
            rc = SQLEndTran(SQL_HANDLE_DBC, *connection, SQL_COMMIT);
            SQLRETURN besideRc = SQL_SUCCESS;
            if (0 == strcmp(rest, "free"))
            {
                besideRc = SQLFreeHandle(SQL_HANDLE_STMT, other);
                other = SQL_NULL_HSTMT;
            }
            else if (0 == strcmp(rest, "alloc"))
            {
                SQLHSTMT fresh = SQL_NULL_HSTMT;
                besideRc = SQLAllocHandle(SQL_HANDLE_STMT, *connection, &fresh);
                SQLFreeHandle(SQL_HANDLE_STMT, fresh);
            }
            else if (0 == strcmp(rest, "getinfo"))
            {
                char name[64];
                besideRc = SQLGetInfo(*connection, SQL_DBMS_NAME, name, sizeof name, NULL);
            }
            snprintf(extra, sizeof extra, " %s=%d", rest, (int)besideRc);
            if (SQL_NULL_HSTMT != other)
                SQLFreeHandle(SQL_HANDLE_STMT, other);
        }
        else if (0 == strcmp(command, "reset"))
        {
            SQLFreeHandle(SQL_HANDLE_STMT, *statement);
            *statement = SQL_NULL_HSTMT;
            rc = SQLSetConnectAttr(*connection, SQL_ATTR_RESET_CONNECTION,
                                   (SQLPOINTER)SQL_RESET_CONNECTION_YES, SQL_IS_UINTEGER);
            SQLAllocHandle(SQL_HANDLE_STMT, *connection, statement);
        }
        else if (0 == strcmp(command, "disconnect"))
        {
            SQLFreeHandle(SQL_HANDLE_STMT, *statement);
            *statement = SQL_NULL_HSTMT;
            POLL(rc, SQLDisconnect(*connection));
        }
        else if (0 == strcmp(command, "exec"))
        {
            handleType = SQL_HANDLE_STMT;
            handle = *statement;
            SQLFreeStmt(*statement, SQL_CLOSE);
            rc = SQLExecDirect(*statement, (SQLCHAR*)rest, SQL_NTS);
        }
        else if (0 == strcmp(command, "execute"))
        {
            handleType = SQL_HANDLE_STMT;
            handle = *statement;
            SQLFreeStmt(*statement, SQL_CLOSE);
            rc = SQLExecute(*statement);
        }
        else if ((0 == strcmp(command, "envcommit")) || (0 == strcmp(command, "envrollback")))
            rc = SQLEndTran(SQL_HANDLE_ENV, environment, ('c' == command[3]) ? SQL_COMMIT : SQL_ROLLBACK);
        else if ((0 == strcmp(command, "cancelexec")) || (0 == strcmp(command, "cancelexecute")) ||
                 (0 == strcmp(command, "canceltables")))
        {
            handleType = SQL_HANDLE_STMT;
            handle = *statement;
            char* text = NULL;
            const long milliseconds = strtol(rest, &text, 10);
            text += strspn(text, " ");
            const char* executed = text;
            if (0 == strcmp(command, "cancelexecute"))
                executed = NULL;
            else if (0 == strcmp(command, "canceltables"))
                executed = "tables";
            SQLFreeStmt(*statement, SQL_CLOSE);
            struct CancelledExecution execution = {*statement, executed, SQL_SUCCESS};
            pthread_t thread;
            pthread_create(&thread, NULL, RunCancelledExecution, &execution);
            usleep((useconds_t)milliseconds * 1000);
            SQLCancel(*statement);
            pthread_join(thread, NULL);
            rc = execution.rc;
        }
        else if (0 == strcmp(command, "stmtattr"))
        {
            handleType = SQL_HANDLE_STMT;
            handle = *statement;
            char* end = NULL;
            const long attribute = strtol(rest, &end, 10);
            rc = SQLSetStmtAttr(*statement, (SQLINTEGER)attribute, (SQLPOINTER)strtoul(end, NULL, 10),
                                SQL_IS_UINTEGER);
        }
        else if ((0 == strcmp(command, "prepare")) || (0 == strcmp(command, "tables")))
        {
            handleType = SQL_HANDLE_STMT;
            handle = *statement;
            SQLFreeStmt(*statement, SQL_CLOSE);
            rc = ('p' == command[0]) ? SQLPrepare(*statement, (SQLCHAR*)rest, SQL_NTS)
                                     : SQLTables(*statement, NULL, 0, NULL, 0, NULL, 0, NULL, 0);
        }
        else if (0 == strcmp(command, "sleep"))
            usleep((useconds_t)strtoul(rest, NULL, 10) * 1000);
        else
        {
            fprintf(stderr, "unknown command %s\n", command);
            return 2;
        }
        if (isTimed)
            snprintf(extra + strlen(extra), sizeof extra - strlen(extra), " ms=%ld", NowMs() - started);
        printf("%d %s rc=%d%s\n", number, command, (int)rc, extra);
        PrintDiagnostics(handleType, handle);
        if (((0 == strcmp(command, "exec")) || (0 == strcmp(command, "execute"))) && SQL_SUCCEEDED(rc))
        {
            SQLSMALLINT columns = 0;
            SQLNumResultCols(*statement, &columns);
            if (columns > 0)
                PrintRows(*statement);
        }
        if ((0 == strcmp(command, "disconnect")) && SQL_SUCCEEDED(rc))
        {
            SQLFreeHandle(SQL_HANDLE_DBC, *connection);
            *connection = SQL_NULL_HDBC;
        }
        else if (0 == strcmp(command, "disconnect"))
            SQLAllocHandle(SQL_HANDLE_STMT, *connection, statement);
    }
    for (int number = 0; number < SESSION_COUNT; ++number)
    {
        if (SQL_NULL_HDBC == s_sessions[number].connection)
            continue;
        if (SQL_NULL_HSTMT != s_sessions[number].statement)
            SQLFreeHandle(SQL_HANDLE_STMT, s_sessions[number].statement);
        SQLDisconnect(s_sessions[number].connection);
        SQLFreeHandle(SQL_HANDLE_DBC, s_sessions[number].connection);
    }
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    return 0;
}
