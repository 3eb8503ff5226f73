// The driver library under the unixODBC Driver Manager: registered, loaded by its clients, reached through
// its exported functions.

#include "TestUtils/OdbcTestEnvironment.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using Velmo::TestUtils::HasSanitizerReport;
using Velmo::TestUtils::OdbcTestEnvironment;
using Velmo::TestUtils::ProcessResult;

bool Contains(const std::string& in_text, const std::string& in_part)
{
    return std::string::npos != in_text.find(in_part);
}

TEST(DriverLoadingTest, OdbcinstListsTheDriverAndIsqlConnectsFarEnoughToReadTheConnectionsDiagnostic)
{
    OdbcTestEnvironment environment;
    environment.AddDsn("velmo", {"FailConnect=08001:server refused"});

    const ProcessResult drivers = environment.Run({"odbcinst", "-q", "-d"});
    EXPECT_EQ(0, drivers.m_exitCode) << drivers.m_stderr;
    EXPECT_TRUE(Contains(drivers.m_stdout, "[VelmoTest]")) << drivers.m_stdout;
    EXPECT_TRUE(Contains(drivers.m_stdout, "[VelmoTestUnload]")) << drivers.m_stdout;

    // The data source refuses the connect: the connection answers with its own diagnostic, which isql reads
    // back.
    const ProcessResult isql = environment.RunIsql({"-v", "-3", "velmo"}, "");
    EXPECT_EQ(1, isql.m_exitCode);
    EXPECT_TRUE(Contains(isql.m_stdout, "[08001]")) << isql.m_stdout;
    EXPECT_TRUE(Contains(isql.m_stdout, "server refused")) << isql.m_stdout;
    EXPECT_FALSE(HasSanitizerReport(isql.m_stderr)) << isql.m_stderr;
    EXPECT_TRUE(Contains(isql.m_stdout + isql.m_stderr, "Could not SQLConnect")) << isql.m_stdout;
}
} // namespace
