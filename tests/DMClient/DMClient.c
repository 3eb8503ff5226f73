/*
 * A small ODBC application for the Driver Manager tests: it drives what isql and pyodbc cannot, through the
 * unixODBC Driver Manager (linked) or, for the calls made before any environment exists, by loading the
 * driver library itself. It prints one line per result, which the tests read:
 *   <function> rc=<SQLRETURN>
 *   diag <SQLSTATE> <native error> <message>
 *   threads=<count> mapped=<0|1> grown=<bytes> later=<bytes> kept=<bytes>
 *
 * Commands:
 *   connect <connection string>          SQLDriverConnect and the connection's diagnostics.
 *   cycles <connection string> <count> <library path> [<library kept loaded>...]
 *                                        count times: an environment, a connection attempt, both freed; then
 *                                        the most threads seen after a cycle (CountThreads), whether the
 *                                        library was still mapped after the last one, and how much more heap
 *                                        was in use after the last cycle than after the first (grown) and
 *                                        than after the middle one (later: what the cycles keep adding once
 *                                        every cache filled once is full); under the sanitizer, how much of
 *                                        what grew after the first cycle is neither the C library's exit
 *                                        handlers nor the Driver Manager's libraries' own (kept, -1 when not
 *                                        instrumented; see DriverSideInUse).
 *   querycycles <connection string> <count> <query> <library path> [<library kept loaded>...]
 *                                        as cycles, each connection running the query and fetching it whole.
 *   direct <library path> [<library kept loaded>...]
 *                                        loads the driver library without the Driver Manager and calls it
 *                                        before, during and after the life of an environment.
 *   arguments <library path> <connection string> <query> [<library kept loaded>...]
 *                                        loads the driver library without the Driver Manager, connects, runs
 *                                        the query, fetches a row and makes the calls whose arguments a
 *                                        Driver Manager would refuse itself (null and negative buffers, a
 *                                        null cursor name), with the diagnostics of each.
 *   async <connection string> <latch file> <query>
 *                                        runs the query asynchronously while the latch file exists (the test
 *                                        driver holds Execute as long as it is there, see its switch
 *                                        ExecuteLatchFile): a call, a call once Execute is held, then the
 *                                        calls until the execution completes, and the first column of each
 *                                        row ("row <text>").
 *   arrays <connection string> <query> <rows|columns> [numbers]
 *                                        fetches the bulk query's result (the test driver's TEST_BULK_QUERY,
 *                                        or with "numbers" its TEST_BULK_NUMBERS_QUERY)
 *                                        into 1000-row arrays, bound in packed rows from an odd address or
 *                                        column-wise from an odd address: per row set the return code, the
 *                                        rows fetched, a hash of every byte of the arrays and of the status
 *                                        array, and the diagnostics' count and hash (state, row, column);
 *                                        after the first row set the second row's first value
 *                                        ("second <text>", a number for the numbers query).
 *   typesets <connection string> <query> <rows|columns> <targets> [<row set size> <bind offset>]
 *                                        the targets are each column's C types (ODBC codes separated by
 *                                        ",", the columns by ";"); set n binds each column as its n-th C type
 *                                        (counted round its list) and fetches the query's result as "arrays"
 *                                        does, for every n up to the longest list ("set <n>" before each);
 *                                        a column with an empty list stays unbound. The row set size is
 *                                        1000 unless given; a bind offset other than 0 is set through
 *                                        SQL_ATTR_ROW_BIND_OFFSET_PTR.
 *   script <connection string>           runs the commands of standard input on one connection (see Script).
 *   sessions <connection string>         runs the commands of standard input on several connections of one
 *                                        environment (see Sessions).
 *   steps <connection string> <step>...
 *                                        connects and runs the steps in order: "sql:<text>" runs the text and
 *                                        fetches its rows, "catalog:<name>" sets SQL_ATTR_CURRENT_CATALOG,
 *                                        "attr:<attribute>=<number>" sets an integer connection attribute,
 *                                        "reset" sets SQL_ATTR_RESET_CONNECTION, "answers" prints the
 *                                        connection's attributes and SQLGetInfo answers that its state
 *                                        decides, one "<name>=<value>" line each.
 *   race <connection string> <scenario> <rounds> <seconds>
 *                                        threads that call on the handles of one connection at once (see
 *                                        Race); a run that has not ended within the seconds is a hang.
 *   txnrace <connection string> <scenario> <table> <seconds>
 *                                        threads that end the transaction of one connection while others
 *                                        prepare and insert in it (see TxnRace).
 *   catalogmemory <connection string> <sets> <uses>
 *                                        what SQL_ATTR_CURRENT_CATALOG sets and USE statements leave in memory
 *                                        (see CatalogMemory).
 *   heldprepare <connection string> <autocommit 0|1> <text>
 *                                        the calls beside a prepare that the server holds (see HeldPrepare).
 *   soak <connection string> <threads> <seconds> <rows> <query> [<hold>]
 *                                        threads that connect, query, fetch and free over and over for the
 *                                        seconds (see Soak); a thread that stops is a stall.
 *   endbeside <connection string> <call> <disconnect|free> <rounds> [<library kept loaded>...]
 *                                        SQLDisconnect (and SQLFreeHandle of the connection) while another
 *                                        thread is inside a statement call, each round in a child process
 *                                        (see EndBeside); a library kept loaded (the driver) is loaded once,
 *                                        before the children are forked.
 *   connbeside <connection string> <call> <disconnect|free|environment> <single|second> <rounds> <library>
 *                                        the end of a connection (SQLDisconnect; then SQLFreeHandle of the
 *                                        connection; then of the environment) while another thread calls on
 *                                        the connection handle, with or without a second connection of the
 *                                        environment, each round in a child process whose death is told by
 *                                        the library it happened in (see ConnBeside); the driver library is
 *                                        loaded once, before the children are forked, and kept.
 *   asyncpoll <connection string> <rounds> <library>
 *                                        SQLDisconnect while another thread polls an asynchronous fetch (see
 *                                        AsyncPoll), each round in a child process, the driver kept loaded.
 *   pool <connection string> <rounds> <milliseconds> <library>
 *                                        a pool's health check (SQL_ATTR_CONNECTION_DEAD) beside its
 *                                        evictions (see PoolRound), each round in a child process.
 * The libraries kept loaded are loaded first and never closed, as by an application that uses them too.
 * The libraries kept loaded are loaded first and never closed, as by an application that uses them too.
 *
 * This file reads the arguments and runs the subcommand from the table below. The harness (forked rounds,
 * the death classifier, deadline joins, diagnostics, connection set-up) is DMHarness.c, and DMClient.h
 * declares what the sources share.
 */
#include "DMClient.h"

static int IsMapped(const char* libraryPath)
{
    char line[4096];
    int found = 0;
    FILE* maps = fopen("/proc/self/maps", "r");
    if (NULL == maps)
        return -1;
    while (!found && (NULL != fgets(line, sizeof line, maps)))
        found = (NULL != strstr(line, libraryPath));
    fclose(maps);
    return found;
}

/* Bytes of heap in use: the sanitizer's count when the client is instrumented, the C library's otherwise. */
size_t __sanitizer_get_current_allocated_bytes(void) __attribute__((weak));

static size_t HeapInUse(void)
{
    if (NULL != __sanitizer_get_current_allocated_bytes)
        return __sanitizer_get_current_allocated_bytes();
    return mallinfo2().uordblks;
}

/* Under the sanitizer, every block allocated while the cycles run is tracked through the allocator's hooks,
 * so that the heap the cycles keep can be told by what allocated it: the block's allocation stack, first
 * frame outside the sanitizer runtime. Not the driver's: the blocks of exit handlers the C library adds (the
 * sanitizer registers an exit handler of its own, never removed, after each one a library registers, so the
 * slots an unloaded library frees are never reused), and the Driver Manager's libraries' own blocks (their
 * caches of profile reads). The addresses are kept hidden from the leak checker, which must still see a block
 * nothing else points to. */
typedef void (*MallocHook)(const volatile void*, size_t);
typedef void (*FreeHook)(const volatile void*);
int __sanitizer_install_malloc_and_free_hooks(MallocHook, FreeHook) __attribute__((weak));
size_t __asan_get_alloc_stack(void* address, void** trace, size_t size, int* threadId) __attribute__((weak));

#define TRACKED_SLOTS (1u << 21)
#define ADDRESS_MASK ((uintptr_t)0xa5a5a5a5a5a5a5a5ULL)
/* The C library's block of 32 exit handlers (struct exit_function_list of glibc on x86-64). */
#define EXIT_HANDLER_BLOCK_SIZE 1040u

struct TrackedBlock
{
    uintptr_t hiddenAddress; /* 0: free slot */
    size_t size;
};
static struct TrackedBlock s_trackedBlocks[TRACKED_SLOTS];
static size_t s_trackedCount = 0;
static int s_isTrackingFull = 0;
static atomic_flag s_trackedLock = ATOMIC_FLAG_INIT;

static void LockTracked(void)
{
    while (atomic_flag_test_and_set_explicit(&s_trackedLock, memory_order_acquire))
        ;
}

static void UnlockTracked(void)
{
    atomic_flag_clear_explicit(&s_trackedLock, memory_order_release);
}

static size_t TrackedSlot(uintptr_t hiddenAddress)
{
    return (size_t)(((hiddenAddress ^ ADDRESS_MASK) >> 4) * 0x9E3779B97F4A7C15ULL) & (TRACKED_SLOTS - 1);
}

static void OnMalloc(const volatile void* address, size_t size)
{
    const uintptr_t hidden = (uintptr_t)address ^ ADDRESS_MASK;
    LockTracked();
    /* Three quarters full at most, so that probes stay short; past that the count is unknown. */
    if (s_trackedCount >= TRACKED_SLOTS / 4 * 3)
        s_isTrackingFull = 1;
    else
    {
        size_t slot = TrackedSlot(hidden);
        while (0 != s_trackedBlocks[slot].hiddenAddress)
            slot = (slot + 1) & (TRACKED_SLOTS - 1);
        s_trackedBlocks[slot].hiddenAddress = hidden;
        s_trackedBlocks[slot].size = size;
        ++s_trackedCount;
    }
    UnlockTracked();
}

static void OnFree(const volatile void* address)
{
    const uintptr_t hidden = (uintptr_t)address ^ ADDRESS_MASK;
    LockTracked();
    size_t slot = TrackedSlot(hidden);
    while ((0 != s_trackedBlocks[slot].hiddenAddress) && (hidden != s_trackedBlocks[slot].hiddenAddress))
        slot = (slot + 1) & (TRACKED_SLOTS - 1);
    if (0 != s_trackedBlocks[slot].hiddenAddress)
    {
        /* Linear probing's deletion: the blocks after the freed slot that may not be reached past an empty
         * slot move back into it. */
        --s_trackedCount;
        size_t hole = slot;
        for (size_t next = (hole + 1) & (TRACKED_SLOTS - 1); 0 != s_trackedBlocks[next].hiddenAddress;
             next = (next + 1) & (TRACKED_SLOTS - 1))
        {
            const size_t home = TrackedSlot(s_trackedBlocks[next].hiddenAddress);
            if (((next - home) & (TRACKED_SLOTS - 1)) >= ((next - hole) & (TRACKED_SLOTS - 1)))
            {
                s_trackedBlocks[hole] = s_trackedBlocks[next];
                hole = next;
            }
        }
        s_trackedBlocks[hole].hiddenAddress = 0;
    }
    UnlockTracked();
}

/* Whether the heap is tracked: only under the sanitizer. */
static int TrackHeap(void)
{
    if ((NULL == __sanitizer_install_malloc_and_free_hooks) || (NULL == __asan_get_alloc_stack))
        return 0;
    return 0 != __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
}

/* What allocated a block: the library of the first frame of its allocation stack outside the sanitizer. */
enum Owner
{
    OWNER_OTHER,
    OWNER_SANITIZER,
    OWNER_C_LIBRARY,
    OWNER_DRIVER_MANAGER
};

/* The address ranges of the loaded libraries whose blocks are told apart, read before the tracked blocks are
 * locked (reading them takes the loader's lock, which a thread allocating inside the loader holds). */
#define MAX_OWNER_RANGES 64
static struct
{
    uintptr_t begin;
    uintptr_t end;
    enum Owner owner;
} s_ownerRanges[MAX_OWNER_RANGES];
static int s_ownerRangeCount = 0;

static int IsLibrary(const char* path, const char* name)
{
    const char* slash = strrchr(path, '/');
    const char* file = (NULL == slash) ? path : slash + 1;
    return 0 == strncmp(file, name, strlen(name));
}

static int AddOwnerRanges(struct dl_phdr_info* info, size_t size, void* sanitizerBase)
{
    (void)size;
    enum Owner owner = OWNER_OTHER;
    if ((void*)info->dlpi_addr == sanitizerBase)
        owner = OWNER_SANITIZER;
    else if (IsLibrary(info->dlpi_name, "libc.so."))
        owner = OWNER_C_LIBRARY;
    else if (IsLibrary(info->dlpi_name, "libodbc.so") || IsLibrary(info->dlpi_name, "libodbcinst.so") ||
             IsLibrary(info->dlpi_name, "libltdl.so"))
        owner = OWNER_DRIVER_MANAGER;
    for (int i = 0; (OWNER_OTHER != owner) && (i < info->dlpi_phnum); ++i)
    {
        if ((PT_LOAD == info->dlpi_phdr[i].p_type) && (s_ownerRangeCount < MAX_OWNER_RANGES))
        {
            s_ownerRanges[s_ownerRangeCount].begin = info->dlpi_addr + info->dlpi_phdr[i].p_vaddr;
            s_ownerRanges[s_ownerRangeCount].end =
                s_ownerRanges[s_ownerRangeCount].begin + info->dlpi_phdr[i].p_memsz;
            s_ownerRanges[s_ownerRangeCount].owner = owner;
            ++s_ownerRangeCount;
        }
    }
    return 0;
}

static enum Owner OwnerOf(uintptr_t address)
{
    for (int i = 0; i < s_ownerRangeCount; ++i)
    {
        if ((address >= s_ownerRanges[i].begin) && (address < s_ownerRanges[i].end))
            return s_ownerRanges[i].owner;
    }
    return OWNER_OTHER;
}

/* Bytes of the tracked blocks in use that are not the C library's exit handlers nor the Driver Manager's
 * libraries' own; -1 when the heap is not tracked or the tracking ran out of room. */
static long DriverSideInUse(int isTracked)
{
    if (!isTracked)
        return -1;
    Dl_info sanitizer;
    if (0 == dladdr((void*)__asan_get_alloc_stack, &sanitizer))
        return -1;
    s_ownerRangeCount = 0;
    dl_iterate_phdr(AddOwnerRanges, sanitizer.dli_fbase);
    long bytes = 0;
    LockTracked();
    for (size_t slot = 0; slot < TRACKED_SLOTS; ++slot)
    {
        if (0 == s_trackedBlocks[slot].hiddenAddress)
            continue;
        void* trace[16];
        int thread = 0;
        const size_t depth =
            __asan_get_alloc_stack((void*)(s_trackedBlocks[slot].hiddenAddress ^ ADDRESS_MASK), trace,
                                   sizeof trace / sizeof trace[0], &thread);
        enum Owner owner = OWNER_SANITIZER;
        for (size_t frame = 0; (frame < depth) && (OWNER_SANITIZER == owner); ++frame)
            owner = OwnerOf((uintptr_t)trace[frame]);
        const int isExitHandlers =
            (OWNER_C_LIBRARY == owner) && (EXIT_HANDLER_BLOCK_SIZE == s_trackedBlocks[slot].size);
        if (!isExitHandlers && (OWNER_DRIVER_MANAGER != owner))
            bytes += (long)s_trackedBlocks[slot].size;
    }
    const int isFull = s_isTrackingFull;
    UnlockTracked();
    return isFull ? -1 : bytes;
}

/* The query each cycle runs and fetches whole after connecting, or none. */
const char* s_cycleQuery = NULL;

static int RunCycleQuery(SQLHDBC connection)
{
    SQLHSTMT statement = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement)))
        return 1;
    SQLRETURN rc = SQLExecDirect(statement, (SQLCHAR*)s_cycleQuery, SQL_NTS);
    while (SQL_SUCCEEDED(rc))
        rc = SQLFetch(statement);
    if (SQL_NO_DATA != rc)
        PrintDiagnostics(SQL_HANDLE_STMT, statement);
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    return (SQL_NO_DATA == rc) ? 0 : 1;
}

