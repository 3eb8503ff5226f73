// The fetch benchmark: the rows of one query read several ways from the same test server, in one run:
//   download-and-parse floor  one keep-alive libcurl connection downloading the pages, each parsed by
//                             RapidJSON's DOM alone into one reused document, nothing read from it (the least
//                             any client of the protocol does with a DOM; the headline ratios are against
//                             it);
//   SAX floor                 the same download, each page read in situ by RapidJSON's SAX reader, which
//                             hands over every token and builds nothing (only rows and cells are counted);
//   reading floor             the DOM floor with every cell read from the document and folded into the
//                             checksum;
//   driver                    SQLFetch into bound columns through the ODBC Driver Manager and the shipped
//                             driver: a row array of 1,000 bound as natural C types with text as SQL_C_CHAR,
//                             the same with ODBC's default C types (text, described as SQL_WVARCHAR, as
//                             SQL_C_WCHAR), every column as SQL_C_CHAR, and one row per SQLFetch bound both
//                             ways;
//   node                      Trino's Node client (node_fetch.js).
// Every reader but the two parse-only floors folds each cell into one checksum that must agree. Each time is
// the median of several runs; then the peak memory of one fetch by the floors and the row-array driver
// modes, each in a child process of its own, the median of three, as the resident set grows and again with
// the libraries' pages made resident before the fetch. Usage: bench_fetch_rows CONNECTION-STRING SERVER-URL
// SQL [NODE-SCRIPT]
//        bench_fetch_rows --peak READER CONNECTION-STRING SERVER-URL SQL
//            one fetch by READER (dom, sax, natural, default, text) in this process; prints "rows checksum
//            start-up-peak-kB start-kB peak-kB": the peak resident set before the fetch, the resident set
//            when it starts and its peak during it
//        bench_fetch_rows --peak-data READER CONNECTION-STRING SERVER-URL SQL
//            the same with every mapped file (the code of the program and its libraries) made resident
//            before the fetch, so that the growth is the memory the fetch takes
//        bench_fetch_rows --instructions READER CONNECTION-STRING SERVER-URL SQL
//            under valgrind --tool=callgrind --instr-atstart=no (instructions.sh): a warm-up fetch by READER
//            (dom, sax, or a driver mode: natural, default, text, single, single-default; driver is
//            natural), then one more with instrumentation on from its start to its last row; the driver reads
//            nothing from its buffers

#include <curl/curl.h>
// The floors scan with SSE2 where the driver does (its RapidJSON header defines the same), so that the
// yardstick has the same instructions at hand.
#if defined(__SSE2__)
#define RAPIDJSON_SSE2 1
#endif
#include <rapidjson/document.h>
#include <rapidjson/reader.h>
#include <spawn.h>
#include <sql.h>
#include <sqlext.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define FETCH_BENCH_CALLGRIND 1
#endif

#include "../Common.h"

