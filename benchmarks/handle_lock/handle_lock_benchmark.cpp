// Readers beside a stream of handle allocations: how long a reader's call waits at worst.
//
// 16 reader threads, each with its own connection and statement, loop SQLGetInfo + SQLGetConnectAttr +
// SQLGetStmtAttr, beside 8 threads that loop SQLAllocHandle and SQLFreeHandle of a statement and of a
// descriptor on connections of their own: every allocation and free writes a handle map, every call of a
// reader looks its handles up. Run through unixODBC and straight to the driver's library. Printed per side:
// the worst time one round of a thread took, the rounds, and the worst count of rounds a reader made in a
// 100 ms window against its best.
//
// The same threads then run on the lock alone, first on the driver's lock (Support::ShardedLock), then on the
// C library's reader/writer lock taken as the driver once did (one pthread_rwlock per thread slot, a reader
// on its own slot's, a writer on every slot's in order): both sides' worst waits, in the same run.
//
// A plain program (not Google Benchmark), bounded in time: usage in main.

#include "Support/PlatformAbstraction/Threading/ThreadShards.h"

#include <sql.h>
#include <sqlext.h>

#include <dlfcn.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr int READERS = 16;
constexpr int WRITERS = 8;

// The ODBC calls the threads make, from unixODBC or from the driver's library.
struct Calls
{
    SQLRETURN (*m_allocHandle)(SQLSMALLINT, SQLHANDLE, SQLHANDLE*) = &SQLAllocHandle;
    SQLRETURN (*m_freeHandle)(SQLSMALLINT, SQLHANDLE) = &SQLFreeHandle;
    SQLRETURN (*m_setEnvAttr)(SQLHENV, SQLINTEGER, SQLPOINTER, SQLINTEGER) = &SQLSetEnvAttr;
    SQLRETURN (*m_driverConnect)
    (SQLHDBC, SQLHWND, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLSMALLINT*,
     SQLUSMALLINT) = &SQLDriverConnect;
    SQLRETURN (*m_disconnect)(SQLHDBC) = &SQLDisconnect;
    SQLRETURN (*m_getInfo)(SQLHDBC, SQLUSMALLINT, SQLPOINTER, SQLSMALLINT, SQLSMALLINT*) = &SQLGetInfo;
    SQLRETURN (*m_getConnectAttr)
    (SQLHDBC, SQLINTEGER, SQLPOINTER, SQLINTEGER, SQLINTEGER*) = &SQLGetConnectAttr;
    SQLRETURN (*m_getStmtAttr)(SQLHSTMT, SQLINTEGER, SQLPOINTER, SQLINTEGER, SQLINTEGER*) = &SQLGetStmtAttr;
};

template <class T> bool Resolve(void* in_library, const char* in_name, T& out_function)
{
    out_function = reinterpret_cast<T>(dlsym(in_library, in_name));
    if (nullptr == out_function)
        std::fprintf(stderr, "the driver's library has no %s\n", in_name);
    return nullptr != out_function;
}

bool LoadDriver(const char* in_path, Calls& out_calls)
{
    void* library = dlopen(in_path, RTLD_NOW | RTLD_LOCAL);
    if (nullptr == library)
    {
        std::fprintf(stderr, "cannot load %s: %s\n", in_path, dlerror());
        return false;
    }
    return Resolve(library, "SQLAllocHandle", out_calls.m_allocHandle) &&
           Resolve(library, "SQLFreeHandle", out_calls.m_freeHandle) &&
           Resolve(library, "SQLSetEnvAttr", out_calls.m_setEnvAttr) &&
           Resolve(library, "SQLDriverConnect", out_calls.m_driverConnect) &&
           Resolve(library, "SQLDisconnect", out_calls.m_disconnect) &&
           Resolve(library, "SQLGetInfo", out_calls.m_getInfo) &&
           Resolve(library, "SQLGetConnectAttr", out_calls.m_getConnectAttr) &&
           Resolve(library, "SQLGetStmtAttr", out_calls.m_getStmtAttr);
}

// What one side of a run measured.
struct Side
{
    double m_worstSeconds = 0;
    long m_rounds = 0;
    long m_failures = 0;
    // The fewest and the most rounds one thread made in a window (readers only).
    long m_fewestInWindow = -1;
    long m_mostInWindow = 0;
};

struct Result
{
    Side m_readers;
    Side m_writers;
};

constexpr auto WINDOW = std::chrono::milliseconds(100);

