// How the driver's per-call work scales with threads: each figure measured on 1 thread and on 4 threads
// against the test server, in several rounds taken in turn (every figure once per round), each printed as
// the median of its rounds:
//   cheap pairs, a connection each       SQLGetInfo(SQL_DRIVER_NAME) +
//                                        SQLGetConnectAttr(SQL_ATTR_AUTOCOMMIT), each thread on a connection
//                                        of its own
//   cheap pairs, numeric answer          SQLGetInfo(SQL_TXN_CAPABLE) +
//                                        SQLGetConnectAttr(SQL_ATTR_AUTOCOMMIT): no text converted, only the
//                                        calls' own path
//   cheap pairs, one shared connection   the first pair, every thread on one connection handle: through
//                                        unixODBC, through unixODBC to a driver that does nothing
//                                        (--nothing), and straight to the driver's library (--driver-library:
//                                        the Driver Manager's own work on the handle left out)
//   SQLGetData cells, a connection each  SQLFetch, then SQLGetData on every column in turn with the C type
//                                        pyodbc reads its SQL type as, over a large result, each thread on a
//                                        connection and a statement of its own, the query run again when its
//                                        rows run out
// Every call goes through one table of the ODBC calls: the Driver Manager's, or the driver library's own.
// A row gives the rate on 1 thread and on 4 (all threads together), 4 threads' rate over one thread's ("x one
// thread"), the target and the figure measured at the last round of this work; the lines below it the
// rounds' range, the ratio per CPU second (4 x the operations per CPU second of this process at 4 threads
// against those at 1: a shared line or a spinning lock lowers it, a busy machine does not) and what else
// tells the figure apart. The shared handle through unixODBC is printed once more as a share: this driver's
// pairs at 4 threads over the do-nothing driver's on the same kind of handle, in the same round.
// The cells' target comes from the cores alone: 3.5x when this process has a core for each of the 4 readers
// (the cores it may run on, its affinity, less the server's CPU when the server shares them), 0.875 x the
// cores otherwise. Printed beside it: the CPU one reader and 4 readers take here and in the server (the given
// process and its children: a test server started with --workers N serves from N processes, and the busiest
// is printed too), the readers' share of the window on a core and queued for one, CPU per cell, and the rows
// 4 threads fetch without reading a cell against one reader's (below 4x, the server or the page fetch cannot
// feed 4 readers whatever the driver's per-cell work).
// Not a test: it fails only when an ODBC call fails, never on a figure.
// Usage: bench_scaling CONNECTION-STRING [--seconds S] [--rounds N] [--server-pid PID] [--query SQL]
//                      [--driver-library PATH] [--nothing CONNECTION-STRING]

#include <dlfcn.h>
#include <sched.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "../Common.h"

namespace
{
using Bench::Check;
using Bench::Text;

constexpr int THREADS = 4;
constexpr const char* DEFAULT_QUERY = "SELECT * FROM tpch.gen.rows_200000";
// The share of the ideal asked of a figure that scales: 3.5 of 4 readers.
constexpr double TARGET_SHARE = 0.875;

// The ODBC calls this program makes, as members named after them: the Driver Manager's by default, or those
// of a driver's library taken with dlsym (FromLibrary).
#define ODBC_CALLS(X)                                                                                        \
    X(SQLAllocHandle)                                                                                        \
    X(SQLSetEnvAttr)                                                                                         \
    X(SQLDriverConnect)                                                                                      \
    X(SQLGetDiagRec)                                                                                         \
    X(SQLDisconnect)                                                                                         \
    X(SQLFreeHandle)                                                                                         \
    X(SQLGetInfo)                                                                                            \
    X(SQLGetConnectAttr)                                                                                     \
    X(SQLExecDirect)                                                                                         \
    X(SQLNumResultCols)                                                                                      \
    X(SQLDescribeCol)                                                                                        \
    X(SQLFetch)                                                                                              \
    X(SQLGetData)                                                                                            \
    X(SQLCloseCursor)                                                                                        \
    X(SQLFreeStmt)

struct OdbcCalls
{
#define DECLARE_CALL(name) decltype(&::name) name = &::name;
    ODBC_CALLS(DECLARE_CALL)
#undef DECLARE_CALL