namespace
{
using Bench::Check;
using Bench::Since;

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

// What runs at the two ends of one reader's fetch: at its start (the connection made or the handle set up,
// the bound buffers already written) and after its last row. Nothing while timing; the peak-memory and
// instruction modes set them.
void (*g_atFetchStart)() = nullptr;
void (*g_atFetchEnd)() = nullptr;

void AtFetchStart()
{
    if (nullptr != g_atFetchStart)
        g_atFetchStart();
}

void AtFetchEnd()
{
    if (nullptr != g_atFetchEnd)
        g_atFetchEnd();
}

// ---- driver
// How the driver's columns are bound: as their natural C types with the text columns as SQL_C_CHAR (the one
// case of a straight copy), as ODBC's default C types (the same but the text columns, described as
// SQL_WVARCHAR, as SQL_C_WCHAR, as Windows-born applications, R, nanodbc and DBD::ODBC with Unicode bind
// them), or every column as SQL_C_CHAR.
enum class Binding
{
    Natural,
    Default,
    Text
};

// How the driver's run binds and fetches: the row array size and the binding.
struct DriverMode
{
    const char* m_name;
    const char* m_key; // its name on the command line of the child modes
    SQLULEN m_rows;
    Binding m_binding;
};

const DriverMode DRIVER_MODES[] = {
    {"driver, row array 1000, natural C types, text as SQL_C_CHAR", "natural", 1000, Binding::Natural},
    {"driver, row array 1000, ODBC's default C types", "default", 1000, Binding::Default},
    {"driver, row array 1000, SQL_C_CHAR", "text", 1000, Binding::Text},
    {"driver, one row per SQLFetch, natural C types, text as SQL_C_CHAR", "single", 1, Binding::Natural},
    {"driver, one row per SQLFetch, ODBC's default C types", "single-default", 1, Binding::Default},
};
constexpr std::size_t MODES = sizeof(DRIVER_MODES) / sizeof(DRIVER_MODES[0]);

// The driver's bound buffers: every column for both bindings, each text column wide enough for any value of
// the benchmark's query.
constexpr SQLULEN ROWS = 1000;
constexpr std::size_t TEXT = 64;
struct DriverBuffers
{
    SQLBIGINT m_id[ROWS];
    SQLINTEGER m_int[ROWS];
    double m_double[ROWS];
    char m_amount[ROWS][24];
    char m_name[ROWS][40];
    SQL_DATE_STRUCT m_day[ROWS];
    SQL_TIMESTAMP_STRUCT m_timestamp[ROWS];
    unsigned char m_flag[ROWS];
    char m_note[ROWS][64];
    SQLWCHAR m_wideName[ROWS][40];
    SQLWCHAR m_wideNote[ROWS][64];
    char m_text[9][ROWS][TEXT];
    SQLLEN m_lengths[9][ROWS];
};
DriverBuffers g_buffers;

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

// With in_isFolding every fetched cell is folded into the checksum; without it only the rows are counted.
bool RunDriver(const std::string& in_connection, const std::string& in_sql, const DriverMode& in_mode,
               bool in_isFolding, Outcome& out_outcome)
{
    const SQLHENV environment = Bench::NewEnvironment();
    const SQLHDBC connection = Bench::Connect(environment, in_connection);
    SQLHSTMT statement = SQL_NULL_HSTMT;
    bool ok = (SQL_NULL_HDBC != connection);
    if (ok)
    {
        SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement);
        DriverBuffers& b = g_buffers;
        auto& id = b.m_id;
        auto& intCol = b.m_int;
        auto& dbl = b.m_double;
        auto& amount = b.m_amount;
        auto& name = b.m_name;
        auto& day = b.m_day;
        auto& ts = b.m_timestamp;
        auto& flag = b.m_flag;
        auto& note = b.m_note;
        auto& wideName = b.m_wideName;
        auto& wideNote = b.m_wideNote;
        auto& text = b.m_text;
        auto& lengths = b.m_lengths;
        // Written once before the fetch, so that their pages are resident before it starts.
        std::memset(&b, 0, sizeof(b));
        SQLULEN fetched = 0;
        SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(in_mode.m_rows), 0);
        SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
        AtFetchStart();
        const auto start = std::chrono::steady_clock::now();
        ok = Check(SQLExecDirect(statement, Bench::Text(in_sql), SQL_NTS), SQL_HANDLE_STMT, statement,
                   "SQLExecDirect");
        const bool isText = (Binding::Text == in_mode.m_binding);
        const bool isWide = (Binding::Default == in_mode.m_binding);
        if (isText)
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
            if (isWide)
                SQLBindCol(statement, 5, SQL_C_WCHAR, wideName, sizeof(wideName[0]), lengths[4]);
            else
                SQLBindCol(statement, 5, SQL_C_CHAR, name, sizeof(name[0]), lengths[4]);
            SQLBindCol(statement, 6, SQL_C_TYPE_DATE, day, sizeof(day[0]), lengths[5]);
            SQLBindCol(statement, 7, SQL_C_TYPE_TIMESTAMP, ts, sizeof(ts[0]), lengths[6]);
            SQLBindCol(statement, 8, SQL_C_BIT, flag, sizeof(flag[0]), lengths[7]);
            if (isWide)
                SQLBindCol(statement, 9, SQL_C_WCHAR, wideNote, sizeof(wideNote[0]), lengths[8]);
            else
                SQLBindCol(statement, 9, SQL_C_CHAR, note, sizeof(note[0]), lengths[8]);
        }
        Folder folder;
        while (ok)
        {
            const SQLRETURN code = SQLFetch(statement);
            if (SQL_NO_DATA == code)
                break;
            ok = Check(code, SQL_HANDLE_STMT, statement, "SQLFetch");
            if (!in_isFolding)
            {
                out_outcome.m_rows += static_cast<std::int64_t>(fetched);
                continue;
            }
            for (SQLULEN row = 0; ok && (row < fetched); ++row)
            {
                auto cell = [&](int in_column, auto in_fold)
                {
                    if (SQL_NULL_DATA == lengths[in_column][row])
                        folder.Null();
                    else
                        in_fold();
                };
                if (isText)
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
                    // The text is ASCII: as many code units as bytes of UTF-8.
                    const std::size_t unit = isWide ? sizeof(SQLWCHAR) : 1;
                    cell(4, [&] { folder.Text(static_cast<std::size_t>(lengths[4][row]) / unit); });
                    cell(5, [&] { folder.Date(day[row].year, day[row].month, day[row].day); });
                    cell(6,
                         [&]
                         {
                             folder.Date(ts[row].year, ts[row].month, ts[row].day);
                             folder.TimeOfDay(ts[row].hour, ts[row].minute, ts[row].second,
                                              static_cast<int>(ts[row].fraction / 1000000));
                         });
                    cell(7, [&] { folder.Integer(flag[row] ? 1 : 0); });
                    cell(8, [&] { folder.Text(static_cast<std::size_t>(lengths[8][row]) / unit); });
                }
                ++out_outcome.m_rows;
            }
        }
        out_outcome.m_seconds = Since(start);
        AtFetchEnd();
        out_outcome.m_checksum = folder.m_sum;
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        Bench::Disconnect(connection);
    }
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