// Runs in_reader on READERS threads and in_writer on WRITERS threads for in_seconds; each returns false on a
// failed round. Every round is timed.
template <class TReader, class TWriter>
Result Run(double in_seconds, TReader&& in_reader, TWriter&& in_writer)
{
    std::atomic<int> ready{0};
    std::atomic<bool> isStarted{false};
    std::atomic<bool> isOver{false};
    std::mutex mutex;
    Result result;
    const auto loop = [&](bool in_isReader, int in_index)
    {
        Side side;
        ++ready;
        while (!isStarted.load(std::memory_order_acquire))
            std::this_thread::yield();
        Clock::time_point windowStart = Clock::now();
        long inWindow = 0;
        while (!isOver.load(std::memory_order_relaxed))
        {
            const Clock::time_point start = Clock::now();
            const bool isDone = in_isReader ? in_reader(in_index) : in_writer(in_index);
            const Clock::time_point end = Clock::now();
            side.m_worstSeconds =
                std::max(side.m_worstSeconds, std::chrono::duration<double>(end - start).count());
            ++side.m_rounds;
            if (!isDone)
                ++side.m_failures;
            ++inWindow;
            if (end - windowStart >= WINDOW)
            {
                side.m_fewestInWindow =
                    (side.m_fewestInWindow < 0) ? inWindow : std::min(side.m_fewestInWindow, inWindow);
                side.m_mostInWindow = std::max(side.m_mostInWindow, inWindow);
                windowStart = end;
                inWindow = 0;
            }
        }
        std::lock_guard<std::mutex> lock(mutex);
        Side& total = in_isReader ? result.m_readers : result.m_writers;
        total.m_worstSeconds = std::max(total.m_worstSeconds, side.m_worstSeconds);
        total.m_rounds += side.m_rounds;
        total.m_failures += side.m_failures;
        if (side.m_fewestInWindow >= 0)
            total.m_fewestInWindow = (total.m_fewestInWindow < 0)
                                         ? side.m_fewestInWindow
                                         : std::min(total.m_fewestInWindow, side.m_fewestInWindow);
        total.m_mostInWindow = std::max(total.m_mostInWindow, side.m_mostInWindow);
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < READERS; ++i)
        threads.emplace_back(loop, true, i);
    for (int i = 0; i < WRITERS; ++i)
        threads.emplace_back(loop, false, i);
    while (ready.load() < READERS + WRITERS)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    isStarted.store(true, std::memory_order_release);
    std::this_thread::sleep_for(std::chrono::duration<double>(in_seconds));
    isOver.store(true);
    for (std::thread& thread : threads)
        thread.join();
    return result;
}

void Print(const char* in_name, const Result& in_result)
{
    std::printf("%-34s readers: worst wait %8.3f ms, %9ld rounds, %ld failed, per 100 ms window %ld..%ld\n",
                in_name, in_result.m_readers.m_worstSeconds * 1e3, in_result.m_readers.m_rounds,
                in_result.m_readers.m_failures, in_result.m_readers.m_fewestInWindow,
                in_result.m_readers.m_mostInWindow);
    std::printf("%-34s writers: worst wait %8.3f ms, %9ld rounds, %ld failed\n", "",
                in_result.m_writers.m_worstSeconds * 1e3, in_result.m_writers.m_rounds,
                in_result.m_writers.m_failures);
}

SQLCHAR* Text(const char* in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text));
}

// The ODBC run on one side; false when the connections could not be made.
bool RunOdbc(const char* in_name, const Calls& in_calls, const std::string& in_connectionString,
             double in_seconds)
{
    SQLHENV environment = SQL_NULL_HENV;
    in_calls.m_allocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment);
    in_calls.m_setEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    std::vector<SQLHDBC> connections(READERS + WRITERS, SQL_NULL_HDBC);
    std::vector<SQLHSTMT> statements(READERS, SQL_NULL_HSTMT);
    bool isConnected = true;
    for (std::size_t i = 0; i < connections.size(); ++i)
    {
        in_calls.m_allocHandle(SQL_HANDLE_DBC, environment, &connections[i]);
        if (!SQL_SUCCEEDED(in_calls.m_driverConnect(connections[i], nullptr,
                                                    Text(in_connectionString.c_str()), SQL_NTS, nullptr, 0,
                                                    nullptr, SQL_DRIVER_NOPROMPT)))
        {
            std::fprintf(stderr, "%s: connection %zu failed\n", in_name, i);
            isConnected = false;
            break;
        }
        if ((i < statements.size()) &&
            !SQL_SUCCEEDED(in_calls.m_allocHandle(SQL_HANDLE_STMT, connections[i], &statements[i])))
            isConnected = false;
    }
    if (isConnected)
    {
        const Result result = Run(
            in_seconds,
            [&](int in_index)
            {
                SQLCHAR name[128];
                SQLSMALLINT length = 0;
                SQLUINTEGER autocommit = 0;
                SQLULEN rows = 0;
                return SQL_SUCCEEDED(in_calls.m_getInfo(connections[in_index], SQL_DRIVER_NAME, name,
                                                        sizeof(name), &length)) &&
                       SQL_SUCCEEDED(in_calls.m_getConnectAttr(connections[in_index], SQL_ATTR_AUTOCOMMIT,
                                                               &autocommit, sizeof(autocommit), nullptr)) &&
                       SQL_SUCCEEDED(in_calls.m_getStmtAttr(statements[in_index], SQL_ATTR_MAX_ROWS, &rows,
                                                            sizeof(rows), nullptr));
            },
            [&](int in_index)
            {
                SQLHDBC connection = connections[READERS + in_index];
                SQLHANDLE statement = SQL_NULL_HSTMT;
                SQLHANDLE descriptor = SQL_NULL_HDESC;
                bool isDone = SQL_SUCCEEDED(in_calls.m_allocHandle(SQL_HANDLE_STMT, connection, &statement));
                isDone = isDone && SQL_SUCCEEDED(in_calls.m_freeHandle(SQL_HANDLE_STMT, statement));
                isDone =
                    isDone && SQL_SUCCEEDED(in_calls.m_allocHandle(SQL_HANDLE_DESC, connection, &descriptor));
                return isDone && SQL_SUCCEEDED(in_calls.m_freeHandle(SQL_HANDLE_DESC, descriptor));
            });
        Print(in_name, result);
    }
    for (std::size_t i = 0; i < connections.size(); ++i)
    {
        if (SQL_NULL_HDBC == connections[i])
            continue;
        if ((i < statements.size()) && (SQL_NULL_HSTMT != statements[i]))
            in_calls.m_freeHandle(SQL_HANDLE_STMT, statements[i]);
        in_calls.m_disconnect(connections[i]);
        in_calls.m_freeHandle(SQL_HANDLE_DBC, connections[i]);
    }
    in_calls.m_freeHandle(SQL_HANDLE_ENV, environment);
    return isConnected;
}

