/* The harness of the Driver Manager test client: the diagnostics and the threads of the process, the
 * libraries kept loaded, a connection's set-up and end, clocks and deadline joins, and the rounds in child
 * processes with the death classifier (gdb, dladdr). */
#include "DMClient.h"

/* The ODBC version the script's application declares; an ODBC 2 application reads its errors with SQLError.
 */
SQLINTEGER s_odbcVersion = SQL_OV_ODBC3;

void PrintDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle)
{
    if ((SQL_OV_ODBC2 == s_odbcVersion) && (SQL_HANDLE_STMT == handleType))
    {
        SQLCHAR state[6] = {0};
        SQLCHAR message[1024] = {0};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        while (SQL_SUCCEEDED(
            SQLError(SQL_NULL_HENV, SQL_NULL_HDBC, handle, state, &native, message, sizeof message, &length)))
            printf("diag %s %d %s\n", (const char*)state, (int)native, (const char*)message);
        return;
    }
    for (SQLSMALLINT record = 1;; ++record)
    {
        SQLCHAR state[6] = {0};
        SQLCHAR message[1024] = {0};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(
                SQLGetDiagRec(handleType, handle, record, state, &native, message, sizeof message, &length)))
            break;
        printf("diag %s %d %s\n", (const char*)state, (int)native, (const char*)message);
    }
}

/* Whether the thread is ending: the kernel sets PF_EXITING in its flags (field 9 of its stat line) first
 * thing in its exit, before a join of it can return, and the thread stays listed until the exit is over. A
 * thread no longer listed has ended too. */
#define TASK_FLAG_EXITING 0x4UL
static int IsThreadEnding(const char* tid)
{
    char path[64 + sizeof(((struct dirent*)NULL)->d_name)];
    snprintf(path, sizeof path, "/proc/self/task/%s/stat", tid);
    FILE* stat = fopen(path, "r");
    if (NULL == stat)
        return 1;
    char line[1024];
    const int isRead = (NULL != fgets(line, sizeof line, stat));
    fclose(stat);
    if (!isRead)
        return 1;
    /* The name in parentheses may hold anything; the fields after it are numbers. */
    const char* rest = strrchr(line, ')');
    unsigned long flags = 0;
    if ((NULL == rest) || (1 != sscanf(rest + 1, " %*c %*d %*d %*d %*d %*d %lu", &flags)))
        return 0;
    return 0 != (flags & TASK_FLAG_EXITING);
}

/* The threads of the process that are not ending. A thread already joined may still be listed in
 * /proc/self/task for a while after the join returned (until the kernel has finished its exit, which a
 * loaded machine may delay); it is not a thread left behind. */
int CountThreads(void)
{
    int count = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (NULL == tasks)
        return -1;
    for (struct dirent* entry = readdir(tasks); NULL != entry; entry = readdir(tasks))
    {
        if (('.' != entry->d_name[0]) && !IsThreadEnding(entry->d_name))
            ++count;
    }
    closedir(tasks);
    return count;
}

void* OpenLibrary(const char* path)
{
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (NULL == library)
        printf("dlopen failed: %s\n", dlerror());
    return library;
}

int KeepLoaded(int count, char** paths)
{
    for (int i = 0; i < count; ++i)
    {
        if (NULL == OpenLibrary(paths[i]))
            return 1;
    }
    return 0;
}

SQLHSTMT ConnectOrReport(const char* connectionString, SQLHENV* out_environment, SQLHDBC* out_connection)
{
    SQLHSTMT statement = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, out_environment)))
        return SQL_NULL_HSTMT;
    SQLSetEnvAttr(*out_environment, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)(SQLLEN)s_odbcVersion, 0);
    SQLAllocHandle(SQL_HANDLE_DBC, *out_environment, out_connection);
    SQLRETURN rc = SQLDriverConnect(*out_connection, NULL, (SQLCHAR*)connectionString, SQL_NTS, NULL, 0, NULL,
                                    SQL_DRIVER_NOPROMPT);
    printf("SQLDriverConnect rc=%d\n", (int)rc);
    if (!SQL_SUCCEEDED(rc) || !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, *out_connection, &statement)))
    {
        PrintDiagnostics(SQL_HANDLE_DBC, *out_connection);
        return SQL_NULL_HSTMT;
    }
    return statement;
}

