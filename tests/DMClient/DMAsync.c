/* Asynchronous calls: polled executions, fetches, SQLMoreResults and SQLDescribeCol, their cancels and
 * the disconnect beside them. */
#include "DMClient.h"

/* Runs the query asynchronously while the latch file exists (the test driver holds Execute as long as it is
 * there, see its switch ExecuteLatchFile): a call, a call once Execute is held, then the calls until the
 * execution completes, and the first column of each row ("row <text>"). */
int Async(const char* connectionString, const char* latchFile, const char* query)
{
    SQLHENV environment = SQL_NULL_HENV;
    SQLHDBC connection = SQL_NULL_HDBC;
    SQLHSTMT statement = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment)))
        return 1;
    SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
    SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection);
    SQLRETURN rc = SQLDriverConnect(connection, NULL, (SQLCHAR*)connectionString, SQL_NTS, NULL, 0, NULL,
                                    SQL_DRIVER_NOPROMPT);
    printf("SQLDriverConnect rc=%d\n", (int)rc);
    if (!SQL_SUCCEEDED(rc) || !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement)))
        return 1;
    rc = SQLSetStmtAttr(statement, SQL_ATTR_ASYNC_ENABLE, (SQLPOINTER)SQL_ASYNC_ENABLE_ON, 0);
    printf("SQLSetStmtAttr rc=%d\n", (int)rc);

    FILE* latch = fopen(latchFile, "w");
    if (NULL == latch)
        return 1;
    fclose(latch);
    char heldFile[4096];
    snprintf(heldFile, sizeof heldFile, "%s.held", latchFile);
    rc = SQLExecDirect(statement, (SQLCHAR*)query, SQL_NTS);
    printf("SQLExecDirect rc=%d\n", (int)rc);
    /* The driver creates the second file once Execute waits on the latch. */
    while ((SQL_STILL_EXECUTING == rc) && (0 != access(heldFile, F_OK)))
        usleep(1000);
    rc = SQLExecDirect(statement, (SQLCHAR*)query, SQL_NTS);
    printf("SQLExecDirect rc=%d\n", (int)rc);
    unlink(latchFile);
    POLL(rc, SQLExecDirect(statement, (SQLCHAR*)query, SQL_NTS));
    printf("SQLExecDirect rc=%d\n", (int)rc);
    PrintDiagnostics(SQL_HANDLE_STMT, statement);
    for (;;)
    {
        POLL(rc, SQLFetch(statement));
        if (SQL_SUCCESS != rc)
            break;
        SQLCHAR text[64] = {0};
        SQLLEN length = 0;
        POLL(rc, SQLGetData(statement, 1, SQL_C_CHAR, text, sizeof text, &length));
        printf("row %s\n", (SQL_NULL_DATA == length) ? "NULL" : (const char*)text);
    }
    printf("SQLFetch rc=%d\n", (int)rc);
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    SQLDisconnect(connection);
    SQLFreeHandle(SQL_HANDLE_DBC, connection);
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    return 0;
}

/* A statement of its own on the connection, with SQL_ATTR_ASYNC_ENABLE on. */
static SQLHSTMT AsyncStatement(SQLHDBC connection)
{
    SQLHSTMT statement = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement);
    SQLSetStmtAttr(statement, SQL_ATTR_ASYNC_ENABLE, (SQLPOINTER)SQL_ASYNC_ENABLE_ON, 0);
    return statement;
}

/* Asynchronous execution cancelled while the server holds its answer: the first return code, SQLCancel's,
 * and the one the execution ends with, with its diagnostics. */
void AsyncCancel(struct ScriptLine* line)
{
    SQLHSTMT statement = *line->statement;
    const char* query = line->rest;
    SQLSetStmtAttr(statement, SQL_ATTR_ASYNC_ENABLE, (SQLPOINTER)SQL_ASYNC_ENABLE_ON, 0);
    const SQLRETURN first = SQLExecDirect(statement, (SQLCHAR*)query, SQL_NTS);
    usleep(300 * 1000);
    const SQLRETURN cancel = SQLCancel(statement);
    SQLRETURN rc = SQL_STILL_EXECUTING;
    int polls = 0;
    while ((SQL_STILL_EXECUTING == rc) && (polls < 10000))
    {
        rc = SQLExecDirect(statement, (SQLCHAR*)query, SQL_NTS);
        ++polls;
        if (SQL_STILL_EXECUTING == rc)
            usleep(1000);
    }
    printf("async first=%d cancel=%d end=%d\n", (int)first, (int)cancel, (int)rc);
    PrintDiagnostics(SQL_HANDLE_STMT, statement);
    SQLFreeStmt(statement, SQL_CLOSE);
    SQLSetStmtAttr(statement, SQL_ATTR_ASYNC_ENABLE, (SQLPOINTER)SQL_ASYNC_ENABLE_OFF, 0);
}

