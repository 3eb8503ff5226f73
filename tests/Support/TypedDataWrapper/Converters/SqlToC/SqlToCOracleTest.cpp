// The converters against reference tables computed with Python's standard library: those of
// tests/data/Converters (generate_oracles.py there) and the text tables of the conversion functors in
// tests/data/ConversionFunctors, each row converted through the factory's converter of its cell.

#include "Support/TypedDataWrapper/Converters/SqlToC/SqlToCBulkRunner.h"

#include "Support/TypedDataWrapper/Converters/Harness/DataFiles.h"

#include <gtest/gtest.h>

#include <map>

namespace SqlToCOracleTestFile
{
namespace
{
using namespace ConverterTest;

class SqlToCOracleTest : public ::testing::Test
{
  protected:
    // Runs one row's conversion and checks its result, length (unless NOT_WRITTEN is asked for "any") and
    // the target as text, or as the hexadecimal of its bytes when in_compareBytes.
    void Expect(const std::string& in_where, TDWType in_source, const std::string& in_value,
                TDWType in_target, std::int32_t in_bufferLength, const std::string& in_setup,
                const std::string& in_state, std::int64_t in_length, const std::string& in_text,
                bool in_compareBytes = false)
    {
        // A pair with a column-wise cell runs column-wise too, and must agree with the single-value outcome.
        const Case oneCase{in_source, in_value.c_str(), in_target, in_bufferLength, ParseSetup(in_setup)};
        const Outcome outcome = (nullptr != m_bulkRunner.BuilderOf(in_source, in_target))
                                    ? m_bulkRunner.Run(oneCase)
                                    : m_runner.Run(oneCase);
        ++m_rows;
        EXPECT_EQ(in_state, outcome.m_state) << in_where;
        if (NOT_WRITTEN != in_length)
        {
            EXPECT_EQ(in_length, outcome.m_length) << in_where;
        }
        if ("*" != in_text)
        {
            EXPECT_EQ(in_text, (in_compareBytes && ("-" != in_text)) ? outcome.m_hex.substr(0, in_text.size())
                                                                     : outcome.m_value)
                << in_where;
        }
        EXPECT_EQ("", outcome.m_damage) << in_where;
    }

    static std::string Where(const std::vector<std::string>& in_row)
    {
        std::string text;
        for (const std::string& field : in_row)
            text += "[" + field + "] ";
        return text;
    }

    // The results as the functor tables spell them.
    static std::string FromFunctorResult(const std::string& in_result)
    {
        static const std::map<std::string, std::string> STATES = {{"", ""},
                                                                  {"NumericValOutOfRange:2", "22003:2"},
                                                                  {"StrRightTrunc", "01004"},
                                                                  {"FractionalTrunc:1", "01S07:1"},
                                                                  {"FractionalTrunc:0", "01S07:0"},
                                                                  {"DatetimeFieldOverflow", "22008"}};
        return STATES.at(in_result);
    }

