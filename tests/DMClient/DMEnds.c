/* The end of a connection beside calls under way: beside a statement call, beside the polls of an
 * asynchronous fetch, and a pool's health check beside its evictions; each round in a child process. (Beside
 * a call on the connection handle: DMConnBeside.c.) */
#include "DMClient.h"

/* ---- The end of a connection beside a statement call under way */

/* What a round of "endbeside" shares: the worker's statements, whether it goes on, and what it saw. */
#define ENDBESIDE_SPARES 3
#define ENDBESIDE_PAGE_ROWS 100

struct EndBeside
{
    const char* call;
    SQLHDBC connection;
    SQLHSTMT statement;
    SQLHSTMT spare[ENDBESIDE_SPARES];
    int spareCount;
    SQLHDESC explicitDescriptor;
    /* Another statement of the connection, whose execution the server holds through the end. */
    SQLHSTMT holder;
    atomic_int isHolding;
    /* go, and inCall (the worker is between its check of go and the end of its call), under lock. */
    pthread_mutex_t lock;
    int go;
    int inCall;
    atomic_long calls;
    SQLRETURN last;
    int invalid;
};

/* The query the calls that read a result run: paged (the test sets the page size), its later pages held. */
#define ENDBESIDE_QUERY "SELECT id, name FROM tpch.gen.rows_5000"

static SQLRETURN EndBesideExecute(SQLHSTMT statement)
{
    SQLFreeStmt(statement, SQL_CLOSE);
    return SQLExecDirect(statement, (SQLCHAR*)ENDBESIDE_QUERY, SQL_NTS);
}

