/* The end of a connection beside calls under way: beside a statement call, beside a call on the
 * connection handle, beside the polls of an asynchronous fetch, and a pool's health check beside its
 * evictions; each round in a child process. */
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
    round.statement = Connect(connectionString, &environment, &round.connection);
    if (SQL_NULL_HSTMT == round.statement)
    {
        PrintDiagnostics(SQL_HANDLE_DBC, round.connection);
        return 1;
    }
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

/* "<call> <disconnect|free> <rounds>": rounds of EndBesideRound, each in a child process, the end 3 to 20 ms
 * after the worker's first call began (a different delay in each round). A round that does not end within 30 s
 * is killed. Prints each round's line, then "endbeside <call> <end> rounds=<n> clean=<rounds that ended with 0>
 * refused=<rounds whose first end was refused with HY010> aborted=<ended by SIGABRT> crashed=<by another
 * signal> hung=<killed or exit 3> failed=<other exits>". */
int EndBeside(const char* connectionString, const char* call, const char* end, int rounds)
{
    const int isFree = (0 == strcmp(end, "free"));
    /* Forked from one thread only: a library loaded first must have started none. */
    if (1 != CountThreads())
    {
        printf("endbeside: %d threads before the rounds\n", CountThreads());
        return 1;
    }
    int clean = 0;
    int refused = 0;
    int aborted = 0;
    int crashed = 0;
    int hung = 0;
    int failed = 0;
    for (int number = 0; number < rounds; ++number)
    {
        int lines[2];
        if (0 != pipe(lines))
            return 1;
        const pid_t child = fork();
        if (0 == child)
        {
            close(lines[0]);
            dup2(lines[1], STDOUT_FILENO);
            close(lines[1]);
            alarm(30);
            _exit(EndBesideRound(connectionString, call, isFree, number, (number * 7 + 3) % 21));
        }
        close(lines[1]);
        char output[4096];
        size_t used = 0;
        for (ssize_t count; (count = read(lines[0], output + used, sizeof output - 1 - used)) > 0;)
            used += (size_t)count;
        close(lines[0]);
        output[used] = '\0';
        fputs(output, stdout);
        int status = 0;
        waitpid(child, &status, 0);
        if (WIFSIGNALED(status))
        {
            if (SIGABRT == WTERMSIG(status))
                ++aborted;
            else if (SIGALRM == WTERMSIG(status))
                ++hung;
            else
                ++crashed;
            printf("round %d signal %d\n", number, WTERMSIG(status));
        }
        else if (0 == WEXITSTATUS(status))
            ++clean;
        else if (3 == WEXITSTATUS(status))
            ++hung;
        else
        {
            ++failed;
            printf("round %d exit %d\n", number, WEXITSTATUS(status));
        }
        if (NULL != strstr(output, "end=-1/HY010"))
            ++refused;
    }
    printf("endbeside %s %s rounds=%d clean=%d refused=%d aborted=%d crashed=%d hung=%d failed=%d\n", call, end,
           rounds, clean, refused, aborted, crashed, hung, failed);
    return 0;
}

/* ---- The end of a connection beside a call on the connection handle */

/* What a round of "connbeside" shares: the worker's call, whether it goes on, and the answers it had. */
#define CONNBESIDE_ANSWERS 16

struct ConnBesideAnswer
{
    char text[24];
    long count;
};

/* The workers of the "shared" call: one sets the attributes, the others read. */
#define CONNBESIDE_SHARED_WORKERS 3

struct ConnBeside
{
    const char* call;
    SQLHDBC connection;
    /* The workers started so far: each takes the next number. */
    atomic_int workers;
    /* The driver's name as SQLGetInfo answered it before the workers started ("shared"). */
    char driverName[256];
    /* The workers count their answers under it. */
    pthread_mutex_t answersLock;
    atomic_int go;
    /* Set once the end's last step has returned: the worker's later calls count as after the end. */
    atomic_int isEnded;
    atomic_long calls;
    /* The answers of calls begun before the end returned, and of those begun after (worker only). */
    struct ConnBesideAnswer during[CONNBESIDE_ANSWERS];
    struct ConnBesideAnswer after[CONNBESIDE_ANSWERS];
};

/* An attribute no Driver Manager knows: unixODBC passes it to the driver, which refuses it. */
#define CONNBESIDE_UNKNOWN_ATTRIBUTE 1999999

