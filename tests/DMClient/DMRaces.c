/* Threads on the handles of one connection at once, and the calls beside a prepare the server holds. */
#include "DMClient.h"

/* ---- Threads on shared handles */

/* What the threads of a race share: one connection, its two statements, the rounds each thread runs, the
 * rounds the leading thread has begun (a paced thread waits for them) and the rounds the paced thread has done
 * (the leading thread waits for them before it reads its diagnostics, which a cancel after its call clears). */
typedef SQLRETURN (*CancelFunction)(SQLHSTMT);
typedef SQLRETURN (*GetStmtAttrFunction)(SQLHSTMT, SQLINTEGER, SQLPOINTER, SQLINTEGER, SQLINTEGER*);

struct Race
{
    SQLHDBC connection;
    SQLHSTMT statement;
    SQLHSTMT second;
    /* The driver's own SQLCancel and its handle of the statement. */
    CancelFunction driverCancel;
    GetStmtAttrFunction driverGetStmtAttr;
    SQLHSTMT driverStatement;
    const char* query;
    long rounds;
    long deadline;
    atomic_long led;
    atomic_long followed;
    atomic_int finished;
};

/* One thread of a race: one call per round; the outcomes other than success, SQL_NO_DATA and SQL_ERROR with the
 * allowed SQLSTATE (and message part, when given) are counted, the first one kept. */
struct Racer
{
    struct Race* race;
    const char* name;
    SQLRETURN (*call)(struct Race*, SQLHSTMT* out_diagnosed);
    int isLead;
    int isPaced;
    const char* allowedState;
    const char* allowedMessage;
    long unexpected;
    char first[256];
    pthread_t thread;
};

static SQLRETURN RaceCommit(struct Race* race, SQLHSTMT* out_diagnosed)
{
    (void)out_diagnosed;
    return SQLEndTran(SQL_HANDLE_DBC, race->connection, SQL_COMMIT);
}

static SQLRETURN RacePrepare(struct Race* race, SQLHSTMT* out_diagnosed)
{
    *out_diagnosed = race->statement;
    return SQLPrepare(race->statement, (SQLCHAR*)race->query, SQL_NTS);
}

static SQLRETURN RaceAsyncOff(struct Race* race, SQLHSTMT* out_diagnosed)
{
    *out_diagnosed = race->statement;
    return SQLSetStmtAttr(race->statement, SQL_ATTR_ASYNC_ENABLE, (SQLPOINTER)SQL_ASYNC_ENABLE_OFF, 0);
}

static SQLRETURN RaceGetData(struct Race* race, SQLHSTMT* out_diagnosed)
{
    *out_diagnosed = race->statement;
    char value[64];
    SQLLEN indicator = 0;
    SQLRETURN rc = SQLGetData(race->statement, 1, SQL_C_CHAR, value, sizeof value, &indicator);
    /* A cancel that came during SQLGetData closed the cursor (as unixODBC takes such a cancel to do), and the
     * call, or the next one, fails (HY008, HY010). The cursor is opened again and read, as many times as
     * cancels land in those calls. The failure's own record may be gone already (the other thread's
     * SQLGetStmtAttr clears the statement's records), so any failure is taken for one; a fault that fails
     * every time still fails the round once the race's time is up. */
    for (int attempt = 0; (SQL_ERROR == rc) && (attempt < 1000) && (NowMs() < race->deadline); ++attempt)
    {
        SQLFreeStmt(race->statement, SQL_CLOSE);
        rc = SQLExecDirect(race->statement, (SQLCHAR*)race->query, SQL_NTS);
        if (SQL_SUCCEEDED(rc))
            rc = SQLFetch(race->statement);
        if (SQL_SUCCEEDED(rc))
            rc = SQLGetData(race->statement, 1, SQL_C_CHAR, value, sizeof value, &indicator);
    }
    return rc;
}

/* Also the driver's own: unixODBC clears a statement's diagnostic records at the start of each call without a
 * lock, so two of its calls on one statement at once free the records of a failed call twice. */
static SQLRETURN RaceGetAttr(struct Race* race, SQLHSTMT* out_diagnosed)
{
    (void)out_diagnosed;
    SQLULEN size = 0;
    return race->driverGetStmtAttr(race->driverStatement, SQL_ATTR_ROW_ARRAY_SIZE, &size, sizeof size, NULL);
}

/* The cancel goes to the driver itself, as the Driver Manager passes it on: unixODBC's own SQLCancel clears the
 * statement's diagnostic records without a lock, and so frees them twice when they meet the start or the end
 * of another call on the statement (see README.md). */
