// A long varchar read with SQLGetData in pieces through the ODBC Driver Manager and the shipped driver, as
// narrow text (SQL_C_CHAR) and as wide text (SQL_C_WCHAR) side by side: the wide read is the yardstick, and
// each piece of either should cost about the length of the piece, not of the whole value.
// The connection string is VELMO_BENCH_CONNECTION, else "DSN=trino" (scripts/main.sh registers that data
// source on its test server). Only the SQLGetData calls are timed; the query and the fetch are not.

#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "../Common.h"
#include "../RatioReporter.h"

namespace
{
constexpr std::size_t VALUE_LENGTH = 1000000;

// One connection for the whole program, made on first use.
class Connection
{
  public:
    static Connection& Get()
    {
        static Connection connection;
        return connection;
    }

    SQLHSTMT Statement() const { return m_statement; }
    const std::string& Error() const { return m_error; }

  private:
    Connection()
    {
        const char* text = std::getenv("VELMO_BENCH_CONNECTION");
        const std::string connection = (nullptr != text) ? text : "DSN=trino";
        m_environment = Bench::NewEnvironment();
        m_connection = Bench::Connect(m_environment, connection);
        if (SQL_NULL_HDBC == m_connection)
        {
            m_error = "cannot connect with " + connection;
            return;
        }
        SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &m_statement);
    }

    ~Connection()
    {
        if (SQL_NULL_HDBC != m_connection)
        {
            SQLFreeHandle(SQL_HANDLE_STMT, m_statement);
            Bench::Disconnect(m_connection);
        }
        SQLFreeHandle(SQL_HANDLE_ENV, m_environment);
    }

    SQLHENV m_environment = SQL_NULL_HENV;
    SQLHDBC m_connection = SQL_NULL_HDBC;
    SQLHSTMT m_statement = SQL_NULL_HSTMT;
    std::string m_error;
};

const std::string& Query()
{
    static const std::string query = []
    {
        std::string text(VALUE_LENGTH, 'a');
        for (std::size_t i = 0; i < VALUE_LENGTH; ++i)
            text[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
        return "SELECT '" + text + "'";
    }();
    return query;
}

// Reads the one value of the query in pieces of in_bufferLength bytes; the characters read, or -1.
template <SQLSMALLINT CType>
long long ReadInPieces(SQLHSTMT in_statement, std::vector<char>& io_buffer, double& out_seconds,
                       int& out_pieces)
{
    constexpr long long UNIT = (SQL_C_WCHAR == CType) ? 2 : 1;
    const auto bufferLength = static_cast<SQLLEN>(io_buffer.size());
    long long characters = 0;
    out_pieces = 0;
    const auto start = std::chrono::steady_clock::now();
    for (;;)
    {
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(in_statement, 1, CType, io_buffer.data(), bufferLength, &indicator);
        if (SQL_NO_DATA == rc)
            break;
        if (!SQL_SUCCEEDED(rc))
            return -1;
        ++out_pieces;
        // A cut piece fills the buffer but for the terminator.
        const bool isCut = (SQL_NO_TOTAL == indicator) || (indicator >= bufferLength);
        characters += isCut ? (bufferLength / UNIT - 1) : (indicator / UNIT);
        if (SQL_SUCCESS == rc)
            break;
    }
    out_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return characters;
}

template <SQLSMALLINT CType> void PiecedRead(benchmark::State& state, SQLLEN in_bufferLength)
{
    Connection& connection = Connection::Get();
    if (!connection.Error().empty())
    {
        state.SkipWithError(connection.Error().c_str());
        return;
    }
    const SQLHSTMT statement = connection.Statement();
    std::vector<char> buffer(static_cast<std::size_t>(in_bufferLength));
    int pieces = 0;
    for (auto _ : state)
    {
        if (!SQL_SUCCEEDED(SQLExecDirect(statement, Bench::Text(Query()), SQL_NTS)) ||
            !SQL_SUCCEEDED(SQLFetch(statement)))
        {
            state.SkipWithError(Bench::Diagnostic(SQL_HANDLE_STMT, statement).c_str());
            break;
        }
        double seconds = 0;
        const long long characters = ReadInPieces<CType>(statement, buffer, seconds, pieces);
        SQLFreeStmt(statement, SQL_CLOSE);
        if (static_cast<long long>(VALUE_LENGTH) != characters)
        {
            state.SkipWithError("the value did not come back whole");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["pieces"] = pieces;
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(VALUE_LENGTH));
}

// Buffers of 257 bytes (256 narrow or 128 wide characters a call) and of 4096 bytes.
constexpr SQLLEN BUFFER_LENGTHS[] = {257, 4096};
// Reads per case, fixed: the query and the fetch of each read take longer than the read itself, which is all
// that is timed, so a count chosen from the timed part would run for a very long time.
constexpr benchmark::IterationCount ITERATIONS = 5;

std::string Name(const char* in_form, SQLLEN in_bufferLength)
{
    return std::string("PiecedRead/") + in_form + "/" + std::to_string(in_bufferLength);
}

} // namespace

int main(int argc, char** argv)
{
    for (const SQLLEN length : BUFFER_LENGTHS)
    {
        benchmark::RegisterBenchmark(Name("narrow", length).c_str(), PiecedRead<SQL_C_CHAR>, length)
            ->UseManualTime()
            ->Iterations(ITERATIONS)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(Name("wide", length).c_str(), PiecedRead<SQL_C_WCHAR>, length)
            ->UseManualTime()
            ->Iterations(ITERATIONS)
            ->Unit(benchmark::kMillisecond);
    }
    // Per buffer length, the characters per second of both reads, the narrow read's over the wide one's.
    std::vector<Bench::RatioRow> rows;
    for (const SQLLEN length : BUFFER_LENGTHS)
        rows.push_back({std::to_string(length), Name("narrow", length), Name("wide", length)});
    Bench::RatioReporter reporter({"buffer", "narrow chars/s", "wide chars/s", "narrow / wide"}, rows);
    return Bench::RunWithRatios(argc, argv, reporter);
}
