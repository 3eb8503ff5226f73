// Typed values of the test driver through the unixODBC Driver Manager: isql and pyodbc read a row of numeric,
// date/time, interval, GUID, binary and wide-text columns (and a row of their NULLs) through the converter
// library's SQL-to-C table, and pyodbc's parameters reach the data source through its C-to-SQL table.

#include "DMTestSupport.h"
#include "TestDSIDriver/TestStatement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TypedValuesDMTestFile
{
namespace
{
using Velmo::DMTest::CallsStartingWith;
using Velmo::DMTest::RunPythonLines;
using Velmo::TestDSIDriver::TEST_PARAMETER_QUERY;
using Velmo::TestDSIDriver::TEST_TYPES_QUERY;
using Velmo::TestUtils::HasSanitizerReport;
using Velmo::TestUtils::OdbcTestEnvironment;
using Velmo::TestUtils::ProcessResult;
using Velmo::TestUtils::SplitLines;

// The cells of the table rows ("| a | b |") isql shows after the statement, blanks trimmed, in order.
std::vector<std::vector<std::string>> IsqlRows(const std::string& in_output)
{
    std::vector<std::vector<std::string>> rows;
    bool isAfterStatement = false;
    for (const std::string& line : SplitLines(in_output))
    {
        isAfterStatement = isAfterStatement || (0 == line.rfind("SQL> ", 0));
        if (!isAfterStatement || (line.size() < 2) || ('|' != line.front()) || ('|' != line.back()))
            continue;
        std::vector<std::string> cells;
        for (std::size_t start = 1; start < line.size();)
        {
            const std::size_t end = line.find('|', start);
            const std::string cell = line.substr(start, end - start);
            const std::size_t first = cell.find_first_not_of(' ');
            const std::size_t last = cell.find_last_not_of(' ');
            cells.push_back((std::string::npos == first) ? std::string()
                                                         : cell.substr(first, last - first + 1));
            start = end + 1;
        }
        rows.push_back(std::move(cells));
    }
    return rows;
}

TEST(TypedValuesDMTest, IsqlShowsEveryTypedValueAsText)
{
    OdbcTestEnvironment environment;
    environment.AddDsn("velmo");
    const ProcessResult isql =
        environment.RunIsql({"-v", "-3", "velmo"}, std::string(TEST_TYPES_QUERY) + "\n");
    EXPECT_EQ(0, isql.m_exitCode) << isql.m_stdout << isql.m_stderr;
    EXPECT_FALSE(HasSanitizerReport(isql.m_stderr)) << isql.m_stderr;
    const std::vector<std::string> names = {"c_numeric", "c_decimal", "c_bigint",    "c_double",    "c_real",
                                            "c_bit",     "c_date",    "c_time",      "c_timestamp", "c_days",
                                            "c_months",  "c_guid",    "c_varbinary", "c_wvarchar"};
    const std::vector<std::string> values = {"-12345.67",
                                             "12345678901234567890.123456789",
                                             "-9223372036854775808",
                                             "-1234.5",
                                             "0.25",
                                             "1",
                                             "2024-02-29",
                                             "13:45:30",
                                             "2024-02-29 13:45:30.123456789",
                                             "-3 04:05:06.789",
                                             "2-11",
                                             "6F9619FF-8B86-D011-B42D-00C04FC964FF",
                                             "00FF10",
                                             "Gr\u00fc\u00dfe \u20ac"};
    // The header, the typed row, and the row of NULLs (isql shows a NULL as an empty cell).
    EXPECT_EQ((std::vector<std::vector<std::string>>{names, values, std::vector<std::string>(names.size())}),
              IsqlRows(isql.m_stdout))
        << isql.m_stdout;
    EXPECT_NE(std::string::npos, isql.m_stdout.find("2 rows fetched")) << isql.m_stdout;
}

TEST(TypedValuesDMTest, PyodbcFetchesTypedValuesAsPythonValues)
{
    OdbcTestEnvironment environment;
    environment.AddDsn("velmo");
    // pyodbc has no Python type for intervals (it refuses them with HY106): an output converter receives the
    // value as C BINARY, the driver's own image of it (day, hour, minute, second, fraction, sign; year,
    // month, sign), and shows it as interval text.
    const std::vector<std::string> lines = RunPythonLines(environment, std::string(R"(
import datetime, decimal, struct, uuid
import pyodbc
def day_to_second(data):
    day, hour, minute, second, fraction, negative = struct.unpack('<5I?3x', data)
    return '%s%d %02d:%02d:%02d.%03d' % ('-' if negative else '', day, hour, minute, second, fraction)
def year_to_month(data):
    year, month, negative = struct.unpack('<2I?3x', data)
    return '%s%d-%d' % ('-' if negative else '', year, month)
c = pyodbc.connect('DSN=velmo', autocommit=True)
c.add_output_converter(pyodbc.SQL_INTERVAL_DAY_TO_SECOND, lambda v: None if v is None else day_to_second(v))
c.add_output_converter(pyodbc.SQL_INTERVAL_YEAR_TO_MONTH, lambda v: None if v is None else year_to_month(v))
cursor = c.cursor()
for row in cursor.execute(')") + TEST_TYPES_QUERY + R"(').fetchall():
    print(repr(tuple(row)))
print([(d[0], d[1].__name__) for d in cursor.description])
print([d[:7] for d in cursor.description if d[0] in ('c_varbinary', 'c_wvarchar')])
pyodbc.native_uuid = True
print(repr(cursor.execute(')" + TEST_TYPES_QUERY + R"(').fetchone()[11]))
c.close()
)");
    EXPECT_EQ((std::vector<std::string>{
                  "(Decimal('-12345.67'), Decimal('12345678901234567890.123456789'), -9223372036854775808, "
                  "-1234.5, 0.25, True, datetime.date(2024, 2, 29), datetime.time(13, 45, 30), "
                  "datetime.datetime(2024, 2, 29, 13, 45, 30, 123456), '-3 04:05:06.789', '2-11', "
                  "'6F9619FF-8B86-D011-B42D-00C04FC964FF', b'\\x00\\xff\\x10', 'Gr\u00fc\u00dfe \u20ac')",
                  "(None, None, None, None, None, None, None, None, None, None, None, None, None, None)",
                  "[('c_numeric', 'Decimal'), ('c_decimal', 'Decimal'), ('c_bigint', 'int'), "
                  "('c_double', 'float'), ('c_real', 'float'), ('c_bit', 'bool'), ('c_date', 'date'), "
                  "('c_time', 'time'), ('c_timestamp', 'datetime'), ('c_days', 'str'), ('c_months', 'str'), "
                  "('c_guid', 'str'), ('c_varbinary', 'bytearray'), ('c_wvarchar', 'str')]",
                  "[('c_varbinary', <class 'bytearray'>, None, 8, 8, 0, True), "
                  "('c_wvarchar', <class 'str'>, None, 20, 20, 0, True)]",
                  "UUID('6f9619ff-8b86-d011-b42d-00c04fc964ff')"}),
              lines);
}

TEST(TypedValuesDMTest, PyodbcParametersReachTheDataSourceAsSqlValues)
{
    OdbcTestEnvironment environment;
    environment.AddDsn("velmo");
    // Each value as pyodbc binds it by its Python type (an int within 32 bits as C LONG into SQL_INTEGER, a
    // larger one as C SBIGINT into SQL_BIGINT, a Decimal as text into SQL_NUMERIC); then NaN and a control
    // value with the SQL type set by setinputsizes: an exact or integer type refuses NaN (22003) and nothing
    // reaches the data source, SQL_DOUBLE takes it as the double it is.
    const std::vector<std::string> lines = RunPythonLines(environment, std::string(R"(
import decimal
import pyodbc
c = pyodbc.connect('DSN=velmo', autocommit=True)
cursor = c.cursor()
for value in [42, 2**40, -2**63, 1.5, -0.1, float('nan'), float('inf'), decimal.Decimal('-12345.678'),
              decimal.Decimal('12345678901234567890.123456789'), b'\x00\xffAB', True, False, 'Gr\u00fc\u00dfe \u20ac']:
    cursor.execute(')") + TEST_PARAMETER_QUERY + R"(', value)
for size in [(pyodbc.SQL_DECIMAL, 10, 2), (pyodbc.SQL_NUMERIC, 5, 0), (pyodbc.SQL_INTEGER, 0, 0),
             (pyodbc.SQL_BIGINT, 0, 0), (pyodbc.SQL_DOUBLE, 0, 0)]:
    cursor.setinputsizes([size])
    for value in [float('nan'), 2.0]:
        try:
            cursor.execute(')" + TEST_PARAMETER_QUERY + R"(', value)
            print('accepted')
        except pyodbc.Error as e:
            print(e.args[0])
c.close()
)");
    EXPECT_EQ((std::vector<std::string>{"22003", "accepted", "22003", "accepted", "22003", "accepted",
                                        "22003", "accepted", "accepted", "accepted"}),
              lines);
    EXPECT_EQ("QueryExecutor::Execute set=1 1=SQL_INTEGER:42\n"
              "QueryExecutor::Execute set=1 1=SQL_BIGINT:1099511627776\n"
              "QueryExecutor::Execute set=1 1=SQL_BIGINT:-9223372036854775808\n"
              "QueryExecutor::Execute set=1 1=SQL_DOUBLE:1.5\n"
              "QueryExecutor::Execute set=1 1=SQL_DOUBLE:-0.1\n"
              "QueryExecutor::Execute set=1 1=SQL_DOUBLE:nan\n"
              "QueryExecutor::Execute set=1 1=SQL_DOUBLE:inf\n"
              "QueryExecutor::Execute set=1 1=SQL_NUMERIC(8,3):-12345.678\n"
              "QueryExecutor::Execute set=1 1=SQL_NUMERIC(29,9):12345678901234567890.123456789\n"
              "QueryExecutor::Execute set=1 1=SQL_VARBINARY:0x00FF4142\n"
              "QueryExecutor::Execute set=1 1=SQL_BIT:1\n"
              "QueryExecutor::Execute set=1 1=SQL_BIT:0\n"
              "QueryExecutor::Execute set=1 1=SQL_WVARCHAR:'Gr\u00fc\u00dfe \u20ac'\n"
              "QueryExecutor::Execute set=1 1=SQL_DECIMAL(10,2):2.00\n"
              "QueryExecutor::Execute set=1 1=SQL_NUMERIC(5,0):2\n"
              "QueryExecutor::Execute set=1 1=SQL_INTEGER:2\n"
              "QueryExecutor::Execute set=1 1=SQL_BIGINT:2\n"
              "QueryExecutor::Execute set=1 1=SQL_DOUBLE:nan\n"
              "QueryExecutor::Execute set=1 1=SQL_DOUBLE:2\n",
              CallsStartingWith(environment, "QueryExecutor::Execute set="));
}
} // namespace
} // namespace TypedValuesDMTestFile
