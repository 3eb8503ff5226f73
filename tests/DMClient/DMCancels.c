/* Cancels and the DELETEs they send: cancel loops, cancels from another thread, of held and stepped
 * calls, of SQLGetData, a statement freed beside a held call, and two ends of one statement. */
#include "DMClient.h"

/* The catalog function of "cancelloop" and "threadcancel": SQLTables of the tables of every schema of a
 * catalog
 * ("tables <catalog>") or SQLColumns of every column of its tables ("columns <catalog>"). */
static SQLRETURN CatalogCall(SQLHSTMT statement, const char* kind, const char* catalog)
{
    if (0 == strcmp(kind, "tables"))
        return SQLTables(statement, (SQLCHAR*)catalog, SQL_NTS, (SQLCHAR*)"%", SQL_NTS, (SQLCHAR*)"%",
                         SQL_NTS, NULL, 0);
    return SQLColumns(statement, (SQLCHAR*)catalog, SQL_NTS, (SQLCHAR*)"%", SQL_NTS, (SQLCHAR*)"%", SQL_NTS,
                      (SQLCHAR*)"%", SQL_NTS);
}

/* "<exec|fetch|tables|columns> <rounds> <query or catalog>": asynchronous calls cancelled at once, every
 * round on the one statement, with the query's "%d" replaced by the round's number. "exec": the execution;
 * "execsent <rounds> <request log> <query>": the execution, cancelled once the log shows the server has its
 * POST;
 * "fetch": the query executed (polled to its end), then fetched until a fetch answers SQL_STILL_EXECUTING;
 * "tables", "columns": the catalog function (CatalogCall) of the catalog. SQLCancel follows that answer
 * without a pause and the call is polled to its end: "cancelloop <round> cancel=<SQLCancel's SQLRETURN>
 * end=<the call's> state=<its SQLSTATE or -> prompt=<1 when it ended within 5 s> ms=<from the cancel to the
 * call's end>", then, after a fetch that
 * failed, the fetch that the Driver Manager waits for before it lets the statement go (" next=<SQLRETURN>"),
 * and the statement closed, a connection attribute set and a statement attribute set (" close=<SQLFreeStmt's
 * SQLRETURN> connattr=<SQLSetConnectAttr's> stmtattr=<SQLSetStmtAttr's>"); "cancelloop <round> nowait" when
 * no call answered SQL_STILL_EXECUTING. Last "cancelloop free=<SQLFreeHandle's SQLRETURN>". */