/* "<SQLRETURN>" or, for SQL_ERROR, "-1/<SQLSTATE of the connection's first record>". */
static void ConnBesideAnswerText(SQLHDBC connection, SQLRETURN rc, char out_text[24])
{
    if (SQL_ERROR != rc)
    {
        snprintf(out_text, 24, "%d", (int)rc);
        return;
    }
    char state[6];
    HandleFirstState(SQL_HANDLE_DBC, connection, state);
    snprintf(out_text, 24, "-1/%s", state);
}

/* "shared": worker 0 sets SQL_ATTR_CONNECTION_TIMEOUT to 10 and 20 s and SQL_ATTR_AUTOCOMMIT off and on in
 * turns; the others read the driver's name, the timeout and the autocommit mode in turns, each answer checked:
 * "<kind>:<answer>", where a read that succeeded answers "wrong" for a value no setter's call gave (a name
 * other than the one read before, a length other than its own). */
static void ConnBesideSharedCall(struct ConnBeside* round, int worker, long number, char out_answer[24])
{
    SQLHDBC connection = round->connection;
    char answer[24];
    if (0 == worker)
    {
        const int isTimeout = (0 == number % 2);
        const SQLRETURN rc =
            isTimeout ? SQLSetConnectAttr(connection, SQL_ATTR_CONNECTION_TIMEOUT,
                                          (SQLPOINTER)(SQLULEN)((0 == (number / 2) % 2) ? 20 : 10), 0)
                      : SQLSetConnectAttr(connection, SQL_ATTR_AUTOCOMMIT,
                                          (SQLPOINTER)(SQLULEN)((0 == (number / 2) % 2) ? SQL_AUTOCOMMIT_OFF
                                                                                         : SQL_AUTOCOMMIT_ON),
                                          0);
        ConnBesideAnswerText(connection, rc, answer);
        snprintf(out_answer, 24, "set:%.19s", answer);
        return;
    }
    const char* kind = "info";
    int isRight = 1;
    SQLRETURN rc = SQL_SUCCESS;
    if (0 == number % 3)
    {
        SQLCHAR name[256] = {0};
        SQLSMALLINT length = -1;
        rc = SQLGetInfo(connection, SQL_DRIVER_NAME, name, sizeof name, &length);
        isRight = (0 == strcmp((const char*)name, round->driverName)) &&
                  (length == (SQLSMALLINT)strlen(round->driverName));
    }
    else
    {
        const int isTimeout = (1 == number % 3);
        kind = isTimeout ? "timeout" : "autocommit";
        SQLUINTEGER value = 12345;
        rc = SQLGetConnectAttr(connection, isTimeout ? SQL_ATTR_CONNECTION_TIMEOUT : SQL_ATTR_AUTOCOMMIT, &value,
                               sizeof value, NULL);
        isRight = isTimeout ? ((10 == value) || (20 == value))
                            : ((SQL_AUTOCOMMIT_ON == value) || (SQL_AUTOCOMMIT_OFF == value));
    }
    if (SQL_SUCCEEDED(rc) && !isRight)
        snprintf(answer, sizeof answer, "wrong");
    else
        ConnBesideAnswerText(connection, rc, answer);
    snprintf(out_answer, 24, "%.10s:%.12s", kind, answer);
}