    bool Check(SQLRETURN in_code, SQLSMALLINT in_type, SQLHANDLE in_handle, const char* in_what) const
    {
        return Bench::Check(in_code, in_type, in_handle, in_what, SQLGetDiagRec);
    }
};

// The calls of the driver's library itself, or false (the reason printed).
bool FromLibrary(const std::string& in_path, OdbcCalls& out_calls)
{
    void* library = dlopen(in_path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (nullptr == library)
    {
        std::fprintf(stderr, "cannot load %s: %s\n", in_path.c_str(), dlerror());
        return false;
    }
    bool isWhole = true;
#define RESOLVE_CALL(name)                                                                                   \
    out_calls.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name));                             \
    if (nullptr == out_calls.name)                                                                           \
    {                                                                                                        \
        std::fprintf(stderr, "%s has no %s\n", in_path.c_str(), #name);                                      \
        isWhole = false;                                                                                     \
    }
    ODBC_CALLS(RESOLVE_CALL)
#undef RESOLVE_CALL
    return isWhole;
}

// Where a figure's calls go: a call table, its environment and the connection string.
struct Path
{
    OdbcCalls m_calls;
    std::string m_connectionString;
    SQLHENV m_environment = SQL_NULL_HENV;

    bool Open()
    {
        if (!SQL_SUCCEEDED(m_calls.SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_environment)))
            return false;
        m_calls.SQLSetEnvAttr(m_environment, SQL_ATTR_ODBC_VERSION,
                              reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        return true;
    }

    // A connection, or the program ends (the record printed).
    SQLHDBC Connect() const
    {
        SQLHDBC connection = SQL_NULL_HDBC;
        m_calls.SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &connection);
        if (!m_calls.Check(m_calls.SQLDriverConnect(connection, nullptr, Text(m_connectionString), SQL_NTS,
                                                    nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT),
                           SQL_HANDLE_DBC, connection, "SQLDriverConnect"))
            std::exit(1);
        return connection;
    }

    void Disconnect(SQLHDBC in_connection) const
    {
        m_calls.SQLDisconnect(in_connection);
        m_calls.SQLFreeHandle(SQL_HANDLE_DBC, in_connection);
    }
};

enum class Work
{
    TEXT_PAIR,
    NUMERIC_PAIR,
    CELLS,
    ROWS // the cells' query, rows fetched and no cell read: what the server and the page fetch deliver
};

struct Outcome
{
    double m_rate = 0;         // operations per second, all threads together
    double m_cpuPerSecond = 0; // this process's CPU seconds per second of the window
    double m_serverCpuPerSecond = -1;
    double m_serverBusiest = -1; // the busiest of the server's processes, CPU seconds per second
    std::size_t m_serverProcesses = 0;
    // The cells' reader threads over the window, as shares of it (averaged over the threads; negative: not
    // known): on a core, and runnable but waiting for one (a busy machine); the rest asleep (waiting for a
    // page or a lock).
    double m_readersRunning = -1;
    double m_readersQueued = -1;
    long m_cellsPerRow = 0;
    long m_failures = 0;
};

// ---- cores and CPU

// The cores a process may run on (0: this one); out_isKnown false when they cannot be read.
cpu_set_t Affinity(long in_pid, bool& out_isKnown)
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    out_isKnown = (0 == sched_getaffinity(static_cast<pid_t>(in_pid), sizeof(cores), &cores));
    return cores;
}

// Where the readers may run: this process's cores and, when the server's process is known, its cores and
// whether they are apart from this process's.
struct Cores
{
    int m_own = 0;    // this process's cores; with a server that shares them, the cores of both
    int m_server = 0; // the server's cores; 0: not known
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
        cpu_set_t both;
        CPU_OR(&both, &own, &server);
        cores.m_own = CPU_COUNT(&both);
        cores.m_server = cores.m_own;
    }
    return cores;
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

// The CPU seconds of the server's processes: the given one and its children, each by its process id. Empty
// when none can be read.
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