// The three floors: each downloads the pages the same way and differs only in what it does with a page.
enum class FloorKind
{
    Dom,     // parsed into one document whose memory pool is reused page after page, nothing read from it
    Reading, // the same, every cell read from the document and folded
    Sax      // read in situ by RapidJSON's SAX reader, every token handed over, nothing built
};

constexpr unsigned PARSE_FLAGS = rapidjson::kParseFullPrecisionFlag | rapidjson::kParseIterativeFlag;

// The SAX floor's handler of one page: it takes every token and keeps only the counts of rows and cells, the
// next URI and whether the page has an error.
struct PageCounter : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, PageCounter>
{
    enum class Member
    {
        Other,
        Data,
        NextUri
    };
    int m_depth = 0;              // the objects and arrays open
    Member m_key = Member::Other; // the last key of the page's object
    bool m_isInData = false;
    bool m_hasError = false;
    bool m_hasNext = false;
    std::int64_t m_rows = 0;
    std::int64_t m_cells = 0;
    std::string* m_nextUri = nullptr;

    // A value: a cell when it is an element of a row of "data".
    bool Default()
    {
        m_cells += (m_isInData && (3 == m_depth)) ? 1 : 0;
        return true;
    }
    bool String(const char* in_text, rapidjson::SizeType in_length, bool)
    {
        if ((1 == m_depth) && (Member::NextUri == m_key))
        {
            m_nextUri->assign(in_text, in_length);
            m_hasNext = true;
        }
        return Default();
    }
    bool Key(const char* in_text, rapidjson::SizeType in_length, bool)
    {
        if (1 == m_depth)
        {
            const std::string_view key(in_text, in_length);
            m_key = ("data" == key) ? Member::Data : (("nextUri" == key) ? Member::NextUri : Member::Other);
            m_hasError = m_hasError || ("error" == key);
        }
        return true;
    }
    bool StartObject()
    {
        Default();
        ++m_depth;
        return true;
    }
    bool EndObject(rapidjson::SizeType)
    {
        --m_depth;
        return true;
    }
    bool StartArray()
    {
        if ((1 == m_depth) && (Member::Data == m_key))
            m_isInData = true;
        else if (m_isInData && (2 == m_depth))
            ++m_rows;
        else
            Default();
        ++m_depth;
        return true;
    }
    bool EndArray(rapidjson::SizeType)
    {
        --m_depth;
        m_isInData = m_isInData && (m_depth > 1);
        return true;
    }
};

