// How the driver's per-call work scales with threads: each figure measured on 1 thread and on 4 threads in
// one run, through the ODBC Driver Manager and the shipped driver, against the test server:
//   cheap pairs, a connection each        SQLGetInfo(SQL_DRIVER_NAME) + SQLGetConnectAttr(SQL_ATTR_AUTOCOMMIT),
//                                         each thread on a connection of its own
//   cheap pairs, numeric answer           SQLGetInfo(SQL_TXN_CAPABLE) + SQLGetConnectAttr(SQL_ATTR_AUTOCOMMIT):
//                                         no text converted, only the calls' own path
//   cheap pairs, one shared connection    the first pair, every thread on one connection
//   one shared connection, straight to    the same, the driver's library called without the Driver Manager
//     the driver                          (only when its path is given): the Driver Manager's own work on
//                                         a shared connection handle left out
//   SQLGetData cells, a connection each   SQLFetch and SQLGetData cell by cell as pyodbc reads (the integer
//                                         columns as SQL_C_SBIGINT, the text columns as SQL_C_WCHAR) over a
//                                         large result, each thread on a connection and a statement of its
//                                         own, the query run again when its rows run out
// Printed for each: the rate on 1 thread and on 4 (all threads together), their ratio, the ideal (4.0) and
// the target beside it, and the ratio measured before the per-call work was made to scale. For the cells,
// what the cores allow is printed too: the CPU that one thread's reading takes in this process (the
// application's thread and the driver's page worker) and in the server (when its process id is given),
// against the cores this process may run on (its affinity, so a run under taskset counts its own cores). A
// server whose affinity shares none of them runs on cores of its own: then this process's cores hold this
// process's part of 4 readers, and the server's cores the server's part. A server that shares them (or one
// not given) takes its part from the same cores, which must then hold one reader's whole CPU 4 times. Where
// 4 such readers do not fit, the target is 85 % of what fits. The CPU of this process and of the server at 4
// threads is printed beside it, to tell cores that are full from threads that wait; and the rows that 4
// threads fetch without reading a cell, against one reader's, to tell a server (or page fetch) that cannot
// feed 4 readers: below 4x, the readers wait on it whatever the driver's per-cell work. The server's CPU is
// that of the given process and its children: a test server started with --workers N serves from N
// processes, and the busiest of them is printed too (one process of the Python server serves at most one
// CPU, so a figure near 1.0 there is the server's limit, not the driver's).
// On a machine that other work keeps busy the threads do not each get a core, and the ratio falls for that
// alone; so each figure also shows the ratio per CPU second ("per CPU": 4 x the operations per CPU second of
// this process at 4 threads against those at 1), which a shared line or a spinning lock lowers and a busy
// machine does not (a lock that puts threads to sleep lowers the ratio only).
// Not a test: it fails only when an ODBC call fails, never on a figure.
// Usage: bench_scaling CONNECTION-STRING [SECONDS [SERVER-PID [QUERY [DRIVER-LIBRARY]]]] (an empty QUERY: the
// default)

#include <sql.h>
#include <sqlext.h>
#include <dlfcn.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../OdbcCheck.h"

namespace
{
using Clock = std::chrono::steady_clock;

constexpr int THREADS = 4;
constexpr const char* DEFAULT_QUERY = "SELECT * FROM tpch.gen.rows_200000";

SQLCHAR* Text(const char* in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text));
}

enum class Work
{
    TEXT_PAIR,
    NUMERIC_PAIR,
    CELLS,
    ROWS      // the cells' query, rows fetched and no cell read: what the server and the page fetch deliver
};

struct Figure
{
    const char* m_name;
    Work m_work;
    bool m_isShared;
    double m_target;         // the ratio asked for (the cells' may be lowered to what the cores allow)
    const char* m_before;    // the ratio measured before, on the same kind of machine
};

struct Outcome
{
    double m_rate = 0;       // operations per second, all threads together
    double m_cpuPerSecond = 0; // this process's CPU seconds per second of the window
    double m_serverCpuPerSecond = -1;
    double m_serverBusiest = -1; // the busiest of the server's processes, CPU seconds per second
    std::size_t m_serverProcesses = 0;
    // The cells' reader threads over the window, as shares of it (averaged over the threads; negative: not
    // known): on a core, runnable but waiting for one (a busy machine), and the rest asleep (waiting for a
    // page or a lock).
    double m_readersRunning = -1;
    double m_readersQueued = -1;
    long m_failures = 0;
};

