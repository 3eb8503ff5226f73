// Row sets of 1000 rows through the unixODBC Driver Manager into the project's C client: the test driver's
// connection key BulkSegments makes its result sets offer column-wise delivery, and the arrays, statuses,
// rows fetched and diagnostics the client sees are the same with the key on (either segment layout) and off,
// bound column-wise and in packed rows at odd addresses, with no sanitizer report. The same for a query with
// a column of every source type of the column-wise table, bound as each C type its matrix row offers.

#include "DMTestSupport.h"
#include "Support/TypedDataWrapper/Converters/Harness/SupportMatrix.h"
#include "TestDSIDriver/TestStatement.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace BulkFetchDMTestFile
{
namespace
{
using Velmo::DMTest::CallsStartingWith;
using Velmo::TestUtils::HasSanitizerReport;
using Velmo::TestUtils::OdbcTestEnvironment;
using Velmo::TestUtils::ProcessResult;

// Each binding layout ("columns", "rows") compares the key's settings against its own reference: one CTest
// entry per layout, so that the two run side by side.
class BulkFetchDMTest : public testing::TestWithParam<const char*>
{
};

// Runs the C client's "arrays" over the query with the key off, then with each of its settings: the run
// without the key delivers row by row and passes in_checkReference; every run with it delivers column-wise
// and prints the same.
void ExpectTheSameArraysWhateverTheKey(const char* in_query, const char* in_binding,
                                       const std::vector<std::string>& in_extraArgs,
                                       const std::function<void(const std::string&)>& in_checkReference)
{
    OdbcTestEnvironment environment;
    environment.AddDsn("velmo");
    std::string reference;
    for (const char* key : {"", ";BulkSegments=333", ";BulkSegments=1000:strided", ";BulkSegments=7"})
    {
        SCOPED_TRACE(key);
        std::vector<std::string> args = {"arrays", std::string("DSN=velmo") + key, in_query, in_binding};
        args.insert(args.end(), in_extraArgs.begin(), in_extraArgs.end());
        const ProcessResult client = environment.RunClient(args);
        EXPECT_EQ(0, client.m_exitCode) << client.m_stdout << client.m_stderr;
        EXPECT_FALSE(HasSanitizerReport(client.m_stderr)) << client.m_stderr;
        const std::string bulkCalls = CallsStartingWith(environment, "TestTableResult::BulkFetch");
        if (reference.empty())
        {
            reference = client.m_stdout;
            in_checkReference(reference);
            EXPECT_EQ("", bulkCalls);
        }
        else
        {
            EXPECT_EQ(reference, client.m_stdout);
            EXPECT_NE("", bulkCalls);
        }
        std::remove(environment.GetCallLogPath().c_str());
    }
}

TEST_P(BulkFetchDMTest, ColumnWiseDeliveryGivesTheSameArrays)
{
    ExpectTheSameArraysWhateverTheKey(Velmo::TestDSIDriver::TEST_BULK_QUERY, GetParam(), {},
                                      [](const std::string& in_reference)
                                      {
                                          // 2503 rows: three full row sets, one of 503, then no more.
                                          EXPECT_NE(std::string::npos, in_reference.find("rows=1000 "));
                                          EXPECT_NE(std::string::npos, in_reference.find("rows=503 "));
                                          EXPECT_NE(std::string::npos, in_reference.find("second r1\n"));
                                          EXPECT_NE(std::string::npos, in_reference.find("SQLFetch rc=100"))
                                              << in_reference;
                                      });
}

// The integer columns of every width, signed and unsigned, and the REAL and FLOAT columns, bound as C SLONG,
// C SBIGINT, C USHORT, C DOUBLE, C CHAR, C WCHAR and C NUMERIC: the same arrays, statuses and diagnostics
// with the key on and off.
TEST_P(BulkFetchDMTest, IntegerAndApproximateColumnsGiveTheSameArrays)
{
    ExpectTheSameArraysWhateverTheKey(Velmo::TestDSIDriver::TEST_BULK_NUMBERS_QUERY, GetParam(), {"numbers"},
                                      [](const std::string& in_reference)
                                      {
                                          EXPECT_NE(std::string::npos, in_reference.find("rows=1000 "));
                                          EXPECT_NE(std::string::npos, in_reference.find("rows=503 "));
                                          // Row 2's TINYINT: 13 * 11400714819323198485 modulo 256, read as
                                          // a signed byte.
                                          EXPECT_NE(std::string::npos, in_reference.find("second 17\n"));
                                          EXPECT_NE(std::string::npos, in_reference.find("SQLFetch rc=1\n"))
                                              << in_reference;
                                      });
}

// The C types of the column-wise matrix for the all-types query's columns (one per source type, in the
// order of their codes), each list ended by C DEFAULT, in the C client's "typesets" form.
std::string OfferedTargets()
{
    const ConverterTest::SupportMatrix matrix =
        ConverterTest::ReadSupportMatrix("Converters/sql_to_c_bulk_matrix.txt");
    EXPECT_EQ(40U, matrix.m_rows.size());
    std::string targets;
    for (std::size_t column = 0; column < matrix.m_rows.size(); ++column)
    {
        const ConverterTest::MatrixRow& row = matrix.m_rows[column];
        EXPECT_EQ(Velmo::Support::TDW_SQL_CHAR + static_cast<int>(column), row.m_source);
        if (0 != column)
            targets += ";";
        for (const Velmo::Support::TDWType target : row.m_targets)
            targets += std::to_string(ConverterTest::TypeNameOf(target).m_odbcCode) + ",";
        targets += std::to_string(SQL_C_DEFAULT);
    }
    return targets;
}

// Fetches the all-types query once per set of targets with the key off and with 7-row segments; the
// client's lines must be the same. Answers whether the row sets went column-wise with the key on.
bool ExpectSameArraysForEveryTargetSet(const char* in_binding, const std::string& in_targets, int in_sets)
{
    OdbcTestEnvironment environment;
    environment.AddDsn("velmo");
    bool wentColumnWise = true;
    std::string reference;
    for (const char* key : {"", ";BulkSegments=7"})
    {
        SCOPED_TRACE(key);
        const ProcessResult client =
            environment.RunClient({"typesets", std::string("DSN=velmo") + key,
                                   Velmo::TestDSIDriver::TEST_ALL_TYPES_QUERY, in_binding, in_targets});
        EXPECT_EQ(0, client.m_exitCode) << client.m_stdout << client.m_stderr;
        EXPECT_FALSE(HasSanitizerReport(client.m_stderr)) << client.m_stderr;
        const std::string bulkCalls = CallsStartingWith(environment, "TestTableResult::BulkFetch");
        if (reference.empty())
        {
            reference = client.m_stdout;
            // Every set fetched all rows.
            EXPECT_NE(std::string::npos, reference.find("set " + std::to_string(in_sets - 1) + "\n"))
                << reference;
            EXPECT_EQ(std::string::npos, reference.find("set " + std::to_string(in_sets) + "\n"))
                << reference;
            EXPECT_NE(
                std::string::npos,
                reference.find("rows=" + std::to_string(Velmo::TestDSIDriver::TEST_ALL_TYPES_ROWS) + " "))
                << reference;
            EXPECT_EQ(std::string::npos, reference.find("SQLExecDirect rc=-1")) << reference;
            EXPECT_EQ("", bulkCalls);
        }
        else
        {
            EXPECT_EQ(reference, client.m_stdout);
            wentColumnWise = wentColumnWise && !bulkCalls.empty();
        }
        std::remove(environment.GetCallLogPath().c_str());
    }
    return wentColumnWise;
}

// Every source type of the column-wise table, each column bound as every C type its matrix row offers (C
// DEFAULT included): the same arrays, statuses, rows fetched and diagnostics (the same records in the same
// order) with the key on and off, and every pair converts column-wise, so the row sets go column-wise.
TEST_P(BulkFetchDMTest, EverySourceTypeAsEveryOfferedCType)
{
    // The 35 C types of LONGVARCHAR and C DEFAULT give 36 sets.
    EXPECT_TRUE(ExpectSameArraysForEveryTargetSet(GetParam(), OfferedTargets(), 36));
}

INSTANTIATE_TEST_SUITE_P(Bindings, BulkFetchDMTest, testing::Values("columns", "rows"),
                         [](const testing::TestParamInfo<const char*>& in_info) { return in_info.param; });
} // namespace
} // namespace BulkFetchDMTestFile