// With in_isDriverHeaders each request carries the driver's headers as well, so that the server's work per
// request is the driver's.
bool RunFloor(const std::string& in_server, const std::string& in_sql, FloorKind in_kind,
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
    AtFetchStart();
    const auto start = std::chrono::steady_clock::now();
    std::string url = in_server + "/v1/statement";
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, in_sql.c_str());
    Folder folder;
    bool ok = true;
    bool isPost = true;
    rapidjson::Document document;
    rapidjson::Reader reader;
    while (ok)
    {
        body.clear();
        ok = (CURLE_OK == curl_easy_perform(curl));
        if (!ok)
            break;
        bool hasNext = false;
        if (FloorKind::Sax == in_kind)
        {
            PageCounter counter;
            counter.m_nextUri = &url;
            // In situ: strings are unescaped in the page's own buffer, not copied.
            rapidjson::InsituStringStream input(body.data());
            ok = !reader.Parse<PARSE_FLAGS | rapidjson::kParseInsituFlag>(input, counter).IsError() &&
                 !counter.m_hasError && (counter.m_cells == 9 * counter.m_rows);
            out_outcome.m_rows += counter.m_rows;
            hasNext = counter.m_hasNext;
        }
        else
        {
            // The previous page's value, then its pool: the next parse reuses the document.
            document.SetNull();
            document.GetAllocator().Clear();
            document.Parse<PARSE_FLAGS>(body.data(), body.size());
            ok = !document.HasParseError() && document.IsObject() && !document.HasMember("error");
            const auto data = ok ? document.FindMember("data") : document.MemberEnd();
            if ((data != document.MemberEnd()) && data->value.IsArray() && (FloorKind::Dom == in_kind))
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
            const auto next = ok ? document.FindMember("nextUri") : document.MemberEnd();
            hasNext = (next != document.MemberEnd());
            if (hasNext)
                url = next->value.GetString();
        }
        if (!ok)
        {
            std::fprintf(stderr, "floor: bad page\n");
            break;
        }
        if (!hasNext)
            break;
        if (isPost)
        {
            curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
            isPost = false;
        }
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    }
    out_outcome.m_seconds = Since(start);
    AtFetchEnd();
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

// ---- the timed runs
// A reader's runs: its figure is the median run.
struct Runs
{
    std::vector<Outcome> m_runs;

    Outcome Median() const
    {
        std::vector<Outcome> sorted = m_runs;
        std::sort(sorted.begin(), sorted.end(), Faster);
        return sorted[sorted.size() / 2];
    }
    double Fastest() const { return std::min_element(m_runs.begin(), m_runs.end(), Faster)->m_seconds; }
    double Slowest() const { return std::max_element(m_runs.begin(), m_runs.end(), Faster)->m_seconds; }
    static bool Faster(const Outcome& in_a, const Outcome& in_b) { return in_a.m_seconds < in_b.m_seconds; }
};

constexpr const char* READER_FORMAT = "%-66s %10s %12s\n";

// One reader's row: its median rows per second and that rate over the DOM floor's (the headline); below it
// the runs' times, the rows and the checksum, and the rate over the SAX floor's and over the DOM floor's
// sending the driver's request headers.
void Print(const char* in_name, const Runs& in_runs, const Outcome& in_dom, const Outcome& in_sax,
           const Outcome& in_headers)
{
    const Outcome median = in_runs.Median();
    char rate[32];
    char overFloor[32];
    std::snprintf(rate, sizeof(rate), "%.0f", static_cast<double>(median.m_rows) / median.m_seconds);
    std::snprintf(overFloor, sizeof(overFloor), "%.2fx", in_dom.m_seconds / median.m_seconds);
    std::printf(READER_FORMAT, in_name, rate, overFloor);
    std::printf(
        "    %.3f s (%.3f-%.3f), %lld rows, checksum %lld; x SAX floor %.2f, x DOM floor with the driver's "
        "headers %.2f\n",
        median.m_seconds, in_runs.Fastest(), in_runs.Slowest(), static_cast<long long>(median.m_rows),
        static_cast<long long>(median.m_checksum), in_sax.m_seconds / median.m_seconds,
        in_headers.m_seconds / median.m_seconds);
}