// The cores a process may run on (0: this one), or an empty set when they cannot be read.
cpu_set_t Affinity(long in_pid, bool& out_isKnown)
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    out_isKnown = (0 == sched_getaffinity(static_cast<pid_t>(in_pid), sizeof(cores), &cores));
    return cores;
}

// Where the cells' readers may run: this process's cores and, when the server's process is known, its cores
// and whether they are apart from this process's.
struct Cores
{
    int m_own = 0;            // this process's cores; with a server that shares them, the cores of both
    int m_server = 0;         // the server's cores; 0: not known
    bool m_isServerApart = false;
};

Cores FindCores(long in_serverPid)
{
    Cores cores;
    bool isKnown = false;
    const cpu_set_t own = Affinity(0, isKnown);
    cores.m_own = isKnown ? CPU_COUNT(&own) : static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
    if (!isKnown || (in_serverPid <= 0))
        return cores;
    cpu_set_t server = Affinity(in_serverPid, isKnown);
    if (!isKnown)
        return cores;
    cpu_set_t shared;
    CPU_AND(&shared, &own, &server);
    cores.m_isServerApart = (0 == CPU_COUNT(&shared));
    if (cores.m_isServerApart)
    {
        cores.m_server = CPU_COUNT(&server);
    }
    else
    {
        // Shared cores: the readers and the server together have the cores of both.
        cpu_set_t both;
        CPU_OR(&both, &own, &server);
        cores.m_own = CPU_COUNT(&both);
        cores.m_server = cores.m_own;
    }
    return cores;
}

// How many readers the cores hold, at most THREADS, from one reader's CPU here and in the server (negative:
// not measured).
double AllowedReaders(const Cores& in_cores, double in_here, double in_server)
{
    double allowed = THREADS;
    if (in_cores.m_isServerApart)
    {
        if (in_here > 0)
            allowed = std::min(allowed, in_cores.m_own / in_here);
        if (in_server > 0)
            allowed = std::min(allowed, in_cores.m_server / in_server);
        return allowed;
    }
    const double perReader = in_here + std::max(0.0, in_server);
    return (perReader > 0) ? std::min(allowed, in_cores.m_own / perReader) : allowed;
}