void Disconnect(SQLHENV environment, SQLHDBC connection, SQLHSTMT statement)
{
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    SQLDisconnect(connection);
    SQLFreeHandle(SQL_HANDLE_DBC, connection);
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
}

/* Milliseconds of a monotonic clock. */
long NowMs(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long)now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

/* Everything readable from the descriptor until its end, when in_isOpen, as a string the caller frees, and the
 * descriptor closed. */
static char* ReadAll(int in_descriptor, int in_isOpen)
{
    size_t size = 1 << 16;
    size_t used = 0;
    char* output = malloc(size);
    for (ssize_t count; in_isOpen && ((count = read(in_descriptor, output + used, size - 1 - used)) > 0);)
    {
        used += (size_t)count;
        if (used + 1 == size)
            output = realloc(output, size *= 2);
    }
    close(in_descriptor);
    output[used] = '\0';
    return output;
}

/* The real-time clock in_seconds from now, the deadline of JoinOrHang. */
struct timespec DeadlineIn(long in_seconds)
{
    struct timespec until;
    clock_gettime(CLOCK_REALTIME, &until);
    until.tv_sec += in_seconds;
    return until;
}

static void DescribeHang(pthread_t in_thread);

/* Joins the thread by the deadline; past it prints in_hung and the hung thread's stack (DescribeHang), and
 * ends the process with status 3, which a round's parent counts as hung unless the stack told whose code the
 * thread was stuck in. */
void JoinOrHang(pthread_t in_thread, const struct timespec* in_until, const char* in_hung)
{
    if (0 != pthread_timedjoin_np(in_thread, NULL, in_until))
    {
        printf("%s\n", in_hung);
        fflush(stdout);
        DescribeHang(in_thread);
        _exit(3);
    }
}

/* The SQLSTATE of a handle's first diagnostic record, "-" without one. */
void HandleFirstState(SQLSMALLINT type, SQLHANDLE handle, char out_state[6])
{
    SQLCHAR state[6] = {0};
    SQLINTEGER native = 0;
    SQLCHAR message[512];
    SQLSMALLINT length = 0;
    if (SQL_SUCCEEDED(SQLGetDiagRec(type, handle, 1, state, &native, message, sizeof message, &length)))
        memcpy(out_state, state, 6);
    else
        strcpy(out_state, "-");
}

/* The SQLSTATE of the statement's first diagnostic record, "-" without one. */
void FirstState(SQLHSTMT statement, char out_state[6])
{
    HandleFirstState(SQL_HANDLE_STMT, statement, out_state);
}

/* ---- Rounds in child processes, each death told by the library of its innermost frame */

/* The driver library's load address (the library kept loaded, looked up before the rounds), to tell its
 * frames from unixODBC's; NULL when no library is kept. */
static void* s_driverBase;
static void* s_clientBase;

/* Remembers where the kept driver library is loaded, and loads what backtrace() needs before any round. */
int NoteDriverLibrary(const char* path)
{
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    void* symbol = (NULL == library) ? NULL : dlsym(library, "SQLGetInfo");
    Dl_info info;
    if ((NULL == symbol) || (0 == dladdr(symbol, &info)))
    {
        printf("the driver library %s is not loaded\n", path);
        return 1;
    }
    s_driverBase = info.dli_fbase;
    if (0 != dladdr((void*)&NoteDriverLibrary, &info))
        s_clientBase = info.dli_fbase;
    void* frames[4];
    backtrace(frames, 4);
    return 0;
}

/* Whether a frame's library only carries a death to where it began: the C and C++ runtimes, the C library's
 * checking allocator (libc_malloc_debug, which aborts in a free of a block not in use: the caller of that
 * free is where the death began), the free quarantine (FreeQuarantine.c, which stops the process in a second
 * free of a block it holds), the sanitizer runtimes, and this client (its death handler, its threads'
 * starts). */
static int IsPassedFrame(const Dl_info* info)
{
    static const char* const PASSED[] = {"libc.so",  "libc_malloc_debug", "libvelmo_freequarantine",
                                         "ld-linux", "libasan",           "libtsan",
                                         "libubsan", "liblsan",           "libstdc++",
                                         "libgcc_s", "libpthread",        "linux-vdso",
                                         "libm.so"};
    if (info->dli_fbase == s_clientBase)
        return 1;
    const char* slash = (NULL == info->dli_fname) ? NULL : strrchr(info->dli_fname, '/');
    const char* name = (NULL == slash) ? ((NULL == info->dli_fname) ? "" : info->dli_fname) : slash + 1;
    for (size_t i = 0; i < sizeof PASSED / sizeof PASSED[0]; ++i)
    {
        if (0 == strncmp(name, PASSED[i], strlen(PASSED[i])))
            return 1;
    }
    return 0;
}

