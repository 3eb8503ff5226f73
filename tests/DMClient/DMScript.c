/* The script of commands on one connection and the sessions of several connections of one environment, read
 * from one table of commands, and the steps of a connection. */
#include "DMClient.h"

/* ---- The commands, one table for "script" and "sessions" */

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

/* "<command> rc=<SQLRETURN>" and the statement's records: what most of the script's calls print. */
static void PrintStatementCall(const struct ScriptLine* line, SQLRETURN rc)
{
    printf("%s rc=%d\n", line->command, (int)rc);
    PrintDiagnostics(SQL_HANDLE_STMT, *line->statement);
}

/* ---- The commands of "script" (one connection, one statement) */

static void ScriptExec(struct ScriptLine* line)
{
    PrintStatementCall(line, SQLExecDirect(*line->statement, (SQLCHAR*)line->rest, SQL_NTS));
}

static void ScriptPrepare(struct ScriptLine* line)
{
    PrintStatementCall(line, SQLPrepare(*line->statement, (SQLCHAR*)line->rest, SQL_NTS));
}

static void ScriptExecute(struct ScriptLine* line)
{
    PrintStatementCall(line, SQLExecute(*line->statement));
}

static void ScriptRows(struct ScriptLine* line)
{
    PrintRows(*line->statement);
}

static void ScriptRowCount(struct ScriptLine* line)
{
    SQLLEN rows = 0;
    const SQLRETURN rc = SQLRowCount(*line->statement, &rows);
    printf("rowcount %ld rc=%d\n", (long)rows, (int)rc);
}

static void ScriptMore(struct ScriptLine* line)
{
    printf("more rc=%d\n", (int)SQLMoreResults(*line->statement));
}

static void ScriptClose(struct ScriptLine* line)
{
    SQLFreeStmt(*line->statement, SQL_CLOSE);
}