double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The CPU seconds of another process from /proc, or a negative value when it cannot be read.
double OtherProcessCpuSeconds(long in_pid)
{
    if (in_pid <= 0)
        return -1;
    std::ifstream stat("/proc/" + std::to_string(in_pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return -1;
    // The fields after the command name, which is in parentheses and may hold spaces.
    const std::size_t end = line.rfind(')');
    if (std::string::npos == end)
        return -1;
    std::istringstream fields(line.substr(end + 2));
    std::string field;
    unsigned long long utime = 0;
    unsigned long long stime = 0;
    for (int i = 3; (i <= 15) && (fields >> field); ++i)
    {
        if (14 == i)
            utime = std::strtoull(field.c_str(), nullptr, 10);
        else if (15 == i)
            stime = std::strtoull(field.c_str(), nullptr, 10);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The CPU seconds of the server's processes: the given one and its children (a test server started with
// --workers serves from forked worker processes), each by its process id. Empty when none can be read.
std::map<long, double> ServerCpuSeconds(long in_pid)
{
    std::map<long, double> cpu;
    const double own = OtherProcessCpuSeconds(in_pid);
    if (own < 0)
        return cpu;
    cpu[in_pid] = own;
    std::error_code error;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(in_pid) + "/task", error))
    {
        std::ifstream children(task.path() / "children");
        long child = 0;
        while (children >> child)
        {
            const double seconds = OtherProcessCpuSeconds(child);
            if (seconds >= 0)
                cpu[child] = seconds;
        }
    }
    return cpu;
}

// The server's CPU over a window: all its processes together and the busiest one, per second of the window.
struct ServerCpu
{
    double m_all = -1;
    double m_busiest = -1;
    std::size_t m_processes = 0;
};

ServerCpu ServerCpuPerSecond(const std::map<long, double>& in_start, const std::map<long, double>& in_end,
                             double in_window)
{
    ServerCpu cpu;
    if (in_start.empty() || in_end.empty() || (in_window <= 0))
        return cpu;
    cpu.m_all = 0;
    cpu.m_busiest = 0;
    for (const auto& [pid, seconds] : in_end)
    {
        const auto start = in_start.find(pid);
        const double used = (seconds - ((in_start.end() == start) ? 0.0 : start->second)) / in_window;
        cpu.m_all += used;
        cpu.m_busiest = std::max(cpu.m_busiest, used);
    }
    cpu.m_processes = in_end.size();
    return cpu;
}

// The calling thread's time on a core and its time runnable but waiting for one, in nanoseconds
// (/proc/thread-self/schedstat); false when the kernel does not keep them.
bool OwnSchedulerTimes(long long& out_running, long long& out_queued)
{
    std::ifstream stat("/proc/thread-self/schedstat");
    return static_cast<bool>(stat >> out_running >> out_queued);
}

// One pair on in_connection; false when a call failed (its record printed once per figure).
bool Pair(SQLHDBC in_connection, Work in_work, std::once_flag& io_report)
{
    SQLRETURN code;
    if (Work::TEXT_PAIR == in_work)
    {
        SQLCHAR name[128];
        SQLSMALLINT length = 0;
        code = SQLGetInfo(in_connection, SQL_DRIVER_NAME, name, sizeof(name), &length);
    }
    else
    {
        SQLUSMALLINT capable = 0;
        code = SQLGetInfo(in_connection, SQL_TXN_CAPABLE, &capable, sizeof(capable), nullptr);
    }
    if (SQL_SUCCEEDED(code))
    {
        SQLUINTEGER autocommit = 0;
        code = SQLGetConnectAttr(in_connection, SQL_ATTR_AUTOCOMMIT, &autocommit, sizeof(autocommit), nullptr);
    }
    if (SQL_SUCCEEDED(code))
        return true;
    std::call_once(io_report, [&] { Check(code, SQL_HANDLE_DBC, in_connection, "a cheap pair"); });
    return false;
}

// The cells of one row as pyodbc reads them: columns 1 and 2 (bigint, integer) as SQL_C_SBIGINT, 5 and 9
// (varchar) as SQL_C_WCHAR, a long value in as many parts as it takes. The number of cells read, or -1.
long ReadRow(SQLHSTMT in_statement, std::once_flag& io_report)
{
    static constexpr SQLUSMALLINT INTEGER_COLUMNS[] = {1, 2};
    static constexpr SQLUSMALLINT TEXT_COLUMNS[] = {5, 9};
    const auto fail = [&](SQLRETURN in_code)
    {
        std::call_once(io_report, [&] { Check(in_code, SQL_HANDLE_STMT, in_statement, "SQLGetData"); });
        return -1L;
    };
    for (SQLUSMALLINT column : INTEGER_COLUMNS)
    {
        SQLBIGINT value = 0;
        SQLLEN indicator = 0;
        const SQLRETURN code = SQLGetData(in_statement, column, SQL_C_SBIGINT, &value, sizeof(value), &indicator);
        if (!SQL_SUCCEEDED(code))
            return fail(code);
    }
    for (SQLUSMALLINT column : TEXT_COLUMNS)
    {
        SQLWCHAR text[256];
        SQLLEN indicator = 0;
        SQLRETURN code;
        while (SQL_SUCCESS_WITH_INFO ==
               (code = SQLGetData(in_statement, column, SQL_C_WCHAR, text, sizeof(text), &indicator)))
        {
        }
        if (!SQL_SUCCEEDED(code))
            return fail(code);
    }
    return 4;
}

// Runs in_threads threads of the figure's work until the window ends; the window starts when every thread is
// ready (connected, and for the cells with its first rows fetched).
Outcome Run(SQLHENV in_environment, const std::string& in_connectionString, const std::string& in_query,
            long in_serverPid, int in_threads, double in_seconds, const Figure& in_figure)
{
    const std::size_t connectionCount = in_figure.m_isShared ? 1 : static_cast<std::size_t>(in_threads);
    std::vector<SQLHDBC> connections(connectionCount, SQL_NULL_HDBC);
    for (SQLHDBC& connection : connections)
    {
        SQLAllocHandle(SQL_HANDLE_DBC, in_environment, &connection);
        if (!Check(SQLDriverConnect(connection, nullptr, Text(in_connectionString.c_str()), SQL_NTS, nullptr,
                                    0, nullptr, SQL_DRIVER_NOPROMPT),
                   SQL_HANDLE_DBC, connection, "SQLDriverConnect"))
            std::exit(1);
    }

    std::atomic<long> operations{0};
    std::atomic<long> failures{0};
    std::atomic<long long> readersRunning{0};
    std::atomic<long long> readersQueued{0};
    std::atomic<int> readersTimed{0};
    std::atomic<int> ready{0};
    std::atomic<bool> isStarted{false};
    std::atomic<bool> isOver{false};
    std::once_flag report;
    std::vector<std::thread> threads;
    for (int t = 0; t < in_threads; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                SQLHDBC connection = connections[in_figure.m_isShared ? 0 : static_cast<std::size_t>(t)];
                long done = 0;
                if ((Work::CELLS != in_figure.m_work) && (Work::ROWS != in_figure.m_work))
                {
                    ++ready;
                    while (!isStarted.load(std::memory_order_acquire))
                        std::this_thread::yield();
                    while (!isOver.load(std::memory_order_relaxed))
                    {
                        for (int i = 0; i < 64; ++i)
                        {
                            if (Pair(connection, in_figure.m_work, report))
                                ++done;
                            else
                                ++failures;
                        }
                    }
                    operations += done;
                    return;
                }
                SQLHSTMT statement = SQL_NULL_HSTMT;
                SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement);
                const auto execute = [&]
                {
                    const SQLRETURN code = SQLExecDirect(statement, Text(in_query.c_str()), SQL_NTS);
                    if (SQL_SUCCEEDED(code))
                        return true;
                    std::call_once(report, [&] { Check(code, SQL_HANDLE_STMT, statement, "SQLExecDirect"); });
                    ++failures;
                    return false;
                };
                bool isOpen = execute() && SQL_SUCCEEDED(SQLFetch(statement));
                ++ready;
                while (!isStarted.load(std::memory_order_acquire))
                    std::this_thread::yield();
                long long runningStart = 0;
                long long queuedStart = 0;
                const bool isTimed = OwnSchedulerTimes(runningStart, queuedStart);
                while (isOpen && !isOver.load(std::memory_order_relaxed))
                {
                    const long cells = (Work::ROWS == in_figure.m_work) ? 1 : ReadRow(statement, report);
                    if (cells < 0)
                    {
                        ++failures;
                        break;
                    }
                    done += cells;
                    const SQLRETURN code = SQLFetch(statement);
                    if (SQL_NO_DATA == code)
                    {
                        SQLCloseCursor(statement);
                        isOpen = execute() && SQL_SUCCEEDED(SQLFetch(statement));
                    }
                    else if (!SQL_SUCCEEDED(code))
                    {
                        Check(code, SQL_HANDLE_STMT, statement, "SQLFetch");
                        ++failures;
                        break;
                    }
                }
                long long runningEnd = 0;
                long long queuedEnd = 0;
                if (isTimed && OwnSchedulerTimes(runningEnd, queuedEnd))
                {
                    readersRunning += runningEnd - runningStart;
                    readersQueued += queuedEnd - queuedStart;
                    ++readersTimed;
                }
                operations += done;
                SQLFreeStmt(statement, SQL_CLOSE);
                SQLFreeHandle(SQL_HANDLE_STMT, statement);
            });
    }
    while (ready.load() < in_threads)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const double cpuStart = ProcessCpuSeconds();
    const std::map<long, double> serverStart = ServerCpuSeconds(in_serverPid);
    const Clock::time_point start = Clock::now();
    isStarted.store(true, std::memory_order_release);
    std::this_thread::sleep_for(std::chrono::duration<double>(in_seconds));
    isOver.store(true);
    const double window = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = ProcessCpuSeconds() - cpuStart;
    const std::map<long, double> serverEnd = ServerCpuSeconds(in_serverPid);
    for (std::thread& thread : threads)
        thread.join();

    Outcome outcome;
    // Operations that finish just after the window are few against the window's; they are counted.
    outcome.m_rate = static_cast<double>(operations.load()) / window;
    outcome.m_cpuPerSecond = cpu / window;
    const ServerCpu server = ServerCpuPerSecond(serverStart, serverEnd, window);
    outcome.m_serverCpuPerSecond = server.m_all;
    outcome.m_serverBusiest = server.m_busiest;
    outcome.m_serverProcesses = server.m_processes;
    outcome.m_failures = failures.load();
    if (readersTimed.load() > 0)
    {
        const double threadWindow = window * readersTimed.load() * 1e9;
        outcome.m_readersRunning = static_cast<double>(readersRunning.load()) / threadWindow;
        outcome.m_readersQueued = static_cast<double>(readersQueued.load()) / threadWindow;
    }
    for (SQLHDBC connection : connections)
    {
        SQLDisconnect(connection);
        SQLFreeHandle(SQL_HANDLE_DBC, connection);
    }
    return outcome;
}