/* One environment and one connection attempt; prints the results when verbose. */
int ConnectOnce(const char* connectionString, int verbose)
{
    SQLHENV environment = SQL_NULL_HENV;
    SQLHDBC connection = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment)))
        return 1;
    SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection)))
        return 1;
    SQLRETURN rc = SQLDriverConnect(connection, NULL, (SQLCHAR*)connectionString, SQL_NTS, NULL, 0, NULL,
                                    SQL_DRIVER_NOPROMPT);
    if (verbose)
    {
        printf("SQLDriverConnect rc=%d\n", (int)rc);
        PrintDiagnostics(SQL_HANDLE_DBC, connection);
    }
    int failed = 0;
    if (SQL_SUCCEEDED(rc) && (NULL != s_cycleQuery))
        failed = RunCycleQuery(connection);
    else if (!SQL_SUCCEEDED(rc) && (NULL != s_cycleQuery))
    {
        PrintDiagnostics(SQL_HANDLE_DBC, connection);
        failed = 1;
    }
    if (SQL_SUCCEEDED(rc))
        SQLDisconnect(connection);
    rc = SQLFreeHandle(SQL_HANDLE_DBC, connection);
    if (verbose)
        printf("SQLFreeHandle(DBC) rc=%d\n", (int)rc);
    rc = SQLFreeHandle(SQL_HANDLE_ENV, environment);
    if (verbose)
        printf("SQLFreeHandle(ENV) rc=%d\n", (int)rc);
    return (SQL_SUCCEEDED(rc) && !failed) ? 0 : 1;
}

int Cycles(const char* connectionString, long count, const char* libraryPath, int keptCount,
           char** keptPaths)
{
    const int isTracked = TrackHeap();
    if (0 != KeepLoaded(keptCount, keptPaths))
        return 1;
    int maxThreads = 0;
    int mapped = 0;
    /* From the first cycle on: what the Driver Manager and the kept libraries cache once is not growth. From
     * the middle one on: caches that fill over several cycles are full too, so what grows still is kept per
     * cycle. */
    size_t firstInUse = 0;
    size_t middleInUse = 0;
    long firstDriverSide = 0;
    for (long i = 0; i < count; ++i)
    {
        if (0 != ConnectOnce(connectionString, 0))
        {
            printf("cycle %ld failed\n", i);
            return 1;
        }
        const int threads = CountThreads();
        if (threads > maxThreads)
            maxThreads = threads;
        mapped = IsMapped(libraryPath);
        if (0 == i)
        {
            firstInUse = HeapInUse();
            firstDriverSide = DriverSideInUse(isTracked);
        }
        if (count / 2 == i)
            middleInUse = HeapInUse();
    }
    const size_t lastInUse = HeapInUse();
    const long lastDriverSide = DriverSideInUse(isTracked);
    const long kept = ((firstDriverSide < 0) || (lastDriverSide < 0)) ? -1 : lastDriverSide - firstDriverSide;
    printf("threads=%d mapped=%d grown=%ld later=%ld kept=%ld\n", maxThreads, mapped,
           (long)(lastInUse - firstInUse), (long)(lastInUse - middleInUse), kept);
    return 0;
}

typedef SQLRETURN (*AllocHandleFunction)(SQLSMALLINT, SQLHANDLE, SQLHANDLE*);
typedef SQLRETURN (*FreeHandleFunction)(SQLSMALLINT, SQLHANDLE);
typedef SQLRETURN (*ExecuteFunction)(SQLHSTMT);

/* The driver's own entry points, without the Driver Manager, before the first environment, while one
 * exists and after it is gone. */
int Direct(const char* libraryPath)
{
    void* library = dlopen(libraryPath, RTLD_NOW | RTLD_LOCAL);
    if (NULL == library)
    {
        printf("dlopen failed: %s\n", dlerror());
        return 1;
    }
    AllocHandleFunction allocHandle = (AllocHandleFunction)dlsym(library, "SQLAllocHandle");
    FreeHandleFunction freeHandle = (FreeHandleFunction)dlsym(library, "SQLFreeHandle");
    ExecuteFunction execute = (ExecuteFunction)dlsym(library, "SQLExecute");
    if ((NULL == allocHandle) || (NULL == freeHandle) || (NULL == execute))
        return 1;
    SQLHANDLE handle = SQL_NULL_HANDLE;
    SQLHENV environment = SQL_NULL_HENV;
    fflush(stdout);
    printf("SQLAllocHandle(DBC) rc=%d\n", (int)allocHandle(SQL_HANDLE_DBC, SQL_NULL_HANDLE, &handle));
    fflush(stdout);
    printf("SQLExecute rc=%d\n", (int)execute(SQL_NULL_HANDLE));
    fflush(stdout);
    printf("SQLAllocHandle(ENV) rc=%d\n", (int)allocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment));
    printf("SQLExecute rc=%d\n", (int)execute(SQL_NULL_HANDLE));
    printf("SQLFreeHandle(ENV) rc=%d\n", (int)freeHandle(SQL_HANDLE_ENV, environment));
    fflush(stdout);
    printf("SQLExecute rc=%d\n", (int)execute(SQL_NULL_HANDLE));
    fflush(stdout);
    dlclose(library);
    return 0;
}

typedef SQLRETURN (*SetEnvAttrFunction)(SQLHENV, SQLINTEGER, SQLPOINTER, SQLINTEGER);
typedef SQLRETURN (*DriverConnectFunction)(SQLHDBC, SQLHWND, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT,
                                           SQLSMALLINT*, SQLUSMALLINT);
typedef SQLRETURN (*ExecDirectFunction)(SQLHSTMT, SQLCHAR*, SQLINTEGER);
typedef SQLRETURN (*FetchFunction)(SQLHSTMT);
typedef SQLRETURN (*GetDataFunction)(SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*);
typedef SQLRETURN (*BindColFunction)(SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*);
typedef SQLRETURN (*SetCursorNameFunction)(SQLHSTMT, SQLCHAR*, SQLSMALLINT);
typedef SQLRETURN (*BindParameterFunction)(SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLSMALLINT,
                                           SQLULEN, SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*);
typedef SQLRETURN (*DisconnectFunction)(SQLHDBC);
typedef SQLRETURN (*GetDiagRecFunction)(SQLSMALLINT, SQLHANDLE, SQLSMALLINT, SQLCHAR*, SQLINTEGER*, SQLCHAR*,
                                        SQLSMALLINT, SQLSMALLINT*);

static GetDiagRecFunction s_getDiagRec = NULL;

/* A call's result line and the statement's diagnostics, read from the driver itself. */
static void PrintDirectResult(const char* name, SQLRETURN rc, SQLHSTMT statement)
{
    printf("%s rc=%d\n", name, (int)rc);
    for (SQLSMALLINT record = 1;; ++record)
    {
        SQLCHAR state[6] = {0};
        SQLCHAR message[1024] = {0};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(s_getDiagRec(SQL_HANDLE_STMT, statement, record, state, &native, message,
                                        sizeof message, &length)))
            break;
        printf("diag %s %d %s\n", (const char*)state, (int)native, (const char*)message);
    }
}

/* The arguments a Driver Manager checks before it calls the driver, given to the driver directly. */
int Arguments(const char* libraryPath, const char* connectionString, const char* query)
{
    void* library = dlopen(libraryPath, RTLD_NOW | RTLD_LOCAL);
    if (NULL == library)
    {
        printf("dlopen failed: %s\n", dlerror());
        return 1;
    }
    AllocHandleFunction allocHandle = (AllocHandleFunction)dlsym(library, "SQLAllocHandle");
    FreeHandleFunction freeHandle = (FreeHandleFunction)dlsym(library, "SQLFreeHandle");
    SetEnvAttrFunction setEnvAttr = (SetEnvAttrFunction)dlsym(library, "SQLSetEnvAttr");
    DriverConnectFunction driverConnect = (DriverConnectFunction)dlsym(library, "SQLDriverConnect");
    ExecDirectFunction execDirect = (ExecDirectFunction)dlsym(library, "SQLExecDirect");
    FetchFunction fetch = (FetchFunction)dlsym(library, "SQLFetch");
    GetDataFunction getData = (GetDataFunction)dlsym(library, "SQLGetData");
    BindColFunction bindCol = (BindColFunction)dlsym(library, "SQLBindCol");
    SetCursorNameFunction setCursorName = (SetCursorNameFunction)dlsym(library, "SQLSetCursorName");
    BindParameterFunction bindParameter = (BindParameterFunction)dlsym(library, "SQLBindParameter");
    DisconnectFunction disconnect = (DisconnectFunction)dlsym(library, "SQLDisconnect");
    s_getDiagRec = (GetDiagRecFunction)dlsym(library, "SQLGetDiagRec");
    if ((NULL == allocHandle) || (NULL == freeHandle) || (NULL == setEnvAttr) || (NULL == driverConnect) ||
        (NULL == execDirect) || (NULL == fetch) || (NULL == getData) || (NULL == bindCol) ||
        (NULL == setCursorName) || (NULL == bindParameter) || (NULL == disconnect) || (NULL == s_getDiagRec))
        return 1;
    SQLHENV environment = SQL_NULL_HENV;
    SQLHDBC connection = SQL_NULL_HDBC;
    SQLHSTMT statement = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(allocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment)) ||
        !SQL_SUCCEEDED(setEnvAttr(environment, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0)) ||
        !SQL_SUCCEEDED(allocHandle(SQL_HANDLE_DBC, environment, &connection)) ||
        !SQL_SUCCEEDED(driverConnect(connection, NULL, (SQLCHAR*)connectionString, SQL_NTS, NULL, 0, NULL,
                                     SQL_DRIVER_NOPROMPT)) ||
        !SQL_SUCCEEDED(allocHandle(SQL_HANDLE_STMT, connection, &statement)))
    {
        printf("set-up failed\n");
        return 1;
    }
    PrintDirectResult("SQLExecDirect", execDirect(statement, (SQLCHAR*)query, SQL_NTS), statement);
    PrintDirectResult("SQLFetch", fetch(statement), statement);
    char text[16] = {0};
    SQLLEN length = 0;
    PrintDirectResult("SQLGetData(null, 16)", getData(statement, 2, SQL_C_CHAR, NULL, 16, &length),
                      statement);
    PrintDirectResult("SQLGetData(text, -1)", getData(statement, 2, SQL_C_CHAR, text, -1, &length),
                      statement);
    PrintDirectResult("SQLBindCol(text, -1)", bindCol(statement, 2, SQL_C_CHAR, text, -1, &length),
                      statement);
    PrintDirectResult("SQLSetCursorName(null)", setCursorName(statement, NULL, SQL_NTS), statement);
    /* A buffer length below -1 is refused; -1 is what a Driver Manager passes for ODBC 2's SQLSetParam. */
    PrintDirectResult(
        "SQLBindParameter(text, -2)",
        bindParameter(statement, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 8, 0, text, -2, &length),
        statement);
    PrintDirectResult("SQLBindParameter(text, -1)",
                      bindParameter(statement, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 8, 0, text,
                                    SQL_SETPARAM_VALUE_MAX, &length),
                      statement);
    /* The statement still works: the second column of the row read whole. */
    PrintDirectResult("SQLGetData(text, 16)", getData(statement, 2, SQL_C_CHAR, text, sizeof text, &length),
                      statement);
    printf("text %s\n", text);
    freeHandle(SQL_HANDLE_STMT, statement);
    disconnect(connection);
    freeHandle(SQL_HANDLE_DBC, connection);
    freeHandle(SQL_HANDLE_ENV, environment);
    dlclose(library);
    return 0;
}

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

/* FNV-1a over bytes, continued from a hash. */
static unsigned long long Hash(unsigned long long hash, const void* bytes, size_t count)
{
    const unsigned char* at = (const unsigned char*)bytes;
    for (size_t i = 0; i < count; ++i)
        hash = (hash ^ at[i]) * 1099511628211ULL;
    return hash;
}

/* Runs the query and fetches its result into arrays of rowSetSize rows of the columns bound as the C types
 * and buffer lengths given, in packed rows from an odd address or column-wise from an odd address, written
 * bindOffset bytes further on through SQL_ATTR_ROW_BIND_OFFSET_PTR (0: no offset pointer); prints one line
 * per row set (see "arrays") and, when printSecond, the second row's first value after the first. */
static int FetchIntoArrays(SQLHSTMT statement, const char* query, int columns, const SQLSMALLINT* cTypes,
                           const SQLLEN* sizes, int isRowWise, int printSecond, SQLULEN rowSetSize,
                           SQLLEN bindOffset)
{
    /* Packed rows: each column's buffer then its length/indicator cell, the row one odd byte longer. */
    size_t rowSize = 1;
    for (int column = 0; column < columns; ++column)
        rowSize += (size_t)sizes[column] + sizeof(SQLLEN);
    const size_t arraysSize = rowSize * rowSetSize;
    const size_t statusAt = 1 + (size_t)bindOffset + arraysSize;
    const size_t total = statusAt + rowSetSize * sizeof(SQLUSMALLINT) + sizeof(SQLULEN) + 1;
    unsigned char* block = malloc(total);
    if (NULL == block)
        return 1;
    /* Bound at block + 1; the driver writes bindOffset bytes further on, and the bytes it must not touch
     * (the first, those the offset passes over, the last) are hashed with the rest. */
    unsigned char* const bound = block + 1;
    unsigned char* const arrays = bound + bindOffset;
    SQLULEN fetched = 0;
    SQLLEN offset = bindOffset;
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, (SQLPOINTER)rowSetSize, 0);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_BIND_TYPE,
                   isRowWise ? (SQLPOINTER)rowSize : (SQLPOINTER)SQL_BIND_BY_COLUMN, 0);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_STATUS_PTR, block + statusAt, 0);
    SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_BIND_OFFSET_PTR, (0 == bindOffset) ? NULL : &offset, 0);
    SQLRETURN rc = SQLExecDirect(statement, (SQLCHAR*)query, SQL_NTS);
    printf("SQLExecDirect rc=%d\n", (int)rc);
    size_t at = 0;
    unsigned char* firstData[64] = {NULL};
    for (int column = 0; column < columns; ++column)
    {
        unsigned char* data = bound + at;
        if (column < 64)
            firstData[column] = arrays + at;
        unsigned char* cell =
            data + (isRowWise ? (size_t)sizes[column] : (size_t)sizes[column] * rowSetSize);
        at += isRowWise ? (size_t)sizes[column] + sizeof(SQLLEN)
                        : ((size_t)sizes[column] + sizeof(SQLLEN)) * rowSetSize;
        if (0 == cTypes[column])
            continue;
        rc = SQLBindCol(statement, (SQLUSMALLINT)(column + 1), cTypes[column], data, sizes[column],
                        (SQLLEN*)cell);
        if (!SQL_SUCCEEDED(rc))
            printf("SQLBindCol rc=%d\n", (int)rc);
    }
    int isFirst = 1;
    for (;;)
    {
        memset(block, 0xA5, total);
        fetched = 0;
        rc = SQLFetch(statement);
        printf("SQLFetch rc=%d\n", (int)rc);
        if (!SQL_SUCCEEDED(rc) && (SQL_ERROR != rc))
            break;
        unsigned long long diagnostics = 14695981039346656037ULL;
        SQLINTEGER count = 0;
        SQLGetDiagField(SQL_HANDLE_STMT, statement, 0, SQL_DIAG_NUMBER, &count, 0, NULL);
        for (SQLSMALLINT record = 1; record <= count; ++record)
        {
            SQLCHAR state[6] = {0};
            SQLLEN row = 0;
            SQLINTEGER number = 0;
            SQLGetDiagRec(SQL_HANDLE_STMT, statement, record, state, NULL, NULL, 0, NULL);
            SQLGetDiagField(SQL_HANDLE_STMT, statement, record, SQL_DIAG_ROW_NUMBER, &row, 0, NULL);
            SQLGetDiagField(SQL_HANDLE_STMT, statement, record, SQL_DIAG_COLUMN_NUMBER, &number, 0, NULL);
            if (!printSecond)
                printf("%s %s:%ld:%d", (1 == record) ? "records" : "", (const char*)state, (long)row,
                       (int)number);
            diagnostics = Hash(diagnostics, state, 5);
            diagnostics = Hash(diagnostics, &row, sizeof row);
            diagnostics = Hash(diagnostics, &number, sizeof number);
        }
        if (!printSecond && (0 != count))
            printf("\n");
        printf("rows=%lu bytes=%016llx diagnostics=%d/%016llx\n", (unsigned long)fetched,
               Hash(14695981039346656037ULL, block, total), (int)count, diagnostics);
        if (!printSecond)
        {
            /* Per column: a hash of its elements and cells in the rows fetched. */
            printf("columns");
            for (int column = 0; (column < columns) && (column < 64); ++column)
            {
                unsigned long long hash = 14695981039346656037ULL;
                for (SQLULEN row = 0; row < fetched; ++row)
                {
                    const unsigned char* data =
                        firstData[column] + (isRowWise ? rowSize : (size_t)sizes[column]) * row;
                    const unsigned char* cell =
                        isRowWise ? data + sizes[column]
                                  : firstData[column] + (size_t)sizes[column] * rowSetSize + sizeof(SQLLEN) * row;
                    hash = Hash(Hash(hash, data, (size_t)sizes[column]), cell, sizeof(SQLLEN));
                }
                printf(" %d:%08llx", column + 1, hash & 0xFFFFFFFFULL);
            }
            printf("\n");
        }
        if (SQL_ERROR == rc)
            break;
        if (isFirst && printSecond)
        {
            /* The second row's first value, as a check that the arrays hold the rows. */
            const unsigned char* second = arrays + (isRowWise ? rowSize : (size_t)sizes[0]);
            if (SQL_C_CHAR == cTypes[0])
                printf("second %.8s\n", (const char*)second);
            else
            {
                SQLINTEGER number = 0;
                memcpy(&number, second, sizeof number);
                printf("second %d\n", (int)number);
            }
        }
        isFirst = 0;
    }
    SQLFreeStmt(statement, SQL_CLOSE);
    SQLFreeStmt(statement, SQL_UNBIND);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_BIND_OFFSET_PTR, NULL, 0);
    free(block);
    return 0;
}

