// The exports and dynamic dependencies every driver library must have: exactly the ODBC functions and the
// set-up's ConfigDSN pair, and the installer library but never the Driver Manager.
#pragma once

#include "ODBC/CInterface/ExportedFunctions.h"
#include "Setup/Exports/SetupExportNames.h"
#include "TestUtils/OdbcTestEnvironment.h"
#include "TestUtils/TextSearch.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

namespace VelmoTest
{
inline void ExpectODBCAndSetupExportsAndInstallerOnly(Velmo::TestUtils::OdbcTestEnvironment& io_environment)
{
    using Velmo::TestUtils::Contains;
    using Velmo::TestUtils::ProcessResult;
    const ProcessResult symbols =
        io_environment.Run({"nm", "-D", "--defined-only", io_environment.GetLibraryPath()});
    ASSERT_EQ(0, symbols.m_exitCode) << symbols.m_stderr;
    std::set<std::string> exported;
    for (const std::string& line : Velmo::TestUtils::SplitLines(symbols.m_stdout))
        exported.insert(line.substr(line.rfind(' ') + 1));
    std::set<std::string> expected;
    for (const Velmo::ODBC::ExportedFunction& function : Velmo::ODBC::EXPORTED_FUNCTIONS)
        expected.insert(function.m_name);
    // SQLGetFunctions reports the 90 ODBC functions; ConfigDSN and ConfigDSNW are the installer's.
    EXPECT_EQ(90u, expected.size());
    for (std::string_view name : Velmo::Ravori::SETUP_EXPORTED_FUNCTIONS)
        expected.insert(std::string(name));
    EXPECT_EQ(92u, expected.size());
    EXPECT_EQ(92u, exported.size());
    EXPECT_EQ(expected, exported);

    const ProcessResult dynamic = io_environment.Run({"readelf", "-d", io_environment.GetLibraryPath()});
    ASSERT_EQ(0, dynamic.m_exitCode) << dynamic.m_stderr;
    EXPECT_TRUE(Contains(dynamic.m_stdout, "[libodbcinst.so")) << dynamic.m_stdout;
    EXPECT_FALSE(Contains(dynamic.m_stdout, "[libodbc.so")) << dynamic.m_stdout;
}
} // namespace VelmoTest
