/* Transactions of one connection shared by threads: their ends beside statements, a transaction the
 * server loses, and the commits beside the loss. */
#include "DMClient.h"

/* ---- Transactions on one connection shared by threads */

#define TXN_THREADS 6
#define TXN_VALUES 200000
/* Statements allocated before a race for the rounds of a thread that wants a new statement each round. */
#define TXN_FRESH 64

/* What the threads of a transaction race share: the connection (and its environment), the table, the time the
 * race ends, and the values whose INSERT was reported done. */
struct TxnRace
{
    SQLHENV environment;
    SQLHDBC connection;
    const char* table;
    long deadline;
    /* Whether an end may be refused with HY010 (a statement of the connection waits for data at execution).
     */
    int isRefusalAllowed;
    pthread_mutex_t doneLock;
    long done[TXN_VALUES];
    long doneCount;
    SQLHSTMT fresh[TXN_FRESH];
};

/* One thread: its statement on the connection, what it runs once per round, and the rounds whose call failed
 * (the first one kept). */
struct TxnRacer
{
    struct TxnRace* race;
    const char* name;
    void (*round)(struct TxnRacer*);
    SQLHSTMT statement;
    long number;
    long rounds;
    long failures;
    /* Ends refused with HY010 where that is allowed. */
    long refusals;
    char first[320];
    pthread_t thread;
};

static void TxnFailure(struct TxnRacer* racer, const char* call, SQLRETURN rc, SQLSMALLINT type,
                       SQLHANDLE handle)
{
    SQLCHAR state[6] = "-";
    SQLINTEGER native = 0;
    SQLCHAR message[256] = {0};
    SQLSMALLINT length = 0;
    /* An end on the environment: the connection's record tells why (unixODBC's own is 25S01). */
    if (!(SQL_HANDLE_ENV == type &&
          SQL_SUCCEEDED(SQLGetDiagRec(SQL_HANDLE_DBC, racer->race->connection, 1, state, &native, message,
                                      sizeof message, &length))) &&
        !SQL_SUCCEEDED(SQLGetDiagRec(type, handle, 1, state, &native, message, sizeof message, &length)))
        strcpy((char*)state, "-");
    /* unixODBC answers an end on the environment that a connection refused with 25S01. */
    if (racer->race->isRefusalAllowed &&
        ((0 == strcmp((const char*)state, "HY010")) ||
         ((SQL_HANDLE_ENV == type) && (0 == strcmp((const char*)state, "25S01")))))
    {
        ++racer->refusals;
        return;
    }
    if (0 != racer->failures++)
        return;
    snprintf(racer->first, sizeof racer->first, "%s rc=%d %s %s", call, (int)rc, (const char*)state,
             (const char*)message);
}

/* A pause of 0 to 2 ms, different in each round. */
static void TxnPause(struct TxnRacer* racer)
{
    usleep((useconds_t)((racer->rounds * 7919 + racer->number * 104729) % 2001));
}

static void TxnCommit(struct TxnRacer* racer)
{
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, racer->race->connection, SQL_COMMIT);
    if (!SQL_SUCCEEDED(rc))
        TxnFailure(racer, "SQLEndTran(DBC)", rc, SQL_HANDLE_DBC, racer->race->connection);
    TxnPause(racer);
}

/* The end of the environment's transactions through unixODBC. unixODBC 2.3.11 never passes SQL_HANDLE_ENV to
 * the driver: it calls the driver's SQLEndTran(SQL_HANDLE_DBC) on each connection of the environment on which
 * a statement has run (none on a connection without one), and answers for the environment itself (25S01 when
 * a connection's end failed). So this end reaches the driver as an end of each connection (here the race's
 * one), beside the statement calls; the driver's own end of an environment is not reachable through it. */
static void TxnCommitEnvironment(struct TxnRacer* racer)
{
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_ENV, racer->race->environment, SQL_COMMIT);
    if (!SQL_SUCCEEDED(rc))
        TxnFailure(racer, "SQLEndTran(ENV)", rc, SQL_HANDLE_ENV, racer->race->environment);
    TxnPause(racer);
}

static void TxnNoteDone(struct TxnRace* race, long value);

static long TxnDoneCount(struct TxnRace* race)
{
    pthread_mutex_lock(&race->doneLock);
    const long count = race->doneCount;
    pthread_mutex_unlock(&race->doneLock);
    return count;
}

/* Waits until the other threads have reported in_count more inserts done, at most in_ms: with autocommit off
 * that long, statements run in manual-commit mode however slowly the machine schedules them. */
static void TxnAwaitInserts(struct TxnRace* race, long in_count, long in_ms)
{
    const long target = TxnDoneCount(race) + in_count;
    const long until = NowMs() + in_ms;
    while ((TxnDoneCount(race) < target) && (NowMs() < until))
        usleep(200);
}

/* Autocommit switched on (which commits), an INSERT of a negative value run in autocommit mode on the
 * racer's own statement, and autocommit off again. */
static void TxnToggleAutocommit(struct TxnRacer* racer)
{
    SQLRETURN rc =
        SQLSetConnectAttr(racer->race->connection, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_ON, 0);
    if (!SQL_SUCCEEDED(rc))
        TxnFailure(racer, "SQLSetConnectAttr(on)", rc, SQL_HANDLE_DBC, racer->race->connection);
    else
    {
        char text[256];
        const long value = -(racer->number * 1000000 + racer->rounds + 1);
        snprintf(text, sizeof text, "INSERT INTO %s VALUES (%ld)", racer->race->table, value);
        rc = SQLExecDirect(racer->statement, (SQLCHAR*)text, SQL_NTS);
        SQLFreeStmt(racer->statement, SQL_CLOSE);
        if (!SQL_SUCCEEDED(rc))
            TxnFailure(racer, "SQLExecDirect(autocommit)", rc, SQL_HANDLE_STMT, racer->statement);
        else
            TxnNoteDone(racer->race, value);
    }
    TxnPause(racer);
    rc = SQLSetConnectAttr(racer->race->connection, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_OFF, 0);
    if (!SQL_SUCCEEDED(rc))
        TxnFailure(racer, "SQLSetConnectAttr(off)", rc, SQL_HANDLE_DBC, racer->race->connection);
    TxnAwaitInserts(racer->race, 2, 50);
    TxnPause(racer);
}

static void TxnNoteDone(struct TxnRace* race, long value)
{
    pthread_mutex_lock(&race->doneLock);
    if (race->doneCount < TXN_VALUES)
        race->done[race->doneCount++] = value;
    pthread_mutex_unlock(&race->doneLock);
}