/* The C type and buffer length a column of a bulk query is bound as. */
struct Binding
{
    SQLSMALLINT cType;
    SQLLEN size;
};

int Arrays(const char* connectionString, const char* query, int isRowWise, int isNumbers)
{
    /* The integer, REAL and FLOAT columns of the numbers query. */
    static const struct Binding NUMBER_BINDINGS[] = {
        {SQL_C_SLONG, 4}, {SQL_C_CHAR, 4},   {SQL_C_USHORT, 2},   {SQL_C_WCHAR, 10},  {SQL_C_SBIGINT, 8},
        {SQL_C_SLONG, 4}, {SQL_C_CHAR, 12},  {SQL_C_NUMERIC, 19}, {SQL_C_DOUBLE, 8},  {SQL_C_DOUBLE, 8},
        {SQL_C_CHAR, 9},  {SQL_C_WCHAR, 16}, {SQL_C_SLONG, 4},    {SQL_C_NUMERIC, 19}};
    static const struct Binding TEXT_BINDINGS[] = {
        {SQL_C_CHAR, 8},   {SQL_C_SLONG, 4},    {SQL_C_WCHAR, 24}, {SQL_C_CHAR, 12},
        {SQL_C_DOUBLE, 8}, {SQL_C_STINYINT, 1}, {SQL_C_CHAR, 9},   {SQL_C_BINARY, 10},
        {SQL_C_CHAR, 9},   {SQL_C_NUMERIC, 19}, {SQL_C_SBIGINT, 8}};
    const struct Binding* bindings = isNumbers ? NUMBER_BINDINGS : TEXT_BINDINGS;
    const int columns = isNumbers ? (int)(sizeof NUMBER_BINDINGS / sizeof NUMBER_BINDINGS[0])
                                  : (int)(sizeof TEXT_BINDINGS / sizeof TEXT_BINDINGS[0]);
    SQLSMALLINT cTypes[sizeof NUMBER_BINDINGS / sizeof NUMBER_BINDINGS[0]];
    SQLLEN sizes[sizeof NUMBER_BINDINGS / sizeof NUMBER_BINDINGS[0]];
    for (int column = 0; column < columns; ++column)
    {
        cTypes[column] = bindings[column].cType;
        sizes[column] = bindings[column].size;
    }
    SQLHENV environment = SQL_NULL_HENV;
    SQLHDBC connection = SQL_NULL_HDBC;
    const SQLHSTMT statement = Connect(connectionString, &environment, &connection);
    if (SQL_NULL_HSTMT == statement)
        return 1;
    const int failed = FetchIntoArrays(statement, query, columns, cTypes, sizes, isRowWise, 1, ROWS, 0);
    Disconnect(environment, connection, statement);
    return failed;
}

/* The buffer length a column bound as the C type gets: the type's size when it has one, else room for
 * most values of the query and too little for some. */
static SQLLEN BufferLengthOf(SQLSMALLINT cType)
{
    switch (cType)
    {
    case SQL_C_CHAR:
        return 24;
    case SQL_C_WCHAR:
        return 48;
    case SQL_C_BINARY:
    case SQL_C_DEFAULT:
        return 32;
    case SQL_C_BIT:
    case SQL_C_STINYINT:
    case SQL_C_UTINYINT:
    case SQL_C_TINYINT:
        return 1;
    case SQL_C_SSHORT:
    case SQL_C_USHORT:
    case SQL_C_SHORT:
        return 2;
    case SQL_C_SLONG:
    case SQL_C_ULONG:
    case SQL_C_LONG:
    case SQL_C_FLOAT:
        return 4;
    case SQL_C_SBIGINT:
    case SQL_C_UBIGINT:
    case SQL_C_DOUBLE:
        return 8;
    case SQL_C_TYPE_DATE:
    case SQL_C_TYPE_TIME:
        return 6;
    case SQL_C_TYPE_TIMESTAMP:
    case SQL_C_GUID:
        return 16;
    case SQL_C_NUMERIC:
        return 19;
    default:
        return (SQLLEN)sizeof(SQL_INTERVAL_STRUCT);
    }
}

int TypeSets(const char* connectionString, const char* query, int isRowWise, const char* targets,
             SQLULEN rowSetSize, SQLLEN bindOffset)
{
    enum
    {
        MAX_COLUMNS = 64,
        MAX_TARGETS = 40
    };
    static SQLSMALLINT offered[MAX_COLUMNS][MAX_TARGETS];
    int counts[MAX_COLUMNS] = {0};
    int columns = 0;
    int sets = 0;
    for (const char* at = targets; ('\0' != *at) && (columns < MAX_COLUMNS);)
    {
        if (';' == *at)
        {
            ++columns;
            ++at;
            continue;
        }
        char* end = NULL;
        const long code = strtol(at, &end, 10);
        if (end == at)
            return 1;
        if (counts[columns] < MAX_TARGETS)
            offered[columns][counts[columns]++] = (SQLSMALLINT)code;
        if (counts[columns] > sets)
            sets = counts[columns];
        at = end;
        if (';' == *at)
            ++columns;
        if ('\0' != *at)
            ++at;
    }
    ++columns;
    SQLHENV environment = SQL_NULL_HENV;
    SQLHDBC connection = SQL_NULL_HDBC;
    const SQLHSTMT statement = Connect(connectionString, &environment, &connection);
    if (SQL_NULL_HSTMT == statement)
        return 1;
    int failed = 0;
    for (int set = 0; (set < sets) && !failed; ++set)
    {
        SQLSMALLINT cTypes[MAX_COLUMNS];
        SQLLEN sizes[MAX_COLUMNS];
        for (int column = 0; column < columns; ++column)
        {
            cTypes[column] = (0 == counts[column]) ? 0 : offered[column][set % counts[column]];
            sizes[column] = (0 == counts[column]) ? 0 : BufferLengthOf(cTypes[column]);
        }
        printf("set %d\n", set);
        failed = FetchIntoArrays(statement, query, columns, cTypes, sizes, isRowWise, 0, rowSetSize, bindOffset);
    }
    Disconnect(environment, connection, statement);
    return failed;
}

/* The checksum of the rows of a generated volume table (tpch.gen.rows_N: id bigint, int_col integer, dbl
 * double, amount decimal(12,2), name varchar, day date, ts timestamp(3), flag boolean, note varchar), read
 * into arrays of rowSetSize rows bound by rows or by columns: integers as they are, the double times 4, the
 * decimal in cents, text by its length, the date as yyyymmdd, the timestamp as milliseconds of its day, true
 * as 1 and a NULL as 1. Prints "arrays rows=<count> checksum=<sum> rowsets=<count>". */
enum
{
    VOLUME_COLUMNS = 9,
    VOLUME_TEXT = 48
};
struct VolumeRow
{
    SQLBIGINT id;
    SQLLEN idLength;
    SQLINTEGER intCol;
    SQLLEN intLength;
    SQLDOUBLE dbl;
    SQLLEN dblLength;
    SQLCHAR amount[24];
    SQLLEN amountLength;
    SQLCHAR name[VOLUME_TEXT];
    SQLLEN nameLength;
    SQL_DATE_STRUCT day;
    SQLLEN dayLength;
    SQL_TIMESTAMP_STRUCT ts;
    SQLLEN tsLength;
    SQLCHAR flag;
    SQLLEN flagLength;
    SQLCHAR note[VOLUME_TEXT];
    SQLLEN noteLength;
};

static long long CentsOf(const SQLCHAR* text)
{
    long long cents = 0;
    int negative = 0;
    for (; '\0' != *text; ++text)
    {
        if ('-' == *text)
            negative = 1;
        else if ((*text >= '0') && (*text <= '9'))
            cents = cents * 10 + (*text - '0');
    }
    return negative ? -cents : cents;
}

static long long FoldVolumeRow(const struct VolumeRow* row)
{
    long long sum =
        row->id + row->intCol + (long long)(row->dbl * 4) + CentsOf(row->amount) + row->nameLength;
    sum += row->day.year * 10000LL + row->day.month * 100 + row->day.day;
    sum += ((row->ts.hour * 60 + row->ts.minute) * 60 + row->ts.second) * 1000LL + row->ts.fraction / 1000000;
    sum += row->flag;
    sum += (SQL_NULL_DATA == row->noteLength) ? 1 : row->noteLength;
    return sum;
}

void VolumeArrays(SQLHSTMT statement, int isRowWise, SQLULEN rowSetSize, const char* query)
{
    struct VolumeRow* rows = calloc(rowSetSize, sizeof(struct VolumeRow));
    /* Column-wise: one array per value and per length. */
    unsigned char* columns[VOLUME_COLUMNS * 2];
    static const SQLSMALLINT C_TYPES[VOLUME_COLUMNS] = {SQL_C_SBIGINT,        SQL_C_SLONG, SQL_C_DOUBLE,
                                                        SQL_C_CHAR,           SQL_C_CHAR,  SQL_C_TYPE_DATE,
                                                        SQL_C_TYPE_TIMESTAMP, SQL_C_BIT,   SQL_C_CHAR};
    static const SQLLEN SIZES[VOLUME_COLUMNS] = {sizeof(SQLBIGINT),
                                                 sizeof(SQLINTEGER),
                                                 sizeof(SQLDOUBLE),
                                                 24,
                                                 VOLUME_TEXT,
                                                 sizeof(SQL_DATE_STRUCT),
                                                 sizeof(SQL_TIMESTAMP_STRUCT),
                                                 1,
                                                 VOLUME_TEXT};
    const size_t OFFSETS[VOLUME_COLUMNS * 2] = {
        offsetof(struct VolumeRow, id),     offsetof(struct VolumeRow, idLength),
        offsetof(struct VolumeRow, intCol), offsetof(struct VolumeRow, intLength),
        offsetof(struct VolumeRow, dbl),    offsetof(struct VolumeRow, dblLength),
        offsetof(struct VolumeRow, amount), offsetof(struct VolumeRow, amountLength),
        offsetof(struct VolumeRow, name),   offsetof(struct VolumeRow, nameLength),
        offsetof(struct VolumeRow, day),    offsetof(struct VolumeRow, dayLength),
        offsetof(struct VolumeRow, ts),     offsetof(struct VolumeRow, tsLength),
        offsetof(struct VolumeRow, flag),   offsetof(struct VolumeRow, flagLength),
        offsetof(struct VolumeRow, note),   offsetof(struct VolumeRow, noteLength)};
    SQLULEN fetched = 0;
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, (SQLPOINTER)rowSetSize, 0);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_BIND_TYPE,
                   isRowWise ? (SQLPOINTER)sizeof(struct VolumeRow) : (SQLPOINTER)SQL_BIND_BY_COLUMN, 0);
    SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    for (int column = 0; column < VOLUME_COLUMNS; ++column)
    {
        columns[2 * column] = isRowWise ? NULL : calloc(rowSetSize, (size_t)SIZES[column]);
        columns[2 * column + 1] = isRowWise ? NULL : calloc(rowSetSize, sizeof(SQLLEN));
        SQLPOINTER value = isRowWise ? (SQLPOINTER)((unsigned char*)rows + OFFSETS[2 * column])
                                     : (SQLPOINTER)columns[2 * column];
        SQLLEN* length = isRowWise ? (SQLLEN*)((unsigned char*)rows + OFFSETS[2 * column + 1])
                                   : (SQLLEN*)columns[2 * column + 1];
        SQLBindCol(statement, (SQLUSMALLINT)(column + 1), C_TYPES[column], value, SIZES[column], length);
    }
    SQLRETURN rc = SQLExecDirect(statement, (SQLCHAR*)query, SQL_NTS);
    if (!SQL_SUCCEEDED(rc))
    {
        printf("arrays exec rc=%d\n", (int)rc);
        PrintDiagnostics(SQL_HANDLE_STMT, statement);
    }
    long long count = 0;
    long long sum = 0;
    long rowSets = 0;
    while (SQL_SUCCEEDED(rc) && SQL_SUCCEEDED(rc = SQLFetch(statement)))
    {
        ++rowSets;
        for (SQLULEN i = 0; i < fetched; ++i)
        {
            struct VolumeRow row;
            if (isRowWise)
                row = rows[i];
            else
            {
                for (int column = 0; column < VOLUME_COLUMNS; ++column)
                {
                    memcpy((unsigned char*)&row + OFFSETS[2 * column],
                           columns[2 * column] + (size_t)SIZES[column] * i, (size_t)SIZES[column]);
                    memcpy((unsigned char*)&row + OFFSETS[2 * column + 1],
                           columns[2 * column + 1] + sizeof(SQLLEN) * i, sizeof(SQLLEN));
                }
            }
            ++count;
            sum += FoldVolumeRow(&row);
        }
    }
    if (SQL_NO_DATA != rc)
    {
        printf("arrays fetch rc=%d\n", (int)rc);
        PrintDiagnostics(SQL_HANDLE_STMT, statement);
    }
    printf("arrays rows=%lld checksum=%lld rowsets=%ld\n", count, sum, rowSets);
    SQLFreeStmt(statement, SQL_CLOSE);
    SQLFreeStmt(statement, SQL_UNBIND);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, (SQLPOINTER)1, 0);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_BIND_TYPE, (SQLPOINTER)SQL_BIND_BY_COLUMN, 0);
    SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, NULL, 0);
    for (int column = 0; column < VOLUME_COLUMNS * 2; ++column)
        free(columns[column]);
    free(rows);
}

/* SELECT of a text of the given length (letters in a pattern), read back by SQLGetData in chunks. */
void LongText(SQLHSTMT statement, size_t length, SQLLEN chunk)
{
    char* text = malloc(length + 1);
    char* query = malloc(length + 32);
    char* back = malloc(length + (size_t)chunk + 1);
    char* buffer = malloc((size_t)chunk);
    for (size_t i = 0; i < length; ++i)
        text[i] = (char)('a' + (i * 7 + i / 26) % 26);
    text[length] = '\0';
    snprintf(query, length + 32, "SELECT '%s'", text);
    SQLRETURN rc = SQLExecDirect(statement, (SQLCHAR*)query, SQL_NTS);
    if (SQL_SUCCEEDED(rc))
        rc = SQLFetch(statement);
    size_t total = 0;
    int chunks = 0;
    SQLLEN first = 0;
    while (SQL_SUCCEEDED(rc))
    {
        SQLLEN indicator = 0;
        rc = SQLGetData(statement, 1, SQL_C_CHAR, buffer, chunk, &indicator);
        if (!SQL_SUCCEEDED(rc))
            break;
        if (0 == chunks)
            first = indicator;
        ++chunks;
        /* A full chunk holds chunk - 1 characters and the terminator. */
        const size_t piece =
            ((SQL_NO_TOTAL == indicator) || (indicator >= chunk)) ? (size_t)chunk - 1 : (size_t)indicator;
        if (total + piece <= length)
            memcpy(back + total, buffer, piece);
        total += piece;
    }
    printf("longtext chunks=%d length=%zu first=%ld same=%d end=%d\n", chunks, total, (long)first,
           (total == length) && (0 == memcmp(back, text, length)), (int)rc);
    SQLFreeStmt(statement, SQL_CLOSE);
    free(buffer);
    free(back);
    free(query);
    free(text);
}

/* An INSERT of count parameter sets bound as arrays: the return code, then each set's row count from
 * SQLRowCount and SQLMoreResults ("set <count>", "more rc=<SQLRETURN>"). */