/* One call of the worker's kind on the connection handle; its answer as ConnBesideAnswerText gives it. */
static void ConnBesideCall(struct ConnBeside* round, int worker, long number, char out_answer[24])
{
    SQLHDBC connection = round->connection;
    const char* call = round->call;
    SQLRETURN rc = SQL_SUCCESS;
    if (0 == strcmp(call, "shared"))
    {
        ConnBesideSharedCall(round, worker, number, out_answer);
        return;
    }
    if (0 == strcmp(call, "getinfo"))
    {
        /* Texts the driver answers from its own data and from the session, and numbers. */
        static const SQLUSMALLINT TYPES[] = {SQL_DBMS_NAME,     SQL_DATABASE_NAME, SQL_USER_NAME,
                                             SQL_KEYWORDS,      SQL_DRIVER_VER,    SQL_IDENTIFIER_QUOTE_CHAR,
                                             SQL_TXN_CAPABLE,   SQL_MAX_COLUMN_NAME_LEN, SQL_GETDATA_EXTENSIONS};
        const SQLUSMALLINT type = TYPES[number % (long)(sizeof TYPES / sizeof TYPES[0])];
        SQLWCHAR wide[2048];
        SQLCHAR narrow[2048];
        SQLSMALLINT length = 0;
        if (0 == (number / 2) % 2)
            rc = SQLGetInfo(connection, type, narrow, sizeof narrow, &length);
        else
            rc = SQLGetInfoW(connection, type, wide, sizeof wide, &length);
    }
    else if (0 == strcmp(call, "dead"))
    {
        SQLUINTEGER dead = 0;
        rc = SQLGetConnectAttr(connection, SQL_ATTR_CONNECTION_DEAD, &dead, 0, NULL);
    }
    else if (0 == strcmp(call, "nativesql"))
    {
        static const char TEXT[] = "SELECT {fn UCASE(name)} FROM t WHERE d > {d '2024-01-31'}";
        SQLINTEGER length = 0;
        if (0 == number % 2)
        {
            SQLCHAR out[256];
            rc = SQLNativeSql(connection, (SQLCHAR*)TEXT, SQL_NTS, out, sizeof out, &length);
        }
        else
        {
            SQLWCHAR in[sizeof TEXT];
            SQLWCHAR out[256];
            for (size_t i = 0; i < sizeof TEXT; ++i)
                in[i] = (SQLWCHAR)TEXT[i];
            rc = SQLNativeSqlW(connection, in, SQL_NTS, out, sizeof out / sizeof out[0], &length);
        }
    }
    else if ((0 == strcmp(call, "allocstmt")) || (0 == strcmp(call, "allocdesc")))
    {
        const SQLSMALLINT type = (0 == strcmp(call, "allocstmt")) ? SQL_HANDLE_STMT : SQL_HANDLE_DESC;
        SQLHANDLE handle = SQL_NULL_HANDLE;
        rc = SQLAllocHandle(type, connection, &handle);
        if (SQL_SUCCEEDED(rc))
        {
            /* A statement freed beside the end, or one the end freed first (SQL_INVALID_HANDLE). */
            rc = SQLFreeHandle(type, handle);
            char state[6] = "-";
            if (SQL_ERROR == rc)
                HandleFirstState(type, handle, state);
            snprintf(out_answer, 24, (SQL_ERROR == rc) ? "free:%d/%s" : "free:%d", (int)rc, state);
            return;
        }
    }
    else if (0 == strcmp(call, "diagrec"))
    {
        /* A call the driver refuses, then its record read: an attribute it does not know, and an information
         * type it does not know, in turns, narrow and wide. */
        SQLRETURN refused = SQL_SUCCESS;
        if (0 == number % 2)
            refused = SQLSetConnectAttr(connection, CONNBESIDE_UNKNOWN_ATTRIBUTE, (SQLPOINTER)1, 0);
        else
        {
            SQLUINTEGER value = 0;
            refused = SQLGetInfoW(connection, 29999, &value, sizeof value, NULL);
        }
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        char state[6] = "-";
        if (0 == (number / 2) % 2)
        {
            SQLCHAR narrow[6] = {0};
            SQLCHAR message[512];
            rc = SQLGetDiagRec(SQL_HANDLE_DBC, connection, 1, narrow, &native, message, sizeof message, &length);
            if (SQL_SUCCEEDED(rc))
                memcpy(state, narrow, 6);
        }
        else
        {
            SQLWCHAR wide[6] = {0};
            SQLWCHAR message[512];
            rc = SQLGetDiagRecW(SQL_HANDLE_DBC, connection, 1, wide, &native, message,
                                sizeof message / sizeof message[0], &length);
            for (int i = 0; SQL_SUCCEEDED(rc) && (i < 6); ++i)
                state[i] = (char)wide[i];
        }
        /* "<the refused call's SQLRETURN>:<SQLGetDiagRec's>/<the state it read>". */
        snprintf(out_answer, 24, "%d:%d/%s", (int)refused, (int)rc, state);
        return;
    }
    else
    {
        fprintf(stderr, "unknown call %s\n", call);
        _exit(2);
    }
    ConnBesideAnswerText(connection, rc, out_answer);
}

static void ConnBesideCount(struct ConnBesideAnswer* answers, const char* text)
{
    for (int i = 0; i < CONNBESIDE_ANSWERS; ++i)
    {
        if ((0 == answers[i].count) || (0 == strcmp(answers[i].text, text)))
        {
            snprintf(answers[i].text, sizeof answers[i].text, "%s", text);
            ++answers[i].count;
            return;
        }
    }
}

