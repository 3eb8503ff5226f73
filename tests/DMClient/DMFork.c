/* A fork while other threads are inside the driver: the child, which has only the forking thread, allocates
 * an environment, connects and queries; each round in a child process of ForkRound. */
#include "DMClient.h"

struct ForkBeside
{
    const char* connectionString;
    SQLHDBC connection;
    atomic_int go;
    atomic_long calls;
    atomic_long failures;
};

/* Looped on the parent's threads on one connection: its handle looked up by every call, a statement and a
 * descriptor allocated and freed (the handle maps written). */
static void* ForkBesideCalls(void* in_context)
{
    struct ForkBeside* scenario = in_context;
    while (atomic_load(&scenario->go))
    {
        SQLCHAR name[128];
        SQLSMALLINT length = 0;
        SQLUINTEGER autocommit = 0;
        SQLHSTMT statement = SQL_NULL_HSTMT;
        SQLHDESC descriptor = SQL_NULL_HDESC;
        int isDone =
            SQL_SUCCEEDED(SQLGetInfo(scenario->connection, SQL_DRIVER_NAME, name, sizeof name, &length)) &&
            SQL_SUCCEEDED(SQLGetConnectAttr(scenario->connection, SQL_ATTR_AUTOCOMMIT, &autocommit,
                                            sizeof autocommit, NULL)) &&
            SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, scenario->connection, &statement)) &&
            SQL_SUCCEEDED(SQLFreeHandle(SQL_HANDLE_STMT, statement)) &&
            SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DESC, scenario->connection, &descriptor)) &&
            SQL_SUCCEEDED(SQLFreeHandle(SQL_HANDLE_DESC, descriptor));
        atomic_fetch_add(isDone ? &scenario->calls : &scenario->failures, 1);
    }
    return NULL;
}

/* The child: an environment of its own, a connection, SELECT 1 read back. Exit 0 when it answered 1. */
static int ForkBesideChild(void* in_context, int number)
{
    const struct ForkBeside* scenario = in_context;
    SQLHENV environment = SQL_NULL_HENV;
    SQLHDBC connection = SQL_NULL_HDBC;
    SQLHSTMT statement = Connect(scenario->connectionString, &environment, &connection);
    if (SQL_NULL_HSTMT == statement)
    {
        PrintDiagnostics(SQL_HANDLE_DBC, connection);
        return 1;
    }
    SQLINTEGER value = 0;
    SQLLEN indicator = 0;
    const SQLRETURN executed = SQLExecDirect(statement, (SQLCHAR*)"SELECT 1", SQL_NTS);
    const SQLRETURN fetched = SQL_SUCCEEDED(executed) ? SQLFetch(statement) : executed;
    const SQLRETURN read = SQL_SUCCEEDED(fetched)
                               ? SQLGetData(statement, 1, SQL_C_SLONG, &value, sizeof value, &indicator)
                               : fetched;
    if (!SQL_SUCCEEDED(read))
        PrintDiagnostics(SQL_HANDLE_STMT, statement);
    printf("round %d child answered %d (rc=%d)\n", number, (int)value, (int)read);
    fflush(stdout);
    Disconnect(environment, connection, statement);
    return (SQL_SUCCEEDED(read) && (1 == value)) ? 0 : 1;
}

/* "<rounds> <threads>": the threads loop calls on one connection while the main thread forks the rounds'
 * children (each killed after 30 s), which connect and query; then "forkbeside rounds=<n> clean=... hung=...
 * failed=... deaths ..." and whether the parent's threads kept calling ("parent calls=<n> failed=<n>"). */
int ForkBesideScenario(const char* connectionString, int rounds, int threads)
{
    static struct ForkBeside scenario;
    memset(&scenario, 0, sizeof scenario);
    scenario.connectionString = connectionString;
    SQLHENV environment = SQL_NULL_HENV;
    SQLHSTMT statement = Connect(connectionString, &environment, &scenario.connection);
    if (SQL_NULL_HSTMT == statement)
    {
        PrintDiagnostics(SQL_HANDLE_DBC, scenario.connection);
        return 1;
    }
    atomic_store(&scenario.go, 1);
    pthread_t workers[16];
    if (threads > 16)
        threads = 16;
    for (int i = 0; i < threads; ++i)
        pthread_create(&workers[i], NULL, ForkBesideCalls, &scenario);
    struct RoundTally tally;
    memset(&tally, 0, sizeof tally);
    for (int number = 0; number < rounds; ++number)
    {
        /* Forks only while the threads are calling. */
        const long before = atomic_load(&scenario.calls) + atomic_load(&scenario.failures);
        while (atomic_load(&scenario.calls) + atomic_load(&scenario.failures) < before + 2)
            usleep(100);
        ForkRound(ForkBesideChild, &scenario, number, 30, NULL, &tally);
    }
    atomic_store(&scenario.go, 0);
    for (int i = 0; i < threads; ++i)
        pthread_join(workers[i], NULL);
    Disconnect(environment, scenario.connection, statement);
    printf("parent calls=%ld failed=%ld\n", atomic_load(&scenario.calls), atomic_load(&scenario.failures));
    printf("forkbeside rounds=%d ", rounds);
    PrintTally(&tally);
    return 0;
}