/* The INSERT of one new value prepared (PREPARE and DESCRIBE INPUT on the server) and executed. */
static void TxnPrepareInsert(struct TxnRacer* racer)
{
    static SQLLEN s_noIndicator = 0;
    char text[256];
    SQLINTEGER value = (SQLINTEGER)(racer->number * 1000000 + racer->rounds);
    snprintf(text, sizeof text, "INSERT INTO %s VALUES (?)", racer->race->table);
    SQLRETURN rc = SQLPrepare(racer->statement, (SQLCHAR*)text, SQL_NTS);
    if (!SQL_SUCCEEDED(rc))
    {
        TxnFailure(racer, "SQLPrepare", rc, SQL_HANDLE_STMT, racer->statement);
        return;
    }
    SQLBindParameter(racer->statement, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &value, 0,
                     &s_noIndicator);
    rc = SQLExecute(racer->statement);
    SQLFreeStmt(racer->statement, SQL_CLOSE);
    SQLFreeStmt(racer->statement, SQL_RESET_PARAMS);
    if (!SQL_SUCCEEDED(rc))
        TxnFailure(racer, "SQLExecute", rc, SQL_HANDLE_STMT, racer->statement);
    else
        TxnNoteDone(racer->race, value);
}

/* A query with a parameter prepared (PREPARE, DESCRIBE INPUT and DESCRIBE OUTPUT on the server), not run. */
static void TxnPrepareQuery(struct TxnRacer* racer)
{
    char text[256];
    snprintf(text, sizeof text, "SELECT a FROM %s WHERE a = ?", racer->race->table);
    const SQLRETURN rc = SQLPrepare(racer->statement, (SQLCHAR*)text, SQL_NTS);
    if (!SQL_SUCCEEDED(rc))
        TxnFailure(racer, "SQLPrepare", rc, SQL_HANDLE_STMT, racer->statement);
}

/* The INSERT of one new value run at once. */
static void TxnExecDirectInsert(struct TxnRacer* racer)
{
    char text[256];
    const long value = racer->number * 1000000 + racer->rounds;
    snprintf(text, sizeof text, "INSERT INTO %s VALUES (%ld)", racer->race->table, value);
    const SQLRETURN rc = SQLExecDirect(racer->statement, (SQLCHAR*)text, SQL_NTS);
    SQLFreeStmt(racer->statement, SQL_CLOSE);
    if (!SQL_SUCCEEDED(rc))
        TxnFailure(racer, "SQLExecDirect", rc, SQL_HANDLE_STMT, racer->statement);
    else
        TxnNoteDone(racer->race, value);
}

/* The INSERT of one new value prepared with its value sent at execution: SQLExecute, SQLParamData,
 * SQLPutData, SQLParamData. */
static void TxnDataAtExecution(struct TxnRacer* racer)
{
    SQLLEN atExecution = SQL_DATA_AT_EXEC;
    char text[256];
    SQLINTEGER value = (SQLINTEGER)(racer->number * 1000000 + racer->rounds);
    snprintf(text, sizeof text, "INSERT INTO %s VALUES (?)", racer->race->table);
    SQLRETURN rc = SQLPrepare(racer->statement, (SQLCHAR*)text, SQL_NTS);
    if (!SQL_SUCCEEDED(rc))
    {
        TxnFailure(racer, "SQLPrepare", rc, SQL_HANDLE_STMT, racer->statement);
        return;
    }
    SQLBindParameter(racer->statement, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, (SQLPOINTER)1, 0,
                     &atExecution);
    const char* call = "SQLExecute";
    rc = SQLExecute(racer->statement);
    if (SQL_NEED_DATA == rc)
    {
        SQLPOINTER token = NULL;
        call = "SQLParamData(1)";
        rc = SQLParamData(racer->statement, &token);
        if (SQL_NEED_DATA == rc)
        {
            call = "SQLPutData";
            rc = SQLPutData(racer->statement, &value, sizeof value);
            if (SQL_SUCCEEDED(rc))
            {
                call = "SQLParamData(2)";
                rc = SQLParamData(racer->statement, &token);
            }
        }
    }
    if (!SQL_SUCCEEDED(rc))
    {
        TxnFailure(racer, call, rc, SQL_HANDLE_STMT, racer->statement);
        /* A statement left waiting for data is taken out of that state. */
        SQLCancel(racer->statement);
    }
    else
        TxnNoteDone(racer->race, value);
    SQLFreeStmt(racer->statement, SQL_CLOSE);
    SQLFreeStmt(racer->statement, SQL_RESET_PARAMS);
}

/* The INSERT of one new value run at once, its results then drained with SQLMoreResults (SQL_NO_DATA). */
static void TxnMoreResults(struct TxnRacer* racer)
{
    char text[256];
    const long value = racer->number * 1000000 + racer->rounds;
    snprintf(text, sizeof text, "INSERT INTO %s VALUES (%ld)", racer->race->table, value);
    SQLRETURN rc = SQLExecDirect(racer->statement, (SQLCHAR*)text, SQL_NTS);
    if (!SQL_SUCCEEDED(rc))
    {
        TxnFailure(racer, "SQLExecDirect", rc, SQL_HANDLE_STMT, racer->statement);
        SQLFreeStmt(racer->statement, SQL_CLOSE);
        return;
    }
    TxnNoteDone(racer->race, value);
    rc = SQLMoreResults(racer->statement);
    if (SQL_NO_DATA != rc)
        TxnFailure(racer, "SQLMoreResults", rc, SQL_HANDLE_STMT, racer->statement);
    SQLFreeStmt(racer->statement, SQL_CLOSE);
}

/* The tables of the memory catalog's default schema listed (SQLTables) and read to their end. */
static void TxnCatalog(struct TxnRacer* racer)
{
    SQLRETURN rc = SQLTables(racer->statement, (SQLCHAR*)"memory", SQL_NTS, (SQLCHAR*)"default", SQL_NTS,
                             (SQLCHAR*)"%", SQL_NTS, NULL, 0);
    if (!SQL_SUCCEEDED(rc))
    {
        TxnFailure(racer, "SQLTables", rc, SQL_HANDLE_STMT, racer->statement);
        SQLFreeStmt(racer->statement, SQL_CLOSE);
        return;
    }
    while (SQL_SUCCEEDED(rc = SQLFetch(racer->statement)))
    {
    }
    /* A commit of another thread closes the cursor (SQL_CB_CLOSE): then the fetch finds it closed. */
    SQLFreeStmt(racer->statement, SQL_CLOSE);
}

/* USE of one catalog and schema, then of another, in turns. */
static void TxnUse(struct TxnRacer* racer)
{
    const char* text = (0 == (racer->rounds + racer->number) % 2) ? "USE memory.default" : "USE tpch.tiny";
    const SQLRETURN rc = SQLExecDirect(racer->statement, (SQLCHAR*)text, SQL_NTS);
    SQLFreeStmt(racer->statement, SQL_CLOSE);
    if (!SQL_SUCCEEDED(rc))
        TxnFailure(racer, "SQLExecDirect(USE)", rc, SQL_HANDLE_STMT, racer->statement);
}