void CancelLoop(struct ScriptLine* line)
{
    SQLHDBC connection = *line->connection;
    const char* rest = line->rest;
    char kind[16] = {0};
    int rounds = 0;
    int consumed = 0;
    if (2 != sscanf(rest, "%15s %d %n", kind, &rounds, &consumed))
        return;
    const char* pattern = rest + consumed;
    const int isFetch = (0 == strcmp(kind, "fetch"));
    const int isSent = (0 == strcmp(kind, "execsent"));
    const int isExec = isSent || (0 == strcmp(kind, "exec"));
    char logPath[4096] = {0};
    if (isSent)
    {
        if (1 != sscanf(pattern, "%4095s %n", logPath, &consumed))
            return;
        pattern += consumed;
    }
    SQLHSTMT statement = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement);
    SQLSetStmtAttr(statement, SQL_ATTR_ASYNC_ENABLE, (SQLPOINTER)SQL_ASYNC_ENABLE_ON, 0);
    for (int round = 1; round <= rounds; ++round)
    {
        char query[1024];
        const char* mark = strstr(pattern, "%d");
        if (NULL == mark)
            snprintf(query, sizeof query, "%s", pattern);
        else
            snprintf(query, sizeof query, "%.*s%d%s", (int)(mark - pattern), pattern, round, mark + 2);
        SQLRETURN rc = SQL_SUCCESS;
        if (isFetch)
        {
            POLL(rc, SQLExecDirect(statement, (SQLCHAR*)query, SQL_NTS));
            while (SQL_SUCCEEDED(rc))
                rc = SQLFetch(statement);
        }
        else if (isExec)
            rc = SQLExecDirect(statement, (SQLCHAR*)query, SQL_NTS);
        else
            rc = CatalogCall(statement, kind, query);
        if (SQL_STILL_EXECUTING != rc)
        {
            printf("cancelloop %d nowait\n", round);
            POLL(rc, SQLFreeStmt(statement, SQL_CLOSE));
            continue;
        }
        if (isSent)
        {
            const long waitStart = NowMs();
            while ((0 == CountLinesWith(logPath, query)) && (NowMs() - waitStart < 5000))
                usleep(5 * 1000);
        }
        const SQLRETURN cancel = SQLCancel(statement);
        const long start = NowMs();
        while (SQL_STILL_EXECUTING == rc)
        {
            if (isFetch)
                rc = SQLFetch(statement);
            else if (isExec)
                rc = SQLExecDirect(statement, (SQLCHAR*)query, SQL_NTS);
            else
                rc = CatalogCall(statement, kind, query);
        }
        const long elapsed = NowMs() - start;
        char state[6];
        FirstState(statement, state);
        printf("cancelloop %d cancel=%d end=%d state=%s prompt=%d ms=%ld", round, (int)cancel, (int)rc, state,
               (elapsed < 5000) ? 1 : 0, elapsed);
        if (isFetch && (SQL_ERROR == rc))
        {
            SQLRETURN next;
            POLL(next, SQLFetch(statement));
            printf(" next=%d", (int)next);
        }
        SQLRETURN close;
        POLL(close, SQLFreeStmt(statement, SQL_CLOSE));
        const SQLRETURN connectionAttribute =
            SQLSetConnectAttr(connection, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_ON, 0);
        const SQLRETURN statementAttribute =
            SQLSetStmtAttr(statement, SQL_ATTR_ASYNC_ENABLE, (SQLPOINTER)SQL_ASYNC_ENABLE_ON, 0);
        printf(" close=%d connattr=%d stmtattr=%d\n", (int)close, (int)connectionAttribute,
               (int)statementAttribute);
        if (!SQL_SUCCEEDED(close))
            PrintDiagnostics(SQL_HANDLE_STMT, statement);
    }
    printf("cancelloop free=%d\n", (int)SQLFreeHandle(SQL_HANDLE_STMT, statement));
}

/* What the calling thread of ThreadCancel shares with the canceling one. */
struct CancelledCall
{
    SQLHSTMT statement;
    const char* kind;
    const char* text;
    long rows;
    SQLRETURN rc;
};

/* A query's fetches until one fails, SQLPrepare or SQLExecDirect of the text, SQLExecute, or the catalog
 * function (CatalogCall) of the text. */
static void* RunUntilFailure(void* in_call)
{
    struct CancelledCall* call = (struct CancelledCall*)in_call;
    if (0 == strcmp(call->kind, "prepare"))
    {
        call->rc = SQLPrepare(call->statement, (SQLCHAR*)call->text, SQL_NTS);
        return NULL;
    }
    if (0 == strcmp(call->kind, "execdirect"))
    {
        call->rc = SQLExecDirect(call->statement, (SQLCHAR*)call->text, SQL_NTS);
        return NULL;
    }
    if (0 == strcmp(call->kind, "execute"))
    {
        call->rc = SQLExecute(call->statement);
        return NULL;
    }
    if (0 != strcmp(call->kind, "fetch"))
    {
        call->rc = CatalogCall(call->statement, call->kind, call->text);
        return NULL;
    }
    while (SQL_SUCCEEDED(call->rc = SQLFetch(call->statement)))
        ++call->rows;
    return NULL;
}

/* The number of lines of the file that hold the text. */
int CountLinesWith(const char* path, const char* text)
{
    static char line[1 << 16];
    int count = 0;
    FILE* file = fopen(path, "r");
    if (NULL == file)
        return 0;
    while (NULL != fgets(line, sizeof line, file))
    {
        if (NULL != strstr(line, text))
            ++count;
    }
    fclose(file);
    return count;
}

/* "<request log> <fetch|tables|columns> <query or catalog>", or "<request log> <prepare|execdirect|execute>
 * <request text> <query>". "fetch": the query executed ("exec rc=<SQLRETURN>"), then fetched on a second
 * thread until a fetch fails; "tables", "columns": the catalog function (CatalogCall) of the catalog on a
 * second thread; "prepare", "execdirect": SQLPrepare or SQLExecDirect of the query on a second thread;
 * "execute": SQLExecute of the statement on a second thread. Meanwhile this thread waits until the server's
 * request log shows, for "fetch", one more page asked for than before the second thread began (the call
 * waiting for a held page), for a catalog function one more information_schema query, or for the other kinds
 * one more request that holds the request text ('+' for a blank), then 300 ms more but for "fetch" (the
 * held page), and calls SQLCancel: "threadcancel rows=<rows fetched> call=<the
 * call's SQLRETURN> cancel=<SQLCancel's> prompt=<1 when the call ended within 3 s of the cancel>" with the
 * statement's diagnostics; then SQLCloseCursor's answer, "closecursor rc=<SQLRETURN>", with its
 * diagnostics. */
