// What the ODBC benchmark programs share: the check of a call, text for the calls' SQLCHAR arguments, an
// environment and a connection, the C type pyodbc reads a column as, the process's CPU time, a median, and a
// timed window that threads enter together.
#pragma once

#include <sql.h>
#include <sqlext.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace Bench
{
using Clock = std::chrono::steady_clock;

// SQLGetDiagRec's shape: the Driver Manager's, or a driver library's own taken with dlsym.
using GetDiagRecCall = SQLRETURN (*)(SQLSMALLINT, SQLHANDLE, SQLSMALLINT, SQLCHAR*, SQLINTEGER*, SQLCHAR*,
                                     SQLSMALLINT, SQLSMALLINT*);

// The first diagnostic record of a handle as "STATE message".
inline std::string Diagnostic(SQLSMALLINT in_type, SQLHANDLE in_handle,
                              GetDiagRecCall in_getDiagRec = &SQLGetDiagRec)
{
    SQLCHAR state[6] = {0};
    SQLCHAR text[1024] = {0};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    in_getDiagRec(in_type, in_handle, 1, state, &native, text, sizeof(text), &length);
    return std::string(reinterpret_cast<const char*>(state)) + " " + reinterpret_cast<const char*>(text);
}

// Out of line, so that a loop of checked calls carries only the test of the code.
[[gnu::noinline]] inline void ReportFailure(SQLSMALLINT in_type, SQLHANDLE in_handle, const char* in_what,
                                            GetDiagRecCall in_getDiagRec)
{
    std::fprintf(stderr, "%s failed: %s\n", in_what, Diagnostic(in_type, in_handle, in_getDiagRec).c_str());
}

// True when the call succeeded; otherwise its first record goes to standard error.
inline bool Check(SQLRETURN in_code, SQLSMALLINT in_type, SQLHANDLE in_handle, const char* in_what,
                  GetDiagRecCall in_getDiagRec = &SQLGetDiagRec)
{
    if (SQL_SUCCEEDED(in_code))
        return true;
    ReportFailure(in_type, in_handle, in_what, in_getDiagRec);
    return false;
}

// Text for an ODBC call's SQLCHAR* argument, which the call only reads.
inline SQLCHAR* Text(const char* in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text));
}

inline SQLCHAR* Text(const std::string& in_text)
{
    return Text(in_text.c_str());
}

// An environment of the Driver Manager set to ODBC 3.
inline SQLHENV NewEnvironment()
{
    SQLHENV environment = SQL_NULL_HENV;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment);
    SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    return environment;
}

// A connection made with SQLDriverConnect, or SQL_NULL_HDBC when it failed (its record printed, the handle
// freed).
inline SQLHDBC Connect(SQLHENV in_environment, const std::string& in_connectionString)
{
    SQLHDBC connection = SQL_NULL_HDBC;
    SQLAllocHandle(SQL_HANDLE_DBC, in_environment, &connection);
    if (Check(SQLDriverConnect(connection, nullptr, Text(in_connectionString), SQL_NTS, nullptr, 0, nullptr,
                               SQL_DRIVER_NOPROMPT),
              SQL_HANDLE_DBC, connection, "SQLDriverConnect"))
        return connection;
    SQLFreeHandle(SQL_HANDLE_DBC, connection);
    return SQL_NULL_HDBC;
}

inline void Disconnect(SQLHDBC in_connection)
{
    SQLDisconnect(in_connection);
    SQLFreeHandle(SQL_HANDLE_DBC, in_connection);
}