/* The connection's current catalog, which must be one of those the USE threads set (none before the first). */
static void TxnReadCatalog(struct TxnRacer* racer)
{
    SQLCHAR catalog[128] = {0};
    SQLINTEGER length = 0;
    const SQLRETURN rc =
        SQLGetConnectAttr(racer->race->connection, SQL_ATTR_CURRENT_CATALOG, catalog, sizeof catalog, &length);
    if (!SQL_SUCCEEDED(rc))
        TxnFailure(racer, "SQLGetConnectAttr", rc, SQL_HANDLE_DBC, racer->race->connection);
    else if ((0 != strcmp((const char*)catalog, "memory")) && (0 != strcmp((const char*)catalog, "tpch")) &&
             (0 != catalog[0]))
    {
        if (0 == racer->failures++)
            snprintf(racer->first, sizeof racer->first, "SQLGetConnectAttr catalog=%s", (const char*)catalog);
    }
}

/* The current catalog set with SQLSetConnectAttr, then read back, in turns; the read must answer one of the
 * catalogs the threads set (none before the first). A set while another statement of the connection has a
 * cursor open is refused with 24000, as ODBC has it: counted apart, as a refusal. This thread alone makes the
 * calls whose handle is the connection during the race: they are made one at a time. */
static void TxnSetCatalog(struct TxnRacer* racer)
{
    const char* catalog = (0 == racer->rounds % 2) ? "tpch" : "memory";
    const SQLRETURN rc =
        SQLSetConnectAttr(racer->race->connection, SQL_ATTR_CURRENT_CATALOG, (SQLPOINTER)catalog, SQL_NTS);
    if (SQL_SUCCEEDED(rc))
    {
        TxnReadCatalog(racer);
        return;
    }
    SQLCHAR state[6] = "-";
    SQLINTEGER native = 0;
    SQLCHAR message[256] = {0};
    SQLSMALLINT length = 0;
    if (SQL_SUCCEEDED(SQLGetDiagRec(SQL_HANDLE_DBC, racer->race->connection, 1, state, &native, message,
                                    sizeof message, &length)) &&
        (0 == strcmp((const char*)state, "24000")))
        ++racer->refusals;
    else
        TxnFailure(racer, "SQLSetConnectAttr", rc, SQL_HANDLE_DBC, racer->race->connection);
}

/* A catalog function's result (rc its call's answer) read to its end and closed; a failure is the racer's. */
static void TxnReadCatalogResult(struct TxnRacer* racer, const char* call, SQLRETURN rc)
{
    if (!SQL_SUCCEEDED(rc))
        TxnFailure(racer, call, rc, SQL_HANDLE_STMT, racer->statement);
    else
    {
        while (SQL_SUCCEEDED(SQLFetch(racer->statement)))
        {
        }
    }
    SQLFreeStmt(racer->statement, SQL_CLOSE);
    if (SQL_SUCCEEDED(rc))
        TxnPause(racer);
}

/* The columns of the race's table listed by name alone (the connection's catalog and schema filter them) and
 * read to their end. */
static void TxnColumns(struct TxnRacer* racer)
{
    const char* name = strrchr(racer->race->table, '.');
    name = (NULL == name) ? racer->race->table : name + 1;
    TxnReadCatalogResult(racer, "SQLColumns",
                         SQLColumns(racer->statement, NULL, 0, NULL, 0, (SQLCHAR*)name, SQL_NTS, NULL, 0));
}

/* The tables of the connection's current catalog (no catalog given) listed and read to their end. */
static void TxnCurrentTables(struct TxnRacer* racer)
{
    TxnReadCatalogResult(racer, "SQLTables",
                         SQLTables(racer->statement, NULL, 0, NULL, 0, (SQLCHAR*)"%", SQL_NTS, NULL, 0));
}

/* The race's table read whole by its full name. The first rounds each run on a statement of their own,
 * allocated before the race (TXN_FRESH), so that each is the first request of its statement (which writes the
 * audit line with the catalog); the later ones on the thread's statement. Allocating a statement during the
 * race would be a call on the connection's handle beside the set of the catalog, which unixODBC does not take
 * at once. */
static void TxnSelect(struct TxnRacer* racer)
{
    SQLHSTMT statement = (racer->rounds < TXN_FRESH) ? racer->race->fresh[racer->rounds] : racer->statement;
    char text[256];
    snprintf(text, sizeof text, "SELECT a FROM %s", racer->race->table);
    SQLRETURN rc = SQLExecDirect(statement, (SQLCHAR*)text, SQL_NTS);
    if (!SQL_SUCCEEDED(rc))
        TxnFailure(racer, "SQLExecDirect", rc, SQL_HANDLE_STMT, statement);
    else
    {
        while (SQL_SUCCEEDED(rc = SQLFetch(statement)))
        {
        }
    }
    SQLFreeStmt(statement, SQL_CLOSE);
    TxnPause(racer);
}

static void* RunTxnRacer(void* in_racer)
{
    struct TxnRacer* racer = (struct TxnRacer*)in_racer;
    for (; NowMs() < racer->race->deadline; ++racer->rounds)
        racer->round(racer);
    return NULL;
}

static int CompareLongs(const void* in_left, const void* in_right)
{
    const long left = *(const long*)in_left;
    const long right = *(const long*)in_right;
    return (left > right) - (left < right);
}

/* The values of the table's column as another connection sees them, sorted; -1 when it could not read them.
 */
long ReadCommittedValues(const char* connectionString, const char* table, long* out_values,
                         long capacity)
{
    SQLHENV environment = SQL_NULL_HENV;
    SQLHDBC connection = SQL_NULL_HDBC;
    SQLHSTMT statement = ConnectOrReport(connectionString, &environment, &connection);
    if (SQL_NULL_HSTMT == statement)
        return -1;
    char text[256];
    snprintf(text, sizeof text, "SELECT a FROM %s", table);
    long count = 0;
    SQLRETURN rc = SQLExecDirect(statement, (SQLCHAR*)text, SQL_NTS);
    if (!SQL_SUCCEEDED(rc))
    {
        PrintDiagnostics(SQL_HANDLE_STMT, statement);
        count = -1;
    }
    SQLINTEGER value = 0;
    SQLLEN indicator = 0;
    SQLBindCol(statement, 1, SQL_C_SLONG, &value, 0, &indicator);
    while ((count >= 0) && SQL_SUCCEEDED(SQLFetch(statement)))
    {
        if (count < capacity)
            out_values[count] = value;
        ++count;
    }
    Disconnect(environment, connection, statement);
    if (count > capacity)
        count = capacity;
    if (count > 0)
        qsort(out_values, (size_t)count, sizeof *out_values, CompareLongs);
    return count;
}