/* On a statement of its own: the query executed and fetched to its end asynchronously, then the statement
 * closed and freed: "asyncfetch exec=<SQLRETURN> rows=<rows> waits=<fetches that first answered
 * SQL_STILL_EXECUTING> end=<last fetch's SQLRETURN> close=<SQLFreeStmt's> free=<SQLFreeHandle's>". */
void AsyncFetch(struct ScriptLine* line)
{
    SQLHDBC connection = *line->connection;
    const char* query = line->rest;
    SQLHSTMT statement = AsyncStatement(connection);
    SQLRETURN exec;
    POLL(exec, SQLExecDirect(statement, (SQLCHAR*)query, SQL_NTS));
    long rows = 0;
    long waits = 0;
    SQLRETURN rc;
    for (;;)
    {
        rc = SQLFetch(statement);
        if (SQL_STILL_EXECUTING == rc)
            ++waits;
        while (SQL_STILL_EXECUTING == rc)
            rc = SQLFetch(statement);
        if (!SQL_SUCCEEDED(rc))
            break;
        ++rows;
    }
    const SQLRETURN close = SQLFreeStmt(statement, SQL_CLOSE);
    if (!SQL_SUCCEEDED(close))
        PrintDiagnostics(SQL_HANDLE_STMT, statement);
    const SQLRETURN freed = SQLFreeHandle(SQL_HANDLE_STMT, statement);
    printf("asyncfetch exec=%d rows=%ld waits=%ld end=%d close=%d free=%d\n", (int)exec, rows, waits, (int)rc,
           (int)close, (int)freed);
}

/* Polls an asynchronous call to its end; after 30 s "<name> hang" and the program ends. */
#define POLL_BOUNDED(name, result, call)                                                                     \
    do                                                                                                       \
    {                                                                                                        \
        const long pollStart = NowMs();                                                                      \
        while (SQL_STILL_EXECUTING == ((result) = (call)))                                                   \
        {                                                                                                    \
            if (NowMs() - pollStart > 30000)                                                                 \
            {                                                                                                \
                printf("%s hang\n", (name));                                                                 \
                fflush(stdout);                                                                              \
                _exit(3);                                                                                    \
            }                                                                                                \
        }                                                                                                    \
    } while (0)

/* "<row array size> <now|waiting> <page delay in ms> <sql>": on a statement of its own, the query's first
 * column (a bigint) fetched asynchronously by SQLFetchScroll in row arrays of that size until a fetch fails
 * or finds no data. Every fetch that answers SQL_STILL_EXECUTING is cancelled once, at once ("now") or a
 * third of the page delay later, while it waits for the page ("waiting"); the fetch after a cancelled one
 * is not cancelled. Before each fetch the rows-fetched cell holds 99999. Prints "asyncblocks
 * cancelled=<fetches that failed with HY008> written=<those that set rows fetched to 0> end=<the last
 * fetch's SQLRETURN> state=<its SQLSTATE or -> values=<the delivered values, comma-separated>". */
