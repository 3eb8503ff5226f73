#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"

#include "DSI/DSIMessageSource.h"
#include "DSI/DSITestSupport.h"

#include <gtest/gtest.h>

namespace Velmo::ODBC::MessageKeysTestFile
{
namespace
{
// Every key the ODBC layer posts has a text in the ODBC package of the project's message file.
TEST(ODBCMessageKeysTest, EveryKeyHasAMessage)
{
    DSI::DSITest::SettingsScope settings;
    DSI::DSITest::DriverScope driver;
    Support::SharedPtr<DSI::DSIMessageSource> source = driver.Driver().GetMessageSource();
    for (const char16_t* key : ODBC_MESSAGE_KEYS)
    {
        Support::velmo_wstring text;
        std::int32_t nativeErrorCode = 0;
        source->LoadMessage("en-US", Support::velmo_wstring(key), Support::ODBC_ERROR, text, nativeErrorCode);
        EXPECT_NE(-1, nativeErrorCode) << Support::velmo_wstring(key).GetAsUTF8() << ": " << text.GetAsUTF8();
    }
}
} // namespace
} // namespace Velmo::ODBC::MessageKeysTestFile