/* One call of the worker's kind (a few calls for the kinds that need them in turn). */
static SQLRETURN EndBesideCall(struct EndBeside* round, long number)
{
    SQLHSTMT statement = round->statement;
    const char* call = round->call;
    SQLRETURN rc = SQL_SUCCESS;
    if (0 == strcmp(call, "execdirect"))
    {
        rc = SQLExecDirect(statement, (SQLCHAR*)"SELECT 1 AS life_post", SQL_NTS);
        SQLFreeStmt(statement, SQL_CLOSE);
    }
    else if (0 == strcmp(call, "prepare"))
        rc = SQLPrepare(statement, (SQLCHAR*)"SELECT ? AS life_prepare", SQL_NTS);
    else if ((0 == strcmp(call, "execute")) || (0 == strcmp(call, "putdata")))
    {
        rc = SQLExecute(statement);
        if (SQL_NEED_DATA == rc)
        {
            SQLPOINTER token = NULL;
            rc = SQLParamData(statement, &token);
            if (SQL_NEED_DATA == rc)
            {
                SQLPutData(statement, "7", 1);
                rc = SQLParamData(statement, &token);
            }
            /* A call of the sequence refused (the connection was ending) leaves the statement waiting for
             * data: the application cancels it, as it must before the connection can end. */
            if (SQL_NEED_DATA == rc || SQL_ERROR == rc)
                SQLCancel(statement);
        }
        SQLFreeStmt(statement, SQL_CLOSE);
    }
    else if (0 == strcmp(call, "moreresults"))
    {
        rc = SQLExecDirect(statement, (SQLCHAR*)"SELECT 2 AS life_more", SQL_NTS);
        if (SQL_SUCCEEDED(rc))
            rc = SQLMoreResults(statement);
        SQLFreeStmt(statement, SQL_CLOSE);
    }
    else if (0 == strcmp(call, "catalog"))
    {
        rc = SQLTables(statement, (SQLCHAR*)"memory", SQL_NTS, (SQLCHAR*)"default", SQL_NTS, (SQLCHAR*)"%",
                       SQL_NTS, NULL, 0);
        SQLFreeStmt(statement, SQL_CLOSE);
    }
    else if ((0 == strcmp(call, "fetch")) || (0 == strcmp(call, "heldfetch")))
    {
        rc = SQLFetch(statement);
        if (SQL_NO_DATA == rc)
            rc = EndBesideExecute(statement);
    }
    else if (0 == strcmp(call, "getdata"))
    {
        char text[64];
        SQLLEN length = 0;
        rc = SQLGetData(statement, (SQLUSMALLINT)(1 + number % 2), SQL_C_CHAR, text, sizeof text, &length);
        if ((1 == number % 2) && SQL_SUCCEEDED(rc))
            rc = SQLFetch(statement);
        if (SQL_NO_DATA == rc)
            rc = EndBesideExecute(statement);
    }
    else if (0 == strcmp(call, "closecursor"))
    {
        rc = SQLCloseCursor(statement);
        EndBesideExecute(statement);
    }
    else if (0 == strcmp(call, "freestmt"))
    {
        if (round->spareCount > 0)
            rc = SQLFreeHandle(SQL_HANDLE_STMT, round->spare[--round->spareCount]);
        else
            usleep(1000);
    }
    else if (0 == strcmp(call, "describe"))
    {
        SQLSMALLINT columns = 0;
        SQLCHAR name[64];
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        SQLLEN numeric = 0;
        rc = SQLNumResultCols(statement, &columns);
        if (SQL_SUCCEEDED(rc))
            rc = SQLDescribeCol(statement, 2, name, sizeof name, &nameLength, &type, &size, &digits, &nullable);
        if (SQL_SUCCEEDED(rc))
            rc = SQLColAttribute(statement, 1, SQL_DESC_DISPLAY_SIZE, NULL, 0, NULL, &numeric);
    }
    else if (0 == strcmp(call, "attributes"))
    {
        SQLULEN value = 0;
        rc = SQLGetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, &value, 0, NULL);
        if (SQL_SUCCEEDED(rc))
            rc = SQLSetStmtAttr(statement, SQL_ATTR_MAX_ROWS, (SQLPOINTER)0, 0);
    }
    else if (0 == strcmp(call, "descriptors"))
    {
        SQLHDESC rowDescriptor = SQL_NULL_HDESC;
        SQLSMALLINT count = 0;
        SQLCHAR name[64];
        SQLINTEGER length = 0;
        rc = SQLGetStmtAttr(statement, SQL_ATTR_IMP_ROW_DESC, &rowDescriptor, 0, NULL);
        if (SQL_SUCCEEDED(rc))
            rc = SQLGetDescField(rowDescriptor, 1, SQL_DESC_NAME, name, sizeof name, &length);
        if (SQL_SUCCEEDED(rc))
            rc = SQLGetDescField(round->explicitDescriptor, 0, SQL_DESC_COUNT, &count, 0, NULL);
        if (SQL_SUCCEEDED(rc))
            rc = SQLSetDescField(round->explicitDescriptor, 0, SQL_DESC_ARRAY_SIZE, (SQLPOINTER)1, 0);
    }
    else if (0 == strcmp(call, "cancel"))
    {
        rc = SQLCancel(statement);
        EndBesideExecute(statement);
    }
    else
    {
        fprintf(stderr, "unknown call %s\n", call);
        _exit(2);
    }
    return rc;
}

static void* RunEndBesideHolder(void* in_round)
{
    struct EndBeside* round = (struct EndBeside*)in_round;
    atomic_store(&round->isHolding, 1);
    SQLExecDirect(round->holder, (SQLCHAR*)"SELECT 1 AS life_hold", SQL_NTS);
    SQLFreeStmt(round->holder, SQL_CLOSE);
    return NULL;
}

static void* RunEndBesideWorker(void* in_round)
{
    struct EndBeside* round = (struct EndBeside*)in_round;
    for (long number = 0;; ++number)
    {
        pthread_mutex_lock(&round->lock);
        round->inCall = round->go;
        pthread_mutex_unlock(&round->lock);
        if (!round->inCall)
            break;
        atomic_fetch_add(&round->calls, 1);
        round->last = EndBesideCall(round, number);
        pthread_mutex_lock(&round->lock);
        round->inCall = 0;
        pthread_mutex_unlock(&round->lock);
        /* The Driver Manager no longer knows the statement: the connection ended between two calls. */
        if (SQL_INVALID_HANDLE == round->last)
        {
            round->invalid = 1;
            break;
        }
    }
    return NULL;
}