static SQLRETURN RaceCancel(struct Race* race, SQLHSTMT* out_diagnosed)
{
    (void)out_diagnosed;
    return race->driverCancel(race->driverStatement);
}

/* The prepared query executed and its cursor closed. */
static SQLRETURN RaceExecute(struct Race* race, SQLHSTMT* out_diagnosed)
{
    *out_diagnosed = race->statement;
    const SQLRETURN rc = SQLExecute(race->statement);
    if (SQL_SUCCEEDED(rc))
        SQLFreeStmt(race->statement, SQL_CLOSE);
    return rc;
}

static SQLRETURN RaceNameFirst(struct Race* race, SQLHSTMT* out_diagnosed)
{
    *out_diagnosed = race->statement;
    return SQLSetCursorName(race->statement, (SQLCHAR*)"first_cursor", SQL_NTS);
}

static SQLRETURN RaceNameSecond(struct Race* race, SQLHSTMT* out_diagnosed)
{
    *out_diagnosed = race->second;
    return SQLSetCursorName(race->second, (SQLCHAR*)"second_cursor", SQL_NTS);
}

static void* RunRacer(void* in_racer)
{
    struct Racer* racer = (struct Racer*)in_racer;
    struct Race* race = racer->race;
    for (long round = 0; round < race->rounds; ++round)
    {
        if (racer->isLead)
            atomic_fetch_add(&race->led, 1);
        /* A paced call follows the leading thread's round: once per round, while that round's call runs. */
        while (racer->isPaced && (atomic_load(&race->led) <= round) && (NowMs() < race->deadline))
            sched_yield();
        SQLHSTMT diagnosed = SQL_NULL_HSTMT;
        const SQLRETURN rc = racer->call(race, &diagnosed);
        if (racer->isPaced)
            atomic_fetch_add(&race->followed, 1);
        while (racer->isLead && (atomic_load(&race->followed) <= round) && (NowMs() < race->deadline))
            sched_yield();
        if (SQL_SUCCEEDED(rc) || (SQL_NO_DATA == rc))
            continue;
        /* The first record of the statement (of the connection for a connection call). */
        SQLCHAR state[6] = "-";
        SQLINTEGER native = 0;
        SQLCHAR message[512] = {0};
        SQLSMALLINT length = 0;
        if (SQL_ERROR == rc)
        {
            const SQLSMALLINT type = (SQL_NULL_HSTMT != diagnosed) ? SQL_HANDLE_STMT : SQL_HANDLE_DBC;
            const SQLHANDLE handle = (SQL_NULL_HSTMT != diagnosed) ? diagnosed : race->connection;
            if (!SQL_SUCCEEDED(SQLGetDiagRec(type, handle, 1, state, &native, message, sizeof message, &length)))
                strcpy((char*)state, "-");
        }
        if ((NULL != racer->allowedState) && (SQL_ERROR == rc) &&
            (0 == strcmp((const char*)state, racer->allowedState)) &&
            ((NULL == racer->allowedMessage) || (NULL != strstr((const char*)message, racer->allowedMessage))))
            continue;
        if (0 == racer->unexpected++)
            snprintf(racer->first, sizeof racer->first, "rc=%d %s %.200s", (int)rc, (const char*)state,
                     (const char*)message);
    }
    atomic_fetch_add(&race->finished, 1);
    return NULL;
}

/* "<scenario> <rounds> <seconds>": threads call on the handles of one connection at once, each its own call
 * once per round:
 *   endtran      autocommit off: SQLPrepare of the query on its statement (which begins a transaction)
 *                against SQLEndTran(SQL_COMMIT) on the connection once per SQLPrepare
 *   asyncenable  the query executed and its first row fetched: SQLSetStmtAttr(SQL_ATTR_ASYNC_ENABLE, off)
 *                against SQLGetData of its first column
 *   cancelgetdata  as asyncenable: SQLGetStmtAttr against SQLGetData, and SQLCancel once per SQLGetData (a
 *                cancel during SQLGetData closes the cursor, which that thread then opens again)
 *   cancelexecute  the query prepared: SQLExecute (and SQLFreeStmt(SQL_CLOSE) after a success) against one
 *                SQLCancel per execution, issued as the execution begins (HY008 is an allowed outcome)
 * (SQLCancel, and SQLGetStmtAttr of cancelgetdata, are the driver's own: see RaceCancel and RaceGetAttr)
 *   cursornames  SQLSetCursorName on the connection's two statements
 * Prints "race <scenario> <thread>=<calls with another outcome> [<the first: rc=<SQLRETURN> <SQLSTATE>]"
 * per thread once every thread is done; a race not done within the seconds prints "race <scenario> hung"
 * and ends the process with exit code 3 (the threads that hang cannot be joined). */
