// The fetch benchmark: the rows of one query read three ways from the same test server, each cell folded
// into one checksum that must agree:
//   driver  SQLFetch into bound columns through the ODBC Driver Manager and the shipped driver;
//   floor   one keep-alive libcurl connection downloading the pages, parsed into a RapidJSON DOM by
//           RapidJSON alone, without recursion (the least any client of the protocol does);
//   node    Trino's Node client (node_fetch.js).
// Usage: bench_fetch CONNECTION-STRING SERVER-URL SQL [NODE-SCRIPT]

#include <curl/curl.h>
#include <rapidjson/document.h>
#include <sql.h>
#include <sqlext.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
struct Outcome
{
    std::int64_t m_rows = 0;
    std::int64_t m_checksum = 0;
    double m_seconds = 0;
};

// The checksum of one row's cells, the same in every reader: integers as they are, the double times 4 (its
// values are quarters), the decimal in cents, text by its byte length, the date as yyyymmdd, the timestamp as
// milliseconds of its day, true as 1, and a NULL as 1.
struct Folder
{
    std::int64_t m_sum = 0;
    void Integer(std::int64_t in_value) { m_sum += in_value; }
    void Double(double in_value) { m_sum += static_cast<std::int64_t>(in_value * 4); }
    void DecimalText(const char* in_text, std::size_t in_length)
    {
        std::int64_t cents = 0;
        bool negative = false;
        for (std::size_t i = 0; i < in_length; ++i)
        {
            if ('-' == in_text[i])
                negative = true;
            else if ((in_text[i] >= '0') && (in_text[i] <= '9'))
                cents = cents * 10 + (in_text[i] - '0');
        }
        m_sum += negative ? -cents : cents;
    }
    void Text(std::size_t in_length) { m_sum += static_cast<std::int64_t>(in_length); }
    void Date(int in_year, int in_month, int in_day) { m_sum += in_year * 10000 + in_month * 100 + in_day; }
    void TimeOfDay(int in_hour, int in_minute, int in_second, int in_millisecond)
    {
        m_sum += ((in_hour * 60 + in_minute) * 60 + in_second) * 1000LL + in_millisecond;
    }
    void Null() { m_sum += 1; }
};

double Since(std::chrono::steady_clock::time_point in_start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - in_start).count();
}

// ---- driver
bool Check(SQLRETURN in_code, SQLSMALLINT in_type, SQLHANDLE in_handle, const char* in_what)
{
    if (SQL_SUCCEEDED(in_code))
        return true;
    SQLCHAR state[6] = {0};
    SQLCHAR text[1024] = {0};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    SQLGetDiagRec(in_type, in_handle, 1, state, &native, text, sizeof(text), &length);
    std::fprintf(stderr, "%s failed: %s %s\n", in_what, state, text);
    return false;
}

