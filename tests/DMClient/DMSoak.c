/* Soaks: threads that connect, query, fetch and free over and over. */
#include "DMClient.h"

/* One thread of a soak: how many calls it made and the one it is in, which the watchdog reads. */
struct Soaker
{
    SQLHENV environment;
    const char* connectionString;
    const char* query;
    long expectedRows;
    long deadline;
    atomic_long calls;
    _Atomic(const char*) at;
    long cycles;
    long failures;
    char firstFailure[160];
    pthread_t thread;
};

/* Notes the call the thread is about to make. */
static void SoakAt(struct Soaker* soaker, const char* call)
{
    atomic_store(&soaker->at, call);
    atomic_fetch_add(&soaker->calls, 1);
}

static void SoakFailure(struct Soaker* soaker, const char* call, SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle)
{
    if (0 != soaker->failures++)
        return;
    SQLCHAR state[6] = "-";
    SQLINTEGER native = 0;
    SQLCHAR message[96] = {0};
    SQLSMALLINT length = 0;
    SQLGetDiagRec(type, handle, 1, state, &native, message, sizeof message, &length);
    snprintf(soaker->firstFailure, sizeof soaker->firstFailure, "%s rc=%d %s %s", call, (int)rc,
             (const char*)state, (const char*)message);
}

/* Runs the query on the statement and fetches its rows: every one when whole (they must be the rows
 * expected), else the first one only, which leaves the page worker reading the rest. */
static void SoakQuery(struct Soaker* soaker, SQLHSTMT statement, int isWhole)
{
    SoakAt(soaker, "SQLExecDirect");
    SQLRETURN rc = SQLExecDirect(statement, (SQLCHAR*)soaker->query, SQL_NTS);
    if (!SQL_SUCCEEDED(rc))
    {
        SoakFailure(soaker, "SQLExecDirect", rc, SQL_HANDLE_STMT, statement);
        return;
    }
    long rows = 0;
    for (;;)
    {
        SoakAt(soaker, "SQLFetch");
        rc = SQLFetch(statement);
        if (!SQL_SUCCEEDED(rc))
            break;
        ++rows;
        if (!isWhole)
            return;
    }
    if (SQL_NO_DATA != rc)
        SoakFailure(soaker, "SQLFetch", rc, SQL_HANDLE_STMT, statement);
    else if (rows != soaker->expectedRows)
    {
        char text[32];
        snprintf(text, sizeof text, "rows=%ld", rows);
        SoakFailure(soaker, text, rc, SQL_HANDLE_STMT, statement);
    }
}

/* One cycle on a connection of its own, by the cycle's number modulo 7: 0, the query read whole and the
 * statement freed; 1, its first row, then a second statement runs the query whole while the first one's page
 * worker reads, and both are freed; 2, its first row, then the disconnect with the statement still allocated
 * (the Driver Manager frees it); 3, its first row, then SQLCloseCursor and the statement freed; 4, in
 * manual-commit mode, its first row, then SQLEndTran(SQL_COMMIT), which closes the cursor; 5, SQLTables read
 * whole before the query's first row; 6, the query prepared with a parameter marker that a bound integer
 * answers, and its first row; 7, asynchronous execution and 500 rows fetched asynchronously. Then the
 * disconnect and the connection freed. */