static void ScriptCloseCursor(struct ScriptLine* line)
{
    PrintStatementCall(line, SQLCloseCursor(*line->statement));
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

/* "<n> <slong|sbigint|ubigint|char> <SQL type code> <value>": binds parameter n (1 to 8) to the value; a char
 * value may hold \0 for a NUL. */
static void ScriptBindParameter(struct ScriptLine* line)
{
    SQLHSTMT statement = *line->statement;
    unsigned number = 0;
    char kind[16] = {0};
    int sqlType = 0;
    int used = 0;
    if ((3 != sscanf(line->rest, "%u %15s %d %n", &number, kind, &sqlType, &used)) || (number < 1) ||
        (number > 8))
    {
        printf("bindparam bad arguments\n");
        return;
    }
    const char* text = line->rest + used;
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

static void ScriptUnbindParameters(struct ScriptLine* line)
{
    SQLFreeStmt(*line->statement, SQL_RESET_PARAMS);
}

static void ScriptNativeSql(struct ScriptLine* line)
{
    SQLCHAR text[4096] = {0};
    SQLINTEGER length = 0;
    const SQLRETURN rc =
        SQLNativeSql(*line->connection, (SQLCHAR*)line->rest, SQL_NTS, text, sizeof text, &length);
    printf("native rc=%d length=%d %s\n", (int)rc, (int)length, (const char*)text);
}

static void ScriptDbmsVersion(struct ScriptLine* line)
{
    SQLCHAR text[128] = {0};
    SQLSMALLINT length = 0;
    const SQLRETURN rc = SQLGetInfo(*line->connection, SQL_DBMS_VER, text, sizeof text, &length);
    printf("dbmsver rc=%d %s\n", (int)rc, (const char*)text);
}

/* "setattr" and "setoption": "<attribute> <value>", an integer. */
static void ScriptSetAttribute(struct ScriptLine* line)
{
    long attribute = 0;
    unsigned long value = 0;
    if (2 != sscanf(line->rest, "%ld %lu", &attribute, &value))
        return;
    PrintStatementCall(line,
                       (0 == strcmp(line->command, "setattr"))
                           ? SQLSetStmtAttr(*line->statement, (SQLINTEGER)attribute, (SQLPOINTER)value, 0)
                           : SQLSetStmtOption(*line->statement, (SQLUSMALLINT)attribute, (SQLULEN)value));
}

static void ScriptGetAttribute(struct ScriptLine* line)
{
    SQLULEN value = 0;
    const SQLRETURN rc =
        SQLGetStmtAttr(*line->statement, (SQLINTEGER)strtol(line->rest, NULL, 10), &value, 0, NULL);
    printf("getattr rc=%d value=%lu\n", (int)rc, (unsigned long)value);
    PrintDiagnostics(SQL_HANDLE_STMT, *line->statement);
}

static void ScriptInfo(struct ScriptLine* line)
{
    SQLUINTEGER value = 0;
    const SQLRETURN rc =
        SQLGetInfo(*line->connection, (SQLUSMALLINT)strtol(line->rest, NULL, 10), &value, sizeof value, NULL);
    printf("info rc=%d value=%lu\n", (int)rc, (unsigned long)value);
}

static void ScriptScrollOptions(struct ScriptLine* line)
{
    unsigned concurrency = 0;
    long keyset = 0;
    unsigned rows = 0;
    if (3 != sscanf(line->rest, "%u %ld %u", &concurrency, &keyset, &rows))
        return;
    PrintStatementCall(line, SQLSetScrollOptions(*line->statement, (SQLUSMALLINT)concurrency, (SQLLEN)keyset,
                                                 (SQLUSMALLINT)rows));
}

static void ScriptFetch(struct ScriptLine* line)
{
    PrintStatementCall(line, SQLFetch(*line->statement));
}

static void ScriptCancel(struct ScriptLine* line)
{
    PrintStatementCall(line, IdleCancel(*line->statement, 0 == strcmp(line->rest, "thread")));
}

/* ---- The commands of "sessions" (up to SESSION_COUNT connections of one environment) */

#define SESSION_COUNT 16

/* The connections of "sessions", each with one statement while it is connected. */
static struct
{
    SQLHDBC connection;
    SQLHSTMT statement;
} s_sessions[SESSION_COUNT];

/* The line's call is on the statement: its records follow the line. */
static SQLHSTMT OnStatement(struct ScriptLine* line)
{
    line->handleType = SQL_HANDLE_STMT;
    line->handle = *line->statement;
    return *line->statement;
}

static void SessionConnect(struct ScriptLine* line)
{
    const int isAsync = (0 == strcmp(line->command, "asyncconnect"));
    SQLAllocHandle(SQL_HANDLE_DBC, line->environment, line->connection);
    line->handle = *line->connection;
    if (isAsync)
        SQLSetConnectAttr(*line->connection, SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE,
                          (SQLPOINTER)SQL_ASYNC_DBC_ENABLE_ON, SQL_IS_UINTEGER);
    int calls = 0;
    do
    {
        ++calls;
        line->rc = SQLDriverConnect(*line->connection, NULL, (SQLCHAR*)line->connectionString, SQL_NTS, NULL,
                                    0, NULL, SQL_DRIVER_NOPROMPT);
    } while ((SQL_STILL_EXECUTING == line->rc) && (calls < 300));
    if (isAsync)
        snprintf(line->extra, sizeof line->extra, " calls=%d", calls);
    if (SQL_SUCCEEDED(line->rc))
        SQLAllocHandle(SQL_HANDLE_STMT, *line->connection, line->statement);
}

static void SessionAutocommit(struct ScriptLine* line)
{
    line->rc = SQLSetConnectAttr(*line->connection, SQL_ATTR_AUTOCOMMIT,
                                 (SQLPOINTER)strtoul(line->rest, NULL, 10), SQL_IS_UINTEGER);
}

static void SessionSetAttribute(struct ScriptLine* line)
{
    char* end = NULL;
    const long attribute = strtol(line->rest, &end, 10);
    line->rc = SQLSetConnectAttr(*line->connection, (SQLINTEGER)attribute, (SQLPOINTER)strtoul(end, NULL, 10),
                                 SQL_IS_UINTEGER);
}

static void SessionGetAttribute(struct ScriptLine* line)
{
    SQLULEN value = 0;
    line->rc = SQLGetConnectAttr(*line->connection, (SQLINTEGER)strtol(line->rest, NULL, 10), &value,
                                 sizeof value, NULL);
    snprintf(line->extra, sizeof line->extra, " value=%lu", (unsigned long)value);
}

static void SessionEndTransaction(struct ScriptLine* line)
{
    POLL(line->rc, SQLEndTran(SQL_HANDLE_DBC, *line->connection,
                              (0 == strcmp(line->command, "commit")) ? SQL_COMMIT : SQL_ROLLBACK));
}

/* What another thread of the application may call between a commit and the reading of its records, made here
 * in between: a statement freed, one allocated, a function on the connection. */
static void SessionCommitBeside(struct ScriptLine* line)
{
    SQLHDBC connection = *line->connection;
    SQLHSTMT other = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, connection, &other);
    line->rc = SQLEndTran(SQL_HANDLE_DBC, connection, SQL_COMMIT);
    SQLRETURN besideRc = SQL_SUCCESS;
    if (0 == strcmp(line->rest, "free"))
    {
        besideRc = SQLFreeHandle(SQL_HANDLE_STMT, other);
        other = SQL_NULL_HSTMT;
    }
    else if (0 == strcmp(line->rest, "alloc"))
    {
        SQLHSTMT fresh = SQL_NULL_HSTMT;
        besideRc = SQLAllocHandle(SQL_HANDLE_STMT, connection, &fresh);
        SQLFreeHandle(SQL_HANDLE_STMT, fresh);
    }
    else if (0 == strcmp(line->rest, "getinfo"))
    {
        char name[64];
        besideRc = SQLGetInfo(connection, SQL_DBMS_NAME, name, sizeof name, NULL);
    }
    snprintf(line->extra, sizeof line->extra, " %s=%d", line->rest, (int)besideRc);
    if (SQL_NULL_HSTMT != other)
        SQLFreeHandle(SQL_HANDLE_STMT, other);
}

static void SessionReset(struct ScriptLine* line)
{
    SQLFreeHandle(SQL_HANDLE_STMT, *line->statement);
    *line->statement = SQL_NULL_HSTMT;
    line->rc = SQLSetConnectAttr(*line->connection, SQL_ATTR_RESET_CONNECTION,
                                 (SQLPOINTER)SQL_RESET_CONNECTION_YES, SQL_IS_UINTEGER);
    SQLAllocHandle(SQL_HANDLE_STMT, *line->connection, line->statement);
}

/* Once the disconnect's line is printed: the connection freed when it ended, else a statement again. */
static void AfterDisconnect(struct ScriptLine* line)
{
    if (SQL_SUCCEEDED(line->rc))
    {
        SQLFreeHandle(SQL_HANDLE_DBC, *line->connection);
        *line->connection = SQL_NULL_HDBC;
    }
    else
        SQLAllocHandle(SQL_HANDLE_STMT, *line->connection, line->statement);
}

static void SessionDisconnect(struct ScriptLine* line)
{
    SQLFreeHandle(SQL_HANDLE_STMT, *line->statement);
    *line->statement = SQL_NULL_HSTMT;
    POLL(line->rc, SQLDisconnect(*line->connection));
    line->then = AfterDisconnect;
}

/* Once an execution's line is printed: the rows of its result, when it succeeded with one. */
static void AfterExecution(struct ScriptLine* line)
{
    SQLSMALLINT columns = 0;
    if (SQL_SUCCEEDED(line->rc) && SQL_SUCCEEDED(SQLNumResultCols(*line->statement, &columns)) &&
        (columns > 0))
        PrintRows(*line->statement);
}

static void SessionExec(struct ScriptLine* line)
{
    SQLHSTMT statement = OnStatement(line);
    SQLFreeStmt(statement, SQL_CLOSE);
    line->rc = SQLExecDirect(statement, (SQLCHAR*)line->rest, SQL_NTS);
    line->then = AfterExecution;
}

static void SessionExecute(struct ScriptLine* line)
{
    SQLHSTMT statement = OnStatement(line);
    SQLFreeStmt(statement, SQL_CLOSE);
    line->rc = SQLExecute(statement);
    line->then = AfterExecution;
}

static void SessionEnvironmentEnd(struct ScriptLine* line)
{
    line->rc = SQLEndTran(SQL_HANDLE_ENV, line->environment,
                          (0 == strcmp(line->command, "envcommit")) ? SQL_COMMIT : SQL_ROLLBACK);
}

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

/* "cancelexec", "cancelexecute", "canceltables": "<ms>[@<request log>@<mark>] [<sql>]". With a request log,
 * the <ms> count from when the log shows one more request holding <mark> than before the call began (the
 * server has the request whole), not from the call's start. */
static void SessionCancelledCall(struct ScriptLine* line)
{
    SQLHSTMT statement = OnStatement(line);
    char* text = NULL;
    const long milliseconds = strtol(line->rest, &text, 10);
    char logPath[4096] = {0};
    char mark[256] = {0};
    if ('@' == *text)
    {
        int consumed = 0;
        if (2 != sscanf(text, "@%4095[^@]@%255s%n", logPath, mark, &consumed))
            return;
        text += consumed;
    }
    text += strspn(text, " ");
    const char* executed = text;
    if (0 == strcmp(line->command, "cancelexecute"))
        executed = NULL;
    else if (0 == strcmp(line->command, "canceltables"))
        executed = "tables";
    SQLFreeStmt(statement, SQL_CLOSE);
    struct CancelledExecution execution = {statement, executed, SQL_SUCCESS};
    pthread_t thread;
    const int before = ('\0' == logPath[0]) ? 0 : CountLinesWith(logPath, mark);
    pthread_create(&thread, NULL, RunCancelledExecution, &execution);
    if ('\0' != logPath[0])
    {
        const long start = NowMs();
        while ((CountLinesWith(logPath, mark) <= before) && (NowMs() - start < 10000))
            usleep(5 * 1000);
    }
    usleep((useconds_t)milliseconds * 1000);
    SQLCancel(statement);
    pthread_join(thread, NULL);
    line->rc = execution.rc;
}

static void SessionStatementAttribute(struct ScriptLine* line)
{
    SQLHSTMT statement = OnStatement(line);
    char* end = NULL;
    const long attribute = strtol(line->rest, &end, 10);
    line->rc =
        SQLSetStmtAttr(statement, (SQLINTEGER)attribute, (SQLPOINTER)strtoul(end, NULL, 10), SQL_IS_UINTEGER);
}

static void SessionPrepare(struct ScriptLine* line)
{
    SQLHSTMT statement = OnStatement(line);
    SQLFreeStmt(statement, SQL_CLOSE);
    line->rc = SQLPrepare(statement, (SQLCHAR*)line->rest, SQL_NTS);
}

static void SessionTables(struct ScriptLine* line)
{
    SQLHSTMT statement = OnStatement(line);
    SQLFreeStmt(statement, SQL_CLOSE);
    line->rc = SQLTables(statement, NULL, 0, NULL, 0, NULL, 0, NULL, 0);
}

static void SessionSleep(struct ScriptLine* line)
{
    usleep((useconds_t)strtoul(line->rest, NULL, 10) * 1000);
}

static void SessionThreads(struct ScriptLine* line)
{
    (void)line;
    printf("threads=%d\n", CountThreads());
}

/* ---- The table */

/* Where a command is read: a line of "script", a numbered line of "sessions" ("<n> <command> ..."), or a line
 * of "sessions" without a number. */
enum ScriptMode
{
    IN_SCRIPT = 1,
    IN_SESSION = 2,
    IN_SESSIONS = 4
};

static const struct ScriptEntry
{
    const char* name;
    enum ScriptMode mode;
    ScriptCommand* run;
    const char* usage;
} SCRIPT_COMMANDS[] = {
    {"exec", IN_SCRIPT, ScriptExec, "exec <sql>: SQLExecDirect"},
    {"prepare", IN_SCRIPT, ScriptPrepare, "prepare <sql>: SQLPrepare"},
    {"execute", IN_SCRIPT, ScriptExecute, "execute: SQLExecute"},
    {"columns", IN_SCRIPT, PrintColumns, "columns: SQLNumResultCols and each column's SQLDescribeCol"},
    {"rows", IN_SCRIPT, ScriptRows, "rows: the rows of the result, \"row a|b|NULL\", then \"fetch rc=\""},
    {"rowcount", IN_SCRIPT, ScriptRowCount, "rowcount: \"rowcount <SQLRowCount> rc=<SQLRETURN>\""},
    {"more", IN_SCRIPT, ScriptMore, "more: \"more rc=<SQLMoreResults>\""},
    {"close", IN_SCRIPT, ScriptClose, "close: SQLFreeStmt(SQL_CLOSE)"},
    {"closecursor", IN_SCRIPT, ScriptCloseCursor, "closecursor: SQLCloseCursor"},
    {"bindparam", IN_SCRIPT, ScriptBindParameter,
     "bindparam <n> <slong|sbigint|ubigint|char> <SQL type> <value>: SQLBindParameter of parameter n (1 to "
     "8)"},
    {"unbindparams", IN_SCRIPT, ScriptUnbindParameters, "unbindparams: SQLFreeStmt(SQL_RESET_PARAMS)"},
    {"native", IN_SCRIPT, ScriptNativeSql, "native <sql>: \"native rc=<SQLRETURN> length=<length> <text>\""},
    {"dbmsver", IN_SCRIPT, ScriptDbmsVersion,
     "dbmsver: \"dbmsver rc=<SQLRETURN> <SQLGetInfo(SQL_DBMS_VER)>\""},
    {"arrays", IN_SCRIPT, VolumeArrays, "arrays <rows|columns> <row set size> <sql>: VolumeArrays"},
    {"rowsetchanges", IN_SCRIPT, RowSetChanges, "rowsetchanges <sql>: RowSetChanges"},
    {"longtext", IN_SCRIPT, LongText, "longtext <length> <chunk>: LongText"},
    {"paramarray", IN_SCRIPT, ParameterArray, "paramarray <count> <sql>: ParameterArray"},
    {"asynccancel", IN_SCRIPT, AsyncCancel, "asynccancel <sql>: AsyncCancel"},
    {"setattr", IN_SCRIPT, ScriptSetAttribute, "setattr <attribute> <value>: SQLSetStmtAttr of an integer"},
    {"setoption", IN_SCRIPT, ScriptSetAttribute, "setoption <option> <value>: SQLSetStmtOption"},
    {"getattr", IN_SCRIPT, ScriptGetAttribute,
     "getattr <attribute>: \"getattr rc=<SQLRETURN> value=<SQLGetStmtAttr's integer>\""},
    {"info", IN_SCRIPT, ScriptInfo,
     "info <type>: \"info rc=<SQLRETURN> value=<SQLGetInfo's 32-bit integer>\""},
    {"scrolloptions", IN_SCRIPT, ScriptScrollOptions,
     "scrolloptions <concurrency> <keyset> <rows>: SQLSetScrollOptions"},
    {"extfetch", IN_SCRIPT, ExtendedFetch, "extfetch <row set size>: ExtendedFetch"},
    {"fetch", IN_SCRIPT, ScriptFetch, "fetch: SQLFetch"},
    {"getdata", IN_SCRIPT, GetDataHex, "getdata <column> <C type> <length>: GetDataHex"},
    {"bindcol", IN_SCRIPT, BindColumn, "bindcol <column> <C type> <length>: BindColumn"},
    {"fetchbound", IN_SCRIPT, FetchBound, "fetchbound <length>: FetchBound"},
    {"describe", IN_SCRIPT, DescribeHex, "describe <column> <length>: DescribeHex"},
    {"asyncfetch", IN_SCRIPT, AsyncFetch, "asyncfetch <sql>: AsyncFetch"},
    {"asyncdisconnect", IN_SCRIPT, AsyncDisconnect, "asyncdisconnect <sql>: AsyncDisconnect"},
    {"twoends", IN_SCRIPT, TwoEnds, "twoends <close|cancel> <stay|disconnect> <sql A>|<sql B>: TwoEnds"},
    {"cancelloop", IN_SCRIPT, CancelLoop,
     "cancelloop <exec|fetch|tables|columns> <rounds> <sql or catalog> | execsent <rounds> <request log> "
     "<sql>: "
     "CancelLoop"},
    {"asyncblocks", IN_SCRIPT, AsyncBlocks,
     "asyncblocks <row array size> <now|waiting> <page delay ms> <sql>: AsyncBlocks"},
    {"threadcancel", IN_SCRIPT, ThreadCancel,
     "threadcancel <request log> <fetch|tables|columns> <sql or catalog> | <request log> "
     "<prepare|execdirect|execute> <request text> <sql>: ThreadCancel"},
    {"heldcancel", IN_SCRIPT, HeldCancel,
     "heldcancel <request log> <fetch|idle|idlethread> <sql>: HeldCancel"},
    {"stepcancel", IN_SCRIPT, StepCancel, "stepcancel <step> <prepare|execdirect> <sql>: StepCancel"},
    {"cancel", IN_SCRIPT, ScriptCancel,
     "cancel [thread]: SQLCancel with no call under way, on this thread or on a second one"},
    {"getdatacancel", IN_SCRIPT, GetDataCancel, "getdatacancel <latch file> <sql>: GetDataCancel"},
    {"heldfree", IN_SCRIPT, HeldFree,
     "heldfree <fetch|getdata> <latch file> <sql>: HeldFree (the statement is gone after it)"},
    {"rowsets", IN_SCRIPT, RowSets, "rowsets <row set size> <sql>: RowSets"},

    {"connect", IN_SESSION, SessionConnect,
     "<n> connect: SQLDriverConnect with the connection string, and a statement"},
    {"asyncconnect", IN_SESSION, SessionConnect,
     "<n> asyncconnect: SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE on, then SQLDriverConnect called until it no "
     "longer "
     "answers SQL_STILL_EXECUTING, 300 calls at most (\"calls=<count>\"), and a statement"},
    {"autocommit", IN_SESSION, SessionAutocommit, "<n> autocommit <0|1>: SQL_ATTR_AUTOCOMMIT"},
    {"setattr", IN_SESSION, SessionSetAttribute,
     "<n> setattr <attribute> <value>: SQLSetConnectAttr of an integer"},
    {"getattr", IN_SESSION, SessionGetAttribute,
     "<n> getattr <attribute>: \"value=<SQLGetConnectAttr's integer>\" after the rc"},
    {"exec", IN_SESSION, SessionExec, "<n> exec <sql>: SQLExecDirect, then the rows of a result"},
    {"execute", IN_SESSION, SessionExecute,
     "<n> execute: SQLExecute of the prepared statement, then the rows of a result"},
    {"cancelexec", IN_SESSION, SessionCancelledCall,
     "<n> cancelexec <ms>[@<request log>@<mark>] <sql>: SQLExecDirect on another thread, SQLCancel from "
     "this one <ms> after it began (or after the log shows one more request holding <mark>)"},
    {"cancelexecute", IN_SESSION, SessionCancelledCall,
     "<n> cancelexecute <ms>: the same with SQLExecute of the prepared statement"},
    {"canceltables", IN_SESSION, SessionCancelledCall,
     "<n> canceltables <ms>: the same with SQLTables of every table"},
    {"envcommit", IN_SESSION, SessionEnvironmentEnd,
     "<n> envcommit: SQLEndTran(SQL_COMMIT) on the environment (the records: those of connection <n>)"},
    {"envrollback", IN_SESSION, SessionEnvironmentEnd,
     "<n> envrollback: SQLEndTran(SQL_ROLLBACK) on the environment"},
    {"stmtattr", IN_SESSION, SessionStatementAttribute,
     "<n> stmtattr <attribute> <value>: SQLSetStmtAttr of an integer on the statement"},
    {"prepare", IN_SESSION, SessionPrepare, "<n> prepare <sql>: SQLPrepare on the statement, which keeps it"},
    {"tables", IN_SESSION, SessionTables, "<n> tables: SQLTables of every table (its rows not read)"},
    {"sleep", IN_SESSION, SessionSleep, "<n> sleep <ms>: nothing for <ms> (the rc is 0)"},
    {"commit", IN_SESSION, SessionEndTransaction, "<n> commit: SQLEndTran(SQL_COMMIT) on the connection"},
    {"rollback", IN_SESSION, SessionEndTransaction,
     "<n> rollback: SQLEndTran(SQL_ROLLBACK) on the connection"},
    {"commitbeside", IN_SESSION, SessionCommitBeside,
     "<n> commitbeside <free|alloc|getinfo>: SQLEndTran(SQL_COMMIT), then, before the records are read, a "
     "statement allocated before it freed, a statement allocated and freed, or SQLGetInfo "
     "(\"<call>=<SQLRETURN>\" "
     "after the rc)"},
    {"reset", IN_SESSION, SessionReset,
     "<n> reset: the statement freed, SQL_ATTR_RESET_CONNECTION, a new statement"},
    {"disconnect", IN_SESSION, SessionDisconnect,
     "<n> disconnect: the statement freed, SQLDisconnect, the connection freed when it succeeded"},
    {"threads", IN_SESSIONS, SessionThreads, "threads: \"threads=<the process's threads>\""},
};

/* The command of the name read in the mode, NULL when there is none. */
static const struct ScriptEntry* FindCommand(const char* name, enum ScriptMode mode)
{
    for (size_t i = 0; i < sizeof SCRIPT_COMMANDS / sizeof SCRIPT_COMMANDS[0]; ++i)
    {
        if ((mode == SCRIPT_COMMANDS[i].mode) && (0 == strcmp(name, SCRIPT_COMMANDS[i].name)))
            return &SCRIPT_COMMANDS[i];
    }
    return NULL;
}

/* The usage of every command read in the modes, to standard error. */
static void PrintUsage(int modes)
{
    for (size_t i = 0; i < sizeof SCRIPT_COMMANDS / sizeof SCRIPT_COMMANDS[0]; ++i)
    {
        if (0 != (modes & (int)SCRIPT_COMMANDS[i].mode))
            fprintf(stderr, "  %s\n", SCRIPT_COMMANDS[i].usage);
    }
}

/* Runs the commands of standard input, one a line, on one connection (the IN_SCRIPT commands of the table); a
 * line with no such command prints "unknown <word>". With "script2" the application declares ODBC 2 and reads
 * its statement errors with SQLError. */
int Script(const char* connectionString)
{
    SQLHENV environment = SQL_NULL_HENV;
    SQLHDBC connection = SQL_NULL_HDBC;
    SQLHSTMT statement = ConnectOrReport(connectionString, &environment, &connection);
    if (SQL_NULL_HSTMT == statement)
        return 1;
    int isUsagePrinted = 0;
    static char text[1 << 16];
    while (NULL != fgets(text, sizeof text, stdin))
    {
        text[strcspn(text, "\n")] = '\0';
        char* rest = strchr(text, ' ');
        if (NULL != rest)
            *rest++ = '\0';
        else
            rest = text + strlen(text);
        struct ScriptLine line = {.connectionString = connectionString,
                                  .environment = environment,
                                  .connection = &connection,
                                  .statement = &statement,
                                  .command = text,
                                  .rest = rest};
        const struct ScriptEntry* command = FindCommand(text, IN_SCRIPT);
        if (NULL != command)
            command->run(&line);
        else if ('\0' != text[0])
        {
            printf("unknown %s\n", text);
            if (!isUsagePrinted)
                PrintUsage(IN_SCRIPT);
            isUsagePrinted = 1;
        }
    }
    Disconnect(environment, connection, statement);
    return 0;
}

/* Runs the commands of standard input, one a line, on up to SESSION_COUNT connections of one environment
 * (ODBC 3.80): "<n> <command> ..." (the IN_SESSION commands of the table) on connection n, or an IN_SESSIONS
 * command alone; "time " before a line adds "ms=<its call's milliseconds>" after its rc. Each numbered
 * command prints "<n> <command> rc=<SQLRETURN>" and the handle's records; the connection calls are repeated
 * while they answer SQL_STILL_EXECUTING. A line with no such command ends the run with exit code 2. */
int Sessions(const char* connectionString)
{
    SQLHENV environment = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment)))
        return 1;
    SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3_80, 0);
    static char text[1 << 16];
    while (NULL != fgets(text, sizeof text, stdin))
    {
        text[strcspn(text, "\n")] = '\0';
        const int isTimed = (0 == strncmp(text, "time ", 5));
        if (isTimed)
            memmove(text, text + 5, strlen(text + 5) + 1);
        const long started = NowMs();
        const struct ScriptEntry* command = FindCommand(text, IN_SESSIONS);
        if (NULL != command)
        {
            struct ScriptLine line = {.connectionString = connectionString, .command = text, .rest = ""};
            command->run(&line);
            continue;
        }
        int number = 0;
        char name[32] = {0};
        int used = 0;
        if ((2 != sscanf(text, "%d %31s %n", &number, name, &used)) || (number < 0) ||
            (number >= SESSION_COUNT))
        {
            fprintf(stderr, "bad command %s\n", text);
            PrintUsage(IN_SESSION | IN_SESSIONS);
            return 2;
        }
        command = FindCommand(name, IN_SESSION);
        if (NULL == command)
        {
            fprintf(stderr, "unknown command %s\n", name);
            PrintUsage(IN_SESSION | IN_SESSIONS);
            return 2;
        }
        struct ScriptLine line = {.connectionString = connectionString,
                                  .environment = environment,
                                  .connection = &s_sessions[number].connection,
                                  .statement = &s_sessions[number].statement,
                                  .command = name,
                                  .rest = text + used,
                                  .rc = SQL_SUCCESS,
                                  .handleType = SQL_HANDLE_DBC,
                                  .handle = s_sessions[number].connection};
        command->run(&line);
        if (isTimed)
            snprintf(line.extra + strlen(line.extra), sizeof line.extra - strlen(line.extra), " ms=%ld",
                     NowMs() - started);
        printf("%d %s rc=%d%s\n", number, name, (int)line.rc, line.extra);
        PrintDiagnostics(line.handleType, line.handle);
        if (NULL != line.then)
            line.then(&line);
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

/* Connects and runs the steps in order: "sql:<text>" runs the text and fetches its rows, "catalog:<name>"
 * sets SQL_ATTR_CURRENT_CATALOG, "attr:<attribute>=<number>" sets an integer connection attribute, "reset"
 * sets SQL_ATTR_RESET_CONNECTION, "answers" prints the connection's attributes and SQLGetInfo answers that
 * its state decides, one "<name>=<value>" line each (PrintAnswers). */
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