bool RunDriver(const std::string& in_connection, const std::string& in_sql, Outcome& out_outcome)
{
    constexpr SQLULEN ROWS = 1000;
    SQLHENV environment = SQL_NULL_HENV;
    SQLHDBC connection = SQL_NULL_HDBC;
    SQLHSTMT statement = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment);
    SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection);
    bool ok = Check(SQLDriverConnect(connection, nullptr, (SQLCHAR*)in_connection.c_str(), SQL_NTS, nullptr,
                                     0, nullptr, SQL_DRIVER_NOPROMPT),
                    SQL_HANDLE_DBC, connection, "SQLDriverConnect");
    if (ok)
    {
        SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement);
        static SQLBIGINT id[ROWS];
        static SQLINTEGER intCol[ROWS];
        static double dbl[ROWS];
        static char amount[ROWS][24];
        static char name[ROWS][40];
        static SQL_DATE_STRUCT day[ROWS];
        static SQL_TIMESTAMP_STRUCT ts[ROWS];
        static unsigned char flag[ROWS];
        static char note[ROWS][64];
        static SQLLEN lengths[9][ROWS];
        SQLULEN fetched = 0;
        SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(ROWS), 0);
        SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
        const auto start = std::chrono::steady_clock::now();
        ok = Check(SQLExecDirect(statement, (SQLCHAR*)in_sql.c_str(), SQL_NTS), SQL_HANDLE_STMT, statement,
                   "SQLExecDirect");
        SQLBindCol(statement, 1, SQL_C_SBIGINT, id, sizeof(id[0]), lengths[0]);
        SQLBindCol(statement, 2, SQL_C_SLONG, intCol, sizeof(intCol[0]), lengths[1]);
        SQLBindCol(statement, 3, SQL_C_DOUBLE, dbl, sizeof(dbl[0]), lengths[2]);
        SQLBindCol(statement, 4, SQL_C_CHAR, amount, sizeof(amount[0]), lengths[3]);
        SQLBindCol(statement, 5, SQL_C_CHAR, name, sizeof(name[0]), lengths[4]);
        SQLBindCol(statement, 6, SQL_C_TYPE_DATE, day, sizeof(day[0]), lengths[5]);
        SQLBindCol(statement, 7, SQL_C_TYPE_TIMESTAMP, ts, sizeof(ts[0]), lengths[6]);
        SQLBindCol(statement, 8, SQL_C_BIT, flag, sizeof(flag[0]), lengths[7]);
        SQLBindCol(statement, 9, SQL_C_CHAR, note, sizeof(note[0]), lengths[8]);
        Folder folder;
        while (ok)
        {
            const SQLRETURN code = SQLFetch(statement);
            if (SQL_NO_DATA == code)
                break;
            ok = Check(code, SQL_HANDLE_STMT, statement, "SQLFetch");
            for (SQLULEN row = 0; ok && (row < fetched); ++row)
            {
                auto cell = [&](int in_column, auto in_fold)
                {
                    if (SQL_NULL_DATA == lengths[in_column][row])
                        folder.Null();
                    else
                        in_fold();
                };
                cell(0, [&] { folder.Integer(id[row]); });
                cell(1, [&] { folder.Integer(intCol[row]); });
                cell(2, [&] { folder.Double(dbl[row]); });
                cell(3, [&] { folder.DecimalText(amount[row], static_cast<std::size_t>(lengths[3][row])); });
                cell(4, [&] { folder.Text(static_cast<std::size_t>(lengths[4][row])); });
                cell(5, [&] { folder.Date(day[row].year, day[row].month, day[row].day); });
                cell(6,
                     [&]
                     {
                         folder.Date(ts[row].year, ts[row].month, ts[row].day);
                         folder.TimeOfDay(ts[row].hour, ts[row].minute, ts[row].second,
                                          static_cast<int>(ts[row].fraction / 1000000));
                     });
                cell(7, [&] { folder.Integer(flag[row] ? 1 : 0); });
                cell(8, [&] { folder.Text(static_cast<std::size_t>(lengths[8][row])); });
                ++out_outcome.m_rows;
            }
        }
        out_outcome.m_seconds = Since(start);
        out_outcome.m_checksum = folder.m_sum;
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        SQLDisconnect(connection);
    }
    SQLFreeHandle(SQL_HANDLE_DBC, connection);
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    return ok;
}

// ---- floor
std::size_t Collect(char* in_data, std::size_t in_size, std::size_t in_count, void* io_body)
{
    static_cast<std::string*>(io_body)->append(in_data, in_size * in_count);
    return in_size * in_count;
}

void FoldText(const rapidjson::Value& in_value, Folder& io_folder, int in_kind)
{
    const char* text = in_value.GetString();
    const std::size_t length = in_value.GetStringLength();
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
    switch (in_kind)
    {
    case 3:
        io_folder.DecimalText(text, length);
        break;
    case 5:
        std::sscanf(text, "%d-%d-%d", &year, &month, &day);
        io_folder.Date(year, month, day);
        break;
    case 6:
        std::sscanf(text, "%d-%d-%d %d:%d:%d.%d", &year, &month, &day, &hour, &minute, &second, &millisecond);
        io_folder.Date(year, month, day);
        io_folder.TimeOfDay(hour, minute, second, millisecond);
        break;
    default:
        io_folder.Text(length);
    }
}

bool RunFloor(const std::string& in_server, const std::string& in_sql, Outcome& out_outcome)
{
    CURL* curl = curl_easy_init();
    std::string body;
    curl_slist* headers = curl_slist_append(nullptr, "X-Trino-User: bench");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    const auto start = std::chrono::steady_clock::now();
    std::string url = in_server + "/v1/statement";
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, in_sql.c_str());
    Folder folder;
    bool ok = true;
    bool isPost = true;
    while (ok)
    {
        body.clear();
        ok = (CURLE_OK == curl_easy_perform(curl));
        if (!ok)
            break;
        rapidjson::Document document;
        document.Parse<rapidjson::kParseFullPrecisionFlag | rapidjson::kParseIterativeFlag>(body.data(),
                                                                                            body.size());
        if (document.HasParseError() || !document.IsObject() || document.HasMember("error"))
        {
            std::fprintf(stderr, "floor: bad page\n");
            ok = false;
            break;
        }
        const auto data = document.FindMember("data");
        if ((data != document.MemberEnd()) && data->value.IsArray())
        {
            for (const rapidjson::Value& row : data->value.GetArray())
            {
                for (int column = 0; column < 9; ++column)
                {
                    const rapidjson::Value& cell = row[static_cast<rapidjson::SizeType>(column)];
                    if (cell.IsNull())
                        folder.Null();
                    else if (cell.IsBool())
                        folder.Integer(cell.GetBool() ? 1 : 0);
                    else if (cell.IsString())
                        FoldText(cell, folder, column);
                    else if (2 == column)
                        folder.Double(cell.GetDouble());
                    else
                        folder.Integer(cell.GetInt64());
                }
                ++out_outcome.m_rows;
            }
        }
        const auto next = document.FindMember("nextUri");
        if (next == document.MemberEnd())
            break;
        url = next->value.GetString();
        if (isPost)
        {
            curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
            isPost = false;
        }
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    }
    out_outcome.m_seconds = Since(start);
    out_outcome.m_checksum = folder.m_sum;
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return ok;
}