/* The SQLSTATE of the connection's first record, "-" without one. */
static void ConnectionState(SQLHDBC connection, char out_state[6])
{
    HandleFirstState(SQL_HANDLE_DBC, connection, out_state);
}

/* One round, in a process of its own: connects, readies the worker's statement, starts the worker's calls and,
 * in_delayMs after its first call began, ends the connection (SQLDisconnect; with "free" SQLFreeHandle of the
 * connection at once after it) while another statement's execution, which the server holds (the test's
 * fault on "life_hold"), is under way; the worker calls on until the end has returned. Once it has returned, a disconnect refused before is tried again and the
 * handles are freed. Prints "round <n> end=<SQLRETURN>/<SQLSTATE> free=<...> calls=<count> last=<SQLRETURN>
 * retry=<SQLRETURN> freed=<SQLRETURN>"; exits 3 when the worker has not returned 10 s after the end, 4 when the
 * connection could not be ended after the worker returned. */
static int EndBesideRound(const char* connectionString, const char* call, int isFree, int number, long delayMs)
{
    static struct EndBeside round;
    memset(&round, 0, sizeof round);
    round.call = call;
    SQLHENV environment = SQL_NULL_HENV;
    round.statement = ConnectOrReport(connectionString, &environment, &round.connection);
    if (SQL_NULL_HSTMT == round.statement)
        return 1;
    static SQLINTEGER parameter = 7;
    static SQLLEN atExecution;
    atExecution = SQL_LEN_DATA_AT_EXEC(0);
    if ((0 == strcmp(call, "execute")) || (0 == strcmp(call, "putdata")))
    {
        SQLPrepare(round.statement, (SQLCHAR*)"SELECT ? AS life_run", SQL_NTS);
        if (0 == strcmp(call, "execute"))
            SQLBindParameter(round.statement, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &parameter, 0,
                             NULL);
        else
            SQLBindParameter(round.statement, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 10, 0, (SQLPOINTER)1, 0,
                             &atExecution);
    }
    else if ((0 == strcmp(call, "fetch")) || (0 == strcmp(call, "heldfetch")) || (0 == strcmp(call, "getdata")) ||
             (0 == strcmp(call, "closecursor")) || (0 == strcmp(call, "describe")) ||
             (0 == strcmp(call, "descriptors")) || (0 == strcmp(call, "cancel")))
    {
        EndBesideExecute(round.statement);
        if (0 == strcmp(call, "getdata"))
            SQLFetch(round.statement);
        /* The rows of the pages the server lets pass (the test's page size): the worker's first fetch waits on
         * the held one. */
        for (int row = 0; (0 == strcmp(call, "heldfetch")) && (row < ENDBESIDE_PAGE_ROWS); ++row)
            SQLFetch(round.statement);
    }
    else if (0 == strcmp(call, "freestmt"))
    {
        /* Each prepared, so that its free asks the server to deallocate it. */
        for (round.spareCount = 0; round.spareCount < ENDBESIDE_SPARES; ++round.spareCount)
        {
            SQLAllocHandle(SQL_HANDLE_STMT, round.connection, &round.spare[round.spareCount]);
            SQLPrepare(round.spare[round.spareCount], (SQLCHAR*)"SELECT ? AS life_free", SQL_NTS);
        }
    }
    SQLAllocHandle(SQL_HANDLE_DESC, round.connection, &round.explicitDescriptor);
    pthread_mutex_init(&round.lock, NULL);
    round.go = 1;
    SQLAllocHandle(SQL_HANDLE_STMT, round.connection, &round.holder);
    pthread_t holder;
    pthread_create(&holder, NULL, RunEndBesideHolder, &round);
    while (0 == atomic_load(&round.isHolding))
        usleep(100);
    usleep(50 * 1000);
    pthread_t worker;
    pthread_create(&worker, NULL, RunEndBesideWorker, &round);
    while (0 == atomic_load(&round.calls))
        usleep(100);
    usleep((useconds_t)(delayMs * 1000));
    /* The end comes while the holder's execution is held, and the worker calls on until it has returned, as a
     * worker that does not know of it would. (An end that succeeded while the worker calls on would race with
     * unixODBC, which frees its handles and ends its use of the driver at once.) */
    char endState[6];
    const SQLRETURN endRc = SQLDisconnect(round.connection);
    ConnectionState(round.connection, endState);
    SQLRETURN freeRc = SQL_SUCCESS;
    char freeState[6] = "-";
    if (isFree)
    {
        freeRc = SQLFreeHandle(SQL_HANDLE_DBC, round.connection);
        if (SQL_SUCCESS != freeRc)
            ConnectionState(round.connection, freeState);
    }

    pthread_mutex_lock(&round.lock);
    round.go = 0;
    pthread_mutex_unlock(&round.lock);
    const struct timespec until = DeadlineIn(10);
    char hung[96];
    snprintf(hung, sizeof hung, "round %d hung in %s", number, call);
    JoinOrHang(worker, &until, hung);
    JoinOrHang(holder, &until, hung);
    SQLRETURN retryRc = SQL_SUCCESS;
    SQLRETURN freedRc = SQL_SUCCESS;
    if (!isFree || (SQL_SUCCESS != freeRc))
    {
        if (!SQL_SUCCEEDED(endRc))
        {
            retryRc = SQLDisconnect(round.connection);
            if (!SQL_SUCCEEDED(retryRc))
                PrintDiagnostics(SQL_HANDLE_DBC, round.connection);
        }
        freedRc = SQLFreeHandle(SQL_HANDLE_DBC, round.connection);
    }
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    printf("round %d end=%d/%s free=%d/%s calls=%ld last=%d retry=%d freed=%d\n", number, (int)endRc, endState,
           (int)freeRc, freeState, atomic_load(&round.calls), (int)round.last, (int)retryRc, (int)freedRc);
    fflush(stdout);
    return (SQL_SUCCEEDED(retryRc) && (SQL_SUCCESS == freedRc)) ? 0 : 4;
}