/* Names a frame's library as a death's "in=" does: driver, unixodbc or other:<library>. */
static void NameLibrary(const Dl_info* info, char* out_in, size_t size)
{
    const char* slash = (NULL == info->dli_fname) ? NULL : strrchr(info->dli_fname, '/');
    const char* name = (NULL == slash) ? ((NULL == info->dli_fname) ? "" : info->dli_fname) : slash + 1;
    if (info->dli_fbase == s_driverBase)
        snprintf(out_in, size, "driver");
    else if (0 == strncmp(name, "libodbc", 7))
        snprintf(out_in, size, "unixodbc");
    else
        snprintf(out_in, size, "other:%s", name);
}

/* Writes "death <kind> in=<driver|unixodbc|other:<library>|none> <library>+<offset> ..." to standard output
 * (the parent's pipe): the frames from first to count (innermost first), and the library of the innermost one
 * that is neither a runtime's nor this client's, or whose, when not NULL. */
static void WriteDeath(const char* kind, void* const* frames, int first, int count, const char* whose)
{
    char in[160] = "none";
    char line[8192];
    int used = 0;
    for (int i = first; (i < count) && (used < (int)sizeof line - 256); ++i)
    {
        Dl_info info;
        memset(&info, 0, sizeof info);
        if (0 == dladdr(frames[i], &info))
        {
            used += snprintf(line + used, sizeof line - (size_t)used, " ?%p", frames[i]);
            continue;
        }
        const char* slash = (NULL == info.dli_fname) ? NULL : strrchr(info.dli_fname, '/');
        const char* name = (NULL == slash) ? info.dli_fname : slash + 1;
        used += snprintf(line + used, sizeof line - (size_t)used, " %s+0x%lx%s%s", name,
                         (unsigned long)((char*)frames[i] - (char*)info.dli_fbase),
                         (NULL == info.dli_sname) ? "" : ":", (NULL == info.dli_sname) ? "" : info.dli_sname);
        if ((0 == strcmp(in, "none")) && !IsPassedFrame(&info))
            NameLibrary(&info, in, sizeof in);
    }
    if (NULL != whose)
        snprintf(in, sizeof in, "%s", whose);
    char head[256];
    const int headLength = snprintf(head, sizeof head, "death %s in=%s", kind, in);
    if (write(STDOUT_FILENO, head, (size_t)headLength) < 0 || write(STDOUT_FILENO, line, (size_t)used) < 0 ||
        write(STDOUT_FILENO, "\n", 1) < 0)
        return;
}

/* A death told from where it happened: the frames from the faulting instruction (when known) outwards. */
static void DescribeDeath(const char* kind, void* faultPc, const char* whose)
{
    void* frames[48];
    int count = backtrace(frames + 1, 47) + 1;
    int first = 1;
    if (NULL != faultPc)
    {
        /* The frames before the faulting one are the handler's and the signal's. */
        first = 0;
        frames[0] = faultPc;
        for (int i = 1; i < count; ++i)
        {
            if ((char*)frames[i] - (char*)faultPc >= -1 && (char*)frames[i] - (char*)faultPc <= 1)
            {
                first = i;
                break;
            }
        }
    }
    WriteDeath(kind, frames, first, count, whose);
}

static atomic_int s_isDying;

/* The free quarantine's address of the free of a block written after it (FreeQuarantine.c), when the
 * quarantine is loaded. */
static void* volatile* s_quarantineFreer;

