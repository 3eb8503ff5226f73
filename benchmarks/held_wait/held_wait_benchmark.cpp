// What a request that the server holds costs while it waits, in one run against the test server:
//   driver     N statements, each on a connection of its own, in SQLExecDirect through the ODBC Driver
//              Manager and the shipped driver while the server holds their first page (a Trino coordinator
//              long-polls page requests the same way while a query runs); SQLCancel ends them;
//   yardstick  the same N held page requests, each waited by libcurl's own blocking wait
//              (curl_easy_perform) in a thread of this process; a DELETE of the page ends them;
//   idle       the process with the N connections open and nothing asked, over the same time.
// The figure is the process's CPU time (getrusage: user + system) over a window of waiting, per waiting
// request per second. Beside it, the round trip of a small query (SELECT 1: SQLExecDirect, SQLFetch,
// SQLCloseCursor) in wall time and CPU time, and how long the cancel of the held statements took.
// Usage: bench_held_wait CONNECTION-STRING SERVER-URL [REQUESTS [SECONDS]]

#include <curl/curl.h>
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "../Common.h"

namespace
{
using Bench::Check;
using Bench::Clock;
using Bench::Since;
using Bench::Text;
using Bench::Window;

std::size_t AppendBody(char* in_data, std::size_t in_size, std::size_t in_count, void* io_body)
{
    static_cast<std::string*>(io_body)->append(in_data, in_size * in_count);
    return in_size * in_count;
}

// One request of the test server's HTTP API; the answer body, empty when the transfer failed.
std::string Request(const std::string& in_url, const char* in_method, const std::string& in_body,
                    long* out_status = nullptr)
{
    std::string answer;
    CURL* handle = curl_easy_init();
    curl_slist* headers = curl_slist_append(nullptr, "X-Trino-User: bench");
    headers = curl_slist_append(headers, "Content-Type: application/json");
    curl_easy_setopt(handle, CURLOPT_URL, in_url.c_str());
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_PROXY, "");
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, in_method);
    if (!in_body.empty())
    {
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, in_body.c_str());
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, static_cast<long>(in_body.size()));
    }
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &AppendBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &answer);
    const CURLcode result = curl_easy_perform(handle);
    if (out_status)
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, out_status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(handle);
    return (CURLE_OK == result) ? answer : std::string();
}

// The string member's value in a JSON text (the test server's answers carry no escapes in it).
std::string Member(const std::string& in_json, const std::string& in_name)
{
    const std::string key = "\"" + in_name + "\": \"";
    std::size_t start = in_json.find(key);
    std::size_t skip = key.size();
    if (std::string::npos == start)
    {
        start = in_json.find("\"" + in_name + "\":\"");
        skip = in_name.size() + 4;
    }
    if (std::string::npos == start)
        return std::string();
    const std::size_t end = in_json.find('"', start + skip);
    return in_json.substr(start + skip, end - start - skip);
}

struct Statement
{
    SQLHDBC m_connection = SQL_NULL_HDBC;
    SQLHSTMT m_statement = SQL_NULL_HSTMT;
};