// The driver's own entry points for the shared-connection pair, resolved from its library.
struct DriverCalls
{
    SQLRETURN (*m_allocHandle)(SQLSMALLINT, SQLHANDLE, SQLHANDLE*) = nullptr;
    SQLRETURN (*m_setEnvAttr)(SQLHENV, SQLINTEGER, SQLPOINTER, SQLINTEGER) = nullptr;
    SQLRETURN (*m_driverConnect)(SQLHDBC, SQLHWND, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLSMALLINT*,
                                 SQLUSMALLINT) = nullptr;
    SQLRETURN (*m_getInfo)(SQLHDBC, SQLUSMALLINT, SQLPOINTER, SQLSMALLINT, SQLSMALLINT*) = nullptr;
    SQLRETURN (*m_getConnectAttr)(SQLHDBC, SQLINTEGER, SQLPOINTER, SQLINTEGER, SQLINTEGER*) = nullptr;
    SQLRETURN (*m_getDiagRec)(SQLSMALLINT, SQLHANDLE, SQLSMALLINT, SQLCHAR*, SQLINTEGER*, SQLCHAR*, SQLSMALLINT,
                              SQLSMALLINT*) = nullptr;
    SQLRETURN (*m_disconnect)(SQLHDBC) = nullptr;
    SQLRETURN (*m_freeHandle)(SQLSMALLINT, SQLHANDLE) = nullptr;
};