/* A thread's part in a race: its name (in what the race prints) and what it runs once per round. */
struct TxnPart
{
    const char* name;
    void (*round)(struct TxnRacer*);
};

/* The scenarios of fixed threads (see TxnRace), each thread's part in turn. */
static const struct TxnScenario
{
    const char* name;
    struct TxnPart parts[TXN_THREADS];
} TXN_SCENARIOS[] = {
    {"commit", {{"commit", TxnCommit}, {"prepare", TxnPrepareInsert}}},
    {"envcommit", {{"commit", TxnCommitEnvironment}, {"prepare", TxnPrepareInsert}}},
    {"autocommit", {{"autocommit", TxnToggleAutocommit}, {"prepare", TxnPrepareInsert}}},
    {"catalogs", {{"use1", TxnUse}, {"use2", TxnUse}, {"getattr", TxnReadCatalog}}},
    {"settings",
     {{"use1", TxnUse},
      {"use2", TxnUse},
      {"setattr", TxnSetCatalog},
      {"tables", TxnCurrentTables},
      {"columns", TxnColumns},
      {"select", TxnSelect}}},
    {"mixed",
     {{"commit", TxnCommit},
      {"prepare1", TxnPrepareQuery},
      {"prepare2", TxnPrepareQuery},
      {"insert", TxnExecDirectInsert}}},
};

/* The threads of a race, as its scenario casts them. */
struct TxnCast
{
    struct TxnRace* race;
    int count;
    struct TxnRacer racers[TXN_THREADS];
};

/* The next thread of the race. */
static void AddRacer(struct TxnCast* io_cast, const struct TxnPart* part)
{
    const int number = io_cast->count++;
    io_cast->racers[number] =
        (struct TxnRacer){io_cast->race, part->name, part->round, SQL_NULL_HSTMT, number, 0, 0, 0, "", 0};
}

/* The index of the part named by in_name (in_length characters), -1 when none is. */
static int FindPart(const struct TxnPart* in_parts, int in_count, const char* in_name, size_t in_length)
{
    for (int i = 0; i < in_count; ++i)
    {
        if ((strlen(in_parts[i].name) == in_length) && (0 == strncmp(in_name, in_parts[i].name, in_length)))
            return i;
    }
    return -1;
}

/* "<end>-<call>": one kind of end against one statement call; 1 when the scenario names none. */
static int CastEndAgainstCall(struct TxnCast* io_cast, const char* scenario)
{
    static const struct TxnPart ENDS[] = {
        {"commit", TxnCommit}, {"envcommit", TxnCommitEnvironment}, {"autocommit", TxnToggleAutocommit}};
    static const struct TxnPart CALLS[] = {{"prepare", TxnPrepareInsert},
                                           {"execdirect", TxnExecDirectInsert},
                                           {"paramdata", TxnDataAtExecution},
                                           {"moreresults", TxnMoreResults},
                                           {"catalog", TxnCatalog}};
    const char* dash = strchr(scenario, '-');
    if (NULL == dash)
        return 1;
    const int end = FindPart(ENDS, (int)(sizeof ENDS / sizeof ENDS[0]), scenario, (size_t)(dash - scenario));
    const int call = FindPart(CALLS, (int)(sizeof CALLS / sizeof CALLS[0]), dash + 1, strlen(dash + 1));
    if ((end < 0) || (call < 0))
        return 1;
    AddRacer(io_cast, &ENDS[end]);
    AddRacer(io_cast, &CALLS[call]);
    /* The catalog call writes nothing: an INSERT beside it gives the second connection a value to see. */
    static const struct TxnPart INSERT_BESIDE = {"insert", TxnExecDirectInsert};
    if (TxnCatalog == CALLS[call].round)
        AddRacer(io_cast, &INSERT_BESIDE);
    io_cast->race->isRefusalAllowed = (TxnDataAtExecution == CALLS[call].round);
    return 0;
}

/* The threads of the scenario; 1 when there is no such scenario. */
static int CastRace(struct TxnCast* io_cast, const char* scenario)
{
    for (size_t i = 0; i < sizeof TXN_SCENARIOS / sizeof TXN_SCENARIOS[0]; ++i)
    {
        if (0 != strcmp(scenario, TXN_SCENARIOS[i].name))
            continue;
        for (int part = 0; (part < TXN_THREADS) && (NULL != TXN_SCENARIOS[i].parts[part].name); ++part)
            AddRacer(io_cast, &TXN_SCENARIOS[i].parts[part]);
        return 0;
    }
    return CastEndAgainstCall(io_cast, scenario);
}

/* Connects in manual-commit mode, runs the threads until the deadline and joins them, then commits what is
 * left (out_endRc) and turns autocommit on again. Returns 1 when the connection failed. */
static int RunRace(struct TxnCast* io_cast, const char* connectionString, const char* scenario, long seconds,
                   SQLRETURN* out_endRc)
{
    struct TxnRace* race = io_cast->race;
    SQLHSTMT first = ConnectOrReport(connectionString, &race->environment, &race->connection);
    if (SQL_NULL_HSTMT == first)
        return 1;
    SQLFreeHandle(SQL_HANDLE_STMT, first);
    for (int i = 0; i < io_cast->count; ++i)
        SQLAllocHandle(SQL_HANDLE_STMT, race->connection, &io_cast->racers[i].statement);
    for (int i = 0; i < TXN_FRESH; ++i)
        SQLAllocHandle(SQL_HANDLE_STMT, race->connection, &race->fresh[i]);
    SQLSetConnectAttr(race->connection, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_OFF, 0);
    race->deadline = NowMs() + seconds * 1000L;
    for (int i = 0; i < io_cast->count; ++i)
        pthread_create(&io_cast->racers[i].thread, NULL, RunTxnRacer, &io_cast->racers[i]);
    /* Each thread ends its round once the time is up; one that is still in a call a minute later hangs. */
    const struct timespec until = DeadlineIn(seconds + 60L);
    char hung[64];
    snprintf(hung, sizeof hung, "txnrace %s hung", scenario);
    for (int i = 0; i < io_cast->count; ++i)
        JoinOrHang(io_cast->racers[i].thread, &until, hung);
    *out_endRc = SQLEndTran(SQL_HANDLE_DBC, race->connection, SQL_COMMIT);
    if (!SQL_SUCCEEDED(*out_endRc))
        PrintDiagnostics(SQL_HANDLE_DBC, race->connection);
    SQLSetConnectAttr(race->connection, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_ON, 0);
    return 0;
}