// ---- peak memory
// A field of /proc/self/status in kilobytes ("VmRSS", "VmHWM"), or -1.
long StatusKilobytes(const char* in_field)
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (nullptr == status)
        return -1;
    char line[256];
    long value = -1;
    const std::size_t length = std::strlen(in_field);
    while ((value < 0) && (nullptr != std::fgets(line, sizeof(line), status)))
    {
        if ((0 == std::strncmp(line, in_field, length)) && (':' == line[length]))
            value = std::strtol(line + length + 1, nullptr, 10);
    }
    std::fclose(status);
    return value;
}

// With it, every file mapped (the code and data of the program and its libraries) is made resident before
// the fetch, so that the peak's growth is the memory the fetch takes, not the pages of code it runs first.
bool g_isFilesResident = false;

// Makes every readable file mapping of the process resident (MADV_POPULATE_READ, Linux 5.14).
void MakeFilesResident()
{
#ifndef MADV_POPULATE_READ
    constexpr int MADV_POPULATE_READ = 22;
#endif
    FILE* maps = std::fopen("/proc/self/maps", "r");
    if (nullptr == maps)
        return;
    char line[512];
    bool isRefused = false;
    while (nullptr != std::fgets(line, sizeof(line), maps))
    {
        unsigned long start = 0;
        unsigned long end = 0;
        char permissions[8] = "";
        unsigned long offset = 0;
        char device[16] = "";
        unsigned long inode = 0;
        if ((6 == std::sscanf(line, "%lx-%lx %7s %lx %15s %lu", &start, &end, permissions, &offset, device,
                              &inode)) &&
            (0 != inode) && ('r' == permissions[0]) &&
            (0 != madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_READ)))
            isRefused = true;
    }
    std::fclose(maps);
    if (isRefused)
        std::fprintf(stderr, "peak: a file mapping could not be made resident; its pages count as growth\n");
}

long g_startUpPeakKilobytes = -1;
long g_startKilobytes = -1;
long g_peakKilobytes = -1;

// At the fetch's start the process's peak resident set so far is kept, then reset to its current one
// (writing 5 to /proc/self/clear_refs), so that the peak read at its end is the fetch's own.
void ResetPeak()
{
    g_startUpPeakKilobytes = StatusKilobytes("VmHWM");
    if (g_isFilesResident)
        MakeFilesResident();
    FILE* clear = std::fopen("/proc/self/clear_refs", "w");
    const bool isReset = (nullptr != clear) && (EOF != std::fputs("5", clear));
    if ((nullptr == clear) || (0 != std::fclose(clear)) || !isReset)
        std::fprintf(stderr, "peak: /proc/self/clear_refs cannot reset the peak\n");
    g_startKilobytes = StatusKilobytes("VmRSS");
}

void ReadPeak()
{
    g_peakKilobytes = StatusKilobytes("VmHWM");
}

// Runs one reader once by its key: dom, sax, or a driver mode's key; a driver mode folds its cells only with
// in_isFolding.
bool RunReader(const std::string& in_key, const std::string& in_connection, const std::string& in_server,
               const std::string& in_sql, bool in_isFolding, Outcome& out_outcome)
{
    if ("dom" == in_key)
        return RunFloor(in_server, in_sql, FloorKind::Dom, false, out_outcome);
    if ("sax" == in_key)
        return RunFloor(in_server, in_sql, FloorKind::Sax, false, out_outcome);
    for (const DriverMode& mode : DRIVER_MODES)
    {
        if (in_key == mode.m_key)
            return RunDriver(in_connection, in_sql, mode, in_isFolding, out_outcome);
    }
    std::fprintf(stderr, "unknown reader %s\n", in_key.c_str());
    return false;
}

// A reader's peak memory, measured in a child process of its own.
struct Peak
{
    std::int64_t m_rows = 0;
    long m_startUpPeakKilobytes = 0; // the peak resident set before the fetch
    long m_startKilobytes = 0;       // the resident set when the fetch starts
    long m_peakKilobytes = 0;        // its peak during the fetch