/* What every round of "endbeside" runs. */
struct EndBesideScenario
{
    const char* connectionString;
    const char* call;
    int isFree;
};

/* A round of ForkRound: EndBesideRound, the end 3 to 20 ms after the worker's first call began (a different
 * delay in each round). */
static int EndBesideForked(void* in_scenario, int number)
{
    const struct EndBesideScenario* scenario = (const struct EndBesideScenario*)in_scenario;
    return EndBesideRound(scenario->connectionString, scenario->call, scenario->isFree, number,
                          (number * 7 + 3) % 21);
}

/* "<call> <disconnect|free> <rounds>": rounds of EndBesideRound, each in a child process of ForkRound killed
 * after 30 s. Prints each round's line, then "endbeside <call> <end> rounds=<n> clean=<rounds that ended with
 * 0> refused=<rounds whose first end was refused with HY010> aborted=<deaths by SIGABRT> crashed=<other
 * deaths> hung=<killed or exit 3> failed=<other exits>"; each death's own line tells where it happened. */
int EndBeside(const char* connectionString, const char* call, const char* end, int rounds)
{
    struct EndBesideScenario scenario = {connectionString, call, 0 == strcmp(end, "free")};
    struct RoundTally tally;
    if (0 != ForkRounds("endbeside", EndBesideForked, &scenario, rounds, 30, "end=-1/HY010", &tally))
        return 1;
    const int deaths = tally.driverDeaths + tally.unixOdbcDeaths + tally.otherDeaths;
    printf("endbeside %s %s rounds=%d clean=%d refused=%d aborted=%d crashed=%d hung=%d failed=%d\n", call,
           end, rounds, tally.clean, tally.refused, tally.aborts, deaths - tally.aborts, tally.hung,
           tally.failed);
    return 0;
}

/* ---- Polls of an asynchronous fetch beside SQLDisconnect */