/* The values whose INSERT was reported done that another connection does not see in the table. */
static long CountMissing(const struct TxnRace* race, const char* connectionString)
{
    static long s_committed[TXN_VALUES];
    const long committed = ReadCommittedValues(connectionString, race->table, s_committed, TXN_VALUES);
    long missing = 0;
    for (long i = 0; i < race->doneCount; ++i)
    {
        if ((committed <= 0) || (NULL == bsearch(&race->done[i], s_committed, (size_t)committed,
                                                 sizeof *s_committed, CompareLongs)))
            ++missing;
    }
    return missing;
}

static void PrintRace(const struct TxnCast* cast, const char* scenario, long missing, SQLRETURN endRc)
{
    printf("txnrace %s", scenario);
    for (int i = 0; i < cast->count; ++i)
    {
        printf(" %s=%ld", cast->racers[i].name, cast->racers[i].failures);
        if (0 != cast->racers[i].failures)
            printf(" [%s]", cast->racers[i].first);
    }
    printf(" inserted=%s missing=%ld end=%d\n", (cast->race->doneCount > 0) ? "some" : "none", missing,
           (int)endRc);
    printf("rounds");
    long refusals = 0;
    for (int i = 0; i < cast->count; ++i)
    {
        printf(" %s=%ld", cast->racers[i].name, cast->racers[i].rounds);
        refusals += cast->racers[i].refusals;
    }
    printf(" refused=%ld\n", refusals);
    fflush(stdout);
}

/* Once every call of the race has returned, its ends succeed: the frees of the statements, SQLDisconnect, the
 * frees of the connection and the environment. A failure goes to stderr with the handle's first record, and
 * the exit code is 4. */
static int EndRace(const struct TxnCast* cast, const char* scenario)
{
    const struct TxnRace* race = cast->race;
    struct TxnEnd
    {
        const char* call;
        SQLSMALLINT type;
        SQLHANDLE handle;
    } ends[TXN_THREADS + TXN_FRESH + 3];
    int endCount = 0;
    for (int i = 0; i < cast->count; ++i)
        ends[endCount++] =
            (struct TxnEnd){"SQLFreeHandle(SQL_HANDLE_STMT)", SQL_HANDLE_STMT, cast->racers[i].statement};
    for (int i = 0; i < TXN_FRESH; ++i)
        ends[endCount++] = (struct TxnEnd){"SQLFreeHandle(SQL_HANDLE_STMT)", SQL_HANDLE_STMT, race->fresh[i]};
    ends[endCount++] = (struct TxnEnd){"SQLDisconnect", SQL_HANDLE_DBC, race->connection};
    ends[endCount++] = (struct TxnEnd){"SQLFreeHandle(SQL_HANDLE_DBC)", SQL_HANDLE_DBC, race->connection};
    ends[endCount++] = (struct TxnEnd){"SQLFreeHandle(SQL_HANDLE_ENV)", SQL_HANDLE_ENV, race->environment};
    int exitCode = 0;
    for (int i = 0; i < endCount; ++i)
    {
        const SQLRETURN rc = (0 == strcmp(ends[i].call, "SQLDisconnect"))
                                 ? SQLDisconnect(ends[i].handle)
                                 : SQLFreeHandle(ends[i].type, ends[i].handle);
        if (SQL_SUCCEEDED(rc))
            continue;
        SQLCHAR state[6] = "-";
        SQLCHAR message[256] = {0};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRec(ends[i].type, ends[i].handle, 1, state, &native, message, sizeof message,
                                         &length)))
            strcpy((char*)state, "-");
        fprintf(stderr, "txnrace %s %s rc=%d %s %s\n", scenario, ends[i].call, (int)rc, (const char*)state,
                (const char*)message);
        exitCode = 4;
    }
    return exitCode;
}

/* "<scenario> <table> <seconds>": threads call on one connection in manual-commit mode, each on its own
 * statement, for the seconds:
 *   commit       SQLEndTran(SQL_HANDLE_DBC, SQL_COMMIT) every 0 to 2 ms against SQLPrepare and SQLExecute of
 *                an INSERT with a parameter
 *   envcommit    the same with SQLEndTran on the environment, which unixODBC turns into an end of each
 *                connection (TxnCommitEnvironment)
 *   autocommit   the same with SQL_ATTR_AUTOCOMMIT switched on and off again
 *   mixed        two threads preparing a query with a parameter, one SQLExecDirect of an INSERT and one
 *                SQLEndTran(SQL_HANDLE_DBC, SQL_COMMIT) every 0 to 2 ms
 *   catalogs     two threads changing the current catalog with USE, one reading it with SQLGetConnectAttr
 *   settings     two threads of USE, one setting SQL_ATTR_CURRENT_CATALOG and reading it back (a set while
 *                a cursor is open is refused with 24000, a refusal), beside SQLTables of the current catalog,
 *                SQLColumns of the table by its name alone and SELECTs of the table, the first ones each on
 *                a statement of its own (the table stays empty); each reader pauses 0 to 2 ms a round
 *   <end>-<call> one kind of end (commit, envcommit, autocommit as above) against one statement call:
 *                prepare (SQLPrepare and SQLExecute of an INSERT), execdirect (SQLExecDirect of an INSERT),
 *                paramdata (an INSERT whose value is sent at execution: SQLExecute, SQLParamData, SQLPutData,
 *                SQLParamData), moreresults (SQLExecDirect of an INSERT, then SQLMoreResults, which must
 *                answer SQL_NO_DATA), catalog (SQLTables read to its end, beside a thread of execdirect)
 * The autocommit switch also runs an INSERT of a negative value while autocommit is on. Every call must
 * succeed, but that an end may be refused with HY010 while a statement waits for data at execution. Then a
 * last SQLEndTran(SQL_COMMIT), autocommit on, and another connection reads the table: every value whose
 * INSERT was reported done must be there. Prints "txnrace <scenario> <thread>=<failed rounds> [<the first:
 * call, SQLRETURN, SQLSTATE, message>] ... inserted=<some or none> missing=<values not in the table>
 * end=<SQLRETURN of the last commit>"; a race not over 60 s after the seconds prints "txnrace <scenario>
 * hung" and ends the process with exit code 3. Last, the frees of the statements, SQLDisconnect and the frees
 * of the connection and the environment must succeed: each that fails prints "txnrace <scenario> <call>
 * rc=<SQLRETURN> <SQLSTATE> <message>" to stderr, and the exit code is 4. */
int TxnRace(const char* connectionString, const char* scenario, const char* table, long seconds)
{
    static struct TxnRace race;
    static struct TxnCast cast;
    race.table = table;
    pthread_mutex_init(&race.doneLock, NULL);
    cast.race = &race;
    if (0 != CastRace(&cast, scenario))
    {
        fprintf(stderr, "unknown scenario %s\n", scenario);
        return 2;
    }
    SQLRETURN endRc = SQL_SUCCESS;
    if (0 != RunRace(&cast, connectionString, scenario, seconds, &endRc))
        return 1;
    PrintRace(&cast, scenario, CountMissing(&race, connectionString), endRc);
    return EndRace(&cast, scenario);
}