    long Growth() const { return m_peakKilobytes - m_startKilobytes; }
};

bool MeasurePeak(const char* in_key, bool in_isFilesResident, const std::string& in_connection,
                 const std::string& in_server, const std::string& in_sql, Peak& out_peak)
{
    int channel[2];
    if (0 != pipe(channel))
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, channel[0]);
    posix_spawn_file_actions_addclose(&actions, channel[1]);
    std::string self = "/proc/self/exe";
    std::string mode = in_isFilesResident ? "--peak-data" : "--peak";
    std::string key = in_key;
    std::string connection = in_connection;
    std::string server = in_server;
    std::string sql = in_sql;
    char* arguments[] = {self.data(),   mode.data(), key.data(), connection.data(),
                         server.data(), sql.data(),  nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(channel[1]);
    if (0 != spawned)
    {
        close(channel[0]);
        return false;
    }
    FILE* answer = fdopen(channel[0], "r");
    long long rows = 0;
    long long checksum = 0;
    const int read =
        std::fscanf(answer, "%lld %lld %ld %ld %ld", &rows, &checksum, &out_peak.m_startUpPeakKilobytes,
                    &out_peak.m_startKilobytes, &out_peak.m_peakKilobytes);
    std::fclose(answer);
    int status = 0;
    const bool isEnded = (child == waitpid(child, &status, 0));
    out_peak.m_rows = rows;
    return isEnded && (5 == read) && WIFEXITED(status) && (0 == WEXITSTATUS(status)) &&
           (out_peak.m_startKilobytes >= 0) && (out_peak.m_peakKilobytes >= out_peak.m_startKilobytes);
}

// The child of MeasurePeak: one fetch with its peak taken.
int PeakChild(const std::string& in_key, const std::string& in_connection, const std::string& in_server,
              const std::string& in_sql, bool in_isFilesResident)
{
    g_isFilesResident = in_isFilesResident;
    g_atFetchStart = ResetPeak;
    g_atFetchEnd = ReadPeak;
    Outcome outcome;
    if (!RunReader(in_key, in_connection, in_server, in_sql, true, outcome))
        return 1;
    std::printf("%lld %lld %ld %ld %ld\n", static_cast<long long>(outcome.m_rows),
                static_cast<long long>(outcome.m_checksum), g_startUpPeakKilobytes, g_startKilobytes,
                g_peakKilobytes);
    return 0;
}

// ---- instructions
#ifdef FETCH_BENCH_CALLGRIND
void StartInstrumentation()
{
    CALLGRIND_START_INSTRUMENTATION;
}

void StopInstrumentation()
{
    CALLGRIND_STOP_INSTRUMENTATION;
}
#endif

// A warm-up fetch by the reader, then one with callgrind's instrumentation on for the fetch alone. The driver
// binds natural C types in a row array of 1,000 and reads nothing from its buffers, as the floors read
// nothing from their pages.
int InstructionsChild(const std::string& in_key, const std::string& in_connection,
                      const std::string& in_server, const std::string& in_sql)
{
#ifdef FETCH_BENCH_CALLGRIND
    const std::string key = ("driver" == in_key) ? "natural" : in_key;
    Outcome warmUp;
    Outcome counted;
    if (!RunReader(key, in_connection, in_server, in_sql, false, warmUp))
        return 1;
    g_atFetchStart = StartInstrumentation;
    g_atFetchEnd = StopInstrumentation;
    if (!RunReader(key, in_connection, in_server, in_sql, false, counted) ||
        (counted.m_rows != warmUp.m_rows))
        return 1;
    std::printf("rows=%lld\n", static_cast<long long>(counted.m_rows));
    return 0;
#else
    std::fprintf(stderr, "built without valgrind/callgrind.h: no instruction mode\n");
    return 2;
#endif
}
} // namespace

