// Row arrays of the shipped driver filled column-wise against the same arrays filled row by row (the
// internal key RowWiseFetch=1): every column of memory.default.all_types (its NULL row among them), repeated
// to 8, 40, 2,800 and 4,000 rows, bound as every C type the SQL-to-C conversion table gives its SQL type and
// as C DEFAULT (the thousands of rows as C DEFAULT only), with buffers too short for some values, through
// pages of 1, 7 and 1,000 rows into row arrays of 1, 3, 1,000 and 2,500 rows bound by column and in packed
// rows from odd addresses, with and without a bind offset. The C client hashes every byte of the block that
// holds the arrays, the status array and the bytes around them (filled with a pattern before each fetch) and
// lists each row set's return code, rows fetched and diagnostic records (state, row, column): the lines must
// be the same, and the driver's log must show the column-wise delivery on and off.

#include "TrinoDMSupport.h"

#include "Support/TypedDataWrapper/Converters/Harness/SupportMatrix.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace TrinoColumnWiseFetchDMTestFile
{
namespace
{
using Velmo::TestUtils::ProcessResult;

// The SQL type of each column of all_types in the order of ALL_TYPES_NAMES, as the driver describes it with
// wide character types (UseUnicodeSqlCharacterTypes, the default) or narrow ones.
std::vector<std::string> AllTypesSqlTypes(bool in_isWide)
{
    const std::string text = in_isWide ? "SQL_WVARCHAR" : "SQL_VARCHAR";
    const std::string fixed = in_isWide ? "SQL_WCHAR" : "SQL_CHAR";
    return {"SQL_SINTEGER",
            "SQL_BIT",
            "SQL_STINYINT",
            "SQL_SSMALLINT",
            "SQL_SINTEGER",
            "SQL_SBIGINT",
            "SQL_REAL",
            "SQL_DOUBLE",
            "SQL_DECIMAL",
            "SQL_DECIMAL",
            "SQL_DECIMAL",
            text,
            text,
            fixed,
            "SQL_VARBINARY",
            text,
            "SQL_TYPE_DATE",
            "SQL_TYPE_TIME",
            "SQL_TYPE_TIME",
            "SQL_TYPE_TIME",
            "SQL_TYPE_TIME",
            text,
            "SQL_TYPE_TIMESTAMP",
            "SQL_TYPE_TIMESTAMP",
            "SQL_TYPE_TIMESTAMP",
            "SQL_TYPE_TIMESTAMP",
            text,
            text,
            "SQL_INTERVAL_YEAR_TO_MONTH",
            "SQL_INTERVAL_DAY_TO_SECOND",
            text,
            text,
            text,
            text,
            text};
}

// Each column's C types in the C client's "typesets" form: those the SQL-to-C support matrix gives its SQL
// type, then C DEFAULT; or C DEFAULT alone.
std::string TargetsOfAllTypes(bool in_isWide, bool in_isEveryCType)
{
    if (!in_isEveryCType)
    {
        std::string targets = std::to_string(SQL_C_DEFAULT);
        for (std::size_t column = 1; column < AllTypesSqlTypes(in_isWide).size(); ++column)
            targets += ";" + std::to_string(SQL_C_DEFAULT);
        return targets;
    }
    const ConverterTest::SupportMatrix matrix =
        ConverterTest::ReadSupportMatrix("Converters/sql_to_c_matrix.txt");
    std::string targets;
    for (const std::string& sqlType : AllTypesSqlTypes(in_isWide))
    {
        const Velmo::Support::TDWType source = ConverterTest::TypeNamed(sqlType);
        const ConverterTest::MatrixRow* found = nullptr;
        for (const ConverterTest::MatrixRow& row : matrix.m_rows)
            found = (row.m_source == source) ? &row : found;
        EXPECT_NE(nullptr, found) << sqlType;
        if (!targets.empty())
            targets += ";";
        if (nullptr != found)
        {
            for (const Velmo::Support::TDWType target : found->m_targets)
                targets += std::to_string(ConverterTest::TypeNameOf(target).m_odbcCode) + ",";
        }
        targets += std::to_string(SQL_C_DEFAULT);
    }
    return targets;
}

// all_types repeated (4 rows): per number below 2, per number, or per triple of numbers (the third below 7
// for 2,800 rows).
std::string RepeatedAllTypes(int in_rows)
{
    const std::string select = "SELECT a.* FROM memory.default.all_types a";
    switch (in_rows)
    {
    case 8:
        return select + ", memory.default.numbers n1 WHERE n1.n < 2 ORDER BY n1.n, a.id";
    case 40:
        return select + ", memory.default.numbers n1 ORDER BY n1.n, a.id";
    default:
        return select + ", memory.default.numbers n1, memory.default.numbers n2, memory.default.numbers n3 " +
               ((2800 == in_rows) ? "WHERE n3.n < 7 " : "") + "ORDER BY n1.n, n2.n, n3.n, a.id";
    }
}

struct FetchCase
{
    int m_pageRows;
    int m_rows;
    int m_rowSetSize;
    const char* m_binding;
    int m_bindOffset;
    bool m_isWide;
    // Every C type of each column, or C DEFAULT alone (the rows of many row sets of 1,000: each cut value is
    // a diagnostic record, and the Driver Manager's records are read one by one).
    bool m_isEveryCType;
};

std::string Describe(const FetchCase& in_case)
{
    std::ostringstream text;
    text << "pages of " << in_case.m_pageRows << ", " << in_case.m_rows << " rows, row arrays of "
         << in_case.m_rowSetSize << " by " << in_case.m_binding << ", bind offset " << in_case.m_bindOffset
         << (in_case.m_isWide ? ", wide" : ", narrow") << (in_case.m_isEveryCType ? ", every C type" : "");
    return text.str();
}

void PrintTo(const FetchCase& in_case, std::ostream* out_stream)
{
    *out_stream << Describe(in_case);
}

class TrinoColumnWiseFetchDMTest : public Velmo::TrinoDM::TrinoDMTest,
                                   public testing::WithParamInterface<FetchCase>
{
  protected:
    // The text of the driver's log files in the environment's folder, which are then removed.
    std::string TakeDriverLog() const
    {
        std::string text;
        for (const auto& entry : std::filesystem::directory_iterator(m_environment->GetFolder()))
        {
            const std::string name = entry.path().filename().string();
            if (!entry.is_regular_file() || (std::string::npos == name.find(".log")) || ("calls.log" == name))
                continue;
            std::ifstream file(entry.path());
            std::stringstream content;
            content << file.rdbuf();
            text += content.str();
            file.close();
            std::filesystem::remove(entry.path());
        }
        return text;
    }
};

TEST_P(TrinoColumnWiseFetchDMTest, ColumnWiseArraysAreTheRowByRowArrays)
{
    const FetchCase& row = GetParam();
    SCOPED_TRACE(Describe(row));
    Start({"--rows-per-page", std::to_string(row.m_pageRows)}, {}, {"LogLevel=5"});
    const std::string targets = TargetsOfAllTypes(row.m_isWide, row.m_isEveryCType);
    const std::string unicode = row.m_isWide ? "" : ";UseUnicodeSqlCharacterTypes=0";
    std::string reference;
    for (const char* key : {";RowWiseFetch=1", ""})
    {
        SCOPED_TRACE(key);
        const ProcessResult client = Client(
            {"typesets", ConnectionString() + unicode + key, RepeatedAllTypes(row.m_rows), row.m_binding,
             targets, std::to_string(row.m_rowSetSize), std::to_string(row.m_bindOffset)});
        EXPECT_CLEAN_RUN(client);
        const std::string log = TakeDriverLog();
        const bool wentColumnWise = std::string::npos != log.find("go column-wise");
        if (reference.empty())
        {
            reference = client.m_stdout;
            EXPECT_FALSE(wentColumnWise);
            // Every set fetched every row: the 34 C types of the wide and narrow varchar types and C DEFAULT
            // give 35 sets; the last row set of each holds the rest of the rows.
            EXPECT_NE(std::string::npos, reference.find(row.m_isEveryCType ? "set 34\n" : "set 0\n"))
                << reference;
            const int last =
                (0 == row.m_rows % row.m_rowSetSize) ? row.m_rowSetSize : row.m_rows % row.m_rowSetSize;
            EXPECT_NE(std::string::npos, reference.find("rows=" + std::to_string(last) + " ")) << reference;
            EXPECT_EQ(std::string::npos, reference.find("SQLExecDirect rc=-1")) << reference;
            // Values cut to their buffers and NULLs bound without an indicator are in the lists.
            EXPECT_NE(std::string::npos, reference.find(" 01004:")) << reference;
        }
        else
        {
            EXPECT_EQ(reference, client.m_stdout);
            // A row array of one row goes row by row whatever the result offers.
            EXPECT_EQ(row.m_rowSetSize > 1, wentColumnWise);
        }
    }
}

// Values the driver reads but cannot hold whole, across pages of 4 rows into row arrays of 3: dates beyond
// the year 32767 in two rows (22008, an error of the row and column whose other cells are delivered,
// SQL_ERROR for a row set of such rows only) and time and timestamp texts with twelve fraction digits (01S07
// where a non-zero digit was dropped, unless the conversion reports its own), as every C type the column
// offers: the same arrays, statuses and records column-wise as row by row.
TEST_F(TrinoColumnWiseFetchDMTest, ValuesThatCannotBeHeldGiveTheSameRecordsColumnWise)
{
    Start({"--rows-per-page", "4"}, {}, {"LogLevel=5"});
    struct Case
    {
        const char* m_query;
        const char* m_targets;
        const char* m_expected;
    };
    const Case cases[] = {
        {"SELECT n, CASE WHEN n IN (3, 6) THEN DATE '40000-01-01' ELSE DATE '2024-01-01' END AS d, name "
         "FROM memory.default.numbers ORDER BY n",
         "4;91,1,93,-8;1", "records 22008:1:2\n"},
        {"SELECT n, CASE WHEN n < 3 THEN DATE '40000-01-01' ELSE DATE '2024-01-01' END AS d "
         "FROM memory.default.numbers ORDER BY n",
         "4;91", "SQLFetch rc=-1\nrecords 22008:1:2 22008:2:2 22008:3:2\n"},
        {"SELECT n, CASE WHEN n IN (3, 6) THEN TIMESTAMP '2024-01-01 10:11:12.123456789123' "
         "ELSE TIMESTAMP '2024-01-01 10:11:12.123456789000' END AS t, "
         "CAST(TIME '10:11:12.123456789123' AS time(12)) AS tm FROM memory.default.numbers ORDER BY n",
         "4;93,1,91,-8,-2;92,1,93", "records 01S07:1:2 01S07:1:3 01S07:2:3 01S07:3:3\n"},
    };
    for (const Case& row : cases)
    {
        for (const char* binding : {"rows", "columns"})
        {
            SCOPED_TRACE(std::string(row.m_query) + " " + binding);
            std::string reference;
            for (const char* key : {";RowWiseFetch=1", ""})
            {
                const ProcessResult client = Client(
                    {"typesets", ConnectionString() + key, row.m_query, binding, row.m_targets, "3", "0"});
                EXPECT_CLEAN_RUN(client);
                const bool wentColumnWise = std::string::npos != TakeDriverLog().find("go column-wise");
                if (reference.empty())
                {
                    reference = client.m_stdout;
                    EXPECT_FALSE(wentColumnWise);
                    EXPECT_NE(std::string::npos, reference.find(row.m_expected)) << reference;
                }
                else
                {
                    EXPECT_EQ(reference, client.m_stdout);
                    EXPECT_TRUE(wentColumnWise);
                }
            }
        }
    }
}

// The same values within one page of 1,000 rows, which a column-wise fetch converts in segments of a few
// hundred rows: dates that cannot be held and cut fractions in rows on both sides of the segments' bounds
// (rows 256 and 257, 512 and 513) and far from them, into row arrays of 1,000 and of 300 rows, whose row sets
// begin inside a segment: the same arrays, statuses and records column-wise as row by row.
TEST_F(TrinoColumnWiseFetchDMTest, ValuesThatCannotBeHeldGiveTheSameRecordsAcrossSegmentsOfAPage)
{
    Start({}, {}, {"LogLevel=5"});
    const std::string query =
        "SELECT id, CASE WHEN id IN (3, 256, 257, 513, 700) THEN DATE '40000-01-01' ELSE day END AS d, "
        "CASE WHEN id IN (255, 256, 512, 600) THEN TIMESTAMP '2024-01-01 10:11:12.123456789123' "
        "ELSE TIMESTAMP '2024-01-01 10:11:12.123456789000' END AS t FROM tpch.gen.rows_1000 ORDER BY id";
    struct RowSet
    {
        const char* m_size;
        // Records of the row set that holds row 513, numbered within it.
        const char* m_dateError;
        const char* m_cutFraction;
    };
    for (const RowSet& rowSet :
         {RowSet{"1000", "22008:513:2", "01S07:512:3"}, RowSet{"300", "22008:213:2", "01S07:212:3"}})
    {
        const char* const rowSetSize = rowSet.m_size;
        for (const char* binding : {"rows", "columns"})
        {
            SCOPED_TRACE(std::string(rowSetSize) + " " + binding);
            std::string reference;
            for (const char* key : {";RowWiseFetch=1", ""})
            {
                const ProcessResult client = Client(
                    {"typesets", ConnectionString() + key, query, binding, "4;91,1;93,1", rowSetSize, "0"});
                EXPECT_CLEAN_RUN(client);
                const bool wentColumnWise = std::string::npos != TakeDriverLog().find("go column-wise");
                if (reference.empty())
                {
                    reference = client.m_stdout;
                    EXPECT_FALSE(wentColumnWise);
                    EXPECT_NE(std::string::npos, reference.find(rowSet.m_dateError))
                        << reference.substr(0, 2000);
                    EXPECT_NE(std::string::npos, reference.find(rowSet.m_cutFraction))
                        << reference.substr(0, 2000);
                }
                else
                {
                    EXPECT_EQ(reference, client.m_stdout);
                    EXPECT_TRUE(wentColumnWise);
                }
            }
        }
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, TrinoColumnWiseFetchDMTest,
    testing::Values(FetchCase{1, 8, 1, "rows", 0, true, true},
                    FetchCase{1, 8, 3, "columns", 0, true, true},
                    FetchCase{1, 8, 3, "rows", 24, false, true},
                    FetchCase{7, 40, 3, "columns", 16, false, true},
                    FetchCase{7, 40, 1000, "rows", 0, true, true},
                    FetchCase{7, 40, 2500, "columns", 8, false, true},
                    FetchCase{1000, 4000, 1000, "columns", 0, false, false},
                    FetchCase{1000, 2800, 1000, "rows", 8, true, false},
                    FetchCase{1000, 2800, 2500, "columns", 40, false, false}),
    [](const testing::TestParamInfo<FetchCase>& in_info) { return "Case" + std::to_string(in_info.index); });
// clang-format on
} // namespace
} // namespace TrinoColumnWiseFetchDMTestFile
