#include "ODBC/CInterface/ExportedFunctions.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace Velmo::ODBC::ExportedFunctionsTestFile
{
namespace
{
TEST(ExportedFunctionsTest, NamesAreUniqueAndEveryWideFormHasItsAnsiTwin)
{
    std::set<std::string> names;
    for (const ExportedFunction& function : EXPORTED_FUNCTIONS)
    {
        EXPECT_TRUE(names.insert(function.m_name).second) << function.m_name;
        const std::string name(function.m_name);
        if (TextForm::WIDE == function.m_form)
        {
            ASSERT_EQ('W', name.back()) << name;
            const ExportedFunction* ansi = FindExportedFunction(name.substr(0, name.size() - 1));
            ASSERT_NE(nullptr, ansi) << name;
            EXPECT_EQ(TextForm::ANSI, ansi->m_form);
            EXPECT_EQ(function.m_apiCode, ansi->m_apiCode);
        }
    }
    EXPECT_EQ(90u, names.size());
    for (const char* name : {"SQLCancelHandle", "SQLDataSources", "SQLDrivers", "SQLExecuteW", "SQLAllocEnv"})
        EXPECT_EQ(nullptr, FindExportedFunction(name)) << name;
    EXPECT_EQ(SQL_API_SQLSETPOS, FindExportedFunction("SQLSetPos")->m_apiCode);
    EXPECT_EQ(TextForm::NONE, FindExportedFunction("SQLSetPos")->m_form);
}
} // namespace
} // namespace Velmo::ODBC::ExportedFunctionsTestFile