static void* RunConnBesideWorker(void* in_round)
{
    struct ConnBeside* round = (struct ConnBeside*)in_round;
    const int worker = atomic_fetch_add(&round->workers, 1);
    for (long number = 0; atomic_load(&round->go); ++number)
    {
        const int isAfter = atomic_load(&round->isEnded);
        atomic_fetch_add(&round->calls, 1);
        char answer[24];
        ConnBesideCall(round, worker, number, answer);
        pthread_mutex_lock(&round->answersLock);
        ConnBesideCount(isAfter ? round->after : round->during, answer);
        pthread_mutex_unlock(&round->answersLock);
    }
    return NULL;
}

static void ConnBesidePrintAnswers(const char* name, const struct ConnBesideAnswer* answers)
{
    printf(" %s=", name);
    for (int i = 0; (i < CONNBESIDE_ANSWERS) && (0 != answers[i].count); ++i)
        printf("%s%s*%ld", (0 == i) ? "" : ",", answers[i].text, answers[i].count);
}

/* The end of a round of "connbeside" and what the worker calls. */
struct ConnBesideScenario
{
    const char* connectionString;
    const char* call;
    /* 0: SQLDisconnect; 1: then SQLFreeHandle of the connection; 2: then of the environment. */
    int end;
    int isSecond;
};

/* One step of the end: "<function> <SQLRETURN>/<SQLSTATE>" into the round's line. */
static SQLRETURN ConnBesideStep(const char* name, SQLSMALLINT type, SQLHANDLE handle, SQLRETURN rc, char* io_line,
                                size_t size)
{
    char state[6] = "-";
    if ((SQL_SUCCESS != rc) && (SQL_INVALID_HANDLE != rc))
        HandleFirstState(type, handle, state);
    const size_t used = strlen(io_line);
    snprintf(io_line + used, size - used, " %s=%d/%s", name, (int)rc, state);
    return rc;
}

/* One round, in a process of its own: connects (and, with the second connection, connects it too on the same
 * environment), starts the worker's calls on the first connection (the three workers of "shared", once the
 * driver's name is read and the timeout set to 10 s) and, in_delayMs after its first call began,
 * ends it: SQLDisconnect, then (end 1, 2) SQLFreeHandle of the connection, then (end 2) the second connection
 * ended and SQLFreeHandle of the environment; each step only once the one before succeeded. The worker calls
 * on until it has begun 3 calls after the end returned (at most 50 ms more), then stops. An end refused (HY010) is
 * then taken up again from the refused step, and must succeed.
 * Prints "round <n> delay=<ms> <step>=<SQLRETURN>/<SQLSTATE>... retry <step>=... calls=<count>
 * answers=<answer>*<count>,... answersafter=<answer>*<count>,..." (the answers of the calls begun before the
 * end had returned, and after). Exits 0 when every step succeeded in
 * the end and each answer was one ODBC allows (see ConnBesideIsAllowed), 3 when the worker had not returned
 * 40 s after the end, 4 when the end failed, 5 for an answer ODBC does not allow. */
static int ConnBesideIsAllowed(const char* call, const char* answer, int isAfter);
static int ConnBesideIsGarbledRecord(const char* answer);