void ThreadCancel(struct ScriptLine* line)
{
    SQLHSTMT statement = *line->statement;
    const char* rest = line->rest;
    char logPath[4096] = {0};
    char kind[16] = {0};
    int consumed = 0;
    if (2 != sscanf(rest, "%4095s %15s %n", logPath, kind, &consumed))
        return;
    const int isCatalogOrFetch =
        (0 == strcmp(kind, "fetch")) || (0 == strcmp(kind, "tables")) || (0 == strcmp(kind, "columns"));
    char request[256] = "\"method\": \"GET\", \"path\": \"/v1/statement/";
    if (!isCatalogOrFetch)
    {
        char text[128] = {0};
        int textLength = 0;
        if (1 != sscanf(rest + consumed, "%127s %n", text, &textLength))
            return;
        consumed += textLength;
        for (char* plus = strchr(text, '+'); NULL != plus; plus = strchr(plus, '+'))
            *plus = ' ';
        snprintf(request, sizeof request, "%s", text);
    }
    /* A catalog call runs SHOW CATALOGS first, whose pages pass: its own query is the one to wait for. */
    const int isCatalog = isCatalogOrFetch && (0 != strcmp(kind, "fetch"));
    if (isCatalog)
        snprintf(request, sizeof request, "information_schema");
    struct CancelledCall call = {statement, kind, rest + consumed, 0, SQL_SUCCESS};
    if (0 == strcmp(kind, "fetch"))
    {
        const SQLRETURN exec = SQLExecDirect(statement, (SQLCHAR*)call.text, SQL_NTS);
        printf("exec rc=%d\n", (int)exec);
    }
    const int before = CountLinesWith(logPath, request);
    pthread_t thread;
    pthread_create(&thread, NULL, RunUntilFailure, &call);
    long start = NowMs();
    while ((CountLinesWith(logPath, request) <= before) && (NowMs() - start < 10000))
        usleep(10 * 1000);
    if (!isCatalogOrFetch || isCatalog)
        usleep(300 * 1000);
    const SQLRETURN cancel = SQLCancel(statement);
    start = NowMs();
    pthread_join(thread, NULL);
    printf("threadcancel rows=%ld call=%d cancel=%d prompt=%d\n", call.rows, (int)call.rc, (int)cancel,
           (NowMs() - start < (isCatalogOrFetch ? 5000 : 3000)) ? 1 : 0);
    PrintDiagnostics(SQL_HANDLE_STMT, statement);
    const SQLRETURN close = SQLCloseCursor(statement);
    printf("closecursor rc=%d\n", (int)close);
    PrintDiagnostics(SQL_HANDLE_STMT, statement);
}

/* What the thread of IdleCancel is given and answers. */
struct IdleCancelCall
{
    SQLHSTMT statement;
    SQLRETURN rc;
};

static void* CancelOnThread(void* in_call)
{
    struct IdleCancelCall* call = (struct IdleCancelCall*)in_call;
    call->rc = SQLCancel(call->statement);
    return NULL;
}

/* SQLCancel of the statement while no call runs on it, on this thread or on a second one. */
SQLRETURN IdleCancel(SQLHSTMT statement, int isOnThread)
{
    struct IdleCancelCall call = {statement, SQL_ERROR};
    if (!isOnThread)
        return SQLCancel(statement);
    pthread_t thread;
    pthread_create(&thread, NULL, CancelOnThread, &call);
    pthread_join(thread, NULL);
    return call.rc;
}