struct AsyncPoll
{
    SQLHSTMT statement;
    atomic_int isPolling;
    long polls;
    SQLRETURN rc;
    char state[6];
};

/* Polls the statement's SQLFetch every 0.5 ms until it answers something other than SQL_STILL_EXECUTING (at
 * most 20 s). */
static void* RunAsyncPoller(void* in_poll)
{
    struct AsyncPoll* poll = (struct AsyncPoll*)in_poll;
    SQLRETURN rc = SQL_STILL_EXECUTING;
    for (; (SQL_STILL_EXECUTING == rc) && (poll->polls < 40000); ++poll->polls)
    {
        rc = SQLFetch(poll->statement);
        atomic_store(&poll->isPolling, 1);
        if (SQL_STILL_EXECUTING == rc)
            usleep(500);
    }
    poll->rc = rc;
    strcpy(poll->state, "-");
    if (SQL_ERROR == rc)
        FirstState(poll->statement, poll->state);
    return NULL;
}

/* One round, in a process of its own: the paged query executed and its first page fetched, then
 * SQL_ATTR_ASYNC_ENABLE set on; a worker polls the fetch of the next row, whose page the server holds (the test's fault),
 * every 0.5 ms; the main thread calls SQLDisconnect once, 0 to 10 ms after the first poll. Once the worker's
 * poll loop has ended, SQLDisconnect is called again, with no other call: up to 20 times, 50 ms apart.
 * Prints "round <n> delay=<ms> end=<SQLRETURN>/<SQLSTATE> polls=<count> fetch=<SQLRETURN>/<SQLSTATE>
 * disconnect=<SQLRETURN>/<SQLSTATE> refused=<disconnects refused before one succeeded> ms=<milliseconds until
 * the polls ended>,<of the disconnect after them>". Exits 0 when the
 * fetch answered its row or HY008 and the first disconnect after it succeeded, 5 otherwise. */
static int AsyncPollRound(void* in_connectionString, int number)
{
    const long delayMs = (number * 7) % 11;
    const long startMs = NowMs();
    SQLHENV environment = SQL_NULL_HENV;
    SQLHDBC connection = SQL_NULL_HDBC;
    static struct AsyncPoll poll;
    memset(&poll, 0, sizeof poll);
    poll.statement = ConnectOrReport((const char*)in_connectionString, &environment, &connection);
    if (SQL_NULL_HSTMT == poll.statement)
        return 1;
    /* The first page read at once, so that the next one is still held when the polls begin. */
    SQLRETURN rc = SQLExecDirect(poll.statement, (SQLCHAR*)ENDBESIDE_QUERY, SQL_NTS);
    for (int row = 0; SQL_SUCCEEDED(rc) && (row < ENDBESIDE_PAGE_ROWS); ++row)
        rc = SQLFetch(poll.statement);
    if (SQL_SUCCEEDED(rc))
        rc = SQLSetStmtAttr(poll.statement, SQL_ATTR_ASYNC_ENABLE, (SQLPOINTER)SQL_ASYNC_ENABLE_ON, 0);
    if (!SQL_SUCCEEDED(rc))
    {
        printf("round %d the first page: rc=%d\n", number, (int)rc);
        PrintDiagnostics(SQL_HANDLE_STMT, poll.statement);
        return 1;
    }
    pthread_t poller;
    pthread_create(&poller, NULL, RunAsyncPoller, &poll);
    while (0 == atomic_load(&poll.isPolling))
        usleep(100);
    usleep((useconds_t)(delayMs * 1000));
    const SQLRETURN endRc = SQLDisconnect(connection);
    char endState[6];
    HandleFirstState(SQL_HANDLE_DBC, connection, endState);
    const struct timespec until = DeadlineIn(25);
    char hung[32];
    snprintf(hung, sizeof hung, "round %d hung", number);
    JoinOrHang(poller, &until, hung);
    int refusals = 0;
    const long pollsMs = NowMs();
    SQLRETURN disconnectRc = SQL_SUCCEEDED(endRc) ? endRc : SQLDisconnect(connection);
    const long disconnectMs = NowMs();
    char disconnectState[6] = "-";
    if (!SQL_SUCCEEDED(disconnectRc))
        HandleFirstState(SQL_HANDLE_DBC, connection, disconnectState);
    for (SQLRETURN retry = disconnectRc; !SQL_SUCCEEDED(retry) && (refusals < 20); ++refusals)
    {
        usleep(50 * 1000);
        retry = SQLDisconnect(connection);
    }
    printf("round %d delay=%ld end=%d/%s polls=%ld fetch=%d/%s disconnect=%d/%s refused=%d ms=%ld,%ld\n", number,
           delayMs, (int)endRc, endState, poll.polls, (int)poll.rc, poll.state, (int)disconnectRc, disconnectState,
           refusals, pollsMs - startMs, disconnectMs - pollsMs);
    fflush(stdout);
    const int isAnswered = SQL_SUCCEEDED(poll.rc) || ((SQL_ERROR == poll.rc) && (0 == strcmp(poll.state, "HY008")));
    const int isEnded = SQL_SUCCEEDED(disconnectRc);
    if (!isEnded)
    {
        /* What no application does, to end the connection: the statement freed. */
        SQLFreeHandle(SQL_HANDLE_STMT, poll.statement);
        SQLDisconnect(connection);
    }
    SQLFreeHandle(SQL_HANDLE_DBC, connection);
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    return (isAnswered && isEnded) ? 0 : 5;
}

