// The test-results dialog over the installed test DSI driver: the success text byte for byte, a refused
// connect, and the dialog's buttons.

#include "DSI/SharedSingletonManager.h"
#include "DriverSupport/Resources/Dialogs/DSTestResultDialog.h"
#include "Setup/PRDSNConfiguration.h"
#include "Setup/SetupTestFixture.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/PlatformAbstraction/Registry/Registry.h"
#include "TestDSIDriver/TestDSIDriverControl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Velmo::Ravori::SetupTest::DSTestResultDialogTestFile
{
namespace
{
using Dialog = DriverSupport::DSTestResultDialog;
using TestUtils::Click;

class DSTestResultDialogTest : public SetupFixture
{
  protected:
    void SetUp() override
    {
        SetupFixture::SetUp();
        // The driver's version (property 5), as a driver sets it.
        TestDSIDriver::TestDSIDriverControl::SetDriverSwitch("DriverProperty.5", "07.08.0009");
        DSI::SharedSingletonManager::Initialize(DSI::SharedSingletonManager::DRIVER_TYPE_DRIVER);
    }
    void TearDown() override
    {
        DSI::SharedSingletonManager::Uninitialize();
        TestDSIDriver::TestDSIDriverControl::Reset();
        SetupFixture::TearDown();
    }

    // The result text of the dialog for data source "S" with the pairs.
    std::string Result(const std::vector<std::string>& in_pairs,
                       std::vector<TestUtils::DialogAction> in_actions, bool& out_result)
    {
        std::vector<std::string> pairs{"DSN=S"};
        pairs.insert(pairs.end(), in_pairs.begin(), in_pairs.end());
        PRDSNConfiguration model(W("Trino"), nullptr, DriverSupport::DS_REQUEST_CONFIG_DSN, true);
        model.Load(AttributeText(pairs));
        m_host.Script(Dialog::DIALOG_ID, std::move(in_actions));
        out_result = Dialog::Show(nullptr, model);
        return m_host.m_initial.back().m_texts[Dialog::ID_RESULT_TEXT].GetAsUTF8();
    }

    TestUtils::ScriptedDialogHost m_host;
};

TEST_F(DSTestResultDialogTest, SuccessTextByteForByte)
{
    bool result = false;
    const std::string text = Result({"Host=h"}, {Click(1)}, result);
    const std::string locale = Support::Platform::GetPlatform()->GetDefaultLocaleName().GetAsUTF8();
    ASSERT_FALSE(locale.empty());
    // The ODBC version "03.80" is the DSI base's.
    EXPECT_EQ("SUCCESS! \r\n\r\nSuccessfully connected to data source!\r\n\r\nODBC Version: 03.80\r\n"
              "Driver Version: 07.08.0009\r\nBitness: 64-bit\r\nLocale: " +
                  locale,
              text);
    EXPECT_TRUE(result);
    EXPECT_EQ("Test Results",
              m_host.m_initial.back().m_texts[DriverSupport::DS_DIALOG_ID_CAPTION].GetAsUTF8());
    // Esc ends it like OK, with the Cancel result.
    Result({}, {Click(2)}, result);
    EXPECT_FALSE(result);
    EXPECT_TRUE(m_host.m_views.back().m_isEnded);
}

TEST_F(DSTestResultDialogTest, ARefusedConnectShowsItsMessage)
{
    bool result = false;
    const std::string text = Result({"FailConnect=08001:the server is not reachable"}, {Click(1)}, result);
    EXPECT_EQ("FAILED!\r\n\r\nthe server is not reachable", text);
    EXPECT_EQ(std::string::npos, text.find("Version"));
    EXPECT_TRUE(result);
}
TEST_F(DSTestResultDialogTest, ASecretThatCantBeProtectedFailsBeforeAnyConnect)
{
    // The user's protection key can't be made: the secret's protection fails in the before-save hook.
    const std::string user = Support::Registry::GetHiveDirectory(Support::REGISTRY_HIVE_CURRENT_USER);
    const std::string machine = Support::Registry::GetHiveDirectory(Support::REGISTRY_HIVE_LOCAL_MACHINE);
    PRDSNConfiguration model(W("Trino"), nullptr, DriverSupport::DS_REQUEST_CONFIG_DSN, true);
    model.Load(AttributeText({"DSN=S", "ExtraCredentials=k:v"}));
    Support::Registry::SetHiveDirectories("/dev/null/velmo-user", machine);
    TestDSIDriver::TestDSIDriverControl::ClearCalls();
    m_host.Script(Dialog::DIALOG_ID, {Click(1)});
    EXPECT_TRUE(Dialog::Show(nullptr, model));
    Support::Registry::SetHiveDirectories(user, machine);
    const std::string text = m_host.m_initial.back().m_texts[Dialog::ID_RESULT_TEXT].GetAsUTF8();
    EXPECT_EQ(0U, text.rfind("FAILED!\r\n\r\n", 0)) << text;
    EXPECT_EQ(std::string::npos, text.find("Version")) << text;
    for (const std::string& call : TestDSIDriver::TestDSIDriverControl::GetCalls())
        EXPECT_EQ(std::string::npos, call.find("Connect")) << call;
}

TEST_F(DSTestResultDialogTest, LocalCredentialsWithoutASecurityApiMeanNone)
{
    DSI::SharedSingletonManager::Uninitialize();
    TestDSIDriver::TestDSIDriverControl::SetDriverSwitch("DriverProperty.20", "1");
    TestDSIDriver::TestDSIDriverControl::SetDriverSwitch("TestCredentials", "NoSecurityAPI");
    DSI::SharedSingletonManager::Initialize(DSI::SharedSingletonManager::DRIVER_TYPE_DRIVER);
    bool result = false;
    EXPECT_EQ(0U, Result({}, {Click(1)}, result).rfind("SUCCESS! \r\n", 0));
}
} // namespace
} // namespace Velmo::Ravori::SetupTest::DSTestResultDialogTestFile
