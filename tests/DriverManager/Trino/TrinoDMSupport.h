#pragma once
// The world of an end-to-end test of the shipped driver: the project's test server with a request log, a
// private unixODBC configuration whose DSN "trino" names it, and the clients (isql, iusql, pyodbc, Perl's
// DBD::ODBC, PHP, DMClient) run against it.

#include "TestUtils/OdbcTestEnvironment.h"
#include "TestUtils/TextSearch.h"
#include "TestUtils/TrinoTestServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace Velmo::TrinoDM
{
using TestUtils::OdbcTestEnvironment;
using TestUtils::ProcessResult;

// The rows of memory.default.all_types as isql shows them through SQL_C_CHAR (NaN, infinities, decimals and
// intervals as the driver's text forms; binary as hexadecimal; NULL as an empty cell), ordered by id.
// clang-format off
inline const std::vector<std::vector<std::string>> ALL_TYPES_TEXT = {
    {"1", "1", "127", "32767", "2147483647", "9223372036854775807", "1.5", "3.141592653589793", "12345678.90",
     "12345678901234567890123456789012345678", "1234567890123456789012345678.1234567890", "hello",
     "variable text", "abc       ", "000162696E617279FF", "{\"a\":1,\"b\":[true,null]}", "2024-01-31", "10:11:12",
     "10:11:12.123", "10:11:12.123456", "10:11:12.123456789", "10:11:12.123+01:00", "2024-01-31 10:11:12",
     "2024-01-31 10:11:12.123", "2024-01-31 10:11:12.123456", "2024-01-31 10:11:12.123456789",
     "2024-01-31 10:11:12.123 UTC", "2024-01-31 10:11:12.123456 Europe/Berlin", "1-02", "3 04:05:06.789",
     "[1,2,3]", "{\"k1\":1,\"k2\":null}", "[7,\"seven\"]", "12151fd2-7586-11e9-8f9e-2a86e4085a59",
     "192.168.0.1"},
    {"2", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
     "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""},
    {"3", "0", "-128", "-32768", "-2147483648", "-9223372036854775808", "-0.25", "1e+300", "-.01",
     "-99999999999999999999999999999999999999", "-.0000000001", "\u00fcn\u00efc\u00f8d\u00e9 \u2713", "",
     "x         ", "", "[]", "1970-01-01", "00:00:00", "23:59:59.999", "00:00:00.000001", "23:59:59.999999999",
     "00:00:00.000-05:30", "1970-01-01 00:00:00", "1999-12-31 23:59:59.999", "2000-02-29 12:00:00.000001",
     "1900-01-01 00:00:00.000000001", "2000-01-01 00:00:00.000 America/New_York",
     "2038-01-19 03:14:07.000000 +02:00", "-0-11", "-1 00:00:00.001", "[]", "{}", "[null,null]",
     "00000000-0000-0000-0000-000000000000", "2001:db8::1"},
    {"4", "1", "0", "0", "0", "0", "NaN", "-INFINITY", "0", "0", "0", "it's", "tab\tnew\nline", "padded    ",
     "616263", "\"string\"", "9999-12-31", "12:00:00", "12:00:00.500", "12:00:00.500000", "12:00:00.500000000",
     "12:00:00.500+00:00", "9999-12-31 23:59:59", "9999-12-31 23:59:59.999", "9999-12-31 23:59:59.999999",
     "9999-12-31 23:59:59.999999999", "9999-12-31 23:59:59.999 UTC", "9999-12-31 23:59:59.999999 UTC",
     "100-00", "0 00:00:00.000", "[null]", "{\"a\":0}", "[0,\"\"]", "ffffffff-ffff-ffff-ffff-ffffffffffff",
     "::1"}};

inline const std::vector<std::string> ALL_TYPES_NAMES = {
    "id",           "c_boolean",     "c_tinyint",       "c_smallint",     "c_integer",
    "c_bigint",     "c_real",        "c_double",        "c_decimal_10_2", "c_decimal_38_0",
    "c_decimal_38_10", "c_varchar_20", "c_varchar",     "c_char_10",      "c_varbinary",
    "c_json",       "c_date",        "c_time_0",        "c_time_3",       "c_time_6",
    "c_time_9",     "c_time_tz",     "c_timestamp_0",   "c_timestamp_3",  "c_timestamp_6",
    "c_timestamp_9", "c_timestamp_tz_3", "c_timestamp_tz_6", "c_interval_ym", "c_interval_ds",
    "c_array",      "c_map",         "c_row",           "c_uuid",         "c_ipaddress"};
// clang-format on

// The cells of a delimited isql output (-x0x1e): every row has in_columns cells, so a line break inside a
// value is kept in it. Lines before the first row that has the delimiter are skipped.
inline std::vector<std::vector<std::string>> DelimitedRows(const std::string& in_output,
                                                           std::size_t in_columns, char in_delimiter = '\x1e')
{
    std::vector<std::vector<std::string>> rows;
    std::size_t at = in_output.find(in_delimiter);
    if (std::string::npos == at)
        return rows;
    at = in_output.rfind('\n', at);
    at = (std::string::npos == at) ? 0 : at + 1;
    while (at < in_output.size())
    {
        std::vector<std::string> cells;
        for (std::size_t column = 0; column + 1 < in_columns; ++column)
        {
            const std::size_t end = in_output.find(in_delimiter, at);
            if (std::string::npos == end)
                return rows;
            cells.push_back(in_output.substr(at, end - at));
            at = end + 1;
        }
        std::size_t end = in_output.find('\n', at);
        if (std::string::npos == end)
            end = in_output.size();
        cells.push_back(in_output.substr(at, end - at));
        at = end + 1;
        rows.push_back(std::move(cells));
    }
    return rows;
}

class TrinoDMTest : public ::testing::Test
{
  protected:
    // Starts the server with the arguments (and a request log), then writes the DSN "trino" (user alice)
    // with the keys; in_driverSettings go into the product settings file.
    void Start(std::vector<std::string> in_serverArguments = {},
               const std::vector<std::string>& in_dsnKeys = {},
               const std::vector<std::string>& in_driverSettings = {})
    {
        m_environment = std::make_unique<OdbcTestEnvironment>(TestUtils::ShippedDriver{}, in_driverSettings);
        m_logPath = m_environment->GetFolder() + "/requests.jsonl";
        in_serverArguments.push_back("--log-file");
        in_serverArguments.push_back(m_logPath);
        ASSERT_TRUE(m_server.Start(in_serverArguments));
        m_environment->AddDsn("trino", DsnKeys(in_dsnKeys), OdbcTestEnvironment::SHIPPED_DRIVER);
    }

    // The keys of a DSN on the server: host, port, UID=alice, then the given ones.
    std::vector<std::string> DsnKeys(const std::vector<std::string>& in_keys = {}) const
    {
        std::vector<std::string> keys = {"Host=127.0.0.1", "Port=" + std::to_string(m_server.GetPort()),
                                         "UID=alice"};
        keys.insert(keys.end(), in_keys.begin(), in_keys.end());
        return keys;
    }

    std::string ConnectionString(const std::vector<std::string>& in_keys = {}) const
    {
        std::string text = std::string("DRIVER=") + OdbcTestEnvironment::SHIPPED_DRIVER;
        for (const std::string& key : DsnKeys(in_keys))
            text += ";" + key;
        return text;
    }

    std::string ReadRequests() const
    {
        std::ifstream file(m_logPath);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // The body of each logged request as the log's JSON writes it (its escapes kept). A search for a value
    // the driver must not send looks here: the rest of a line holds numbers of its own, such as the time the
    // request came in, whose digits may read as any short number.
    std::vector<std::string> ReadRequestBodies() const
    {
        static const std::string KEY = "\"body\": \"";
        std::vector<std::string> bodies;
        std::istringstream lines(ReadRequests());
        for (std::string line; std::getline(lines, line);)
        {
            const std::size_t start = line.find(KEY);
            if (std::string::npos == start)
                continue;
            std::size_t end = start + KEY.size();
            while ((end < line.size()) && ('"' != line[end]))
                end += ('\\' == line[end]) ? 2 : 1;
            bodies.push_back(
                line.substr(start + KEY.size(), std::min(end, line.size()) - start - KEY.size()));
        }
        return bodies;
    }

    // A python script: pyodbc imported, "c" connected to the DSN with autocommit on, "cursor" its cursor.
    ProcessResult Python(const std::string& in_body, const std::string& in_connect = "'DSN=trino'") const
    {
        return m_environment->RunPython("import pyodbc\n"
                                        "c = pyodbc.connect(" +
                                        in_connect +
                                        ", autocommit=True)\n"
                                        "cursor = c.cursor()\n" +
                                        in_body);
    }

    // DMClient's "sessions" over the commands, its output with each diagnostic shortened to its SQLSTATE (the
    // whole output stays in m_output).
    std::vector<std::string> Sessions(const std::string& in_commands);

    ProcessResult Run(const std::vector<std::string>& in_arguments, const std::string& in_stdin = {}) const
    {
        return m_environment->Run(in_arguments, in_stdin);
    }

    // DMClient with a script on its standard input, checking leaks.
    ProcessResult Client(const std::vector<std::string>& in_arguments,
                         const std::string& in_script = {}) const
    {
        std::vector<std::string> arguments{VELMO_DM_CLIENT};
        arguments.insert(arguments.end(), in_arguments.begin(), in_arguments.end());
        return m_environment->Run(arguments, in_script, true);
    }

    VelmoTest::TrinoTestServer m_server;
    std::unique_ptr<OdbcTestEnvironment> m_environment;
    std::string m_logPath;
    // The whole output of the last Sessions.
    std::string m_output;
};

// A client run ended normally and the driver raised no sanitizer report.
#define EXPECT_CLEAN_RUN(result)                                                                             \
    do                                                                                                       \
    {                                                                                                        \
        EXPECT_EQ(0, (result).m_exitCode) << (result).m_stdout << (result).m_stderr;                         \
        EXPECT_FALSE(::Velmo::TestUtils::HasSanitizerReport((result).m_stderr)) << (result).m_stderr;        \
    } while (false)

inline std::vector<std::string> TrinoDMTest::Sessions(const std::string& in_commands)
{
    const ProcessResult client = Client({"sessions", ConnectionString()}, in_commands);
    EXPECT_CLEAN_RUN(client);
    m_output = client.m_stdout;
    std::vector<std::string> lines;
    for (const std::string& line : TestUtils::SplitLines(client.m_stdout))
        lines.push_back((0 == line.rfind("diag ", 0)) ? line.substr(0, 10) : line);
    return lines;
}
} // namespace Velmo::TrinoDM