/* "<rounds>": rounds of AsyncPollRound, each in a child process killed after 30 s. Prints each round's line,
 * then "asyncpoll rounds=<n> clean=<rounds that ended with 0> refused=<rounds whose SQLDisconnect beside the
 * polls was refused with HY010> hung=... failed=<the fetch answered neither its row nor HY008, or the end
 * failed after it> deaths driver=... unixodbc=... other=...". */
int AsyncPoll(const char* connectionString, int rounds)
{
    struct RoundTally tally;
    if (0 !=
        ForkRounds("asyncpoll", AsyncPollRound, (void*)connectionString, rounds, 30, " end=-1/HY010", &tally))
        return 1;
    printf("asyncpoll rounds=%d ", rounds);
    PrintTally(&tally);
    return 0;
}

/* ---- A pool's health check beside its evictions */

#define POOL_SLOTS 4

/* What a round of "pool" shares: the slots (each a connected handle), under the pool's lock. */
struct Pool
{
    const char* connectionString;
    SQLHENV environment;
    pthread_mutex_t lock;
    SQLHDBC slots[POOL_SLOTS];
    atomic_int go;
    atomic_long checks;
    atomic_long deadAnswers;
    atomic_long failedChecks;
    long evictions;
    long refusedEnds;
    long failedEnds;
};

static SQLHDBC PoolConnect(struct Pool* pool)
{
    SQLHDBC connection = SQL_NULL_HDBC;
    SQLAllocHandle(SQL_HANDLE_DBC, pool->environment, &connection);
    if (!SQL_SUCCEEDED(SQLDriverConnect(connection, NULL, (SQLCHAR*)pool->connectionString, SQL_NTS, NULL, 0,
                                        NULL, SQL_DRIVER_NOPROMPT)))
        PrintDiagnostics(SQL_HANDLE_DBC, connection);
    return connection;
}

/* The health check: each slot's handle taken under the lock, and its SQL_ATTR_CONNECTION_DEAD read outside it,
 * as a pool does not hold its lock across a call into the driver. */
static void* RunPoolChecker(void* in_pool)
{
    struct Pool* pool = (struct Pool*)in_pool;
    for (long number = 0; atomic_load(&pool->go); ++number)
    {
        pthread_mutex_lock(&pool->lock);
        SQLHDBC connection = pool->slots[number % POOL_SLOTS];
        pthread_mutex_unlock(&pool->lock);
        SQLUINTEGER dead = SQL_CD_FALSE;
        const SQLRETURN rc = SQLGetConnectAttr(connection, SQL_ATTR_CONNECTION_DEAD, &dead, 0, NULL);
        atomic_fetch_add(&pool->checks, 1);
        if (!SQL_SUCCEEDED(rc))
            atomic_fetch_add(&pool->failedChecks, 1);
        else if (SQL_CD_TRUE == dead)
            atomic_fetch_add(&pool->deadAnswers, 1);
        usleep(200);
    }
    return NULL;
}

