// Threads sharing one connection beside threads each with a connection of its own, in one run, through the
// ODBC Driver Manager and the shipped driver, against a server that answers every statement after a delay
// (scripts/main.sh starts the test server with --statement-delay 0.05, as a coordinator's latency).
// Each case runs THREADS threads for SECONDS; a round of a thread is
//   SQLExecDirect     SQLExecDirect, SQLFetch to the end, SQLFreeStmt(SQL_CLOSE)
//   SQLPrepare        SQLPrepare, SQLExecute, SQLFetch to the end, SQLFreeStmt(SQL_CLOSE)
// on a statement of its own, with autocommit on, or in manual-commit mode: there every round of a connection
// runs in one transaction, which SQLEndTran(SQL_COMMIT) ends after the window (its time is part of the
// case's time; the ends of separate connections run side by side). A commit beside the rounds would close the
// cursors of the other threads of a shared connection (the driver closes cursors at a commit), so the ends
// come when the rounds are done. Printed: rounds per second with the shared connection, with separate
// connections, and shared over separate. Usage: bench_shared_connection CONNECTION-STRING [THREADS [SECONDS]]

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../Common.h"

namespace
{
using Bench::Check;
using Bench::Clock;
using Bench::Text;

constexpr const char* QUERY = "SELECT n, name FROM memory.default.numbers WHERE n < 5";

struct Case
{
    const char* m_name;
    bool m_isPrepared;
    bool m_isManualCommit;
};

struct Outcome
{
    double m_rate = 0;
    long m_rounds = 0;
    long m_failures = 0;
    double m_endSeconds = 0;
};

// One round on in_statement; false when a call failed (its record is printed once per case).
bool Round(SQLHSTMT in_statement, bool in_isPrepared, std::once_flag& io_report)
{
    const auto check = [&](SQLRETURN in_code, const char* in_what)
    {
        if (SQL_SUCCEEDED(in_code))
            return true;
        std::call_once(io_report, [&] { Check(in_code, SQL_HANDLE_STMT, in_statement, in_what); });
        return false;
    };
    bool isDone = in_isPrepared ? (check(SQLPrepare(in_statement, Text(QUERY), SQL_NTS), "SQLPrepare") &&
                                   check(SQLExecute(in_statement), "SQLExecute"))
                                : check(SQLExecDirect(in_statement, Text(QUERY), SQL_NTS), "SQLExecDirect");
    if (isDone)
    {
        SQLRETURN code = SQL_SUCCESS;
        while (SQL_SUCCEEDED(code = SQLFetch(in_statement)))
        {
        }
        isDone = (SQL_NO_DATA == code) || check(code, "SQLFetch");
    }
    SQLFreeStmt(in_statement, SQL_CLOSE);
    return isDone;
}

// Runs one case: in_threads threads on one connection (in_isShared) or on one connection each, for
// in_seconds; rounds that end after the window are not counted.
Outcome Run(SQLHENV in_environment, const std::string& in_connectionString, int in_threads, double in_seconds,
            bool in_isShared, const Case& in_case)
{
    std::vector<SQLHDBC> connections(in_isShared ? 1 : static_cast<std::size_t>(in_threads), SQL_NULL_HDBC);
    for (SQLHDBC& connection : connections)
    {
        connection = Bench::Connect(in_environment, in_connectionString);
        if (SQL_NULL_HDBC == connection)
            std::exit(1);
        if (in_case.m_isManualCommit &&
            !Check(SQLSetConnectAttr(connection, SQL_ATTR_AUTOCOMMIT,
                                     reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), SQL_IS_UINTEGER),
                   SQL_HANDLE_DBC, connection, "SQLSetConnectAttr(SQL_ATTR_AUTOCOMMIT)"))
            std::exit(1);
    }
    std::vector<SQLHSTMT> statements(static_cast<std::size_t>(in_threads), SQL_NULL_HSTMT);
    for (std::size_t i = 0; i < statements.size(); ++i)
        SQLAllocHandle(SQL_HANDLE_STMT, connections[in_isShared ? 0 : i], &statements[i]);

    std::atomic<long> rounds{0};
    std::atomic<long> failures{0};
    std::once_flag report;
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(in_seconds));
    std::vector<std::thread> threads;
    for (SQLHSTMT statement : statements)
    {
        threads.emplace_back(
            [&, statement]
            {
                while (Clock::now() < deadline)
                {
                    const bool isDone = Round(statement, in_case.m_isPrepared, report);
                    if (!isDone)
                        ++failures;
                    else if (Clock::now() <= deadline)
                        ++rounds;
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();

    Outcome outcome;
    if (in_case.m_isManualCommit)
    {
        // each connection's end on a thread of its own, as each thread of separate connections ends its own
        const Clock::time_point endStart = Clock::now();
        std::vector<std::thread> ends;
        for (SQLHDBC connection : connections)
        {
            ends.emplace_back(
                [&, connection]
                {
                    if (!Check(SQLEndTran(SQL_HANDLE_DBC, connection, SQL_COMMIT), SQL_HANDLE_DBC, connection,
                               "SQLEndTran"))
                        ++failures;
                });
        }
        for (std::thread& end : ends)
            end.join();
        outcome.m_endSeconds = Bench::Since(endStart);
    }
    outcome.m_rounds = rounds.load();
    outcome.m_failures = failures.load();
    outcome.m_rate = static_cast<double>(outcome.m_rounds) / (in_seconds + outcome.m_endSeconds);

    for (SQLHSTMT statement : statements)
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
    for (SQLHDBC connection : connections)
        Bench::Disconnect(connection);
    return outcome;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s CONNECTION-STRING [THREADS [SECONDS]]\n", argv[0]);
        return 2;
    }
    const std::string connectionString = argv[1];
    const int threads = (argc > 2) ? std::max(1, std::atoi(argv[2])) : 8;
    const double seconds = (argc > 3) ? std::atof(argv[3]) : 2.0;

    const SQLHENV environment = Bench::NewEnvironment();

    const Case cases[] = {{"SQLExecDirect + fetch, autocommit", false, false},
                          {"SQLExecDirect + fetch, manual commit", false, true},
                          {"SQLPrepare + SQLExecute + fetch, autocommit", true, false},
                          {"SQLPrepare + SQLExecute + fetch, manual commit", true, true}};
    std::printf("%d threads, %.1f s per case; a round: %s\n", threads, seconds, QUERY);
    std::printf("%-48s %14s %14s %18s\n", "case (rounds per second)", "shared", "separate",
                "shared / separate");
    long failures = 0;
    for (const Case& c : cases)
    {
        const Outcome shared = Run(environment, connectionString, threads, seconds, true, c);
        const Outcome separate = Run(environment, connectionString, threads, seconds, false, c);
        std::printf("%-48s %14.1f %14.1f %17.2fx\n", c.m_name, shared.m_rate, separate.m_rate,
                    (separate.m_rate > 0) ? shared.m_rate / separate.m_rate : 0.0);
        if (c.m_isManualCommit)
            std::printf("    SQLEndTran: %.0f ms shared, %.0f ms separate\n", shared.m_endSeconds * 1000,
                        separate.m_endSeconds * 1000);
        if ((shared.m_failures > 0) || (separate.m_failures > 0))
            std::printf("    FAILED rounds: %ld shared, %ld separate\n", shared.m_failures,
                        separate.m_failures);
        std::fflush(stdout);
        failures += shared.m_failures + separate.m_failures;
    }
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    return (failures > 0) ? 1 : 0;
}