    SqlToCEnvironment m_environment;
    SqlToCRunner m_runner{m_environment};
    SqlToCBulkRunner m_bulkRunner{m_environment};
    std::size_t m_rows = 0;
};

TEST_F(SqlToCOracleTest, ExactNumbersIntoNumericStructs)
{
    for (const std::vector<std::string>& row : ReadTable("Converters/numeric_struct.tsv"))
    {
        ASSERT_EQ(5U, row.size());
        for (const TDWType source : {TDW_SQL_NUMERIC, TDW_SQL_DECIMAL})
            Expect(Where(row), source, row[0], TDW_C_NUMERIC, 19, "tp=" + row[1] + " ts=" + row[2], row[4],
                   19, row[3]);
    }
    EXPECT_GT(m_rows, 0U);
}

TEST_F(SqlToCOracleTest, ExactNumbersAsText)
{
    for (const std::vector<std::string>& row : ReadTable("ConversionFunctors/exact_numeric_text.tsv"))
    {
        ASSERT_EQ(7U, row.size());
        const std::string setup = std::string("1" == row[2] ? "lz " : "") + ("1" == row[3] ? "tz" : "");
        Expect(Where(row), TDW_SQL_DECIMAL, row[0], TDW_C_CHAR, std::stoi(row[1]), setup,
               FromFunctorResult(row[6]), std::stoi(row[5]), row[4]);
    }
}

// The same table into wide text: the characters two bytes each in a buffer of twice the bytes (and one more,
// which holds no further character), the same results, the length in bytes. Text that fits whole is written
// whole at every buffer length.
TEST_F(SqlToCOracleTest, ExactNumbersAsWideText)
{
    for (const std::vector<std::string>& row : ReadTable("ConversionFunctors/exact_numeric_text.tsv"))
    {
        ASSERT_EQ(7U, row.size());
        const std::string setup = std::string("1" == row[2] ? "lz " : "") + ("1" == row[3] ? "tz" : "");
        const std::int32_t capacity = std::stoi(row[1]);
        const bool written = ("-" != row[4]);
        for (const std::int32_t bytes : {2 * capacity, 2 * capacity + 1})
        {
            Expect(Where(row) + " in " + std::to_string(bytes) + " bytes", TDW_SQL_NUMERIC, row[0],
                   TDW_C_WCHAR, bytes, setup, FromFunctorResult(row[6]),
                   written ? 2 * std::stoi(row[5]) : bytes, row[4]);
        }
    }
}

// Narrow and wide text at the edges of the number grammar into every kind of number target
// (tests/data/Converters/number_text.py): blanks of every kind, signs alone, the special words and other
// spellings of them, exponent forms and empty text.
TEST_F(SqlToCOracleTest, NumberTextForms)
{
    const std::vector<std::vector<std::string>> table = ReadTable("Converters/text_forms.tsv");
    ASSERT_FALSE(table.empty());
    std::vector<BehaviourRow> rows;
    for (const std::vector<std::string>& fields : table)
    {
        ASSERT_EQ(8U, fields.size()) << fields.at(0) << " " << fields.at(1);
        rows.push_back({fields[0].c_str(), fields[1].c_str(), fields[2].c_str(), std::stoi(fields[3]),
                        fields[4].c_str(), fields[5].c_str(), std::stoll(fields[6]), fields[7].c_str()});
    }
    RunBehaviourTable(m_runner, rows);
}

TEST_F(SqlToCOracleTest, ApproximateNumbersAsText)
{
    for (const std::vector<std::string>& row : ReadTable("Converters/double_text.tsv"))
    {
        ASSERT_EQ(7U, row.size());
        Expect(Where(row), TypeNamed(row[0]), row[1], TypeNamed(row[2]), std::stoi(row[3]), "", row[6],
               std::stoi(row[5]), row[4]);
    }
}

TEST_F(SqlToCOracleTest, TextIntoApproximateNumbers)
{
    for (const std::vector<std::string>& row : ReadTable("Converters/text_double.tsv"))
    {
        ASSERT_EQ(4U, row.size());
        const TDWType target = TypeNamed(row[1]);
        Expect(Where(row), TDW_SQL_VARCHAR, row[0], target, (TDW_C_FLOAT == target) ? 4 : 8, "", row[3],
               (TDW_C_FLOAT == target) ? 4 : 8, row[2], true);
    }
}

TEST_F(SqlToCOracleTest, NarrowingIntoIntegersAndBits)
{
    for (const std::vector<std::string>& row : ReadTable("Converters/narrowing.tsv"))
    {
        ASSERT_EQ(5U, row.size());
        const TDWType target = TypeNamed(row[2]);
        const std::int32_t size = m_environment.MakeCMetadata(target)->GetFixedSize();
        Expect(Where(row), TypeNamed(row[0]), row[1], target, size, "", row[4], size, row[3]);
    }
}

TEST_F(SqlToCOracleTest, DatesAndTimesAsText)
{
    for (const std::vector<std::string>& row : ReadTable("ConversionFunctors/datetime_text.tsv"))
    {
        ASSERT_EQ(8U, row.size());
        std::vector<std::string> f = SplitWords(row[1]);
        const auto two = [](const std::string& in_number)
        { return (1 == in_number.size() ? "0" : "") + in_number; };
        std::string value;
        TDWType source = TDW_SQL_TYPE_DATE;
        std::string setup = "sp=" + row[2];
        if ("date" == row[0])
        {
            value = f[0] + "-" + two(f[1]) + "-" + two(f[2]);
            setup.clear();
        }
        else if ("time" == row[0])
        {
            source = TDW_SQL_TYPE_TIME;
            value = f[0] + ":" + f[1] + ":" + f[2] + "." + std::string(9 - f[3].size(), '0') + f[3];
            setup += ("1" == row[3]) ? " tmz" : "";
        }
        else
        {
            source = TDW_SQL_TYPE_TIMESTAMP;
            value = f[0] + "-" + f[1] + "-" + f[2] + " " + f[3] + ":" + f[4] + ":" + f[5] + "." +
                    std::string(9 - f[6].size(), '0') + f[6];
            setup += ("1" == row[3]) ? " tsz" : "";
        }
        Expect(Where(row), source, value, TDW_C_CHAR, std::stoi(row[4]), setup, FromFunctorResult(row[7]),
               std::stoi(row[6]), row[5]);
    }
}

TEST_F(SqlToCOracleTest, IntervalsReexpressed)
{
    for (const std::vector<std::string>& row : ReadTable("Converters/interval_reexpression.tsv"))
    {
        ASSERT_EQ(8U, row.size());
        const TDWType source = TypeNamed("SQL_INTERVAL_" + row[0]);
        const bool hasSeconds = std::string::npos != row[0].find("SECOND");
        const std::string setup =
            (hasSeconds ? "sp=" + row[2] + " " : std::string()) + "tlp=" + row[4] + " tp=" + row[5];
        Expect(Where(row), source, row[1], TypeNamed("C_INTERVAL_" + row[3]), 28, setup, row[7], 28, row[6]);
    }
}

TEST_F(SqlToCOracleTest, BinaryAsHexadecimalText)
{
    for (const std::vector<std::string>& row : ReadTable("Converters/hex_text.tsv"))
    {
        ASSERT_EQ(6U, row.size());
        Expect(Where(row), TDW_SQL_VARBINARY, row[0], TypeNamed(row[1]), std::stoi(row[2]), "", row[5],
               std::stoi(row[4]), row[3]);
    }
}

TEST_F(SqlToCOracleTest, GuidsAsText)
{
    for (const std::vector<std::string>& row : ReadTable("ConversionFunctors/guid_text.tsv"))
    {
        ASSERT_EQ(2U, row.size());
        // The value as it is stored: the 16 bytes, then the flag of a parsed GUID and the filler.
        const std::string stored = "hex:" + row[0] + "01000000";
        Expect(Where(row), TDW_SQL_GUID, stored, TDW_C_CHAR, 37, "", "", 36, row[1]);
        Expect(Where(row), TDW_SQL_GUID, stored, TDW_C_WCHAR, 74, "", "", 72, row[1]);
        Expect(Where(row), TDW_SQL_GUID, stored, TDW_C_GUID, 16, "", "", 16, row[1]);
    }
}
} // namespace
} // namespace SqlToCOracleTestFile