static void OnDeadlySignal(int signal, siginfo_t* info, void* context)
{
    (void)info;
    /* Two threads may fault at once (both freeing one block, say): the first describes the death, and a
     * second waits for the process to end rather than end it undescribed. */
    if (0 != atomic_exchange(&s_isDying, 1))
    {
        for (;;)
            pause();
    }
    const ucontext_t* state = (const ucontext_t*)context;
    void* pc = (SIGABRT == signal) ? NULL : (void*)state->uc_mcontext.gregs[REG_RIP];
    /* A block written after its free is the death of the library that freed it, whichever code wrote it. */
    char whose[160] = "";
    Dl_info freer;
    if ((SIGABRT == signal) && (NULL != s_quarantineFreer) && (NULL != *s_quarantineFreer) &&
        (0 != dladdr(*s_quarantineFreer, &freer)))
        NameLibrary(&freer, whose, sizeof whose);
    DescribeDeath((SIGSEGV == signal)  ? "SIGSEGV"
                  : (SIGBUS == signal) ? "SIGBUS"
                                       : "SIGABRT",
                  pc, ('\0' == whose[0]) ? NULL : whose);
    /* With the default action back, the fault happens again and abort raises again. */
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = SIG_DFL;
    sigaction(signal, &action, NULL);
}

/* A thread stuck in a call, told as a death of kind "hang" by its stack, which gdb reads from outside: a thread
 * stuck inside a sanitizer's runtime (as when unixODBC frees one block on two threads at once under
 * ThreadSanitizer) would not run a signal handler that could read it. Its frames are this process's addresses,
 * told like a death's. Without gdb, or when it cannot attach, nothing is written. */
static void DescribeHang(pthread_t in_thread)
{
    char pid[24];
    snprintf(pid, sizeof pid, "%d", (int)getpid());
    int lines[2];
    if (0 != pipe(lines))
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, lines[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, lines[0]);
    char* const argv[] = {"gdb", "-nx", "-batch", "-p", pid, "-ex", "set print frame-info location-and-address",
                          "-ex", "thread apply all bt", NULL};
    pid_t debugger = 0;
    const int spawned = posix_spawnp(&debugger, "gdb", &actions, NULL, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(lines[1]);
    char* output = ReadAll(lines[0], 0 == spawned);
    if (0 == spawned)
        waitpid(debugger, NULL, 0);
    /* The hung thread's part: from "(Thread 0x<its pthread_t> " to the next thread's header. */
    char header[48];
    snprintf(header, sizeof header, "(Thread 0x%lx ", (unsigned long)in_thread);
    char* part = strstr(output, header);
    char* end = (NULL == part) ? NULL : strstr(part + 1, "\nThread ");
    if (NULL != end)
        *end = '\0';
    void* frames[64];
    int count = 0;
    for (char* at = part; (NULL != at) && (count < 64) && (NULL != (at = strstr(at, "\n#")));)
    {
        /* "#<n>  0x<pc> in <function> ...": a caller's pc is its return address, one past its call. */
        ++at;
        char* address = strstr(at, " 0x");
        char* next = strchr(at, '\n');
        if ((NULL == address) || ((NULL != next) && (address > next)))
            continue;
        void* pc = (void*)strtoul(address + 1, NULL, 16);
        frames[count++] = pc;
    }
    free(output);
    if (count > 0)
        WriteDeath("hang", frames, 0, count, NULL);
}

/* A sanitizer's report ends the process through this. */
void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

void* __asan_get_report_address(void) __attribute__((weak));
size_t __asan_get_free_stack(void* address, void** trace, size_t size, int* threadId) __attribute__((weak));

/* Whether the memory a report is about was freed by unixODBC: a block of its own (a record's text it handed
 * the driver to fill) that it freed on another thread while the driver wrote into it. */
static int IsFreedByUnixOdbc(void)
{
    if ((NULL == __asan_get_report_address) || (NULL == __asan_get_free_stack))
        return 0;
    void* address = __asan_get_report_address();
    if (NULL == address)
        return 0;
    void* trace[16];
    int thread = 0;
    const size_t depth = __asan_get_free_stack(address, trace, sizeof trace / sizeof trace[0], &thread);
    for (size_t i = 0; i < depth; ++i)
    {
        Dl_info info;
        memset(&info, 0, sizeof info);
        if ((0 == dladdr(trace[i], &info)) || IsPassedFrame(&info))
            continue;
        const char* slash = (NULL == info.dli_fname) ? NULL : strrchr(info.dli_fname, '/');
        const char* name = (NULL == slash) ? ((NULL == info.dli_fname) ? "" : info.dli_fname) : slash + 1;
        return 0 == strncmp(name, "libodbc", 7);
    }
    return 0;
}

static void OnSanitizerDeath(void)
{
    /* A use of a block unixODBC freed is unixODBC's death, whichever code touched the block. */
    DescribeDeath("report", NULL, IsFreedByUnixOdbc() ? "unixodbc" : NULL);
}

/* In a round's child: each death is described before the process ends. */
static void WatchDeaths(void)
{
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_sigaction = OnDeadlySignal;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, NULL);
    sigaction(SIGBUS, &action, NULL);
    sigaction(SIGABRT, &action, NULL);
    if (NULL != __sanitizer_set_death_callback)
        __sanitizer_set_death_callback(OnSanitizerDeath);
    s_quarantineFreer = (void* volatile*)dlsym(RTLD_DEFAULT, "velmo_quarantine_freer");
}

