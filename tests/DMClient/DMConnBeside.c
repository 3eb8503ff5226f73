/* The end of a connection (SQLDisconnect, then the frees of the connection and of the environment) beside
 * calls on the connection handle itself, each round in a child process whose death is told by the library it
 * happened in. */
#include "DMClient.h"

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
    SQLHSTMT statement = ConnectOrReport(scenario->connectionString, &environment, &round.connection);
    if (SQL_NULL_HSTMT == statement)
        return 1;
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
    struct RoundTally tally;
    if (0 != ForkRounds("connbeside", ConnBesideRound, &scenario, rounds, 60, " disconnect=-1/HY010", &tally))
        return 1;
    printf("connbeside %s %s %s rounds=%d ", call, end, second, rounds);
    PrintTally(&tally);
    return 0;
}