int Race(const char* connectionString, const char* scenario, long rounds, long seconds)
{
    static const char QUERY[] = "SELECT 'value' AS c";
    struct Race race = {SQL_NULL_HDBC, SQL_NULL_HSTMT, SQL_NULL_HSTMT, NULL, NULL, SQL_NULL_HSTMT, QUERY, rounds,
                        0, 0, 0, 0};
    struct Racer racers[3];
    int count = 0;
    memset(racers, 0, sizeof racers);
#define VELMO_RACER(name_, call_, lead_, paced_, allowed_, allowedMessage_)                                   \
    racers[count++] = (struct Racer){&race, name_, call_, lead_, paced_, allowed_, allowedMessage_, 0, "", 0}
    if (0 == strcmp(scenario, "endtran"))
    {
        VELMO_RACER("commit", RaceCommit, 0, 1, NULL, NULL);
        /* The commit waits for the prepare, which asks the server about the text in the open transaction. */
        VELMO_RACER("prepare", RacePrepare, 1, 0, NULL, NULL);
    }
    else if (0 == strcmp(scenario, "asyncenable"))
    {
        VELMO_RACER("setattr", RaceAsyncOff, 0, 0, NULL, NULL);
        VELMO_RACER("getdata", RaceGetData, 0, 0, NULL, NULL);
    }
    else if (0 == strcmp(scenario, "cancelgetdata"))
    {
        VELMO_RACER("getattr", RaceGetAttr, 0, 0, NULL, NULL);
        /* A cancel that comes while the cursor is opened again ends that call (HY008). */
        VELMO_RACER("getdata", RaceGetData, 1, 0, "HY008", NULL);
        VELMO_RACER("cancel", RaceCancel, 0, 1, NULL, NULL);
    }
    else if (0 == strcmp(scenario, "cancelexecute"))
    {
        VELMO_RACER("execute", RaceExecute, 1, 0, "HY008", NULL);
        VELMO_RACER("cancel", RaceCancel, 0, 1, NULL, NULL);
    }
    else if (0 == strcmp(scenario, "cursornames"))
    {
        VELMO_RACER("first", RaceNameFirst, 0, 0, NULL, NULL);
        VELMO_RACER("second", RaceNameSecond, 0, 0, NULL, NULL);
    }
    else
    {
        fprintf(stderr, "unknown scenario %s\n", scenario);
        return 2;
    }
#undef VELMO_RACER
    SQLHENV environment = SQL_NULL_HENV;
    race.statement = ConnectOrReport(connectionString, &environment, &race.connection);
    if (SQL_NULL_HSTMT == race.statement)
        return 1;
    SQLAllocHandle(SQL_HANDLE_STMT, race.connection, &race.second);
    /* The driver library, loaded already, by the file name the driver tells. */
    SQLCHAR driverName[256] = {0};
    SQLGetInfo(race.connection, SQL_DRIVER_NAME, driverName, sizeof driverName, NULL);
    void* library = dlopen((const char*)driverName, RTLD_LAZY | RTLD_NOLOAD);
    race.driverStatement = race.statement;
    SQLGetInfo(race.connection, SQL_DRIVER_HSTMT, &race.driverStatement, sizeof race.driverStatement, NULL);
    race.driverCancel = (NULL == library) ? NULL : (CancelFunction)dlsym(library, "SQLCancel");
    race.driverGetStmtAttr = (NULL == library) ? NULL : (GetStmtAttrFunction)dlsym(library, "SQLGetStmtAttr");
    if ((NULL == race.driverCancel) || (NULL == race.driverGetStmtAttr))
    {
        printf("race %s no driver SQLCancel\n", scenario);
        return 1;
    }
    SQLRETURN rc = SQL_SUCCESS;
    if (0 == strcmp(scenario, "endtran"))
        rc = SQLSetConnectAttr(race.connection, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_OFF, 0);
    else if (0 == strcmp(scenario, "cancelexecute"))
        rc = SQLPrepare(race.statement, (SQLCHAR*)QUERY, SQL_NTS);
    else if (0 != strcmp(scenario, "cursornames"))
    {
        rc = SQLExecDirect(race.statement, (SQLCHAR*)QUERY, SQL_NTS);
        if (SQL_SUCCEEDED(rc))
            rc = SQLFetch(race.statement);
    }
    if (!SQL_SUCCEEDED(rc))
    {
        printf("race %s set-up rc=%d\n", scenario, (int)rc);
        PrintDiagnostics(SQL_HANDLE_STMT, race.statement);
        PrintDiagnostics(SQL_HANDLE_DBC, race.connection);
        return 1;
    }
    race.deadline = NowMs() + seconds * 1000L;
    for (int i = 0; i < count; ++i)
        pthread_create(&racers[i].thread, NULL, RunRacer, &racers[i]);
    while ((atomic_load(&race.finished) < count) && (NowMs() < race.deadline))
        usleep(10 * 1000);
    if (atomic_load(&race.finished) < count)
    {
        printf("race %s hung\n", scenario);
        fflush(stdout);
        _exit(3);
    }
    for (int i = 0; i < count; ++i)
        pthread_join(racers[i].thread, NULL);
    printf("race %s", scenario);
    for (int i = 0; i < count; ++i)
    {
        printf(" %s=%ld", racers[i].name, racers[i].unexpected);
        if (0 != racers[i].unexpected)
            printf(" [%s]", racers[i].first);
    }
    printf("\n");
    SQLFreeStmt(race.statement, SQL_CLOSE);
    if (0 == strcmp(scenario, "endtran"))
    {
        SQLEndTran(SQL_HANDLE_DBC, race.connection, SQL_COMMIT);
        SQLSetConnectAttr(race.connection, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_ON, 0);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, race.second);
    Disconnect(environment, race.connection, race.statement);
    dlclose(library);
    return 0;
}

