#include "DSI/DSIMessageSource.h"
#include "DSI/DSITestSupport.h"
#include "DriverSupport/Core/DSErrors.h"

#include <gtest/gtest.h>

#include <string>

namespace Velmo::DriverSupport::DSErrorsTestFile
{
namespace
{
TEST(DSErrorsTest, TheMessageTextComesFromTheInstalledDriver)
{
    DSI::DSITest::SettingsScope settings(std::string("ERRORMESSAGESPATH=") + VELMO_DS_MESSAGES_DIR + "\n");
    EXPECT_EQ(
        "",
        GetErrorMessageText(DSError("DSInvalidPortError", {Support::velmo_wstring(u"Port")})).GetAsUTF8());

    DSI::DSITest::DriverScope driver;
    driver.Driver().GetMessageSource()->RegisterMessages(DS_MESSAGES_FILE_NAME, DS_ERROR);
    const std::string text =
        GetErrorMessageText(DSError("DSInvalidPortError", {Support::velmo_wstring(u"Port")})).GetAsUTF8();
    EXPECT_NE(std::string::npos, text.find("The value of Port is not a port number from 0 to 65535."))
        << text;
}
} // namespace
} // namespace Velmo::DriverSupport::DSErrorsTestFile
