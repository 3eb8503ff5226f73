/* Lifetimes: cycles of environments and connections and what they leave in memory and threads, the
 * driver library called without the Driver Manager, and what catalog changes leave in memory. */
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

/* "cycles": count times an environment, a connection attempt, both freed; then the most threads seen after a
 * cycle (CountThreads), whether the library was still mapped after the last one, and how much more heap was
 * in use after the last cycle than after the first (grown) and than after the middle one (later: what the
 * cycles keep adding once every cache filled once is full); under the sanitizer, how much of what grew after
 * the first cycle is neither the C library's exit handlers nor the Driver Manager's libraries' own (kept, -1
 * when not instrumented; see DriverSideInUse): "threads=<count> mapped=<0|1> grown=<bytes> later=<bytes>
 * kept=<bytes>". With s_cycleQuery set ("querycycles"), each connection runs the query and fetches it whole.
 */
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
    void* library = OpenLibrary(libraryPath);
    if (NULL == library)
        return 1;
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

/* The arguments a Driver Manager checks before it calls the driver, given to the driver directly: connects,
 * runs the query, fetches a row and makes the calls whose arguments a Driver Manager would refuse itself
 * (null and negative buffers, a null cursor name), with the diagnostics of each. */
int Arguments(const char* libraryPath, const char* connectionString, const char* query)
{
    void* library = OpenLibrary(libraryPath);
    if (NULL == library)
        return 1;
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
    SQLHSTMT statement = ConnectOrReport(connectionString, &environment, &connection);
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