void ParameterArray(SQLHSTMT statement, SQLULEN count, const char* query)
{
    SQLBIGINT* numbers = calloc(count, sizeof(SQLBIGINT));
    SQLCHAR(*texts)[16] = calloc(count, 16);
    SQLLEN* lengths = calloc(count, sizeof(SQLLEN));
    SQLUSMALLINT* statuses = calloc(count, sizeof(SQLUSMALLINT));
    SQLULEN processed = 0;
    for (SQLULEN i = 0; i < count; ++i)
    {
        numbers[i] = (SQLBIGINT)(i + 1) * 1000;
        lengths[i] = snprintf((char*)texts[i], 16, "set %lu", (unsigned long)i);
    }
    SQLSetStmtAttr(statement, SQL_ATTR_PARAMSET_SIZE, (SQLPOINTER)count, 0);
    SQLSetStmtAttr(statement, SQL_ATTR_PARAM_STATUS_PTR, statuses, 0);
    SQLSetStmtAttr(statement, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0);
    SQLBindParameter(statement, 1, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, numbers, 0, NULL);
    SQLBindParameter(statement, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 15, 0, texts, 16, lengths);
    SQLRETURN rc = SQLExecDirect(statement, (SQLCHAR*)query, SQL_NTS);
    printf("paramarray rc=%d processed=%lu\n", (int)rc, (unsigned long)processed);
    PrintDiagnostics(SQL_HANDLE_STMT, statement);
    while (SQL_SUCCEEDED(rc))
    {
        SQLLEN rows = 0;
        SQLRowCount(statement, &rows);
        printf("set %ld\n", (long)rows);
        rc = SQLMoreResults(statement);
        printf("more rc=%d\n", (int)rc);
    }
    SQLFreeStmt(statement, SQL_CLOSE);
    SQLFreeStmt(statement, SQL_RESET_PARAMS);
    SQLSetStmtAttr(statement, SQL_ATTR_PARAMSET_SIZE, (SQLPOINTER)1, 0);
    SQLSetStmtAttr(statement, SQL_ATTR_PARAM_STATUS_PTR, NULL, 0);
    SQLSetStmtAttr(statement, SQL_ATTR_PARAMS_PROCESSED_PTR, NULL, 0);
    free(statuses);
    free(lengths);
    free(texts);
    free(numbers);
}

/* Asynchronous execution cancelled while the server holds its answer: the first return code, SQLCancel's,
 * and the one the execution ends with, with its diagnostics. */
void AsyncCancel(SQLHSTMT statement, const char* query)
{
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

/* The cells of "rowsetchanges": two arrays of integers with their length cells, each cell at a mark until
 * a fetch writes it. */
#define CHANGES_CELLS 6
#define CHANGES_UNTOUCHED_VALUE (-1111)
#define CHANGES_UNTOUCHED_LENGTH (-99)
static SQLINTEGER s_changesA[CHANGES_CELLS];
static SQLLEN s_changesALength[CHANGES_CELLS];
static SQLINTEGER s_changesB[CHANGES_CELLS];
static SQLLEN s_changesBLength[CHANGES_CELLS];

/* One cell of a list: "-" when it still holds its mark. */
static void PrintCell(int index, long value, long mark)
{
    if (mark == value)
        printf("%s-", (0 == index) ? "" : ",");
    else
        printf("%s%ld", (0 == index) ? "" : ",", value);
}

static void PrintCells(const char* name, const SQLINTEGER* values, const SQLLEN* lengths)
{
    printf(" %s=", name);
    for (int i = 0; i < CHANGES_CELLS; ++i)
        PrintCell(i, (long)values[i], CHANGES_UNTOUCHED_VALUE);
    printf(" %slen=", name);
    for (int i = 0; i < CHANGES_CELLS; ++i)
        PrintCell(i, (long)lengths[i], CHANGES_UNTOUCHED_LENGTH);
}

/* One SQLFetch of "rowsetchanges" with every cell at its mark first: "rowsetchanges <step> rc=<SQLRETURN>
 * fetched=<rows> a=<cells> alen=<length cells> b=<cells> blen=<length cells>", "-" for a cell left alone. */
static void FetchChangesStep(SQLHSTMT statement, const char* step, const SQLULEN* fetched)
{
    for (int i = 0; i < CHANGES_CELLS; ++i)
    {
        s_changesA[i] = s_changesB[i] = CHANGES_UNTOUCHED_VALUE;
        s_changesALength[i] = s_changesBLength[i] = CHANGES_UNTOUCHED_LENGTH;
    }
    const SQLRETURN rc = SQLFetch(statement);
    printf("rowsetchanges %s rc=%d fetched=%lu", step, (int)rc,
           SQL_SUCCEEDED(rc) ? (unsigned long)*fetched : 0UL);
    PrintCells("a", s_changesA, s_changesALength);
    PrintCells("b", s_changesB, s_changesBLength);
    printf("\n");
    PrintDiagnostics(SQL_HANDLE_STMT, statement);
}

/* Sets a pointer field of record 1 of a descriptor. */
static void SetRecordPointer(SQLHDESC descriptor, SQLSMALLINT field, SQLPOINTER value)
{
    SQLSetDescField(descriptor, 1, field, value, SQL_IS_POINTER);
}

/* Record 1 of the statement's ARD changed between fetches under a bind offset of 8 bytes (two values, one
 * length cell), through each way an application has: SQLBindCol again (same C type and buffers, other
 * buffers, another C type), SQLSetDescField of each pointer, SQLSetDescRec, SQLCopyDesc from a descriptor of
 * the connection, a null data pointer (which unbinds the column) and back; then row sets of three rows with
 * SQLBindCol again between them. */
static void RebindUnderOffset(SQLHDBC connection, SQLHSTMT statement, const char* query, SQLLEN* offset,
                              const SQLULEN* fetched)
{
    SQLHDESC ard = SQL_NULL_HDESC;
    SQLGetStmtAttr(statement, SQL_ATTR_APP_ROW_DESC, &ard, 0, NULL);
    *offset = 8;
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_BIND_OFFSET_PTR, offset, 0);
    SQLBindCol(statement, 1, SQL_C_SLONG, s_changesA, sizeof(SQLINTEGER), s_changesALength);
    SQLRETURN rc = SQLExecDirect(statement, (SQLCHAR*)query, SQL_NTS);
    printf("rowsetchanges exec rc=%d\n", (int)rc);
    FetchChangesStep(statement, "offset-bound", fetched);
    SQLBindCol(statement, 1, SQL_C_SLONG, s_changesA, sizeof(SQLINTEGER), s_changesALength);
    FetchChangesStep(statement, "rebound", fetched);
    SQLBindCol(statement, 1, SQL_C_SLONG, s_changesB, sizeof(SQLINTEGER), s_changesBLength);
    FetchChangesStep(statement, "rebound-other", fetched);
    SQLBindCol(statement, 1, SQL_C_ULONG, s_changesB, sizeof(SQLINTEGER), s_changesBLength);
    FetchChangesStep(statement, "rebound-ulong", fetched);
    SetRecordPointer(ard, SQL_DESC_DATA_PTR, s_changesA);
    FetchChangesStep(statement, "desc-data", fetched);
    SetRecordPointer(ard, SQL_DESC_OCTET_LENGTH_PTR, s_changesALength);
    SetRecordPointer(ard, SQL_DESC_INDICATOR_PTR, s_changesALength);
    FetchChangesStep(statement, "desc-lengths", fetched);
    rc = SQLSetDescRec(ard, 1, SQL_C_SLONG, 0, sizeof(SQLINTEGER), 0, 0, s_changesB, s_changesBLength,
                       s_changesBLength);
    printf("rowsetchanges setdescrec rc=%d\n", (int)rc);
    FetchChangesStep(statement, "desc-rec", fetched);
    SQLHDESC explicitDescriptor = SQL_NULL_HDESC;
    SQLAllocHandle(SQL_HANDLE_DESC, connection, &explicitDescriptor);
    SQLSetDescField(explicitDescriptor, 0, SQL_DESC_BIND_OFFSET_PTR, offset, SQL_IS_POINTER);
    SQLSetDescField(explicitDescriptor, 1, SQL_DESC_CONCISE_TYPE, (SQLPOINTER)SQL_C_SLONG, SQL_IS_SMALLINT);
    SetRecordPointer(explicitDescriptor, SQL_DESC_OCTET_LENGTH_PTR, s_changesALength);
    SetRecordPointer(explicitDescriptor, SQL_DESC_INDICATOR_PTR, s_changesALength);
    SetRecordPointer(explicitDescriptor, SQL_DESC_DATA_PTR, s_changesA);
    rc = SQLCopyDesc(explicitDescriptor, ard);
    printf("rowsetchanges copydesc rc=%d\n", (int)rc);
    SQLFreeHandle(SQL_HANDLE_DESC, explicitDescriptor);
    FetchChangesStep(statement, "copied", fetched);
    SetRecordPointer(ard, SQL_DESC_DATA_PTR, NULL);
    FetchChangesStep(statement, "desc-unbound", fetched);
    SetRecordPointer(ard, SQL_DESC_DATA_PTR, s_changesA);
    FetchChangesStep(statement, "desc-bound", fetched);
    FetchChangesStep(statement, "end", fetched);
    SQLFreeStmt(statement, SQL_CLOSE);

    rc = SQLExecDirect(statement, (SQLCHAR*)query, SQL_NTS);
    printf("rowsetchanges exec rc=%d\n", (int)rc);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, (SQLPOINTER)3, 0);
    FetchChangesStep(statement, "three-rows-bound", fetched);
    SQLBindCol(statement, 1, SQL_C_SLONG, s_changesA, sizeof(SQLINTEGER), s_changesALength);
    FetchChangesStep(statement, "three-rows-rebound", fetched);
    SQLBindCol(statement, 1, SQL_C_SLONG, s_changesB, sizeof(SQLINTEGER), s_changesBLength);
    FetchChangesStep(statement, "three-rows-rebound-other", fetched);
    SQLFreeStmt(statement, SQL_CLOSE);
    SQLFreeStmt(statement, SQL_UNBIND);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, (SQLPOINTER)1, 0);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_BIND_OFFSET_PTR, NULL, 0);
}

/* Fetches column 1 of the query (an integer) as SQL_C_SLONG while what lies between two fetches of one
 * cursor changes: the row array size, the bind offset, the bind type, the buffers, the binding itself. The
 * query runs twice, then twice more for RebindUnderOffset; each fetch is one FetchChangesStep line. */
void RowSetChanges(SQLHDBC connection, SQLHSTMT statement, const char* query)
{
    SQLULEN fetched = 0;
    SQLLEN offset = 0;
    SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, (SQLPOINTER)1, 0);
    SQLBindCol(statement, 1, SQL_C_SLONG, s_changesA, sizeof(SQLINTEGER), s_changesALength);
    SQLRETURN rc = SQLExecDirect(statement, (SQLCHAR*)query, SQL_NTS);
    printf("rowsetchanges exec rc=%d\n", (int)rc);
    FetchChangesStep(statement, "one-row", &fetched);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, (SQLPOINTER)3, 0);
    FetchChangesStep(statement, "three-rows", &fetched);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, (SQLPOINTER)1, 0);
    FetchChangesStep(statement, "one-row-again", &fetched);
    /* The offset moves values and length cells alike: 16 bytes are four values or two lengths. */
    offset = 16;
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_BIND_OFFSET_PTR, &offset, 0);
    FetchChangesStep(statement, "offset-16", &fetched);
    offset = 8;
    FetchChangesStep(statement, "offset-8", &fetched);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_BIND_OFFSET_PTR, NULL, 0);
    FetchChangesStep(statement, "no-offset", &fetched);
    SQLBindCol(statement, 1, SQL_C_SLONG, s_changesB, sizeof(SQLINTEGER), s_changesBLength);
    FetchChangesStep(statement, "other-buffers", &fetched);
    SQLFreeStmt(statement, SQL_UNBIND);
    FetchChangesStep(statement, "unbound", &fetched);
    SQLBindCol(statement, 1, SQL_C_SLONG, s_changesA, sizeof(SQLINTEGER), s_changesALength);
    FetchChangesStep(statement, "end", &fetched);
    SQLFreeStmt(statement, SQL_CLOSE);

    /* Rows of 8 bytes over the same arrays: row 2's value is the third value, its length the second. */
    rc = SQLExecDirect(statement, (SQLCHAR*)query, SQL_NTS);
    printf("rowsetchanges exec rc=%d\n", (int)rc);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_BIND_TYPE, (SQLPOINTER)8, 0);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, (SQLPOINTER)2, 0);
    FetchChangesStep(statement, "rows-of-8", &fetched);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_BIND_TYPE, (SQLPOINTER)SQL_BIND_BY_COLUMN, 0);
    FetchChangesStep(statement, "columns", &fetched);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_BIND_TYPE, (SQLPOINTER)8, 0);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, (SQLPOINTER)1, 0);
    FetchChangesStep(statement, "one-row-of-8", &fetched);
    SQLFreeStmt(statement, SQL_CLOSE);
    SQLFreeStmt(statement, SQL_UNBIND);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_BIND_TYPE, (SQLPOINTER)SQL_BIND_BY_COLUMN, 0);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, (SQLPOINTER)1, 0);

    RebindUnderOffset(connection, statement, query, &offset, &fetched);
    SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, NULL, 0);
}

/* The first bytes of a buffer as hexadecimal text. */
static void PrintHex(const unsigned char* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        printf("%02x", bytes[i]);
}

/* The column bound by "bindcol", and the row set cells "fetchbound" sets. */
#define BOUND_CAPACITY 64
unsigned char s_bound[BOUND_CAPACITY];
SQLLEN s_boundIndicator;

/* SQLGetData of a column into a buffer of the length, filled with 0xEE first: "getdata rc=<SQLRETURN>
 * ind=<indicator> hex=<the buffer's first bytes, up to 64>" and the diagnostics. */
void GetDataHex(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT cType, SQLLEN bufferLength)
{
    unsigned char buffer[BOUND_CAPACITY];
    memset(buffer, 0xEE, sizeof buffer);
    SQLLEN indicator = -99;
    const SQLRETURN rc = SQLGetData(statement, column, cType, buffer, bufferLength, &indicator);
    printf("getdata rc=%d ind=%ld hex=", (int)rc, (long)indicator);
    PrintHex(buffer, (size_t)((bufferLength < BOUND_CAPACITY) ? bufferLength : BOUND_CAPACITY));
    printf("\n");
    PrintDiagnostics(SQL_HANDLE_STMT, statement);
}

/* SQLFetch with the row status array and rows-fetched cell set, the bound column's buffer filled with 0xEE
 * first: "fetchbound rc=<SQLRETURN> fetched=<rows> status=<first status, "-" when the fetch failed>
 * ind=<indicator> hex=<buffer>". */
void FetchBound(SQLHSTMT statement, SQLLEN bufferLength)
{
    SQLUSMALLINT status[4] = {99, 99, 99, 99};
    SQLULEN fetched = 99;
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_STATUS_PTR, status, 0);
    SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    memset(s_bound, 0xEE, sizeof s_bound);
    s_boundIndicator = -99;
    const SQLRETURN rc = SQLFetch(statement);
    printf("fetchbound rc=%d fetched=%lu status=", (int)rc, (unsigned long)fetched);
    if (SQL_SUCCEEDED(rc))
        printf("%u", (unsigned)status[0]);
    else
        printf("-");
    printf(" ind=%ld hex=", (long)s_boundIndicator);
    PrintHex(s_bound, (size_t)((bufferLength < BOUND_CAPACITY) ? bufferLength : BOUND_CAPACITY));
    printf("\n");
    PrintDiagnostics(SQL_HANDLE_STMT, statement);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_STATUS_PTR, NULL, 0);
    SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, NULL, 0);
}

/* SQLDescribeCol (ANSI) with a name buffer of the length: "describe rc=<SQLRETURN> length=<NameLength>
 * hex=<the name as written, up to its terminator>" and the diagnostics. */
void DescribeHex(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT bufferLength)
{
    unsigned char name[BOUND_CAPACITY];
    memset(name, 0xEE, sizeof name);
    SQLSMALLINT length = -99;
    SQLSMALLINT type = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    SQLSMALLINT nullable = 0;
    const SQLRETURN rc =
        SQLDescribeCol(statement, column, name, bufferLength, &length, &type, &size, &digits, &nullable);
    printf("describe rc=%d length=%d hex=", (int)rc, (int)length);
    PrintHex(name, (0 == bufferLength) ? 0 : strnlen((const char*)name, (size_t)bufferLength));
    printf("\n");
    PrintDiagnostics(SQL_HANDLE_STMT, statement);
}

/* The result's columns: "columns rc=<SQLNumResultCols> count=<count>", then for each column "column <number>
 * rc=<SQLDescribeCol> name=<name> type=<SQL type> size=<column size> digits=<decimal digits>
 * nullable=<nullability>". */
void PrintColumns(SQLHSTMT statement)
{
    SQLSMALLINT count = -1;
    const SQLRETURN rc = SQLNumResultCols(statement, &count);
    printf("columns rc=%d count=%d\n", (int)rc, (int)count);
    PrintDiagnostics(SQL_HANDLE_STMT, statement);
    for (SQLSMALLINT column = 1; column <= count; ++column)
    {
        SQLCHAR name[256] = {0};
        SQLSMALLINT length = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        const SQLRETURN described = SQLDescribeCol(statement, (SQLUSMALLINT)column, name, sizeof name,
                                                   &length, &type, &size, &digits, &nullable);
        printf("column %d rc=%d name=%s type=%d size=%lu digits=%d nullable=%d\n", (int)column,
               (int)described, (const char*)name, (int)type, (unsigned long)size, (int)digits, (int)nullable);
    }
}

