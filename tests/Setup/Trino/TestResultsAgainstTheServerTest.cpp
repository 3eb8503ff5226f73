// The test-results dialog with the Trino driver installed, against the project's test server: the success
// text byte for byte, a stopped server, and a browser sign-in through the driver-wide opener.

#include "DSI/DSIDriverProperties.h"
#include "DSI/DSIDriverSingleton.h"
#include "DSI/SharedSingletonManager.h"
#include "DriverSupport/Resources/Dialogs/DSTestResultDialog.h"
#include "Setup/PRDSNConfiguration.h"
#include "Setup/SetupTestFixture.h"
#include "API/RESTAction.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/PlatformAbstraction/Settings/VelmoSettingReader.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "TestUtils/TrinoTestServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Velmo::Ravori::SetupTest
{
namespace
{
using Dialog = DriverSupport::DSTestResultDialog;

class TestResultsAgainstTheServerTest : public SetupFixture
{
  protected:
    void SetUp() override
    {
        SetupFixture::SetUp();
        DSI::SharedSingletonManager::Initialize(DSI::SharedSingletonManager::DRIVER_TYPE_DRIVER);
    }
    void TearDown() override
    {
        DSI::SharedSingletonManager::Uninitialize();
        SetupFixture::TearDown();
    }

    std::string Result(int in_port, const std::vector<std::string>& in_extra = {})
    {
        PRDSNConfiguration model(W("Trino"), nullptr, DriverSupport::DS_REQUEST_CONFIG_DSN, true);
        std::vector<std::string> attributes = {"DSN=S", "Host=127.0.0.1", "Port=" + std::to_string(in_port),
                                               "UID=alice"};
        attributes.insert(attributes.end(), in_extra.begin(), in_extra.end());
        model.Load(AttributeText(attributes));
        TestUtils::ScriptedDialogHost host;
        host.Script(Dialog::DIALOG_ID, {TestUtils::Click(1)});
        EXPECT_TRUE(Dialog::Show(nullptr, model));
        return host.m_initial.at(0).m_texts[Dialog::ID_RESULT_TEXT].GetAsUTF8();
    }
};

TEST_F(TestResultsAgainstTheServerTest, SuccessTextByteForByte)
{
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start());
    // The driver's published version (its property 5) and the locale recorded at start-up.
    const std::string version = DSI::DSIDriverSingleton::GetInstance()
                                    ->GetProperty(DSI::DSI_DRIVER_DRIVER_VER)
                                    ->GetWStringValue()
                                    .GetAsUTF8();
    const std::string locale = Support::Platform::GetPlatform()->GetDefaultLocaleName().GetAsUTF8();
    ASSERT_FALSE(version.empty());
    EXPECT_EQ("SUCCESS! \r\n\r\nSuccessfully connected to data source!\r\n\r\nODBC Version: 03.80\r\nDriver "
              "Version: " +
                  version + "\r\nBitness: 64-bit\r\nLocale: " + locale,
              Result(server.GetPort()));
}

TEST_F(TestResultsAgainstTheServerTest, AStoppedServerGivesFailedAndTheMessage)
{
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start());
    const int port = server.GetPort();
    server.Stop();
    const std::string text = Result(port);
    EXPECT_EQ(0U, text.rfind("FAILED!\r\n\r\n", 0)) << text;
    EXPECT_GT(text.size(), std::string("FAILED!\r\n\r\n").size()) << text;
    EXPECT_EQ(std::string::npos, text.find("Version")) << text;
}
// OIDC: the dialog's connect signs in through the opener the driver-wide settings name (the tests' fake
// browser, which follows the sign-in address as a user would).
class TestResultsWithSignInTest : public TestResultsAgainstTheServerTest
{
  protected:
    void SetUp() override
    {
        SetupFixture::SetUp();
        char pattern[] = "/tmp/velmo-setup-oidc-XXXXXX";
        ASSERT_NE(nullptr, ::mkdtemp(pattern));
        m_folder = pattern;
        {
            std::ofstream stream(m_folder + "/driver.ini");
            stream << "[Driver]\n"
                   << BROWSER_OPENER_SETTING << "=" << VELMO_TEST_DATA_DIR << "/Oidc/fake_browser.py\n";
        }
        // Read once before the driver starts, so that its start-up keeps this file.
        Support::VelmoSettingReader::Clear();
        Support::VelmoSettingReader::SetConfiguration(W((m_folder + "/driver.ini").c_str()), W("Velmo"),
                                                      W("Driver"));
        Support::VelmoSettingReader::ReadSetting(BROWSER_OPENER_SETTING);
        DSI::SharedSingletonManager::Initialize(DSI::SharedSingletonManager::DRIVER_TYPE_DRIVER);
    }
    void TearDown() override
    {
        TestResultsAgainstTheServerTest::TearDown();
        std::filesystem::remove_all(m_folder);
    }

    std::string m_folder;
};

TEST_F(TestResultsWithSignInTest, OidcThroughTheOpenerSucceeds)
{
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start({"--auth", "oidc"}));
    ASSERT_TRUE(server.Configure("{\"oidc_pending_polls\": 1}"));
    const std::string text = Result(server.GetPort(), {"AuthenticationType=OIDC Authentication"});
    EXPECT_EQ(0U, text.rfind("SUCCESS! \r\n", 0)) << text;
}
} // namespace
} // namespace Velmo::Ravori::SetupTest