// The server's CPU over a window into out_outcome: all its processes together and the busiest one, per
// second.
void ServerCpuPerSecond(const std::map<long, double>& in_start, const std::map<long, double>& in_end,
                        double in_window, Outcome& out_outcome)
{
    if (in_start.empty() || in_end.empty() || (in_window <= 0))
        return;
    out_outcome.m_serverCpuPerSecond = 0;
    out_outcome.m_serverBusiest = 0;
    for (const auto& [pid, seconds] : in_end)
    {
        const auto start = in_start.find(pid);
        const double used = (seconds - ((in_start.end() == start) ? 0.0 : start->second)) / in_window;
        out_outcome.m_serverCpuPerSecond += used;
        out_outcome.m_serverBusiest = std::max(out_outcome.m_serverBusiest, used);
    }
    out_outcome.m_serverProcesses = in_end.size();
}

// The calling thread's time on a core and its time runnable but waiting for one, in nanoseconds
// (/proc/thread-self/schedstat); false when the kernel does not keep them.
bool OwnSchedulerTimes(long long& out_running, long long& out_queued)
{
    std::ifstream stat("/proc/thread-self/schedstat");
    return static_cast<bool>(stat >> out_running >> out_queued);
}

// ---- the work

// One pair on in_connection; false when a call failed (its record printed once per figure).
bool Pair(const OdbcCalls& in_calls, SQLHDBC in_connection, Work in_work, std::once_flag& io_report)
{
    SQLRETURN code;
    if (Work::TEXT_PAIR == in_work)
    {
        SQLCHAR name[128];
        SQLSMALLINT length = 0;
        code = in_calls.SQLGetInfo(in_connection, SQL_DRIVER_NAME, name, sizeof(name), &length);
    }
    else
    {
        SQLUSMALLINT capable = 0;
        code = in_calls.SQLGetInfo(in_connection, SQL_TXN_CAPABLE, &capable, sizeof(capable), nullptr);
    }
    if (SQL_SUCCEEDED(code))
    {
        SQLUINTEGER autocommit = 0;
        code = in_calls.SQLGetConnectAttr(in_connection, SQL_ATTR_AUTOCOMMIT, &autocommit, sizeof(autocommit),
                                          nullptr);
    }
    if (SQL_SUCCEEDED(code))
        return true;
    std::call_once(io_report, [&] { in_calls.Check(code, SQL_HANDLE_DBC, in_connection, "a cheap pair"); });
    return false;
}

// The C types of the open result's columns, as pyodbc reads them; empty when a call failed.
std::vector<SQLSMALLINT> DescribeColumns(const OdbcCalls& in_calls, SQLHSTMT in_statement)
{
    SQLSMALLINT count = 0;
    if (!in_calls.Check(in_calls.SQLNumResultCols(in_statement, &count), SQL_HANDLE_STMT, in_statement,
                        "SQLNumResultCols"))
        return {};
    std::vector<SQLSMALLINT> types;
    for (SQLUSMALLINT column = 1; column <= count; ++column)
    {
        SQLCHAR name[256];
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT sqlType = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        if (!in_calls.Check(in_calls.SQLDescribeCol(in_statement, column, name, sizeof(name), &nameLength,
                                                    &sqlType, &size, &digits, &nullable),
                            SQL_HANDLE_STMT, in_statement, "SQLDescribeCol"))
            return {};
        types.push_back(Bench::PyodbcType(sqlType));
    }
    return types;
}

// Every cell of the current row, in column order, each with its C type; a long value in as many parts as it
// takes. The number of cells read, or -1.
long ReadRow(const OdbcCalls& in_calls, SQLHSTMT in_statement, const std::vector<SQLSMALLINT>& in_types,
             std::once_flag& io_report)
{
    for (std::size_t i = 0; i < in_types.size(); ++i)
    {
        // pyodbc's buffer: large enough for any fixed-size C type; text and binary come in parts of its size.
        alignas(8) unsigned char value[4096];
        SQLLEN indicator = 0;
        SQLRETURN code;
        while (SQL_SUCCESS_WITH_INFO ==
               (code = in_calls.SQLGetData(in_statement, static_cast<SQLUSMALLINT>(i + 1), in_types[i], value,
                                           sizeof(value), &indicator)))
        {
        }
        if (!SQL_SUCCEEDED(code))
        {
            std::call_once(io_report,
                           [&] { in_calls.Check(code, SQL_HANDLE_STMT, in_statement, "SQLGetData"); });
            return -1;
        }
    }
    return static_cast<long>(in_types.size());
}