/* SQLExtendedFetch of a row set into column 1 bound as text: "extfetch rc=<SQLRETURN> rows=<count>
 * values=<a|b|...>" and the diagnostics. */
void ExtendedFetch(SQLHSTMT statement, SQLULEN rowSetSize)
{
    char values[16][32];
    SQLLEN indicators[16];
    SQLUSMALLINT status[16];
    SQLULEN rows = 0;
    if (rowSetSize > 16)
        rowSetSize = 16;
    memset(values, 0, sizeof values);
    SQLBindCol(statement, 1, SQL_C_CHAR, values, sizeof values[0], indicators);
    const SQLRETURN rc = SQLExtendedFetch(statement, SQL_FETCH_NEXT, 0, &rows, status);
    printf("extfetch rc=%d rows=%lu values=", (int)rc, (unsigned long)rows);
    for (SQLULEN row = 0; (row < rows) && (row < rowSetSize); ++row)
        printf("%s%s", (0 == row) ? "" : "|", values[row]);
    printf("\n");
    PrintDiagnostics(SQL_HANDLE_STMT, statement);
    SQLFreeStmt(statement, SQL_UNBIND);
}

/* On a statement of its own: the query executed and fetched to its end asynchronously, then the statement
 * closed and freed: "asyncfetch exec=<SQLRETURN> rows=<rows> waits=<fetches that first answered
 * SQL_STILL_EXECUTING> end=<last fetch's SQLRETURN> close=<SQLFreeStmt's> free=<SQLFreeHandle's>". */
void AsyncFetch(SQLHDBC connection, const char* query)
{
    SQLHSTMT statement = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement);
    SQLSetStmtAttr(statement, SQL_ATTR_ASYNC_ENABLE, (SQLPOINTER)SQL_ASYNC_ENABLE_ON, 0);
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
static int CountLinesWith(const char* path, const char* text);

void CancelLoop(SQLHDBC connection, const char* rest)
{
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
void AsyncBlocks(SQLHDBC connection, const char* rest)
{
    unsigned arraySize = 0;
    char mode[8] = {0};
    int delay = 0;
    int consumed = 0;
    if ((3 != sscanf(rest, "%u %7s %d %n", &arraySize, mode, &delay, &consumed)) || (0 == arraySize) ||
        (arraySize > 64))
        return;
    const int isWaiting = (0 == strcmp(mode, "waiting"));
    SQLHSTMT statement = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement);
    SQLSetStmtAttr(statement, SQL_ATTR_ASYNC_ENABLE, (SQLPOINTER)SQL_ASYNC_ENABLE_ON, 0);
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
static int CountLinesWith(const char* path, const char* text)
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
void ThreadCancel(SQLHSTMT statement, const char* rest)
{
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
void HeldCancel(SQLHSTMT statement, const char* rest)
{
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
void StepCancel(SQLHSTMT statement, const char* rest)
{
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
void GetDataCancel(SQLHSTMT statement, const char* rest)
{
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
 * SQLFreeHandle of the statement on this thread; the latch removed and the call joined: "heldfree free=<the
 * free's SQLRETURN> call=<the call's> value=<column 1 as read>" and the statement's diagnostics; then the
 * statement freed again: "free rc=<SQLRETURN>". Returns 1 when the statement is gone. */
int HeldFree(SQLHSTMT statement, const char* rest)
{
    char kind[16] = {0};
    char latch[4096] = {0};
    int consumed = 0;
    if (2 != sscanf(rest, "%15s %4095s %n", kind, latch, &consumed))
        return 0;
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
    unlink(latch);
    pthread_join(caller, NULL);
    printf("heldfree free=%d call=%d value=%s\n", (int)freed, (int)call.rc, s_heldText);
    if (SQL_SUCCEEDED(freed))
        return 1;
    PrintDiagnostics(SQL_HANDLE_STMT, statement);
    printf("free rc=%d\n", (int)SQLFreeHandle(SQL_HANDLE_STMT, statement));
    return 1;
}

/* "<row set size> <query>": the query's first column bound as SQL_C_SLONG into arrays of the row set size
 * (at most 16), fetched until a fetch neither succeeds nor fails, every cell and status at a mark before each
 * fetch: "rowsets rc=<SQLRETURN> fetched=<rows fetched> values=<the values, - for one left at its mark>
 * statuses=<the row statuses, - for one left at its mark>" with the diagnostics of each. */
void RowSets(SQLHSTMT statement, const char* rest)
{
    int size = 0;
    int consumed = 0;
    if ((1 != sscanf(rest, "%d %n", &size, &consumed)) || (size < 1) || (size > 16))
        return;
    SQLINTEGER values[16];
    SQLLEN lengths[16];
    SQLUSMALLINT statuses[16];
    SQLULEN fetched = 0;
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, (SQLPOINTER)(SQLULEN)size, 0);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_STATUS_PTR, statuses, 0);
    SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    SQLBindCol(statement, 1, SQL_C_SLONG, values, sizeof values[0], lengths);
    SQLRETURN rc = SQLExecDirect(statement, (SQLCHAR*)(rest + consumed), SQL_NTS);
    printf("exec rc=%d\n", (int)rc);
    for (int fetches = 0; (fetches < 40) && (SQL_NO_DATA != rc); ++fetches)
    {
        for (int i = 0; i < 16; ++i)
        {
            values[i] = -1111;
            statuses[i] = 9999;
        }
        fetched = 9999;
        rc = SQLFetch(statement);
        printf("rowsets rc=%d fetched=%ld values=", (int)rc, (long)fetched);
        for (int i = 0; i < size; ++i)
            PrintCell(i, (long)values[i], -1111);
        printf(" statuses=");
        for (int i = 0; i < size; ++i)
            PrintCell(i, (long)statuses[i], 9999);
        printf("\n");
        PrintDiagnostics(SQL_HANDLE_STMT, statement);
    }
    SQLFreeStmt(statement, SQL_CLOSE);
    SQLFreeStmt(statement, SQL_UNBIND);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, (SQLPOINTER)1, 0);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_STATUS_PTR, NULL, 0);
    SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, NULL, 0);
}

/* On a statement of its own: the query started asynchronously, SQLDisconnect tried while it runs, and then
 * the execution polled to its end: "disconnect rc=<SQLRETURN>" with the connection's diagnostics, then
 * "execution rc=<SQLRETURN> records=<count>" with the statement's. */
void AsyncDisconnect(SQLHDBC connection, const char* query)
{
    SQLHSTMT statement = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement);
    SQLSetStmtAttr(statement, SQL_ATTR_ASYNC_ENABLE, (SQLPOINTER)SQL_ASYNC_ENABLE_ON, 0);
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

/* "<close|cancel> <stay|disconnect> <sql A>|<sql B>": statements A and B of the connection each execute their
 * query and fetch a row; A's cursor is closed (SQLCloseCursor), then at once B's cursor is closed ("close")
 * or B is cancelled with no call under way ("cancel"), then, with "disconnect", the connection is
 * disconnected at once (the script's commands end there). Prints "twoends a=<A's SQLCloseCursor> b=<B's call>
 * ms=<both> disconnect=<SQLDisconnect's SQLRETURN, 9 without> disconnectms=<its duration, -1 without>", with
 * "stay" after the statements were freed. Answers 1 when the connection was disconnected (its statements,
 * the script's own among them, are gone with it), 0 otherwise. */
int TwoEnds(SQLHDBC connection, const char* rest)
{
    char how[8] = {0};
    char after[12] = {0};
    int consumed = 0;
    if (2 != sscanf(rest, "%7s %11s %n", how, after, &consumed))
        return 0;
    char queries[2][1024] = {{0}};
    const char* bar = strchr(rest + consumed, '|');
    if (NULL == bar)
        return 0;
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
            return 0;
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
    return SQL_SUCCEEDED(disconnect) ? 1 : 0;
}

/* Every row of the statement's result, each column read as text ("row a|b|NULL"). */
static void PrintRows(SQLHSTMT statement)
{
    SQLSMALLINT columns = 0;
    SQLNumResultCols(statement, &columns);
    SQLRETURN rc;
    while (SQL_SUCCEEDED(rc = SQLFetch(statement)))
    {
        printf("row ");
        for (SQLSMALLINT column = 1; column <= columns; ++column)
        {
            char text[512] = {0};
            SQLLEN length = 0;
            SQLGetData(statement, (SQLUSMALLINT)column, SQL_C_CHAR, text, sizeof text, &length);
            printf("%s%s", (1 == column) ? "" : "|", (SQL_NULL_DATA == length) ? "NULL" : text);
        }
        printf("\n");
    }
    printf("fetch rc=%d\n", (int)rc);
}

/* Parameter values bound by "bindparam": each parameter's bytes and length, kept until it is bound again. */
static struct
{
    union
    {
        SQLINTEGER integer;
        SQLBIGINT bigint;
        SQLUBIGINT ubigint;
        char text[256];
    } value;
    SQLLEN length;
} boundValues[8];

/* "bindparam <n> <slong|sbigint|ubigint|char> <SQL type code> <value>": binds parameter n (1 to 8) to the
 * value; a char value may hold \0 for a NUL. */
static void BindValue(SQLHSTMT statement, const char* arguments)
{
    unsigned number = 0;
    char kind[16] = {0};
    int sqlType = 0;
    int used = 0;
    if ((3 != sscanf(arguments, "%u %15s %d %n", &number, kind, &sqlType, &used)) || (number < 1) ||
        (number > 8))
    {
        printf("bindparam bad arguments\n");
        return;
    }
    const char* text = arguments + used;
    SQLSMALLINT cType = SQL_C_CHAR;
    memset(&boundValues[number - 1], 0, sizeof boundValues[0]);
    SQLLEN* length = NULL;
    if (0 == strcmp(kind, "slong"))
    {
        cType = SQL_C_SLONG;
        boundValues[number - 1].value.integer = (SQLINTEGER)strtol(text, NULL, 10);
    }
    else if (0 == strcmp(kind, "sbigint"))
    {
        cType = SQL_C_SBIGINT;
        boundValues[number - 1].value.bigint = strtoll(text, NULL, 10);
    }
    else if (0 == strcmp(kind, "ubigint"))
    {
        cType = SQL_C_UBIGINT;
        boundValues[number - 1].value.ubigint = strtoull(text, NULL, 10);
    }
    else
    {
        size_t out = 0;
        for (size_t i = 0; ('\0' != text[i]) && (out + 1 < sizeof boundValues[0].value.text); ++i)
        {
            const int isNul = ('\\' == text[i]) && ('0' == text[i + 1]);
            boundValues[number - 1].value.text[out++] = isNul ? '\0' : text[i];
            i += isNul ? 1 : 0;
        }
        boundValues[number - 1].length = (SQLLEN)out;
        length = &boundValues[number - 1].length;
    }
    const SQLRETURN rc =
        SQLBindParameter(statement, (SQLUSMALLINT)number, SQL_PARAM_INPUT, cType, (SQLSMALLINT)sqlType, 200,
                         0, &boundValues[number - 1].value, sizeof boundValues[0].value, length);
    printf("bindparam rc=%d\n", (int)rc);
    PrintDiagnostics(SQL_HANDLE_STMT, statement);
}

/* Runs the commands of standard input, one a line, on one connection:
 *   exec <sql>            SQLExecDirect: "exec rc=<SQLRETURN>" and the diagnostics
 *   prepare <sql>         SQLPrepare: "prepare rc=<SQLRETURN>" and the diagnostics
 *   execute               SQLExecute: "execute rc=<SQLRETURN>" and the diagnostics
 *   columns               PrintColumns
 *   rows                  the rows of the result (PrintRows)
 *   rowcount              "rowcount <SQLRowCount>"
 *   more                  "more rc=<SQLMoreResults>"
 *   close                 SQLFreeStmt(SQL_CLOSE)
 *   bindparam <n> <kind> <SQL type> <value>     BindValue
 *   unbindparams          SQLFreeStmt(SQL_RESET_PARAMS)
 *   native <sql>          "native <SQLNativeSql's text>"
 *   dbmsver               "dbmsver <SQLGetInfo(SQL_DBMS_VER)>"
 *   arrays <rows|columns> <row set size> <sql>     VolumeArrays
 *   rowsetchanges <sql>                            RowSetChanges
 *   longtext <length> <chunk>                      LongText
 *   paramarray <count> <sql>                       ParameterArray
 *   asynccancel <sql>                              AsyncCancel
 *   setattr <attribute> <value>                    SQLSetStmtAttr of an integer: "setattr rc=" and
 *                                                  diagnostics
 *   getattr <attribute>                            "getattr rc=<SQLRETURN> value=<SQLGetStmtAttr's integer>"
 *   setoption <option> <value>                     SQLSetStmtOption: "setoption rc=" and diagnostics
 *   info <type>                                    "info rc=<SQLRETURN> value=<SQLGetInfo's 32-bit integer>"
 *   scrolloptions <concurrency> <keyset> <rows>    SQLSetScrollOptions: "scrolloptions rc=" and diagnostics
 *   extfetch <row set size>                        ExtendedFetch
 *   fetch                                          "fetch rc=<SQLFetch's SQLRETURN>" and diagnostics
 *   getdata <column> <C type> <length>             GetDataHex
 *   bindcol <column> <C type> <length>             SQLBindCol into the one bound buffer
 *   fetchbound <length>                            FetchBound
 *   describe <column> <length>                     DescribeHex
 *   asyncfetch <sql>                               AsyncFetch
 *   asyncdisconnect <sql>                          AsyncDisconnect
 *   twoends <close|cancel> <stay|disconnect> <sql A>|<sql B>             TwoEnds
 *   cancelloop <exec|fetch|tables|columns> <rounds> <sql or catalog>     CancelLoop
 *   cancelloop execsent <rounds> <request log> <sql>                     CancelLoop
 *   asyncblocks <row array size> <now|waiting> <page delay ms> <sql>     AsyncBlocks
 *   threadcancel <request log> <fetch|tables|columns> <sql or catalog>   ThreadCancel
 *   threadcancel <request log> <prepare|execdirect|execute> <request text> <sql>   ThreadCancel
 *   heldcancel <request log> <fetch|idle|idlethread> <sql>                 HeldCancel
 *   stepcancel <step> <prepare|execdirect> <sql>                            StepCancel
 *   cancel [thread]       SQLCancel with no call under way, on this thread or on a second one (joined before
 *                         the next command): "cancel rc=<SQLRETURN>" and the diagnostics
 *   getdatacancel <latch file> <sql>               GetDataCancel
 *   heldfree <fetch|getdata> <latch file> <sql>    HeldFree (the script's statement is gone after it)
 *   closecursor                                    "closecursor rc=<SQLCloseCursor's SQLRETURN>" and
 * diagnostics rowsets <row set size> <sql>                   RowSets With "script2" the application declares
 * ODBC 2 and reads its statement errors with SQLError. */
