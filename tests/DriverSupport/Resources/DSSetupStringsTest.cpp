// The set-up's string table, its two loaders and the set-up exception's messages and installer codes.

#include "DriverSupport/Resources/Dialogs/DSSetupException.h"
#include "DriverSupport/Resources/Dialogs/DSSetupStrings.h"
#include "TestUtils/CaptureThrown.h"

#include <gtest/gtest.h>
#include <odbcinst.h>

#include <string>

namespace Velmo::DriverSupport::DSSetupStringsTestFile
{
namespace
{
TEST(DSSetupStringsTest, TextsOfTheTable)
{
    const struct
    {
        std::uint32_t m_id;
        std::string m_text;
    } cases[] = {
        {9101, "DSN Configuration Error"},
        {9105, "Invalid type of request."},
        {9109, "Data Source Name value cannot contain any of the following characters: []{}(),;?*=!@\\"},
        {1090, "\r\nBitness: 64-bit"},
        {1091, "\r\nBitness: 64-bit"},
        {1095, "SUCCESS! \r\n\r\nSuccessfully connected to data source!"},
    };
    for (const auto& entry : cases)
    {
        EXPECT_EQ(entry.m_text, LoadResourceString(entry.m_id).GetAsUTF8()) << entry.m_id;
        EXPECT_EQ(entry.m_text, LoadResourceStringChecked(entry.m_id).GetAsUTF8()) << entry.m_id;
    }
}

TEST(DSSetupStringsTest, AnAbsentIdFallsBackOrThrows)
{
    for (std::uint32_t id : {0u, 1u, 9108u, 9120u, 4294967295u})
    {
        EXPECT_EQ("Error loading the string.", LoadResourceString(id).GetAsUTF8()) << id;
        const TestUtils::Thrown thrown = TestUtils::Capture([&] { LoadResourceStringChecked(id); });
        EXPECT_EQ("DSStringResourceError", thrown.key) << id;
        ASSERT_EQ(1u, thrown.params.size());
        EXPECT_EQ(std::to_string(id), thrown.params[0]);
    }
}

TEST(DSSetupStringsTest, SetupExceptionMessagesAndInstallerCodes)
{
    const struct
    {
        std::int32_t m_code;
        std::string m_message;
        std::int32_t m_installerCode;
    } cases[] = {
        {0, "Invalid window handle.", ODBC_ERROR_INVALID_HWND},
        {1, "Invalid keyword-value pairs.", ODBC_ERROR_INVALID_KEYWORD_VALUE},
        {2, "Invalid driver or translator name.", ODBC_ERROR_INVALID_NAME},
        {3, "Invalid type of request.", ODBC_ERROR_INVALID_REQUEST_TYPE},
        {4, "Request failed.", ODBC_ERROR_REQUEST_FAILED},
        {5, "Driver- or translator-specific error.", ODBC_ERROR_REQUEST_FAILED},
        {6, "Error writing changes to registry, ensure proper permissions have been granted.",
         ODBC_ERROR_WRITING_SYSINFO_FAILED},
        {7, "Data Source Name value cannot contain any of the following characters: []{}(),;?*=!@\\",
         ODBC_ERROR_REQUEST_FAILED},
        {8,
         "Invalid value for the maximum number of log files to use in rotation, valid values are [0, "
         "4294967295].",
         ODBC_ERROR_REQUEST_FAILED},
        {9, "Invalid value for the maximum size of each log file in MB, valid values are [0, 4096].",
         ODBC_ERROR_REQUEST_FAILED},
        {10, "Error loading the string.", ODBC_ERROR_REQUEST_FAILED},
        {-1, "Error loading the string.", ODBC_ERROR_REQUEST_FAILED},
    };
    for (const auto& entry : cases)
    {
        const DSSetupException exception(entry.m_code);
        EXPECT_EQ(entry.m_message, exception.GetErrorMessage().GetAsUTF8()) << entry.m_code;
        EXPECT_EQ(entry.m_installerCode, exception.GetErrorCode()) << entry.m_code;
    }
}
} // namespace
} // namespace Velmo::DriverSupport::DSSetupStringsTestFile
