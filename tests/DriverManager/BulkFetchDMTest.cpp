// Row sets of 1000 rows through the unixODBC Driver Manager into the project's C client: the test driver's
// connection key BulkSegments makes its result sets offer column-wise delivery, and the arrays, statuses,
// rows fetched and diagnostics the client sees are the same with the key on (either segment layout) and off,
// bound column-wise and in packed rows at odd addresses, with no sanitizer report.

#include "DMTestSupport.h"
#include "TestDSIDriver/TestStatement.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{
using Velmo::DMTest::CallsStartingWith;
using Velmo::TestUtils::HasSanitizerReport;
using Velmo::TestUtils::OdbcTestEnvironment;
using Velmo::TestUtils::ProcessResult;

TEST(BulkFetchDMTest, ColumnWiseDeliveryGivesTheSameArrays)
{
    OdbcTestEnvironment environment;
    environment.AddDsn("velmo");
    for (const char* binding : {"columns", "rows"})
    {
        SCOPED_TRACE(binding);
        std::string reference;
        for (const char* key : {"", ";BulkSegments=333", ";BulkSegments=1000:strided", ";BulkSegments=7"})
        {
            SCOPED_TRACE(key);
            const ProcessResult client = environment.RunClient(
                {"arrays", std::string("DSN=velmo") + key, Velmo::TestDSIDriver::TEST_BULK_QUERY, binding});
            EXPECT_EQ(0, client.m_exitCode) << client.m_stdout << client.m_stderr;
            EXPECT_FALSE(HasSanitizerReport(client.m_stderr)) << client.m_stderr;
            const std::string bulkCalls = CallsStartingWith(environment, "TestTableResult::BulkFetch");
            if (reference.empty())
            {
                reference = client.m_stdout;
                // 2503 rows: three full row sets, one of 503, then no more.
                EXPECT_NE(std::string::npos, reference.find("rows=1000 ")) << reference;
                EXPECT_NE(std::string::npos, reference.find("rows=503 ")) << reference;
                EXPECT_NE(std::string::npos, reference.find("second r1\n")) << reference;
                EXPECT_NE(std::string::npos, reference.find("SQLFetch rc=100")) << reference;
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
}
// The integer columns of every width, signed and unsigned, and the REAL and FLOAT columns, bound as C SLONG,
// C SBIGINT, C USHORT, C DOUBLE, C CHAR, C WCHAR and C NUMERIC: the same arrays, statuses and diagnostics
// with the key on and off.
TEST(BulkFetchDMTest, IntegerAndApproximateColumnsGiveTheSameArrays)
{
    OdbcTestEnvironment environment;
    environment.AddDsn("velmo");
    for (const char* binding : {"columns", "rows"})
    {
        SCOPED_TRACE(binding);
        std::string reference;
        for (const char* key : {"", ";BulkSegments=333", ";BulkSegments=1000:strided", ";BulkSegments=7"})
        {
            SCOPED_TRACE(key);
            const ProcessResult client =
                environment.RunClient({"arrays", std::string("DSN=velmo") + key,
                                       Velmo::TestDSIDriver::TEST_BULK_NUMBERS_QUERY, binding, "numbers"});
            EXPECT_EQ(0, client.m_exitCode) << client.m_stdout << client.m_stderr;
            EXPECT_FALSE(HasSanitizerReport(client.m_stderr)) << client.m_stderr;
            const std::string bulkCalls = CallsStartingWith(environment, "TestTableResult::BulkFetch");
            if (reference.empty())
            {
                reference = client.m_stdout;
                EXPECT_NE(std::string::npos, reference.find("rows=1000 ")) << reference;
                EXPECT_NE(std::string::npos, reference.find("rows=503 ")) << reference;
                // Row 2's TINYINT: 13 * 11400714819323198485 modulo 256, read as a signed byte.
                EXPECT_NE(std::string::npos, reference.find("second 17\n")) << reference;
                EXPECT_NE(std::string::npos, reference.find("SQLFetch rc=1\n")) << reference;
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
}
} // namespace