int Script(const char* connectionString)
{
    SQLHENV environment = SQL_NULL_HENV;
    SQLHDBC connection = SQL_NULL_HDBC;
    SQLHSTMT statement = Connect(connectionString, &environment, &connection);
    if (SQL_NULL_HSTMT == statement)
    {
        PrintDiagnostics(SQL_HANDLE_DBC, connection);
        return 1;
    }
    static char line[1 << 16];
    while (NULL != fgets(line, sizeof line, stdin))
    {
        line[strcspn(line, "\n")] = '\0';
        char* rest = strchr(line, ' ');
        if (NULL != rest)
            *rest++ = '\0';
        else
            rest = line + strlen(line);
        if (0 == strcmp(line, "exec"))
        {
            const SQLRETURN rc = SQLExecDirect(statement, (SQLCHAR*)rest, SQL_NTS);
            printf("exec rc=%d\n", (int)rc);
            PrintDiagnostics(SQL_HANDLE_STMT, statement);
        }
        else if (0 == strcmp(line, "prepare"))
        {
            const SQLRETURN rc = SQLPrepare(statement, (SQLCHAR*)rest, SQL_NTS);
            printf("prepare rc=%d\n", (int)rc);
            PrintDiagnostics(SQL_HANDLE_STMT, statement);
        }
        else if (0 == strcmp(line, "execute"))
        {
            const SQLRETURN rc = SQLExecute(statement);
            printf("execute rc=%d\n", (int)rc);
            PrintDiagnostics(SQL_HANDLE_STMT, statement);
        }
        else if (0 == strcmp(line, "columns"))
            PrintColumns(statement);
        else if (0 == strcmp(line, "rows"))
            PrintRows(statement);
        else if (0 == strcmp(line, "rowcount"))
        {
            SQLLEN rows = 0;
            const SQLRETURN rc = SQLRowCount(statement, &rows);
            printf("rowcount %ld rc=%d\n", (long)rows, (int)rc);
        }
        else if (0 == strcmp(line, "more"))
            printf("more rc=%d\n", (int)SQLMoreResults(statement));
        else if (0 == strcmp(line, "close"))
            SQLFreeStmt(statement, SQL_CLOSE);
        else if (0 == strcmp(line, "closecursor"))
        {
            printf("closecursor rc=%d\n", (int)SQLCloseCursor(statement));
            PrintDiagnostics(SQL_HANDLE_STMT, statement);
        }
        else if (0 == strcmp(line, "bindparam"))
            BindValue(statement, rest);
        else if (0 == strcmp(line, "unbindparams"))
            SQLFreeStmt(statement, SQL_RESET_PARAMS);
        else if (0 == strcmp(line, "native"))
        {
            SQLCHAR text[4096] = {0};
            SQLINTEGER length = 0;
            const SQLRETURN rc =
                SQLNativeSql(connection, (SQLCHAR*)rest, SQL_NTS, text, sizeof text, &length);
            printf("native rc=%d length=%d %s\n", (int)rc, (int)length, (const char*)text);
        }
        else if (0 == strcmp(line, "dbmsver"))
        {
            SQLCHAR text[128] = {0};
            SQLSMALLINT length = 0;
            const SQLRETURN rc = SQLGetInfo(connection, SQL_DBMS_VER, text, sizeof text, &length);
            printf("dbmsver rc=%d %s\n", (int)rc, (const char*)text);
        }
        else if (0 == strcmp(line, "arrays"))
        {
            char kind[16] = {0};
            unsigned long size = 0;
            int used = 0;
            if (2 == sscanf(rest, "%15s %lu %n", kind, &size, &used))
                VolumeArrays(statement, 0 == strcmp(kind, "rows"), (SQLULEN)size, rest + used);
        }
        else if (0 == strcmp(line, "rowsetchanges"))
            RowSetChanges(connection, statement, rest);
        else if (0 == strcmp(line, "longtext"))
        {
            unsigned long length = 0;
            long chunk = 0;
            if (2 == sscanf(rest, "%lu %ld", &length, &chunk))
                LongText(statement, (size_t)length, (SQLLEN)chunk);
        }
        else if (0 == strcmp(line, "paramarray"))
        {
            unsigned long count = 0;
            int used = 0;
            if (1 == sscanf(rest, "%lu %n", &count, &used))
                ParameterArray(statement, (SQLULEN)count, rest + used);
        }
        else if (0 == strcmp(line, "asynccancel"))
            AsyncCancel(statement, rest);
        else if ((0 == strcmp(line, "setattr")) || (0 == strcmp(line, "setoption")))
        {
            long attribute = 0;
            unsigned long value = 0;
            if (2 != sscanf(rest, "%ld %lu", &attribute, &value))
                continue;
            const SQLRETURN rc = ('a' == line[3])
                                     ? SQLSetStmtAttr(statement, (SQLINTEGER)attribute, (SQLPOINTER)value, 0)
                                     : SQLSetStmtOption(statement, (SQLUSMALLINT)attribute, (SQLULEN)value);
            printf("%s rc=%d\n", line, (int)rc);
            PrintDiagnostics(SQL_HANDLE_STMT, statement);
        }
        else if (0 == strcmp(line, "getattr"))
        {
            SQLULEN value = 0;
            const SQLRETURN rc =
                SQLGetStmtAttr(statement, (SQLINTEGER)strtol(rest, NULL, 10), &value, 0, NULL);
            printf("getattr rc=%d value=%lu\n", (int)rc, (unsigned long)value);
            PrintDiagnostics(SQL_HANDLE_STMT, statement);
        }
        else if (0 == strcmp(line, "info"))
        {
            SQLUINTEGER value = 0;
            const SQLRETURN rc =
                SQLGetInfo(connection, (SQLUSMALLINT)strtol(rest, NULL, 10), &value, sizeof value, NULL);
            printf("info rc=%d value=%lu\n", (int)rc, (unsigned long)value);
        }
        else if (0 == strcmp(line, "scrolloptions"))
        {
            unsigned concurrency = 0;
            long keyset = 0;
            unsigned rows = 0;
            if (3 != sscanf(rest, "%u %ld %u", &concurrency, &keyset, &rows))
                continue;
            const SQLRETURN rc =
                SQLSetScrollOptions(statement, (SQLUSMALLINT)concurrency, (SQLLEN)keyset, (SQLUSMALLINT)rows);
            printf("scrolloptions rc=%d\n", (int)rc);
            PrintDiagnostics(SQL_HANDLE_STMT, statement);
        }
        else if (0 == strcmp(line, "extfetch"))
            ExtendedFetch(statement, (SQLULEN)strtoul(rest, NULL, 10));
        else if (0 == strcmp(line, "fetch"))
        {
            printf("fetch rc=%d\n", (int)SQLFetch(statement));
            PrintDiagnostics(SQL_HANDLE_STMT, statement);
        }
        else if ((0 == strcmp(line, "getdata")) || (0 == strcmp(line, "bindcol")))
        {
            unsigned column = 0;
            int cType = 0;
            long length = 0;
            if (3 != sscanf(rest, "%u %d %ld", &column, &cType, &length))
                continue;
            if ('g' == line[0])
                GetDataHex(statement, (SQLUSMALLINT)column, (SQLSMALLINT)cType, (SQLLEN)length);
            else
                SQLBindCol(statement, (SQLUSMALLINT)column, (SQLSMALLINT)cType, s_bound, (SQLLEN)length,
                           &s_boundIndicator);
        }
        else if (0 == strcmp(line, "fetchbound"))
            FetchBound(statement, (SQLLEN)strtol(rest, NULL, 10));
        else if (0 == strcmp(line, "describe"))
        {
            unsigned column = 0;
            int length = 0;
            if (2 == sscanf(rest, "%u %d", &column, &length))
                DescribeHex(statement, (SQLUSMALLINT)column, (SQLSMALLINT)length);
        }
        else if (0 == strcmp(line, "asyncfetch"))
            AsyncFetch(connection, rest);
        else if (0 == strcmp(line, "asyncdisconnect"))
            AsyncDisconnect(connection, rest);
        else if (0 == strcmp(line, "twoends"))
        {
            if (TwoEnds(connection, rest))
                statement = SQL_NULL_HSTMT;
        }
        else if (0 == strcmp(line, "cancelloop"))
            CancelLoop(connection, rest);
        else if (0 == strcmp(line, "asyncblocks"))
            AsyncBlocks(connection, rest);
        else if (0 == strcmp(line, "threadcancel"))
            ThreadCancel(statement, rest);
        else if (0 == strcmp(line, "heldcancel"))
            HeldCancel(statement, rest);
        else if (0 == strcmp(line, "stepcancel"))
            StepCancel(statement, rest);
        else if (0 == strcmp(line, "cancel"))
        {
            printf("cancel rc=%d\n", (int)IdleCancel(statement, 0 == strcmp(rest, "thread")));
            PrintDiagnostics(SQL_HANDLE_STMT, statement);
        }
        else if (0 == strcmp(line, "getdatacancel"))
            GetDataCancel(statement, rest);
        else if (0 == strcmp(line, "heldfree"))
        {
            if (HeldFree(statement, rest))
                statement = SQL_NULL_HSTMT;
        }
        else if (0 == strcmp(line, "rowsets"))
            RowSets(statement, rest);
        else if ('\0' != line[0])
            printf("unknown %s\n", line);
    }
    Disconnect(environment, connection, statement);
    return 0;
}

/* The connection's attributes and SQLGetInfo answers that follow its state, one line each. */
static void PrintAnswers(SQLHDBC connection)
{
    static const struct
    {
        SQLUSMALLINT type;
        const char* name;
        int kind; /* 0 text, 2 16-bit, 4 32-bit */
    } INFO[] = {
        {SQL_DBMS_NAME, "SQL_DBMS_NAME", 0},
        {SQL_DBMS_VER, "SQL_DBMS_VER", 0},
        {SQL_DATA_SOURCE_READ_ONLY, "SQL_DATA_SOURCE_READ_ONLY", 0},
        {SQL_USER_NAME, "SQL_USER_NAME", 0},
        {SQL_CATALOG_NAME, "SQL_CATALOG_NAME", 0},
        {SQL_CATALOG_TERM, "SQL_CATALOG_TERM", 0},
        {SQL_SCHEMA_TERM, "SQL_SCHEMA_TERM", 0},
        {SQL_MULTIPLE_ACTIVE_TXN, "SQL_MULTIPLE_ACTIVE_TXN", 0},
        {SQL_TXN_CAPABLE, "SQL_TXN_CAPABLE", 2},
        {SQL_CURSOR_COMMIT_BEHAVIOR, "SQL_CURSOR_COMMIT_BEHAVIOR", 2},
        {SQL_CURSOR_ROLLBACK_BEHAVIOR, "SQL_CURSOR_ROLLBACK_BEHAVIOR", 2},
        {SQL_MAX_SCHEMA_NAME_LEN, "SQL_MAX_SCHEMA_NAME_LEN", 2},
        {SQL_CATALOG_USAGE, "SQL_CATALOG_USAGE", 4},
        {SQL_SCHEMA_USAGE, "SQL_SCHEMA_USAGE", 4},
        {SQL_DEFAULT_TXN_ISOLATION, "SQL_DEFAULT_TXN_ISOLATION", 4},
        {SQL_TXN_ISOLATION_OPTION, "SQL_TXN_ISOLATION_OPTION", 4},
        {SQL_CONVERT_FUNCTIONS, "SQL_CONVERT_FUNCTIONS", 4},
        {SQL_NUMERIC_FUNCTIONS, "SQL_NUMERIC_FUNCTIONS", 4},
        {SQL_STRING_FUNCTIONS, "SQL_STRING_FUNCTIONS", 4},
        {SQL_TIMEDATE_FUNCTIONS, "SQL_TIMEDATE_FUNCTIONS", 4},
        {SQL_CONVERT_BIT, "SQL_CONVERT_BIT", 4},
        {SQL_CONVERT_TINYINT, "SQL_CONVERT_TINYINT", 4},
        {SQL_CONVERT_SMALLINT, "SQL_CONVERT_SMALLINT", 4},
        {SQL_CONVERT_INTEGER, "SQL_CONVERT_INTEGER", 4},
        {SQL_CONVERT_BIGINT, "SQL_CONVERT_BIGINT", 4},
        {SQL_CONVERT_REAL, "SQL_CONVERT_REAL", 4},
        {SQL_CONVERT_DOUBLE, "SQL_CONVERT_DOUBLE", 4},
        {SQL_CONVERT_DECIMAL, "SQL_CONVERT_DECIMAL", 4},
        {SQL_CONVERT_WVARCHAR, "SQL_CONVERT_WVARCHAR", 4},
        {SQL_CONVERT_WCHAR, "SQL_CONVERT_WCHAR", 4},
        {SQL_CONVERT_VARBINARY, "SQL_CONVERT_VARBINARY", 4},
        {SQL_CONVERT_DATE, "SQL_CONVERT_DATE", 4},
        {SQL_CONVERT_TIME, "SQL_CONVERT_TIME", 4},
        {SQL_CONVERT_TIMESTAMP, "SQL_CONVERT_TIMESTAMP", 4},
        {SQL_CONVERT_INTERVAL_YEAR_MONTH, "SQL_CONVERT_INTERVAL_YEAR_MONTH", 4},
        {SQL_CONVERT_INTERVAL_DAY_TIME, "SQL_CONVERT_INTERVAL_DAY_TIME", 4},
        {SQL_CONVERT_VARCHAR, "SQL_CONVERT_VARCHAR", 4},
        {SQL_CONVERT_CHAR, "SQL_CONVERT_CHAR", 4},
        {SQL_CONVERT_LONGVARCHAR, "SQL_CONVERT_LONGVARCHAR", 4},
    };
    static const struct
    {
        SQLINTEGER attribute;
        const char* name;
    } ATTRIBUTES[] = {
        {SQL_ATTR_AUTOCOMMIT, "SQL_ATTR_AUTOCOMMIT"},
        {SQL_ATTR_TXN_ISOLATION, "SQL_ATTR_TXN_ISOLATION"},
        {SQL_ATTR_ACCESS_MODE, "SQL_ATTR_ACCESS_MODE"},
        {SQL_ATTR_AUTO_IPD, "SQL_ATTR_AUTO_IPD"},
    };
    char text[512];
    SQLSMALLINT textLength = 0;
    SQLINTEGER attributeLength = 0;
    SQLRETURN rc =
        SQLGetConnectAttr(connection, SQL_ATTR_CURRENT_CATALOG, text, sizeof(text), &attributeLength);
    if (SQL_SUCCEEDED(rc))
        printf("SQL_ATTR_CURRENT_CATALOG=%s\n", text);
    else
        printf("SQL_ATTR_CURRENT_CATALOG rc=%d\n", (int)rc);
    for (size_t i = 0; i < sizeof(ATTRIBUTES) / sizeof(ATTRIBUTES[0]); ++i)
    {
        SQLUINTEGER value = 0;
        rc = SQLGetConnectAttr(connection, ATTRIBUTES[i].attribute, &value, 0, NULL);
        if (SQL_SUCCEEDED(rc))
            printf("%s=%lu\n", ATTRIBUTES[i].name, (unsigned long)value);
        else
            printf("%s rc=%d\n", ATTRIBUTES[i].name, (int)rc);
    }
    for (size_t i = 0; i < sizeof(INFO) / sizeof(INFO[0]); ++i)
    {
        SQLUINTEGER number = 0;
        SQLUSMALLINT shortNumber = 0;
        if (0 == INFO[i].kind)
            rc = SQLGetInfo(connection, INFO[i].type, text, sizeof(text), &textLength);
        else if (2 == INFO[i].kind)
            rc = SQLGetInfo(connection, INFO[i].type, &shortNumber, sizeof(shortNumber), NULL);
        else
            rc = SQLGetInfo(connection, INFO[i].type, &number, sizeof(number), NULL);
        if (!SQL_SUCCEEDED(rc))
            printf("%s rc=%d\n", INFO[i].name, (int)rc);
        else if (0 == INFO[i].kind)
            printf("%s=%s\n", INFO[i].name, text);
        else
            printf("%s=%lu\n", INFO[i].name, (unsigned long)((2 == INFO[i].kind) ? shortNumber : number));
    }
}

int Steps(const char* connectionString, int count, char** steps)
{
    SQLHENV environment = SQL_NULL_HENV;
    SQLHDBC connection = SQL_NULL_HDBC;
    SQLHSTMT statement = Connect(connectionString, &environment, &connection);
    if (SQL_NULL_HSTMT == statement)
    {
        PrintDiagnostics(SQL_HANDLE_DBC, connection);
        return 1;
    }
    /* The reset refuses a connection with statements: each query gets a statement of its own. */
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    int failed = 0;
    for (int i = 0; i < count; ++i)
    {
        const char* step = steps[i];
        SQLRETURN rc = SQL_SUCCESS;
        printf("step %s\n", step);
        if (0 == strcmp(step, "answers"))
        {
            PrintAnswers(connection);
            continue;
        }
        if (0 == strcmp(step, "reset"))
            rc = SQLSetConnectAttr(connection, SQL_ATTR_RESET_CONNECTION,
                                   (SQLPOINTER)SQL_RESET_CONNECTION_YES, SQL_IS_UINTEGER);
        else if (0 == strncmp(step, "catalog:", 8))
            rc = SQLSetConnectAttr(connection, SQL_ATTR_CURRENT_CATALOG, (SQLPOINTER)(step + 8), SQL_NTS);
        else if (0 == strncmp(step, "attr:", 5))
        {
            char* end = NULL;
            const long attribute = strtol(step + 5, &end, 10);
            const unsigned long value = strtoul(end + 1, NULL, 10);
            rc = SQLSetConnectAttr(connection, (SQLINTEGER)attribute, (SQLPOINTER)(size_t)value,
                                   SQL_IS_UINTEGER);
        }
        else if (0 == strncmp(step, "sql:", 4))
        {
            SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement);
            rc = SQLExecDirect(statement, (SQLCHAR*)(step + 4), SQL_NTS);
            while (SQL_SUCCEEDED(rc) && SQL_SUCCEEDED(SQLFetch(statement)))
            {
            }
            if (!SQL_SUCCEEDED(rc))
                PrintDiagnostics(SQL_HANDLE_STMT, statement);
            SQLFreeHandle(SQL_HANDLE_STMT, statement);
        }
        else
        {
            fprintf(stderr, "unknown step %s\n", step);
            rc = SQL_ERROR;
        }
        printf("rc=%d\n", (int)rc);
        if (!SQL_SUCCEEDED(rc))
        {
            PrintDiagnostics(SQL_HANDLE_DBC, connection);
            failed = 1;
        }
    }
    SQLDisconnect(connection);
    SQLFreeHandle(SQL_HANDLE_DBC, connection);
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    return failed;
}