// ---- node
bool RunNode(const std::string& in_script, const std::string& in_server, const std::string& in_sql,
             Outcome& out_outcome)
{
    const std::string command = "node '" + in_script + "' '" + in_server + "' \"" + in_sql + "\"";
    FILE* pipe = popen(command.c_str(), "r");
    if (nullptr == pipe)
        return false;
    long long rows = 0;
    long long checksum = 0;
    double seconds = 0;
    const int read = std::fscanf(pipe, "%lld %lld %lf", &rows, &checksum, &seconds);
    const int status = pclose(pipe);
    if ((3 != read) || (0 != status))
    {
        std::fprintf(stderr, "node: no result (status %d)\n", status);
        return false;
    }
    out_outcome.m_rows = rows;
    out_outcome.m_checksum = checksum;
    out_outcome.m_seconds = seconds;
    return true;
}

void Print(const char* in_name, const Outcome& in_outcome, const Outcome& in_floor)
{
    std::printf("%-7s rows=%lld checksum=%lld seconds=%.3f rows/s=%.0f vs floor=%.2fx\n", in_name,
                static_cast<long long>(in_outcome.m_rows), static_cast<long long>(in_outcome.m_checksum),
                in_outcome.m_seconds, static_cast<double>(in_outcome.m_rows) / in_outcome.m_seconds,
                in_floor.m_seconds / in_outcome.m_seconds);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
    {
        std::fprintf(stderr, "usage: %s CONNECTION-STRING SERVER-URL SQL [NODE-SCRIPT]\n", argv[0]);
        return 2;
    }
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const std::string sql = argv[3];
    Outcome floor;
    Outcome driver;
    Outcome node;
    // A warm-up run of each (it also fills the server's result cache), then the floor and the driver in turn,
    // each figure the best of its runs: one run takes a fraction of a second, where the machine's other work
    // weighs on a single figure.
    constexpr int RUNS = 7;
    Outcome warmUp;
    bool ok = RunFloor(argv[2], sql, warmUp) && RunDriver(argv[1], sql, warmUp);
    for (int run = 0; ok && (run < RUNS); ++run)
    {
        Outcome floorRun;
        Outcome driverRun;
        ok = RunFloor(argv[2], sql, floorRun) && RunDriver(argv[1], sql, driverRun);
        if (ok && ((0 == run) || (floorRun.m_seconds < floor.m_seconds)))
            floor = floorRun;
        if (ok && ((0 == run) || (driverRun.m_seconds < driver.m_seconds)))
            driver = driverRun;
        // Every run must give the checksum of the runs before it.
        ok = ok && (floorRun.m_checksum == floor.m_checksum) && (driverRun.m_checksum == driver.m_checksum);
    }
    const bool hasNode = ok && (argc > 4);
    if (hasNode)
        ok = RunNode(argv[4], argv[2], sql, node);
    // No curl_global_cleanup: the driver library, which uses libcurl too, may still be loaded.
    if (!ok)
        return 1;
    std::printf("floor and driver: the best of %d runs each, taken in turn\n", RUNS);
    Print("floor", floor, floor);
    Print("driver", driver, floor);
    if (hasNode)
        Print("node", node, floor);
    const bool agree = (driver.m_rows == floor.m_rows) && (driver.m_checksum == floor.m_checksum) &&
                       (!hasNode || ((node.m_rows == floor.m_rows) && (node.m_checksum == floor.m_checksum)));
    std::printf("checksums %s\n", agree ? "agree" : "DIFFER");
    std::fflush(stdout);
    // Ends without the libraries' exit handlers: with the sanitizer build of the driver loaded, a handler of
    // a TLS library below libcurl was seen to wait forever on the C library's locale lock at exit.
    std::_Exit(agree ? 0 : 1);
}
