// The fetch benchmark: the rows of one query read several ways from the same test server, in one run:
//   download-and-parse floor  one keep-alive libcurl connection downloading the pages, each parsed by
//                             RapidJSON alone into one reused document, nothing read from it (the least any
//                             client of the protocol does; the ratios are against it);
//   reading floor             the same, every cell read from the document and folded into the checksum;
//   driver                    SQLFetch into bound columns through the ODBC Driver Manager and the shipped
//                             driver: a row array of 1,000 bound as natural C types, the same bound as
//                             SQL_C_CHAR, and one row per SQLFetch bound as natural C types;
//   node                      Trino's Node client (node_fetch.js).
// Every reader but the download-and-parse floor folds each cell into one checksum that must agree.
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

#include "../OdbcCheck.h"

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
// How the driver's run binds and fetches: the row array size, and whether every column is bound as
// SQL_C_CHAR instead of its natural C type.
struct DriverMode
{
    const char* m_name;
    SQLULEN m_rows;
    bool m_isText;
};

// Reads an integer from text (an optional sign, digits).
std::int64_t ParseInteger(const char* in_text, std::size_t in_length)
{
    std::size_t index = 0;
    const bool negative = (in_length > 0) && ('-' == in_text[0]);
    if (negative)
        ++index;
    std::int64_t value = 0;
    for (; (index < in_length) && (in_text[index] >= '0') && (in_text[index] <= '9'); ++index)
        value = value * 10 + (in_text[index] - '0');
    return negative ? -value : value;
}

// The checksum term of a double written as text: its value times 4, truncated. The values are quarters, so
// the digits with the exponent give the product exactly; read without strtod, whose cost would be the
// client's, not the driver's.
std::int64_t ParseQuarters(const char* in_text, std::size_t in_length)
{
    std::size_t index = 0;
    const bool negative = (in_length > 0) && ('-' == in_text[0]);
    if (negative)
        ++index;
    std::int64_t digits = 0;
    int scale = 0;
    bool isFraction = false;
    for (; index < in_length; ++index)
    {
        const char c = in_text[index];
        if ('.' == c)
            isFraction = true;
        else if ((c >= '0') && (c <= '9'))
        {
            digits = digits * 10 + (c - '0');
            scale -= isFraction ? 1 : 0;
        }
        else
            break;
    }
    if ((index < in_length) && (('e' == in_text[index]) || ('E' == in_text[index])))
        scale += static_cast<int>(ParseInteger(in_text + index + 1, in_length - index - 1));
    digits *= 4;
    for (; scale > 0; --scale)
        digits *= 10;
    for (; scale < 0; ++scale)
        digits /= 10;
    return negative ? -digits : digits;
}

int Digits(const char* in_text, int in_count)
{
    int value = 0;
    for (int i = 0; i < in_count; ++i)
        value = value * 10 + (in_text[i] - '0');
    return value;
}