#define SESSION_COUNT 16

/* The connections of "sessions", each with one statement while it is connected. */
static struct
{
    SQLHDBC connection;
    SQLHSTMT statement;
} s_sessions[SESSION_COUNT];

/* Runs the commands of standard input, one a line, on up to 16 connections of one environment (ODBC 3.80);
 * each command but "threads" starts with the number of its connection:
 *   <n> connect               SQLDriverConnect with the connection string, and a statement
 *   <n> asyncconnect          SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE on, then SQLDriverConnect called until it
 * no longer answers SQL_STILL_EXECUTING, 300 calls at most ("calls=<count>" after the rc), and a statement
 *   <n> autocommit <0|1>      SQL_ATTR_AUTOCOMMIT
 *   <n> setattr <attr> <v>    SQLSetConnectAttr of an integer
 *   <n> getattr <attr>        "value=<SQLGetConnectAttr's integer>" after the rc
 *   <n> exec <sql>            SQLExecDirect, then PrintRows of a result
 *   <n> commit | rollback     SQLEndTran on the connection
 *   <n> commitbeside <call>   SQLEndTran(SQL_COMMIT), then, before the connection's diagnostics are read, one
 * call another thread might make: "free" (SQLFreeHandle of a statement allocated before the commit), "alloc"
 * (SQLAllocHandle of a statement, then its free) or "getinfo" (SQLGetInfo); "<call>=<its SQLRETURN>" after the rc
 *   <n> reset                 the statement freed, SQL_ATTR_RESET_CONNECTION, a new statement
 *   <n> disconnect            the statement freed, SQLDisconnect, the connection freed when it succeeded
 *   threads                   "threads=<the process's threads>"
 * Each prints "<n> <command> rc=<SQLRETURN>" and the handle's diagnostics; the connection calls are repeated
 * while they answer SQL_STILL_EXECUTING. */
int Sessions(const char* connectionString)
{
    SQLHENV environment = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment)))
        return 1;
    SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3_80, 0);
    static char line[1 << 16];
    while (NULL != fgets(line, sizeof line, stdin))
    {
        line[strcspn(line, "\n")] = '\0';
        if (0 == strcmp(line, "threads"))
        {
            printf("threads=%d\n", CountThreads());
            continue;
        }
        int number = 0;
        char command[32] = {0};
        int used = 0;
        if ((2 != sscanf(line, "%d %31s %n", &number, command, &used)) || (number < 0) ||
            (number >= SESSION_COUNT))
        {
            fprintf(stderr, "bad command %s\n", line);
            return 2;
        }
        const char* rest = line + used;
        SQLHDBC* connection = &s_sessions[number].connection;
        SQLHSTMT* statement = &s_sessions[number].statement;
        SQLRETURN rc = SQL_SUCCESS;
        SQLSMALLINT handleType = SQL_HANDLE_DBC;
        SQLHANDLE handle = *connection;
        char extra[64] = {0};
        if ((0 == strcmp(command, "connect")) || (0 == strcmp(command, "asyncconnect")))
        {
            SQLAllocHandle(SQL_HANDLE_DBC, environment, connection);
            handle = *connection;
            if ('a' == command[0])
                SQLSetConnectAttr(*connection, SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE,
                                  (SQLPOINTER)SQL_ASYNC_DBC_ENABLE_ON, SQL_IS_UINTEGER);
            int calls = 0;
            do
            {
                ++calls;
                rc = SQLDriverConnect(*connection, NULL, (SQLCHAR*)connectionString, SQL_NTS, NULL, 0, NULL,
                                      SQL_DRIVER_NOPROMPT);
            } while ((SQL_STILL_EXECUTING == rc) && (calls < 300));
            if ('a' == command[0])
                snprintf(extra, sizeof extra, " calls=%d", calls);
            if (SQL_SUCCEEDED(rc))
                SQLAllocHandle(SQL_HANDLE_STMT, *connection, statement);
        }
        else if (0 == strcmp(command, "autocommit"))
            rc = SQLSetConnectAttr(*connection, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)strtoul(rest, NULL, 10),
                                   SQL_IS_UINTEGER);
        else if (0 == strcmp(command, "setattr"))
        {
            char* end = NULL;
            const long attribute = strtol(rest, &end, 10);
            rc = SQLSetConnectAttr(*connection, (SQLINTEGER)attribute, (SQLPOINTER)strtoul(end, NULL, 10),
                                   SQL_IS_UINTEGER);
        }
        else if (0 == strcmp(command, "getattr"))
        {
            SQLULEN value = 0;
            rc = SQLGetConnectAttr(*connection, (SQLINTEGER)strtol(rest, NULL, 10), &value, sizeof value,
                                   NULL);
            snprintf(extra, sizeof extra, " value=%lu", (unsigned long)value);
        }
        else if ((0 == strcmp(command, "commit")) || (0 == strcmp(command, "rollback")))
            POLL(rc,
                 SQLEndTran(SQL_HANDLE_DBC, *connection, ('c' == command[0]) ? SQL_COMMIT : SQL_ROLLBACK));
        else if (0 == strcmp(command, "commitbeside"))
        {
            /* What another thread of the application may call between a commit and the reading of its
             * records, made here in between: a statement freed, one allocated, a function on the connection. */
            SQLHSTMT other = SQL_NULL_HSTMT;
            SQLAllocHandle(SQL_HANDLE_STMT, *connection, &other);
            rc = SQLEndTran(SQL_HANDLE_DBC, *connection, SQL_COMMIT);
            SQLRETURN besideRc = SQL_SUCCESS;
            if (0 == strcmp(rest, "free"))
            {
                besideRc = SQLFreeHandle(SQL_HANDLE_STMT, other);
                other = SQL_NULL_HSTMT;
            }
            else if (0 == strcmp(rest, "alloc"))
            {
                SQLHSTMT fresh = SQL_NULL_HSTMT;
                besideRc = SQLAllocHandle(SQL_HANDLE_STMT, *connection, &fresh);
                SQLFreeHandle(SQL_HANDLE_STMT, fresh);
            }
            else if (0 == strcmp(rest, "getinfo"))
            {
                char name[64];
                besideRc = SQLGetInfo(*connection, SQL_DBMS_NAME, name, sizeof name, NULL);
            }
            snprintf(extra, sizeof extra, " %s=%d", rest, (int)besideRc);
            if (SQL_NULL_HSTMT != other)
                SQLFreeHandle(SQL_HANDLE_STMT, other);
        }
        else if (0 == strcmp(command, "reset"))
        {
            SQLFreeHandle(SQL_HANDLE_STMT, *statement);
            *statement = SQL_NULL_HSTMT;
            rc = SQLSetConnectAttr(*connection, SQL_ATTR_RESET_CONNECTION,
                                   (SQLPOINTER)SQL_RESET_CONNECTION_YES, SQL_IS_UINTEGER);
            SQLAllocHandle(SQL_HANDLE_STMT, *connection, statement);
        }
        else if (0 == strcmp(command, "disconnect"))
        {
            SQLFreeHandle(SQL_HANDLE_STMT, *statement);
            *statement = SQL_NULL_HSTMT;
            POLL(rc, SQLDisconnect(*connection));
        }
        else if (0 == strcmp(command, "exec"))
        {
            handleType = SQL_HANDLE_STMT;
            handle = *statement;
            SQLFreeStmt(*statement, SQL_CLOSE);
            rc = SQLExecDirect(*statement, (SQLCHAR*)rest, SQL_NTS);
        }
        else
        {
            fprintf(stderr, "unknown command %s\n", command);
            return 2;
        }
        printf("%d %s rc=%d%s\n", number, command, (int)rc, extra);
        PrintDiagnostics(handleType, handle);
        if ((0 == strcmp(command, "exec")) && SQL_SUCCEEDED(rc))
        {
            SQLSMALLINT columns = 0;
            SQLNumResultCols(*statement, &columns);
            if (columns > 0)
                PrintRows(*statement);
        }
        if ((0 == strcmp(command, "disconnect")) && SQL_SUCCEEDED(rc))
        {
            SQLFreeHandle(SQL_HANDLE_DBC, *connection);
            *connection = SQL_NULL_HDBC;
        }
        else if (0 == strcmp(command, "disconnect"))
            SQLAllocHandle(SQL_HANDLE_STMT, *connection, statement);
    }
    for (int number = 0; number < SESSION_COUNT; ++number)
    {
        if (SQL_NULL_HDBC == s_sessions[number].connection)
            continue;
        if (SQL_NULL_HSTMT != s_sessions[number].statement)
            SQLFreeHandle(SQL_HANDLE_STMT, s_sessions[number].statement);
        SQLDisconnect(s_sessions[number].connection);
        SQLFreeHandle(SQL_HANDLE_DBC, s_sessions[number].connection);
    }
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    return 0;
}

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
    race.statement = Connect(connectionString, &environment, &race.connection);
    if (SQL_NULL_HSTMT == race.statement)
    {
        PrintDiagnostics(SQL_HANDLE_DBC, race.connection);
        return 1;
    }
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
    SQLHSTMT statement = Connect(connectionString, &environment, &connection);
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

/* "<scenario> <table> <seconds>": threads call on one connection in manual-commit mode, each on its own
 * statement, for the seconds:
 *   commit       SQLEndTran(SQL_HANDLE_DBC, SQL_COMMIT) every 0 to 2 ms against SQLPrepare and SQLExecute of
 *                an INSERT with a parameter
 *   envcommit    the same with SQLEndTran on the environment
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
 * hung" and ends the process with exit code 3. */
int TxnRace(const char* connectionString, const char* scenario, const char* table, long seconds)
{
    static struct TxnRace race;
    struct TxnRacer racers[TXN_THREADS];
    int count = 0;
    memset(racers, 0, sizeof racers);
    race.table = table;
    pthread_mutex_init(&race.doneLock, NULL);
#define VELMO_TXN_RACER(name_, round_)                                                                       \
    racers[count] = (struct TxnRacer){&race, name_, round_, SQL_NULL_HSTMT, count, 0, 0, 0, "", 0};          \
    ++count
    if (0 == strcmp(scenario, "commit"))
    {
        VELMO_TXN_RACER("commit", TxnCommit);
        VELMO_TXN_RACER("prepare", TxnPrepareInsert);
    }
    else if (0 == strcmp(scenario, "envcommit"))
    {
        VELMO_TXN_RACER("commit", TxnCommitEnvironment);
        VELMO_TXN_RACER("prepare", TxnPrepareInsert);
    }
    else if (0 == strcmp(scenario, "autocommit"))
    {
        VELMO_TXN_RACER("autocommit", TxnToggleAutocommit);
        VELMO_TXN_RACER("prepare", TxnPrepareInsert);
    }
    else if (0 == strcmp(scenario, "catalogs"))
    {
        VELMO_TXN_RACER("use1", TxnUse);
        VELMO_TXN_RACER("use2", TxnUse);
        VELMO_TXN_RACER("getattr", TxnReadCatalog);
    }
    else if (0 == strcmp(scenario, "settings"))
    {
        VELMO_TXN_RACER("use1", TxnUse);
        VELMO_TXN_RACER("use2", TxnUse);
        VELMO_TXN_RACER("setattr", TxnSetCatalog);
        VELMO_TXN_RACER("tables", TxnCurrentTables);
        VELMO_TXN_RACER("columns", TxnColumns);
        VELMO_TXN_RACER("select", TxnSelect);
    }
    else if (0 == strcmp(scenario, "mixed"))
    {
        VELMO_TXN_RACER("commit", TxnCommit);
        VELMO_TXN_RACER("prepare1", TxnPrepareQuery);
        VELMO_TXN_RACER("prepare2", TxnPrepareQuery);
        VELMO_TXN_RACER("insert", TxnExecDirectInsert);
    }
    else
    {
        /* "<end>-<call>": one kind of end against one statement call. */
        static const struct
        {
            const char* name;
            void (*round)(struct TxnRacer*);
        } ends[] = {{"commit", TxnCommit},
                    {"envcommit", TxnCommitEnvironment},
                    {"autocommit", TxnToggleAutocommit}},
          calls[] = {{"prepare", TxnPrepareInsert},
                     {"execdirect", TxnExecDirectInsert},
                     {"paramdata", TxnDataAtExecution},
                     {"moreresults", TxnMoreResults},
                     {"catalog", TxnCatalog}};
        const char* dash = strchr(scenario, '-');
        int end = -1;
        int call = -1;
        for (int i = 0; (NULL != dash) && (i < (int)(sizeof ends / sizeof ends[0])); ++i)
        {
            if ((strlen(ends[i].name) == (size_t)(dash - scenario)) &&
                (0 == strncmp(scenario, ends[i].name, (size_t)(dash - scenario))))
                end = i;
        }
        for (int i = 0; (NULL != dash) && (i < (int)(sizeof calls / sizeof calls[0])); ++i)
        {
            if (0 == strcmp(dash + 1, calls[i].name))
                call = i;
        }
        if ((end < 0) || (call < 0))
        {
            fprintf(stderr, "unknown scenario %s\n", scenario);
            return 2;
        }
        VELMO_TXN_RACER(ends[end].name, ends[end].round);
        VELMO_TXN_RACER(calls[call].name, calls[call].round);
        /* The catalog call writes nothing: an INSERT beside it gives the second connection a value to see. */
        if (0 == strcmp(calls[call].name, "catalog"))
        {
            VELMO_TXN_RACER("insert", TxnExecDirectInsert);
        }
        race.isRefusalAllowed = (0 == strcmp(calls[call].name, "paramdata"));
    }
#undef VELMO_TXN_RACER
    SQLHSTMT first = Connect(connectionString, &race.environment, &race.connection);
    if (SQL_NULL_HSTMT == first)
    {
        PrintDiagnostics(SQL_HANDLE_DBC, race.connection);
        return 1;
    }
    SQLFreeHandle(SQL_HANDLE_STMT, first);
    for (int i = 0; i < count; ++i)
        SQLAllocHandle(SQL_HANDLE_STMT, race.connection, &racers[i].statement);
    for (int i = 0; i < TXN_FRESH; ++i)
        SQLAllocHandle(SQL_HANDLE_STMT, race.connection, &race.fresh[i]);
    SQLSetConnectAttr(race.connection, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_OFF, 0);
    race.deadline = NowMs() + seconds * 1000L;
    for (int i = 0; i < count; ++i)
        pthread_create(&racers[i].thread, NULL, RunTxnRacer, &racers[i]);
    /* Each thread ends its round once the time is up; one that is still in a call a minute later hangs. */
    const struct timespec until = DeadlineIn(seconds + 60L);
    char hung[64];
    snprintf(hung, sizeof hung, "txnrace %s hung", scenario);
    for (int i = 0; i < count; ++i)
        JoinOrHang(racers[i].thread, &until, hung);
    const SQLRETURN endRc = SQLEndTran(SQL_HANDLE_DBC, race.connection, SQL_COMMIT);
    if (!SQL_SUCCEEDED(endRc))
        PrintDiagnostics(SQL_HANDLE_DBC, race.connection);
    SQLSetConnectAttr(race.connection, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_ON, 0);
    static long s_committed[TXN_VALUES];
    const long committed = ReadCommittedValues(connectionString, table, s_committed, TXN_VALUES);
    long missing = 0;
    for (long i = 0; i < race.doneCount; ++i)
    {
        if ((committed <= 0) || (NULL == bsearch(&race.done[i], s_committed, (size_t)committed,
                                                 sizeof *s_committed, CompareLongs)))
            ++missing;
    }
    printf("txnrace %s", scenario);
    for (int i = 0; i < count; ++i)
    {
        printf(" %s=%ld", racers[i].name, racers[i].failures);
        if (0 != racers[i].failures)
            printf(" [%s]", racers[i].first);
    }
    printf(" inserted=%s missing=%ld end=%d\n", (race.doneCount > 0) ? "some" : "none", missing, (int)endRc);
    printf("rounds");
    for (int i = 0; i < count; ++i)
        printf(" %s=%ld", racers[i].name, racers[i].rounds);
    long refusals = 0;
    for (int i = 0; i < count; ++i)
        refusals += racers[i].refusals;
    printf(" refused=%ld\n", refusals);
    for (int i = 0; i < count; ++i)
        SQLFreeHandle(SQL_HANDLE_STMT, racers[i].statement);
    for (int i = 0; i < TXN_FRESH; ++i)
        SQLFreeHandle(SQL_HANDLE_STMT, race.fresh[i]);
    SQLDisconnect(race.connection);
    SQLFreeHandle(SQL_HANDLE_DBC, race.connection);
    SQLFreeHandle(SQL_HANDLE_ENV, race.environment);
    return 0;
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
    SQLHSTMT marker = Connect(connectionString, &environment, &run.connection);
    if (SQL_NULL_HSTMT == marker)
    {
        PrintDiagnostics(SQL_HANDLE_DBC, run.connection);
        return 1;
    }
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
    SQLHSTMT marker = Connect(connectionString, &environment, &run.connection);
    if (SQL_NULL_HSTMT == marker)
    {
        PrintDiagnostics(SQL_HANDLE_DBC, run.connection);
        return 1;
    }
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
    SQLHSTMT read = Connect(connectionString, &readerEnvironment, &reader);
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
    SQLHSTMT first = Connect(connectionString, &environment, &connection);
    if (SQL_NULL_HSTMT == first)
    {
        PrintDiagnostics(SQL_HANDLE_DBC, connection);
        return 1;
    }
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
    SQLHSTMT first = Connect(connectionString, &environment, &connection);
    if (SQL_NULL_HSTMT == first)
    {
        PrintDiagnostics(SQL_HANDLE_DBC, connection);
        return 1;
    }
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
            SQLHSTMT statement = SQL_NULL_HSTMT;
            SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement);
            SQLSetStmtAttr(statement, SQL_ATTR_ASYNC_ENABLE, (SQLPOINTER)SQL_ASYNC_ENABLE_ON, 0);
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
    SQLHSTMT other = Connect(connectionString, &environment, &connection);
    if (SQL_NULL_HSTMT == other)
    {
        PrintDiagnostics(SQL_HANDLE_DBC, connection);
        return 1;
    }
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