/* The process's CPU time in milliseconds. */
static long CpuMs(void)
{
    struct timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return (long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

/* "<request log> <fetch|idle|idlethread> <sql>": SQLCancel while the server may hold or refuse the cancel's
 * DELETE. "fetch": the query executed, then fetched on a second thread until a fetch fails, and cancelled
 * from this thread once the log shows the held page asked for and 300 ms more; "idle", "idlethread": the
 * query executed and one row fetched, then SQLCancel with no call under way, on this thread or on a second
 * one. Prints "heldcancel cancel=<SQLCancel's SQLRETURN> cancelms=<its duration> call=<the fetch's SQLRETURN>
 * callms=<from the cancel to the fetch's end>" (call and callms -1 for the idle kinds) with the statement's
 * diagnostics, then "cpu=<the process's CPU milliseconds over the next 2 s>", then the same statement
 * executes "SELECT count(*) FROM memory.default.numbers" and fetches it: "again rc=<SQLExecDirect's>
 * fetch=<SQLFetch's> ms=<both>" with the diagnostics. */
void HeldCancel(struct ScriptLine* line)
{
    SQLHSTMT statement = *line->statement;
    const char* rest = line->rest;
    char logPath[4096] = {0};
    char kind[16] = {0};
    int consumed = 0;
    if (2 != sscanf(rest, "%4095s %15s %n", logPath, kind, &consumed))
        return;
    const SQLRETURN exec = SQLExecDirect(statement, (SQLCHAR*)(rest + consumed), SQL_NTS);
    printf("exec rc=%d\n", (int)exec);
    PrintDiagnostics(SQL_HANDLE_STMT, statement);
    struct CancelledCall call = {statement, "fetch", rest + consumed, 0, SQL_SUCCESS};
    SQLRETURN cancel = SQL_ERROR;
    long cancelMs = -1;
    long callMs = -1;
    if (0 == strcmp(kind, "fetch"))
    {
        const char* request = "\"method\": \"GET\", \"path\": \"/v1/statement/";
        const int before = CountLinesWith(logPath, request);
        pthread_t thread;
        pthread_create(&thread, NULL, RunUntilFailure, &call);
        const long waitStart = NowMs();
        while ((CountLinesWith(logPath, request) <= before) && (NowMs() - waitStart < 10000))
            usleep(10 * 1000);
        usleep(300 * 1000);
        const long start = NowMs();
        cancel = SQLCancel(statement);
        cancelMs = NowMs() - start;
        pthread_join(thread, NULL);
        callMs = NowMs() - start;
    }
    else
    {
        const SQLRETURN fetch = SQLFetch(statement);
        printf("fetch rc=%d\n", (int)fetch);
        const long start = NowMs();
        cancel = IdleCancel(statement, 0 == strcmp(kind, "idlethread"));
        cancelMs = NowMs() - start;
        call.rc = -1;
    }
    printf("heldcancel cancel=%d cancelms=%ld call=%d callms=%ld\n", (int)cancel, cancelMs, (int)call.rc,
           callMs);
    PrintDiagnostics(SQL_HANDLE_STMT, statement);
    const long cpu = CpuMs();
    usleep(2000 * 1000);
    printf("cpu=%ld\n", CpuMs() - cpu);
    const long start = NowMs();
    const SQLRETURN again =
        SQLExecDirect(statement, (SQLCHAR*)"SELECT count(*) FROM memory.default.numbers", SQL_NTS);
    const SQLRETURN fetch = SQL_SUCCEEDED(again) ? SQLFetch(statement) : SQL_ERROR;
    printf("again rc=%d fetch=%d ms=%ld\n", (int)again, (int)fetch, NowMs() - start);
    PrintDiagnostics(SQL_HANDLE_STMT, statement);
    SQLCloseCursor(statement);
}

/* The driver's step hook (src/Support/Step/StepUtilities.h): a thread given a context (a socket, then the
 * thread's key) reports each named step point the driver passes and waits for the byte 0. */
static pthread_key_t s_stepSlot;
static pthread_once_t s_stepSlotOnce = PTHREAD_ONCE_INIT;

static void CreateStepSlot(void)
{
    pthread_key_create(&s_stepSlot, NULL);
}

__attribute__((visibility("default"))) const uint32_t* Velmo_GetStepKey(void)
{
    pthread_once(&s_stepSlotOnce, CreateStepSlot);
    return (const uint32_t*)&s_stepSlot;
}

/* What the threads of StepCancel share. */
struct SteppedCall
{
    struct CancelledCall call;
    int socket;
};

/* The call on a thread that reports its step points ("c" its key); its socket is closed once the call is
 * over. */
static void* RunStepped(void* in_stepped)
{
    struct SteppedCall* stepped = (struct SteppedCall*)in_stepped;
    unsigned char context[sizeof(int32_t) + 2];
    const int32_t socket = stepped->socket;
    memcpy(context, &socket, sizeof socket);
    memcpy(context + sizeof socket, "c", 2);
    Velmo_GetStepKey();
    pthread_setspecific(s_stepSlot, context);
    RunUntilFailure(&stepped->call);
    pthread_setspecific(s_stepSlot, NULL);
    close(stepped->socket);
    return NULL;
}

/* "<step> <prepare|execdirect> <sql>": SQLPrepare or SQLExecDirect of the query on a second thread that
 * reports the driver's step points. When it reaches the named step it is held there; a third thread calls
 * SQLCancel, and 200 ms later the call goes on. Prints "stepcancel step=<1 when the step was reached>
 * call=<the call's SQLRETURN> cancel=<SQLCancel's> cancelms=<from the call going on to SQLCancel's return>"
 * with the statement's diagnostics. Every other step passes at once. */
void StepCancel(struct ScriptLine* line)
{
    SQLHSTMT statement = *line->statement;
    const char* rest = line->rest;
    char step[128] = {0};
    char kind[16] = {0};
    int consumed = 0;
    if (2 != sscanf(rest, "%127s %15s %n", step, kind, &consumed))
        return;
    int pair[2];
    if (0 != socketpair(AF_UNIX, SOCK_STREAM, 0, pair))
        return;
    struct SteppedCall stepped = {{statement, kind, rest + consumed, 0, SQL_SUCCESS}, pair[0]};
    struct IdleCancelCall cancel = {statement, SQL_ERROR};
    pthread_t caller;
    pthread_t canceller;
    int isReached = 0;
    long released = 0;
    pthread_create(&caller, NULL, RunStepped, &stepped);
    char message[1024];
    size_t length = 0;
    char c;
    while (1 == read(pair[1], &c, 1))
    {
        if ((length + 1 < sizeof message) && ('\0' != c))
        {
            message[length++] = c;
            continue;
        }
        message[length] = '\0';
        length = 0;
        if (!isReached && ('c' == message[0]) && (0 == strcmp(message + 1, step)))
        {
            isReached = 1;
            pthread_create(&canceller, NULL, CancelOnThread, &cancel);
            usleep(200 * 1000);
            released = NowMs();
        }
        const unsigned char go = 0;
        if (1 != write(pair[1], &go, 1))
            break;
    }
    pthread_join(caller, NULL);
    long cancelMs = -1;
    if (isReached)
    {
        pthread_join(canceller, NULL);
        cancelMs = NowMs() - released;
    }
    close(pair[1]);
    printf("stepcancel step=%d call=%d cancel=%d cancelms=%ld\n", isReached, (int)stepped.call.rc,
           (int)cancel.rc, cancelMs);
    PrintDiagnostics(SQL_HANDLE_STMT, statement);
}

/* What the threads of GetDataCancel share: the statement, each call's SQLRETURN and whether it returned. */
struct HeldRead
{
    SQLHSTMT statement;
    SQLRETURN getData;
    SQLRETURN cancel;
    int isCancelReturned;
};

static void* ReadFirstColumn(void* in_read)
{
    struct HeldRead* read = (struct HeldRead*)in_read;
    char text[256];
    SQLLEN length = 0;
    read->getData = SQLGetData(read->statement, 1, SQL_C_CHAR, text, sizeof text, &length);
    return NULL;
}

static void* CancelRead(void* in_read)
{
    struct HeldRead* read = (struct HeldRead*)in_read;
    read->cancel = SQLCancel(read->statement);
    __atomic_store_n(&read->isCancelReturned, 1, __ATOMIC_SEQ_CST);
    return NULL;
}

/* "<latch file> <query>", with the test driver's switch RetrieveDataLatchFile naming the latch file: the
 * query executed and its first row fetched ("exec rc=", "fetch rc="); the latch file made, and SQLGetData of
 * column 1 called on a second thread, which the test driver holds while the file exists; once it is held (the
 * file
 * "<latch file>.held" appears) SQLCancel on a third thread; the latch file removed once SQLCancel returned or
 * after 2 s, whichever comes first: "getdatacancel getdata=<SQLGetData's SQLRETURN> cancel=<SQLCancel's>
 * early=<1 when SQLCancel returned while SQLGetData was held>". */
void GetDataCancel(struct ScriptLine* line)
{
    SQLHSTMT statement = *line->statement;
    const char* rest = line->rest;
    char latch[4096] = {0};
    int consumed = 0;
    if (1 != sscanf(rest, "%4095s %n", latch, &consumed))
        return;
    printf("exec rc=%d\n", (int)SQLExecDirect(statement, (SQLCHAR*)(rest + consumed), SQL_NTS));
    printf("fetch rc=%d\n", (int)SQLFetch(statement));
    char held[4200];
    snprintf(held, sizeof held, "%s.held", latch);
    unlink(held);
    FILE* file = fopen(latch, "w");
    if (NULL != file)
        fclose(file);
    struct HeldRead read = {statement, SQL_SUCCESS, SQL_SUCCESS, 0};
    pthread_t reader;
    pthread_create(&reader, NULL, ReadFirstColumn, &read);
    long start = NowMs();
    while ((0 != access(held, F_OK)) && (NowMs() - start < 10000))
        usleep(5 * 1000);
    pthread_t canceller;
    pthread_create(&canceller, NULL, CancelRead, &read);
    start = NowMs();
    while (!__atomic_load_n(&read.isCancelReturned, __ATOMIC_SEQ_CST) && (NowMs() - start < 2000))
        usleep(5 * 1000);
    const int isEarly = __atomic_load_n(&read.isCancelReturned, __ATOMIC_SEQ_CST);
    unlink(latch);
    pthread_join(reader, NULL);
    pthread_join(canceller, NULL);
    printf("getdatacancel getdata=%d cancel=%d early=%d\n", (int)read.getData, (int)read.cancel, isEarly);
}

/* What the threads of HeldFree share: the statement, which call is held, and its SQLRETURN. */
struct HeldCall
{
    SQLHSTMT statement;
    int isFetch;
    SQLRETURN rc;
};

static char s_heldText[256];
static SQLLEN s_heldLength;

static void* RunHeldCall(void* in_call)
{
    struct HeldCall* call = (struct HeldCall*)in_call;
    call->rc = call->isFetch
                   ? SQLFetch(call->statement)
                   : SQLGetData(call->statement, 1, SQL_C_CHAR, s_heldText, sizeof s_heldText, &s_heldLength);
    return NULL;
}

/* "<fetch|getdata> <latch file> <query>", with the test driver's switch RetrieveDataLatchFile naming the
 * latch file: the query executed ("exec rc="), then its column 1 bound (fetch) or its first row fetched
 * (getdata, "fetch rc="); the latch file made, and SQLFetch or SQLGetData of column 1 called on a second
 * thread, which the test driver holds while the file exists; once it is held ("<latch file>.held"),
 * SQLFreeHandle of the statement on this thread: "heldfree free=<the free's SQLRETURN>", then, while the call
 * is still held, the connection's diagnostics after "free connection" and the statement's after "free
 * statement"; the latch removed and the call joined: "heldfree call=<the call's SQLRETURN> value=<column 1 as
 * read>" and the statement's diagnostics; then the statement freed again: "free rc=<SQLRETURN>". The script's
 * statement is gone after it. */
void HeldFree(struct ScriptLine* line)
{
    SQLHDBC connection = *line->connection;
    SQLHSTMT statement = *line->statement;
    const char* rest = line->rest;
    char kind[16] = {0};
    char latch[4096] = {0};
    int consumed = 0;
    if (2 != sscanf(rest, "%15s %4095s %n", kind, latch, &consumed))
        return;
    struct HeldCall call = {statement, 0 == strcmp(kind, "fetch"), SQL_ERROR};
    printf("exec rc=%d\n", (int)SQLExecDirect(statement, (SQLCHAR*)(rest + consumed), SQL_NTS));
    memset(s_heldText, 0, sizeof s_heldText);
    if (call.isFetch)
        SQLBindCol(statement, 1, SQL_C_CHAR, s_heldText, sizeof s_heldText, &s_heldLength);
    else
        printf("fetch rc=%d\n", (int)SQLFetch(statement));
    char held[4200];
    snprintf(held, sizeof held, "%s.held", latch);
    unlink(held);
    FILE* file = fopen(latch, "w");
    if (NULL != file)
        fclose(file);
    pthread_t caller;
    pthread_create(&caller, NULL, RunHeldCall, &call);
    const long start = NowMs();
    while ((0 != access(held, F_OK)) && (NowMs() - start < 10000))
        usleep(5 * 1000);
    const SQLRETURN freed = SQLFreeHandle(SQL_HANDLE_STMT, statement);
    printf("heldfree free=%d\n", (int)freed);
    if (!SQL_SUCCEEDED(freed))
    {
        printf("free connection\n");
        PrintDiagnostics(SQL_HANDLE_DBC, connection);
        printf("free statement\n");
        PrintDiagnostics(SQL_HANDLE_STMT, statement);
    }
    unlink(latch);
    pthread_join(caller, NULL);
    printf("heldfree call=%d value=%s\n", (int)call.rc, s_heldText);
    *line->statement = SQL_NULL_HSTMT;
    if (SQL_SUCCEEDED(freed))
        return;
    PrintDiagnostics(SQL_HANDLE_STMT, statement);
    printf("free rc=%d\n", (int)SQLFreeHandle(SQL_HANDLE_STMT, statement));
}

/* "<close|cancel> <stay|disconnect> <sql A>|<sql B>": statements A and B of the connection each execute their
 * query and fetch a row; A's cursor is closed (SQLCloseCursor), then at once B's cursor is closed ("close")
 * or B is cancelled with no call under way ("cancel"), then, with "disconnect", the connection is
 * disconnected at once (the script's commands end there). Prints "twoends a=<A's SQLCloseCursor> b=<B's call>
 * ms=<both> disconnect=<SQLDisconnect's SQLRETURN, 9 without> disconnectms=<its duration, -1 without>", with
 * "stay" after the statements were freed. Once the connection was disconnected, its statements, the
 * script's own among them, are gone with it. */
void TwoEnds(struct ScriptLine* line)
{
    SQLHDBC connection = *line->connection;
    const char* rest = line->rest;
    char how[8] = {0};
    char after[12] = {0};
    int consumed = 0;
    if (2 != sscanf(rest, "%7s %11s %n", how, after, &consumed))
        return;
    char queries[2][1024] = {{0}};
    const char* bar = strchr(rest + consumed, '|');
    if (NULL == bar)
        return;
    snprintf(queries[0], sizeof queries[0], "%.*s", (int)(bar - (rest + consumed)), rest + consumed);
    snprintf(queries[1], sizeof queries[1], "%s", bar + 1);
    SQLHSTMT statements[2] = {SQL_NULL_HSTMT, SQL_NULL_HSTMT};
    for (int index = 0; index < 2; ++index)
    {
        SQLAllocHandle(SQL_HANDLE_STMT, connection, &statements[index]);
        const SQLRETURN exec = SQLExecDirect(statements[index], (SQLCHAR*)queries[index], SQL_NTS);
        const SQLRETURN fetch = SQL_SUCCEEDED(exec) ? SQLFetch(statements[index]) : SQL_ERROR;
        if (!SQL_SUCCEEDED(fetch))
        {
            printf("twoends exec=%d fetch=%d\n", (int)exec, (int)fetch);
            PrintDiagnostics(SQL_HANDLE_STMT, statements[index]);
            return;
        }
    }
    const long start = NowMs();
    const SQLRETURN a = SQLCloseCursor(statements[0]);
    const SQLRETURN b =
        (0 == strcmp(how, "cancel")) ? SQLCancel(statements[1]) : SQLCloseCursor(statements[1]);
    const long ms = NowMs() - start;
    SQLRETURN disconnect = 9;
    long disconnectMs = -1;
    if (0 == strcmp(after, "disconnect"))
    {
        const long disconnectStart = NowMs();
        disconnect = SQLDisconnect(connection);
        disconnectMs = NowMs() - disconnectStart;
    }
    else
    {
        SQLFreeHandle(SQL_HANDLE_STMT, statements[0]);
        SQLFreeHandle(SQL_HANDLE_STMT, statements[1]);
    }
    printf("twoends a=%d b=%d ms=%ld disconnect=%d disconnectms=%ld\n", (int)a, (int)b, ms, (int)disconnect,
           disconnectMs);
    if (SQL_SUCCEEDED(disconnect))
        *line->statement = SQL_NULL_HSTMT;
}
