// The connect of an OIDC connection against the test server's OIDC mode: the browser sign-in during the
// connection test, the token cache that spares the next connect its sign-in, the token server's error, the
// real xdg-open handing the page to $BROWSER, and what the connection's log keeps of a sign-in.

#include "API/RESTAction.h"
#include "Core/PRConnection.h"
#include "Core/PRConstants.h"
#include "DSI/DSIConnectionSetting.h"
#include "DSI/DSIEnvironment.h"
#include "DSI/IDriver.h"
#include "DSI/SharedSingletonManager.h"
#include "DriverSupport/Product/DSProductHelper.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/PlatformAbstraction/Settings/VelmoSettingReader.h"
#include "TestUtils/TrinoRequestLog.h"
#include "TestUtils/TrinoTestServer.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

namespace PRConnectOidcTestFile
{
namespace
{
using Velmo::Ravori::PRConnection;
using Velmo::Support::AutoPtr;
using Velmo::Support::ErrorException;
using Velmo::Support::velmo_wstring;

std::string OidcFakeBrowser()
{
    return std::string(VELMO_TEST_DATA_DIR) + "/Oidc/fake_browser.py";
}

// A folder of the test's own: the driver-wide settings file (the opener, when given), the token cache
// ($XDG_CACHE_HOME) and the connection's log. Environment variables set through it are restored at the end.
class OidcScope
{
  public:
    explicit OidcScope(const std::string& in_opener)
    {
        char pattern[] = "/tmp/velmo-oidc-XXXXXX";
        m_folder = ::mkdtemp(pattern);
        const std::string file = m_folder + "/driver.ini";
        std::ofstream stream(file);
        stream << "[Driver]\n";
        if (!in_opener.empty())
            stream << Velmo::Ravori::BROWSER_OPENER_SETTING << "=" << in_opener << "\n";
        stream.close();
        Velmo::Support::VelmoSettingReader::Clear();
        Velmo::Support::VelmoSettingReader::SetConfiguration(
            velmo_wstring::FromUTF8(file.c_str()), velmo_wstring(u"Velmo"), velmo_wstring(u"Driver"));
        // Loaded now, so that the driver's start-up keeps this file.
        Velmo::Support::VelmoSettingReader::ReadSetting(Velmo::Ravori::BROWSER_OPENER_SETTING);
        SetEnvironment("XDG_CACHE_HOME", m_folder);
    }

    ~OidcScope()
    {
        for (const auto& [name, value] : m_kept)
        {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        Velmo::Support::VelmoSettingReader::Clear();
        std::filesystem::remove_all(m_folder);
    }

    void SetEnvironment(const std::string& in_name, const std::optional<std::string>& in_value)
    {
        if (0 == m_kept.count(in_name))
        {
            const char* value = std::getenv(in_name.c_str());
            m_kept[in_name] = value ? std::optional<std::string>(value) : std::nullopt;
        }
        if (in_value)
            ::setenv(in_name.c_str(), in_value->c_str(), 1);
        else
            ::unsetenv(in_name.c_str());
    }

    // The text of every file of the folder whose name starts with in_prefix.
    std::string ReadFiles(const std::string& in_prefix) const
    {
        std::string text;
        for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(m_folder))
        {
            if (0 != entry.path().filename().string().rfind(in_prefix, 0))
                continue;
            std::ifstream stream(entry.path());
            std::stringstream content;
            content << stream.rdbuf();
            text += content.str();
        }
        return text;
    }

    const std::string& GetFolder() const { return m_folder; }

  private:
    std::string m_folder;
    std::map<std::string, std::optional<std::string>> m_kept;
};

struct OidcConnection
{
    Velmo::Support::ModuleHandle m_handle = nullptr;
    AutoPtr<Velmo::DSI::IDriver> m_driver = Velmo::DSI::CreateDSIDriver(m_handle);
    AutoPtr<Velmo::DSI::DSIEnvironment> m_environment = m_driver->CreateEnvironment();
    AutoPtr<Velmo::DSI::IConnection> m_connection = m_environment->CreateConnection();
    PRConnection& m_trino = dynamic_cast<PRConnection&>(*m_connection);