template <class T> bool Resolve(void* in_library, const char* in_name, T& out_function)
{
    out_function = reinterpret_cast<T>(dlsym(in_library, in_name));
    if (nullptr == out_function)
        std::fprintf(stderr, "the driver's library has no %s\n", in_name);
    return nullptr != out_function;
}

bool LoadDriver(const std::string& in_path, DriverCalls& out_calls)
{
    void* library = dlopen(in_path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (nullptr == library)
    {
        std::fprintf(stderr, "cannot load %s: %s\n", in_path.c_str(), dlerror());
        return false;
    }
    return Resolve(library, "SQLAllocHandle", out_calls.m_allocHandle) &&
           Resolve(library, "SQLSetEnvAttr", out_calls.m_setEnvAttr) &&
           Resolve(library, "SQLDriverConnect", out_calls.m_driverConnect) &&
           Resolve(library, "SQLGetInfo", out_calls.m_getInfo) &&
           Resolve(library, "SQLGetConnectAttr", out_calls.m_getConnectAttr) &&
           Resolve(library, "SQLGetDiagRec", out_calls.m_getDiagRec) &&
           Resolve(library, "SQLDisconnect", out_calls.m_disconnect) &&
           Resolve(library, "SQLFreeHandle", out_calls.m_freeHandle);
}

// The first pair on in_threads threads sharing one connection made by the driver itself, as Run measures it.
Outcome RunDirectShared(const DriverCalls& in_calls, SQLHDBC in_connection, int in_threads, double in_seconds)
{
    std::atomic<long> operations{0};
    std::atomic<long> failures{0};
    std::atomic<int> ready{0};
    std::atomic<bool> isStarted{false};
    std::atomic<bool> isOver{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < in_threads; ++t)
    {
        threads.emplace_back(
            [&]
            {
                long done = 0;
                long failed = 0;
                ++ready;
                while (!isStarted.load(std::memory_order_acquire))
                    std::this_thread::yield();
                while (!isOver.load(std::memory_order_relaxed))
                {
                    for (int i = 0; i < 64; ++i)
                    {
                        SQLCHAR name[128];
                        SQLSMALLINT length = 0;
                        SQLUINTEGER autocommit = 0;
                        if (SQL_SUCCEEDED(in_calls.m_getInfo(in_connection, SQL_DRIVER_NAME, name, sizeof(name),
                                                             &length)) &&
                            SQL_SUCCEEDED(in_calls.m_getConnectAttr(in_connection, SQL_ATTR_AUTOCOMMIT, &autocommit,
                                                                    sizeof(autocommit), nullptr)))
                            ++done;
                        else
                            ++failed;
                    }
                }
                operations += done;
                failures += failed;
            });
    }
    while (ready.load() < in_threads)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const double cpuStart = ProcessCpuSeconds();
    const Clock::time_point start = Clock::now();
    isStarted.store(true, std::memory_order_release);
    std::this_thread::sleep_for(std::chrono::duration<double>(in_seconds));
    isOver.store(true);
    const double window = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = ProcessCpuSeconds() - cpuStart;
    for (std::thread& thread : threads)
        thread.join();
    Outcome outcome;
    outcome.m_rate = static_cast<double>(operations.load()) / window;
    outcome.m_cpuPerSecond = cpu / window;
    outcome.m_failures = failures.load();
    return outcome;
}

// The driver's environment and connection for RunDirectShared, or false (the reason printed).
bool ConnectDirect(const DriverCalls& in_calls, const std::string& in_connectionString, SQLHENV& out_environment,
                   SQLHDBC& out_connection)
{
    in_calls.m_allocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &out_environment);
    in_calls.m_setEnvAttr(out_environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    in_calls.m_allocHandle(SQL_HANDLE_DBC, out_environment, &out_connection);
    const SQLRETURN code = in_calls.m_driverConnect(out_connection, nullptr, Text(in_connectionString.c_str()),
                                                    SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    if (SQL_SUCCEEDED(code))
        return true;
    SQLCHAR state[6] = {0};
    SQLCHAR message[512] = {0};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    in_calls.m_getDiagRec(SQL_HANDLE_DBC, out_connection, 1, state, &native, message, sizeof(message), &length);
    std::fprintf(stderr, "SQLDriverConnect straight to the driver failed: %s %s\n", state, message);
    return false;
}

std::string Rate(double in_rate)
{
    char text[32];
    if (in_rate >= 1e6)
        std::snprintf(text, sizeof(text), "%.2f M/s", in_rate / 1e6);
    else
        std::snprintf(text, sizeof(text), "%.1f K/s", in_rate / 1e3);
    return text;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s CONNECTION-STRING [SECONDS [SERVER-PID [QUERY [DRIVER-LIBRARY]]]]\n",
                     argv[0]);
        return 2;
    }
    const std::string connectionString = argv[1];
    const double seconds = (argc > 2) ? std::max(0.1, std::atof(argv[2])) : 1.5;
    const long serverPid = (argc > 3) ? std::atol(argv[3]) : 0;
    const std::string query = ((argc > 4) && ('\0' != argv[4][0])) ? argv[4] : DEFAULT_QUERY;
    const std::string driverLibrary = (argc > 5) ? argv[5] : "";

    SQLHENV environment = SQL_NULL_HENV;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment);
    SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);

    const Figure figures[] = {
        {"cheap pairs, a connection each", Work::TEXT_PAIR, false, 3.5, "0.46-0.55x"},
        {"cheap pairs, numeric answer, a connection each", Work::NUMERIC_PAIR, false, 3.5, "flat (2.1 M/s)"},
        {"cheap pairs, one shared connection", Work::TEXT_PAIR, true, 1.0, "0.20-0.26x"},
        {"SQLGetData cells, a connection each", Work::CELLS, false, 3.5, "1.1-1.3x"},
    };
    const Cores cores = FindCores(serverPid);
    double load = 0;
    getloadavg(&load, 1);
    char where[160] = "the server's cores not known";
    if (cores.m_isServerApart)
        std::snprintf(where, sizeof(where), "the server on %d cores of its own", cores.m_server);
    else if (cores.m_server > 0)
        std::snprintf(where, sizeof(where), "the server sharing them (%d cores in all)", cores.m_own);
    bool isKnown = false;
    const cpu_set_t own = Affinity(0, isKnown);
    std::printf("%d threads against 1, %.1f s per rate, %d cores to run on (%ld online), %s, load average "
                "%.1f at the start\n",
                THREADS, seconds, isKnown ? CPU_COUNT(&own) : -1, sysconf(_SC_NPROCESSORS_ONLN), where, load);
    std::printf("%-48s %12s %12s %7s %8s %6s %9s  %s\n", "figure (all threads together)", "1 thread",
                "4 threads", "ratio", "per CPU", "ideal", "target", "before");
    // A short warm-up: the libraries' pages, the server's first answers.
    for (const Figure& figure : figures)
        Run(environment, connectionString, query, 0, 1, 0.1, figure);

    long failures = 0;
    for (const Figure& figure : figures)
    {
        const Outcome one = Run(environment, connectionString, query, serverPid, 1, seconds, figure);
        const Outcome four = Run(environment, connectionString, query, serverPid, THREADS, seconds, figure);
        const double ratio = (one.m_rate > 0) ? four.m_rate / one.m_rate : 0.0;
        const double perCpu = ((one.m_rate > 0) && (four.m_cpuPerSecond > 0))
                                  ? THREADS * (four.m_rate / four.m_cpuPerSecond) /
                                        (one.m_rate / one.m_cpuPerSecond)
                                  : 0.0;
        double target = figure.m_target;
        std::string note;
        if (Work::CELLS == figure.m_work)
        {
            // One reader's CPU, in this process and in the server: how many such readers the cores hold.
            const double allowed = AllowedReaders(cores, one.m_cpuPerSecond, one.m_serverCpuPerSecond);
            // The rows that 4 threads fetch without reading a cell, against one reader's rows (4 cells a
            // row): how many readers the server and the page fetch could feed.
            const Figure rowsOnly = {"rows only", Work::ROWS, false, 0, ""};
            const Outcome rows = Run(environment, connectionString, query, serverPid, THREADS, seconds, rowsOnly);
            failures += rows.m_failures;
            const double fed = (one.m_rate > 0) ? rows.m_rate / (one.m_rate / 4.0) : 0.0;
            if (allowed < THREADS)
                target = 0.85 * allowed;
            char server[64] = ", the server's not measured";
            char serverAtFour[96] = "";
            if (one.m_serverCpuPerSecond >= 0)
                std::snprintf(server, sizeof(server), ", %.2f in the server", one.m_serverCpuPerSecond);
            if ((four.m_serverCpuPerSecond >= 0) && (four.m_serverProcesses > 1))
                std::snprintf(serverAtFour, sizeof(serverAtFour),
                              ", %.2f in the server's %zu processes (the busiest %.2f)",
                              four.m_serverCpuPerSecond, four.m_serverProcesses, four.m_serverBusiest);
            else if (four.m_serverCpuPerSecond >= 0)
                std::snprintf(serverAtFour, sizeof(serverAtFour), ", %.2f in the server",
                              four.m_serverCpuPerSecond);
            char serverRows[96] = "";
            if ((rows.m_serverCpuPerSecond >= 0) && (rows.m_serverProcesses > 1))
                std::snprintf(serverRows, sizeof(serverRows), ", the server at %.2f CPU (the busiest process %.2f)",
                              rows.m_serverCpuPerSecond, rows.m_serverBusiest);
            else if (rows.m_serverCpuPerSecond >= 0)
                std::snprintf(serverRows, sizeof(serverRows), ", the server at %.2f CPU",
                              rows.m_serverCpuPerSecond);
            // Where the reader threads' time went: a reader that sleeps waits for its pages (or a lock), one
            // that queues waits for a core.
            const auto readers = [](const Outcome& in_outcome)
            {
                char shares[96] = "";
                if (in_outcome.m_readersRunning >= 0)
                    std::snprintf(shares, sizeof(shares), ", the readers %.0f %% on a core, %.0f %% queued for one",
                                  100 * in_outcome.m_readersRunning, 100 * in_outcome.m_readersQueued);
                return std::string(shares);
            };
            // This process's CPU per cell (the driver's, the Driver Manager's and the reading loop's).
            const auto perCell = [](const Outcome& in_outcome)
            { return (in_outcome.m_rate > 0) ? 1e9 * in_outcome.m_cpuPerSecond / in_outcome.m_rate : 0.0; };
            char text[720];
            std::snprintf(text, sizeof(text),
                          "  (one reader: %.2f CPU here%s%s; the cores allow %.2fx; at 4 threads %.2f CPU here%s%s;"
                          " CPU here per cell %.0f ns on 1 thread, %.0f ns on 4;"
                          " 4 threads fetching rows without cells: %s rows, %.2fx one reader's%s)",
                          one.m_cpuPerSecond, server, readers(one).c_str(), allowed, four.m_cpuPerSecond,
                          serverAtFour, readers(four).c_str(), perCell(one), perCell(four),
                          Rate(rows.m_rate).c_str(), fed, serverRows);
            note = text;
        }
        std::printf("%-48s %12s %12s %6.2fx %7.2fx %5.2fx  >= %.2fx  %s%s", figure.m_name,
                    Rate(one.m_rate).c_str(), Rate(four.m_rate).c_str(), ratio, perCpu,
                    static_cast<double>(THREADS), target, figure.m_before, note.c_str());
        if ((one.m_failures > 0) || (four.m_failures > 0))
            std::printf("  FAILED calls: %ld on 1 thread, %ld on 4", one.m_failures, four.m_failures);
        std::printf("\n");
        std::fflush(stdout);
        failures += one.m_failures + four.m_failures;
    }

    // The shared connection without the Driver Manager, which writes its own connection handle on every call.
    DriverCalls calls;
    if (!driverLibrary.empty() && LoadDriver(driverLibrary, calls))
    {
        SQLHENV directEnvironment = SQL_NULL_HENV;
        SQLHDBC directConnection = SQL_NULL_HDBC;
        if (ConnectDirect(calls, connectionString, directEnvironment, directConnection))
        {
            RunDirectShared(calls, directConnection, 1, 0.1);
            const Outcome one = RunDirectShared(calls, directConnection, 1, seconds);
            const Outcome four = RunDirectShared(calls, directConnection, THREADS, seconds);
            const double ratio = (one.m_rate > 0) ? four.m_rate / one.m_rate : 0.0;
            const double perCpu = ((one.m_rate > 0) && (four.m_cpuPerSecond > 0))
                                      ? THREADS * (four.m_rate / four.m_cpuPerSecond) /
                                            (one.m_rate / one.m_cpuPerSecond)
                                      : 0.0;
            std::printf("%-48s %12s %12s %6.2fx %7.2fx %5.2fx  >= %.2fx  %s", "one shared connection, straight to the driver",
                        Rate(one.m_rate).c_str(), Rate(four.m_rate).c_str(), ratio, perCpu,
                        static_cast<double>(THREADS), 1.0, "0.20-0.26x");
            if ((one.m_failures > 0) || (four.m_failures > 0))
                std::printf("  FAILED calls: %ld on 1 thread, %ld on 4", one.m_failures, four.m_failures);
            std::printf("\n");
            failures += one.m_failures + four.m_failures;
            calls.m_disconnect(directConnection);
            calls.m_freeHandle(SQL_HANDLE_DBC, directConnection);
        }
        else
            ++failures;
        calls.m_freeHandle(SQL_HANDLE_ENV, directEnvironment);
    }
    else if (!driverLibrary.empty())
        ++failures;
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    return (failures > 0) ? 1 : 0;
}