bool RunDriver(const std::string& in_connection, const std::string& in_sql, const DriverMode& in_mode,
               Outcome& out_outcome)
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
        // The columns bound as SQL_C_CHAR: each wide enough for any value of this query.
        constexpr std::size_t TEXT = 64;
        static char text[9][ROWS][TEXT];
        static SQLLEN lengths[9][ROWS];
        SQLULEN fetched = 0;
        SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(in_mode.m_rows), 0);
        SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
        const auto start = std::chrono::steady_clock::now();
        ok = Check(SQLExecDirect(statement, (SQLCHAR*)in_sql.c_str(), SQL_NTS), SQL_HANDLE_STMT, statement,
                   "SQLExecDirect");
        if (in_mode.m_isText)
        {
            for (SQLUSMALLINT column = 0; column < 9; ++column)
                SQLBindCol(statement, column + 1, SQL_C_CHAR, text[column], TEXT, lengths[column]);
        }
        else
        {
            SQLBindCol(statement, 1, SQL_C_SBIGINT, id, sizeof(id[0]), lengths[0]);
            SQLBindCol(statement, 2, SQL_C_SLONG, intCol, sizeof(intCol[0]), lengths[1]);
            SQLBindCol(statement, 3, SQL_C_DOUBLE, dbl, sizeof(dbl[0]), lengths[2]);
            SQLBindCol(statement, 4, SQL_C_CHAR, amount, sizeof(amount[0]), lengths[3]);
            SQLBindCol(statement, 5, SQL_C_CHAR, name, sizeof(name[0]), lengths[4]);
            SQLBindCol(statement, 6, SQL_C_TYPE_DATE, day, sizeof(day[0]), lengths[5]);
            SQLBindCol(statement, 7, SQL_C_TYPE_TIMESTAMP, ts, sizeof(ts[0]), lengths[6]);
            SQLBindCol(statement, 8, SQL_C_BIT, flag, sizeof(flag[0]), lengths[7]);
            SQLBindCol(statement, 9, SQL_C_CHAR, note, sizeof(note[0]), lengths[8]);
        }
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
                if (in_mode.m_isText)
                {
                    auto at = [&](int in_column) { return text[in_column][row]; };
                    auto length = [&](int in_column)
                    { return static_cast<std::size_t>(lengths[in_column][row]); };
                    cell(0, [&] { folder.Integer(ParseInteger(at(0), length(0))); });
                    cell(1, [&] { folder.Integer(ParseInteger(at(1), length(1))); });
                    cell(2, [&] { folder.m_sum += ParseQuarters(at(2), length(2)); });
                    cell(3, [&] { folder.DecimalText(at(3), length(3)); });
                    cell(4, [&] { folder.Text(length(4)); });
                    cell(5,
                         [&] { folder.Date(Digits(at(5), 4), Digits(at(5) + 5, 2), Digits(at(5) + 8, 2)); });
                    cell(6,
                         [&]
                         {
                             // A zero fraction is not written.
                             const char* value = at(6);
                             folder.Date(Digits(value, 4), Digits(value + 5, 2), Digits(value + 8, 2));
                             folder.TimeOfDay(Digits(value + 11, 2), Digits(value + 14, 2),
                                              Digits(value + 17, 2),
                                              (length(6) > 20) ? Digits(value + 20, 3) : 0);
                         });
                    cell(7, [&] { folder.Integer(ParseInteger(at(7), length(7))); });
                    cell(8, [&] { folder.Text(length(8)); });
                }
                else
                {
                    cell(0, [&] { folder.Integer(id[row]); });
                    cell(1, [&] { folder.Integer(intCol[row]); });
                    cell(2, [&] { folder.Double(dbl[row]); });
                    cell(3,
                         [&] { folder.DecimalText(amount[row], static_cast<std::size_t>(lengths[3][row])); });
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
                }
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

// The request headers the driver sends with every request of a query under the benchmark's data source.
constexpr const char* DRIVER_HEADERS[] = {"User-Agent: Quintaris ODBC (2.1.10.1014;x86_64)/Linux",
                                          "Content-Type: */*",
                                          "Accept: application/json, text/html",
                                          "X-Trino-Source: quintaris-odbc",
                                          "X-Trino-Catalog: ",
                                          "X-Trino-Schema: ",
                                          "X-Trino-Time-Zone: Etc/UTC",
                                          "X-Trino-Transaction-Id: NONE",
                                          "X-Trino-Client-Capabilities: PARAMETRIC_DATETIME"};