    // The connect's error key and whether its SQLSTATE is 28000; empty when it connected.
    std::string Connect(const VelmoTest::TrinoTestServer& in_server,
                        const std::map<std::string, std::string>& in_extra = {})
    {
        std::map<std::string, std::string> values = {{"Host", "127.0.0.1"},
                                                     {"Port", std::to_string(in_server.GetPort())},
                                                     {"UID", "alice"},
                                                     {"TimeZoneID", "UTC"},
                                                     {"AuthenticationType", "OIDC Authentication"}};
        for (const auto& [key, value] : in_extra)
            values[key] = value;
        Velmo::DSI::DSIConnSettingRequestMap settings;
        for (const auto& [key, value] : values)
            settings[velmo_wstring::FromUTF8(key.c_str())] = Velmo::Support::Variant(value);
        try
        {
            Velmo::DSI::ConnectionSettingsRequest request(settings);
            m_trino.Connect(request);
        }
        catch (const ErrorException& error)
        {
            return error.GetMessageKeyOrText().GetAsUTF8() +
                   (Velmo::Support::DIAG_INVALID_AUTHORIZATION == error.GetDiagState() ? " 28000" : " other");
        }
        return std::string();
    }
};

std::size_t CountOidcPath(VelmoTest::TrinoTestServer& io_server, const std::string& in_prefix)
{
    std::size_t count = 0;
    for (const VelmoTest::LoggedRequest& request : VelmoTest::ReadLog(io_server))
        count += (0 == request.m_path.rfind(in_prefix, 0)) ? 1 : 0;
    return count;
}

TEST(PRConnectOidcTest, ASignedInTokenIsCachedAndTheNextConnectNeedsNoBrowser)
{
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start({"--auth", "oidc"}));
    ASSERT_TRUE(server.Configure("{\"oidc_pending_polls\": 3}"));
    OidcScope scope(OidcFakeBrowser());
    std::string token;
    {
        OidcConnection connection;
        ASSERT_EQ("", connection.Connect(server, {{"cacheAccessToken", "1"}}));
        token = connection.m_trino.GetSettings().m_session.Get()->m_accessToken;
        EXPECT_FALSE(token.empty());
        EXPECT_FALSE(connection.m_trino.GetSettings().m_session.Get()->m_tokenNeedsCaching);
        EXPECT_EQ(1u, CountOidcPath(server, "/oauth2/login/"));
        EXPECT_EQ(4u, CountOidcPath(server, "/oauth2/token/"));
    }
    ASSERT_TRUE(server.ClearLog());
    {
        OidcConnection connection;
        ASSERT_EQ("", connection.Connect(server, {{"cacheAccessToken", "1"}}));
        EXPECT_EQ(token, connection.m_trino.GetSettings().m_session.Get()->m_accessToken);
        EXPECT_EQ(0u, CountOidcPath(server, "/oauth2/"));
        for (const VelmoTest::LoggedRequest& request : VelmoTest::ReadLog(server))
        {
            if ("/v1/statement" == request.m_path)
            {
                EXPECT_EQ(std::vector<std::string>{"Bearer " + token}, request.Values("Authorization"));
            }
        }
    }
    ASSERT_TRUE(server.ClearLog());
    {
        // Without the cache every connect signs in again.
        OidcConnection connection;
        ASSERT_EQ("", connection.Connect(server));
        EXPECT_EQ(1u, CountOidcPath(server, "/oauth2/login/"));
    }
}

TEST(PRConnectOidcTest, TheTokenServersErrorFailsTheConnectWith28000)
{
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start({"--auth", "oidc"}));
    ASSERT_TRUE(server.Configure("{\"oidc_error\": \"access_denied\"}"));
    OidcScope scope(OidcFakeBrowser());
    OidcConnection connection;
    EXPECT_EQ("PRAuthErrorWithDetail 28000", connection.Connect(server));
}

TEST(PRConnectOidcTest, AMissingOpenerFailsTheConnectAtOnce)
{
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start({"--auth", "oidc"}));
    OidcScope scope("/nonexistent/velmo-browser");
    OidcConnection connection;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ("PRBrowserOpenError 28000", connection.Connect(server));
    EXPECT_GT(std::chrono::seconds(3), std::chrono::steady_clock::now() - start);
    EXPECT_EQ(0u, CountOidcPath(server, "/oauth2/"));
}

TEST(PRConnectOidcTest, XdgOpenHandsTheSignInPageToTheBrowserOfTheEnvironment)
{
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start({"--auth", "oidc"}));
    OidcScope scope("");
    const std::string record = scope.GetFolder() + "/browser.log";
    scope.SetEnvironment("BROWSER", OidcFakeBrowser());
    scope.SetEnvironment("VELMO_FAKE_BROWSER_LOG", record);
    scope.SetEnvironment("XDG_CURRENT_DESKTOP", std::string("X-Generic"));
    scope.SetEnvironment("DISPLAY", std::nullopt);
    scope.SetEnvironment("WAYLAND_DISPLAY", std::nullopt);
    OidcConnection connection;
    ASSERT_EQ("", connection.Connect(server));
    EXPECT_FALSE(connection.m_trino.GetSettings().m_session.Get()->m_accessToken.empty());
    std::ifstream stream(record);
    std::string line;
    ASSERT_TRUE(std::getline(stream, line));
    EXPECT_EQ(0u, line.rfind("1 http://127.0.0.1:" + std::to_string(server.GetPort()) + "/oauth2/login/", 0))
        << line;
}

TEST(PRConnectOidcTest, TheTraceLogNamesTheOpenerAndItsFailingExitButNotTheToken)
{
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start({"--auth", "oidc"}));
    char pattern[] = "/tmp/velmo-opener-XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    const std::string opener = folder + "/opener";
    // The opener fails after handing the page on; the page is opened only once the opener has been reaped
    // (its pid gone), so that its exit is known before the sign-in can end, however slowly the browser
    // starts.
    std::ofstream(opener) << "#!/bin/sh\n(while kill -0 $$ 2>/dev/null; do sleep 0.05; done; exec '"
                          << OidcFakeBrowser() << "' \"$1\") &\nexit 7\n";
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    OidcScope scope(opener);
    ASSERT_TRUE(server.Configure("{\"oidc_pending_polls\": 1}"));
    std::string token;
    {
        OidcConnection connection;
        ASSERT_EQ("", connection.Connect(server, {{"LogLevel", "6"}, {"LogPath", scope.GetFolder()}}));
        token = connection.m_trino.GetSettings().m_session.Get()->m_accessToken;
    }
    ASSERT_FALSE(token.empty());
    const std::string name = Velmo::DriverSupport::DSProductHelper::GetConnectionLogFileName(0).GetAsUTF8();
    const std::string log = scope.ReadFiles(name.substr(0, name.rfind('_') + 1));
    ASSERT_NE(std::string::npos, log.find("HandleConnect"));
    EXPECT_NE(std::string::npos, log.find("Opening the sign-in page with " + opener + ".")) << log;
    EXPECT_NE(std::string::npos, log.find("The browser opener " + opener + " ended with exit status 7."))
        << log;
    EXPECT_EQ(std::string::npos, log.find(token));
    std::filesystem::remove_all(folder);
}
} // namespace
} // namespace PRConnectOidcTestFile