/* ---- A transaction the server loses beside threads of statements */

#define LOST_WORKERS 6

/* What the threads of a lost-transaction run share: the connection, the table, the time the run ends, and
 * what the calls answered. */
struct LostRun
{
    SQLHDBC connection;
    const char* table;
    long deadline;
    pthread_mutex_t lock;
    long calls;
    /* Calls that failed: with HY010; executions and prepares refused with the record of a transaction the
     * server ended (25S03: the server's answer, or the driver's refusal until the transaction is ended), or
     * any other failure (the first kept; HY010 among them). */
    long failed;
    long sequenceErrors;
    long lost;
    long other;
    char first[400];
    /* Marked queries sent, and those whose record said the server ended the transaction. */
    long markers;
    long markersSaid;
};

struct LostWorker
{
    struct LostRun* run;
    int number;
    int isInsert;
    SQLHSTMT statement;
    pthread_t thread;
};

/* Counts one call; a failure is classed by its first record. Whether the call succeeded. */
static int LostCall(struct LostRun* run, const char* call, SQLRETURN rc, SQLHSTMT statement)
{
    SQLCHAR state[6] = "-";
    SQLCHAR message[300] = {0};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    const int isSucceeded = SQL_SUCCEEDED(rc) || (SQL_NO_DATA == rc);
    if (!isSucceeded)
        SQLGetDiagRec(SQL_HANDLE_STMT, statement, 1, state, &native, message, sizeof message, &length);
    pthread_mutex_lock(&run->lock);
    ++run->calls;
    if (!isSucceeded)
    {
        ++run->failed;
        if (0 == strcmp((const char*)state, "HY010"))
            ++run->sequenceErrors;
        if ((0 == strcmp((const char*)state, "25S03")) &&
            ((0 == strcmp(call, "SQLExecute")) || (0 == strcmp(call, "SQLPrepare"))))
            ++run->lost;
        else if (0 == run->other++)
            snprintf(run->first, sizeof run->first, "%s rc=%d %s %s", call, (int)rc, (const char*)state,
                     (const char*)message);
    }
    pthread_mutex_unlock(&run->lock);
    return isSucceeded;
}

/* A parameterised SELECT prepared once, executed and read with SQLGetData to its end, again and again; or a
 * parameterised INSERT prepared once, executed with its row count read. */
static void* RunLostWorker(void* in_worker)
{
    struct LostWorker* worker = (struct LostWorker*)in_worker;
    struct LostRun* run = worker->run;
    char text[256];
    SQLINTEGER parameter = 0;
    SQLLEN noIndicator = 0;
    if (worker->isInsert)
        snprintf(text, sizeof text, "INSERT INTO %s VALUES (?)", run->table);
    else
        snprintf(text, sizeof text, "SELECT n, n * 2 FROM memory.default.numbers WHERE n < ?");
    if (!LostCall(run, "SQLPrepare", SQLPrepare(worker->statement, (SQLCHAR*)text, SQL_NTS),
                  worker->statement))
        return NULL;
    SQLBindParameter(worker->statement, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &parameter, 0,
                     &noIndicator);
    for (long round = 0; NowMs() < run->deadline; ++round)
    {
        parameter =
            worker->isInsert ? (SQLINTEGER)(worker->number * 1000000 + round) : (SQLINTEGER)(round % 10 + 1);
        if (!LostCall(run, "SQLExecute", SQLExecute(worker->statement), worker->statement))
        {
            /* Refused until the transaction is ended: the next try after a pause. */
            usleep(1000);
            continue;
        }
        /* The application's own work between the execution and the reading of its result: 0 to 2 ms. */
        usleep((useconds_t)((round * 7919 + worker->number * 104729) % 2001));
        if (worker->isInsert)
        {
            SQLLEN count = -1;
            LostCall(run, "SQLRowCount", SQLRowCount(worker->statement, &count), worker->statement);
            continue;
        }
        SQLRETURN rc;
        while (LostCall(run, "SQLFetch", rc = SQLFetch(worker->statement), worker->statement) &&
               (SQL_NO_DATA != rc))
        {
            for (SQLUSMALLINT column = 1; column <= 2; ++column)
            {
                SQLINTEGER value = 0;
                SQLLEN indicator = 0;
                LostCall(run, "SQLGetData",
                         SQLGetData(worker->statement, column, SQL_C_SLONG, &value, 0, &indicator),
                         worker->statement);
            }
        }
        SQLFreeStmt(worker->statement, SQL_CLOSE);
    }
    return NULL;
}

/* "<table> <seconds>": one connection in manual-commit mode (Threading=0 in the connection string's driver
 * entry), six threads each on its own statement, three of parameterised SELECTs read with SQLGetData and
 * three of parameterised INSERTs with SQLRowCount, for the seconds; meanwhile the main thread sends the
 * query "SELECT 'lost-marker'" every 200 to 1000 ms on a statement of its own, which the server is to answer
 * that it does not know the transaction (once the transaction is lost, the driver refuses it, and every other
 * execution, with 25S03 until the transaction is ended). Then one more marked query, SQLEndTran(SQL_COMMIT)
 * and SQLEndTran(SQL_ROLLBACK). Prints "txnlost calls=<some or none> failed=<none, or some when all of them are
 * executions or prepares refused with 25S03> hy010=<failures with HY010> other=<failures but those> [<the
 * first: call, SQLRETURN, SQLSTATE, message>] markers=<some: 3 or more, or few> said=<all or not all answered
 * 25S03, the server's or the driver's> commit=<SQLRETURN> <SQLSTATE> rollback=<SQLRETURN>", and on a second
 * line the counts of calls, of refused executions and of markers, and the commit's message. */