// One row: the CPU per waiting request per second; below it, what it is made of.
void PrintCost(const char* in_name, const Window& in_window, int in_requests)
{
    std::printf("%-10s %9.4f ms CPU per waiting request per second\n", in_name,
                in_window.m_cpu * 1000 / in_window.m_wall / in_requests);
    std::printf("    %.1f ms CPU over %.2f s, %d requests, %.2f %% of a core\n", in_window.m_cpu * 1000,
                in_window.m_wall, in_requests, in_window.m_cpu * 100 / in_window.m_wall);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: %s CONNECTION-STRING SERVER-URL [REQUESTS [SECONDS]]\n", argv[0]);
        return 2;
    }
    const std::string connectionString = argv[1];
    const std::string server = argv[2];
    const int requests = (argc > 3) ? std::atoi(argv[3]) : 50;
    const double seconds = (argc > 4) ? std::atof(argv[4]) : 2.0;
    curl_global_init(CURL_GLOBAL_DEFAULT);

    const SQLHENV environment = Bench::NewEnvironment();
    std::vector<Statement> statements(static_cast<std::size_t>(requests));
    for (Statement& statement : statements)
    {
        statement.m_connection = Bench::Connect(environment, connectionString);
        if (SQL_NULL_HDBC == statement.m_connection)
            return 1;
        SQLAllocHandle(SQL_HANDLE_STMT, statement.m_connection, &statement.m_statement);
    }

    // The round trip of a small query on the first connection, after one to warm up.
    const auto roundTrip = [&](SQLHSTMT in_statement)
    {
        if (!Check(SQLExecDirect(in_statement, Text("SELECT 1"), SQL_NTS), SQL_HANDLE_STMT, in_statement,
                   "SQLExecDirect"))
            std::exit(1);
        while (SQL_SUCCEEDED(SQLFetch(in_statement)))
        {
        }
        SQLCloseCursor(in_statement);
    };
    roundTrip(statements[0].m_statement);
    std::vector<double> trips;
    const double tripCpu = Bench::ProcessCpuSeconds();
    const Clock::time_point tripStart = Clock::now();
    while (trips.size() < 20 || Since(tripStart) < 0.5)
    {
        const Clock::time_point start = Clock::now();
        roundTrip(statements[0].m_statement);
        trips.push_back(Since(start));
    }
    const double tripCpuMs =
        (Bench::ProcessCpuSeconds() - tripCpu) * 1000 / static_cast<double>(trips.size());

    const Window idle = Bench::Measure(seconds);

    // The driver: each statement's first page is held by the server until the query is cancelled.
    Request(server + "/_test/faults", "POST",
            R"({"target": "page", "sql": "held_wait_driver", "delay": 60, "times": )" +
                std::to_string(requests) + "}");
    std::atomic<int> returnedEarly{0};
    std::atomic<bool> isCancelSent{false};
    std::vector<double> cancelSeconds(statements.size());
    std::vector<std::thread> threads;
    Clock::time_point cancelStart;
    for (std::size_t i = 0; i < statements.size(); ++i)
    {
        threads.emplace_back(
            [&, i]
            {
                SQLExecDirect(statements[i].m_statement, Text("SELECT 1 AS held_wait_driver"), SQL_NTS);
                if (!isCancelSent.load())
                    ++returnedEarly;
                cancelSeconds[i] = Since(cancelStart);
            });
    }
    // Every statement has posted and asks for its page before the window starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const Window driver = Bench::Measure(seconds);
    cancelStart = Clock::now();
    isCancelSent.store(true);
    for (Statement& statement : statements)
        SQLCancel(statement.m_statement);
    for (std::thread& thread : threads)
        thread.join();
    threads.clear();

    // The yardstick: the same held pages, each waited by curl_easy_perform.
    Request(server + "/_test/faults", "POST",
            R"({"target": "page", "sql": "held_wait_yardstick", "delay": 60, "times": )" +
                std::to_string(requests) + "}");
    std::vector<std::string> pages(statements.size());
    for (std::string& page : pages)
    {
        page =
            Member(Request(server + "/v1/statement", "POST", "SELECT 1 AS held_wait_yardstick"), "nextUri");
        if (page.empty())
        {
            std::fprintf(stderr, "the yardstick's statement was not accepted\n");
            return 1;
        }
    }
    std::atomic<int> yardstickEarly{0};
    std::atomic<bool> isDeleteSent{false};
    for (const std::string& page : pages)
    {
        threads.emplace_back(
            [&, page]
            {
                Request(page, "GET", std::string());
                if (!isDeleteSent.load())
                    ++yardstickEarly;
            });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const Window yardstick = Bench::Measure(seconds);
    isDeleteSent.store(true);
    for (const std::string& page : pages)
        Request(page, "DELETE", std::string());
    for (std::thread& thread : threads)
        thread.join();

    for (Statement& statement : statements)
    {
        SQLFreeHandle(SQL_HANDLE_STMT, statement.m_statement);
        Bench::Disconnect(statement.m_connection);
    }
    SQLFreeHandle(SQL_HANDLE_ENV, environment);

    std::printf("held requests: %d, each waited %.1f s; process CPU (getrusage) over the window\n", requests,
                seconds);
    PrintCost("driver", driver, requests);
    PrintCost("yardstick", yardstick, requests);
    PrintCost("idle", idle, requests);
    std::printf("round trip of SELECT 1: %.3f ms (median of %zu), %.3f ms CPU each\n",
                Bench::Median(trips) * 1000, trips.size(), tripCpuMs);
    std::printf("driver / yardstick, CPU per second: %.2f\n",
                (driver.m_cpu / driver.m_wall) / std::max(yardstick.m_cpu / yardstick.m_wall, 1e-9));
    std::printf("a waiting request per second costs %.3f round trips' CPU\n",
                driver.m_cpu / driver.m_wall / requests * 1000 / std::max(tripCpuMs, 1e-9));
    std::printf("cancel of %d held statements: the last returned after %.1f ms\n", requests,
                *std::max_element(cancelSeconds.begin(), cancelSeconds.end()) * 1000);
    if (returnedEarly.load() || yardstickEarly.load())
    {
        std::fprintf(stderr, "%d statements and %d yardstick requests ended before the window did\n",
                     returnedEarly.load(), yardstickEarly.load());
        return 1;
    }
    curl_global_cleanup();
    return 0;
}
