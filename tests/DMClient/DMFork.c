/* A fork while other threads are inside the driver: the child, which has only the forking thread, allocates
 * an environment, connects and queries through unixODBC; each round in a child process of ForkRound. The
 * parent's threads call the driver's library straight: unixODBC 2.3.11 keeps no fork handlers, so a child
 * forked while a parent thread holds one of its own mutexes (every call takes one) waits on it for good. */
#include "DMClient.h"

#include <dlfcn.h>

/* The driver's own entry points the parent's threads call. */
struct DriverCalls
{
    SQLRETURN (*allocHandle)(SQLSMALLINT, SQLHANDLE, SQLHANDLE*);
    SQLRETURN (*freeHandle)(SQLSMALLINT, SQLHANDLE);
    SQLRETURN (*setEnvAttr)(SQLHENV, SQLINTEGER, SQLPOINTER, SQLINTEGER);
    SQLRETURN (*driverConnect)
    (SQLHDBC, SQLHWND, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLSMALLINT*, SQLUSMALLINT);
    SQLRETURN (*disconnect)(SQLHDBC);
    SQLRETURN (*getInfo)(SQLHDBC, SQLUSMALLINT, SQLPOINTER, SQLSMALLINT, SQLSMALLINT*);
    SQLRETURN (*getConnectAttr)(SQLHDBC, SQLINTEGER, SQLPOINTER, SQLINTEGER, SQLINTEGER*);
};

struct ForkBeside
{
    const char* connectionString;
    struct DriverCalls driver;
    SQLHENV environment;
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
        const struct DriverCalls* calls = &scenario->driver;
        int isDone = SQL_SUCCEEDED(
                         calls->getInfo(scenario->connection, SQL_DRIVER_NAME, name, sizeof name, &length)) &&
                     SQL_SUCCEEDED(calls->getConnectAttr(scenario->connection, SQL_ATTR_AUTOCOMMIT,
                                                         &autocommit, sizeof autocommit, NULL)) &&
                     SQL_SUCCEEDED(calls->allocHandle(SQL_HANDLE_STMT, scenario->connection, &statement)) &&
                     SQL_SUCCEEDED(calls->freeHandle(SQL_HANDLE_STMT, statement)) &&
                     SQL_SUCCEEDED(calls->allocHandle(SQL_HANDLE_DESC, scenario->connection, &descriptor)) &&
                     SQL_SUCCEEDED(calls->freeHandle(SQL_HANDLE_DESC, descriptor));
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
    SQLHSTMT statement = ConnectOrReport(scenario->connectionString, &environment, &connection);
    if (SQL_NULL_HSTMT == statement)
        return 1;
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

/* The driver's entry points from its library (loaded once, kept), or 1 with the reason printed. */
static int LoadDriverCalls(const char* libraryPath, struct DriverCalls* out_calls)
{
    void* library = dlopen(libraryPath, RTLD_NOW);
    if (NULL == library)
    {
        printf("cannot load %s: %s\n", libraryPath, dlerror());
        return 1;
    }
    *(void**)&out_calls->allocHandle = dlsym(library, "SQLAllocHandle");
    *(void**)&out_calls->freeHandle = dlsym(library, "SQLFreeHandle");
    *(void**)&out_calls->setEnvAttr = dlsym(library, "SQLSetEnvAttr");
    *(void**)&out_calls->driverConnect = dlsym(library, "SQLDriverConnect");
    *(void**)&out_calls->disconnect = dlsym(library, "SQLDisconnect");
    *(void**)&out_calls->getInfo = dlsym(library, "SQLGetInfo");
    *(void**)&out_calls->getConnectAttr = dlsym(library, "SQLGetConnectAttr");
    if (!out_calls->allocHandle || !out_calls->freeHandle || !out_calls->setEnvAttr ||
        !out_calls->driverConnect || !out_calls->disconnect || !out_calls->getInfo ||
        !out_calls->getConnectAttr)
    {
        printf("the driver's library lacks an entry point\n");
        return 1;
    }
    return 0;
}

/* "<rounds> <threads> <library>": the threads loop calls straight to the driver's library on one connection
 * while the main thread forks the rounds' children (each killed after 30 s), which connect and query through
 * unixODBC (which loads the same library); then "forkbeside rounds=<n> clean=... hung=... failed=... deaths
 * ..." and whether the parent's threads kept calling ("parent calls=<n> failed=<n>"). */
int ForkBesideScenario(const char* connectionString, int rounds, int threads, const char* libraryPath)
{
    static struct ForkBeside scenario;
    memset(&scenario, 0, sizeof scenario);
    scenario.connectionString = connectionString;
    if (0 != LoadDriverCalls(libraryPath, &scenario.driver))
        return 1;
    const struct DriverCalls* calls = &scenario.driver;
    calls->allocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &scenario.environment);
    calls->setEnvAttr(scenario.environment, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
    calls->allocHandle(SQL_HANDLE_DBC, scenario.environment, &scenario.connection);
    const SQLRETURN connected = calls->driverConnect(scenario.connection, NULL, (SQLCHAR*)connectionString,
                                                     SQL_NTS, NULL, 0, NULL, SQL_DRIVER_NOPROMPT);
    printf("parent SQLDriverConnect rc=%d\n", (int)connected);
    if (!SQL_SUCCEEDED(connected))
        return 1;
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
    calls->disconnect(scenario.connection);
    calls->freeHandle(SQL_HANDLE_DBC, scenario.connection);
    calls->freeHandle(SQL_HANDLE_ENV, scenario.environment);
    printf("parent calls=%ld failed=%ld\n", atomic_load(&scenario.calls), atomic_load(&scenario.failures));
    printf("forkbeside rounds=%d ", rounds);
    PrintTally(&tally);
    return 0;
}