// With in_isReading every cell is read and folded (the reading floor); without it each page is only parsed,
// into one document whose memory pool is reused page after page, and nothing but the row count and the next
// URI is taken from it (the download-and-parse floor). With in_isDriverHeaders each request carries the
// driver's headers as well, so that the server's work per request is the driver's.
bool RunFloor(const std::string& in_server, const std::string& in_sql, bool in_isReading,
              bool in_isDriverHeaders, Outcome& out_outcome)
{
    CURL* curl = curl_easy_init();
    std::string body;
    curl_slist* headers = curl_slist_append(nullptr, "X-Trino-User: bench");
    if (in_isDriverHeaders)
    {
        for (const char* header : DRIVER_HEADERS)
            headers = curl_slist_append(headers, header);
    }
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
    rapidjson::Document document;
    while (ok)
    {
        body.clear();
        ok = (CURLE_OK == curl_easy_perform(curl));
        if (!ok)
            break;
        // The previous page's value, then its pool: the next parse reuses the document.
        document.SetNull();
        document.GetAllocator().Clear();
        document.Parse<rapidjson::kParseFullPrecisionFlag | rapidjson::kParseIterativeFlag>(body.data(),
                                                                                            body.size());
        if (document.HasParseError() || !document.IsObject() || document.HasMember("error"))
        {
            std::fprintf(stderr, "floor: bad page\n");
            ok = false;
            break;
        }
        const auto data = document.FindMember("data");
        if ((data != document.MemberEnd()) && data->value.IsArray() && !in_isReading)
            out_outcome.m_rows += data->value.Size();
        else if ((data != document.MemberEnd()) && data->value.IsArray())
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

// One reader's line: its ratio against the download-and-parse floor (the headline) and against the same floor
// sending the driver's request headers.
void Print(const char* in_name, const Outcome& in_outcome, const Outcome& in_floor,
           const Outcome& in_headersFloor)
{
    std::printf("%-47s rows=%lld checksum=%lld seconds=%.3f rows/s=%.0f ratio=%.2f ratio-with-headers=%.2f\n",
                in_name, static_cast<long long>(in_outcome.m_rows),
                static_cast<long long>(in_outcome.m_checksum), in_outcome.m_seconds,
                static_cast<double>(in_outcome.m_rows) / in_outcome.m_seconds,
                in_floor.m_seconds / in_outcome.m_seconds, in_headersFloor.m_seconds / in_outcome.m_seconds);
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
    const DriverMode modes[] = {
        {"driver, row array 1000, natural C types", 1000, false},
        {"driver, row array 1000, SQL_C_CHAR", 1000, true},
        {"driver, one row per SQLFetch, natural C types", 1, false},
    };
    constexpr std::size_t MODES = sizeof(modes) / sizeof(modes[0]);
    Outcome parseFloor;
    Outcome headersFloor;
    Outcome readFloor;
    Outcome driver[MODES];
    Outcome node;
    // A warm-up run of each (it also fills the server's result cache), then every reader in turn, each
    // figure the best of its runs: one run takes a fraction of a second, where the machine's other work
    // weighs on a single figure.
    constexpr int RUNS = 3;
    auto keepBest = [](const Outcome& in_run, int in_index, Outcome& io_best)
    {
        if ((0 == in_index) || (in_run.m_seconds < io_best.m_seconds))
            io_best = in_run;
    };
    bool ok = true;
    for (int run = -1; ok && (run < RUNS); ++run)
    {
        Outcome parseRun;
        Outcome headersRun;
        Outcome readRun;
        ok = RunFloor(argv[2], sql, false, false, parseRun) &&
             RunFloor(argv[2], sql, false, true, headersRun) && RunFloor(argv[2], sql, true, false, readRun);
        Outcome driverRuns[MODES];
        for (std::size_t mode = 0; ok && (mode < MODES); ++mode)
            ok = RunDriver(argv[1], sql, modes[mode], driverRuns[mode]);
        if (!ok || (run < 0))
            continue;
        keepBest(parseRun, run, parseFloor);
        keepBest(headersRun, run, headersFloor);
        keepBest(readRun, run, readFloor);
        for (std::size_t mode = 0; mode < MODES; ++mode)
        {
            keepBest(driverRuns[mode], run, driver[mode]);
            // Every run of every driver mode must give the reading floor's rows and checksum.
            if ((driverRuns[mode].m_rows != readRun.m_rows) ||
                (driverRuns[mode].m_checksum != readRun.m_checksum))
            {
                std::fprintf(stderr, "%s: rows %lld checksum %lld, the reading floor's %lld %lld\n",
                             modes[mode].m_name, static_cast<long long>(driverRuns[mode].m_rows),
                             static_cast<long long>(driverRuns[mode].m_checksum),
                             static_cast<long long>(readRun.m_rows),
                             static_cast<long long>(readRun.m_checksum));
                ok = false;
            }
        }
        ok = ok && (parseRun.m_rows == readRun.m_rows) && (headersRun.m_rows == readRun.m_rows) &&
             (readRun.m_checksum == readFloor.m_checksum);
    }
    const bool hasNode = ok && (argc > 4);
    if (hasNode)
        ok = RunNode(argv[4], argv[2], sql, node);
    // No curl_global_cleanup: the driver library, which uses libcurl too, may still be loaded.
    if (!ok)
        return 1;
    std::printf("every reader: the best of %d runs after a warm-up, taken in turn; ratios against the "
                "download-and-parse floor\n",
                RUNS);
    Print("download-and-parse floor", parseFloor, parseFloor, headersFloor);
    Print("download-and-parse floor, the driver's headers", headersFloor, parseFloor, headersFloor);
    Print("reading floor", readFloor, parseFloor, headersFloor);
    for (std::size_t mode = 0; mode < MODES; ++mode)
        Print(modes[mode].m_name, driver[mode], parseFloor, headersFloor);
    if (hasNode)
        Print("node", node, parseFloor, headersFloor);
    const bool agree =
        !hasNode || ((node.m_rows == readFloor.m_rows) && (node.m_checksum == readFloor.m_checksum));
    std::printf("checksums %s\n", agree ? "agree" : "DIFFER");
    std::fflush(stdout);
    // Ends without the libraries' exit handlers: with the sanitizer build of the driver loaded, a handler of
    // a TLS library below libcurl was seen to wait forever on the C library's locale lock at exit.
    std::_Exit(agree ? 0 : 1);
}
