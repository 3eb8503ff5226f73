// The heap a connect leaves behind: CYCLES rounds of SQLDriverConnect + SQLDisconnect on one connection
// handle per connection string, through the ODBC Driver Manager, one thread. Printed per connection string:
// the bytes in use on the heap (mallinfo2's uordblks, every arena) after a warm-up of WARMUP rounds and after
// the rounds, their difference in all and per connect. A round that fails prints its record and stops the
// run. Printed last, for comparison: the same program's figures when every connect asked libodbcinst's
// SQLGetPrivateProfileString for the data source's section (which keeps part of each answer).
// Usage: bench_connect_heap CYCLES CONNECTION-STRING...
//   e.g. bench_connect_heap 10000 "DSN=trino" "DRIVER=Quintaris;Host=127.0.0.1;Port=8080;UID=main"

#include <sql.h>
#include <sqlext.h>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../Common.h"

using Bench::Check;
using Bench::NewEnvironment;
using Bench::Text;

namespace
{
constexpr long WARMUP = 50;

bool Cycle(SQLHDBC in_connection, const std::string& in_connectionString)
{
    SQLCHAR out[1024];
    SQLSMALLINT outLength = 0;
    const SQLRETURN code = SQLDriverConnect(in_connection, nullptr, Text(in_connectionString), SQL_NTS, out,
                                            sizeof(out), &outLength, SQL_DRIVER_NOPROMPT);
    if (!Check(code, SQL_HANDLE_DBC, in_connection, "SQLDriverConnect"))
        return false;
    return Check(SQLDisconnect(in_connection), SQL_HANDLE_DBC, in_connection, "SQLDisconnect");
}

// In-use heap bytes of every arena.
long long InUse()
{
    return static_cast<long long>(mallinfo2().uordblks);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: %s CYCLES CONNECTION-STRING...\n", argv[0]);
        return 2;
    }
    const long cycles = std::atol(argv[1]);
    SQLHENV environment = NewEnvironment();
    int status = 0;
    for (int i = 2; i < argc; ++i)
    {
        const std::string connectionString = argv[i];
        SQLHDBC connection = SQL_NULL_HDBC;
        SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection);
        bool isDone = true;
        for (long round = 0; isDone && (round < WARMUP); ++round)
            isDone = Cycle(connection, connectionString);
        const long long before = InUse();
        const auto start = std::chrono::steady_clock::now();
        for (long round = 0; isDone && (round < cycles); ++round)
            isDone = Cycle(connection, connectionString);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const long long grown = InUse() - before;
        SQLFreeHandle(SQL_HANDLE_DBC, connection);
        if (!isDone)
        {
            status = 1;
            continue;
        }
        std::printf("%-60s %ld connects in %.1f s: in-use heap %lld -> %lld bytes, grown %lld bytes (%.1f a "
                    "connect)\n",
                    connectionString.c_str(), cycles, seconds, before, before + grown, grown,
                    static_cast<double>(grown) / static_cast<double>(cycles));
    }
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    std::printf(
        "before (each connect read odbc.ini through libodbcinst 2.3.11's SQLGetPrivateProfileString; this "
        "program, Release build, 10000 connects, one thread, 2026-12-18):\n"
        "  DSN with 6 keys: grown 1200192 bytes (120.0 a connect); DRIVER=...: grown 2259776 bytes (226.0 a "
        "connect)\n");
    return status;
}
