// The C-to-SQL converters against reference tables computed with Python's standard library
// (tests/data/Converters/generate_c_to_sql_oracles.py): decimal text into REAL and DOUBLE, every integer
// source at the bounds of every integer column, exact values into NUMERIC, DECIMAL and VARCHAR, hexadecimal
// text into VARBINARY, every interval into the interval columns of its family, and dates, times and
// timestamps into text and date-time columns (a time into a TIMESTAMP takes the injected day 1999-12-31), and
// text at the edges of the number grammar into every kind of number column.
// Each table row is a behaviour row.

#include "Support/TypedDataWrapper/Converters/CToSql/CToSqlRunner.h"

#include "Support/TypedDataWrapper/Converters/Harness/DataFiles.h"

#include "Support/TypedDataWrapper/ConversionFunctors/DateTimeTypesConversion.h"
#include "Support/TypedDataWrapper/TDWDate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace CToSqlOracleTestFile
{
namespace
{
using namespace ConverterTest;

TDWDate InjectedDay()
{
    return TDWDate(1999, 12, 31);
}

class CToSqlOracleTest : public ::testing::TestWithParam<const char*>
{
  protected:
    CToSqlOracleTest() : m_clock(DateTimeTypesConversion::SetLocalDateSource(&InjectedDay)) {}
    ~CToSqlOracleTest() override { DateTimeTypesConversion::SetLocalDateSource(m_clock); }

    DateTimeTypesConversion::LocalDateSource m_clock;
};

TEST_P(CToSqlOracleTest, EveryRowHolds)
{
    const std::vector<std::vector<std::string>> table = ReadTable(std::string("Converters/") + GetParam());
    ASSERT_FALSE(table.empty());
    std::vector<BehaviourRow> rows;
    rows.reserve(table.size());
    for (const std::vector<std::string>& fields : table)
    {
        ASSERT_EQ(8U, fields.size()) << fields.at(0) << " " << fields.at(1);
        rows.push_back({fields[0].c_str(), fields[1].c_str(), fields[2].c_str(), std::stoi(fields[3]),
                        fields[4].c_str(), fields[5].c_str(), std::stoll(fields[6]), fields[7].c_str()});
    }
    SqlToCEnvironment environment;
    CToSqlRunner runner(environment);
    RunBehaviourTable(runner, rows);
}

INSTANTIATE_TEST_SUITE_P(Tables, CToSqlOracleTest,
                         ::testing::Values("c_to_sql_text_to_approx.tsv", "c_to_sql_integer_bounds.tsv",
                                           "c_to_sql_exact.tsv", "c_to_sql_hex.tsv", "c_to_sql_intervals.tsv",
                                           "c_to_sql_datetime.tsv", "c_to_sql_text_forms.tsv"));
} // namespace
} // namespace CToSqlOracleTestFile