void AsyncBlocks(struct ScriptLine* line)
{
    SQLHDBC connection = *line->connection;
    const char* rest = line->rest;
    unsigned arraySize = 0;
    char mode[8] = {0};
    int delay = 0;
    int consumed = 0;
    if ((3 != sscanf(rest, "%u %7s %d %n", &arraySize, mode, &delay, &consumed)) || (0 == arraySize) ||
        (arraySize > 64))
        return;
    const int isWaiting = (0 == strcmp(mode, "waiting"));
    SQLHSTMT statement = AsyncStatement(connection);
    SQLBIGINT values[64];
    SQLLEN indicators[64];
    SQLUSMALLINT status[64];
    SQLULEN fetched = 0;
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, (SQLPOINTER)(uintptr_t)arraySize, 0);
    SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_STATUS_PTR, status, 0);
    SQLBindCol(statement, 1, SQL_C_SBIGINT, values, sizeof values[0], indicators);
    SQLRETURN rc;
    POLL_BOUNDED("asyncblocks", rc, SQLExecDirect(statement, (SQLCHAR*)(rest + consumed), SQL_NTS));
    static char text[1 << 16];
    size_t used = 0;
    text[0] = '\0';
    int cancelled = 0;
    int written = 0;
    int isCancelDue = 1;
    char state[6] = "-";
    while (SQL_SUCCEEDED(rc))
    {
        fetched = 99999;
        rc = SQLFetchScroll(statement, SQL_FETCH_NEXT, 0);
        int isCancelled = 0;
        if ((SQL_STILL_EXECUTING == rc) && isCancelDue)
        {
            if (isWaiting)
                usleep((useconds_t)delay * 1000 / 3);
            SQLCancel(statement);
            isCancelled = 1;
        }
        if (SQL_STILL_EXECUTING == rc)
            POLL_BOUNDED("asyncblocks", rc, SQLFetchScroll(statement, SQL_FETCH_NEXT, 0));
        FirstState(statement, state);
        if ((SQL_ERROR == rc) && isCancelled && (0 == strcmp(state, "HY008")))
        {
            ++cancelled;
            written += (0 == fetched) ? 1 : 0;
            isCancelDue = 0;
            rc = SQL_SUCCESS;
            continue;
        }
        isCancelDue = 1;
        if (!SQL_SUCCEEDED(rc))
            break;
        for (SQLULEN row = 0; (row < fetched) && (row < arraySize); ++row)
        {
            if ((SQL_ROW_SUCCESS != status[row]) || (used + 32 > sizeof text))
                break;
            used += (size_t)snprintf(text + used, sizeof text - used, "%s%lld", (0 == used) ? "" : ",",
                                     (long long)values[row]);
        }
    }
    printf("asyncblocks cancelled=%d written=%d end=%d state=%s values=%s\n", cancelled, written, (int)rc,
           (SQL_NO_DATA == rc) ? "-" : state, text);
    SQLRETURN close;
    POLL_BOUNDED("asyncblocks", close, SQLFreeStmt(statement, SQL_CLOSE));
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
}

/* On a statement of its own: the query started asynchronously, SQLDisconnect tried while it runs, and then
 * the execution polled to its end: "disconnect rc=<SQLRETURN>" with the connection's diagnostics, then
 * "execution rc=<SQLRETURN> records=<count>" with the statement's. */
void AsyncDisconnect(struct ScriptLine* line)
{
    SQLHDBC connection = *line->connection;
    const char* query = line->rest;
    SQLHSTMT statement = AsyncStatement(connection);
    SQLRETURN rc = SQLExecDirect(statement, (SQLCHAR*)query, SQL_NTS);
    const SQLRETURN disconnect = SQLDisconnect(connection);
    printf("disconnect rc=%d\n", (int)disconnect);
    PrintDiagnostics(SQL_HANDLE_DBC, connection);
    while (SQL_STILL_EXECUTING == rc)
        rc = SQLExecDirect(statement, (SQLCHAR*)query, SQL_NTS);
    SQLSMALLINT records = 0;
    SQLGetDiagField(SQL_HANDLE_STMT, statement, 0, SQL_DIAG_NUMBER, &records, 0, NULL);
    printf("execution rc=%d records=%d\n", (int)rc, (int)records);
    PrintDiagnostics(SQL_HANDLE_STMT, statement);
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
}

/* ---- Asynchronous SQLMoreResults after an INSERT */

/* Calls an asynchronous function until it stops answering SQL_STILL_EXECUTING (at most 30 s). */
#define VELMO_POLL(rc_, call_)                                                                               \
    do                                                                                                       \
    {                                                                                                        \
        const long pollUntil_ = NowMs() + 30000;                                                             \
        while ((SQL_STILL_EXECUTING == ((rc_) = (call_))) && (NowMs() < pollUntil_))                         \
            usleep(1000);                                                                                    \
    } while (0)

/* "<table> <rounds>": in manual-commit mode, each round allocates a statement with SQL_ATTR_ASYNC_ENABLE
 * on, prepares and executes "INSERT INTO <table> VALUES (<round>)" (polled to their ends), calls
 * SQLMoreResults (polled while it answers SQL_STILL_EXECUTING), frees the statement and commits. Then another
 * connection reads the table. Prints, per round that did not go as ODBC has it, "round <n> <call>
 * rc=<SQLRETURN> <SQLSTATE>", then "asyncmore rounds=<n> moreresults=<SQLRETURNs of the first calls, as a
 * set> failed=<rounds with a failed call> committed=<rows the other connection read>". */