// The C library's reader/writer lock as the driver once took it: a reader on its thread slot's lock, a writer
// on every slot's, in index order.
class RwlockPerSlot
{
  public:
    RwlockPerSlot()
    {
        for (Slot& slot : m_slots)
            pthread_rwlock_init(&slot.m_lock, nullptr);
    }
    ~RwlockPerSlot()
    {
        for (Slot& slot : m_slots)
            pthread_rwlock_destroy(&slot.m_lock);
    }
    std::size_t lock_shared()
    {
        const std::size_t slot = Velmo::Support::GetThreadSlot();
        pthread_rwlock_rdlock(&m_slots[slot].m_lock);
        return slot;
    }
    void unlock_shared(std::size_t in_slot) { pthread_rwlock_unlock(&m_slots[in_slot].m_lock); }
    void lock()
    {
        for (Slot& slot : m_slots)
            pthread_rwlock_wrlock(&slot.m_lock);
    }
    void unlock()
    {
        for (std::size_t i = Velmo::Support::THREAD_SLOT_COUNT; i > 0; --i)
            pthread_rwlock_unlock(&m_slots[i - 1].m_lock);
    }

  private:
    struct alignas(Velmo::Support::SHARD_ALIGNMENT) Slot
    {
        pthread_rwlock_t m_lock;
    };
    Slot m_slots[Velmo::Support::THREAD_SLOT_COUNT];
};

// The lock alone: readers read a map's worth of values, writers add and remove one.
template <class TLock> void RunLock(const char* in_name, double in_seconds)
{
    TLock lock;
    std::vector<long> values(64, 1);
    const Result result = Run(
        in_seconds,
        [&](int in_index)
        {
            long sum = 0;
            for (int i = 0; i < 3; ++i)
            {
                const std::size_t slot = lock.lock_shared();
                sum += values[static_cast<std::size_t>(in_index + i) % values.size()];
                lock.unlock_shared(slot);
            }
            return sum > 0;
        },
        [&](int)
        {
            for (int i = 0; i < 4; ++i)
            {
                lock.lock();
                values.push_back(1);
                values.pop_back();
                lock.unlock();
            }
            return true;
        });
    Print(in_name, result);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s CONNECTION-STRING|- [SECONDS [DRIVER-LIBRARY]]\n", argv[0]);
        std::fprintf(stderr, "  '-' runs the lock alone; SECONDS per run (default 2)\n");
        return 2;
    }
    const std::string connectionString = argv[1];
    const double seconds = (argc > 2) ? std::max(0.2, std::atof(argv[2])) : 2.0;
    std::printf("%d readers beside %d threads that allocate and free, %.1f s each run\n", READERS, WRITERS,
                seconds);
    int status = 0;
    if ("-" != connectionString)
    {
        if (!RunOdbc("ODBC through unixODBC", Calls(), connectionString, seconds))
            status = 1;
        Calls direct;
        if ((argc > 3) && LoadDriver(argv[3], direct))
        {
            if (!RunOdbc("ODBC straight to the driver", direct, connectionString, seconds))
                status = 1;
        }
    }
    RunLock<Velmo::Support::ShardedLock>("lock alone: Support::ShardedLock", seconds);
    RunLock<RwlockPerSlot>("lock alone: pthread_rwlock per slot", seconds);
    return status;
}