static void SoakCycle(struct Soaker* soaker, SQLHENV environment)
{
    const int variant = (int)(soaker->cycles % 8);
    SQLHDBC connection = SQL_NULL_HDBC;
    SQLHSTMT statement = SQL_NULL_HSTMT;
    SoakAt(soaker, "SQLAllocHandle(DBC)");
    SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection);
    SoakAt(soaker, "SQLDriverConnect");
    SQLRETURN rc = SQLDriverConnect(connection, NULL, (SQLCHAR*)soaker->connectionString, SQL_NTS, NULL, 0, NULL,
                                    SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc))
    {
        SoakFailure(soaker, "SQLDriverConnect", rc, SQL_HANDLE_DBC, connection);
        SoakAt(soaker, "SQLFreeHandle(DBC)");
        SQLFreeHandle(SQL_HANDLE_DBC, connection);
        return;
    }
    SoakAt(soaker, "SQLAllocHandle(STMT)");
    SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement);
    if (4 == variant)
    {
        SoakAt(soaker, "SQLSetConnectAttr");
        SQLSetConnectAttr(connection, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_OFF, 0);
    }
    if (5 == variant)
    {
        SoakAt(soaker, "SQLTables");
        rc = SQLTables(statement, (SQLCHAR*)"tpch", SQL_NTS, NULL, 0, NULL, 0, NULL, 0);
        for (SoakAt(soaker, "SQLFetch"); SQL_SUCCEEDED(rc); SoakAt(soaker, "SQLFetch"))
            rc = SQLFetch(statement);
        if (SQL_NO_DATA != rc)
            SoakFailure(soaker, "SQLTables", rc, SQL_HANDLE_STMT, statement);
        SQLFreeStmt(statement, SQL_CLOSE);
    }
    if (7 == variant)
    {
        /* Asynchronous: the execution and the fetches polled until they answer, a row at a time (the polls of
         * one call count as one call for the watchdog, so a call that never answers is a stall). */
        SQLSetStmtAttr(statement, SQL_ATTR_ASYNC_ENABLE, (SQLPOINTER)SQL_ASYNC_ENABLE_ON, 0);
        SoakAt(soaker, "SQLExecDirect");
        do
            rc = SQLExecDirect(statement, (SQLCHAR*)soaker->query, SQL_NTS);
        while (SQL_STILL_EXECUTING == rc);
        for (int row = 0; SQL_SUCCEEDED(rc) && (row < 500); ++row)
        {
            SoakAt(soaker, "SQLFetch");
            do
                rc = SQLFetch(statement);
            while (SQL_STILL_EXECUTING == rc);
        }
        if (!SQL_SUCCEEDED(rc))
            SoakFailure(soaker, "SQLFetch", rc, SQL_HANDLE_STMT, statement);
    }
    else if (6 == variant)
    {
        static SQLINTEGER one = 1;
        char text[512];
        snprintf(text, sizeof text, "%s WHERE CAST(? AS integer) = 1", soaker->query);
        SQLBindParameter(statement, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &one, 0, NULL);
        SoakAt(soaker, "SQLPrepare");
        SQLPrepare(statement, (SQLCHAR*)text, SQL_NTS);
        SoakAt(soaker, "SQLExecute");
        rc = SQLExecute(statement);
        SoakAt(soaker, "SQLFetch");
        if (SQL_SUCCEEDED(rc))
            rc = SQLFetch(statement);
        if (!SQL_SUCCEEDED(rc))
            SoakFailure(soaker, "SQLExecute", rc, SQL_HANDLE_STMT, statement);
    }
    else
        SoakQuery(soaker, statement, 0 == variant);
    if (4 == variant)
    {
        SoakAt(soaker, "SQLEndTran");
        rc = SQLEndTran(SQL_HANDLE_DBC, connection, SQL_COMMIT);
        if (!SQL_SUCCEEDED(rc))
            SoakFailure(soaker, "SQLEndTran", rc, SQL_HANDLE_DBC, connection);
        SQLSetConnectAttr(connection, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_ON, 0);
    }
    if (1 == variant)
    {
        SQLHSTMT second = SQL_NULL_HSTMT;
        SoakAt(soaker, "SQLAllocHandle(STMT)");
        SQLAllocHandle(SQL_HANDLE_STMT, connection, &second);
        SoakQuery(soaker, second, 1);
        SoakAt(soaker, "SQLFreeHandle(STMT)");
        SQLFreeHandle(SQL_HANDLE_STMT, second);
    }
    if (3 == variant)
    {
        SoakAt(soaker, "SQLCloseCursor");
        SQLCloseCursor(statement);
    }
    if (2 != variant)
    {
        SoakAt(soaker, "SQLFreeHandle(STMT)");
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
    }
    SoakAt(soaker, "SQLDisconnect");
    rc = SQLDisconnect(connection);
    if (!SQL_SUCCEEDED(rc))
        SoakFailure(soaker, "SQLDisconnect", rc, SQL_HANDLE_DBC, connection);
    SoakAt(soaker, "SQLFreeHandle(DBC)");
    SQLFreeHandle(SQL_HANDLE_DBC, connection);
}

static void* RunSoaker(void* in_soaker)
{
    struct Soaker* soaker = (struct Soaker*)in_soaker;
    for (; NowMs() < soaker->deadline; ++soaker->cycles)
        SoakCycle(soaker, soaker->environment);
    SoakAt(soaker, NULL);
    return NULL;
}

#define SOAK_THREADS 16

/* "<threads> <seconds> <rows> <query> [<hold>]": up to 16 threads in one environment run cycles
 * (SoakCycle) for the seconds; a query read whole must give the rows. A thread that makes no call for 30 s has
 * stalled: "soak stalled thread=<n> in <call>", and after <hold> seconds (0 by default; a time to take its
 * stacks) the process ends with exit code 3. Otherwise "soak threads=<n> cycles=<all threads' cycles>
 * failures=<count> [<the first: call, SQLRETURN, SQLSTATE, message>]". */
int Soak(const char* connectionString, int threads, long seconds, long rows, const char* query, long hold)
{
    static struct Soaker soakers[SOAK_THREADS];
    if ((threads < 1) || (threads > SOAK_THREADS))
        return 2;
    SQLHENV environment = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment)))
        return 1;
    SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
    const long deadline = NowMs() + seconds * 1000L;
    for (int i = 0; i < threads; ++i)
    {
        soakers[i].environment = environment;
        soakers[i].connectionString = connectionString;
        soakers[i].query = query;
        soakers[i].expectedRows = rows;
        soakers[i].deadline = deadline;
        atomic_store(&soakers[i].at, "start");
        pthread_create(&soakers[i].thread, NULL, RunSoaker, &soakers[i]);
    }
    long seen[SOAK_THREADS] = {0};
    long lastMove[SOAK_THREADS];
    for (int i = 0; i < threads; ++i)
        lastMove[i] = NowMs();
    for (int running = threads; running > 0;)
    {
        usleep(100 * 1000);
        running = 0;
        for (int i = 0; i < threads; ++i)
        {
            const char* at = atomic_load(&soakers[i].at);
            if (NULL == at)
                continue;
            ++running;
            const long calls = atomic_load(&soakers[i].calls);
            if (calls != seen[i])
            {
                seen[i] = calls;
                lastMove[i] = NowMs();
            }
            else if (NowMs() - lastMove[i] > 30000)
            {
                printf("soak stalled thread=%d in %s\n", i, at);
                fflush(stdout);
                sleep((unsigned)hold);
                _exit(3);
            }
        }
    }
    long cycles = 0;
    long failures = 0;
    const char* first = NULL;
    for (int i = 0; i < threads; ++i)
    {
        pthread_join(soakers[i].thread, NULL);
        cycles += soakers[i].cycles;
        failures += soakers[i].failures;
        if ((NULL == first) && (0 != soakers[i].failures))
            first = soakers[i].firstFailure;
    }
    printf("soak threads=%d cycles=%ld failures=%ld", threads, cycles, failures);
    if (NULL != first)
        printf(" [%s]", first);
    printf("\n");
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    return 0;
}