int main(int argc, char** argv)
{
    const std::string first = (argc > 1) ? argv[1] : "";
    const bool isPeak = ("--peak" == first) || ("--peak-data" == first);
    const bool isChild = isPeak || ("--instructions" == first);
    if ((isChild && (argc != 6)) || (!isChild && (argc < 4)))
    {
        std::fprintf(stderr,
                     "usage: %s CONNECTION-STRING SERVER-URL SQL [NODE-SCRIPT]\n"
                     "       %s --peak|--peak-data|--instructions READER CONNECTION-STRING SERVER-URL SQL\n",
                     argv[0], argv[0]);
        return 2;
    }
    curl_global_init(CURL_GLOBAL_DEFAULT);
    if (isChild)
    {
        const int code = isPeak ? PeakChild(argv[2], argv[3], argv[4], argv[5], "--peak-data" == first)
                                : InstructionsChild(argv[2], argv[3], argv[4], argv[5]);
        std::fflush(stdout);
        std::_Exit(code);
    }
    const std::string sql = argv[3];
    Runs domFloor;
    Runs saxFloor;
    Runs headersFloor;
    Runs readFloor;
    Runs driver[MODES];
    Runs node;
    const bool hasNode = (argc > 4);
    // A warm-up run of each (it also fills the server's result cache), then every reader in turn, each figure
    // the median of its runs: one run takes a fraction of a second, where the machine's other work weighs on
    // a single figure.
    constexpr int RUNS = 9;
    bool ok = true;
    for (int run = -1; ok && (run < RUNS); ++run)
    {
        Outcome domRun;
        Outcome saxRun;
        Outcome headersRun;
        Outcome readRun;
        ok = RunFloor(argv[2], sql, FloorKind::Dom, false, domRun) &&
             RunFloor(argv[2], sql, FloorKind::Sax, false, saxRun) &&
             RunFloor(argv[2], sql, FloorKind::Dom, true, headersRun) &&
             RunFloor(argv[2], sql, FloorKind::Reading, false, readRun);
        Outcome driverRuns[MODES];
        for (std::size_t mode = 0; ok && (mode < MODES); ++mode)
            ok = RunDriver(argv[1], sql, DRIVER_MODES[mode], true, driverRuns[mode]);
        Outcome nodeRun;
        if (ok && hasNode)
            ok = RunNode(argv[4], argv[2], sql, nodeRun);
        if (!ok || (run < 0))
            continue;
        // Every run of every reader must give the reading floor's rows, and every folding reader its
        // checksum.
        const bool isFirst = readFloor.m_runs.empty();
        ok = (domRun.m_rows == readRun.m_rows) && (saxRun.m_rows == readRun.m_rows) &&
             (headersRun.m_rows == readRun.m_rows) &&
             (isFirst || (readRun.m_checksum == readFloor.m_runs.front().m_checksum));
        for (std::size_t mode = 0; mode < MODES; ++mode)
        {
            if ((driverRuns[mode].m_rows != readRun.m_rows) ||
                (driverRuns[mode].m_checksum != readRun.m_checksum))
            {
                std::fprintf(stderr, "%s: rows %lld checksum %lld, the reading floor's %lld %lld\n",
                             DRIVER_MODES[mode].m_name, static_cast<long long>(driverRuns[mode].m_rows),
                             static_cast<long long>(driverRuns[mode].m_checksum),
                             static_cast<long long>(readRun.m_rows),
                             static_cast<long long>(readRun.m_checksum));
                ok = false;
            }
            driver[mode].m_runs.push_back(driverRuns[mode]);
        }
        domFloor.m_runs.push_back(domRun);
        saxFloor.m_runs.push_back(saxRun);
        headersFloor.m_runs.push_back(headersRun);
        readFloor.m_runs.push_back(readRun);
        if (hasNode)
            node.m_runs.push_back(nodeRun);
    }
    if (!ok)
        std::_Exit(1);
    std::printf(
        "every reader: the median of %d runs after a warm-up, taken in turn; \"x\": its rows per second over "
        "a floor's\n",
        RUNS);
    std::printf(READER_FORMAT, "reader", "rows/s", "x DOM floor");
    const Outcome dom = domFloor.Median();
    const Outcome sax = saxFloor.Median();
    const Outcome headers = headersFloor.Median();
    Print("download-and-parse floor (DOM)", domFloor, dom, sax, headers);
    Print("download-and-parse floor (SAX)", saxFloor, dom, sax, headers);
    Print("download-and-parse floor, the driver's headers", headersFloor, dom, sax, headers);
    Print("reading floor", readFloor, dom, sax, headers);
    for (std::size_t mode = 0; mode < MODES; ++mode)
        Print(DRIVER_MODES[mode].m_name, driver[mode], dom, sax, headers);
    if (hasNode)
        Print("node", node, dom, sax, headers);
    const Outcome read = readFloor.Median();
    bool agree = true;
    for (const Outcome& run : node.m_runs)
        agree = agree && (run.m_rows == read.m_rows) && (run.m_checksum == read.m_checksum);
    std::printf("checksums %s\n", agree ? "agree" : "DIFFER");

    // One fetch by each reader in a process of its own, three times, the median by growth: the resident set
    // when the fetch starts (libraries loaded, connection made, bound buffers written), the growth of its
    // peak during the fetch, and the process's peak over its whole life. Then three more with the mapped
    // files made resident before the fetch: the growth without the pages of code the fetch runs for the first
    // time, which are the library's, shared and given back under pressure, not the fetch's memory.
    constexpr int PEAK_RUNS = 3;
    std::printf("\npeak memory of one fetch, each reader in a process of its own, the median of %d\n",
                PEAK_RUNS);
    std::printf(
        "    growth: of the resident set's peak during the fetch; with the libraries' pages resident before "
        "it: the memory the fetch takes\n");
    std::printf("%-66s %10s %15s\n", "reader", "growth MiB", "growth / DOM's");
    const char* const peakKeys[] = {"dom", "sax", "natural", "default", "text"};
    const char* const peakNames[] = {"download-and-parse floor (DOM)", "download-and-parse floor (SAX)",
                                     DRIVER_MODES[0].m_name, DRIVER_MODES[1].m_name, DRIVER_MODES[2].m_name};
    constexpr std::size_t PEAK_READERS = sizeof(peakKeys) / sizeof(peakKeys[0]);
    // The median of PEAK_RUNS children by growth.
    const auto medianPeak = [&](const char* in_key, bool in_isFilesResident, Peak& out_peak)
    {
        Peak peaks[PEAK_RUNS];
        for (Peak& peak : peaks)
        {
            if (!MeasurePeak(in_key, in_isFilesResident, argv[1], argv[2], sql, peak) ||
                (peak.m_rows != read.m_rows))
                return false;
        }
        std::sort(std::begin(peaks), std::end(peaks),
                  [](const Peak& in_a, const Peak& in_b) { return in_a.Growth() < in_b.Growth(); });
        out_peak = peaks[PEAK_RUNS / 2];
        return true;
    };
    Peak domPeak;
    for (std::size_t reader = 0; ok && (reader < PEAK_READERS); ++reader)
    {
        Peak peak;
        Peak dataPeak;
        ok = medianPeak(peakKeys[reader], false, peak) && medianPeak(peakKeys[reader], true, dataPeak);
        if (!ok)
        {
            std::fprintf(stderr, "%s: no peak memory\n", peakNames[reader]);
            break;
        }
        if (0 == reader)
            domPeak = peak;
        const long growth = peak.Growth();
        const long domGrowth = domPeak.Growth();
        std::printf("%-66s %10.2f %14.2fx\n", peakNames[reader], growth / 1024.0,
                    (domGrowth > 0) ? static_cast<double>(growth) / domGrowth : 0.0);
        std::printf(
            "    %lld rows; %.1f MiB at the start; %.2f MiB growth with the libraries' pages resident; "
            "the process's peak %.1f MiB\n",
            static_cast<long long>(peak.m_rows), peak.m_startKilobytes / 1024.0, dataPeak.Growth() / 1024.0,
            std::max(peak.m_startUpPeakKilobytes, peak.m_peakKilobytes) / 1024.0);
    }
    std::fflush(stdout);
    // No curl_global_cleanup: the driver library, which uses libcurl too, may still be loaded. Ends without
    // the libraries' exit handlers: with the sanitizer build of the driver loaded, a handler of a TLS library
    // below libcurl was seen to wait forever on the C library's locale lock at exit.
    std::_Exit((agree && ok) ? 0 : 1);
}