// Runs in_threads threads of in_work on in_path until the window ends; the window opens when every thread
// is ready (connected, and for the cells with its first row fetched). With in_isShared every thread uses one
// connection.
Outcome Run(const Path& in_path, Work in_work, bool in_isShared, int in_threads, double in_seconds,
            const std::string& in_query, long in_serverPid)
{
    const OdbcCalls& calls = in_path.m_calls;
    std::vector<SQLHDBC> connections(in_isShared ? 1 : static_cast<std::size_t>(in_threads), SQL_NULL_HDBC);
    for (SQLHDBC& connection : connections)
        connection = in_path.Connect();

    std::atomic<long> operations{0};
    std::atomic<long> failures{0};
    std::atomic<long> cellsPerRow{0};
    std::atomic<long long> readersRunning{0};
    std::atomic<long long> readersQueued{0};
    std::atomic<int> readersTimed{0};
    std::once_flag report;
    const bool isCells = (Work::CELLS == in_work) || (Work::ROWS == in_work);
    const auto pairs = [&](SQLHDBC in_connection, Bench::TimedWindow& io_window)
    {
        long done = 0;
        long failed = 0;
        io_window.WaitForStart();
        while (io_window.IsOpen())
        {
            for (int i = 0; i < 64; ++i)
            {
                if (Pair(calls, in_connection, in_work, report))
                    ++done;
                else
                    ++failed;
            }
        }
        operations += done;
        failures += failed;
    };
    const auto cells = [&](SQLHDBC in_connection, Bench::TimedWindow& io_window)
    {
        long done = 0;
        SQLHSTMT statement = SQL_NULL_HSTMT;
        calls.SQLAllocHandle(SQL_HANDLE_STMT, in_connection, &statement);
        std::vector<SQLSMALLINT> types;
        // Executes the query and fetches its first row, describing its columns as pyodbc does.
        const auto open = [&]
        {
            const SQLRETURN code = calls.SQLExecDirect(statement, Text(in_query), SQL_NTS);
            if (!SQL_SUCCEEDED(code))
            {
                std::call_once(report,
                               [&] { calls.Check(code, SQL_HANDLE_STMT, statement, "SQLExecDirect"); });
                ++failures;
                return false;
            }
            types = DescribeColumns(calls, statement);
            return !types.empty() && SQL_SUCCEEDED(calls.SQLFetch(statement));
        };
        bool isOpen = open();
        cellsPerRow = static_cast<long>(types.size());
        io_window.WaitForStart();
        long long runningStart = 0;
        long long queuedStart = 0;
        const bool isTimed = OwnSchedulerTimes(runningStart, queuedStart);
        while (isOpen && io_window.IsOpen())
        {
            const long read = (Work::ROWS == in_work) ? 1 : ReadRow(calls, statement, types, report);
            if (read < 0)
            {
                ++failures;
                break;
            }
            done += read;
            const SQLRETURN code = calls.SQLFetch(statement);
            if (SQL_NO_DATA == code)
            {
                calls.SQLCloseCursor(statement);
                isOpen = open();
            }
            else if (!calls.Check(code, SQL_HANDLE_STMT, statement, "SQLFetch"))
            {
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
        calls.SQLFreeStmt(statement, SQL_CLOSE);
        calls.SQLFreeHandle(SQL_HANDLE_STMT, statement);
    };

    std::map<long, double> serverStart;
    std::map<long, double> serverEnd;
    const Bench::Window window = Bench::RunInWindow(
        in_threads, in_seconds,
        [&](int in_thread, Bench::TimedWindow& io_window)
        {
            const SQLHDBC connection = connections[in_isShared ? 0 : static_cast<std::size_t>(in_thread)];
            if (isCells)
                cells(connection, io_window);
            else
                pairs(connection, io_window);
        },
        [&] { serverStart = ServerCpuSeconds(in_serverPid); },
        [&] { serverEnd = ServerCpuSeconds(in_serverPid); });

    Outcome outcome;
    // Operations that finish just after the window are few against the window's; they are counted.
    outcome.m_rate = static_cast<double>(operations.load()) / window.m_wall;
    outcome.m_cpuPerSecond = window.CpuPerSecond();
    ServerCpuPerSecond(serverStart, serverEnd, window.m_wall, outcome);
    outcome.m_cellsPerRow = cellsPerRow.load();
    outcome.m_failures = failures.load();
    if (readersTimed.load() > 0)
    {
        const double threadWindow = window.m_wall * readersTimed.load() * 1e9;
        outcome.m_readersRunning = static_cast<double>(readersRunning.load()) / threadWindow;
        outcome.m_readersQueued = static_cast<double>(readersQueued.load()) / threadWindow;
    }
    for (SQLHDBC connection : connections)
        in_path.Disconnect(connection);
    return outcome;
}

// ---- the figures and their rows

struct Figure
{
    const char* m_name;
    Work m_work;
    const Path* m_path; // null: the path was not given, the figure is left out
    bool m_isShared;
    double m_target;      // the ratio asked for (the cells' is computed from the cores); 0: none
    const char* m_before; // at the last round of this work, on the same path
    const char* m_note;   // a detail line of its own, or null
};

// A figure's rounds: the outcomes on 1 and on 4 threads, and for the cells the rows fetched without cells.
struct Rounds
{
    std::vector<Outcome> m_one;
    std::vector<Outcome> m_four;
    std::vector<Outcome> m_rows;

    double Ratio(std::size_t in_round) const
    {
        return (m_one[in_round].m_rate > 0) ? m_four[in_round].m_rate / m_one[in_round].m_rate : 0.0;
    }

    // The round whose ratio is the median: its details stand for the figure.
    std::size_t MedianRound() const
    {
        std::vector<std::size_t> order(m_one.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(),
                  [&](std::size_t a, std::size_t b) { return Ratio(a) < Ratio(b); });
        return order[order.size() / 2];
    }

    static double MedianOf(const std::vector<Outcome>& in_outcomes, double Outcome::*in_field)
    {
        std::vector<double> values;
        for (const Outcome& outcome : in_outcomes)
            values.push_back(outcome.*in_field);
        return Bench::Median(values);
    }

    long Failures() const
    {
        long failures = 0;
        for (const std::vector<Outcome>* outcomes : {&m_one, &m_four, &m_rows})
            for (const Outcome& outcome : *outcomes)
                failures += outcome.m_failures;
        return failures;
    }
};

std::string Rate(double in_rate)
{
    char text[32];
    if (in_rate >= 1e6)
        std::snprintf(text, sizeof(text), "%.2f M/s", in_rate / 1e6);
    else
        std::snprintf(text, sizeof(text), "%.1f K/s", in_rate / 1e3);
    return text;
}

double PerCpu(const Outcome& in_one, const Outcome& in_four)
{
    return ((in_one.m_rate > 0) && (in_one.m_cpuPerSecond > 0) && (in_four.m_cpuPerSecond > 0))
               ? THREADS * (in_four.m_rate / in_four.m_cpuPerSecond) / (in_one.m_rate / in_one.m_cpuPerSecond)
               : 0.0;
}

constexpr const char* ROW_FORMAT = "%-48s %11s %11s %14s %9s  %s\n";

// A figure's row: the median rates and ratio of its rounds, its target and its figure before; then the
// rounds' range and the ratio per CPU on the line below.
void PrintRow(const Figure& in_figure, const Rounds& in_rounds, double in_target)
{
    std::vector<double> ratios;
    std::vector<double> perCpu;
    for (std::size_t i = 0; i < in_rounds.m_one.size(); ++i)
    {
        ratios.push_back(in_rounds.Ratio(i));
        perCpu.push_back(PerCpu(in_rounds.m_one[i], in_rounds.m_four[i]));
    }
    char ratio[32];
    char target[32] = "";
    std::snprintf(ratio, sizeof(ratio), "%.2fx", Bench::Median(ratios));
    if (in_target > 0)
        std::snprintf(target, sizeof(target), ">= %.2fx", in_target);
    std::printf(ROW_FORMAT, in_figure.m_name,
                Rate(Rounds::MedianOf(in_rounds.m_one, &Outcome::m_rate)).c_str(),
                Rate(Rounds::MedianOf(in_rounds.m_four, &Outcome::m_rate)).c_str(), ratio, target,
                in_figure.m_before);
    std::printf("    %zu rounds: %.2f-%.2fx; per CPU %.2fx\n", ratios.size(),
                *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()), Bench::Median(perCpu));
    if (nullptr != in_figure.m_note)
        std::printf("    %s\n", in_figure.m_note);
    if (in_rounds.Failures() > 0)
        std::printf("    FAILED calls: %ld\n", in_rounds.Failures());
}

// The cells' target from the cores: a core for each reader, here, asks 3.5x of 4 readers; fewer cores ask
// that share of what they hold. A server that shares the cores takes its CPU at 4 readers from them.
double CellsTarget(const Cores& in_cores, double in_serverCpuAtFour, double& out_readerCores)
{
    out_readerCores = in_cores.m_own;
    if (!in_cores.m_isServerApart && (in_serverCpuAtFour > 0))
        out_readerCores = std::max(1.0, in_cores.m_own - in_serverCpuAtFour);
    return TARGET_SHARE * std::min<double>(THREADS, out_readerCores);
}

// The cells' details, from their median round.
void PrintCellDetails(const Rounds& in_rounds, const Cores& in_cores, double in_readerCores)
{
    const std::size_t median = in_rounds.MedianRound();
    const Outcome& one = in_rounds.m_one[median];
    const Outcome& four = in_rounds.m_four[median];
    const Outcome& rows = in_rounds.m_rows[median];
    if (in_cores.m_isServerApart)
        std::printf(
            "    the target: %.3f x %d readers, %d cores here for them (the server on %d of its own)\n",
            TARGET_SHARE, THREADS, in_cores.m_own, in_cores.m_server);
    else
        std::printf("    the target: %.3f x %.1f readers' cores (%d cores here%s)\n", TARGET_SHARE,
                    std::min<double>(THREADS, in_readerCores), in_cores.m_own,
                    (in_cores.m_server > 0) ? ", less the server's CPU at 4 readers"
                                            : ", the server's not known");
    std::printf(
        "    %ld cells a row, each column read as pyodbc reads its type; before: 4 of the 9 columns\n",
        one.m_cellsPerRow);
    const auto print = [](const char* in_what, const Outcome& in_outcome)
    {
        std::printf("    %s: CPU %.2f here", in_what, in_outcome.m_cpuPerSecond);
        if (in_outcome.m_serverCpuPerSecond >= 0)
            std::printf(", %.2f in the server (%zu processes, the busiest %.2f)",
                        in_outcome.m_serverCpuPerSecond, in_outcome.m_serverProcesses,
                        in_outcome.m_serverBusiest);
        if (in_outcome.m_readersRunning >= 0)
            std::printf("; %.0f %% on a core, %.0f %% queued", 100 * in_outcome.m_readersRunning,
                        100 * in_outcome.m_readersQueued);
        if (in_outcome.m_rate > 0)
            std::printf("; %.0f ns CPU here a cell", 1e9 * in_outcome.m_cpuPerSecond / in_outcome.m_rate);
        std::printf("\n");
    };
    print("one reader", one);
    print("4 readers", four);
    const double fed = ((one.m_rate > 0) && (one.m_cellsPerRow > 0))
                           ? rows.m_rate / (one.m_rate / static_cast<double>(one.m_cellsPerRow))
                           : 0.0;
    std::printf("    4 threads fetching rows without cells: %s rows, %.2fx one reader's rows",
                Rate(rows.m_rate).c_str(), fed);
    if (rows.m_serverCpuPerSecond >= 0)
        std::printf(", the server at %.2f CPU (the busiest process %.2f)", rows.m_serverCpuPerSecond,
                    rows.m_serverBusiest);
    std::printf("\n");
}

// The shared handle through unixODBC as a share of the do-nothing driver's pairs at 4 threads, round by
// round.
void PrintShareOfNothing(const Rounds& in_driver, const Rounds& in_nothing)
{
    std::vector<double> shares;
    for (std::size_t i = 0; i < in_driver.m_four.size(); ++i)
        if (in_nothing.m_four[i].m_rate > 0)
            shares.push_back(in_driver.m_four[i].m_rate / in_nothing.m_four[i].m_rate);
    if (shares.empty())
        return;
    std::printf("\n");
    std::printf(ROW_FORMAT, "through unixODBC, pairs/s at 4 threads", "this driver", "do-nothing",
                "this / nothing", "target", "before (issue 110 as filed, 8 cores)");
    char share[32];
    std::snprintf(share, sizeof(share), "%.0f %%", 100 * Bench::Median(shares));
    std::printf(ROW_FORMAT, "cheap pairs, one shared connection handle",
                Rate(Rounds::MedianOf(in_driver.m_four, &Outcome::m_rate)).c_str(),
                Rate(Rounds::MedianOf(in_nothing.m_four, &Outcome::m_rate)).c_str(), share, ">= 90 %",
                "79-84 %");
    std::printf(
        "    %zu rounds: %.0f-%.0f %%; SQLite's driver 89-95 %% (issue 110 as filed, the same unixODBC)\n",
        shares.size(), 100 * *std::min_element(shares.begin(), shares.end()),
        100 * *std::max_element(shares.begin(), shares.end()));
}

struct Options
{
    std::string m_connectionString;
    double m_seconds = 0.8;
    int m_rounds = 5;
    long m_serverPid = 0;
    std::string m_query = DEFAULT_QUERY;
    std::string m_driverLibrary;
    std::string m_nothing;
};

bool ParseOptions(int argc, char** argv, Options& out_options)
{
    if (argc < 2)
        return false;
    out_options.m_connectionString = argv[1];
    for (int i = 2; i < argc; i += 2)
    {
        if (i + 1 >= argc)
            return false;
        const std::string name = argv[i];
        const char* value = argv[i + 1];
        if ("--seconds" == name)
            out_options.m_seconds = std::max(0.1, std::atof(value));
        else if ("--rounds" == name)
            out_options.m_rounds = std::max(1, std::atoi(value));
        else if ("--server-pid" == name)
            out_options.m_serverPid = std::atol(value);
        else if ("--query" == name)
            out_options.m_query = value;
        else if ("--driver-library" == name)
            out_options.m_driverLibrary = value;
        else if ("--nothing" == name)
            out_options.m_nothing = value;
        else
            return false;
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options))
    {
        std::fprintf(
            stderr,
            "usage: %s CONNECTION-STRING [--seconds S] [--rounds N] [--server-pid PID] [--query SQL]\n"
            "       [--driver-library PATH] [--nothing CONNECTION-STRING]\n",
            argv[0]);
        return 2;
    }

    Path driverManager{OdbcCalls{}, options.m_connectionString};
    Path nothing{OdbcCalls{}, options.m_nothing};
    Path library{OdbcCalls{}, options.m_connectionString};
    long failures = 0;
    if (!driverManager.Open())
        return 1;
    // A path that was asked for and cannot be opened fails the run; its figures are left out.
    const bool hasNothing = !options.m_nothing.empty() && nothing.Open();
    const bool hasLibrary = !options.m_driverLibrary.empty() &&
                            FromLibrary(options.m_driverLibrary, library.m_calls) && library.Open();
    if (!options.m_nothing.empty() && !hasNothing)
        ++failures;
    if (!options.m_driverLibrary.empty() && !hasLibrary)
        ++failures;

    enum
    {
        TEXT_PAIRS,
        NUMERIC_PAIRS,
        SHARED,
        SHARED_NOTHING,
        SHARED_LIBRARY,
        CELLS,
        FIGURES
    };
    const Figure figures[FIGURES] = {
        {"cheap pairs, a connection each", Work::TEXT_PAIR, &driverManager, false, 3.5, "3.91-3.99x",
         "psqlODBC on one thread: 10.7 M/s (issue 110 as filed, the same unixODBC)"},
        {"cheap pairs, numeric answer, a connection each", Work::NUMERIC_PAIR, &driverManager, false, 3.5,
         "3.54-4.04x", nullptr},
        {"cheap pairs, one shared connection", Work::TEXT_PAIR, &driverManager, true, 0, "0.42-0.52x",
         hasNothing ? "its target is the share of the do-nothing driver's below" : nullptr},
        {"  the same, a do-nothing driver", Work::TEXT_PAIR, hasNothing ? &nothing : nullptr, true, 0, "",
         "issue 110 as filed: 0.09-0.20x"},
        {"  the same, straight to the driver's library", Work::TEXT_PAIR, hasLibrary ? &library : nullptr,
         true, 1.0, "4.35x", nullptr},
        {"SQLGetData cells, a connection each", Work::CELLS, &driverManager, false, 0, "3.89-3.95x", nullptr},
    };

    const Cores cores = FindCores(options.m_serverPid);
    double load = 0;
    getloadavg(&load, 1);
    char where[96] = "the server's cores not known";
    if (cores.m_isServerApart)
        std::snprintf(where, sizeof(where), "the server on %d cores of its own", cores.m_server);
    else if (cores.m_server > 0)
        std::snprintf(where, sizeof(where), "the server sharing them (%d cores in all)", cores.m_own);
    bool isKnown = false;
    const cpu_set_t own = Affinity(0, isKnown);
    std::printf(
        "%d threads against 1, through unixODBC unless said; each figure the median of %d rounds taken in "
        "turn, %.1f s a rate\n",
        THREADS, options.m_rounds, options.m_seconds);
    std::printf("    %d cores to run on (%ld online), %s; load average %.1f at the start\n",
                isKnown ? CPU_COUNT(&own) : -1, sysconf(_SC_NPROCESSORS_ONLN), where, load);
    std::fflush(stdout);

    // A short warm-up: the libraries' pages, the server's first answers.
    for (const Figure& figure : figures)
        if (nullptr != figure.m_path)
            Run(*figure.m_path, figure.m_work, figure.m_isShared, 1, 0.1, options.m_query, 0);

    Rounds rounds[FIGURES];
    for (int round = 0; round < options.m_rounds; ++round)
    {
        for (int f = 0; f < FIGURES; ++f)
        {
            const Figure& figure = figures[f];
            if (nullptr == figure.m_path)
                continue;
            const auto run = [&](Work in_work, int in_threads)
            {
                return Run(*figure.m_path, in_work, figure.m_isShared, in_threads, options.m_seconds,
                           options.m_query, options.m_serverPid);
            };
            rounds[f].m_one.push_back(run(figure.m_work, 1));
            rounds[f].m_four.push_back(run(figure.m_work, THREADS));
            if (Work::CELLS == figure.m_work)
                rounds[f].m_rows.push_back(run(Work::ROWS, THREADS));
        }
    }

    std::printf(ROW_FORMAT, "figure (all threads together)", "1 thread", "4 threads", "x one thread",
                "target", "before (issue 105's close, 8 cores, the same path)");
    for (int f = 0; f < FIGURES; ++f)
    {
        const Figure& figure = figures[f];
        if (nullptr == figure.m_path)
            continue;
        double target = figure.m_target;
        double readerCores = 0;
        if (Work::CELLS == figure.m_work)
            target = CellsTarget(cores, Rounds::MedianOf(rounds[f].m_four, &Outcome::m_serverCpuPerSecond),
                                 readerCores);
        PrintRow(figure, rounds[f], target);
        if (Work::CELLS == figure.m_work)
            PrintCellDetails(rounds[f], cores, readerCores);
        failures += rounds[f].Failures();
    }
    if (hasNothing)
        PrintShareOfNothing(rounds[SHARED], rounds[SHARED_NOTHING]);
    std::fflush(stdout);
    SQLFreeHandle(SQL_HANDLE_ENV, driverManager.m_environment);
    if (hasNothing)
        SQLFreeHandle(SQL_HANDLE_ENV, nothing.m_environment);
    if (hasLibrary)
        library.m_calls.SQLFreeHandle(SQL_HANDLE_ENV, library.m_environment);
    return (failures > 0) ? 1 : 0;
}