static int ConnBesideRound(void* in_scenario, int number)
{
    const struct ConnBesideScenario* scenario = (const struct ConnBesideScenario*)in_scenario;
    const long delayMs = (number * 11 + 5) % 31;
    static struct ConnBeside round;
    memset(&round, 0, sizeof round);
    round.call = scenario->call;
    pthread_mutex_init(&round.answersLock, NULL);
    const int isShared = (0 == strcmp(round.call, "shared"));
    const int workerCount = isShared ? CONNBESIDE_SHARED_WORKERS : 1;
    SQLHENV environment = SQL_NULL_HENV;
    SQLHDBC second = SQL_NULL_HDBC;
    SQLHSTMT statement = Connect(scenario->connectionString, &environment, &round.connection);
    if (SQL_NULL_HSTMT == statement)
    {
        PrintDiagnostics(SQL_HANDLE_DBC, round.connection);
        return 1;
    }
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    if (scenario->isSecond)
    {
        SQLAllocHandle(SQL_HANDLE_DBC, environment, &second);
        if (!SQL_SUCCEEDED(SQLDriverConnect(second, NULL, (SQLCHAR*)scenario->connectionString, SQL_NTS, NULL, 0,
                                            NULL, SQL_DRIVER_NOPROMPT)))
            return 1;
    }
    if (isShared && (!SQL_SUCCEEDED(SQLGetInfo(round.connection, SQL_DRIVER_NAME, round.driverName,
                                               sizeof round.driverName, NULL)) ||
                     !SQL_SUCCEEDED(SQLSetConnectAttr(round.connection, SQL_ATTR_CONNECTION_TIMEOUT,
                                                      (SQLPOINTER)(SQLULEN)10, 0))))
    {
        PrintDiagnostics(SQL_HANDLE_DBC, round.connection);
        return 1;
    }
    atomic_store(&round.go, 1);
    pthread_t workers[CONNBESIDE_SHARED_WORKERS];
    for (int i = 0; i < workerCount; ++i)
        pthread_create(&workers[i], NULL, RunConnBesideWorker, &round);
    while (0 == atomic_load(&round.calls))
        usleep(100);
    usleep((useconds_t)(delayMs * 1000));

    char line[1024];
    snprintf(line, sizeof line, "round %d delay=%ld", number, delayMs);
    /* The steps taken so far: 0 none, 1 disconnected, 2 the connection freed, 3 the environment freed. */
    int done = 0;
    long callsAtEnd = 0;
    for (int pass = 0; pass < 2; ++pass)
    {
        if (1 == pass)
        {
            /* The worker stops; an end refused beside its call is taken up again. */
            const long at = NowMs();
            while ((atomic_load(&round.calls) < callsAtEnd + 3) && (NowMs() - at < 50))
                usleep(200);
            atomic_store(&round.go, 0);
            /* Long enough for a sanitizer's report on the worker's thread to be written whole. */
            const struct timespec until = DeadlineIn(40);
            char hung[sizeof line + 64];
            snprintf(hung, sizeof hung, "%s hung in %s", line, round.call);
            for (int i = 0; i < workerCount; ++i)
                JoinOrHang(workers[i], &until, hung);
            if (done == scenario->end + 1)
                break;
            strncat(line, " retry", sizeof line - strlen(line) - 1);
        }
        if ((0 == done) &&
            SQL_SUCCEEDED(ConnBesideStep("disconnect", SQL_HANDLE_DBC, round.connection,
                                         SQLDisconnect(round.connection), line, sizeof line)))
            done = 1;
        if ((1 == done) && (scenario->end >= 1) &&
            (SQL_SUCCESS == ConnBesideStep("freeconnection", SQL_HANDLE_DBC, round.connection,
                                           SQLFreeHandle(SQL_HANDLE_DBC, round.connection), line, sizeof line)))
            done = 2;
        if ((2 == done) && (scenario->end >= 2))
        {
            if (scenario->isSecond)
            {
                ConnBesideStep("disconnectsecond", SQL_HANDLE_DBC, second, SQLDisconnect(second), line, sizeof line);
                ConnBesideStep("freesecond", SQL_HANDLE_DBC, second, SQLFreeHandle(SQL_HANDLE_DBC, second), line,
                               sizeof line);
                second = SQL_NULL_HDBC;
            }
            if (SQL_SUCCESS == ConnBesideStep("freeenvironment", SQL_HANDLE_ENV, environment,
                                              SQLFreeHandle(SQL_HANDLE_ENV, environment), line, sizeof line))
                done = 3;
        }
        if ((0 == pass) && (done == scenario->end + 1))
            atomic_store(&round.isEnded, 1);
        callsAtEnd = atomic_load(&round.calls);
    }
    const int isEnded = (done == scenario->end + 1);
    /* What the scenario's end leaves. */
    if (done < 2)
        SQLFreeHandle(SQL_HANDLE_DBC, round.connection);
    if (SQL_NULL_HDBC != second)
    {
        SQLDisconnect(second);
        SQLFreeHandle(SQL_HANDLE_DBC, second);
    }
    if (done < 3)
        SQLFreeHandle(SQL_HANDLE_ENV, environment);
    printf("%s calls=%ld", line, atomic_load(&round.calls));
    ConnBesidePrintAnswers("answers", round.during);
    ConnBesidePrintAnswers("answersafter", round.after);
    printf("\n");
    int isAllowed = 1;
    for (int i = 0; i < CONNBESIDE_ANSWERS; ++i)
    {
        for (int isAfter = 0; isAfter < 2; ++isAfter)
        {
            const struct ConnBesideAnswer* answer = isAfter ? &round.after[i] : &round.during[i];
            if ((0 == answer->count) || ConnBesideIsAllowed(round.call, answer->text, isAfter))
                continue;
            if ((scenario->end >= 1) && ConnBesideIsGarbledRecord(answer->text))
            {
                /* The worker read the record of a connection handle unixODBC was freeing: unixODBC's memory,
                 * the case of its deaths beside the end. The driver's records are SQLSTATEs, read under the
                 * sanitizer. */
                printf("death garbled-record in=unixodbc: answer %s %s the connection's free\n", answer->text,
                       isAfter ? "after" : "beside");
                continue;
            }
            if (!isAfter && (0 == strcmp(round.call, "diagrec")) && (0 == strcmp(answer->text, "-1:-1/-")))
            {
                /* SQLGetDiagRec failed: unixODBC passed it to the driver after its own SQLDisconnect had freed
                 * the driver's last environment, when the driver holds no handle and fails every call ("Driver
                 * not yet initialized!" on the standard error stream). */
                printf("death call-after-driver-end in=unixodbc: answer %s beside the end\n", answer->text);
                continue;
            }
            printf("round %d answer %s %s the end is not allowed\n", number, answer->text,
                   isAfter ? "after" : "beside");
            isAllowed = 0;
        }
    }
    fflush(stdout);
    return !isEnded ? 4 : !isAllowed ? 5 : 0;
}