/* Runs one round in a child process (standard output and error into a pipe the parent copies to its standard
 * output; killed after in_seconds) and counts how it ended: exit 0 clean, exit 3 or the alarm hung, a death
 * by the library of its innermost frame (a death that described none counts as other), a sanitizer report
 * that did not end the process and any other exit failed.
 * A round whose output holds in_refusedMark counts as refused. */
void ForkRound(int (*in_round)(void*, int), void* in_context, int number, unsigned in_seconds,
               const char* in_refusedMark, struct RoundTally* io_tally)
{
    int lines[2];
    if (0 != pipe(lines))
    {
        ++io_tally->failed;
        return;
    }
    const pid_t child = fork();
    if (0 == child)
    {
        close(lines[0]);
        dup2(lines[1], STDOUT_FILENO);
        dup2(lines[1], STDERR_FILENO);
        close(lines[1]);
        WatchDeaths();
        alarm(in_seconds);
        _exit(in_round(in_context, number));
    }
    close(lines[1]);
    char* output = ReadAll(lines[0], 1);
    fputs(output, stdout);
    int status = 0;
    waitpid(child, &status, 0);
    const char* death = strstr(output, "death ");
    const char* in = (NULL == death) ? NULL : strstr(death, " in=");
    if (WIFSIGNALED(status) && (SIGALRM == WTERMSIG(status)))
    {
        ++io_tally->hung;
        printf("round %d hung\n", number);
    }
    else if (NULL != in)
    {
        if (WIFSIGNALED(status) && (SIGABRT == WTERMSIG(status)))
            ++io_tally->aborts;
        if (0 == strncmp(in, " in=driver", 10))
            ++io_tally->driverDeaths;
        else if (0 == strncmp(in, " in=unixodbc", 12))
            ++io_tally->unixOdbcDeaths;
        else
            ++io_tally->otherDeaths;
    }
    else if ((NULL != strstr(output, "Sanitizer")) || (NULL != strstr(output, "runtime error")))
    {
        /* A report that did not end the process. */
        ++io_tally->failed;
        printf("round %d sanitizer report\n", number);
    }
    else if (WIFSIGNALED(status))
    {
        if (SIGABRT == WTERMSIG(status))
            ++io_tally->aborts;
        ++io_tally->otherDeaths;
        printf("round %d signal %d\n", number, WTERMSIG(status));
    }
    else if (0 == WEXITSTATUS(status))
        ++io_tally->clean;
    else if (3 == WEXITSTATUS(status))
        ++io_tally->hung;
    else
    {
        ++io_tally->failed;
        printf("round %d exit %d\n", number, WEXITSTATUS(status));
    }
    if ((NULL != in_refusedMark) && (NULL != strstr(output, in_refusedMark)))
        ++io_tally->refused;
    free(output);
}

int ForkRounds(const char* in_name, int (*in_round)(void*, int), void* in_context, int in_rounds,
               unsigned in_seconds, const char* in_refusedMark, struct RoundTally* out_tally)
{
    memset(out_tally, 0, sizeof *out_tally);
    /* A child has only the thread that forked it: a library loaded first must have started none. */
    if (1 != CountThreads())
    {
        printf("%s: %d threads before the rounds\n", in_name, CountThreads());
        return 1;
    }
    for (int number = 0; number < in_rounds; ++number)
        ForkRound(in_round, in_context, number, in_seconds, in_refusedMark, out_tally);
    return 0;
}

void PrintTally(const struct RoundTally* tally)
{
    printf("clean=%d refused=%d hung=%d failed=%d deaths driver=%d unixodbc=%d other=%d\n", tally->clean,
           tally->refused, tally->hung, tally->failed, tally->driverDeaths, tally->unixOdbcDeaths,
           tally->otherDeaths);
}