int TxnLost(const char* connectionString, const char* table, long seconds)
{
    static struct LostRun run;
    struct LostWorker workers[LOST_WORKERS];
    memset(workers, 0, sizeof workers);
    run.table = table;
    pthread_mutex_init(&run.lock, NULL);
    SQLHENV environment = SQL_NULL_HENV;
    SQLHSTMT marker = ConnectOrReport(connectionString, &environment, &run.connection);
    if (SQL_NULL_HSTMT == marker)
        return 1;
    SQLSetConnectAttr(run.connection, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_OFF, 0);
    for (int i = 0; i < LOST_WORKERS; ++i)
    {
        workers[i] = (struct LostWorker){&run, i, i % 2, SQL_NULL_HSTMT, 0};
        SQLAllocHandle(SQL_HANDLE_STMT, run.connection, &workers[i].statement);
    }
    run.deadline = NowMs() + seconds * 1000L;
    for (int i = 0; i < LOST_WORKERS; ++i)
        pthread_create(&workers[i].thread, NULL, RunLostWorker, &workers[i]);
    for (long round = 0; NowMs() < run.deadline; ++round)
    {
        usleep((useconds_t)(200000 + (round * 7919 % 801) * 1000));
        const SQLRETURN rc = SQLExecDirect(marker, (SQLCHAR*)"SELECT 'lost-marker'", SQL_NTS);
        SQLCHAR state[6] = "-";
        SQLCHAR message[300] = {0};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(rc))
            SQLGetDiagRec(SQL_HANDLE_STMT, marker, 1, state, &native, message, sizeof message, &length);
        SQLFreeStmt(marker, SQL_CLOSE);
        ++run.markers;
        if ((SQL_ERROR == rc) && (0 == strcmp((const char*)state, "25S03")) &&
            ((NULL != strstr((const char*)message, "The server ended the transaction")) ||
             (NULL != strstr((const char*)message, "statements fail until the application ends"))))
            ++run.markersSaid;
        else
            printf("marker rc=%d %s %s\n", (int)rc, (const char*)state, (const char*)message);
    }
    const struct timespec until = DeadlineIn(60);
    for (int i = 0; i < LOST_WORKERS; ++i)
        JoinOrHang(workers[i].thread, &until, "txnlost hung");
    /* The last word is the server's: the commit ends the transaction it lost. */
    SQLExecDirect(marker, (SQLCHAR*)"SELECT 'lost-marker'", SQL_NTS);
    SQLFreeStmt(marker, SQL_CLOSE);
    const SQLRETURN endRc = SQLEndTran(SQL_HANDLE_DBC, run.connection, SQL_COMMIT);
    SQLCHAR endState[6] = "-";
    SQLCHAR endMessage[300] = {0};
    if (!SQL_SUCCEEDED(endRc))
    {
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        SQLGetDiagRec(SQL_HANDLE_DBC, run.connection, 1, endState, &native, endMessage, sizeof endMessage,
                      &length);
    }
    const SQLRETURN rollbackRc = SQLEndTran(SQL_HANDLE_DBC, run.connection, SQL_ROLLBACK);
    printf("txnlost calls=%s failed=%s hy010=%ld other=%ld", (run.calls > 0) ? "some" : "none",
           (0 == run.failed) ? "none" : ((run.failed == run.lost) ? "some" : "others"), run.sequenceErrors,
           run.other);
    if (0 != run.other)
        printf(" [%s]", run.first);
    printf(" markers=%s said=%s commit=%d %s rollback=%d\n", (run.markers >= 3) ? "some" : "few",
           (run.markersSaid == run.markers) ? "all" : "not all", (int)endRc, (const char*)endState,
           (int)rollbackRc);
    printf("calls=%ld lost=%ld markers=%ld commit: %s\n", run.calls, run.lost, run.markers,
           (const char*)endMessage);
    for (int i = 0; i < LOST_WORKERS; ++i)
        SQLFreeHandle(SQL_HANDLE_STMT, workers[i].statement);
    SQLSetConnectAttr(run.connection, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_ON, 0);
    Disconnect(environment, run.connection, marker);
    return 0;
}

/* ---- Commits beside a transaction the server loses */

#define COMMIT_WORKERS 6
/* The rounds of one worker: its values are worker * COMMIT_ROUNDS + round. */
#define COMMIT_ROUNDS 100000L

/* What the threads of a "lostcommits" run share. The INSERTs run under the gate held shared, each commit
 * under it held exclusive: a commit covers exactly the INSERTs that returned success since the one before. */
struct CommitRun
{
    SQLHDBC connection;
    const char* table;
    long deadline;
    pthread_rwlock_t gate;
    pthread_mutex_t lock;
    /* The values inserted since the last commit; each value's fate: 1 committed, 2 its commit failed. */
    long pending[COMMIT_WORKERS * COMMIT_ROUNDS];
    long pendingCount;
    unsigned char fate[COMMIT_WORKERS * COMMIT_ROUNDS];
    long inserted;
    long insertLost;
    long insertOther;
    long commits;
    long commitsFailed;
    long commitsWithoutRecord;
    long commitsOther;
    char first[400];
};

static void CommitRecordFirst(struct CommitRun* run, const char* what, SQLRETURN rc, const SQLCHAR* state,
                              const SQLCHAR* message)
{
    if ('\0' == run->first[0])
        snprintf(run->first, sizeof run->first, "%s rc=%d %s %s", what, (int)rc, (const char*)state,
                 (const char*)message);
}

struct CommitWorker
{
    struct CommitRun* run;
    int number;
    pthread_t thread;
};

/* Ten INSERTs of values of its own, each on the worker's statement, then a commit; again until the run ends.
 * Every tenth round the statement is freed and another allocated, as a program that opens a cursor per unit of
 * work does. */
static void* RunCommitWorker(void* in_worker)
{
    struct CommitWorker* worker = (struct CommitWorker*)in_worker;
    struct CommitRun* run = worker->run;
    SQLHSTMT statement = SQL_NULL_HSTMT;
    long round = 0;
    for (long unit = 0; NowMs() < run->deadline; ++unit)
    {
        for (int i = 0; (i < 10) && (round < COMMIT_ROUNDS); ++i, ++round)
        {
            const long value = worker->number * COMMIT_ROUNDS + round;
            char text[256];
            snprintf(text, sizeof text, "INSERT INTO %s VALUES (%ld)", run->table, value);
            pthread_rwlock_rdlock(&run->gate);
            if (SQL_NULL_HSTMT == statement)
                SQLAllocHandle(SQL_HANDLE_STMT, run->connection, &statement);
            const SQLRETURN rc = SQLExecDirect(statement, (SQLCHAR*)text, SQL_NTS);
            SQLCHAR state[6] = "-";
            SQLCHAR message[300] = {0};
            if (!SQL_SUCCEEDED(rc))
            {
                SQLINTEGER native = 0;
                SQLSMALLINT length = 0;
                SQLGetDiagRec(SQL_HANDLE_STMT, statement, 1, state, &native, message, sizeof message, &length);
            }
            SQLFreeStmt(statement, SQL_CLOSE);
            if (0 == unit % 10 && 9 == i)
            {
                SQLFreeHandle(SQL_HANDLE_STMT, statement);
                statement = SQL_NULL_HSTMT;
            }
            pthread_mutex_lock(&run->lock);
            if (SQL_SUCCEEDED(rc))
            {
                ++run->inserted;
                run->pending[run->pendingCount++] = value;
            }
            else if (0 == strcmp((const char*)state, "25S03"))
                ++run->insertLost;
            else
            {
                ++run->insertOther;
                CommitRecordFirst(run, "INSERT", rc, state, message);
            }
            pthread_mutex_unlock(&run->lock);
            pthread_rwlock_unlock(&run->gate);
        }
        pthread_rwlock_wrlock(&run->gate);
        const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, run->connection, SQL_COMMIT);
        SQLCHAR state[6] = "-";
        SQLCHAR message[300] = {0};
        if (!SQL_SUCCEEDED(rc))
        {
            SQLINTEGER native = 0;
            SQLSMALLINT length = 0;
            SQLGetDiagRec(SQL_HANDLE_DBC, run->connection, 1, state, &native, message, sizeof message, &length);
        }
        pthread_mutex_lock(&run->lock);
        ++run->commits;
        for (long i = 0; i < run->pendingCount; ++i)
            run->fate[run->pending[i]] = SQL_SUCCEEDED(rc) ? 1 : 2;
        run->pendingCount = 0;
        if (!SQL_SUCCEEDED(rc))
        {
            ++run->commitsFailed;
            if (0 == strcmp((const char*)state, "-"))
                ++run->commitsWithoutRecord;
            else if (0 != strcmp((const char*)state, "25S03"))
            {
                ++run->commitsOther;
                CommitRecordFirst(run, "SQLEndTran", rc, state, message);
            }
        }
        pthread_mutex_unlock(&run->lock);
        pthread_rwlock_unlock(&run->gate);
    }
    if (SQL_NULL_HSTMT != statement)
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
    return NULL;
}

