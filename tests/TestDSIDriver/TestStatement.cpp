#include "TestDSIDriver/TestStatement.h"

#include "DSI/Client/DSIMetadataSource.h"
#include "DSI/Client/IQueryExecutor.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/SQLState.h"
#include "Support/TypedDataWrapper/SqlCTypeDefaults.h"
#include "TestDSIDriver/TestDSIDriverControl.h"
#include "TestDSIDriver/TestMetadata.h"
#include "TestDSIDriver/TestQueryExecutor.h"
#include "Tools/Trace.h"

namespace Velmo::TestDSIDriver
{
using namespace Support;

namespace
{
// The result of TEST_TYPES_QUERY: one column per type, values in their text form, then a row of NULLs.
TestExecutorResult MakeTypesResult()
{
    const std::vector<TestColumn> columns = {
        {.m_name = "c_numeric", .m_sqlType = SQL_NUMERIC, .m_precision = 10, .m_scale = 2},
        {.m_name = "c_decimal", .m_sqlType = SQL_DECIMAL, .m_precision = 38, .m_scale = 9},
        {.m_name = "c_bigint", .m_sqlType = SQL_BIGINT},
        {.m_name = "c_double", .m_sqlType = SQL_DOUBLE},
        {.m_name = "c_real", .m_sqlType = SQL_REAL},
        {.m_name = "c_bit", .m_sqlType = SQL_BIT},
        {.m_name = "c_date", .m_sqlType = SQL_TYPE_DATE},
        {.m_name = "c_time", .m_sqlType = SQL_TYPE_TIME},
        {.m_name = "c_timestamp", .m_sqlType = SQL_TYPE_TIMESTAMP, .m_precision = 9},
        {.m_name = "c_days", .m_sqlType = SQL_INTERVAL_DAY_TO_SECOND, .m_size = 3, .m_precision = 3},
        {.m_name = "c_months", .m_sqlType = SQL_INTERVAL_YEAR_TO_MONTH, .m_size = 4},
        {.m_name = "c_guid", .m_sqlType = SQL_GUID},
        {.m_name = "c_varbinary", .m_sqlType = SQL_VARBINARY, .m_size = 8},
        {.m_name = "c_wvarchar", .m_sqlType = SQL_WVARCHAR, .m_size = 20}};
    const TestRow values = {"-12345.67",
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
                            std::string("\x00\xFF\x10", 3),
                            "Gr\u00fc\u00dfe \u20ac"};
    return TestExecutorResult::ResultSet(columns, {values, TestRow(columns.size())});
}
// The result of TEST_BULK_NUMBERS_QUERY: every seventh value NULL, every third one of the column's edge
// values (its type's bounds and their neighbours, zeros, NaN and the infinities), the others varied by row.
TestExecutorResult MakeBulkNumbersResult()
{
    struct NumberColumn
    {
        TestColumn m_column;
        std::vector<std::string> m_edges;
    };
    const std::vector<NumberColumn> numbers = {
        {{.m_name = "c_tinyint", .m_sqlType = SQL_TINYINT}, {"-128", "127", "-1", "0"}},
        {{.m_name = "c_utinyint", .m_sqlType = SQL_TINYINT, .m_isUnsigned = true},
         {"0", "255", "127", "128"}},
        {{.m_name = "c_smallint", .m_sqlType = SQL_SMALLINT}, {"-32768", "32767", "-1", "255"}},
        {{.m_name = "c_usmallint", .m_sqlType = SQL_SMALLINT, .m_isUnsigned = true}, {"0", "65535", "32768"}},
        {{.m_name = "c_integer", .m_sqlType = SQL_INTEGER}, {"-2147483648", "2147483647", "-1", "65536"}},
        {{.m_name = "c_uinteger", .m_sqlType = SQL_INTEGER, .m_isUnsigned = true},
         {"0", "4294967295", "2147483647", "2147483648"}},
        {{.m_name = "c_bigint", .m_sqlType = SQL_BIGINT},
         {"-9223372036854775808", "9223372036854775807", "-1", "4294967296"}},
        {{.m_name = "c_ubigint", .m_sqlType = SQL_BIGINT, .m_isUnsigned = true},
         {"0", "18446744073709551615", "9223372036854775807", "9223372036854775808"}},
        {{.m_name = "c_real", .m_sqlType = SQL_REAL}, {"3.4028235e38", "-1e-45", "-0", "nan", "inf", "-inf"}},
        {{.m_name = "c_float", .m_sqlType = SQL_FLOAT},
         {"1.7976931348623157e308", "-4.9406564584124654e-324", "-0", "nan", "inf", "-inf"}},
        {{.m_name = "c_real2", .m_sqlType = SQL_REAL}, {"123.456", "-2.25", "1e20", "0.5"}},
        {{.m_name = "c_float2", .m_sqlType = SQL_FLOAT}, {"123.456", "-2.25", "1e20", "1e-50"}},
        {{.m_name = "c_float3", .m_sqlType = SQL_FLOAT},
         {"2147483647.5", "-2147483648.5", "2147483648", "-0.5"}},
        {{.m_name = "c_float4", .m_sqlType = SQL_FLOAT}, {"nan", "-inf", "1e300", "-123.456"}},
    };
    std::vector<TestColumn> columns;
    for (const NumberColumn& number : numbers)
        columns.push_back(number.m_column);
    std::vector<TestRow> rows;
    for (int row = 0; row < TEST_BULK_NUMBERS_ROWS; ++row)
    {
        TestRow values;
        for (std::size_t column = 0; column < numbers.size(); ++column)
        {
            const int n = row * 13 + static_cast<int>(column) * 5;
            const NumberColumn& number = numbers[column];
            if (0 == (n % 7))
                values.emplace_back();
            else if (0 == (n % 3))
                values.emplace_back(number.m_edges[static_cast<std::size_t>(n / 3) % number.m_edges.size()]);
            else if (SQL_REAL == number.m_column.m_sqlType)
                values.emplace_back(std::to_string(n % 2000 - 700) + ".375e" + std::to_string(n % 41 - 20));
            else if (SQL_FLOAT == number.m_column.m_sqlType)
                values.emplace_back(std::to_string(n % 2000 - 700) + ".0625e" + std::to_string(n % 31 - 15));
            else
            {
                // A value of the column's width: the low bits of a large odd multiple.
                const std::uint64_t bits = static_cast<std::uint64_t>(n) * 11400714819323198485ULL;
                const int width = (SQL_TINYINT == number.m_column.m_sqlType)    ? 8
                                  : (SQL_SMALLINT == number.m_column.m_sqlType) ? 16
                                  : (SQL_INTEGER == number.m_column.m_sqlType)  ? 32
                                                                                : 64;
                const std::uint64_t low = (64 == width) ? bits : (bits & ((1ULL << width) - 1));
                if (number.m_column.m_isUnsigned)
                    values.emplace_back(std::to_string(low));
                else
                {
                    // The same bits read as a signed value of the width.
                    const std::uint64_t sign = 1ULL << (width - 1);
                    values.emplace_back(std::to_string(static_cast<std::int64_t>((low ^ sign) - sign)));
                }
            }
        }
        rows.push_back(std::move(values));
    }
    return TestExecutorResult::ResultSet(columns, rows);
}

// The result of TEST_BULK_QUERY: every seventh value NULL, the others varied by row, some too long for
// the buffers a client binds, some not numbers.
TestExecutorResult MakeBulkResult()
{
    const std::vector<TestColumn> columns = {
        {.m_name = "c_char", .m_sqlType = SQL_CHAR, .m_size = 12},
        {.m_name = "c_varchar", .m_sqlType = SQL_VARCHAR, .m_size = 30},
        {.m_name = "c_longvarchar", .m_sqlType = SQL_LONGVARCHAR, .m_size = 40},
        {.m_name = "c_wchar", .m_sqlType = SQL_WCHAR, .m_size = 8},
        {.m_name = "c_wvarchar", .m_sqlType = SQL_WVARCHAR, .m_size = 16},
        {.m_name = "c_bit", .m_sqlType = SQL_BIT},
        {.m_name = "c_binary", .m_sqlType = SQL_BINARY, .m_size = 4},
        {.m_name = "c_varbinary", .m_sqlType = SQL_VARBINARY, .m_size = 10},
        {.m_name = "c_numeric", .m_sqlType = SQL_NUMERIC, .m_precision = 10, .m_scale = 2},
        {.m_name = "c_decimal", .m_sqlType = SQL_DECIMAL, .m_precision = 18, .m_scale = 4},
        {.m_name = "c_decimal2", .m_sqlType = SQL_DECIMAL, .m_precision = 18, .m_scale = 4}};
    std::vector<TestRow> rows;
    for (int row = 0; row < TEST_BULK_ROWS; ++row)
    {
        TestRow values;
        for (std::size_t column = 0; column < columns.size(); ++column)
        {
            const int n = row * 13 + static_cast<int>(column) * 5;
            if (0 == (n % 7))
            {
                values.emplace_back();
                continue;
            }
            const std::string number = std::to_string(n % 2000 - 700);
            switch (column)
            {
            case 0:
                values.emplace_back("r" + std::to_string(row) + ((0 == n % 3) ? "-long" : ""));
                break;
            case 1:
                values.emplace_back((0 == n % 11) ? std::string("n/a") : number);
                break;
            case 2:
                values.emplace_back("Gr\u00fc\u00dfe " + std::to_string(n));
                break;
            case 3:
                values.emplace_back("w\u00e9" + std::to_string(n % 100000));
                break;
            case 4:
                values.emplace_back(number + ".25e" + std::to_string(n % 5));
                break;
            case 5:
                values.emplace_back((0 == n % 2) ? "1" : "0");
                break;
            case 6:
            case 7:
                values.emplace_back(std::string(static_cast<std::size_t>(1 + n % (6 == column ? 4 : 10)),
                                                static_cast<char>(n % 256)));
                break;
            case 8:
                values.emplace_back(number + "." + std::to_string(10 + n % 90));
                break;
            default:
                values.emplace_back(std::to_string(n * 1234567LL % 99999999999LL - 4000000000LL) + "." +
                                    std::to_string(1000 + n % 9000));
                break;
            }
        }
        rows.push_back(std::move(values));
    }
    return TestExecutorResult::ResultSet(columns, rows);
}

// The result of TEST_ALL_TYPES_QUERY: each column cycles through edge values of its type (intervals in
// the field form of TestSqlValues.h, fractions of seconds in thousandths), every ninth value NULL.
TestExecutorResult MakeAllTypesResult()
{
    struct Column
    {
        TestColumn m_column;
        std::vector<std::string> m_values;
    };
    const std::vector<std::string> text = {"",
                                           "0",
                                           "-12.5",
                                           "  42  ",
                                           "2024-02-29",
                                           "13:05:09.5",
                                           "1e308",
                                           "n/a",
                                           "-100",
                                           "Gr\u00fc\u00dfe \u20ac",
                                           "2-11",
                                           "-3 04:05:06.789",
                                           "6F9619FF-8B86-D011-B42D-00C04FC964FF",
                                           "2024-02-29 23:59:59.123456789",
                                           "18446744073709551616"};
    const std::vector<std::string> bytes = {std::string("\x00", 1),  "\xFF\x10", "abc", "0123456789ABCDEF",
                                            std::string(16, '\x7F'), ""};
    const std::vector<std::string> days = {"5", "-100", "1000", "49711", "99", "0"};
    const std::vector<Column> columns = {
        {{.m_name = "c_char", .m_sqlType = SQL_CHAR, .m_size = 40}, text},
        {{.m_name = "c_varchar", .m_sqlType = SQL_VARCHAR, .m_size = 40}, text},
        {{.m_name = "c_longvarchar", .m_sqlType = SQL_LONGVARCHAR, .m_size = 40}, text},
        {{.m_name = "c_wchar", .m_sqlType = SQL_WCHAR, .m_size = 40}, text},
        {{.m_name = "c_wvarchar", .m_sqlType = SQL_WVARCHAR, .m_size = 40}, text},
        {{.m_name = "c_wlongvarchar", .m_sqlType = SQL_WLONGVARCHAR, .m_size = 40}, text},
        {{.m_name = "c_bit", .m_sqlType = SQL_BIT}, {"0", "1"}},
        {{.m_name = "c_binary", .m_sqlType = SQL_BINARY, .m_size = 16}, bytes},
        {{.m_name = "c_varbinary", .m_sqlType = SQL_VARBINARY, .m_size = 16}, bytes},
        {{.m_name = "c_longvarbinary", .m_sqlType = SQL_LONGVARBINARY, .m_size = 16}, bytes},
        {{.m_name = "c_numeric", .m_sqlType = SQL_NUMERIC, .m_precision = 10, .m_scale = 2},
         {"0", "-12345678.99", "99999999.99", "0.01", "127", "-128", "255.5"}},
        {{.m_name = "c_decimal", .m_sqlType = SQL_DECIMAL, .m_precision = 38, .m_scale = 9},
         {"12345678901234567890.123456789", "-0.000000001", "4294967296", "-9223372036854775809", "1"}},
        {{.m_name = "c_stinyint", .m_sqlType = SQL_TINYINT}, {"-128", "127", "0", "-1", "59"}},
        {{.m_name = "c_utinyint", .m_sqlType = SQL_TINYINT, .m_isUnsigned = true}, {"0", "255", "1", "100"}},
        {{.m_name = "c_ssmallint", .m_sqlType = SQL_SMALLINT}, {"-32768", "32767", "0", "-1"}},
        {{.m_name = "c_usmallint", .m_sqlType = SQL_SMALLINT, .m_isUnsigned = true}, {"0", "65535", "1"}},
        {{.m_name = "c_sinteger", .m_sqlType = SQL_INTEGER}, {"-2147483648", "2147483647", "0", "-100"}},
        {{.m_name = "c_uinteger", .m_sqlType = SQL_INTEGER, .m_isUnsigned = true},
         {"0", "4294967295", "1000"}},
        {{.m_name = "c_sbigint", .m_sqlType = SQL_BIGINT},
         {"-9223372036854775808", "9223372036854775807", "0", "-49711"}},
        {{.m_name = "c_ubigint", .m_sqlType = SQL_BIGINT, .m_isUnsigned = true},
         {"0", "18446744073709551615", "357913942"}},
        {{.m_name = "c_real", .m_sqlType = SQL_REAL}, {"-0", "3.4028235e38", "1.5", "-2.5", "nan", "0.1"}},
        {{.m_name = "c_float", .m_sqlType = SQL_FLOAT}, {"1e300", "-0.5", "123456789.125", "inf", "99.5"}},
        {{.m_name = "c_double", .m_sqlType = SQL_DOUBLE},
         {"1e300", "-0.5", "123456789.125", "4.9406564584124654e-324", "-inf", "nan", "255.75", "-129"}},
        {{.m_name = "c_date", .m_sqlType = SQL_TYPE_DATE}, {"2024-02-29", "0001-01-01", "9999-12-31"}},
        {{.m_name = "c_time", .m_sqlType = SQL_TYPE_TIME, .m_precision = 3},
         {"23:59:59.999", "00:00:00", "13:05:09.123"}},
        {{.m_name = "c_timestamp", .m_sqlType = SQL_TYPE_TIMESTAMP, .m_precision = 9},
         {"2024-02-29 13:45:30.123456789", "1970-01-01 00:00:00", "9999-12-31 23:59:59.999999999",
          "2024-02-29 00:00:00.5"}},
        {{.m_name = "c_day", .m_sqlType = SQL_INTERVAL_DAY, .m_size = 2}, days},
        {{.m_name = "c_day_to_hour", .m_sqlType = SQL_INTERVAL_DAY_TO_HOUR, .m_size = 2},
         {"1 2", "-99 23", "1000 0"}},
        {{.m_name = "c_day_to_minute", .m_sqlType = SQL_INTERVAL_DAY_TO_MINUTE, .m_size = 2},
         {"1 2 3", "-100 0 59"}},
        {{.m_name = "c_day_to_second",
          .m_sqlType = SQL_INTERVAL_DAY_TO_SECOND,
          .m_size = 2,
          .m_precision = 3},
         {"-3 04:05:06.789", "0 00:00:00.5", "99 23:59:59.999"}},
        {{.m_name = "c_hour", .m_sqlType = SQL_INTERVAL_HOUR, .m_size = 2}, {"23", "-100", "1193047"}},
        {{.m_name = "c_hour_to_minute", .m_sqlType = SQL_INTERVAL_HOUR_TO_MINUTE, .m_size = 2},
         {"-5 30", "100 0"}},
        {{.m_name = "c_hour_to_second",
          .m_sqlType = SQL_INTERVAL_HOUR_TO_SECOND,
          .m_size = 2,
          .m_precision = 3},
         {"1 2 3 456", "-99 59 59 999"}},
        {{.m_name = "c_minute", .m_sqlType = SQL_INTERVAL_MINUTE, .m_size = 2}, {"59", "-1000", "0"}},
        {{.m_name = "c_minute_to_second",
          .m_sqlType = SQL_INTERVAL_MINUTE_TO_SECOND,
          .m_size = 2,
          .m_precision = 3},
         {"-2 3 456", "1500 7 0"}},
        {{.m_name = "c_month", .m_sqlType = SQL_INTERVAL_MONTH, .m_size = 2}, {"11", "-30", "100"}},
        {{.m_name = "c_second", .m_sqlType = SQL_INTERVAL_SECOND, .m_size = 2, .m_precision = 3},
         {"61 500", "0 500", "-12 50", "100 0"}},
        {{.m_name = "c_year", .m_sqlType = SQL_INTERVAL_YEAR, .m_size = 2}, {"-2", "357913942", "99"}},
        {{.m_name = "c_year_to_month", .m_sqlType = SQL_INTERVAL_YEAR_TO_MONTH, .m_size = 2},
         {"2-11", "-100-1", "0-0"}},
        {{.m_name = "c_guid", .m_sqlType = SQL_GUID},
         {"6F9619FF-8B86-D011-B42D-00C04FC964FF", "00000000-0000-0000-0000-000000000000"}}};
    std::vector<TestColumn> metadata;
    for (const Column& column : columns)
        metadata.push_back(column.m_column);
    std::vector<TestRow> rows = {TestRow(columns.size())};
    for (int row = 1; row < TEST_ALL_TYPES_ROWS; ++row)
    {
        TestRow values;
        for (std::size_t column = 0; column < columns.size(); ++column)
        {
            const std::size_t n = static_cast<std::size_t>(row) * 7 + column;
            if (0 == (n % 9))
                values.emplace_back();
            else
                values.emplace_back(columns[column].m_values[n % columns[column].m_values.size()]);
        }
        rows.push_back(std::move(values));
    }
    return TestExecutorResult::ResultSet(metadata, rows);
}
} // namespace

TestStatementDataEngine::TestStatementDataEngine(DSI::IStatement* in_statement) : DSIDataEngine(in_statement)
{
}

AutoPtr<DSI::DSIMetadataSource>
TestStatementDataEngine::MakeNewMetadataTable(DSI::DSIMetadataTableID in_tableId,
                                              const DSI::DSIMetadataRestrictions& in_restrictions,
                                              const velmo_wstring&, const velmo_wstring&, bool)
{
    return MakeTestMetadataSource(in_tableId, in_restrictions, IsODBC3());
}

AutoPtr<DSI::IQueryExecutor> TestStatementDataEngine::Prepare(const velmo_wstring& in_sqlQuery)
{
    DSI::IConnection* connection = m_statement->GetParentConnection();
    const std::string sql = in_sqlQuery.GetAsUTF8();
    TestExecutorScript script;
    if (TEST_SELECT_QUERY == sql)
    {
        script.m_results.push_back(TestExecutorResult::ResultSet(
            {{"id", SQL_INTEGER}, {"name", SQL_VARCHAR, 20}},
            {{"1", "Ada"}, {"2", std::nullopt}, {"3", "J\u00fcrgen \u00c5sa"}}));
    }
    else if (TEST_UPDATE_QUERY == sql)
    {
        script.m_results.push_back(TestExecutorResult::RowCount(3));
    }
    else if (TEST_INSERT_QUERY == sql)
    {
        script.m_numParams = 1;
        script.m_parameters = {{SQL_VARCHAR, 100}};
        script.m_results.push_back(TestExecutorResult::RowCount(1));
    }
    else if (TEST_TYPES_QUERY == sql)
    {
        script.m_results.push_back(MakeTypesResult());
    }
    else if (TEST_PARAMETER_QUERY == sql)
    {
        script.m_numParams = 1;
        script.m_parameters = {{SQL_WVARCHAR, 4000}};
        script.m_logsTypedValues = true;
        script.m_results.push_back(TestExecutorResult::RowCount(1));
    }
    else if (TEST_BATCH_QUERY == sql)
    {
        script.m_results = {TestExecutorResult::ResultSet({{"id", SQL_INTEGER}}, {{"1"}, {"2"}}),
                            TestExecutorResult::RowCount(4),
                            TestExecutorResult::ResultSet({{"name", SQL_VARCHAR, 20}}, {{"Zo\u00eb"}})};
    }
    else if (TEST_WARNING_QUERY == sql)
    {
        script.m_warnings = {{1, "2 names were cut to 20 characters"}};
        script.m_results.push_back(TestExecutorResult::RowCount(2));
    }
    else if (TEST_ERROR_QUERY == sql)
    {
        script.m_errorState = "42S02";
        script.m_errorText = "Table hr.Payroll does not exist";
    }
    else if (TEST_BIG_COUNT_QUERY == sql)
    {
        script.m_results.push_back(TestExecutorResult::RowCount(5000000000LL));
    }
    else if (TEST_BULK_QUERY == sql)
    {
        script.m_results.push_back(MakeBulkResult());
    }
    else if (TEST_BULK_NUMBERS_QUERY == sql)
    {
        script.m_results.push_back(MakeBulkNumbersResult());
    }
    else if (TEST_ALL_TYPES_QUERY == sql)
    {
        script.m_results.push_back(MakeAllTypesResult());
    }
    else
    {
        return TestDataEngine(connection).Prepare(in_sqlQuery);
    }
    TestDSIDriverControl::AppendCall("DataEngine::Prepare " + sql);
    return AutoPtr<DSI::IQueryExecutor>(new TestQueryExecutor(connection, script));
}

TestStatement::TestStatement(DSI::IConnection* in_connection) : DSIStatement(in_connection) {}

AutoPtr<DSI::IDataEngine> TestStatement::CreateDataEngine()
{
    return AutoPtr<DSI::IDataEngine>(new TestStatementDataEngine(this));
}

void TestStatement::SetCursorName(const velmo_wstring& in_cursorName)
{
    TestDSIDriverControl::AppendCall("TestStatement::SetCursorName " + in_cursorName.GetAsUTF8());
    DSIStatement::SetCursorName(in_cursorName);
}

void TestStatement::NotifyCancel()
{
    TestDSIDriverControl::AppendCall("TestStatement::NotifyCancel");
    DSIStatement::NotifyCancel();
}

void TestStatement::NotifyCancelCleared()
{
    TestDSIDriverControl::AppendCall("TestStatement::NotifyCancelCleared");
    DSIStatement::NotifyCancelCleared();
}
} // namespace Velmo::TestDSIDriver