int AsyncMoreResults(const char* connectionString, const char* table, long rounds)
{
    SQLHENV environment = SQL_NULL_HENV;
    SQLHDBC connection = SQL_NULL_HDBC;
    SQLHSTMT first = ConnectOrReport(connectionString, &environment, &connection);
    if (SQL_NULL_HSTMT == first)
        return 1;
    SQLFreeHandle(SQL_HANDLE_STMT, first);
    SQLSetConnectAttr(connection, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_OFF, 0);
    int sawStill = 0;
    int sawNoData = 0;
    int sawOther = 0;
    long failed = 0;
    for (long round = 0; round < rounds; ++round)
    {
        SQLHSTMT statement = SQL_NULL_HSTMT;
        SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement);
        const char* call = "SQLAllocHandle";
        SQLSMALLINT handleType = SQL_HANDLE_DBC;
        SQLHANDLE handle = connection;
        char text[256];
        snprintf(text, sizeof text, "INSERT INTO %s VALUES (%ld)", table, round);
        if (SQL_SUCCEEDED(rc))
        {
            handleType = SQL_HANDLE_STMT;
            handle = statement;
            call = "SQLSetStmtAttr";
            rc = SQLSetStmtAttr(statement, SQL_ATTR_ASYNC_ENABLE, (SQLPOINTER)SQL_ASYNC_ENABLE_ON, 0);
        }
        if (SQL_SUCCEEDED(rc))
        {
            call = "SQLPrepare";
            VELMO_POLL(rc, SQLPrepare(statement, (SQLCHAR*)text, SQL_NTS));
        }
        if (SQL_SUCCEEDED(rc))
        {
            call = "SQLExecute";
            VELMO_POLL(rc, SQLExecute(statement));
        }
        if (SQL_SUCCEEDED(rc))
        {
            call = "SQLMoreResults";
            rc = SQLMoreResults(statement);
            sawStill |= (SQL_STILL_EXECUTING == rc);
            sawNoData |= (SQL_NO_DATA == rc);
            sawOther |= (SQL_STILL_EXECUTING != rc) && (SQL_NO_DATA != rc);
            if (SQL_STILL_EXECUTING == rc)
                VELMO_POLL(rc, SQLMoreResults(statement));
            if (SQL_NO_DATA == rc)
                rc = SQL_SUCCESS;
        }
        if (SQL_SUCCEEDED(rc))
        {
            call = "SQLFreeHandle";
            handleType = SQL_HANDLE_DBC;
            handle = connection;
            rc = SQLFreeHandle(SQL_HANDLE_STMT, statement);
            statement = SQL_NULL_HSTMT;
        }
        if (SQL_SUCCEEDED(rc))
        {
            call = "SQLEndTran";
            rc = SQLEndTran(SQL_HANDLE_DBC, connection, SQL_COMMIT);
        }
        if (!SQL_SUCCEEDED(rc))
        {
            SQLCHAR state[6] = "-";
            SQLCHAR message[300] = {0};
            SQLINTEGER native = 0;
            SQLSMALLINT length = 0;
            SQLGetDiagRec(handleType, handle, 1, state, &native, message, sizeof message, &length);
            printf("round %ld %s rc=%d %s %s\n", round, call, (int)rc, (const char*)state,
                   (const char*)message);
            ++failed;
            /* A statement unixODBC keeps in an asynchronous state cannot be freed: the connection's end
             * below frees it, if it can. */
            SQLEndTran(SQL_HANDLE_DBC, connection, SQL_ROLLBACK);
        }
    }
    SQLSetConnectAttr(connection, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_ON, 0);
    SQLDisconnect(connection);
    SQLFreeHandle(SQL_HANDLE_DBC, connection);
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    static long s_committed[1000];
    const long committed = ReadCommittedValues(connectionString, table, s_committed, 1000);
    printf("asyncmore rounds=%ld moreresults=%s%s%s failed=%ld committed=%ld\n", rounds,
           sawStill ? "[SQL_STILL_EXECUTING]" : "", sawNoData ? "[SQL_NO_DATA]" : "",
           sawOther ? "[other]" : "", failed, committed);
    return 0;
}