/* "<table> <seconds>": one connection in manual-commit mode, six threads inserting values of their own (ten
 * INSERTs under the gate held shared, then a commit under it held exclusive); meanwhile the main thread sends
 * "SELECT 'lost-marker'" every 300 to 1000 ms on a statement of its own, under the gate held shared, which the
 * server is to answer that it does not know the transaction. Then a rollback, and a second connection reads
 * the table. Prints "lostcommits inserted=<some or none> refused=<some or none: INSERTs that failed with
 * 25S03> other=<INSERTs that failed otherwise> commits=<some or none> failed=<some or none>
 * norecord=<failed commits without a diagnostic record> otherstate=<failed commits whose record is not
 * 25S03> missing=<values whose commit succeeded that the second connection does not see>
 * revived=<values whose commit failed that it sees> unknown=<values it sees that no INSERT reported done>"
 * [" first: <call, SQLRETURN, SQLSTATE, message of the first unexpected failure>"], then a line of the
 * counts. */
int LostCommits(const char* connectionString, const char* table, long seconds)
{
    static struct CommitRun run;
    struct CommitWorker workers[COMMIT_WORKERS];
    run.table = table;
    pthread_rwlock_init(&run.gate, NULL);
    pthread_mutex_init(&run.lock, NULL);
    SQLHENV environment = SQL_NULL_HENV;
    SQLHSTMT marker = ConnectOrReport(connectionString, &environment, &run.connection);
    if (SQL_NULL_HSTMT == marker)
        return 1;
    SQLSetConnectAttr(run.connection, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_OFF, 0);
    run.deadline = NowMs() + seconds * 1000L;
    for (int i = 0; i < COMMIT_WORKERS; ++i)
    {
        workers[i] = (struct CommitWorker){&run, i, 0};
        pthread_create(&workers[i].thread, NULL, RunCommitWorker, &workers[i]);
    }
    long markers = 0;
    for (long round = 0; NowMs() < run.deadline; ++round)
    {
        usleep((useconds_t)(300000 + (round * 7919 % 701) * 1000));
        pthread_rwlock_rdlock(&run.gate);
        SQLExecDirect(marker, (SQLCHAR*)"SELECT 'lost-marker'", SQL_NTS);
        SQLFreeStmt(marker, SQL_CLOSE);
        pthread_rwlock_unlock(&run.gate);
        ++markers;
    }
    const struct timespec until = DeadlineIn(60);
    for (int i = 0; i < COMMIT_WORKERS; ++i)
        JoinOrHang(workers[i].thread, &until, "lostcommits hung");
    const SQLRETURN rollbackRc = SQLEndTran(SQL_HANDLE_DBC, run.connection, SQL_ROLLBACK);
    /* What was committed, as another connection sees it. */
    SQLHENV readerEnvironment = SQL_NULL_HENV;
    SQLHDBC reader = SQL_NULL_HDBC;
    SQLHSTMT read = ConnectOrReport(connectionString, &readerEnvironment, &reader);
    char text[256];
    snprintf(text, sizeof text, "SELECT a FROM %s", table);
    long missing = 0;
    long revived = 0;
    long unknown = 0;
    long seen = 0;
    if ((SQL_NULL_HSTMT == read) || !SQL_SUCCEEDED(SQLExecDirect(read, (SQLCHAR*)text, SQL_NTS)))
    {
        printf("lostcommits the table cannot be read\n");
        return 1;
    }
    static unsigned char isSeen[sizeof run.fate];
    SQLINTEGER value = 0;
    SQLLEN indicator = 0;
    SQLBindCol(read, 1, SQL_C_SLONG, &value, 0, &indicator);
    while (SQL_SUCCEEDED(SQLFetch(read)))
    {
        ++seen;
        if ((value < 0) || ((size_t)value >= sizeof run.fate) || (0 == run.fate[value]))
            ++unknown;
        else
        {
            isSeen[value] = 1;
            if (2 == run.fate[value])
                ++revived;
        }
    }
    long committed = 0;
    for (size_t i = 0; i < sizeof run.fate; ++i)
    {
        committed += (1 == run.fate[i]);
        missing += (1 == run.fate[i]) && !isSeen[i];
    }
    printf("lostcommits inserted=%s refused=%s other=%ld commits=%s failed=%s norecord=%ld otherstate=%ld "
           "missing=%ld revived=%ld unknown=%ld rollback=%d",
           (run.inserted > 0) ? "some" : "none", (run.insertLost > 0) ? "some" : "none", run.insertOther,
           (run.commits > run.commitsFailed) ? "some" : "none", (run.commitsFailed > 0) ? "some" : "none",
           run.commitsWithoutRecord, run.commitsOther, missing, revived, unknown, (int)rollbackRc);
    if ('\0' != run.first[0])
        printf(" first: %s", run.first);
    printf("\ninserted=%ld refused=%ld commits=%ld failed=%ld markers=%ld committed=%ld seen=%ld\n",
           run.inserted, run.insertLost, run.commits, run.commitsFailed, markers, committed, seen);
    Disconnect(readerEnvironment, reader, read);
    SQLSetConnectAttr(run.connection, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_ON, 0);
    Disconnect(environment, run.connection, marker);
    return 0;
}
