// The C-to-SQL converters against reference tables computed with Python's standard library
// (tests/data/Converters/generate_c_to_sql_oracles.py): decimal text into REAL and DOUBLE, every integer
// source at the bounds of every integer column, exact values into NUMERIC, DECIMAL and VARCHAR, and
// hexadecimal text into VARBINARY. Each table row is a behaviour row.

#include "Support/TypedDataWrapper/Converters/CToSql/CToSqlRunner.h"

#include "Support/TypedDataWrapper/Converters/Harness/DataFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace ConverterTest;

class CToSqlOracleTest : public ::testing::TestWithParam<const char*>
{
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
                                           "c_to_sql_exact.tsv", "c_to_sql_hex.tsv"));
} // namespace