/* One round, in a process of its own: a pool of POOL_SLOTS connections; a thread checks their health while
 * the main thread evicts one every 2 to 9 ms for in_milliseconds: a new connection takes the slot under the
 * lock, and the old one is disconnected (tried again every millisecond while refused, up to 2 s) and freed
 * after. Prints "round <n> evictions=<count> checks=<count> dead=<answers SQL_CD_TRUE> failedchecks=<checks
 * that failed> refused=<disconnects refused> failedends=<connections that could not be ended>". */
static int PoolRound(void* in_pool, int number)
{
    struct Pool* pool = (struct Pool*)in_pool;
    const long milliseconds = pool->evictions;
    pool->evictions = 0;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &pool->environment);
    SQLSetEnvAttr(pool->environment, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
    pthread_mutex_init(&pool->lock, NULL);
    for (int slot = 0; slot < POOL_SLOTS; ++slot)
        pool->slots[slot] = PoolConnect(pool);
    atomic_store(&pool->go, 1);
    pthread_t checker;
    pthread_create(&checker, NULL, RunPoolChecker, pool);
    const long start = NowMs();
    unsigned seed = (unsigned)number;
    while (NowMs() - start < milliseconds)
    {
        usleep((useconds_t)(2000 + rand_r(&seed) % 7000));
        const int slot = rand_r(&seed) % POOL_SLOTS;
        SQLHDBC fresh = PoolConnect(pool);
        pthread_mutex_lock(&pool->lock);
        SQLHDBC old = pool->slots[slot];
        pool->slots[slot] = fresh;
        pthread_mutex_unlock(&pool->lock);
        SQLRETURN rc = SQLDisconnect(old);
        for (int tries = 0; !SQL_SUCCEEDED(rc) && (tries < 2000); ++tries)
        {
            ++pool->refusedEnds;
            usleep(1000);
            rc = SQLDisconnect(old);
        }
        if (!SQL_SUCCEEDED(rc) || (SQL_SUCCESS != SQLFreeHandle(SQL_HANDLE_DBC, old)))
            ++pool->failedEnds;
        ++pool->evictions;
    }
    atomic_store(&pool->go, 0);
    pthread_join(checker, NULL);
    for (int slot = 0; slot < POOL_SLOTS; ++slot)
    {
        SQLDisconnect(pool->slots[slot]);
        SQLFreeHandle(SQL_HANDLE_DBC, pool->slots[slot]);
    }
    SQLFreeHandle(SQL_HANDLE_ENV, pool->environment);
    printf("round %d evictions=%ld checks=%ld dead=%ld failedchecks=%ld refused=%ld failedends=%ld\n", number,
           pool->evictions, atomic_load(&pool->checks), atomic_load(&pool->deadAnswers),
           atomic_load(&pool->failedChecks), pool->refusedEnds, pool->failedEnds);
    fflush(stdout);
    return (0 == pool->failedEnds) ? 0 : 4;
}

/* "<rounds> <milliseconds>": rounds of PoolRound, each in a child process killed after 60 s; then "pool
 * rounds=<n> clean=... refused=<rounds with a refused disconnect> hung=... failed=... deaths ...". */
int PoolScenario(const char* connectionString, int rounds, long milliseconds)
{
    /* Each round changes only its child's copy. */
    static struct Pool pool;
    memset(&pool, 0, sizeof pool);
    pool.connectionString = connectionString;
    pool.evictions = milliseconds;
    struct RoundTally tally;
    if (0 != ForkRounds("pool", PoolRound, &pool, rounds, 60, NULL, &tally))
        return 1;
    printf("pool rounds=%d ", rounds);
    PrintTally(&tally);
    return 0;
}