/* Whether an error answer ("-1/<state>", "free:-1/<state>", for "diagrec" "<rc>:<SQLGetDiagRec's rc>/<state>"
 * of a record read) read a state that is no SQLSTATE (five digits or capital letters). */
static int ConnBesideIsGarbledRecord(const char* answer)
{
    const char* slash = strstr(answer, "-1/");
    const char* colon = strchr(answer, ':');
    if ((NULL != colon) && ((0 == strncmp(colon, ":0/", 3)) || (0 == strncmp(colon, ":1/", 3))))
        slash = colon + 1;
    if (NULL == slash)
        return 0;
    const char* state = strchr(slash, '/') + 1;
    if (0 == strcmp(state, "-"))
        return 0;
    if (5 != strlen(state))
        return 1;
    for (int i = 0; i < 5; ++i)
    {
        if (!(((state[i] >= '0') && (state[i] <= '9')) || ((state[i] >= 'A') && (state[i] <= 'Z'))))
            return 1;
    }
    return 0;
}

/* Whether an answer of the worker's call is one ODBC allows. After the end: 08003 (unixODBC's answer on a
 * connection no longer connected) or SQL_INVALID_HANDLE (a handle the end freed); for "diagrec" also an
 * attribute unixODBC keeps for the next connect, with no record to read. Beside the end, also the call's own
 * answer (success; for "diagrec" the refused call's record, HY092 or HY096), HY010 (a call that came while the
 * end was under way), SQL_INVALID_HANDLE from the driver (a call unixODBC passed on after the driver had ended
 * the connection), and an error whose record is gone: unixODBC keeps one list of records per handle, which
 * the end's own SQLDisconnect clears. */