/* ---- Calls beside a prepare the server holds */

struct HeldPrepare
{
    SQLHSTMT statement;
    const char* text;
    SQLRETURN rc;
    long milliseconds;
};

static void* RunHeldPrepare(void* in_prepare)
{
    struct HeldPrepare* prepare = (struct HeldPrepare*)in_prepare;
    const long start = NowMs();
    prepare->rc = SQLPrepare(prepare->statement, (SQLCHAR*)prepare->text, SQL_NTS);
    prepare->milliseconds = NowMs() - start;
    return NULL;
}

/* "<autocommit> <text>": one connection, autocommit on (1) or off (0); a thread prepares the text on one
 * statement while, 500 ms later, the main thread calls SQLGetInfo(SQL_DBMS_NAME),
 * SQLGetConnectAttr(SQL_ATTR_AUTOCOMMIT) and SQLExecDirect("SELECT 7") with its fetch on another statement of
 * the connection. Prints "<call> rc=<SQLRETURN> ms=<milliseconds the call took>" for each, the prepare last.
 */
int HeldPrepareCalls(const char* connectionString, int autocommit, const char* text)
{
    SQLHENV environment = SQL_NULL_HENV;
    SQLHDBC connection = SQL_NULL_HDBC;
    SQLHSTMT other = ConnectOrReport(connectionString, &environment, &connection);
    if (SQL_NULL_HSTMT == other)
        return 1;
    SQLSetConnectAttr(connection, SQL_ATTR_AUTOCOMMIT,
                      (SQLPOINTER)(SQLULEN)(autocommit ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), 0);
    struct HeldPrepare prepare = {SQL_NULL_HSTMT, text, SQL_ERROR, 0};
    SQLAllocHandle(SQL_HANDLE_STMT, connection, &prepare.statement);
    pthread_t thread;
    pthread_create(&thread, NULL, RunHeldPrepare, &prepare);
    usleep(500000);
    long start = NowMs();
    SQLCHAR name[64] = {0};
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLGetInfo(connection, SQL_DBMS_NAME, name, sizeof name, &length);
    printf("SQLGetInfo rc=%d ms=%ld\n", (int)rc, NowMs() - start);
    start = NowMs();
    SQLUINTEGER value = 0;
    rc = SQLGetConnectAttr(connection, SQL_ATTR_AUTOCOMMIT, &value, 0, NULL);
    printf("SQLGetConnectAttr rc=%d ms=%ld\n", (int)rc, NowMs() - start);
    start = NowMs();
    rc = SQLExecDirect(other, (SQLCHAR*)"SELECT 7", SQL_NTS);
    while (SQL_SUCCEEDED(rc) && SQL_SUCCEEDED(SQLFetch(other)))
    {
    }
    SQLFreeStmt(other, SQL_CLOSE);
    printf("SQLExecDirect rc=%d ms=%ld\n", (int)rc, NowMs() - start);
    pthread_join(thread, NULL);
    printf("SQLPrepare rc=%d ms=%ld\n", (int)prepare.rc, prepare.milliseconds);
    if (!autocommit)
        SQLEndTran(SQL_HANDLE_DBC, connection, SQL_ROLLBACK);
    SQLFreeHandle(SQL_HANDLE_STMT, prepare.statement);
    Disconnect(environment, connection, other);
    return 0;
}