/* "<rounds>": with SQL_ATTR_ASYNC_ENABLE on, each describe function on a prepared query of the numbers below
 * a parameter, in each round: SQLPrepare (polled), then SQLDescribeParam; SQLExecute (polled), then
 * SQLDescribeCol or SQLColAttribute; SQLFetch (polled) to the end and SQLFreeHandle. Prints per function
 * "asyncdescribe <function> first=<the first answers of the function, as a set> rows=<rows of the last
 * round> free=<rounds whose SQLFreeHandle failed>", and any failed fetch as "<function> fetch rc=<SQLRETURN>
 * <SQLSTATE>". */
int AsyncDescribe(const char* connectionString, long rounds)
{
    SQLHENV environment = SQL_NULL_HENV;
    SQLHDBC connection = SQL_NULL_HDBC;
    SQLHSTMT first = ConnectOrReport(connectionString, &environment, &connection);
    if (SQL_NULL_HSTMT == first)
        return 1;
    SQLFreeHandle(SQL_HANDLE_STMT, first);
    static const char* const functions[] = {"describeparam", "describecol", "colattribute"};
    for (int function = 0; function < 3; ++function)
    {
        int sawStill = 0;
        int sawSuccess = 0;
        int sawOther = 0;
        long rows = 0;
        long freeFailures = 0;
        for (long round = 0; round < rounds; ++round)
        {
            SQLHSTMT statement = AsyncStatement(connection);
            SQLRETURN rc;
            VELMO_POLL(rc, SQLPrepare(statement, (SQLCHAR*)"SELECT n FROM memory.default.numbers WHERE n < ?",
                                      SQL_NTS));
            SQLINTEGER parameter = 3;
            SQLLEN noIndicator = 0;
            SQLBindParameter(statement, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &parameter, 0,
                             &noIndicator);
            SQLSMALLINT type = 0;
            SQLULEN size = 0;
            SQLSMALLINT digits = 0;
            SQLSMALLINT nullable = 0;
            SQLCHAR name[64];
            SQLSMALLINT nameLength = 0;
            SQLLEN numeric = 0;
            SQLRETURN answer = SQL_SUCCESS;
            /* The function's call; an application polls it to its end through the same function. */
            for (int call = 0; (0 == call) || (SQL_STILL_EXECUTING == answer); ++call)
            {
                if (0 != call)
                    usleep(1000);
                if ((0 == call) && (0 != function))
                    VELMO_POLL(rc, SQLExecute(statement));
                if (0 == function)
                    answer = SQLDescribeParam(statement, 1, &type, &size, &digits, &nullable);
                else if (1 == function)
                    answer = SQLDescribeCol(statement, 1, name, sizeof name, &nameLength, &type, &size,
                                            &digits, &nullable);
                else
                    answer = SQLColAttribute(statement, 1, SQL_DESC_TYPE, NULL, 0, NULL, &numeric);
                if (0 == call)
                {
                    sawStill |= (SQL_STILL_EXECUTING == answer);
                    sawSuccess |= (SQL_SUCCESS == answer);
                    sawOther |= (SQL_STILL_EXECUTING != answer) && (SQL_SUCCESS != answer);
                }
                if (call > 30000)
                    break;
            }
            if (0 == function)
                VELMO_POLL(rc, SQLExecute(statement));
            rows = 0;
            for (;;)
            {
                VELMO_POLL(rc, SQLFetch(statement));
                if (SQL_NO_DATA == rc)
                    break;
                if (!SQL_SUCCEEDED(rc))
                {
                    SQLCHAR state[6] = "-";
                    SQLINTEGER native = 0;
                    SQLSMALLINT length = 0;
                    SQLCHAR message[300] = {0};
                    SQLGetDiagRec(SQL_HANDLE_STMT, statement, 1, state, &native, message, sizeof message,
                                  &length);
                    printf("%s fetch rc=%d %s\n", functions[function], (int)rc, (const char*)state);
                    break;
                }
                ++rows;
            }
            if (!SQL_SUCCEEDED(SQLFreeHandle(SQL_HANDLE_STMT, statement)))
                ++freeFailures;
        }
        printf("asyncdescribe %s first=%s%s%s rows=%ld free=%ld\n", functions[function],
               sawStill ? "[SQL_STILL_EXECUTING]" : "", sawSuccess ? "[SQL_SUCCESS]" : "",
               sawOther ? "[other]" : "", rows, freeFailures);
    }
    SQLDisconnect(connection);
    SQLFreeHandle(SQL_HANDLE_DBC, connection);
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    return 0;
}
#undef VELMO_POLL