static int ConnBesideIsAllowed(const char* call, const char* answer, int isAfter)
{
    if (0 == strcmp(call, "shared"))
    {
        /* "<kind>:<answer>": a read whose value is wrong never; otherwise as a call of its own. After a
         * disconnect that succeeded beside the workers, the connection is allocated again: unixODBC keeps an
         * attribute set then for the next connect and answers the attributes' reads itself (SQL_SUCCESS), and
         * SQLGetInfo with 08003. */
        const char* colon = strchr(answer, ':');
        if ((NULL == colon) || (0 == strcmp(colon + 1, "wrong")))
            return 0;
        if (isAfter && (0 == strcmp(colon + 1, "0")) && (0 != strncmp(answer, "info:", 5)))
            return 1;
        return ConnBesideIsAllowed("", colon + 1, isAfter);
    }
    if (0 == strcmp(call, "diagrec"))
    {
        /* "<the refused call's SQLRETURN>:<SQLGetDiagRec's>/<the state it read>" */
        static const char* const READ[] = {"0/HY010", "0/08003", "100/-", "-2/-", "0/HY092", "0/HY096"};
        const char* colon = strchr(answer, ':');
        if ((NULL == colon) || ((0 != strncmp(answer, "-1:", 3)) && (0 != strncmp(answer, "-2:", 3)) &&
                                (0 != strncmp(answer, "0:", 2))))
            return 0;
        /* After the end, an error has its record, and the driver no longer refuses the calls. */
        const size_t count = isAfter ? 4 : 6;
        for (size_t i = 0; i < count; ++i)
        {
            if ((0 == strcmp(colon + 1, READ[i])) &&
                !(isAfter && (0 == strncmp(answer, "-1:", 3)) && (0 == strcmp(colon + 1, "100/-"))))
                return 1;
        }
        return 0;
    }
    static const char* const ENDED[] = {"-1/08003", "-2", "free:-2"};
    for (size_t i = 0; i < sizeof ENDED / sizeof ENDED[0]; ++i)
    {
        if (0 == strcmp(answer, ENDED[i]))
            return 1;
    }
    /* A free that succeeded is SQL_SUCCESS_WITH_INFO when the connection's list holds the refused end's record:
     * unixODBC answers so for a call that succeeded while its handle's list holds records. A free refused
     * (HY010) while the end ran has its record on the statement, which the end then destroyed: unreadable. */
    static const char* const BESIDE[] = {"0",      "1",      "-1/HY010",      "-1/-",
                                         "free:0", "free:1", "free:-1/HY010", "free:-1/-"};
    for (size_t i = 0; !isAfter && (i < sizeof BESIDE / sizeof BESIDE[0]); ++i)
    {
        if (0 == strcmp(answer, BESIDE[i]))
            return 1;
    }
    return 0;
}

/* "<call> <disconnect|free|environment> <single|second> <rounds>": rounds of ConnBesideRound, each in a child
 * process killed after 60 s. Prints each round's line, then "connbeside <call> <end> <single|second>
 * rounds=<n> clean=<rounds that ended with 0> refused=<rounds whose first SQLDisconnect was refused with HY010>
 * hung=<killed or exit 3> failed=<other exits> deaths driver=<rounds that died in the driver> unixodbc=<in
 * unixODBC> other=<elsewhere>". */
int ConnBeside(const char* connectionString, const char* call, const char* end, const char* second,
               int rounds)
{
    struct ConnBesideScenario scenario = {connectionString, call,
                                          (0 == strcmp(end, "disconnect")) ? 0
                                          : (0 == strcmp(end, "free"))     ? 1
                                                                           : 2,
                                          0 == strcmp(second, "second")};
    /* Forked from one thread only: a library loaded first must have started none. */
    if (1 != CountThreads())
    {
        printf("connbeside: %d threads before the rounds\n", CountThreads());
        return 1;
    }
    struct RoundTally tally;
    memset(&tally, 0, sizeof tally);
    for (int number = 0; number < rounds; ++number)
        ForkRound(ConnBesideRound, &scenario, number, 60, " disconnect=-1/HY010", &tally);
    printf("connbeside %s %s %s rounds=%d ", call, end, second, rounds);
    PrintTally(&tally);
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
    poll.statement = Connect((const char*)in_connectionString, &environment, &connection);
    if (SQL_NULL_HSTMT == poll.statement)
    {
        PrintDiagnostics(SQL_HANDLE_DBC, connection);
        return 1;
    }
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
    if (1 != CountThreads())
    {
        printf("asyncpoll: %d threads before the rounds\n", CountThreads());
        return 1;
    }
    struct RoundTally tally;
    memset(&tally, 0, sizeof tally);
    for (int number = 0; number < rounds; ++number)
        ForkRound(AsyncPollRound, (void*)connectionString, number, 30, " end=-1/HY010", &tally);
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
    if (1 != CountThreads())
    {
        printf("pool: %d threads before the rounds\n", CountThreads());
        return 1;
    }
    struct RoundTally tally;
    memset(&tally, 0, sizeof tally);
    for (int number = 0; number < rounds; ++number)
    {
        static struct Pool pool;
        memset(&pool, 0, sizeof pool);
        pool.connectionString = connectionString;
        pool.evictions = milliseconds;
        ForkRound(PoolRound, &pool, number, 60, NULL, &tally);
    }
    printf("pool rounds=%d ", rounds);
    PrintTally(&tally);
    return 0;
}