// The C type pyodbc reads a column of the SQL type as (its GetData; unixODBC's trace of pyodbc 4.0.34 over
// this driver shows the same): whole numbers up to INTEGER as SQL_C_LONG, BIGINT as SQL_C_SBIGINT, floating
// point as SQL_C_DOUBLE, BIT as SQL_C_BIT, dates, times and timestamps as SQL_C_TYPE_TIMESTAMP, binary as
// SQL_C_BINARY, narrow text as SQL_C_CHAR (its default decoding), and wide text, decimals (read as text and
// parsed by Python) and the rest as SQL_C_WCHAR.
inline SQLSMALLINT PyodbcType(SQLSMALLINT in_sqlType)
{
    switch (in_sqlType)
    {
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
        return SQL_C_LONG;
    case SQL_BIGINT:
        return SQL_C_SBIGINT;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return SQL_C_DOUBLE;
    case SQL_BIT:
        return SQL_C_BIT;
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TYPE_TIMESTAMP:
        return SQL_C_TYPE_TIMESTAMP;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return SQL_C_BINARY;
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
        return SQL_C_CHAR;
    default:
        return SQL_C_WCHAR;
    }
}

inline double Since(Clock::time_point in_start)
{
    return std::chrono::duration<double>(Clock::now() - in_start).count();
}

// The process's CPU time so far (user and system, all threads), in seconds.
inline double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The median of the values (the upper one of an even count), 0 for none.
inline double Median(std::vector<double> in_values)
{
    if (in_values.empty())
        return 0;
    std::sort(in_values.begin(), in_values.end());
    return in_values[in_values.size() / 2];
}

// A window of time: its wall seconds and the process's CPU seconds over it.
struct Window
{
    double m_wall = 0;
    double m_cpu = 0;

    double CpuPerSecond() const { return (m_wall > 0) ? m_cpu / m_wall : 0.0; }
};

// The process's CPU over in_seconds in which this thread sleeps: what its other threads spend meanwhile.
inline Window Measure(double in_seconds)
{
    const double cpu = ProcessCpuSeconds();
    const Clock::time_point start = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(in_seconds));
    return {Since(start), ProcessCpuSeconds() - cpu};
}

// A window that threads enter together: each thread makes itself ready (connects, fetches its first rows),
// calls WaitForStart() once, then works while IsOpen(). The window opens when every thread is ready, so
// that no thread's set-up falls in it, and closes after the given time.
class TimedWindow
{
  public:
    void WaitForStart()
    {
        ++m_ready;
        while (!m_isStarted.load(std::memory_order_acquire))
            std::this_thread::yield();
    }

    bool IsOpen() const { return !m_isOver.load(std::memory_order_relaxed); }

    // Waits for in_threads ready threads, opens the window for in_seconds and closes it; in_atOpen and
    // in_atClose run right at its two ends (another process's CPU read there, say).
    Window Run(int in_threads, double in_seconds, const std::function<void()>& in_atOpen = {},
               const std::function<void()>& in_atClose = {})
    {
        while (m_ready.load() < in_threads)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (in_atOpen)
            in_atOpen();
        const double cpu = ProcessCpuSeconds();
        const Clock::time_point start = Clock::now();
        m_isStarted.store(true, std::memory_order_release);
        std::this_thread::sleep_for(std::chrono::duration<double>(in_seconds));
        m_isOver.store(true);
        Window window{Since(start), ProcessCpuSeconds() - cpu};
        if (in_atClose)
            in_atClose();
        return window;
    }

  private:
    std::atomic<int> m_ready{0};
    std::atomic<bool> m_isStarted{false};
    std::atomic<bool> m_isOver{false};
};

// Runs in_body(thread index, window) on in_threads threads over one timed window and joins them; the
// window's times. Work that a thread finishes just after the window closes is its own to count or not.
template <class Body>
Window RunInWindow(int in_threads, double in_seconds, Body&& in_body,
                   const std::function<void()>& in_atOpen = {}, const std::function<void()>& in_atClose = {})
{
    TimedWindow window;
    std::vector<std::thread> threads;
    for (int t = 0; t < in_threads; ++t)
        threads.emplace_back([&, t] { in_body(t, window); });
    const Window times = window.Run(in_threads, in_seconds, in_atOpen, in_atClose);
    for (std::thread& thread : threads)
        thread.join();
    return times;
}
} // namespace Bench