struct ConnBeside
{
    const char* call;
    SQLHDBC connection;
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

/* One call of the worker's kind on the connection handle; its answer as ConnBesideAnswerText gives it. */
static void ConnBesideCall(struct ConnBeside* round, long number, char out_answer[24])
{
    SQLHDBC connection = round->connection;
    const char* call = round->call;
    SQLRETURN rc = SQL_SUCCESS;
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
    for (long number = 0; atomic_load(&round->go); ++number)
    {
        const int isAfter = atomic_load(&round->isEnded);
        atomic_fetch_add(&round->calls, 1);
        char answer[24];
        ConnBesideCall(round, number, answer);
        ConnBesideCount(isAfter ? round->after : round->during, answer);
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
 * environment), starts the worker's calls on the first connection and, in_delayMs after its first call began,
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
    atomic_store(&round.go, 1);
    pthread_t worker;
    pthread_create(&worker, NULL, RunConnBesideWorker, &round);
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
            JoinOrHang(worker, &until, hung);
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

/* Whether an error answer ("-1/<state>", "free:-1/<state>") read a state that is no SQLSTATE (five digits or
 * capital letters). */
static int ConnBesideIsGarbledRecord(const char* answer)
{
    const char* slash = strstr(answer, "-1/");
    if (NULL == slash)
        return 0;
    const char* state = slash + 3;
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

/* Bytes of the process resident in memory (/proc/self/statm); -1 when it cannot be read. */
static long ResidentBytes(void)
{
    FILE* file = fopen("/proc/self/statm", "r");
    if (NULL == file)
        return -1;
    long size = 0;
    long resident = -1;
    if (2 != fscanf(file, "%ld %ld", &size, &resident))
        resident = -1;
    fclose(file);
    return (resident < 0) ? -1 : resident * sysconf(_SC_PAGESIZE);
}

/* The heap in use once what the driver's threads hold for a moment is let go: the least of twenty readings a
 * millisecond apart. */
static long SettledHeapInUse(void)
{
    long least = (long)HeapInUse();
    for (int i = 0; i < 20; ++i)
    {
        usleep(1000);
        const long inUse = (long)HeapInUse();
        least = (inUse < least) ? inUse : least;
    }
    return least;
}

/* One statement executed and closed; counts its failure (the first one's diagnostics printed). */
static void ExecuteCounted(SQLHSTMT statement, const char* text, long* io_failures)
{
    const SQLRETURN rc = SQLExecDirect(statement, (SQLCHAR*)text, SQL_NTS);
    SQLFreeStmt(statement, SQL_CLOSE);
    if (!SQL_SUCCEEDED(rc) && (0 == (*io_failures)++))
        PrintDiagnostics(SQL_HANDLE_STMT, statement);
}

/* "<connection string> <sets> <uses>": on one connection, SQL_ATTR_CURRENT_CATALOG set <sets> times, "tpch"
 * and "memory" in turns, then <uses> USE statements, "USE tpch.tiny" and "USE memory.default" in turns, then
 * as many "SELECT 1" (the control: a query that replaces no value of the connection), each after a warm-up of
 * its own kind (a tenth of its count, at most 1,000), so that what is made once per connection is there before
 * the count starts. The heap is read settled (SettledHeapInUse) before, halfway through and after each kind's
 * count: a value kept per USE grows both halves, while what a query now and then leaves to the allocator (a
 * block grown once, its caches of freed blocks) grows one. Prints "catalogmemory
 * sets=<count> failed=<calls that failed> heap=<bytes of heap in use after the sets less before them>
 * resident=<the same of the resident set> uses=<count> failed=<...> heap=<growth over the first half of the
 * USEs>/<over the second half> control=<the same over the SELECT 1s> resident=<growth of the resident set over
 * both> catalog=<SQLGetConnectAttr's catalog at the end>". The heap in use is the sanitizer's count when the
 * client is instrumented (whose resident set also holds what the sanitizer keeps of freed blocks), the C
 * library's otherwise. */
int CatalogMemory(const char* connectionString, long sets, long uses)
{
    SQLHENV environment = SQL_NULL_HENV;
    SQLHDBC connection = SQL_NULL_HDBC;
    SQLHSTMT statement = Connect(connectionString, &environment, &connection);
    if (SQL_NULL_HSTMT == statement)
        return 1;
    long setFailures = 0;
    const long warmUp = (sets / 10 < 1000) ? sets / 10 : 1000;
    long setHeap = 0;
    long setResident = 0;
    for (long i = -warmUp; i < sets; ++i)
    {
        if (0 == i)
        {
            setHeap = -(long)HeapInUse();
            setResident = -ResidentBytes();
        }
        const SQLRETURN rc = SQLSetConnectAttr(connection, SQL_ATTR_CURRENT_CATALOG,
                                               (SQLPOINTER)((0 == (i & 1)) ? "tpch" : "memory"), SQL_NTS);
        if (!SQL_SUCCEEDED(rc) && (0 == setFailures++))
            PrintDiagnostics(SQL_HANDLE_DBC, connection);
    }
    setHeap += (long)HeapInUse();
    setResident += ResidentBytes();

    long useFailures = 0;
    /* Growth over the first and the second half of each kind's count. */
    long heap[2][2] = {{0}};
    long useResident = 0;
    const long useWarmUp = (uses / 10 < 1000) ? uses / 10 : 1000;
    for (int kind = 0; kind < 2; ++kind)
    {
        long reading = 0;
        for (long i = -useWarmUp; i <= uses; ++i)
        {
            if ((0 == i) || (uses / 2 == i) || (uses == i))
            {
                const long inUse = SettledHeapInUse();
                if (0 < i)
                    heap[kind][(uses == i) ? 1 : 0] = inUse - reading;
                reading = inUse;
                if ((0 == i) && (0 == kind))
                    useResident = -ResidentBytes();
            }
            if (uses == i)
                break;
            ExecuteCounted(statement,
                           (0 == kind) ? ((0 == (i & 1)) ? "USE tpch.tiny" : "USE memory.default") : "SELECT 1",
                           &useFailures);
        }
    }
    useResident += ResidentBytes();
    SQLCHAR catalog[128] = {0};
    SQLINTEGER length = 0;
    SQLGetConnectAttr(connection, SQL_ATTR_CURRENT_CATALOG, catalog, sizeof catalog, &length);
    printf("catalogmemory sets=%ld failed=%ld heap=%ld resident=%ld uses=%ld failed=%ld heap=%ld/%ld control=%ld/%ld "
           "resident=%ld catalog=%s\n",
           sets, setFailures, setHeap, setResident, uses, useFailures, heap[0][0], heap[0][1], heap[1][0], heap[1][1],
           useResident,
           (const char*)catalog);
    Disconnect(environment, connection, statement);
    return 0;
}

/* The subcommands, each given the whole command line once its count of arguments is one it takes. */
static int CommandConnect(int argc, char** argv)
{
    return ConnectOnce(argv[2], 1);
}

static int CommandCycles(int argc, char** argv)
{
    return Cycles(argv[2], strtol(argv[3], NULL, 10), argv[4], argc - 5, argv + 5);
}

static int CommandQueryCycles(int argc, char** argv)
{
    s_cycleQuery = argv[4];
    return Cycles(argv[2], strtol(argv[3], NULL, 10), argv[5], argc - 6, argv + 6);
}

static int CommandDirect(int argc, char** argv)
{
    return KeepLoaded(argc - 3, argv + 3) || Direct(argv[2]);
}

static int CommandArguments(int argc, char** argv)
{
    return KeepLoaded(argc - 5, argv + 5) || Arguments(argv[2], argv[3], argv[4]);
}

static int CommandAsync(int argc, char** argv)
{
    return Async(argv[2], argv[3], argv[4]);
}

static int CommandArrays(int argc, char** argv)
{
    return Arrays(argv[2], argv[3], 0 == strcmp(argv[4], "rows"),
                  (6 == argc) && (0 == strcmp(argv[5], "numbers")));
}

static int CommandTypeSets(int argc, char** argv)
{
    return TypeSets(argv[2], argv[3], 0 == strcmp(argv[4], "rows"), argv[5],
                    (8 == argc) ? (SQLULEN)strtoul(argv[6], NULL, 10) : ROWS,
                    (8 == argc) ? (SQLLEN)strtol(argv[7], NULL, 10) : 0);
}

static int CommandScript(int argc, char** argv)
{
    return Script(argv[2]);
}

static int CommandScript2(int argc, char** argv)
{
    s_odbcVersion = SQL_OV_ODBC2;
    return Script(argv[2]);
}

static int CommandSessions(int argc, char** argv)
{
    return Sessions(argv[2]);
}

static int CommandSteps(int argc, char** argv)
{
    return Steps(argv[2], argc - 3, argv + 3);
}

static int CommandRace(int argc, char** argv)
{
    return Race(argv[2], argv[3], strtol(argv[4], NULL, 10), strtol(argv[5], NULL, 10));
}

static int CommandTxnRace(int argc, char** argv)
{
    return TxnRace(argv[2], argv[3], argv[4], strtol(argv[5], NULL, 10));
}

static int CommandTxnLost(int argc, char** argv)
{
    return TxnLost(argv[2], argv[3], strtol(argv[4], NULL, 10));
}

static int CommandLostCommits(int argc, char** argv)
{
    return LostCommits(argv[2], argv[3], strtol(argv[4], NULL, 10));
}

static int CommandAsyncMore(int argc, char** argv)
{
    return AsyncMoreResults(argv[2], argv[3], strtol(argv[4], NULL, 10));
}

static int CommandAsyncDescribe(int argc, char** argv)
{
    return AsyncDescribe(argv[2], strtol(argv[3], NULL, 10));
}

static int CommandCatalogMemory(int argc, char** argv)
{
    return CatalogMemory(argv[2], strtol(argv[3], NULL, 10), strtol(argv[4], NULL, 10));
}

static int CommandHeldPrepare(int argc, char** argv)
{
    return HeldPrepareCalls(argv[2], (int)strtol(argv[3], NULL, 10), argv[4]);
}

static int CommandSoak(int argc, char** argv)
{
    return Soak(argv[2], (int)strtol(argv[3], NULL, 10), strtol(argv[4], NULL, 10), strtol(argv[5], NULL, 10),
                argv[6], (8 == argc) ? strtol(argv[7], NULL, 10) : 0);
}

static int CommandEndBeside(int argc, char** argv)
{
    return KeepLoaded(argc - 6, argv + 6) ||
           EndBeside(argv[2], argv[3], argv[4], (int)strtol(argv[5], NULL, 10));
}

static int CommandConnBeside(int argc, char** argv)
{
    return KeepLoaded(1, argv + 7) || NoteDriverLibrary(argv[7]) ||
           ConnBeside(argv[2], argv[3], argv[4], argv[5], (int)strtol(argv[6], NULL, 10));
}

static int CommandAsyncPoll(int argc, char** argv)
{
    return KeepLoaded(1, argv + 4) || NoteDriverLibrary(argv[4]) ||
           AsyncPoll(argv[2], (int)strtol(argv[3], NULL, 10));
}

static int CommandPool(int argc, char** argv)
{
    return KeepLoaded(1, argv + 5) || NoteDriverLibrary(argv[5]) ||
           PoolScenario(argv[2], (int)strtol(argv[3], NULL, 10), strtol(argv[4], NULL, 10));
}

/* The counts of arguments a subcommand takes, as argc counts them (the program and the subcommand
 * included): a bit per count, the last bit standing for that count and every larger one. */
#define ARGC(count) ((uint64_t)1 << (count))
#define ARGC_FROM(count) (~(uint64_t)0 << (count))

static const struct Command
{
    const char* name;
    uint64_t argcs;
    int (*run)(int argc, char** argv);
    const char* usage;
} COMMANDS[] = {
    {"connect", ARGC(3), CommandConnect, "connect <connection string>"},
    {"cycles", ARGC_FROM(5), CommandCycles, "cycles <connection string> <count> <library> [<kept>...]"},
    {"querycycles", ARGC_FROM(6), CommandQueryCycles,
     "querycycles <connection string> <count> <query> <library> [<kept>...]"},
    {"direct", ARGC_FROM(3), CommandDirect, "direct <library> [<kept>...]"},
    {"arguments", ARGC_FROM(5), CommandArguments, "arguments <library> <connection string> <query> [<kept>...]"},
    {"async", ARGC(5), CommandAsync, "async <connection string> <latch file> <query>"},
    {"arrays", ARGC(5) | ARGC(6), CommandArrays, "arrays <connection string> <query> <rows|columns> [numbers]"},
    {"typesets", ARGC(6) | ARGC(8), CommandTypeSets,
     "typesets <connection string> <query> <rows|columns> <targets> [<row set size> <bind offset>]"},
    {"script", ARGC(3), CommandScript, "script <connection string>"},
    {"script2", ARGC(3), CommandScript2, "script2 <connection string>"},
    {"sessions", ARGC(3), CommandSessions, "sessions <connection string>"},
    {"steps", ARGC_FROM(3), CommandSteps, "steps <connection string> <step>..."},
    {"race", ARGC(6), CommandRace, "race <connection string> <scenario> <rounds> <seconds>"},
    {"txnrace", ARGC(6), CommandTxnRace, "txnrace <connection string> <scenario> <table> <seconds>"},
    {"txnlost", ARGC(5), CommandTxnLost, "txnlost <connection string> <table> <seconds>"},
    {"lostcommits", ARGC(5), CommandLostCommits, "lostcommits <connection string> <table> <seconds>"},
    {"asyncmore", ARGC(5), CommandAsyncMore, "asyncmore <connection string> <table> <rounds>"},
    {"asyncdescribe", ARGC(4), CommandAsyncDescribe, "asyncdescribe <connection string> <rounds>"},
    {"catalogmemory", ARGC(5), CommandCatalogMemory, "catalogmemory <connection string> <sets> <uses>"},
    {"heldprepare", ARGC(5), CommandHeldPrepare, "heldprepare <connection string> <autocommit 0|1> <text>"},
    {"soak", ARGC(7) | ARGC(8), CommandSoak,
     "soak <connection string> <threads> <seconds> <rows> <query> [<hold>]"},
    {"endbeside", ARGC_FROM(6), CommandEndBeside,
     "endbeside <connection string> <call> <disconnect|free> <rounds> [<kept>...]"},
    {"connbeside", ARGC(8), CommandConnBeside,
     "connbeside <connection string> <call> <disconnect|free|environment> <single|second> <rounds> "
     "<library>"},
    {"asyncpoll", ARGC(5), CommandAsyncPoll, "asyncpoll <connection string> <rounds> <library>"},
    {"pool", ARGC(6), CommandPool, "pool <connection string> <rounds> <milliseconds> <library>"},
};

/* Whether a subcommand that takes the counts in_argcs takes in_argc arguments. */
static int TakesArgc(uint64_t in_argcs, int in_argc)
{
    return 0 != ((in_argcs >> ((in_argc < 63) ? in_argc : 63)) & 1u);
}

int main(int argc, char** argv)
{
    setvbuf(stdout, NULL, _IOLBF, 0);
    const size_t count = sizeof COMMANDS / sizeof COMMANDS[0];
    for (size_t i = 0; (2 <= argc) && (i < count); ++i)
    {
        if ((0 == strcmp(argv[1], COMMANDS[i].name)) && TakesArgc(COMMANDS[i].argcs, argc))
            return COMMANDS[i].run(argc, argv);
    }
    fprintf(stderr, "usage: %s", argv[0]);
    for (size_t i = 0; i < count; ++i)
        fprintf(stderr, "%s%s", (0 == i) ? " " : " | ", COMMANDS[i].usage);
    fputc('\n', stderr);
    return 2;
}
